// First-owner setup, PIN login and logout, PIN changes and the manager's
// approval PIN at somebody else's counter.

#include <chrono>

#include "server/access.h"
#include "server/json_body.h"
#include "server/pin_hash.h"
#include "server/replies.h"
#include "server/routes.h"
#include "server/text_util.h"

namespace pv::server {

namespace {

using http::Request;
using http::Response;

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so "1234" gives 4 and a
// two-byte character counts once.
size_t charCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) n++;
  return n;
}

std::string textOf(const json::Object& o, const char* key) {
  auto* v = o.if_contains(key);
  return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

// A user is inactive only when active is exactly false; a missing or non-bool value counts as
// active.
bool isActive(const json::Object& u) {
  auto* a = u.if_contains("active");
  return !(a && a->is_bool() && !a->get_bool());
}

Response tokenAnswer(const std::string& token, const std::string& id, const std::string& name,
                     const std::string& role) {
  json::Object out;
  out["token"] = token;
  out["me"] = json::Object{{"id", id}, {"name", name}, {"role", role}};
  return writeJSON(200, out);
}

// Creates the first owner only while the users collection is empty. Holding usersMu over the count
// and the put means two setup requests cannot both create an owner.
Response setup(App& app, const Request& r) {
  std::string name, pin;
  Status st = readBody(r, {{"name", &name}, {"pin", &pin}});
  name = trimSpace(name);
  if (!st || name.empty() || charCount(pin) < 4)
    return errJSON(400, "bad", "Enter your name and a PIN of at least 4 digits");
  std::lock_guard<std::mutex> lk(app.usersMu);
  if (app.store->Count("users") > 0) return errJSON(409, "exists", "Already set up");
  // The id is "u" plus 10 hex digits from a fresh token.
  std::string id = "u" + randToken().substr(0, 10);
  json::Object user;
  user["name"] = name;
  user["role"] = "owner";
  user["active"] = true;
  setPin(user, pin);
  user["createdAt"] = double(unixMillis(std::chrono::system_clock::now()));
  if (Status w = app.store->put("users", id, user); !w) return errJSON(500, "disk", w.error().message);
  return tokenAnswer(app.startSession(id, "owner", name), id, name, "owner");
}

Response login(App& app, const Request& r) {
  std::string id, pin;
  if (!readBody(r, {{"id", &id}, {"pin", &pin}})) return errJSON(400, "bad", "bad request");
  // The PIN is not even tested while the user is locked out.
  if (!app.fails.loginAllowed(id)) return errJSON(429, "locked", "Too many wrong PINs. Wait one minute.");
  auto user = app.store->Get("users", id);
  // Missing and inactive users get the same answer, and neither counts as a failed PIN.
  if (!user || !isActive(*user)) return errJSON(403, "nouser", "User not found");
  if (!pinMatches(*user, pin)) {
    app.fails.loginFailed(id);
    return errJSON(403, "pin", "Wrong PIN");
  }
  std::string role = textOf(*user, "role"), name = textOf(*user, "name");
  return tokenAnswer(app.startSession(id, role, name), id, name, role);
}

Response logout(App& app, const Request& r) {
  // The token is read from X-Token, and the answer is ok whatever endSession does with it.
  app.endSession(r.header("X-Token"));
  return okJSON();
}

Response changePin(App& app, const Request& r, const Session& s) {
  std::string userId, pin, oldPin;
  if (!readBody(r, {{"userId", &userId}, {"pin", &pin}, {"oldPin", &oldPin}}))
    return errJSON(400, "bad", "bad request");
  if (charCount(pin) <= 3) return errJSON(400, "bad", "PIN must be at least 4 digits");
  auto user = app.store->Get("users", userId);
  if (!user) return errJSON(404, "missing", "User not found");
  // Changing your own PIN needs the current one unless your session is owner rank or above;
  // another user's PIN needs owner rank.
  if (userId == s.UserID) {
    if (roleRank(s.Role) < kOwner && !pinMatches(*user, oldPin))
      return errJSON(403, "pin", "Current PIN is wrong");
  } else if (roleRank(s.Role) < kOwner) {
    return errJSON(403, "role", "Only the owner can set other people's PIN");
  }
  json::Object change;
  setPin(change, pin);
  if (Status st = app.store->patch("users", userId, change); !st) {
    // The user can vanish between Get and patch; a missing-record error from the store is then
    // answered as 404, not as a disk fault.
    if (store::isMissing(st.error())) return errJSON(404, "missing", "User not found");
    return errJSON(500, "disk", st.error().message);
  }
  return okJSON();
}

Response pinCheck(App& app, const Request& r, const Session&) {
  std::string id, pin;
  if (!readBody(r, {{"id", &id}, {"pin", &pin}})) return errJSON(400, "bad", "bad request");
  // Attempts are counted per approver id, so wrong guesses at one manager's PIN do not block
  // approvals by another.
  const std::string key = "approve:" + id;
  if (!app.allowAttempt(key)) return errJSON(429, "wait", "Too many wrong PINs. Wait 10 minutes.");
  auto user = app.store->Get("users", id);
  // Only an active user of manager rank or above is tested. Any other id, including an unknown
  // one, gets the role refusal and is not counted as a failed attempt.
  if (user && isActive(*user) && roleRank(textOf(*user, "role")) >= kManager) {
    if (!pinMatches(*user, pin)) {
      app.failAttempt(key);
      return errJSON(403, "pin", "Wrong PIN");
    }
    return writeJSON(200, json::Object{{"ok", true}, {"name", textOf(*user, "name")}});
  }
  return errJSON(403, "role", "Only the owner or a manager can allow this");
}

}  // namespace

void registerAuthRoutes(Router& rt, App& app) {
  rt.handle("/api/setup", [&app](const Request& r) { return setup(app, r); });
  rt.handle("/api/login", [&app](const Request& r) { return login(app, r); });
  rt.handle("/api/logout", [&app](const Request& r) { return logout(app, r); });
  // needSession wraps these two, so changePin and pinCheck receive the caller's Session; setup,
  // login and logout need none.
  rt.handle("/api/pin", needSession(app, [&app](auto& r, auto& s) { return changePin(app, r, s); }));
  rt.handle("/api/pin-check", needSession(app, [&app](auto& r, auto& s) { return pinCheck(app, r, s); }));
}

}  // namespace pv::server
