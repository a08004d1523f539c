// Where the tests, benchmarks and fuzzers press on the menu row: a point inside each item of
// each line, in the tests' own numbers, so that the program's hit table is checked against
// them rather than taken from it. Namespaces are the lines, as the menus show them.
#pragma once

namespace at {

constexpr int kMenu = 20;  // "(Menu)" on every line that has one

namespace main_line {
constexpr int kSlut = 20, kPixel = 90, kStreg = 160, kRektangel = 230, kCirkel = 340, kTekst = 420,
              kSaetLF = 490, kExtra = 560, kNy = 624;
// "(Tekst)" at its left end, clear of the text line's "(Tekst)" below it, which a press held
// a little long would also choose.
constexpr int kTekstLeftEnd = 402;
}  // namespace main_line
namespace color_target {
constexpr int kForgrund = 100, kBaggrund = 200;
}
// The palette's swatches, colour 0 to 15.
constexpr int Swatch(int color) { return 165 + 30 * color; }
namespace files {
constexpr int kFiler = 90, kPrint = 160, kOpdater = 300;
}
namespace load_save {
constexpr int kHent = 90, kGem = 145;
}
namespace rectangle {
constexpr int kNormal = 90, kUdfyldt = 170, kEkko = 255, kFarve = 320;
}
namespace line {
constexpr int kLigeStreg = 100, kFrihaand = 200, kVifte = 290, kFarve = 360, kBue = 425;
}
namespace circle {
constexpr int kNormal = 90, kUdfyldt = 170, kFarve = 255, kFromCentre = 320, kFromEdge = 380;
}
namespace text {
constexpr int kFont = 86, kRetning = 160, kStoerrelse = 260, kFarve = 345, kTekst = 420;
}
namespace pixel {
constexpr int kPixel = 90, kStjerne = 170, kPenneTyper = 270, kFarve = 360;
}
// The pen's glyphs in their order on the line (full block first), and its "(Farve)".
namespace pen {
constexpr int kGlyphs[7] = {75, 114, 155, 195, 235, 275, 315};
constexpr int kFarve = 370;
}  // namespace pen
namespace font {
constexpr int kNormal = 30, kVektor = 110, kSmaa = 180, kSanserif = 250, kGotisk = 340;
}
namespace direction {
constexpr int kVandret = 30, kLodret = 120;
}
// "(1)" to "(10)".
constexpr int Size(int n) { return n == 10 ? 375 : 10 + 40 * (n - 1); }
namespace style_settings {
constexpr int kLinieType = 110, kUdfyldType = 225;
}
namespace line_settings {
constexpr int kLinie = 90, kMoenster = 170, kTykkelse = 260;
}
namespace line_style {
constexpr int kNormal = 30, kPrikket = 120, kCenter = 200, kStreger = 280;
}
namespace thickness {
constexpr int kNormal = 30, kFed = 100;
}
namespace line_pattern {
constexpr int kMenu = 30, kAlmindelig = 110, kBrugerDefineret = 250;
}
namespace fill_settings {
constexpr int kMoenster = 100;
}
// The fill patterns' items, pattern 0 to 11.
constexpr int kFillPatterns[12] = {14, 57, 98, 137, 182, 230, 275, 315, 360, 403, 447, 495};

}  // namespace at
