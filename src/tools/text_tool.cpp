/*
 * Runs the text submenu and the entry of a text, which is echoed on the menu row and then drawn at
 * the pointer. The menu calls TextTool directly, so it does not pass through RunTool.
 */
#include "tools/text_tool.h"

#include <string>

#include "mouse_module/mouse_module.h"
#include "platform/graph.h"
#include "screen/geometry.h"
#include "screen/menus.h"
#include "settings/text_settings.h"
#include "state/drawing_state.h"
#include "tools/tool_menu.h"

void TextMenu() {
  RunSubmenu(
      {.line = mlText,
       .items = {MenuExitItem(mlText), LineItem(mlText, 1, FontMenu), LineItem(mlText, 2, DirectionMenu),
                 LineItem(mlText, 3, SizeMenu), ColorItem(mlText, 4), LineItem(mlText, 5, TextTool)},
       .parent = mlMain,
       .copyModeOnEntry = true});
}

void TextTool() {
  ShowMenuLine(mlBlank);
  ShowMenuLine(mlTextPrompt);
  std::string text;
  SetColor(DrawingState.ForeColor);
  for (;;) {
    bool key;
    do {
      key = KeyPressed();
    } while (!key && ButtonUp(1));
    if (key) {
      uint8_t c = ReadKey();
      // Past 255 characters, keys are still read but dropped.
      if (text.size() < 255) text.push_back(char(c));
      OutTextXY(100, kMenuRowY, text);
    }
    if (!ButtonUp(1)) break;
  }
  MouseHide();
  SetTextStyle(DrawingState.TextFont, DrawingState.TextDirection, DrawingState.TextSize);
  int16_t x = int16_t(MouseX());
  int16_t y = int16_t(MouseY());
  OutTextXY(x, y, text);
  // Back to the style used for the echo on the menu row, which PenStampTool also draws with unless
  // it is changed.
  SetTextStyle(0, 0, 1);
  MouseShow();
  ShowMenuLine(mlBlank);
  ShowMenuLine(mlText);
}
