// The text tool and its menu: font, direction, size, colour, and typed text placed at the
// pointer.
#pragma once

void TextMenu();
void TextTool();
