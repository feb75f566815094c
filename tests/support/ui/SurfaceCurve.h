// A surface curve for the 3-D view's tests: 4 x 4 cells flat at half height
// (h = 0), x and y over 0..1, z 10..20, the camera at (3, 4, 8), the colour
// value Colour everywhere, the colours following z (their range z's).
#pragma once

#include <utility>
#include <vector>

#include "plot/PlotRecords.h"

namespace kov {

inline TPlotCurveRec FlatSurface(double colour) {
  const int n = 4;
  TPlotCurveRec c;
  c.CurveKind = CurveKind3D;
  size_t count = static_cast<size_t>(n + 1) * (n + 1) + 20;
  std::vector<Extended> x(count, 0), y(count, 0);
  x[0] = y[0] = n;
  x[2] = y[2] = 1;
  x[3] = 10, y[3] = 20;
  x[4] = 1;
  x[5] = 3, x[6] = 4, x[7] = 8;
  y[5] = y[6] = y[7] = 1;
  x[8] = y[8] = -1;
  x[9] = y[9] = 1;
  x[10] = 10, y[10] = 20;
  for (size_t k = 20; k < count; ++k) {
    x[k] = 0.5;
    y[k] = colour;
  }
  c.SetPoints(std::move(x), std::move(y));
  return c;
}

}  // namespace kov
