#pragma once
// The text of the XDG autostart entry, written by the freedesktop.org Desktop
// Entry rules (version 1.5).

#include <string>

#include "base/result.h"

namespace pv::platform {

// One argument of an Exec line, quoted so that blanks and the reserved
// characters survive: inside double quotes `"`, `` ` ``, `$` and `\` take a
// backslash, and then every backslash is doubled by the string-value escape
// that readers undo first; "%" becomes "%%" so it is not a field code.
std::string desktopExecQuote(const std::string& arg);

// The whole .desktop file that starts exePath with -background. A path with a
// line break or other control character cannot be written in an Exec line.
Result<std::string> autoStartEntry(const std::string& exePath);

}  // namespace pv::platform
