// The one list of the program's state: every entry the engine registers is
// changed and ResetEngineState must put it back; the list, its reset order
// and the state table of docs/developers.md agree.
#include <gtest/gtest.h>

#include "units/PreferencesFile.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/StateCases.h"
#include "analysis/AnalysisRandom.h"
#include "analysis/CurveFit.h"
#include "analysis/MinMax.h"
#include "app/CommandState.h"
#include "app/Distributable.h"
#include "app/DocumentFile.h"
#include "app/MacroHooks.h"
#include "app/PrintDialogModel.h"
#include "app/SolveTable.h"
#include "app/TableCommands.h"
#include "app/WindowReopening.h"
#include "compiler/CompileState.h"
#include "core/MessageTally.h"
#include "core/NotedFileNames.h"
#include "core/SharedLibrary.h"
#include "core/UserInterface.h"
#include "compiler/CompilerHooks.h"
#include "compiler/Statements.h"
#include "core/CoreHooks.h"
#include "core/FileReplace.h"
#include "core/OptimisationSettings.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramButtons.h"
#include "diagram/DiagramDocument.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramValues.h"
#include "macro/MacroCommands.h"
#include "macro/MacroLoadProgram.h"
#include "macro/MacroRunner.h"
#include "macro/MacroWord.h"
#include "plot/PlotDocument.h"
#include "plot/PlotModel.h"
#include "plot/PropertyPlot.h"
#include "plot/PropertyPlotForm.h"
#include "plot/XYZSetup.h"
#include "properties/FluidFactory.h"
#include "properties/PropertyState.h"
#include "properties/SteamNBS.h"
#include "solver/EquationError.h"
#include "solver/Evaluate.h"
#include "solver/OutsideCalls.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"
#include "solver/SolverHooks.h"
#include "tables/AlterValues.h"
#include "tables/LookupFiles.h"
#include "tables/PlotTemplate.h"
#include "tables/TableEditing.h"
#include "tables/TableFiles.h"
#include "tables/TableState.h"
#include "units/UnitTables.h"
#include "units/UnitsHooks.h"
#include "views/SolutionState.h"
#include "TestTempFolder.h"

using namespace kov;
using kovtest::Function;
using kovtest::Hook;
using kovtest::Setter;
using kovtest::TStateCase;

