// The JSON helpers: numbers as the page's JavaScript prints them, the sorted
// writer for stable files, string escaping, and the default text form.

#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pv::json {
namespace {

TEST(JsonNumber, PrintsAsJavaScriptDoes) {
  // Right-hand sides are what String(n) gives in a browser.
  struct Case {
    double in;
    const char* want;
  };
  // -0.0 prints "0". 1e20 and 1e21 sit either side of the 21-digit limit, and 0.000001 and 1e-7
  // either side of the five-zero limit. 9007199254740993 is not a double and reads as 2^53.
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1, "-1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {-2.35, "-2.35"},
      {100, "100"},
      {1234.5, "1234.5"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1.5e300, "1.5e+300"},
      {0.000001, "0.000001"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {0.00001234, "0.00001234"},
      {9007199254740993.0, "9007199254740992"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {1712345678901, "1712345678901"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  // The wanted text labels each failure so the failing row is named.
  for (auto& c : cases) EXPECT_EQ(numberText(c.in), c.want) << c.want;
}

TEST(JsonParse, IntegersBecomeDoublesEverywhere) {
  // 18446744073709551615 is the uint64 maximum; as a double it becomes 2^64, which the writer
  // prints as shortest digits padded with zeros, as checked below.
  auto v = parse(R"({"a":1,"b":[2,-3,{"c":18446744073709551615}],"d":1.5,"e":"7"})");
  ASSERT_TRUE(v.ok());
  auto& o = v->as_object();
  EXPECT_TRUE(o.at("a").is_double());
  EXPECT_TRUE(o.at("b").as_array()[0].is_double());
  EXPECT_TRUE(o.at("b").as_array()[1].is_double());
  EXPECT_TRUE(o.at("b").as_array()[2].as_object().at("c").is_double());
  // A quoted "7" stays a string: only numeric tokens are converted.
  EXPECT_TRUE(o.at("e").is_string());
  EXPECT_EQ(write(*v), R"({"a":1,"b":[2,-3,{"c":18446744073709552000}],"d":1.5,"e":"7"})");

  // Values built in code skip parse, so they keep integer kinds until normaliseNumbers runs.
  Value direct = boost::json::object{{"n", std::int64_t(4)}, {"m", std::uint64_t(5)}};
  normaliseNumbers(direct);
  EXPECT_TRUE(direct.as_object().at("n").is_double());
  EXPECT_TRUE(direct.as_object().at("m").is_double());
}

TEST(JsonParse, RejectsBrokenText) {
  // The cases are empty text, an unclosed object, a missing value, a trailing comma, trailing text
  // and a cut-off literal.
  for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "{\"a\":1} x", "nul"}) {
    auto v = parse(bad);
    EXPECT_FALSE(v.ok()) << bad;
    if (!v.ok()) {
      // Each failure must carry a non-empty message.
      EXPECT_FALSE(v.error().message.empty());
    }
  }
}

TEST(JsonWrite, SortedWriterSortsEveryLevelAndKeepsArrays) {
  // Whitespace around the colon is dropped on writing; the keys include the empty key and one
  // differing from another only in case.
  auto v = parse(R"({"b":{"z":1,"a":[{"y":1,"x":2},3]}, "a" : true, "B":null, "":"e"})");
  ASSERT_TRUE(v.ok());
  // Bytewise key order puts "" before "B" before lowercase keys; arrays keep element order while
  // objects inside them are still sorted.
  EXPECT_EQ(writeSorted(*v), R"({"":"e","B":null,"a":true,"b":{"a":[{"x":2,"y":1},3],"z":1}})");
  // The unsorted writer keeps the order the parser stored.
  EXPECT_EQ(write(*v), R"({"b":{"z":1,"a":[{"y":1,"x":2},3]},"a":true,"B":null,"":"e"})");
}

TEST(JsonWrite, EscapesStringsAsJavaScript) {
  struct Case {
    std::string in;
    const char* want;
  };
  // '/', '<', '>', '&', 0x7f and multi-byte UTF-8 are copied raw; only quote, backslash and bytes
  // below 0x20 are escaped.
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"/<>&\x7f", "\"/<>&\x7f\""},
      {"\xe2\x82\xb9 \xe0\xa4\x95", "\"\xe2\x82\xb9 \xe0\xa4\x95\""},  // rupee sign, Devanagari
  };
  for (auto& c : cases) {
    std::string out;
    quoteTo(out, c.in);
    EXPECT_EQ(out, c.want);
    // Parsing the output back shows each escape decodes to the original bytes, including an
    // embedded zero byte.
    auto back = parse(out);
    ASSERT_TRUE(back.ok()) << out;
    EXPECT_EQ(std::string(back->as_string()), c.in);
  }
}

TEST(JsonDefaultText, FormsUsedForComparing) {
  struct Case {
    const char* json;  // nullptr: a missing value
    const char* want;
  };
  // 999999 stays plain while 1000000 switches to an exponent, and 0.0001 stays plain while
  // 0.000015 switches. Exponents pad to two digits but 1e+100 keeps all three.
  const Case cases[] = {
      {"1000000", "1e+06"},
      {"999999", "999999"},
      {"1234567", "1.234567e+06"},
      {"0.000015", "1.5e-05"},
      {"0.0001", "0.0001"},
      {"-0.5", "-0.5"},
      {"1e21", "1e+21"},
      {"1e100", "1e+100"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"12", "12"},
      {"\"text\"", "text"},
      {"\"\"", ""},
      {"true", "true"},
      {"false", "false"},
      {"null", "<nil>"},
      {nullptr, "<nil>"},
  };
  for (auto& c : cases) {
    if (!c.json) {
      EXPECT_EQ(defaultText(nullptr), c.want);
      continue;
    }
    auto v = parse(c.json);
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(defaultText(&*v), c.want) << c.json;
  }
}

TEST(JsonNumberOf, OnlyNumbersAreNumbers) {
  double d = 0;
  // An int64 built in code was never normalised, yet still counts as a number.
  Value i = std::int64_t(3);
  EXPECT_TRUE(asNumber(&i, d));
  EXPECT_EQ(d, 3);
  // A string holding digits is not a number.
  Value s = "3";
  EXPECT_FALSE(asNumber(&s, d));
  EXPECT_FALSE(asNumber(nullptr, d));
}

}  // namespace
}  // namespace pv::json
