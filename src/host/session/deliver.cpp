/*
 * Turns one input event into a call on the machine's mouse or keyboard, or into a request for the
 * host, and builds the script line that would repeat it. Callers get no line when there is nothing
 * to record at this point.
 */
#include "host/session/deliver.h"

#include "platform/machine.h"

std::optional<ScriptLine> DeliverInput(Machine& m, HostActions& actions, const InputEvent& e) {
  ScriptLine line{ScriptLine::Move};
  switch (e.kind) {
    case InputEvent::Kind::Quit:
      return std::nullopt;
    case InputEvent::Kind::Move: {
      // The position is compared before and after, and the line holds what the mouse then reports,
      // not the coordinates the event asked for.
      const int ox = m.mouse.X(), oy = m.mouse.Y();
      m.mouse.HostMove(e.x, e.y);
      if (m.mouse.X() == ox && m.mouse.Y() == oy) return std::nullopt;
      line.x = m.mouse.X();
      line.y = m.mouse.Y();
      return line;
    }
    case InputEvent::Kind::Press:
    case InputEvent::Kind::Release: {
      const bool down = e.kind == InputEvent::Kind::Press;
      m.mouse.HostButton(e.button, down);
      line.kind = down ? ScriptLine::Press : ScriptLine::Release;
      line.button = e.button;
      return line;
    }
    case InputEvent::Kind::Keys:
      if (!m.keyboard.TypeKey(e.codes)) return std::nullopt;  // a full buffer takes nothing, as the PC's
      line.kind = ScriptLine::Key;
      line.bytes.assign(e.codes.begin(), e.codes.end());
      return line;
    case InputEvent::Kind::Break:
      m.keyboard.Break();
      line.kind = ScriptLine::Break;
      return line;
    case InputEvent::Kind::Undo:
    case InputEvent::Kind::Redo:
      actions.Request(
          {e.kind == InputEvent::Kind::Undo ? HostAction::Kind::Undo : HostAction::Kind::Redo, {}, {}});
      return std::nullopt;
  }
  return std::nullopt;
}
