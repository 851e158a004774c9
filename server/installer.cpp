#include "server/installer.h"

namespace pv::server {

// There is no installer in this build: every start is an ordinary one.
bool installerHandledStart() { return false; }

}  // namespace pv::server
