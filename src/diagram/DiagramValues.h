// The exchange between the diagram's text items and the variables of the main
// program: what an input or output item shows, the commit of a typed value
// with its limit checks, the synchronisation of the inputs with the
// variables, the run-mode place, colour and visibility that variables give
// an item, the tab order of the inputs and the rectangle a hot area acts on.
// No drawing here: the window measures and paints what these give.
#pragma once

#include <string>
#include <vector>

#include "core/DrawingCodes.h"
#include "core/Globals.h"
#include "diagram/DiagramModel.h"

namespace kov {

struct TVariableRec;

// The character that opens and closes a value of an earlier solution.
constexpr char StaleMarker = '\x01';

// Main-program variable Index (1-based), or nullptr outside the variables.
TVariableRec* DiagramVariable(int index);
// The run-mode value of a binding variable (".left", ".top", ".hide",
// ".color", a hot area's position): true when Index names a variable with a
// computed value.
bool DiagramVarValue(int index, Extended& value);

// ---- Run-mode look of a text item
// Drawn at all: always in edit mode; in run mode by the ".hide" variable
// (shown only at 0) when it has a value, else by Hidden.
bool TextItemVisible(const TDiagramTextRec& item, bool runMode);
// Its left and top: Bounds, or in run mode the rounded ".left" and ".top"
// values; a measured right and bottom keep the item's width and height.
TIntRect TextItemRect(const TDiagramTextRec& item, bool runMode);
// The text colour (RGB): TextColor, or in run mode the ".color" value.
uint32_t TextItemColor(const TDiagramTextRec& item, bool runMode);

// ---- What an item shows
// The text an input shows for its variable's value: a string variable's
// string, else the value in the variable's format without digit grouping.
std::string InputValueText(const TVariableRec& v, Extended value);
// A units text as the diagram shows it: a string variable named by it is
// resolved; with formatted names on, OHM becomes the Symbol omega and an
// exponent after a unit letter is raised ("\u" before it).
std::string DiagramDisplayUnits(const std::string& units, bool formattedNames);

struct TTextItemParts {
  bool Nothing = false;   // an input or output bound to no variable: nothing drawn
  std::string Name;       // "name = " (inputs and outputs with ShowName)
  std::string Value;      // the value text; a stale one between StaleMarker
  std::string Units;      // "  [units]" of an input, " [units]" of an output
  bool ValueBox = false;  // an input without a drop-down: its value is framed
  bool StringVar = false; // bound to a string variable (never formatted)
  std::string Text() const { return Name + Value + Units; }
};
// The parts of the display text of an item (text, input without a drop-down,
// output). The drop-down input shows Name ("name= " or one blank) and its list.
TTextItemParts ComposeTextItem(const TDiagramTextRec& item, bool formattedNames);

// ---- Typing into an input
enum class TInputOutcome { Stored, NotANumber, OutOfRange, NoVariable };
struct TInputCommit {
  TInputOutcome Outcome = TInputOutcome::Stored;
  int Message = 0;              // 437 or 438 for a refused value
  std::string Params[4];        // message parameters 1..3
};
// Reads Typed into input Item and its variable: a string variable takes the
// text as a string constant (guess and value); a number must parse and lie
// within the limits (-9999 is no limit). A refused value changes nothing but
// clears the solution-available flag when out of range. A stored value
// becomes the item's Text in the variable's format; the document is changed
// and the solution-available flag cleared.
TInputCommit CommitInputText(TDiagramTextRec& item, const std::string& typed);
// The selected line of a drop-down input becomes its Text and Value (a
// string constant, added when absent); the variable is not touched.
void CommitDropDownChoice(TDiagramTextRec& item);
// The variable of a drop-down input takes the string constant of its
// selected line (the change of the list's selection without switches).
void ApplyDropDownChoice(TDiagramTextRec& item);

// FormActivate: inputs of Level whose variable is gone are removed (their
// count is returned); the others' Text shows their Value in their
// variable's format.
int RefreshInputs(TDiagramModel& model, int level);
// UpdateInputs: every input and output takes its variable's guess (a string
// variable its value), the variable's value becomes that guess, inputs
// refresh their Text and a drop-down selects its variable's string. Clears
// the solution-available flag.
void UpdateInputs(TDiagramModel& model);

// ---- Tab order
// Whether an input counts in the tab walk of Level: on the level and not
// hidden (a ".hide" value above 0.99, else Hidden).
bool InputTakesTab(const TDiagramTextRec& item, int level);
// The index in model.Texts of the first counting input after Current (-1:
// from the start); -1 when none follows.
int NextTabInput(const TDiagramModel& model, int level, int current);

// ---- Hot areas
// The rectangle a hot area acts on: its stored left and top or their
// variables' rounded values, its stored size or the width and height
// variables' values.
TIntRect HotAreaRect(const TDiagramHotArea& area);
// The hot area of Level under (X, Y) that a click opens: an enabled one, or
// any one while Ctrl and Shift are held in run mode; -1 none.
int HotAreaAt(const TDiagramModel& model, int level, int x, int y, bool ctrlShift);

// The input item of Level whose value box holds (X, Y) in run mode, -1 none.
int InputItemAt(const TDiagramModel& model, int level, int x, int y);

}  // namespace kov

namespace kov {

// The window layer's answer when the workspace's diagram was emptied (File
// New) or read anew from a document: its windows forget what they built
// over the old items. Unset (batch runs): nothing happens.
using TDiagramReplacedHook = void (*)();
// Returns the hook it replaces.
TDiagramReplacedHook SetDiagramReplacedHook(TDiagramReplacedHook hook);
void DiagramReplaced();

}  // namespace kov

namespace kov {

// Removes hot area Index with the child window it opens (DeleteHotArea):
// first every hot area that lies on that window, then everything on the
// window (items of its level, its background), then the items, windows and
// hot areas of higher levels move one level down. A window that another hot
// area still opens stays with its items: only the record goes.
void DeleteHotArea(TDiagramModel& model, int index);

}  // namespace kov

namespace kov {

// The names of the switch entries ("name=?") after "//" of a drop-down
// line, entries separated by ";", blanks ignored.
std::vector<std::string> DropDownSwitchNames(const std::string& line);
// A drop-down input of Level changed from OldLine to NewLine: the items
// the old line named go back to outputs, those the new line names become
// inputs showing their variable's value (the first item of each name).
// True when either line has a "//" part (the diagram must then be brought
// into the variables by DoDiagramUpdate, DiagramChoices.h).
bool ApplyDropDownSwitches(TDiagramModel& model, int level, const std::string& oldLine, const std::string& newLine);

}  // namespace kov
