/*
 * Turns a fitted model into what a plot can show: a pair of axis names, an equation string, a
 * sampled curve and a placed text item. The names found by FitAxisNames suit FitEquationText,
 * whose string can then go to PlaceFitLegend; AddFitCurve wraps MakeFitCurve and appends its
 * result. The code reads the global Workspace and Settings, and FitEquationText also writes
 * number-format settings while it formats coefficients. The text helpers change their string in
 * place, so their order inside FitEquationText matters.
 */
#include "plot/CurveFitPlot.h"

#include <algorithm>
#include <string>

#include "core/Numbers.h"
#include "core/Records.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "plot/PlotModel.h"
#include "plot/PlotTextMeasure.h"

namespace kov {

namespace {

std::string WithoutBlanks(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// Index counts from 1. Zero, a negative index, one past the variable count or the lack of a main
// problem gives an empty name.
std::string MainVarName(int index) {
  TProblemRec* m = Workspace.MainProblem;
  TVariableRec* v = m && index > 0 && index <= m->Model.VariableCount ? m->Var(index) : nullptr;
  return v ? v->Name : std::string();
}

// Replaces every standalone occurrence of the one-character token C.
void ReplaceStandalone(std::string& text, char c, const std::string& by) {
  for (size_t i = 0; i < text.size();) {
    // IsStandaloneToken takes positions counted from 1, hence the + 1.
    if (text[i] == c && IsStandaloneToken(text, static_cast<int32_t>(i) + 1, 1)) {
      text.replace(i, 1, by);
      // Stepping over the inserted text keeps the loop finite when By itself holds C, as when X is
      // replaced by the name X.
      i += by.size();
    } else {
      ++i;
    }
  }
}

// Replaces every standalone occurrence of the token What.
void ReplaceStandaloneToken(std::string& text, const std::string& what, const std::string& by) {
  for (size_t at = text.find(what); at != std::string::npos;) {
    if (IsStandaloneToken(text, static_cast<int32_t>(at) + 1, static_cast<int32_t>(what.size()))) {
      text.replace(at, what.size(), by);
      at = text.find(what, at + by.size());
    } else {
      at = text.find(what, at + 1);
    }
  }
}

// Each rule repeated until it no longer applies.
void CleanSigns(std::string& text) {
  for (bool changed = true; changed;) {
    changed = false;
    // A pass applies each rule once, at its first match, and a rewrite can create a new pair for
    // the next pass: "5-+-2" becomes "5--2" and then "5+2". Each replacement shortens the text by
    // one character, so the loop ends. Signs with a blank between them are left alone.
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"--", "+"}, {"-+", "-"}, {"+-", "-"}}) {
      const size_t at = text.find(from);
      if (at == std::string::npos) continue;
      text.replace(at, 2, to);
      changed = true;
    }
  }
}

}  // namespace

void FitAxisNames(const TPlotCurveRec& Curve, const std::vector<TPlotTextRec>& Items, std::string& X,
                  std::string& Y) {
  switch (Curve.TableKind) {
    case TableKindParametric:
      if (Curve.CurveKind == CurveKindSegments) {
        X = Curve.AxisName[AxisX];
        Y = Curve.AxisName[AxisY];
      } else {
        X = MainVarName(Curve.SourceColumn[AxisX]);
        Y = MainVarName(Curve.SourceColumn[AxisY]);
      }
      break;
    case TableKindLookup:
    case TableKindArrays:
      X = Curve.AxisName[AxisX];
      Y = Curve.AxisName[AxisY];
      break;
    default: {
      // Takes the text before "[", so "T [C]" gives "T" once the blanks are removed below; a text
      // without "[" is used whole. The fallback None serves a plot with fewer text items.
      auto title = [&](size_t i, const char* none) {
        std::string t = i < Items.size() ? Items[i].Text : std::string(none);
        return t.substr(0, t.find('['));
      };
      X = title(0, "X");
      Y = title(1, "Y");
      break;
    }
  }
  X = WithoutBlanks(X);
  Y = WithoutBlanks(Y);
}