namespace {

void NoHook() {}
bool NoLinks(int32_t, std::vector<int32_t>&) { return false; }
void NoShape(const TFluid*, TPropertyCallShape&) {}
bool NoFormula(TTableForm&, TTableColumn&, int32_t, int32_t, const std::string&) { return false; }
void NoStatement(const std::string&, int32_t, int32_t, int32_t) {}
std::string NoText(const std::string&) { return {}; }
void NoClear(int) {}
// Shared by the TableLayoutHook and CurrentTableHook cases, since both hooks take a single
// int32_t.
void NoLayout(int32_t) {}
int32_t NoVariable(const std::string&) { return 0; }
void NoInsert(const std::string&) {}
void NoMacro(const std::string&) {}
bool NoMacroWindow(std::vector<std::string>&) { return false; }
void NoCreate(bool) {}
void NoCode(TEvaluation&, int32_t) {}
// The CompilerHandlers case appends this to HeaderHandlers and later searches the list for its
// address, so the check asks whether this one handler is gone, not whether the list is empty.
bool NoHeader(std::string&, int32_t, int32_t) { return false; }
bool NoSize(const std::vector<uint8_t>&, int32_t&, int32_t&) { return false; }

// Builds one case per registered name: the name, a change that moves the state off its reset
// value, and a check that is true once the state is back. A check must be false straight after its
// change, or the case proves nothing; CurveFitSettings, for example, goes to order 4 and must
// return to 1. The lambdas run after this function has returned, so they capture the folder and
// the shared list by value.
std::vector<TStateCase> Cases(const std::string& folder) {
  // Shared between the two lambdas of the Outside case: the change fills it and the check reads
  // it. Capturing a plain vector by value would give the check its own empty copy, and capturing
  // it by reference would leave it dangling after the return.
  auto builtIn = std::make_shared<std::vector<std::string>>();
  return {
      {"Run", [] { kov::Run.ErrorCode = 5; }, [] { return kov::Run.ErrorCode == 0; }},
      {"FullDiskSimulation", [] { SimulateFullDiskAfter(4); },
       [folder] {
         // The simulation is judged by a real write: 64 characters go to a file in the test's
         // folder and the function's result is the verdict. The I/O code is taken only because the
         // call needs it.
         int ioCode = 0;
         return WriteFileReplacing(folder + "/full-disk.txt", std::string(64, 'x'), ioCode);
       }},
      {"Warnings", [] { Warnings.WarningsPending = true; }, [] { return !Warnings.WarningsPending; }},
      {"MessageTally", [] { kov::CountReportedError(); }, [] { return kov::ErrorsReported() == 0; }},
      {"NotedFileNames", [] { kov::NotedFileName("\xD0\x94.txt"); },
       [] { return kov::MessageTextToUtf8("?.txt") == "?.txt"; }},
      {"Settings", [] { Settings.ImaginaryUnit = "i"; }, [] { return Settings.ImaginaryUnit == "j"; }},
      {"Program", [] { Program.ProgramDirWritable = true; }, [] { return !Program.ProgramDirWritable; }},
      {"Workspace", [] { Workspace.LoadingDocument = true; }, [] { return !Workspace.LoadingDocument; }},
      {"UnitTables", [] { UnitTables.UpperNames.Valid = true; }, [] { return !UnitTables.UpperNames.Valid; }},
      {"IncludedUnitsList", [] { kov::IncludedUnitsList().File = "/elsewhere/my.UNT"; },
       [] { return kov::IncludedUnitsList().File.empty(); }},
      {"UsersOwnPreferences",
       [folder] {
         // A document's preferences file read: the user's own are held.
         std::ofstream(folder + "/team.PRF", std::ios::binary);
         // The temporary stream in the statement above creates the file and closes it at the end
         // of that statement, so it is no longer held open here. Writing the preferences first
         // gives the read that follows a file in the program's own format.
         WritePreferencesFile(folder + "/team.PRF");
         ReadPreferencesFile(folder + "/team.PRF", true);
       },
       [] { return !IncludedPreferencesInForce(); }},
      {"Properties", [] { Properties.MH.LastCode = 7; }, [] { return Properties.MH.LastCode == -99; }},
      {"Tables", [] { Tables.NewTableKind = 3; }, [] { return Tables.NewTableKind == 0; }},
      {"LookupFiles", [] { LookupFiles.List = std::make_unique<TLookupFileRec>(); },
       [] { return LookupFiles.List == nullptr; }},
      {"Solving", [] { Solving.BlockingsMade = 4; }, [] { return Solving.BlockingsMade == 0; }},
      // The routines loaded from libraries go; the built-in procedures stay.
      {"Outside",
       [builtIn] {
         // The names are recorded before LOADED is added. Taken afterwards, they would include
         // LOADED, and the check would then demand that it be both present and gone. Clearing
         // first keeps names from an earlier run of the change out of the list.
         builtIn->clear();
         for (const auto& r : Outside.ExternalProcedureList) builtIn->push_back(r->Name);
         auto r = std::make_unique<TExternalRoutine>();
         r->Name = "LOADED";
         r->Module = std::make_shared<TSharedLibrary>();
         // The increment comes first, so the serial equals the new count: with 7 routines counted,
         // this one gets serial 8 and the count becomes 8.
         r->Serial = ++Outside.ExternalProcedureCount;
         // The list takes ownership and r is null from here on, so every field has to be set above
         // this line.
         Outside.ExternalProcedureList.push_back(std::move(r));
         Outside.LoadedFiles.push_back("/lib/LOADED.DLP");
         Outside.CallsMade = 3;
       },
       [builtIn] {
         // Every routine recorded before the change must still be found by name; a reset that
         // simply emptied the whole list would fail here.
         for (const std::string& name : *builtIn)
           if (!FindExternalProcedure(name)) return false;
         // The added routine, the loaded file name and the call count must all be gone; one
         // leftover fails the case.
         return !FindExternalProcedure("LOADED") && Outside.LoadedFiles.empty() && Outside.CallsMade == 0;
       }},
      {"Compilation", [] { Compilation.ExpandingWanted = 2; }, [] { return Compilation.ExpandingWanted == 0; }},
      Hook<TStatementSink>("StatementSink", StatementSink, &NoStatement),
      {"CurveFitSettings", [] { CurveFitSettings.PolyOrder = 4; }, [] { return CurveFitSettings.PolyOrder == 1; }},
      {"MinMaxFiles",
       [folder] {
         // The open call takes no arguments, so the log's mode and file name are put into the
         // workspace settings before it. This case therefore changes Workspace too, although its
         // check looks only at whether the log is open.
         Workspace.MinMaxSettings.LogMode = 1;
         Workspace.MinMaxSettings.LogFileName = folder + "/minmax.log";
         OpenMinMaxLog();
       },
       [] { return !MinMaxLogOpen(); }},
      {"Plots", [] { Plots.CurrentPlot = 3; }, [] { return Plots.CurrentPlot == 0; }},
      {"PropPlotMemory", [] { PropPlotMemory.Substance = 2; }, [] { return PropPlotMemory.Substance == -1; }},
      {"ContourOptions", [] { ContourOptions.Resolution = 60; }, [] { return ContourOptions.Resolution == 25; }},
      {"Diagram", [] { Diagram().Empty = false; }, [] { return Diagram().Empty; }},
      {"TypedLinkTargets", [] { NoteLinkTargetTyped("X"); }, [] { return LinkTargetNeedsQuestion("X"); }},
      {"Commands", [] { Commands.Document.DocumentTitle = "A"; }, [] { return Commands.Document.DocumentTitle.empty(); }},
      {"Distributable", [] { Distributable().ProgramNo = 5; }, [] { return Distributable().ProgramNo == 1; }},
      {"Macro", [] { Macro.FileName = "M.MAC"; }, [] { return Macro.FileName.empty(); }},
      {"SolutionView", [] { SolutionView.LastSelectedVar = 4; }, [] { return SolutionView.LastSelectedVar == 0; }},
      Hook<TModifierKeyState>("CoreHooks", CoreHooks().ModifierKeyState, [](int) { return true; }),
      Hook("UnitsHooks", UnitsHooks().PropertyCallShape, &NoShape),
      Hook("SolverHooks", SolverHooks().BlockingRoutineLinks, &NoLinks),
      Hook("ProgressWindow", ProgressWindow().Create, &NoCreate),
      Hook("EquationErrorWindows", EquationErrorWindows().ShowEquationsWindow, &NoHook),
      Hook("CompilerHooks", CompilerHooks().RunSolve, &NoHook),
      Hook("PlotDocumentHooks", PlotDocumentHooks().StoreWorkingPlot, &NoHook),
      Function<int(const std::string&, int16_t, int16_t)>("PropPlotMeasureText", PropPlotMeasureText,
                                                          [](const std::string&, int16_t, int16_t) { return 1; }),
      Hook("MacroHooks", MacroHooks().RunMacro, &NoMacro),
      Hook("MacroWindowHooks", MacroWindowHooks().MacroWindowLines, &NoMacroWindow),
      Hook("DocumentHooks", DocumentHooks().InsertTextAtCaret, &NoInsert),
      Function<void()>("TableCommandHooks", TableCommandHooks().ShowLookupWindow, [] {}),
      Hook("SolveTableHooks", SolveTableHooks().StartMinMaxTable, &NoHook),
      Function<std::vector<std::string>()>("PrintOutputHooks", PrintOutputHooks().PrinterNames,
                                           [] { return std::vector<std::string>{"P"}; }),
      Hook("ReopenHooks", ReopenHooks().PlaceWindows, &NoHook),
      Hook<TColumnFormulaEvaluator>("ColumnFormulaEvaluator", ColumnFormulaEvaluator(), &NoFormula),
      Setter<TDiagramReplacedHook>("DiagramReplacedHook", &SetDiagramReplacedHook, &NoHook),
      Setter<TDiagramPictureSizeHook>("DiagramPictureSizeHook", &SetDiagramPictureSizeHook, &NoSize),
      Setter<TLookupStringVariableText>("LookupStringVariableHook", &SetLookupStringVariableHook, &NoText),
      Setter<TLookupClearSolution>("LookupClearSolutionHook", &SetLookupClearSolutionHook, &NoClear),
      Setter<TTableLayoutHook>("TableLayoutHook", &SetTableLayoutHook, &NoLayout),
      Setter<TCurrentTableHook>("CurrentTableHook", &SetCurrentTableHook, &NoLayout),
      Setter<TAddMainVariable>("AddMainVariableHook", &SetAddMainVariableHook, &NoVariable),
      {"MacroWindowShower", [] { SetMacroWindowShower([](const TMacroShowRequest&) {}); },
       [] {
         // The hook is read through its setter, which hands back the previous function. Reading
         // this way clears the hook, so the check notes whether it was empty and then puts the
         // function back, leaving the state as it found it.
         auto now = SetMacroWindowShower(nullptr);
         const bool empty = !now;
         SetMacroWindowShower(now);
         return empty;
       }},
      {"PackagedProgramOpener", [] { SetPackagedProgramOpener([](int) { return true; }); },
       [] {
         // Same read by exchange as for the macro window shower: take the opener out, note whether
         // there was one, put it back.
         auto now = SetPackagedProgramOpener(nullptr);
         const bool empty = !now;
         SetPackagedProgramOpener(now);
         return empty;
       }},
      {"SolutionCopier", [] { SetMacroClipboardCopiers([] { return true; }, nullptr); },
       [] {
         // One setter holds both copiers and returns the previous pair, so reading one of them
         // displaces both. Both are put back before the first, the solution copier, is tested.
         auto now = SetMacroClipboardCopiers(nullptr, nullptr);
         SetMacroClipboardCopiers(now.first, now.second);
         return !now.first;
       }},
      {"PlotCopier", [] { SetMacroClipboardCopiers(nullptr, [](int) { return true; }); },
       [] {
         // The second of the pair is the plot copier; the exchange is otherwise the same as in the
         // SolutionCopier case.
         auto now = SetMacroClipboardCopiers(nullptr, nullptr);
         SetMacroClipboardCopiers(now.first, now.second);
         return !now.second;
       }},
      Function<bool()>("WordLink", WordLink().ClipboardHasText, [] { return true; }),
      Hook<TCodeHandler>("EvaluatorHandlers", OperandHandler, &NoCode),
      {"CompilerHandlers", [] { HeaderHandlers.push_back(&NoHeader); },
       [] { return std::find(HeaderHandlers.begin(), HeaderHandlers.end(), &NoHeader) == HeaderHandlers.end(); }},
      // A test that replaces the steam constructor by hand gets it back.
      {"FluidTypes", [] { RegisterFluidType(SteamFluidIndex, nullptr); },
       [] { return RegisteredFluidType(SteamFluidIndex) != nullptr; }},
      {"InstalledInterfaces",
       [] {
         // Static because its address is installed as the user interface and stays in use after
         // this lambda returns, until the reset replaces it.
         static THeadlessInterface other;
         SetUserInterface(&other);
       },
       [] { return &UI() == &HeadlessUI(); }},
      {"InstalledInterfaces.Recorded",
       [] {
         // These calls go to the headless interface itself, not through UI(), so they reach its
         // records whichever interface is installed at the time.
         HeadlessUI().AppendRunLog("a line");
         HeadlessUI().ShowMessageBox("a message", 0, 0, false);
         HeadlessUI().Beep();
       },
       [] {
         // The run log, its places, the shown messages and the beep count are separate records,
         // and the reset must empty all four.
         const THeadlessInterface& h = HeadlessUI();
         return h.RunLog.empty() && h.RunLogPlaces.empty() && h.Shown.empty() && h.BeepCount == 0;
       }},
      {"AnalysisRandom", [] { AnalysisRandom().discard(3); },
       [] { return AnalysisRandom() == std::mt19937_64(DefaultAnalysisSeed); }},
      {"PictureChoices", [] { LastPictureResolution() = 2; }, [] { return LastPictureResolution() == 0; }},
  };
}

TEST(StateRegistry, ResetEngineStatePutsBackEveryEntry) {
  // Declared before the check so that the folder outlives it: the disk, preferences and log cases
  // write their files there.
  kovtest::TTempFolder folder("state-registry");
  // The engine's entries; the windows' are the windows tests' to check.
  kovtest::CheckStateCases(Cases(folder.Path().string()), [](const TStateEntry& e) { return e.Layer < slCoreUi; });
}

// Upper layers let go first; within the engine the plots, which point into
// the tables, go before them.
TEST(StateRegistry, ResetRunsUpperLayersFirst) {
  const std::vector<const TStateEntry*> list = StateEntries();
  // The list's size means "not found". If it has 40 entries and Plots is missing, plots stays 40
  // and cannot be less than tables; if Tables is missing, the last expectation fails with 40 < 40.
  size_t plots = list.size(), tables = list.size();
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) {
      // Equal layers may follow each other, so layers 5, 5, 3 pass and 3, 5 fails. The order
      // within one layer is not judged here.
      EXPECT_GE(list[i - 1]->Layer, list[i]->Layer) << list[i - 1]->Name << " before " << list[i]->Name;
    }
    if (list[i]->Name == "Plots") plots = i;
    if (list[i]->Name == "Tables") tables = i;
  }
  EXPECT_LT(plots, tables);
  EXPECT_LT(tables, list.size());
}

