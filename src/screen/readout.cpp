#include "screen/readout.h"

#include <string>

#include "mouse_module/mouse_module.h"
#include "platform/graph.h"
#include "state/program_variable.h"

namespace {

// The numbers standing on the screen since the last blank; empty when the fields are black.
PROGRAM_VARIABLE(std::string, shownX);
PROGRAM_VARIABLE(std::string, shownY);

void Blank() {
  SetColor(0);
  OutTextXY(25, 2, "\xDB\xDB\xDB");
  OutTextXY(25, 15, "\xDB\xDB\xDB");
  shownX.clear();
  shownY.clear();
}

}  // namespace

void ResetReadout() {
  shownX.clear();
  shownY.clear();
}

void UpdateReadout() {
  SetColor(4);
  std::string x = std::to_string(MouseX());
  std::string y = std::to_string(MouseY());
  // Different digits are never drawn over old ones: the fields are blanked first.
  if (!shownX.empty() && (x != shownX || y != shownY)) {
    Blank();
    SetColor(4);
  }
  OutTextXY(25, 2, x);
  OutTextXY(25, 15, y);
  shownX = x;
  shownY = y;
  if (std::to_string(MouseX()) != x || std::to_string(MouseY()) != y) Blank();
}
