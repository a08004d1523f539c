// The text menu: font, direction, size, colour, and typed text placed at the pointer.
#pragma once

void TextMenu();
void FontMenu();
void DirectionMenu();
void SizeMenu();
void TextTool();
