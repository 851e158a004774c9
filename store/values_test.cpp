// Value semantics shared by query conditions, ordering and the money helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "store/store.h"
#include "store/test_util.h"

namespace pv::store {
namespace {

using testing::D;
using testing::J;
using testing::V;

// A value from JSON text, or missing for "-".
struct Val {
  // The text "-" gives a null pointer, which the value helpers treat as a missing member; any
  // other text is parsed, so "null" yields a real JSON null and tests can check that both behave
  // the same.
  Val(const char* text) : missing(std::string(text) == "-") {
    if (!missing) v = V(text);
  }
  const json::Value* ptr() const { return missing ? nullptr : &v; }
  bool missing;
  json::Value v;
};

// Integers and doubles convert; text holding a number, booleans, null, a missing value, objects
// and arrays all return false.
TEST(Values, ToNumAcceptsOnlyNumbers) {
  double out = 0;
  EXPECT_TRUE(toNum(Val("2.5").ptr(), out));
  EXPECT_EQ(out, 2.5);
  json::Value i = std::int64_t(-3);
  EXPECT_TRUE(toNum(&i, out));
  EXPECT_EQ(out, -3);
  for (const char* no : {"\"5\"", "true", "null", "-", "{}", "[1]"}) EXPECT_FALSE(toNum(Val(no).ptr(), out)) << no;
}

TEST(Values, Compare) {
  struct Case {
    Val a, b;
    int want;
  };
  const Case cases[] = {
      {"2", "10", -1},          // numbers compare as numbers
      {"10", "10", 0},
      {"\"2\"", "\"10\"", 1},   // texts as bytes
      {"\"b\"", "\"a\"", 1},
      {"\"B\"", "\"a\"", -1},   // upper case sorts first in byte order
      {"\"\xc3\xa9\"", "\"z\"", 1},  // bytes above 127 are not negative
      {"10", "\"9\"", -1},      // mixed: "10" < "9" as text
      {"1000000", "\"1e+06\"", 0},  // one million reads as 1e+06 in text
      {"0.00001", "\"1e-05\"", 0},
      {"123456", "\"123456\"", 0},
      {"true", "\"true\"", 0},
      {"false", "true", -1},
      {"-", "\"<nil>\"", 0},     // a missing value reads as <nil>
      {"null", "-", 0},
      {"-", "\"a\"", -1},        // '<' sorts before letters
  };
  // Each case is also run with its sides swapped, so the table checks that compare is
  // antisymmetric. When either side is not a number, both are compared as default text: 10 against
  // "9" compares "10" with "9", and '1' sorts below '9', giving -1.
  for (auto& c : cases) {
    SCOPED_TRACE(json::defaultText(c.a.ptr()) + " vs " + json::defaultText(c.b.ptr()));
    EXPECT_EQ(compare(c.a.ptr(), c.b.ptr()), c.want);
    EXPECT_EQ(compare(c.b.ptr(), c.a.ptr()), -c.want);
  }
}

TEST(Values, Equal) {
  struct Case {
    Val a, b;
    bool want;
  };
  // Numbers are compared as doubles, so 5 equals 5.0, but kinds never cross: 5 is not "5" and true
  // is not 1. Missing and null equal each other, while objects and arrays never equal anything,
  // not even an identical copy.
  const Case cases[] = {
      {"5", "5", true},       {"5", "5.0", true},      {"5", "\"5\"", false},
      {"\"5\"", "5", false},  {"\"a\"", "\"a\"", true}, {"\"a\"", "\"A\"", false},
      {"true", "true", true}, {"true", "1", false},    {"false", "false", true},
      {"-", "-", true},       {"-", "null", true},     {"-", "0", false},
      {"0", "-", false},      {"\"\"", "-", false},    {"{}", "{}", false},
      {"[1]", "[1]", false},  {"[]", "[]", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(json::defaultText(c.a.ptr()) + " == " + json::defaultText(c.b.ptr()));
    EXPECT_EQ(equal(c.a.ptr(), c.b.ptr()), c.want);
  }
}

TEST(Values, Match) {
  struct Case {
    Val v;
    const char* op;
    Val want;
    bool match;
  };
  // The ordering operators return false for a missing or null field before compare is reached,
  // which is why "-" < "z" fails although compare puts <nil> before z; "!=" is just the negation
  // of equal, so it does match a missing field.
  const Case cases[] = {
      {"5", "==", "5", true},
      {"5", "==", "\"5\"", false},
      {"5", "!=", "\"5\"", true},
      {"-", "!=", "5", true},  // a missing field matches "!=" against any value
      {"-", "==", "5", false},
      {"-", "==", "null", true},
      {"5", ">", "4", true},
      {"5", ">=", "5", true},
      {"5", "<", "5", false},
      {"5", "<=", "5", true},
      {"\"b\"", ">", "\"a\"", true},
      {"-", "<", "\"z\"", false},  // missing never orders, though "<nil>" < "z"
      {"null", "<", "\"z\"", false},
      {"-", ">=", "null", false},
      {"[1,\"x\",3]", "array-contains", "\"x\"", true},
      {"[1,\"x\",3]", "array-contains", "3", true},
      {"[1,\"x\",3]", "array-contains", "\"3\"", false},
      {"[[1]]", "array-contains", "[1]", false},
      {"\"x\"", "array-contains", "\"x\"", false},
      {"-", "array-contains", "1", false},
      {"5", "=", "5", false},  // unknown operators match nothing
      {"5", "in", "[5]", false},
      {"5", "", "5", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(json::defaultText(c.v.ptr()) + " " + c.op + " " + json::defaultText(c.want.ptr()));
    EXPECT_EQ(match(c.v.ptr(), c.op, c.want.v), c.match);
  }
}

TEST(Values, Round2) {
  struct Case {
    double in, want;
  };
  // Trace for 2.345: it is held as 2.3449999..., times 100 gives about 234.5, adding 0.5000001
  // passes 235, and trunc then divides to 2.35. Negatives round their magnitude, so -0.001 becomes
  // -0.0, which compares equal to 0.
  const Case cases[] = {
      {0, 0},          {1.005, 1.01},     {2.345, 2.35},       {-2.345, -2.35},
      {0.125, 0.13},   {-0.125, -0.13},   {1.004999, 1.0},     {0.1 + 0.2, 0.3},
      {199.999, 200},  {-0.001, 0},       {123456.785, 123456.79},
  };
  for (auto& c : cases) EXPECT_EQ(round2(c.in), c.want) << c.in;
}

TEST(Values, MergeInto) {
  struct Case {
    const char* target;
    const char* patch;
    const char* want;
  };
  // Nesting merges only where both sides hold objects; arrays and mismatched kinds are replaced
  // whole by the patch value.
  const Case cases[] = {
      {R"({"o":{"a":1,"b":2}})", R"({"o":{"b":3}})", R"({"o":{"a":1,"b":3}})"},
      {R"({"o":{"a":{"x":1,"y":1}}})", R"({"o":{"a":{"y":2}}})", R"({"o":{"a":{"x":1,"y":2}}})"},
      {R"({"o":[1,2,3]})", R"({"o":[4]})", R"({"o":[4]})"},
      {R"({"o":{"a":1}})", R"({"o":5})", R"({"o":5})"},
      {R"({"o":5})", R"({"o":{"a":1}})", R"({"o":{"a":1}})"},
      {R"({"o":1})", R"({"o":null})", R"({"o":null})"},  // null is stored, not a removal
      {R"({})", R"({"n":{"a":{}}})", R"({"n":{"a":{}}})"},
  };
  for (auto& c : cases) {
    Doc t = D(c.target);
    mergeInto(t, D(c.patch));
    EXPECT_EQ(J(t), c.want) << c.target << " + " << c.patch;
  }
}

TEST(Values, CloneDocIsDeepAndReadsBackLikeJson) {
  Doc d;
  d["i"] = std::int64_t(3);
  d["n"] = std::numeric_limits<double>::quiet_NaN();
  // The uint64 sits inside an array inside an object, so the check below shows normalisation
  // reaches every level.
  d["o"] = json::Object{{"k", json::Array{std::uint64_t(1), "t"}}};
  Doc c = cloneDoc(d);
  EXPECT_TRUE(c["i"].is_double());
  EXPECT_TRUE(c["n"].is_null());  // the writer prints NaN as null
  EXPECT_TRUE(c["o"].as_object()["k"].as_array()[0].is_double());
  // Editing the clone leaves the source's array untouched, showing the copy is deep.
  c["o"].as_object()["k"].as_array()[1] = "changed";
  EXPECT_EQ(d["o"].as_object()["k"].as_array()[1].as_string(), "t");
}

}  // namespace
}  // namespace pv::store
