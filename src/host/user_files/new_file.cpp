/*
 * Writes files in two ways: WriteNewNumbered creates a fresh name exclusively and unlinks it when
 * writing fails, while ReplacingFile fills a temporary file that Commit puts in the target's
 * place. A ReplacingFile goes through Open, Write and Commit in that order, and its destructor
 * clears up what was not committed. WriteReplacing runs that sequence for bytes already in memory.
 */
#include "host/user_files/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_files.h"

namespace fs = std::filesystem;

int CreateExclusive(const fs::path& path, unsigned mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
}

bool WriteAll(int fd, const uint8_t* bytes, size_t n) {
  size_t put = 0;
  while (put < n) {
    ssize_t w = ::write(fd, bytes + put, n - put);
    // A write may take fewer bytes than asked, so the loop goes on from put; one interrupted by a
    // signal before it wrote anything is tried again.
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return false;
    put += size_t(w);
  }
  return true;
}

fs::path WriteNewNumbered(const fs::path& dir, const std::function<std::string(int)>& name,
                          const std::vector<uint8_t>& bytes, unsigned mode, std::string& error) {
  for (int n = 1; n < 100000; ++n) {
    fs::path path = dir / name(n);
    int fd = CreateExclusive(path, mode);
    // Only a taken name leads to the next number; a missing directory, say, fails at once and not
    // after 99999 tries.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = "cannot create " + path.string() + ": " + std::strerror(errno);
      return {};
    }
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    // Saved because close and unlink can overwrite errno; a close that fails counts as a failed
    // write, since some errors show only then.
    int e = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      e = errno;
    }
    if (!ok) {
      ::unlink(path.c_str());
      error = "cannot write " + path.string() + ": " + std::strerror(e);
      return {};
    }
    return path;
  }
  error = "no free name in " + dir.string();
  return {};
}

bool MakePrivateDirectory(const fs::path& dir, std::string& error) {
  std::error_code ec;
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // EEXIST above says only that the name is taken. lstat does not follow a link, so even a link to
  // a directory is refused here.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = dir.string() + " is not a directory";
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    error = dir.string() + " belongs to another user";
    return false;
  }
  return true;
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0 && path_ != "-") ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool ReplacingFile::Open(const std::string& path, std::string& error, unsigned newMode) {
  path_ = path;
  if (path == "-") {
    fd_ = 1;
    return true;
  }
  mode_ = newMode ? newMode : NewFileMode();
  fs::path temp;
  fd_ = BeginReplacement(path, temp);
  if (fd_ < 0) {
    if (errno == EISDIR || errno == EACCES) {
      error = path + (errno == EISDIR ? " is a directory" : " is read-only") + "; it was left as it was";
    } else {
      const fs::path dir = fs::path(path).parent_path();
      error =
          "cannot write in " + (dir.empty() ? std::string(".") : dir.string()) + ": " + std::strerror(errno);
    }
    return false;
  }
  temp_ = temp.string();
  return true;
}

bool ReplacingFile::Write(const uint8_t* bytes, size_t n) {
  // After the first failure nothing more is written, and errno_ keeps that first reason for
  // Commit.
  if (ok_ && !WriteAll(fd_, bytes, n)) {
    ok_ = false;
    errno_ = errno;
  }
  return ok_;
}

bool ReplacingFile::Commit(std::string& error) {
  if (path_ == "-") {
    fd_ = -1;
    if (!ok_) error = std::string("cannot write to standard output: ") + std::strerror(errno_);
    return ok_;
  }
  const int fd = fd_;
  // Given up here, so that the destructor does not close the descriptor a second time. After a
  // failed write temp_ stays set, and the destructor removes the file.
  fd_ = -1;
  if (!ok_) {
    ::close(fd);
  } else if (int e = CommitReplacementOf(fd, temp_, path_, mode_)) {
    ok_ = false;
    errno_ = e;
    temp_.clear();  // gone already
  }
  if (!ok_) {
    error = "cannot write " + path_ + ": " + std::strerror(errno_);
    return false;
  }
  temp_.clear();
  return true;
}

bool WriteReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error,
                    unsigned newMode) {
  ReplacingFile file;
  return file.Open(path, error, newMode) && file.Write(bytes.data(), bytes.size()) && file.Commit(error);
}
