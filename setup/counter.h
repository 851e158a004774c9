#pragma once
// Counter mode: this computer only opens a window on the main computer.

#include <string>

namespace pv::platform {

// The silentPrint member of a config.json; false when the file is missing,
// unreadable, or says anything else. The full settings are not needed here.
bool readSilentPrint(const std::string& configPath);

// -counter <address>: opens the app window on the main computer with the
// profile "counter-window" and silentPrint of the default data folder (never
// -data's: a counter's own settings live in the default place). Returns the
// process exit status; an address that does not normalise is logged and gives 1.
int runCounter(const std::string& address);

}  // namespace pv::platform
