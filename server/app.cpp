/*
 * Builds the App from its store, data folder, port, settings and failure-table clock, and reads or
 * edits the settings only under cfgMu.
 */
#include "server/app.h"

namespace pv::server {

App::App(std::unique_ptr<store::Store> st, std::string dir, int p, Config c, FailTable::Now now)
    : store(std::move(st)), dataDir(std::move(dir)), port(p), fails(std::move(now)), cfg(std::move(c)) {}

Config App::config() {
  std::lock_guard<std::mutex> lk(cfgMu);
  return cfg;
}

Config App::changeConfig(const std::function<void(Config&)>& edit) {
  std::lock_guard<std::mutex> lk(cfgMu);
  edit(cfg);
  // Saved while still locked, so the file and the returned copy show the same edit.
  saveConfig();
  return cfg;
}

void App::saveConfig() { (void)writeConfigFile(dataDir, cfg); }

}  // namespace pv::server
