// /api/ping and /api/state: what a page needs before and after login.

#include <algorithm>
#include <chrono>

#include "server/access.h"
#include "server/lan.h"
#include "server/replies.h"
#include "server/routes.h"
#include "setup/platform.h"

namespace pv::server {

namespace {

// A logo of this many characters or more, like one not starting with data:image/, is left out of
// the welcome. This keeps the state reply bounded.
constexpr size_t kLogoLimit = 200'000;

// Copies the member, or gives JSON null when it is absent, so every user row carries both a name
// and a role member.
json::Value memberOr(const json::Object& o, const char* key) {
  auto* v = o.if_contains(key);
  return v ? *v : json::Value(nullptr);
}

// Holds copies of the values, not references into the store, so sorting and the reply are built
// after the read lock is released.
struct UserRow {
  std::string id;
  json::Value name;
  json::Value role;
};

// One pass over the store under its read lock: the shop's name and logo,
// today's bills and the users who can sign in.
void readSummary(const store::Store& st, json::Object& welcome, std::vector<UserRow>& users,
                 bool& setup) {
  const std::string today = localDay(std::chrono::system_clock::now());
  std::string shopName;
  std::optional<std::string> logo;
  double todayBills = 0;
  // setup stays true when there is no users collection or it is empty. Disabled users still count,
  // because emptiness is tested before any filtering.
  setup = true;
  st.Read([&](const store::Collections& cols) {
    if (auto m = cols.find("meta"); m != cols.end()) {
      if (auto s = m->second.find("settings"); s != m->second.end()) {
        if (auto* n = s->second.if_contains("shopName"); n && n->is_string()) shopName = n->get_string();
        if (auto* l = s->second.if_contains("logo"); l && l->is_string()) {
          std::string_view t = l->get_string();
          if (t.rfind("data:image/", 0) == 0 && t.size() < kLogoLimit) logo = std::string(t);
        }
      }
    }
    if (auto inv = cols.find("invoices"); inv != cols.end()) {
      // Counts invoices whose day member is exactly today's text and whose status is not
      // "cancelled". An invoice without a string day is skipped; one without a status counts.
      for (auto& [id, d] : inv->second) {
        auto* day = d.if_contains("day");
        if (!day || !day->is_string() || day->get_string() != today) continue;
        auto* status = d.if_contains("status");
        if (status && status->is_string() && status->get_string() == "cancelled") continue;
        todayBills++;
      }
    }
    if (auto us = cols.find("users"); us != cols.end()) {
      setup = us->second.empty();
      for (auto& [id, d] : us->second) {
        auto* active = d.if_contains("active");
        // Only an "active" member that is the boolean false hides a user. A missing or non-boolean
        // value lists them.
        if (active && active->is_bool() && !active->get_bool()) continue;
        users.push_back({id, memberOr(d, "name"), memberOr(d, "role")});
      }
    }
  });
  welcome["shopName"] = shopName;
  if (logo) welcome["logo"] = *logo;
  welcome["todayBills"] = todayBills;
  // Users are ordered by name using the store's own comparison, with ties broken by id. This gives
  // users with the same name a fixed order, and the sort runs outside the store's lock.
  std::sort(users.begin(), users.end(), [](const UserRow& a, const UserRow& b) {
    int c = store::compare(&a.name, &b.name);
    return c != 0 ? c < 0 : a.id < b.id;
  });
}

http::Response state(App& app, const http::Request& r) {
  json::Object welcome;
  std::vector<UserRow> rows;
  bool setup = true;
  readSummary(*app.store, welcome, rows, setup);

  json::Array users;
  for (auto& u : rows) users.push_back(json::Object{{"id", u.id}, {"name", u.name}, {"role", u.role}});

  json::Value me = nullptr;
  // state has no needSession, so me stays null for a caller without a valid token. A valid one
  // gets the role and name that sessionOf has just refreshed from the store.
  if (auto s = app.sessionOf(r))
    me = json::Object{{"id", s->UserID}, {"name", s->Name}, {"role", s->Role}};

  json::Array lan;
  for (auto& u : lanURLs(app.port)) lan.emplace_back(u);

  json::Object out;
  out["welcome"] = std::move(welcome);
  out["app"] = "parvelok";
  out["product"] = "Parvelok";
  out["version"] = kVersion;
  out["setup"] = setup;
  out["users"] = std::move(users);
  out["me"] = std::move(me);
  out["lan"] = std::move(lan);
  out["local"] = isLocal(r);
  // E-mail, the updater and branches report here once they exist; until
  // then their members say "nothing".
  out["emailOn"] = false;
  out["update"] = json::Object{};
  out["branch"] = json::Object{};
  out["dataDir"] = app.dataDir;
  out["config"] = configJson(app.config());
  out["autoStart"] = platform::autoStartOn();
  return writeJSON(200, out);
}

}  // namespace

void registerStateRoutes(Router& rt, App& app) {
  // ping needs no session and no store, and only answers the program's name and version.
  rt.handle("/api/ping", [](const http::Request&) {
    return writeJSONText(200, std::string("{\"app\":\"parvelok\",\"version\":\"") + kVersion + "\"}");
  });
  rt.handle("/api/state", [&app](const http::Request& r) { return state(app, r); });
}

}  // namespace pv::server
