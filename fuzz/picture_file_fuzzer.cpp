// A picture file of any bytes and any length, loaded by the program through "(Hent)". Whatever
// the file holds, the program goes on (the script runs out: status 3).
#include <cstdlib>
#include <fstream>

#include "files/picture_format.h"
#include "fuzz_support.h"
#include "script_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::vector<uint8_t> canvas = DecodePicture(bytes);
  if (canvas.size() != kPictureWords) std::abort();
  for (uint8_t c : canvas) {
    if (c > 15) std::abort();
  }

  fs::path dir = FreshScratchDir();
  std::ofstream(dir / "f.tgn", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  // "(Extra)", then "(Filer)" held, which goes on to "(Hent)"; the message, if any, is
  // dismissed by a key.
  std::string script = PastTitle() + Item(at::main_line::kExtra) + Item(at::files::kFiler) +
                       "type f\nkey 13\nwait 20\nkey 32\nwait 30\n";
  if (RunProgram(script, dir) != 3) std::abort();
  return 0;
}
