/*
 * Reads JSON text into boost::json values with every integer turned into a double, and writes
 * values back as compact JSON. Output keeps stored member order, or sorts object keys at each
 * level. Writing recurses through writeValue and writeObject, which share one output string and a
 * sorted flag; numbers go through numberText and strings through quoteTo. Both number printers,
 * numberText and goNumber behind defaultText, start from shortestDigits and then place the point
 * or an exponent by their own rules. asNumber and defaultText read single values without changing
 * them.
 */
#include "base/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace pv::json {

namespace {

// Splits the shortest round-trip form of a finite, non-zero |d| into its
// significant digits and the decimal exponent n, with d = 0.digits × 10^n.
void shortestDigits(double d, std::string& digits, int& n) {
  // to_chars in scientific form with no precision gives the shortest digits that read back to the
  // same double, with one digit before the point; 1234.5 gives "1.2345e+03".
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
  std::string_view s(buf, r.ptr - buf);  // like "1.2345e+02"
  auto e = s.find('e');
  std::string_view mant = s.substr(0, e);
  int exp = 0;
  // from_chars does not accept a leading '+', so it is skipped here; a '-' is read as part of the
  // exponent.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  digits.clear();
  for (char c : mant)
    if (c != '.') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // Scientific form has one digit before the point, so n is one more than its exponent:
  // "1.2345e+03" gives digits "12345" and n 4.
  n = exp + 1;
}

void writeValue(std::string& out, const Value& v, bool sorted);

void writeObject(std::string& out, const Object& o, bool sorted) {
  out.push_back('{');
  bool first = true;
  auto one = [&](const boost::json::key_value_pair& kv) {
    if (!first) out.push_back(',');
    first = false;
    quoteTo(out, kv.key());
    out.push_back(':');
    writeValue(out, kv.value(), sorted);
  };
  // Sorting is skipped for zero or one member. Pointers are sorted so the object itself is
  // untouched; keys compare bytewise, so "" comes first and uppercase sorts before lowercase.
  if (sorted && o.size() > 1) {
    std::vector<const boost::json::key_value_pair*> kvs;
    kvs.reserve(o.size());
    for (auto& kv : o) kvs.push_back(&kv);
    std::sort(kvs.begin(), kvs.end(), [](auto* a, auto* b) { return a->key() < b->key(); });
    for (auto* kv : kvs) one(*kv);
  } else {
    for (auto& kv : o) one(kv);
  }
  out.push_back('}');
}

void writeValue(std::string& out, const Value& v, bool sorted) {
  switch (v.kind()) {
    case boost::json::kind::null: out += "null"; break;
    case boost::json::kind::bool_: out += v.get_bool() ? "true" : "false"; break;
    // Integers also print through the double path, so values above 2^53 lose digits; the uint64
    // maximum prints as 18446744073709552000.
    case boost::json::kind::int64: out += numberText(double(v.get_int64())); break;
    case boost::json::kind::uint64: out += numberText(double(v.get_uint64())); break;
    case boost::json::kind::double_: out += numberText(v.get_double()); break;
    case boost::json::kind::string: quoteTo(out, v.get_string()); break;
    case boost::json::kind::array: {
      out.push_back('[');
      bool first = true;
      for (auto& e : v.get_array()) {
        if (!first) out.push_back(',');
        first = false;
        writeValue(out, e, sorted);
      }
      out.push_back(']');
      break;
    }
    case boost::json::kind::object: writeObject(out, v.get_object(), sorted); break;
  }
}

}  // namespace

Result<Value> parse(std::string_view text) {
  boost::json::parse_options opt;
  // Text nested deeper than 512 levels fails to parse and returns an error.
  opt.max_depth = 512;
  boost::system::error_code ec;
  Value v = boost::json::parse(text, ec, {}, opt);
  // A failure returns the library's message under the "json" tag and no value.
  if (ec) return makeError(ec.message(), "json");
  normaliseNumbers(v);
  return v;
}

void normaliseNumbers(Value& v) {
  switch (v.kind()) {
    case boost::json::kind::int64: v = double(v.get_int64()); break;
    case boost::json::kind::uint64: v = double(v.get_uint64()); break;
    case boost::json::kind::array:
      for (auto& e : v.get_array()) normaliseNumbers(e);
      break;
    case boost::json::kind::object:
      for (auto& kv : v.get_object()) normaliseNumbers(kv.value());
      break;
    default: break;
  }
}

