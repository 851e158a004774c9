// Routes that only this computer may use, called in-process so the peer
// address can be one from the shop's network.

#include <gtest/gtest.h>

#include "server/access.h"
#include "server/pin_hash.h"
#include "server/routes.h"
#include "server/testing/temp_dir.h"

namespace pv::server {
namespace {

using namespace std::chrono_literals;

// An address on the shop's network, used as a peer that is not this computer.
constexpr const char* kPhone = "192.168.1.20";

class LocalRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    auto st = store::Store::OpenStore(dir / "db");
    ASSERT_TRUE(st);
    app = std::make_unique<App>(std::move(*st), dir.path(), 8770, Config{});
    router = std::make_unique<Router>(buildRouter(*app));
    // Adds an owner and a cashier, both with PIN 1234, then opens a session for each to get their
    // tokens.
    for (auto [id, role] : {std::pair{"o1", "owner"}, std::pair{"c1", "cashier"}}) {
      json::Object u{{"name", id}, {"role", role}};
      setPin(u, "1234");
      ASSERT_TRUE(app->store->put("users", id, u));
    }
    owner = app->startSession("o1", "owner", "o1");
    cashier = app->startSession("c1", "cashier", "c1");
  }

  // Builds the request by hand and gives it straight to the router, so the peer can be any
  // address; token and origin become headers only when given.
  http::Response call(const std::string& method, const std::string& path, const std::string& peer,
                      const std::string& token = "", const std::string& origin = "", const std::string& body = "") {
    http::Request r;
    r.method = method;
    r.path = path;
    r.target = path;
    r.peer = peer;
    r.body = body;
    if (!token.empty()) r.headers.emplace_back("X-Token", token);
    if (!origin.empty()) r.headers.emplace_back("Origin", origin);
    return router->serve(r);
  }

  static std::string errorOf(const http::Response& w) {
    auto v = json::parse(w.body);
    // The error member of a JSON body, or empty when there is none.
    return v && v->is_object() && v->as_object().contains("error") ? std::string(v->at("error").as_string()) : "";
  }

  pv::testing::TempDir dir;
  std::unique_ptr<App> app;
  std::unique_ptr<Router> router;
  std::string owner, cashier;
};

TEST_F(LocalRoutes, RefusedFromAnotherComputerEvenForTheOwner) {
  struct Case {
    const char* method;
    const char* path;
    std::string token;
    int status;
    const char* error;
  };
  // From another computer, quit fails with role even for the owner, and the other routes fail with
  // local; every case sends the same body.
  const Case cases[] = {
      {"POST", "/api/quit", owner, 403, "role"},
      {"POST", "/api/shutdown-local", "", 403, "local"},
      {"GET", "/api/pin-reset", owner, 403, "local"},
      {"POST", "/api/pin-reset", owner, 403, "local"},
  };
  for (auto& c : cases) {
    auto w = call(c.method, c.path, kPhone, c.token, "", R"({"mode":"admin"})");
    EXPECT_EQ(w.status, c.status) << c.path;
    EXPECT_EQ(errorOf(w), c.error) << c.path;
  }
  // Waiting 300 ms with quit never set shows that no refused call stopped the program.
  EXPECT_FALSE(app->quit.waitFor(300ms)) << "nothing stopped the program";
}

TEST_F(LocalRoutes, RefusedToAForeignPageInThisComputersBrowser) {
  for (const char* path : {"/api/shutdown-local", "/api/pin-reset"}) {
    // The peer is this computer, but a foreign Origin header still brings a refusal with local.
    auto w = call("POST", path, "127.0.0.1", "", "http://evil.example", R"({"mode":"recovery"})");
    EXPECT_EQ(w.status, 403) << path;
    EXPECT_EQ(errorOf(w), "local") << path;
  }
  EXPECT_EQ(call("GET", "/api/pin-reset", "127.0.0.1", "", "http://evil.example").status, 403);
  EXPECT_FALSE(app->quit.waitFor(300ms));
  // Our own page may.
  EXPECT_EQ(call("GET", "/api/pin-reset", "127.0.0.1", "", "http://localhost:8770").status, 200);
}

TEST_F(LocalRoutes, QuitNeedsAManagerOnThisComputer) {
  // No token gives 401. A cashier gets 403 with a message that points to the main computer.
  EXPECT_EQ(call("POST", "/api/quit", "127.0.0.1").status, 401);
  auto w = call("POST", "/api/quit", "127.0.0.1", cashier);
  EXPECT_EQ(w.status, 403);
  EXPECT_NE(w.body.find("Close the program from the main computer"), std::string::npos);
  EXPECT_FALSE(app->quit.waitFor(200ms));
  w = call("POST", "/api/quit", "::1", owner);
  EXPECT_EQ(w.status, 200);
  EXPECT_TRUE(app->quit.waitFor(2s));
  // A second quit is answered too and does no harm.
  EXPECT_EQ(call("POST", "/api/quit", "127.0.0.1", owner).status, 200);
}

TEST_F(LocalRoutes, ShutdownLocalOnlyByPost) {
  // GET is refused even from this computer, so only a POST can stop the program.
  EXPECT_EQ(call("GET", "/api/shutdown-local", "127.0.0.1").status, 403);
  EXPECT_FALSE(app->quit.waitFor(200ms));
  EXPECT_EQ(call("POST", "/api/shutdown-local", "127.0.0.1").status, 200);
  EXPECT_TRUE(app->quit.waitFor(2s));
}

}  // namespace
}  // namespace pv::server
