// PROPPLOT (a property plot of a substance, drawn as the property plot dialog
// draws it), DELETEPLOT (removes a plot) and SAVEPLOT (writes a plot as a
// picture file).
#include <string>

#include "core/QuotedParam.h"
#include "core/FluidTable.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "macro/MacroCommands.h"
#include "macro/MacroRunner.h"
#include "plot/PlotDocument.h"
#include "plot/PlotModel.h"
#include "plot/PlotPictureWriter.h"
#include "plot/PropertyPlotForm.h"

namespace kov {

namespace {

constexpr int32_t msgPlotWindowMissing = 628;
constexpr int MaxLinesPerGroup = 6;  // the dialog's lines of each group

// The next part of a PROPPLOT statement: the text up to the next blank (the
// blank taken off, the rest not trimmed). The end of the statement also
// ends a part. False when nothing is left.
bool NextPart(std::string& rest, std::string& part) {
  if (rest.empty()) return false;
  const size_t blank = rest.find(' ');
  part = rest.substr(0, blank);
  rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
  return true;
}

// A whole number of the statement; false (with the run stopped) when the
// text is none.
bool ReadCount(const std::string& word, int& n) {
  bool ok = false;
  n = ParseInteger(TrimText(word), ok);
  if (ok) return true;
  Run.ErrorCode = msgMacroNotWholeNumber;
  SetMessageParam(1, word.substr(0, 30));
  return false;
}

void StoreWindowPlot() {
  if (PlotDocumentHooks().StoreWorkingPlot) PlotDocumentHooks().StoreWorkingPlot();
}

void PlotsChanged() {
  if (PlotDocumentHooks().PlotsReplaced) PlotDocumentHooks().PlotsReplaced();
}

// The plot a statement names: 0 is the current plot. Error 100 with the
// text of 628 when there is no such plot.
bool ExistingPlot(int& p, const std::string& word) {
  if (p == 0) p = Plots.CurrentPlot;
  if (p >= 1 && p <= Plots.Count()) return true;
  SetMessageParam(1, word);
  Run.ErrorCode = msgTextInErrorText;
  Run.ErrorText = MessageText(msgPlotWindowMissing);
  return false;
}

}  // namespace

bool MacroPropPlot(const std::string& upper, bool log) {
  std::string rest = TrimLeftText(upper);
  if (rest.rfind("PROPPLOT", 0) != 0) return false;
  rest = TrimLeftText(rest.substr(8));
  std::string logLine = "PROPPLOT ";
  // A value that is no macro number ("101,325" under a point) draws
  // nothing rather than a grouped 101325.
  const auto notNumber = [&] {
    SetMessageParam(1, upper.substr(0, 120));
    ReportMacroError(MessageText(msgPropPlotNotMade));
    return true;
  };
  Extended number = 0;
  const auto incomplete = [&] {
    SetMessageParam(1, upper.substr(0, 120));
    ReportMacroError(MessageText(msgPropPlotIncomplete));
    return true;
  };
  std::string substance, type;
  if (!NextPart(rest, substance) || !NextPart(rest, type)) return incomplete();
  static const char* const kinds[7] = {"TS", "TV", "PV", "PH", "PSY", "HS", "TH"};
  int kind = -1;
  for (int k = 0; k < 7; ++k)
    if (type == kinds[k]) kind = k;
  logLine += substance + " " + type + " ";

  TPropPlotMemory memory = PropPlotMemory;
  if (kind >= 0) memory.Kind = kind;
  memory.LineChecked.fill(false);
  memory.LineTexts.fill(std::string());
  for (int group = 1; group <= 2; ++group) {
    std::string word;
    if (group == 1) {
      if (!NextPart(rest, word)) return incomplete();
    } else {
      rest = TrimLeftText(rest);
      word = NextWord(rest);
      rest = TrimLeftText(rest);
    }
    // A count left out (the statement ends, or two blanks stand together)
    // is an incomplete statement, not a number without a name.
    if (TrimText(word).empty()) return incomplete();
    int n = 0;
    if (!ReadCount(word, n)) return true;
    logLine += word + " ";
    if (n < 0 || n > MaxLinesPerGroup) {
      Run.ErrorCode = msgPropPlotTooManyLines;
      SetMessageParam(1, word);
      return true;
    }
    for (int i = 1; i <= n; ++i) {
      std::string value;
      if (!NextPart(rest, value) || value.empty()) return incomplete();
      if (!ReadMacroNumber(value, number)) return notNumber();
      const size_t tag = static_cast<size_t>(group == 1 ? i : 10 + i);
      // The dialog reads its fields as typed numbers; a macro's numbers are
      // written with a point wherever the macro is played.
      memory.LineTexts[tag] = MacroNumberAsTyped(value).substr(0, 30);
      memory.LineChecked[tag] = true;
      logLine += value + " ";
    }
  }
  std::string pressure;
  bool mollier = false;
  const std::string word = NextWord(rest);
  if (memory.Kind == PropPlotPsychrometric) {
    if (word == "P") {
      pressure = NextWord(rest);
      if (!ReadMacroNumber(pressure, number)) return notNumber();
      pressure = MacroNumberAsTyped(pressure);
      mollier = UpperCase1252(NextWord(rest)).find("MOLLIER") != std::string::npos;
    }
  } else {
    memory.QualityLines = UpperCase1252(word) == "DOQLINES";
    if (memory.QualityLines) logLine += "DOQLines";
  }
  if (log) MacroLog(logLine);

  // The substance by its name among the dialog's list.
  if (!FluidTablesBuilt()) BuildFluidTables();
  memory.Substance = -1;
  for (int j = 0; j < Program.FluidCount; ++j) {
    const int32_t i = PropPlotSubAlpha(j + 1);
    if (i > 0 && Program.FluidTable[static_cast<size_t>(i)].UpperName == substance) memory.Substance = j;
  }
  if (memory.Substance < 0) {
    // Not the substance plotted last time, nor the first of the list: a
    // plot of another substance would pass for the one asked for.
    Run.ErrorCode = msgPropPlotUnknownSubstance;
    SetMessageParam(1, substance.substr(0, 30));
    return true;
  }
  PropPlotMemory = memory;

  StoreWindowPlot();
  TPropPlotForm form;
  form.Activate();
  form.Mollier = mollier;
  if (!pressure.empty()) form.PressureText = pressure;
  TPlotWindowPlace place;
  place.TabStripHeight = PlotDocumentHooks().TabStripHeight;
  TPropPlotResult result;
  const int before = Plots.Count();
  const bool made = form.Make(result, place, false);
  // A line the substance could not compute was left out (and said so); it
  // does not stop the run.
  Run.ErrorCode = 0;
  if (!made) {
    SetMessageParam(1, upper.substr(0, 120));
    ReportMacroError(MessageText(msgPropPlotNotMade));
  }
  if (made || Plots.Count() != before) PlotsChanged();
  return true;
}

bool MacroDeletePlot(const std::string& upper, bool log) {
  if (upper.find("DELETEPLOT") == std::string::npos) return false;
  std::string rest = upper.size() > 10 ? upper.substr(10) : std::string();
  const std::string word = NextWord(rest).substr(0, 30);
  int p = 0;
  if (!word.empty()) {
    bool ok = false;
    p = ParseInteger(TrimText(word), ok);
    if (!ok) {
      ThrottledBeep();
      p = 0;
    }
  }
  if (p == 0) p = Plots.CurrentPlot;
  if (p < 1 || p > Plots.Count()) return true;
  StoreWindowPlot();
  DisposePlot(p);
  Workspace.DocumentSaved = false;
  PlotsChanged();
  return true;
}

bool MacroSavePlot(const std::string& statement, bool log) {
  std::string rest = TrimLeftText(statement);
  if (UpperCase1252(NextWord(rest)) != "SAVEPLOT") return false;
  rest = TrimLeftText(rest);
  int p = 0;
  std::string plotWord = "0";
  if (StartsNumeric(rest)) {
    plotWord = NextWord(rest);
    if (!ReadCount(plotWord, p)) return true;
  }
  // The rest is the file name (quoted when it holds blanks).
  const std::string file = StripQuotes(TrimText(rest));
  if (file.empty()) {
    Run.ErrorCode = msgUnrecognizedCommand;
    SetLiteralMessageParam(1, statement.substr(0, 120));
    return true;
  }
  StoreWindowPlot();
  if (!ExistingPlot(p, plotWord)) return true;
  const TPlotPictureWriter writer = GetPlotPictureWriter();
  if (!writer) {
    Run.ErrorCode = msgMacroCommandNotAvailable;
    SetMessageParam(1, "SAVEPLOT");
    return true;
  }
  const std::string path = MacroFilePath(file);
  if (!MacroMayWriteFile(path)) return true;
  if (log) MacroLogNaming("Saving plot " + std::to_string(p) + " to file ", path);
  std::string param;
  const int32_t failure = writer(p, path, param);
  if (failure != 0) {
    Run.ErrorCode = failure;
    SetMessageParam(1, param.substr(0, 120));
  }
  return true;
}

}  // namespace kov
