// malerik-convert: picture files to PNG and back.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "files/picture_format.h"
#include "host/pictures/picture_files.h"
#include "host/pictures/png_image.h"
#include "host/start/command_line.h"
#include "host/user_files/new_file.h"

namespace {

const char kUsage[] =
    "Usage: malerik-convert INPUT OUTPUT\n"
    "Converts a Malerik picture (.tgn) to a 626 x 421 PNG, or a PNG to a picture.\n"
    "A PNG of any size gives its top-left 626 x 421 pixels (black where it is smaller), a\n"
    "640 x 480 screenshot its Canvas; each pixel becomes the nearest of the 16 colours.\n"
    "The file names' endings (.tgn, .png) say which way; '-' is standard input or output,\n"
    "and its format is told by the other name or, for input, by the data itself.\n"
    "An OUTPUT that is read-only or a directory is refused, never replaced.\n"
    "\n"
    "  -h, --help      this text\n"
    "  -V, --version   the version\n"
    "  --              what follows are file names, even when they start with -\n"
    "\n"
    "Exit status: 0 when converted, 1 when not (with a message), 2 for a usage error.\n";

bool EndsWith(std::string s, const std::string& tail) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int Fail(const std::string& message) {
  std::cerr << "malerik-convert: " << message << "\n";
  return 1;
}

int Usage(const std::string& message) {
  std::cerr << "malerik-convert: " << message << "\nTry 'malerik-convert --help'.\n";
  return 2;
}

int Main(int argc, char** argv) {
  bool help = false, version = false;
  std::string in, out;
  CLI::App app{"", "malerik-convert"};
  app.set_help_flag();
  Flag(app, "-h,--help", help);
  Flag(app, "-V,--version", version);
  app.add_option("INPUT", in);
  app.add_option("OUTPUT", out);
  if (int code = Parse(app, argc, argv)) return code;
  if (help) return Answer(app, kUsage);
  if (version) return Answer(app, "malerik-convert " MALERIK_VERSION "\n");
  if (in.empty() || out.empty()) return Usage("give an INPUT and an OUTPUT file");
  const bool toPng = out != "-" ? EndsWith(out, ".png") : EndsWith(in, ".tgn");
  const bool toTgn = out != "-" ? EndsWith(out, ".tgn") : EndsWith(in, ".png");
  if (!toPng && !toTgn) return Usage("the OUTPUT's name says the format: .tgn or .png");
  if (in == out && in != "-") return Usage("the INPUT and the OUTPUT are the same file");
  if (toPng && in != "-" && !EndsWith(in, ".tgn")) return Usage("a PNG is made from a .tgn picture");

  std::vector<uint8_t> canvas;
  std::string error;
  if (toPng) {
    // A .tgn only: the PNG's own bytes would otherwise pass for a picture.
    std::vector<uint8_t> bytes;
    if (!ReadLimited(in, kPictureBytes, bytes, error)) return Fail(error);
    if (bytes.size() % 2 != 0) return Fail(in + " is damaged: a picture file has an even length");
    canvas = DecodePicture(bytes);
    std::vector<uint8_t> png;
    if (!EncodePalettePng(canvas.data(), kPictureWidth, kPictureHeight, png, error)) return Fail(error);
    if (!WriteReplacing(out, png, error)) return Fail(error);
    return 0;
  }
  if (!ReadPngCanvas(in, canvas, error)) return Fail(error);
  if (!WriteReplacing(out, EncodePicture(canvas), error)) return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "malerik-convert: " << e.what() << "\n";
    return 1;
  }
}
