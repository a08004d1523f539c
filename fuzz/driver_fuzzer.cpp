// A driver file of any bytes: graphics start, or say why not, and what starts draws.
#include <cstdlib>

#include "fuzz_support.h"
#include "host/headless/headless_host.h"
#include "platform/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  HeadlessHost host(std::vector<ScriptLine>{}, "fuzz");
  Graphics g(&host, [&](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    if (name.find(Graphics::kDriverFile) != std::string::npos) return bytes;
    return DataFile(name.substr(name.find_last_of("\\/") + 1));
  });
  int16_t driver = 0, mode = 0;
  g.InitGraph(driver, mode, "d:\\grafik");
  int16_t result = g.GraphResult();
  if (result != 0 && result != -4) std::abort();  // the file is there: valid, or invalid
  if (Graphics::GraphErrorMsg(result).empty()) std::abort();
  if (result == 0) {
    g.SetFillStyle(1, 14);
    g.Bar(0, 0, 639, 479);
    g.OutTextXY(0, 0, "OK");
    g.CloseGraph();
  }
  return 0;
}
