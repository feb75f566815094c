// NEWPLOT, NEWXYPLOT and OVERLAYPLOT: an X-Y plot (or one more curve of a
// plot) from two table columns, made as the plot set-up makes it: the curve
// template filled from the statement, the automatic scale of the named
// columns, and the curve builder.
#include <algorithm>
#include <string>

#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "macro/MacroCommands.h"
#include "macro/MacroRunner.h"
#include "plot/PlotCurves.h"
#include "plot/PlotDocument.h"
#include "plot/PlotModel.h"
#include "plot/PlotModify.h"
#include "plot/PlotSetup.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

constexpr int32_t msgUnrecognizedPlotOption = 371;
constexpr int32_t msgPlotTableMissing = 373;
constexpr int32_t msgPlotWindowMissing = 628;

const char* const KindWords[] = {"", "Parametric", "Lookup", "Arrays", "Integral"};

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
  SetMessageParam(1, statement.substr(0, 120));
  ReportMacroError(MessageText(msgUnrecognizedPlotOption));
  return false;
}

// The column of Name in the current table of Kind (variable index or column
// number; 0 when absent) and its label.
int16_t FindPlotSetupColumn(int kind, const std::string& name, std::string& label) {
  const std::string key = UpperCase1252(name.substr(0, 30));
  for (const TSetupColumn& c : SetupColumns(kind))
    if (UpperCase1252(c.Name) == key) {
      label = c.Name.substr(0, 30);
      return c.SourceColumn;
    }
  return 0;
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
      word = NextWord(rest);
      if (!ReadTableWord(word, upper, kind, tab)) return true;
      TTableForm* form = Tables.TableForms[static_cast<size_t>(kind)].get();
      if (!form) break;
      if (tab >= 1 && (kind == tkParametric || kind == tkLookup) && tab <= static_cast<int>(form->TabCaptions().size()) &&
          form->TabIndex != tab - 1) {
        form->TabIndex = tab - 1;
        form->TabControl1Change();
      }
      logLine += "  TABLE=" + word;
      firstRow = 1;
      lastRow = Tables.TableRows[static_cast<size_t>(kind)];
    } else if (word == "X" || word == "Y") {
      const int axis = word == "X" ? AxisX : AxisY;
      const std::string name = NextWord(rest);
      std::string& label = axis == AxisX ? xLabel : yLabel;
      const int16_t column = FindPlotSetupColumn(kind, name, label);
      if (column == 0) {
        SetMessageParam(1, name.substr(0, 30));
        SetMessageParam(2, KindWords[kind]);
        ReportMacroError(MessageText(msgNotInTable));
        return true;
      }
      T.SourceColumn[static_cast<size_t>(axis)] = column;
      T.AxisName[static_cast<size_t>(axis)] = label;
      logLine += (axis == AxisX ? "  X=" : "  Y=") + name;
    } else if (word.find("..") != std::string::npos) {
      const size_t dots = word.find("..");
      const std::string a = word.substr(0, dots).substr(0, 30);
      const std::string b = TrimLeftText(word.substr(dots + 2)).substr(0, 30);
      int lo = 0, hi = 0;
      logLine += " " + word;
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
    SetMessageParam(1, KindWords[kind]);
    Run.ErrorCode = msgTextInErrorText;
    Run.ErrorText = MessageText(msgPlotTableMissing);
    return true;
  }
  if (T.SourceColumn[AxisX] <= 0 || T.SourceColumn[AxisY] <= 0) return true;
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
    const TAxisProposal p = ProposeColumnsScale(kind, {chosen}, T.LogScale[a] == 1);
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
  if (made && legend) {
    const TPreferencesRec& pref = Settings.Preferences;
    const int16_t number = plot->Settings.Curves.back().CurveNumber;
    TPlotTextRec* t = NewText(Plots.CurrentPlot, FixedVarName(T.AxisName[AxisY]), 0, number,
                              pref.PlotTextSettings[8 + AxisBottom],
                              static_cast<int16_t>(pref.PlotTextSettings[12 + AxisBottom] - 1), 0, 0, 1);
    if (t) {
      const TSmallRect& r = plot->Settings.PlotRect;
      t->TextRect = {static_cast<int16_t>(r.Left + 30), static_cast<int16_t>(r.Top + 18 * number), 999, 999};
    }
  }
  if (!made && !overlay && plot->Settings.Curves.empty()) DisposePlot(Plots.Count());
  if (made) Workspace.DocumentSaved = false;
  if (PlotDocumentHooks().PlotsReplaced) PlotDocumentHooks().PlotsReplaced();
  if (log) MacroLog(logLine);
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
      if (!TryParseNumber(value, v)) {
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
