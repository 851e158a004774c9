#pragma once
// The operating-system services the rest of the program leans on: where the
// data folder is, the app window, start with the desktop session, and secrets
// kept at rest. The rest of the program sees only these functions; each
// platform fills them in its own file (platform_linux.cpp, autostart_linux.cpp
// and seal_linux.cpp here; platform_windows.cpp holds the Windows places).

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace pv::platform {

// The default data folder: "Parvelok" in APPDATA when that is set, else in
// $XDG_DATA_HOME, else in ~/.local/share.
std::string defaultDataDir();

// Browsers that can show the app window, best first: the program named by
// ZR_RENDER_BROWSER when set (a path, or a name looked up on PATH), then
// microsoft-edge, google-chrome and chromium as found on PATH. Full paths.
std::vector<std::string> browserCandidates();

// Opens the app window on address with its own browser profile folder: the
// first browser candidate that starts, else the default browser (xdg-open).
// Returns at once; the browser runs on its own and is never waited for. An
// error only when nothing could be started at all.
Status openWindow(const std::string& address, const std::string& profileDir, bool silentPrint);

// Start with the desktop session: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/parvelok.desktop) that starts exePath with
// -background. Switching off a missing entry is fine.
Status setAutoStartExe(bool on, const std::string& exePath);
// The same for the running program (/proc/self/exe).
Status setAutoStart(bool on);
// Whether the autostart entry exists.
bool autoStartOn();
// Where the autostart entry lives.
std::string autoStartPath();

// Secrets at rest: "dp1:" + base64(nonce || AES-256-GCM ciphertext || tag)
// under a per-user key that lives outside the data folder, so a copied data
// folder gives nothing away. The key file is $XDG_CONFIG_HOME/parvelok/seal.key
// (default ~/.config/parvelok/seal.key), created on first seal with mode 0600.
// The environment variable ZR_SEAL_KEY_FILE, when set, names another key file
// (tests use it to seal under a key of their own).
//
// seal fails with "could not lock the password: " + reason. unseal fails with
// "unknown" for a text without "dp1:", with the base64 error, or with
// "could not unlock: " + reason (another user's or computer's key, a changed
// or cut text).
Result<std::string> seal(std::string_view secret);
Result<std::string> unseal(std::string_view sealed);
std::string sealKeyPath();

}  // namespace pv::platform
