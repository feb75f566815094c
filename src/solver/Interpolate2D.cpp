/*
 * Estimates z at one (x, y) from scattered rows of x, y and z. The sign of N picks the method:
 * negative fits a least-squares quadratic surface by Gauss-Jordan elimination, otherwise a radial
 * basis through the rows is solved by LU decomposition. Either way the rows are first checked,
 * trimmed and cut to the nearest ones, and this changes the caller's data. Failures travel through
 * Run.ErrorCode, with -999 as a filler result, so the code and not the number tells whether the
 * answer counts.
 */
#include "solver/Interpolate2D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Warnings.h"

namespace kov {

namespace {

constexpr int Interpolate2DHelp = 399;

// Fills the parameters of msgMinimumPoints, which serves both as an error and as a warning; call
// it before the message text is built.
void SetMinimumPointsParams() {
  SetMessageParam(1, std::to_string(Interpolate2DMinimumPoints));
  SetMessageParam(2, "Interpolate2D");
}

// The threshold lies far beyond the range of a double, so a cell must stay Extended up to this
// test.
bool IsBlank(Extended v) { return v > 4.995E3998L; }

// Chooses the rows to interpolate through: the data shrinks to the N rows
// nearest to (AtX, AtY) (distances scaled by the ranges of x and y) when the
// table holds at least N rows.
bool SelectNearestPoints(TScatteredData& d, int32_t& n, Extended atX, Extended atY) {
  // The length of X sets the row count, so Y and Z must be at least as long.
  int32_t count = static_cast<int32_t>(d.X.size());
  if (count < Interpolate2DMinimumPoints) {
    SetMinimumPointsParams();
    Run.PendingHelpContext = Interpolate2DHelp;
    Run.ErrorCode = msgMinimumPoints;
    return false;
  }
  // The sign of N has already been read by Interpolate2DPoints, so only its size matters here: N =
  // -8 with 20 rows gives 8.
  n = std::min(std::abs(n), count);
  // Trailing rows that are not filled in are not data.
  auto rowBlank = [&](int32_t i) { return IsBlank(d.X[i]) || IsBlank(d.Y[i]) || IsBlank(d.Z[i]); };
  while (count > 4 && rowBlank(count - 1)) --count;
  // The starting limits lie outside the blank threshold, so the first filled row replaces them.
  Extended minX = 1E3999L, maxX = -1E3999L, minY = 1E3999L, maxY = -1E3999L;
  for (int32_t i = 0; i < count; ++i) {
    // After the trailing rows are dropped, a blank in any remaining row is an error, reported with
    // its row number counted from 1.
    if (rowBlank(i)) {
      SetMessageParam(1, std::to_string(i + 1));
      Run.ErrorCode = msgMissingDataInRow;
      return false;
    }
    minX = std::min(minX, d.X[i]);
    maxX = std::max(maxX, d.X[i]);
    minY = std::min(minY, d.Y[i]);
    maxY = std::max(maxY, d.Y[i]);
  }
  d.X.resize(static_cast<size_t>(count));
  d.Y.resize(static_cast<size_t>(count));
  d.Z.resize(static_cast<size_t>(count));
  const Extended rangeX = maxX - minX, rangeY = maxY - minY;
  // Both ranges are divisors in the distance below, so a constant x or y has to be refused first.
  if (rangeX == 0 || rangeY == 0) {
    SetMessageParam(1, rangeX == 0 ? d.XName : d.YName);
    Run.PendingHelpContext = Interpolate2DHelp;
    Run.ErrorCode = msgNoVariability;
    return false;
  }
  // Too small a request, such as N = 0, is raised to the minimum with a warning and the
  // calculation goes on.
  if (n < Interpolate2DMinimumPoints) {
    n = Interpolate2DMinimumPoints;
    SetMinimumPointsParams();
    AddWarning(MessageText(msgMinimumPoints), false);
  }
  // When trimming has left fewer than n rows, all of them are used in their table order.
  if (count >= n) {
    std::vector<Extended> dist(static_cast<size_t>(count));
    std::vector<int32_t> index(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      // Scaling lets x and y count equally whatever their units: with ranges 100 and 1, an offset
      // of 10 in x and one of 0.1 in y each add 0.01.
      const Extended dx = (atX - d.X[i]) / rangeX, dy = (atY - d.Y[i]) / rangeY;
      dist[i] = dx * dx + dy * dy;
      index[i] = i;
    }
    HeapSortWithIndex(count, dist.data(), index.data());
    TScatteredData nearest;
    for (int32_t k = 0; k < n; ++k) {
      nearest.X.push_back(d.X[index[k]]);
      nearest.Y.push_back(d.Y[index[k]]);
      nearest.Z.push_back(d.Z[index[k]]);
    }
    d.X.swap(nearest.X);
    d.Y.swap(nearest.Y);
    d.Z.swap(nearest.Z);
  }
  return true;
}

// Crout's LU decomposition with implicit partial pivoting (each row scaled by
// its largest element). A zero pivot is replaced by a tiny one and reported
// as 301: two equal points make the distance matrix singular.
bool LUDecompose(std::vector<Extended>& a, int32_t n, std::vector<int32_t>& perm) {
  std::vector<Extended> scale(static_cast<size_t>(n));
  perm.assign(static_cast<size_t>(n), 0);
  auto A = [&](int32_t i, int32_t j) -> Extended& { return a[static_cast<size_t>(i) * n + j]; };
  for (int32_t i = 0; i < n; ++i) {
    Extended big = 0;
    for (int32_t j = 0; j < n; ++j) big = std::max(big, std::fabs(A(i, j)));
    if (big == 0) {
      // A row of zeros has no scale factor, since 1 / big would divide by zero.
      Run.ErrorCode = msgSingularity;
      return false;
    }
    scale[i] = 1 / big;
  }
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t i = 0; i < j; ++i) {
      Extended sum = A(i, j);
      for (int32_t k = 0; k < i; ++k) sum -= A(i, k) * A(k, j);
      A(i, j) = sum;
    }
    // The search for a pivot is essential here: a distance matrix has zeros on its diagonal, so
    // even the first pivot must come from another row.
    Extended big = 0;
    int32_t imax = j;
    for (int32_t i = j; i < n; ++i) {
      Extended sum = A(i, j);
      for (int32_t k = 0; k < j; ++k) sum -= A(i, k) * A(k, j);
      A(i, j) = sum;
      const Extended merit = scale[i] * std::fabs(sum);
      if (merit >= big) {
        big = merit;
        imax = i;
      }
    }
    if (j != imax) {
      for (int32_t k = 0; k < n; ++k) std::swap(A(imax, k), A(j, k));
      // Row imax now holds the old row j and needs its scale; scale[j] is not read again.
      scale[imax] = scale[j];
    }
    // perm[j] records the swap made at step j, not a final row order, so the back substitution
    // must replay the swaps in sequence.
    perm[j] = imax;
    if (A(j, j) == 0) {
      A(j, j) = 1E-20L;
      // An earlier error is kept. The decomposition still runs to its end and returns true, so the
      // caller must look at Run.ErrorCode too.
      if (Run.ErrorCode <= 0) Run.ErrorCode = msgInterpolate2DIllegal;
    }
    if (j != n - 1) {
      const Extended inv = 1 / A(j, j);
      for (int32_t i = j + 1; i < n; ++i) A(i, j) *= inv;
    }
  }
  return true;
}

