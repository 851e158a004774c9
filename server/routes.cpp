#include "server/routes.h"

namespace pv::server {

Router buildRouter(App& app) {
  Router rt;
  registerStaticRoutes(rt, app);
  registerStateRoutes(rt, app);
  registerAuthRoutes(rt, app);
  registerDocRoutes(rt, app);
  registerPinResetRoutes(rt, app);
  registerEventRoutes(rt, app);
  registerStopRoutes(rt, app);
  registerConfigRoutes(rt, app);
  registerBackupRoutes(rt, app);
  // Each worker's feature routes are added here as they arrive.
  return rt;
}

}  // namespace pv::server
