// First-owner setup, logins and their limits, PIN changes and approvals,
// against the running program.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/crypto.h"
#include "base/files.h"
#include "server/testing/shop.h"

namespace pv::testing {
namespace {

// Checks the status and the error and message members of the JSON body.
void expectError(const http::ClientResponse& r, int status, const std::string& code, const std::string& message) {
  EXPECT_EQ(r.status, status) << r.body;
  auto v = bodyJSON(r);
  EXPECT_EQ(textOf(v, "error"), code) << r.body;
  EXPECT_EQ(textOf(v, "message"), message) << r.body;
}

// Runs its own program on an empty data folder, so setup is still open.
TEST(FirstOwnerSetup, CreatesTheFirstOwnerOnce) {
  TempDir dir;
  Program prog;
  ASSERT_TRUE(prog.startServer(dir / "data", freePort())) << prog.stderrText();
  EXPECT_TRUE(bodyJSON(prog.call("GET", "/api/state")).at("setup").as_bool());
  // Broken JSON, a blank name, a 3-digit PIN, a PIN given as a number, a missing name and an empty
  // body all get the same 400.
  const char* bad[] = {"{", R"({"name":"   ","pin":"1234"})", R"({"name":"Asha","pin":"123"})",
                       R"({"name":"Asha","pin":1234})", R"({"pin":"1234"})", ""};
  for (const char* b : bad)
    expectError(prog.post("/api/setup", b), 400, "bad", "Enter your name and a PIN of at least 4 digits");

  int status = 0;
  // Capitalised member names are accepted and the padding around the name is trimmed, as the
  // checks on me show.
  auto v = prog.postJSON("/api/setup", R"({"Name":"  Asha  ","PIN":"1234"})", "", &status);
  ASSERT_EQ(status, 200) << json::write(v);
  std::string token = textOf(v, "token");
  // Setup returns a 48-character token and an 11-character user id that starts with 'u'.
  EXPECT_EQ(token.size(), 48u);
  auto& me = v.at("me");
  EXPECT_EQ(textOf(me, "name"), "Asha");
  EXPECT_EQ(textOf(me, "role"), "owner");
  std::string id = textOf(me, "id");
  EXPECT_EQ(id.size(), 11u);
  EXPECT_EQ(id[0], 'u');

  auto st = bodyJSON(prog.call("GET", "/api/state", "", token));
  EXPECT_FALSE(st.at("setup").as_bool());
  EXPECT_EQ(textOf(st.at("me"), "id"), id);
  // Setup stores the owner as an active user with a numeric createdAt, readable through the doc
  // route.
  auto user = bodyJSON(prog.call("GET", "/api/doc?c=users&i=" + id, "", token)).at("doc");
  EXPECT_EQ(user.at("active"), json::Value(true));
  EXPECT_TRUE(user.at("createdAt").is_double());

  // A second setup is refused with 409 and creates no user.
  expectError(prog.post("/api/setup", R"({"name":"Eve","pin":"9999"})"), 409, "exists", "Already set up");
  EXPECT_EQ(bodyJSON(prog.call("GET", "/api/state")).at("users").as_array().size(), 1u);
}

class Auth : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(shop.open()) << shop.error; }
  http::ClientResponse post(const std::string& path, const std::string& body, const std::string& token = "") {
    return shop.prog.post(path, body, token);
  }
  // Reads a missing product, so the status depends only on the token: 200 for a live session, 401
  // otherwise.
  int statusWith(const std::string& token) {
    return shop.prog.call("GET", "/api/doc?c=products&i=x", "", token).status;
  }
  Shop shop;
};

TEST_F(Auth, LoginRefusals) {
  ASSERT_FALSE(shop.addUser("c1", "Ravi", "cashier", "2222").empty());
  // This user is stored without a PIN and is refused below with any PIN, the empty one included.
  ASSERT_EQ(post("/api/put", Shop::put("users", "nopin", R"({"name":"No PIN","role":"cashier"})"), shop.ownerToken).status,
            200);
  ASSERT_FALSE(shop.addUser("off", "Gone", "cashier", "4444").empty());
  // Once deactivated, this user gets the same login answer as an unknown one.
  ASSERT_EQ(post("/api/patch", R"({"c":"users","i":"off","d":{"active":false}})", shop.ownerToken).status, 200);

  expectError(post("/api/login", "{oops"), 400, "bad", "bad request");
  expectError(post("/api/login", R"({"id":"c1","pin":"9999"})"), 403, "pin", "Wrong PIN");
  expectError(post("/api/login", R"({"id":"ghost","pin":"2222"})"), 403, "nouser", "User not found");
  expectError(post("/api/login", R"({"id":"off","pin":"4444"})"), 403, "nouser", "User not found");
  for (const char* pin : {"", "0000"})
    expectError(post("/api/login", std::string(R"({"id":"nopin","pin":")") + pin + "\"}"), 403, "pin", "Wrong PIN");
  // The state lists only users that can sign in, by name, without secrets.
  auto users = bodyJSON(shop.prog.call("GET", "/api/state")).at("users");
  // The inactive user is absent, and each entry holds only id, name and role; in this case the
  // order follows the names.
  EXPECT_EQ(json::write(users), R"([{"id":")" + shop.ownerId +
                                    R"(","name":"Asha","role":"owner"},{"id":"nopin","name":"No PIN","role":"cashier"},)"
                                    R"({"id":"c1","name":"Ravi","role":"cashier"}])");
}

