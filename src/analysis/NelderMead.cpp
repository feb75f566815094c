// The Nelder-Mead simplex method of Min/Max: n + 1 vertices reflected,
// expanded, contracted and shrunk towards the minimum. Points beyond the
// limits are pulled back along their own line, towards the centroid.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "analysis/AnalysisRandom.h"
#include "analysis/MinMaxRun.h"
#include "core/OptimisationSettings.h"
#include "core/Records.h"
#include "core/RunState.h"

namespace kov {

namespace {

using TPoint = std::array<Extended, 21>;

size_t I(int i) { return static_cast<size_t>(i); }

// Below this share of a full reflection the reflected point would lie (almost)
// in the plane of the other vertices: the simplex would lose a dimension
// against a limit and could never leave it again.
constexpr Extended SmallestPullBack = 1E-3L;

struct TSimplex {
  TMinMaxRun& r;
  int n;
  std::vector<TPoint> V;
  std::vector<Extended> y;
  int ilo = 0, ihi = 0, isl = 0, inhi = 0;
  TPoint C{}, R{}, E{}, K{};
  Extended yr = 0;
  // The share of the full reflection that stayed inside the limits.
  Extended reflectShare = 1;

  TSimplex(TMinMaxRun& run) : r(run), n(run.n), V(I(run.n + 1)), y(I(run.n + 1)) {}

  void Rank() {
    ilo = ihi = 0;
    for (int k = 1; k <= n; ++k) {
      if (y[I(k)] < y[I(ilo)]) ilo = k;
      if (y[I(k)] > y[I(ihi)]) ihi = k;
    }
    isl = ihi;
    inhi = ilo;
    for (int k = 0; k <= n; ++k) {
      if (k != ilo && y[I(k)] < y[I(isl)]) isl = k;
      if (k != ihi && y[I(k)] > y[I(inhi)]) inhi = k;
    }
  }

  // The largest share s in [0, 1] such that From + s * (To - From) lies
  // inside every variable's limits (From inside them).
  Extended InsideShare(const TPoint& from, const TPoint& to) const {
    Extended s = 1;
    for (int j = 1; j <= n; ++j) {
      const Extended step = to[I(j)] - from[I(j)];
      if (to[I(j)] > r.Upper(j) && step > 0) s = std::min(s, (r.Upper(j) - from[I(j)]) / step);
      if (to[I(j)] < r.Lower(j) && step < 0) s = std::min(s, (r.Lower(j) - from[I(j)]) / step);
    }
    return std::max<Extended>(s, 0);
  }

  void Reflect() {
    for (int j = 1; j <= n; ++j) {
      Extended sum = 0;
      for (int k = 0; k <= n; ++k) sum += V[I(k)][I(j)];
      C[I(j)] = (sum - V[I(ihi)][I(j)]) / n;
    }
    TPoint full{};
    for (int j = 1; j <= n; ++j) full[I(j)] = 2 * C[I(j)] - V[I(ihi)][I(j)];
    reflectShare = InsideShare(C, full);
    for (int j = 1; j <= n; ++j) R[I(j)] = C[I(j)] + reflectShare * (full[I(j)] - C[I(j)]);
    if (reflectShare < SmallestPullBack) {
      // No usable reflection: the step goes on as if it had failed (a
      // contraction), without a solve.
      yr = y[I(ihi)];
      return;
    }
    yr = EvaluateAtPoint(r, R);
  }

  void ReplaceWorst() {
    V[I(ihi)] = R;
    y[I(ihi)] = yr;
  }

  void Step() {
    if (reflectShare >= SmallestPullBack && yr < y[I(inhi)]) {
      if (yr > y[I(isl)]) {
        ReplaceWorst();
        return;
      }
      TPoint full{};
      for (int j = 1; j <= n; ++j) full[I(j)] = 2 * R[I(j)] - C[I(j)];
      const Extended share = InsideShare(R, full);
      for (int j = 1; j <= n; ++j) E[I(j)] = R[I(j)] + share * (full[I(j)] - R[I(j)]);
      const Extended ye = EvaluateAtPoint(r, E);
      if (ye < y[I(isl)]) {
        V[I(ihi)] = E;
        y[I(ihi)] = ye;
      } else {
        ReplaceWorst();
      }
      return;
    }
    if (reflectShare >= SmallestPullBack && yr < y[I(ihi)]) ReplaceWorst();
    for (int j = 1; j <= n; ++j) K[I(j)] = (V[I(ihi)][I(j)] + C[I(j)]) / 2;
    const Extended yk = EvaluateAtPoint(r, K);
    if (yk < y[I(ihi)]) {
      V[I(ihi)] = K;
      y[I(ihi)] = yk;
      return;
    }
    for (int k = 0; k <= n && !Stopped(); ++k) {
      if (k == ilo) continue;
      for (int j = 1; j <= n; ++j) V[I(k)][I(j)] = (V[I(k)][I(j)] + V[I(ilo)][I(j)]) / 2;
      y[I(k)] = EvaluateAtPoint(r, V[I(k)]);
    }
  }

  static bool Stopped() { return Run.ErrorCode > 0 || Run.StopRequested; }
};

}  // namespace

void NelderMead(TMinMaxRun& r) {
  TMinMaxSettings& s = *r.Settings;
  TSimplex sx(r);
  const int n = r.n;
  s.CallCount = 0;
  for (int j = 1; j <= n; ++j) sx.V[0][I(j)] = r.ToScaled(j, r.Var(j)->Value);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      sx.V[I(k)][I(j)] = r.Lower(j) + AnalysisUniform() * (r.Upper(j) - r.Lower(j));
  for (int k = 0; k <= n && !TSimplex::Stopped(); ++k) sx.y[I(k)] = EvaluateAtPoint(r, sx.V[I(k)]);
  sx.Rank();
  while (!TSimplex::Stopped() &&
         ((sx.y[I(sx.ihi)] > sx.y[I(sx.ilo)] + s.Tolerance && s.CallCount < s.MaxCalls) ||
          s.CallCount < 5 * n)) {
    sx.Reflect();
    sx.Step();
    sx.Rank();
  }
  // The search keeps going until 5n calls are spent, and a shrink step costs
  // n calls at once: either can carry the count past the limit, and then
  // the point found is no solution (the closing solve below is not counted
  // against the limit). A search the limit ended exactly there, its simplex
  // still wider than the tolerance, did not converge: its best point is no
  // optimum, and the run says so.
  r.SearchedPastCallLimit = s.CallCount > s.MaxCalls;
  const bool converged = sx.y[I(sx.ihi)] <= sx.y[I(sx.ilo)] + s.Tolerance;
  if (!r.SearchedPastCallLimit && !converged && !TSimplex::Stopped() && s.CallCount >= s.MaxCalls)
    r.StoppedAtCallLimit = true;
  // The variables hold the solution at the best point found, not at the last
  // point tried.
  EvaluateBestPoint(r, Run.MinMaxBestPoint);
}

}  // namespace kov
