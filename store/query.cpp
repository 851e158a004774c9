#include "store/query.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "store/values.h"

namespace pv::store {

namespace {

struct Hit {
  const std::string* id;
  const Doc* doc;
  const json::Value* key;  // the order field's value; null when absent or JSON null
};

// A top-level member. Documents have a few dozen members at most, and a scan
// that compares lengths before bytes touches less memory than the library's
// hashed lookup, which reads every key it meets.
const json::Value* fieldOf(const Doc& d, std::string_view k) {
  if (d.size() > 32) return d.if_contains(k);
  for (auto& kv : d) {
    std::string_view key = kv.key();
    if (key.size() == k.size() && std::memcmp(key.data(), k.data(), k.size()) == 0)
      return &kv.value();
  }
  return nullptr;
}

bool matchesAll(const Doc& d, const std::vector<Where>& where) {
  for (auto& w : where)
    if (!match(fieldOf(d, w.F), w.Op, w.V)) return false;
  return true;
}

}  // namespace

std::vector<Doc> runQuery(const Collection* col, const std::vector<Where>& where,
                          const std::string& orderBy, bool desc, int limit) {
  std::vector<Doc> out;
  if (!col) return out;
  std::vector<Hit> hits;
  // Each document's members lie in a block of their own; asking for the
  // block a few documents ahead hides most of the wait for memory.
  constexpr int kAhead = 8;
  auto ahead = col->begin();
  for (int k = 0; k < kAhead && ahead != col->end(); k++) ++ahead;
  for (auto& [id, doc] : *col) {
    if (ahead != col->end()) {
      __builtin_prefetch(ahead->second.begin());
      ++ahead;
    }
    if (!matchesAll(doc, where)) continue;
    const json::Value* key = nullptr;
    if (!orderBy.empty()) {
      key = fieldOf(doc, orderBy);
      if (absent(key)) key = nullptr;
    }
    hits.push_back(Hit{&id, &doc, key});
  }

  auto byId = [](const Hit& a, const Hit& b) { return *a.id < *b.id; };
  auto byField = [desc](const Hit& a, const Hit& b) {
    if (!a.key || !b.key) {
      if (a.key || b.key) return a.key != nullptr;  // documents with the field first
      return *a.id < *b.id;
    }
    int c = compare(a.key, b.key);
    if (c == 0) return *a.id < *b.id;  // ties by identifier ascending, either way
    return desc ? c > 0 : c < 0;
  };

  const size_t n = std::min(hits.size(), effectiveLimit(limit));
  // compare() mixes numeric and text order, so a field holding both numbers
  // and texts need not be a strict weak order. std::sort may then run past
  // the ends of the range; the heap and merge sorts stay inside it.
  if (orderBy.empty()) {
    if (n < hits.size()) {
      std::partial_sort(hits.begin(), hits.begin() + n, hits.end(), byId);
    } else {
      std::sort(hits.begin(), hits.end(), byId);  // identifiers are unique: a strict order
    }
  } else if (n < hits.size()) {
    std::partial_sort(hits.begin(), hits.begin() + n, hits.end(), byField);
  } else {
    std::stable_sort(hits.begin(), hits.end(), byField);
  }

  out.reserve(n);
  for (size_t k = 0; k < n; k++) {
    Doc d = cloneDoc(*hits[k].doc);
    d["id"] = *hits[k].id;
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace pv::store
