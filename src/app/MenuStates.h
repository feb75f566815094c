// Which menu items and tool buttons of the main frame are available, and
// with which captions: at every idle moment (the tool buttons and a few
// items) and when a menu opens. The rules depend only on the situation
// passed in, so the frame gathers the situation, asks here and applies the
// answer; the rules are tested without a window.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace kov {

enum class TMenuKind { File, Edit, Search, Options, Calculate, Tables, Plots, Windows, Help };

// What the rules look at. Tags are those of the window table (1 equations,
// 2 solution, 3 residuals, 4 parametric, 5 formatted, 6 lookup, 7 diagram,
// 8 arrays, 9 plot, 10 integral, 11 debug, 12 report, 99 macro); 0 no
// active child window.
struct TMenuSituation {
  int ActiveTag = 0;
  bool Calculating = false;
  bool AnimationRunning = false;
  bool DistributableMode = false;
  bool DocumentSaved = true;
  bool SolutionAvailable = false;
  bool IterationValuesAvailable = false;
  bool ResidualsAvailable = false;
  bool DialogActive = false;
  bool ComplexAlgebra = false;
  bool SpeedbarHidden = false;
  bool MacroRecording = false;
  bool WarningsPending = false;
  bool EnglishUnits = false;
  // Variables of the current (main) program.
  int VariableCount = 0;
  // Entries of the constants list; -1 when there is no list.
  int ConstantCount = -1;
  // The last reading of the constants found its file (in a distributable
  // program the constants come from its own file and this is not asked).
  bool ConstantsFileFound = true;
  bool ClipboardHasText = false;
  bool ClipboardHasAnyData = false;
  // The equations editor (active pane).
  int EditorSelLength = 0;
  bool EditorCanUndo = false;
  bool EditorCanRedo = false;
  // A selection in the residuals window's display.
  bool ResidualsSelection = false;
  bool FormattedSelection = false;  // an item of the Formatted Equations window
  // The plot window: a step to undo, the selected text items and objects,
  // and what of the plot's own formats or a picture the clipboard holds.
  bool PlotCanUndo = false;
  int PlotTextsSelected = 0;
  int PlotObjectsSelected = 0;
  bool ClipboardHasPlotTexts = false;
  bool ClipboardHasPlotObjects = false;
  bool ClipboardHasPicture = false;
  // The active diagram window: undo copies taken, the selected text items
  // and objects and whether its edit tool bar is shown.
  bool DiagramCanUndo = false;
  int DiagramItemsSelected = 0;
  bool DiagramToolBarShown = false;
  // The diagram holds items at all (objects, text items, buttons, controls),
  // the clipboard holds the diagram's own items, and the in-place editor of
  // an input holds the focus.
  bool DiagramHasItems = false;
  bool ClipboardHasDiagramItems = false;
  bool DiagramInPlaceEditorActive = false;
  // The active table window: its grid's selection (column 0 and row 0 are
  // the header cells), the grid's last column and row, whether the grid
  // holds the keyboard focus, and whether the window holds an undo copy.
  int GridSelLeft = 0, GridSelTop = 0, GridSelRight = 0, GridSelBottom = 0;
  int GridLastCol = 0, GridLastRow = 0;
  bool GridHasFocus = false;
  bool TableCanUndo = false;
  // The active diagram window's selected text items and drawing objects.
  int DiagramTextsObjectsSelected = 0;
  // The one selected item is an object with an edit line of its own (a
  // formatted text), and that line has a selection.
  bool DiagramEditLineObject = false;
  bool DiagramEditLineSelection = false;
  // The diagram's search: the position of the item shown last (0 after a
  // new search) and the number of items found.
  int DiagramFoundIndex = 0;
  int DiagramFoundCount = 0;
  // The plot window's tool bar is shown.
  bool PlotToolBarShown = false;
  // Table windows by kind.
  bool ParametricWindow = false;
  bool LookupWindow = false;
  bool ArraysWindow = false;
  bool IntegralWindow = false;
  // Plot window tabs; PlotCount < 0 when there is no plot list.
  int PlotTabs = 0;
  int PlotCount = -1;
  // The plot on show is a 3-D surface (nothing to fit a curve to).
  bool Plot3DOnShow = false;
  // The current plot is an X-Y-Z plot of isometric lines or colour bands.
  bool PlotXYZOnShow = false;
  bool DebugWindow = false;
  std::string DebugCaption;
  bool MacroWindow = false;
  // The Save button's state now (the idle pass writes it only on change).
  bool SaveButtonEnabled = false;
  // The files the Help menu checks.
  bool NewFeaturesFile = false;
  bool LibraryHelpFiles = false;
  bool ProgramDirWritable = false;
};

// The new state of one item; an absent field is left as it is.
struct TItemState {
  std::optional<bool> Enabled;
  std::optional<std::string> Caption;
  // The item's check mark.
  std::optional<bool> Checked;
  // The item opens its sub-items instead of running its command.
  std::optional<bool> SubItems;
  bool operator==(const TItemState&) const = default;
};
using TItemStates = std::map<std::string, TItemState>;

// The idle pass: tool buttons, Save, Constants, the window items. Empty
// when no child window is active or the tool bar is hidden by preference.
// UnitSystemGlyph is 10 (English) or 9 (SI) whenever the pass runs.
TItemStates IdleStates(const TMenuSituation& s);
int UnitSystemGlyph(const TMenuSituation& s);

// The items of Menu as it opens. Empty when the menu refuses to open its
// rules because a calculation runs (the caller then sets error 58).
TItemStates MenuOpenStates(TMenuKind menu, const TMenuSituation& s);
// True when opening Menu in situation S is refused (calculation running).
bool MenuRefused(TMenuKind menu, const TMenuSituation& s);

}  // namespace kov
