// An input event handed to the machine: the one translation of what a window or a page
// received into the emulated PC's calls. What it did comes back as the event-script line
// that does the same, for a recording or a journal to keep.
#pragma once

#include <optional>

#include "host/input/input_scheduler.h"
#include "host/scripts/script.h"
#include "host/undo/host_action.h"

class Machine;

// Quit is not handed on here: the host ends the run its own way. Undo and redo go to
// `actions`, which carries them out at a quiet poll and writes them then. Nothing comes back
// for an event that changed nothing (a move to where the pointer is, a key into a full
// type-ahead buffer).
std::optional<ScriptLine> DeliverInput(Machine& m, HostActions& actions, const InputEvent& e);
