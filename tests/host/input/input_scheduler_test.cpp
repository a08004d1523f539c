// When window input reaches the program: timed event sequences, the poll at which each event
// is delivered, with a clock that moves only as the table says.
#include "host/input/input_scheduler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace std::chrono_literals;
using E = InputEvent;

// Runs an InputScheduler through a table of timed input, on a clock that moves only when the test
// adds to it, and checks at which poll each event comes out. For each case the loop pushes the
// events due before a poll, polls with the next kind of read, turns what came back into text
// through Name, and then moves the clock. The text is compared whole, so a missing, extra or
// misplaced delivery fails the case. A second test checks how long WaitBound lets a caller sleep.
std::string Name(const InputEvent& e) {
  switch (e.kind) {
    case E::Kind::Move:
      return "move " + std::to_string(e.x) + " " + std::to_string(e.y);
    case E::Kind::Press:
      return "press " + std::to_string(e.button);
    case E::Kind::Release:
      return "release " + std::to_string(e.button);
    case E::Kind::Keys: {
      std::string s = "key";
      // std::to_string takes the uint8_t as an int, so a code prints as its number: codes 0 and 59
      // give "key 0 59".
      for (uint8_t c : e.codes) s.append(" ").append(std::to_string(c));
      return s;
    }
    case E::Kind::Break:
      return "break";
    case E::Kind::Quit:
      return "quit";
    case E::Kind::Undo:
      return "undo";
    case E::Kind::Redo:
      return "redo";
  }
  // Reached only by a kind that has no case above.
  return "?";
}

struct Case {
  const char* name;
  // Added after each poll, so poll n happens (n - 1) * msPerPoll after the start.
  int msPerPoll;                            // how far the clock moves between polls
  // Polls count from 1. Events under one key keep the order in which they are listed, which an
  // instant click relies on: its press and release share a key.
  std::multimap<int, InputEvent> arrivals;  // before which poll each event arrives
  // An event still held after the last poll leaves no line, so this must reach the last delivery
  // expected.
  int polls;
  std::string expected;  // "poll: event" for each delivery, in order
  // What the polls read, over and over: x, y, b(uttons), k(eyboard); empty for any.
  std::string reads = "";
};

// Stands before kCases because that table copies it, and the globals of one file are initialised
// in order of definition.
const E kAt100 = E::MoveTo(100, 100);

// At 1 ms a poll, an instant click is pressed at 20 and released at 70, 50 ms later. At 100 ms a
// poll those 50 ms are over by poll 21, yet the release comes at 22: two polls must pass as well.
// In the pass "xyxyxybb" poll 16 has index 15 % 8 = 7, the second b, so a press arriving there
// waits for poll 17, an x; poll 15 is the first b and delivers it.
const Case kCases[] = {
    {"a move goes at the next poll", 1, {{1, kAt100}}, 3, "1: move 100 100\n"},
    {"a press where the pointer is waits until the move is read",
     1,
     {{1, kAt100}, {1, E::Button(true, 0, 100, 100)}},
     12,
     "1: move 100 100\n9: press 0\n"},
    {"a press away from the pointer brings its move first",
     1,
     {{1, E::Button(true, 0, 50, 60)}},
     12,
     "1: move 50 60\n9: press 0\n"},
    {"an instant click lasts the shortest click, in time",
     1,
     {{1, kAt100}, {20, E::Button(true, 0, 100, 100)}, {20, E::Button(false, 0, 100, 100)}},
     80,
     "1: move 100 100\n20: press 0\n70: release 0\n"},
    {"and in polls, when polls are slow",
     100,
     {{1, kAt100}, {20, E::Button(true, 0, 100, 100)}, {20, E::Button(false, 0, 100, 100)}},
     30,
     "1: move 100 100\n20: press 0\n22: release 0\n"},
    {"a hand's click goes as it came",
     10,
     {{1, kAt100}, {20, E::Button(true, 0, 100, 100)}, {30, E::Button(false, 0, 100, 100)}},
     40,
     "1: move 100 100\n20: press 0\n30: release 0\n"},
    {"the second of two instant clicks waits for the gap",
     1,
     {{1, kAt100},
      {20, E::Button(true, 0, 100, 100)},
      {20, E::Button(false, 0, 100, 100)},
      {20, E::Button(true, 0, 100, 100)},
      {20, E::Button(false, 0, 100, 100)}},
     200,
     "1: move 100 100\n20: press 0\n70: release 0\n120: press 0\n170: release 0\n"},
    {"what comes behind a held event keeps its place",
     1,
     {{1, kAt100},
      {20, E::Button(true, 0, 100, 100)},
      {20, E::Button(false, 0, 100, 100)},
      {21, E::Key({13})},
      {22, E::MoveTo(5, 5)}},
     80,
     "1: move 100 100\n20: press 0\n70: release 0\n70: key 13\n70: move 5 5\n"},
    {"buttons are each their own",
     1,
     {{1, kAt100}, {20, E::Button(true, 0, 100, 100)}, {20, E::Button(true, 1, 100, 100)}},
     30,
     "1: move 100 100\n20: press 0\n20: press 1\n"},
    {"a release of a button that is up changes nothing and goes at once",
     1,
     {{1, kAt100}, {20, E::Button(false, 2, 100, 100)}},
     30,
     "1: move 100 100\n20: release 2\n"},
    {"a move that comes between the reads of x and y waits for the y",
     1,
     {{2, kAt100}},
     6,
     "3: move 100 100\n",
     "xyb"},
    {"one that comes before an x goes at once", 1, {{4, kAt100}}, 6, "4: move 100 100\n", "xyb"},
    {"and a key behind the waiting move waits with it",
     1,
     {{5, kAt100}, {5, E::Key({13})}},
     8,
     "6: move 100 100\n6: key 13\n",
     "xyb"},
    {"a y read alone takes a move", 1, {{2, kAt100}}, 4, "2: move 100 100\n", "by"},
    // A line of values reads the buttons to store a value and at once again to close.
    {"a press that comes between two reads of the buttons waits for the pass after them",
     20,
     {{1, kAt100}, {16, E::Button(true, 0, 100, 100)}},
     20,
     "1: move 100 100\n17: press 0\n",
     "xyxyxybb"},
    {"so does a release",
     20,
     {{1, kAt100}, {3, E::Button(true, 0, 100, 100)}, {24, E::Button(false, 0, 100, 100)}},
     30,
     "1: move 100 100\n9: press 0\n25: release 0\n",
     "xyxyxybb"},
    {"a press that comes at the first of them goes",
     20,
     {{1, kAt100}, {15, E::Button(true, 0, 100, 100)}},
     20,
     "1: move 100 100\n15: press 0\n",
     "xyxyxybb"},
    {"a move may come between them", 1, {{16, kAt100}}, 18, "16: move 100 100\n", "xyxyxybb"},
    {"a key, an extended key, a break and a close go at the next poll",
     1,
     {{3, E::Key({65})}, {3, E::Key({0, 59})}, {4, E::Of(E::Kind::Break)}, {5, E::Of(E::Kind::Quit)}},
     6,
     "3: key 65\n3: key 0 59\n4: break\n5: quit\n"},
};

