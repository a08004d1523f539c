// Where the 640 x 480 screen stands in a window or a page of any size: scaled by the largest
// whole number that fits (at least 1), in the middle, black around it. The output is
// measured in device pixels; pointer positions come in the window's own units, which differ
// from pixels on high-density displays.
#pragma once

#include <algorithm>
#include <cmath>

struct Letterbox {
  int scale = 1;
  int left = 0;  // where the screen starts, in device pixels
  int top = 0;
  double unitsToPixelsX = 1;
  double unitsToPixelsY = 1;

  static Letterbox For(int pixelsW, int pixelsH, int unitsW, int unitsH, int screenW = 640,
                       int screenH = 480) {
    Letterbox b;
    b.scale = std::max(1, std::min(pixelsW / screenW, pixelsH / screenH));
    b.left = (pixelsW - screenW * b.scale) / 2;
    b.top = (pixelsH - screenH * b.scale) / 2;
    if (unitsW > 0 && unitsH > 0) {
      b.unitsToPixelsX = double(pixelsW) / unitsW;
      b.unitsToPixelsY = double(pixelsH) / unitsH;
    }
    return b;
  }

  // The screen pixel under a window position; outside the screen, the nearest edge pixel.
  void ToScreen(double ux, double uy, int& sx, int& sy, int screenW = 640, int screenH = 480) const {
    double px = ux * unitsToPixelsX - left, py = uy * unitsToPixelsY - top;
    sx = std::clamp(px < 0 ? -1 : int(px) / scale, 0, screenW - 1);
    sy = std::clamp(py < 0 ? -1 : int(py) / scale, 0, screenH - 1);
  }

  // The window position at the middle of a screen pixel.
  void ToWindow(int sx, int sy, int& ux, int& uy) const {
    ux = int((left + sx * scale + scale / 2.0) / unitsToPixelsX);
    uy = int((top + sy * scale + scale / 2.0) / unitsToPixelsY);
  }
};

// Where the screen stands on a page: in the largest 4:3 box the page's area allows, scaled by a
// whole number of device pixels where that fills at least kWholeShare of the box, else
// filling the box (each screen pixel still one colour, the page draws it without smoothing).
// A phone's screen would otherwise show the picture at half its width, in letters too small
// to read.
struct PageFit {
  static constexpr double kWholeShare = 0.85;
  double left = 0, top = 0, width = 640, height = 480;  // CSS pixels
  bool whole = true;                                    // a whole number of device pixels

  static PageFit For(double cssW, double cssH, double deviceRatio, int screenW = 640, int screenH = 480) {
    PageFit f;
    if (deviceRatio <= 0) deviceRatio = 1;
    const double fit = std::max(1e-6, std::min(cssW / screenW, cssH / screenH));  // CSS pixels a screen pixel
    const double device = fit * deviceRatio;
    const double whole = std::floor(device);
    f.whole = whole >= 1 && whole >= kWholeShare * device;
    const double scale = f.whole ? whole / deviceRatio : fit;
    f.width = screenW * scale;
    f.height = screenH * scale;
    // On whole device pixels, so that no screen pixel straddles two.
    f.left = std::floor((cssW - f.width) / 2 * deviceRatio) / deviceRatio;
    f.top = std::floor((cssH - f.height) / 2 * deviceRatio) / deviceRatio;
    return f;
  }

  // The screen pixel under a place of the page's area; outside it, the nearest edge pixel.
  void ToScreen(double x, double y, int& sx, int& sy, int screenW = 640, int screenH = 480) const {
    const double u = (x - left) * screenW / width, v = (y - top) * screenH / height;
    sx = std::clamp(u < 0 ? 0 : int(u), 0, screenW - 1);
    sy = std::clamp(v < 0 ? 0 : int(v), 0, screenH - 1);
  }
  // Screen pixels a CSS pixel of movement is worth.
  double ScreenPerCss(int screenW = 640) const { return screenW / width; }
};
