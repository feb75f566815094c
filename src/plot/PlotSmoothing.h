// Smoothed lines of plot curves: the moving average, the interpolating cubic
// spline and the least-squares polynomial, with the thinning of large curves
// to one point per 1/200 of the X range and the sampled path that the
// painting draws. Values are in data units (decimal logarithms on
// logarithmic axes); the painting maps them to pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/Globals.h"

namespace kov {

// Samples of a smoothed line.
constexpr int SmoothSamples = 200;

// Smoothing codes of a curve.
constexpr uint8_t SmoothNone = 0;
constexpr uint8_t SmoothSpline = 1;
inline bool IsMovingAverageCode(int code) { return code >= 2 && code <= 240; }
inline bool IsPolynomialCode(int code) { return code >= 241 && code <= 255; }

struct TDataPoint {
  Extended X = 0;
  Extended Y = 0;
  bool operator==(const TDataPoint&) const = default;
};

// Half window of a moving average: Round(2^(code - 2)) div 2 (codes 2 .. 9
// give windows of 1, 3, 5, 9, 17, 33, 65 and 129 points), held at 64.
int MovingAverageHalfWindow(int code);

// The moving-average line of Count points (1-based arrays X[1..], Y[1..]
// passed as pointers to their first element): point 1 unchanged, then every
// point at its own X and the mean of the Y values within the half window,
// weighted 1 / (distance + 1).
std::vector<TDataPoint> MovingAveragePoints(const Extended* x, const Extended* y, int count,
                                            int code);

// The points a spline or polynomial is built on: all points in data order
// when there are at most Samples, otherwise one point per 1/Samples of the X
// range (the first in data order reaching a position; points outside the
// range dropped), in X order. XMin .. XMax narrow the range; X and Y are
// taken as decimal logarithms on logarithmic axes.
std::vector<TDataPoint> SmoothingPoints(const Extended* x, const Extended* y, int count, bool xLog,
                                        bool yLog, Extended xMin, Extended xMax,
                                        int samples = SmoothSamples);

// The interpolating cubic spline with end conditions that match the third
// derivatives of the cubics through the first four and the last four
// points; the straight line for 2 points, the parabola for 3. On the
// segment from X[i]: Y[i] + d (B[i] + d (C[i] + d D[i])), d = u - X[i].
struct TCubicSpline {
  std::vector<Extended> X, Y, B, C, D;
};
// False for fewer than 2 points, for two equal neighbouring X values and
// whenever the system cannot be solved. Points with falling X are used in
// reverse order.
bool CubicSplineCoefficients(const std::vector<TDataPoint>& points, TCubicSpline& spline);
Extended EvalCubicSpline(const TCubicSpline& spline, Extended u);

// The least-squares polynomial of a curve: degree the smaller of 256 - code
// and the point count - 1, coefficients C[0] .. C[Degree].
struct TSmoothPolynomial {
  int Degree = 0;
  std::array<Extended, 12> C{};
};
bool FitSmoothingPolynomial(const std::vector<TDataPoint>& points, int code,
                            TSmoothPolynomial& polynomial);
Extended EvalFitPolynomial(const TSmoothPolynomial& polynomial, Extended u);

// A spline or a polynomial prepared for one curve.
struct TSmoothLine {
  int Code = SmoothNone;
  std::vector<TDataPoint> Points;  // what the line is built on
  TCubicSpline Spline;
  TSmoothPolynomial Polynomial;
};
// Builds the line for Code (1, or 241 .. 255) of Samples samples (205 on
// paper); false when it cannot be computed (the curve is then drawn
// unsmoothed).
bool PrepareSmoothLine(const Extended* x, const Extended* y, int count, bool xLog, bool yLog,
                       Extended xMin, Extended xMax, int code, TSmoothLine& line,
                       int samples = SmoothSamples);
// The path of the line: its first point, then Samples - 1 samples evenly
// spaced from the first to the last X of its points; OddOnly keeps only the
// samples with an odd number (the dotted line style).
std::vector<TDataPoint> SmoothPath(const TSmoothLine& line, bool oddOnly = false,
                                   int samples = SmoothSamples);

}  // namespace kov
