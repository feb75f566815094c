/*
 * Adds a line to a plot from the columns of a table, places its axis titles and words the names,
 * units and captions that go with it. NewPlotLine reads the X column first and then pairs Y with
 * it, dropping rows that lack either, and withdraws its curve when something fails. Only once
 * points exist does it set a new plot's frame and place titles, measured in their own fonts
 * against the tick labels. If a title finds no room, the rectangle, texts, objects and tool bar
 * move together. Tables, preferences and errors are global state.
 */
#include "plot/PlotCurves.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "core/NameDisplay.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "plot/PlotCurveGeometry.h"
#include "plot/PlotModel.h"
#include "plot/PlotScales.h"
#include "plot/PlotTextMeasure.h"
#include "plot/PropertyPlot.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

const TVariableRec* MainVariable(int index) {
  return Workspace.MainProblem ? Workspace.MainProblem->Var(index) : nullptr;
}

// Positions are computed in int and stored in 16 bits. Clamping keeps a far position on its own
// side: 40000 becomes 32767, where a plain cast would turn it negative.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

const char* const KindCaptions[] = {"", "Parametric Table", "Lookup Table", "Arrays Table", "Integral Table"};

}  // namespace

// The room that an X axis's tick labels take, from the axis's own font and tick size. A spacing of
// 14 gives a depth of 4 at the top and 16 at the bottom. NewPlotLine puts a bottom title beyond
// the depth alone, but a top title beyond depth and height together. The size is taken without its
// sign because the settings may hold a negative one.
TTickLabelRow XTickLabelRow(const TPlotSettingsRec& s, int slot, const TMarkupMetrics& metrics) {
  const size_t i = static_cast<size_t>(slot);
  const TMarkupFont font{s.AxisFont[i], std::abs(static_cast<int>(s.AxisSize[i])), s.AxisStyle[i], 0};
  const int h = metrics.Height(font, "TEST");
  const int u = XLabelSpacing(h, s.MajorTickSize, 1);
  return {slot == AxisTop ? 2 * u / 7 : 8 * u / 7, h};
}

namespace {

// Moves a plot's rectangle, text items, objects and tool bar by Dx, Dy (an
// unmeasured edge, 999, stays unmeasured): the bar keeps its place beside
// the frame instead of landing on it.
void ShiftPlot(TPlotSettingsRec& s, std::vector<TPlotTextRec>& texts, std::vector<TDrawObjectRec>& objects, int dx,
               int dy) {
  OffsetSmallRect(s.PlotRect, dx, dy);
  s.ToolBarLeft = Clamp16(s.ToolBarLeft + dx);
  s.ToolBarTop = Clamp16(s.ToolBarTop + dy);
  for (TPlotTextRec& t : texts) {
    t.TextRect.Left = Clamp16(t.TextRect.Left + dx);
    t.TextRect.Top = Clamp16(t.TextRect.Top + dy);
    if (t.TextRect.Right != 999) t.TextRect.Right = Clamp16(t.TextRect.Right + dx);
    if (t.TextRect.Bottom != 999) t.TextRect.Bottom = Clamp16(t.TextRect.Bottom + dy);
  }
  for (TDrawObjectRec& o : objects) OffsetSmallRect(o.ObjRect, dx, dy);
}

}  // namespace

