// The one-variable searches (golden section, quadratic approximations), which
// also minimise along a line for the several-variable methods, and the two
// line-search methods: direct search in conjugate directions and variable
// metric with a finite-difference gradient. Every function value comes from
// LineObjective or EvaluateAtPoint (one trial solve each).
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/AnalysisRandom.h"
#include "analysis/MinMaxRun.h"
#include "core/OptimisationSettings.h"
#include "core/Records.h"
#include "core/RunState.h"

namespace kov {

namespace {

// The golden section keeps its bracket only through the ratio's identity
// 1/g - g = 1: the ratio is exact to the working precision, since over a wide
// interval eight digits would leave the search a bracket that has drifted off
// the minimum. The quadratic method's golden step is a plain step fraction.
constexpr Extended GoldenRatio = 0.618033988749894848204586834365638118L;
constexpr Extended GoldenStep = 0.61803399L;
constexpr Extended Magnification = 1.618034L;
constexpr Extended LargestParabolicStep = 100;
constexpr Extended TinyDenominator = 1E-20L;
// The first step of a line search, as a share of the variables' ranges.
constexpr Extended FirstStep = 0.1L;

bool Stopped() { return Run.ErrorCode > 0 || Run.StopRequested; }

size_t I(int i) { return static_cast<size_t>(i); }

}  // namespace

Extended SignOf(Extended a, Extended b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

// The search works on variables scaled by their limits, so the tolerance is
// a share of each variable's range: the same wherever the range lies and in
// whatever units it is given.
bool StepConverged(const TMinMaxRun& r, Extended d) {
  const Extended tol = std::fabs(r.Settings->Tolerance);
  if (r.n == 1) return std::fabs(d) <= tol;
  for (int i = 1; i <= r.n; ++i)
    if (std::fabs(d * r.D[I(i)]) > tol) return false;
  return true;
}

void NoteStepStop(TMinMaxRun& r, Extended first, Extended before, Extended after) {
  const Extended gain = before - after;
  const Extended scale = std::max(std::fabs(after), std::fabs(first - after));
  if (gain > std::fabs(r.Settings->Tolerance) * scale) r.StoppedWhileImproving = true;
}

// ---- Golden section ---------------------------------------------------------------------

Extended GoldenSectionSearch(TMinMaxRun& r, TBracket points, Extended& xMin) {
  const Extended tol = r.Settings->Tolerance;
  Extended L = std::fabs(points[1].x - points[2].x) * GoldenRatio;
  const Extended lo = points[1].x, hi = points[2].x;
  TLinePoint left{hi - L, 0}, right{lo + L, 0};
  left.f = LineObjective(r, left.x);
  right.f = LineObjective(r, right.x);
  TLinePoint remembered = right;
  do {
    L *= GoldenRatio;
    if (right.f < left.f) {
      const TLinePoint oldLeft = left;
      left = right;
      right.x = oldLeft.x + L;
      right.f = LineObjective(r, right.x);
      remembered = right;
    } else {
      const TLinePoint oldRight = right;
      right = left;
      left.x = oldRight.x - L;
      left.f = LineObjective(r, left.x);
      remembered = left;
    }
  } while (!Stopped() && !(L < tol));
  TLinePoint chosen = remembered;
  if (right.f < chosen.f) chosen = right;
  if (left.f < chosen.f) chosen = left;
  xMin = chosen.x;
  LineObjective(r, xMin);
  return chosen.f;
}

// ---- Quadratic approximations (parabolic steps safeguarded by golden ones) ----------

Extended QuadraticSearch(TMinMaxRun& r, TBracket points, Extended& xMin) {
  const Extended tolerance = r.Settings->Tolerance;
  Extended a = points[1].x, b = points[2].x;
  Extended x = points[3].x, w = x, v = x;
  Extended fx = points[3].f, fw = fx, fv = fx;
  Extended e = 0, d = 0;
  const Extended first = fx;
  for (;;) {
    const Extended xm = (a + b) / 2;
    const Extended tol1 = std::fabs(x) * tolerance + 1E-20L;
    const Extended tol2 = 2 * tol1;
    if (std::fabs(x - xm) <= tol2 - (b - a) / 2) break;
    bool golden = true;
    if (std::fabs(e) > tol1) {
      Extended rr = (x - w) * (fx - fv);
      Extended q = (x - v) * (fx - fw);
      Extended p = (x - v) * q - (x - w) * rr;
      q = 2 * (q - rr);
      if (q > 0) p = -p;
      q = std::fabs(q);
      const Extended etemp = e;
      e = d;
      if (!(std::fabs(p) >= std::fabs(q * etemp / 2) || p <= q * (a - x) || p >= q * (b - x))) {
        d = p / q;
        const Extended u = x + d;
        if (u - a < tol2 || b - u < tol2) d = SignOf(tol1, xm - x);
        golden = false;
      }
    }
    if (golden) {
      e = x >= xm ? a - x : b - x;
      d = GoldenStep * e;
    }
    const Extended u = std::fabs(d) >= tol1 ? x + d : x + SignOf(tol1, d);
    const Extended fu = LineObjective(r, u);
    const Extended before = fx;
    if (fu < fx) {
      if (u >= x)
        a = x;
      else
        b = x;
      v = w, fv = fw;
      w = x, fw = fx;
      x = u, fx = fu;
    } else {
      if (u < x)
        a = u;
      else
        b = u;
      if (fu <= fw || w == x) {
        v = w, fv = fw;
        w = u, fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u, fv = fu;
      }
    }
    if (Stopped()) break;
    if (StepConverged(r, d)) {
      // With one variable this is the run's own stop; in a line search the
      // method above judges its own.
      if (r.n == 1) NoteStepStop(r, first, before, fx);
      break;
    }
  }
  Extended fret = LineObjective(r, x);
  xMin = x;
  // The ends as they were passed in: a minimum on a limit is found there.
  for (const Extended end : {points[1].x, points[2].x}) {
    const Extended fe = LineObjective(r, end);
    if (Run.ErrorCode <= 0 && fe < fx) {
      fx = fe;
      x = end;
      fret = fe;
      xMin = end;
    }
  }
  LineObjective(r, xMin);
  return fret;
}

// ---- Line search ------------------------------------------------------------------------

namespace {

// The step t = A + B cut back to the first limit it crosses.
Extended LimitStep(const TMinMaxRun& r, Extended a, Extended b) {
  const Extended t = a + b;
  for (int i = 1; i <= r.n; ++i) {
    const Extended di = r.D[I(i)];
    const Extended y = r.P[I(i)] + t * di;
    if (y < r.Lower(i)) return (r.Lower(i) - r.P[I(i)]) / di;
    if (y > r.Upper(i)) return (r.Upper(i) - r.P[I(i)]) / di;
  }
  return t;
}

void BracketMinimum(TMinMaxRun& r, TBracket& pts) {
  Extended ax = LimitStep(r, pts[1].x, 0);
  Extended bx = LimitStep(r, pts[2].x, 0);
  if (ax == bx) bx = ax + AnalysisUniform();
  Extended fa = LineObjective(r, ax);
  Extended fb = LineObjective(r, bx);
  // The value at the current point (t = 0), when it was evaluated.
  bool haveZero = ax == 0;
  Extended fZero = fa;
  if (fb > fa) {
    std::swap(ax, bx);
    std::swap(fa, fb);
  }
  Extended cx = LimitStep(r, bx, Magnification * (bx - ax));
  Extended fc = LineObjective(r, cx);
  while (fc <= fb && Run.ErrorCode <= 0 && !Run.StopRequested) {
    const Extended rr = (bx - ax) * (fb - fc);
    const Extended q = (bx - cx) * (fb - fa);
    const Extended diff = q - rr;
    Extended den = std::fabs(diff) > TinyDenominator ? std::fabs(diff) : TinyDenominator;
    if (diff < 0) den = -den;
    Extended u = LimitStep(r, bx, -((bx - cx) * q - (bx - ax) * rr) / (2 * den));
    const Extended ulim = LimitStep(r, bx, LargestParabolicStep * (cx - bx));
    Extended fu;
    if ((bx - u) * (u - cx) > 0) {
      fu = LineObjective(r, u);
      if (fu < fc) {
        ax = bx, fa = fb;
        bx = u, fb = fu;
        break;
      }
      if (fu > fb) {
        cx = u, fc = fu;
        break;
      }
      u = LimitStep(r, cx, Magnification * (cx - bx));
      fu = LineObjective(r, u);
    } else if ((cx - u) * (u - ulim) > 0) {
      fu = LineObjective(r, u);
      if (fu < fc) {
        bx = cx, fb = fc;
        cx = u, fc = fu;
        u = LimitStep(r, cx, Magnification * (cx - bx));
        fu = LineObjective(r, u);
      }
    } else if ((u - ulim) * (ulim - cx) >= 0) {
      if (ulim == bx || ulim == cx) break;  // stuck at a limit
      u = ulim;
      fu = LineObjective(r, u);
    } else {
      u = LimitStep(r, cx, Magnification * (cx - bx));
      fu = LineObjective(r, u);
    }
    ax = bx, fa = fb;
    bx = cx, fb = fc;
    cx = u, fc = fu;
  }
  // Order the three points; values travel with their points.
  TLinePoint p[3] = {{ax, fa}, {bx, fb}, {cx, fc}};
  if (p[1].x < p[0].x) std::swap(p[0], p[1]);
  if (p[2].x < p[1].x) std::swap(p[1], p[2]);
  if (p[1].x < p[0].x) std::swap(p[0], p[1]);
  pts[1] = p[0];
  pts[2] = p[2];
  // The interior start of the search is a point whose value was computed:
  // the middle point, or the current point when it lies inside and is lower.
  // Only a bracket without a distinct middle point gets its middle evaluated.
  const bool middleInside = p[1].x > p[0].x && p[1].x < p[2].x;
  pts[3] = p[1];
  if (haveZero && p[0].x < 0 && 0 < p[2].x && (!middleInside || fZero < p[1].f)) {
    pts[3] = {0, fZero};
  } else if (!middleInside) {
    pts[3].x = (p[0].x + p[2].x) / 2;
    pts[3].f = LineObjective(r, pts[3].x);
  }
}

// Minimises along D from P; moves P and scales D to the step taken.
void LineMinimise(TMinMaxRun& r, Extended& fret) {
  Extended s = 0;
  for (int i = 1; i <= r.n; ++i) s += r.D[I(i)] * r.D[I(i)];
  if (s <= 0) {
    fret = Run.MinMaxBestValue + 1.0L;
    return;
  }
  // The first trial step: a tenth of the range along the direction. A
  // step of the whole range could land on a point as good as the start
  // and see no way downhill.
  r.Points[1].x = 0;
  r.Points[2].x = FirstStep / std::sqrt(s);
  BracketMinimum(r, r.Points);
  Extended tMin = 0;
  fret = QuadraticSearch(r, r.Points, tMin);
  for (int i = 1; i <= r.n; ++i) {
    r.D[I(i)] *= tMin;
    Extended p = r.P[I(i)] + r.D[I(i)];
    if (p < r.Lower(i)) p = r.Lower(i);
    if (p > r.Upper(i)) p = r.Upper(i);
    r.P[I(i)] = p;
  }
}

void PresentValues(TMinMaxRun& r) {
  for (int i = 1; i <= r.n; ++i) r.P[I(i)] = r.ToScaled(i, r.Var(i)->Value);
}

// The variables hold the solution at the best point found, also after a
// cancel (StopRequested is set aside for the one evaluation).
void EndAtBestPoint(TMinMaxRun& r) {
  if (Run.MinMaxBestValue == BlankValue) return;  // nothing evaluated yet
  for (int i = 1; i <= r.n; ++i) r.P[I(i)] = r.ToScaled(i, Run.MinMaxBestPoint[I(i)]);
  EvaluateBestPoint(r, Run.MinMaxBestPoint);
}

}  // namespace

// ---- Direct search (conjugate directions) -------------------------------------------

void DirectSearch(TMinMaxRun& r) {
  const int n = r.n;
  // Columns are directions: dir[j][i] is coordinate i of direction j.
  std::vector<std::array<Extended, 21>> dir(I(n + 1));
  auto resetDirections = [&] {
    for (int j = 1; j <= n; ++j) {
      dir[I(j)].fill(0);
      dir[I(j)][I(j)] = 1;
    }
  };
  PresentValues(r);
  resetDirections();
  r.D = dir[I(n)];
  Extended fret = LineObjective(r, 0);
  const Extended first = fret;
  int iteration = 0;
  while (Run.ErrorCode <= 0 && !Run.StopRequested) {
    if (++iteration > n + 1) {
      iteration = 1;
      resetDirections();
    }
    const std::array<Extended, 21> start = r.P;
    const Extended before = fret;
    for (int k = 1; k <= n && !Stopped(); ++k) {
      r.D = dir[I(n + 1 - k)];
      LineMinimise(r, fret);
    }
    if (Stopped()) break;
    r.D = dir[I(n)];
    LineMinimise(r, fret);
    std::array<Extended, 21> delta{};
    Extended len = 0;
    for (int i = 1; i <= n; ++i) {
      delta[I(i)] = r.P[I(i)] - start[I(i)];
      len += delta[I(i)] * delta[I(i)];
    }
    len = std::sqrt(len);
    if (len == 0) len = 1;
    for (int i = 1; i <= n; ++i) delta[I(i)] /= len;
    for (int j = 1; j < n; ++j) dir[I(j)] = dir[I(j + 1)];
    dir[I(n)] = delta;
    // Converged when the whole iteration moved P by less than the tolerance
    // in every coordinate: the step test on the iteration's own displacement.
    r.D = delta;
    if (StepConverged(r, len)) {
      NoteStepStop(r, first, before, fret);
      fret = EvaluateAtPoint(r, r.P);
      break;
    }
  }
  EndAtBestPoint(r);
}

// ---- Variable metric -----------------------------------------------------------------

namespace {

// The difference step of the gradient, a share of each variable's range.
constexpr Extended GradientStep = 1E-4L;

// A point a small step from U, kept inside [Lower, Upper] (all scaled).
Extended PerturbInside(Extended u, Extended lower, Extended upper, Extended step) {
  return std::clamp(u + step, lower, upper);
}

// The gradient on the scale of the search, by central differences (one-sided
// on a limit).
void NumericalGradient(TMinMaxRun& r, std::array<Extended, 21>& g) {
  for (int i = 1; i <= r.n; ++i) {
    r.P[I(i)] = std::clamp(r.P[I(i)], r.Lower(i), r.Upper(i));
    r.Var(i)->Value = r.ToUnits(i, r.P[I(i)]);
  }
  auto valueAt = [&r](int i, Extended u) {
    r.Var(i)->Value = r.ToUnits(i, u);
    if (Run.ErrorCode <= 0 && r.Main->Work.UnknownCount > 0) EvaluateObjective(r);
    const Extended f = r.ObjectiveVar()->Value * Run.MinMaxSign;
    r.Main->Work.Iteration = 1;
    return f;
  };
  for (int i = 1; i <= r.n; ++i) {
    const Extended u0 = r.P[I(i)];
    const Extended uMinus = PerturbInside(u0, r.Lower(i), r.Upper(i), -GradientStep);
    const Extended fMinus = valueAt(i, uMinus);
    const Extended uPlus = PerturbInside(u0, r.Lower(i), r.Upper(i), GradientStep);
    const Extended fPlus = valueAt(i, uPlus);
    g[I(i)] = uMinus == uPlus ? 0 : (fMinus - fPlus) / (uMinus - uPlus);
    r.Var(i)->Value = r.ToUnits(i, u0);
  }
}

// A point this close to a limit (a share of the range) is on it: a step cut
// at a limit ends a rounding error short of it.
constexpr Extended OnLimit = 1E-12L;

bool AtLower(const TMinMaxRun& r, int i) { return r.P[I(i)] <= r.Lower(i) + OnLimit; }
bool AtUpper(const TMinMaxRun& r, int i) { return r.P[I(i)] >= r.Upper(i) - OnLimit; }

// Whether D leaves the box at P: some variable on a limit is pushed outward.
bool LeavesTheBox(const TMinMaxRun& r) {
  for (int i = 1; i <= r.n; ++i) {
    if (r.D[I(i)] < 0 && AtLower(r, i)) return true;
    if (r.D[I(i)] > 0 && AtUpper(r, i)) return true;
  }
  return false;
}

// Steepest descent projected on the free variables: a variable on a limit
// whose descent points out of the box stays where it is. False when nothing
// is left to move (the projected gradient vanishes: an optimum on the limits).
bool ProjectedDescent(TMinMaxRun& r, const std::array<Extended, 21>& g) {
  bool moves = false;
  for (int i = 1; i <= r.n; ++i) {
    Extended d = -g[I(i)];
    if ((d < 0 && AtLower(r, i)) || (d > 0 && AtUpper(r, i))) d = 0;
    r.D[I(i)] = d;
    moves = moves || d != 0;
  }
  return moves;
}

}  // namespace

void VariableMetric(TMinMaxRun& r) {
  const int n = r.n;
  std::vector<std::array<Extended, 21>> H(I(n + 1));
  int iteration = 0;
  auto resetHessian = [&] {
    for (int i = 1; i <= n; ++i) {
      H[I(i)].fill(0);
      H[I(i)][I(i)] = 1;
    }
    iteration = 0;
  };
  PresentValues(r);
  Extended fp = EvaluateAtPoint(r, r.P);
  std::array<Extended, 21> g{}, oldG{}, dg{}, hdg{}, u{};
  NumericalGradient(r, g);
  resetHessian();
  for (int i = 1; i <= n; ++i) r.D[I(i)] = -g[I(i)];
  // The direction is steepest descent (projected on the free variables):
  // when that gains nothing, nothing will.
  bool steepest = true;
  while (Run.ErrorCode <= 0 && !Run.StopRequested) {
    // A step the limits would cut at once goes along them instead: the
    // metric starts afresh from the gradient projected on the free variables.
    if (LeavesTheBox(r)) {
      resetHessian();
      if (!ProjectedDescent(r, g)) break;
      steepest = true;
    }
    ++iteration;
    Extended fret = 0;
    LineMinimise(r, fret);
    // Stopped (a cancel, or no more calls allowed): a gradient now would be
    // made of values that were not solved for.
    if (Stopped()) break;
    const bool stalled = 2 * std::fabs(fret - fp) <= 1E-7L * (std::fabs(fret) + std::fabs(fp) + 1E-15L);
    if (stalled && steepest) break;
    oldG = g;
    NumericalGradient(r, g);
    if (stalled) {
      // The metric's direction gained nothing (on a limit it may point
      // nowhere useful): once more from the projected gradient.
      resetHessian();
      if (!ProjectedDescent(r, g)) break;
      steepest = true;
      fp = fret;
      continue;
    }
    steepest = false;
    for (int i = 1; i <= n; ++i) dg[I(i)] = g[I(i)] - oldG[I(i)];
    Extended fac = 0, fae = 0;
    for (int i = 1; i <= n; ++i) {
      hdg[I(i)] = 0;
      for (int j = 1; j <= n; ++j) hdg[I(i)] += H[I(i)][I(j)] * dg[I(j)];
      fac += dg[I(i)] * r.D[I(i)];
      fae += dg[I(i)] * hdg[I(i)];
    }
    if (std::fabs(fac) < 1E-30L) {
      fac = 1E-6L;
      iteration = n + 1;
    }
    if (std::fabs(fae) < 1E-30L) {
      fae = 1E-6L;
      iteration = n + 1;
    }
    fac = 1 / fac;
    const Extended fad = 1 / fae;
    for (int i = 1; i <= n; ++i) u[I(i)] = fac * r.D[I(i)] - fad * hdg[I(i)];
    if (iteration > n && fret < fp) {
      resetHessian();
    } else {
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
          H[I(i)][I(j)] += fac * r.D[I(i)] * r.D[I(j)] - fad * hdg[I(i)] * hdg[I(j)] +
                           fae * u[I(i)] * u[I(j)];
    }
    fp = fret;
    for (int i = 1; i <= n; ++i) {
      Extended s = 0;
      for (int j = 1; j <= n; ++j) s -= H[I(i)][I(j)] * g[I(j)];
      r.D[I(i)] = s;
    }
  }
  EndAtBestPoint(r);
}

}  // namespace kov
