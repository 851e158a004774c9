/*
 * Picks the default data folder from the environment; the home folder falls back to the user
 * database, then to the current directory.
 */
#include "server/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace pv::server {

namespace {
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string homeDir() {
  if (auto h = env("HOME"); !h.empty()) return h;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}
}  // namespace

std::string defaultDataDir() {
  if (auto a = env("APPDATA"); !a.empty()) return a + "/Parvelok";
  if (auto x = env("XDG_DATA_HOME"); !x.empty()) return x + "/Parvelok";
  return homeDir() + "/.local/share/Parvelok";
}

}  // namespace pv::server
