#include <gtest/gtest.h>

#include <filesystem>

#include "setup/autostart_entry.h"
#include "setup/platform.h"
#include "setup/test_support.h"

namespace pv::platform {
namespace {

using pv::testing::ScopedEnv;
using pv::testing::TempDir;

// Expected forms written out by hand from the Desktop Entry rules: a quoted
// argument escapes " ` $ \ with a backslash, then the string escape doubles
// every backslash; % is doubled to stay out of field codes.
TEST(DesktopExecQuote, ReservedCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/parvelok", R"("/usr/bin/parvelok")"},
      {"/home/asha/My Shop/parvelok", R"("/home/asha/My Shop/parvelok")"},
      {"/opt/a\"b", R"("/opt/a\\"b")"},
      {"/opt/$HOME`x`", R"("/opt/\\$HOME\\`x\\`")"},
      {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
      {"/opt/100%/p", R"("/opt/100%%/p")"},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(desktopExecQuote(path), want) << path;
}

TEST(AutoStartEntry, StartsTheProgramInTheBackground) {
  auto text = autoStartEntry("/home/asha/My Shop/parvelok");
  ASSERT_TRUE(text.ok());
  auto ls = pv::testing::lines(text.value());
  ASSERT_FALSE(ls.empty());
  EXPECT_EQ(ls[0], "[Desktop Entry]");
  EXPECT_NE(std::find(ls.begin(), ls.end(), "Type=Application"), ls.end());
  EXPECT_NE(std::find(ls.begin(), ls.end(), R"(Exec="/home/asha/My Shop/parvelok" -background)"), ls.end());
  // A line break would end the Exec line early and start another key.
  EXPECT_FALSE(autoStartEntry("/opt/x\nExec=/bin/evil").ok());
}

class AutoStartTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", dir.path() + "/config"};
  std::string entry = dir.path() + "/config/autostart/parvelok.desktop";
};

TEST_F(AutoStartTest, OnWritesEntryOffDeletesIt) {
  EXPECT_EQ(autoStartPath(), entry);
  EXPECT_FALSE(autoStartOn());
  ASSERT_TRUE(setAutoStartExe(true, "/opt/Parvelok App/parvelok").ok());
  EXPECT_TRUE(autoStartOn());
  std::string text = pv::testing::readText(entry);
  EXPECT_NE(text.find("Exec=\"/opt/Parvelok App/parvelok\" -background\n"), std::string::npos) << text;

  ASSERT_TRUE(setAutoStartExe(false, "/opt/Parvelok App/parvelok").ok());
  EXPECT_FALSE(autoStartOn());
  EXPECT_FALSE(std::filesystem::exists(entry));
  // Switching off what is already off is not an error.
  EXPECT_TRUE(setAutoStartExe(false, "").ok());
  EXPECT_TRUE(setAutoStart(false).ok());
}

TEST_F(AutoStartTest, RunningProgramIsTheOneStarted) {
  ASSERT_TRUE(setAutoStart(true).ok());
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_NE(pv::testing::readText(entry).find("Exec=" + desktopExecQuote(self) + " -background"),
            std::string::npos);
  ASSERT_TRUE(setAutoStart(false).ok());
  EXPECT_FALSE(autoStartOn());
}

TEST_F(AutoStartTest, UnwritablePlaceIsAnError) {
  pv::testing::writeText(dir.path() + "/config", "a file where the folder should be");
  EXPECT_FALSE(setAutoStartExe(true, "/opt/parvelok").ok());
  EXPECT_FALSE(autoStartOn());
}

}  // namespace
}  // namespace pv::platform
