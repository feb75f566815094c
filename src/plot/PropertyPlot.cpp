#include "plot/PropertyPlot.h"

#include <algorithm>
#include <optional>
#include <cmath>

#include "core/PointNumber.h"
#include "core/FluidTable.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "properties/Fluid.h"
#include "plot/PlotAutoScale.h"
#include "plot/PlotCurveGeometry.h"
#include "plot/PlotScales.h"
#include "plot/PlotSmoothing.h"
#include "plot/PlotTextMeasure.h"
#include "properties/FluidFactory.h"

namespace kov {

TPropPlotMemory PropPlotMemory;
static TStateRegistration propPlotMemoryEntry{StateObject("PropPlotMemory", "plot/PropertyPlot.h", slPlot, PropPlotMemory, 2)};

namespace {

// The decimal logarithm of the scales: its divisor lies a little above ln 10,
// so an exact power of ten 10^m (m >= 1) comes out just below m.
Extended Log10Of(Extended X) { return std::log(X) / 2.3025851L; }
bool EnglishUnits() { return Settings.UnitSystem.System == 1; }
bool MolarUnits() { return Settings.UnitSystem.Basis == 1; }
int CharWidth() { return Program.ScreenCharWidth; }
int LineHeight() { return Program.ScreenLineHeight; }
int TextWidth(const std::string& S) { return CharWidth() * static_cast<int>(S.size()); }

int16_t Clamp16(long v) { return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767)); }

// The value of a line label and of the chart's texts: the shortest form
// that shows it (at most six significant digits).
std::string AutomaticText(Extended V) {
  TDisplayFormat f = MakeFormat(fkAutomatic, 6);
  AutoFormat(f, 6, V);
  std::string s = FormatNumberPlain(V, f);
  // Fixed texts come with trailing zeros; a label reads better without them.
  // The text holds the user's decimal separator, a comma under a decimal comma.
  const char separator = Settings.DecimalSeparator;
  if (f.Kind == fkFixed && s.find(separator) != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == separator) s.pop_back();
  }
  return s;
}

// ---- Scales

struct TAxisWork {
  Extended DataMin = 1E60L, DataMax = -1E60L;
  Extended U = 1;
  int T = 0;
};

void PropDivisions(TPlotCurveRec& L, int A, const TAxisWork& W) {
  if (L.LogScale[A] == 1) {
    L.Divisions[A] = 5;
    L.MinorCount[A] = 1;
    return;
  }
  L.Divisions[A] = static_cast<int16_t>(ChooseDivisions(L.ScaleMin[A], L.ScaleMax[A], W.U));
}

void PropAxisDigits(TPlotCurveRec& L, int A, const TAxisWork& W) {
  const int divisions = std::max<int>(L.Divisions[A], 1);
  const Extended s = (L.ScaleMax[A] - L.ScaleMin[A]) / divisions;
  const int e = s > 0 ? RoundHalfEvenToInt(Log10Of(s)) : 0;
  const int d = e <= 0 ? 1 - e : 0;
  if (std::abs(W.T) >= 5) {
    const bool joules = !EnglishUnits() && Settings.UnitSystem.EnergyUnit == 0;
    L.LabelDigits[A] = static_cast<int16_t>(joules ? 1 : 0);
    L.LabelFormat[A] = LabelExponential;
  } else {
    L.LabelDigits[A] = static_cast<int16_t>(d);
    L.LabelFormat[A] = LabelFixed;
  }
}

void PropTrimAxis(TPlotCurveRec& L, int A, const TAxisWork& W) {
  for (int pass = 0; pass < 100; ++pass) {
    bool changed = false;
    int n = L.Divisions[A];
    if (n == 5) {
      n = 10;
      L.Divisions[A] = 10;
    }
    if (n < 1) return;
    Extended m = L.ScaleMin[A] + (n - 1) * (L.ScaleMax[A] - L.ScaleMin[A]) / n;
    if (W.DataMax <= m) {
      L.ScaleMax[A] = m;
      n = n - 1;
      if (n < 5) n *= 2;
      L.Divisions[A] = static_cast<int16_t>(n);
      changed = true;
    }
    if (n < 1) return;
    m = L.ScaleMin[A] + (L.ScaleMax[A] - L.ScaleMin[A]) / n;
    if (W.DataMin >= m) {
      L.ScaleMin[A] = m;
      n = n - 1;
      if (n < 5) n *= 2;
      L.Divisions[A] = static_cast<int16_t>(n);
      PropAxisDigits(L, A, W);
      changed = true;
    }
    if (!changed) return;
  }
}

// ---- Labels of units and titles

std::string WithoutBrackets(std::string S) {
  const size_t open = S.find('[');
  if (open != std::string::npos) S.erase(open, 1);
  if (S.size() >= 2 && S[0] == ' ' && S[1] == '\xB0') S.erase(0, 1);
  const size_t close = S.find(']');
  if (close != std::string::npos) S.erase(close, 1);
  return S;
}

TPlotTextRec& AddText(TPlotRec& Plot, const std::string& Text, uint8_t Orientation, int16_t Font, int16_t Size,
                      int16_t Style, int16_t Color, uint8_t Opaque, int Left, int Top, int16_t TitleMark = 0,
                      int16_t Angle = 0) {
  TPlotTextRec& t = NewText(Plot.TextItems, &Plot.Settings.PlotRect, Text, Orientation, 0, Font, Size, Style, Color,
                            Opaque);
  t.TextRect.Left = Clamp16(Left);
  t.TextRect.Top = Clamp16(Top);
  t.TextRect.Right = 999;
  t.TextRect.Bottom = 999;
  t.HomeRect = t.TextRect;
  t.AxisTitleMark = TitleMark;
  t.Angle = Angle;
  return t;
}

// Room between an axis title and the axis numbers beside it.
constexpr int TitleGap = 8;

// The labels of the major ticks of axis A as the drawing writes them (an
// exponent label with its "x10" spelled out, which is at least as wide as
// the drawn one); none while the axis has no range yet.
std::vector<std::string> MajorTickLabels(const TPlotCurveRec& C, int A) {
  std::vector<std::string> labels;
  if (!(C.ScaleMax[A] > C.ScaleMin[A])) return labels;
  TAxisScale scale = CurveScale(C, A);
  for (const TTick& t : AxisTicks(scale, {0, 1000}, 200)) {
    if (!t.Major) continue;
    TScientificLabel sci;
    labels.push_back(SplitScientificLabel(t.Text, sci) ? sci.Mantissa + (sci.Times ? "x" : "") + "10" + sci.Exponent
                                                       : PlainLabelText(t.Text));
  }
  return labels;
}

// The pixel width of an axis number in the numbers' font of axis Slot, as
// the window measures it.
int MeasureNumber(const TPlotRec& Plot, int Slot, const TPropPlotRequest& R, const std::string& Number) {
  const int16_t font = Plot.Settings.AxisFont[static_cast<size_t>(Slot)];
  const int16_t size = Settings.Preferences.PlotTextSettings[static_cast<size_t>(12 + Slot)];
  return R.MeasureText ? R.MeasureText(Number, font, size) : TextWidth(Number);
}

// The widest number the y axis of the first curve shows beside axis Slot.
int WidestYNumber(const TPlotRec& Plot, int Slot, const TPropPlotRequest& R) {
  int widest = 0;
  if (Plot.Settings.Curves.empty()) return 0;
  for (const std::string& label : MajorTickLabels(Plot.Settings.Curves.front(), AxisY))
    widest = std::max(widest, MeasureNumber(Plot, Slot, R, label));
  return widest;
}

