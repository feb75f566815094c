/*
 * Reads the open tables and the main problem's variables to fill in a new plot curve, and turns a
 * finished curve record into macro text. SetupColumns wraps the columns of a table, and the chosen
 * wrappers then go to ProposeColumnsScale together with the row count from SetupTableRows. The
 * table functions work on the global Tables, where the table kind is the index and cell rows count
 * from 1; a table without a window gives an empty list, zero rows or a default range.
 * ScanOverlayPlot works on the plot passed to it instead, and rewrites scales in it.
 */
#include "plot/PlotSetup.h"

#include <algorithm>
#include <cmath>

#include "core/PointNumber.h"
#include "core/Numbers.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// The pointer is borrowed from the main problem and is null when there is none, so callers test it
// before use.
const TVariableRec* MainVariable(int index) {
  return Workspace.MainProblem ? Workspace.MainProblem->Var(index) : nullptr;
}

// Kinds index TableForms directly, so the range test has to come before the lookup. The form stays
// owned by Tables.
TTableForm* FormOfKind(int kind) {
  if (kind < 1 || kind > 4) return nullptr;
  return Tables.TableForms[static_cast<size_t>(kind)].get();
}

// The comparison is false for NaN, so a NaN counts as blank along with values at or above the
// limit.
bool HoldsValue(Extended v) { return v < CellValueLimit; }

}  // namespace

int SetupTableRows(int Kind) {
  if (!FormOfKind(Kind)) return 0;
  return std::max(0, Tables.TableRows[static_cast<size_t>(Kind)]);
}

std::vector<TSetupColumn> SetupColumns(int Kind) {
  std::vector<TSetupColumn> list;
  TTableForm* form = FormOfKind(Kind);
  if (!form) return list;
  for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
    TSetupColumn s;
    s.Column = c;
    s.Format = c->Format;
    s.HasUncertainty = c->UncertPos != NoUncertainties && !c->Uncerts.empty();
    // These columns stand for variables, which supply the name and units. Only a parametric column
    // also takes the variable's format and string flag; an integral one keeps its own format. A
    // variable that is not found gives the name "?", and the column stays in the list.
    if (Kind == tkParametric || Kind == tkIntegral) {
      const TVariableRec* v = MainVariable(c->VarIndex);
      s.Name = v ? v->Name : std::string("?");
      if (v) {
        s.Units = v->Units.substr(0, 30);
        if (Kind == tkParametric) {
          s.Format = v->Format;
          s.IsString = v->IsString != 0;
        }
      }
      s.SourceColumn = static_cast<int16_t>(c->VarIndex);
    } else {
      // "T\r\n[K]" gives the name "T" and the units "[K]". Without a carriage return, cr is npos
      // and the whole header becomes the name.
      const size_t cr = c->Header.find('\r');
      s.Name = c->Header.substr(0, cr);
      if (cr != std::string::npos) s.Units = c->Header.substr(cr + 1);
      // A header may also break at a line feed after the carriage return.
      if (!s.Units.empty() && s.Units.front() == '\n') s.Units.erase(0, 1);
      s.IsString = c->IsString != 0 || c->Format.Kind == 4;
      s.SourceColumn = static_cast<int16_t>(c->ColNo);
    }
    list.push_back(std::move(s));
  }
  return list;
}

