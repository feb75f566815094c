/*
 * Moves one axis of a plot between its stored form and an editable entry, and shifts what is drawn
 * on the plot to match. OpenAxisChange has to run before the first ApplyAxisEntry, because the
 * mapping functions at the end compare the scale it noted with the scale then in force.
 * LoadAxisEntry fills the boxes, ApplyAxisEntry checks and writes them step by step, and
 * MakeAxisBackup with RestoreAxisBackup undoes the writes. AxisCurve decides for all of them which
 * curve holds the axis. Limits that follow a variable are kept as variable indexes in
 * ScaleVariables, where 0 means a plain number.
 */
#include "plot/AxisChange.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "compiler/VarTable.h"
#include "core/PointNumber.h"
#include "core/DrawingCodes.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "plot/PlotScales.h"
#include "plot/PlotSetup.h"
#include "plot/PlotTextMeasure.h"
#include "plot/PlotWindowRules.h"
#include "plot/PropertyPlot.h"

namespace kov {

namespace {

// The slot of ScaleVariables: k 1 minimum, 2 maximum, 3 interval.
size_t VarSlot(int axis, int k) { return static_cast<size_t>(3 * axis + k); }

// Letters other than E and F, including the S of string labels, fall back to automatic, so the
// limits of an axis with string labels can still be shown as numbers.
TDisplayFormat FormatOfLetter(char letter, int digits) {
  switch (letter) {
    case 'E': return MakeFormat(fkExponential, static_cast<int16_t>(digits));
    case 'F': return MakeFormat(fkFixed, static_cast<int16_t>(digits));
    default: return MakeFormat(fkAutomatic, static_cast<int16_t>(digits));
  }
}

// A hidden format comes out as 'A' too, which is why LoadAxisEntry replaces it with the head's
// format before asking.
char LetterOfFormat(int format) {
  switch (format) {
    case LabelExponential: return 'E';
    case LabelFixed: return 'F';
    case LabelStrings: return 'S';
    default: return 'A';
  }
}

// The name of variable Var of the main program when a limit may follow it.
bool LimitVariableName(int var, std::string& name) {
  // The value itself is dropped; fetching it only tests that the variable can supply a limit. On
  // false, name is left as it was.
  Extended value = 0;
  if (!MainVariableValue(var, value)) return false;
  const TVariableRec* r = Workspace.MainProblem->Var(var);
  name = r->Name;
  return true;
}

}  // namespace

TAxisOpening OpenAxisChange(const TPlotSettingsRec& settings) {
  TAxisOpening o;
  const TCurveChain& c = settings.Curves;
  // The stop condition is checked between rounds, so the curve that sets HasRightAxis still gets
  // the twin test below, while curves after it are not looked at.
  for (size_t i = 1; i < c.size() && !o.HasRightAxis; ++i) {
    if (c[i].YSide == 2) o.HasRightAxis = true;
    if (c[i].LabelFormat[AxisY] == LabelHidden && c[i].ScaleMin[AxisY] == c[0].ScaleMin[AxisY] &&
        c[i].ScaleMax[AxisY] == c[0].ScaleMax[AxisY])
      o.RightAxisTwin = true;
  }
  // This needs a loop of its own, since the one above can stop before it reaches a top-axis curve.
  for (size_t i = 1; i < c.size(); ++i)
    if (c[i].XSide == 2) o.HasTopAxis = true;
  if (!c.empty())
    for (int i : {AxisX, AxisY}) {
      o.OldScaleMin[static_cast<size_t>(i)] = c[0].ScaleMin[static_cast<size_t>(i)];
      o.OldScaleMax[static_cast<size_t>(i)] = c[0].ScaleMax[static_cast<size_t>(i)];
      o.OldLog[static_cast<size_t>(i)] = c[0].LogScale[static_cast<size_t>(i)] == 1;
    }
  int index = 0;
  // The cast only satisfies AxisCurve's signature; nothing is written through it. Slot 0 is free
  // for the upper axis because the head's scales use slots 1 and 2.
  if (const TPlotCurveRec* top = AxisCurve(const_cast<TPlotSettingsRec&>(settings), AxisTop, index)) {
    o.OldScaleMin[0] = top->ScaleMin[AxisX];
    o.OldScaleMax[0] = top->ScaleMax[AxisX];
    o.OldLog[0] = top->LogScale[AxisX] == 1;
  }
  return o;
}

// The pointer leads into settings.Curves, so it holds only until that chain is resized or
// replaced. Index is set even when null is returned.
TPlotCurveRec* AxisCurve(TPlotSettingsRec& settings, int axis, int& index) {
  TCurveChain& c = settings.Curves;
  index = axis == AxisTop || axis == AxisBottom ? AxisX : AxisY;
  if (c.empty()) return nullptr;
  if (axis == AxisBottom || axis == AxisLeft) return &c[0];
  for (size_t i = 1; i < c.size(); ++i)
    if ((axis == AxisRight && c[i].YSide == 2) || (axis == AxisTop && c[i].XSide == 2)) return &c[i];
  return nullptr;
}

// Axis, AutoScale and LimitFromVariable are already written when false is returned; the other
// boxes then keep what the entry held before.
bool LoadAxisEntry(const TPlotSettingsRec& settings, int axis, TAxisEntry& e) {
  auto& S = const_cast<TPlotSettingsRec&>(settings);
  const size_t a = static_cast<size_t>(axis);
  e.Axis = axis;
  e.AutoScale = S.AutoScale[a] != 0;
  e.LimitFromVariable = false;
  int index = 0;
  const TPlotCurveRec* r = AxisCurve(S, axis, index);
  if (!r) return false;
  const size_t i = static_cast<size_t>(index);
  const TPlotCurveRec& head = S.Curves.front();
  if (axis == AxisBottom || axis == AxisLeft) e.LogTicks = head.LogTicks[i] != 0;
  else if (axis == AxisRight) e.LogTicks = false;
  e.Reverse = S.AxisReversed[a] != 0;
  // The limits are shown in the label format; a hidden scale borrows the head's.
  int format = r->LabelFormat[i];
  int digits = r->LabelDigits[i];
  if (format == LabelHidden) {
    format = head.LabelFormat[i] == LabelExponential || head.LabelFormat[i] == LabelFixed ? head.LabelFormat[i]
                                                                                             : LabelAutomatic;
    digits = head.LabelDigits[i];
  }
  const TDisplayFormat shown = FormatOfLetter(LetterOfFormat(format), std::clamp(digits, 0, 9));
  // A stored interval of 0 means that none is set, and one is worked out from the divisions, with
  // 5 standing in for a count below 1. Limits 0 and 10 with 0 divisions show an interval of 2.
  const Extended interval =
      r->ScaleInterval[i] != 0 ? r->ScaleInterval[i]
                               : (r->ScaleMax[i] - r->ScaleMin[i]) / (r->Divisions[i] < 1 ? 5 : r->Divisions[i]);
  const Extended values[] = {r->ScaleMin[i], r->ScaleMax[i], interval};
  std::string* texts[] = {&e.MinText, &e.MaxText, &e.IntervalText};
  for (int k = 1; k <= 3; ++k) {
    std::string name;
    // A limit tied to a variable shows the variable's name in place of its number and turns
    // automatic scaling off in the entry, whatever the plot has stored.
    if (LimitVariableName(S.ScaleVariables[VarSlot(axis, k)], name)) {
      *texts[k - 1] = name;
      e.AutoScale = false;
      e.LimitFromVariable = true;
    } else {
      *texts[k - 1] = FormatNumberPlain(values[k - 1], shown);
    }
  }
  // The texts carry only as many digits as the label format shows. With the flags down,
  // ApplyAxisEntry keeps the exact stored limits instead of reading the shortened ones back.
  e.MinEdited = e.MaxEdited = false;
  e.Log = r->LogScale[i] == 1;
  e.Grid = r->GridLines[i] != 0;
  // The sign of MinorCount tells the two kinds of minor mark apart: above zero ticks, below zero
  // grid lines. With the grid on, -4 loads as 4 grid lines; with the grid off, the same -4 loads
  // as 0 ticks.
  e.MinorTicks = !(e.Grid && r->MinorCount[i] < 0);
  const int count = r->MinorCount[i] > 0 ? r->MinorCount[i] : (e.MinorTicks ? 0 : -r->MinorCount[i]);
  e.CountText = std::to_string(count);
  e.ZeroLine = r->ZeroLine[i] != 0;
  e.ShowScale = r->LabelFormat[i] != LabelHidden;
  e.Format = LetterOfFormat(format);
  e.Digits = std::clamp<int>(r->LabelFormat[i] == LabelHidden ? digits : r->LabelDigits[i], 0, 9);
  e.Font = S.AxisFont[a];
  // The sign of the size is a separate setting, so the box shows -12 as 12 and ApplyAxisEntry puts
  // the sign back.
  e.SizeText = std::to_string(std::abs(S.AxisSize[a]));
  bool bold = false, italic = false, underline = false;
  UnpackStyleBits(S.AxisStyle[a], bold, italic, underline);
  e.Bold = bold;
  e.Italic = italic;
  e.Color = S.AxisColor[a];
  e.Angle = S.AxisTextAngle[a];
  e.ColorBands = head.CurveKind == CurveKindBands;
  return true;
}

// An answer other than mrYes is a refusal, and TakeLimitVariable then makes no variable.
bool AskScaleVariableMessage(const std::string& name, const std::string& word) {
  SetMessageParam(1, name);
  SetMessageParam(2, word);
  return DisplayMessage(MessageText(msgScaleVariableMissing), 6, true) == mrYes;
}

namespace {

// A limit or interval given as a variable name: its number into the slot, or
// false (the slot cleared) for a bad name or a refused new variable.
bool TakeLimitVariable(TPlotSettingsRec& S, size_t slot, const std::string& text, const std::string& word,
                       const TAskScaleVariable& ask) {
  // CheckVariableName reports through Run.ErrorCode, so the code is zeroed first to keep an older
  // error from looking like a bad name, and zeroed again on failure so that the refusal leaves no
  // error behind.
  Run.ErrorCode = 0;
  // Longer text is cut before the check, so it is judged and stored by its first 30 characters.
  const std::string name = text.substr(0, 30);
  CheckVariableName(name);
  if (Run.ErrorCode != 0) {
    Run.ErrorCode = 0;
    S.ScaleVariables[slot] = 0;
    return false;
  }
  int index = 0;
  {
    // The lookup and the creation below take no program argument, so both must happen while this
    // scope object makes the main program the current one.
    const TCurrentProblemScope inMain(Workspace.MainProblem ? Workspace.MainProblem : Workspace.CurrentProblem);
    // A variable that already exists is used without a question. A new one needs a main program
    // and a Yes, and an empty ask function counts as No.
    bool take = Workspace.MainProblem && FindVarIndex(name) > 0;
    if (!take) {
      // Only interval slots divide by 3: axis 1 has slots 4, 5 and 6, and 6 is the interval. That
      // slot is emptied before the question is put, while a minimum or maximum slot keeps its old
      // variable until the answer is known.
      if (slot % 3 == 0) S.ScaleVariables[slot] = 0;
      take = Workspace.MainProblem && ask && ask(name, word);
    }
    if (take) {
      index = FindOrAddVariable(name, 0, 0);
      // Whether the variable could be had is judged by the index alone, so an error left by the
      // call is dropped.
      Run.ErrorCode = 0;
    }
  }
  if (index <= 0) {
    S.ScaleVariables[slot] = 0;
    return false;
  }
  S.ScaleVariables[slot] = static_cast<int16_t>(index);
  // A blank variable could not serve as a limit, so it is given a number at once; one that already
  // has a value keeps it.
  if (TVariableRec* v = Workspace.MainProblem->Var(index); v && v->Value >= BlankValue) v->Value = -9999;
  return true;
}

// A number at or above BlankValue counts as no number. Value may have been overwritten even when
// the result is false, so callers read into a local first.
bool ReadNumber(const std::string& text, Extended& value) {
  bool ok = false;
  const std::string t = TrimText(text);
  if (t.empty()) return false;
  value = TextToValue(t, ok);
  return ok && value < BlankValue;
}

}  // namespace

// The steps write straight into the plot and their order matters: the scale kind comes first
// because the limit and zero line steps read it back from the curve. AutoScale and the unsaved
// mark come last, so a refused entry changes neither.
TAxisBox ApplyAxisEntry(TPlotSettingsRec& S, const TAxisEntry& e, const TAxisOpening& opening,
                        const TAskScaleVariable& ask) {
  const int axis = e.Axis;
  const size_t a = static_cast<size_t>(axis);
  int index = 0;
  TPlotCurveRec* R = AxisCurve(S, axis, index);
  // An axis without a curve (the right axis of a plot without right-axis
  // curves) has nothing to change.
  if (!R) return AxisBoxNone;
  const size_t i = static_cast<size_t>(index);
  auto refuse = [](TAxisBox box) {
    ThrottledBeep();
    return box;
  };
  // 1. Scale kind.
  if (!e.Log) {
    // LogTicks is left alone on a linear scale, so the stored choice is still there when the axis
    // goes back to logarithmic.
    R->LogScale[i] = 0;
  } else {
    R->LogScale[i] = 1;
    R->LogTicks[i] = e.LogTicks ? 1 : 0;
  }
  // 2 - 4. The limits typed in: a number, or (not on the upper X axis) the
  // name of a variable the limit follows.
  auto takeLimit = [&](const std::string& text, int k, const char* word, Extended& limit) {
    // A number is tried before a name, and taking one clears the slot so that the limit stops
    // following its variable. When a name is taken, only the slot changes: limit keeps its old
    // number, and the order check of step 5 compares that number.
    Extended x = 0;
    if (ReadNumber(text, x)) {
      limit = x;
      S.ScaleVariables[VarSlot(axis, k)] = 0;
      return true;
    }
    const std::string name = TrimText(text);
    return !name.empty() && axis != AxisTop && TakeLimitVariable(S, VarSlot(axis, k), name, word, ask);
  };
  if (e.MinEdited && !takeLimit(e.MinText, 1, "minimum", R->ScaleMin[i])) {
    // This covers an empty box as well, where TakeLimitVariable is not reached and could not clear
    // the slot.
    S.ScaleVariables[VarSlot(axis, 1)] = 0;
    return refuse(AxisBoxMin);
  }
  // A logarithmic scale needs a positive minimum even if the box was not touched: switching 0 to
  // 100 over gives 0.001 to 100. It has to come before the order check, so that an edited maximum
  // is compared with the raised minimum.
  if (R->LogScale[i] == 1 && R->ScaleMin[i] <= 0) R->ScaleMin[i] = 0.001L;
  if (e.MaxEdited && !takeLimit(e.MaxText, 2, "maximum", R->ScaleMax[i])) return refuse(AxisBoxMax);
  // 5. The limits in order.
  if ((e.MinEdited || e.MaxEdited) && !(R->ScaleMin[i] < R->ScaleMax[i])) return refuse(AxisBoxMax);
  // 6. Interval (linear axes). While automatic scaling greys the box out, a
  // text it cannot take is left alone and the rest still applies.
  if (!e.Log) {
    // The interval must be above 0 and smaller than the range, and Divisions is kept in step with
    // it: limits 0 and 10 with interval 2.5 give 4 divisions. When a variable supplies the
    // interval instead, the stored ScaleInterval and Divisions stay as they are.
    const Extended span = R->ScaleMax[i] - R->ScaleMin[i];
    Extended v = 0;
    if (ReadNumber(e.IntervalText, v) && v > 0 && v < span) {
      R->ScaleInterval[i] = v;
      R->Divisions[i] = static_cast<int16_t>(SafeRound(span / v));
      S.ScaleVariables[VarSlot(axis, 3)] = 0;
    } else if (!e.AutoScale) {
      const std::string t = TrimText(e.IntervalText);
      if (t.empty() || axis == AxisTop || !TakeLimitVariable(S, VarSlot(axis, 3), t, "interval", ask)) {
        S.ScaleVariables[VarSlot(axis, 3)] = 0;
        return refuse(AxisBoxInterval);
      }
    }
  }
  // 8. Grid and zero line.
  R->GridLines[i] = e.Grid ? 1 : 0;
  // A logarithmic scale has no zero to draw a line at, so the request is dropped there without a
  // refusal.
  R->ZeroLine[i] = e.ZeroLine && R->LogScale[i] != 1 ? 1 : 0;
  // 9. Minor marks.
  {
    std::string t = TrimText(e.CountText);
    if (t.empty()) t = "0";
    int n = 0;
    bool ok = false;
    TextToInteger(t, n, ok);
    Extended exact = 0;
    // The text is read a second time as a real number and must equal the integer, so 2.5 is
    // refused whichever way the integer reading rounds it. The upper bound is what the 16-bit
    // field can hold.
    if (!ok || n < 0 || n > 32767 || !ReadNumber(t, exact) || exact != n) return refuse(AxisBoxCount);
    // Grid lines between the major ones only exist with grid lines.
    const bool ticks = e.MinorTicks || !e.Grid;
    // The sign is the one LoadAxisEntry reads back: a count of 4 with the grid on and ticks off is
    // stored as -4. Without a grid the count is stored as ticks, whatever the box says.
    R->MinorCount[i] = static_cast<int16_t>(ticks ? n : -n);
  }
  // 10. Label format.
  if (!e.ShowScale) {
    // This replaces the former format, so when such an axis is loaded again its format and digits
    // come from the head curve.
    R->LabelFormat[i] = LabelHidden;
  } else {
    switch (e.Format) {
      case 'E': R->LabelFormat[i] = LabelExponential; break;
      case 'F': R->LabelFormat[i] = LabelFixed; break;
      case 'S': R->LabelFormat[i] = LabelStrings; break;
      default: R->LabelFormat[i] = LabelAutomatic; break;
    }
    R->LabelDigits[i] = static_cast<int16_t>(std::clamp(e.Digits, 0, 9));
  }
  // 11. Font of the axis numbers.
  {
    int size = 0;
    bool ok = false;
    // The same double reading as for the minor count refuses fractions, and the typed size must be
    // positive because the sign is taken from the stored value.
    TextToInteger(TrimText(e.SizeText), size, ok);
    Extended exact = 0;
    if (!ok || size <= 0 || size > 32767 || !ReadNumber(e.SizeText, exact) || exact != size)
      return refuse(AxisBoxSize);
    S.AxisFont[a] = static_cast<int16_t>(e.Font);
    // A negative size (numbers centred on their tick) keeps its sign.
    S.AxisSize[a] = static_cast<int16_t>(S.AxisSize[a] < 0 ? -size : size);
    PackStyleBits(S.AxisStyle[a], e.Bold, e.Italic, false);
    S.AxisColor[a] = static_cast<int16_t>(e.Color);
    S.AxisTextAngle[a] = static_cast<int16_t>(std::clamp(e.Angle, -90, 90));
    if (e.SameFont)
      for (size_t o = 0; o < 4; ++o) {
        // The size sign belongs to each axis: typing 12 over stored sizes 10 and -10 gives 12 and
        // -12. The text angle is not handed on, so the other axes keep their own.
        S.AxisFont[o] = S.AxisFont[a];
        S.AxisSize[o] = static_cast<int16_t>(S.AxisSize[o] < 0 ? -size : size);
        S.AxisStyle[o] = S.AxisStyle[a];
        S.AxisColor[o] = S.AxisColor[a];
      }
  }
  // 12. Direction.
  S.AxisReversed[a] = e.Reverse ? 1 : 0;
  // 13. Every curve on the same axis takes the scale.
  TCurveChain& c = S.Curves;
  // Both X axes are brought in line whichever was edited. Curves on side 1 copy the head; the
  // first other curve is the reference for the upper axis, the same one AxisCurve finds, and later
  // ones copy it.
  if (axis == AxisTop || axis == AxisBottom) {
    const TPlotCurveRec* firstTop = nullptr;
    for (size_t k = 1; k < c.size(); ++k) {
      TPlotCurveRec& x = c[k];
      const TPlotCurveRec* from = x.XSide == 1 ? &c[0] : firstTop;
      // The reference curve must be skipped here, since from is still null for it.
      if (x.XSide != 1 && !firstTop) {
        firstTop = &x;
        continue;
      }
      x.ScaleMin[AxisX] = from->ScaleMin[AxisX];
      x.ScaleMax[AxisX] = from->ScaleMax[AxisX];
      x.LogScale[AxisX] = from->LogScale[AxisX];
      x.ZeroLine[AxisX] = from->ZeroLine[AxisX];
      if (x.XSide != 1) x.Divisions[AxisX] = from->Divisions[AxisX];
    }
  } else {
    const TPlotCurveRec ref = *R;
    for (TPlotCurveRec& x : c) {
      // With a twin, the side no longer matters: an edit of either Y axis reaches the curves of
      // both, so the hidden right scale stays equal to the left one.
      if (&x == R || (x.YSide != ref.YSide && !opening.RightAxisTwin)) continue;
      x.ScaleMin[AxisY] = ref.ScaleMin[AxisY];
      x.ScaleMax[AxisY] = ref.ScaleMax[AxisY];
      x.LogScale[AxisY] = ref.LogScale[AxisY];
      x.ZeroLine[AxisY] = ref.ZeroLine[AxisY];
      x.Divisions[AxisY] = ref.Divisions[AxisY];
      x.ScaleInterval[AxisY] = ref.ScaleInterval[AxisY];
    }
  }
  // 14.
  Workspace.DocumentSaved = false;
  S.AutoScale[a] = e.AutoScale ? 1 : 0;
  return AxisBoxNone;
}

// Call it after ApplyAxisEntry has accepted the entry: automatic scaling, size and colour are read
// from the plot, the rest from the entry. A typical line begins "ModifyAxis X Plot=1 Min=0 Max=10
// Int=2 Size=10 Style=None".
std::string ModifyAxisMacroLine(const TPlotSettingsRec& S, const TAxisEntry& e, int plotNumber) {
  const size_t a = static_cast<size_t>(e.Axis);
  const char* name = e.Axis == AxisBottom ? "X" : e.Axis == AxisLeft ? "Y" : e.Axis == AxisRight ? "Y2" : nullptr;
  if (!name) return {};
  std::string line = std::string("ModifyAxis ") + name + " Plot=" + std::to_string(plotNumber);
  if (S.AutoScale[a])
    line += " AutoScale";
  else
    // Typed under the user's separator, played wherever the macro runs.
    line += " Min=" + PointNumberText(e.MinText) + " Max=" + PointNumberText(e.MaxText) +
            " Int=" + PointNumberText(e.IntervalText);
  line += " Size=" + std::to_string(std::abs(S.AxisSize[a]));
  // The words are joined without a space, so both together give "Style=BoldItalic".
  line += " Style=";
  if (!e.Bold && !e.Italic) line += "None";
  if (e.Bold) line += "Bold";
  if (e.Italic) line += "Italic";
  line += " Color=" + MacroColorName(S.AxisColor[a]);
  if (!e.Log)
    line += " Linear";
  else
    line += e.LogTicks ? " Log Ticks239" : " Log";
  if (e.Grid) line += " Grids=ON";
  if (!e.ShowScale)
    line += " ShowScale=OFF";
  else
    line += std::string(" Format=") + e.Format + std::to_string(e.Digits);
  return line.substr(0, 255);
}

TAxisBackup MakeAxisBackup(const TPlotSettingsRec& S) {
  TAxisBackup b;
  b.Color = S.AxisColor;
  b.Style = S.AxisStyle;
  b.Font = S.AxisFont;
  b.Size = S.AxisSize;
  b.Angle = S.AxisTextAngle;
  b.AutoScale = S.AutoScale;
  // The chain keeps its length and order, because RestoreAxisBackup pairs curves by position.
  b.Curves = S.Curves;
  for (TPlotCurveRec& c : b.Curves) {
    // Only the scale block is restored: the points are not needed.
    c.XValues.clear();
    c.YValues.clear();
  }
  return b;
}

void RestoreAxisBackup(TPlotSettingsRec& S, const TAxisBackup& b) {
  // If curves were added or removed since the backup, only the leading ones present in both are
  // restored. Their points are not touched.
  const size_t n = std::min(S.Curves.size(), b.Curves.size());
  for (size_t k = 0; k < n; ++k) {
    TPlotCurveRec& c = S.Curves[k];
    const TPlotCurveRec& o = b.Curves[k];
    for (size_t i : {size_t{AxisX}, size_t{AxisY}}) {
      c.LogScale[i] = o.LogScale[i];
      c.GridLines[i] = o.GridLines[i];
      c.ScaleMin[i] = o.ScaleMin[i];
      c.ScaleMax[i] = o.ScaleMax[i];
      c.ScaleInterval[i] = o.ScaleInterval[i];
      c.MinorCount[i] = o.MinorCount[i];
      c.Divisions[i] = o.Divisions[i];
      c.LogTicks[i] = o.LogTicks[i];
      c.ZeroLine[i] = o.ZeroLine[i];
      c.LabelDigits[i] = o.LabelDigits[i];
      c.LabelFormat[i] = o.LabelFormat[i];
    }
  }
  // The arrays are put back for all axes, not just the edited one, since SameFont may have changed
  // each of them.
  S.AxisColor = b.Color;
  S.AxisStyle = b.Style;
  S.AxisFont = b.Font;
  S.AxisSize = b.Size;
  S.AxisTextAngle = b.Angle;
  S.AutoScale = b.AutoScale;
}

// ---- Keeping items in place ---------------------------------------------------------------

namespace {

// Pixel rows count downward while values rise, so the Y span is negative: Top 100 and Bottom 300
// give origin 300 and span -200, and a value halfway up lands on 200.
void AxisOriginSpan(const TSmallRect& r, int axis, int& origin, int& span) {
  if (axis <= 1) {
    origin = r.Left;
    span = r.Right - r.Left;
  } else {
    origin = r.Bottom;
    span = r.Top - r.Bottom;
  }
}

}  // namespace

// With Left 100 and Right 500, the value 2.5 on a linear scale of 0 to 10 gives 200, and 10 on a
// logarithmic scale of 1 to 1000 gives 233. The result may lie outside the rectangle; holding an
// item inside is left to the caller.
int AxisValueToPixel(const TSmallRect& r, int axis, bool log, Extended value, Extended min, Extended max) {
  int origin = 0, span = 0;
  AxisOriginSpan(r, axis, origin, span);
  Extended t = 0;
  if (log) {
    if (min <= 0 || max <= 0) return PixelLimit;
    // Zero and below lie endlessly far towards the minimum's end.
    t = value <= 0 ? -1E6L : (std::log10(value) - std::log10(min)) / (std::log10(max) - std::log10(min));
  } else {
    t = (value - min) / (max - min);
  }
  // Equal limits divide by zero above, and the infinity or NaN is caught here before it reaches
  // the rounding.
  if (!std::isfinite(static_cast<double>(t))) return PixelLimit;
  // The distance is clamped before rounding, so that a value far off the scale cannot overflow the
  // integer.
  const Extended p = origin + SafeRound(std::clamp<Extended>(t * span, -1E6L, 1E6L));
  return static_cast<int>(std::clamp<Extended>(p, -PixelLimit, PixelLimit));
}

// The inverse of AxisValueToPixel: in the same rectangle, pixel 200 on 0 to 10 gives 2.5. A pixel
// outside the rectangle is extrapolated, and a rectangle without extent gives min.
Extended AxisPixelToValue(const TSmallRect& r, int axis, bool log, int pixel, Extended min, Extended max) {
  int origin = 0, span = 0;
  AxisOriginSpan(r, axis, origin, span);
  if (span == 0) return min;
  const Extended f = static_cast<Extended>(pixel - origin) / span;
  if (log) {
    if (min <= 0 || max <= 0) return min;
    return std::pow(10.0L, std::log10(min) + (std::log10(max) - std::log10(min)) * f);
  }
  return min + f * (max - min);
}

namespace {

// Carries a pixel from the old scale to the new one by way of its data value. With the plot from
// 100 to 500 and the scale going from 0 to 10 to 0 to 20, pixel 300 reads as 5 and lands on 200.
struct TMapping {
  int N = 1;  // 1 X, 2 Y
  bool OldLog = false, NewLog = false;
  Extended OldMin = 0, OldMax = 1, NewMin = 0, NewMax = 1;
  TSmallRect Rect;
  int Map(int p) const {
    const Extended v = AxisPixelToValue(Rect, N, OldLog, p, OldMin, OldMax);
    return AxisValueToPixel(Rect, N, NewLog, v, NewMin, NewMax);
  }
};

// The head's scale is used for either axis of a direction. A change that leaves the head alone,
// such as one to the upper X axis, therefore maps pixels back to about where they were. False
// means there is no usable range on one side, and the callers then move nothing.
bool MappingOf(const TPlotSettingsRec& S, int axis, const TAxisOpening& o, TMapping& m) {
  if (S.Curves.empty()) return false;
  m.N = axis <= AxisBottom ? AxisX : AxisY;
  const size_t n = static_cast<size_t>(m.N);
  const TPlotCurveRec& head = S.Curves.front();
  m.OldLog = o.OldLog[n];
  m.NewLog = head.LogScale[n] == 1;
  m.OldMin = o.OldScaleMin[n];
  m.OldMax = o.OldScaleMax[n];
  m.NewMin = head.ScaleMin[n];
  m.NewMax = head.ScaleMax[n];
  m.Rect = S.PlotRect;
  return m.OldMax != m.OldMin && m.NewMax != m.NewMin;
}

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// A text turned along a line of the plot (a line's value label) keeps the
// middle of its characters on the same data point and turns as the line
// through that point turns under the new scale, so that it stays on its line.
void MapTurnedText(const TMapping& m, TPlotTextRec& t) {
  const TMarkupMetrics& metrics = PlotTextMeasure();
  const TMarkupFont font{t.TextFont, t.TextSize, t.TextStyle, t.TextColor};
  const double w = metrics.Width(font, t.Text), h = metrics.Height(font, t.Text);
  constexpr double pi = 3.14159265358979323846;
  double a = t.Angle * pi / 180;
  // For a negative angle the stored Left lies one text height left of the corner the text turns
  // about; that is undone here and applied again when the new Left is stored.
  const double ox = t.Angle < 0 ? t.TextRect.Left + h : t.TextRect.Left, oy = t.TextRect.Top;
  // The middle is half a width along the baseline and half a height across it. At angle 0 that is
  // Left + w/2 and Top + h/2; at 90 it is ox + h/2 and oy - w/2, since a positive angle runs
  // upward.
  const double mx = ox + w / 2 * std::cos(a) + h / 2 * std::sin(a);
  const double my = oy - w / 2 * std::sin(a) + h / 2 * std::cos(a);
  const auto mapped = [&](double x, double y) {
    const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
    return m.N == AxisX ? std::pair<double, double>(m.Map(px), y) : std::pair<double, double>(x, m.Map(py));
  };
  // Two points on the baseline, one each side of the middle, give the new slope. They stay at
  // least 10 pixels from it, so that rounding to whole pixels does not swamp the direction of a
  // short text.
  const double reach = std::max(w / 2, 10.0);
  const auto [ax, ay] = mapped(mx - reach * std::cos(a), my + reach * std::sin(a));
  const auto [bx, by] = mapped(mx + reach * std::cos(a), my - reach * std::sin(a));
  const auto [nx, ny] = mapped(mx, my);
  const int angle = LineLabelAngle(bx - ax, by - ay);
  a = angle * pi / 180;
  // The same middle formula solved for the corner, now with the new angle.
  const double left = nx - (w / 2 * std::cos(a) + h / 2 * std::sin(a));
  const double top = ny - (-w / 2 * std::sin(a) + h / 2 * std::cos(a));
  t.Angle = static_cast<int16_t>(angle);
  t.TextRect.Left = Clamp16(static_cast<int>(std::lround(angle < 0 ? left - h : left)));
  t.TextRect.Top = Clamp16(static_cast<int>(std::lround(top)));
  // The old extent no longer fits the turned text, so it is marked as not measured.
  t.TextRect.Right = 999;
  t.TextRect.Bottom = 999;
}

}  // namespace

void MapAxisText(const TPlotSettingsRec& S, std::vector<TPlotTextRec>& texts, int axis, const TAxisOpening& o) {
  TMapping m;
  if (!MappingOf(S, axis, o, m)) return;
  const TSmallRect& r = m.Rect;
  for (TPlotTextRec& t : texts) {
    TSmallRect& b = t.TextRect;
    if (!(r.Left <= b.Left && b.Left <= r.Right && r.Top <= b.Top && b.Top <= r.Bottom)) continue;
    // Turned text goes its own way and is not held inside the plot, since shifting it would take
    // it off its line.
    if (t.Orientation == 2) {
      MapTurnedText(m, t);
      continue;
    }
    // A size of 999 means "not measured yet": the edge alone moves, and the
    // extent the item takes when drawn holds it inside the plot.
    const TTextExtent drawn =
        b.Right == 999 || b.Bottom == 999 ? DrawnTextExtent(t, PlotTextMeasure()) : TTextExtent{};
    if (m.N == AxisX) {
      const int width = b.Right == 999 ? drawn.Width : b.Right - b.Left;
      // A legend entry's line sample stands left of its text, and inside too.
      const int leftMost = r.Left + (t.LegendCurve >= 1 && t.Orientation == 0 ? LegendEntryInset : 0);
      int left = m.Map(b.Left);
      // The left bound wins over the right. In a plot from 100 to 500, a text 80 wide mapped to
      // 450 is drawn back to 420, while one wider than the plot starts at leftMost and runs over
      // the right edge.
      if (left < leftMost) left = leftMost;
      else if (left + width > r.Right) left = std::max<int>(leftMost, r.Right - width);
      b.Left = Clamp16(left);
      if (b.Right != 999) b.Right = Clamp16(left + width);
    } else {
      const int height = b.Bottom == 999 ? drawn.Height : b.Bottom - b.Top;
      int top = m.Map(b.Top);
      if (top < r.Top) top = r.Top;
      else if (top + height > r.Bottom) top = std::max<int>(r.Top, r.Bottom - height);
      b.Top = Clamp16(top);
      if (b.Bottom != 999) b.Bottom = Clamp16(top + height);
    }
  }
  // This comes after the loop because it has to see the labels at their new places.
  KeepLineLabelsClear(S, texts);
}

void MapAxisObjects(const TPlotSettingsRec& S, std::vector<TDrawObjectRec>& objects, int axis,
                    const TAxisOpening& o) {
  if (axis == AxisTop) return;
  TMapping m;
  if (!MappingOf(S, axis, o, m)) return;
  const TSmallRect& r = m.Rect;
  auto inside = [&](int x, int y) { return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom; };
  for (TDrawObjectRec& ob : objects) {
    if (ob.Locked) continue;
    TSmallRect& b = ob.ObjRect;
    // One corner inside is enough, and then both are mapped, so an object reaching out of the plot
    // still stretches as a whole.
    if (!inside(b.Left, b.Top) && !inside(b.Right, b.Bottom)) continue;
    if (m.N == AxisX) {
      // Unlike text, an object does not keep its width: when 0 to 10 becomes 0 to 20 in a plot
      // from 100 to 500, one from 200 to 300 becomes 150 to 200. It is not held inside the plot
      // either; only its left edge is kept from going below 0.
      const int left = std::max(0, m.Map(b.Left));
      const int right = m.Map(b.Right);
      b.Left = Clamp16(left);
      b.Right = Clamp16(right);
    } else {
      const int top = std::max(0, m.Map(b.Top));
      const int bottom = m.Map(b.Bottom);
      b.Top = Clamp16(top);
      b.Bottom = Clamp16(bottom);
    }
  }
}

}  // namespace kov
