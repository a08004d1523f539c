// The program's entry and its start-up steps.
#pragma once

class Machine;

// Runs the program once on the machine and returns its exit code; the exit step has run.
int RunMalerik(Machine& machine);

void InitGraphics();
void TitleScreen();
void MainLoop();
