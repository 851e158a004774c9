// The document routes: how every page reads and writes the store. Collection
// names and identifiers are only keys in the store's maps; they never become
// part of a file path.

#include <mutex>

#include "server/access.h"
#include "server/json_body.h"
#include "server/replies.h"
#include "server/routes.h"

namespace pv::server {

namespace {

using http::Request;
using http::Response;

// PIN hashes and salts never leave the server and change only through the PIN routes.
void stripSecrets(json::Object& d) {
  // Used on users documents going out (getDoc, query) and coming in (put, patch). In put, the
  // stored pinHash and salt are then copied back onto the incoming body, so a page can neither
  // read these two members nor overwrite them.
  d.erase("pinHash");
  d.erase("salt");
}

Response badRequest() { return errJSON(400, "bad", "bad request"); }
Response diskError(const Error& e) { return errJSON(500, "disk", e.message); }

// Only a string equal to "owner" counts. A missing role, a role that is not text, or any other
// value reads as not an owner, and keepsAnOwner relies on that.
bool isOwnerRole(const json::Object& d) {
  auto* r = d.if_contains("role");
  return r && r->is_string() && r->get_string() == "owner";
}

Response auditRefused() { return errJSON(403, "role", "Only the owner can see the activity log"); }

Response getDoc(App& app, const Request& r, const Session& s) {
  std::string c = r.query("c");
  std::string i = r.query("i");
  // The audit check comes before the store is read, so a refused caller does not even learn
  // whether the entry exists.
  if (c == "audit" && roleRank(s.Role) < kOwner) return auditRefused();
  auto d = app.store->Get(c, i);
  // A missing document is still a 200: the page tells absence by "exists":false, not by an error
  // status.
  if (!d) return writeJSONText(200, "{\"exists\":false}");
  if (c == "users") stripSecrets(*d);
  // The reply is built as text around the document, and writeTo appends the serialized document in
  // place.
  std::string out = "{\"exists\":true,\"doc\":";
  json::writeTo(out, json::Value(std::move(*d)));
  out += "}";
  return writeJSONText(200, std::move(out));
}

Response query(App& app, const Request& r, const Session& s) {
  std::string c;
  std::optional<json::Value> where;
  std::vector<std::string> orderBy;
  int limit = 0;
  // readBody fills each named target from the JSON body; when it fails, its message goes back as a
  // 400.
  Status st = readBody(r, {{"c", &c}, {"where", &where}, {"orderBy", &orderBy}, {"limit", &limit}});
  if (!st) return errJSON(400, "bad", st.error().message);
  std::vector<store::Where> conds;
  if (where) {
    if (!where->is_array()) return errJSON(400, "bad", "member \"where\" must be a list of conditions");
    for (auto& w : where->get_array()) {
      // Null entries are skipped, an entry that is not a list refuses the whole query, and a list
      // of the wrong length is dropped silently. For example, ["total",">",100] becomes one
      // condition and ["total",">"] becomes none.
      if (w.is_null()) continue;
      if (!w.is_array()) return errJSON(400, "bad", "each condition must be a list: field, operator, value");
      auto& a = w.get_array();
      if (a.size() != 3) continue;
      store::Where cond;
      // A field or operator that is not a string leaves that part of the condition
      // default-constructed, and the store decides what such a condition matches.
      if (a[0].is_string()) cond.F = a[0].get_string();
      if (a[1].is_string()) cond.Op = a[1].get_string();
      cond.V = a[2];
      conds.push_back(std::move(cond));
    }
  }
  // This check comes only after the body is parsed, so a malformed body from a non-owner gets 400
  // rather than 403.
  if (c == "audit" && roleRank(s.Role) < kOwner) return auditRefused();
  // orderBy is [field] or [field, "desc"]. ["day","desc"] gives field "day" with desc true; any
  // second entry other than "desc" sorts ascending, and an empty list passes an empty field.
  std::string field = orderBy.empty() ? "" : orderBy[0];
  bool desc = orderBy.size() > 1 && orderBy[1] == "desc";
  auto docs = app.store->Query(c, conds, field, desc, limit);
  std::string out = "[";
  for (size_t k = 0; k < docs.size(); k++) {
    // Secrets are stripped from each users document just before it is serialized into the list.
    if (c == "users") stripSecrets(docs[k]);
    if (k) out.push_back(',');
    json::writeTo(out, json::Value(std::move(docs[k])));
  }
  out += "]";
  return writeJSONText(200, std::move(out));
}

// Refuses a users write that would take the owner role from the last owner.
bool keepsAnOwner(App& app, const json::Object* stored, const json::Object& next) {
  // The write is allowed when no owner is being demoted: a new user, a stored non-owner, or a next
  // version that is still an owner. Otherwise at least two owners must exist now, counting the one
  // being changed. For example, a sole owner saving themselves as manager sees a count of 1 and is
  // refused.
  if (!stored || !isOwnerRole(*stored)) return true;
  if (isOwnerRole(next)) return true;
  return app.ownerCount() >= 2;
}

Response ownerRefused() { return errJSON(400, "owner", "There must be at least one owner"); }

Response put(App& app, const Request& r, const Session& s) {
  std::string c, i;
  std::optional<json::Object> d;
  // put needs a non-empty c and i and a d that decodes as an object; any of these missing is a
  // plain 400.
  if (!readBody(r, {{"c", &c}, {"i", &i}, {"d", &d}}) || c.empty() || i.empty() || !d) return badRequest();
  Response w;
  // When the session may not write collection c, canWrite fills w with the refusal.
  if (!canWrite(w, s, c)) return w;
  // The lock owns nothing unless this is a users write. When it is, it holds usersMu until return,
  // so keepsAnOwner's owner count and the write after it cannot interleave with another users put
  // or patch.
  std::unique_lock<std::mutex> usersLock;
  std::optional<json::Object> old;
  if (c == "users") {
    usersLock = std::unique_lock<std::mutex>(app.usersMu);
    stripSecrets(*d);
    old = app.store->Get(c, i);
    if (old) {
      // Copying the stored hash and salt back means a whole-document replace keeps the user's PIN.
      // A new user gets neither member here.
      for (const char* k : {"pinHash", "salt"})
        if (auto* v = old->if_contains(k)) (*d)[k] = *v;
    }
    if (!keepsAnOwner(app, old ? &*old : nullptr, *d)) return ownerRefused();
  }
  // The identifier travels only as i, never inside the stored body; stable_erase keeps the other
  // members in the order the page sent them.
  d->stable_erase("id");
  // For users, old was already read under the lock. Other collections read it now, so the audit
  // can tell "add" from "edit" and record the previous version.
  if (c != "users") old = app.store->Get(c, i);
  if (Status st = app.store->put(c, i, *d); !st) return diskError(st.error());
  app.audit(s, old ? "edit" : "add", c, i, old ? &*old : nullptr, &*d);
  return okJSON();
}

Response patch(App& app, const Request& r, const Session& s) {
  std::string c, i;
  std::optional<json::Object> d;
  if (!readBody(r, {{"c", &c}, {"i", &i}, {"d", &d}}) || c.empty() || i.empty()) return badRequest();
  // A missing d becomes an empty patch. It must still find the record or answer 404, and it is
  // audited as an edit.
  if (!d) d.emplace();
  Response w;
  if (!canWrite(w, s, c)) return w;
  std::unique_lock<std::mutex> usersLock;
  if (c == "users") {
    usersLock = std::unique_lock<std::mutex>(app.usersMu);
    stripSecrets(*d);
  }
  d->stable_erase("id");
  // old is read before the patch and now after it, so the audit records both sides as the store
  // actually merged them.
  auto old = app.store->Get(c, i);
  // A patch can change a role as well as a put can; the last owner stays one.
  if (c == "users" && old && d->contains("role") && !keepsAnOwner(app, &*old, *d)) return ownerRefused();
  if (Status st = app.store->patch(c, i, *d); !st) {
    if (store::isMissing(st.error())) return errJSON(404, "missing", "Record not found");
    return diskError(st.error());
  }
  auto now = app.store->Get(c, i);
  app.audit(s, "edit", c, i, old ? &*old : nullptr, now ? &*now : nullptr);
  return okJSON();
}

Response del(App& app, const Request& r, const Session& s) {
  std::string c, i;
  if (!readBody(r, {{"c", &c}, {"i", &i}})) return badRequest();
  // Below manager, deletes are allowed only in drafts, and every role still has to pass canWrite.
  if (roleRank(s.Role) < kManager && c != "drafts")
    return errJSON(403, "role", "Only a manager or owner can delete");
  Response w;
  if (!canWrite(w, s, c)) return w;
  // A session cannot remove the very user it is signed in as.
  if (c == "users" && i == s.UserID) return errJSON(400, "self", "You cannot delete yourself");
  auto old = app.store->Get(c, i);
  if (Status st = app.store->del(c, i); !st) return diskError(st.error());
  // The old version is read before the delete; when nothing was stored under i, no audit entry is
  // written.
  if (old) app.audit(s, "delete", c, i, &*old, nullptr);
  return okJSON();
}

Response inc(App& app, const Request& r, const Session& s) {
  std::string c, i, f;
  double n = 0;
  if (!readBody(r, {{"c", &c}, {"i", &i}, {"f", &f}, {"n", &n}})) return badRequest();
  Response w;
  if (!canWrite(w, s, c)) return w;
  auto v = app.store->inc(c, i, f, false, n);
  if (!v) {
    if (store::isMissing(v.error())) return errJSON(404, "missing", "Record not found");
    return diskError(v.error());
  }
  // The value the store answers, after adding n, is sent as a JSON number, for example {"v":7}.
  return writeJSONText(200, "{\"v\":" + json::numberText(*v) + "}");
}

Response counter(App& app, const Request& r, const Session&) {
  std::string k;
  // A body that is empty or only whitespace skips readBody and asks for the counter under the
  // empty key. Any other body must decode with a k member or get a 400.
  bool empty = r.body.find_first_not_of(" \t\r\n") == std::string::npos;
  if (!empty && !readBody(r, {{"k", &k}})) return badRequest();
  auto n = app.store->Counter(k);
  if (!n) return diskError(n.error());
  return writeJSONText(200, "{\"n\":" + json::numberText(*n) + "}");
}

}  // namespace

// Every document route sits behind needSession, so each handler receives a Session and none of
// them checks the token itself.
void registerDocRoutes(Router& rt, App& app) {
  rt.handle("/api/doc", needSession(app, [&app](auto& r, auto& s) { return getDoc(app, r, s); }));
  rt.handle("/api/query", needSession(app, [&app](auto& r, auto& s) { return query(app, r, s); }));
  rt.handle("/api/put", needSession(app, [&app](auto& r, auto& s) { return put(app, r, s); }));
  rt.handle("/api/patch", needSession(app, [&app](auto& r, auto& s) { return patch(app, r, s); }));
  rt.handle("/api/del", needSession(app, [&app](auto& r, auto& s) { return del(app, r, s); }));
  rt.handle("/api/inc", needSession(app, [&app](auto& r, auto& s) { return inc(app, r, s); }));
  rt.handle("/api/counter", needSession(app, [&app](auto& r, auto& s) { return counter(app, r, s); }));
}

}  // namespace pv::server