// The title of axis A for a plot whose first curve has line Code.
std::string PropAxisTitle(int16_t Code, int A, bool Mollier) {
  const auto label = [](int kind) { return PropUnitLabel(kind).Label; };
  const std::string T = "T" + label(1), P = "P" + label(2), h = "h" + label(3), s = "s" + label(5),
                    v = "v" + label(6);
  const int c = -Code;
  if (c == 51 || c == 59) {
    const bool temperatureAxis = (A == 1) != Mollier;
    return temperatureAxis ? T : "Humidity Ratio";
  }
  if (c % 10 == PropLineQuality && c / 10 >= 1 && c / 10 <= 4) return "Quality";
  // The dome, a first-group line or (an ideal gas without lines of the
  // first group) a second-group line: the diagram's own quantities.
  const int j = c % 10;
  if (j != PropLineLiquid && j != PropLineVapour && j != PropLineFirst && j != PropLineSecond) return "";
  switch (c / 10) {
    case 1: return A == 1 ? s : T;
    case 2: return A == 1 ? v : T;
    case 3: return A == 1 ? v : P;
    case 4: return A == 1 ? h : P;
    case 6: return A == 1 ? s : h;
    case 7: return A == 1 ? h : T;
    default: return "";
  }
}

void AddAxisTitles(TPlotRec& Plot, bool Mollier, const TPropPlotRequest& R) {
  if (Plot.Settings.Curves.empty()) return;
  const TPlotCurveRec& first = Plot.Settings.Curves.front();
  const TSmallRect& r = Plot.Settings.PlotRect;
  const auto& p = Settings.Preferences.PlotTextSettings;
  // x title
  {
    const std::string text = PropAxisTitle(first.TableKind, 1, Mollier);
    const int16_t size = static_cast<int16_t>(p[12 + AxisBottom] + 3);
    AddText(Plot, text, 0, 1, size, StyleBold, 0, 0, (r.Left + r.Right + 1) / 2 - TextWidth(text) / 2,
            r.Bottom + size + 15, 1);
  }
  // y title, left of the widest number the y axis shows
  {
    const std::string text = PropAxisTitle(first.TableKind, 2, Mollier);
    const int16_t size = static_cast<int16_t>(p[12 + AxisLeft] + 3);
    int widest = WidestYNumber(Plot, AxisLeft, R);
    if (!first.YValues.empty()) {
      const bool fixed = first.LabelFormat[AxisY] == LabelFixed;
      widest = std::max(widest, MeasureNumber(Plot, AxisLeft, R,
                                              FormatNumberPlain(first.YValues.back(),
                                                                MakeFormat(fixed ? fkFixed : fkExponential,
                                                                           first.LabelDigits[AxisY]))));
    }
    TPlotTextRec& title = AddText(Plot, text, 1, 1, size, StyleBold, 0, 0, 0,
                                  (r.Top + r.Bottom) / 2 - TextWidth(text) / 2, 2);
    // The title's own breadth (its line height, as it reads upward) and a
    // gap keep it clear of the numbers, which end at the frame.
    const int left = r.Left - widest - TitleGap - DrawnTextExtent(title, PlotTextMeasure()).Width;
    title.TextRect.Left = Clamp16(std::max(5, left));
    title.HomeRect = title.TextRect;
  }
}

void AddPlotTitle(TPlotRec& Plot, int PlotKind, const std::string& Substance) {
  const TSmallRect& r = Plot.Settings.PlotRect;
  // A fluid's name is shown as it is spelled: its underscore is no subscript.
  TPlotTextRec& title =
      AddText(Plot, Substance, 0, 1, 14, StyleBold, 0, 0, (r.Left + r.Right + 1) / 2 - TextWidth(Substance) / 2, 0);
  title.AsWritten = 1;
  // Its whole height above the frame, clear of the frame's line.
  title.TextRect.Top = Clamp16(r.Top - DrawnTextExtent(title, PlotTextMeasure()).Height - TitleGap / 2);
  title.HomeRect = title.TextRect;
  static const char* const prefixes[7] = {"T-s: ", "T-v: ", "P-v: ", "P-h: ", "", "h-s: ", "T-h: "};
  const std::string name =
      PlotKind == PropPlotPsychrometric ? std::string("Psychrometric Plot") : prefixes[PlotKind] + Substance;
  Plot.PlotName = name.substr(0, 80);
}

// ---- The computation's working state

struct TLine {
  std::vector<Extended> X, Y;
  int Count() const { return static_cast<int>(std::min(X.size(), Y.size())); }
};

// Anchor helpers on a line as drawn.
TPropAnchor PointAnchor(const TLine& L, int i, int toward = -1) {
  TPropAnchor a;
  if (i < 0 || i >= L.Count()) return a;
  a.X1 = L.X[static_cast<size_t>(i)];
  a.Y1 = L.Y[static_cast<size_t>(i)];
  if (toward >= 0) {
    if (toward >= L.Count()) return TPropAnchor();
    a.X2 = L.X[static_cast<size_t>(toward)];
    a.Y2 = L.Y[static_cast<size_t>(toward)];
  }
  return a;
}
// Between points i and i + 1 (arithmetic or geometric mean of x), at y of point i.
TPropAnchor MeanAnchor(const TLine& L, int i, bool Geometric) {
  TPropAnchor a;
  if (i < 0 || i + 1 >= L.Count()) return a;
  const Extended x0 = L.X[static_cast<size_t>(i)], x1 = L.X[static_cast<size_t>(i + 1)];
  if (Geometric && x0 * x1 < 0) return a;
  a.X1 = Geometric ? std::sqrt(x0 * x1) : (x0 + x1) / 2;
  a.Y1 = L.Y[static_cast<size_t>(i)];
  return a;
}

TPropAnchor FirstGroupAnchor(int PlotKind, bool IdealGas, const TLine& L, int k) {
  const int n = L.Count(), d = n / 6, e = n / 12;
  if (IdealGas) {
    switch (PlotKind) {
      case PropPlotTS: return PointAnchor(L, n / 2 + k - 1, n / 2 + k);
      case PropPlotPV: {
        TPropAnchor a;
        const int i = d * k - e - 1, j = d * (k - 1) + 1;
        if (i < 0 || i >= n || j < 0 || j >= n) return a;
        a.X1 = L.X[static_cast<size_t>(i)];
        a.Y1 = L.Y[static_cast<size_t>(j)];
        return a;
      }
      case PropPlotPH: {
        TPropAnchor a;
        if (n < 2) return a;
        a.X1 = L.X[0];
        a.Y1 = L.Y[static_cast<size_t>(n / 2 - 1)];
        a.X2 = PropVerticalText;
        return a;
      }
      default: return PointAnchor(L, d * k - e - 1);
    }
  }
  switch (PlotKind) {
    case PropPlotTS:
    case PropPlotTH: return MeanAnchor(L, 0, false);
    case PropPlotTV: return MeanAnchor(L, 0, true);
    case PropPlotPV: return MeanAnchor(L, 16, true);
    case PropPlotPH: return MeanAnchor(L, 16, false);
    case PropPlotHS: return MeanAnchor(L, k - 1, false);
    default: return TPropAnchor();
  }
}

TPropAnchor SecondGroupAnchor(int PlotKind, bool IdealGas, const TLine& L, int k) {
  const int n = L.Count();
  switch (PlotKind) {
    case PropPlotTS: return PointAnchor(L, 2, 3);
    case PropPlotTV:
    case PropPlotTH: return PointAnchor(L, 0, 1);
    case PropPlotPV: return IdealGas ? PointAnchor(L, n / 2 - 1, n / 2) : PointAnchor(L, k - 1, k);
    case PropPlotPH: return IdealGas ? PointAnchor(L, n / 2 - 1, n / 2) : PointAnchor(L, 1, 0);
    default: return TPropAnchor();
  }
}

// Unit flags of the plot's cross-hair read-out.
uint8_t PropertyUnitFlags() {
  const TUnitSystem& u = Settings.UnitSystem;
  uint8_t f = 1;
  if (u.System == 0) f |= 2;
  if (u.TempScale == 0) f |= 4;
  if (u.Basis == 0) f |= 8;
  if (u.PressureUnit == 0) f |= 16;
  if (u.System == 0 && u.PressureUnit == 2) f |= 32;
  if (u.System == 0 && u.PressureUnit == 3) f |= 64;
  return f;
}

class TPropPlotBuilder {
 public:
  TPropPlotBuilder(const TPropPlotRequest& R, TPropPlotResult& Out) : R_(R), Out_(Out) {}
  bool Make();

