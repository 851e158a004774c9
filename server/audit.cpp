#include "server/audit.h"

namespace pv::server {

// The activity log is not recorded yet; the document routes already call this
// at the one point where a change is known to be stored.
void App::audit(const Session& s, const std::string& op, const std::string& c, const std::string& i,
                const json::Object* oldDoc, const json::Object* newDoc) {}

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
