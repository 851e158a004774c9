// The activity log: what an entry holds, which changes make one, and the
// trimming that keeps the log a size that loads quickly.

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

#include "base/files.h"
#include "server/app.h"
#include "server/audit.h"
#include "server/testing/temp_dir.h"

namespace pv::server {
namespace {

// Parses text that the tests know is a valid JSON object.
json::Object obj(const char* text) { return json::parse(text)->as_object(); }

// Each case runs two documents through auditChanges and compares the written result, or expects
// nullopt where want is null.
TEST(AuditChanges, WhatAnEditRecords) {
  struct Case {
    const char* what;
    const char* oldDoc;
    const char* newDoc;
    const char* want;  // nullptr: no entry
  };
  const Case cases[] = {
      {"a price", R"({"name":"Soap","price":10,"updatedAt":1})", R"({"name":"Soap","price":12,"updatedAt":2})",
       R"({"price":[10,12]})"},
      {"only updatedAt", R"({"name":"Soap","updatedAt":1})", R"({"name":"Soap","updatedAt":2})", nullptr},
      {"PIN members", R"({"name":"Ravi","pinHash":"a","salt":"b"})", R"({"name":"Ravi","pinHash":"c","salt":"d"})",
       nullptr},
      {"objects and lists", R"({"customer":{"name":"A"},"items":[1]})", R"({"customer":{"name":"B"},"items":[2]})",
       nullptr},
      {"a new member", R"({"name":"Soap"})", R"({"name":"Soap","hsn":"3401"})", R"({"hsn":[null,"3401"]})"},
      {"a removed member", R"({"name":"Soap","hsn":"3401"})", R"({"name":"Soap"})", nullptr},
      {"same text form", R"({"qty":1,"ok":true})", R"({"qty":"1","ok":"true"})", nullptr},
      {"null and missing", R"({})", R"({"note":null})", nullptr},
      {"was an object", R"({"tax":{"rate":5}})", R"({"tax":5})", R"({"tax":[{"rate":5},5]})"},
      {"several, in document order", R"({"a":1,"b":2,"c":3})", R"({"c":4,"b":2,"a":0})", R"({"c":[3,4],"a":[1,0]})"},
  };
  for (auto& c : cases) {
    auto got = auditChanges(obj(c.oldDoc), obj(c.newDoc));
    if (!c.want) {
      EXPECT_FALSE(got) << c.what << ": " << json::write(*got);
      continue;
    }
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ(json::write(*got), c.want) << c.what;
  }
}

// All fifteen members change. The loop stops once the result holds 12, so m0 to m11 stay, in
// insertion order, and m12 to m14 are dropped.
TEST(AuditChanges, AtMostTwelveMembers) {
  json::Object before, after;
  for (int k = 0; k < 15; k++) {
    before["m" + std::to_string(k)] = double(k);
    after["m" + std::to_string(k)] = double(k + 100);
  }
  auto got = auditChanges(before, after);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 12u);
  EXPECT_TRUE(got->contains("m0"));
  EXPECT_TRUE(got->contains("m11"));
  EXPECT_FALSE(got->contains("m12"));
}

// The cases trace the key order no, name, customer, category. 1500000 becomes "1.5e+06" through
// the default text form, and a customer object without name is passed over in favour of category.
TEST(Summarize, FirstMemberThatDecides) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"name":"Soap","no":"INV/25-26/7"})", "INV/25-26/7"},
      {R"({"no":12,"name":"x"})", "12"},
      {R"({"no":1500000})", "1.5e+06"},
      {R"({"name":"Soap","category":"Bath"})", "Soap"},
      {R"({"customer":{"name":"Ravi","phone":"98"},"category":"x"})", "Ravi"},
      {R"({"customer":{"phone":"98"},"category":"Bath"})", "Bath"},
      {R"({"name":{"name":"Inner"}})", "Inner"},
      {R"({"customer":{"phone":"98"}})", ""},
      {R"({"category":true})", "true"},
      {R"({"price":10})", ""},
      {"{}", ""},
  };
  for (auto& [doc, want] : cases) EXPECT_EQ(summarize(obj(doc)), want) << doc;
}

