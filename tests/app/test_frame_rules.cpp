// The main frame's rules without a window: enable states of items and tool
// buttons, the command line, the numbering of copies, the recent-file list
// and the captions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestTempFolder.h"
#include "app/MacroRecordLines.h"
#include "core/FileReplace.h"
#include "app/BatchSolve.h"
#include "app/Distributable.h"
#include "app/DistributableOptions.h"
#include "app/DocumentCommands.h"
#include "app/DocumentEquations.h"
#include "app/MenuStates.h"
#include "app/StartOptions.h"
#include "app/VariableHint.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"

using namespace kov;

namespace {

// "on", "off" or "-" (left as it is) for one item of a state map.
std::string StateOf(const TItemStates& m, const std::string& name) {
  auto it = m.find(name);
  if (it == m.end() || !it->second.Enabled) return "-";
  return *it->second.Enabled ? "on" : "off";
}

std::string CaptionOf(const TItemStates& m, const std::string& name) {
  auto it = m.find(name);
  return it == m.end() || !it->second.Caption ? "-" : *it->second.Caption;
}

}  // namespace

// ---- The options of a packaged program ------------------------------------------

namespace {

// The packaged program in use for the rules: slot 1 with Flags, as a
// distributable program's start leaves it; the ordinary program afterwards.
class PackagedProgram {
 public:
  explicit PackagedProgram(const TProgramFlags& flags) {
    Distributable() = TDistributableState();
    for (int cb = 1; cb <= 13; ++cb) Distributable().Info.Slot(1).SetFlag(cb, flags[static_cast<size_t>(cb - 1)]);
    Run.DistributableMode = true;
  }
  ~PackagedProgram() {
    Run.DistributableMode = false;
    Distributable() = TDistributableState();
  }
};

TProgramFlags AllOn() {
  TProgramFlags f;
  f.fill(true);
  return f;
}

// A situation in which the ordinary rules offer every item a flag governs.
TMenuSituation EverythingAvailable() {
  TMenuSituation s;
  s.ActiveTag = 1;
  s.SolutionAvailable = true;
  s.VariableCount = 2;
  s.ParametricWindow = s.LookupWindow = s.ArraysWindow = s.IntegralWindow = true;
  s.PlotTabs = s.PlotCount = 1;
  return s;
}

// The states of Name in the idle pass and at the opening of every menu:
// "off" when one of them disables it and none enables it, "on" when one
// enables it and none disables it, "mixed" or "-" otherwise.
std::string EveryState(const TMenuSituation& s, const std::string& name) {
  std::vector<TItemStates> all = {IdleStates(s)};
  for (TMenuKind k : {TMenuKind::File, TMenuKind::Edit, TMenuKind::Search, TMenuKind::Options,
                      TMenuKind::Calculate, TMenuKind::Tables, TMenuKind::Plots,
                      TMenuKind::Windows, TMenuKind::Help})
    all.push_back(MenuOpenStates(k, s));
  bool on = false, off = false;
  for (const TItemStates& m : all) {
    const std::string st = StateOf(m, name);
    on = on || st == "on";
    off = off || st == "off";
  }
  return on && off ? "mixed" : on ? "on" : off ? "off" : "-";
}

}  // namespace

