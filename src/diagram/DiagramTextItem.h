// What the text item dialog does to a diagram's text items, without the
// dialog: the dialog's fields as loaded from an item, the checks of OK and
// the writing of the fields into the item, the variable list, new string
// variables, the object name that binds ".left", ".top", ".color" and
// ".hide" variables, the tab order of inputs, the markup code words, the
// several-items mode and the tidying when the dialog closes.
//
// Colours (TextColor, FillColor) are 0x00RRGGBB here, as the model's items
// hold them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diagram/DiagramModel.h"

namespace kov {

struct TProblemRec;

// The kinds the dialog offers: the three item kinds and a formatted-text
// object (which becomes a drawing object, not a text item).
enum : int { tdFormattedText = 3 };

// The list entry that asks for a new string variable.
constexpr int NewStringVariableEntry = -999;
constexpr const char* NewStringVariableText = "*** New String Variable ***";
// Longest object name.
constexpr int MaxObjectName = 20;

// The dialog's fields.
struct TTextItemFields {
  int Kind = dkText;           // dkText, dkInput, dkOutput or tdFormattedText
  std::string Text;            // a text item's text (with markup)
  int VarIndex = 0;            // the list entry chosen: 0 none, NewStringVariableEntry
  bool ShowName = true;        // "Include variable name"
  bool ShowUnits = true;       // "Include units" / "Use string list"
  bool FormatDisplay = false;  // "Format display": an owner-drawn drop-down
  int TabPosition = 0;         // an input's place in the tab order (1..); 0 none
  int FontCode = 0;
  std::string SizeText = "12";
  uint32_t TextColor = 0;
  uint32_t FillColor = 0xFFFFFF;
  bool Background = true;      // Opaque
  bool Framed = false;
  bool Hidden = false;
  bool Movable = true;
  bool Bold = false, Italic = false, Underline = false;
  bool Vertical = false;
  std::string LeftText, TopText;
  std::string ObjectName;
  bool operator==(const TTextItemFields&) const = default;
};

// The fields of Item (LoadItem). A LeftVar or TopVar that names no variable
// of Main is cleared in the item. A new item starts shown (Hidden clear); the
// object name is read back from the ".left" variable of an existing item.
TTextItemFields LoadTextItemFields(TDiagramTextRec& item, bool isNew, const TProblemRec* main);

// Why OK was refused (the dialog stays open).
enum class TTextItemRefusal {
  None,
  NoVariable,        // an input without a list choice: no message
  NewStringEntry,    // the new-string-variable entry still chosen: beep
  SelectVariable,    // "Please select a variable from the list." (warning, beep)
  VariableIndex,     // the entry names no variable of the main program: beep
  Size,              // the size box: not a whole number 6..99 (beep)
  Left, Top,         // a location box that holds no number (beep)
  ObjectName,        // not a valid variable name, or holds "." (beep)
};

// The strings dialog of a string input shown as a drop-down list without
// lines yet (EditStrings); it may fill the item's DropDownStrings.
using TEditStrings = std::function<void(TDiagramTextRec& item)>;

// OK for text item Index of Model (steps that need no control): writes the
// fields into the item, in the order OK does, so that a refusal leaves the
// fields written before it. A text item's code words are replaced; an input
// or output takes its variable, units and name flags, its drop-down and its
// value text; an input takes its place in the tab order (Index follows the
// item when it moves). The object name makes (or finds) its four variables
// in Main. Marks the document changed.
TTextItemRefusal ApplyTextItemFields(TDiagramModel& model, int& index, const TTextItemFields& f, TProblemRec* main,
                                     int savedTabPosition, const TEditStrings& editStrings = {});

// The size box: a whole number 6..99.
bool ReadFontSize(const std::string& text, int& size);
// A location box: a whole number (blanks trimmed).
bool ReadLocation(const std::string& text, int& value);

// The code words a text item's text may hold, each replaced once (its first
// occurrence, any case) by its markup: "_DOT", "|STAR", "_DDOT", "|PLUS",
// "|MINUS", "_BAR", "_HAT". Remeasure: "_BAR" or "_HAT" was replaced.
std::string ReplaceCodeWords(const std::string& text, bool* remeasure = nullptr);

// ---- The variable list
struct TVariableEntry {
  std::string Name;
  int Index = 0;
  bool operator==(const TVariableEntry&) const = default;
};
// The main program's variables in display-list order, without names that
// begin with "@", variables whose first use is -9 and, with HideArrays,
// array elements; then the variables of drop-down inputs not yet listed; for
// an input, the new-string-variable entry last. When HideArrays leaves
// nothing of the display list, the list is made without it and
// HideArraysCleared is set (the box is cleared and disabled).
std::vector<TVariableEntry> TextItemVariableList(const TDiagramModel& model, const TProblemRec* main, bool hideArrays,
                                                 bool input, bool* hideArraysCleared = nullptr);

// The name typed for a new string variable: cut to 30 characters, blanks on
// the left trimmed, "$" appended when missing (cut to 30 again). Empty when
// nothing was typed.
std::string NewStringVariableName(const std::string& answer);
// Makes string variable Name in Main: its index, or 0 when a variable of
// that name exists already (Existed set) or it cannot be made.
int MakeStringVariable(TProblemRec* main, const std::string& name, bool& existed);

// ---- Object names
// The object name of an item whose LeftVar names a ".left" variable.
std::string ObjectNameOfItem(const TDiagramTextRec& item, const TProblemRec* main);
// A name the dialog accepts: a valid variable name without ".".
bool ValidObjectName(const std::string& name);
// The four variables of Name (".left", ".top", ".color", ".hide"; the last
// with guess 0) made or found in Main and bound to Item; an empty Name
// unbinds the position and colour variables.
void BindObjectName(TDiagramTextRec& item, const std::string& name, TProblemRec* main);

// ---- Tab order: input items of one level, in list order.
// The place of item Index among the inputs of Level (1..Count; Count when it
// is none of them). Count: the number of inputs of the level.
int TabPosition(const TDiagramModel& model, int index, int level, int* count = nullptr);
// Moves item Index to the place of the input of Level that is Position-th;
// Index follows the item. A Position below 1 moves nothing.
void SetTabPosition(TDiagramModel& model, int& index, int level, int position);

// ---- Several items
// Changes every selected text item of Level where Edited differs from
// Loaded: font, size, text colour, background colour (when Background is on),
// style, background, frame. The items are measured again.
void ApplyToSelectedItems(TDiagramModel& model, int level, const TTextItemFields& edited,
                          const TTextItemFields& loaded);

// When the dialog closes: items of Level with a negative left or top move to
// 5 (a measured right or bottom moves with them); the selection is cleared.
void TidyTextItems(TDiagramModel& model, int level);

// Markup the dialog's buttons insert: a selection lowered or raised
// ("\d" or "\u" + selection + "\"), a Symbol-font character ("\s" + c +
// "\"), and the Symbol-font characters of the three pages of the symbol
// grid (24 each; page 3's last three cells are the dot, bar and caret
// accents, which insert "\.", "\_" and "\^"; its seventh the degree sign).
std::string ScriptMarkup(const std::string& selection, bool superscript);
std::string SymbolGridText(int page, int cell);
char SymbolGridCharacter(int page, int cell);

}  // namespace kov

namespace kov {
// The drop-down lines of the strings dialog's memo: empty lines skipped, a
// line longer than one character that starts and ends with "'" without
// those quotes.
std::vector<std::string> AllowableStrings(const std::vector<std::string>& memo);
}  // namespace kov
