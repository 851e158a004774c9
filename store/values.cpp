#include "store/values.h"

#include <cmath>
#include <string_view>

#include "store/store.h"

namespace pv::store {

void normaliseValue(json::Value& v) {
  switch (v.kind()) {
    case boost::json::kind::int64: v = double(v.get_int64()); break;
    case boost::json::kind::uint64: v = double(v.get_uint64()); break;
    case boost::json::kind::double_:
      if (!std::isfinite(v.get_double())) v = nullptr;
      break;
    case boost::json::kind::array:
      for (auto& e : v.get_array()) normaliseValue(e);
      break;
    case boost::json::kind::object:
      for (auto& kv : v.get_object()) normaliseValue(kv.value());
      break;
    default: break;
  }
}

Doc cloneDoc(const Doc& d) {
  // A plain copy on the default heap (never the source's storage), then the
  // same number clean-up a write-and-read-back would give.
  Doc out(d, boost::json::storage_ptr());
  for (auto& kv : out) normaliseValue(kv.value());
  return out;
}

bool toNum(const json::Value* v, double& out) { return json::asNumber(v, out); }

int compare(const json::Value* a, const json::Value* b) {
  double x = 0, y = 0;
  if (toNum(a, x) && toNum(b, y)) return x < y ? -1 : (x > y ? 1 : 0);
  int c = 0;
  if (a && b && a->is_string() && b->is_string()) {
    // The default text form of a text is the text itself; skip the copies.
    c = std::string_view(a->get_string()).compare(std::string_view(b->get_string()));
  } else {
    c = json::defaultText(a).compare(json::defaultText(b));
  }
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool equal(const json::Value* a, const json::Value* b) {
  if (absent(a) || absent(b)) return absent(a) && absent(b);
  switch (a->kind()) {
    case boost::json::kind::double_:
    case boost::json::kind::int64:
    case boost::json::kind::uint64: {
      double x = 0, y = 0;
      return toNum(a, x) && toNum(b, y) && x == y;
    }
    case boost::json::kind::string:
      return b->is_string() && a->get_string() == b->get_string();
    case boost::json::kind::bool_:
      return b->is_bool() && a->get_bool() == b->get_bool();
    default:
      return false;  // objects and arrays never equal anything
  }
}

bool match(const json::Value* v, const std::string& op, const json::Value& want) {
  if (op == "==") return equal(v, &want);
  if (op == "!=") return !equal(v, &want);
  if (op == "array-contains") {
    if (!v || !v->is_array()) return false;
    for (auto& e : v->get_array())
      if (equal(&e, &want)) return true;
    return false;
  }
  const bool cmpOp = op == "<" || op == "<=" || op == ">" || op == ">=";
  if (!cmpOp || absent(v)) return false;
  const int c = compare(v, &want);
  if (op == "<") return c < 0;
  if (op == "<=") return c <= 0;
  if (op == ">") return c > 0;
  return c >= 0;
}

double round2(double x) {
  if (x < 0) return -round2(-x);
  // The tiny extra keeps 2.345 (stored as 2.34499999...) rounding up, as a
  // person adding paise by hand would expect.
  return std::trunc(x * 100 + 0.5000001) / 100;
}

void mergeInto(Doc& target, const Doc& patch) {
  for (auto& kv : patch) {
    auto it = target.find(kv.key());
    if (kv.value().is_object() && it != target.end() && it->value().is_object()) {
      mergeInto(it->value().get_object(), kv.value().get_object());
    } else {
      target[kv.key()] = kv.value();
    }
  }
}

}  // namespace pv::store
