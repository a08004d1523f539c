// Where the program's data (grafik/ with the driver and the fonts) is.
#pragma once

#include <filesystem>

// Beside the executable in the build tree, or in share/malerik of an installed copy.
std::filesystem::path FindDataDir();
