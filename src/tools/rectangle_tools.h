// Rectangle outlines, filled rectangles and echo rectangles, with the rectangle menu.
#pragma once

void RectangleMenu();
void RectangleTool();
void FilledRectangleTool();
void EchoRectangleTool();
