#include "platform/bios.h"

Registers Bios::Int10(Registers r) const {
  switch (r.ah()) {
    case 0x0F:  // get current video mode: AH columns, AL mode, BH page
      r.ax = uint16_t(adapter.columns << 8 | const_cast<Bios*>(this)->DataByte(0x49));
      r.bx = uint16_t(r.bx & 0x00FF);
      break;
    case 0x1A:  // read display combination
      if (r.al() == 0x00 && adapter.hasDisplayCombination) {
        r.ax = uint16_t((r.ax & 0xFF00) | 0x1A);
        r.bx = adapter.displayCode;
      }
      break;
    case 0x12:  // alternate select: EGA information
      if (r.bl() == 0x10 && adapter.hasEga) r.bx = uint16_t(adapter.egaMono << 8 | 0x03);
      break;
    case 0x11:  // character generator: font information
      if (r.al() == 0x30) {
        r.cx = adapter.bytesPerChar;
        r.dx = 24;
      }
      break;
    default:
      break;
  }
  return r;
}

uint8_t& Bios::DataByte(uint16_t offset) { return dataArea_[offset & 0xFF]; }
