#include "app/DistributableOptions.h"

#include <algorithm>
#include <initializer_list>

#include "app/Distributable.h"
#include "core/RunState.h"

namespace kov {

namespace {

bool On(const TProgramFlags& f, int cb) { return f[static_cast<size_t>(cb - 1)]; }

void Disable(TItemStates& m, std::initializer_list<const char*> names) {
  for (const char* n : names) m[n].Enabled = false;
}

}  // namespace

TProgramFlags OrdinaryProgramFlags() {
  TProgramFlags f;
  f.fill(true);
  for (int cb : {dfEquationsReadOnly, dfDiagramForemost, dfMaximize, dfFitDiagram})
    f[static_cast<size_t>(cb - 1)] = false;
  return f;
}

TProgramFlags FlagsOf(const TDistributableSlot& slot) {
  TProgramFlags f;
  for (int cb = 1; cb <= 13; ++cb) f[static_cast<size_t>(cb - 1)] = slot.Flag(cb);
  return f;
}

int RunningProgramSlot() {
  const TDistributableState& d = Distributable();
  int no = std::clamp(d.ProgramNo, 1, DistributableSlotCount);
  while (no > 1 && d.Info.Slot(no).DocumentOffset == 0) --no;
  return no;
}

TProgramFlags RunningProgramFlags() {
  if (!Run.DistributableMode) return OrdinaryProgramFlags();
  return FlagsOf(Distributable().Info.Slot(RunningProgramSlot()));
}

bool FlagsAllowWindow(const TProgramFlags& f, int32_t tag) {
  switch (tag) {
    case 1: return On(f, dfEquationsVisible);
    case 2:
    case 3: return On(f, dfSolutionWindows);
    case 5: return On(f, dfFormattedVisible);
    case 6: return On(f, dfLookupTables);
    case 8:
    case 10: return On(f, dfArraysTables);
    case 9: return On(f, dfPlotsMenu);
    case 12: return On(f, dfReportWindow);
    default: return true;  // parametric table, diagram, debug, calculator, macro
  }
}

bool ProgramAllowsWindow(int32_t tag) {
  return !Run.DistributableMode || FlagsAllowWindow(RunningProgramFlags(), tag);
}

bool FlagsAllowPrinting(const TProgramFlags& f, int kind) {
  // The parametric tables and the plots print whatever the flags say: the
  // program may fill and plot its table without showing the menus.
  if (kind == 4 || kind == 9) return true;
  return FlagsAllowWindow(f, kind);
}

bool ProgramAllowsPrinting(int kind) {
  return !Run.DistributableMode || FlagsAllowPrinting(RunningProgramFlags(), kind);
}

TDistributableOpening OpeningOf(const TProgramFlags& f) {
  TDistributableOpening o;
  o.ShowDiagram = On(f, dfDiagramForemost);
  o.Maximise = On(f, dfMaximize);
  o.ShowEquations = On(f, dfEquationsVisible);
  o.ShowFormatted = On(f, dfFormattedVisible);
  return o;
}

void ApplyProgramFlags(TItemStates& m, const TProgramFlags& f) {
  // Per option: the items no other rule governs (enabled exactly when the
  // option allows them, so that switching to another packaged program gives
  // them back) and the items other rules govern (only switched off).
  struct TGroup {
    int cb;
    std::initializer_list<const char*> own, ruled;
  };
  static const TGroup groups[] = {
      {dfEquationsVisible, {"Equations1", "EqnWindowButton1"}, {"Find1", "Replace1", "Next1"}},
      {dfFormattedVisible, {"FormattedEquations1", "FmtEqnsWindowButton1"}, {}},
      // A disabled menu still runs its items' shortcuts (F2 solves): the
      // items go with their menu.
      {dfCalculateMenu,
       {"CheckFormat1", "Solve1", "MinMax1", "UncertaintyPropagation1", "CheckButton1", "SolveButton1",
        "MinMaxButton1"},
       {"CheckUnits", "SolveTable1", "MinMaxTable1", "UncertaintyPropagationTable1", "UpdateGuesses1",
        "ResetGuesses1", "ResetLimits1", "SolveTableButton1", "UpdateGuessesButton1"}},
      {dfTablesMenu, {"NewTableButton1"},
       {"NewParametricTable1", "AlterValues1", "InsertDeleteRuns1", "InsertDeleteVars1",
        "DeleteParametricTable1", "StoreParametricTable1", "RetrieveParametricTable1", "NewLookupTable1",
        "SaveTable", "InsertDeleteLookupRows1", "InsertDeleteLookupCols1", "DeleteLookupTable1",
        "LinearRegression1"}},
      {dfPlotsMenu, {"XYPlot1", "BarPlot1", "ContourPlot1"},
       {"NewPlotWindow1", "OverlayPlot1", "ModifyPlot1", "ModifyAxes1", "ShowToolBar1", "DeletePlotWindow1",
        "PropertyPlot1", "CurveFit1", "PlotWindows1", "NewPlotButton1", "OverlayPlotButton1",
        "AddPlotTextButton1", "PropertyPlotButton1", "PlotWindowButton"}},
      {dfSolutionWindows, {}, {"Solution1", "Residuals1", "SolnWindowButton1", "ResButton"}},
      {dfArraysTables, {}, {"Arrays1", "IntegralTable1", "ArraysButton", "IntegralButton"}},
      {dfLookupTables, {"OpenLookupTable1"}, {"LookupTable1", "LookupButton"}},
      {dfReportWindow, {"ReportWindow1", "ReportButton"}, {}},
  };
  for (const TGroup& g : groups) {
    const bool allowed = On(f, g.cb);
    for (const char* n : g.own) m[n].Enabled = allowed;
    if (!allowed) Disable(m, g.ruled);
  }
  // The menus themselves. Tables stays open for Open Lookup Table when only
  // the lookup tables are allowed.
  m["Search1"].Enabled = On(f, dfEquationsVisible);
  m["Calculate1"].Enabled = On(f, dfCalculateMenu);
  m["Tables1"].Enabled = On(f, dfTablesMenu) || On(f, dfLookupTables);
  m["Plot1"].Enabled = On(f, dfPlotsMenu);
}

}  // namespace kov
