// Local backups over HTTP against the running program: download, listing,
// making one now, restoring, and the automatic daily backup.

#include <strings.h>

#include <ctime>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "base/files.h"
#include "server/testing/shop.h"

namespace pv::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Compares header names case-insensitively with strcasecmp, since HTTP header names ignore case.
// An absent header gives an empty string, so the equality checks fail instead of the test
// crashing.
std::string headerOf(const http::ClientResponse& r, const std::string& name) {
  for (auto& [k, v] : r.headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

// Today's local date in year-month-day form, as it appears in backup names; the 16-byte buffer
// holds the ten characters and the terminator.
std::string today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// Uses the error_code overloads, so a missing folder yields an empty list rather than an
// exception; names are sorted for stable comparisons.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Checks the status and the body's "error" code and "message" together, printing the body on any
// mismatch.
void expectError(const http::ClientResponse& r, int status, const std::string& code, const std::string& message) {
  EXPECT_EQ(r.status, status) << r.body;
  auto v = bodyJSON(r);
  EXPECT_EQ(textOf(v, "error"), code) << r.body;
  EXPECT_EQ(textOf(v, "message"), message) << r.body;
}

// Each test starts the shop program afresh and stores product p1 at price 10. Later checks look
// for that exact text to tell the old state from restored data.
class LocalBackups : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shop.open()) << shop.error;
    put("products", "p1", R"({"name":"Soap","price":10})");
  }
  void put(const std::string& c, const std::string& i, const std::string& d) {
    ASSERT_EQ(shop.prog.post("/api/put", Shop::put(c, i, d), shop.ownerToken).status, 200);
  }
  json::Value doc(const std::string& c, const std::string& i) {
    return bodyJSON(shop.prog.call("GET", "/api/doc?c=" + c + "&i=" + i, "", shop.ownerToken));
  }
  std::string backups() { return shop.dataDir + "/backups"; }

  Shop shop;
};

// A cashier gets 403. A manager and the owner both get the whole store, users included, as a JSON
// attachment whose file name carries today's date.
TEST_F(LocalBackups, DownloadForManagersAndOwners) {
  std::string cashier = shop.addUser("c1", "Ravi", "cashier", "2222");
  std::string manager = shop.addUser("m1", "Meena", "manager", "3333");
  expectError(shop.prog.call("GET", "/api/backup", "", cashier), 403, "role",
              "Only a manager or owner can download backups");
  for (auto& token : {manager, shop.ownerToken}) {
    auto r = shop.prog.call("GET", "/api/backup", "", token);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(headerOf(r, "Content-Type"), "application/json");
    EXPECT_EQ(headerOf(r, "Content-Disposition"), "attachment; filename=\"parvelok-backup-" + today() + ".json\"");
    EXPECT_NE(r.body.find(R"("products":{"p1":{"name":"Soap","price":10}})"), std::string::npos) << r.body;
    EXPECT_TRUE(bodyJSON(r).at("users").as_object().contains("m1"));
  }
}

// The extra folder is set through the config endpoint. A cashier then asks for a backup, showing
// that backup-now is not limited to managers.
TEST_F(LocalBackups, BackupNowListingAndTheExtraFolder) {
  TempDir usb;
  const std::string extra = usb / "shop";
  ASSERT_EQ(shop.prog.post("/api/config", R"({"backupFolder":")" + extra + R"("})", shop.ownerToken).status, 200);
  std::string cashier = shop.addUser("c1", "Ravi", "cashier", "2222");
  int status = 0;
  auto v = shop.prog.postJSON("/api/backup-now", "", cashier, &status);
  ASSERT_EQ(status, 200) << json::write(v);
  const std::string forced = textOf(v, "name");
  // A forced name starts with the day's prefix and has the length of a name with a six-digit time
  // added, so it never equals the daily name.
  EXPECT_EQ(forced.rfind("backup-" + today() + "-", 0), 0u) << forced;
  EXPECT_EQ(forced.size(), std::string("backup-2024-03-05-090702.json").size());
  auto saved = files::readFile(backups() + "/" + forced);
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->find(R"("p1":{"name":"Soap","price":10})"), std::string::npos);
  // The copy in the extra folder has a prefix added to the name and exactly the same bytes.
  EXPECT_EQ(files::readFile(extra + "/parvelok-" + forced).value(), *saved);

  // A hand-made old backup and a text file. The listing must include the first, with size 2 for
  // "{}", and leave out readme.txt, newest name first.
  ASSERT_TRUE(files::atomicWrite(backups() + "/backup-2001-01-01.json", "{}"));
  ASSERT_TRUE(files::atomicWrite(backups() + "/readme.txt", "not a backup"));
  auto list = bodyJSON(shop.prog.call("GET", "/api/backups", "", cashier));
  EXPECT_EQ(textOf(list, "folder"), backups());
  EXPECT_EQ(textOf(list, "extra"), extra);
  auto& files = list.at("files").as_array();
  ASSERT_EQ(files.size(), 2u) << json::write(list);
  EXPECT_EQ(textOf(files[0], "name"), forced);
  EXPECT_EQ(files[0].at("size"), json::Value(double(saved->size())));
  EXPECT_EQ(textOf(files[1], "name"), "backup-2001-01-01.json");
  EXPECT_EQ(files[1].at("size"), json::Value(2.0));
  // Without a token the listing is refused with 401.
  EXPECT_EQ(shop.prog.call("GET", "/api/backups").status, 401);
}

