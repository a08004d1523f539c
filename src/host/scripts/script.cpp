/*
 * Turns event-script text into ScriptLine values and back. ParseScript takes a whole text and
 * returns the first error, while ReadScriptLines takes a stream and throws it; both leave the
 * checks to ParseScriptLine and count blank lines and comments, so that error numbers match the
 * file. ServeLines offers parsed lines through the same kind of function as ReadScriptLines, so a
 * player need not know where its lines come from.
 */
#include "host/scripts/script.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/codepage.h"

namespace {

// The whole word must be a number within lo..hi: *end catches "12x" and a lone "-", errno catches
// a value too large for long long. v is left as it was on failure.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& v) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long r = std::strtoll(s.c_str(), &end, 10);
  if (errno || *end || r < lo || r > hi) return false;
  v = r;
  return true;
}

// The codes are also the places in kButtons in ScriptLine::Text, so the two must keep the same
// order.
int ButtonOf(const std::string& s) {
  if (s == "left") return 0;
  if (s == "right") return 1;
  if (s == "middle") return 2;
  return -1;
}

}  // namespace

std::optional<ScriptError> ParseScript(const std::string& text, std::vector<ScriptLine>& out) {
  int n = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // The last line may lack its line end. A line end at the very end of the text starts no
    // further line.
    if (end == std::string::npos) end = text.size();
    std::optional<ScriptLine> l;
    // Lines before the bad one stay in out.
    if (auto err = ParseScriptLine(text.substr(at, end - at), ++n, l)) return err;
    if (l) out.push_back(std::move(*l));
    at = end + 1;
  }
  return std::nullopt;
}

std::function<std::optional<ScriptLine>()> ServeLines(std::vector<ScriptLine> lines) {
  // std::function copies what it holds, so the lines are shared rather than copied with it. Each
  // line is moved out as it is given, so the result serves one reader, once.
  auto all = std::make_shared<std::vector<ScriptLine>>(std::move(lines));
  size_t at = 0;
  return [all, at]() mutable -> std::optional<ScriptLine> {
    if (at >= all->size()) return std::nullopt;
    return std::move((*all)[at++]);
  };
}

std::function<std::optional<ScriptLine>()> ReadScriptLines(
    std::unique_ptr<std::istream> in,
    std::function<void(int lineNumber, const std::string& text)> cutLastLine) {
  // std::function needs something it can copy, which a unique_ptr is not.
  std::shared_ptr<std::istream> stream(std::move(in));
  int n = 0;
  return [stream, n, cutLastLine = std::move(cutLastLine)]() mutable -> std::optional<ScriptLine> {
    std::streambuf* buf = stream->rdbuf();
    for (;;) {
      // One line, read a byte at a time up to its end: a stream without line ends
      // (/dev/zero) is a bad line after kMaxScriptLine bytes, not gigabytes first.
      std::string raw;
      int c = std::char_traits<char>::eof();
      while ((c = buf->sbumpc()) != std::char_traits<char>::eof() && c != '\n') {
        // Tested before the byte is added: a line of exactly kMaxScriptLine bytes passes, one more
        // byte throws. n still numbers the line before, hence n + 1.
        if (raw.size() == kMaxScriptLine) {
          throw ScriptError{n + 1, "the line is longer than " + std::to_string(kMaxScriptLine) + " bytes"};
        }
        raw.push_back(char(c));
      }
      // The stream ended right after a line end, so no line was cut off. This must come before the
      // cutLastLine test, which would otherwise report an empty line.
      if (c == std::char_traits<char>::eof() && raw.empty()) return std::nullopt;
      if (c == std::char_traits<char>::eof() && cutLastLine) {
        cutLastLine(n + 1, raw);
        return std::nullopt;
      }
      std::optional<ScriptLine> l;
      if (auto err = ParseScriptLine(std::move(raw), ++n, l)) throw *err;
      // A blank line or comment goes round again, because returning nothing would mean the end of
      // the script.
      if (l) return l;
    }
  };
}

