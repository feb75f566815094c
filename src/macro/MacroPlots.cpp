// NEWPLOT, NEWXYPLOT and OVERLAYPLOT: an X-Y plot (or one more curve of a
// plot) from two table columns, made as the plot set-up makes it: the curve
// template filled from the statement, the automatic scale of the named
// columns, and the curve builder. NEWCONTOURPLOT: an X-Y-Z plot, made as
// the X-Y-Z set-up makes it from the same settings record. MODIFYAX: one
// axis changed as the axis dialog changes it.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "macro/MacroCommands.h"
#include "macro/MacroRunner.h"
#include "plot/AxisChange.h"
#include "plot/PlotAutoScale.h"
#include "plot/PlotCurves.h"
#include "plot/PlotDocument.h"
#include "plot/PlotModel.h"
#include "plot/PlotTextMeasure.h"
#include "plot/PlotModify.h"
#include "plot/PlotSetup.h"
#include "plot/XYZSetup.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

constexpr int32_t msgUnrecognizedPlotOption = 371;
constexpr int32_t msgPlotTableMissing = 373;
constexpr int32_t msgPlotWindowMissing = 628;
constexpr int32_t msgContourIntervalTooSmall = 436;
constexpr int32_t msgContourAxisFlat = 1211;

const char* const KindWords[] = {"", "Parametric", "Lookup", "Arrays", "Integral"};

// An option the statement cannot read (a table word, a kind of plot) ends
// the run: drawing something else than was asked is no answer.
void RefusePlotOption(const std::string& option) {
  SetMessageParam(1, option.substr(0, 120));
  Run.ErrorCode = msgUnrecognizedPlotOption;
}

bool WholeNumber(const std::string& text, int& n) {
  bool ok = false;
  n = ParseInteger(TrimText(text), ok);
  return ok;
}

// The colour of a word: a number as it stands, else a palette name.
int ParseColorName(const std::string& word) {
  if (StartsNumeric(word)) {
    int n = 0;
    return WholeNumber(word, n) ? n : 0;
  }
  for (int i = 0; i <= 16; ++i)
    if (UpperCase1252(MacroColorName(i)) == word) return i;
  return 0;
}

// A table word (TABLE t): the kind and 1-based tab. False (after the report)
// when the word is no table word.
bool ReadTableWord(const std::string& word, const std::string& statement, int& kind, int& tab) {
  if (!word.empty() && (word.front() == '\'' || word.front() == '"')) {
    const std::string name = StripQuotes(word);
    kind = tkParametric;
    if (TTableForm* f = Tables.TableForms[tkParametric].get(); f && f->FindTab(name) >= 0) {
      tab = f->FindTab(name) + 1;
      return true;
    }
    kind = tkLookup;
    tab = 0;
    if (TTableForm* f = Tables.TableForms[tkLookup].get(); f && f->FindTab(name) >= 0) tab = f->FindTab(name) + 1;
    return true;
  }
  int n = 0;
  if (word.rfind("PAR", 0) == 0 && WholeNumber(word.substr(3), n)) {
    kind = tkParametric;
    tab = n;
    return true;
  }
  if (word.rfind("LOOK", 0) == 0 && WholeNumber(word.substr(4), n)) {
    kind = tkLookup;
    tab = n;
    return true;
  }
  if (word.rfind("ARR", 0) == 0) {
    kind = tkArrays;
    return true;
  }
  if (word.rfind("INT", 0) == 0) {
    kind = tkIntegral;
    tab = WholeNumber(word.substr(3), n) ? n : 1;
    return true;
  }
  RefusePlotOption(statement);
  return false;
}

// The place of Name among the columns of the current table of Kind (the
// set-up's list index), -1 when no column has that name.
int FindColumnIndex(const std::vector<TSetupColumn>& columns, const std::string& name) {
  const std::string key = UpperCase1252(name.substr(0, 30));
  for (size_t i = 0; i < columns.size(); ++i)
    if (UpperCase1252(columns[i].Name) == key) return static_cast<int>(i);
  return -1;
}

