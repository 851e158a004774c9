#pragma once
// Store-internal helpers over values; the shared value semantics (toNum,
// compare, equal, match, round2, mergeInto, cloneDoc) are declared in store.h.

#include "base/json.h"

namespace pv::store {

// Makes v read as if it had been written to JSON and read back: integers
// become doubles, NaN and infinities become null (the writer prints them so).
void normaliseValue(json::Value& v);

// A missing member and a JSON null count the same everywhere in the store.
inline bool absent(const json::Value* v) { return v == nullptr || v->is_null(); }

}  // namespace pv::store
