// BIOS values: the video BIOS (interrupt 10h), the equipment service (interrupt 11h) and the
// BIOS data area. By default they answer as a VGA colour adapter in 80 x 25 text mode; tests
// set other answers.
#pragma once

#include <cstdint>

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint8_t ah() const { return uint8_t(ax >> 8); }
  uint8_t al() const { return uint8_t(ax); }
  uint8_t bh() const { return uint8_t(bx >> 8); }
  uint8_t bl() const { return uint8_t(bx); }
  uint8_t cl() const { return uint8_t(cx); }
};

class Bios {
 public:
  // The emulated adapter's answers.
  struct Adapter {
    uint8_t columns = 80;               // int 10h 0Fh, AH
    bool hasDisplayCombination = true;  // int 10h 1A00h answers AL = 1Ah
    uint8_t displayCode = 8;            // BL of 1A00h: 8 = VGA colour
    bool hasEga = true;                 // int 10h 12h/BL=10h changes BX
    uint8_t egaMono = 0;                // BH of the EGA information call
    uint8_t bytesPerChar = 16;          // CL of int 10h 1130h
    uint16_t equipment = 0x0020;        // int 11h: bits 4-5 = 2, 80 x 25 colour
  };

  Adapter adapter;

  // Interrupt 10h, the functions the program asks: 0Fh, 1A00h, 12h with BL 10h, 1130h.
  Registers Int10(Registers r) const;
  // Interrupt 11h, the equipment word.
  uint16_t Int11() const { return adapter.equipment; }

  // BIOS data area, segment 0040h: the current video mode at offset 49h.
  uint8_t& DataByte(uint16_t offset);

 private:
  uint8_t dataArea_[256] = {};
  friend class Machine;
};
