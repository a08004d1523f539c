// DOS files and devices: drive letters mapped to host directories, DOS names resolved the
// way DOS would see them, file handles with DOS error numbers, and the printer port LPT1.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// DOS error numbers, and the run-time numbers for what DOS reports as a short transfer.
enum DosError : int {
  kDosOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kWriteProtected = 150,
  kDriveNotReady = 152,
  kPrinterOutOfPaper = 159,
  kDeviceWriteFault = 160,
  kDeviceReadFault = 161,
};

// The permissions of a new file: the usual ones under the process's mask, but never fewer
// than the owner's reading and writing (a browser's file system reports a mask of 0777).
unsigned NewFileMode();

// A file written whole before it replaces `target`, for the program's saves and the hosts'
// files alike. Begin refuses a target that is a directory or a file without write permission
// (EISDIR, EACCES), and otherwise creates a temporary beside it exclusively: its descriptor,
// or -1 with errno. Commit writes it to the disk and puts it in place, with the mode of the
// regular file it replaces or else `newMode`; 0 or an errno, and the temporary is gone either
// way. A link at target is replaced, never followed.
int BeginReplacement(const fs::path& target, fs::path& temp);
int CommitReplacementOf(int fd, const fs::path& temp, const fs::path& target, unsigned newMode);

// How a folder's new entry is made to last once a replacement is in place: 0 or an errno.
// By default the folder is written to the disk (a file system that cannot do that for a
// folder is taken at its word); a host whose files are kept elsewhere (the page's, in the
// browser) puts its own, whose failure fails the save.
using FolderSync = int (*)(const fs::path& dir);
void SetFolderSync(FolderSync sync);
int SyncFolderToDisk(const fs::path& dir);

// Whether a name (code page 865) is one the program's file name entry can give: one to eight
// characters DOS takes in a name, no dot, and no device's.
bool IsTypedPictureName(const std::string& name);

// Whether a name's base (what stands before its dot) is one DOS keeps for a device: CON,
// PRN, AUX, NUL, LPT1 to LPT3, COM1 to COM4, CLOCK$, in any case.
bool IsDosDeviceName(const std::string& base);

class DosFiles {
 public:
  DosFiles();
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  void MapDrive(char letter, const fs::path& dir);
  void SetPrinterPath(const fs::path& path) { printerPath_ = path; }
  // For a replay that must leave nothing behind and read nothing through a link (a
  // time-lapse of a session from elsewhere): what the program saves, on any drive, is written
  // into `scratch` and thrown away once whole, as if saved; a link is never followed to read.
  void WriteNothing(const fs::path& scratch) { scratch_ = scratch; }

  // The host path a DOS name stands for: a drive letter, "\" or "/" between names, names
  // matched without regard to case, a character 0 ending the name. The last name need not
  // exist unless mustExist. Returns a DOS error number.
  int Resolve(const std::string& dosName, fs::path& out, bool mustExist) const;

  // The whole of a file, for the graphics library's driver and fonts.
  std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& dosName) const;

  // Handle services. Each returns a DOS error number (0 for success).
  int OpenRead(const std::string& dosName, int& handle);          // int 21h 3Dh, read only
  int FileSize(int handle, uint64_t& size);                       // int 21h 42h, to the end
  int Read(int handle, void* buf, size_t n, size_t& got);         // int 21h 3Fh
  int Write(int handle, const void* buf, size_t n, size_t& put);  // int 21h 40h
  int Close(int handle);                                          // int 21h 3Eh

  // A file written in full before it replaces the one of that name: the words go to a new
  // file beside the target, and only Commit puts it in place, flushed to the disk. Abort (or
  // a failed Commit) leaves the old file as it was and nothing else behind.
  int CreateReplacement(const std::string& dosName, int& handle);
  int CommitReplacement(int handle);
  // How many replacements were put in place so far (hosts: the picture was saved).
  long Commits() const { return commits_; }
  // How many files were read to their end and closed (hosts: a picture was loaded).
  long WholeReads() const { return wholeReads_; }
  void AbortReplacement(int handle);

  // The printer port. Open marks the channel open (nothing reaches the host yet); the host
  // file is created at the first byte and appended to.
  void OpenPrinter() { printerOpen_ = true; }
  int PrinterWrite(const void* buf, size_t n);
  // Hosts: called at the first write of each print, before it, so that a printed page can be
  // made of the screen as it is printed; an error it returns is the print's fault. A print
  // polls nothing, so NewPrint (at every poll) marks where the next one begins.
  void SetPageHook(std::function<int()> hook) { pageHook_ = std::move(hook); }
  void NewPrint() { newPrint_ = true; }

 private:
  struct OpenFile {
    int fd = -1;
    fs::path temp;      // a replacement being written
    fs::path target;    // where it goes on Commit
    uint64_t read = 0;  // bytes read so far
  };
  int NewHandle(OpenFile f);

  std::map<char, fs::path> drives_;
  char currentDrive_ = 'C';
  std::map<int, OpenFile> files_;
  int nextHandle_ = 5;
  fs::path printerPath_;
  fs::path scratch_;
  bool printerOpen_ = false;
  int printerFd_ = -1;
  long commits_ = 0;
  long wholeReads_ = 0;
  std::function<int()> pageHook_;
  bool newPrint_ = true;
};
