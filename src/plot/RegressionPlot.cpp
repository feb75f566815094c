/*
 * Turns a fitted linear regression into its equation and statistics texts and into a plot of
 * measured against predicted values. The text functions go by term number, the constant being term
 * 0. BuildRegressionPlot gathers the points and their extremes, has ScaleRegressionAxes round one
 * range for both axes, and prepares both curves. Only then does it create the plot, make it
 * current and add the axis titles, so its early returns come before a plot exists.
 */
#include "plot/RegressionPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/NameDisplay.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "plot/PlotAutoScale.h"
#include "plot/PlotModel.h"
#include "plot/PlotSetup.h"

namespace kov {

namespace {

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

int WidthOf(const TRegressionPlotRequest& q, const std::string& text) {
  return q.TextWidth ? q.TextWidth(text) : NameDisplayWidth(text);
}

constexpr int16_t RegressionDataKind = -477;
constexpr int16_t CorrelationLineKind = -478;

}  // namespace

std::string RegressionCoefText(const TLinearRegression& Fit, int32_t T, bool Numbers) {
  std::string t = Numbers ? FormatNumberPlain(Fit.Coef[static_cast<size_t>(T)], MakeFormat(fkExponential, 8))
                          : "a" + std::to_string(T);
  // Only the first character is tested, so the minus of an exponent, as in 1.5E-03, does not pass
  // for the term's sign.
  if (T > 0 && t.rfind('-', 0) != 0) t = "+" + t;
  return t;
}

std::string RegressionEquationText(const TLinearRegression& Fit, const std::vector<std::string>& Names,
                                   bool Numbers) {
  auto name = [&](int32_t listIndex) {
    return listIndex >= 0 && listIndex < static_cast<int32_t>(Names.size()) ? Names[static_cast<size_t>(listIndex)]
                                                                             : std::string("?");
  };
  auto variable = [&](int32_t v, int32_t p) {
    std::string s = name(Fit.Independents[static_cast<size_t>(v)]);
    if (p > 1) s += "^" + std::to_string(p);
    return s;
  };
  std::string text = name(Fit.DependentIndex) + "=";
  // Exclusion counts only with numbers. When the constant is left out, the text still ends in "="
  // as the loop starts, and the first term shown drops its "+".
  const bool skipFirst = Numbers && Fit.TermExcluded[0];
  if (!skipFirst) text += RegressionCoefText(Fit, 0, Numbers);
  for (int32_t t = 1; t <= Fit.LastTerm; ++t) {
    if (Numbers && Fit.TermExcluded[static_cast<size_t>(t)]) continue;
    std::string term = RegressionCoefText(Fit, t, Numbers);
    for (int32_t v = 1; v <= MaxRegressionVariables; ++v) {
      const int32_t p = Fit.TermExponent[static_cast<size_t>(t)][static_cast<size_t>(v)];
      if (p > 0) term += "*" + variable(v, p);
    }
    // The first term shown after "=" needs no sign of its own.
    if (text.back() == '=' && term[0] == '+') term.erase(0, 1);
    text += term;
  }
  return text;
}

std::string StatisticText(Extended X, int Significant) {
  if (X >= BlankValue) return "*****";
  char buffer[64];
  // The precision counts digits after the point and one stands before it, hence Significant - 1:
  // 12.3456 with 5 gives 1.2346E+01.
  std::snprintf(buffer, sizeof buffer, "%.*LE", Significant - 1, X);
  std::string s = buffer;
  if (Settings.DecimalSeparator != '.') std::replace(s.begin(), s.end(), '.', Settings.DecimalSeparator);
  return s;
}

std::string RegressionValueCell(const TLinearRegression& Fit, int32_t T) {
  return "  " + StatisticText(Fit.Coef[static_cast<size_t>(T)], 7);
}

std::string RegressionErrorCell(const TLinearRegression& Fit, int32_t T) {
  return "  " + StatisticText(Fit.StdError[static_cast<size_t>(T)], 7);
}

std::string RegressionGridText(const TLinearRegression& Fit) {
  std::string text;
  for (int32_t t = 0; t <= Fit.LastTerm; ++t) {
    if (t > 0) text += "\r\n";
    text += RegressionValueCell(Fit, t) + "\t" + RegressionErrorCell(Fit, t);
  }
  return text;
}

TRegressionScale ScaleRegressionAxes(Extended Lo, Extended Hi) {
  TRegressionScale out{Lo, Hi, 5};
  const Extended range = Hi - Lo;
  // A range below 1E-6, which includes zero and a negative one (Lo above Hi), keeps the limits as
  // given with 5 divisions. The threshold is absolute, whatever the size of the data.
  if (Lo == BlankValue || range < 1E-6L || range == BlankValue) return out;
  // The automatic axis rule: round limits on the decade of the range, then
  // divisions that hold no data taken off the ends.
  Extended lo = Lo, hi = Hi, step = 0;
  int exponent = 0;
  if (!RoundLinearLimits(Lo, Hi, lo, hi, step, exponent)) return out;
  int n = ChooseDivisions(lo, hi, step);
  RefineDivisions(Lo, Hi, lo, hi, n);
  out.Lo = lo;
  out.Hi = hi;
  // RefineDivisions can move lo and hi, so the divisions are counted again for the final ends with
  // the same step.
  out.Divisions = ChooseDivisions(lo, hi, step);
  return out;
}

std::string DependentUnitsText(int Kind, int32_t ListIndex) {
  const std::vector<TSetupColumn> columns = SetupColumns(Kind);
  if (ListIndex < 0 || ListIndex >= static_cast<int32_t>(columns.size())) return {};
  const std::string& units = columns[static_cast<size_t>(ListIndex)].Units;
  if (units.empty()) return {};
  // The limit counts the brackets, so units of up to 28 characters keep their closing one.
  return ("[" + units + "]").substr(0, 30);
}

int BuildRegressionPlot(TLinearRegression& Fit, const TRegressionPlotRequest& Request) {
  const int points = Fit.LastRow - Fit.FirstRow + 1;
  // The rows have to fit the 16-bit row numbers of the curve record. This return shows no message;
  // the next one reports an error code still pending from earlier work.
  if (points < 1 || points > 32767) return 0;
  if (Run.ErrorCode > 0) {
    SetMessageParam(1, std::to_string(Run.ErrorCode));
    DisplayMessage(MessageText(msgOutOfMemoryNumbered), 4, true);
    return 0;
  }
  // The scatter curve: measured X against predicted Y.
  TPlotCurveRec c;
  c.LineType = 0;
  c.Symbol = 8;
  c.SymbolSize = 7;
  c.Color = PalBlack;
  c.XSide = c.YSide = 1;
  c.FirstRow = static_cast<int16_t>(std::clamp(Fit.FirstRow, -32768, 32767));
  c.LastRow = static_cast<int16_t>(std::clamp(Fit.LastRow, -32768, 32767));
  c.AxisName[AxisX] = Request.DependentName.substr(0, 30);
  c.AxisName[AxisY] = (Request.DependentName + " (predicted)").substr(0, 30);
  c.TableKind = RegressionDataKind;
  c.CurveNumber = 1;
  c.SymbolEvery = 1;
  std::vector<Extended> xs, ys;
  xs.reserve(static_cast<size_t>(points));
  ys.reserve(static_cast<size_t>(points));
  Extended lo = 9.99E3998L, hi = -9.99E3998L;
  Extended xMin = lo, xMax = hi, yMin = lo, yMax = hi;
  // Whatever the evaluations in the loop do to Run.ErrorCode is undone after it, so plotting
  // leaves no new error behind.
  const int32_t saved = Run.ErrorCode;
  for (int32_t r = Fit.FirstRow; r <= Fit.LastRow; ++r) {
    const Extended x = Fit.Value(0, r), y = Fit.YPredicted(r);
    xs.push_back(x);
    ys.push_back(y);
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
  }
  Run.ErrorCode = saved;
  c.SetPoints(std::move(xs), std::move(ys));
  // One range for both axes puts equal values on the diagonal: measured 2 to 9 and predicted 1.5
  // to 9.4 are scaled together from 1.5 to 9.4. The extremes come from the loop because xs and ys
  // have been moved away by now.
  lo = std::min(xMin, yMin);
  hi = std::max(xMax, yMax);
  const TRegressionScale scale = ScaleRegressionAxes(lo, hi);
  for (int a : {AxisX, AxisY}) {
    c.LogScale[static_cast<size_t>(a)] = 0;
    c.LabelFormat[static_cast<size_t>(a)] = LabelAutomatic;
    c.LabelDigits[static_cast<size_t>(a)] = 3;
    c.ScaleMin[static_cast<size_t>(a)] = scale.Lo;
    c.ScaleMax[static_cast<size_t>(a)] = scale.Hi;
    c.Divisions[static_cast<size_t>(a)] = static_cast<int16_t>(scale.Divisions);
    c.ScaleInterval[static_cast<size_t>(a)] = (scale.Hi - scale.Lo) / scale.Divisions;
    c.MinorCount[static_cast<size_t>(a)] = SetupMinorCount(scale.Divisions);
  }
  // The line of perfect correlation across the common range.
  TPlotCurveRec line = c;
  // The copy is taken before c is moved into the plot and so has the same axis scales; only what
  // differs is set here. Rows 1 and 2 are the line's own two points, at the low and high corners
  // of the range.
  line.LineType = 1;
  line.Symbol = 0;
  line.Color = PalRed;
  line.FirstRow = 1;
  line.LastRow = 2;
  line.AxisName[AxisX] = "Line of perfect correlation";
  line.AxisName[AxisY].clear();
  line.TableKind = CorrelationLineKind;
  line.CurveNumber = 2;
  line.SetPoints({scale.Lo, scale.Hi}, {scale.Lo, scale.Hi});

  TPlotWindowPlace place;
  place.TabStripHeight = Request.TabStripHeight;
  TPlotRec& plot = CreateMPRPtr(place);
  // The new plot stands last in the list, so the count after its creation is its number.
  const int number = Plots.Count();
  Plots.CurrentPlot = number;
  TPlotSettingsRec& s = plot.Settings;
  const TPreferencesRec& p = Settings.Preferences;
  // The tab strip's height goes into top and bottom alike, which moves the plot down and keeps its
  // height.
  s.PlotRect = {Clamp16(p.PlotScale), Clamp16(p.PlotMargin + Request.TabStripHeight), Clamp16(p.PlotScale + p.PlotWidth),
                Clamp16(p.PlotMargin + p.PlotHeight + Request.TabStripHeight)};
  plot.FrameLeft = s.PlotRect.Left;
  plot.FrameTop = s.PlotRect.Top;
  plot.FrameRight = s.PlotRect.Right;
  plot.FrameBottom = s.PlotRect.Bottom;
  s.Curves.clear();
  s.Curves.push_back(std::move(c));
  s.Curves.push_back(std::move(line));

  // The axis titles, X centred under the plot, Y beside its numbers.
  const TSmallRect r = s.PlotRect;
  const std::string xTitle = Request.DependentName + " " + Request.UnitsText;
  // tx refers into plot.TextItems, which the second NewText can reallocate, so the X title is
  // finished before the Y title is added. A text size of 12 becomes 15 here.
  TPlotTextRec& tx = NewText(plot.TextItems, &r, xTitle, 0, 0, p.PlotTextSettings[8 + AxisBottom],
                             static_cast<int16_t>(p.PlotTextSettings[12 + AxisBottom] * 5 / 4), StyleBold, 0, 0);
  tx.AxisTitleMark = 1;
  tx.TextRect.Left = Clamp16((r.Left + r.Right + 1) / 2 - WidthOf(Request, xTitle) / 2);
  tx.TextRect.Top = Clamp16(r.Bottom + Program.ScreenLineHeight * 6 / 5 + 5);
  tx.TextRect.Right = tx.TextRect.Bottom = 999;
  tx.HomeRect = tx.TextRect;
  const std::string yTitle = xTitle + " (predicted)";
  TPlotTextRec& ty = NewText(plot.TextItems, &r, yTitle, 1, 0, p.PlotTextSettings[8 + AxisLeft],
                             static_cast<int16_t>(p.PlotTextSettings[12 + AxisLeft] * 5 / 4), StyleBold, 0, 0);
  ty.AxisTitleMark = 2;
  TDisplayFormat f;
  AutoAxisFormat(f, 3, std::max(std::fabs(scale.Lo), std::fabs(scale.Hi)));
  const int numbers = std::max(WidthOf(Request, FormatNumberPlain(scale.Hi, f)),
                               WidthOf(Request, FormatNumberPlain(scale.Lo, f)));
  // The title keeps 25 pixels from the wider of the two end numbers but does not go left of 5:
  // Left 120 with numbers 40 wide gives 55, Left 60 gives 5.
  ty.TextRect.Left = Clamp16(std::max(r.Left - numbers - 25, 5));
  ty.TextRect.Top = Clamp16((r.Top + r.Bottom) / 2 - WidthOf(Request, yTitle) / 2);
  ty.TextRect.Right = ty.TextRect.Bottom = 999;
  ty.HomeRect = ty.TextRect;
  return number;
}

}  // namespace kov
