// The source folders point one way: each uses only what lies below it. Above the program
// stand the services every host shares, then the hosts themselves (adapters to a platform,
// each on its own), then the start of a run from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kAdapter = 15;

// From the emulated PC at the bottom to the program's shell, the hosts' services, the hosts
// and the start on top. The programs' entries (main.cpp ...) stand on all of it.
const std::map<std::string, int> kRank = {
    {"platform", 0},        {"state", 1},           {"mouse_module", 2},   {"screen", 3},
    {"settings", 4},        {"tools", 5},           {"files", 6},          {"shell", 7},
    {"host/input", 8},      {"host/display", 9},    {"host/pictures", 10}, {"host/user_files", 11},
    {"host/undo", 12},      {"host/scripts", 13},   {"host/session", 14},  {"host/headless", kAdapter},
    {"host/sdl", kAdapter}, {"host/web", kAdapter}, {"host/start", 16},
};

// The unit a path inside src/ belongs to: its folder, or for the hosts the folder below.
std::string Unit(const std::string& path) {
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return "";
  std::string top = path.substr(0, slash);
  if (top != "host") return top;
  const size_t next = path.find('/', slash + 1);
  return next == std::string::npos ? "host" : path.substr(0, next);
}

TEST(Layers, EachFolderIncludesOnlyWhatLiesBelowIt) {
  const fs::path src = fs::path(MALERIK_SOURCE_DIR) / "src";
  const std::regex include(R"re(^\s*#\s*include\s*["<]([A-Za-z_][A-Za-z_0-9/.]*)[">])re");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = fs::relative(entry.path(), src).string();
    const std::string unit = Unit(rel);
    if (unit.empty()) continue;  // an entry: main.cpp, convert_main.cpp, web_main.cpp
    ASSERT_TRUE(kRank.count(unit)) << rel << ": a folder the layers do not know";
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1];
      std::string where = rel;
      where.append(":").append(std::to_string(n)).append(": ").append(line);
      if (target.rfind("SDL", 0) == 0 || target.rfind("X11/", 0) == 0) {
        EXPECT_EQ(unit, "host/sdl") << where << " (only src/host/sdl touches SDL and X)";
      }
      if (target.rfind("emscripten", 0) == 0) {
        EXPECT_EQ(unit, "host/web") << where << " (only src/host/web touches Emscripten)";
      }
      auto t = kRank.find(Unit(target));
      if (t == kRank.end()) continue;
      EXPECT_LE(t->second, kRank.at(unit)) << where << " reaches up";
      if (t->second == kAdapter && kRank.at(unit) == kAdapter) {
        EXPECT_EQ(t->first, unit) << where << " (a host uses the shared services, never another host)";
      }
    }
  }
  EXPECT_GT(files, 30);
}

// A newcomer finds a file by its size too: none is longer than about 500 lines unless it
// says at its top why.
TEST(Layers, NoSourceFileIsOverLongWithoutSayingWhy) {
  for (const char* folder : {"src", "tests", "tools", "fuzz", "bench"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(MALERIK_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      const bool source = ext == ".cpp" || ext == ".h" || ext == ".js" || ext == ".mjs";
      if (!entry.is_regular_file() || !source) continue;
      if (entry.path().string().find("node_modules") != std::string::npos) continue;
      std::ifstream in(entry.path());
      std::string line, top;
      int n = 0;
      while (std::getline(in, line)) {
        if (++n <= 12) top += line + "\n";
      }
      if (n > 520) {
        EXPECT_NE(top.find("Longer than"), std::string::npos)
            << entry.path() << " has " << n << " lines and no word at its top on why (\"Longer than ...\")";
      }
    }
  }
}

}  // namespace
