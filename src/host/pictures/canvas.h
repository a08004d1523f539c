// The Canvas taken out of the screen and put back: 626 x 421 colour indices, row by row, as
// the picture file holds them. What every host's copy, paste, printed page and time-lapse
// uses.
#pragma once

#include <cstdint>
#include <vector>

class Graphics;

// The Canvas on the screen now.
std::vector<uint8_t> CanvasOf(const Graphics& g);

// Paints a Canvas on the screen as a load does (a shorter one is black where it ends).
void PaintCanvas(Graphics& g, const std::vector<uint8_t>& canvas);
