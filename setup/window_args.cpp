/*
 * Builds the browser arguments for an app window and the two profile folder paths; openWindow
 * hands windowArgs' list unchanged to every browser it tries.
 */
#include "setup/window_args.h"

namespace pv::platform {

std::vector<std::string> windowArgs(const std::string& address, const std::string& profileDir,
                                    bool silentPrint) {
  std::vector<std::string> args{
      "--app=" + address,
      "--user-data-dir=" + profileDir,
      "--no-first-run",
      "--no-default-browser-check",
      "--window-size=1366,800",
  };
  // Added last, so the five fixed flags keep their places.
  if (silentPrint) args.push_back("--kiosk-printing");
  return args;
}

std::string appWindowProfile(const std::string& dataDir) { return dataDir + "/window"; }

std::string counterWindowProfile(const std::string& defaultDataDir) {
  return defaultDataDir + "/counter-window";
}

}  // namespace pv::platform
