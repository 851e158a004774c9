/*
 * Checks decodeText against one record that has a field of each target kind. It covers names
 * matched without regard to letter case, null leaving a field as it was, refusal of wrong types
 * and broken text, and the body size limit.
 */
#include "server/json_body.h"

#include <gtest/gtest.h>

namespace pv::server {
namespace {

// Each number starts at -1 and flag at false, so a test can tell a field the decoder never touched
// from one it set.
struct Record {
  std::string c, i;
  double n = -1;
  int limit = -1;
  bool flag = false;
  std::optional<json::Object> d;
  std::optional<json::Value> any;
  std::vector<std::string> list;
};

Status decode(std::string_view text, Record& r) {
  // The member "where" goes to the field any and "orderBy" goes to list; every other member has
  // the same name as its field.
  return decodeText(text, {{"c", &r.c},
                           {"i", &r.i},
                           {"n", &r.n},
                           {"limit", &r.limit},
                           {"flag", &r.flag},
                           {"d", &r.d},
                           {"where", &r.any},
                           {"orderBy", &r.list}});
}

TEST(ReadBody, MatchesMembersWithoutRegardToCase) {
  Record r;
  // Upper-case and mixed-case names must still reach their fields, "orderby" must match "orderBy",
  // and "unknown", deep as it is, must be skipped without an error.
  ASSERT_TRUE(decode(R"({"C":"products","I":"p1","N":2.5,"LIMIT":3,"Flag":true,"D":{"x":1},
                        "WHERE":[["a","==",1]],"orderby":["name","desc"],"unknown":{"deep":[1]}})",
                     r));
  EXPECT_EQ(r.c, "products");
  EXPECT_EQ(r.i, "p1");
  EXPECT_EQ(r.n, 2.5);
  EXPECT_EQ(r.limit, 3);
  EXPECT_TRUE(r.flag);
  ASSERT_TRUE(r.d);
  EXPECT_EQ(json::write(*r.d), R"({"x":1})");
  ASSERT_TRUE(r.any);
  EXPECT_EQ(json::write(*r.any), R"([["a","==",1]])");
  EXPECT_EQ(r.list, (std::vector<std::string>{"name", "desc"}));
}

TEST(ReadBody, NullLeavesAFieldAlone) {
  Record r;
  r.c = "kept";
  // n stays -1 and d stays empty: null neither clears nor zeroes a field.
  ASSERT_TRUE(decode(R"({"c":null,"d":null,"n":null})", r));
  EXPECT_EQ(r.c, "kept");
  EXPECT_FALSE(r.d);
  EXPECT_EQ(r.n, -1);
}

TEST(ReadBody, RefusesBodiesThatDoNotFitTheRecord) {
  // Every entry must fail with a non-empty message. "{\"limit\":1e12}" has no fraction but lies
  // outside int, so a whole-number field is checked for range as well as for a fraction.
  const char* bad[] = {
      "",                       // nothing at all
      "   ",                    //
      "{\"c\":",                // cut short
      "[1,2]",                  // not an object
      "\"text\"",               //
      "{\"c\":5}",              // text member given a number
      "{\"n\":\"5\"}",          // number member given text
      "{\"limit\":1.5}",        // whole number given a fraction
      "{\"limit\":1e12}",       // beyond int
      "{\"flag\":1}",           // true/false given a number
      "{\"d\":[1]}",            // object given a list
      "{\"orderBy\":\"name\"}", // list given text
      "{\"orderBy\":[1]}",      // list of text given a number
      "{\"c\":\"x\"} trailing",
  };
  for (const char* b : bad) {
    // A fresh Record for each case, so one case cannot leave values behind for the next.
    Record r;
    Status s = decode(b, r);
    ASSERT_FALSE(s) << "accepted: " << b;
    EXPECT_FALSE(s.error().message.empty()) << b;
  }
}

TEST(ReadBody, RefusesABodyBeyondTheLimit) {
  // The six characters before the run of x's and the two after it put the text eight bytes past
  // kBodyLimit.
  std::string big = R"({"c":")" + std::string(kBodyLimit, 'x') + R"("})";
  Record r;
  EXPECT_FALSE(decode(big, r));
}

}  // namespace
}  // namespace pv::server