// A manager may not restore. Every body below is refused with 400 and one shared message, and
// afterwards the store is unchanged and no backups folder exists.
TEST_F(LocalBackups, RestoreRefusesWhatIsNotABackupAndChangesNothing) {
  std::string manager = shop.addUser("m1", "Meena", "manager", "3333");
  const std::string good = R"({"products":{"p1":{"name":"Other","price":1}}})";
  expectError(shop.prog.post("/api/restore", good, manager), 403, "role", "Only the owner can restore a backup");
  // Covers empty, broken and trailing-text input; tops that are not objects; collections or
  // documents that are not objects; and one bad member spoiling an otherwise good backup.
  const std::string bodies[] = {
      "",
      "{",
      "[]",
      "null",
      R"("backup")",
      "42",
      R"({"products":[]})",
      R"({"products":{"p1":"Soap"}})",
      R"({"products":{"p9":{"name":"New"}},"meta":{"settings":5}})",
      R"({"products":{"p9":{"name":"New"}},"x":null})",
      R"({"products":{"p9":{"name":"New"},"p8":[1]}})",
      R"({"products":{"p9":{"name":"New"}})",
      R"({"products":{"p9":{"name":"New"}}} trailing)",
      R"({"orders":{"o1":{"n":1}},"products":{"p9":{"name":"New"}},"settings":"shop"})",
  };
  for (auto& b : bodies) {
    SCOPED_TRACE(b);
    expectError(shop.prog.post("/api/restore", b, shop.ownerToken), 400, "bad", "That file is not a backup");
  }
  EXPECT_EQ(json::write(doc("products", "p1")), R"({"exists":true,"doc":{"name":"Soap","price":10}})");
  EXPECT_EQ(doc("products", "p9").at("exists"), json::Value(false));
  EXPECT_EQ(doc("orders", "o1").at("exists"), json::Value(false));
  EXPECT_FALSE(files::exists(backups())) << "no backup was made for a refused restore";
}