// The column of Name in the current table of Kind (variable index or column
// number; 0 when absent) and its label.
int16_t FindPlotSetupColumn(int kind, const std::string& name, std::string& label) {
  const std::vector<TSetupColumn> columns = SetupColumns(kind);
  const int i = FindColumnIndex(columns, name);
  if (i < 0) return 0;
  label = columns[static_cast<size_t>(i)].Name.substr(0, 30);
  return columns[static_cast<size_t>(i)].SourceColumn;
}

// Selects tab Tab (1-based) of the table window of Kind, when it has one.
void SelectTableTab(TTableForm& form, int kind, int tab) {
  if (tab >= 1 && (kind == tkParametric || kind == tkLookup) && tab <= static_cast<int>(form.TabCaptions().size()) &&
      form.TabIndex != tab - 1) {
    form.TabIndex = tab - 1;
    form.TabControl1Change();
  }
}

// The TABLE= clause of a plot statement: the table word after it, whose tab
// becomes current and goes into the run-log line.
enum class TTableClause { Selected, NoWindow, Refused };
TTableClause ReadTableClause(std::string& rest, const std::string& upper, int& kind, int& tab,
                             std::string& logLine) {
  const std::string word = NextWord(rest);
  if (!ReadTableWord(word, upper, kind, tab)) return TTableClause::Refused;
  TTableForm* form = Tables.TableForms[static_cast<size_t>(kind)].get();
  if (!form) return TTableClause::NoWindow;
  SelectTableTab(*form, kind, tab);
  logLine += "  TABLE=" + word;
  return TTableClause::Selected;
}

// A column name the table does not hold stops the run.
void RefuseMissingColumn(const std::string& name, int kind) {
  SetMessageParam(1, name.substr(0, 30));
  SetMessageParam(2, KindWords[kind]);
  Run.ErrorCode = msgNotInTable;
}

