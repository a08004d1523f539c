// A stroked font file of any bytes: the graphics library reads it when a text style asks for
// it and draws text with it in every size and both directions, clipped to the screen.
#include "fuzz_support.h"
#include "host/headless/headless_host.h"
#include "platform/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int font = 1 + data[0] % 4;
  std::vector<uint8_t> bytes(data + 1, data + size);
  const std::string fontFile = Graphics::kFontFiles[font];
  HeadlessHost host(std::vector<ScriptLine>{}, "fuzz");
  Graphics g(&host, [&](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    if (name.size() >= fontFile.size() &&
        name.compare(name.size() - fontFile.size(), fontFile.size(), fontFile) == 0) {
      return bytes;
    }
    return DataFile(name.substr(name.find_last_of("\\/") + 1));
  });
  int16_t driver = 0, mode = 0;
  g.InitGraph(driver, mode, "d:\\grafik");
  if (g.GraphResult() != 0) return 0;
  std::string text = "Malerik \x91\x9B\x86 \x92\x9D\x8F ~{|}";
  for (size_t i = 1; i < size && text.size() < 40; ++i) text.push_back(char(data[i]));
  for (uint16_t direction = 0; direction <= 1; ++direction) {
    for (uint16_t s = 1; s <= 10; s += 3) {
      g.SetTextStyle(uint16_t(font), direction, s);
      g.OutTextXY(600, 10, text);
      (void)g.TextWidth(text);
    }
  }
  g.CloseGraph();
  return 0;
}