TEST(InputScheduler, EachEventReachesTheProgramAtItsPoll) {
  for (const Case& c : kCases) {
    auto now = InputScheduler::Clock::time_point{} + 1h;
    // The clock captures now by reference, so each step the loop adds to now is what the scheduler
    // reads next.
    InputScheduler input([&] { return now; });
    std::string got;
    for (int poll = 1; poll <= c.polls; ++poll) {
      auto [from, to] = c.arrivals.equal_range(poll);
      for (auto it = from; it != to; ++it) input.Push(it->second);
      Host::PollKind kind = Host::PollKind::Mouse;
      if (!c.reads.empty()) {
        // Poll 1 takes the first letter, hence the minus one, and the remainder starts the pass
        // again: with "xyb", poll 4 is an x once more.
        switch (c.reads[size_t(poll - 1) % c.reads.size()]) {
          case 'x':
            kind = Host::PollKind::MouseX;
            break;
          case 'y':
            kind = Host::PollKind::MouseY;
            break;
          case 'b':
            kind = Host::PollKind::MouseButtons;
            break;
          default:
            kind = Host::PollKind::Keyboard;
        }
      }
      for (const InputEvent& e : input.Poll(kind)) got += std::to_string(poll) + ": " + Name(e) + "\n";
      now += std::chrono::milliseconds(c.msPerPoll);
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// The host sleeps on its event queue between polls; never past the moment a held event is due.
TEST(InputScheduler, WaitBoundSaysWhenAHeldEventFallsDue) {
  auto now = InputScheduler::Clock::time_point{} + 1h;
  InputScheduler input([&] { return now; });
  // No value means that nothing is held; zero, below, means that an event can go at once.
  EXPECT_FALSE(input.WaitBound().has_value());
  input.Push(kAt100);
  EXPECT_EQ(input.WaitBound(), InputScheduler::Clock::duration::zero());
  input.Poll();
  input.Push(E::Button(true, 0, 100, 100));
  input.Push(E::Button(false, 0, 100, 100));
  // The clock stands still through these polls, so the release stays held however many of them
  // pass.
  for (int i = 0; i < 10; ++i) input.Poll();  // the move settles; the press goes
  ASSERT_FALSE(input.Empty());
  now += 20ms;
  // The release is due 50 ms after the press, and 20 of them are gone.
  EXPECT_EQ(input.WaitBound(), InputScheduler::Clock::duration(30ms));
  now += 40ms;
  // Now 60 ms have passed since the press; the bound stops at zero and does not go negative.
  EXPECT_EQ(input.WaitBound(), InputScheduler::Clock::duration::zero());
  input.Poll();
  EXPECT_TRUE(input.Empty());
}

}  // namespace
