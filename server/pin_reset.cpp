// /api/pin-reset: a forgotten owner PIN is reset at the main computer with a
// one-time code from vendor support (see reset_code.h). GET tells support
// which installation to sign for; POST uses a code.

#include <chrono>
#include <cstdlib>

#include "base/crypto.h"
#include "base/files.h"
#include "server/access.h"
#include "server/json_body.h"
#include "server/pin_hash.h"
#include "server/replies.h"
#include "server/reset_code.h"
#include "server/routes.h"

namespace pv::server {

namespace {

using http::Request;
using http::Response;

// The caller holds app.resetMu. The id is made once per data folder.
Result<std::string> installationIdLocked(App& app) {
  const std::string path = app.dataDir + "/installation.json";
  if (auto text = files::readFile(path)) {
    std::string id;
    if (decodeText(*text, {{"id", &id}}) && id.size() == 32) return id;
  } else if (text.error().code != "notfound") {
    return text.error();
  }
  std::string id = crypto::toHex(crypto::randomBytes(16));
  json::Object o{{"id", id}};
  if (Status st = files::atomicWrite(path, json::write(o), 0600); !st) return st.error();
  return id;
}

// Nonces of codes already used, with their expiry; the caller holds app.resetMu.
Result<json::Object> usedNoncesLocked(App& app) {
  auto text = files::readFile(app.dataDir + "/pin-reset-used.json");
  if (!text) {
    if (text.error().code == "notfound") return json::Object{};
    return text.error();
  }
  auto v = json::parse(*text);
  // Without the list a used code could be replayed, so a damaged list stops resets.
  if (!v || !v->is_object()) return makeError("the list of used reset codes is damaged");
  return v->get_object();
}

Status markUsedLocked(App& app, json::Object used, const ResetClaims& c, int64_t nowMs) {
  // Expired codes are refused anyway; their nonces need no keeping.
  json::Object kept;
  for (auto& kv : used) {
    double exp = 0;
    if (json::asNumber(&kv.value(), exp) && exp > double(nowMs)) kept[kv.key()] = kv.value();
  }
  kept[c.nonce] = c.exp;
  return files::atomicWrite(app.dataDir + "/pin-reset-used.json", json::writeSorted(kept), 0600);
}

bool pinOk(std::string_view pin) {
  if (pin.size() < 4 || pin.size() > 8) return false;
  for (char ch : pin)
    if (ch < '0' || ch > '9') return false;
  return true;
}

std::string supportKey() {
  const char* path = std::getenv("ZR_SUPPORT_KEY");
  if (!path || !*path) return {};
  auto text = files::readFile(path);
  if (!text || text->find("-----BEGIN PUBLIC KEY-----") == std::string::npos) return {};
  return *text;
}

Response refusedHere() { return errJSON(403, "local", "not allowed"); }
Response codeInvalid(App& app) {
  app.failAttempt("pinreset");
  return errJSON(403, "code", "That code is not valid");
}

Response adminReset(App& app, const std::string& code, const std::string& userId, const std::string& pin,
                    const std::string& name) {
  const std::string pem = supportKey();
  if (pem.empty()) return errJSON(403, "code", "Support codes are not set up on this computer");
  auto claims = verifyResetCode(code, pem);
  if (!claims) return codeInvalid(app);
  const int64_t now = unixMillis(std::chrono::system_clock::now());
  std::lock_guard<std::mutex> lk(app.resetMu);
  auto inst = installationIdLocked(app);
  if (!inst) return errJSON(500, "disk", inst.error().message);
  if (!claimsFit(*claims, *inst, userId, now)) return codeInvalid(app);
  auto used = usedNoncesLocked(app);
  if (!used) return errJSON(500, "disk", used.error().message);
  if (used->contains(claims->nonce)) return codeInvalid(app);
  // The code is spent before the PIN changes, so no failure can leave it reusable.
  if (Status st = markUsedLocked(app, std::move(*used), *claims, now); !st)
    return errJSON(500, "disk", st.error().message);
  json::Object change;
  setPin(change, pin);
  if (Status st = app.store->patch("users", userId, change); !st) return errJSON(500, "disk", st.error().message);
  return writeJSON(200, json::Object{{"name", name}});
}

Response pinReset(App& app, const Request& r) {
  // A page in this computer's browser could post here too; only this
  // program's own page, or a program without a page, may.
  if (!isLocal(r) || foreignOrigin(r, app.port)) return refusedHere();
  if (r.method == "GET") {
    std::lock_guard<std::mutex> lk(app.resetMu);
    auto inst = installationIdLocked(app);
    if (!inst) return errJSON(500, "disk", inst.error().message);
    return writeJSON(200, json::Object{{"installation", *inst}});
  }
  if (r.method != "POST") return refusedHere();
  if (!app.allowAttempt("pinreset")) return errJSON(429, "wait", "Too many wrong codes. Wait 10 minutes.");
  std::string mode, code, pin, userId;
  if (!readBody(r, {{"mode", &mode}, {"code", &code}, {"pin", &pin}, {"userId", &userId}}))
    return errJSON(400, "bad", "bad request");
  if (!pinOk(pin)) return errJSON(400, "bad", "PIN must be 4 to 8 digits");
  auto user = app.store->Get("users", userId);
  auto* role = user ? user->if_contains("role") : nullptr;
  auto* active = user ? user->if_contains("active") : nullptr;
  if (!user || !role || !role->is_string() || role->get_string() != "owner" ||
      (active && active->is_bool() && !active->get_bool()))
    return errJSON(404, "missing", "User not found");
  std::string name;
  if (auto* n = user->if_contains("name"); n && n->is_string()) name = n->get_string();
  if (mode == "recovery") return errJSON(400, "off", "Online backup is off");
  if (mode != "admin") return errJSON(400, "bad", "bad request");
  return adminReset(app, code, userId, pin, name);
}

}  // namespace

void registerPinResetRoutes(Router& rt, App& app) {
  rt.handle("/api/pin-reset", [&app](const Request& r) { return pinReset(app, r); });
}

}  // namespace pv::server