 private:
  const TPropPlotRequest& R_;
  TPropPlotResult& Out_;
  TFluid* fluid_ = nullptr;
  TPlotRec* plot_ = nullptr;
  int kind_ = PropPlotTS;
  bool ideal_ = false, moistAir_ = false;
  Extended lineValues_[10] = {};   // [0..9]: the values [1..10] of the lines
  Extended line2Values_[10] = {};  // [0..5]: second group by line number
  int line2Tags_[7] = {};          // [1..Line2Count]: line numbers
  int line2Count_ = 0;
  int firstCount_ = 0;
  Extended qualityValues_[4] = {};
  int qualityCount_ = 0;
  std::array<TPropAnchor, 7> firstAnchor_{}, secondAnchor_{};
  std::array<TPropAnchor, 5> qualityAnchor_{};
  std::array<bool, 7> secondChecked_{};
  TLine line_;  // the points of the last plot-line call

  bool Reject(int Tag) {
    Out_.RejectedTag = Tag;
    if (!BatchMode()) UI().Beep();
    return false;
  }
  static bool BatchMode() { return Run.BatchMode; }
  bool ReadValue(const std::string& Text, Extended& V) {
    bool ok = false;
    V = TextToValue(Text, ok);
    return ok && V != BlankValue;
  }
  // One line (or value) call with Values; Left, when given, receives the
  // values as the call left them.
  int PL(int Mode, int N, const Extended* Values, Extended* Left = nullptr);
  bool NewPropCurve(int16_t Code, bool Add, int16_t Style, uint8_t Smoothing, int16_t Color, Extended Value);
  void ShowErrorCode();
  void RealFluidLines();
  void PsychrometricLines();
  void Labels();
  std::string MacroLine() const;
  // The anchor of the line just made, tied to its curve.
  TPropAnchor OnLastCurve(TPropAnchor A) const {
    A.Curve = plot_ ? static_cast<int>(plot_->Settings.Curves.size()) - 1 : -1;
    return A;
  }
};

int TPropPlotBuilder::PL(int Mode, int N, const Extended* Values, Extended* Left) {
  Extended v[10];
  std::copy(Values, Values + 10, v);
  int32_t count = N, points = 0;
  line_.X.clear();
  line_.Y.clear();
  fluid_->PlotLine(Mode, count, v, points, line_.X, line_.Y);
  if (Left) std::copy(v, v + 10, Left);
  const int n = std::max(0, std::min<int>(points, static_cast<int>(std::min(line_.X.size(), line_.Y.size()))));
  line_.X.resize(static_cast<size_t>(n));
  line_.Y.resize(static_cast<size_t>(n));
  return n;
}

void TPropPlotBuilder::ShowErrorCode() {
  if (Run.ErrorCode <= 0) return;
  std::string text;
  if (Run.ErrorCode == msgTextInErrorText)
    text = Run.ErrorText;
  else
    GetMessageText(1000, Run.ErrorCode, text);
  DisplayMessage(text, 0, true);
}

bool TPropPlotBuilder::NewPropCurve(int16_t Code, bool Add, int16_t Style, uint8_t Smoothing, int16_t Color,
                                    Extended Value) {
  if (line_.Count() < 1) return false;
  if (!Add || !plot_) {
    plot_ = &CreateMPRPtr(R_.Place);
    Plots.CurrentPlot = plot_->PlotNumber;
    plot_->Settings.AutoScale = {0, 0, 0, 0};
  }
  TCurveChain& chain = plot_->Settings.Curves;
  TPlotCurveRec c;
  c.SetPoints(line_.X, line_.Y);
  c.FirstRow = 1;
  c.LastRow = c.PointCount;
  c.TableKind = Code;
  c.PropertyValue = Value;
  c.LineType = Style;
  c.Color = Color;
  c.Smoothing = Smoothing;
  c.Symbol = 0;
  c.SymbolSize = 6;
  c.SymbolEvery = 1;
  c.MinorCount = {0, 1, 1};
  c.HotWire = 0;
  c.TableRec = nullptr;
  c.TabNumber = 0;
  c.CurveKind = 1;
  c.XSide = 1;
  c.FillColor = 0;
  c.SameErrors = 0;
  const int code = -Code;
  if ((code >= 21 && code <= 24) || code == 26) c.LogScale = {0, 1, 0};
  else if (code >= 31 && code <= 33) c.LogScale = {0, 1, 1};
  else if ((code >= 41 && code <= 44) || code == 46) c.LogScale = {0, 0, 1};
  else if ((code == 34 || code == 36) && !chain.empty()) c.LogScale = chain.back().LogScale;
  if (chain.empty()) {
    c.YSide = 1;
    c.CurveNumber = 1;
  } else {
    c.YSide = 2;
    c.LabelFormat[AxisY] = LabelHidden;
    c.CurveNumber = static_cast<int16_t>(chain.back().CurveNumber + 1);
  }
  c.FrameNumber = static_cast<int16_t>(-c.CurveNumber);
  chain.push_back(std::move(c));
  plot_->Settings.PropertyPlotFluid = static_cast<int16_t>(R_.FluidIndex);
  plot_->Settings.PropertyUnits = PropertyUnitFlags();
  return true;
}

void TPropPlotBuilder::RealFluidLines() {
  const int t = kind_ + 1;
  const bool quality = R_.QualityLines && !ideal_;
  if (!(kind_ == PropPlotPH && ideal_)) PL(1, 0, lineValues_);
  bool started = false;
  const auto curve = [&](int Line, int16_t Style, uint8_t Smoothing, int16_t Color, Extended Value) {
    if (NewPropCurve(PropLineCode(kind_, Line), started, Style, Smoothing, Color, Value)) started = true;
  };
  // The dome of a real fluid. The vapour branch is asked for with the
  // values the liquid branch left: on the P-h diagram of the older real
  // fluids the liquid branch leaves in the tenth value the enthalpy at which
  // the vapour branch starts (without it, at h = 0).
  if (!ideal_) {
    Extended dome[10];
    std::copy(lineValues_, lineValues_ + 10, dome);
    PL(10 * t + PropLineLiquid, 0, dome, dome);
    const bool splined = kind_ == PropPlotPH || kind_ == PropPlotHS;
    curve(PropLineLiquid, 3, splined ? 1 : 0, 0, NoPropertyValue);
    PL(10 * t + PropLineVapour, 0, dome);
    curve(PropLineVapour, 3, 0, 0, NoPropertyValue);
  }
  // Lines of the first group.
  for (int k = 1; k <= 6 && !Run.StopRequested; ++k) {
    if (!R_.First[static_cast<size_t>(k)].Checked) continue;
    // A failure of an earlier line is no failure of this one.
    Run.ErrorCode = 0;
    const int n = PL(10 * t + PropLineFirst, k, lineValues_);
    bool keep = n >= 1;
    if (kind_ == PropPlotPV) keep = n > 4;
    if ((kind_ == PropPlotPH || kind_ == PropPlotHS) && Run.ErrorCode > 0) keep = false;
    // A line that cannot be drawn says why (a pressure below the fluid's
    // range, say) rather than going missing: on every diagram (a T-s
    // isobar at 1E-7 kPa of R134a, every point below its range, went
    // missing without a word).
    if (!keep) {
      ShowErrorCode();
      continue;
    }
    curve(PropLineFirst, 1, 0, 0, lineValues_[k - 1]);
    firstAnchor_[static_cast<size_t>(k)] = OnLastCurve(FirstGroupAnchor(kind_, ideal_, line_, k));
  }
  // Lines of constant quality.
  if (quality) {
    static const Extended values[7][4] = {{0.2L, 0.4L, 0.6L, 0.8L}, {0.05L, 0.1L, 0.2L, 0.5L},
                                          {0.05L, 0.1L, 0.2L, 0.5L}, {0.2L, 0.4L, 0.6L, 0.8L},
                                          {0, 0, 0, 0},             {0.4L, 0.6L, 0.8L, 0.9L},
                                          {0.2L, 0.4L, 0.6L, 0.8L}};
    Extended q[10] = {};
    for (int i = 0; i < 4; ++i) q[i] = qualityValues_[i] = values[kind_][i];
    qualityCount_ = 4;
    for (int i = 1; i <= 4 && !Run.StopRequested; ++i) {
      Run.ErrorCode = 0;
      if (PL(10 * t + PropLineQuality, i, q) < 1) continue;
      curve(PropLineQuality, 1, 0, 14, qualityValues_[i - 1]);
      qualityAnchor_[static_cast<size_t>(i)] = OnLastCurve(PointAnchor(line_, line_.Count() - 2));
    }
  }
  // Lines of the second group.
  for (int i = 1; i <= line2Count_ && !Run.StopRequested; ++i) {
    const int line = line2Tags_[i];
    Extended& v = line2Values_[line - 1];
    if (kind_ == PropPlotTS || kind_ == PropPlotTV || kind_ == PropPlotTH) v = RoundPlotValue(2, v);
    Run.ErrorCode = 0;
    const int n = PL(10 * t + PropLineSecond, line, line2Values_);
    // (As a line of the first group, one that cannot be drawn says why.)
    if (kind_ == PropPlotPV && (Run.ErrorCode != 0 || n <= 4)) {
      ShowErrorCode();
      continue;
    }
    if (kind_ == PropPlotPH && n < 3) {
      secondChecked_[static_cast<size_t>(line)] = false;
      Out_.SecondUnchecked[static_cast<size_t>(line)] = true;
      continue;
    }
    if (n < 1) {
      ShowErrorCode();
      continue;
    }
    curve(PropLineSecond, 1, 0, 12, v);
    secondAnchor_[static_cast<size_t>(line)] = OnLastCurve(SecondGroupAnchor(kind_, ideal_, line_, line));
  }
}