// How many pixels the left axis's numbers reach out from the frame, or 0 without curves. It runs
// over the ticks of the first curve's scale and measures the major ones inside the frame. The
// scale is a local copy, so the curve stays as it is.
int YTickLabelReach(const TPlotSettingsRec& s, const TMarkupMetrics& metrics) {
  if (s.Curves.empty()) return 0;
  const TPlotCurveRec& c = s.Curves.front();
  const TPlotFrame f = FrameOfSettings(s);
  TAxisScale scale = CurveScale(c, AxisY);
  const int size = std::abs(static_cast<int>(s.AxisSize[AxisLeft]));
  const TMarkupFont font{s.AxisFont[AxisLeft], size, s.AxisStyle[AxisLeft], 0};
  // The exponent's smaller font: size 12 gives 10, and size 18 gives 12.
  const TMarkupFont small{s.AxisFont[AxisLeft], size <= 15 ? size - 2 : 2 * size / 3, s.AxisStyle[AxisLeft], 0};
  int widest = 0;
  for (const TTick& t : AxisTicks(scale, YAxisPixels(f, s.AxisReversed[AxisLeft] != 0))) {
    if (!t.Major || !f.InY(t.Pixel)) continue;
    // Written plainly, or as a power of ten: the room of the wider.
    TScientificLabel sci;
    int w = metrics.Width(font, PlainLabelText(t.Text));
    // The power-of-ten form is considered only for labels that are not turned.
    if (s.AxisTextAngle[AxisLeft] == 0 && SplitScientificLabel(t.Text, sci))
      w = std::max(w, metrics.Width(font, sci.Mantissa) + metrics.Width(font, "10") +
                          metrics.Width(small, sci.Exponent) + (sci.Times ? metrics.Width(small, "x") : 0));
    widest = std::max(widest, w);
  }
  // The labels end a pixel left of the frame, beyond ticks that point out.
  return widest + 1 + std::max(0, -static_cast<int>(s.MajorTickSize));
}

// Acts only on a left axis title with Orientation 1 that comes within 4 pixels of the tick labels.
// The title moves left first, and the plot moves right only for the part that would bring the
// title closer than 5 pixels to the window's edge.
void KeepYTitleClearOfLabels(TPlotSettingsRec& s, std::vector<TPlotTextRec>& texts,
                             std::vector<TDrawObjectRec>& objects, const TMarkupMetrics& metrics) {
  auto title = std::find_if(texts.begin(), texts.end(), [](const TPlotTextRec& t) { return t.AxisTitleMark == 2; });
  if (title == texts.end() || title->Orientation != 1) return;
  const int gap = 4;
  const int labelsLeft = s.PlotRect.Left - YTickLabelReach(s, metrics);
  const int width = DrawnTextExtent(*title, metrics).Width;
  if (title->TextRect.Left + width + gap <= labelsLeft) return;
  // With the frame at 60 and a reach of 47 the labels begin at 13. A title 14 wide would then
  // start at 13 - 4 - 14 = -5, so the plot moves 10 to the right and the title lands at 5.
  const int left = labelsLeft - gap - width;
  const int dx = std::max(0, 5 - left);
  if (dx > 0) {
    // The plot moves right, and the window widens with it.
    ShiftPlot(s, texts, objects, dx, 0);
    s.WindowWidth = Clamp16(s.WindowWidth + dx);
  }
  // Read after ShiftPlot, which may already have moved the title. The right edge then follows by
  // just the remaining distance and the title keeps its width.
  const int oldLeft = title->TextRect.Left;
  title->TextRect.Left = Clamp16(left + dx);
  if (title->TextRect.Right != 999) title->TextRect.Right = Clamp16(title->TextRect.Right + title->TextRect.Left - oldLeft);
  title->HomeRect = title->TextRect;
}

// Turns a variable's name into marked-up title text. With subscripts switched off the name comes
// back unchanged, not even cut to 255. Otherwise a name reported as a symbol is wrapped in the
// symbol code first, and then the first "_@" becomes the code for the normal font.
std::string FixedVarName(const std::string& Name) {
  if (!Settings.Preferences.Subscripts) return Name;
  std::string text = Name;
  bool symbol = false;
  MakeDisplayName(text, 255, symbol);
  if (symbol) text = "\\s" + text + "\\";
  if (const size_t at = text.find("_@"); at != std::string::npos) text.replace(at, 2, "\\n");
  return Cut(text, 255);
}

void MarkSymbolRun(std::string& Text) {
  const size_t at = Text.find(std::string("_") + SymbolInfinityChar);
  // The code goes between the underscore and the sign, so the underscore keeps its place in front
  // of the run. Only the first such pair is marked.
  if (at != std::string::npos) Text.insert(at + 1, "\\s");
  if (Text.size() > 255) Text.resize(255);
}

void MarkUnitExponents(std::string& U) {
  std::string out;
  bool inRun = false;
  for (char ch : U) {
    if (ch == '^' || ch == '_') {
      out += ch == '^' ? "\\u" : "\\d";
      inRun = true;
      continue;
    }
    if (inRun && (ch == ' ' || ch == '*' || ch == '/' || ch == '-' || ch == '[' || ch == ']')) {
      // A backslash ends the run, but before a minus it would make the
      // underline code and swallow the minus: there the run ends by going
      // back to the normal font.
      out += ch == '-' ? "\\n" : "\\";
      inRun = false;
    }
    out += ch;
  }
  U = Cut(out, 255);
}

