#include "plot/XYZGridding.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "plot/PlotRecords.h"
#include "solver/Interpolate2D.h"

namespace kov {

namespace {

// Asks the callback (when there is one); true when the user asked to stop.
bool Report(const TGridProgress& Progress, int Position) { return Progress && Progress(Position); }

// Normalised coordinate of v on the scale Min..Max (a scale without extent
// counts as one unit wide, so that nothing divides by zero).
Extended Normalised(Extended v, Extended Min, Extended Max) {
  const Extended span = Max - Min;
  return (v - Min) / (span != 0 ? span : 1);
}

// The colour value of point k normalised to the colour range; Flat: the
// value when the range has no extent.
Extended NormalisedColor(const TGridJob& Job, int k, bool FlatHalf) {
  const TScatteredPoints& p = *Job.Points;
  const Extended v = p.Color.empty() ? p.Z[static_cast<size_t>(k)] : p.Color[static_cast<size_t>(k)];
  if (Job.ColorMax <= Job.ColorMin) return FlatHalf ? 0.5L : v;
  return (v - Job.ColorMin) / (Job.ColorMax - Job.ColorMin);
}

void ShowFailure(int32_t Code) {
  Run.ErrorCode = Code;
  std::string text;
  if (Code == msgTextInErrorText)
    text = Run.ErrorText;
  else
    GetMessageText(1000, Code, text);
  DisplayMessage(text, 0, true);
}

// Sets the first curve's kind to "being prepared" for the life of the object.
class TPreparingMark {
 public:
  explicit TPreparingMark(TPlotCurveRec* C) : c_(C) {
    if (c_) {
      saved_ = c_->CurveKind;
      c_->CurveKind = CurveKindPreparing;
    }
  }
  ~TPreparingMark() {
    if (c_) c_->CurveKind = saved_;
  }
  TPreparingMark(const TPreparingMark&) = delete;
  TPreparingMark& operator=(const TPreparingMark&) = delete;

