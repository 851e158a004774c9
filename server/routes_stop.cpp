// The two ways to stop the program over HTTP. Closing quit only wakes the
// entry point, which waits 300 ms before it compacts and ends, so the "ok"
// returned here is written well before the process goes.

#include "server/access.h"
#include "server/replies.h"
#include "server/routes.h"

namespace pv::server {

void registerStopRoutes(Router& rt, App& app) {
  rt.handle("/api/quit", needSession(app, [&app](const http::Request& r, const Session& s) {
              if (roleRank(s.Role) < kManager || !isLocal(r))
                return errJSON(403, "role", "Close the program from the main computer");
              app.shutdown();
              return okJSON();
            }));
  // The installer's way to stop a running copy: no session, this computer
  // only. A browser page carries an Origin and is refused unless it is ours.
  rt.handle("/api/shutdown-local", [&app](const http::Request& r) {
    if (r.method != "POST" || !isLocal(r) || foreignOrigin(r, app.port))
      return errJSON(403, "local", "not allowed");
    app.shutdown();
    return okJSON();
  });
}

}  // namespace pv::server
