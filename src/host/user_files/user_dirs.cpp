/*
 * Finds the pictures and state directories from the environment and the user's XDG settings, with
 * defaults under the home directory.
 */
#include "host/user_files/user_dirs.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path Home() {
  const char* home = std::getenv("HOME");
  return home && *home ? fs::path(home) : fs::current_path();
}

fs::path FromEnv(const char* name, const fs::path& otherwise) {
  const char* v = std::getenv(name);
  // A relative value counts as unset, as the XDG base directory rules ask.
  return v && *v == '/' ? fs::path(v) : otherwise;
}

}  // namespace

fs::path PicturesDirectory() {
  const fs::path home = Home();
  std::ifstream dirs(FromEnv("XDG_CONFIG_HOME", home / ".config") / "user-dirs.dirs");
  // A line XDG_PICTURES_DIR="$HOME/Billeder": the file's own quoting, $HOME at the start only.
  for (std::string line; std::getline(dirs, line);) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string v = line.substr(key.size(), line.size() - key.size() - 1);
    // "$HOME/Billeder" leaves "/Billeder"; relative_path drops the slash, since joining an
    // absolute path would discard home.
    if (v.rfind("$HOME", 0) == 0) return home / fs::path(v.substr(5)).relative_path();
    if (!v.empty() && v[0] == '/') return fs::path(v);
  }
  return home / "Pictures";
}

fs::path StateDirectory() { return FromEnv("XDG_STATE_HOME", Home() / ".local" / "state") / "malerik"; }
