// What the fuzz targets share: the real program run headless on a script, in a scratch
// directory of the process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A directory of this process, emptied before each use.
fs::path FreshScratchDir();

// The build's data directory with the driver and the fonts.
fs::path DataDir();

// The contents of a file of the data's grafik directory.
std::optional<std::vector<uint8_t>> DataFile(const std::string& name);

// Runs the program on an event script with C: at dir; the exit status.
int RunProgram(const std::string& script, const fs::path& dir);