void TPropPlotBuilder::PsychrometricLines() {
  const bool english = EnglishUnits();
  const auto drawn = [&]() {
    if (R_.Mollier) std::swap(line_.X, line_.Y);
  };
  PL(51, 0, lineValues_);
  drawn();
  if (!NewPropCurve(-51, false, 3, 1, 0, lineValues_[9])) return;
  AddAxisTitles(*plot_, R_.Mollier, R_);
  {
    const TPropUnitLabel pressure = PropUnitLabel(2);
    const std::string text =
        "Pressure = " + FormatNumberPlain(lineValues_[9], MakeFormat(fkFixed, 1)) + pressure.Label + "       ";
    const TSmallRect& r = plot_->Settings.PlotRect;
    if (R_.Mollier) {
      plot_->Settings.Curves.front().TableKind = PropCodeMollierSaturation;
      AddText(*plot_, text, 0, 1, 12, StyleBold, 0, 0, r.Right + r.Top - 185, r.Bottom - 25);
    } else {
      AddText(*plot_, text, 0, 1, 12, StyleBold, 0, 0, r.Left + 10, r.Top + 10);
    }
  }
  // Lines of constant volume.
  const Extended eps = english ? 1.0L : 0.5L;
  for (int i = 1; i <= line2Count_ && !Run.StopRequested; ++i) {
    const int line = line2Tags_[i];
    Extended values[10];
    std::copy(lineValues_, lineValues_ + 10, values);
    values[line - 1] = line2Values_[line - 1];
    Run.ErrorCode = 0;
    const int n = PL(56, line, values);
    drawn();
    if (Run.ErrorCode >= 1 || n < 1) continue;
    NewPropCurve(-56, true, 1, 1, 3, line2Values_[line - 1]);
    TPropAnchor a;
    if (R_.Mollier) {
      a = PointAnchor(line_, n - 1, 4);
    } else if (n > 4) {
      a.X1 = line_.X[1] + eps;
      a.Y1 = line_.Y[1];
      a.X2 = line_.X[4] + eps;
      a.Y2 = line_.Y[4];
    }
    secondAnchor_[static_cast<size_t>(line)] = a;
  }
  // Lines of constant wet bulb.
  const Extended delta = english ? 2.5L : 1.5L;
  for (int k = 1; k <= 6 && !Run.StopRequested; ++k) {
    if (!R_.First[static_cast<size_t>(k)].Checked) continue;
    Run.ErrorCode = 0;
    if (PL(53, k, lineValues_) < 1) continue;
    drawn();
    NewPropCurve(-53, true, 1, 0, 12, lineValues_[k - 1]);
    TPropAnchor a;
    a.X1 = R_.Mollier ? line_.X[0] + 0.001L : line_.X[0] - delta;
    a.Y1 = R_.Mollier ? line_.Y[0] - delta : line_.Y[0] + 0.001L;
    firstAnchor_[static_cast<size_t>(k)] = a;
  }
  // Lines of constant relative humidity: 0.2, 0.4, 0.6 and 0.8, each when it
  // starts below the highest dry-bulb temperature.
  if (R_.QualityLines) {
    qualityCount_ = 0;
    const Extended saved = lineValues_[0];
    for (lineValues_[0] = 0.2L; lineValues_[0] <= 0.81L && !Run.StopRequested; lineValues_[0] += 0.2L) {
      Run.ErrorCode = 0;
      const int n = PL(52, 0, lineValues_);
      if (n < 1 || !(line_.X[0] < lineValues_[8])) continue;
      drawn();
      NewPropCurve(-52, true, 1, 0, 0, lineValues_[0]);
      ++qualityCount_;
      qualityValues_[qualityCount_ - 1] = lineValues_[0];
      TPropAnchor a;
      if (n >= 2) {
        a.X1 = (3 * line_.X[static_cast<size_t>(n - 2)] + line_.X[static_cast<size_t>(n - 1)]) / 4;
        a.Y1 = (3 * line_.Y[static_cast<size_t>(n - 2)] + line_.Y[static_cast<size_t>(n - 1)]) / 4 + 0.0005L;
      }
      qualityAnchor_[static_cast<size_t>(qualityCount_)] = a;
    }
    lineValues_[0] = saved;
  }
}

void TPropPlotBuilder::Labels() {
  const bool psy = kind_ == PropPlotPsychrometric;
  const TPlotCurveRec& last = plot_->Settings.Curves.back();
  const TPlotCurveRec& first = plot_->Settings.Curves.front();
  static const int firstUnit[7] = {2, 2, 1, 1, 1, 2, 2};
  static const int lastUnit[7] = {-6, 5, 5, 5, 7, 5, 5};
  Extended xmin = 1E60L, xmax = -1E60L;
  for (Extended x : first.XValues) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
  }
  for (int k = 1; k <= 6; ++k) {
    if (!R_.First[static_cast<size_t>(k)].Checked) continue;
    const TPropAnchor& a = firstAnchor_[static_cast<size_t>(k)];
    if (psy && !(a.X1 >= xmin && a.X1 <= xmax)) continue;
    AddLineLabel(*plot_, firstUnit[kind_], psy ? 12 : 0, last, a, lineValues_[k - 1], psy);
  }
  if (R_.QualityLines && !ideal_)
    for (int i = 1; i <= qualityCount_; ++i)
      // The quality lines are silver; their values, in grey and a point
      // larger than the other labels (they are short), stay readable.
      AddLineLabel(*plot_, 7, psy ? 0 : 10, last, qualityAnchor_[static_cast<size_t>(i)], qualityValues_[i - 1], psy,
                   psy ? 9 : 10);
  if (kind_ == PropPlotHS || line2Count_ <= 0) return;
  for (int i = 1; i <= line2Count_; ++i) {
    const int line = line2Tags_[i];
    const Extended v = line2Values_[line - 1];
    const TPropAnchor& a = secondAnchor_[static_cast<size_t>(line)];
    if (moistAir_) {
      AddLineLabel(*plot_, i == (line2Count_ + 1) / 2 ? -6 : 7, 3, last, a, v, psy);
      continue;
    }
    const bool checked = secondChecked_[static_cast<size_t>(line)];
    if (ideal_ && !checked) continue;
    AddLineLabel(*plot_, i == line2Count_ ? lastUnit[kind_] : 7, 12, last, a, v, psy);
  }
}

