// Circle outlines and filled circles in both centre modes, with the circle menu.
#pragma once

#include <cstdint>

void CircleMenu();
void CircleTool(uint8_t mode);
void FilledCircleTool(uint8_t mode);
