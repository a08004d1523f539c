// The text settings: the lines that choose the font, the direction and the size.
#pragma once

void FontMenu();
void DirectionMenu();
void SizeMenu();
