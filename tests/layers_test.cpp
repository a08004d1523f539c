// The source folders point one way: each uses only what lies below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

// From the emulated PC at the bottom to the program's shell at the top; the hosts and the
// programs' entries stand on all of it.
const std::map<std::string, int> kRank = {
    {"platform", 0}, {"state", 1}, {"mouse_module", 2}, {"screen", 3}, {"settings", 4},
    {"tools", 5},    {"files", 6}, {"shell", 7},        {"host", 8},
};

TEST(Layers, EachFolderIncludesOnlyWhatLiesBelowIt) {
  const fs::path src = fs::path(MALERIK_SOURCE_DIR) / "src";
  const std::regex include(R"re(^\s*#\s*include\s*["<]([A-Za-z_]+)[/.])re");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), src);
    const std::string folder = rel.begin()->string();
    if (!kRank.count(folder)) continue;  // an entry: main.cpp, convert_main.cpp, web_main.cpp
    ++files;
    const bool sdlFolder = rel.string().rfind("host/sdl/", 0) == 0;
    const bool webFolder = rel.string().rfind("host/web/", 0) == 0;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1];
      const std::string where = rel.string() + ":" + std::to_string(n) + ": " + line;
      if (target == "SDL") {
        EXPECT_TRUE(sdlFolder) << where << " (only src/host/sdl touches SDL)";
      }
      if (target == "emscripten") {
        EXPECT_TRUE(webFolder) << where << " (only src/host/web touches Emscripten)";
      }
      auto t = kRank.find(target);
      if (t != kRank.end()) {
        EXPECT_LE(t->second, kRank.at(folder)) << where << " reaches up";
      }
    }
  }
  EXPECT_GT(files, 30);
}

}  // namespace
