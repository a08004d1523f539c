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
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = "cannot create " + path.string() + ": " + std::strerror(errno);
      return {};
    }
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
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

bool WriteReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error,
                    unsigned newMode) {
  if (path == "-") {
    if (!WriteAll(1, bytes.data(), bytes.size())) {
      error = std::string("cannot write to standard output: ") + std::strerror(errno);
      return false;
    }
    return true;
  }
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) {
    error = path + (S_ISDIR(st.st_mode) ? " is a directory" : " is read-only") + "; it was left as it was";
    return false;
  }
  fs::path target(path);
  fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string hidden = ".";
  hidden += target.filename().string();
  hidden += ".XXXXXX";
  std::string templ = (dir / hidden).string();
  int fd = ::mkstemp(templ.data());
  if (fd < 0) {
    error = "cannot write in " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  int e = errno;
  ok = (::close(fd) == 0) && ok;
  ::chmod(templ.c_str(), exists ? (st.st_mode & 07777) : newMode ? newMode : NewFileMode());
  if (!ok || ::rename(templ.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(ok ? errno : e);
    ::unlink(templ.c_str());
    return false;
  }
  return true;
}
