/*
 * Puts the emulated mouse driver behind plain functions and works out the size of the text screen
 * from the video BIOS. MeasureTextScreen must run before MouseInit, since MouseReset derives the
 * pointer's limits and its centre from the columns and rows found there. MouseInit resets the
 * driver, chooses the arrow and registers MouseExit, which resets once more when the program ends.
 * Presses selected by MouseSetHandler arrive through MouseEventHandler, which raises
 * MouseEventFlag for the program's loops, while position and buttons are polled from the driver.
 */
#include "mouse_module/mouse_module.h"

#include "platform/machine.h"
#include "state/program_variable.h"

PROGRAM_VARIABLE(volatile uint8_t, MouseEventFlag);
PROGRAM_VARIABLE(bool, MouseGraphicsMode);
PROGRAM_VARIABLE(uint8_t, ScreenColumns);
PROGRAM_VARIABLE(uint8_t, ScreenRows);

namespace {

// Looked up at each call and not kept, so the calls follow whichever Machine is current.
MouseDriver& Driver() { return Machine::Current().mouse; }

// Rows of the text screen by adapter code (0..8) and cell height class (8, 14, 16 lines).
constexpr uint8_t kRows[9][3] = {
    {25, 25, 25}, {255, 25, 255}, {25, 255, 255}, {43, 25, 255},  {43, 25, 255},
    {50, 28, 25}, {50, 28, 25},   {255, 255, 25}, {255, 255, 25},
};

// Gives a row of kRows, not the BIOS's own display code. It asks the newest service first and
// falls back to older ones: display combination, then EGA information, then the equipment word.
int AdapterCode() {
  Bios& bios = Machine::Current().bios;
  Registers r;
  r.ax = 0x1A00;
  r = bios.Int10(r);
  // AL comes back as 1Ah only from an adapter that knows the call. The codes are then renumbered:
  // the default adapter answers BL = 8, which gives 6.
  if (r.al() == 0x1A) {
    switch (r.bl()) {
      case 0:
        return 0;
      case 1:
        return 1;
      case 2:
        return 2;
      case 4:
        return 4;
      case 5:
        return 3;
      case 7:
        return 5;
      case 8:
        return 6;
      case 0x0A:
      case 0x0C:
        return 8;
      case 0x0B:
        return 7;
      default:
        return 2;
    }
  }
  Registers e;
  e.ax = 0x1200;
  e.bx = 0x0010;
  e = bios.Int10(e);
  // BX unchanged means no EGA answered, so bits 4-5 of the equipment word decide: 0x0020 gives 2,
  // 80-column colour, and so code 2.
  if (e.bx == 0x0010) {
    switch ((bios.Int11() >> 4) & 3) {
      case 1:
      case 2:
        return 2;
      case 3:
        return 1;
      default:
        return 0;
    }
  }
  e = Registers{};
  e.ax = 0x1200;
  e.bx = 0x0010;
  e = bios.Int10(e);
  // BH is 0 for an EGA in colour and 1 in monochrome.
  return e.bh() == 0 ? 4 : 3;
}

// Picks the column of kRows. Codes 3 to 6 can have fonts of several heights loaded, so the BIOS is
// asked for the lines of a character; a height other than 8 or 14 counts as 16.
int CellClass(int code) {
  switch (code) {
    case 2:
      return 0;
    case 1:
      return 1;
    case 7:
    case 8:
      return 2;
    case 3:
    case 4:
    case 5:
    case 6: {
      Registers r;
      r.ax = 0x1130;
      r = Machine::Current().bios.Int10(r);
      if (r.cl() == 8) return 0;
      if (r.cl() == 14) return 1;
      return 2;
    }
    default:
      return 0;
  }
}

}  // namespace

// Shapes: 16 screen-mask rows, then 16 cursor-mask rows.
const PointerShape ArrowShape = {0xFFFF, 0x8FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF, 0x807F,
                                 0x803F, 0x801F, 0x800F, 0x801F, 0x807F, 0x887F, 0xDC3F, 0xFC3F,
                                 0x0000, 0x0000, 0x2000, 0x3000, 0x3800, 0x3C00, 0x3E00, 0x3F00,
                                 0x3F80, 0x3FC0, 0x3FE0, 0x3E00, 0x3300, 0x2300, 0x0180, 0x0180};

