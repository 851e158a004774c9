#pragma once
// SIGINT and SIGTERM stop the program the way /api/quit does.

#include "server/quit.h"

namespace pv::server {

// Blocks SIGINT and SIGTERM in the calling thread (and so in every thread it
// starts later) and takes them on a thread of its own. Call first thing, on
// the main thread. Until stopSignalsClose() names a channel, a signal ends the
// process at once: nothing has been opened that needs closing.
void startSignalWatcher();

// From now on a signal closes quit.
void stopSignalsClose(QuitChannel& quit);

}  // namespace pv::server
