/*
 * Prints the Canvas as a stream of decimal colour numbers, read row by row from the screen into a
 * buffer that goes to the printer in blocks. The pointer is hidden before the first pixel is read
 * and comes back after the menu; a write error ends the loop and is reported before either
 * returns.
 */
#include "files/printer.h"

#include <string>

#include "files/picture_file.h"
#include "files/picture_format.h"
#include "mouse_module/mouse_module.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "screen/geometry.h"
#include "screen/menu_line.h"

void OpenPrinter() { Machine::Current().dos.OpenPrinter(); }

void PrintPicture() {
  DosFiles& dos = Machine::Current().dos;
  MouseHide();
  ShowMenuLine(mlBlank);
  SetColor(4);
  OutTextXY(0, kMenuRowY, "Vent...");
  std::string out;
  out.reserve(64 * 1024);
  int err = 0;
  for (uint16_t y = kCanvasTop; !err && y <= kCanvasBottom; ++y) {
    // Each pixel's colour number in decimal, without separators.
    uint8_t colors[kPictureWidth];
    GetPixelRow(int16_t(kCanvasLeft), int16_t(y), colors, kPictureWidth);
    size_t at = out.size();
    out.resize(at + 2 * kPictureWidth);
    for (uint8_t c : colors) {
      // Colour 12 goes out as '1' then '2', colour 7 as '7' alone.
      if (c >= 10) {
        out[at++] = '1';
        c = uint8_t(c - 10);
      }
      out[at++] = char('0' + c);
    }
    out.resize(at);
    ProgressMarks(y, kPictureWidth);
    // Whole rows go to the port in large writes; a failing one stops the print there.
    if (out.size() >= 60 * 1024 || y == kCanvasBottom) {
      // Below 60 KB before a row adds at most 1,252 characters, the buffer stays within its
      // reserved 64 KB.
      err = dos.PrinterWrite(out.data(), out.size());
      out.clear();
    }
  }
  if (err) ReportFileError("Print", err);
  ShowMenuLine(mlBlank);
  ShowMenuLine(mlFiles);
  MouseShow();
}
