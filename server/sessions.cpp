// The session table: token → who is logged in on that device. Tokens are kept
// only as their SHA-256, in memory and in sessions.json, so the file never
// holds anything that would let a reader act as someone.

#include <chrono>

#include "base/crypto.h"
#include "base/files.h"
#include "server/app.h"
#include "server/json_body.h"
#include "server/pin_hash.h"

namespace pv::server {

namespace {

std::string sessionsPath(const std::string& dataDir) { return dataDir + "/sessions.json"; }

std::string tokenOf(const http::Request& r) {
  std::string t = r.header("X-Token");
  if (t.empty()) t = r.query("t");
  return t;
}

struct UserFacts {
  bool usable = false;  // exists and is not disabled
  std::string role;
  std::string name;
};

std::string textMember(const json::Object& o, const char* key) {
  auto* v = o.if_contains(key);
  return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

UserFacts userFacts(const store::Store& st, const std::string& id) {
  UserFacts f;
  st.Read([&](const store::Collections& cols) {
    auto c = cols.find("users");
    if (c == cols.end()) return;
    auto u = c->second.find(id);
    if (u == c->second.end()) return;
    auto* active = u->second.if_contains("active");
    if (active && active->is_bool() && !active->get_bool()) return;
    f.usable = true;
    f.role = textMember(u->second, "role");
    f.name = textMember(u->second, "name");
  });
  return f;
}

}  // namespace

void App::loadSessions() {
  auto text = files::readFile(sessionsPath(dataDir));
  if (!text) return;
  auto v = json::parse(*text);
  if (!v || !v->is_object()) return;
  std::unordered_map<std::string, Session> loaded;
  for (auto& kv : v->get_object()) {
    if (!kv.value().is_object()) return;  // a damaged file: everybody logs in again
    Session s;
    std::string seen;
    Status st = decodeObject(kv.value().get_object(), {{"UserID", &s.UserID},
                                                       {"Role", &s.Role},
                                                       {"Name", &s.Name},
                                                       {"Seen", &seen}});
    if (!st) return;
    auto t = parseRfc3339(seen);
    if (!t) return;
    s.Seen = *t;
    loaded[std::string(kv.key())] = std::move(s);
  }
  std::lock_guard<std::mutex> lk(sessMu);
  sess = std::move(loaded);
}

void App::saveSessionsLocked() {
  json::Object all;
  for (auto& [key, s] : sess) {
    json::Object o;
    o["UserID"] = s.UserID;
    o["Role"] = s.Role;
    o["Name"] = s.Name;
    o["Seen"] = rfc3339Local(s.Seen);
    all[key] = std::move(o);
  }
  // A failed write is not fatal: the sessions keep working until the program stops.
  (void)files::atomicWrite(sessionsPath(dataDir), json::writeSorted(all), 0600);
}

std::optional<Session> App::sessionOf(const http::Request& r) {
  std::string token = tokenOf(r);
  if (token.empty()) return std::nullopt;
  std::string key = crypto::sha256Hex(token);
  std::lock_guard<std::mutex> lk(sessMu);
  auto it = sess.find(key);
  if (it == sess.end()) return std::nullopt;
  UserFacts u = userFacts(*store, it->second.UserID);
  if (!u.usable) {
    sess.erase(it);
    saveSessionsLocked();
    return std::nullopt;
  }
  // Seen changes in memory only: writing the file on every request would cost
  // a disk flush per call.
  it->second.Role = std::move(u.role);
  it->second.Name = std::move(u.name);
  it->second.Seen = std::chrono::system_clock::now();
  return it->second;
}

std::string App::startSession(const std::string& userId, const std::string& role,
                              const std::string& name) {
  std::string token = randToken();
  Session s{userId, role, name, std::chrono::system_clock::now()};
  std::lock_guard<std::mutex> lk(sessMu);
  sess[crypto::sha256Hex(token)] = std::move(s);
  saveSessionsLocked();
  return token;
}

void App::endSession(const std::string& token) {
  if (token.empty()) return;
  std::lock_guard<std::mutex> lk(sessMu);
  if (sess.erase(crypto::sha256Hex(token)) == 0) return;
  saveSessionsLocked();
}

}  // namespace pv::server
