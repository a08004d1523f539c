#include "platform/dos_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/codepage.h"

namespace {

constexpr int kMaxOpenFiles = 15;

// Characters DOS does not take in a name.
bool BadNameChar(uint8_t c) { return c < 32 || std::strchr("\"*+,:;<=>?[]|", c) != nullptr; }

std::string UpperCp865(const std::string& s) {
  std::string u = s;
  for (auto& c : u) c = char(Cp865Upper(uint8_t(c)));
  return u;
}

int ErrnoToDos(int e, bool writing) {
  switch (e) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kAccessDenied;
    case EROFS:
      return kWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWriteError;
    default:
      return writing ? kDeviceWriteFault : kDeviceReadFault;
  }
}

}  // namespace

bool IsTypedPictureName(const std::string& name) {
  if (name.empty() || name.size() > 8 || IsDosDeviceName(name)) return false;
  for (unsigned char c : name) {
    if (BadNameChar(c) || c == '.' || c == '\\' || c == '/') return false;
  }
  return true;
}

bool IsDosDeviceName(const std::string& base) {
  static const char* const devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "LPT1", "LPT2",
                                        "LPT3", "COM1", "COM2", "COM3", "COM4", "CLOCK$"};
  const std::string upper = UpperCp865(base);
  for (const char* d : devices) {
    if (upper == d) return true;
  }
  return false;
}

unsigned NewFileMode() {
  // The mask can be read only by setting it: read once, nothing here changes it after.
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return (0666 & ~mask) | 0600;
}

DosFiles::DosFiles() {
  std::error_code ec;
  drives_['C'] = fs::current_path(ec);
  printerPath_ = drives_['C'] / "lpt1.txt";
}

DosFiles::~DosFiles() {
  for (auto& [h, f] : files_) {
    ::close(f.fd);
    if (!f.temp.empty()) {
      std::error_code ec;
      fs::remove(f.temp, ec);
    }
  }
  if (printerFd_ >= 0) ::close(printerFd_);
}

void DosFiles::MapDrive(char letter, const fs::path& dir) {
  drives_[char(Cp865Upper(uint8_t(letter)))] = dir;
}

int DosFiles::Resolve(const std::string& dosName, fs::path& out, bool mustExist) const {
  std::string name = dosName.substr(0, dosName.find('\0'));
  char drive = currentDrive_;
  if (name.size() >= 2 && name[1] == ':') {
    drive = char(Cp865Upper(uint8_t(name[0])));
    name = name.substr(2);
  }
  auto d = drives_.find(drive);
  if (d == drives_.end()) return kPathNotFound;
  // Every drive's current directory is its root.
  std::vector<std::string> parts;
  std::string cur;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  parts.push_back(cur);
  std::vector<std::string> clean;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    bool last = i + 1 == parts.size();
    if (p.empty() && !last) continue;  // a leading or doubled separator
    if (p == ".") continue;
    if (p == "..") {
      if (!clean.empty()) clean.pop_back();
      continue;
    }
    clean.push_back(p);
  }
  fs::path path = d->second;
  for (size_t i = 0; i < clean.size(); ++i) {
    bool last = i + 1 == clean.size();
    const std::string& p = clean[i];
    for (unsigned char c : p) {
      if (BadNameChar(c)) return last ? kFileNotFound : kPathNotFound;
    }
    std::string upper = UpperCp865(p);
    std::string base = upper.substr(0, upper.find('.'));
    if (last && IsDosDeviceName(base)) return kAccessDenied;
    // The host entry whose name, read as code page 865, matches without regard to case.
    std::error_code ec;
    fs::path found;
    // The name as typed, when it is there, is the one (and no listing is needed).
    const fs::path typed = path / Cp865ToUtf8(p);
    struct stat st {};
    if (::lstat(typed.c_str(), &st) == 0) {
      found = typed;
    } else if (fs::is_directory(path, ec)) {
      for (auto& e : fs::directory_iterator(path, ec)) {
        auto cp = Utf8ToCp865(e.path().filename().string());
        if (cp && UpperCp865(*cp) == upper) {
          found = e.path();
          break;
        }
      }
    } else if (!last || mustExist) {
      return kPathNotFound;
    }
    if (found.empty()) {
      if (!last) return kPathNotFound;
      if (mustExist) return kFileNotFound;
      found = path / Cp865ToUtf8(p);
    } else if (!last && !fs::is_directory(found, ec)) {
      return kPathNotFound;
    }
    path = found;
  }
  out = path;
  return kDosOk;
}