std::string CurveLabel(const TPlotCurveRec& c) {
  int fit = 0, base = c.TableKind;
  // The kind of fit is packed into the code in steps of -1000. For -2011 the loop runs twice and
  // leaves base -11 with fit 2, an "Exp fit of" that line; -999 becomes table kind 1 with fit 1.
  // Codes from -500 upwards are not touched.
  while (base < -500) {
    base += 1000;
    ++fit;
  }
  static const char* const fits[] = {"", "Poly fit of ", "Exp fit of ", "Power fit of ", "Log fit of ",
                                     "User fit of "};
  std::string prefix = std::to_string(c.CurveNumber) + ".  ";
  if (fit >= 1 && fit <= 5) prefix += fits[fit];
  const Extended v = c.PropertyValue;
  // Writes the property value behind its name. A kind of 0 means no units; otherwise the unit's
  // label is added, and its number of decimals is used only when fixedByUnits is set. The limit of
  // 30 characters covers the name, number and units, not the curve's number in front.
  auto withUnits = [&](const std::string& name, int kind, bool fixedByUnits, int digits) {
    int decimals = digits;
    std::string units;
    if (kind != 0) {
      const TPropUnitLabel u = PropUnitLabel(kind, true);
      units = u.Label;
      decimals = u.Digits;
    }
    const TDisplayFormat f = fixedByUnits ? MakeFormat(fkFixed, static_cast<int16_t>(decimals))
                                          : MakeFormat(kind == 2 ? fkAutomatic : fkFixed, static_cast<int16_t>(digits));
    return prefix + Cut(name + FormatNumber(v, f) + units, 30);
  };
  std::string label;
  if (base >= 1 && base <= 4) {
    if (c.CurveKind == CurveKindBands) {
      // The Z variable's name is used only for an unfitted parametric curve, so the full code is
      // tested and not base. Without such a variable the caption names the kind of table.
      const TVariableRec* z = c.TableKind == 1 && c.ZColumn > 0 ? MainVariable(c.ZColumn) : nullptr;
      static const char* const tables[] = {"", "Parametric ", "Lookup ", "Arrays ", "Integral "};
      label = z ? Cut("Contour plot of " + z->Name, 46) : std::string("Contour plot of ") + tables[base] + "table";
    } else {
      label = prefix + c.AxisName[AxisY] + (c.YSide == 2 ? " (Y2)" : "") + " vs " + c.AxisName[AxisX] +
              (c.XSide == 2 ? " (X2)" : "");
    }
    if (base == TableKindIntegral && c.TabNumber >= 1 && c.TabNumber <= 32765)
      label += "   (Run=" + std::to_string(c.TabNumber) + ")";
    return Cut(label, 255);
  }
  switch (base) {
    case -478: return c.AxisName[AxisX];
    // The Y name and its separator are held to 35 characters so that at least 30 of the 65 are
    // left for the X name.
    case -477: return Cut(Cut(c.AxisName[AxisY] + " vs. ", 35) + c.AxisName[AxisX], 65);
    case -11: case -21: case -31: case -41: case -61: case -71: return prefix + MessageText(msgSaturatedLiquidLine);
    case -12: case -22: case -32: case -42: case -62: case -72: return prefix + MessageText(msgSaturatedVaporLine);
    case -13: case -23: case -63: case -73: return withUnits("P=", 2, false, 2);
    case -33: case -43: return withUnits("T=", 1, true, 0);
    case -14: case -24: case -34: case -44: case -64: case -74: return withUnits("x=", 0, false, 2);
    case -16: return withUnits("v=", 0, false, 2);
    case -26: case -36: case -46: case -76: return withUnits("s=", 5, true, 3);
    case -51: return prefix + MessageText(msgSaturationLine);
    case -52: return withUnits("Rel. Humidity=", 0, false, 2);
    case -53: return withUnits("Wetbulb=", 1, true, 0);
    case -56: return withUnits("Volume=", -6, true, 3);
    default: return prefix;
  }
}

