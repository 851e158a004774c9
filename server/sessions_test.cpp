// The session table on a real store and real files.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/crypto.h"
#include "base/files.h"
#include "server/app.h"
#include "server/pin_hash.h"
#include "server/testing/temp_dir.h"

namespace pv::server {
namespace {

// Each test gets a fresh temporary folder holding a real store and App. openApp can be called
// again on the same folder to act as a restart.
class Sessions : public ::testing::Test {
 protected:
  void SetUp() override { app = openApp(); }

  std::unique_ptr<App> openApp() {
    auto st = store::Store::OpenStore(dir / "db");
    EXPECT_TRUE(st);
    auto a = std::make_unique<App>(std::move(*st), dir.path(), 8770, Config{});
    // This reads any sessions.json left by an earlier App on the folder, as a restart would.
    a->loadSessions();
    return a;
  }

  void addUser(const std::string& id, const std::string& role) {
    json::Object u{{"name", "N " + id}, {"role", role}};
    // setPin gives the user a hash and salt like a real account; the PIN value itself plays no
    // part in these tests.
    setPin(u, "1234");
    ASSERT_TRUE(app->store->put("users", id, u));
  }

  http::Request withToken(const std::string& token) {
    http::Request r;
    r.headers.emplace_back("X-Token", token);
    return r;
  }

  std::string fileText() {
    auto t = files::readFile(dir / "sessions.json");
    return t ? *t : "";
  }

  pv::testing::TempDir dir;
  std::unique_ptr<App> app;
};

TEST_F(Sessions, FileHoldsTokenHashesReadableByTheOwnerOnly) {
  addUser("u1", "cashier");
  std::string token = app->startSession("u1", "cashier", "N u1");
  // This pins the length of the token that startSession hands out.
  ASSERT_EQ(token.size(), 48u);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "sessions.json").c_str(), &st), 0);
  // The mode bits come from the 0600 passed to atomicWrite when the table is saved.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  std::string text = fileText();
  EXPECT_EQ(text.find(token), std::string::npos) << "the token itself never reaches the disk";
  auto v = json::parse(text);
  ASSERT_TRUE(v);
  // Entries are keyed by the hex SHA-256 of the token, so looking one up needs the token that only
  // the client holds.
  auto& entry = v->at(crypto::sha256Hex(token)).as_object();
  EXPECT_EQ(entry.at("UserID").as_string(), "u1");
  EXPECT_EQ(entry.at("Role").as_string(), "cashier");
  EXPECT_EQ(entry.at("Name").as_string(), "N u1");
  EXPECT_TRUE(parseRfc3339(entry.at("Seen").as_string()));

  // A restart finds the session again.
  app.reset();
  // The old App is destroyed first, and the new one must find the session through the file alone.
  app = openApp();
  auto s = app->sessionOf(withToken(token));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->UserID, "u1");
}

TEST_F(Sessions, TokenFromHeaderOrQueryParameter) {
  addUser("u1", "cashier");
  std::string token = app->startSession("u1", "cashier", "N u1");
  http::Request q;
  q.queryParams.emplace("t", token);
  EXPECT_TRUE(app->sessionOf(q));
  // One extra character gives a different hash and so no session. A request with neither header
  // nor query parameter gets none either.
  EXPECT_FALSE(app->sessionOf(withToken(token + "0")));
  EXPECT_FALSE(app->sessionOf(http::Request{}));
}

TEST_F(Sessions, RefreshedFromTheUserOnEveryUse) {
  addUser("u1", "cashier");
  std::string token = app->startSession("u1", "cashier", "N u1");
  ASSERT_TRUE(app->store->patch("users", "u1", json::Object{{"role", "manager"}, {"name", "Ravi"}}));
  auto s = app->sessionOf(withToken(token));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Role, "manager");
  EXPECT_EQ(s->Name, "Ravi");
  ASSERT_TRUE(app->store->patch("users", "u1", json::Object{{"role", 5}}));
  // textMember turns a role that is not text into the empty string rather than failing the
  // session.
  EXPECT_EQ(app->sessionOf(withToken(token))->Role, "") << "a role that is not text counts as none";
}

