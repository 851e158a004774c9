// This computer's settings file: reading what survives damage, and the form
// it is written in.

#include <gtest/gtest.h>

#include "base/files.h"
#include "server/config.h"
#include "server/lenient_json.h"
#include "server/testing/temp_dir.h"

namespace pv::server {
namespace {

// Each case pairs a file text with the members leadingMembers keeps from it, written back
// compactly. A member is dropped when its value is unfinished, and a number at the very end of the
// text is dropped because more digits may have been cut off, while "80}" is kept. A repeated name
// keeps its last value. Text that is not an object, is empty, or starts with a key that is not
// text gives an empty object.
TEST(LeadingMembers, KeepsWhatCameBeforeTheDamage) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {R"({"a":1,"b":"x","c":[1,{"d":true}]})", R"({"a":1,"b":"x","c":[1,{"d":true}]})"},
      {" \n{ \"a\" : 1 , \"b\" : null }\n", R"({"a":1,"b":null})"},
      {"{}", "{}"},
      {R"({"a":1,"b":"cut sho)", R"({"a":1})"},
      {R"({"a":1,"b":[1,2)", R"({"a":1})"},
      {R"({"a":"x","b":80)", R"({"a":"x"})"},  // 80 may have been 800
      {R"({"a":"x","b":80})", R"({"a":"x","b":80})"},
      {R"({"a":1,"b":tru)", R"({"a":1})"},
      {R"({"a":1 "b":2})", R"({"a":1})"},
      {R"({"a":1,,"b":2})", R"({"a":1})"},
      {R"({"a":1,"b":2}garbage)", R"({"a":1,"b":2})"},
      {R"({"a":1,"a":2})", R"({"a":2})"},
      {R"({"a":1,"b":{"c":)", R"({"a":1})"},
      {"[1,2]", "{}"},
      {"", "{}"},
      {"\x01\x02", "{}"},
      {R"({1:2})", "{}"},
  };
  for (auto& c : cases) EXPECT_EQ(json::write(leadingMembers(c.text)), c.want) << c.text;
}

// write puts text straight into config.json, bypassing writeConfigFile, so a test can plant a
// damaged or hand-made file; each test gets its own TempDir.
class ConfigFile : public ::testing::Test {
 protected:
  void write(const std::string& text) { ASSERT_TRUE(files::atomicWrite(dir / "config.json", text)); }
  pv::testing::TempDir dir;
};

// Every member is set away from its default, and the backup folder holds quotes and a space, so
// the written text must escape them.
Config sample() {
  Config c;
  c.silentPrint = true;
  c.backupFolder = "/mnt/usb/shop \"A\"";
  c.billPrinter = "TVS RP3160";
  c.a4Printer = "HP LaserJet";
  c.labelPrinter = "TSC";
  c.billWidth = 58;
  c.a4Copies = 2;
  c.noCut = true;
  c.direct = true;
  c.knownPrinters = std::vector<std::string>{"TVS RP3160", "HP LaserJet"};
  return c;
}

TEST_F(ConfigFile, WrittenIndentedAndReadBack) {
  ASSERT_TRUE(writeConfigFile(dir.path(), sample()));
  auto text = files::readFile(dir / "config.json");
  ASSERT_TRUE(text);
  // The expected text shows members in Config's order, one space of indent for each level of
  // nesting, and the list spread one entry to a line.
  EXPECT_EQ(*text,
            "{\n"
            " \"silentPrint\": true,\n"
            " \"backupFolder\": \"/mnt/usb/shop \\\"A\\\"\",\n"
            " \"billPrinter\": \"TVS RP3160\",\n"
            " \"a4Printer\": \"HP LaserJet\",\n"
            " \"labelPrinter\": \"TSC\",\n"
            " \"billWidth\": 58,\n"
            " \"a4Copies\": 2,\n"
            " \"noCut\": true,\n"
            " \"direct\": true,\n"
            " \"knownPrinters\": [\n"
            "  \"TVS RP3160\",\n"
            "  \"HP LaserJet\"\n"
            " ]\n"
            "}");
  // Comparing through configJson checks every member, the list included, in a single comparison.
  EXPECT_EQ(json::write(configJson(loadConfig(dir.path()))), json::write(configJson(sample())));

  // The defaults: no list is null, an empty list stays a list.
  EXPECT_NE(configFileText(Config{}).find("\"knownPrinters\": null\n}"), std::string::npos);
  Config empty;
  // An engaged but empty list is written as [] and read back as a list, not as null.
  empty.knownPrinters.emplace();
  EXPECT_NE(configFileText(empty).find("\"knownPrinters\": []\n}"), std::string::npos);
  ASSERT_TRUE(writeConfigFile(dir.path(), empty));
  EXPECT_TRUE(loadConfig(dir.path()).knownPrinters.has_value());
}

TEST_F(ConfigFile, MissingFileGivesDefaults) {
  EXPECT_EQ(json::write(configJson(loadConfig(dir / "nowhere"))), json::write(configJson(Config{})));
}

TEST_F(ConfigFile, DamagedFileKeepsTheMembersReadBeforeTheDamage) {
  // A file cut short in the middle of billPrinter: what came before stands.
  std::string whole = configFileText(sample());
  // The cut falls inside billPrinter's string, so only silentPrint and backupFolder survive.
  write(whole.substr(0, whole.find("TVS")));
  Config c = loadConfig(dir.path());
  EXPECT_TRUE(c.silentPrint);
  EXPECT_EQ(c.backupFolder, "/mnt/usb/shop \"A\"");
  EXPECT_EQ(c.billPrinter, "");
  EXPECT_EQ(c.a4Printer, "");
  EXPECT_EQ(c.billWidth, 0);
  EXPECT_FALSE(c.knownPrinters.has_value());

  // Cut right after a number: its last digits may be lost, so it is not taken.
  write(whole.substr(0, whole.find("58") + 1));
  EXPECT_EQ(loadConfig(dir.path()).billWidth, 0);
  EXPECT_EQ(loadConfig(dir.path()).labelPrinter, "TSC");

  write("not json at all");
  EXPECT_EQ(json::write(configJson(loadConfig(dir.path()))), json::write(configJson(Config{})));
}

TEST_F(ConfigFile, MembersOfTheWrongTypeKeepTheirDefaults) {
  // Each member has the wrong type ("yes", 42, "80", 2.5, a list holding 7) and keeps its default.
  // The null SILENTprint is ignored, and the exact billWidth wins over BillWidth even though its
  // own value is unusable.
  write(R"({"silentPrint":"yes","billPrinter":42,"a4Printer":"HP","billWidth":"80","a4Copies":2.5,)"
        R"("noCut":true,"knownPrinters":["A",7],"SILENTprint":null,"BillWidth":80})");
  Config c = loadConfig(dir.path());
  EXPECT_FALSE(c.silentPrint);
  EXPECT_EQ(c.billPrinter, "");
  EXPECT_EQ(c.a4Printer, "HP");
  EXPECT_EQ(c.billWidth, 0) << "the exact name wins over another letter case";
  EXPECT_EQ(c.a4Copies, 0);
  EXPECT_TRUE(c.noCut);
  EXPECT_FALSE(c.knownPrinters.has_value());

  // Any letter case is read when it is the only spelling.
  write(R"({"SilentPrint":true,"BILLWIDTH":80})");
  c = loadConfig(dir.path());
  EXPECT_TRUE(c.silentPrint);
  EXPECT_EQ(c.billWidth, 80);
}

}  // namespace
}  // namespace pv::server