TEST(AuditId, SortsByTime) {
  EXPECT_EQ(auditId(1700000000123, 1), "a170000000012300001");
  EXPECT_EQ(auditId(42, 7), "a000000000004200007");
  // 100,001 modulo 100,000 is 1, so this gives the same identifier as sequence 1 in the same
  // millisecond.
  EXPECT_EQ(auditId(1700000000123, 100'001), "a170000000012300001") << "the sequence wraps at 100,000";
  // The millisecond digits come before the sequence, so a later time sorts after an earlier one
  // whatever the sequences are.
  EXPECT_LT(auditId(1700000000123, 99'999), auditId(1700000000124, 100'000));
}

TEST(NeverAudited, TheFiveCollections) {
  for (const char* c : {"audit", "counters", "drafts", "batches", "alerts"}) EXPECT_TRUE(neverAudited(c)) << c;
  // Matching is exact and case sensitive, so "Audit" and "draft" are recorded.
  for (const char* c : {"products", "invoices", "users", "meta", "Audit", "draft"}) EXPECT_FALSE(neverAudited(c)) << c;
}

// App::audit on a real store.
class AuditLog : public ::testing::Test {
 protected:
  // Opens the store, first putting n old entries (at = 1000 + k) into data.json.
  void open(int oldEntries = 0) {
    // Old entries are written straight into data.json before the store opens, with at = 1000 + k
    // and identifiers from auditId, so they sort before any entry stamped with the current time.
    if (oldEntries) {
      json::Object entries;
      for (int k = 0; k < oldEntries; k++)
        entries[auditId(1000 + k, k)] = json::Object{{"at", double(1000 + k)}, {"op", "add"}, {"c", "products"}};
      ASSERT_TRUE(files::makeDirs(dir / "db"));
      ASSERT_TRUE(files::atomicWrite(dir / "db/data.json", json::writeSorted(json::Object{{"audit", std::move(entries)}})));
    }
    auto st = store::Store::OpenStore(dir / "db");
    ASSERT_TRUE(st) << st.error().message;
    // The first audit call on this App gets sequence 1, as AnEntryAndItsMembers checks.
    app = std::make_unique<App>(std::move(*st), dir.path(), 8770, Config{});
  }
  // Passes no filter, no sort member and limit 0; the size checks below rely on this returning
  // every entry.
  std::vector<store::Doc> entries() { return app->store->Query("audit", {}, "", false, 0); }

  pv::testing::TempDir dir;
  std::unique_ptr<App> app;
  Session owner{"u1", "owner", "Asha", {}};
};

TEST_F(AuditLog, AnEntryAndItsMembers) {
  open();
  const json::Object before = obj(R"({"name":"Soap","price":10})");
  const json::Object after = obj(R"({"name":"Soap","price":12})");
  // t0 and t1 bracket the call, so the stored at must fall between them.
  auto t0 = unixMillis(std::chrono::system_clock::now());
  app->audit(owner, "edit", "products", "p1", &before, &after);
  auto t1 = unixMillis(std::chrono::system_clock::now());
  auto all = entries();
  ASSERT_EQ(all.size(), 1u);
  auto& e = all[0];
  double at = e.at("at").as_double();
  EXPECT_GE(at, double(t0));
  EXPECT_LE(at, double(t1));
  // The identifier is rebuilt from the stored time and sequence 1, the first on this App.
  EXPECT_EQ(std::string(e.at("id").as_string()), auditId(int64_t(at), 1));
  // Removing the two time-dependent members leaves a fixed text to compare.
  e.erase("id");
  e.erase("at");
  EXPECT_EQ(json::writeSorted(e),
            R"({"c":"products","changes":{"price":[10,12]},"i":"p1","op":"edit","ref":"Soap","role":"owner",)"
            R"("user":"Asha","userId":"u1"})");
}

TEST_F(AuditLog, AddDeleteAndWhatIsNeverRecorded) {
  open();
  const json::Object bill = obj(R"({"no":"INV-7","customer":{"name":"Ravi"},"total":100})");
  // Both an add and a delete go into each never-audited collection, and the count stays zero.
  for (const char* c : {"audit", "counters", "drafts", "batches", "alerts"}) {
    app->audit(owner, "add", c, "x", nullptr, &bill);
    app->audit(owner, "delete", c, "x", &bill, nullptr);
  }
  EXPECT_EQ(app->store->Count("audit"), 0u);

  app->audit(owner, "add", "invoices", "i1", nullptr, &bill);
  app->audit(owner, "delete", "invoices", "i1", &bill, nullptr);
  // An edit without a change that counts leaves no line.
  app->audit(owner, "edit", "invoices", "i1", &bill, &bill);
  auto all = entries();
  ASSERT_EQ(all.size(), 2u);
  std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.at("id").as_string() < b.at("id").as_string(); });
  for (auto& e : all) {
    EXPECT_EQ(e.at("ref"), json::Value("INV-7"));
    // An add and a delete each lack one side, so no diff is taken and changes stays an empty
    // object.
    EXPECT_EQ(e.at("changes"), json::Value(json::Object{}));
  }
  EXPECT_EQ(all[0].at("op"), json::Value("add"));
  EXPECT_EQ(all[1].at("op"), json::Value("delete"));
  EXPECT_LT(all[0].at("id").as_string(), all[1].at("id").as_string());
}

