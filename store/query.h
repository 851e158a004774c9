#pragma once
// Query over one collection in memory: filter, order, cut, copy. Pure; the
// store calls it under its read lock.

#include <string>
#include <vector>

#include "store/store.h"

namespace pv::store {

inline constexpr int kMaxLimit = 5000;

// 1..5000 is used as given; anything else means 5000.
inline size_t effectiveLimit(int limit) {
  return limit >= 1 && limit <= kMaxLimit ? size_t(limit) : size_t(kMaxLimit);
}

// col may be null (a collection that does not exist gives nothing).
std::vector<Doc> runQuery(const Collection* col, const std::vector<Where>& where,
                          const std::string& orderBy, bool desc, int limit);

}  // namespace pv::store
