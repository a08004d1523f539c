// The X display's CLIPBOARD, for pictures: a PNG offered to other programs (with TARGETS,
// MULTIPLE and TIMESTAMP, and INCR for a large one), and the PNG another offers, asked for.
// It has a connection and an unmapped window of its own, served by a thread of its own, so
// that the program's polls never wait on another program, nor another program on them. At
// the end a clipboard manager, where one runs, is asked to keep what was copied.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class XClipboard {
 public:
  struct Answer {
    enum Kind { Copied, Pasted, Failed } kind = Failed;
    std::vector<uint8_t> png;  // Pasted
    std::string message;       // Failed: in Danish, for the title
  };

  // wakeFd is written to when an answer waits, so that the host's wait ends.
  explicit XClipboard(int wakeFd);
  ~XClipboard();
  XClipboard(const XClipboard&) = delete;
  XClipboard& operator=(const XClipboard&) = delete;

  void Copy(std::vector<uint8_t> png);
  void Paste();
  // The next answer, once it has come.
  std::optional<Answer> Take();

 private:
  struct Server;
  bool Start();
  void Tell(int command, std::vector<uint8_t> png = {});

  int wakeFd_;
  std::unique_ptr<Server> server_;
  bool failed_ = false;
  std::vector<Answer> early_;  // answers given without the server (no display)
};
