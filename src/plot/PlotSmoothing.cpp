/*
 * Turns the x and y arrays of a curve into a smooth line, either by a weighted moving average or
 * by a fitted function. For a fit, PrepareSmoothLine thins the data, takes logarithms for
 * logarithmic axes and stores spline or polynomial coefficients in a TSmoothLine, which SmoothPath
 * then samples at even steps. SmoothPath relies on PrepareSmoothLine having returned true, since a
 * refused fit leaves no usable coefficients. Its path stays in the coordinates of the prepared
 * points, so a logarithmic axis gets logarithms. The moving average is independent of this and
 * works on the plain values.
 */
#include "plot/PlotSmoothing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/CurveFit.h"
#include "core/RunState.h"
#include "plot/PlotScales.h"

namespace kov {

int MovingAverageHalfWindow(int code) {
  // Codes above 9 are not offered; their windows would grow without bound
  // (2^238 points), so they are held at the widest offered window.
  const int k = std::clamp(code, 2, 9);
  // Each code doubles the window: code 2 gives 0 (the points unchanged), 3 gives 1, 4 gives 2, 5
  // gives 4 and 9 gives 64 points on each side.
  return (1 << (k - 2)) / 2;
}

std::vector<TDataPoint> MovingAveragePoints(const Extended* x, const Extended* y, int count,
                                            int code) {
  std::vector<TDataPoint> points;
  if (count < 1) return points;
  points.reserve(static_cast<size_t>(count));
  // The first point is taken over unaveraged, so the line starts exactly on the data; the last
  // point is averaged with its left neighbours.
  points.push_back({x[0], y[0]});
  const int h = MovingAverageHalfWindow(code);
  for (int i = 2; i <= count; ++i) {
    Extended sum = 0, weights = 0;
    for (int j = std::max(1, i - h); j <= std::min(count, i + h); ++j) {
      // The weight falls with the distance in points, not in x: 1, 1/2, 1/3 and so on. For y = 2,
      // 4, 9 and a half window of 1, the middle point becomes (1 + 4 + 4.5) / 2 = 4.75. Dividing
      // by the summed weights keeps the average right where the window is cut off at an end.
      const Extended w = 1.0L / (std::abs(j - i) + 1);
      sum += w * y[j - 1];
      weights += w;
    }
    points.push_back({x[i - 1], sum / weights});
  }
  return points;
}

namespace {

TDataPoint SmoothingPoint(Extended x, Extended y, bool xLog, bool yLog) {
  return {xLog ? PlotLog10(x) : x, yLog ? PlotLog10(y) : y};
}

}  // namespace

std::vector<TDataPoint> SmoothingPoints(const Extended* x, const Extended* y, int count, bool xLog,
                                        bool yLog, Extended xMin, Extended xMax, int samples) {
  std::vector<TDataPoint> points;
  // Short data is passed on whole and in its own order, without regard to xMin and xMax.
  if (count <= samples) {
    for (int i = 0; i < count; ++i) points.push_back(SmoothingPoint(x[i], y[i], xLog, yLog));
    return points;
  }
  Extended lo = x[0], hi = x[0];
  for (int i = 1; i < count; ++i) {
    lo = std::min(lo, x[i]);
    hi = std::max(hi, x[i]);
  }
  // Thinning covers the part of the data inside the axis range, or the axis range itself if the
  // two do not overlap. The comparison uses plain x values, so xMin and xMax must not be
  // logarithms even when xLog is set.
  lo = std::max(lo, xMin);
  hi = std::min(hi, xMax);
  if (lo >= hi) {
    lo = xMin;
    hi = xMax;
  }
  std::vector<int> taken(static_cast<size_t>(samples) + 2, -1);
  for (int i = 0; i < count; ++i) {
    // Written as a negation so that a NaN x is skipped too.
    if (!(x[i] >= lo && x[i] <= hi)) continue;
    // With lo 0, hi 10 and 100 samples, x = 2.54 gives 25.4, hence position 26. The first point to
    // reach a position keeps it, so at most samples + 1 points remain, ordered by rising position
    // whatever the order of the data.
    const int position = SafeRound((x[i] - lo) / (hi - lo) * samples) + 1;
    if (position < 1 || position > samples + 1) continue;
    if (taken[static_cast<size_t>(position)] < 0) taken[static_cast<size_t>(position)] = i;
  }
  for (int position = 1; position <= samples + 1; ++position) {
    const int i = taken[static_cast<size_t>(position)];
    if (i >= 0) points.push_back(SmoothingPoint(x[i], y[i], xLog, yLog));
  }
  return points;
}

bool CubicSplineCoefficients(const std::vector<TDataPoint>& points, TCubicSpline& spline) {
  const int n = static_cast<int>(points.size());
  if (n < 2) return false;
  spline = TCubicSpline{};
  spline.X.resize(static_cast<size_t>(n));
  spline.Y.resize(static_cast<size_t>(n));
  // The first two points alone decide the direction, and the check below refuses only equal
  // neighbours. The x values must therefore run one way throughout, as the bisection in
  // EvalCubicSpline needs them rising.
  const bool reverse = points[1].X < points[0].X;
  for (int i = 0; i < n; ++i) {
    const TDataPoint& p = points[static_cast<size_t>(reverse ? n - 1 - i : i)];
    spline.X[static_cast<size_t>(i)] = p.X;
    spline.Y[static_cast<size_t>(i)] = p.Y;
  }
  for (int i = 1; i < n; ++i)
    if (spline.X[static_cast<size_t>(i)] == spline.X[static_cast<size_t>(i - 1)]) return false;
  // 1-based working arrays, as the tridiagonal system is written.
  std::vector<Extended> x(static_cast<size_t>(n) + 1), y(static_cast<size_t>(n) + 1),
      b(static_cast<size_t>(n) + 1), c(static_cast<size_t>(n) + 1), d(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    x[static_cast<size_t>(i)] = spline.X[static_cast<size_t>(i - 1)];
    y[static_cast<size_t>(i)] = spline.Y[static_cast<size_t>(i - 1)];
  }
  const auto X = [&](int i) -> Extended& { return x[static_cast<size_t>(i)]; };
  const auto Y = [&](int i) -> Extended& { return y[static_cast<size_t>(i)]; };
  const auto B = [&](int i) -> Extended& { return b[static_cast<size_t>(i)]; };
  const auto C = [&](int i) -> Extended& { return c[static_cast<size_t>(i)]; };
  const auto D = [&](int i) -> Extended& { return d[static_cast<size_t>(i)]; };
  const int nm1 = n - 1;
  if (n == 2) {
    // C and D stay zero, so two points give a straight line.
    B(1) = (Y(2) - Y(1)) / (X(2) - X(1));
    B(2) = B(1);
  } else {
    // Tridiagonal system for sigma = s''/6: B diagonal, D off-diagonal, C
    // right-hand side.
    D(1) = X(2) - X(1);
    C(2) = (Y(2) - Y(1)) / D(1);
    for (int i = 2; i <= nm1; ++i) {
      D(i) = X(i + 1) - X(i);
      B(i) = 2 * (D(i - 1) + D(i));
      C(i + 1) = (Y(i + 1) - Y(i)) / D(i);
      C(i) = C(i + 1) - C(i);
    }
    // End conditions: the third derivatives at both ends are those of the
    // cubics through the first four and the last four points (for three
    // points zero: the parabola).
    B(1) = -D(1);
    B(n) = -D(nm1);
    C(1) = 0;
    C(n) = 0;
    if (n > 3) {
      C(1) = C(3) / (X(4) - X(2)) - C(2) / (X(3) - X(1));
      C(n) = C(nm1) / (X(n) - X(n - 2)) - C(n - 2) / (X(nm1) - X(n - 3));
      C(1) = C(1) * D(1) * D(1) / (X(4) - X(1));
      C(n) = -C(n) * D(nm1) * D(nm1) / (X(n) - X(n - 3));
    }
    // Forward elimination clears the entries below the diagonal; the back substitution after it
    // leaves sigma in C. For the points (0,0), (1,1), (2,4) each sigma becomes 1/3, so s'' = 2, as
    // for y = x^2.
    for (int i = 2; i <= n; ++i) {
      const Extended t = D(i - 1) / B(i - 1);
      B(i) = B(i) - t * D(i - 1);
      C(i) = C(i) - t * C(i - 1);
    }
    C(n) = C(n) / B(n);
    for (int i = nm1; i >= 1; --i) C(i) = (C(i) - D(i) * C(i + 1)) / B(i);
    // The slope at the last point needs the interval width in D(nm1) and the untripled sigma in
    // C(nm1), so it must be computed before the loop below overwrites both.
    B(n) = (Y(n) - Y(nm1)) / D(nm1) + D(nm1) * (C(nm1) + 2 * C(n));
    for (int i = 1; i <= nm1; ++i) {
      // The order matters: B(i) and D(i) use D(i) as the width and C(i) as sigma before each is
      // replaced by its coefficient, and C(i + 1) is still sigma at this point.
      B(i) = (Y(i + 1) - Y(i)) / D(i) - D(i) * (C(i + 1) + 2 * C(i));
      D(i) = (C(i + 1) - C(i)) / D(i);
      C(i) = 3 * C(i);
    }
    C(n) = 3 * C(n);
    D(n) = C(n);
  }
  spline.B.assign(b.begin() + 1, b.end());
  spline.C.assign(c.begin() + 1, c.end());
  spline.D.assign(d.begin() + 1, d.end());
  // A division by zero or an overflow in the elimination shows up here as a non-finite coefficient
  // and refuses the spline.
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(spline.B[static_cast<size_t>(i)]) ||
        !std::isfinite(spline.C[static_cast<size_t>(i)]) ||
        !std::isfinite(spline.D[static_cast<size_t>(i)]))
      return false;
  return true;
}

