#pragma once
// Who may do what: role ranks, the loopback test, the session wrapper and the
// collection write check.

#include <functional>
#include <string>
#include <string_view>

#include "base/http_server.h"
#include "server/app.h"

namespace pv::server {

// owner 3, manager 2, cashier 1, salesman 1, anything else 0.
int roleRank(std::string_view role);
inline constexpr int kManager = 2;
inline constexpr int kOwner = 3;

// Whether the peer address parses as an IP address and is a loopback one.
bool isLocal(const http::Request& r);
bool isLoopbackAddress(std::string_view ip);

// Whether a request that carries an Origin header comes from a page that is
// not this program's own page on this computer. A request without Origin
// (a program, not a browser page) is not foreign.
bool foreignOrigin(const http::Request& r, int port);

using SessionHandler = std::function<http::Response(const http::Request&, const Session&)>;

// Wraps a handler that needs a logged-in session: without one the answer is
// 401 "login" "Please log in".
http::Handler needSession(App& app, SessionHandler h);

// The check before put, patch, del and inc change collection c. False means
// refused, with the refusal in w.
bool canWrite(http::Response& w, const Session& s, const std::string& c);

}  // namespace pv::server