TEST_F(AuditLog, RefFallsBackToTheOldDocument) {
  open();
  const json::Object before = obj(R"({"name":"Soap","price":1})");
  const json::Object after = obj(R"({"price":2})");
  // The new document has none of the summarize keys, so ref comes from the old one.
  app->audit(owner, "edit", "products", "p1", &before, &after);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].at("ref"), json::Value("Soap"));
}

// Trimming looks every 200th entry and only above 30,000 entries; it then
// deletes the 5,000 with the smallest "at".
TEST_F(AuditLog, TrimsTheOldestAboveThirtyThousand) {
  // The store starts with 30,500 entries. Calls 1 to 199 add entries without trimming, since none
  // of them is a multiple of 200.
  open(30'500);
  const json::Object before = obj(R"({"price":1})");
  for (int k = 0; k < 199; k++) {
    const json::Object after = json::Object{{"price", double(k + 2)}};
    app->audit(owner, "edit", "products", "p1", &before, &after);
  }
  EXPECT_EQ(app->store->Count("audit"), 30'699u) << "no trimming between multiples of 200";
  const json::Object last = obj(R"({"price":5000})");
  // On call 200, 200 % 200 is 0 and 30,700 exceeds 30,000, so the 5,000 entries with the smallest
  // at go: 30,700 - 5,000 = 25,700.
  app->audit(owner, "edit", "products", "p1", &before, &last);
  EXPECT_EQ(app->store->Count("audit"), 25'700u);
  // Seeded entries k = 0 to 4,999 have the smallest at, so they are deleted, while k = 5,000
  // stays.
  EXPECT_FALSE(app->store->Get("audit", auditId(1000 + 4'999, 4'999))) << "the oldest went";
  EXPECT_TRUE(app->store->Get("audit", auditId(1000 + 5'000, 5'000)));
  // The entries of this run all stayed, the last one among them.
  auto recent = app->store->Query("audit", {{"at", ">", json::Value(1e12)}}, "", false, 0);
  ASSERT_EQ(recent.size(), 200u);
  EXPECT_TRUE(std::any_of(recent.begin(), recent.end(), [](auto& e) {
    return json::write(e.at("changes")) == R"({"price":[1,5000]})";
  }));
}

TEST_F(AuditLog, ThirtyThousandExactlyIsKept) {
  open(29'800);
  const json::Object before = obj(R"({"price":1})");
  for (int k = 0; k < 200; k++) {
    const json::Object after = json::Object{{"price", double(k + 2)}};
    app->audit(owner, "edit", "products", "p1", &before, &after);
  }
  // The count is 29,800 + 200 = 30,000 when call 200 checks. That is not more than kAuditKeep, so
  // nothing is trimmed.
  EXPECT_EQ(app->store->Count("audit"), 30'000u);
}

}  // namespace
}  // namespace pv::server