namespace {

// The column of the source table that a curve axis reads, or null.
const TTableColumn* SourceColumnOf(TTableForm* form, int kind, int16_t source) {
  if (!form) return nullptr;
  // These two kinds find their column by the variable's index, walking the linked list of columns;
  // the other kinds ask the form for it.
  if (kind == TableKindParametric || kind == TableKindIntegral) {
    for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get())
      if (c->VarIndex == source) return c;
    return nullptr;
  }
  return form->theDataLink(source);
}

// The name of a column in messages: its variable (parametric), its header
// (lookup, arrays), nothing (integral).
std::string ColumnName(const TTableColumn* c, int kind) {
  if (kind == TableKindParametric) {
    const TVariableRec* v = MainVariable(c->VarIndex);
    return v ? v->Name : std::string();
  }
  // Only the part before the first carriage return is kept. A header without one is taken whole,
  // since find then gives npos.
  if (kind == TableKindLookup || kind == TableKindArrays) return c->Header.substr(0, c->Header.find('\r'));
  return {};
}

Extended CellOf(const TTableColumn* c, int r) {
  // A row beyond the column's end reads as blank, so a range longer than the data counts as
  // missing data and not as an error.
  return r >= 0 && static_cast<size_t>(r) < c->Values.size() ? c->Values[static_cast<size_t>(r)] : BlankValue;
}

// The uncertainty of row r when the column's variable carries one.
Extended RowUncertainty(const TTableColumn* c, int r) {
  const TVariableRec* v = MainVariable(c->VarIndex);
  if (!v || v->UncertaintyMark < 0 || c->Uncerts.empty()) return 0;
  if (r < 0 || static_cast<size_t>(r) >= c->Uncerts.size()) return 0;
  const Extended u = c->Uncerts[static_cast<size_t>(r)];
  return u == BlankValue ? 0 : u;
}

// Removes a curve that failed: a head curve keeps its record without values
// (the dialog's next OK replaces it, Cancel drops the plot).
void DiscardNewCurve(TCurveChain& curves, size_t at) {
  if (at == 0) {
    TPlotCurveRec& c = curves[0];
    c.XValues.clear();
    c.YValues.clear();
    c.PlusErrors[AxisX].clear();
    c.PlusErrors[AxisY].clear();
    return;
  }
  curves.erase(curves.begin() + static_cast<long>(at));
}

// Gives the units as they stand in the title. Parametric and integral units get their brackets
// here, while lookup and arrays texts are passed on exactly as given. With no units the result is
// empty, without brackets.
std::string UnitsOf(const TCurveBuildRequest& q, const TPlotCurveRec& c, int axis) {
  const int kind = q.SourceTableKind;
  const std::string& given = axis == AxisX ? q.XUnitsText : q.YUnitsText;
  if (kind == TableKindParametric) {
    const TVariableRec* v = MainVariable(c.SourceColumn[static_cast<size_t>(axis)]);
    if (!v || v->Units.empty()) return {};
    // Units that name a string variable ("U$") show that variable's text.
    std::string units = v->Units;
    if (units.size() > 1 && units.back() == '$') {
      ResolveStringVar(v->Units, 0, false, units);
      // A string variable without text must give no units at all, not an empty pair of brackets.
      if (units.empty()) return {};
    }
    return "[" + units + "]";
  }
  if (kind == TableKindLookup || kind == TableKindArrays) return given;
  if (kind == TableKindIntegral && !given.empty()) return Cut("[" + given + "]", 32);
  return {};
}

const TMarkupMetrics& MeasureOf(const TCurveBuildRequest& q) { return q.Metrics ? *q.Metrics : PlotTextMeasure(); }
TTickLabelRow XTickLabelRow(const TCurveBuildRequest& q, const TPlotSettingsRec& s, int slot) {
  return kov::XTickLabelRow(s, slot, MeasureOf(q));
}

