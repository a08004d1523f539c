// The colour picker: which colour to set, then the palette line.
#pragma once

void ColorPicker();
void PickForeColor();
void PickBackColor();