TEST_F(Auth, FiveWrongPinsLockTheUserEvenWithTheRightPin) {
  ASSERT_FALSE(shop.addUser("c1", "Ravi", "cashier", "2222").empty());
  ASSERT_FALSE(shop.addUser("c2", "Sita", "cashier", "5555").empty());
  // Five wrong PINs in a row lock c1, so the sixth attempt is refused with 429 even with the right
  // PIN, while c2 can still log in.
  for (int k = 0; k < 5; k++) expectError(post("/api/login", R"({"id":"c1","pin":"0000"})"), 403, "pin", "Wrong PIN");
  expectError(post("/api/login", R"({"id":"c1","pin":"2222"})"), 429, "locked", "Too many wrong PINs. Wait one minute.");
  EXPECT_FALSE(shop.login("c2", "5555").empty()) << "another user is not affected";
}

TEST_F(Auth, LogoutEndsTheSession) {
  std::string t = shop.addUser("c1", "Ravi", "cashier", "2222");
  // A second session for the same user shows that logout ends only the token it is called with.
  std::string other = shop.login("c1", "2222");
  ASSERT_EQ(statusWith(t), 200);
  EXPECT_EQ(post("/api/logout", "", t).body, "{\"ok\":true}\n");
  EXPECT_EQ(statusWith(t), 401);
  EXPECT_EQ(statusWith(other), 200);
  EXPECT_EQ(post("/api/logout", "").status, 200) << "no session is no error";
}

TEST_F(Auth, RoleChangeCountsFromTheNextRequest) {
  std::string t = shop.addUser("c1", "Ravi", "cashier", "2222");
  // A cashier may not write meta. After the owner makes c1 a manager, the same token may, and the
  // state reports the new role.
  EXPECT_EQ(post("/api/put", Shop::put("meta", "settings", "{}"), t).status, 403);
  ASSERT_EQ(post("/api/patch", R"({"c":"users","i":"c1","d":{"role":"manager"}})", shop.ownerToken).status, 200);
  EXPECT_EQ(post("/api/put", Shop::put("meta", "settings", "{}"), t).status, 200);
  EXPECT_EQ(textOf(bodyJSON(shop.prog.call("GET", "/api/state", "", t)).at("me"), "role"), "manager");
}

TEST_F(Auth, DisablingOrDeletingAUserEndsAllTheirSessions) {
  std::string a = shop.addUser("c1", "Ravi", "cashier", "2222");
  std::string b = shop.login("c1", "2222");
  std::string c = shop.addUser("c2", "Sita", "cashier", "5555");
  // Deactivating c1 ends both of c1's sessions but not c2's, and removes c1 from sessions.json.
  ASSERT_EQ(post("/api/patch", R"({"c":"users","i":"c1","d":{"active":false}})", shop.ownerToken).status, 200);
  EXPECT_EQ(statusWith(a), 401);
  EXPECT_EQ(statusWith(b), 401);
  EXPECT_EQ(statusWith(c), 200);
  auto file = files::readFile(shop.dataDir + "/sessions.json");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->find("\"c1\""), std::string::npos) << *file;
  // Deleting a user ends their session as well.
  ASSERT_EQ(post("/api/del", R"({"c":"users","i":"c2"})", shop.ownerToken).status, 200);
  EXPECT_EQ(statusWith(c), 401);
}

