// This computer's settings through /api/config and /api/state, against the
// running program. XDG_CONFIG_HOME points into the test's folder, so starting
// with the desktop session never touches the real one.

#include <filesystem>

#include <gtest/gtest.h>

#include "base/files.h"
#include "server/testing/shop.h"

namespace pv::testing {
namespace {

// Each test gets a shop started with XDG_CONFIG_HOME inside its own temporary folder, with the
// owner already set up.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(shop.open({"XDG_CONFIG_HOME=" + xdg})) << shop.error; }

  // An empty token means the owner's, so an unauthenticated request has to go through
  // shop.prog.post directly, as in OnlyTheOwnerChangesThem.
  json::Value config(const std::string& body, int* status = nullptr, const std::string& token = "") {
    return shop.prog.postJSON("/api/config", body, token.empty() ? shop.ownerToken : token, status);
  }
  json::Value state() { return bodyJSON(shop.prog.call("GET", "/api/state", "", shop.ownerToken)); }

  TempDir home;
  // Declared after home because members are initialized in declaration order and this one reads
  // home's path; SetUp then passes it to the program.
  std::string xdg = home / "xdg";
  Shop shop;
};

// Manager and cashier both get 403 with error "role", a request with no token gets 401, and none
// of them creates config.json.
TEST_F(Settings, OnlyTheOwnerChangesThem) {
  std::string manager = shop.addUser("m1", "Meena", "manager", "2222");
  std::string cashier = shop.addUser("c1", "Ravi", "cashier", "3333");
  for (auto& token : {manager, cashier}) {
    int status = 0;
    auto v = config(R"({"billPrinter":"X"})", &status, token);
    EXPECT_EQ(status, 403);
    EXPECT_EQ(textOf(v, "error"), "role");
    EXPECT_EQ(textOf(v, "message"), "Only the owner can change this");
  }
  EXPECT_EQ(shop.prog.post("/api/config", R"({"billPrinter":"X"})").status, 401);
  EXPECT_FALSE(files::exists(shop.dataDir + "/config.json"));
  // textOf gives "" for a missing member too, so this only shows that no printer name was stored.
  EXPECT_EQ(textOf(state().at("config"), "billPrinter"), "");
}

TEST_F(Settings, EveryMemberWithItsRule) {
  std::string printers = "[";
  // Builds ["P0","P1",...,"P249"]; the conditional puts a comma before every name except the
  // first.
  for (int k = 0; k < 250; k++) printers += (k ? ",\"P" : "\"P") + std::to_string(k) + "\"";
  printers += "]";
  int status = 0;
  // Surrounding spaces, tabs and newlines are trimmed: " /mnt/usb " is stored as "/mnt/usb" and
  // "HP\n" as "HP".
  auto v = config(R"({"silentPrint":true,"backupFolder":" /mnt/usb ","billPrinter":"  TVS RP3160 \t",)"
                  R"("a4Printer":"HP\n","labelPrinter":" TSC","billWidth":80,"a4Copies":3,"noCut":true,)"
                  R"("direct":true,"knownPrinters":)" + printers + "}",
                  &status);
  ASSERT_EQ(status, 200) << json::write(v);
  auto& c = v.at("config");
  EXPECT_EQ(c.at("silentPrint"), json::Value(true));
  EXPECT_EQ(textOf(c, "backupFolder"), "/mnt/usb");
  EXPECT_EQ(textOf(c, "billPrinter"), "TVS RP3160");
  EXPECT_EQ(textOf(c, "a4Printer"), "HP");
  EXPECT_EQ(textOf(c, "labelPrinter"), "TSC");
  // Numbers come back as JSON doubles, so the comparison uses 80.0, not 80.
  EXPECT_EQ(c.at("billWidth"), json::Value(80.0));
  EXPECT_EQ(c.at("a4Copies"), json::Value(3.0));
  EXPECT_EQ(c.at("noCut"), json::Value(true));
  EXPECT_EQ(c.at("direct"), json::Value(true));
  // Of the 250 names sent, only the first 200 are kept, so the last one is P199.
  ASSERT_EQ(c.at("knownPrinters").as_array().size(), 200u);
  EXPECT_EQ(c.at("knownPrinters").as_array().back(), json::Value("P199"));
  EXPECT_EQ(v.at("autoStart"), json::Value(false));
  auto file = files::readFile(shop.dataDir + "/config.json");
  ASSERT_TRUE(file);
  // rfind at position 0 checks that the file starts with this text, which fixes both the member
  // order and the one-space indentation.
  EXPECT_EQ(file->rfind("{\n \"silentPrint\": true,\n \"backupFolder\": \"/mnt/usb\",\n", 0), 0u) << *file;
  EXPECT_NE(file->find(" \"knownPrinters\": [\n  \"P0\",\n  \"P1\",\n"), std::string::npos);
  const std::string saved = json::write(c);

  // Out-of-range numbers and members of the wrong type change nothing, while
  // the good members beside them are taken.
  struct Case {
    const char* body;
    const char* member;
    json::Value want;
  };
  // The cases share one server and run in order, so later cases expect values taken earlier: Epson
  // from the first case and Zebra from the fourth.
  const Case cases[] = {
      {R"({"billWidth":70,"billPrinter":"Epson"})", "billPrinter", json::Value("Epson")},
      {R"({"billWidth":58.5,"a4Copies":0})", "billPrinter", json::Value("Epson")},
      {R"({"a4Copies":6,"billWidth":"58"})", "a4Printer", json::Value("HP")},
      {R"({"silentPrint":"no","noCut":1,"knownPrinters":"HP","a4Printer":5,"labelPrinter":"Zebra"})", "labelPrinter",
       json::Value("Zebra")},
      {R"({"direct":null,"knownPrinters":[1,2]})", "direct", json::Value(true)},
      {"{bad json", "labelPrinter", json::Value("Zebra")},
      {"[1,2]", "labelPrinter", json::Value("Zebra")},
      {"", "labelPrinter", json::Value("Zebra")},
  };
  // Every body, including malformed JSON, a JSON array and an empty body, still answers 200.
  for (auto& k : cases) {
    auto r = config(k.body, &status);
    EXPECT_EQ(status, 200) << k.body;
    EXPECT_EQ(r.at("config").at(k.member), k.want) << k.body;
    // The values set first survive every case, which shows that none of the rejected values were
    // stored.
    EXPECT_EQ(r.at("config").at("billWidth"), json::Value(80.0)) << k.body;
    EXPECT_EQ(r.at("config").at("a4Copies"), json::Value(3.0)) << k.body;
    EXPECT_EQ(r.at("config").at("silentPrint"), json::Value(true)) << k.body;
    EXPECT_EQ(r.at("config").at("noCut"), json::Value(true)) << k.body;
    EXPECT_EQ(r.at("config").at("knownPrinters").as_array().size(), 200u) << k.body;
  }
  // An empty object changes nothing; the result differs from saved only because Epson and Zebra
  // were taken along the way.
  auto last = config("{}").at("config");
  EXPECT_NE(json::write(last), saved);
  EXPECT_EQ(json::write(state().at("config")), json::write(last));
  // 58 and 1 are in range, unlike 70, 58.5, 0 and 6 above, so both are accepted.
  EXPECT_EQ(config(R"({"billWidth":58,"a4Copies":1})").at("config").at("billWidth"), json::Value(58.0));

  // The next start reads them back from config.json.
  last = state().at("config");
  // The endpoint is called without a token; exit status 0 shows a clean stop before the same data
  // folder is reopened on a new port.
  ASSERT_EQ(shop.prog.post("/api/shutdown-local", "").status, 200);
  ASSERT_EQ(shop.prog.wait(), 0);
  Program again;
  ASSERT_TRUE(again.startServer(shop.dataDir, freePort(), {"XDG_CONFIG_HOME=" + xdg})) << again.stderrText();
  EXPECT_EQ(json::write(bodyJSON(again.call("GET", "/api/state")).at("config")), json::write(last));
}

// The autostart switch writes or removes a desktop entry under XDG_CONFIG_HOME.
TEST_F(Settings, StartWithTheDesktopSession) {
  const std::string entry = xdg + "/autostart/parvelok.desktop";
  auto v = config(R"({"autoStart":true})");
  EXPECT_EQ(v.at("autoStart"), json::Value(true));
  auto text = files::readFile(entry);
  ASSERT_TRUE(text) << json::write(v);
  // The entry must name the program's binary and start it with -background.
  EXPECT_NE(text->find(PARVELOK_BIN), std::string::npos) << *text;
  EXPECT_NE(text->find("-background"), std::string::npos) << *text;
  EXPECT_EQ(state().at("autoStart"), json::Value(true));

  EXPECT_EQ(config(R"({"autoStart":false})").at("autoStart"), json::Value(false));
  EXPECT_FALSE(files::exists(entry));
  EXPECT_EQ(state().at("autoStart"), json::Value(false));
  // A string instead of a boolean leaves the switch off.
  EXPECT_EQ(config(R"({"autoStart":"yes"})").at("autoStart"), json::Value(false)) << "the wrong type is ignored";

  // A file where the autostart folder goes: the switch fails, and the other
  // settings of the same request are saved all the same.
  std::filesystem::remove_all(xdg + "/autostart");
  ASSERT_TRUE(files::atomicWrite(xdg + "/autostart", "in the way"));
  int status = 0;
  v = config(R"({"autoStart":true,"billPrinter":"TVS"})", &status);
  // The failure gives 500 with error "autostart", yet billPrinter from the same body is still
  // saved and the switch stays off.
  EXPECT_EQ(status, 500);
  EXPECT_EQ(textOf(v, "error"), "autostart");
  EXPECT_FALSE(textOf(v, "message").empty());
  EXPECT_EQ(textOf(state().at("config"), "billPrinter"), "TVS");
  EXPECT_EQ(state().at("autoStart"), json::Value(false));
}

TEST_F(Settings, StateReportsTheDataFolderAndSettingsWithoutASession) {
  config(R"({"billPrinter":"TVS","billWidth":58})");
  // Called without a token, /api/state still answers with the data folder and the settings.
  auto st = bodyJSON(shop.prog.call("GET", "/api/state"));
  EXPECT_EQ(textOf(st, "dataDir"), shop.dataDir);
  EXPECT_EQ(textOf(st.at("config"), "billPrinter"), "TVS");
  EXPECT_EQ(st.at("config").at("billWidth"), json::Value(58.0));
  // knownPrinters is null until a list has been saved.
  EXPECT_EQ(st.at("config").at("knownPrinters"), json::Value(nullptr));
  EXPECT_EQ(st.at("autoStart"), json::Value(false));
  // Ten members: the nine set in EveryMemberWithItsRule besides knownPrinters, plus knownPrinters
  // itself.
  EXPECT_EQ(st.at("config").as_object().size(), 10u);
}

}  // namespace
}  // namespace pv::testing
