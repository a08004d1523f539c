/*
 * Turns a request into its script line; UndoTap gets an empty one.
 */
#include "host/undo/host_action.h"

std::string HostAction::ScriptLine(const std::string& path) const {
  switch (kind) {
    case Kind::Undo:
      return "undo";
    case Kind::Redo:
      return "redo";
    case Kind::Open:
      return "open " + path;
  }
  return "";
}
