// Start with the desktop session on Linux: an XDG autostart entry.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/files.h"
#include "setup/autostart_entry.h"
#include "setup/platform.h"
#include "setup/xdg_dirs.h"

namespace pv::platform {

// The entry lives in an autostart folder under the XDG config home, so it follows XDG_CONFIG_HOME.
std::string autoStartPath() { return xdgConfigHome() + "/autostart/parvelok.desktop"; }

Status setAutoStartExe(bool on, const std::string& exePath) {
  const std::string path = autoStartPath();
  if (!on) {
    // A missing entry already means off, so ENOENT counts as success and switching off twice is
    // fine.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      return makeError("remove " + path + ": " + std::strerror(errno));
    }
    return {};
  }
  auto text = autoStartEntry(exePath);
  if (!text) return text.error();
  // The autostart folder may not exist yet. If creating it fails, that error is returned before
  // any write.
  if (auto st = files::makeDirs(std::filesystem::path(path).parent_path().string()); !st) return st;
  return files::atomicWrite(path, text.value(), 0644);
}

Status setAutoStart(bool on) {
  if (!on) return setAutoStartExe(false, {});
  std::error_code ec;
  // The link resolves to the running program's own file, which is the path written into Exec.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return makeError("find the running program: " + ec.message());
  return setAutoStartExe(on, exe.string());
}

bool autoStartOn() { return files::exists(autoStartPath()); }

}  // namespace pv::platform