TRunRange SetupRunRange(int Kind) {
  TRunRange r;
  TTableForm* form = FormOfKind(Kind);
  const int rows = SetupTableRows(Kind);
  if (!form || rows < 1) return r;
  switch (Kind) {
    case tkParametric:
      r.Lo = 1;
      r.Hi = rows;
      r.First = std::clamp(form->FirstRun, 1, rows);
      // A LastRun of 0 or less stands for the end of the table: with 10 rows, FirstRun 3 and
      // LastRun 0, the runs are 3..10.
      r.Last = std::clamp(form->LastRun > 0 ? form->LastRun : rows, r.First, rows);
      break;
    case tkArrays:
      // These bounds are array indices: 11 rows starting at index 0 give 0..10. Returning here
      // skips the trimming below, which needs row numbers counted from 1.
      r.Lo = r.First = Tables.ArraysFirstRow;
      r.Hi = r.Last = rows + Tables.ArraysFirstRow - 1;
      return r;
    default:
      r.Lo = r.First = 1;
      r.Hi = r.Last = rows;
      break;
  }
  // Rows blank in every column are not proposed (but row 2 stays).
  auto blankRow = [&](int row) {
    // A column too short to reach the row counts as blank there, and one value in one column is
    // enough to keep the row.
    for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get())
      if (row < static_cast<int>(c->Values.size()) && HoldsValue(c->Values[static_cast<size_t>(row)]))
        return false;
    return true;
  };
  while (r.Last > 2 && blankRow(r.Last)) --r.Last;
  // A parametric table keeps its full upper limit, so trimmed runs can still be selected; for the
  // other kinds the limit follows the last row.
  if (Kind != tkParametric) r.Hi = r.Last;
  return r;
}

bool OkToSmooth(int Kind, const TTableColumn* Column, bool BarMode) {
  if (Kind < 1 || Kind > 9 || !Column) return true;
  if (BarMode) return false;
  const int rows = std::min(SetupTableRows(Kind), Column->CellCount());
  if (rows < 3) return true;
  auto v = [&](int i) { return Column->Values[static_cast<size_t>(i)]; };
  // Equal first values set the direction to rising, so 1, 1, 2 passes, while 1, 1, 0 and 1, 2, 2
  // are refused.
  const bool decreasing = v(1) > v(2);
  for (int i = 3; i <= rows; ++i) {
    const Extended a = v(i - 1), b = v(i);
    if (a == b) return false;
    if ((b < a) != decreasing) return false;
  }
  return true;
}

TAxisProposal ProposeColumnsScale(int Kind, const std::vector<const TSetupColumn*>& Columns, bool Log) {
  std::vector<const TTableColumn*> cols;
  TDisplayFormat format;
  for (const TSetupColumn* c : Columns) {
    if (!c) continue;
    if (cols.empty()) format = c->Format;
    cols.push_back(c->Column);
  }
  // The limits start crossed. If lo is still BlankValue after the scan, no data was found and an
  // automatic format is left unresolved.
  Extended lo = BlankValue, hi = -BlankValue;
  if (!cols.empty()) ColumnsDataRange(cols, SetupTableRows(Kind), lo, hi);
  if (format.Kind == 3 && lo != BlankValue) AutoFormat(format, 4, hi);
  return ProposeAxisScale(Log, lo, hi, format);
}

TOverlayScan ScanOverlayPlot(TPlotRec& Plot) {
  TOverlayScan s;
  auto remember = [](TScaleMemory& m, const TPlotCurveRec& c, int axis) {
    m.Min = c.ScaleMin[axis];
    m.Max = c.ScaleMax[axis];
    m.Interval = c.ScaleInterval[axis];
    m.Divisions = c.Divisions[axis];
    m.Log = c.LogScale[axis];
    const uint8_t f = c.LabelFormat[axis];
    m.Format = f == LabelExponential ? LabelExponential : f == LabelFixed ? LabelFixed : LabelAutomatic;
    m.Digits = c.LabelDigits[axis];
  };
  // The label format is not copied, so a later curve on a second axis takes over the limits,
  // interval, divisions, log flag and digits but keeps its own format.
  auto agree = [](const TScaleMemory& m, TPlotCurveRec& c, int axis) {
    c.ScaleMin[axis] = m.Min;
    c.ScaleMax[axis] = m.Max;
    c.ScaleInterval[axis] = m.Interval;
    c.Divisions[axis] = static_cast<int16_t>(m.Divisions);
    c.LogScale[axis] = m.Log;
    c.LabelDigits[axis] = m.Digits;
  };
  TCurveChain& curves = Plot.Settings.Curves;
  for (TPlotCurveRec& c : curves) {
    if (c.XSide == 2) {
      if (!s.HasX2) {
        remember(s.Memory[MemX2], c, AxisX);
        s.HasX2 = true;
      } else {
        agree(s.Memory[MemX2], c, AxisX);
      }
    } else {
      remember(s.Memory[MemX1], c, AxisX);
    }
    if (c.YSide == 2) {
      if (!s.HasY2) {
        remember(s.Memory[MemY2], c, AxisY);
        s.HasY2 = true;
      } else {
        agree(s.Memory[MemY2], c, AxisY);
      }
    } else {
      remember(s.Memory[MemY1], c, AxisY);
    }
  }
  s.NextCurveNumber = static_cast<int>(curves.size()) + 1;
  // Three curves of which the last has table kind 2 give curve number 4 and source kind 2; a last
  // kind outside 1..4 falls back to 1.
  s.SourceTableKind = curves.empty() || curves.back().TableKind < 1 || curves.back().TableKind > 4
                          ? 1
                          : curves.back().TableKind;
  return s;
}

