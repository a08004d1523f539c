// What the page's JavaScript calls: input, the page's size, and pictures in and out of C:.
// Each may come at any time, also while the program waits in a poll.
#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/picture_format.h"
#include "host/input/pc_keyboard.h"
#include "host/pictures/canvas.h"
#include "host/pictures/picture_files.h"
#include "host/session/journal.h"
#include "host/session/session.h"
#include "host/user_files/new_file.h"
#include "host/web/web_host.h"
#include "platform/dos_files.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDriveC = kPageDriveC;
const fs::path kUploads = "/uploads";

std::string message;  // the last answer to the page

// What malerik_key answers: what the page does with the key.
enum class PageKey { Ignored = 0, Program = 1, Fullscreen = 2, Screenshot = 3, Copy = 4, Paste = 5 };

const char* Answer(std::string text) {
  message = std::move(text);
  return message.c_str();
}

// A DOS name for an uploaded file: its first eight letters and digits, and a number in
// place of the last when a picture of that name is there already; empty when a thousand
// are, so that none is replaced.
std::string PictureName(const std::string& fileName) {
  std::string base = fs::path(fileName).stem().string(), name;
  for (char c : base) {
    if (name.size() == 8) break;
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
      name += char(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (name.empty()) name = "billede";
  // DOS takes these for its devices, so the program could not load a picture of the name.
  if (IsDosDeviceName(name)) name += "_";
  std::error_code ec;
  auto taken = [&](const std::string& n) {
    for (const auto& e : fs::directory_iterator(kDriveC, ec)) {
      std::string have = e.path().filename().string();
      for (char& c : have) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (have == n + ".tgn") return true;
    }
    return false;
  };
  if (!taken(name)) return name;
  for (int n = 2; n < 1000; ++n) {
    std::string number = std::to_string(n);
    std::string candidate = name.substr(0, 8 - number.size()) + number;
    if (!taken(candidate)) return candidate;
  }
  return "";
}

// The picture is written in the page's memory, and the page moves it into C: and stores it:
// a file written on C: itself is flushed to IndexedDB by waiting in a poll, which a call
// from the page cannot do.
const char* StoreCanvas(const std::string& fileName, const std::vector<uint8_t>& canvas) {
  std::string name = PictureName(fileName);
  if (name.empty()) return Answer("!C: has a thousand pictures of that name already");
  std::string error;
  std::error_code ec;
  fs::create_directories(kUploads, ec);
  const std::string path = (kUploads / (name + ".tgn")).string();
  if (!WriteReplacing(path, EncodePicture(canvas), error)) return Answer("!" + error);
  return Answer(path);
}

std::vector<uint8_t> rgba;

// Palette indices as RGBA pixels for the browser, kept until the next call.
const uint8_t* AsRgba(const std::vector<uint8_t>& indices) {
  rgba.resize(indices.size() * 4);
  for (size_t i = 0; i < indices.size(); ++i) {
    const Rgb& c = kPalette[indices[i] & 15];
    rgba[i * 4] = c.r;
    rgba[i * 4 + 1] = c.g;
    rgba[i * 4 + 2] = c.b;
    rgba[i * 4 + 3] = 255;
  }
  return rgba.data();
}

// The session the page runs.
Session* session = nullptr;
bool canResume = false;

}  // namespace

void PageSessionStarted(Session* s) {
  session = s;
  canResume = s && s->CouldResume() && !s->Replaying();
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void malerik_layout(double width, double height, double ratio) {
  if (WebHost* h = WebHost::Instance()) h->Layout(width, height, ratio);
}

EMSCRIPTEN_KEEPALIVE void malerik_pointer_at(double x, double y) {
  if (WebHost* h = WebHost::Instance()) h->PointerAt(x, y);
}

EMSCRIPTEN_KEEPALIVE void malerik_pointer_by(double dx, double dy) {
  if (WebHost* h = WebHost::Instance()) h->PointerBy(dx, dy);
}

EMSCRIPTEN_KEEPALIVE void malerik_button(int down, int button) {
  if (WebHost* h = WebHost::Instance()) {
    if (button >= 0 && button <= 2) h->Button(down != 0, button);
  }
}

// The pointer moved by whole screen pixels (the page's keyboard pointer).
EMSCRIPTEN_KEEPALIVE void malerik_pointer_step(int dx, int dy) {
  if (WebHost* h = WebHost::Instance()) h->PointerStep(dx, dy);
}

// The undo steps there are now: the page notes them as a finger touches, for a tap of two.
EMSCRIPTEN_KEEPALIVE int malerik_undo_steps() {
  return session && WebHost::Instance() ? int(session->Picture().Steps().UndoSteps()) : 0;
}

// Two fingers on the picture: undoes what the first drew since there were `steps` undo steps,
// and for a tap one step more (a pinch, which the picture does not take, only that).
EMSCRIPTEN_KEEPALIVE void malerik_undo_tap(int steps, int tap) {
  if (WebHost* h = WebHost::Instance()) h->UndoTap(size_t(std::max(0, steps)), tap != 0);
}

// Undo or redo from the page's buttons, as Ctrl+Z and Ctrl+Y.
EMSCRIPTEN_KEEPALIVE void malerik_undo(int redo) {
  if (WebHost* h = WebHost::Instance()) {
    h->Push(InputEvent::Of(redo ? InputEvent::Kind::Redo : InputEvent::Kind::Undo));
  }
}

// The facts the page's script shares with the program, as JSON: where C:, the printer's
// files and the journals are in the page's memory, the Canvas's size and a picture file's,
// and what malerik_key answers. Asked before the program starts, so it uses nothing that
// needs the program's start-up.
EMSCRIPTEN_KEEPALIVE const char* malerik_page_facts() {
  static char facts[512];
  std::snprintf(facts, sizeof facts,
                "{\"screenWidth\":%d,\"screenHeight\":%d,\"store\":\"%s\",\"driveC\":\"%s\",\"printer\":\"%"
                "s\",\"journals\":\"%s\","
                "\"canvasWidth\":%d,\"canvasHeight\":%d,\"pictureBytes\":%zu,"
                "\"key\":{\"ignored\":%d,\"program\":%d,\"fullscreen\":%d,\"screenshot\":%d,\"copy\":%d,"
                "\"paste\":%d}}",
                Graphics::kWidth, Graphics::kHeight, kPageStore, kPageDriveC, kPagePrinterDir,
                kPageJournalDir, kPictureWidth, kPictureHeight, kPictureBytes, int(PageKey::Ignored),
                int(PageKey::Program), int(PageKey::Fullscreen), int(PageKey::Screenshot), int(PageKey::Copy),
                int(PageKey::Paste));
  return facts;
}

// What the page does with a key: nothing (the browser's), nothing either because the
// program or the host took it (Program), or a chord the page carries out itself.
EMSCRIPTEN_KEEPALIVE int malerik_key(const char* key, int ctrl, int alt, int shift, int meta) {
  KeyPress press{key, ctrl != 0, alt != 0, shift != 0, meta != 0};
  KeyResult k = MapKey(press);
  WebHost* h = WebHost::Instance();
  PageKey answer = PageKey::Program;
  switch (k.kind) {
    case KeyResult::None:
      answer = PageKey::Ignored;
      break;
    case KeyResult::ToggleFullscreen:
      answer = PageKey::Fullscreen;
      break;
    case KeyResult::Screenshot:
      answer = PageKey::Screenshot;
      break;
    case KeyResult::Copy:
      answer = PageKey::Copy;
      break;
    case KeyResult::Paste:
      answer = PageKey::Paste;
      break;
    case KeyResult::Codes:
      if (h) h->Push(InputEvent::Key(k.codes));
      break;
    case KeyResult::Break:
      if (h) h->Push(InputEvent::Of(InputEvent::Kind::Break));
      break;
    case KeyResult::Undo:
    case KeyResult::Redo:
      if (h)
        h->Push(InputEvent::Of(k.kind == KeyResult::Undo ? InputEvent::Kind::Undo : InputEvent::Kind::Redo));
      break;
  }
  return int(answer);
}

// An uploaded .tgn (the file at path, in the page's memory) made ready for C: as
// /uploads/NAME.tgn. The answer is that path, or "!" and why not.
EMSCRIPTEN_KEEPALIVE const char* malerik_import_picture(const char* path, const char* fileName) {
  std::vector<uint8_t> canvas;
  std::string error;
  if (!ReadPictureFile(path, canvas, error)) return Answer("!" + error);
  return StoreCanvas(fileName, canvas);
}

// An uploaded image the browser decoded: width x height RGBA pixels.
EMSCRIPTEN_KEEPALIVE const char* malerik_import_image(const uint8_t* pixels, int width, int height,
                                                      const char* fileName) {
  RgbImage image{width, height, {}};
  image.rgb.resize(size_t(width) * size_t(height) * 3);
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
    for (size_t k = 0; k < 3; ++k) image.rgb[i * 3 + k] = pixels[i * 4 + k];
  }
  return StoreCanvas(fileName, CanvasFromImage(image));
}

// A picture from the clipboard the browser decoded, width x height RGBA pixels, onto the
// Canvas as one undo step (the journal keeps a copy). The answer is "", or "!" and why not.
EMSCRIPTEN_KEEPALIVE const char* malerik_paste_image(const uint8_t* pixels, int width, int height) {
  WebHost* h = WebHost::Instance();
  if (!h) return Answer("!Malerik kører ikke");
  RgbImage image{width, height, {}};
  image.rgb.resize(size_t(width) * size_t(height) * 3);
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
    for (size_t k = 0; k < 3; ++k) image.rgb[i * 3 + k] = pixels[i * 4 + k];
  }
  h->Paste(CanvasFromImage(image));
  return Answer("");
}

