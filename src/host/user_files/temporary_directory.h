// A private temporary directory: made by mkdtemp under $TMPDIR (never a fixed name in a
// shared folder) and removed, with all it holds, with the object.
#pragma once

#include <filesystem>
#include <string>

class TemporaryDirectory {
 public:
  // Named prefix-XXXXXX; Path() is empty when it cannot be made.
  explicit TemporaryDirectory(const std::string& prefix);
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Removes what it holds; the directory stays.
  void Clear() const;

 private:
  std::filesystem::path path_;
};
