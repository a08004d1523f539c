// Straight lines with the rubber band, freehand lines, fans and arcs, with the line menu.
#pragma once

void LineMenu();
void ArcAngleEntry();
void LineTool();
void FreehandTool();
void FanTool();
void ArcTool();