// The state table of docs/developers.md names every entry with its header,
// and every row of an engine folder is an entry of this engine program (the
// windows' rows are checked by the windows' tests).
TEST(StateRegistry, TheGuideTableListsEveryEntry) {
  const auto rows = kovtest::GuideStateTable();
  // An empty table would let the second loop pass without checking anything, so the test stops
  // here.
  ASSERT_FALSE(rows.empty());
  for (const TStateEntry* e : StateEntries()) {
    const auto row = rows.find(e->Name);
    // A fatal assertion, because the next line dereferences the row. The first entry missing from
    // the table therefore ends the test.
    ASSERT_NE(row, rows.end()) << e->Name << " is not in the state table of docs/developers.md";
    EXPECT_EQ(row->second, e->Home) << e->Name;
  }
  // The opposite direction: a row left in the guide after its entry was removed or renamed is
  // caught here. Rows whose header path contains /ui/ are passed over.
  for (const auto& [name, home] : rows) {
    if (home.find("/ui/") == std::string::npos) {
      EXPECT_NE(FindStateEntry(name), nullptr) << name;
    }
  }
}

// The registry resets upper layers first, so its layers must stand in the
// order the build links them: the engine's subdirectories in src/CMakeLists.txt
// and the windows' kov_ui_layer calls in the top CMakeLists.txt.
TEST(StateRegistry, LayersFollowTheBuildsOrder) {
  const std::string root = std::string(KOV_EXAMPLES_DIR) + "/..";
  // Returns the first capture group of each matching line, in file order. A file that cannot be
  // opened yields an empty list, which the size assertion in check turns into a failure.
  auto matches = [](const std::string& file, const std::regex& re) {
    std::ifstream in(file);
    std::vector<std::string> found;
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      // The match points into line, so its text is copied into the result before the next getline
      // overwrites it.
      if (std::regex_search(line, m, re)) found.push_back(m[1]);
    }
    return found;
  };
  // Folder name to layer constant. The map sorts by name, so the order written here has no effect;
  // the order tested comes from the build file. A new engine folder needs a row here, or the size
  // assertion fails.
  const std::map<std::string, int> engine = {
      {"core", slCore},       {"units", slUnits}, {"properties", slProperties}, {"tables", slTables},
      {"solver", slSolver},   {"compiler", slCompiler}, {"analysis", slAnalysis}, {"plot", slPlot},
      {"diagram", slDiagram}, {"app", slApp},     {"macro", slMacro},           {"views", slViews}};
  const std::map<std::string, int> windows = {
      {"core", slCoreUi},       {"units", slUnitsUi},   {"tables", slTablesUi}, {"plot", slPlotUi},
      {"views", slViewsUi},     {"diagram", slDiagramUi}, {"analysis", slAnalysisUi},
      {"macro", slMacroUi},     {"app", slAppUi}};
  // Comparing neighbours is enough: if core is below units and units below properties, core is
  // below properties too. The assertions return only from this lambda, so a fatal failure for the
  // engine still lets the windows' order be checked.
  auto check = [](const std::vector<std::string>& order, const std::map<std::string, int>& layer) {
    // Equal sizes catch a folder added to or dropped from only one side; without this, a short or
    // empty order would pass.
    ASSERT_EQ(order.size(), layer.size());
    for (size_t i = 1; i < order.size(); ++i) {
      // Both names must be known before the at() calls below, which throw on a missing key.
      ASSERT_TRUE(layer.count(order[i - 1]) && layer.count(order[i])) << order[i - 1] << ", " << order[i];
      EXPECT_LT(layer.at(order[i - 1]), layer.at(order[i])) << order[i - 1] << " below " << order[i];
    }
  };
  // Only calls that start in the first column with a plain word as their whole argument count, so
  // an indented or commented-out one is ignored.
  check(matches(root + "/src/CMakeLists.txt", std::regex(R"(^add_subdirectory\((\w+)\))")), engine);
  // Leading blanks are allowed here, and the name must be followed by a space: a line beginning
  // "kov_ui_layer(kov_ui_plot " yields "plot", the key used in the windows map.
  check(matches(root + "/CMakeLists.txt", std::regex(R"(^\s*kov_ui_layer\(kov_ui_(\w+) )")), windows);
}

}  // namespace
