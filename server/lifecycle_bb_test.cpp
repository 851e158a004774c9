// Starting and stopping the program: the command line, the single-instance
// test, the data folder, the page's files and every way to shut down.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "base/files.h"
#include "server/testing/shop.h"

namespace pv::testing {
namespace {

using namespace std::chrono_literals;

// Header names are compared without regard to case; a missing header gives an empty string.
std::string headerOf(const http::ClientResponse& r, const std::string& name) {
  for (auto& [k, v] : r.headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

// Runs the program to its end with args; answers the exit status and its stderr.
std::pair<int, std::string> runToEnd(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  TempDir tmp;
  Program p;
  p.spawn(args, env, tmp / "stderr");
  // A run gets at most 20 s to finish.
  int rc = p.wait(20s);
  return {rc, p.stderrText()};
}

TEST(ProgramFlags, HelpAndBadFlags) {
  // All three spellings of help must exit 0 and print usage text that also lists the testing-only
  // flag.
  for (const char* h : {"-h", "-help", "--help"}) {
    auto [rc, err] = runToEnd({h});
    EXPECT_EQ(rc, 0) << h;
    EXPECT_NE(err.find("do not open the app window"), std::string::npos) << err;
    EXPECT_NE(err.find("testing only: run the Setup wizard and record what it would do in this file"), std::string::npos);
  }
  // An unknown flag, a port that is not a number and a port with no value must each exit with
  // status 2 and print the usage.
  for (std::vector<std::string> args : {std::vector<std::string>{"-bogus"}, {"-port", "abc"}, {"-port"}}) {
    auto [rc, err] = runToEnd(args);
    EXPECT_EQ(rc, 2) << args[0];
    EXPECT_NE(err.find("Usage of parvelok"), std::string::npos) << err;
  }
}

TEST(ProgramFlags, RolesOfLaterVersionsSayNoAndFail) {
  TempDir tmp;
  struct Case {
    std::vector<std::string> args;
    const char* line;
  };
  const Case cases[] = {
      {{"-uninstall"}, "uninstall is not available in this version"},
      {{"-setup-test", tmp / "rec.txt"}, "the setup test is not available in this version"},
  };
  for (auto& c : cases) {
    auto args = c.args;
    // Every case gets a data folder and a free port, so finding no data folder afterwards shows
    // the program refused before starting anything.
    args.insert(args.end(), {"-data", tmp / "data", "-port", std::to_string(freePort())});
    auto [rc, err] = runToEnd(args);
    EXPECT_EQ(rc, 1) << c.line;
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    EXPECT_FALSE(files::exists(tmp / "data")) << "nothing was started";
    EXPECT_FALSE(files::exists(tmp / "rec.txt"));
  }
}

TEST(ProgramStart, StartLineLogAndState) {
  Shop shop;
  ASSERT_TRUE(shop.open()) << shop.error;
  // The start line carries the version, the port it bound and the data folder, and it must appear
  // both on stderr and in log.txt.
  const std::string line = "Parvelok 2.1.0 running at http://127.0.0.1:" + std::to_string(shop.prog.port()) +
                           "/ (data: " + shop.dataDir + ")";
  EXPECT_NE(shop.prog.stderrText().find(line), std::string::npos) << shop.prog.stderrText();
  auto log = files::readFile(shop.dataDir + "/log.txt");
  ASSERT_TRUE(log);
  EXPECT_NE(log->find(line), std::string::npos);
  // Each log line starts with the local date and time.
  EXPECT_EQ((*log)[4], '/');
  EXPECT_EQ((*log)[13], ':');

  // The ping answer names the program and its version, with a trailing newline.
  EXPECT_EQ(shop.prog.call("GET", "/api/ping").body, "{\"app\":\"parvelok\",\"version\":\"2.1.0\"}\n");
  // Settings are written through the generic put route, as document settings in collection meta,
  // and /api/state shows them under welcome.
  ASSERT_EQ(shop.prog.post("/api/put", Shop::put("meta", "settings", R"({"shopName":"Sharma Stores","logo":"data:image/png;base64,AA"})"),
                           shop.ownerToken).status, 200);
  auto st = bodyJSON(shop.prog.call("GET", "/api/state"));
  EXPECT_EQ(json::write(st.at("welcome")),
            R"({"shopName":"Sharma Stores","logo":"data:image/png;base64,AA","todayBills":0})");
  // me is null because the call carries no token.
  EXPECT_EQ(st.at("me"), json::Value(nullptr));
  EXPECT_EQ(st.at("local"), json::Value(true));
  EXPECT_EQ(textOf(st, "dataDir"), shop.dataDir);
  EXPECT_EQ(st.at("config").at("silentPrint"), json::Value(false));
  // Only the presence of these members is checked, not their values.
  for (const char* m : {"app", "product", "version", "setup", "users", "lan", "emailOn", "update", "branch", "autoStart"})
    EXPECT_TRUE(st.as_object().contains(m)) << m;
}

TEST(ProgramStart, StateCountsTodaysBillsAndChecksTheLogo) {
  Shop shop;
  ASSERT_TRUE(shop.open()) << shop.error;
  // Today's date in local time, formatted YYYY-MM-DD to match the day field the bills carry.
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char today[16];
  std::strftime(today, sizeof today, "%Y-%m-%d", &tm);
  const std::string day = today;
  // b1 is paid and b2 has no status, so both count; b3 is cancelled and b4 is on another day, so
  // todayBills must be 2.
  const std::pair<const char*, std::string> bills[] = {
      {"b1", R"({"day":")" + day + R"(","status":"paid"})"},
      {"b2", R"({"day":")" + day + R"("})"},
      {"b3", R"({"day":")" + day + R"(","status":"cancelled"})"},
      {"b4", R"({"day":"2001-01-01"})"},
  };
  for (auto& [id, d] : bills) ASSERT_EQ(shop.prog.post("/api/put", Shop::put("invoices", id, d), shop.ownerToken).status, 200);
  // This 200,000-character logo must be left out of welcome, and shopName, never set in this test,
  // shows as empty.
  std::string bigLogo = "data:image/png;base64," + std::string(200'000, 'A');
  ASSERT_EQ(shop.prog.post("/api/put", Shop::put("meta", "settings", R"({"logo":")" + bigLogo + "\"}"), shop.ownerToken).status,
            200);
  auto w = bodyJSON(shop.prog.call("GET", "/api/state")).at("welcome");
  EXPECT_EQ(json::write(w), R"({"shopName":"","todayBills":2})");
}

TEST(ProgramStart, ThePagesFiles) {
  Shop shop;
  ASSERT_TRUE(shop.open()) << shop.error;
  auto r = shop.prog.call("GET", "/");
  EXPECT_EQ(r.status, 200);
  // The page is sent as UTF-8 HTML with no-cache.
  EXPECT_EQ(headerOf(r, "Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(headerOf(r, "Cache-Control"), "no-cache");
  EXPECT_NE(r.body.find("Parvelok"), std::string::npos);
  r = shop.prog.call("GET", "/index.html");
  // /index.html redirects to /, so the page has one address.
  EXPECT_EQ(r.status, 301);
  EXPECT_EQ(headerOf(r, "Location"), "/");
  r = shop.prog.call("GET", "/manifest.json");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(headerOf(r, "Content-Type"), "application/json");
  EXPECT_EQ(textOf(bodyJSON(r), "name"), "Parvelok");
  EXPECT_EQ(textOf(bodyJSON(r), "start_url"), "/");
  // Paths that climb out of the page's folder, plain or percent-encoded, paths into the data store
  // and unknown API routes must all give 404.
  for (const char* p : {"/nope", "/../CMakeLists.txt", "/%2e%2e/etc/passwd", "/index.htm", "/db/data.json",
                        "/sessions.json", "/api/nope", "/api/version"})
    EXPECT_EQ(shop.prog.call("GET", p).status, 404) << p;
}

TEST(ProgramStop, SignalsCompactTheStore) {
  // A separate shop for each signal, so the two runs share no data.
  for (int sig : {SIGTERM, SIGINT}) {
    Shop shop;
    ASSERT_TRUE(shop.open()) << shop.error;
    ASSERT_EQ(shop.prog.post("/api/put", Shop::put("products", "p1", R"({"name":"Soap"})"), shop.ownerToken).status, 200);
    // A non-empty ops.log shows the put left logged work behind for the shutdown to compact.
    ASSERT_GT(std::filesystem::file_size(shop.dataDir + "/db/ops.log"), 0u);
    shop.prog.signal(sig);
    EXPECT_EQ(shop.prog.wait(), 0) << sig;
    // After the signal ops.log is empty and the product is found in data.json.
    EXPECT_EQ(std::filesystem::file_size(shop.dataDir + "/db/ops.log"), 0u);
    auto data = files::readFile(shop.dataDir + "/db/data.json");
    ASSERT_TRUE(data);
    EXPECT_NE(data->find(R"("p1":{"name":"Soap"})"), std::string::npos) << *data;
  }
}

TEST(ProgramStop, QuitTwiceEndsOnce) {
  Shop shop;
  ASSERT_TRUE(shop.open()) << shop.error;
  std::string cashier = shop.addUser("c1", "Ravi", "cashier", "2222");
  // A cashier may not quit, and shutdown-local refuses GET, before the owner's quit is tried.
  EXPECT_EQ(shop.prog.post("/api/quit", "", cashier).status, 403);
  EXPECT_EQ(shop.prog.call("GET", "/api/shutdown-local").status, 403);
  ASSERT_EQ(shop.prog.post("/api/put", Shop::put("products", "p1", "{}"), shop.ownerToken).status, 200);
  auto first = shop.prog.post("/api/quit", "", shop.ownerToken);
  // The second quit comes while the program is already stopping; it must still get ok, and the
  // program exits once, with status 0.
  auto second = shop.prog.post("/api/quit", "", shop.ownerToken);
  EXPECT_EQ(first.body, "{\"ok\":true}\n");
  EXPECT_EQ(second.body, "{\"ok\":true}\n");
  EXPECT_EQ(shop.prog.wait(), 0);
  EXPECT_EQ(std::filesystem::file_size(shop.dataDir + "/db/ops.log"), 0u);
}

TEST(ProgramStop, ShutdownLocal) {
  Shop shop;
  ASSERT_TRUE(shop.open()) << shop.error;
  EXPECT_EQ(shop.prog.post("/api/shutdown-local", "").body, "{\"ok\":true}\n");
  EXPECT_EQ(shop.prog.wait(), 0);
}

TEST(SingleInstance, SecondStartOnTheSamePort) {
  Shop shop;
  ASSERT_TRUE(shop.open()) << shop.error;
  ASSERT_EQ(shop.prog.post("/api/put", Shop::put("products", "p1", R"({"n":1})"), shop.ownerToken).status, 200);
  const std::string port = std::to_string(shop.prog.port());
  // The window it opens otherwise is checked in window_bb_test.cpp.
  auto [rc, err] = runToEnd({"-port", port, "-data", shop.dataDir, "-nowindow"});
  EXPECT_EQ(rc, 0) << err;
  // The first copy carries on, its data untouched.
  auto d = bodyJSON(shop.prog.call("GET", "/api/doc?c=products&i=p1", "", shop.ownerToken));
  EXPECT_EQ(json::write(d), R"({"exists":true,"doc":{"n":1}})");
}

// A server that is not ours: answers every request with a plain page.
class ForeignServer {
 public:
  // Binding port 0 on loopback lets the system pick a free port, which getsockname then reads
  // back.
  ForeignServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Each connection gets one fixed "hello" reply, whatever it asked for, and is then closed.
    thread_ = std::thread([this] {
      for (;;) {
        int c = ::accept(fd_, nullptr, nullptr);
        // accept fails once the destructor shuts the socket down, which ends the loop so join can
        // return.
        if (c < 0) return;
        char buf[2048];
        (void)::recv(c, buf, sizeof buf, 0);
        const char* ans = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
        (void)::send(c, ans, strlen(ans), MSG_NOSIGNAL);
        ::close(c);
      }
    });
  }
  // shutdown comes before close to wake the thread blocked in accept, so that join does not wait
  // forever.
  ~ForeignServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(SingleInstance, PortHeldByAnotherProgram) {
  ForeignServer other;
  TempDir tmp;
  auto [rc, err] = runToEnd({"-port", std::to_string(other.port()), "-data", tmp / "data", "-nowindow"});
  // Finding a port held by a program that is not this one is a failure, status 1, and the message
  // names the port.
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err.find("port " + std::to_string(other.port()) + " is used by another program"), std::string::npos) << err;
  // The refusal comes before the store would be opened.
  EXPECT_FALSE(files::exists(tmp / "data/db")) << "the store was never opened";
}

TEST(ProgramStart, DataThatCannotBeReadStopsTheStart) {
  struct Case {
    const char* what;
    std::function<void(const std::string& db)> make;
  };
  // A data.json cut off mid-object and a data.json that is a folder must each stop the start.
  const Case cases[] = {
      {"damaged", [](const std::string& db) { ASSERT_TRUE(files::atomicWrite(db + "/data.json", "{\"products\":{")); }},
      {"unreadable", [](const std::string& db) { std::filesystem::create_directories(db + "/data.json"); }},
  };
  for (auto& c : cases) {
    TempDir tmp;
    const std::string db = tmp / "data/db";
    std::filesystem::create_directories(db);
    // ops.log holds one logged put and must still hold exactly that afterwards, so a start that
    // fails writes nothing.
    ASSERT_TRUE(files::atomicWrite(db + "/ops.log", R"({"o":"put","c":"p","i":"1","d":{"n":1}})" "\n"));
    c.make(db);
    auto [rc, err] = runToEnd({"-port", std::to_string(freePort()), "-data", tmp / "data", "-nowindow"});
    EXPECT_EQ(rc, 1) << c.what;
    EXPECT_NE(err.find("cannot open data: "), std::string::npos) << err;
    auto log = files::readFile(db + "/ops.log");
    ASSERT_TRUE(log);
    EXPECT_EQ(*log, R"({"o":"put","c":"p","i":"1","d":{"n":1}})" "\n") << "nothing was written";
  }
}

TEST(ProgramStart, UpdateWaitTakesThePortOnceTheOldCopyLetsGo) {
  Shop old;
  ASSERT_TRUE(old.open()) << old.error;
  ASSERT_EQ(old.prog.post("/api/put", Shop::put("products", "p1", R"({"n":7})"), old.ownerToken).status, 200);
  Program fresh;
  TempDir tmp;
  // With ZR_UPDATE_WAIT=1 in its environment, the new copy keeps running while the port is held
  // instead of exiting as a second start does.
  fresh.spawn({"-port", std::to_string(old.prog.port()), "-data", old.dataDir, "-nowindow"}, {"ZR_UPDATE_WAIT=1"},
              tmp / "stderr");
  std::this_thread::sleep_for(1500ms);
  // wait(0ms) gives -1 while the process is still running, here checked 1.5 s after the spawn.
  EXPECT_EQ(fresh.wait(0ms), -1) << "still waiting for the old copy: " << fresh.stderrText();
  ASSERT_EQ(old.prog.post("/api/shutdown-local", "").status, 200);
  ASSERT_EQ(old.prog.wait(), 0);
  // The new copy now owns the port and the data.
  auto end = std::chrono::steady_clock::now() + 10s;
  std::string running = "running at http://127.0.0.1:" + std::to_string(old.prog.port());
  while (fresh.stderrText().find(running) == std::string::npos && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(50ms);
  ASSERT_NE(fresh.stderrText().find(running), std::string::npos) << fresh.stderrText();
  // The old copy's address and token now reach the new copy, which must serve the document the old
  // copy wrote.
  auto d = bodyJSON(old.prog.call("GET", "/api/doc?c=products&i=p1", "", old.ownerToken));
  EXPECT_EQ(json::write(d), R"({"exists":true,"doc":{"n":7}})");
}

}  // namespace
}  // namespace pv::testing