// The automatic scale of one column over the rows its curve is drawn from,
// FirstRow..LastRow (a plot of rows 3 to 6 spans their values, not the whole
// table's): blank cells are passed over, infinite ones count, as the set-up
// scales a whole column.
TAxisProposal ProposeRowsScale(const TSetupColumn* column, int firstRow, int lastRow, bool log) {
  constexpr Extended Infinite = 1.0E3999L;
  TDisplayFormat format;
  Extended lo = BlankValue, hi = -BlankValue;
  if (column && column->Column) {
    format = column->Format;
    const TTableColumn& c = *column->Column;
    const int last = std::min(lastRow, c.CellCount());
    for (int r = std::max(firstRow, 1); r <= last; ++r) {
      const Extended v = c.Values[static_cast<size_t>(r)];
      if (std::fabs(v) > CellValueLimit && std::fabs(v) < Infinite) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  if (format.Kind == 3 && lo != BlankValue) AutoFormat(format, 4, hi);
  return ProposeAxisScale(log, lo, hi, format);
}

// A plot made while a macro plays in the macro window is shown, on its own
// tab, in front of the other windows.
void ShowMadePlot() {
  if (PlotDocumentHooks().PlotsReplaced) PlotDocumentHooks().PlotsReplaced();
  if (Run.MacroPlaying && !Run.BatchMode) ShowMacroWindow({wsPlot, "", false});
}

void ReportTableMissing(int kind) {
  SetMessageParam(1, KindWords[kind >= 1 && kind <= 4 ? kind : 0]);
  Run.ErrorCode = msgPlotTableMissing;
}

// A statement whose X-Y-Z plot was not made stops the run with the reason,
// as the set-up would have shown it (a macro has nobody to correct a box):
// too few points (433), a column without values (425), a column with one
// value in every row (1211), too many levels for the interval (436, shown
// already). The extraction's and the gridding's own errors keep their
// numbers; a plot of isometric lines that no level crosses goes silently.
void ReportContourNotMade(const TContourSettings& S, const TContourOutcome& made) {
  if (made.NothingDrawn || made.Aborted) return;
  if (Run.ErrorCode > 0) {
    // Too few points was shown already and left no text.
    if (Run.ErrorCode == msgTextInErrorText && Run.ErrorText.empty()) Run.ErrorCode = msgNotEnoughContourData;
    return;
  }
  const std::vector<TSetupColumn> cols = SetupColumns(S.Kind);
  const auto name = [&cols](int index) {
    return index >= 0 && index < static_cast<int>(cols.size()) ? cols[static_cast<size_t>(index)].Name
                                                               : std::string();
  };
  const auto noData = [](const std::string& text) { return text == MessageText(msgNoDataPointsToPlot); };
  const auto flat = [&](const std::string& column, const std::string& value) {
    SetMessageParam(1, column.substr(0, 30));
    SetMessageParam(2, value);
    Run.ErrorCode = msgContourAxisFlat;
  };
  switch (made.Rejected) {
    case TContourField::XMin:
    case TContourField::YMin:
    case TContourField::ZMin: {
      const std::string& text = made.Rejected == TContourField::XMin   ? S.X.MinText
                                : made.Rejected == TContourField::YMin ? S.Y.MinText
                                                                       : S.ZMinText;
      Run.ErrorCode = noData(text) ? msgNoDataPointsToPlot : msgNotEnoughContourData;
      break;
    }
    case TContourField::XMax:
      flat(S.TableData ? std::string("Column") : name(S.XIndex), S.X.MinText);
      break;
    case TContourField::YMax:
      flat(S.TableData ? std::string("Row") : name(S.YIndex), S.Y.MinText);
      break;
    case TContourField::ZMax:
      flat(S.TableData ? std::string("The table") : name(S.ZIndex), S.ZMinText);
      break;
    case TContourField::ZInterval:
      // The levels the interval asks for are more than the type draws: the
      // smallest interval allowed was shown and is still the parameter.
      Run.ErrorCode = msgContourIntervalTooSmall;
      break;
    case TContourField::None:
      break;
    default:
      Run.ErrorCode = msgNotEnoughContourData;
      break;
  }
}

}  // namespace

bool MacroNewPlot(const std::string& upper, bool log) {
  std::string rest = TrimLeftText(upper);
  const std::string command = NextWord(rest);
  const bool overlay = command == "OVERLAYPLOT";
  if (!overlay && command != "NEWPLOT" && command != "NEWXYPLOT") return false;
  if (PlotDocumentHooks().StoreWorkingPlot) PlotDocumentHooks().StoreWorkingPlot();
  TPlotRec* plot = nullptr;
  std::string logLine;
  TPlotCurveRec T = DefaultSetupTemplate();
  int curves = 0;
  if (overlay) {
    const std::string word = NextWord(rest);
    int p = 0;
    if (!WholeNumber(word, p)) {
      Run.ErrorCode = msgMacroValueUndefined;
      SetMessageParam(1, word);
      return true;
    }
    if (p == 0) p = Plots.CurrentPlot;
    if (p < 1 || p > Plots.Count()) {
      SetMessageParam(1, word);
      Run.ErrorCode = msgTextInErrorText;
      Run.ErrorText = MessageText(msgPlotWindowMissing);
      return true;
    }
    plot = Plots.Plot(p);
    Plots.CurrentPlot = p;
    curves = static_cast<int>(plot->Settings.Curves.size());
    logLine = "OVERLAYXYPlot " + std::to_string(curves) + " ";
    T.CurveNumber = static_cast<int16_t>(curves + 1);
    if (curves > 0) {
      const TPlotCurveRec& head = plot->Settings.Curves.front();
      T.LogScale = head.LogScale;
      T.ScaleInterval = head.ScaleInterval;
    }
  } else {
    logLine = "NEWXYPlot ";
  }
  int kind = tkParametric, tab = 0;
  int firstRow = 0, lastRow = 0;
  bool legend = false, right = false;
  std::string xLabel, yLabel;
  while (Run.ErrorCode <= 0) {
    std::string word = NextWord(rest);
    if (word.empty()) break;
    if (word == "TABLE") {
      const TTableClause clause = ReadTableClause(rest, upper, kind, tab, logLine);
      if (clause == TTableClause::Refused) return true;
      if (clause == TTableClause::NoWindow) break;
      firstRow = 1;
      lastRow = Tables.TableRows[static_cast<size_t>(kind)];
    } else if (word == "X" || word == "Y") {
      const int axis = word == "X" ? AxisX : AxisY;
      const std::string name = NextWord(rest);
      std::string& label = axis == AxisX ? xLabel : yLabel;
      const int16_t column = FindPlotSetupColumn(kind, name, label);
      if (column == 0) {
        RefuseMissingColumn(name, kind);
        return true;
      }
      T.SourceColumn[static_cast<size_t>(axis)] = column;
      T.AxisName[static_cast<size_t>(axis)] = label;
      logLine += (axis == AxisX ? "  X=" : "  Y=") + name;
    } else if (word.find("..") != std::string::npos) {
      const size_t dots = word.find("..");
      const std::string a = word.substr(0, dots).substr(0, 30);
      const std::string b = TrimLeftText(word.substr(dots + 2)).substr(0, 30);
      // The range is echoed as written and again as the bounds read from it.
      logLine += " " + word;
      int lo = 0, hi = 0;
      if (!WholeNumber(a, lo) || !WholeNumber(b, hi)) {
        SetMessageParam(1, "");
        Run.ErrorCode = msgUnrecognizedPlotOption;
        break;
      }
      const int rows = Tables.TableRows[static_cast<size_t>(kind)];
      if (lo > 0 && lo <= rows) firstRow = lo;
      if (hi > 0 && hi <= rows) lastRow = hi;
      logLine += "  " + a + ".." + b;
    } else if (word == "LINE" || word == "SYMBOL") {
      const std::string value = NextWord(rest);
      logLine += "  " + word + "=" + value;
      int n = 0;
      if (WholeNumber(value, n)) (word == "LINE" ? T.LineType : T.Symbol) = static_cast<int16_t>(n);
      word = value;
    } else if (word == "SYMBOLSIZE") {
      const std::string value = NextWord(rest);
      int n = 0;
      if (WholeNumber(value, n) && n > 3 && n <= 18) T.SymbolSize = static_cast<int16_t>(n);
      word = value;
    } else if (word == "COLOR") {
      const std::string value = NextWord(rest);
      logLine += "  COLOR=" + value;
      T.Color = static_cast<int16_t>(ParseColorName(value));
      word = value;
    }
    if (word == "RIGHT") right = overlay;
    if (word == "LEGEND") legend = true;
  }
  if (Run.ErrorCode > 0) return true;
  TTableForm* form = kind >= 1 && kind <= 4 ? Tables.TableForms[static_cast<size_t>(kind)].get() : nullptr;
  if (!form) {
    ReportTableMissing(kind);
    return true;
  }
  if (T.SourceColumn[AxisX] <= 0 || T.SourceColumn[AxisY] <= 0) {
    // Without both columns no curve can be drawn; passed over in silence,
    // the statement would seem carried out ("NEWPLOT 'Table 1' X Y").
    ReportMacroError(std::string(overlay ? "OVERLAYPLOT" : "NEWPLOT") +
                     " names no " + (T.SourceColumn[AxisX] <= 0 ? "X=" : "Y=") +
                     " column: nothing was drawn.");
    return true;
  }
  if (firstRow == 0) {
    firstRow = 1;
    lastRow = Tables.TableRows[static_cast<size_t>(kind)];
  }
  if (!overlay) {
    // The new plot only now, when there is something to draw on it.
    TPlotWindowPlace place;
    place.TabStripHeight = PlotDocumentHooks().TabStripHeight;
    plot = &CreateMPRPtr(place);
    Plots.CurrentPlot = Plots.Count();
  }
  T.FirstRow = static_cast<int16_t>(firstRow);
  T.LastRow = static_cast<int16_t>(lastRow);
  T.YSide = right ? 2 : 1;
  T.TableKind = static_cast<int16_t>(kind);
  // The scales: proposed from the named columns; an overlay keeps the axes
  // its curve goes onto.
  const std::vector<TSetupColumn> columns = SetupColumns(kind);
  for (int axis : {AxisX, AxisY}) {
    const size_t a = static_cast<size_t>(axis);
    const TSetupColumn* chosen = nullptr;
    for (const TSetupColumn& c : columns)
      if (c.SourceColumn == T.SourceColumn[a]) chosen = &c;
    TAxisProposal p = ProposeRowsScale(chosen, firstRow, lastRow, T.LogScale[a] == 1);
    // A column of one value has no range to divide: its line lies in the
    // middle of a padded axis.
    if (!p.NoData && p.Min == p.Max) p = ProposeFlatAxisScale(p.Min, p.Format);
    T.ScaleMin[a] = p.NoData ? 0 : p.Min;
    T.ScaleMax[a] = p.NoData ? 1 : p.Max;
    T.Divisions[a] = static_cast<int16_t>(p.Divisions);
    if (!overlay) T.ScaleInterval[a] = p.NoData ? 0 : p.Interval();
    T.MinorCount[a] = SetupMinorCount(p.Divisions);
    if (overlay && !plot->Settings.Curves.empty()) {
      const TPlotCurveRec* source = &plot->Settings.Curves.front();
      if (axis == AxisY && right) {
        source = nullptr;
        for (const TPlotCurveRec& c : plot->Settings.Curves)
          if (c.YSide == 2) {
            source = &c;
            break;
          }
      }
      if (source) {
        T.ScaleMin[a] = source->ScaleMin[a];
        T.ScaleMax[a] = source->ScaleMax[a];
        T.ScaleInterval[a] = source->ScaleInterval[a];
      } else {
        // A new right axis is marked on its own scale: the left axis's
        // interval could need thousands of ticks on it.
        T.ScaleInterval[a] = p.NoData ? 0 : p.Interval();
      }
    }
  }
  TCurveBuildRequest q;
  q.Template = T;
  q.Overlay = overlay;
  q.SourceTableKind = kind;
  q.RowOffset = kind == tkArrays ? 1 - Tables.ArraysFirstRow : 0;
  q.TabStripHeight = PlotDocumentHooks().TabStripHeight;
  for (const TPlotCurveRec& c : plot->Settings.Curves) {
    if (c.XSide == 2) q.HasX2 = true;
    if (c.YSide == 2) q.HasY2 = true;
  }
  for (const TSetupColumn& c : columns) {
    if (c.SourceColumn == T.SourceColumn[AxisX]) q.XUnitsText = c.Units;
    if (c.SourceColumn == T.SourceColumn[AxisY]) q.YUnitsText = c.Units;
  }
  TCurveBuildResult result;
  const bool made = NewPlotLine(*plot, q, result);
  if (made && legend)
    NewLegendEntry(Plots.CurrentPlot, FixedVarName(T.AxisName[AxisY]), plot->Settings.Curves.back().CurveNumber);
  // A new plot whose curve was not made goes again: the builder keeps a
  // refused first curve's record (without points), so an empty plot would
  // otherwise stay behind, be saved and be drawn as empty axes.
  if (!made && !overlay) DisposePlot(Plots.Count());
  if (made) Workspace.DocumentSaved = false;
  if (made)
    ShowMadePlot();
  else if (PlotDocumentHooks().PlotsReplaced)
    PlotDocumentHooks().PlotsReplaced();
  if (log) MacroLog(logLine);
  return true;
}

bool MacroNewContourPlot(const std::string& upper, bool log) {
  std::string rest = TrimLeftText(upper);
  if (NextWord(rest) != "NEWCONTOURPLOT") return false;
  if (PlotDocumentHooks().StoreWorkingPlot) PlotDocumentHooks().StoreWorkingPlot();
  std::string logLine = "NEWCONTOURPLOT ";
  int kind = tkParametric, tab = 0;
  int x = -1, y = -1, z = -1;
  TContourSettings start = ContourDefaults(kind);
  TContourType type = start.Type;
  bool legend = start.Legend;
  int resolution = start.ResolutionPosition;
  while (Run.ErrorCode <= 0) {
    std::string word = NextWord(rest);
    if (word.empty()) break;
    if (word == "TABLE") {
      const TTableClause clause = ReadTableClause(rest, upper, kind, tab, logLine);
      if (clause == TTableClause::Refused) return true;
      if (clause == TTableClause::NoWindow) break;
    } else if (word == "X" || word == "Y" || word == "Z") {
      const std::string name = NextWord(rest);
      // The column of the table that holds the name (for the parametric
      // table: the column of that variable, wherever it stands).
      const int index = FindColumnIndex(SetupColumns(kind), name);
      if (index < 0) {
        RefuseMissingColumn(name, kind);
        return true;
      }
      (word == "X" ? x : word == "Y" ? y : z) = index;
      logLine += "  " + word + "=" + name;
    } else if (word == "TYPE") {
      word = NextWord(rest);
      if (word == "ISOMETRIC") type = TContourType::Isometric;
      else if (word.rfind("COLOR", 0) == 0) type = TContourType::ColorBands;
      else if (word == "GRADIENT") type = TContourType::Gradient;
      // A 3-D plot is recorded with nothing after TYPE=, which reads the
      // next keyword (or the end) here.
      else if (word.empty() || word == "LEGEND" || word == "RESOLUTION" || word == "3D" || word == "3-D")
        type = TContourType::Surface;
      else {
        RefusePlotOption("TYPE=" + word);
        return true;
      }
    }
    if (word == "LEGEND") {
      const std::string value = NextWord(rest);
      if (value == "NO") legend = false;
      if (value == "YES") legend = true;
      word = value;
    }
    if (word == "RESOLUTION") {
      int n = 0;
      if (WholeNumber(NextWord(rest), n) && n >= 0 && n <= 100) resolution = n;
    }
  }
  if (Run.ErrorCode > 0) return true;
  if (!(kind >= 1 && kind <= 4 && Tables.TableForms[static_cast<size_t>(kind)])) {
    ReportTableMissing(kind);
    return true;
  }
  if (x < 0 || y < 0) {
    Run.ErrorCode = msgContourColumnsMissing;
    return true;
  }
  TContourSettings S = ContourDefaults(kind);
  S.XIndex = x;
  S.YIndex = y;
  // A named Z column always means three columns; without one the cells
  // of the table are z.
  S.TableData = z < 0;
  if (z >= 0) S.ZIndex = z;
  S.Type = type;
  S.Legend = legend;
  S.ResolutionPosition = resolution;
  S.TabStripHeight = PlotDocumentHooks().TabStripHeight;
  if (S.TableData) ContourTableDataAxes(S);
  for (int axis = 1; axis <= 3; ++axis) ContourMinMax(S, axis);
  const TContourOutcome made = MakeContourPlot(S);
  if (made.Made)
    ShowMadePlot();
  else if (PlotDocumentHooks().PlotsReplaced)
    PlotDocumentHooks().PlotsReplaced();
  if (!made.Made) ReportContourNotMade(S, made);
  if (log) MacroLog(logLine);
  return true;
}

}  // namespace kov

