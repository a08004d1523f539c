// Saving the Canvas to a picture file and loading it back.
#pragma once

#include <cstdint>
#include <string>

void SavePicture();
void LoadPicture();
void ProgressMark(uint16_t row);
void ProgressMarks(uint16_t row, unsigned count);
void ClearProgressMarks();

// Shows what went wrong on the menu row and waits out the next press or key.
void ReportFileError(const std::string& operation, int dosError);
// The Danish text for a DOS error number.
std::string FileErrorText(int dosError);
