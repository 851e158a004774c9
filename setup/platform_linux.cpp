// The data folder, browser choice and app window on Linux.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/log.h"
#include "setup/platform.h"
#include "setup/spawn_linux.h"
#include "setup/window_args.h"
#include "setup/xdg_dirs.h"

namespace pv::platform {

namespace {

// Preferred first; the Windows layer keeps its own table of install places.
constexpr const char* kBrowserNames[] = {"microsoft-edge", "google-chrome", "chromium"};

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A name with a slash is taken as a path; otherwise the first executable of
// that name on PATH. "" when there is none.
std::string findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;  // never the current folder by accident
    std::string candidate = dir + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
  }
  return "";
}

}  // namespace

std::string defaultDataDir() {
  const char* appData = std::getenv("APPDATA");
  std::string base = (appData && *appData) ? appData : xdgDataHome();
  return base + "/Parvelok";
}

std::vector<std::string> browserCandidates() {
  std::vector<std::string> out;
  auto add = [&](const std::string& name) {
    std::string path = findProgram(name);
    if (path.empty()) return;
    for (const auto& p : out) {
      if (p == path) return;
    }
    out.push_back(path);
  };
  if (const char* chosen = std::getenv("ZR_RENDER_BROWSER"); chosen && *chosen) add(chosen);
  for (const char* name : kBrowserNames) add(name);
  return out;
}

Status openWindow(const std::string& address, const std::string& profileDir, bool silentPrint) {
  const auto args = windowArgs(address, profileDir, silentPrint);
  std::string lastError = "no browser found";
  for (const auto& browser : browserCandidates()) {
    auto st = startDetached(browser, args);
    if (st) return {};
    lastError = st.error().message;
    log::line(lastError);
  }
  // The default browser opens the page without an app window or a profile of
  // our own, but the shop can still work.
  std::string opener = findProgram("xdg-open");
  if (!opener.empty()) {
    auto st = startDetached(opener, {address});
    if (st) return {};
    lastError = st.error().message;
  } else {
    lastError += ", and no xdg-open";
  }
  return makeError("could not open a window on " + address + ": " + lastError);
}

}  // namespace pv::platform
