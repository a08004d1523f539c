// Where a desktop user's files go, as the XDG base and user directories say.
#pragma once

#include <filesystem>

// XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (~/.config), else ~/Pictures.
std::filesystem::path PicturesDirectory();

// $XDG_STATE_HOME/malerik, else ~/.local/state/malerik.
std::filesystem::path StateDirectory();