TEST_F(Sessions, DisabledOrDeletedUsersLoseEverySession) {
  addUser("u1", "cashier");
  addUser("u2", "cashier");
  std::string a = app->startSession("u1", "cashier", "");
  std::string b = app->startSession("u1", "cashier", "");
  std::string c = app->startSession("u2", "cashier", "");
  ASSERT_TRUE(app->store->patch("users", "u1", json::Object{{"active", false}}));
  EXPECT_FALSE(app->sessionOf(withToken(a)));
  EXPECT_FALSE(app->sessionOf(withToken(b)));
  // sessionOf erases the entry and rewrites the file in the same step, so the hash is gone from
  // disk as well.
  EXPECT_EQ(fileText().find(crypto::sha256Hex(a)), std::string::npos) << "removed from the file too";
  ASSERT_TRUE(app->store->del("users", "u2"));
  EXPECT_FALSE(app->sessionOf(withToken(c)));
  // "active" other than false keeps a user active.
  addUser("u3", "cashier");
  std::string d = app->startSession("u3", "cashier", "");
  // The test writes the string "no", not false, so userFacts keeps the user usable.
  ASSERT_TRUE(app->store->patch("users", "u3", json::Object{{"active", "no"}}));
  EXPECT_TRUE(app->sessionOf(withToken(d)));
}

TEST_F(Sessions, DamagedFileMeansEverybodyLogsInAgain) {
  addUser("u1", "cashier");
  std::string token = app->startSession("u1", "cashier", "");
  // The damaged files are: not JSON, not an object, a time that does not parse, a member of the
  // wrong type, and an entry that is not an object. Each one makes loadSessions keep none of the
  // file.
  const std::string damaged[] = {
      "{not json",
      "[]",
      R"({"x":{"UserID":"u1","Role":"cashier","Name":"","Seen":"yesterday"}})",
      R"({"x":{"UserID":1}})",
      R"({"x":5})",
  };
  for (auto& text : damaged) {
    ASSERT_TRUE(files::atomicWrite(dir / "sessions.json", text, 0600));
    app.reset();
    app = openApp();
    EXPECT_FALSE(app->sessionOf(withToken(token))) << text;
    // The program still works: a new session can start and is saved.
    std::string fresh = app->startSession("u1", "cashier", "");
    // After a damaged file is ignored, starting a session rewrites the file, and the new session
    // is found.
    EXPECT_TRUE(app->sessionOf(withToken(fresh)));
  }
}

TEST_F(Sessions, LogoutEndsOnlyThatSession) {
  addUser("u1", "cashier");
  std::string a = app->startSession("u1", "cashier", "");
  std::string b = app->startSession("u1", "cashier", "");
  // endSession erases only the hash of that one token; the user's other session stays.
  app->endSession(a);
  EXPECT_FALSE(app->sessionOf(withToken(a)));
  EXPECT_TRUE(app->sessionOf(withToken(b)));
  // The restart shows that the rewritten file no longer holds the ended session.
  app.reset();
  app = openApp();
  EXPECT_FALSE(app->sessionOf(withToken(a)));
  EXPECT_TRUE(app->sessionOf(withToken(b)));
}

TEST(TimeText, RoundTripsWithOffsetsAndFractions) {
  // The same instant is written with a +05:30 offset and with Z, so both must give the same
  // milliseconds. The third check sends the instant through rfc3339Local and back.
  auto t = parseRfc3339("2024-03-05T10:20:30.250+05:30");
  ASSERT_TRUE(t);
  EXPECT_EQ(unixMillis(*t), 1709614230250);
  EXPECT_EQ(unixMillis(*parseRfc3339("2024-03-05T04:50:30.25Z")), 1709614230250);
  EXPECT_EQ(unixMillis(*parseRfc3339(rfc3339Local(*t))), 1709614230250);
  // Refused forms: empty text, a date alone, a time with no offset, month 13, a dot with no
  // fraction digits, an offset without its colon, and trailing text after Z.
  for (const char* bad : {"", "2024-03-05", "2024-03-05T10:20:30", "2024-13-05T10:20:30Z",
                          "2024-03-05T10:20:30.+05:30", "2024-03-05T10:20:30+0530", "2024-03-05T10:20:30Zx"})
    EXPECT_FALSE(parseRfc3339(bad)) << bad;
}

}  // namespace
}  // namespace pv::server
