// The Variable Information dialog's table: one row per variable of the
// block shown (the main program, a Module or a Subprogram), its cells'
// texts and edit rules, links of a guess or limit to another variable,
// the display-format menus, the key-variable mark, and the commit that
// carries out renamings in the equations text (or the restore of the state
// at opening). The variable records are edited in place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Records.h"
#include "core/WorkspaceState.h"  // TCurrentProblemScope

namespace kov {

enum TVarInfoColumn : int {
  vcName = 0, vcGuess = 1, vcLower = 2, vcUpper = 3, vcFormat = 4, vcDigits = 5, vcHighlight = 6,
  vcUnits = 7, vcKey = 8, vcComment = 9,
};

struct TLocalVarRec;

struct TVarInfoBlock {
  TProblemRec* Problem = nullptr;    // nullptr for a Function or Procedure
  int Routine = 0;                   // the Function's or Procedure's number
  std::string Caption;               // "MAIN program", "Module X", "Subprogram Y", "Function F"
  std::vector<int> Numbers;          // the display list at opening
  std::vector<TVariableRec> Saved;   // whole copies, in the same order
  // A Function's or Procedure's locals at opening: their units, display
  // formats and styles and units flags are what the dialog changes.
  std::vector<TLocalVarRec> SavedLocals;
};

// True when Name may name a variable: a letter first, no operator
// characters, braces or double quotes, and after a "[" only digits, "]" and
// the list separator, ending in "]".
bool IsLegalVariableName(const std::string& name);

// Replaces, in Text[first, last), every whole-name occurrence of OldName (any
// letter case) that is outside comments by NewName. With ArrayBase the names
// are array bases followed by "[" (and a digit may follow an old base).
// Returns the count of replacements; Last moves with them.
int ReplaceNameInText(std::string& text, int first, int& last, const std::string& oldName,
                      const std::string& newName, bool arrayBase);

// Replaces OldName (any letter case) by NewName in the diagram's statements
// wherever it stands as a whole token: the lines of every drop-down input
// list after their "//", the statements of every check box (checked and
// unchecked) and of every radio-group button. Returns the count replaced.
int RenameInDiagram(const std::string& oldName, const std::string& newName);

// A "VARINFO" macro line for variable v of block p that differs from its
// copy Saved; empty when nothing recorded changed.
std::string VarInfoMacroLine(const TProblemRec* p, const TVariableRec& v, const TVariableRec& saved);

class TVarInfoModel {
 public:
  // Takes the copies of every block's variables and selects the block: in
  // units mode the current problem, else the block whose text in the
  // equations window holds the caret. FromEditor (opened from the equations
  // window) makes the variable selected there, or the name at the caret,
  // the current and top row when the block has more than 12 variables.
  void Open(bool unitsMode, bool fromEditor = false);
  const std::vector<TVarInfoBlock>& Blocks() const { return blocks_; }
  int SelectedBlock() const { return selected_; }
  void SelectBlock(int index);
  TProblemRec* Shown() const;
  bool IsMain() const;
  // The number of the Function or Procedure shown; 0 for a problem block.
  int ShownRoutine() const;
  // Row's display format and highlight (0 hidden .. 4 boxed); false for no row.
  bool RowFormat(int row, TDisplayFormat& format, int& highlight) const;
  // Row's units were set automatically (drawn purple).
  bool RowAutoUnits(int row) const;

  bool ShowArrays = true;
  bool ShowStrings = false;
  bool ShowValues = false;
  bool UnitsMode = false;
  bool GuessesUpdated = false;
  // When not empty, only these variables of the shown block get rows (the
  // variables of one equation, for setting their units).
  std::vector<int> OnlyVariables;
  // Units mode on the variables of equation e of the current problem; false
  // (message 467 shown) when one of them belongs to a Module or Subprogram.
  bool OpenForEquation(const TEquationRec* e);
  // The rows of the shown block. Its problem (the main program for a
  // Function or Procedure) is current from then on, until Commit or Restore
  // or the end of the model make the one current at opening current again.
  void BuildRows();
  // Makes the shown block's problem current, as BuildRows does.
  void MakeShownCurrent() { MakeCurrent(Shown()); }
  // The "Show array variables" box: the rows again, and, when the elements
  // are shown again, what the array's row was given spread to them.
  void ShowArrayElements(bool on);
  int RowCount() const { return static_cast<int>(rows_.size()); }
  int RowVariable(int row) const;
  int RowOfVariable(int n) const;
  bool HasStrings() const { return hasStrings_; }
  bool HasArrays() const { return hasArrays_; }
  int ColumnCount() const { return IsMain() ? 10 : 8; }