std::string FitEquationText(const TCurveFit& Fit, const std::string& XName, const std::string& YName,
                            bool Numbers, bool Clipboard, const std::string& UserEquation) {
  if (XName == UnchosenAxisName) return {};
  const std::string x = WithoutBlanks(XName), y = WithoutBlanks(YName);
  const std::string dot = Clipboard ? "*" : std::string(1, static_cast<char>(183));
  std::array<int32_t, MaxUserCoefficients> number = Fit.CoefNumber;
  // The built-in kinds number their coefficients 0, 1, ... whatever CoefNumber holds; a user
  // equation keeps its own numbers. The range test relies on the built-in kinds having consecutive
  // values from fitPolynomial to fitLogarithmic.
  if (Fit.FitKind >= fitPolynomial && Fit.FitKind <= fitLogarithmic) {
    number[0] = 0;
    if (Fit.FitKind != fitPolynomial) number[1] = 1;
  }
  auto coefText = [&](int i) -> std::string {
    if (!Numbers) return "a\\d" + std::to_string(number[static_cast<size_t>(i)]) + "\\";
    // The digit count is a global setting, so it is put back after formatting. WorkNumberFormat
    // keeps the format set here.
    const int32_t savedDigits = Settings.AutoFormatDigits;
    Settings.AutoFormatDigits = Clipboard ? 9 : 6;
    Settings.WorkNumberFormat = MakeFormat(fkAutomatic, 4);
    // Without digit grouping: the copied equation is pasted into equations.
    std::string t = FormatNumberPlain(Fit.Coef[static_cast<size_t>(i)], Settings.WorkNumberFormat).substr(0, 30);
    Settings.AutoFormatDigits = savedDigits;
    return t;
  };
  // Moves a leading minus out into the operator: "-2.5" gives " - 2.5" and "2.5" gives " + 2.5".
  auto signed_ = [](const std::string& t) { return t.rfind('-', 0) == 0 ? " - " + t.substr(1) : " + " + t; };
  std::string text;
  switch (Fit.FitKind) {
    case fitPolynomial:
      text = y + "=" + coefText(0);
      for (int i = 1; i <= Fit.PolyOrder; ++i) {
        // Must precede coefText(i), which reads this number for the symbolic form. With
        // coefficient texts 1, -2 and 3, names Y and T and the clipboard form, the loop ends with
        // "Y=1 - 2*T + 3*T^2".
        number[static_cast<size_t>(i)] = i;
        text += signed_(coefText(i)) + dot + x;
        if (i > 1) text += Clipboard ? "^" + std::to_string(i) : "\\u" + std::to_string(i) + "\\";
      }
      break;
    case fitExponential:
      text = y + "=" + coefText(0) + dot + "exp(" + coefText(1) + dot + x + ")";
      break;
    case fitPower:
      text = y + "=" + coefText(0) + dot + x + (Clipboard ? "^(" + coefText(1) + ")" : "\\u" + coefText(1) + "\\");
      break;
    case fitLogarithmic:
      text = y + "=" + coefText(0) + " " + signed_(coefText(1)) + (Clipboard ? " * ln(" : dot + "ln(") + x + ")";
      break;
    case fitUserEquation: {
      // Upper case comes first so that a typed a0 or x matches the tokens searched below, while
      // the names put in afterwards keep their own case.
      text = UpperCase1252(UserEquation);
      // The coefficients first, and only where they stand alone (as the
      // compile marks them): a name such as ETA2 or DELTA1, typed or
      // put in for X and Y, keeps its "A2" or "A1".
      for (int k = 0; k < Fit.CoefCount && k < MaxUserCoefficients; ++k)
        ReplaceStandaloneToken(text, "A" + std::to_string(number[static_cast<size_t>(k)]), coefText(k));
      ReplaceStandalone(text, 'Y', y);
      ReplaceStandalone(text, 'X', x);
      break;
    }
    default:
      break;
  }
  // Needed mostly for user equations, where a negative number lands behind a typed sign: "3+A1*X"
  // with A1 = -2 and the name T gives "3+-2*T", which becomes "3-2*T".
  CleanSigns(text);
  return text.substr(0, 255);
}

