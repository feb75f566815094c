// What a curve fit of a plotted curve puts on the plot: the names that stand
// for X and Y, the fitted equation as text (drawn in the dialog, copied to
// the clipboard, written as the curve's legend), the fit curve of 31 points
// appended to the plot's curves, and its legend text item. The curve fit
// dialog fills a TCurveFit from the chosen curve and calls these; nothing
// here needs a window.
#pragma once

#include <string>
#include <vector>

#include "analysis/CurveFit.h"
#include "plot/PlotRecords.h"

namespace kov {

// The name that stands for a name not chosen yet: the equation is not built.
inline const char* const UnchosenAxisName = "?9";

// The X and Y names of Curve: the variables of its parametric columns (or
// its stored names for a curve of plot type 4), the stored names of lookup
// and arrays curves, else the plot's first two text items cut before "[";
// every blank removed.
void FitAxisNames(const TPlotCurveRec& Curve, const std::vector<TPlotTextRec>& Items, std::string& X,
                  std::string& Y);

// The fitted equation Y=... of Fit for the names X and Y: with the fitted
// numbers or with the coefficient names a0, a1 ...; the display form uses the
// middle dot and the drawing codes "\u" (raised), "\d" (lowered) and "\"
// (end); the clipboard form "*", "^" and more digits. Empty when X is the
// unchosen name. Kind 5 works on UserEquation as typed.
std::string FitEquationText(const TCurveFit& Fit, const std::string& X, const std::string& Y, bool Numbers,
                            bool Clipboard, const std::string& UserEquation = CurveFitSettings.UserEquation);

// A copy of Source carrying 31 points of Fit's model evenly over Source's X
// range (0.1 where a logarithmic axis cannot show the value), drawn as a
// solid red line without symbols, numbered Number and marked as the fit of
// Source (its table kind minus 1000 times the fit kind).
TPlotCurveRec MakeFitCurve(const TPlotCurveRec& Source, TCurveFit& Fit, int16_t Number);

// Appends the fit curve of Curves[SourceIndex] to Curves; its number is the
// count of curves before it plus one. False (nothing added) without a source.
bool AddFitCurve(TCurveChain& Curves, size_t SourceIndex, TCurveFit& Fit);

// The legend of a fit curve: a text item of Text in front of curve Number,
// 30 pixels right of the plot area's left edge, below every earlier legend
// placed there (12 pixels, or the earlier legend's height when taller).
TPlotTextRec& PlaceFitLegend(std::vector<TPlotTextRec>& Items, const TSmallRect& PlotRect, const std::string& Text,
                             int16_t Number);

// "A mininum of n data points are required." when a polynomial of Order
// cannot be fitted to Points points, else empty.
std::string TooFewPointsText(int Order, int Points);

}  // namespace kov
