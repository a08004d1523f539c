#include "settings/style_settings.h"

#include <string>

#include "platform/graph.h"
#include "platform/runtime.h"
#include "screen/menus.h"
#include "shell/drawing_state.h"

namespace {

// A user pattern in use draws with the user style; without one, that style falls back to
// solid lines, since a pattern of 0 would draw nothing at all.
void UseLinePattern() {
  if (DrawingState.LinePattern != 0) {
    DrawingState.LineStyle = kUserLineStyle;
  } else if (DrawingState.LineStyle == kUserLineStyle) {
    DrawingState.LineStyle = 0;
  }
}

}  // namespace

void StyleSettingsMenu() {
  RunSubmenu({mlStyleSettings,
              {MenuExitItem(), {73, 148, LineSettingsMenu}, {186, 268, FillSettingsMenu}},
              mlMain,
              true});
}

void LineSettingsMenu() {
  RunSubmenu({mlLineSettings,
              {MenuExitItem(), {71, 110, LineStyleMenu}, {144, 197, LinePatternMenu},
               {233, 294, ThicknessMenu}},
              mlStyleSettings,
              true});
}

void FillSettingsMenu() {
  RunSubmenu({mlFillSettings, {MenuExitItem(), {73, 124, FillPatternMenu}}, mlStyleSettings, true});
}

void LineStyleMenu() {
  RunChoiceLine(mlLineStyle, {{7, 53, 0}, {90, 148, 1}, {177, 222, 2}, {256, 310, 3}},
                DrawingState.LineStyle, mlLineSettings);
}

void LinePatternMenu() {
  RunSubmenu({mlLinePattern,
              {MenuExitItem(7, 53),
               {73, 150,
                [] {
                  DrawingState.LinePattern = 0;
                  UseLinePattern();
                },
                true},
               {184, 310, PatternEntry}},
              mlLineSettings,
              false});
}

void ThicknessMenu() {
  RunChoiceLine(mlThickness, {{7, 53, 1}, {88, 110, 3}}, DrawingState.LineThickness,
                mlLineSettings);
}

void FillPatternMenu() {
  RunChoiceLine(mlFillPattern,
                {{8, 20, 0}, {55, 60, 1}, {96, 100, 2}, {135, 140, 3}, {176, 188, 4}, {224, 237, 5},
                 {272, 278, 6}, {313, 318, 7}, {353, 366, 8}, {401, 405, 9}, {441, 454, 10},
                 {488, 502, 11}},
                DrawingState.FillPattern, mlFillSettings);
}

void PatternEntry() {
  ShowMenuLine(mlBlank);
  ShowMenuLine(mlPatternPrompt);
  std::string text;
  for (;;) {
    uint8_t key = ReadKey();
    if (key == 13) break;
    if (text.size() < 5) text.push_back(char(key));
    OutTextXY(300, int16_t(GetMaxY() - 8), text);
  }
  long v = 0;
  DrawingState.LinePattern = Val(text, v) ? uint16_t(v & 0xFFFF) : 0;
  UseLinePattern();
  ShowMenuLine(mlBlank);
  ShowMenuLine(mlLinePattern);
}
