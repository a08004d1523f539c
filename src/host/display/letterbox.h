// Where the 640 x 480 screen stands in a window of any size: scaled by the largest whole
// number that fits (at least 1), in the middle, black around it. The output is measured in
// device pixels; pointer positions come in the window's own units, which differ from pixels
// on high-density displays.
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
