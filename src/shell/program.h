// The program's entry and its start-up steps.
#pragma once

// Runs the program once on the current machine (the one made last) and returns its exit
// code; the exit step has run.
int RunMalerik();

void InitGraphics();
void TitleScreen();
void MainLoop();
void MainMenu();
// A drag of the current tool, the pointer hidden meanwhile.
void DrawWithCurrentTool();
