/*
 * Decodes a JSON request body into typed destinations. readBody passes the text to decodeText,
 * which checks size, blankness, parsing and that the result is an object. decodeObject then
 * matches each non-null member to a BodyField by exact name, or else by ASCII case-insensitive
 * name, and Assign converts the value according to the type held in into. Unmatched members are
 * ignored, and the first member of the wrong type ends decoding with a "bad" error naming it.
 * findMember applies the same matching to a single name.
 */
#include "server/json_body.h"

#include <cmath>
#include <limits>

namespace pv::server {

namespace {

// Only A to Z are folded, so "BillWidth" matches "billwidth" but other letters must be identical.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); k++) {
    char x = a[k], y = b[k];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

Error wrongType(std::string_view name, const char* want) {
  return makeError("member \"" + std::string(name) + "\" must be " + want, "bad");
}

struct Assign {
  std::string_view name;
  const json::Value& v;

  Status operator()(std::string* out) const {
    if (!v.is_string()) return wrongType(name, "text");
    *out = std::string(v.get_string());
    return {};
  }
  Status operator()(double* out) const {
    double d;
    if (!json::asNumber(&v, d)) return wrongType(name, "a number");
    *out = d;
    return {};
  }
  Status operator()(int* out) const {
    double d;
    // The value must be whole and within int range, so 2.5 and 3e10 are both refused.
    if (!json::asNumber(&v, d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
      return wrongType(name, "a whole number");
    *out = int(d);
    return {};
  }
  Status operator()(bool* out) const {
    if (!v.is_bool()) return wrongType(name, "true or false");
    *out = v.get_bool();
    return {};
  }
  Status operator()(std::optional<json::Object>* out) const {
    if (!v.is_object()) return wrongType(name, "an object");
    *out = v.get_object();
    return {};
  }
  Status operator()(std::optional<json::Value>* out) const {
    *out = v;
    return {};
  }
  // A null entry becomes an empty string, and any other non-text entry refuses the whole list.
  Status operator()(std::vector<std::string>* out) const {
    if (!v.is_array()) return wrongType(name, "a list of texts");
    std::vector<std::string> list;
    for (auto& e : v.get_array()) {
      if (e.is_null()) {
        list.emplace_back();
        continue;
      }
      if (!e.is_string()) return wrongType(name, "a list of texts");
      list.emplace_back(e.get_string());
    }
    *out = std::move(list);
    return {};
  }
};

}  // namespace

Status decodeObject(const json::Object& o, std::initializer_list<BodyField> fields) {
  for (auto& kv : o) {
    // Null members are skipped, so a null neither overwrites a destination nor causes an error.
    if (kv.value().is_null()) continue;
    // An exact name wins over one that differs only in case.
    const BodyField* hit = nullptr;
    // An exact match ends the search. Otherwise the first case-only match is kept while the scan
    // continues, so a later exact name still wins.
    for (auto& f : fields) {
      if (f.name == std::string_view(kv.key())) {
        hit = &f;
        break;
      }
      if (!hit && sameName(f.name, kv.key())) hit = &f;
    }
    if (!hit) continue;
    // Destinations filled by earlier members keep their new values when a later member fails.
    if (Status s = std::visit(Assign{hit->name, kv.value()}, hit->into); !s) return s;
  }
  return {};
}

const json::Value* findMember(const json::Object& o, std::string_view name) {
  const json::Value* hit = o.if_contains(name);
  // A missing or null exact member falls back to the first non-null member whose name differs only
  // in case.
  if (!hit || hit->is_null()) {
    hit = nullptr;
    for (auto& kv : o) {
      if (!kv.value().is_null() && sameName(name, kv.key())) {
        hit = &kv.value();
        break;
      }
    }
  }
  return hit;
}

Status decodeText(std::string_view text, std::initializer_list<BodyField> fields) {
  // The size is checked before anything is parsed.
  if (text.size() > kBodyLimit) return makeError("request body too large", "bad");
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return makeError("empty body", "bad");
  auto v = json::parse(text);
  if (!v) return makeError(v.error().message, "bad");
  if (!v->is_object()) return makeError("the body must be a JSON object", "bad");
  return decodeObject(v->get_object(), fields);
}

Status readBody(const http::Request& r, std::initializer_list<BodyField> fields) {
  return decodeText(r.body, fields);
}

}  // namespace pv::server
