// The activity log as the document routes write it, read back by the owner.

#include <algorithm>

#include <gtest/gtest.h>

#include "server/testing/shop.h"

namespace pv::testing {
namespace {

// Each test gets its own freshly opened shop. Entries are written by the server itself as the HTTP
// routes store documents, and are read back through the query route.
class Activity : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(shop.open()) << shop.error; }

  // Stores document d in collection c under identifier i, signed in as the owner unless another
  // token is given; any status but 200 ends the test.
  void put(const std::string& c, const std::string& i, const std::string& d, const std::string& token = "") {
    auto r = shop.prog.post("/api/put", Shop::put(c, i, d), token.empty() ? shop.ownerToken : token);
    ASSERT_EQ(r.status, 200) << r.body;
  }
  // The log in the order of its identifiers.
  std::vector<json::Object> log() {
    auto v = bodyJSON(shop.prog.post("/api/query", R"({"c":"audit"})", shop.ownerToken));
    std::vector<json::Object> out;
    for (auto& e : v.as_array()) out.push_back(e.as_object());
    // Identifiers are "a", the milliseconds and then the sequence, all fixed width, so sorting
    // them gives the order the entries were written in.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.at("id").as_string() < b.at("id").as_string(); });
    return out;
  }

  Shop shop;
};

TEST_F(Activity, PriceEditAndAnUnchangedSave) {
  put("products", "p1", R"({"name":"Soap","price":10,"updatedAt":1})");
  put("products", "p1", R"({"name":"Soap","price":12,"updatedAt":2})");
  auto entries = log();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].at("op"), json::Value("add"));
  auto& e = entries[1];
  EXPECT_EQ(e.at("op"), json::Value("edit"));
  // updatedAt changed too but is never tracked, so only the price pair is left.
  EXPECT_EQ(json::write(e.at("changes")), R"({"price":[10,12]})");
  EXPECT_EQ(e.at("ref"), json::Value("Soap"));
  EXPECT_EQ(e.at("c"), json::Value("products"));
  EXPECT_EQ(e.at("i"), json::Value("p1"));
  EXPECT_EQ(e.at("user"), json::Value("Asha"));
  EXPECT_EQ(e.at("userId"), json::Value(shop.ownerId));
  EXPECT_EQ(e.at("role"), json::Value("owner"));
  EXPECT_LE(entries[0].at("at").as_double(), e.at("at").as_double()) << "identifiers sort by time";

  // Only updatedAt differs from the stored document, so auditChanges finds nothing and App::audit
  // returns before writing.
  put("products", "p1", R"({"name":"Soap","price":12,"updatedAt":3})");
  EXPECT_EQ(log().size(), 2u) << "a save that changed only updatedAt leaves no entry";
}

TEST_F(Activity, AddPatchAndDeleteOfABill) {
  std::string cashier = shop.addUser("c1", "Ravi", "cashier", "2222");
  // Written with the cashier's token, so the add entry carries that user and role; "no" comes
  // first in summarize, so it is the reference even though customer has a name.
  put("invoices", "i1", R"({"no":"INV/25-26/7","customer":{"name":"Mohan"},"total":250})", cashier);
  // total stays 250 and status was missing, so the entry holds only status as [null, "paid"].
  ASSERT_EQ(shop.prog.post("/api/patch", R"({"c":"invoices","i":"i1","d":{"status":"paid","total":250}})", shop.ownerToken)
                .status,
            200);
  // This patch changes nothing, so it leaves no entry.
  ASSERT_EQ(shop.prog.post("/api/patch", R"({"c":"invoices","i":"i1","d":{"total":250}})", shop.ownerToken).status, 200);
  ASSERT_EQ(shop.prog.post("/api/del", R"({"c":"invoices","i":"i1"})", shop.ownerToken).status, 200);
  // A repeated delete still answers 200, but the count below shows it writes no second delete
  // entry.
  ASSERT_EQ(shop.prog.post("/api/del", R"({"c":"invoices","i":"i1"})", shop.ownerToken).status, 200);

  auto entries = log();
  std::vector<json::Object> bills;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(bills),
               [](auto& e) { return e.at("c") == json::Value("invoices"); });
  ASSERT_EQ(bills.size(), 3u) << "an unchanged patch and a second delete leave no entry";
  EXPECT_EQ(json::write(bills[0].at("op")), R"("add")");
  // An add has no old document, so App::audit takes no diff and stores an empty object.
  EXPECT_EQ(json::write(bills[0].at("changes")), "{}");
  EXPECT_EQ(bills[0].at("ref"), json::Value("INV/25-26/7"));
  EXPECT_EQ(bills[0].at("user"), json::Value("Ravi"));
  EXPECT_EQ(bills[0].at("role"), json::Value("cashier"));
  EXPECT_EQ(json::write(bills[1].at("op")), R"("edit")");
  EXPECT_EQ(json::write(bills[1].at("changes")), R"({"status":[null,"paid"]})");
  EXPECT_EQ(json::write(bills[2].at("op")), R"("delete")");
  EXPECT_EQ(json::write(bills[2].at("changes")), "{}");
  EXPECT_EQ(bills[2].at("ref"), json::Value("INV/25-26/7"));
}

TEST_F(Activity, CollectionsThatAreNeverRecorded) {
  const size_t before = log().size();
  // These are four of the five neverAudited collections; none of these puts, nor the delete or
  // counter call below, may add an entry.
  for (const char* c : {"drafts", "batches", "alerts", "counters"}) put(c, "x", R"({"name":"x"})");
  ASSERT_EQ(shop.prog.post("/api/del", R"({"c":"drafts","i":"x"})", shop.ownerToken).status, 200);
  ASSERT_EQ(shop.prog.post("/api/counter", R"({"k":"inv"})", shop.ownerToken).status, 200);
  // On a missing product the increment answers 404; once the product exists it answers 200, and
  // neither call leaves an entry.
  ASSERT_EQ(shop.prog.post("/api/inc", R"({"c":"products","i":"p0","f":"stock","n":1})", shop.ownerToken).status, 404);
  put("products", "p0", R"({"stock":1})");
  ASSERT_EQ(shop.prog.post("/api/inc", R"({"c":"products","i":"p0","f":"stock","n":1})", shop.ownerToken).status, 200);
  auto entries = log();
  ASSERT_EQ(entries.size(), before + 1) << "only the product's add";
  EXPECT_EQ(entries.back().at("c"), json::Value("products"));
  // A write into the log itself is stored, and not recorded a second time.
  put("audit", "a1", R"({"op":"add"})");
  EXPECT_EQ(log().size(), before + 2);
}

TEST_F(Activity, UsersAreRecordedWithoutTheirPins) {
  shop.addUser("m1", "Meena", "manager", "2222");
  put("users", "m1", R"({"name":"Meena K","role":"manager","pinHash":"x"})");
  auto entries = log();
  ASSERT_FALSE(entries.empty());
  auto& e = entries.back();
  EXPECT_EQ(e.at("c"), json::Value("users"));
  // role is unchanged and auditChanges skips pinHash, so the rename is the only change.
  EXPECT_EQ(json::write(e.at("changes")), R"({"name":["Meena","Meena K"]})");
  for (auto& x : entries) EXPECT_EQ(json::write(x).find("pinHash"), std::string::npos) << json::write(x);
}

}  // namespace
}  // namespace pv::testing