// Solves in place: b enters as the right-hand side and leaves as the solution. It needs a and perm
// exactly as LUDecompose left them.
void LUBackSubstitute(const std::vector<Extended>& a, int32_t n, const std::vector<int32_t>& perm,
                      std::vector<Extended>& b) {
  auto A = [&](int32_t i, int32_t j) { return a[static_cast<size_t>(i) * n + j]; };
  // Index of the first nonzero element of the permuted b; the products before it would all be zero
  // and are skipped.
  int32_t first = -1;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t ip = perm[i];
    Extended sum = b[ip];
    b[ip] = b[i];
    if (first >= 0)
      for (int32_t j = first; j < i; ++j) sum -= A(i, j) * b[j];
    else if (sum != 0)
      first = i;
    b[i] = sum;
  }
  for (int32_t i = n - 1; i >= 0; --i) {
    Extended sum = b[i];
    for (int32_t j = i + 1; j < n; ++j) sum -= A(i, j) * b[j];
    b[i] = sum / A(i, i);
  }
}

// Finds weights w so that the sum of w[i] times the distance to row i gives z at each row. For two
// rows 5 apart with z of 10 and 20 the weights are 4 and 2; at the first row this gives 4 * 0 + 2
// * 5 = 10.
Extended RadialBasis(const TScatteredData& d, Extended atX, Extended atY) {
  const int32_t n = static_cast<int32_t>(d.X.size());
  std::vector<Extended> a;
  try {
    a.assign(static_cast<size_t>(n) * n, 0);
  } catch (const std::bad_alloc&) {
    Run.ErrorCode = msgOutOfMemory;
    return -999;
  }
  // Two rows at one point give the matrix two equal rows: it is singular,
  // though the elimination's rounding can leave the pivot of the second a
  // hair from zero and answer a value made of that hair.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j)
      if (d.X[i] == d.X[j] && d.Y[i] == d.Y[j]) {
        Run.ErrorCode = msgInterpolate2DIllegal;
        return -999;
      }
  // These distances are in the raw units of x and y, not scaled as in the choice of rows.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      a[static_cast<size_t>(i) * n + j] = std::hypot(d.X[i] - d.X[j], d.Y[i] - d.Y[j]);
  // w starts as the z values and is overwritten with the weights.
  std::vector<Extended> w = d.Z;
  std::vector<int32_t> perm;
  if (!LUDecompose(a, n, perm) || Run.ErrorCode > 0) return -999;
  LUBackSubstitute(a, n, perm, w);
  Extended r = 0;
  for (int32_t i = 0; i < n; ++i) r += w[i] * std::hypot(d.X[i] - atX, d.Y[i] - atY);
  return r;
}