// Each option of a packaged program that is cleared switches off what it
// names, over whatever the ordinary rules allow; with the option set the
// same items are not switched off (so the option is what made the change).
TEST(ProgramFlags, EachClearedOptionSwitchesOffItsMenusItemsAndButtons) {
  struct Case {
    int cb;
    std::vector<std::string> off;
    const char* why;
  };
  const Case cases[] = {
      {dfEquationsVisible, {"Equations1", "EqnWindowButton1", "Search1", "Find1", "Replace1"},
       "no equations window: nothing to search either"},
      {dfFormattedVisible, {"FormattedEquations1", "FmtEqnsWindowButton1"}, "formatted equations"},
      {dfCalculateMenu, {"Calculate1", "Solve1", "SolveButton1", "SolveTable1", "MinMax1", "CheckFormat1"},
       "the items go with their menu: F2 would solve through a disabled menu"},
      {dfTablesMenu, {"NewTableButton1", "AlterValues1", "SaveTable"},
       "Tables menu"},
      {dfPlotsMenu, {"Plot1", "NewPlotWindow1", "PropertyPlot1", "PlotWindows1", "PlotWindowButton"},
       "Plots menu and the plot window"},
      {dfSolutionWindows, {"Solution1", "Residuals1", "SolnWindowButton1", "ResButton"},
       "solution and residuals"},
      {dfArraysTables, {"Arrays1", "IntegralTable1", "ArraysButton", "IntegralButton"},
       "arrays and integral tables"},
      {dfLookupTables, {"LookupTable1", "OpenLookupTable1", "LookupButton"}, "lookup tables"},
      {dfReportWindow, {"ReportWindow1", "ReportButton"}, "report window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TMenuSituation s = EverythingAvailable();
    s.DistributableMode = true;
    {
      PackagedProgram all(AllOn());
      for (const std::string& item : c.off)
        EXPECT_NE(EveryState(s, item), "off") << item << " with the option set";
    }
    TProgramFlags f = AllOn();
    f[static_cast<size_t>(c.cb - 1)] = false;
    PackagedProgram cleared(f);
    for (const std::string& item : c.off) EXPECT_EQ(EveryState(s, item), "off") << item;
    // The options are those of a distributable program only.
    s.DistributableMode = false;
    for (const std::string& item : c.off) EXPECT_NE(EveryState(s, item), "off") << item << " outside";
  }
}

TEST(ProgramFlags, TablesMenuStaysForTheLookupTablesAndLayoutOptionsSwitchNothingOff) {
  TMenuSituation s = EverythingAvailable();
  s.DistributableMode = true;
  TProgramFlags f = AllOn();
  f[dfTablesMenu - 1] = false;
  {
    // Open Lookup Table is still allowed, and it lives in the Tables menu.
    PackagedProgram p(f);
    EXPECT_EQ(EveryState(s, "Tables1"), "on");
    EXPECT_NE(EveryState(s, "OpenLookupTable1"), "off");
  }
  f[dfLookupTables - 1] = false;
  {
    PackagedProgram p(f);
    EXPECT_EQ(EveryState(s, "Tables1"), "off");
  }
  // Read-only equations, the diagram in front, maximised and fitted windows
  // change how the windows open, not what the menus offer.
  TItemStates idle, windows;
  {
    PackagedProgram p(AllOn());
    idle = IdleStates(s);
    windows = MenuOpenStates(TMenuKind::Windows, s);
  }
  f = AllOn();
  for (int cb : {dfEquationsReadOnly, dfDiagramForemost, dfMaximize, dfFitDiagram})
    f[static_cast<size_t>(cb - 1)] = false;
  PackagedProgram p(f);
  EXPECT_EQ(IdleStates(s), idle);
  EXPECT_EQ(MenuOpenStates(TMenuKind::Windows, s), windows);
}

// Which windows a packaged program shows and prints, and how they open.
TEST(ProgramFlags, WindowsPrintingAndOpeningFollowTheOptions) {
  struct Case {
    int cb;
    std::vector<int> tags;   // windows refused with the option cleared
    std::vector<int> print;  // kinds not offered for printing
  };
  const Case cases[] = {
      {dfEquationsVisible, {1}, {1}},
      {dfFormattedVisible, {5}, {5}},
      {dfSolutionWindows, {2, 3}, {2, 3}},
      {dfLookupTables, {6}, {6}},
      {dfArraysTables, {8, 10}, {8, 10}},
      {dfPlotsMenu, {9}, {}},   // the plots print all the same
      {dfReportWindow, {12}, {12}},
      {dfTablesMenu, {}, {}},   // the parametric table is hidden after a calculation only
      {dfCalculateMenu, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("CB" + std::to_string(c.cb));
    TProgramFlags f;
    f.fill(true);
    f[static_cast<size_t>(c.cb - 1)] = false;
    for (int tag = 1; tag <= 12; ++tag) {
      const bool refused = std::find(c.tags.begin(), c.tags.end(), tag) != c.tags.end();
      EXPECT_EQ(FlagsAllowWindow(f, tag), !refused) << "window " << tag;
      const bool unprinted = std::find(c.print.begin(), c.print.end(), tag) != c.print.end();
      EXPECT_EQ(FlagsAllowPrinting(f, tag), !unprinted) << "print kind " << tag;
    }
  }
  // The ordinary program: everything, the equations editable, nothing forced.
  const TProgramFlags ordinary = OrdinaryProgramFlags();
  for (int tag = 1; tag <= 12; ++tag) EXPECT_TRUE(FlagsAllowWindow(ordinary, tag));
  EXPECT_FALSE(ordinary[dfEquationsReadOnly - 1]);
  // The opening: CB4 diagram in front, CB5 maximised, CB1 and CB3 close
  // the equations and the formatted equations.
  TDistributableSlot slot;
  SetDefaultFlags(slot);
  TDistributableOpening o = OpeningOf(FlagsOf(slot));
  EXPECT_TRUE(o.ShowDiagram);
  EXPECT_FALSE(o.Maximise);
  EXPECT_TRUE(o.ShowEquations);
  EXPECT_TRUE(o.ShowFormatted);
  slot.SetFlag(dfDiagramForemost, false);
  slot.SetFlag(dfMaximize, true);
  slot.SetFlag(dfEquationsVisible, false);
  slot.SetFlag(dfFormattedVisible, false);
  o = OpeningOf(FlagsOf(slot));
  EXPECT_FALSE(o.ShowDiagram);
  EXPECT_TRUE(o.Maximise);
  EXPECT_FALSE(o.ShowEquations);
  EXPECT_FALSE(o.ShowFormatted);
}

// ---- Idle pass ------------------------------------------------------------

TEST(IdleStates, NothingChangesWithoutAnActiveWindowOrWithTheToolBarHidden) {
  TMenuSituation s;
  s.DocumentSaved = false;
  EXPECT_TRUE(IdleStates(s).empty());
  s.ActiveTag = 1;
  s.SpeedbarHidden = true;
  EXPECT_TRUE(IdleStates(s).empty());
}

TEST(IdleStates, EditButtonsFollowTheActiveWindow) {
  struct Case {
    int tag;
    int selection;
    bool clipboardText;
    bool distributable;
    const char *cut, *copy, *paste;
  };
  const Case cases[] = {
      {1, 0, false, false, "off", "off", "off"},
      {1, 4, true, false, "on", "on", "on"},
      // A distributable program never copies or pastes the equations; Cut
      // follows the selection as the Edit menu's Cut does.
      {1, 4, true, true, "on", "off", "off"},
      // Each button is its Edit menu item, in the window active now: nothing
      // keeps the state another window left. The solution copies; the
      // residuals copy their selection; the plot copies.
      {2, 0, true, false, "off", "on", "off"},
      {3, 0, true, false, "off", "off", "off"},
      {9, 0, false, false, "off", "on", "off"},
      // The integral table copies its grid's selection (one cell at least);
      // the report cuts and copies its selected text and pastes whatever
      // the clipboard holds.
      {10, 3, true, false, "off", "on", "off"},
      {12, 3, true, false, "on", "on", "off"},
      {11, 3, true, false, "off", "off", "off"},
  };
  for (const Case& c : cases) {
    TMenuSituation s;
    s.ActiveTag = c.tag;
    s.EditorSelLength = c.selection;
    s.ClipboardHasText = c.clipboardText;
    s.DistributableMode = c.distributable;
    const TItemStates m = IdleStates(s);
    SCOPED_TRACE("tag " + std::to_string(c.tag) + " selection " + std::to_string(c.selection));
    EXPECT_EQ(StateOf(m, "Cutbutton1"), c.cut);
    EXPECT_EQ(StateOf(m, "CopyButton1"), c.copy);
    EXPECT_EQ(StateOf(m, "PasteButton1"), c.paste);
  }
}

// A table grid offers Cut and Copy for a selection of any size, one cell
// included. The arrays table copies only; the formatted equations copy
// their selected items.
TEST(IdleStates, TableGridAndFormattedEquationsButtons) {
  struct Case {
    int tag;
    int left, top, right, bottom;
    bool focus, clipboardText, formattedSelection;
    const char *cut, *copy, *paste;
  };
  const Case cases[] = {
      {4, 1, 3, 1, 3, true, true, false, "on", "on", "on"},     // one cell
      {4, 1, 2, 1, 5, true, false, false, "on", "on", "off"},   // rows, focused
      {4, 1, 2, 1, 5, false, false, false, "on", "on", "off"},  // rows, no focus
      {6, 1, 2, 3, 2, false, true, false, "on", "on", "on"},    // columns
      {8, 1, 2, 2, 2, false, true, false, "off", "on", "off"},
      {8, 1, 2, 1, 2, true, true, false, "off", "on", "off"},   // one cell
      {5, 0, 0, 0, 0, false, true, true, "off", "on", "off"},
      {5, 0, 0, 0, 0, false, true, false, "off", "off", "off"},
  };
  for (const Case& c : cases) {
    TMenuSituation s;
    s.ActiveTag = c.tag;
    s.GridSelLeft = c.left, s.GridSelTop = c.top, s.GridSelRight = c.right, s.GridSelBottom = c.bottom;
    s.GridLastCol = 3, s.GridLastRow = 10;
    s.GridHasFocus = c.focus;
    s.ClipboardHasText = c.clipboardText;
    s.FormattedSelection = c.formattedSelection;
    const TItemStates m = IdleStates(s);
    SCOPED_TRACE("tag " + std::to_string(c.tag) + " cols " + std::to_string(c.left) + ".." +
                 std::to_string(c.right) + " rows " + std::to_string(c.top) + ".." + std::to_string(c.bottom));
    EXPECT_EQ(StateOf(m, "Cutbutton1"), c.cut);
    EXPECT_EQ(StateOf(m, "CopyButton1"), c.copy);
    EXPECT_EQ(StateOf(m, "PasteButton1"), c.paste);
  }
}

// Edit over the formatted equations: Copy gives a picture, the second copy
// item MathType equations, both only with something selected.
TEST(MenuOpenStates, EditMenuOfTheFormattedEquationsOffersMathType) {
  for (const bool selected : {false, true}) {
    TMenuSituation s;
    s.ActiveTag = 5;
    s.FormattedSelection = selected;
    const TItemStates m = MenuOpenStates(TMenuKind::Edit, s);
    const char* state = selected ? "on" : "off";
    EXPECT_EQ(StateOf(m, "Copy1"), state);
    EXPECT_EQ(CaptionOf(m, "Copy1"), "&Copy as KOV picture");
    EXPECT_EQ(StateOf(m, "CopyWHeaders"), state);
    EXPECT_EQ(CaptionOf(m, "CopyWHeaders"), "Copy as MathType");
    EXPECT_EQ(CaptionOf(m, "SelectAll1"), MessageText(522));
  }
}

// Edit over a parametric or lookup table: Delete names whole rows or whole
// columns of the selection and is off otherwise; Undo only with an undo copy.
TEST(MenuOpenStates, EditMenuOfATableDeletesRowsOrColumns) {
  struct Case {
    int tag;
    int left, top, right, bottom;
    const char *state, *caption;
  };
  // Three columns and ten rows: column 0 and row 0 are the headers.
  const Case cases[] = {
      {4, 0, 3, 3, 5, "on", "&Delete Rows"},
      {4, 1, 3, 3, 3, "on", "&Delete Row"},
      {6, 2, 0, 3, 10, "on", "&Delete Columns"},
      {6, 2, 1, 2, 10, "on", "&Delete Column"},
      {4, 1, 3, 2, 5, "off", "&Delete"},   // part of the rows
      {4, 2, 2, 2, 2, "off", "&Delete"},   // one cell
      {4, 1, 0, 3, 10, "on", "&Delete Columns"},  // everything, headers included
  };
  for (const Case& c : cases) {
    TMenuSituation s;
    s.ActiveTag = c.tag;
    s.GridSelLeft = c.left, s.GridSelTop = c.top, s.GridSelRight = c.right, s.GridSelBottom = c.bottom;
    s.GridLastCol = 3, s.GridLastRow = 10;
    const TItemStates m = MenuOpenStates(TMenuKind::Edit, s);
    SCOPED_TRACE("cols " + std::to_string(c.left) + ".." + std::to_string(c.right) + " rows " +
                 std::to_string(c.top) + ".." + std::to_string(c.bottom));
    EXPECT_EQ(StateOf(m, "Clear1"), c.state);
    EXPECT_EQ(CaptionOf(m, "Clear1"), c.caption);
    EXPECT_EQ(StateOf(m, "Undo1"), "off");
    // Cut and Copy take any selection; the tool button is the item.
    const char* cut = "on";
    EXPECT_EQ(StateOf(m, "Cut1"), cut);
    EXPECT_EQ(StateOf(m, "Copy1"), cut);
    EXPECT_EQ(StateOf(m, "Cutbutton1"), cut);
  }
  TMenuSituation s;
  s.ActiveTag = 6;
  s.TableCanUndo = true;
  EXPECT_EQ(StateOf(MenuOpenStates(TMenuKind::Edit, s), "Undo1"), "on");
}

// The Undo item carries Ctrl+Z: over a diagram or a plot the idle pass keeps
// it in step with the window's undo copies, whatever the Edit menu showed
// when it last opened; elsewhere it is left to the menu.
TEST(IdleStates, UndoFollowsTheDiagramAndThePlotAtOnce) {
  struct Case {
    int tag;
    bool diagramUndo, plotUndo;
    const char* undo;
  };
  const Case cases[] = {
      {7, true, false, "on"}, {7, false, true, "off"}, {9, false, true, "on"},
      {9, true, false, "off"}, {1, true, true, "-"},   {4, true, true, "-"},
  };
  for (const Case& c : cases) {
    TMenuSituation s;
    s.ActiveTag = c.tag;
    s.DiagramCanUndo = c.diagramUndo;
    s.PlotCanUndo = c.plotUndo;
    SCOPED_TRACE("tag " + std::to_string(c.tag));
    EXPECT_EQ(StateOf(IdleStates(s), "Undo1"), c.undo);
  }
}

TEST(IdleStates, SaveButtonIsWrittenOnlyWhenItChanges) {
  struct Case {
    bool saved, enabledNow, distributable;
    const char* expected;
  };
  const Case cases[] = {
      {true, true, false, "off"},  {true, false, false, "-"}, {false, false, false, "on"},
      {false, true, false, "-"},   {false, false, true, "off"},
  };
  for (const Case& c : cases) {
    TMenuSituation s;
    s.ActiveTag = 1;
    s.DocumentSaved = c.saved;
    s.SaveButtonEnabled = c.enabledNow;
    s.DistributableMode = c.distributable;
    EXPECT_EQ(StateOf(IdleStates(s), "SaveButton1"), c.expected)
        << "saved " << c.saved << " enabled " << c.enabledNow << " distributable "
        << c.distributable;
  }
}

TEST(IdleStates, WindowItemsFollowTheSolutionAndTheResiduals) {
  struct Case {
    bool solution, iteration, residuals;
    const char *solutionItem, *residualsItem;
  };
  const Case cases[] = {
      {false, false, false, "off", "off"},
      {true, false, false, "on", "on"},
      {false, true, false, "on", "on"},
      // A failed compile that left residual information offers Residuals only.
      {false, false, true, "off", "on"},
  };
  for (const Case& c : cases) {
    TMenuSituation s;
    s.ActiveTag = 1;
    s.SolutionAvailable = c.solution;
    s.IterationValuesAvailable = c.iteration;
    s.ResidualsAvailable = c.residuals;
    const TItemStates m = IdleStates(s);
    EXPECT_EQ(StateOf(m, "Solution1"), c.solutionItem);
    EXPECT_EQ(StateOf(m, "SolnWindowButton1"), c.solutionItem);
    EXPECT_EQ(StateOf(m, "Residuals1"), c.residualsItem);
    EXPECT_EQ(StateOf(m, "ResButton"), c.residualsItem);
  }
}

TEST(IdleStates, TableAndPlotButtonsAndConstants) {
  TMenuSituation s;
  s.ActiveTag = 1;
  TItemStates m = IdleStates(s);
  EXPECT_EQ(StateOf(m, "SolveTableButton1"), "off");
  EXPECT_EQ(StateOf(m, "NewPlotButton1"), "off");
  EXPECT_EQ(StateOf(m, "PropertyPlotButton1"), "on");
  EXPECT_EQ(StateOf(m, "UpdateGuessesButton1"), "off");
  EXPECT_EQ(StateOf(m, "PlotWindowButton"), "-");  // no plot list yet
  EXPECT_EQ(StateOf(m, "Constants1"), "-");

  s.ParametricWindow = true;
  s.PlotTabs = 1;
  s.PlotCount = 1;
  s.VariableCount = 3;
  s.SolutionAvailable = true;
  s.ConstantCount = 5;
  m = IdleStates(s);
  EXPECT_EQ(StateOf(m, "SolveTableButton1"), "on");
  EXPECT_EQ(StateOf(m, "NewPlotButton1"), "on");
  EXPECT_EQ(StateOf(m, "OverlayPlotButton1"), "on");
  EXPECT_EQ(StateOf(m, "UpdateGuessesButton1"), "on");
  EXPECT_EQ(StateOf(m, "PlotWindowButton"), "on");
  EXPECT_EQ(StateOf(m, "Constants1"), "on");

  // A modal dialog blocks Update Guesses; complex algebra the constants.
  s.DialogActive = true;
  s.ComplexAlgebra = true;
  m = IdleStates(s);
  EXPECT_EQ(StateOf(m, "UpdateGuessesButton1"), "off");
  EXPECT_EQ(StateOf(m, "Constants1"), "off");
  // Without a constants file: off until the list holds constants again.
  s.ComplexAlgebra = false;
  s.ConstantsFileFound = false;
  s.ConstantCount = 0;
  EXPECT_EQ(StateOf(IdleStates(s), "Constants1"), "off");
  s.ConstantCount = 2;
  EXPECT_EQ(StateOf(IdleStates(s), "Constants1"), "on");

  EXPECT_EQ(UnitSystemGlyph(s), 9);
  s.EnglishUnits = true;
  EXPECT_EQ(UnitSystemGlyph(s), 10);
}

// ---- Menus as they open ---------------------------------------------------

TEST(MenuOpenStates, RefusalWhileCalculating) {
  struct Case {
    TMenuKind menu;
    bool calculating, animating, refused;
  };
  const Case cases[] = {
      {TMenuKind::Edit, true, false, true},      {TMenuKind::Edit, false, true, true},
      {TMenuKind::Calculate, true, false, true}, {TMenuKind::Plots, false, true, true},
      // Options looks at the calculation only; Windows and File never refuse.
      {TMenuKind::Options, false, true, false},  {TMenuKind::Options, true, false, true},
      {TMenuKind::Windows, true, true, false},   {TMenuKind::File, true, true, false},
  };
  for (const Case& c : cases) {
    TMenuSituation s;
    s.Calculating = c.calculating;
    s.AnimationRunning = c.animating;
    EXPECT_EQ(MenuRefused(c.menu, s), c.refused) << static_cast<int>(c.menu);
    if (c.refused) {
      EXPECT_TRUE(MenuOpenStates(c.menu, s).empty());
    }
  }
}

TEST(MenuOpenStates, EditMenuByWindow) {
  TMenuSituation s;
  TItemStates m = MenuOpenStates(TMenuKind::Edit, s);
  for (const char* n : {"Undo1", "Cut1", "Copy1", "Paste1", "Clear1", "SelectAll1"})
    EXPECT_EQ(StateOf(m, n), "off") << n;

  s.ActiveTag = 1;
  s.EditorSelLength = 2;
  s.ClipboardHasText = true;
  s.EditorCanUndo = true;
  m = MenuOpenStates(TMenuKind::Edit, s);
  EXPECT_EQ(StateOf(m, "Undo1"), "on");
  EXPECT_EQ(StateOf(m, "Redo1"), "off");
  EXPECT_EQ(StateOf(m, "Cut1"), "on");
  EXPECT_EQ(StateOf(m, "Paste1"), "on");
  EXPECT_EQ(StateOf(m, "InsertModifyArray1"), "on");
  EXPECT_EQ(CaptionOf(m, "Cut1"), MessageText(518));
  EXPECT_EQ(CaptionOf(m, "Copy1"), "&Copy");

  s.DistributableMode = true;
  m = MenuOpenStates(TMenuKind::Edit, s);
  EXPECT_EQ(StateOf(m, "Copy1"), "off");
  EXPECT_EQ(StateOf(m, "Paste1"), "off");
  EXPECT_EQ(StateOf(m, "InsertModifyArray1"), "off");

  s = TMenuSituation();
  s.ActiveTag = 2;
  m = MenuOpenStates(TMenuKind::Edit, s);
  EXPECT_EQ(CaptionOf(m, "Copy1"), "Copy Solution");
  EXPECT_EQ(StateOf(m, "Copy1"), "on");
  EXPECT_EQ(StateOf(m, "Cut1"), "off");
  EXPECT_EQ(StateOf(m, "Paste1"), "off");
}

// A menu item's key reaches the item without its menu: so the Edit menu
// gives every item a state in every window (none keeps what an opening over
// another window left), and its tool buttons are its items.
TEST(MenuOpenStates, EveryEditItemHasAStateInEveryWindow) {
  for (const int tag : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99}) {
    for (const bool distributable : {false, true}) {
      TMenuSituation s;
      s.ActiveTag = tag;
      s.DistributableMode = distributable;
      const TItemStates m = MenuOpenStates(TMenuKind::Edit, s);
      for (const char* n : {"Undo1", "Redo1", "Cut1", "Copy1", "CopyWHeaders", "Paste1", "Clear1", "SelectAll1",
                            "InsertModifyArray1", "Cutbutton1", "CopyButton1", "PasteButton1"})
        EXPECT_NE(StateOf(m, n), "-") << "tag " << tag << " " << n;
      if (!(tag == 7 && distributable)) {
        EXPECT_EQ(StateOf(m, "Cutbutton1"), StateOf(m, "Cut1")) << tag;
        EXPECT_EQ(StateOf(m, "CopyButton1"), StateOf(m, "Copy1")) << tag;
      }
      EXPECT_EQ(StateOf(m, "PasteButton1"), StateOf(m, "Paste1")) << tag;
      // Insert/Modify Array is the equations' own.
      if (tag != 1) EXPECT_EQ(StateOf(m, "InsertModifyArray1"), "off") << tag;
    }
  }
  // One selected cell of a table is copied and cut like any selection; the
  // Arrays and Integral tables copy it (they are not edited).
  for (const int tag : {4, 6, 8, 10}) {
    TMenuSituation s;
    s.ActiveTag = tag;
    s.GridSelLeft = s.GridSelRight = 2;
    s.GridSelTop = s.GridSelBottom = 3;
    s.GridLastCol = 3;
    s.GridLastRow = 10;
    s.GridHasFocus = true;
    const TItemStates m = MenuOpenStates(TMenuKind::Edit, s);
    const bool edited = tag == 4 || tag == 6;
    EXPECT_EQ(StateOf(m, "Copy1"), "on") << tag;
    EXPECT_EQ(StateOf(m, "Cut1"), edited ? "on" : "off") << tag;
    EXPECT_EQ(StateOf(m, "CopyWHeaders"), "on") << tag;
    EXPECT_EQ(StateOf(m, "CopyButton1"), "on") << tag;
  }
}

// The diagram searches its items while it is edited; in run mode Find and
// Next are not offered.
TEST(MenuOpenStates, TheDiagramSearchesOnlyWhileEdited) {
  struct Case {
    bool edited;
    int index, found;  // the search position and the number of items found
    const char *find, *next;
  } cases[] = {
      {false, 1, 2, "off", "off"},  // run mode
      {true, 0, 0, "on", "off"},    // no search yet
      {true, 0, 3, "on", "off"},    // a new search not stepped through
      {true, 1, 2, "on", "on"},
      {true, 2, 2, "on", "on"},
      {true, 3, 2, "on", "off"},    // position beyond the items found
  };
  for (const Case& c : cases) {
    TMenuSituation s;
    s.ActiveTag = 7;
    s.DiagramToolBarShown = c.edited;
    s.DiagramFoundIndex = c.index;
    s.DiagramFoundCount = c.found;
    const TItemStates m = MenuOpenStates(TMenuKind::Search, s);
    SCOPED_TRACE(std::to_string(c.edited) + " " + std::to_string(c.index) + "/" + std::to_string(c.found));
    EXPECT_EQ(StateOf(m, "Find1"), c.find);
    EXPECT_EQ(StateOf(m, "Next1"), c.next);
    EXPECT_EQ(StateOf(m, "Replace1"), "off");
  }
}

// The formatted equations: Copy while an item is selected; Select All always.
TEST(MenuOpenStates, EditMenuOfTheFormattedEquations) {
  TMenuSituation s;
  s.ActiveTag = 5;
  TItemStates m = MenuOpenStates(TMenuKind::Edit, s);
  EXPECT_EQ(StateOf(m, "Copy1"), "off");
  EXPECT_EQ(StateOf(m, "SelectAll1"), "on");
  EXPECT_EQ(StateOf(m, "Cut1"), "off");
  EXPECT_EQ(StateOf(m, "Paste1"), "off");
  s.FormattedSelection = true;
  m = MenuOpenStates(TMenuKind::Edit, s);
  EXPECT_EQ(StateOf(m, "Copy1"), "on");
}

// The plot window: Undo by its undo step, Cut and the captions by what is
// selected, Paste by the plot's own formats or a picture on the clipboard.
TEST(MenuOpenStates, EditMenuOfThePlotWindow) {
  TMenuSituation s;
  s.ActiveTag = 9;
  TItemStates m = MenuOpenStates(TMenuKind::Edit, s);
  EXPECT_EQ(StateOf(m, "Undo1"), "off");
  EXPECT_EQ(StateOf(m, "Cut1"), "off");
  EXPECT_EQ(StateOf(m, "Copy1"), "on");
  EXPECT_EQ(CaptionOf(m, "Copy1"), "&Copy Plot");
  EXPECT_EQ(StateOf(m, "Paste1"), "off");
  EXPECT_EQ(StateOf(m, "Clear1"), "off");
  EXPECT_EQ(StateOf(m, "SelectAll1"), "on");
  struct TCase {
    int Texts, Objects;
    const char *Copy, *Cut;
  };
  const TCase cases[] = {{1, 0, "&Copy Text", "Cu&t Text"},
                         {2, 0, "&Copy Texts", "Cu&t Texts"},
                         {0, 1, "&Copy Object", "Cut Object"},
                         {0, 3, "&Copy Objects", "Cut Objects"},
                         {2, 1, "&Copy", "Cut"}};
  for (const TCase& c : cases) {
    s.PlotTextsSelected = c.Texts;
    s.PlotObjectsSelected = c.Objects;
    m = MenuOpenStates(TMenuKind::Edit, s);
    EXPECT_EQ(CaptionOf(m, "Copy1"), c.Copy);
    EXPECT_EQ(CaptionOf(m, "Cut1"), c.Cut);
    EXPECT_EQ(StateOf(m, "Cut1"), "on") << c.Copy;
  }
  s.PlotCanUndo = true;
  s.ClipboardHasPlotObjects = true;
  m = MenuOpenStates(TMenuKind::Edit, s);
  EXPECT_EQ(StateOf(m, "Undo1"), "on");
  EXPECT_EQ(StateOf(m, "Paste1"), "on");
  EXPECT_EQ(CaptionOf(m, "Paste1"), "&Paste Object");
  s.ClipboardHasPlotTexts = true;
  EXPECT_EQ(CaptionOf(MenuOpenStates(TMenuKind::Edit, s), "Paste1"), "&Paste Text");
  s.DistributableMode = true;
  EXPECT_EQ(StateOf(MenuOpenStates(TMenuKind::Edit, s), "Paste1"), "off");
}

// The diagram: Cut, Copy and Delete by its selected items, Undo by its undo
// copies, Paste by the clipboard and the edit tool bar; Options > Show
// Diagram Tool Bar names what it will do.
TEST(MenuOpenStates, EditAndOptionsMenusOfTheDiagram) {
  struct Case {
    const char* why;
    int selected;
    bool hasItems, undo, toolBar, distributable, clipItems, clipPicture, clipText, inPlace;
    // Undo, Cut, Copy, Paste, Delete, Select All; the Copy caption
    const char* undoState;
    const char* cut;
    const char* copy;
    const char* paste;
    const char* del;
    const char* selectAll;
    std::string copyCaption;
  } cases[] = {
      {"empty diagram in run mode: nothing to copy", 0, false, false, false, false, false, false, false, false,
       "off", "off", "off", "off", "off", "off", MessageText(520)},
      {"nothing selected: Copy takes the whole diagram", 0, true, true, true, false, false, false, false, false,
       "on", "off", "on", "off", "off", "on", MessageText(520)},
      {"selected items are copied, cut and deleted", 2, true, false, true, false, false, false, false, false,
       "off", "on", "on", "off", "on", "on", "Copy Items"},
      {"own items on the clipboard paste in edit mode", 0, true, false, true, false, true, false, false, false,
       "off", "off", "on", "on", "off", "on", MessageText(520)},
      {"a picture pastes in edit mode", 0, true, false, true, false, false, true, false, false,
       "off", "off", "on", "on", "off", "on", MessageText(520)},
      {"text pastes while the tool bar is shown", 0, true, false, true, false, false, false, true, false,
       "off", "off", "on", "on", "off", "on", MessageText(520)},
      {"run mode: no Paste nor Select All", 1, true, false, false, false, true, true, true, false,
       "off", "on", "on", "off", "on", "off", "Copy Items"},
      {"run mode: text into the open input editor", 0, true, false, false, false, false, false, true, true,
       "off", "off", "on", "on", "off", "off", MessageText(520)},
      {"distributable: Copy and Cut stay, Delete and Paste go", 1, true, false, true, true, true, false, true,
       false, "off", "on", "on", "off", "off", "on", "Copy Items"},
      {"one object with an edit line holding a selection: Copy Text", -1, true, false, true, false, false, false,
       false, false, "off", "on", "on", "off", "on", "on", "Copy Text"},
      {"one object with an edit line, nothing selected in it", -2, true, false, true, false, false, false, false,
       false, "off", "off", "off", "off", "on", "on", "Copy"},
  };
  for (const Case& c : cases) {
    TMenuSituation s;
    s.ActiveTag = 7;
    // -1 and -2: the one selected item is an object with its own edit line,
    // with and without a selection in that line.
    s.DiagramItemsSelected = c.selected < 0 ? 1 : c.selected;
    s.DiagramEditLineObject = c.selected < 0;
    s.DiagramEditLineSelection = c.selected == -1;
    s.DiagramHasItems = c.hasItems;
    s.DiagramCanUndo = c.undo;
    s.DiagramToolBarShown = c.toolBar;
    s.DistributableMode = c.distributable;
    s.ClipboardHasDiagramItems = c.clipItems;
    s.ClipboardHasPicture = c.clipPicture;
    s.ClipboardHasText = c.clipText;
    s.ClipboardHasAnyData = c.clipItems || c.clipPicture || c.clipText;
    s.DiagramInPlaceEditorActive = c.inPlace;
    const TItemStates m = MenuOpenStates(TMenuKind::Edit, s);
    EXPECT_EQ(StateOf(m, "Undo1"), c.undoState) << c.why;
    EXPECT_EQ(StateOf(m, "Cut1"), c.cut) << c.why;
    EXPECT_EQ(StateOf(m, "Copy1"), c.copy) << c.why;
    EXPECT_EQ(StateOf(m, "Paste1"), c.paste) << c.why;
    EXPECT_EQ(StateOf(m, "Clear1"), c.del) << c.why;
    EXPECT_EQ(StateOf(m, "SelectAll1"), c.selectAll) << c.why;
    EXPECT_EQ(CaptionOf(m, "Copy1"), c.copyCaption) << c.why;
    EXPECT_EQ(CaptionOf(m, "Paste1"), "Paste") << c.why;
    if (c.selected != 0) {
      EXPECT_EQ(CaptionOf(m, "Cut1"), "Cut") << c.why;
    }
  }

  struct TCase {
    int Tag;
    bool Shown;
    int Caption;
    const char* State;
  };
  for (const TCase& c : {TCase{7, false, 534, "on"}, TCase{7, true, 535, "on"}, TCase{1, true, 534, "off"}}) {
    TMenuSituation o;
    o.ActiveTag = c.Tag;
    o.DiagramToolBarShown = c.Shown;
    const TItemStates om = MenuOpenStates(TMenuKind::Options, o);
    EXPECT_EQ(CaptionOf(om, "ShowDiagramToolBar"), MessageText(c.Caption)) << c.Tag << c.Shown;
    EXPECT_EQ(StateOf(om, "ShowDiagramToolBar"), c.State) << c.Tag << c.Shown;
  }
}

TEST(MenuOpenStates, SearchCalculateTablesPlotsWindowsFileHelp) {
  TMenuSituation s;
  s.ActiveTag = 3;
  TItemStates m = MenuOpenStates(TMenuKind::Search, s);
  EXPECT_EQ(StateOf(m, "Find1"), "on");
  EXPECT_EQ(StateOf(m, "Replace1"), "off");

  s = TMenuSituation();
  s.DistributableMode = true;
  m = MenuOpenStates(TMenuKind::Calculate, s);
  EXPECT_EQ(StateOf(m, "CheckUnits"), "off");
  EXPECT_EQ(StateOf(m, "ResetGuesses1"), "off");
  s.VariableCount = 1;
  s.DistributableMode = false;
  m = MenuOpenStates(TMenuKind::Calculate, s);
  EXPECT_EQ(StateOf(m, "CheckUnits"), "on");
  EXPECT_EQ(StateOf(m, "ResetGuesses1"), "on");
  EXPECT_EQ(StateOf(m, "UpdateGuesses1"), "off");

  s = TMenuSituation();
  s.LookupWindow = true;
  m = MenuOpenStates(TMenuKind::Tables, s);
  EXPECT_EQ(StateOf(m, "DeleteLookupTable1"), "on");
  EXPECT_EQ(StateOf(m, "AlterValues1"), "off");
  EXPECT_EQ(StateOf(m, "SaveTable"), "on");

  m = MenuOpenStates(TMenuKind::Plots, s);
  EXPECT_EQ(StateOf(m, "NewPlotWindow1"), "on");
  EXPECT_EQ(StateOf(m, "ModifyPlot1"), "off");
  EXPECT_EQ(CaptionOf(m, "ShowToolBar1"), MessageText(601));
  // Over the plot window the item says what it will do to the tool bar.
  for (const bool shown : {false, true}) {
    TMenuSituation p;
    p.ActiveTag = 9;
    p.PlotTabs = 1;
    p.PlotToolBarShown = shown;
    EXPECT_EQ(CaptionOf(MenuOpenStates(TMenuKind::Plots, p), "ShowToolBar1"), MessageText(shown ? 602 : 601));
    p.ActiveTag = 1;  // another window active
    EXPECT_EQ(CaptionOf(MenuOpenStates(TMenuKind::Plots, p), "ShowToolBar1"), MessageText(601));
  }

  // Curve Fit needs a plot, and not a 3-D surface on show in the plot window.
  s.PlotTabs = 1;
  EXPECT_EQ(StateOf(MenuOpenStates(TMenuKind::Plots, s), "CurveFit1"), "on");
  s.Plot3DOnShow = true;
  EXPECT_EQ(StateOf(MenuOpenStates(TMenuKind::Plots, s), "CurveFit1"), "on");  // another window active
  s.ActiveTag = 9;
  EXPECT_EQ(StateOf(MenuOpenStates(TMenuKind::Plots, s), "CurveFit1"), "off");

  // Overlay Plot over an X-Y-Z plot offers "Overlay X-Y plot" and "Overlay
  // contour"; over any other plot it runs its command again.
  EXPECT_EQ(MenuOpenStates(TMenuKind::Plots, s)["OverlayPlot1"].SubItems, false);
  s.PlotXYZOnShow = true;
  EXPECT_EQ(MenuOpenStates(TMenuKind::Plots, s)["OverlayPlot1"].SubItems, true);
  s.PlotTabs = 0;
  EXPECT_EQ(MenuOpenStates(TMenuKind::Plots, s)["OverlayPlot1"].SubItems, std::nullopt);
  s.PlotTabs = 1;

  s = TMenuSituation();
  s.DebugWindow = true;
  s.DebugCaption = "Debug: Main";
  m = MenuOpenStates(TMenuKind::Windows, s);
  EXPECT_EQ(StateOf(m, "DebugWindow1"), "on");
  EXPECT_EQ(CaptionOf(m, "DebugWindow1"), "Debug: Main");
  EXPECT_EQ(StateOf(m, "Warnings1"), "off");
  s.DebugWindow = false;
  EXPECT_EQ(CaptionOf(MenuOpenStates(TMenuKind::Windows, s), "DebugWindow1"), "Debug Window");

  // Outside recording and distributable programs, Make Distributable
  // Program is offered again (also after a macro window was closed).
  s = TMenuSituation();
  m = MenuOpenStates(TMenuKind::File, s);
  EXPECT_EQ(StateOf(m, "StandAlone1"), "on");
  EXPECT_EQ(StateOf(m, "LoadTextbook1"), "on");
  // Save carries a check mark exactly while the document is saved.
  EXPECT_EQ(m["Save1"].Checked, std::optional<bool>(true));
  s.DocumentSaved = false;
  EXPECT_EQ(MenuOpenStates(TMenuKind::File, s)["Save1"].Checked, std::optional<bool>(false));
  s.DocumentSaved = true;
  s.MacroRecording = true;
  m = MenuOpenStates(TMenuKind::File, s);
  EXPECT_EQ(CaptionOf(m, "MakeMacro1"), "Close Macro");
  EXPECT_EQ(StateOf(m, "StandAlone1"), "off");
  EXPECT_EQ(StateOf(m, "LoadTextbook1"), "off");
  s.MacroRecording = false;
  s.DistributableMode = true;
  m = MenuOpenStates(TMenuKind::File, s);
  EXPECT_EQ(StateOf(m, "Save1"), "off");
  EXPECT_EQ(StateOf(m, "Open1"), "off");

  s = TMenuSituation();
  s.ProgramDirWritable = true;
  m = MenuOpenStates(TMenuKind::Help, s);
  EXPECT_EQ(StateOf(m, "KOVInstantUpdate1"), "on");
  EXPECT_EQ(StateOf(m, "NewFeatures1"), "off");
}

// ---- Command line ---------------------------------------------------------

TEST(CommandLine, SwitchesDocumentsAndMacros) {
  struct Case {
    std::vector<std::string> args;
    bool distributable;
    std::string document;
    bool splash, hide, batch, noNumbering;
    int autoRun;
  };
  const Case cases[] = {
      {{}, false, "", true, false, false, false, 0},
      {{"/nosplash"}, false, "", false, false, false, false, 0},
      {{" /HIDE "}, false, "", true, true, false, false, 0},
      // A path with a blank that the shell split is joined again ...
      {{"/home/me/My", "Files/a.kov"}, false, "/home/me/My Files/a.kov", true, false, false,
       false, 0},
      // ... but with a switch the last plain argument names the document.
      {{"/home/me/My", "Files/a.kov", "/NOSPLASH"}, false, "Files/a.kov", false, false, false,
       false, 0},
      // "/SOLVE" means something only in a distributable program.
      {{"/SOLVE"}, false, "/SOLVE", true, false, false, false, 0},
      {{"/SOLVE"}, true, "", true, false, false, false, 1},
      {{"/solvetable"}, true, "", true, false, false, false, 2},
      // /MULT anywhere in an argument, in any case.
      {{"x/multy", "/NOSPLASH"}, false, "x/multy", false, false, false, true, 0},
      {{"/MULT", "b.kov"}, false, "b.kov", true, false, false, true, 0},
      // A program number of two characters is no document; of four it is.
      {{"/12", "/HIDE"}, false, "", true, true, false, false, 0},
      {{"/123", "/HIDE"}, false, "/123", true, true, false, false, 0},
  };
  for (const Case& c : cases) {
    const TStartOptions o = ParseCommandLine(c.args, c.distributable);
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    EXPECT_EQ(o.StartDocumentName, c.document);
    EXPECT_EQ(o.ShowSplash, c.splash);
    EXPECT_EQ(o.HideMode, c.hide);
    EXPECT_EQ(o.BatchMode, c.batch);
    EXPECT_EQ(o.NoNumbering, c.noNumbering);
    EXPECT_EQ(o.AutoRunMode, c.autoRun);
  }
  // A long path is kept whole, also beside a switch.
  const std::string longPath = "/data/" + std::string(300, 'd') + "/pump.KOV";
  EXPECT_EQ(ParseCommandLine({longPath, "/NOSPLASH"}, false).StartDocumentName, longPath);
  const TStartOptions macro = ParseCommandLine({"Run/Me.emf", "/NOSPLASH"}, false);
  EXPECT_TRUE(macro.BatchMode);
  EXPECT_EQ(macro.StartMacroFile, "Run/Me.emf");  // the name keeps its case
}

TEST(CommandLine, PackagedProgramNumber) {
  struct Case {
    std::vector<std::string> args;
    int number;
  };
  const Case cases[] = {
      {{}, 1},          {{"/5"}, 5},          {{"/100"}, 100},     {{"/150"}, 1},
      {{"/1000"}, 100}, {{"/5x", "/7"}, 5},   {{"/3", "/7"}, 7},   {{"/0"}, 1},
      {{"a.kov"}, 1},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(SelectProgramNumber(c.args), c.number) << joined;
  }
}

// ---- Numbering of copies --------------------------------------------------

TEST(InstanceNumbering, CopiesNumberThemselvesThroughTheirLocks) {
  kovtest::TTempFolder dir("instances");
  auto first = std::make_unique<TInstanceLocks>(dir.Dir());
  EXPECT_FALSE(first->Acquire());  // the only copy
  auto second = std::make_unique<TInstanceLocks>(dir.Dir());
  ASSERT_TRUE(second->Acquire());
  EXPECT_EQ(second->Number(), 2);
  auto third = std::make_unique<TInstanceLocks>(dir.Dir());
  ASSERT_TRUE(third->Acquire());
  EXPECT_EQ(third->Number(), 3);
  // Copy 2 ends while copy 3 still holds the lower names: the next is 4.
  second.reset();
  TInstanceLocks fourth(dir.Dir());
  ASSERT_TRUE(fourth.Acquire());
  EXPECT_EQ(fourth.Number(), 4);
  // When all copies end, the next one is the only copy again.
  first.reset();
  third.reset();
  fourth.Release();
  TInstanceLocks again(dir.Dir());
  EXPECT_FALSE(again.Acquire());
}

TEST(InstanceNumbering, TheQuestionItsMarkerAndItsAnswer) {
  kovtest::TTempFolder dir("instance_question");
  TInstanceLocks running(dir.Dir());
  running.Acquire();
  std::string name;
  int asked = 0;
  // Declined: the copy must end.
  {
    TInstanceLocks locks(dir.Dir());
    EXPECT_FALSE(NumberInstance(locks, false, dir.Dir(), true, "",
                                [&](bool&) { ++asked; return false; }, name));
  }
  // Accepted with "do not show again": the marker file is written.
  {
    TInstanceLocks locks(dir.Dir());
    EXPECT_TRUE(NumberInstance(locks, false, dir.Dir(), true, "",
                               [&](bool& dont) { ++asked; dont = true; return true; }, name));
    EXPECT_EQ(name, "KOV(2)");
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "KOV.NWM"));
  // With the marker nobody is asked.
  {
    TInstanceLocks locks(dir.Dir());
    EXPECT_TRUE(NumberInstance(locks, false, dir.Dir(), true, "",
                               [&](bool&) { ++asked; return false; }, name));
    EXPECT_EQ(name, "KOV(2)");
  }
  EXPECT_EQ(asked, 2);
  // "/MULT": no numbering at all.
  TInstanceLocks locks(dir.Dir());
  EXPECT_TRUE(NumberInstance(locks, true, dir.Dir(), true, "", nullptr, name));
  EXPECT_EQ(name, "KOV");
}

