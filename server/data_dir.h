#pragma once

#include <string>

namespace pv::server {

// Where the shop's data lives when -data is not given: "Parvelok" under
// APPDATA when that is set, else under XDG_DATA_HOME or ~/.local/share.
std::string defaultDataDir();

}  // namespace pv::server
