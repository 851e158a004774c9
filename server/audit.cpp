// Recording changes in the activity log, and trimming it.

#include <chrono>

#include "server/app.h"
#include "server/audit.h"

namespace pv::server {

namespace {

// Deletes the oldest entries so the log stays a size that loads quickly.
void trimAudit(store::Store& st) {
  auto oldest = st.Query("audit", {}, "at", false, kAuditTrimCount);
  for (auto& e : oldest) {
    auto* id = e.if_contains("id");
    if (id && id->is_string()) (void)st.del("audit", std::string(id->get_string()));
  }
}

}  // namespace

void App::audit(const Session& s, const std::string& op, const std::string& c, const std::string& i,
                const json::Object* oldDoc, const json::Object* newDoc) {
  if (neverAudited(c)) return;
  json::Object changes;
  if (oldDoc && newDoc) {
    auto diff = auditChanges(*oldDoc, *newDoc);
    if (!diff) return;  // nothing tracked changed: no line worth reading
    changes = std::move(*diff);
  }
  std::string ref = newDoc ? summarize(*newDoc) : "";
  if (ref.empty() && oldDoc) ref = summarize(*oldDoc);

  const uint64_t seq = ++auditSeq;
  const int64_t now = unixMillis(std::chrono::system_clock::now());
  json::Object entry;
  entry["at"] = double(now);
  entry["user"] = s.Name;
  entry["userId"] = s.UserID;
  entry["role"] = s.Role;
  entry["op"] = op;
  entry["c"] = c;
  entry["i"] = i;
  entry["ref"] = ref;
  entry["changes"] = std::move(changes);
  // The change itself is already stored; a log line that cannot be written
  // must not turn it into a failure.
  (void)store->put("audit", auditId(now, seq), entry);

  if (seq % kAuditTrimEvery == 0 && store->Count("audit") > kAuditKeep) trimAudit(*store);
}

int App::ownerCount() {
  int n = 0;
  store->Read([&](const store::Collections& cols) {
    auto us = cols.find("users");
    if (us == cols.end()) return;
    for (auto& [id, d] : us->second) {
      auto* role = d.if_contains("role");
      if (!role || !role->is_string() || role->get_string() != "owner") continue;
      auto* active = d.if_contains("active");
      if (active && active->is_bool() && !active->get_bool()) continue;
      n++;
    }
  });
  return n;
}

}  // namespace pv::server
