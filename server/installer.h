#pragma once

namespace pv::server {

// Asked at start (unless -nowindow or -background): whether this start is an
// installation that the installer has handled, so the program should end.
bool installerHandledStart();

}  // namespace pv::server
