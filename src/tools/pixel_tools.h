// Dots, the star spray and the character stamp, with the pixel and pen menus.
#pragma once

void PixelMenu();
void PenMenu();
void PixelTool();
void StarTool();
void PenStampTool();