// "Do not show this dialog next time" is this user's answer: it is kept in
// the user's settings folder, never in the data folder every user shares
// (which may be read-only, and then the answer would be lost), and a marker
// either folder holds spares the question.
TEST(InstanceNumbering, TheAnswerNotToAskAgainIsKeptInTheUsersFolder) {
  kovtest::TTempFolder dir("instance_marker");
  const std::string data = dir.Dir() + "data/";
  const std::string user = dir.Dir() + "config/kovrix";
  std::filesystem::create_directories(data);
  TInstanceLocks running(dir.Dir());
  running.Acquire();
  std::string name;
  int asked = 0;
  const auto dontAskAgain = [&](bool& dont) { ++asked; dont = true; return true; };
  struct TCase {
    const char* why;
    bool dataWritable;
  } cases[] = {{"a data folder that may be written", true}, {"a read-only data folder", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all(user);
    asked = 0;
    {
      TInstanceLocks locks(dir.Dir());
      EXPECT_TRUE(NumberInstance(locks, false, data, c.dataWritable, user, dontAskAgain, name));
    }
    EXPECT_TRUE(std::filesystem::exists(user + "/KOV.NWM"));
    EXPECT_FALSE(std::filesystem::exists(data + "KOV.NWM")) << "nothing of this user's in the data folder";
    {
      TInstanceLocks locks(dir.Dir());
      EXPECT_TRUE(NumberInstance(locks, false, data, c.dataWritable, user, dontAskAgain, name));
    }
    EXPECT_EQ(asked, 1) << "the kept answer spares the question";
  }
  // The installation's marker still spares every user the question.
  std::filesystem::remove_all(user);
  int io = 0;
  WriteFileReplacing(data + "KOV.NWM", std::string("N\n"), io);
  asked = 0;
  TInstanceLocks locks(dir.Dir());
  EXPECT_TRUE(NumberInstance(locks, false, data, false, user, dontAskAgain, name));
  EXPECT_EQ(asked, 0);
}

// Without $XDG_RUNTIME_DIR the locks and the control socket live in a folder
// under the temporary folder, which every local user shares: another user
// may have made that folder first, or planted a link in a lock's place.
TEST(InstanceNumbering, SharedTemporaryFolderIsNotTrusted) {
  namespace fs = std::filesystem;
  kovtest::TTempFolder tmp("instance_shared_tmp");
  const std::string parent = tmp.Path().string();
  // Made here: the user's alone.
  const std::string made = TInstanceLocks::PrivateFolder(parent, "mine");
  ASSERT_EQ(made, parent + "/mine");
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(TInstanceLocks::PrivateFolder(parent, "mine"), made) << "taken again on the next start";
  // Made by someone else first, open to all; or a link to elsewhere.
  fs::create_directory(tmp / "open");
  fs::permissions(tmp / "open", fs::perms::all);
  EXPECT_EQ(TInstanceLocks::PrivateFolder(parent, "open"), "");
  fs::create_directory_symlink(made, tmp / "link");
  EXPECT_EQ(TInstanceLocks::PrivateFolder(parent, "link"), "") << "a link is not the folder";
  std::ofstream(tmp / "file") << "x";
  EXPECT_EQ(TInstanceLocks::PrivateFolder(parent, "file"), "");

  // The folder the program takes: the open one is refused, not used.
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = oldRuntime ? oldRuntime : "";
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", parent.c_str(), 1);
  const fs::path fallback = TInstanceLocks::FallbackFolder();
  EXPECT_EQ(fallback.parent_path().string(), parent);
  fs::create_directory(fallback);
  fs::permissions(fallback, fs::perms::all);
  EXPECT_EQ(TInstanceLocks::DefaultFolder(), "");
  fs::permissions(fallback, fs::perms::owner_all);
  EXPECT_EQ(TInstanceLocks::DefaultFolder(), fallback.string());
  if (oldTmp) ::setenv("TMPDIR", savedTmp.c_str(), 1);
  else ::unsetenv("TMPDIR");
  if (oldRuntime) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);

  // A link in a lock's place is not followed: the file it points to is
  // neither made nor touched.
  fs::create_symlink(tmp / "victim", fs::path(made) / "KOVApp.lock");
  {
    TInstanceLocks locks(made);
    EXPECT_FALSE(locks.Acquire());
  }
  EXPECT_FALSE(fs::exists(tmp / "victim"));
  // No safe folder: nothing is locked anywhere (not in the current folder).
  TInstanceLocks none("");
  EXPECT_FALSE(none.Acquire());
  EXPECT_FALSE(fs::exists("KOVApp.lock"));
}

