// A long seeded session of random moves, presses and keys over every menu and tool, made as
// the run goes: it looks at the program (which menu runs) so that it reaches "(Slut)" only
// at its end. The tests run it; the benchmarks time its script.
#pragma once

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "host/scripts/script.h"
#include "host/undo/picture_history.h"
#include "screen/menu_line.h"

namespace random_session {

inline long ResidentKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// "(Slut)" on the main line, and "(Menu)" at the same place on every other line.
inline bool InQuitCorner(int x, int y) { return x < 56 && y >= 466; }

// Whether a press in the corner now would be "(Slut)": no menu runs but the main line. The
// row itself cannot tell: a flood fill may have painted over it.
inline bool QuitActive() { return ActiveMenuLine() == mlMain; }

class RandomSession {
 public:
  RandomSession(uint32_t seed, long events, std::filesystem::path dir)
      : rng_(seed), events_(events), dir_(std::move(dir)) {
    // MALERIK_RANDOM_SCRIPT=FILE keeps the whole session as a script, to replay it.
    if (const char* keep = std::getenv("MALERIK_RANDOM_SCRIPT")) {
      copy_ = std::make_unique<std::ofstream>(keep);
    }
  }

  std::optional<ScriptLine> Next() {
    if (queue_.empty()) {
      if (made_ < events_) {
        Make();
      } else if (!ending_) {
        kbAtEnd_ = KbAsideHistory();
        End();
      }
    }
    if (queue_.empty()) return std::nullopt;
    ScriptLine l = queue_.front();
    queue_.pop_front();
    if (copy_) *copy_ << Text(l) << "\n";
    recent_.push_back(Text(l));
    if (recent_.size() > 80) recent_.pop_front();
    return l;
  }

  // The last lines given, as script text, to replay a failure.
  std::string Recent() const {
    std::string out;
    for (const auto& t : recent_) out += t + "\n";
    return out;
  }

  long long RandomPolls() const { return randomPolls_; }
  bool ReachedEnd() const { return ending_; }
  long Made() const { return made_; }
  // Resident memory, the undo history aside (it grows to its budget by design), after a
  // tenth of the random events and after all of them.
  long KbAtTenth() const { return kbAtTenth_; }
  long KbAtEnd() const { return kbAtEnd_; }
  // The host's, for as long as the run lasts.
  void Watch(const PictureHistory& net) { net_ = &net; }

 private:
  static std::string Text(const ScriptLine& l) { return l.Text(); }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  void Push(ScriptLine::Kind kind, int a = 0, int b = 0, long long count = 0, std::string bytes = {}) {
    ScriptLine l{kind};
    l.x = a;
    l.y = b;
    l.button = a;
    l.count = count;
    l.bytes = std::move(bytes);
    queue_.push_back(std::move(l));
  }
  // The program reads x and y in polls of their own: a press that came with the move could
  // meet the x of the place before, which may be "(Slut)". A hand needs a moment anyway.
  void Move(int x, int y) {
    x_ = x;
    y_ = y;
    Push(ScriptLine::Move, x, y);
    Wait(Pick(8, 20));
  }
  void Wait(long long n) {
    if (!ending_) randomPolls_ += n;
    Push(ScriptLine::Wait, 0, 0, n);
  }

  long KbAsideHistory() const { return ResidentKb() - (net_ ? long(net_->Steps().Bytes() / 1024) : 0); }

  void Make() {
    ++made_;
    if (made_ == events_ / 10) kbAtTenth_ = KbAsideHistory();
    // Saved pictures pile up otherwise: the typed names are random.
    if (made_ % 50000 == 0) {
      for (auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    }
    int roll = Pick(0, 99);
    if (roll < 30) {
      // The Canvas, the menu row (a third of those on "(Menu)", so that every line is left
      // again soon), or anywhere, the screen's edges and beyond included.
      int where = Pick(0, 99);
      int x = where < 50   ? Pick(7, 632)
              : where < 62 ? Pick(0, 47)
              : where < 85 ? Pick(0, 639)
                           : Pick(-20, 660);
      int y = where < 50 ? Pick(37, 457) : where < 85 ? Pick(471, 478) : Pick(-20, 500);
      // A held button never reaches "(Slut)": only a press of one poll goes there. The program
      // reads x and y in polls of their own, so a loop may see the old x with the new y.
      if (down_ && (InQuitCorner(x, y) || InQuitCorner(x_, y) || InQuitCorner(x, y_))) y = Pick(37, 457);
      Move(x, y);
    } else if (roll < 45) {
      if (InQuitCorner(x_, y_) && QuitActive()) {
        Wait(1);  // kept for the end
      } else if (InQuitCorner(x_, y_)) {
        // Held for one or two polls: seen by the line shown, gone before the line it leaves
        // to reads the button.
        Push(ScriptLine::Press, 0);
        Wait(Pick(1, 2));
        Push(ScriptLine::Release, 0);
      } else {
        // A hand lets the press be read before it moves on: a move in the same poll would be
        // read as y after it with x before it, which may land on "(Slut)".
        Push(ScriptLine::Press, 0);
        down_ = true;
        Wait(Pick(8, 20));
      }
    } else if (roll < 60) {
      Push(ScriptLine::Release, 0);
      down_ = false;
    } else if (roll < 62) {
      int b = Pick(1, 2);
      Push(ScriptLine::Press, b);
      Wait(Pick(1, 20));
      Push(ScriptLine::Release, b);
    } else if (roll < 72) {
      static const char* const keys[] = {"a",  "b",  "7",    "$",  "F",    " ",   "\r",
                                         "\r", "\b", "\x1B", "\t", "\x91", "\x9B"};
      std::string k = Pick(0, 19) == 0   ? std::string(1, char(Pick(0, 255)))
                      : Pick(0, 19) == 0 ? std::string("\0\x48", 2)
                                         : keys[Pick(0, 12)];
      Push(ScriptLine::Key, 0, 0, 0, k);
    } else {
      Wait(Pick(1, 40));
    }
  }

  // Enter for any prompt, then "(Menu)" held leaves every menu and "(Slut)" ends.
  void End() {
    ending_ = true;
    Push(ScriptLine::Release, 0);
    for (int round = 0; round < 10; ++round) {
      Push(ScriptLine::Key, 0, 0, 0, "\r\r\r");
      Wait(50);
      Move(20, 473);
      Wait(5);
      Push(ScriptLine::Press, 0);
      Wait(400);
      Push(ScriptLine::Release, 0);
      Wait(50);
    }
  }

  std::mt19937 rng_;
  long events_;
  std::filesystem::path dir_;
  long made_ = 0;
  bool ending_ = false;
  bool down_ = false;
  int x_ = 0, y_ = 0;
  long long randomPolls_ = 0;
  long kbAtTenth_ = 0;
  long kbAtEnd_ = 0;
  const PictureHistory* net_ = nullptr;
  std::deque<ScriptLine> queue_;
  std::deque<std::string> recent_;
  std::unique_ptr<std::ofstream> copy_;
};

}  // namespace random_session

using random_session::RandomSession;
