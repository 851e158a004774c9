/*
 * Runs counter mode: the typed address is normalised, then a window opens on it with a profile and
 * silentPrint taken from the default data folder. Any failure is logged and gives exit status 1.
 */
#include "setup/counter.h"

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "setup/main_url.h"
#include "setup/platform.h"
#include "setup/window_args.h"

namespace pv::platform {

bool readSilentPrint(const std::string& configPath) {
  auto text = files::readFile(configPath);
  if (!text) return false;
  auto doc = json::parse(text.value());
  if (!doc || !doc->is_object()) return false;
  const auto* v = doc->as_object().if_contains("silentPrint");
  // Only a JSON true gives true; a string "true" or a number does not.
  return v && v->is_bool() && v->as_bool();
}

int runCounter(const std::string& address) {
  auto base = normMainURL(address);
  if (!base) {
    log::line(base.error().message);
    return 1;
  }
  const std::string dataDir = defaultDataDir();
  auto st = openWindow(base.value(), counterWindowProfile(dataDir), readSilentPrint(dataDir + "/config.json"));
  if (!st) {
    log::line(st.error().message);
    return 1;
  }
  return 0;
}

}  // namespace pv::platform
