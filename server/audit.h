#pragma once
// The activity log: who added, changed or deleted which record. App::audit
// and App::ownerCount (app.h) write and read it; the rules that shape an
// entry are here, apart from the store, so they can be checked on their own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace pv::server {

// Trimming: every kAuditTrimEvery entries, when the log holds more than
// kAuditKeep entries, the kAuditTrimCount oldest go.
inline constexpr uint64_t kAuditTrimEvery = 200;
inline constexpr size_t kAuditKeep = 30'000;
inline constexpr int kAuditTrimCount = 5'000;
// An edit records at most this many changed members.
inline constexpr size_t kAuditMaxChanges = 12;

// Collections whose changes are never recorded: the log itself, counters,
// drafts, batches and alerts (they change too often to be worth a line).
bool neverAudited(std::string_view c);

// The members that an edit changed, each as [old, new] (old null when it was
// missing), compared by their default text form. updatedAt, pinHash, salt and
// members whose new value is an object or a list are not tracked; removed
// members are not seen. nullopt when nothing tracked changed.
std::optional<json::Object> auditChanges(const json::Object& oldDoc, const json::Object& newDoc);

// A short human reference to a document: the first of "no", "name",
// "customer", "category" that is present decides, as its text, or for an
// object as the text of its "name" (an object without one is passed over).
// Empty when none decides.
std::string summarize(const json::Object& doc);

// "a" + the time in milliseconds (13 digits) + the sequence modulo 100,000
// (5 digits): identifiers that sort by time.
std::string auditId(int64_t millis, uint64_t seq);

}  // namespace pv::server
