// The app window's command line, checked through stand-in browsers: small
// shell scripts that write down how they were started.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "setup/counter.h"
#include "setup/platform.h"
#include "setup/test_support.h"
#include "setup/window_args.h"

namespace pv::platform {
namespace {

using pv::testing::lines;
using pv::testing::readText;
using pv::testing::ScopedEnv;
using pv::testing::TempDir;
using pv::testing::waitForFile;
using namespace std::chrono_literals;

// A stand-in browser: writes its arguments one a line to record, and the
// list of its open file descriptors to record.fds.
void writeRecorder(const std::string& path, const std::string& record) {
  // The shell lists its own descriptors, which exec passed on, before writing the arguments. The
  // arguments go to a .tmp file that is then moved, so the record appears whole, and once it
  // exists the .fds file exists too.
  pv::testing::writeText(path,
                         "#!/bin/sh\n"
                         "/bin/ls /proc/$$/fd > '" + record + ".fds'\n"
                         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + ".tmp'\n"
                         "/bin/mv '" + record + ".tmp' '" + record + "'\n",
                         0755);
}

class WindowTest : public ::testing::Test {
 protected:
  TempDir dir;
  // With only bin on PATH, just the programs a test writes there can be found, xdg-open included.
  std::string bin = dir / "bin";  // the only folder on PATH
  ScopedEnv path{"PATH", bin};
  // Unset so a value from outside the test adds no candidate; the old value comes back afterwards.
  ScopedEnv chosen{"ZR_RENDER_BROWSER", std::nullopt};
  void SetUp() override { std::filesystem::create_directory(bin); }

  std::vector<std::string> recorded(const std::string& record) {
    // openWindow returns without waiting for the browser, so the record is polled for up to ten
    // seconds.
    EXPECT_TRUE(waitForFile(record, 10s)) << "the stand-in was not started";
    return lines(readText(record));
  }
};

TEST_F(WindowTest, CandidatesInOrderChosenFirst) {
  // These scripts are never run here; browserCandidates only looks them up, and its order comes
  // from its own fixed list, not from the order they were written.
  for (const char* name : {"chromium", "google-chrome", "microsoft-edge"}) writeRecorder(bin + "/" + name, "/x");
  // Mode 0644 is not executable, so this file is skipped.
  pv::testing::writeText(bin + "/not-run", "", 0644);
  std::vector<std::string> want{bin + "/microsoft-edge", bin + "/google-chrome", bin + "/chromium"};
  EXPECT_EQ(browserCandidates(), want);

  // ZR_RENDER_BROWSER wins, as a path or as a name on PATH, and is not repeated.
  writeRecorder(dir / "special", "/x");
  {
    ScopedEnv e("ZR_RENDER_BROWSER", dir / "special");
    want.insert(want.begin(), dir / "special");
    EXPECT_EQ(browserCandidates(), want);
  }
  {
    ScopedEnv e("ZR_RENDER_BROWSER", "chromium");
    // chromium comes first as the chosen name, and its second lookup is dropped as a repeat.
    EXPECT_EQ(browserCandidates(),
              (std::vector<std::string>{bin + "/chromium", bin + "/microsoft-edge", bin + "/google-chrome"}));
  }
  // A file that cannot be run is no candidate.
  ScopedEnv e("ZR_RENDER_BROWSER", bin + "/not-run");
  std::filesystem::remove(bin + "/google-chrome");
  EXPECT_EQ(browserCandidates(), (std::vector<std::string>{bin + "/microsoft-edge", bin + "/chromium"}));
}

TEST_F(WindowTest, ExactArgumentsAndKioskPrinting) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silentPrint on" : "silentPrint off");
    std::string record = dir / (silent ? "on" : "off");
    // Each round gets a fresh record file, so the second round cannot read the first round's
    // output.
    writeRecorder(bin + "/chromium", record);
    ASSERT_TRUE(openWindow("http://192.168.1.20:8770/", "/data/Parvelok/window", silent).ok());
    std::vector<std::string> want{"--app=http://192.168.1.20:8770/", "--user-data-dir=/data/Parvelok/window",
                                  "--no-first-run", "--no-default-browser-check", "--window-size=1366,800"};
    if (silent) want.push_back("--kiosk-printing");
    EXPECT_EQ(recorded(record), want);
    // Comparing windowArgs directly shows that nothing is added or dropped between the list and
    // the started process.
    EXPECT_EQ(windowArgs("http://192.168.1.20:8770/", "/data/Parvelok/window", silent), want);
  }
}