// Fixes the order of the six coefficients for both the fit and the evaluation; x = 2, y = 3 gives
// 1, 2, 4, 3, 9, 6.
void Basis(Extended x, Extended y, Extended b[6]) {
  b[0] = 1;
  b[1] = x;
  b[2] = x * x;
  b[3] = y;
  b[4] = y * y;
  b[5] = x * y;
}

}  // namespace

// Sorts Keys ascending and moves Index along with them: keys 3, 1, 2 with indices 0, 1, 2 end as
// 1, 2, 3 with 1, 2, 0.
void HeapSortWithIndex(int32_t N, Extended* Keys, int32_t* Index) {
  if (N < 2) return;
  // 1-based heap over Keys[0..N-1].
  auto K = [&](int32_t i) -> Extended& { return Keys[i - 1]; };
  auto I = [&](int32_t i) -> int32_t& { return Index[i - 1]; };
  int32_t l = N / 2 + 1, ir = N;
  for (;;) {
    double key;
    int32_t idx;
    // While l > 1 the heap is being built from the last parent down; afterwards each pass moves
    // the largest key to the end and shrinks the heap.
    if (l > 1) {
      --l;
      key = static_cast<double>(K(l));
      idx = I(l);
    } else {
      key = static_cast<double>(K(ir));
      idx = I(ir);
      K(ir) = K(1);
      I(ir) = I(1);
      if (--ir == 1) {
        K(1) = key;
        I(1) = idx;
        return;
      }
    }
    int32_t i = l, j = l + l;
    while (j <= ir) {
      if (j < ir && K(j) < K(j + 1)) ++j;
      if (key < K(j)) {
        K(i) = K(j);
        I(i) = I(j);
        i = j;
        j += j;
      } else {
        // Pushes j past ir to end the sift, as both children are no larger than key.
        j = ir + 1;
      }
    }
    K(i) = key;
    I(i) = idx;
  }
}