namespace {

// Only a regular file is read: a FIFO would block for ever, a device (/dev/zero) or a file
// of /proc or /sys (regular, but of size 0 whatever it holds) has no size that says what is
// in it. Opened without blocking, so that opening a FIFO returns at once; errno tells why
// not (EACCES for what is not a regular file).
int OpenRegularForReading(const fs::path& p, bool followLinks) {
  constexpr decltype(statfs::f_type) kProcMagic = 0x9FA0, kSysMagic = 0x62656572;
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) return -1;
  struct stat st {};
  struct statfs fsInfo {};
  // (A file system that cannot say what it is, as in a browser's memory, is no /proc.)
  const bool special =
      ::fstatfs(fd, &fsInfo) == 0 && (fsInfo.f_type == kProcMagic || fsInfo.f_type == kSysMagic);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || special) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// A replacement is written to ".NAME.tmp-PID-N" beside its target. One left by a program
// that is gone (killed in the middle of a save) is removed at the next save of that name;
// one of a program still running is its own.
std::string TempPrefix(const fs::path& target) {
  std::string prefix = ".";
  prefix += target.filename().string();
  prefix += ".tmp-";
  return prefix;
}

void RemoveStaleTemporaries(const fs::path& target) {
  std::error_code ec;
  const std::string prefix = TempPrefix(target);
  for (const auto& e : fs::directory_iterator(target.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) fs::remove(e.path(), ec);
  }
}

}  // namespace

int BeginReplacement(const fs::path& target, fs::path& temp) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    // A directory, or a file without write permission (the DOS read-only attribute), is
    // not replaced.
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      errno = EACCES;
      return -1;
    }
  }
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  RemoveStaleTemporaries(dir / target.filename());
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = dir / (TempPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(rd() % 1000000));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

namespace {
FolderSync folderSync = SyncFolderToDisk;
}  // namespace

void SetFolderSync(FolderSync sync) { folderSync = sync ? sync : SyncFolderToDisk; }

int SyncFolderToDisk(const fs::path& dir) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return 0;
  int err = ::fsync(dfd) == 0 ? 0 : errno;
  ::close(dfd);
  return err == EINVAL || err == ENOTSUP || err == EBADF ? 0 : err;
}

int CommitReplacementOf(int fd, const fs::path& temp, const fs::path& target, unsigned newMode) {
  // Keep the permissions a regular file had; a new one, or one in place of a link or a
  // device, gets the usual ones.
  struct stat st {};
  const bool regular = ::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  int err = 0;
  if (::fchmod(fd, regular ? (st.st_mode & 07777) : newMode) != 0) err = errno;
  if (::fsync(fd) != 0 && !err) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    return err;
  }
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  return folderSync(dir);
}

