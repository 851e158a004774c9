// Query: conditions, ordering, limits and the copies it hands out.

#include <gtest/gtest.h>

#include <set>

#include "store/memory_files.h"
#include "store/store.h"
#include "store/test_util.h"

namespace pv::store {
namespace {

using testing::D;
using testing::J;
using testing::V;

class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_ = testing::mustOpen("db", std::make_shared<testing::MemoryFiles>());
    add("a", R"({"amt":5,"tag":"x","tags":["red","blue"]})");
    add("b", R"({"amt":20,"tag":"y"})");
    add("c", R"({"tag":"x"})");
    add("d", R"({"amt":5,"tag":"z","id":"stale"})");
    add("e", R"({"amt":null,"tags":["blue"]})");
    add("f", R"({"amt":"50"})");
  }
  void add(const std::string& id, const char* doc) { ASSERT_TRUE(s_->put("t", id, D(doc)).ok()); }

  std::string ids(const std::vector<Where>& where, const std::string& order = "", bool desc = false,
                  int limit = 0) {
    std::string out;
    for (auto& d : s_->Query("t", where, order, desc, limit)) out += std::string(d.at("id").as_string());
    return out;
  }

  std::unique_ptr<Store> s_;
};

TEST_F(QueryTest, Conditions) {
  struct Case {
    std::vector<Where> where;
    const char* want;
  };
  const Case cases[] = {
      {{}, "abcdef"},
      {{{"amt", "==", V("5")}}, "ad"},               // the text "5" is not the number 5
      {{{"amt", "==", V("\"5\"")}}, ""},
      {{{"amt", "==", V("\"50\"")}}, "f"},
      {{{"amt", ">", V("4")}}, "abdf"},              // lacking or null never compare
      {{{"amt", "!=", V("5")}}, "bcef"},             // lacking the field matches "!="
      {{{"amt", "==", V("null")}}, "ce"},
      {{{"tags", "array-contains", V("\"blue\"")}}, "ae"},
      {{{"tag", "==", V("\"x\"")}, {"amt", ">=", V("5")}}, "a"},
      {{{"tag", "==", V("\"x\"")}, {"amt", "~", V("5")}}, ""},
      {{{"nope", "==", V("1")}}, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(ids(c.where), c.want);
  }
}

TEST_F(QueryTest, OrderPutsDocumentsWithTheFieldFirstEitherWay) {
  // amt: a=5 d=5 b=20 f="50" (a text, after every number here); c lacks it,
  // e holds null.
  EXPECT_EQ(ids({}, "amt"), "adbfce");
  EXPECT_EQ(ids({}, "amt", true), "fbadce");  // ties stay by identifier ascending
  EXPECT_EQ(ids({}, "", true), "abcdef");     // no order field: identifiers, direction ignored
  EXPECT_EQ(ids({}, "tag", true), "dbacef");
}

TEST_F(QueryTest, Limits) {
  struct Case {
    int limit;
    size_t want;
  };
  for (auto c : {Case{1, 1}, Case{3, 3}, Case{0, 6}, Case{-1, 6}, Case{5000, 6}, Case{5001, 6}})
    EXPECT_EQ(s_->Query("t", {}, "", false, c.limit).size(), c.want) << c.limit;
  EXPECT_EQ(ids({}, "amt", true, 2), "fb");

  for (int n = 0; n < 5100; n++) ASSERT_TRUE(s_->put("big", std::to_string(100000 + n), Doc()).ok());
  for (int limit : {0, -5, 5001, 999999}) EXPECT_EQ(s_->Query("big", {}, "", false, limit).size(), 5000u);
  auto last = s_->Query("big", {}, "", false, 5000).back();
  EXPECT_EQ(last.at("id").as_string(), "104999");
}

TEST_F(QueryTest, ResultsAreCopiesWithTheirIdentifier) {
  auto got = s_->Query("t", {{"tag", "==", V("\"z\"")}}, "", false, 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(J(got[0]), R"({"amt":5,"id":"d","tag":"z"})");
  got[0]["amt"] = 99.0;
  EXPECT_EQ(J(s_->Get("t", "d")), R"({"amt":5,"id":"stale","tag":"z"})");
  EXPECT_TRUE(s_->Query("nothing", {}, "", false, 0).empty());
  EXPECT_EQ(s_->Count("t"), 6u);
  EXPECT_EQ(s_->Count("nothing"), 0u);
}

TEST_F(QueryTest, MixedNumbersAndTextsStillSort) {
  // Numbers compare as numbers, numbers against texts as text: no strict
  // order exists (2 < 10, 10 < "1a", "1a" < 2). The sort must still finish
  // inside its range and return every document once.
  for (int n = 0; n < 3000; n++) {
    Doc d;
    if (n % 3 == 0) {
      d["k"] = double((n * 7919) % 1000);
    } else {
      d["k"] = std::to_string((n * 104729) % 1000) + (n % 2 ? "a" : "");
    }
    ASSERT_TRUE(s_->put("mix", std::to_string(n), d).ok());
  }
  for (bool desc : {false, true}) {
    auto all = s_->Query("mix", {}, "k", desc, 0);
    EXPECT_EQ(all.size(), 3000u);
    std::set<std::string> seen;
    for (auto& d : all) seen.insert(std::string(d.at("id").as_string()));
    EXPECT_EQ(seen.size(), 3000u);
    EXPECT_EQ(s_->Query("mix", {}, "k", desc, 100).size(), 100u);
  }
}

}  // namespace
}  // namespace pv::store
