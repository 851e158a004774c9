#pragma once

#include <string>

#include "base/result.h"

namespace pv::server {

// Opens the app window on address with its own browser profile folder.
Status openAppWindow(const std::string& address, const std::string& profileDir, bool silentPrint);

}  // namespace pv::server