// Solves A * x = B with full pivoting, overwriting both; x is left in B. RelativeTiny is measured
// against the largest element of A, and 0 turns that test off.
bool GaussJordanSolve(std::vector<Extended>& A, std::vector<Extended>& B, int32_t n, Extended RelativeTiny) {
  std::vector<int32_t> pivoted(static_cast<size_t>(n), 0), rowOf(static_cast<size_t>(n)),
      colOf(static_cast<size_t>(n));
  auto M = [&](int32_t i, int32_t j) -> Extended& { return A[static_cast<size_t>(i) * n + j]; };
  Extended largest = 0;
  for (int32_t i = 0; i < n * n; ++i) largest = std::max(largest, std::fabs(A[static_cast<size_t>(i)]));
  const Extended tiny = RelativeTiny * largest;
  for (int32_t step = 0; step < n; ++step) {
    Extended big = 0;
    int32_t prow = -1, pcol = -1;
    for (int32_t j = 0; j < n; ++j) {
      if (pivoted[j] == 1) continue;
      for (int32_t k = 0; k < n; ++k) {
        if (pivoted[k] == 0 && std::fabs(M(j, k)) >= big) {
          big = std::fabs(M(j, k));
          prow = j;
          pcol = k;
        } else if (pivoted[k] > 1) {
          Run.ErrorCode = msgSingularity;
          return false;
        }
      }
    }
    // A largest remaining element that is only rounding left of a dependent
    // column: the system has no single solution.
    if (pcol < 0 || (tiny > 0 && big <= tiny)) {
      Run.ErrorCode = msgSingularity;
      return false;
    }
    if (++pivoted[pcol] > 1) {
      Run.ErrorCode = msgSingularity;
      return false;
    }
    // Moving the pivot onto the diagonal makes B[pcol] the value of unknown pcol, so the solution
    // needs no reordering at the end.
    if (prow != pcol) {
      for (int32_t l = 0; l < n; ++l) std::swap(M(prow, l), M(pcol, l));
      std::swap(B[prow], B[pcol]);
    }
    rowOf[step] = prow;
    colOf[step] = pcol;
    if (M(pcol, pcol) == 0) {
      Run.ErrorCode = msgSingularity;
      return false;
    }
    const Extended inv = 1 / M(pcol, pcol);
    M(pcol, pcol) = 1;
    for (int32_t l = 0; l < n; ++l) M(pcol, l) *= inv;
    B[pcol] *= inv;
    for (int32_t r = 0; r < n; ++r) {
      if (r == pcol) continue;
      // The factor is saved before its cell is cleared, because the row update below still needs
      // it.
      const Extended f = M(r, pcol);
      M(r, pcol) = 0;
      for (int32_t l = 0; l < n; ++l) M(r, l) -= M(pcol, l) * f;
      B[r] -= B[pcol] * f;
    }
  }
  return true;
}

bool FitQuadraticSurface(const std::vector<Extended>& X, const std::vector<Extended>& Y,
                         const std::vector<Extended>& Z, Extended Coefficients[6]) {
  // Normal equations of the least-squares fit. Each point adds a matrix of rank one, so fewer than
  // six points cannot fix the six coefficients.
  std::vector<Extended> m(36, 0), r(6, 0);
  for (size_t p = 0; p < X.size(); ++p) {
    Extended b[6];
    Basis(X[p], Y[p], b);
    for (int j = 0; j < 6; ++j) {
      for (int k = 0; k < 6; ++k) m[static_cast<size_t>(j) * 6 + k] += b[j] * b[k];
      r[j] += b[j] * Z[p];
    }
  }
  // Points that fix no quadratic surface (all on two lines, say) leave the
  // normal equations singular up to rounding: refused, not solved into noise.
  if (!GaussJordanSolve(m, r, 6, 1E-15L)) return false;
  for (int j = 0; j < 6; ++j) Coefficients[j] = r[j];
  return true;
}

Extended EvaluateQuadraticSurface(const Extended Coefficients[6], Extended X, Extended Y) {
  Extended b[6];
  Basis(X, Y, b);
  Extended r = 0;
  for (int j = 0; j < 6; ++j) r += Coefficients[j] * b[j];
  return r;
}

Extended Interpolate2DPoints(TScatteredData& Data, int32_t N, Extended AtX, Extended AtY) {
  // The sign has to be read from N itself, since SelectNearestPoints overwrites n with a positive
  // count.
  const bool quadratic = N < 0;
  int32_t n = N;
  if (!SelectNearestPoints(Data, n, AtX, AtY)) return -999;
  if (quadratic) {
    Extended c[6];
    if (!FitQuadraticSurface(Data.X, Data.Y, Data.Z, c)) return -999;
    return EvaluateQuadraticSurface(c, AtX, AtY);
  }
  const Extended r = RadialBasis(Data, AtX, AtY);
  return Run.ErrorCode > 0 ? -999 : r;
}

}  // namespace kov
