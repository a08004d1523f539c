// The emulated PC: graphics library, keyboard, mouse driver, BIOS values, DOS files and
// devices, run-time. One exists while the program runs; tests make fresh ones.
#pragma once

#include "platform/bios.h"
#include "platform/dos_files.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/runtime.h"

class Host;

class Machine {
 public:
  explicit Machine(Host& host);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  Runtime runtime;
  Bios bios;
  DosFiles dos;
  Keyboard keyboard;
  MouseDriver mouse;
  Graphics graphics;

  // The machine the program runs on.
  static Machine& Current();

 private:
  static Machine* current_;
};
