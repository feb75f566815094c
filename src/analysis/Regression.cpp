/*
 * Fits one table column by least squares to a sum of products of powers of other columns. The term
 * list has to be built first, by SelectIndependents or MakeEqn. DoFit then counts the terms kept,
 * sums the normal equations over the rows, solves them, spreads the solution back over the term
 * numbers and derives the statistics and standard errors. A blank cell is reported through
 * Run.ErrorCode, which the summing loops test as they go.
 */
#include "analysis/Regression.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/CurveFit.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// Stands in for a value that could not be read. A real cell may hold the same number, so TermValue
// and BuildRegressionSystem test Run.ErrorCode and not the value.
constexpr Extended MissingCell = -999;

}  // namespace

bool RegressionGaussJordan(std::vector<Extended>& Matrix, int32_t N, const Extended* RightSide,
                           Extended* Solution) {
  // The elimination overwrites its right side, so it works on a copy, and Solution is written only
  // on success. Matrix is changed in place, and DoFit reads the inverse from it afterwards.
  std::vector<Extended> b(RightSide, RightSide + N);
  switch (GaussJordanEliminate(Matrix.data(), N, N, b.data())) {
    case TEliminationResult::Solved:
      std::copy(b.begin(), b.end(), Solution);
      return true;
    case TEliminationResult::PivotColumnTwice:
      Run.ErrorCode = msgSingularity;
      return false;
    case TEliminationResult::ZeroPivot:
      Run.ErrorCode = msgSingularity;
      DisplayMessage(MessageText(msgSingularity), 0, true);
      return false;
  }
  return false;
}

TLinearRegression::TLinearRegression() { StdError.fill(BlankValue); }

void TLinearRegression::SelectIndependents(const std::vector<int32_t>& listIndices) {
  Independents.fill(0);
  for (int32_t index : listIndices) {
    if (Independents[0] >= MaxRegressionVariables) break;
    // The count in slot 0 is raised before it is used as an index, so columns start at slot 1: the
    // list 4, 7 gives 2, 4, 7, 0 and so on.
    Independents[static_cast<size_t>(++Independents[0])] = index;
  }
  MakeEqn(true);
}

// Term 0 is the constant, with all exponents zero. Two variables at order 2 give x1, x1^2, x2,
// x2^2 and, with cross terms, x1*x2, so LastTerm is 5.
void TLinearRegression::MakeEqn(bool clearExclusions) {
  const int32_t m = Independents[0], n = PolyOrder;
  LastTerm = 0;
  TermExponent[0].fill(0);
  auto next = [this]() -> std::array<int32_t, 10>& {
    // The count sticks at the last slot, which later terms overwrite, so a form too large stays
    // inside the arrays. Nine variables at order 6 have 54 pure powers and 900 cross terms, and
    // LastTerm ends at 101.
    LastTerm = std::min(LastTerm + 1, MaxRegressionTerm);
    TermExponent[static_cast<size_t>(LastTerm)].fill(0);
    return TermExponent[static_cast<size_t>(LastTerm)];
  };
  for (int32_t v = 1; v <= m; ++v)
    for (int32_t p = 1; p <= n; ++p) next()[static_cast<size_t>(v)] = p;
  // Exponents in a cross term stop at n - 1 for each factor, not for their sum: order 1 has no
  // cross terms, while order 3 reaches x1^2*x2^2.
  if (CrossTerms)
    for (int32_t v = 1; v <= m; ++v)
      for (int32_t p = 1; p <= n - 1; ++p)
        for (int32_t w = v + 1; w <= m; ++w)
          for (int32_t q = 1; q <= n - 1; ++q) {
            std::array<int32_t, 10>& e = next();
            e[static_cast<size_t>(v)] = p;
            e[static_cast<size_t>(w)] = q;
          }
  // Exclusions are held by term number, so keeping them makes sense only while the numbers still
  // mean the same terms.
  if (clearExclusions) TermExcluded.fill(0);
}

Extended TLinearRegression::Value(int32_t index, int32_t row) {
  TTableForm* form = TableKind >= 1 && TableKind <= 4 ? Tables.TableForms[TableKind].get() : nullptr;
  if (!form) return MissingCell;
  const int32_t listIndex = index == 0 ? DependentIndex : Independents[static_cast<size_t>(index)];
  const TTableColumn* c = form->theDataLink(listIndex + 1);
  if (!c) return MissingCell;
  const int32_t r = row + RowOffset;
  // A row outside the column's values, row 0 included, reads as blank and takes the error path
  // below.
  const Extended v = r >= 1 && r < static_cast<int32_t>(c->Values.size())
                         ? c->Values[static_cast<size_t>(r)]
                         : BlankValue;
  if (v == BlankValue) {
    // The message names the row before RowOffset is added, and the column counted from 1.
    SetMessageParam(1, std::to_string(row) + ", column " + std::to_string(listIndex + 1));
    Run.ErrorCode = msgMissingDataInRow;
    return MissingCell;
  }
  return v;
}

// A term without positive exponents gives 1 and reads no cell, which is how term 0 becomes the
// intercept. Exponents 2 and 1 at x1 = 3, x2 = 4 give 36.
Extended TLinearRegression::TermValue(int32_t t, int32_t row) {
  Extended product = 1;
  for (int32_t v = 1; v <= MaxRegressionVariables; ++v) {
    const int32_t e = TermExponent[static_cast<size_t>(t)][static_cast<size_t>(v)];
    if (e <= 0) continue;
    const Extended x = Value(v, row);
    if (Run.ErrorCode > 0) return MissingCell;
    for (int32_t k = 0; k < e; ++k) product *= x;
  }
  return product;
}