TEST_F(Auth, ChangingPins) {
  std::string cashier = shop.addUser("c1", "Ravi", "cashier", "2222");
  std::string manager = shop.addUser("m1", "Mina", "manager", "3333");
  // A 3-digit new PIN is refused with 400 even when the old PIN is right.
  expectError(post("/api/pin", R"({"userId":"c1","pin":"123","oldPin":"2222"})", cashier), 400, "bad",
              "PIN must be at least 4 digits");
  expectError(post("/api/pin", R"({"userId":"ghost","pin":"1234"})", shop.ownerToken), 404, "missing", "User not found");
  expectError(post("/api/pin", R"({"userId":"c1","pin":"7777","oldPin":"0000"})", cashier), 403, "pin",
              "Current PIN is wrong");
  // A non-owner changing their own PIN must give oldPin; leaving it out is answered like a wrong
  // one.
  expectError(post("/api/pin", R"({"userId":"c1","pin":"7777"})", cashier), 403, "pin", "Current PIN is wrong");
  // A manager cannot set another user's PIN at all.
  expectError(post("/api/pin", R"({"userId":"c1","pin":"7777"})", manager), 403, "role",
              "Only the owner can set other people's PIN");
  ASSERT_EQ(post("/api/pin", R"({"userId":"c1","pin":"7777","oldPin":"2222"})", cashier).status, 200);
  EXPECT_FALSE(shop.login("c1", "7777").empty());
  // After the change, the old PIN no longer logs in.
  EXPECT_TRUE(shop.login("c1", "2222").empty());
  // The owner needs no old PIN, for anyone or for themself.
  ASSERT_EQ(post("/api/pin", R"({"userId":"c1","pin":"8888"})", shop.ownerToken).status, 200);
  ASSERT_EQ(post("/api/pin", R"({"userId":")" + shop.ownerId + R"(","pin":"9999"})", shop.ownerToken).status, 200);
  EXPECT_FALSE(shop.login("c1", "8888").empty());
  EXPECT_FALSE(shop.login(shop.ownerId, "9999").empty());
}

TEST_F(Auth, ApprovalPinsAreLimitedPerApprover) {
  std::string cashier = shop.addUser("c1", "Ravi", "cashier", "2222");
  ASSERT_FALSE(shop.addUser("m1", "Mina", "manager", "3333").empty());
  ASSERT_FALSE(shop.addUser("m2", "Mohan", "manager", "4444").empty());
  // pin-check answers with the approver's name when the PIN matches; here the caller is a cashier.
  auto r = post("/api/pin-check", R"({"id":"m1","pin":"3333"})", cashier);
  EXPECT_EQ(r.body, "{\"ok\":true,\"name\":\"Mina\"}\n");
  // A cashier or an unknown id is refused as an approver with the same role error.
  expectError(post("/api/pin-check", R"({"id":"c1","pin":"2222"})", cashier), 403, "role",
              "Only the owner or a manager can allow this");
  expectError(post("/api/pin-check", R"({"id":"ghost","pin":"2222"})", cashier), 403, "role",
              "Only the owner or a manager can allow this");
  // Five wrong approval PINs block m1 for approvals with 429, while m2 can still approve and m1
  // can still log in.
  for (int k = 0; k < 5; k++)
    expectError(post("/api/pin-check", R"({"id":"m1","pin":"0000"})", cashier), 403, "pin", "Wrong PIN");
  expectError(post("/api/pin-check", R"({"id":"m1","pin":"3333"})", cashier), 429, "wait",
              "Too many wrong PINs. Wait 10 minutes.");
  EXPECT_EQ(post("/api/pin-check", R"({"id":"m2","pin":"4444"})", cashier).status, 200);
  // The approval limiter is not the login limiter.
  EXPECT_FALSE(shop.login("m1", "3333").empty());
}

TEST_F(Auth, SessionsOutliveARestartAndAreKeptPrivately) {
  std::string t = shop.addUser("c1", "Ravi", "cashier", "2222");
  std::string path = shop.dataDir + "/sessions.json";
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // sessions.json is readable only by its owner and holds the SHA-256 hex of the token, not the
  // token itself.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  auto text = files::readFile(path);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find(t), std::string::npos);
  EXPECT_NE(text->find(crypto::sha256Hex(t)), std::string::npos);

  // A clean stop exits with 0. The program restarted on the same folder and port still accepts the
  // old token.
  shop.prog.signal(SIGTERM);
  ASSERT_EQ(shop.prog.wait(), 0);
  ASSERT_TRUE(shop.prog.startServer(shop.dataDir, shop.prog.port())) << shop.prog.stderrText();
  EXPECT_EQ(statusWith(t), 200);

  // A damaged file: everybody logs in again, and the program still starts.
  shop.prog.signal(SIGTERM);
  ASSERT_EQ(shop.prog.wait(), 0);
  // Truncated JSON is written as sessions.json with mode 0600. The program still starts, the old
  // token is refused and a fresh login works.
  ASSERT_TRUE(files::atomicWrite(path, "{\"x\":", 0600));
  ASSERT_TRUE(shop.prog.startServer(shop.dataDir, shop.prog.port())) << shop.prog.stderrText();
  EXPECT_EQ(statusWith(t), 401);
  EXPECT_FALSE(shop.login("c1", "2222").empty());
}

}  // namespace
}  // namespace pv::testing