// A macro line is read alike under every decimal separator: the typed values
// are written with the decimal point.
std::string TPropPlotBuilder::MacroLine() const {
  const TFluidRec* entry = FluidEntry(R_.FluidIndex);
  std::string s = "PropPlot " + (entry ? entry->Name : std::string()).substr(0, 30) + " ";
  static const char* const words[7] = {"TS ", "TV ", "PV ", "PH ", "PSY ", "HS ", "TH "};
  s += words[kind_];
  s += std::to_string(firstCount_) + " ";
  for (int k = 1; k <= 6; ++k)
    if (R_.First[static_cast<size_t>(k)].Checked) s += PointNumberText(R_.First[static_cast<size_t>(k)].Text) + " ";
  // The count says how many values follow: lines left out and unchecked are
  // not listed, so they are not counted either.
  std::string second;
  int listed = 0;
  for (int i = 1; i <= line2Count_; ++i) {
    const int line = line2Tags_[i];
    if (!secondChecked_[static_cast<size_t>(line)]) continue;
    second += PointNumberText(R_.Second[static_cast<size_t>(line)].Text) + " ";
    ++listed;
  }
  s += std::to_string(listed) + " " + second;
  if (kind_ != PropPlotPsychrometric && R_.QualityLines && !ideal_) s += "DoQLines";
  if (kind_ == PropPlotPsychrometric) {
    s += " P=" + PointNumberText(R_.PressureText);
    if (R_.Mollier) s += " Mollier";
  }
  return s.substr(0, 255);
}

bool TPropPlotBuilder::Make() {
  Out_ = TPropPlotResult();
  const TFluidRec* entry = FluidEntry(R_.FluidIndex);
  if (!entry || R_.FluidIndex < 1) return false;
  kind_ = R_.PlotKind;
  ideal_ = entry->Kind == FluidKindIdealGas;
  moistAir_ = entry->Kind == FluidKindMoistAir;
  if (moistAir_) kind_ = PropPlotPsychrometric;
  if (kind_ < PropPlotTS || kind_ > PropPlotTH) return false;
  const bool psy = kind_ == PropPlotPsychrometric;

  // The typed values.
  for (int k = 1; k <= 6; ++k) {
    const TPropPlotEdit& e = R_.First[static_cast<size_t>(k)];
    if (!e.Checked) continue;
    ++firstCount_;
    if (!ReadValue(e.Text, lineValues_[k - 1])) return Reject(k);
  }
  if (kind_ != PropPlotHS) {
    for (int k = 1; k <= 6; ++k) {
      const TPropPlotEdit& e = R_.Second[static_cast<size_t>(k)];
      size_t lead = e.Text.find_first_not_of(' ');
      if (!e.Checked || lead == std::string::npos) continue;
      Extended v = 0;
      if (!ReadValue(e.Text, v)) return Reject(10 + k);
      if (psy && !MolarUnits()) v = RoundPlotValue(EnglishUnits() ? 2 : 3, v);
      line2Tags_[++line2Count_] = k;
      line2Values_[k - 1] = v;
      secondChecked_[static_cast<size_t>(k)] = true;
    }
  }
  if (psy) {
    if (!ReadValue(R_.PressureText, lineValues_[9])) return Reject(PropTagPressure);
    if (!ReadValue(R_.TLowText, lineValues_[7])) return Reject(PropTagTLow);
    if (!ReadValue(R_.THighText, lineValues_[8]) || !(lineValues_[8] > lineValues_[7])) return Reject(PropTagTHigh);
  }

  Run.ErrorCode = 0;
  // The lines are a calculation of their own: a stop asked for before does
  // not end them, one asked for while they are made ends the family after
  // the line it came in (the lines made so far stay), and the windows wait
  // meanwhile.
  Run.StopRequested = false;
  UI().DiscardUserBreak();
  const TFlagScope calculating(Run.Calculating, true);
  TOwned<TFluid> object = CreateFluidObject(R_.FluidIndex);
  if (!object || Run.ErrorCode > 0) return false;
  fluid_ = object.get();
  if (psy) {
    // The chart holds only moist air: its top temperature must lie below the
    // boiling point of water at its pressure (the substance says so).
    Extended v[10];
    std::copy(lineValues_, lineValues_ + 10, v);
    int32_t count = 0, points = 0;
    std::vector<Extended> xs, ys;
    fluid_->PlotLine(1, count, v, points, xs, ys);
    if (count < 0) {
      object.reset();
      fluid_ = nullptr;
      DisplayMessage("The highest temperature of the chart, " + TrimText(R_.THighText) +
                         ", is not below the boiling point of water at its pressure, " + TrimText(R_.PressureText) +
                         ": moist air cannot be charted up to it.",
                     0, true);
      return Reject(PropTagTHigh);
    }
    PsychrometricLines();
  } else {
    RealFluidLines();
  }
  object.reset();
  fluid_ = nullptr;
  if (!plot_) return false;

  if (!psy) {
    ScalePropAxis(*plot_, 1, false, false);
    ScalePropAxis(*plot_, 2, false, false);
    AddAxisTitles(*plot_, false, R_);
  } else {
    ScalePropAxis(*plot_, 1, true, R_.Mollier);
    ScalePropAxis(*plot_, 2, true, R_.Mollier);
  }
  Labels();
  AddPlotTitle(*plot_, kind_, entry->Name);

  Workspace.DocumentSaved = false;
  Out_.Made = true;
  Out_.PlotNumber = plot_->PlotNumber;

  for (int k = 1; k <= 6; ++k) {
    PropPlotMemory.LineTexts[static_cast<size_t>(k)] = R_.First[static_cast<size_t>(k)].Text.substr(0, 30);
    PropPlotMemory.LineChecked[static_cast<size_t>(k)] = R_.First[static_cast<size_t>(k)].Checked;
    PropPlotMemory.LineTexts[static_cast<size_t>(10 + k)] = R_.Second[static_cast<size_t>(k)].Text.substr(0, 30);
    PropPlotMemory.LineChecked[static_cast<size_t>(10 + k)] =
        R_.Second[static_cast<size_t>(k)].Checked && !Out_.SecondUnchecked[static_cast<size_t>(k)];
  }
  PropPlotMemory.Substance = R_.SelectedItem;
  PropPlotMemory.Kind = kind_;
  if (!psy && !ideal_) PropPlotMemory.QualityLines = R_.QualityLines;
  if (R_.MacroRecording) Out_.MacroLine = MacroLine();
  return true;
}

}  // namespace

TPropUnitLabel PropUnitLabel(int Kind, bool CurveList) {
  const TUnitSystem& u = Settings.UnitSystem;
  const bool english = u.System == 1, molar = u.Basis == 1;
  const std::string E = u.EnergyUnit == 0 ? "J" : "kJ";
  const std::string degree = CurveList ? "" : "\xB0";
  switch (Kind) {
    case 1:
      if (english) return {u.TempScale == 0 ? " [" + degree + "F]" : " [R]", 0};
      return {u.TempScale == 0 ? " [" + degree + "C]" : " [K]", 0};
    case 2:
      if (english) return u.PressureUnit == 1 ? TPropUnitLabel{" [atm]", 2} : TPropUnitLabel{" [psia]", 1};
      switch (u.PressureUnit) {
        case 1: return {" [bar]", 2};
        case 2: return {" [Pa]", 0};
        case 3: return {" [MPa]", 3};
        default: return {" [kPa]", 0};
      }
    case 3:
      if (english) return {molar ? " [Btu/lbmol]" : " [Btu/lbm]", 0};
      return {" [" + E + (molar ? "/kmol]" : "/kg]"), 0};
    case 5:
      if (english) return {molar ? " [Btu/lbmol-R]" : CurveList ? " [Btu/lb\\dm\\-R]" : " [Btu/lbm-R]", 3};
      return {" [" + E + (molar ? "/kmol-K]" : "/kg-K]"), u.EnergyUnit == 0 && !CurveList ? 0 : 3};
    case 6:
      if (english) return {molar ? " [ft\\u3\\/lbmol]" : " [ft\\u3\\/lb\\dm\\]", 3};
      return {molar ? " [m\\u3\\/kmol]" : " [m\\u3\\/kg]", 3};
    case -6:
      if (english) return {molar ? " [ft3/lbmol]" : " [ft3/lbm]", 3};
      return {molar ? " [m3/kmol]" : " [m3/kg]", 3};
    case 13: return {"", 4};
    case 14: return {"", 2};
    default: return {"", -1};  // 7 quality: no unit, digits unchanged
  }
}

