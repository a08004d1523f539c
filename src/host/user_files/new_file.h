// Files the hosts make on the user's behalf (pictures, screenshots, printed pages, journals,
// dumps): never written through a link, never left empty or half written, and a new name is
// created exclusively, so that two programs never share a file and a name planted by another
// user is never written into.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A new file, opened for writing: created exclusively (a file, a link or a dangling link of
// that name is refused with EEXIST), with mode under the process's mask. -1 with errno when
// it cannot be.
int CreateExclusive(const std::filesystem::path& path, unsigned mode);

// Writes all of bytes to fd; false with errno when it cannot.
bool WriteAll(int fd, const uint8_t* bytes, size_t n);

// Writes bytes as a new file under the first name that name(n) gives, for n = 1, 2, ..., that
// is free, created exclusively; removed again when writing fails. The path written, or empty
// with a message.
std::filesystem::path WriteNewNumbered(const std::filesystem::path& dir,
                                       const std::function<std::string(int)>& name,
                                       const std::vector<uint8_t>& bytes, unsigned mode, std::string& error);

// A directory of the user's own: created with mode 0700 where it is new (and its parents as
// usual); false with a message when it is a link, not a directory, or another user's.
bool MakePrivateDirectory(const std::filesystem::path& dir, std::string& error);

// Writes bytes to path through a new temporary file beside it (unique, created exclusively)
// that replaces it only when all is written, so a link there is replaced, not followed; a
// path that is a directory or a file without write permission is refused, never replaced.
// "-" writes to standard output. A new file gets newMode, or the usual mode when it is 0.
bool WriteReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error,
                    unsigned newMode = 0);

// The same written in parts, for what is too large to hold: the temporary file is removed
// unless Commit puts it in place.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();
  bool Open(const std::string& path, std::string& error, unsigned newMode = 0);
  // False once a write failed; Commit then says why.
  bool Write(const uint8_t* bytes, size_t n);
  bool Commit(std::string& error);

 private:
  std::string path_, temp_;
  int fd_ = -1;
  unsigned mode_ = 0;
  bool ok_ = true;
  int errno_ = 0;
};