 private:
  TPlotCurveRec* c_;
  uint8_t saved_ = 0;
};

// LU decomposition with partial pivoting of the square A in place (unit
// lower L below the diagonal, U on and above it), by blocks of columns so
// that the trailing updates run at the speed of a matrix product. Pivots[j]
// is the row swapped with row j at column j. Column(j) is asked before column j is reduced and between the
// parts of each trailing update (then with the first column still to come);
// true stops the decomposition, which then returns false.
bool FactorInPlace(Eigen::MatrixXd& A, std::vector<Eigen::Index>& Pivots,
                   const std::function<bool(Eigen::Index)>& Column) {
  using Eigen::Index;
  const Index n = A.rows();
  constexpr Index Panel = 48, Part = 256;
  Pivots.assign(static_cast<size_t>(n), 0);
  for (Index k = 0; k < n; k += Panel) {
    const Index b = std::min(Panel, n - k);
    for (Index j = k; j < k + b; ++j) {
      if (Column(j)) return false;
      Index p = 0;
      A.col(j).tail(n - j).cwiseAbs().maxCoeff(&p);
      p += j;
      Pivots[static_cast<size_t>(j)] = p;
      if (p != j) A.row(j).swap(A.row(p));
      const Index below = n - j - 1;
      // A column of zeros has nothing to eliminate; the solve then meets the
      // zero pivot and the weights are not finite (a singular system).
      if (below == 0 || A(j, j) == 0) continue;
      A.col(j).tail(below) /= A(j, j);
      const Index rest = k + b - j - 1;
      if (rest > 0)
        A.block(j + 1, j + 1, below, rest).noalias() -= A.col(j).tail(below) * A.row(j).segment(j + 1, rest);
    }
    const Index t = n - k - b;
    if (t <= 0) continue;
    auto upper = A.block(k, k + b, b, t);
    A.block(k, k, b, b).triangularView<Eigen::UnitLower>().solveInPlace(upper);
    for (Index c = 0; c < t; c += Part) {
      const Index w = std::min(Part, t - c);
      A.block(k + b, k + b + c, t, w).noalias() -= A.block(k + b, k, t, b) * A.block(k, k + b + c, b, w);
      if (Column(k + b)) return false;
    }
  }
  return true;
}

bool GridsReady(const TGridJob& Job) {
  const auto ready = [&](const TGridColumns* g) {
    if (!g || static_cast<int>(g->size()) < Job.Resolution + 1) return false;
    for (int i = 0; i <= Job.Resolution; ++i)
      if (static_cast<int>((*g)[static_cast<size_t>(i)].size()) < Job.Resolution + 1) return false;
    return true;
  };
  return ready(Job.ZGrid) && (!Job.ThreeD || ready(Job.ColorGrid));
}

}  // namespace

bool AllocateGridColumns(TGridColumns& Grid, int Resolution) {
  try {
    Grid.assign(static_cast<size_t>(std::max(Resolution, 0) + 1), std::vector<Extended>(GridColumnLength, 0));
    return true;
  } catch (const std::bad_alloc&) {
    Grid.clear();
    Run.ErrorCode = msgOutOfMemory;
    return false;
  }
}

TGridOutcome SolveRadialBasis(const std::vector<double>& X, const std::vector<double>& Y,
                              const std::vector<std::vector<double>>& RightSides, double Shape,
                              TRbfSystem& System, const TGridProgress& Progress) {
  TGridOutcome out;
  const size_t count = X.size();
  // Points with the same coordinates would give equal rows: the system would
  // be singular and its weights meaningless. They become one centre carrying
  // the mean of their values.
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return X[a] < X[b] || (X[a] == X[b] && Y[a] < Y[b]); });
  System.CX.clear();
  System.CY.clear();
  const size_t sides = RightSides.size();
  std::vector<std::vector<double>> rhs(sides);
  for (size_t k = 0; k < count;) {
    size_t e = k + 1;
    while (e < count && X[order[e]] == X[order[k]] && Y[order[e]] == Y[order[k]]) ++e;
    System.CX.push_back(X[order[k]]);
    System.CY.push_back(Y[order[k]]);
    for (size_t s = 0; s < sides; ++s) {
      double sum = 0;
      for (size_t q = k; q < e; ++q) sum += RightSides[s][order[q]];
      rhs[s].push_back(sum / static_cast<double>(e - k));
    }
    k = e;
  }
  const Eigen::Index n = static_cast<Eigen::Index>(System.CX.size());
  System.Weights.assign(sides, {});
  if (n == 0) return out;
  try {
    Eigen::MatrixXd A(n, n);
    Eigen::MatrixXd B(n, static_cast<Eigen::Index>(sides));
    for (Eigen::Index i = 0; i < n; ++i) {
      for (Eigen::Index j = 0; j <= i; ++j) {
        const double dx = System.CX[static_cast<size_t>(i)] - System.CX[static_cast<size_t>(j)];
        const double dy = System.CY[static_cast<size_t>(i)] - System.CY[static_cast<size_t>(j)];
        const double phi = std::sqrt(dx * dx + dy * dy + Shape);
        A(i, j) = A(j, i) = phi;
      }
      for (size_t s = 0; s < sides; ++s) B(i, static_cast<Eigen::Index>(s)) = rhs[s][static_cast<size_t>(i)];
      if ((i + 1) % 11 == 0 && Report(Progress, RoundHalfEvenToInt<double>(20.0 * static_cast<double>(i + 1) / static_cast<double>(n)))) {
        out.Aborted = true;
        return out;
      }
    }
    // A row of zeros: only a lone centre with c = 0 (every distance to
    // itself is 0 and there is no other point).
    for (Eigen::Index i = 0; i < n; ++i) {
      if (A.row(i).cwiseAbs().maxCoeff() == 0) {
        out.ErrorCode = msgSingularity;
        return out;
      }
    }
    // The decomposition is most of the time for a few thousand points: the
    // bar moves from 20 to 90 over its columns and a stop is heard at each.
    std::vector<Eigen::Index> pivots;
    const auto column = [&](Eigen::Index j) {
      return Report(Progress, RoundHalfEvenToInt<double>(70.0 * static_cast<double>(j) / static_cast<double>(n)) + 20);
    };
    if (!FactorInPlace(A, pivots, column)) {
      out.Aborted = true;
      return out;
    }
    if (Report(Progress, 90)) {
      out.Aborted = true;
      return out;
    }
    for (Eigen::Index j = 0; j < n; ++j)
      if (pivots[static_cast<size_t>(j)] != j) B.row(j).swap(B.row(pivots[static_cast<size_t>(j)]));
    A.triangularView<Eigen::UnitLower>().solveInPlace(B);
    A.triangularView<Eigen::Upper>().solveInPlace(B);
    const Eigen::MatrixXd& W = B;
    if (!W.allFinite()) {
      out.ErrorCode = msgSingularity;
      return out;
    }
    for (size_t s = 0; s < sides; ++s) {
      System.Weights[s].resize(static_cast<size_t>(n));
      for (Eigen::Index i = 0; i < n; ++i) System.Weights[s][static_cast<size_t>(i)] = W(i, static_cast<Eigen::Index>(s));
    }
  } catch (const std::bad_alloc&) {
    out.ErrorCode = msgOutOfMemory;
  }
  return out;
}

