/*
 * Decides access for requests. It ranks role names, tells loopback peers and this program's own
 * browser origins from all others, and wraps handlers that need a logged-in session. It also
 * checks a session's role against a collection before any write.
 */
#include "server/access.h"

#include <arpa/inet.h>

#include <cstring>
#include <unordered_map>

#include "server/replies.h"

namespace pv::server {

int roleRank(std::string_view role) {
  if (role == "owner") return 3;
  if (role == "manager") return 2;
  if (role == "cashier" || role == "salesman") return 1;
  return 0;
}

bool isLoopbackAddress(std::string_view ip) {
  std::string s(ip);
  // A zone ("fe80::1%eth0") is not part of the address.
  if (auto pct = s.find('%'); pct != std::string::npos) s.resize(pct);
  in_addr v4{};
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, s.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  if (IN6_IS_ADDR_V4MAPPED(&v6)) return v6.s6_addr[12] == 127;
  return false;
}

bool isLocal(const http::Request& r) { return isLoopbackAddress(r.peer); }

bool foreignOrigin(const http::Request& r, int port) {
  std::string origin = r.header("Origin");
  if (origin.empty()) return false;
  std::string p = std::to_string(port);
  // Only exact http origins on this port match; https, another port or "null" count as foreign.
  for (const char* host : {"127.0.0.1", "localhost", "[::1]"})
    if (origin == std::string("http://") + host + ":" + p) return false;
  return true;
}

http::Handler needSession(App& app, SessionHandler h) {
  return [&app, h = std::move(h)](const http::Request& r) -> http::Response {
    auto s = app.sessionOf(r);
    if (!s) return errJSON(401, "login", "Please log in");
    return h(r, *s);
  };
}

namespace {
// The least role that may write a collection; collections not listed are open
// to every logged-in role.
const std::unordered_map<std::string, int>& leastRoles() {
  static const std::unordered_map<std::string, int> t = {
      {"users", kOwner},      {"meta", kManager},     {"ledgers", kManager}, {"vouchers", kManager},
      {"bankrec", kManager},  {"bankstmt", kManager}, {"paylinks", kOwner},
  };
  return t;
}
}  // namespace

bool canWrite(http::Response& w, const Session& s, const std::string& c) {
  // Branch collections are refused before the role check, so even an owner cannot write
  // b_invoices.
  if (c.rfind("b_", 0) == 0) {
    w = errJSON(403, "branch", "Bills of other branches can only be changed at that branch");
    return false;
  }
  auto it = leastRoles().find(c);
  // Unknown roles rank 0, which passes only for collections absent from the table.
  if (it != leastRoles().end() && roleRank(s.Role) < it->second) {
    w = errJSON(403, "role", "You don't have permission for this");
    return false;
  }
  return true;
}

}  // namespace pv::server
