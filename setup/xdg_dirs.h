#pragma once
// The XDG base folders of the current user (Linux).

#include <string>

namespace pv::platform {

// $HOME, or the home folder of the user's account when HOME is not set.
std::string homeDir();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::string xdgDataHome();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string xdgConfigHome();

}  // namespace pv::platform
