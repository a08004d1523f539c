/*
 * Makes a uniquely named directory on construction and deletes its whole tree on destruction; an
 * empty path marks one that was never made.
 */
#include "host/user_files/temporary_directory.h"

#include <stdlib.h>

namespace fs = std::filesystem;

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  if (ec) return;
  // mkdtemp overwrites the X's in place, so the pattern must be a writable string.
  std::string pattern = (tmp / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  if (path_.empty()) return;
  std::error_code ec;
  // What was made read-only inside must still go.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      // Done before the iterator steps into the directory, which it could not otherwise list.
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
  fs::remove_all(path_, ec);
}

void TemporaryDirectory::Clear() const {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(path_, ec)) fs::remove_all(e.path(), ec);
}
