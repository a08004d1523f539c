/*
 * Offers one line of values for each text setting and stores the pick in DrawingState; fonts and
 * directions count from 0, sizes from 1.
 */
#include "settings/text_settings.h"

#include "screen/menus.h"
#include "state/drawing_state.h"

void FontMenu() {
  RunChoiceLine(mlFont, LineChoices(mlFont, {0, 1, 2, 3, 4}), DrawingState.TextFont, mlText);
}

void DirectionMenu() {
  RunChoiceLine(mlDirection, LineChoices(mlDirection, {0, 1}), DrawingState.TextDirection, mlText);
}

void SizeMenu() {
  RunChoiceLine(mlSize, LineChoices(mlSize, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), DrawingState.TextSize, mlText);
}