double EvaluateRadialBasis(const TRbfSystem& System, int Side, double Shape, double X, double Y) {
  const std::vector<double>& w = System.Weights[static_cast<size_t>(Side)];
  double sum = 0;
  for (size_t k = 0; k < w.size(); ++k) {
    const double dx = System.CX[k] - X, dy = System.CY[k] - Y;
    sum += w[k] * std::sqrt(dx * dx + dy * dy + Shape);
  }
  return sum;
}

TGridOutcome GridByRadialBasis(TGridJob& Job) {
  TPreparingMark mark(Job.FirstCurve);
  TGridOutcome out;
  if (!Job.Points || !GridsReady(Job)) {
    out.ErrorCode = msgOutOfMemory;
    ShowFailure(out.ErrorCode);
    return out;
  }
  TScatteredPoints& p = *Job.Points;
  const int n = p.Count();
  std::vector<double> x, y;
  std::vector<std::vector<double>> sides(Job.ThreeD ? 2 : 1);
  try {
    x.resize(static_cast<size_t>(n));
    y.resize(static_cast<size_t>(n));
    for (auto& s : sides) s.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    out.ErrorCode = msgOutOfMemory;
    ShowFailure(out.ErrorCode);
    return out;
  }
  for (int k = 0; k < n; ++k) {
    const size_t u = static_cast<size_t>(k);
    // The points keep their normalised coordinates: nothing after the
    // gridding reads them as data values.
    p.X[u] = Normalised(p.X[u], Job.XMin, Job.XMax);
    p.Y[u] = Normalised(p.Y[u], Job.YMin, Job.YMax);
    x[u] = static_cast<double>(p.X[u]);
    y[u] = static_cast<double>(p.Y[u]);
    sides[0][u] = static_cast<double>(p.Z[u]);
    if (Job.ThreeD) sides[1][u] = static_cast<double>(NormalisedColor(Job, k, true));
  }
  TRbfSystem system;
  out = SolveRadialBasis(x, y, sides, Job.Shape, system, Job.Progress);
  if (out.Aborted) return out;
  if (out.ErrorCode != 0) {
    ShowFailure(out.ErrorCode);
    return out;
  }
  const int N = Job.Resolution;
  for (int i = 0; i <= N; ++i) {
    if (Report(Job.Progress, RoundHalfEvenToInt<double>(5.0 * i / N) + 95)) {
      out.Aborted = true;
      return out;
    }
    const double xi = static_cast<double>(i) / N;
    for (int j = 0; j <= N; ++j) {
      const double yj = static_cast<double>(j) / N;
      (*Job.ZGrid)[static_cast<size_t>(i)][static_cast<size_t>(j)] =
          system.Weights.empty() || system.Weights[0].empty() ? 0 : EvaluateRadialBasis(system, 0, Job.Shape, xi, yj);
      if (Job.ThreeD)
        (*Job.ColorGrid)[static_cast<size_t>(i)][static_cast<size_t>(j)] =
            system.Weights[1].empty() ? 0 : EvaluateRadialBasis(system, 1, Job.Shape, xi, yj);
    }
  }
  return out;
}