// $XDG_RUNTIME_DIR may name a folder that others can use (or another user's):
// the locks and the control socket go there only when it passes the check
// the fallback folder passes, and to the fallback folder otherwise.
TEST(InstanceNumbering, RuntimeFolderOpenToOthersIsNotTrusted) {
  namespace fs = std::filesystem;
  kovtest::TTempFolder tmp("instance_runtime");
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = oldRuntime ? oldRuntime : "";
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", tmp.Path().c_str(), 1);
  const std::string fallback = TInstanceLocks::FallbackFolder();
  struct TCase {
    const char* why;
    fs::perms mode;
    bool taken;
  } cases[] = {
      {"open to everybody", fs::perms::all, false},
      {"readable by the group and others", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read,
       false},
      {"the user's alone", fs::perms::owner_all, true},
  };
  for (const TCase& c : cases) {
    const fs::path run = tmp / "run";
    fs::create_directories(run);
    fs::permissions(run, c.mode);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    EXPECT_EQ(TInstanceLocks::DefaultFolder(), c.taken ? run.string() : fallback) << c.why;
  }
  // A link to the user's own folder is not the folder.
  fs::create_directory_symlink(tmp / "run", tmp / "runlink");
  ::setenv("XDG_RUNTIME_DIR", (tmp / "runlink").c_str(), 1);
  EXPECT_EQ(TInstanceLocks::DefaultFolder(), fallback);
  if (oldTmp) ::setenv("TMPDIR", savedTmp.c_str(), 1);
  else ::unsetenv("TMPDIR");
  if (oldRuntime) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
}