namespace kov {

namespace {

// The words of a MODIFYAX statement after its axis, into Entry; PLOT p names
// the plot in Target. False when a word was refused (and reported).
bool ReadAxisWords(std::string rest, TAxisEntry& entry, int& target) {
  while (true) {
    std::string word = NextWord(rest);
    if (word.empty()) break;
    if (word == "PLOT") {
      const std::string value = TrimLeftText(NextWord(rest));
      int p = 0;
      if (!WholeNumber(value, p) || p < 1 || p > Plots.Count()) {
        ReportMacroError("PLOT " + value + " is not defined.");
        return false;
      }
      target = p;
      continue;
    }
    if (word == "AUTOSCALE") {
      entry.AutoScale = true;
      continue;
    }
    if (word == "MIN" || word == "MAX" || word == "INT") {
      const std::string value = MacroNumberAsTyped(NextWord(rest));
      bool ok = false;
      const Extended v = TextToValue(value, ok);
      if (!ok || v >= BlankValue) {
        ReportMacroError("Illegal " + word + "=" + value);
        return false;
      }
      (word == "MIN" ? entry.MinText : word == "MAX" ? entry.MaxText : entry.IntervalText) = value;
      if (word == "MIN") entry.MinEdited = true;
      if (word == "MAX") entry.MaxEdited = true;
      continue;
    }
    if (word == "GRIDS") {
      entry.Grid = NextWord(rest) == "ON";
      continue;
    }
    if (word == "SHOWSCALE") entry.ShowScale = NextWord(rest) == "ON";
    else if (word == "LINEAR") entry.Log = false;
    else if (word == "LOG") entry.Log = true;
    else if (word == "TICKS239") entry.LogTicks = true;
    else if (word == "SIZE") {
      const std::string value = NextWord(rest);
      int n = 0;
      if (WholeNumber(value, n)) entry.SizeText = std::to_string(n);
    } else if (word == "COLOR") {
      entry.Color = ParseColorName(NextWord(rest));
    } else if (word == "FORMAT") {
      const std::string value = NextWord(rest);
      const char f = value.empty() ? 'A' : value.front();
      entry.Format = f == 'E' || f == 'F' ? f : 'A';
      if (value.size() > 1) {
        int n = 0;
        entry.Digits = WholeNumber(value.substr(1), n) ? n : 3;
      }
    } else if (word == "STYLE") {
      const std::string value = NextWord(rest);
      if (value == "NONE" || value == "BOLD" || value == "ITALIC" || value == "BOLDITALIC") {
        entry.Bold = value == "BOLD" || value == "BOLDITALIC";
        entry.Italic = value == "ITALIC" || value == "BOLDITALIC";
      }
    } else {
      // A word no axis setting has (a misspelt one): passed over, the
      // statement would seem carried out while its setting was never made.
      ReportMacroError("Unrecognized MODIFYAX setting " + word + ": the axis was not changed.");
      return false;
    }
  }
  return true;
}

}  // namespace

bool MacroModifyAxis(const std::string& upper, bool log) {
  std::string rest = TrimLeftText(upper);
  const std::string command = NextWord(rest);
  if (command.find("MODIFYAX") == std::string::npos) return false;
  const std::string axisWord = NextWord(rest);
  const int axis = axisWord == "X" ? AxisBottom : axisWord == "Y" ? AxisLeft : axisWord == "Y2" ? AxisRight : -1;
  if (axis < 0) {
    ReportMacroError("Unrecognized AXIS=" + axisWord);
    return true;
  }
  if (PlotDocumentHooks().StoreWorkingPlot) PlotDocumentHooks().StoreWorkingPlot();
  // The plot the statement names (else the plot on show) is found first:
  // its own axis fills the boxes the statement's words then change.
  int target = Plots.CurrentPlot;
  TAxisEntry named;
  if (!ReadAxisWords(rest, named, target)) return true;
  if (!Plots.Plot(target)) {
    // No plot to change: said, so that the run does not end as a success.
    ReportMacroError("PLOT " + std::to_string(target) + " is not defined.");
    return true;
  }
  TAxisEntry entry;
  const bool loaded = LoadAxisEntry(Plots.Plot(target)->Settings, axis, entry);
  ReadAxisWords(rest, entry, target);
  TPlotRec* plot = Plots.Plot(target);
  const char* axisName = axis == AxisBottom ? "X" : axis == AxisLeft ? "Y" : "Y2";
  int index = 0;
  if (!loaded || !AxisCurve(plot->Settings, axis, index)) {
    SetMessageParam(1, std::to_string(target));
    SetMessageParam(2, axisName);
    ReportMacroError(MessageText(msgAxisHasNoCurve));
    return true;
  }
  // A logarithmic axis has no minimum at or below zero: the axis dialog
  // would put 0.001 in its place, which the statement did not ask for.
  if (entry.Log && entry.MinEdited) {
    bool ok = false;
    const Extended low = TextToValue(entry.MinText, ok);
    if (ok && low <= 0) {
      ReportMacroError("Illegal MIN=" + entry.MinText + ": a logarithmic axis needs a minimum above 0.");
      return true;
    }
  }
  // A statement the axis cannot take changes nothing.
  TPlotSettingsRec changed = plot->Settings;
  const TAxisOpening opening = OpenAxisChange(changed);
  const TAxisBox refused = ApplyAxisEntry(changed, entry, opening, nullptr);
  if (refused != AxisBoxNone) {
    const char* what[] = {"", "minimum", "maximum", "interval", "minor count", "size"};
    SetMessageParam(1, std::to_string(target));
    SetMessageParam(2, what[refused]);
    ReportMacroError(MessageText(msgAxisEntryRefused));
    return true;
  }
  plot->Settings = std::move(changed);
  FollowAxisChange(*plot, axis, opening);
  Plots.CurrentPlot = target;
  Workspace.DocumentSaved = false;
  if (PlotDocumentHooks().PlotsReplaced) PlotDocumentHooks().PlotsReplaced();
  if (log) MacroLog(upper);
  return true;
}

bool MacroModifyPlot(const std::string& upper, bool log) {
  std::string rest = TrimLeftText(upper);
  if (NextWord(rest) != "MODIFYPLOT") return false;
  if (PlotDocumentHooks().StoreWorkingPlot) PlotDocumentHooks().StoreWorkingPlot();
  int p = Plots.CurrentPlot;
  rest = TrimLeftText(rest);
  if (!rest.empty() && StartsNumeric(rest)) {
    const std::string word = NextWord(rest);
    if (!WholeNumber(word, p) || p < 1 || p > Plots.Count()) {
      ReportMacroError("PLOT " + word + " is not defined");
      return true;
    }
    Plots.CurrentPlot = p;
  }
  if (p < 1 || p > Plots.Count()) {
    ReportMacroError("PLOT " + std::to_string(p) + " is not defined");
    return true;
  }
  TModifyPlotRequest q;
  std::string widthWord, heightWord;
  while (true) {
    const std::string word = NextWord(rest);
    if (word.empty()) break;
    if (word == "WIDTH" || word == "HEIGHT") {
      const std::string value = TrimLeftText(NextWord(rest));
      Extended v = 0;
      if (!ReadMacroNumber(value, v)) {
        ReportMacroError((word == "WIDTH" ? "Unrecognized Width " : "Unrecognized Height ") + value);
        return true;
      }
      const bool cm = NextWord(rest) == "CM";
      (word == "WIDTH" ? q.WidthInches : q.HeightInches) = SizeInches(v, cm);
      (word == "WIDTH" ? q.HasWidth : q.HasHeight) = true;
      (word == "WIDTH" ? widthWord : heightWord) = value;
    } else if (word == "GRIDCOLOR") {
      const std::string c = TrimLeftText(NextWord(rest));
      for (int i = PalBlue; i <= PalSilver; ++i)
        if (UpperCase1252(MacroColorName(i)) == c) {
          q.GridColor = i;
          break;
        }
    }
  }
  // A size too small to draw in is refused; the plot keeps its size.
  const TLookRefusal r = ModifyPlotRecord(p, q);
  if (r != LookApplied) {
    ReportMacroError(r == LookBadWidth ? "Unrecognized Width " + widthWord : "Unrecognized Height " + heightWord);
    return true;
  }
  if (log) MacroLog(TrimText(upper));
  if (PlotDocumentHooks().PlotsReplaced) PlotDocumentHooks().PlotsReplaced();
  return true;
}

}  // namespace kov