// The Canvas (626 x 421) as it is now, as RGBA pixels, for the clipboard.
EMSCRIPTEN_KEEPALIVE const uint8_t* malerik_canvas_rgba() {
  if (!WebHost::Instance()) return nullptr;
  return AsRgba(CanvasOf(Machine::Current().graphics));
}

// A picture file as RGBA pixels for the browser to encode as PNG: the Canvas (626 x 421) of
// a .tgn, or, for an empty path, the screen as it is (640 x 480). Null when it cannot be read.
EMSCRIPTEN_KEEPALIVE const uint8_t* malerik_picture_rgba(const char* path) {
  std::vector<uint8_t> indices;
  std::string p = path;
  if (p.empty()) {
    if (!WebHost::Instance()) return nullptr;
    const uint8_t* px = Machine::Current().graphics.Pixels();
    indices.assign(px, px + size_t(Graphics::kWidth) * Graphics::kHeight);
  } else {
    std::string error;
    if (!ReadPictureFile(p, indices, error)) {
      Answer(error);
      return nullptr;
    }
  }
  return AsRgba(indices);
}

EMSCRIPTEN_KEEPALIVE const char* malerik_message() { return message.c_str(); }

// 1 when the picture differs from the one last saved or loaded (or the empty one at the
// start): the page asks before it is left.
EMSCRIPTEN_KEEPALIVE int malerik_unsaved() {
  return session && WebHost::Instance() && session->Picture().Unsaved(Machine::Current()) ? 1 : 0;
}