// ---- Documents ------------------------------------------------------------

TEST(RecentFiles, OpeningMovesToTheNewestPlaceAndTrims) {
  std::vector<std::string> list{"/a.kov", "/b.kov", "/c.kov"};
  NoteOpenedDocument(list, "/a.kov", 8);
  EXPECT_EQ(list, (std::vector<std::string>{"/b.kov", "/c.kov", "/a.kov"}));
  NoteOpenedDocument(list, "/d.kov", 3);
  EXPECT_EQ(list, (std::vector<std::string>{"/c.kov", "/a.kov", "/d.kov"}));
  NoteOpenedDocument(list, "/e.kov", 0);
  EXPECT_TRUE(list.empty());
}

TEST(RecentFiles, SavingUnderANewName) {
  std::vector<std::string> eight;
  for (int i = 0; i < 8; ++i) eight.push_back("/f" + std::to_string(i) + ".kov");
  EXPECT_TRUE(NoteSavedDocument(eight, "/new.kov"));
  EXPECT_EQ(eight.size(), 8u);  // one deleted, one added
  EXPECT_EQ(eight.front(), "/f1.kov");
  EXPECT_EQ(eight.back(), "/new.kov");
  std::vector<std::string> five(5, "");
  for (int i = 0; i < 5; ++i) five[i] = "/g" + std::to_string(i) + ".kov";
  EXPECT_TRUE(NoteSavedDocument(five, "/new.kov"));
  EXPECT_EQ(five.size(), 6u);
  EXPECT_FALSE(NoteSavedDocument(five, "/g2.kov"));  // already listed: unchanged
  EXPECT_EQ(five.size(), 6u);
  EXPECT_FALSE(NoteSavedDocument(five, "a.k"));      // too short to keep
}