TGridOutcome GridByLocalQuadratic(TGridJob& Job) {
  TPreparingMark mark(Job.FirstCurve);
  TGridOutcome out;
  if (!Job.Points || !GridsReady(Job)) {
    out.ErrorCode = msgOutOfMemory;
    ShowFailure(out.ErrorCode);
    return out;
  }
  const TScatteredPoints& p = *Job.Points;
  // Only the points inside the scales take part.
  std::vector<Extended> px, py, pz, pc;
  for (int k = 0; k < p.Count(); ++k) {
    const size_t u = static_cast<size_t>(k);
    const Extended xn = Normalised(p.X[u], Job.XMin, Job.XMax);
    const Extended yn = Normalised(p.Y[u], Job.YMin, Job.YMax);
    if (xn < 0 || xn > 1 || yn < 0 || yn > 1) continue;
    px.push_back(xn);
    py.push_back(yn);
    pz.push_back(p.Z[u]);
    pc.push_back(Job.ThreeD ? NormalisedColor(Job, k, false) : 0.5L);
  }
  const int m = static_cast<int>(px.size());
  const int N = Job.Resolution;
  const int s = std::min(std::max(25, 3 * N / 2), m);
  std::vector<std::pair<Extended, int>> keys(static_cast<size_t>(m));
  std::vector<Extended> A(36), Az(36), bz(6), bc(6);
  for (int i = 0; i <= N; ++i) {
    if (Report(Job.Progress, RoundHalfEvenToInt<double>(100.0 * i / N))) {
      out.Aborted = true;
      return out;
    }
    const Extended x = static_cast<Extended>(i) / N;
    for (int j = 0; j <= N; ++j) {
      const Extended y = static_cast<Extended>(j) / N;
      for (int k = 0; k < m; ++k) {
        const Extended dx = x - px[static_cast<size_t>(k)], dy = y - py[static_cast<size_t>(k)];
        keys[static_cast<size_t>(k)] = {dx * dx + dy * dy + 1, k};
      }
      // The s nearest points (smallest keys) form the neighbourhood.
      if (s < m) std::nth_element(keys.begin(), keys.begin() + s, keys.end());
      std::fill(A.begin(), A.end(), 0);
      std::fill(bz.begin(), bz.end(), 0);
      std::fill(bc.begin(), bc.end(), 0);
      for (int q = 0; q < s; ++q) {
        const auto& [w, k] = keys[static_cast<size_t>(q)];
        const Extended xk = px[static_cast<size_t>(k)], yk = py[static_cast<size_t>(k)];
        const Extended t[6] = {1, xk, yk, xk * xk, yk * yk, xk * yk};
        for (int d = 0; d < 6; ++d) {
          for (int e = 0; e < 6; ++e) A[static_cast<size_t>(d * 6 + e)] += t[d] * t[e] / w;
          bz[static_cast<size_t>(d)] += pz[static_cast<size_t>(k)] * t[d] / w;
          bc[static_cast<size_t>(d)] += pc[static_cast<size_t>(k)] * t[d] / w;
        }
      }
      Az = A;
      bool ok = GaussJordanSolve(Az, bz, 6);
      if (ok && Job.ThreeD) {
        Az = A;
        ok = GaussJordanSolve(Az, bc, 6);
      }
      if (!ok) {
        out.ErrorCode = msgPlotSingularity;
        ShowFailure(out.ErrorCode);
        return out;
      }
      const auto surface = [&](const std::vector<Extended>& c) {
        return c[0] + c[1] * x + c[2] * y + c[3] * x * x + c[4] * y * y + c[5] * x * y;
      };
      (*Job.ZGrid)[static_cast<size_t>(i)][static_cast<size_t>(j)] = surface(bz);
      if (Job.ThreeD) (*Job.ColorGrid)[static_cast<size_t>(i)][static_cast<size_t>(j)] = surface(bc);
    }
  }
  return out;
}

}  // namespace kov