TEST_F(WindowTest, AddressNeverMeetsAShell) {
  const std::string record = dir / "rec";
  writeRecorder(bin + "/chromium", record);
  // The address holds a command substitution, an ampersand and quotes. Because execv runs the
  // program without a shell and the recorder quotes "$@", it arrives as one unchanged argument.
  const std::string address = "http://127.0.0.1:8770/?a=1&b=$(touch " + dir.path() + "/owned);x='y\" z";
  ASSERT_TRUE(openWindow(address, dir / "p", false).ok());
  auto args = recorded(record);
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args[0], "--app=" + address);
  // This is checked after the recorder finished, since recorded waited for its file.
  EXPECT_FALSE(std::filesystem::exists(dir / "owned"));
}

TEST_F(WindowTest, BrowserGetsNoneOfOurDescriptorsAndLeavesNoZombie) {
  // A listening socket without close-on-exec, as a server library may leave
  // it: a browser that inherited it would keep our port after we end.
  int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  // A descriptor high above the ones the child replaces; startDetached has to close everything
  // from 4 up for it to vanish.
  int high = ::fcntl(sock, F_DUPFD, 250);
  ASSERT_EQ(high, 250);
  const std::string record = dir / "rec";
  writeRecorder(bin + "/chromium", record);
  // By the time openWindow returns, the exec has happened, because the error pipe closes only
  // then, so closing our copies afterwards cannot hide an inherited one.
  auto st = openWindow("http://127.0.0.1:8770/", dir / "p", false);
  ::close(high);
  ::close(sock);
  ASSERT_TRUE(st.ok()) << st.error().message;
  recorded(record);
  auto fds = lines(readText(record + ".fds"));
  // Descriptor 0 always exists in the child, so finding it proves the listing ran.
  EXPECT_NE(std::find(fds.begin(), fds.end(), "0"), fds.end()) << "the listing did not work";
  EXPECT_EQ(std::find(fds.begin(), fds.end(), "250"), fds.end()) << "the browser inherited our socket";

  // The browser was handed to init: we have no child left to reap.
  errno = 0;
  // ECHILD means this process has no children: startDetached reaped the middle process and the
  // browser belongs to init.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(WindowTest, NextCandidateWhenOneCannotStart) {
  // Executable, but not a program the system can run.
  pv::testing::writeText(dir / "broken", "\x7f" "ELF garbage", 0755);
  ScopedEnv e("ZR_RENDER_BROWSER", dir / "broken");
  const std::string record = dir / "rec";
  writeRecorder(bin + "/google-chrome", record);
  ASSERT_TRUE(openWindow("http://10.0.0.5:8770/", dir / "p", false).ok());
  EXPECT_EQ(recorded(record).at(0), "--app=http://10.0.0.5:8770/");
}

TEST_F(WindowTest, DefaultBrowserAsLastResort) {
  const std::string record = dir / "rec";
  // No browser is on PATH, so openWindow falls back to xdg-open with the address as its only
  // argument; silentPrint has no effect there.
  writeRecorder(bin + "/xdg-open", record);
  ASSERT_TRUE(openWindow("http://10.0.0.5:8770/", dir / "p", true).ok());
  EXPECT_EQ(recorded(record), std::vector<std::string>{"http://10.0.0.5:8770/"});
}

TEST_F(WindowTest, NothingToStartIsAnError) {
  // With neither a browser nor xdg-open found, the error message must still name the address.
  auto st = openWindow("http://10.0.0.5:8770/", dir / "p", false);
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().message.find("http://10.0.0.5:8770/"), std::string::npos) << st.error().message;
}