// The list holds names as the file system has them (a macro's or an outside
// command's name was made one where it was read): one name is one entry, and
// two files whose names only look alike in another encoding are two.
TEST(RecentFiles, OneEntryPerFileAsTheFileSystemNamesIt) {
  const struct {
    const char* name;
    std::string listed, again;
    bool same;
  } cases[] = {
      {"the same UTF-8 name", "/tmp/d\xC3\xA9/d\xC3\xB6" "c.KOV", "/tmp/d\xC3\xA9/d\xC3\xB6" "c.KOV", true},
      {"the same Cyrillic name", "/h/\xD0\x91\xD0\xB0\xD0\xBA" "2.txt", "/h/\xD0\x91\xD0\xB0\xD0\xBA" "2.txt", true},
      // A file whose name is not UTF-8 (bytes of another system) is not the
      // file whose UTF-8 name has the same letters.
      {"a name that is not UTF-8 beside its UTF-8 look-alike", "/tmp/caf\xC3\xA9.kov", "/tmp/caf\xE9.kov", false},
      {"the other way round", "/tmp/caf\xE9.kov", "/tmp/caf\xC3\xA9.kov", false},
      // "\xC3\xA9" as a file's name is "\xC3\x83\xC2\xA9" in UTF-8: another file.
      {"Windows-1252 letters that read as UTF-8", "/tmp/\xC3\x83\xC2\xA9.kov", "/tmp/\xC3\xA9.kov", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> list{c.listed, "/b.kov"};
    NoteOpenedDocument(list, c.again, 8);
    EXPECT_EQ(list, c.same ? (std::vector<std::string>{"/b.kov", c.again})
                           : (std::vector<std::string>{c.listed, "/b.kov", c.again}));
    std::vector<std::string> saved{c.listed, "/b.kov"};
    EXPECT_EQ(NoteSavedDocument(saved, c.again), !c.same);
    EXPECT_EQ(saved.size(), c.same ? 2u : 3u);
  }
}

TEST(RecentFiles, CaptionsNumberTheNewestFirst) {
  const std::vector<std::string> captions = RecentFileCaptions({"/old.kov", "/mid.kov", "/new.kov"});
  EXPECT_EQ(captions, (std::vector<std::string>{"1. /new.kov", "2. /mid.kov", "3. /old.kov"}));
}

TEST(DocumentTexts, TitlesCaptionsQuestionsAndTheAutoSaveName) {
  EXPECT_EQ(DocumentTitleOf("/home/me/Pump.KOV"), "Pump");
  EXPECT_EQ(DocumentTitleOf("/home/me/pump.kov"), "pump");
  EXPECT_EQ(DocumentTitleOf("/home/me/pump.kov.txt"), "pump.kov.txt");
  EXPECT_EQ(DocumentTitleOf("/x/abcdefghijklmnopqrstuvwxyz0123456789.kov").size(), 30u);
  EXPECT_EQ(FrameCaptionText("/a/b.kov", false, false, "", ""), "KOV:  /a/b.kov");
  EXPECT_EQ(FrameCaptionText("/a/b.kov", true, false, "", ""),
            "KOV:  /a/b.kov -  (Complex Mode)");
  EXPECT_EQ(FrameCaptionText("", false, true, "kovrix", "Pump.KOV"),
            "KOV Distributable  kovrix:  Pump");
  EXPECT_EQ(SaveChangesQuestion(""), "Untitled file has changed. Save?");
  EXPECT_EQ(SaveChangesQuestion("/a/b.kov"), "File /a/b.kov has changed.  Save?");
  EXPECT_EQ(AutoSavePathOf("/a/b.kov"), "/a/~b.kov");
  EXPECT_EQ(AutoSavePathOf("b.kov"), "~b.kov");
}

// A document's name as the file system gives it (UTF-8): the caption, the
// recent files and the question at closing (window texts) show it as it is,
// also a name beyond Windows-1252; the title is the program's text.
TEST(DocumentTexts, NonAsciiNamesAreShownAsTheProgramsText) {
  const std::string name = "/h/Mes Donn\xC3\xA9" "es/W\xC3\xA4rmetank.KOV";
  EXPECT_EQ(FrameCaptionText(name, false, false, "", ""), "KOV:  " + name);
  EXPECT_EQ(RecentFileCaptions({name}), std::vector<std::string>{"1. " + name});
  const std::string cyrillic = "/h/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/\xD0\x91\xD0\xB0\xD0\xBA" "2.txt";
  EXPECT_EQ(FrameCaptionText(cyrillic, false, false, "", ""), "KOV:  " + cyrillic);
  EXPECT_EQ(RecentFileCaptions({cyrillic}), std::vector<std::string>{"1. " + cyrillic});
  EXPECT_EQ(DocumentTitleOf(name), "W\xE4rmetank");
  EXPECT_EQ(SaveChangesQuestion(name), "File " + name + " has changed.  Save?");
  EXPECT_EQ(SaveChangesQuestion(cyrillic), "File " + cyrillic + " has changed.  Save?");
  const std::string emoji = "/tmp/x/d\xC3\xA9\xF0\x9F\x98\x80 mo/a%%1.kov";
  EXPECT_EQ(SaveChangesQuestion(emoji), "File " + emoji + " has changed.  Save?") << "a \"%%\" is the name's own";
  EXPECT_EQ(OpenMacroLine(name).find("\xC3"), std::string::npos) << "a macro line is the program's text";
}

// The caption, the recent-file items and the question at closing name the
// file the Save item writes, by the file system's own name: nothing takes its
// bytes for the letters of another encoding (a name that is not UTF-8 was
// shown, and its recent item opened, as the UTF-8 name of another file).
TEST(DocumentTexts, NamesAreShownByTheirOwnBytes) {
  const struct {
    std::string name;
    bool utf8;
  } cases[] = {
      {"/h/\xC3\x83\xC2\xA9.csv", true},              // "\xC3\xA9.csv": Windows-1252 letters that read as UTF-8
      {"/h/Messung \xC3\x9C\xC2\xB0" "C.txt", true},  // "Messung \xDC\xB0" "C.txt"
      {"/h/Ma\xC3\x9F\xC2\xB2.txt", true},            // "Ma\xDF\xB2.txt"
      {"/h/\xF0\x9F\x93\x81/a.kov", true},            // a folder "\U0001F4C1"
      {"/h/W\xE4rme.kov", false},                      // a real file whose name is not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FrameCaptionText(c.name, false, false, "", ""), "KOV:  " + c.name);
    EXPECT_EQ(RecentFileCaptions({c.name}), std::vector<std::string>{"1. " + c.name});
    // (How a message shows a name that is not UTF-8 is FileMessageText's.)
    if (c.utf8) {
      EXPECT_EQ(SaveChangesQuestion(c.name), "File " + c.name + " has changed.  Save?");
    }
  }
  EXPECT_EQ(FrameCaptionText("", false, true, "k\xC3\xB6v", "W\xC3\xA4rme.KOV"),
            "KOV Distributable  k\xC3\xB6v:  W\xC3\xA4rme");
}

TEST(Splash, VersionAndUserLines) {
  EXPECT_EQ(SplashVersionLine("8.133", " (06/02/08)", false), "Professional V8.133-3D (06/02/08)");
  EXPECT_EQ(SplashVersionLine("8.133", " (06/02/08)", true),
            "Distributable Version 8.133-3D (06/02/08)");
  // The version text is cut to 18 characters with its "-3D".
  EXPECT_EQ(SplashVersionLine("12345678901234567890", "", false), "Professional V123456789012345678");
  EXPECT_EQ(SplashUserLine("ann"), "User: ann");
  EXPECT_EQ(SplashUserLine(""), "");
}

TEST(Splash, SystemLine) {
  struct Case {
    const char *kernel, *version, *extra, *line, *why;
  } cases[] = {
      {"linux", "6.1.0-18-amd64", "Debian GNU/Linux 12", "Linux 6.1 (Build 0: Debian GNU/Linux 12)",
       "three numbers: build and the distribution"},
      {"linux", "5.15.133", "", "Linux 5.15 (Build 133)", "no extra text"},
      {"darwin", "23.4", "macOS 14", "Darwin 23.4", "no build number: name and version only"},
      {"linux", "6", "", "Linux 6.0", "a lone major number"},
      {"linux", "unknown", "x", "Linux", "no numbers at all: the name alone"},
      {"linux", "", "", "Linux", "an empty version"},
  };
  for (const Case& c : cases) EXPECT_EQ(OSVersionLine(c.kernel, c.version, c.extra), c.line) << c.why;
  EXPECT_EQ(OSVersionText("Windows NT", 5, 1, 2600, "Service Pack 2"),
            "Windows NT 5.1 (Build 2600: Service Pack 2)");
}

TEST(Splash, PreferencesButtonOffered) {
  struct Case {
    bool distributable, writable, exists, offered;
    const char* why;
  } cases[] = {
      {false, true, false, true, "a new user: no preferences yet"},
      {false, true, true, false, "preferences present and writable: Continue alone"},
      {false, false, true, true, "a folder that cannot be written: offered again"},
      {false, false, false, true, "neither"},
      {true, true, false, false, "never in a distributable program"},
      {true, false, false, false, "never in a distributable program"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplashOffersPreferences(c.distributable, c.writable, c.exists), c.offered) << c.why;
}

TEST(DocumentTexts, StatusLineOfAnOutcome) {
  TSolveResult r;
  r.Iterations = 3;
  EXPECT_EQ(OutcomeStatusText(r), "Solved (3 iterations)");
  r.Iterations = 0;
  EXPECT_EQ(OutcomeStatusText(r), "Solved");
  r.Status = TSolveStatus::Failed;
  r.MessageNumber = 19;
  r.MessageText = "Too many iterations.";
  EXPECT_EQ(OutcomeStatusText(r), "Error 19: Too many iterations.");
  // An information stands in the status line as it reads, without an error number.
  r.MessageNumber = msgInformationInErrorText;
  r.MessageText = "The Loop limit of N cannot be determined now.";
  EXPECT_EQ(OutcomeStatusText(r), "The Loop limit of N cannot be determined now.");
}

TEST(WindowPlacement, WrittenAndReadBackAndRefusedWhenEmpty) {
  kovtest::TTempFolder dir("placement");
  const std::string path = (dir / "KOV.ini").string();
  ASSERT_TRUE(WriteWindowPlacement(path, 0, 77, 229, 1036, 484));
  std::ifstream in(path);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, "1");
  EXPECT_EQ(second, "0 77 229 1036 484");
  int state, left, top, width, height;
  ASSERT_TRUE(ReadWindowPlacement(path, state, left, top, width, height));
  EXPECT_EQ(left, 77);
  EXPECT_EQ(height, 484);
  std::ofstream(path) << "1\n0 10 10 0 300\n";
  EXPECT_FALSE(ReadWindowPlacement(path, state, left, top, width, height));
  EXPECT_FALSE(ReadWindowPlacement((dir / "none.ini").string(), state, left, top, width, height));
}

// A name selected inside a Function that is no variable of the main program
// is one of the Function's locals: its hint is the local's value. 3*3 = 9 by
// hand.
TEST(VariableHint, ALocalOfTheFunctionHoldingTheSelection) {
  StartBatchEngine(FindDataFolder(""));
  const std::string text = "FUNCTION sq(a)\n  bb = a*a\n  sq = bb + 1\nEND\ny = sq(3)\n";
  const TBatchResult r = SolveEquationsText(text, false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const int32_t inFunction = static_cast<int32_t>(text.find("bb = a*a"));
  EXPECT_EQ(VariableHintText("bb", inFunction), "bb=9");
  EXPECT_EQ(VariableHintText("bb", static_cast<int32_t>(text.find("y = sq"))), "") << "outside the Function";
  EXPECT_EQ(VariableHintText("y", inFunction).rfind("y=10", 0), 0u) << "a main-program name first";
}

// A name selected inside a Module or Subprogram is that unit's own variable,
// not the main program's of the same name; a Module called twice shows each
// call's value as the Solution window names them. By hand: a = 2*2 = 4 and
// 3*3 = 9 in the two calls of sq, c = 2*5 = 10 in tw, the main program's
// a = 7, y2 = 9 + 1 = 10, bb = 4*4 = 16 in the Function.
TEST(VariableHint, TheVariableOfTheUnitHoldingTheSelection) {
  StartBatchEngine(FindDataFolder(""));
  const std::string text =
      "MODULE sq(x : y)\n  a = x*x\n  y = a + 1\nEND\n"
      "SUBPROGRAM tw(u : v)\n  c = 2*u\n  v = c + 1\nEND\n"
      "FUNCTION f(q)\n  bb = q*q\n  f = bb\nEND\n"
      "CALL sq(2 : y1)\nCALL sq(3 : y2)\nCALL tw(5 : v1)\n"
      "a = 7\nw = f(4)\n";
  const TBatchResult r = SolveEquationsText(text, false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto at = [&](const char* s) { return static_cast<int32_t>(text.find(s)); };
  const struct {
    const char* name;
    int32_t position;
    const char* hint;  // the hint's start
  } cases[] = {
      {"a", at("a = 7"), "a=7"},             // main program
      {"y2", at("y2)"), "y2=10"},             // main program
      {"a", at("a = x*x"), "sq\\1: a=4\nsq\\2: a=9"},  // Module: each call
      {"x", at("x*x"), "sq\\1: x=2\nsq\\2: x=3"},      // a Module's input
      {"c", at("c = 2*u"), "c=10"},          // Subprogram
      {"bb", at("bb = q*q"), "bb=16"},       // Function local
      {"c", at("a = 7"), ""},                // a Subprogram's name outside it
      {"bb", at("CALL sq(2"), ""},           // a local outside its Function
      {"nothing", at("a = x*x"), ""},        // no variable anywhere
  };
  for (const auto& c : cases) {
    const std::string hint = VariableHintText(c.name, c.position);
    if (*c.hint == '\0')
      EXPECT_EQ(hint, "") << c.name << " at " << c.position;
    else
      EXPECT_EQ(hint.rfind(c.hint, 0), 0u) << c.name << " at " << c.position << ": " << hint;
  }
  // The Modules are deleted and the text solved again (no new document):
  // the main program's text starts at the top again.
  ASSERT_TRUE(PutEquationsText("z1 = 2\n", false, false));
  ASSERT_EQ(SolveLoadedWorkspace(false).ExitCode, 0);
  EXPECT_EQ(VariableHintText("z1", 0), "z1=2");
  kov::Run.BatchMode = false;
}

TEST(VariableHint, CandidateAndText) {
  EXPECT_EQ(HintCandidate("(T1)"), "T1");
  EXPECT_EQ(HintCandidate(" = x + "), "x");
  EXPECT_EQ(HintCandidate("+"), "+");  // one character stays
  EXPECT_EQ(HintCandidate("()"), ")");  // stripping stops at one character
  StartBatchEngine(FindDataFolder(""));
  // 2 [m] * 3 = 6 [m] by hand.
  const TBatchResult r = SolveEquationsText("L = 2 [m]\nD = L*3\n", false);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(VariableHintText("L"), "L=2 m");
  EXPECT_EQ(VariableHintText("D").rfind("D=6", 0), 0u);
  EXPECT_EQ(VariableHintText("nothing"), "");
  Workspace.SolutionAvailable = false;
  EXPECT_EQ(VariableHintText("L"), "m");
  kov::Run.BatchMode = false;
}
