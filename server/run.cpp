// Start, serve, stop. The order of the steps matters: see each comment.

#include "server/run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "base/files.h"
#include "base/http_server.h"
#include "base/log.h"
#include "server/app.h"
#include "server/backups.h"
#include "server/cli.h"
#include "server/config.h"
#include "server/installer.h"
#include "server/routes.h"
#include "server/signals.h"
#include "server/single_instance.h"
#include "setup/counter.h"
#include "setup/platform.h"
#include "setup/window_args.h"

namespace pv::server {

namespace {

using namespace std::chrono_literals;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string ownAddress(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

// Roles whose work is not part of this build end here with one clear line.
int notAvailable(const char* what) {
  log::logf("%s is not available in this version", what);
  return 1;
}

// The app window on this program's own address, with the profile "window" in
// the data folder. A window that cannot be opened is logged: the shop can
// still open the address by hand.
bool openOwnWindow(int port, const std::string& dataDir, bool silentPrint) {
  Status st = platform::openWindow(ownAddress(port), platform::appWindowProfile(dataDir), silentPrint);
  if (!st) log::line(st.error().message);
  return st.ok();
}

// Listens on every interface (or ZR_LISTEN_ADDR, which tests use to stay on
// loopback), retrying while an old copy lets go after an update, and falls
// back to this computer only.
Status listenSomewhere(http::Server& srv, int port) {
  std::string first = env("ZR_LISTEN_ADDR");
  if (first.empty()) first = "0.0.0.0";
  Status st = srv.listen(first, port);
  if (!st && !env("ZR_UPDATE_WAIT").empty()) {
    for (int k = 0; k < 40 && !st; k++) {
      std::this_thread::sleep_for(500ms);
      st = srv.listen(first, port);
    }
  }
  if (!st) st = srv.listen("127.0.0.1", port);
  return st;
}

}  // namespace

int run(int argc, char** argv) {
  startSignalWatcher();

  const std::string defaultData = platform::defaultDataDir();
  auto cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), defaultData);
  if (cl.outcome == ParsedCommandLine::Help) {
    std::fputs(usageText(defaultData).c_str(), stderr);
    return 0;
  }
  if (cl.outcome == ParsedCommandLine::Bad) {
    std::fprintf(stderr, "%s\n%s", cl.message.c_str(), usageText(defaultData).c_str());
    return 2;
  }
  const Options& o = cl.opts;

  if (o.uninstall) return notAvailable("uninstall");
  // A counter only opens a window on the main computer: no store, no server.
  if (!o.counter.empty()) return platform::runCounter(o.counter);
  if (!o.setupTest.empty()) return notAvailable("the setup test");
  if (!o.nowindow && !o.background && installerHandledStart()) return 0;

  // The log goes to the data folder from here on; without it, to stderr alone.
  (void)files::makeDirs(o.data);
  log::openLogFile(o.data + "/log.txt");

  if (!env("ZR_UPDATE_WAIT").empty()) waitForOldCopy(o.port);

  switch (probePort(o.port)) {
    case PortHolder::Parvelok:
      if (o.nowindow) return 0;
      return openOwnWindow(o.port, o.data, loadConfig(o.data).silentPrint) ? 0 : 1;
    case PortHolder::Other:
      log::logf("port %d is used by another program", o.port);
      return 1;
    case PortHolder::None:
      break;
  }

  auto st = store::Store::OpenStore(o.data + "/db");
  if (!st) {
    log::logf("cannot open data: %s", st.error().message.c_str());
    return 1;
  }

  // Kept for the life of the process: handlers and detached tasks hold it.
  App* app = new App(std::move(*st), o.data, o.port, loadConfig(o.data));
  app->loadSessions();
  stopSignalsClose(app->quit);

  // Workers, the store's write hook and guard, and applying a waiting update
  // come here, before anything is served.

  auto router = std::make_shared<Router>(buildRouter(*app));
  auto* srv = new http::Server([router](const http::Request& r) { return router->serve(r); });
  if (Status ls = listenSomewhere(*srv, o.port); !ls) {
    log::logf("cannot start: %s", ls.error().message.c_str());
    return 1;
  }
  app->port = srv->port();
  srv->start();

  // Background loops: local backups now, each worker's loop as it arrives.
  std::thread([app] { backupLoop(*app); }).detach();

  const std::string address = ownAddress(app->port);
  log::logf("%s %s running at %s (data: %s)", "Parvelok", kVersion, address.c_str(), o.data.c_str());

  // Without a window the server keeps serving: the page is at the address above.
  if (!o.nowindow && !o.background) (void)openOwnWindow(app->port, o.data, app->config().silentPrint);

  app->quit.wait();

  // The renderer's headless browser is stopped here once there is one.
  // Give an answer already on its way (the "ok" of /api/quit) time to arrive.
  std::this_thread::sleep_for(300ms);
  app->store->Compact();
  return 0;
}

}  // namespace pv::server