  std::string CellText(int row, int col) const;
  bool CellBold(int row, int col) const;       // a value set by x = constant; bold highlight
  bool CellGrey(int row, int col) const;
  bool CellSelectable(int row, int col) const;
  std::string EditText(int row, int col) const;
  void SetEditText(int row, int col, const std::string& text);
  // A number or a variable name for a guess or limit (column 1 to 3). An
  // unknown name marks the cell as the pending link; false then.
  bool SetValueOrLink(int row, int col, const std::string& text);
  int PendingRow = -1, PendingCol = -1;
  // The cell to make current when the rows are shown, and the row to show
  // at the top.
  int CurrentRow = 0, CurrentCol = vcGuess, TopRow = 0;

  // The cells' edit texts of a range, a line per row (CR LF between rows)
  // and a TAB between cells, for the clipboard.
  std::string CopyText(int top, int left, int bottom, int right) const;
  // Clipboard text put into the cells as if typed: lines go to the rows
  // from Top down and TAB-separated fields to the columns from Left on,
  // skipping cells that cannot be selected; a single text with no TAB or
  // line break goes into every cell of the range. Returns the cells set.
  int PasteText(int top, int left, int bottom, int right, const std::string& text);

  // The display menus and the key column.
  void SetFormatKind(int row, int kind);
  void SetDigits(int row, int digits);
  void SetHighlight(int row, int highlight);
  void CopyToRowsBelow(int row, int col);
  void ToggleKey(int row);
  // Copies the cell of column Col (1 to 3: value and link; 7: units) from
  // row Source to every row up to Target.
  void FillCells(int col, int source, int target);

  // Current values into the guesses of the shown block.
  void UpdateGuesses();

  // Commits the edits and carries out renamings (asking as it goes). False
  // when refused (a pending link, an illegal or taken name): the dialog stays.
  // CtrlHeld: Ctrl was down at OK, so an array's first element keeps its
  // units to itself.
  bool Commit(bool ctrlHeld = false);
  // Every block back to the state at opening.
  void Restore();
  // The "VARINFO" lines of the changed variables.
  std::vector<std::string> MacroLines() const;
  // The printed table as text lines (the heading first).
  std::vector<std::string> PrintLines() const;
  // Row's printed line is drawn in italics: a main-program variable set by
  // an equation of the form x = constant.
  bool PrintLineItalic(int row) const;
  // The print job's title: the document's file name, or "(Untitled)".
  static std::string PrintTitle(const std::string& documentFile);

 private:
  struct TRow {
    int Variable = 0;
    bool Folded = false;   // an array shown as one row
  };
  TVariableRec* RowVar(int row) const;
  TLocalVarRec* RowLocal(int row) const;
  void BuildLocalRows();
  void FixLocalArrays();
  std::string LinkName(int link) const;
  std::vector<int> ArrayElements(const std::string& baseUpper) const;
  bool Folded(int row) const;
  void FixArrayUnits(TVarInfoBlock& b, bool carryUnits = true);
  bool RenameOne(TVarInfoBlock& b, size_t i, bool& yesToAll);
  static std::string NameAtCaret();
  void MakeCurrent(TProblemRec* p);

  std::vector<TVarInfoBlock> blocks_;
  int selected_ = 0;
  TProblemRec* startProblem_ = nullptr;
  std::unique_ptr<TCurrentProblemScope> shownCurrent_;
  std::vector<TRow> rows_;
  bool hasStrings_ = false, hasArrays_ = false;
  bool renamed_ = false;
  // What a renaming changes outside the variables, as it was at opening: a
  // Cancel after an Apply gives back the old names and with them the texts
  // that use them.
  bool textRenamed_ = false;
  std::string openText_;
  std::vector<std::string> openStatements_;
};

}  // namespace kov
