/*
 * Runs the text menu and puts typed text on the picture. The value lines store font, direction and
 * size in DrawingState, and TextTool reads them when it places the text.
 */
#include "settings/text_menu.h"

#include <string>

#include "mouse/mouse.h"
#include "platform/graph.h"
#include "screen/menus.h"
#include "settings/color_picker.h"
#include "shell/drawing_state.h"

void TextMenu() {
  Submenu menu{mlText,
               {MenuExitItem(),
                {74, 99, FontMenu},
                {137, 187, DirectionMenu},
                {226, 292, SizeMenu},
                {330, 364,
                 [] {
                   ColorPicker();
                   // ColorPicker leaves the row blank, so the text line has to be shown again.
                   ShowMenuLine(mlText);
                 }},
                {403, 436, TextTool}},
               mlMain,
               false};
  menu.copyModeOnEntry = true;
  RunSubmenu(menu);
}

void FontMenu() {
  // The ranges are written out here and must match the mlFont text in menu_line.cpp.
  RunChoiceLine(mlFont, {{10, 51, 0}, {88, 132, 1}, {169, 189, 2}, {226, 283, 3}, {321, 364, 4}},
                DrawingState.TextFont, mlText);
}

void DirectionMenu() {
  RunChoiceLine(mlDirection, {{10, 59, 0}, {97, 140, 1}}, DrawingState.TextDirection, mlText);
}

void SizeMenu() {
  RunChoiceLine(mlSize,
                {{8, 12, 1}, {49, 53, 2}, {89, 93, 3}, {129, 132, 4}, {169, 173, 5}, {209, 213, 6},
                 {249, 253, 7}, {289, 293, 8}, {329, 333, 9}, {370, 380, 10}},
                DrawingState.TextSize, mlText);
}

void TextTool() {
  ShowMenuLine(mlBlank);
  ShowMenuLine(mlTextPrompt);
  std::string text;
  // Set after the prompt, because ShowMenuLine changes the drawing colour.
  SetColor(DrawingState.ForeColor);
  for (;;) {
    bool key;
    do {
      key = KeyPressed();
    } while (!key && ButtonUp(1));
    if (key) {
      uint8_t c = ReadKey();
      // From 255 characters on, keys are still read but no longer added.
      if (text.size() < 255) text.push_back(char(c));
      // The echo uses the style in force on the menu row; the chosen font, direction and size
      // apply only to the final drawing at the pointer.
      OutTextXY(100, int16_t(GetMaxY() - 8), text);
    }
    if (!ButtonUp(1)) break;
  }
  MouseHide();
  SetTextStyle(DrawingState.TextFont, DrawingState.TextDirection, DrawingState.TextSize);
  int16_t x = int16_t(MouseX());
  int16_t y = int16_t(MouseY());
  OutTextXY(x, y, text);
  // ShowMenuLine sets no text style of its own, so the row would otherwise appear in the chosen
  // font.
  SetTextStyle(0, 0, 1);
  MouseShow();
  ShowMenuLine(mlBlank);
  ShowMenuLine(mlText);
}