Extended RoundPlotValue(int N, Extended X) {
  if (X == 0) return 0;
  const Extended s = X < 0 ? -1 : 1, a = std::fabs(X);
  const Extended e = std::trunc(Log10Of(a)) - N;
  const Extended d = std::pow(10.0L, e);
  Extended r = std::trunc(a / d + 1E-6L) * d;
  if (r > 20) r = 5 * std::trunc((r + 4.9L) / 5);
  if (r <= 0) r = a;
  return s * r;
}

void ScalePropAxis(TPlotRec& Plot, int A, bool Psychrometric, bool Mollier) {
  TCurveChain& chain = Plot.Settings.Curves;
  if (chain.empty()) return;
  TPlotCurveRec& L = chain.back();
  TAxisWork w;
  for (const TPlotCurveRec& c : chain) {
    const std::vector<Extended>& v = A == AxisX ? c.XValues : c.YValues;
    for (Extended x : v) {
      w.DataMin = std::min(w.DataMin, x);
      w.DataMax = std::max(w.DataMax, x);
    }
    if (Psychrometric) break;  // the saturation line alone
  }
  L.ScaleMin[A] = w.DataMin;
  L.ScaleMax[A] = w.DataMax;
  if (L.LogScale[A] == 1) {
    L.Divisions[A] = 5;
    L.MinorCount[A] = 1;
    if (w.DataMin > 0) {
      Extended lo = std::pow(10.0L, std::floor(std::log10(w.DataMin)));
      while (lo > w.DataMin) lo /= 10;
      while (lo * 10 <= w.DataMin) lo *= 10;
      const Extended top = w.DataMax - 1E-9L;
      Extended hi = std::pow(10.0L, std::ceil(std::log10(std::max(top, lo))));
      while (hi / 10 >= top && hi / 10 >= lo) hi /= 10;
      while (hi < top) hi *= 10;
      L.ScaleMin[A] = lo;
      L.ScaleMax[A] = hi;
      L.LabelDigits[A] = 0;
      L.LabelFormat[A] = LabelExponential;
    }
  } else {
    const Extended range = w.DataMax - w.DataMin;
    if (range > 0) {
      Extended lo = w.DataMin, hi = w.DataMax;
      RoundLinearLimits(w.DataMin, w.DataMax, lo, hi, w.U, w.T);
      L.ScaleMin[A] = lo;
      L.ScaleMax[A] = hi;
      PropDivisions(L, A, w);
      PropAxisDigits(L, A, w);
      PropTrimAxis(L, A, w);
      const bool temperatureAxis = (A == AxisX) != Mollier;
      if (Psychrometric && temperatureAxis) {
        L.ScaleMin[A] = w.DataMin;
        L.ScaleMax[A] = w.DataMax;
        PropDivisions(L, A, w);
        PropAxisDigits(L, A, w);
      }
    }
  }
  const int divisions = std::max<int>(L.Divisions[A], 1);
  const uint8_t yFormat = L.LabelFormat[AxisY];
  for (TPlotCurveRec& c : chain) {
    c.ScaleMin[A] = L.ScaleMin[A];
    c.ScaleMax[A] = L.ScaleMax[A];
    c.Divisions[A] = L.Divisions[A];
    c.ScaleInterval[A] = (L.ScaleMax[A] - L.ScaleMin[A]) / divisions;
    c.LabelDigits[AxisX] = L.LabelDigits[AxisX];
    c.LabelDigits[AxisY] = L.LabelDigits[AxisY];
    c.LabelFormat[AxisX] = L.LabelFormat[AxisX];
    // The curves after the first stand on the right axis as the twin of the
    // left one, its numbers hidden: a change of the left axis (its limits,
    // a log scale) then carries every line of the diagram along.
    if (&c != &chain.front()) c.LabelFormat[AxisY] = LabelHidden;
    else if (yFormat != LabelHidden) c.LabelFormat[AxisY] = yFormat;
    c.XSide = 1;
  }
}

int PropValueToPixel(const TSmallRect& Area, const TPlotCurveRec& C, int A, Extended V) {
  Extended lo = C.ScaleMin[A], hi = C.ScaleMax[A];
  if (C.LogScale[A] == 1) {
    if (V <= 0 || lo <= 0 || hi <= 0) return -999;
    V = std::log10(V);
    lo = std::log10(lo);
    hi = std::log10(hi);
  }
  if (hi == lo) return -999;
  const long start = A == AxisX ? Area.Left : Area.Bottom;
  const long span = A == AxisX ? Area.Right - Area.Left : Area.Top - Area.Bottom;
  const Extended p = start + RoundHalfEven((V - lo) / (hi - lo) * span);
  if (!std::isfinite(static_cast<double>(p))) return -999;
  return static_cast<int>(std::clamp<Extended>(p, -32766, 32766));
}