TPlotCurveRec MakeFitCurve(const TPlotCurveRec& Source, TCurveFit& Fit, int16_t Number) {
  TPlotCurveRec c = Source;
  // Packs both kinds into one number: table kind 1 with fit kind 2 gives 1 - 2000 = -1999.
  c.TableKind = static_cast<int16_t>(Source.TableKind - 1000 * Fit.FitKind);
  c.LineType = 1;
  c.Symbol = 0;
  c.Color = PalRed;
  c.SymbolSize = 6;
  c.SymbolEvery = 1;
  c.HotWire = 0;
  c.Smoothing = 0;
  c.FirstRow = 1;
  c.ErrorBars = {};
  c.PlusErrors = {};
  c.MinusErrors = {};
  c.PlusErrorKind = c.MinusErrorKind = {};
  c.CurveNumber = Number;
  // The limits start reversed so that the first point replaces both.
  Extended lo = 9.99E99L, hi = -9.99E99L;
  for (int k = 0; k < Source.PointTotal(); ++k) {
    lo = std::min(lo, Source.XValues[static_cast<size_t>(k)]);
    hi = std::max(hi, Source.XValues[static_cast<size_t>(k)]);
  }
  std::vector<Extended> xs(31), ys(31);
  for (int j = 0; j < 31; ++j) {
    // 31 points make 30 equal steps, ends included: for a range of 2 to 8 the step is 0.2 and j =
    // 15 gives 5.
    Extended x = static_cast<Extended>(j) / 30 * (hi - lo) + lo;
    // X is replaced before the model is evaluated, so Y belongs to the X that is stored.
    if (Source.LogScale[AxisX] == 1 && x <= 0) x = 0.1L;
    Extended y = Fit.YPredicted(x);
    if (Source.LogScale[AxisY] == 1 && y <= 0) y = 0.1L;
    xs[static_cast<size_t>(j)] = x;
    ys[static_cast<size_t>(j)] = y;
  }
  c.SetPoints(std::move(xs), std::move(ys));
  return c;
}

bool AddFitCurve(TCurveChain& Curves, size_t SourceIndex, TCurveFit& Fit) {
  if (SourceIndex >= Curves.size()) return false;
  const int16_t number = static_cast<int16_t>(Curves.size() + 1);
  // The curve is built as a separate value before push_back, so the source is not being read while
  // the container grows.
  TPlotCurveRec made = MakeFitCurve(Curves[SourceIndex], Fit, number);
  Curves.push_back(std::move(made));
  return true;
}

TPlotTextRec& PlaceFitLegend(std::vector<TPlotTextRec>& Items, const TSmallRect& PlotRect, const std::string& Text,
                             int16_t Number) {
  const TPreferencesRec& p = Settings.Preferences;
  const int x = PlotRect.Left + 30;
  int y = PlotRect.Top + 12;
  // Each earlier legend in the column pushes the new one 12 pixels down, or
  // by its own height when its font is taller, so that none covers another.
  auto takenAt = [&](int at) -> const TPlotTextRec* {
    // Only an item at exactly this corner counts as taken, so a legend moved elsewhere frees its
    // place. With y starting at 112, a 20-pixel-high legend there sends the next one to 132.
    for (const TPlotTextRec& t : Items)
      if (t.TextRect.Left == x && t.TextRect.Top == at) return &t;
    return nullptr;
  };
  while (const TPlotTextRec* above = takenAt(y)) y += std::max(12, DrawnTextExtent(*above, PlotTextMeasure()).Height);
  TPlotTextRec& t = NewText(Items, &PlotRect, Text, 0, Number, p.PlotTextSettings[8 + AxisBottom],
                            static_cast<int16_t>(p.PlotTextSettings[12 + AxisBottom] - 1), 0, 0, 1);
  t.TextRect.Left = static_cast<int16_t>(x);
  t.TextRect.Top = static_cast<int16_t>(y);
  t.TextRect.Right = t.TextRect.Bottom = 999;
  // Copied last, once the four edges of TextRect are final.
  t.HomeRect = t.TextRect;
  return t;
}

std::string TooFewPointsText(int Order, int Points) {
  // A polynomial of order n has n + 1 coefficients: order 2 with 2 points asks for 3, with 3
  // points nothing is reported.
  if (Order < Points) return {};
  return "A mininum of " + std::to_string(Order + 1) + " data points are required.";
}

}  // namespace kov
