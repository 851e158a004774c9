#pragma once
// The HTTP API. buildRouter() is the one place where routes are registered;
// each register function adds the routes of one concern. Later features add
// their own register function taking the router and the app (and wrap
// session routes with needSession).

#include "server/app.h"
#include "server/router.h"

namespace pv::server {

void registerStaticRoutes(Router& rt, App& app);    // "/" (static_files.cpp)
void registerStateRoutes(Router& rt, App& app);     // ping, state
void registerDocRoutes(Router& rt, App& app);       // doc, query, put, patch, del, inc, counter
void registerAuthRoutes(Router& rt, App& app);      // setup, login, logout, pin, pin-check
void registerPinResetRoutes(Router& rt, App& app);  // pin-reset
void registerEventRoutes(Router& rt, App& app);     // events
void registerStopRoutes(Router& rt, App& app);      // quit, shutdown-local
void registerConfigRoutes(Router& rt, App& app);    // config
void registerBackupRoutes(Router& rt, App& app);    // backup, backups, backup-now, restore

Router buildRouter(App& app);

}  // namespace pv::server