const PointerShape HandShape = {0xE1FF, 0xE1FF, 0xE1FF, 0xE1FF, 0xE1FF, 0xE000, 0xE000, 0xE000,
                                0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
                                0x1E00, 0x1200, 0x1200, 0x1200, 0x1200, 0x13FF, 0x1249, 0x1249,
                                0xF249, 0x9001, 0x9001, 0x9001, 0x8001, 0x8001, 0x8001, 0xFFFF};

const PointerShape CrossShape = {0xFC3F, 0xFC3F, 0xFC3F, 0x0000, 0x0000, 0x0000, 0xFC3F, 0xFC3F,
                                 0xFC3F, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                 0x0000, 0x0180, 0x0180, 0x0180, 0x7FFE, 0x0180, 0x0180, 0x0180,
                                 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};

void MeasureTextScreen() {
  Registers r;
  r.ax = 0x0F00;
  r = Machine::Current().bios.Int10(r);
  ScreenColumns = r.ah();
  int code = AdapterCode();
  ScreenRows = kRows[code][CellClass(code)];
}

void MouseReset() {
  uint8_t& mode = Machine::Current().bios.DataByte(0x49);
  bool changed = false;
  // Mode 7 means monochrome text, which does not fit while graphics are on, so the driver is reset
  // with the byte reading 6 and the 7 is put back right after.
  if (MouseGraphicsMode && mode == 7) {
    mode = 6;
    changed = true;
  }
  Driver().Reset();
  if (changed) mode = 7;
  // A text cell counts as 8 x 8 units: 80 x 25 gives limits of 639 and 199, and a start at 320,
  // 100.
  MouseWindow(0, 0, uint16_t(8 * ScreenColumns - 1), uint16_t(8 * ScreenRows - 1));
  MouseEventFlag = 0;
  MouseMoveTo(uint16_t((8 * ScreenColumns) / 2), uint16_t((8 * ScreenRows) / 2));
}

void MouseInit() {
  MouseEventFlag = 0;
  MouseReset();
  MouseUseArrow();
  Machine::Current().runtime.AddExitProc(MouseExit);
}

void MouseExit() {
  // Cleared first, so that the reset leaves the BIOS mode byte as it is.
  MouseGraphicsMode = false;
  MouseReset();
}

void MouseShow() { Driver().ShowCursor(); }
void MouseHide() { Driver().HideCursor(); }

uint16_t MouseX() {
  uint16_t b, x, y;
  Driver().GetPositionAndButtons(b, x, y, Host::PollKind::MouseX);
  return x;
}

uint16_t MouseY() {
  uint16_t b, x, y;
  Driver().GetPositionAndButtons(b, x, y, Host::PollKind::MouseY);
  return y;
}

// True when none of the buttons in the mask is down: with mask 3, one held button is enough for
// false.
bool ButtonUp(uint8_t mask) {
  uint16_t b, x, y;
  Driver().GetPositionAndButtons(b, x, y, Host::PollKind::MouseButtons);
  return (mask & b) == 0;
}

void MouseMoveTo(uint16_t x, uint16_t y) { Driver().SetPosition(x, y); }

void MouseWindow(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Driver().SetHorizontalLimits(x1, x2);
  Driver().SetVerticalLimits(y1, y2);
}

void MouseSetShape(uint8_t hotX, uint8_t hotY, const PointerShape& shape) {
  Driver().SetGraphicsCursor(hotX, hotY, shape);
}

void MouseSetHandler(uint16_t mask) { Driver().SetEventHandler(mask, MouseEventHandler); }

void MouseEnterGraphics() { MouseGraphicsMode = true; }

// The flag holds no count, so two presses before a loop clears it are seen as one.
void MouseEventHandler(uint16_t, uint16_t, uint16_t, uint16_t) { MouseEventFlag = 1; }

void MouseUseArrow() { MouseSetShape(1, 1, ArrowShape); }
void MouseUseHand() { MouseSetShape(5, 0, HandShape); }
void MouseUseCross() { MouseSetShape(7, 4, CrossShape); }
