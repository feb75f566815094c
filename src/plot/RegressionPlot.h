// What a linear regression shows besides its coefficients: the equation as
// text (with the coefficient names before a fit, with the numbers after it),
// the statistics texts and their clipboard copy, and the plot of measured
// against predicted values with the line of perfect correlation, on axes
// that share one rounded range. The regression dialog and its statistics
// window call these on the regression they ran; nothing here needs a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/Regression.h"
#include "plot/PlotRecords.h"

namespace kov {

// The coefficient of term T as the equation shows it: "a" and T with names,
// else the value in exponential format with 8 decimals; a "+" before a term
// after the first that does not start with "-".
std::string RegressionCoefText(const TLinearRegression& Fit, int32_t T, bool Numbers);

// Dependent=a0+a1*X1+a2*X1^2...: the term list of Fit over the column names
// (list order); with numbers, excluded terms are left out.
std::string RegressionEquationText(const TLinearRegression& Fit, const std::vector<std::string>& Names,
                                   bool Numbers);

// The number texts of the statistics: 5 significant digits for rms and bias
// (1.2346E+01), 7 for coefficients and errors, "*****" for a blank value.
std::string StatisticText(Extended X, int Significant);
// The statistics window's value and error cells of term T ("  " and the
// number, "  *****" for an excluded term's error).
std::string RegressionValueCell(const TLinearRegression& Fit, int32_t T);
std::string RegressionErrorCell(const TLinearRegression& Fit, int32_t T);
// The clipboard copy of the coefficient grid: value TAB error per term,
// rows joined by CR LF.
std::string RegressionGridText(const TLinearRegression& Fit);

// The rounded common range of both axes for data from Lo to Hi: its ends
// and its number of divisions.
struct TRegressionScale {
  Extended Lo = 0, Hi = 0;
  int Divisions = 5;
};
TRegressionScale ScaleRegressionAxes(Extended Lo, Extended Hi);

// "[" + the units of column ListIndex (0-based) of the current table of
// Kind + "]", at most 30 characters; empty when the column has none.
std::string DependentUnitsText(int Kind, int32_t ListIndex);

// What the plot needs besides the regression.
struct TRegressionPlotRequest {
  std::string DependentName;  // the dependent column's list text
  std::string UnitsText;      // "[units]" or empty
  int TabStripHeight = 0;
  // Pixel width of a text as drawn; unset: the screen estimate.
  int (*TextWidth)(const std::string& Text) = nullptr;
};

// A new plot (appended to the plot list and made current) of the measured
// dependent values (X) against the predicted ones (Y) over the fitted rows,
// with the line of perfect correlation and the two axis titles. Returns its
// number, 0 when it could not be built (message 413 shown).
int BuildRegressionPlot(TLinearRegression& Fit, const TRegressionPlotRequest& Request);

}  // namespace kov