namespace {

// ---- Where a line label may stand: the ground it hides when drawn must
// cover no other line and no other text, and stay inside the frame.

struct TPixel {
  double X = 0, Y = 0;
};
using TGround = std::array<TPixel, 4>;

// The white ground an opaque label is drawn on: the box of its characters
// without the padding blanks (a pixel more all round, as the drawing
// grounds it), turned with the label.
TGround LabelGround(const TPlotTextRec& T) {
  const TMarkupMetrics& m = PlotTextMeasure();
  const TMarkupFont font{T.TextFont, T.TextSize, T.TextStyle, T.TextColor};
  const std::string& s = T.Text;
  const size_t first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
  const double w = m.Width(font, s), h = m.Height(font, s);
  const double lead = first == std::string::npos ? 0 : m.Width(font, s.substr(0, first));
  const double trail = first == std::string::npos ? 0 : m.Width(font, s.substr(last + 1));
  const double L = T.TextRect.Left, Top = T.TextRect.Top;
  if (T.Orientation == 0)
    return {{{L + lead - 2, Top - 1}, {L + w - trail + 3, Top - 1}, {L + w - trail + 3, Top + h + 1},
             {L + lead - 2, Top + h + 1}}};
  if (T.Orientation == 1)  // reads upward from the bottom of its box
    return {{{L - 2, Top + trail - 1}, {L + h + 3, Top + trail - 1}, {L + h + 3, Top + w - lead + 2},
             {L - 2, Top + w - lead + 2}}};
  const double a = T.Angle * 3.14159265358979323846 / 180, c = std::cos(a), sn = std::sin(a);
  const double ox = T.Angle < 0 ? L + h : L, oy = Top;
  const auto at = [&](double u, double v) { return TPixel{ox + u * c + v * sn, oy - u * sn + v * c}; };
  return {{at(lead - 1, -1), at(w - trail + 1, -1), at(w - trail + 1, h + 1), at(lead - 1, h + 1)}};
}

double Cross(TPixel O, TPixel A, TPixel B) { return (A.X - O.X) * (B.Y - O.Y) - (A.Y - O.Y) * (B.X - O.X); }

bool SegmentsMeet(TPixel A, TPixel B, TPixel C, TPixel D) {
  const double d1 = Cross(C, D, A), d2 = Cross(C, D, B), d3 = Cross(A, B, C), d4 = Cross(A, B, D);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  const auto on = [](TPixel P, TPixel Q, TPixel R, double d) {
    return d == 0 && std::min(P.X, Q.X) <= R.X && R.X <= std::max(P.X, Q.X) && std::min(P.Y, Q.Y) <= R.Y &&
           R.Y <= std::max(P.Y, Q.Y);
  };
  return on(C, D, A, d1) || on(C, D, B, d2) || on(A, B, C, d3) || on(A, B, D, d4);
}

bool Inside(const TGround& G, TPixel P) {
  bool positive = false, negative = false;
  for (size_t i = 0; i < 4; ++i) {
    const double d = Cross(G[i], G[(i + 1) % 4], P);
    positive = positive || d > 0;
    negative = negative || d < 0;
  }
  return !(positive && negative);
}

bool SegmentMeetsGround(TPixel A, TPixel B, const TGround& G) {
  if (Inside(G, A) || Inside(G, B)) return true;
  for (size_t i = 0; i < 4; ++i)
    if (SegmentsMeet(A, B, G[i], G[(i + 1) % 4])) return true;
  return false;
}

// The ground grown by D pixels on every side.
TGround Grown(const TGround& G, double D) {
  const auto unit = [](TPixel A, TPixel B) {
    const double l = std::hypot(B.X - A.X, B.Y - A.Y);
    return l > 0 ? TPixel{(B.X - A.X) / l, (B.Y - A.Y) / l} : TPixel{};
  };
  const TPixel u = unit(G[0], G[1]), v = unit(G[0], G[3]);
  const auto moved = [&](TPixel P, double a, double b) {
    return TPixel{P.X + D * (a * u.X + b * v.X), P.Y + D * (a * u.Y + b * v.Y)};
  };
  return {{moved(G[0], -1, -1), moved(G[1], 1, -1), moved(G[2], 1, 1), moved(G[3], -1, 1)}};
}

bool GroundsMeet(const TGround& G, const TGround& H) {
  for (size_t i = 0; i < 4; ++i)
    if (SegmentMeetsGround(G[i], G[(i + 1) % 4], H)) return true;
  return Inside(G, H[0]) || Inside(H, G[0]);
}

// The line of a curve as the plot draws it, in pixels.
std::vector<TPixel> DrawnLine(const TPlotCurveRec& C, const TPlotSettingsRec& S) {
  const TCurveMapping mapping = CurveMapping(C, S);
  std::vector<TIntPoint> pixels;
  TSmoothLine smooth;
  if ((C.Smoothing == SmoothSpline || IsPolynomialCode(C.Smoothing)) &&
      PrepareSmoothLine(C.XValues.data(), C.YValues.data(), C.PointTotal(), C.LogScale[AxisX] == 1,
                        C.LogScale[AxisY] == 1, C.ScaleMin[AxisX], C.ScaleMax[AxisX], C.Smoothing, smooth))
    pixels = SmoothPathPixels(SmoothPath(smooth), mapping);
  else
    pixels = CurveLinePixels(C, mapping);
  std::vector<TPixel> line;
  for (const TIntPoint& p : pixels)
    if (line.empty() || line.back().X != p.X || line.back().Y != p.Y) line.push_back({double(p.X), double(p.Y)});
  return line;
}

// A line drawn as a poly-line, walked by its length from its first point.
class TWalk {
 public:
  explicit TWalk(std::vector<TPixel> Line) : line_(std::move(Line)) {
    at_.push_back(0);
    for (size_t i = 1; i < line_.size(); ++i)
      at_.push_back(at_.back() + std::hypot(line_[i].X - line_[i - 1].X, line_[i].Y - line_[i - 1].Y));
  }
  double Length() const { return at_.back(); }
  TPixel Point(double S) const {
    if (line_.size() < 2) return line_.empty() ? TPixel{} : line_.front();
    S = std::clamp(S, 0.0, Length());
    const size_t i = std::min<size_t>(
        static_cast<size_t>(std::upper_bound(at_.begin(), at_.end(), S) - at_.begin()), line_.size() - 1);
    const double span = at_[i] - at_[i - 1], f = span > 0 ? (S - at_[i - 1]) / span : 0;
    return {line_[i - 1].X + f * (line_[i].X - line_[i - 1].X), line_[i - 1].Y + f * (line_[i].Y - line_[i - 1].Y)};
  }
  // The length along the line of the point nearest to P.
  double Nearest(TPixel P) const {
    double best = 0, bestDistance = 1E300;
    for (size_t i = 1; i < line_.size(); ++i) {
      const TPixel a = line_[i - 1], b = line_[i];
      const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
      const double f = l2 > 0 ? std::clamp(((P.X - a.X) * dx + (P.Y - a.Y) * dy) / l2, 0.0, 1.0) : 0;
      const double d = std::hypot(a.X + f * dx - P.X, a.Y + f * dy - P.Y);
      if (d < bestDistance) {
        bestDistance = d;
        best = at_[i - 1] + f * std::sqrt(l2);
      }
    }
    return best;
  }
  // How far the line between lengths S0 and S1 strays from the straight
  // line between its ends.
  double Bend(double S0, double S1) const {
    const TPixel a = Point(S0), b = Point(S1);
    const double l = std::hypot(b.X - a.X, b.Y - a.Y);
    if (l <= 0) return 1E300;
    double most = 0;
    for (size_t i = 0; i < line_.size(); ++i)
      if (at_[i] > S0 && at_[i] < S1) most = std::max(most, std::fabs(Cross(a, b, line_[i])) / l);
    return most;
  }

 private:
  std::vector<TPixel> line_;
  std::vector<double> at_;
};

// The label placed with its middle on Mid, reading along the line from A to
// B (left to right on the screen): level text where the line runs level.
void CentreLabelOn(TPlotTextRec& T, TPixel A, TPixel B, TPixel Mid) {
  const TMarkupMetrics& m = PlotTextMeasure();
  const TMarkupFont font{T.TextFont, T.TextSize, T.TextStyle, T.TextColor};
  const double w = m.Width(font, T.Text), h = m.Height(font, T.Text);
  const int angle = LineLabelAngle(B.X - A.X, B.Y - A.Y);
  if (std::abs(angle) <= 2) {
    T.Orientation = 0;
    T.Angle = 0;
    T.TextRect.Left = Clamp16(std::lround(Mid.X - w / 2));
    T.TextRect.Top = Clamp16(std::lround(Mid.Y - h / 2));
  } else {
    T.Orientation = 2;
    T.Angle = static_cast<int16_t>(angle);
    const double a = angle * 3.14159265358979323846 / 180, c = std::cos(a), sn = std::sin(a);
    // The origin from which the middle of the text lies half its length
    // along and half its height across.
    const double ox = Mid.X - (w / 2 * c + h / 2 * sn), oy = Mid.Y - (-w / 2 * sn + h / 2 * c);
    T.TextRect.Left = Clamp16(std::lround(angle < 0 ? ox - h : ox));
    T.TextRect.Top = Clamp16(std::lround(oy));
  }
  T.TextRect.Right = 999;
  T.TextRect.Bottom = 999;
  T.HomeRect = T.TextRect;
}

void SettleLineLabel(const TPlotSettingsRec& S, std::vector<TPlotTextRec>& Texts, size_t Item, size_t Own,
                     double AnchorX, double AnchorY) {
  const TSmallRect& r = S.PlotRect;
  // Each other line with the room it takes beside its middle: a thick line
  // (the dome) more, and a pixel spare for the text's drawn extent.
  std::vector<std::pair<std::vector<TPixel>, double>> others;
  for (size_t i = 0; i < S.Curves.size(); ++i)
    if (i != Own && S.Curves[i].LineType >= 1)
      others.emplace_back(DrawnLine(S.Curves[i], S), S.Curves[i].LineType == 3 ? 6.0 : 3.0);
  std::vector<TGround> texts;
  for (size_t i = 0; i < Texts.size(); ++i)
    if (i != Item) texts.push_back(LabelGround(Texts[i]));
  // What a label's ground would cover: each segment of another line it
  // meets counts one, another label a thousand, and a place outside the
  // frame (when Framed) rules the place out. Spaced: with the room kept
  // beside the lines and the labels; else the ground as it is drawn.
  constexpr int Outside = 1 << 30;
  const auto covered = [&](const TPlotTextRec& T, bool spaced, bool framed = true) {
    const TGround g = LabelGround(T);
    for (const TPixel& p : g)
      if (framed && (p.X < r.Left || p.X > r.Right || p.Y < r.Top || p.Y > r.Bottom)) return Outside;
    int n = 0;
    for (const auto& [line, room] : others) {
      const TGround wide = spaced ? Grown(g, room) : g;
      for (size_t i = 1; i < line.size(); ++i)
        if (SegmentMeetsGround(line[i - 1], line[i], wide)) ++n;
    }
    const TGround near = spaced ? Grown(g, 2) : g;
    for (const TGround& t : texts)
      if (GroundsMeet(near, t)) n += 1000;
    return n;
  };
  TPlotTextRec& label = Texts[Item];
  // The nearest place with room round it; else the nearest place whose
  // ground hides nothing; else the label stays.
  const auto settle = [&]() {
    if (covered(label, true) == 0) return;
    const TWalk walk(DrawnLine(S.Curves[Own], S));
    const TMarkupFont font{label.TextFont, label.TextSize, label.TextStyle, label.TextColor};
    const double length = PlotTextMeasure().Width(font, label.Text);
    const double half = length / 2, from = walk.Nearest({AnchorX, AnchorY});
    const double height = PlotTextMeasure().Height(font, label.Text);
    if (walk.Length() < length) return;
    std::optional<TPlotTextRec> clear;
    if (covered(label, false) == 0) clear = label;
    // Nearest first, on either side of the anchor, a pixel apart.
    for (double step = 0; step <= walk.Length(); step += 1)
      for (double s : {from + step, from - step}) {
        if (s < half || s > walk.Length() - half || (step == 0 && s != from + step)) continue;
        // The label stands on a stretch straight enough for its line to run
        // through it.
        if (walk.Bend(s - half, s + half) > height / 4) continue;
        TPlotTextRec candidate = label;
        CentreLabelOn(candidate, walk.Point(s - half), walk.Point(s + half), walk.Point(s));
        if (covered(candidate, true) == 0) {
          label = candidate;
          return;
        }
        if (!clear && covered(candidate, false) == 0) clear = candidate;
      }
    if (clear) label = *clear;
  };
  settle();
  // A label that finds no place leaves its ground out rather than hide
  // another line or label with it.
  if (covered(label, false, false) != 0) label.Opaque = 0;
}

}  // namespace

