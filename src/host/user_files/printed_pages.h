// Printed pages a person can use: every print of the program also becomes a PNG of the
// printed Canvas, udskrift-NNN.png in a directory, numbered on, and may be handed to a
// command (lp, say). The raw stream to LPT1 stays as it is.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Machine;

struct PageOptions {
  std::string dir;      // empty: no pages
  std::string command;  // empty: none; else its words (see SplitCommand), and the page's path after them
  int timeoutSeconds = 30;
  bool privateDir = false;  // the directory is made the user's own (0700) where it is new
  // The print waits for the command, whose failure is then that print's fault: for headless
  // runs, which must not depend on the clock.
  bool wait = false;
};

class PageCommands;

class PrintedPages {
 public:
  PrintedPages(Machine& m, PageOptions options);
  ~PrintedPages();
  PrintedPages(const PrintedPages&) = delete;
  PrintedPages& operator=(const PrintedPages&) = delete;

  // The hook for DosFiles::SetPageHook: the page is written, and the command started beside
  // the program, which goes on at once. A page that cannot be written, or a command that
  // failed or had to be ended since the last print, is this print's printer fault (it is
  // said on standard error at once).
  int operator()();

  // At the end: commands still running get the rest of their time when the program ended
  // itself, none when the window was closed or a signal came; then they are ended.
  void Finish(bool letRun);

 private:
  Machine& m_;
  PageOptions options_;
  std::unique_ptr<PageCommands> commands_;
};

// The words of a print command, split as a shell splits them (quotes, backslashes, $HOME and
// ~ as a shell gives them) without running one: a command substitution and the characters
// that would make a pipeline or a redirection are refused. False with a message.
bool SplitCommand(const std::string& command, std::vector<std::string>& words, std::string& error);

// A hook for DosFiles::SetPageHook that calls pages.
std::function<int()> PageHook(const std::shared_ptr<PrintedPages>& pages);