std::string write(const Value& v) {
  std::string out;
  writeTo(out, v);
  return out;
}
void writeTo(std::string& out, const Value& v) { writeValue(out, v, false); }

std::string writeSorted(const Value& v) {
  std::string out;
  writeSortedTo(out, v);
  return out;
}
void writeSortedTo(std::string& out, const Value& v) { writeValue(out, v, true); }

std::string numberText(double d) {
  if (std::isnan(d) || std::isinf(d)) return "null";
  if (d == 0) return "0";  // also -0, as JavaScript prints it
  std::string digits;
  int n = 0;
  shortestDigits(d, digits, n);
  const int k = int(digits.size());
  std::string out;
  if (d < 0) out.push_back('-');
  // There are four layouts on k significant digits and point position n. Up to 21 integer digits
  // are padded with zeros (100: k 1, n 3). Otherwise a point falls inside the digits (1234.5: k 5,
  // n 4), or "0." is followed by up to five zeros (0.000001: n -5). Anything else takes exponent
  // form (1e21: n 22 gives "1e+21"; 1e-7: n -6 gives "1e-7").
  if (k <= n && n <= 21) {
    out += digits;
    out.append(size_t(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, size_t(n));
    out.push_back('.');
    out.append(digits, size_t(n), std::string::npos);
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(size_t(-n), '0');
    out += digits;
  } else {
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(digits, 1, std::string::npos);
    }
    out.push_back('e');
    out.push_back(n - 1 >= 0 ? '+' : '-');
    // The exponent gets no zero padding, unlike in goNumber.
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

void quoteTo(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out.push_back('"');
  // Copy runs of plain characters whole: most text needs no escaping, and
  // compacting a large store spends its time here.
  size_t run = 0;
  // Bytes from 0x7f upward are never escaped, so UTF-8 passes through unchanged and unchecked.
  for (size_t k = 0; k < s.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(s[k]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // The plain run before this byte is flushed, and the next run starts just after it.
    out.append(s.data() + run, k - run);
    run = k + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
  }
  // This flushes the final run; for text needing no escapes it is the only copy made.
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

namespace {
// Exponent form is used when the decimal exponent is below -4 or at least 6, with at least two
// exponent digits: 1234567 has n 7 and exp 6, giving "1.234567e+06". Unlike numberText, -0 keeps
// its sign and NaN and infinities get names.
std::string goNumber(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "+Inf" : "-Inf";
  if (d == 0) return std::signbit(d) ? "-0" : "0";
  std::string digits;
  int n = 0;
  shortestDigits(d, digits, n);
  const int exp = n - 1;
  std::string out;
  if (d < 0) out.push_back('-');
  if (exp < -4 || exp >= 6) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1, std::string::npos);
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    out += buf;
    return out;
  }
  const int k = int(digits.size());
  // Below the exponent range, 0.0001 has n -3 and gives "0." plus three zeros and "1".
  if (n <= 0) {
    out += "0.";
    out.append(size_t(-n), '0');
    out += digits;
  } else if (k <= n) {
    out += digits;
    out.append(size_t(n - k), '0');
  } else {
    out.append(digits, 0, size_t(n));
    out.push_back('.');
    out.append(digits, size_t(n), std::string::npos);
  }
  return out;
}
}  // namespace

std::string defaultText(const Value* v) {
  // A missing pointer and a JSON null print alike.
  if (!v || v->is_null()) return "<nil>";
  switch (v->kind()) {
    case boost::json::kind::bool_: return v->get_bool() ? "true" : "false";
    case boost::json::kind::int64: return goNumber(double(v->get_int64()));
    case boost::json::kind::uint64: return goNumber(double(v->get_uint64()));
    case boost::json::kind::double_: return goNumber(v->get_double());
    // Strings print as their raw text, without quotes or escaping.
    case boost::json::kind::string: return std::string(v->get_string());
    // Arrays and objects use the unsorted writer, so member order changes the text.
    default: return write(*v);
  }
}

bool asNumber(const Value* v, double& out) {
  // out is left unchanged whenever false is returned.
  if (!v) return false;
  switch (v->kind()) {
    case boost::json::kind::double_: out = v->get_double(); return true;
    case boost::json::kind::int64: out = double(v->get_int64()); return true;
    case boost::json::kind::uint64: out = double(v->get_uint64()); return true;
    default: return false;
  }
}

}  // namespace pv::json