TPlotCurveRec DefaultSetupTemplate() {
  TPlotCurveRec t;
  t.CurveNumber = 1;
  t.LineType = 1;
  t.Symbol = 1;
  t.Color = PalBlue;
  t.SymbolSize = 6;
  t.SymbolEvery = 1;
  t.XSide = 1;
  t.YSide = 1;
  t.TableKind = TableKindParametric;
  t.PropertyValue = NoPropertyValue;
  for (int a : {AxisX, AxisY}) {
    t.LabelFormat[static_cast<size_t>(a)] = LabelAutomatic;
    t.LabelDigits[static_cast<size_t>(a)] = 3;
    t.Divisions[static_cast<size_t>(a)] = 5;
  }
  return t;
}

int16_t SetupMinorCount(int Divisions) { return Divisions <= 5 ? 4 : 1; }

std::string SetupTableWord(int Kind, int TabIndex0) {
  const std::string tab = std::to_string(TabIndex0 + 1);
  switch (Kind) {
    case tkParametric: return "PAR" + tab;
    case tkLookup: return "LOOK" + tab;
    case tkArrays: return "ARR";
    case tkIntegral: return "INT" + tab;
    default: return "PAR" + tab;
  }
}

std::string MacroColorName(int Color) {
  static const char* const names[] = {"Black", "Blue", "Red", "Green", "Purple", "Maroon",
                                      "Yellow", "Lime", "Olive", "Aqua", "Gray", "Fuchsia",
                                      "Navy", "Teal", "Silver", "ltGray", "White"};
  // The upper bound must match the length of the list above, where number 0 is "Black" and 16 is
  // "White".
  return Color >= 1 && Color <= 16 ? names[Color] : "Black";
}

std::string SetupMacroLine(bool Overlay, int PlotNumber, const std::string& TableWord,
                           const TPlotCurveRec& Curve) {
  std::string line = Overlay ? "OverlayPlot " + std::to_string(PlotNumber) + " Table=" + TableWord
                             : "NewPlot  Table=" + TableWord;
  line += "  X=" + PointNameText(Curve.AxisName[AxisX]) + "  Y=" + PointNameText(Curve.AxisName[AxisY]) +
          "  Rows=" + std::to_string(Curve.FirstRow) + ".." + std::to_string(Curve.LastRow) +
          "  Line=" + std::to_string(Curve.LineType) + "  Symbol=" + std::to_string(Curve.Symbol) +
          "  Color=" + (Overlay ? MacroColorName(Curve.Color) : std::to_string(Curve.Color));
  if (Overlay && Curve.YSide != 1) line += "  RIGHT";
  // The cut comes last, so in an overlong line it is the colour or the RIGHT word that is lost
  // first.
  return line.substr(0, 255);
}

}  // namespace kov
