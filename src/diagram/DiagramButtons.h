// What the diagram's buttons do, worked out without a display: where a button
// stands and whether it shows and works in run mode, what a calculate button
// runs, what the status bar says about a button, where new calculate and
// print buttons go, and the checks of a link button's target (the macro
// arguments, whether the user is asked before a program or document starts).
//
// Buttons keep the kind codes documents store (dbCalculate ... dbMovie). A
// button's own value (TDiagramButton::Setting) is the calculate action, the
// plot number, the link action, the print choice or, for save and load
// buttons, the ".filename$" variable. NameVar is the ".hide" variable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagram/DiagramModel.h"
#include "tables/TableChooser.h"

namespace kov {

// Calculate actions (TDiagramButton::Setting of a calculate button).
enum : int16_t {
  caSolve = 0, caSolveTable = 1, caMinMax = 2, caMinMaxTable = 3, caUncertainty = 4, caUncertaintyTable = 5
};
// Link actions (Setting of a link button).
enum : int16_t {
  laNone = 0, laExternal = 1, laDocument = 2, laDistributable = 3, laChildWindow = 4, laMacro = 5, laLookup = 6
};
// The icon number that marks a transparent link button.
constexpr int16_t TransparentIcon = -3;

// Where an item stands and whether it is shown. Left and Top are diagram
// coordinates (the window subtracts its scroll position).
struct TItemPlace {
  bool Visible = true;
  int Left = 0, Top = 0;
};

// The value of main-program variable Index rounded, when it has one.
bool RoundedVariableValue(int index, int& value);

// A button in edit mode stands at its stored place and shows; in run mode a
// ".hide" variable with a value shows it exactly while |value| <= 0.001,
// else its Hidden flag decides, and the ".left" and ".top" variables place
// a visible button.
TItemPlace ButtonPlace(const TDiagramButton& b, bool editMode);

// Whether a button can be pressed: save-inputs buttons in run mode only while
// a solution is available and the diagram has an input, load-inputs buttons
// in run mode only when the diagram has an input; every other button always.
bool ButtonEnabled(const TDiagramButton& b, bool editMode, bool solutionAvailable, bool hasInput);

// What a calculate button runs.
struct TCalcPlan {
  // The frame's command, its dialog included (false: the tables are solved
  // one after another without a dialog, see Tables).
  bool FrameCommand = true;
  // The menu item of the frame's command ("Solve1", "SolveTable1" ...).
  const char* Item = "Solve1";
  // The progress window does not wait at the end.
  bool Quiet = false;
  // The table runs without a dialog: Min/Max Table, Uncertainty Table, and
  // whether the runs take the diagram's inputs.
  bool MinMax = false, Uncertainty = false, UseDiagramInput = false;
  // The 1-based tabs of the parametric table window solved without a dialog.
  std::vector<int> Tables;
};
// Action 0..5 with the button's "Skip confirmations" flag and table choice
// (0 every tab, n the n-th tab), over a parametric table window of TabCount
// tabs (0: there is no such window).
TCalcPlan CalcButtonPlan(int action, bool skipConfirmations, int tableChoice, int tabCount);

// The runs of one parametric table that a calculate button solves without a
// dialog. A first- or last-run variable that the table names (a variable of
// the main program) decides by its rounded value; a value outside the
// table's Rows runs asks Question (message 479, only with the warnings
// preference on) and takes run 1, or the last row, instead; an answer of No
// gives false and this table is not run. Without such a variable the
// table's own FirstRun and LastRun stand (LastRun below 1: the last row).
bool CalcButtonRunRange(int32_t firstRun, int32_t lastRun, int firstVar, int lastVar, int32_t rows,
                        const TRunQuestion& question, int32_t& first, int32_t& last);

// The status bar's description of a button (its third panel), without the name.
std::string ButtonDescription(const TDiagramButton& b);

// The name a bound item shows in its dialog: the name of its ".left"
// variable without ".LEFT" (any letter case); empty without one.
std::string BoundItemName(int leftVar);

// The variables a name binds: Name + ".left", ".top", ".hide" and, when
// asked, ".color" and ".filename$" of the main program, found or made (each
// name cut to 30 characters); the ".hide" variable's guess becomes 0.
struct TItemBinding {
  int Left = 0, Top = 0, Hide = 0, Color = 0, FileName = 0;
};
// False (nothing made, ErrorCode left as the check set it) when Name is no
// variable name or holds a ".". An empty name (blanks) gives true and no
// variables.
bool BindItemName(const std::string& name, bool color, bool fileName, TItemBinding& binding);

// A new calculate button of Width x Height on Level: at (25, 25), then
// 10 right and down of every other calculate button of that level in list
// order (the last decides), pulled up to end at ClientHeight when it would
// start below it.
TSmallRect NewCalcButtonBounds(const TDiagramModel& m, int level, int width, int height, int clientHeight);

// The place a window remembers for its next print button.
struct TPrintButtonPlace {
  int Left = -999, Top = -999;
  std::string Caption = "Print";
};
// Takes the place and caption of the last print button of Level into Place
// (caption cut to 30) and gives the top left of a new one: (10, 10) without
// a place; otherwise the place, limited to ClientWidth - 25 and
// ClientHeight - 15 (the limited values are remembered).
void NewPrintButtonPlace(const TDiagramModel& m, int level, int clientWidth, int clientHeight,
                         TPrintButtonPlace& place, int& left, int& top);

// Plot N (1-based) was deleted: the plot buttons showing it go, and those
// showing a later plot move down by one, so every remaining button still
// shows the plot it showed before. Returns the number of buttons removed.
int RemoveDiagramPlotItems(int n, TDiagramModel& m = Diagram());

// The plots were put into a new order; OldNumbers[i] is the number plot i + 1
// had before. Every plot button follows its plot: a button that showed plot
// OldNumbers[i] shows plot i + 1. Each button is renumbered at most once.
void RenumberDiagramPlotButtons(const std::vector<int32_t>& OldNumbers, TDiagramModel& m = Diagram());

// ---- Link buttons

// Takes the next argument off the front of Rest: blanks, and the list
// separator outside square brackets, end it. A "(" or ")" sets ErrorCode 16
// with the parenthesis as message parameter 1, gives an empty argument and
// leaves Rest as it was.
std::string NextMacroArgument(std::string& rest, char listSeparator);

// A macro link's text: the macro file (upper case, up to ".EMF") and its
// arguments; a name of the main program's variables passes its value in the
// variable's display format, anything else passes as written (upper case).
struct TMacroLink {
  std::string File;
  std::vector<std::string> Arguments;
  bool HasArguments = false;
  int Error = 0;  // 625 without ".EMF"; 16 for a parenthesis (arguments before it kept)
};
TMacroLink ReadMacroLink(const std::string& text);

// Programs and documents named by a link that the user did not type in this
// session (a document's link) are started only after a question; a target
// typed in the link dialog is remembered as the user's own.
void NoteLinkTargetTyped(const std::string& target);
bool LinkTargetNeedsQuestion(const std::string& target);
void ForgetTypedLinkTargets();

// The link action 6 file name: the picked file's name without folder and,
// for ".LKT", ".TXT" and ".CSV" files, without extension.
std::string LookupLinkTableName(const std::string& pickedFile);

}  // namespace kov