// Coef[0] needs no exclusion test because DoFit stores 0 for an excluded term.
Extended TLinearRegression::YPredicted(int32_t row) {
  Extended y = Coef[0];
  for (int32_t t = 1; t <= LastTerm; ++t)
    if (!TermExcluded[static_cast<size_t>(t)]) y += Coef[static_cast<size_t>(t)] * TermValue(t, row);
  return y;
}

// Here n must equal the number of terms not excluded. The counters r and s advance only for those,
// so the matrix has no gaps: with term 1 of 0..2 left out, term 2 fills row 1.
void TLinearRegression::BuildRegressionSystem(int32_t n) {
  size_ = n;
  normal_.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
  int32_t r = 0;
  for (int32_t i = 0; i <= LastTerm; ++i) {
    if (TermExcluded[static_cast<size_t>(i)]) continue;
    int32_t s = 0;
    for (int32_t j = 0; j <= LastTerm; ++j) {
      if (TermExcluded[static_cast<size_t>(j)]) continue;
      Extended sum = 0;
      for (int32_t row = FirstRow; row <= LastRow; ++row) {
        sum += TermValue(i, row) * TermValue(j, row);
        if (Run.ErrorCode != 0) return;
      }
      normal_[static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(s)] = sum;
      ++s;
    }
    Extended right = 0;
    for (int32_t row = FirstRow; row <= LastRow; ++row) {
      right += Value(0, row) * TermValue(i, row);
      if (Run.ErrorCode != 0) return;
    }
    RightSide[static_cast<size_t>(r)] = right;
    ++r;
  }
}

void TLinearRegression::RegressionStatistics() {
  const int32_t rows = LastRow - FirstRow + 1;
  Extended bias = 0, squares = 0, mean = 0;
  bool allEqual = true;
  const Extended first = Value(0, FirstRow);
  for (int32_t row = FirstRow; row <= LastRow; ++row) {
    const Extended y = Value(0, row), r = YPredicted(row) - y;
    // The residual is predicted minus measured, so a positive Bias means that the fit lies too
    // high on average.
    bias += r;
    squares += r * r;
    mean += y;
    allEqual = allEqual && y == first;
  }
  Bias = bias / rows;
  mean /= rows;
  RmsDefined = rows > 2;
  Rms = RmsDefined ? std::sqrt(squares / (rows - 2)) : BlankValue;
  // With all y equal the total below would be zero and the quotient undefined.
  RSquaredDefined = !allEqual;
  if (RSquaredDefined) {
    Extended regression = 0, total = 0;
    for (int32_t row = FirstRow; row <= LastRow; ++row) {
      const Extended y = Value(0, row), yHat = YPredicted(row);
      regression += (yHat - mean) * (yHat - mean);
      total += (y - mean) * (y - mean);
    }
    // A percentage: y = 1, 2, 3 met exactly gives 100 * 2 / 2 = 100.
    RSquared = 100 * regression / total;
  } else {
    RSquared = BlankValue;
  }
  TFitStatistics s;
  s.RmsDefined = RmsDefined;
  s.RSquaredDefined = RSquaredDefined;
  if (const int32_t code = UndefinedStatisticMessage(s, true, true, rows, 3))
    DisplayMessage(MessageText(code), 1, false);
}

bool TLinearRegression::DoFit() {
  // A code left from earlier would stop the summing at its first row.
  Run.ErrorCode = 0;
  int32_t n = LastTerm + 1;
  for (int32_t t = 0; t <= LastTerm; ++t) n -= TermExcluded[static_cast<size_t>(t)] ? 1 : 0;
  const int32_t rows = LastRow - FirstRow + 1;
  // Fewer rows than unknowns cannot determine the coefficients: a parabola in one variable has
  // three and needs three rows.
  if (rows < n) {
    SetMessageParam(1, std::to_string(n));
    SetMessageParam(2, std::to_string(rows));
    Run.ErrorCode = msgTooFewFitPoints;
    DisplayMessage(MessageText(msgTooFewFitPoints), 0, true);
    return false;
  }
  BuildRegressionSystem(n);
  if (Run.ErrorCode > 0) {
    DisplayMessage(MessageText(Run.ErrorCode), 0, true);
    return false;
  }
  std::vector<Extended> solution(static_cast<size_t>(n), 0);
  if (!RegressionGaussJordan(normal_, n, RightSide.data(), solution.data())) return false;
  // The solution is packed like the matrix, so j advances only on terms kept in the fit.
  int32_t j = 0;
  for (int32_t t = 0; t <= LastTerm; ++t)
    Coef[static_cast<size_t>(t)] = TermExcluded[static_cast<size_t>(t)] ? 0 : solution[static_cast<size_t>(j++)];
  // This needs the coefficients just stored and has to precede the standard errors, which use Rms
  // and RmsDefined.
  RegressionStatistics();
  j = 0;
  for (int32_t t = 0; t <= LastTerm; ++t) {
    if (TermExcluded[static_cast<size_t>(t)]) {
      StdError[static_cast<size_t>(t)] = BlankValue;
      continue;
    }
    // After the elimination normal_ holds the inverse. A diagonal entry of 0.25 with Rms = 2 gives
    // a standard error of 1; a negative entry has no root and leaves the error blank.
    const Extended d = normal_[static_cast<size_t>(j) * static_cast<size_t>(n) + static_cast<size_t>(j)];
    ++j;
    StdError[static_cast<size_t>(t)] = d >= 0 && RmsDefined ? std::sqrt(d) * Rms : BlankValue;
  }
  Run.ErrorCode = 0;
  return true;
}

}  // namespace kov
