#pragma once
// Starting a program that outlives us (Linux).

#include <string>
#include <vector>

#include "base/result.h"

namespace pv::platform {

// Starts program (a path) with args, without a shell and without waiting for
// it. It runs in a session of its own with /dev/null for its standard
// streams, default signal handling, and none of our other file descriptors
// (a browser holding our listening socket would keep the port busy after we
// end). A double fork leaves no zombie behind. Fails when the program could
// not be executed.
Status startDetached(const std::string& program, const std::vector<std::string>& args);

}  // namespace pv::platform
