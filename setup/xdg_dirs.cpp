/*
 * Resolves the current user's home, data and config folders: an XDG variable wins when it is
 * absolute, else a path under the home folder is used, and the home folder comes from HOME, then
 * the account database, then /tmp.
 */
#include "setup/xdg_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace pv::platform {

namespace {
// The XDG rules ignore a relative value, as if the variable were unset.
std::string absoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return (v && v[0] == '/') ? v : "";
}
}  // namespace

std::string homeDir() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  // A record too large for this buffer makes getpwuid_r fail, which ends in /tmp.
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return "/tmp";
}

std::string xdgDataHome() {
  std::string v = absoluteEnv("XDG_DATA_HOME");
  return v.empty() ? homeDir() + "/.local/share" : v;
}

std::string xdgConfigHome() {
  std::string v = absoluteEnv("XDG_CONFIG_HOME");
  return v.empty() ? homeDir() + "/.config" : v;
}

}  // namespace pv::platform
