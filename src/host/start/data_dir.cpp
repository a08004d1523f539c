/*
 * Takes the first candidate that holds a grafik directory: beside the executable, installed, then
 * compiled in. When none does, the first is returned anyway, without having been found.
 */
#include "host/start/data_dir.h"

namespace fs = std::filesystem;

namespace {

fs::path ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

}  // namespace

fs::path FindDataDir() {
  fs::path dir = ExecutableDir();
  for (const fs::path& candidate :
       {dir / "data", dir.parent_path() / "share" / "malerik", fs::path(MALERIK_DATA_DIR)}) {
    std::error_code ec;
    if (fs::is_directory(candidate / "grafik", ec)) return candidate;
  }
  return dir / "data";
}