// Pixel width of an axis number written in the curve's Y format in the
// left axis's label font, and 20 pixels of room.
int NumberLabelWidth(const TCurveBuildRequest& q, const TPlotSettingsRec& s, const TPlotCurveRec& c, Extended v) {
  const uint8_t format = c.LabelFormat[AxisY];
  const uint8_t kind = format == LabelFixed ? fkFixed : format == LabelAutomatic ? fkAutomatic : fkExponential;
  const std::string text = FormatNumber(v, MakeFormat(kind, c.LabelDigits[AxisY]));
  const TMarkupFont font{s.AxisFont[AxisLeft], std::abs(static_cast<int>(s.AxisSize[AxisLeft])), s.AxisStyle[AxisLeft], 0};
  return MeasureOf(q).Width(font, text) + 20;
}

// The extent of an axis title as it will be drawn: its own font (the bold,
// enlarged axis-title font) measured through the same layout as the drawing.
TTextExtent TitleExtent(const TCurveBuildRequest& q, const TPlotTextRec& title) {
  return DrawnTextExtent(title, MeasureOf(q));
}


// Shifts a plot's rectangle, text items and objects down by Dy.
void ShiftPlotDown(TPlotRec& p, int dy) {
  ShiftPlot(p.Settings, p.TextItems, p.Objects, 0, dy);
  // The frame is held twice, in PlotRect and in these fields, and both must agree after a shift.
  // Left and right need no update because the plot moves only vertically.
  p.FrameTop = p.Settings.PlotRect.Top;
  p.FrameBottom = p.Settings.PlotRect.Bottom;
}

void CopyAxisLook(TPlotSettingsRec& s, int to, int from) {
  s.AxisColor[static_cast<size_t>(to)] = s.AxisColor[static_cast<size_t>(from)];
  s.AxisStyle[static_cast<size_t>(to)] = s.AxisStyle[static_cast<size_t>(from)];
  s.AxisFont[static_cast<size_t>(to)] = s.AxisFont[static_cast<size_t>(from)];
  s.AxisSize[static_cast<size_t>(to)] = s.AxisSize[static_cast<size_t>(from)];
}

}  // namespace

