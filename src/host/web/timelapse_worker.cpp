// The page's time-lapse, in a worker of its own beside the running program: the journal of
// the page's session, with the pictures it kept and the pictures of C:, made into a GIF by the
// same replay malerik-convert makes. The page puts the files in place and calls this.
#include <emscripten.h>

#include <string>

#include "host/scripts/timelapse.h"
#include "host/user_files/new_file.h"

namespace {

std::string answer;

}  // namespace

EM_JS(void, worker_progress, (double done), { postMessage({progress : done}); });
EM_JS(void, worker_note, (const char* text), { postMessage({note : UTF8ToString(text)}); });

extern "C" {

// The journal at script replayed with C: holding the pictures in pictures, into the GIF at
// out; "" when it is made, else why not.
EMSCRIPTEN_KEEPALIVE const char* malerik_make_timelapse(const char* script, const char* pictures,
                                                        const char* out, int seconds, int fps) {
  TimelapseOptions o;
  o.seconds = seconds;
  o.fps = fps;
  o.dataDir = "/data";
  o.pictures = pictures;
  o.progress = [](double done) { worker_progress(done); };
  o.note = [](const std::string& text) { worker_note(text.c_str()); };
  std::string error;
  ReplacingFile file;
  if (!file.Open(out, error)) return (answer = error).c_str();
  GifSink sink(fps, [&file](const uint8_t* bytes, size_t n) { return file.Write(bytes, n); });
  if (!MakeTimelapse(script, o, sink, error) || !file.Commit(error)) return (answer = error).c_str();
  return "";
}

}  // extern "C"