std::optional<ScriptError> ParseScriptLine(std::string raw, int n, std::optional<ScriptLine>& out) {
  // Lines ending in CR LF read the same as those ending in LF.
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  // Nothing after a NUL would be seen by the number parser: a script has no NUL.
  if (raw.find('\0') != std::string::npos) return ScriptError{n, "the line holds a NUL byte"};
  std::string lead = raw.substr(
      0, raw.find_first_not_of(" \t") == std::string::npos ? raw.size() : raw.find_first_not_of(" \t"));
  std::string body = raw.substr(lead.size());
  // "type" keeps the rest of its line as it stands, # included.
  if (body.rfind("type", 0) == 0 && (body.size() == 4 || body[4] == ' ' || body[4] == '\t')) {
    // Just one space or tab after the word is dropped: "type  a" types a space and then a.
    std::string rest = body.size() > 5 ? body.substr(5) : "";
    auto cp = Utf8ToCp865(rest);
    if (!cp) return ScriptError{n, "type: a character has no code page 865 code"};
    ScriptLine l{ScriptLine::Key};
    l.lineNumber = n;
    l.bytes = *cp;
    out = std::move(l);
    return std::nullopt;
  }
  // A # starts a comment wherever it stands, even within a file name.
  std::string line = body.substr(0, body.find('#'));
  // The words, split at spaces and tabs (most lines have two or three).
  std::vector<std::string> w;
  for (size_t at = 0;;) {
    at = line.find_first_not_of(" \t\v\f\r", at);
    if (at == std::string::npos) break;
    // With no blank after the last word find_first_of gives npos, which min turns into the end of
    // the line.
    const size_t end = std::min(line.find_first_of(" \t\v\f\r", at), line.size());
    w.emplace_back(line, at, end - at);
    at = end;
  }
  if (w.empty()) return std::nullopt;
  // Move only fills the field; each command below sets its own kind.
  ScriptLine l{ScriptLine::Move};
  l.lineNumber = n;
  const std::string& cmd = w[0];
  long long a = 0, b = 0;
  if (cmd == "move") {
    if (w.size() != 3 || !ParseInt(w[1], -32768, 32767, a) || !ParseInt(w[2], -32768, 32767, b)) {
      return ScriptError{n, "move takes two whole numbers: move X Y"};
    }
    l.kind = ScriptLine::Move;
    l.x = int(a);
    l.y = int(b);
  } else if (cmd == "press" || cmd == "release") {
    if (w.size() != 2 || ButtonOf(w[1]) < 0) {
      return ScriptError{n, cmd + " takes left, right or middle"};
    }
    l.kind = cmd == "press" ? ScriptLine::Press : ScriptLine::Release;
    l.button = ButtonOf(w[1]);
  } else if (cmd == "wait") {
    if (w.size() != 2 || !ParseInt(w[1], 0, 1000000000000LL, a)) {
      return ScriptError{n, "wait takes a number of polls, 0 or more"};
    }
    l.kind = ScriptLine::Wait;
    l.count = a;
  } else if (cmd == "key") {
    if (w.size() < 2) return ScriptError{n, "key takes one or more codes 0..255"};
    l.kind = ScriptLine::Key;
    for (size_t i = 1; i < w.size(); ++i) {
      if (!ParseInt(w[i], 0, 255, a)) {
        return ScriptError{n, "key: '" + w[i] + "' is not a code 0..255"};
      }
      // Codes above 127 may become negative chars; readers cast back to uint8_t to get the code.
      l.bytes.push_back(char(a));
    }
  } else if (cmd == "break") {
    if (w.size() != 1) return ScriptError{n, "break takes nothing"};
    l.kind = ScriptLine::Break;
  } else if (cmd == "close") {
    if (w.size() != 1) return ScriptError{n, "close takes nothing"};
    l.kind = ScriptLine::Close;
  } else if (cmd == "undo" || cmd == "redo") {
    if (w.size() != 1) return ScriptError{n, cmd + " takes nothing"};
    l.kind = cmd == "undo" ? ScriptLine::Undo : ScriptLine::Redo;
  } else if (cmd == "dump" || cmd == "shot" || cmd == "open") {
    // Taken from the line rather than from the words, so that blanks inside a name survive: "open
    // my pic.tgn  # x" gives "my pic.tgn".
    std::string rest = line.substr(line.find(cmd) + cmd.size());
    size_t s = rest.find_first_not_of(" \t");
    size_t e = rest.find_last_not_of(" \t");
    if (s == std::string::npos) return ScriptError{n, cmd + " takes a file name"};
    l.kind = cmd == "dump" ? ScriptLine::Dump : cmd == "shot" ? ScriptLine::Shot : ScriptLine::Open;
    l.path = rest.substr(s, e - s + 1);
  } else {
    return ScriptError{n, "unknown command '" + cmd + "'"};
  }
  out = std::move(l);
  return std::nullopt;
}

std::string ScriptLine::Text() const {
  static const char* const kButtons[3] = {"left", "right", "middle"};
  // A button outside 0..2 is written as left, which keeps the index within the table.
  const char* name = kButtons[button >= 0 && button < 3 ? button : 0];
  switch (kind) {
    case Move:
      return "move " + std::to_string(x) + " " + std::to_string(y);
    case Press:
      return std::string("press ") + name;
    case Release:
      return std::string("release ") + name;
    case Wait:
      return "wait " + std::to_string(count);
    // A "type" line comes back as codes, so blanks and # in it need no special care: "type A#"
    // becomes "key 65 35".
    case Key: {
      std::string t = "key";
      for (char c : bytes) t.append(" ").append(std::to_string(uint8_t(c)));
      return t;
    }
    case Break:
      return "break";
    case Dump:
      return "dump " + path;
    case Shot:
      return "shot " + path;
    case Undo:
      return "undo";
    case Redo:
      return "redo";
    case Open:
      return "open " + path;
    case Close:
      return "close";
  }
  return "";
}
