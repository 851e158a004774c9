// The app window as the program opens it: for a counter, on a second start,
// and at start. A stand-in browser (ZR_RENDER_BROWSER) writes down its
// arguments, one a line.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/files.h"
#include "server/testing/shop.h"

namespace pv::testing {
namespace {

using namespace std::chrono_literals;

// Stands in for the browser. The script it writes prints each argument on its own line into a
// temporary file, then renames that file onto record_, so args never reads a half-written list.
class Recorder {
 public:
  Recorder() {
    std::ofstream(script_) << "#!/bin/sh\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record_ << ".tmp'\n"
                              "mv '" << record_ << ".tmp' '" << record_ << "'\n";
    ::chmod(script_.c_str(), 0755);
  }
  std::string env() const { return "ZR_RENDER_BROWSER=" + script_; }

  // The arguments of the one start, waiting for it; empty when it never came.
  std::vector<std::string> args(std::chrono::milliseconds limit = 10s) {
    // Polls every 20 ms until the record appears or the limit passes. When no record appears, the
    // file cannot be opened and the result is empty.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!files::exists(record_) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    std::vector<std::string> out;
    std::ifstream in(record_);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // When no start comes this waits the whole limit, so tests that expect none pass a short one.
  bool started(std::chrono::milliseconds limit) { return !args(limit).empty(); }

 private:
  // Declared before script_ and record_ because members are set up in declaration order and both
  // paths are built from dir_.
  TempDir dir_;
  std::string script_ = dir_ / "browser";
  std::string record_ = dir_ / "args";
};

// The command line the program is expected to give the browser. kiosk adds --kiosk-printing, which
// these tests tie to silentPrint.
std::vector<std::string> windowArgs(const std::string& address, const std::string& profile, bool kiosk) {
  std::vector<std::string> a{"--app=" + address, "--user-data-dir=" + profile, "--no-first-run",
                             "--no-default-browser-check", "--window-size=1366,800"};
  if (kiosk) a.push_back("--kiosk-printing");
  return a;
}

// Starts the program with these arguments and environment, waits up to 20 s for it to exit, and
// returns its exit status with what it wrote to stderr.
std::pair<int, std::string> runToEnd(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  TempDir tmp;
  Program p;
  p.spawn(args, env, tmp / "stderr");
  int rc = p.wait(20s);
  return {rc, p.stderrText()};
}

// -counter takes silentPrint and the profile from the default data folder
// (APPDATA/Parvelok), never from -data, and starts nothing else.
TEST(CounterMode, OpensTheMainComputerInItsOwnProfile) {
  struct Case {
    const char* what;
    const char* defaultConfig;  // nullptr: no config.json there
    const char* dataConfig;
    bool kiosk;
  };
  // The first case has silentPrint true in the default folder and false in -data, and expects
  // kiosk printing. The second has it only in -data and expects none, which shows which file is
  // read.
  const Case cases[] = {
      {"silent in the default folder", R"({"silentPrint":true})", R"({"silentPrint":false})", true},
      {"silent only in -data", nullptr, R"({"silentPrint":true})", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const std::string home = tmp / "appdata/Parvelok";
    ASSERT_TRUE(files::makeDirs(home));
    ASSERT_TRUE(files::makeDirs(tmp / "data"));
    if (c.defaultConfig) ASSERT_TRUE(files::atomicWrite(home + "/config.json", c.defaultConfig));
    ASSERT_TRUE(files::atomicWrite(tmp / "data/config.json", c.dataConfig));
    Recorder browser;
    // The address has no port, so the window goes to the default 8770 whatever -port says.
    auto [rc, err] = runToEnd({"-counter", "192.168.1.20", "-data", tmp / "data", "-port", std::to_string(freePort())},
                              {"APPDATA=" + tmp / "appdata", browser.env()});
    EXPECT_EQ(rc, 0) << err;
    EXPECT_EQ(browser.args(), windowArgs("http://192.168.1.20:8770/", home + "/counter-window", c.kiosk));
    // Neither folder may gain a database or a log, since only a running store would write them.
    for (const char* p : {"data/db", "data/log.txt", "appdata/Parvelok/db", "appdata/Parvelok/log.txt"})
      EXPECT_FALSE(files::exists(tmp / p)) << p << ": a counter runs no store";
  }
}

TEST(CounterMode, AnAddressThatDoesNotNormaliseFails) {
  TempDir tmp;
  const std::pair<const char*, const char*> cases[] = {
      {"192.168.1.20/billing", "That address does not look right — it is like 192.168.1.20"},
      {"user@192.168.1.20", "That address does not look right — it is like 192.168.1.20"},
      {" https:// ", "Enter the address of the main computer"},
  };
  for (auto& [address, message] : cases) {
    // A fresh recorder for each case, so one case's record cannot satisfy another.
    Recorder browser;
    auto [rc, err] = runToEnd({"-counter", address}, {"APPDATA=" + tmp / "appdata", browser.env()});
    EXPECT_EQ(rc, 1) << address;
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_FALSE(browser.started(300ms)) << address;
  }
}

TEST(SecondStart, OpensAWindowOnTheRunningCopy) {
  Shop shop;
  ASSERT_TRUE(shop.open()) << shop.error;
  // Read by the second start from the data folder's config.json.
  ASSERT_TRUE(files::atomicWrite(shop.dataDir + "/config.json", R"({"silentPrint":true})"));
  const std::string port = std::to_string(shop.prog.port());
  // Both a plain second start and one with -background hand off to the running copy and open a
  // window with the data folder's silentPrint.
  for (std::vector<std::string> extra : {std::vector<std::string>{}, {"-background"}}) {
    SCOPED_TRACE(extra.empty() ? "plain" : "-background");
    Recorder browser;
    std::vector<std::string> args{"-port", port, "-data", shop.dataDir};
    args.insert(args.end(), extra.begin(), extra.end());
    auto [rc, err] = runToEnd(args, {browser.env()});
    EXPECT_EQ(rc, 0) << err;
    EXPECT_EQ(browser.args(), windowArgs("http://127.0.0.1:" + port + "/", shop.dataDir + "/window", true));
  }
  Recorder browser;
  auto [rc, err] = runToEnd({"-port", port, "-data", shop.dataDir, "-nowindow"}, {browser.env()});
  EXPECT_EQ(rc, 0) << err;
  EXPECT_FALSE(browser.started(500ms)) << "-nowindow opens nothing";
  // The first copy still answers after the -nowindow start.
  EXPECT_EQ(shop.prog.call("GET", "/api/ping").status, 200);
}

TEST(StartWindow, OpensOnItsOwnAddressAndServesWithoutOne) {
  TempDir tmp;
  {
    Recorder browser;
    Program p;
    int port = freePort();
    p.setPort(port);
    p.spawn({"-port", std::to_string(port), "-data", tmp / "data"}, {browser.env()}, tmp / "stderr");
    ASSERT_TRUE(p.waitReady()) << p.stderrText();
    // A fresh data folder has no config.json, and the window is expected without kiosk printing.
    EXPECT_EQ(browser.args(), windowArgs("http://127.0.0.1:" + std::to_string(port) + "/", tmp / "data/window", false));
    ASSERT_EQ(p.post("/api/shutdown-local", "").status, 200);
    EXPECT_EQ(p.wait(), 0);
  }
  // No browser at all and no default browser: the failure is logged and the
  // shop can still open the address by hand.
  ASSERT_TRUE(files::makeDirs(tmp / "empty-bin"));
  Program p;
  int port = freePort();
  p.setPort(port);
  // PATH points at an empty folder and ZR_RENDER_BROWSER is not given, so no browser can be found.
  p.spawn({"-port", std::to_string(port), "-data", tmp / "data"}, {"PATH=" + tmp / "empty-bin"}, tmp / "stderr2");
  ASSERT_TRUE(p.waitReady()) << p.stderrText();
  // stderr is polled every 20 ms for up to 5 s for the failure line before it is checked.
  auto end = std::chrono::steady_clock::now() + 5s;
  const std::string failed = "could not open a window on http://127.0.0.1:" + std::to_string(port) + "/";
  while (p.stderrText().find(failed) == std::string::npos && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(20ms);
  EXPECT_NE(p.stderrText().find(failed), std::string::npos) << p.stderrText();
  EXPECT_EQ(p.call("GET", "/api/ping").status, 200);
  EXPECT_TRUE(p.running());
}

}  // namespace
}  // namespace pv::testing
