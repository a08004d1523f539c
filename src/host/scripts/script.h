// Event scripts: one command a line, as the headless host reads them and --record writes them.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ScriptLine {
  enum Kind { Move, Press, Release, Wait, Key, Break, Dump, Shot, Undo, Redo, Open, Close } kind;
  int lineNumber = 0;
  int x = 0, y = 0;     // Move
  int button = 0;       // Press, Release: 0 left, 1 right, 2 middle
  long long count = 0;  // Wait
  std::string bytes;    // Key and type: code page 865 codes
  std::string path;     // Dump, Shot, Open

  // The line as a script holds it: what ParseScriptLine reads back as this line.
  std::string Text() const;
};

struct ScriptError {
  int lineNumber;
  std::string message;
};

// Parses one line (numbered n); out is left empty for a blank line or a comment.
std::optional<ScriptError> ParseScriptLine(std::string raw, int n, std::optional<ScriptLine>& out);

// Parses a whole script; the first bad line gives an error.
std::optional<ScriptError> ParseScript(const std::string& text, std::vector<ScriptLine>& out);

// The given commands one at a time.
std::function<std::optional<ScriptLine>()> ServeLines(std::vector<ScriptLine> lines);

// The longest line a script may have, and the most a session from elsewhere may hold (far
// more than any session writes).
constexpr size_t kMaxScriptLine = 65536;
constexpr uint64_t kMaxScriptBytes = uint64_t(1) << 30;

// The commands of a script one at a time, each checked as it is read, so that a pipe starts
// at once and an endless script needs no more memory than a short one. Gives nothing at the
// end; throws the ScriptError of a bad line when it comes to it.
//
// With cutLastLine, a last line without its line end (a journal cut off by a crash) is not
// read but handed to it, with its number; the script ends before it.
std::function<std::optional<ScriptLine>()> ReadScriptLines(
    std::unique_ptr<std::istream> in,
    std::function<void(int lineNumber, const std::string& text)> cutLastLine = {});