Extended EvalCubicSpline(const TCubicSpline& spline, Extended u) {
  const int n = static_cast<int>(spline.X.size());
  if (n == 0) return 0;
  // Bisection for X[i] <= u < X[i + 1]; below the first point the first
  // interval, above the last the last point's.
  int i = 0, j = n;
  while (j > i + 1) {
    const int k = (i + j) / 2;
    if (u < spline.X[static_cast<size_t>(k)])
      j = k;
    else
      i = k;
  }
  const size_t s = static_cast<size_t>(i);
  // The coefficients are relative to the left point of the interval, so at a data point dx is 0
  // and the result is its Y exactly.
  const Extended dx = u - spline.X[s];
  return spline.Y[s] + dx * (spline.B[s] + dx * (spline.C[s] + dx * spline.D[s]));
}

bool FitSmoothingPolynomial(const std::vector<TDataPoint>& points, int code,
                            TSmoothPolynomial& polynomial) {
  const int n = static_cast<int>(points.size());
  // Code 254 asks for degree 2, but n points determine at most degree n - 1, so two points reduce
  // it to a line. A single point gives degree 0 and is refused.
  const int degree = std::min(256 - code, n - 1);
  if (degree < 1 || degree > 11) return false;
  std::string type = "POLY" + std::to_string(degree);
  // The fit takes one array holding all x values followed by all y values.
  std::vector<double> inputs(2 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    inputs[static_cast<size_t>(i)] = static_cast<double>(points[static_cast<size_t>(i)].X);
    inputs[static_cast<size_t>(n + i)] = static_cast<double>(points[static_cast<size_t>(i)].Y);
  }
  std::vector<double> outputs(static_cast<size_t>(degree) + 1, 0.0);
  int32_t mode = 0, nInputs = 2 * n, nOutputs = degree + 1;
  // The fit reports through the run's error state; a drawing leaves the
  // state of the last calculation as it was.
  const int32_t savedError = Run.ErrorCode;
  CurveFit1D(type.data(), static_cast<int32_t>(type.size()), &mode, &nInputs, inputs.data(),
             &nOutputs, outputs.data());
  const bool ok = Run.ErrorCode == 0;
  Run.ErrorCode = savedError;
  if (!ok) return false;
  polynomial = TSmoothPolynomial{};
  polynomial.Degree = degree;
  for (int k = 0; k <= degree; ++k) {
    polynomial.C[static_cast<size_t>(k)] = outputs[static_cast<size_t>(k)];
    if (!std::isfinite(polynomial.C[static_cast<size_t>(k)])) return false;
  }
  return true;
}

