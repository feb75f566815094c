// Linear regression of table columns: one column (the dependent variable)
// fitted by least squares to a polynomial in up to nine other columns of the
// same table, optionally with cross terms, over a range of rows. Terms can be
// left out of the fit. The regression dialog chooses the columns, the order,
// the rows and the excluded terms and calls DoFit; this is its engine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

constexpr int MaxRegressionVariables = 9;
constexpr int MaxRegressionTerm = 101;  // terms 0..101; 101 marks a form too large

class TLinearRegression {
 public:
  TLinearRegression();

  int32_t TableKind = 1;     // 1 parametric, 2 lookup, 3 arrays, 4 integral
  int32_t PolyOrder = 2;     // 0..6
  uint8_t CrossTerms = 0;
  int32_t DependentIndex = 0;                 // list index (0-based) of the dependent column
  std::array<int32_t, 10> Independents{};     // [0] count, [1..9] list indices
  std::array<std::array<int32_t, 10>, MaxRegressionTerm + 1> TermExponent{};  // [t][1..9]
  int32_t RowOffset = 0;     // added to a row number to reach the table row
  int32_t FirstRow = 1, LastRow = 1;
  int32_t LastTerm = 0;
  std::array<uint8_t, MaxRegressionTerm + 1> TermExcluded{};
  std::array<Extended, MaxRegressionTerm + 1> Coef{};
  std::array<Extended, MaxRegressionTerm + 1> StdError{};
  std::array<Extended, MaxRegressionTerm + 1> RightSide{};
  Extended Bias = 0, Rms = 0, RSquared = 0;
  // False when the data leave the measure undefined (then BlankValue).
  bool RmsDefined = true, RSquaredDefined = true;

  // Chooses the independent columns (list indices, in list order; the first
  // nine are taken) and builds the term list; the exclusions are cleared.
  void SelectIndependents(const std::vector<int32_t>& listIndices);
  // The term list from PolyOrder, CrossTerms and Independents.
  void MakeEqn(bool clearExclusions = true);
  // The value of a column at a row: index 0 the dependent column, 1..9 the
  // independent ones. A blank cell leaves ErrorCode 429 and gives -999.
  Extended Value(int32_t index, int32_t row);
  Extended TermValue(int32_t t, int32_t row);
  Extended YPredicted(int32_t row);
  // The fit over FirstRow..LastRow; false after any message.
  bool DoFit();

 private:
  void BuildRegressionSystem(int32_t n);
  void RegressionStatistics();
  std::vector<Extended> normal_;  // (LastTerm + 1)^2, row by row: the normal equations, then the inverse
  int32_t size_ = 0;
};

// The elimination of the regression, on N unknowns: a pivot column met
// twice leaves ErrorCode 384 silently, a zero pivot shows it. Matrix is
// row by row with N entries a row.
bool RegressionGaussJordan(std::vector<Extended>& Matrix, int32_t N, const Extended* RightSide,
                           Extended* Solution);

}  // namespace kov
