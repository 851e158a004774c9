// /api/config: this computer's settings, changed by the owner.

#include "server/access.h"
#include "server/lenient_json.h"
#include "server/replies.h"
#include "server/routes.h"
#include "server/text_util.h"
#include "setup/platform.h"

namespace pv::server {

namespace {

constexpr size_t kKnownPrintersMax = 200;

// The page sends what it changed; anything it did not send, sent as null or
// sent with the wrong type stays as it was.
void applyMembers(Config& c, const ConfigMembers& m) {
  if (m.billPrinter) c.billPrinter = trimSpace(*m.billPrinter);
  if (m.a4Printer) c.a4Printer = trimSpace(*m.a4Printer);
  if (m.labelPrinter) c.labelPrinter = trimSpace(*m.labelPrinter);
  if (m.backupFolder) c.backupFolder = trimSpace(*m.backupFolder);
  if (m.billWidth && (*m.billWidth == 58 || *m.billWidth == 80)) c.billWidth = *m.billWidth;
  if (m.a4Copies && *m.a4Copies >= 1 && *m.a4Copies <= 5) c.a4Copies = *m.a4Copies;
  if (m.noCut) c.noCut = *m.noCut;
  if (m.direct) c.direct = *m.direct;
  if (m.silentPrint) c.silentPrint = *m.silentPrint;
  if (m.knownPrinters) {
    c.knownPrinters = *m.knownPrinters;
    if (c.knownPrinters->size() > kKnownPrintersMax) c.knownPrinters->resize(kKnownPrintersMax);
  }
}

http::Response changeConfig(App& app, const http::Request& r, const Session& s) {
  if (roleRank(s.Role) < kOwner) return errJSON(403, "role", "Only the owner can change this");
  // A body that does not decode changes nothing it did not get to; the
  // members read before the damage still count.
  ConfigMembers m = configMembers(leadingMembers(r.body));
  Config now = app.changeConfig([&](Config& c) { applyMembers(c, m); });
  if (m.autoStart) {
    if (Status st = platform::setAutoStart(*m.autoStart); !st) return errJSON(500, "autostart", st.error().message);
  }
  json::Object out;
  out["config"] = configJson(now);
  out["autoStart"] = platform::autoStartOn();
  return writeJSON(200, out);
}

}  // namespace

void registerConfigRoutes(Router& rt, App& app) {
  rt.handle("/api/config", needSession(app, [&app](auto& r, auto& s) { return changeConfig(app, r, s); }));
}

}  // namespace pv::server