Extended EvalFitPolynomial(const TSmoothPolynomial& polynomial, Extended u) {
  // Coefficients run from the constant upward: 1, 2, 3 at u = 2 gives 1 + 4 + 12 = 17.
  Extended value = polynomial.C[0], power = 1;
  for (int k = 1; k <= polynomial.Degree; ++k) {
    power *= u;
    value += polynomial.C[static_cast<size_t>(k)] * power;
  }
  return value;
}

bool PrepareSmoothLine(const Extended* x, const Extended* y, int count, bool xLog, bool yLog,
                       Extended xMin, Extended xMax, int code, TSmoothLine& line, int samples) {
  line = TSmoothLine{};
  line.Code = code;
  line.Points = SmoothingPoints(x, y, count, xLog, yLog, xMin, xMax, samples);
  if (code == SmoothSpline) return CubicSplineCoefficients(line.Points, line.Spline);
  if (IsPolynomialCode(code)) return FitSmoothingPolynomial(line.Points, code, line.Polynomial);
  // Any other code has no fitted function; the points are filled in all the same.
  return false;
}

std::vector<TDataPoint> SmoothPath(const TSmoothLine& line, bool oddOnly, int samples) {
  std::vector<TDataPoint> path;
  if (line.Points.empty()) return path;
  const bool spline = line.Code == SmoothSpline;
  const Extended x1 = line.Points.front().X, xn = line.Points.back().X;
  const auto value = [&](Extended u) {
    return spline ? EvalCubicSpline(line.Spline, u) : EvalFitPolynomial(line.Polynomial, u);
  };
  path.reserve(static_cast<size_t>(samples));
  path.push_back(spline ? line.Points.front() : TDataPoint{x1, value(x1)});
  for (int k = 2; k <= samples; ++k) {
    if (oddOnly && k % 2 == 0) continue;
    // For x from 0 to 10 and 5 samples, u takes 2.5, 5, 7.5 and 10 after the first point; oddOnly
    // keeps 5 and 10. With oddOnly the path reaches the last x only if samples is odd. Falling x
    // values give a path that runs backwards in the same way.
    const Extended u = x1 + (xn - x1) * (k - 1) / (samples - 1);
    path.push_back({u, value(u)});
  }
  return path;
}

}  // namespace kov
