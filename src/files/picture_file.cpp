#include "files/picture_file.h"

#include <algorithm>
#include <vector>

#include "files/files_menu.h"
#include "files/picture_format.h"
#include "mouse_module/mouse_module.h"
#include "platform/codepage.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "screen/frame.h"
#include "screen/geometry.h"
#include "screen/menu_line.h"

namespace {

constexpr size_t kRowBytes = size_t(kPictureWidth) * 2;
// Rows handed to the system in one write: the whole picture.
constexpr int kRowsPerWrite = kPictureHeight;

void ShowWait() {
  ShowMenuLine(mlBlank);
  SetColor(4);
  OutTextXY(0, kMenuRowY, "Vent...");
}

void BackToLoadSave() {
  ShowMenuLine(mlBlank);
  ShowMenuLine(mlLoadSave);
  MouseShow();
}

}  // namespace

std::string FileErrorText(int e) {
  switch (e) {
    case kFileNotFound:
      return "filen findes ikke";
    case kPathNotFound:
      return "mappen findes ikke";
    case kTooManyOpenFiles:
      return "for mange \x86"
             "bne filer";
    case kAccessDenied:
      return "adgang n\x91gtet";
    case kDiskReadError:
      return "filen har ulige l\x91ngde";
    case kDiskWriteError:
      return "disken er fuld";
    case kWriteProtected:
      return "disken er skrivebeskyttet";
    case kDriveNotReady:
      return "drevet er ikke klar";
    case kPrinterOutOfPaper:
      return "printeren mangler papir";
    case kDeviceWriteFault:
      return "skrivefejl";
    case kDeviceReadFault:
      return "l\x91sefejl";
    default:
      return "fejl";
  }
}

void ReportFileError(const std::string& operation, int dosError) {
  ShowMenuLine(mlBlank);
  SetColor(4);
  std::string text =
      operation + ": " + FileErrorText(dosError) + " (fejl " + std::to_string(dosError) + "). Tryk en tast.";
  OutTextXY(0, kMenuRowY, text);
  // The message stays until a key or a new press. The press that started the operation (one
  // held on "(Print)", say) does not count, however long it is held: it is waited out first.
  // The new press is waited out too, so that it does not act on the line drawn next.
  while (!ButtonUp(7)) {
  }
  for (;;) {
    if (KeyPressed()) {
      ReadKey();
      break;
    }
    if (!ButtonUp(7)) {
      while (!ButtonUp(7)) {
      }
      break;
    }
  }
  MouseEventFlag = 0;
}

void ProgressMark(uint16_t row) {
  SetColor(1);
  Line(0, int16_t(row), 1, int16_t(row));
}

// The marks of `count` pixels of a row. Drawing a mark a third time gives what the first did
// in either write mode, so at most two are drawn, with the parity of count.
void ProgressMarks(uint16_t row, unsigned count) {
  for (unsigned i = 0; i < count && i < 2 - count % 2; ++i) ProgressMark(row);
}

void ClearProgressMarks() {
  SetColor(15);
  for (int16_t y = kCanvasTop; y <= int16_t(kCanvasBottom); ++y) Line(0, y, 1, y);
}

void SavePicture() {
  DosFiles& dos = Machine::Current().dos;
  MouseHide();
  std::string name;
  ReadFileName(name);
  ShowWait();
  int handle = -1;
  int err = dos.CreateReplacement(name + ".tgn", handle);
  std::vector<uint8_t> buffer;
  buffer.reserve(kRowBytes * kRowsPerWrite);
  for (uint16_t y = kCanvasTop; !err && y <= kCanvasBottom; ++y) {
    uint8_t colors[kPictureWidth];
    GetPixelRow(int16_t(kCanvasLeft), int16_t(y), colors, kPictureWidth);
    size_t at = buffer.size();
    buffer.resize(at + kRowBytes);
    EncodePictureWords(colors, kPictureWidth, buffer.data() + at);
    ProgressMarks(y, kPictureWidth);
    if (buffer.size() >= kRowBytes * kRowsPerWrite || y == kCanvasBottom) {
      size_t put = 0;
      err = dos.Write(handle, buffer.data(), buffer.size(), put);
      if (!err && put < buffer.size()) err = kDiskWriteError;
      buffer.clear();
    }
  }
  if (handle >= 0) {
    if (err) {
      dos.AbortReplacement(handle);
    } else {
      err = dos.CommitReplacement(handle);
    }
  }
  ClearProgressMarks();
  if (err) ReportFileError("Gem " + name + ".tgn", err);
  BackToLoadSave();
}

void LoadPicture() {
  DosFiles& dos = Machine::Current().dos;
  MouseHide();
  std::string name;
  ReadFileName(name);
  ShowWait();
  // The file is opened before the Canvas is cleared: a file that cannot be read leaves the
  // picture as it was.
  int handle = -1;
  int err = dos.OpenRead(name + ".tgn", handle);
  uint64_t size = 0;
  if (!err) err = dos.FileSize(handle, size);
  if (!err) {
    ClearCanvas();
    uint16_t x = kCanvasLeft;
    uint16_t y = kCanvasTop;
    const uint16_t lastRow = uint16_t(GetMaxY());
    // Words below the screen's last row would be drawn nowhere: reading stops there, and
    // what is drawn comes in one read.
    uint64_t left = std::min<uint64_t>(size - size % 2, uint64_t(lastRow - kCanvasTop + 1) * kRowBytes);
    std::vector<uint8_t> chunk(static_cast<size_t>(left));
    while (!err && left > 0 && y <= lastRow) {
      size_t want = size_t(std::min<uint64_t>(left, chunk.size()));
      size_t got = 0;
      err = dos.Read(handle, chunk.data(), want, got);
      // A file that gives less than its size said: a read fault, not an odd length.
      if (!err && got < want) err = kDeviceReadFault;
      // Each word is one pixel, a row at a time.
      size_t i = 0;
      while (!err && i + 1 < got && y <= lastRow) {
        size_t n = std::min<size_t>((got - i) / 2, size_t(kCanvasRight - x + 1));
        uint8_t colors[kPictureWidth];
        DecodePictureWords(chunk.data() + i, n, colors);
        PutPixelRow(int16_t(x), int16_t(y), colors, n);
        ProgressMarks(y, unsigned(n));
        i += 2 * n;
        x = uint16_t(x + n);
        if (x > kCanvasRight) {
          x = kCanvasLeft;
          ++y;
        }
      }
      left -= want;
    }
    if (!err && size % 2 == 1) err = kDiskReadError;
  }
  if (handle >= 0) {
    int closeErr = dos.Close(handle);
    if (!err) err = closeErr;
  }
  ClearProgressMarks();
  if (err) ReportFileError("Hent " + name + ".tgn", err);
  BackToLoadSave();
}
