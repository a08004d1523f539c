// The files menu, the load/save menu and the entry of a picture's name.
#pragma once

#include <string>

void FilesMenu();
void LoadSaveMenu();
void ReadFileName(std::string& name);
