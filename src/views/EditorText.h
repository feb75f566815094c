// What the equations editor computes about its text without a window: word
// boundaries for double-click and Ctrl+arrow, the bracket to mark after a
// bracket key, when an undo snapshot is due, the colour ranges of comments,
// strings, units and directives, and the tab stops from the preferences.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/EquationEditor.h"  // the colouring kinds

namespace kov {

// ---- Word breaks ------------------------------------------------------------
// True for the characters that end a word. The period, underscore, square
// brackets, "!", "$" and braces belong to words, so x[3], T_1 and 1.5E3 are
// each one word; under a decimal comma the comma too (1,5E3).
bool IsWordDelimiter(char c);

// Request codes of EditorWordBreak.
enum TWordBreakCode : int {
  wbLeft = 0, wbRight = 1, wbIsDelimiter = 2, wbClassify = 3,
  wbMoveWordLeft = 4, wbMoveWordRight = 5, wbLeftBreak = 6, wbRightBreak = 7,
};
// The answer of the editor's word-break rule for position p of text.
int EditorWordBreak(const std::string& text, int p, int code, bool ctrlHeld = false);
// The word a double-click at p selects: [first, end). Empty when p is on a
// delimiter.
void WordAt(const std::string& text, int p, int& first, int& end);

// ---- Mouse and selection -----------------------------------------------------
// A selection that is nothing but one line break ("\r\n", "\n" or "\r") is
// no selection: the editor collapses it.
bool SelectionIsLineBreak(const std::string& selected);
// The wheel turned with the left button or Shift held extends the selection
// after the scroll: from its start to the character under the mouse point
// moved up by the wheel delta (WheelTargetY). Returns false, leaving Length,
// without those keys or when the target lies before the selection's start.
bool WheelExtendsSelection(bool leftButton, bool shift, int selStart, int target, int& length);
// The y of the point whose character ends that selection.
inline int WheelTargetY(int mouseY, int wheelDelta) { return mouseY - wheelDelta; }

// ---- Bracket marking --------------------------------------------------------
// The 0-based index in line (at most its first 255 characters) of the
// bracket to show in bold: the innermost "(" left open, or a ")" that closes
// nothing. -1 when the brackets of the line balance.
int UnbalancedBracket(const std::string& line);

// ---- Undo snapshots ---------------------------------------------------------
// Key codes the editor treats as word boundaries.
constexpr int vkBack = 8, vkClear = 12, vkReturn = 13, vkSpace = 32, vkDelete = 46;
// Whether releasing key (selection start selStart) takes an undo snapshot,
// given the key and caret of the previous release: a boundary key that is not
// a repeat at the adjacent position, or a caret jump of 2 or more.
bool KeyUpTakesSnapshot(int key, int lastKey, int selStart, int lastCaret);

// ---- Colour ranges ----------------------------------------------------------
// Kinds beyond those of the compiler's ColorText (core/EquationEditor.h).
constexpr int ckString = 10;  // a quoted string constant
constexpr int ckUnits = 11;   // units in square brackets after a number

struct TColourRange {
  int First = 0;  // first character
  int Last = 0;   // last character (inclusive)
  int Kind = 0;   // ckComment, ckBangComment, ckDirective, ckString, ckUnits
  bool operator==(const TColourRange&) const = default;
};

// Scanner state carried from one line to the next: inside a brace comment
// (and its depth: braces nest) or inside a double-quote comment.
struct TColourState {
  int BraceDepth = 0;
  bool InQuoteComment = false;
  bool BangComment = false;  // the comment being continued began with "!"
  bool operator==(const TColourState&) const = default;
};

// The colour ranges of one line (positions relative to the line); State is
// the state at the line's start and becomes the state at its end.
std::vector<TColourRange> LineColourRanges(const std::string& line, TColourState& state);
// The ranges of a whole text (positions in the text).
std::vector<TColourRange> TextColourRanges(const std::string& text);

// ---- Find -------------------------------------------------------------------
// Position of the first match of What in Text at or after From, or -1. A
// whole-word match has word delimiters (or the text's ends) on both sides.
int FindInText(const std::string& text, const std::string& what, int from, bool wholeWord,
               bool matchCase);

// ---- Editor commands ----------------------------------------------------------
// The text the Units List command inserts at Caret: bare after "(" or the
// list separator (up to five blanks between), else in square brackets.
std::string UnitsInsertText(const std::string& text, int caret, const std::string& units,
                            char listSeparator = ',');
// The variable name in a selection: leading and trailing operators,
// brackets and blanks stripped (a single character stays), first 30 only.
std::string VariableNameInSelection(const std::string& selection);
// The macro line that records a Copy of [SelStart, SelEnd) in Text:
// "COPY Equations L<line> C<col>:L<line> C<col>" of the first and the last
// selected character, 1-based.
std::string CopyMacroLine(const std::string& text, int selStart, int selEnd);

// ---- Right-button menu ------------------------------------------------------
// Captions and enable states of the editor's right-button menu for the
// selected text (its trailing line breaks are not counted).
struct TEditorMenuState {
  bool HasSelection = false;
  std::string BraceCaption = "Comment { }";
  std::string QuoteCaption = "Comment \" \"";
  bool PasteEnabled = false;
};
TEditorMenuState EditorMenuState(const std::string& selection, bool clipboardHasText,
                                 bool distributable = false);

// ---- Tab stops --------------------------------------------------------------
// The fifteen tab positions (pixels at 96 per inch before scaling) from the
// five tab preferences in hundredths. Returns false, leaving Tabs at 20, 40,
// 60, 80, 100 (positions 6..15 untouched), when the first preference is 0 or
// less: the editor then keeps its tab stops.
bool EditorTabPositions(const std::array<int, 5>& prefs, std::array<int, 15>& tabs);

}  // namespace kov