std::optional<std::vector<uint8_t>> DosFiles::ReadWholeFile(const std::string& dosName) const {
  fs::path p;
  if (Resolve(dosName, p, true) != kDosOk) return std::nullopt;
  int fd = OpenRegularForReading(p, scratch_.empty());
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
    if (data.size() > (64u << 20)) {  // no driver or font file is this large
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return data;
}

int DosFiles::NewHandle(OpenFile f) {
  int h = nextHandle_++;
  files_[h] = std::move(f);
  return h;
}

int DosFiles::OpenRead(const std::string& dosName, int& handle) {
  if (files_.size() >= kMaxOpenFiles) return kTooManyOpenFiles;
  fs::path p;
  if (int e = Resolve(dosName, p, true)) return e;
  int fd = OpenRegularForReading(p, scratch_.empty());
  if (fd < 0) return ErrnoToDos(errno == ELOOP ? ENOENT : errno, false);
  handle = NewHandle({fd, {}, {}});
  return kDosOk;
}

int DosFiles::FileSize(int handle, uint64_t& size) {
  auto f = files_.find(handle);
  if (f == files_.end()) return kInvalidHandle;
  struct stat st {};
  if (::fstat(f->second.fd, &st) != 0) return ErrnoToDos(errno, false);
  size = uint64_t(st.st_size);
  return kDosOk;
}

int DosFiles::Read(int handle, void* buf, size_t n, size_t& got) {
  got = 0;
  auto f = files_.find(handle);
  if (f == files_.end()) return kInvalidHandle;
  auto* p = static_cast<uint8_t*>(buf);
  while (got < n) {
    ssize_t r = ::read(f->second.fd, p + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return ErrnoToDos(errno, false);
    }
    if (r == 0) break;
    got += size_t(r);
  }
  f->second.read += got;
  return kDosOk;
}

int DosFiles::Write(int handle, const void* buf, size_t n, size_t& put) {
  put = 0;
  auto f = files_.find(handle);
  if (f == files_.end()) return kInvalidHandle;
  const auto* p = static_cast<const uint8_t*>(buf);
  while (put < n) {
    ssize_t w = ::write(f->second.fd, p + put, n - put);
    if (w < 0) {
      if (errno == EINTR) continue;
      return ErrnoToDos(errno, true);
    }
    put += size_t(w);
  }
  return kDosOk;
}

int DosFiles::Close(int handle) {
  auto f = files_.find(handle);
  if (f == files_.end()) return kInvalidHandle;
  struct stat st {};
  if (f->second.temp.empty() && ::fstat(f->second.fd, &st) == 0 && f->second.read >= uint64_t(st.st_size)) {
    ++wholeReads_;
  }
  int r = ::close(f->second.fd);
  int e = errno;
  if (!f->second.temp.empty()) {
    std::error_code ec;
    fs::remove(f->second.temp, ec);
  }
  files_.erase(f);
  return r == 0 ? kDosOk : ErrnoToDos(e, true);
}

int DosFiles::CreateReplacement(const std::string& dosName, int& handle) {
  if (files_.size() >= kMaxOpenFiles) return kTooManyOpenFiles;
  fs::path target;
  if (int e = Resolve(dosName, target, false)) return e;
  fs::path temp;
  if (!scratch_.empty()) target = scratch_ / target.filename();
  const int fd = BeginReplacement(target, temp);
  if (fd < 0) {
    return errno == EISDIR || errno == EACCES || errno == EEXIST ? kAccessDenied : ErrnoToDos(errno, true);
  }
  handle = NewHandle({fd, temp, target});
  return kDosOk;
}

int DosFiles::CommitReplacement(int handle) {
  auto f = files_.find(handle);
  if (f == files_.end()) return kInvalidHandle;
  OpenFile file = f->second;
  files_.erase(f);
  if (int err = CommitReplacementOf(file.fd, file.temp, file.target, NewFileMode())) {
    return ErrnoToDos(err, true);
  }
  if (!scratch_.empty()) ::unlink(file.target.c_str());
  ++commits_;
  return kDosOk;
}

void DosFiles::AbortReplacement(int handle) { Close(handle); }

int DosFiles::PrinterWrite(const void* buf, size_t n) {
  if (!printerOpen_) return kInvalidHandle;
  if (newPrint_ && pageHook_) {
    newPrint_ = false;
    if (int e = pageHook_()) return e;
  }
  newPrint_ = false;
  if (printerFd_ < 0) {
    // Without blocking: a FIFO that nobody reads fails at once (ENXIO) instead of freezing
    // the program. Once open, writes wait for the reader as a printer's would.
    printerFd_ = ::open(printerPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
    if (printerFd_ < 0) return kDeviceWriteFault;
    ::fcntl(printerFd_, F_SETFL, ::fcntl(printerFd_, F_GETFL) & ~O_NONBLOCK);
  }
  const auto* p = static_cast<const uint8_t*>(buf);
  size_t put = 0;
  while (put < n) {
    ssize_t w = ::write(printerFd_, p + put, n - put);
    if (w < 0) {
      if (errno == EINTR) continue;
      // A pipe whose reader went away (EPIPE; SIGPIPE is ignored) is a fault like any other.
      return errno == ENOSPC ? kPrinterOutOfPaper : kDeviceWriteFault;
    }
    put += size_t(w);
  }
  return kDosOk;
}
