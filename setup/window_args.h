#pragma once
// The app window's browser command line.

#include <string>
#include <vector>

namespace pv::platform {

// The arguments (without the program itself) that open address as an app
// window with its own profile folder; silentPrint prints without a dialog to
// the default printer.
std::vector<std::string> windowArgs(const std::string& address, const std::string& profileDir,
                                    bool silentPrint);

// The profile folder of the program's own window: "window" in its data
// folder. A counter launcher keeps "counter-window" in the default data
// folder instead (counter.h), so logins and local storage stay apart from
// each other and from the user's own browsing.
std::string appWindowProfile(const std::string& dataDir);
std::string counterWindowProfile(const std::string& defaultDataDir);

}  // namespace pv::platform