// Returns false when the column, a value or all points are missing, with the new curve withdrawn.
// Unless the request is an overlay, the old curves are cleared at the start, so a failure does not
// bring them back. The request can change too: AskMissingData is switched off once the user agrees
// to go on.
bool NewPlotLine(TPlotRec& Plot, TCurveBuildRequest& q, TCurveBuildResult& out) {
  out = TCurveBuildResult();
  TCurveChain& curves = Plot.Settings.Curves;
  TPlotCurveRec c = q.Template;
  c.XValues.clear();
  c.YValues.clear();
  int16_t f = 0;
  if (q.Overlay && !curves.empty()) {
    // A further line continues the frame numbering of the last curve, while its curve number stays
    // the one in the template. A new plot starts at frame 1 and curve 1.
    f = curves.back().FrameNumber;
  } else {
    curves.clear();
    c.CurveNumber = 1;
  }
  c.TabNumber = 0;
  c.ZName.clear();
  c.ZCaption.clear();
  c.Reserved378[0] = 0;
  c.FillColor = -1;
  c.FrameNumber = static_cast<int16_t>(f + 1);
  c.AllRows = 0;
  c.SameErrors = 1;
  c.Reserved190.fill(0);
  c.PropertyValue = NoPropertyValue;
  c.PointerWords.fill(0);
  const int kind = q.SourceTableKind;
  TTableForm* form = kind >= 1 && kind <= 4 ? Tables.TableForms[static_cast<size_t>(kind)].get() : nullptr;
  // The curve joins the chain before it has any data. From here on each failing exit has to call
  // DiscardNewCurve, or an unfinished curve would stay in the plot.
  curves.push_back(std::move(c));
  const size_t at = curves.size() - 1;
  TPlotCurveRec& n = curves[at];
  std::vector<Extended> x, xErrors;
  int kept = 0;
  for (int axis = AxisX; axis <= AxisY; ++axis) {
    const size_t a = static_cast<size_t>(axis);
    n.PlusErrorKind[a] = n.MinusErrorKind[a] = 0;
    n.PlusErrorColumn[a] = n.MinusErrorColumn[a] = 0;
    n.PlusErrorTable[a] = n.MinusErrorTable[a] = 0;
    n.PlusErrorTab[a] = n.MinusErrorTab[a] = 0;
    n.PlusErrors[a].clear();
    n.MinusErrors[a].clear();
    const TTableColumn* col = SourceColumnOf(form, kind, n.SourceColumn[a]);
    if (form && (kind == TableKindParametric || kind == TableKindLookup)) {
      n.TabNumber = form->TabIndex + 1;
      auto& list = Tables.TableLists[static_cast<size_t>(kind)];
      n.TableRec = form->TabIndex >= 0 && static_cast<size_t>(form->TabIndex) < list.size()
                       ? list[static_cast<size_t>(form->TabIndex)].get()
                       : nullptr;
      if (n.TableRec) n.SourceTableName = n.TableRec->Name;
    } else if (form && kind == TableKindIntegral) {
      n.TableRec = nullptr;
      bool runTabs = false;
      // One column with run data is enough to show that the form has tabs for runs. Tab index 2
      // with a first run of 1 gives run 3; without such tabs the number is 0, and CurveLabel then
      // adds no run.
      for (const TTableColumn* k = form->Columns.get(); k && !runTabs; k = k->Next.get()) runTabs = !k->RunData.empty();
      n.TabNumber = runTabs ? form->TabIndex + form->RunTabsFirstRun : 0;
    } else {
      n.TableRec = nullptr;
    }
    if (!col) {
      Run.ErrorCode = msgColumnNotFound;
      const int16_t source = n.SourceColumn[a];
      const TVariableRec* v = MainVariable(source);
      SetMessageParam(1, v ? v->Name : "AxisVar=" + std::to_string(source));
      SetMessageParam(2, kind >= 1 && kind <= 4 ? std::string("the ") + KindCaptions[kind] : "TN=" + std::to_string(kind));
      SetMessageParam(3, kind >= 1 && kind <= 4 && form ? "named " + form->TableName : std::string());
      DisplayMessage(MessageText(msgColumnNotFound), 2, true);
      DiscardNewCurve(curves, at);
      return false;
    }
    const bool text = col->IsString != 0;
    if (text) {
      out.StringColumn[a] = col;
      n.LogScale[a] = 0;
      n.LabelFormat[a] = LabelStrings;
      // Values, scale and labels all count the range's rows 1, 2, .. (a
      // range starting after row 1 included).
      n.ScaleMin[a] = 0.5L;
      // Half a step of room on each side: rows 3 to 7 count as 1 to 5, and the scale runs from 0.5
      // to 5.5. An overlay takes the first curve's limits instead.
      n.ScaleMax[a] = n.LastRow - n.FirstRow + 1.5L;
      if (q.Overlay && at > 0) {
        n.ScaleMin[a] = curves[0].ScaleMin[a];
        n.ScaleMax[a] = curves[0].ScaleMax[a];
      }
      n.MinorCount[a] = 0;
      n.ScaleInterval[a] = 1.0L;
    }
    const bool errors = n.ErrorBars[a] != 0 && kind == TableKindParametric;
    bool asked = false;
    std::vector<Extended> values, errorValues;
    std::vector<int32_t> index;
    int k = 0;
    for (int r = n.FirstRow; r <= n.LastRow; ++r) {
      ++k;
      // A text column is plotted by position, so its value is the running number of the row within
      // the range, starting at 1.
      const Extended v = text ? static_cast<Extended>(k) : CellOf(col, r);
      // The question comes at most once. Clearing the flag in the request as well keeps the Y pass
      // from repeating what was answered for X.
      if (v == BlankValue && !asked && q.AskMissingData) {
        SetMessageParam(1, std::to_string(r - q.RowOffset) + " for " + ColumnName(col, kind) +
                               MessageText(msgContinuePlotting));
        if (DisplayMessage(MessageText(msgMissingDataInRow), 6, true) != 6) {
          DiscardNewCurve(curves, at);
          out.ModalResult = 0;
          return false;
        }
        asked = true;
        q.AskMissingData = false;
      }
      if (n.LogScale[a] == 1 && v <= 0) {
        SetMessageParam(1, std::to_string(r - q.RowOffset));
        DisplayMessage(MessageText(msgLogOfNonPositiveInRow), 0, true);
        DiscardNewCurve(curves, at);
        out.ModalResult = 0;
        return false;
      }
      const Extended e = errors && v != BlankValue ? RowUncertainty(col, r) : 0;
      // The X pass keeps blank rows for now. The Y pass matches rows by position, and a gap closed
      // here would pair each later Y with the wrong X.
      if (axis == AxisX) {
        values.push_back(v);
        errorValues.push_back(e);
        index.push_back(Tables.ArraysFirstRow + r - 1);
        continue;
      }
      // A Y row keeps its point only when its X is there too.
      const size_t p = values.size();
      // p is both the number of points kept so far and the place of this row's X. Erasing that X
      // moves the next row's X into the place. For X 1, blank, 3 and Y 10, 20, blank, the second
      // row removes the blank, the third removes the 3, and the single point (1, 10) is left.
      // Errors and point indices are erased alongside to stay in step.
      if (v == BlankValue || p >= x.size() || x[p] == BlankValue) {
        if (p < x.size()) {
          x.erase(x.begin() + static_cast<long>(p));
          xErrors.erase(xErrors.begin() + static_cast<long>(p));
          if (p < out.PointIndex.size()) out.PointIndex.erase(out.PointIndex.begin() + static_cast<long>(p));
        }
        continue;
      }
      values.push_back(v);
      errorValues.push_back(e);
    }
    if (axis == AxisX) {
      x = std::move(values);
      xErrors = std::move(errorValues);
      if (q.ShowArrayIndices) out.PointIndex = std::move(index);
      continue;
    }
    kept = static_cast<int>(values.size());
    x.resize(static_cast<size_t>(kept));
    xErrors.resize(static_cast<size_t>(kept));
    if (q.ShowArrayIndices) out.PointIndex.resize(static_cast<size_t>(kept));
    // The X errors are stored only after the Y pass has removed the dropped rows from them, so
    // that error i belongs to point i.
    if (n.ErrorBars[AxisX] && kind == TableKindParametric) n.PlusErrors[AxisX] = xErrors;
    if (errors) n.PlusErrors[AxisY] = std::move(errorValues);
    n.SetPoints(std::move(x), std::move(values));
  }
  if (kept <= 0) {
    DisplayMessage(MessageText(msgNoDataPointsToPlot), 0, true);
    DiscardNewCurve(curves, at);
    out.ModalResult = 0;
    return false;
  }
  // A new plot's rectangle: the preferences', below the tab strip.
  TPlotSettingsRec& s = Plot.Settings;
  if (!q.Overlay) {
    const TPreferencesRec& p = Settings.Preferences;
    s.PlotRect = {Clamp16(p.PlotScale), Clamp16(p.PlotMargin + q.TabStripHeight),
                  Clamp16(p.PlotScale + p.PlotWidth), Clamp16(p.PlotMargin + p.PlotHeight + q.TabStripHeight)};
    Plot.FrameLeft = s.PlotRect.Left;
    Plot.FrameTop = s.PlotRect.Top;
    Plot.FrameRight = s.PlotRect.Right;
    Plot.FrameBottom = s.PlotRect.Bottom;
  }
  const TPlotCurveRec& made = curves[at];
  const TPreferencesRec& pref = Settings.Preferences;
  const int lineHeight = Program.ScreenLineHeight;
  // The X axis title of a new plot or of a new top axis.
  if (made.CurveNumber == 1 || (made.XSide == 2 && !q.HasX2)) {
    std::string text = FixedVarName(made.AxisName[AxisX]);
    std::string units = UnitsOf(q, made, AxisX);
    MarkSymbolRun(text);
    MarkUnitExponents(units);
    const std::string label = Cut(text + "  \\" + units, 255);
    // Copies of the rectangle and title text are worked with here; the shift further down can move
    // the plot itself.
    const TSmallRect r = s.PlotRect;
    // The title is a quarter larger than the preference's axis size: 12 becomes 15.
    TPlotTextRec& t = NewText(Plot.TextItems, &r, label, 0, 0, pref.PlotTextSettings[8 + AxisBottom],
                              static_cast<int16_t>(5 * pref.PlotTextSettings[12 + AxisBottom] / 4), StyleBold, 0, 0);
    out.LastLabel = static_cast<int>(Plot.TextItems.size()) - 1;
    const TTextExtent title = TitleExtent(q, t);
    t.TextRect.Left = Clamp16((r.Left + r.Right + 1) / 2 - title.Width / 2);
    // Clear of the axis's tick labels, measured as the drawing places them.
    if (made.XSide == 2 && made.CurveNumber != 1) {
      // The look has to be copied before the labels are measured, because XTickLabelRow reads the
      // font of the top slot.
      CopyAxisLook(s, AxisTop, AxisBottom);
      const TTickLabelRow labels = XTickLabelRow(q, s, AxisTop);
      // The smaller of the two values is the higher place. With the frame top at 100 and a line
      // height of 15 the first gives 73; labels of depth 4 and height 14 with a title of 18 give
      // 62, and the title goes there.
      t.TextRect.Top = Clamp16(std::min(r.Top - 9 * lineHeight / 5, r.Top - labels.Depth - labels.Height - 2 - title.Height));
      t.AxisTitleMark = 4;
    } else {
      const TTickLabelRow labels = XTickLabelRow(q, s, AxisBottom);
      t.TextRect.Top = Clamp16(r.Bottom + std::max(6 * lineHeight / 5, labels.Depth + 2));
      t.AxisTitleMark = 1;
    }
    t.HomeRect = t.TextRect;
    // A top title needs 30 pixels above it. One that would stand at 12 moves the whole plot,
    // itself included, 18 pixels down.
    if (t.AxisTitleMark == 4 && t.TextRect.Top < 30) ShiftPlotDown(Plot, 30 - t.TextRect.Top);
  }
  // The Y axis title of a new plot or of a new right axis.
  if (made.CurveNumber == 1 || (made.YSide == 2 && !q.HasY2)) {
    std::string text = FixedVarName(made.AxisName[AxisY]);
    std::string units = UnitsOf(q, made, AxisY);
    MarkSymbolRun(text);
    MarkUnitExponents(units);
    const std::string label = Cut(text + "  " + units, 255);
    // Read afresh, because a top title placed just before may have shifted the rectangle down.
    const TSmallRect r = s.PlotRect;
    TPlotTextRec& t = NewText(Plot.TextItems, &r, label, 1, 0, pref.PlotTextSettings[8 + AxisLeft],
                              static_cast<int16_t>(5 * pref.PlotTextSettings[12 + AxisLeft] / 4), StyleBold, 0, 0);
    // Both limits are measured since either can be the wider: -100 takes more room than 50.
    const int w = std::max(NumberLabelWidth(q, s, made, made.ScaleMax[AxisY]),
                           NumberLabelWidth(q, s, made, made.ScaleMin[AxisY]));
    int left;
    if (made.YSide == 2 && made.CurveNumber != 1) {
      left = r.Right + w - 5;
      t.AxisTitleMark = 3;
      CopyAxisLook(s, AxisRight, AxisLeft);
    } else {
      left = r.Left - w - lineHeight;
      t.AxisTitleMark = 2;
    }
    t.TextRect.Left = Clamp16(std::max(left, 5));
    t.TextRect.Top = Clamp16((r.Top + r.Bottom) / 2 - TitleExtent(q, t).Height / 2);
    t.HomeRect = t.TextRect;
    // Numbers wider than the scale's limits written out (or no room left of
    // them) would run into the title.
    if (t.AxisTitleMark == 2) {
      KeepYTitleClearOfLabels(s, Plot.TextItems, Plot.Objects, MeasureOf(q));
      // Making room for the title may have moved the rectangle sideways, so the frame's copy of
      // its edges has to follow.
      Plot.FrameLeft = s.PlotRect.Left;
      Plot.FrameRight = s.PlotRect.Right;
    }
    // The right axis's numbers and title stand where a new plot's tool bar
    // does: the tool bar moves right of the title, the window widens with it.
    if (t.AxisTitleMark == 3) {
      const int clear = t.TextRect.Left + TitleExtent(q, t).Width + lineHeight / 2;
      if (s.ToolBarLeft < clear) {
        // The window grows by as much as the tool bar is about to move, so this must come before
        // ToolBarLeft is overwritten. A bar at 400 that has to clear 450 widens the window by 50.
        s.WindowWidth = Clamp16(s.WindowWidth + clear - s.ToolBarLeft);
        s.ToolBarLeft = Clamp16(clear);
      }
    }
  }
  return true;
}

}  // namespace kov
