/*
 * Rules for building an activity-log entry, kept apart from the store: which collections are
 * skipped, the member-by-member diff of an edit, a short reference text for a document, and a
 * time-sortable identifier. App::audit uses them in turn: neverAudited first, auditChanges only
 * when both documents exist, summarize on the new and then the old document, and auditId last.
 */
#include <cstdio>

#include "server/audit.h"

namespace pv::server {

bool neverAudited(std::string_view c) {
  for (std::string_view n : {"audit", "counters", "drafts", "batches", "alerts"})
    if (c == n) return true;
  return false;
}

std::optional<json::Object> auditChanges(const json::Object& oldDoc, const json::Object& newDoc) {
  json::Object changes;
  for (auto& kv : newDoc) {
    std::string_view k = kv.key();
    if (k == "updatedAt" || k == "pinHash" || k == "salt") continue;
    const json::Value& now = kv.value();
    if (now.is_object() || now.is_array()) continue;
    const json::Value* was = oldDoc.if_contains(k);
    // A missing old member and a null new one have the same default text, so adding a null member
    // is not a change.
    if (json::defaultText(was) == json::defaultText(&now)) continue;
    changes[k] = json::Array{was ? *was : json::Value(nullptr), now};
    if (changes.size() >= kAuditMaxChanges) break;
  }
  if (changes.empty()) return std::nullopt;
  return changes;
}

std::string summarize(const json::Object& doc) {
  for (const char* k : {"no", "name", "customer", "category"}) {
    const json::Value* v = doc.if_contains(k);
    if (!v) continue;
    if (!v->is_object()) return json::defaultText(v);
    if (const json::Value* name = v->get_object().if_contains("name")) return json::defaultText(name);
  }
  return {};
}

std::string auditId(int64_t millis, uint64_t seq) {
  char buf[40];
  // Zero padding keeps every identifier the same width, so byte order follows the time and then
  // the sequence.
  std::snprintf(buf, sizeof buf, "a%013lld%05llu", static_cast<long long>(millis),
                static_cast<unsigned long long>(seq % 100'000));
  return buf;
}

}  // namespace pv::server