// Profiles: the program's own window keeps "window" in its data folder, a
// counter keeps "counter-window" in the default data folder and takes
// silentPrint from the config.json there.
TEST_F(WindowTest, ProfileFolders) {
  // APPDATA points defaultDataDir at dir/appdata/Parvelok, where the counter reads config.json and
  // keeps its profile.
  ScopedEnv appData("APPDATA", dir / "appdata");
  const std::string home = dir / "appdata/Parvelok";
  std::filesystem::create_directories(home);

  std::string record = dir / "app";
  writeRecorder(bin + "/chromium", record);
  ASSERT_TRUE(openWindow("http://127.0.0.1:8770/", appWindowProfile(dir / "shopdata"), false).ok());
  auto args = recorded(record);
  ASSERT_GE(args.size(), 2u);
  // The second argument is the profile flag, built from appWindowProfile as shopdata/window.
  EXPECT_EQ(args[1], "--user-data-dir=" + dir / "shopdata/window");

  for (bool silent : {false, true}) {
    // "{}" has no silentPrint, so printing is off in that round.
    pv::testing::writeText(home + "/config.json", silent ? R"({"port":8770,"silentPrint":true})" : "{}");
    record = dir / (silent ? "counter-on" : "counter-off");
    writeRecorder(bin + "/chromium", record);
    // The expected --app value has the surrounding spaces trimmed and the scheme as http.
    EXPECT_EQ(runCounter(" https://192.168.1.20:9000/ "), 0);
    std::vector<std::string> want{"--app=http://192.168.1.20:9000/", "--user-data-dir=" + home + "/counter-window",
                                  "--no-first-run", "--no-default-browser-check", "--window-size=1366,800"};
    if (silent) want.push_back("--kiosk-printing");
    EXPECT_EQ(recorded(record), want);
  }
}

TEST_F(WindowTest, CounterWithBadAddressFails) {
  ScopedEnv appData("APPDATA", dir / "appdata");
  writeRecorder(bin + "/chromium", dir / "rec");
  EXPECT_EQ(runCounter("192.168.1.20/billing"), 1);
  EXPECT_EQ(runCounter(""), 1);
  // A refused address must start nothing; half a second is the time allowed for a window that
  // should never come.
  EXPECT_FALSE(waitForFile(dir / "rec", 500ms)) << "a window was opened on a refused address";
}

TEST(ReadSilentPrint, OnlyATrueBooleanTurnsItOn) {
  TempDir dir;
  // Only a JSON boolean true turns it on: the string "true", the number 1, an array, broken JSON
  // and a missing file all give false.
  const std::pair<const char*, bool> cases[] = {
      {R"({"silentPrint":true})", true},  {R"({"silentPrint":false})", false},
      {R"({"silentPrint":"true"})", false}, {R"({"silentPrint":1})", false},
      {R"([true])", false},               {"{not json", false},
  };
  for (const auto& [text, want] : cases) {
    pv::testing::writeText(dir / "config.json", text);
    EXPECT_EQ(readSilentPrint(dir / "config.json"), want) << text;
  }
  EXPECT_FALSE(readSilentPrint(dir / "missing.json"));
}

TEST(DefaultDataDir, AppDataThenXdgThenHome) {
  // A fixed HOME makes the last fallback predictable.
  ScopedEnv home("HOME", "/home/asha");
  {
    ScopedEnv a("APPDATA", "/mnt/appdata");
    ScopedEnv x("XDG_DATA_HOME", "/xdg");
    EXPECT_EQ(defaultDataDir(), "/mnt/appdata/Parvelok");
  }
  // APPDATA stays unset for the rest of the test, while the inner scopes set XDG_DATA_HOME and
  // restore it.
  ScopedEnv a("APPDATA", std::nullopt);
  {
    ScopedEnv x("XDG_DATA_HOME", "/xdg");
    EXPECT_EQ(defaultDataDir(), "/xdg/Parvelok");
  }
  ScopedEnv x("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(defaultDataDir(), "/home/asha/.local/share/Parvelok");
  // A relative XDG_DATA_HOME falls back to the HOME place, the same as when it is unset.
  ScopedEnv rel("XDG_DATA_HOME", "relative/place");  // ignored, as XDG says
  EXPECT_EQ(defaultDataDir(), "/home/asha/.local/share/Parvelok");
}

}  // namespace
}  // namespace pv::platform