// The file name of this session's journal in the journal directory ("" when there is none),
// which the page stores as it grows and keeps from other tabs while this one runs.
EMSCRIPTEN_KEEPALIVE const char* malerik_journal_name() {
  if (!session || !session->Journal().IsOpen()) return "";
  return Answer(session->Journal().Path().filename().string());
}

// The journal's lines written out, for the page's time-lapse of the session so far.
EMSCRIPTEN_KEEPALIVE void malerik_flush_journal() {
  if (session) session->Flush();
}

// 1 when an earlier session with a drawing can be resumed ("Genoptag").
EMSCRIPTEN_KEEPALIVE int malerik_can_resume() { return canResume ? 1 : 0; }

// The sessions "Genoptag" offers, as --sessions lists them, the last changed first: a JSON
// list of {"id", "changed", "started"} (milliseconds since 1970; started 0 when unknown).
EMSCRIPTEN_KEEPALIVE const char* malerik_sessions() {
  std::vector<std::string> notes;
  std::string json = "[";
  auto millis = [](std::chrono::system_clock::time_point t) {
    return std::to_string(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
  };
  for (const journals::SessionInfo& s : journals::Offered(kPageJournalDir, notes)) {
    std::string id;
    for (char c : s.id) {
      // (An id is a time and a number; anything else is left out rather than quoted.)
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_') id += c;
    }
    if (json.size() > 1) json += ",";
    json.append("{\"id\":\"").append(id).append("\",\"changed\":").append(millis(s.lastChange));
    json.append(",\"started\":").append(s.started ? millis(*s.started) : std::string("0")).append("}");
  }
  return Answer(json + "]");
}

}  // extern "C"

EM_JS(void, web_ended, (int code), { Module.malerikPage.ended(code); });

void PageEnded(int code) { web_ended(code); }
