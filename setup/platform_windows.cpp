// The Windows places of the platform layer. Built only on Windows; the rest of
// the Windows layer (data protection, the Startup folder file, starting the
// browser) joins this file when the program is built there.

#ifdef _WIN32

#include <cstdlib>

#include "setup/platform.h"

namespace pv::platform {

namespace {
// Where Edge and Chrome install themselves, per user or per machine.
constexpr const char* kInstallRoots[] = {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"};
constexpr const char* kBrowserExes[] = {
    "\\Microsoft\\Edge\\Application\\msedge.exe",
    "\\Google\\Chrome\\Application\\chrome.exe",
};

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

std::string defaultDataDir() {
  std::string base = env("APPDATA");
  if (base.empty()) base = env("USERPROFILE");
  return base + "\\Parvelok";
}

std::vector<std::string> browserCandidates() {
  std::vector<std::string> out;
  for (const char* root : kInstallRoots) {
    std::string dir = env(root);
    if (dir.empty()) continue;
    for (const char* exe : kBrowserExes) out.push_back(dir + exe);
  }
  return out;
}

// The Startup folder's file: starts the program with -background through the
// command processor's start command with an empty window title.
std::string startupFileText(const std::string& exePath) {
  return "@echo off\r\nstart \"\" \"" + exePath + "\" -background\r\n";
}

}  // namespace pv::platform

#endif  // _WIN32
