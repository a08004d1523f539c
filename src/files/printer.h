// The printer channel to LPT1 and the print of the Canvas.
#pragma once

void OpenPrinter();
void PrintPicture();
