#pragma once

void UpdateReadout();
// Forgets the numbers on the screen (the screen was cleared under them).
void ResetReadout();