int LineLabelAngle(double Dx, double Dy) {
  if (Dx < 0) {
    Dx = -Dx;
    Dy = -Dy;
  }
  int angle = Dx == 0 ? 90 : static_cast<int>(std::lround(std::atan(-Dy / Dx) * 180 / 3.14159265358979323846));
  if (angle < -75) angle += 180;
  return angle;
}

void KeepLineLabelsClear(const TPlotSettingsRec& S, std::vector<TPlotTextRec>& Texts) {
  if (S.PropertyPlotFluid <= 0 || S.Curves.empty()) return;
  const int16_t head = S.Curves.front().TableKind;
  if (head == PropCodeMollierSaturation || head == -51) return;  // the psychrometric chart's labels stand off their lines
  const TSmallRect& r = S.PlotRect;
  std::vector<std::vector<TPixel>> lines;
  for (const TPlotCurveRec& c : S.Curves) lines.push_back(DrawnLine(c, S));
  for (size_t i = 0; i < Texts.size(); ++i) {
    const TPlotTextRec& t = Texts[i];
    if (!t.Opaque || t.AxisTitleMark != 0 || t.LegendCurve != 0 || t.Text.empty()) continue;
    const TGround g = LabelGround(t);
    const TPixel mid{(g[0].X + g[2].X) / 2, (g[0].Y + g[2].Y) / 2};
    if (mid.X < r.Left || mid.X > r.Right || mid.Y < r.Top || mid.Y > r.Bottom) continue;
    // A label on a line has its middle on it; the nearest line is its own.
    size_t own = lines.size();
    double nearest = 3;
    for (size_t k = 0; k < lines.size(); ++k) {
      const std::vector<TPixel>& line = lines[k];
      if (line.size() < 2) continue;
      const TWalk walk(line);
      const TPixel p = walk.Point(walk.Nearest(mid));
      const double d = std::hypot(p.X - mid.X, p.Y - mid.Y);
      if (d <= nearest) {
        nearest = d;
        own = k;
      }
    }
    if (own < lines.size()) SettleLineLabel(S, Texts, i, own, mid.X, mid.Y);
  }
}

void AddLineLabel(TPlotRec& Plot, int UnitKind, int16_t Color, const TPlotCurveRec& C, const TPropAnchor& Anchor,
                  Extended Value, bool Psychrometric, int16_t Size) {
  if (Anchor.X1 == PropNoLabel && Anchor.Y1 == PropNoLabel) return;
  const std::string unit = UnitKind == 7 ? std::string() : WithoutBrackets(PropUnitLabel(UnitKind).Label);
  const std::string text = " " + AutomaticText(Value) + unit + " ";
  const TSmallRect& r = Plot.Settings.PlotRect;
  int px = PropValueToPixel(r, C, AxisX, Anchor.X1), py = PropValueToPixel(r, C, AxisY, Anchor.Y1);
  if (px == -999 || py == -999) return;
  if (px < r.Left || px > r.Right || py < r.Top || py > r.Bottom) return;
  const int anchorX = px, anchorY = py;
  uint8_t orientation = 0;
  int qx = 0, qy = 0;
  if (Anchor.X2 == PropVerticalText) {
    orientation = 1;
    px += 8;
  } else if (Anchor.X2 < 9000) {
    orientation = 2;
    qx = PropValueToPixel(r, C, AxisX, Anchor.X2);
    qy = PropValueToPixel(r, C, AxisY, Anchor.Y2);
    if (qx == -999 || qy == -999) return;
  }
  const int16_t size = Size;
  const uint8_t opaque = Psychrometric && Color == 12 ? 0 : 1;
  int16_t angle = 0;
  int left = px - TextWidth(text) / 4, top = py - LineHeight() / 4;
  if (orientation == 2) {
    angle = qx != px ? static_cast<int16_t>(RoundHalfEvenToInt(std::atan(static_cast<Extended>(qy - py) / (px - qx)) * 180 /
                                                      3.14159265359L))
                     : static_cast<int16_t>(-90);
    px -= size / 2;
    // The label reads along its line from the anchor: where it would run out
    // of the frame (over the axis numbers) it moves back along the line.
    const Extended a = angle * 3.14159265359L / 180, along = std::cos(a), up = std::sin(a);
    const int length = PlotTextMeasure().Width({1, size, 0, Color}, text);
    Extended back = 0;
    if (along > 1E-9L) back = std::max(back, (px + length * along - (r.Right - 2)) / along);
    if (up > 1E-9L) back = std::max(back, ((r.Top + 2) - (py - length * up)) / up);
    if (up < -1E-9L) back = std::max(back, ((py - length * up) - (r.Bottom - 2)) / -up);
    px -= RoundHalfAwayToInt(static_cast<double>(back * along));
    py += RoundHalfAwayToInt(static_cast<double>(back * up));
    left = px;
    top = py;
  } else {
    // A label near an end of its line (a quality line ends on the lowest
    // isotherm) keeps clear of the frame instead of running into it.
    const TMarkupFont font{1, size, 0, Color};
    int width = PlotTextMeasure().Width(font, text), height = PlotTextMeasure().Height(font, text);
    if (orientation == 1) std::swap(width, height);
    const int clear = std::max(4, LineHeight() / 4);
    left = std::max(std::min(left, r.Right - clear - width), r.Left + clear);
    top = std::max(std::min(top, r.Bottom - clear - height), r.Top + clear);
  }
  AddText(Plot, text, orientation, 1, size, 0, Color, opaque, left, top, 0, angle);
  if (Anchor.Curve >= 0 && static_cast<size_t>(Anchor.Curve) < Plot.Settings.Curves.size())
    SettleLineLabel(Plot.Settings, Plot.TextItems, Plot.TextItems.size() - 1, static_cast<size_t>(Anchor.Curve), anchorX,
                    anchorY);
}

std::string PropPlotValueText(Extended V) { return AutomaticText(V); }

bool MakePropertyPlot(const TPropPlotRequest& Request, TPropPlotResult& Result) {
  TPropPlotBuilder b(Request, Result);
  return b.Make();
}

}  // namespace kov
