#include "server/window.h"

#include "base/log.h"

namespace pv::server {

// This build has no app window yet: say where the page is, and report that no
// window was opened so the caller never assumes one is showing.
Status openAppWindow(const std::string& address, const std::string& profileDir, bool silentPrint) {
  log::logf("open %s in a browser", address.c_str());
  return makeError("the app window is not available in this version", "nowindow");
}

}  // namespace pv::server
