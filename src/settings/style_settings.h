// Line and fill settings: line style, user line pattern, thickness and fill pattern.
#pragma once

void StyleSettingsMenu();
void LineSettingsMenu();
void FillSettingsMenu();
void LineStyleMenu();
void LinePatternMenu();
void ThicknessMenu();
void FillPatternMenu();
void PatternEntry();

// The line style that draws with the user pattern.
constexpr unsigned kUserLineStyle = 4;
