/*
 * Paints the screen around the picture and empties the picture area.
 */
#pragma once

void DrawFrame();
void ClearCanvas();
