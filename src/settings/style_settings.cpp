/*
 * Runs the tree of menus that write the line and fill fields of DrawingState. StyleSettingsMenu
 * leads to the line and fill menus, and their items open a line of values or the pattern prompt.
 * LineStyle and LinePattern depend on each other, so code that changes the pattern calls
 * UseLinePattern afterwards.
 */
#include "settings/style_settings.h"

#include <string>

#include "platform/graph.h"
#include "platform/runtime.h"
#include "screen/geometry.h"
#include "screen/menus.h"
#include "state/drawing_state.h"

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
  RunSubmenu({.line = mlStyleSettings,
              .items = {MenuExitItem(mlStyleSettings), LineItem(mlStyleSettings, 1, LineSettingsMenu),
                        LineItem(mlStyleSettings, 2, FillSettingsMenu)},
              .parent = mlMain,
              .drawThrough = true});
}

void LineSettingsMenu() {
  RunSubmenu(
      {.line = mlLineSettings,
       .items = {MenuExitItem(mlLineSettings), LineItem(mlLineSettings, 1, LineStyleMenu),
                 LineItem(mlLineSettings, 2, LinePatternMenu), LineItem(mlLineSettings, 3, ThicknessMenu)},
       .parent = mlStyleSettings,
       .drawThrough = true});
}

void FillSettingsMenu() {
  RunSubmenu({.line = mlFillSettings,
              .items = {MenuExitItem(mlFillSettings), LineItem(mlFillSettings, 1, FillPatternMenu)},
              .parent = mlStyleSettings,
              .drawThrough = true});
}

void LineStyleMenu() {
  // The values leave out kUserLineStyle, so a choice here stops the use of the user pattern but
  // keeps it in LinePattern.
  RunChoiceLine(mlLineStyle, LineChoices(mlLineStyle, {0, 1, 2, 3}), DrawingState.LineStyle, mlLineSettings);
}

void LinePatternMenu() {
  // drawThrough stays false here, so a press in the canvas does nothing while this menu runs.
  RunSubmenu({.line = mlLinePattern,
              .items = {MenuExitItem(mlLinePattern),
                        LineItem(
                            mlLinePattern, 1,
                            [] {
                              DrawingState.LinePattern = 0;
                              UseLinePattern();
                            },
                            true),
                        LineItem(mlLinePattern, 2, PatternEntry)},
              .parent = mlLineSettings});
}

void ThicknessMenu() {
  RunChoiceLine(mlThickness, LineChoices(mlThickness, {1, 3}), DrawingState.LineThickness, mlLineSettings);
}

void FillPatternMenu() {
  RunChoiceLine(mlFillPattern, LineChoices(mlFillPattern, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
                DrawingState.FillPattern, mlFillSettings);
}

// Collects keys until code 13 and stores the typed number as the line pattern. The prompt's
// example "$AAAA" fills the five characters allowed; further keys are read and dropped.
void PatternEntry() {
  ShowMenuLine(mlBlank);
  ShowMenuLine(mlPatternPrompt);
  std::string text;
  for (;;) {
    uint8_t key = ReadKey();
    if (key == 13) break;
    if (text.size() < 5) text.push_back(char(key));
    OutTextXY(300, kMenuRowY, text);
  }
  long v = 0;
  // "$AAAA" gives 43690. The mask keeps the low 16 bits, so "99999" becomes 34463 and "-1" becomes
  // 65535. Text that Val rejects, an empty one included, gives 0, and UseLinePattern then drops
  // the user style.
  DrawingState.LinePattern = Val(text, v) ? uint16_t(v & 0xFFFF) : 0;
  UseLinePattern();
  // RunSubmenu does not redraw its line after an action, so the prompt is replaced here.
  ShowMenuLine(mlBlank);
  ShowMenuLine(mlLinePattern);
}
