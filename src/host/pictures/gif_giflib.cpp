/*
 * Encodes palette frames as an animated, looping GIF through giflib. The constructor writes the
 * header, colour table and loop block, each Frame adds a control block and an image, and Finish
 * closes the file. giflib hands its bytes to Output, which passes them to the caller's function.
 * The first error is kept in error_: later frames are then refused, and Finish reports it.
 */
#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "host/pictures/gif_writer.h"
#include "platform/palette.h"

namespace {

class GiflibWriter : public GifWriter {
 public:
  GiflibWriter(int width, int height, GifOutput out) : width_(width), out_(std::move(out)) {
    int error = 0;
    gif_ = EGifOpen(this, Output, &error);
    if (!gif_) {
      error_ = error;
      return;
    }
    EGifSetGifVersion(gif_, true);
    // The 16 colours, then the transparent one's place (and the rest of a table of 32).
    GifColorType colours[32]{};
    for (size_t i = 0; i < 16; ++i) colours[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
    ColorMapObject* map = GifMakeMapObject(32, colours);
    bool ok = map && EGifPutScreenDesc(gif_, width, height, 4, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    // Loops for ever.
    static const uint8_t kLoop[3] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
    if (!ok) Fail();
  }

  ~GiflibWriter() override {
    // Without a Finish, closing here can still write through out_, so what that function uses must
    // outlive the writer.
    if (gif_) EGifCloseFile(gif_, nullptr);
  }

  bool Frame(const uint8_t* pixels, int left, int top, int width, int height, int delay) override {
    if (!gif_ || error_) return false;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = kGifTransparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(gif_, left, top, width, height, false, nullptr) == GIF_OK;
    // A copy, because EGifPutLine takes a writable line and masks it in place, while pixels is
    // const.
    row_.resize(size_t(width));
    for (int y = top; ok && y < top + height; ++y) {
      std::memcpy(row_.data(), pixels + size_t(y) * size_t(width_) + size_t(left), row_.size());
      ok = EGifPutLine(gif_, row_.data(), width) == GIF_OK;
    }
    if (!ok) Fail();
    return ok;
  }

  bool Finish(std::string& error) override {
    int code = error_;
    if (gif_ && EGifCloseFile(gif_, &code) != GIF_OK && !error_) error_ = code;
    // Cleared so that the destructor does not close it a second time.
    gif_ = nullptr;
    if (error_) {
      const char* text = GifErrorString(error_);
      error = std::string("cannot write the GIF: ") + (text ? text : "giflib failed");
      return false;
    }
    return true;
  }

 private:
  static int Output(GifFileType* gif, const GifByteType* bytes, int n) {
    auto* self = static_cast<GiflibWriter*>(gif->UserData);
    // Any count other than n makes giflib report a failed write.
    return self->out_(bytes, size_t(n)) ? n : 0;
  }

  void Fail() {
    // giflib may have set no code, as when the colour map could not be made; error_ must still
    // become non-zero.
    if (!error_) error_ = gif_->Error ? gif_->Error : E_GIF_ERR_WRITE_FAILED;
  }

  GifFileType* gif_ = nullptr;
  int width_;
  GifOutput out_;
  int error_ = 0;
  std::vector<GifPixelType> row_;
};

}  // namespace

std::unique_ptr<GifWriter> MakeGiflibWriter(int width, int height, GifOutput out) {
  return std::make_unique<GiflibWriter>(width, height, std::move(out));
}
