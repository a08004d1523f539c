// The page's counterpart of the window's letterbox.
#pragma once

#include <algorithm>
#include <cmath>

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