// The answer counts documents written: 3, for p1, p3 and the settings document. The users
// collection is not written, so the owner keeps their name and role and u9 is not created.
TEST_F(LocalBackups, RestoreKeepsUsersAndMakesABackupFirst) {
  put("products", "p2", R"({"name":"Kept"})");
  const size_t logBefore = bodyJSON(shop.prog.post("/api/query", R"({"c":"audit"})", shop.ownerToken)).as_array().size();
  // The backup gives p1 an "id" member, which the restored document must not show.
  const std::string backup = R"({"products":{"p1":{"id":"zz","name":"Soap","price":8},"p3":{"name":"Oil"}},)"
                             R"("meta":{"settings":{"shopName":"Sharma Stores"}},)"
                             R"("users":{")" + shop.ownerId + R"(":{"name":"Intruder","role":"cashier"},)"
                             R"("u9":{"name":"Eve","role":"owner"}}})";
  int status = 0;
  auto v = shop.prog.postJSON("/api/restore", backup, shop.ownerToken, &status);
  ASSERT_EQ(status, 200) << json::write(v);
  EXPECT_EQ(json::write(v), R"({"restored":3})");

  EXPECT_EQ(json::write(doc("products", "p1").at("doc")), R"({"name":"Soap","price":8})");
  EXPECT_EQ(json::write(doc("products", "p3").at("doc")), R"({"name":"Oil"})");
  // Restore merges rather than replaces: p2, absent from the backup, survives.
  EXPECT_EQ(json::write(doc("products", "p2").at("doc")), R"({"name":"Kept"})") << "documents not in the backup stay";
  EXPECT_EQ(textOf(doc("meta", "settings").at("doc"), "shopName"), "Sharma Stores");
  auto owner = doc("users", shop.ownerId).at("doc");
  EXPECT_EQ(textOf(owner, "name"), "Asha");
  EXPECT_EQ(textOf(owner, "role"), "owner");
  EXPECT_EQ(doc("users", "u9").at("exists"), json::Value(false));
  EXPECT_EQ(shop.login(shop.ownerId, "1111").size(), 48u) << "the owner's PIN still works";

  // The state before the restore was saved just before it.
  auto made = filesIn(backups());
  // Exactly one file was made, and it holds the state before the restore: price 10 and no "Oil".
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].rfind("backup-" + today() + "-", 0), 0u) << made[0];
  auto before = files::readFile(backups() + "/" + made[0]);
  ASSERT_TRUE(before);
  EXPECT_NE(before->find(R"("p1":{"name":"Soap","price":10})"), std::string::npos);
  EXPECT_EQ(before->find("Oil"), std::string::npos);

  // The audit count is read before and after, and must be equal.
  const size_t logAfter = bodyJSON(shop.prog.post("/api/query", R"({"c":"audit"})", shop.ownerToken)).as_array().size();
  EXPECT_EQ(logAfter, logBefore) << "restores are not written to the activity log";
}

// Close to the 64 MiB request limit: every document arrives, and the log
// shows the restore moving.
TEST_F(LocalBackups, HugeBackupIsRestoredWithProgressInTheLog) {
  // 20,000 documents with 3,000 padding bytes each give a body over 55 MiB but under 64 MiB, as
  // the two asserts check. The call is allowed 300 seconds.
  const int n = 20'000;
  const std::string pad(3'000, 'x');
  std::string body = R"({"products":{)";
  body.reserve(size_t(n) * (pad.size() + 60));
  for (int k = 0; k < n; k++) {
    if (k) body += ',';
    body += "\"h" + std::to_string(k) + R"(":{"n":)" + std::to_string(k) + R"(,"pad":")" + pad + "\"}";
  }
  body += "}}";
  ASSERT_GT(body.size(), 55u << 20);
  ASSERT_LT(body.size(), 64u << 20);
  auto r = shop.prog.call("POST", "/api/restore", body, shop.ownerToken, {}, 300s);
  ASSERT_EQ(r.status, 200) << r.body.substr(0, 300);
  // All 20,000 documents arrive, and p1, already stored and absent from the backup, is kept.
  EXPECT_EQ(bodyJSON(r).at("restored"), json::Value(double(n)));
  EXPECT_EQ(doc("products", "h19999").at("doc").at("n"), json::Value(19999.0));
  EXPECT_EQ(doc("products", "p1").at("exists"), json::Value(true));
  const std::string log = shop.prog.stderrText();
  // Progress shows halfway, at 10000 of 20000; on failure only the last 2000 characters of the log
  // are printed.
  EXPECT_NE(log.find("restore: 10000 of 20000 documents"), std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
  EXPECT_NE(log.find("restore: 20000 documents restored"), std::string::npos);
}

// The daily backup must be absent at 15 seconds and appear within a further 20, polled every 100
// ms. This fits the default first delay of 20 seconds.
TEST_F(LocalBackups, TheDaysBackupComesAboutTwentySecondsAfterStart) {
  const std::string daily = backups() + "/backup-" + today() + ".json";
  std::this_thread::sleep_for(15s);
  EXPECT_FALSE(files::exists(daily)) << "too early";
  auto end = std::chrono::steady_clock::now() + 20s;
  while (!files::exists(daily) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(files::exists(daily));
  EXPECT_NE(files::readFile(daily).value().find(R"("p1":{"name":"Soap","price":10})"), std::string::npos);
}

}  // namespace
}  // namespace pv::testing
