// What the editing commands of the table windows share besides the members
// of TTableForm (TableModel.h): the reader of pasted text, the rule that
// makes compiled equations follow a changed column layout, and the Save Table
// dialog's choice of options by file type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

// Reads pasted text field by field. Lines end at LF (a CR before it belongs
// to no field). With a TAB anywhere in the text, fields are separated by TAB
// only; without one a blank separates them too, except inside single quotes
// and except for a field that goes into a string column.
class TPasteReader {
 public:
  explicit TPasteReader(std::string text);
  // The next field, trimmed; LineEnded tells whether its line ended after it.
  // False when the text has ended (no field read).
  bool Next(bool StringColumn, std::string& Field, bool& LineEnded);
  // Drops the rest of the current line.
  void SkipLine();
  // True when nothing but line ends and blanks is left.
  bool AtEnd() const;

 private:
  std::string text_;
  size_t pos_ = 0;
  bool tabs_ = false;
};

// A pasted field as a number: the whole field must read as a decimal number,
// its separators taken as in a typed number (NumberTextForReading).
bool PastedNumber(const std::string& Field, Extended& Value);

// The column layout of the tables of Kind changed (columns inserted,
// deleted or moved): equations that address those tables must be compiled
// again. The app installs the routine; without one nothing happens.
using TTableLayoutHook = void (*)(int32_t Kind);
// Returns the hook it replaces.
TTableLayoutHook SetTableLayoutHook(TTableLayoutHook Hook);
void MarkTableEquations(int32_t Kind);
inline void MarkLookupEquations() { MarkTableEquations(2); }

// A tabbed form of Kind made another table current (a tab chosen, a table
// made or deleted, a command or dialog that names a table): the window that
// shows the form follows, so that its tab, its grid and the table the
// commands act on stay one. The windows install the routine; without one
// nothing happens.
using TCurrentTableHook = void (*)(int32_t Kind);
// Returns the hook it replaces.
TCurrentTableHook SetCurrentTableHook(TCurrentTableHook Hook);
void CurrentTableChanged(int32_t Kind);

// The options of the Save Table dialog, adjusted to the file's extension:
// ".CSV" writes no header line and not the lookup text form; ".LKT" none of
// the three and no append; the lookup text form is never transposed.
struct TSaveTableOptions {
  bool IncludeHeaders = false;
  bool LookupTextFormat = false;
  bool Transpose = false;
  bool Append = false;
};
void AdjustSaveOptions(const std::string& FileName, TSaveTableOptions& Options);
// Writes table Kind's current table as the dialog does (WriteLookupFile);
// false when the file could not be written (message 105 shown).
bool SaveTableFile(const std::string& FileName, int32_t Kind, TSaveTableOptions Options);

}  // namespace kov

namespace kov {

// Where the Insert or Delete Runs (Rows) and Columns dialogs act.
enum TInsertPosition : int32_t { ipTop = 0, ipBottom = 1, ipAfter = 2 };

// The runs dialog's OK: for each table of Tables (1-based numbers, in tab
// order) of the window of Kind, Count rows are inserted or deleted at the
// top, the bottom or after row After (limited to the table). Deleting every
// row asks message 416: OK frees the whole window (every table of it) and
// no further table is processed, Cancel stops too. Returns false when it
// stopped there (or the window is gone).
bool InsertDeleteRuns(int32_t Kind, const std::vector<int32_t>& TableNumbers, bool Insert,
                      TInsertPosition Position, int32_t After, int32_t Count);

// How the runs dialog opens from the grid's row menu ("Insert Row(s)",
// "Delete Row(s)") over the selected rows First..Last of a table whose last
// data row is LastRow: that many rows; deleting from a first row below the
// top goes after the row above it, anything else (inserting always) at the
// top; a single first row is at the top and a block that reaches the last
// row at the bottom.
struct TRunsDialogPreset {
  bool Insert = true;
  TInsertPosition Position = ipTop;
  int32_t AfterRow = 1;
  int32_t Count = 1;
};
TRunsDialogPreset RowMenuRunsPreset(bool Insert, int32_t First, int32_t Last, int32_t LastRow);

// The columns dialog's OK on lookup table TableNo: 1 done (the dialog
// closes), 0 refused by the column limit (the table restored, the dialog
// stays). Deleting every column asks message 416 and deletes the table.
int32_t InsertDeleteLookupColumns(int32_t TableNo, bool Insert, TInsertPosition Position,
                                  int32_t After, int32_t Count);

}  // namespace kov

namespace kov {

// The Sort button of the arrays table: its columns in the order of their
// array names and indices (X[2] before X[10], all of X before Y); every
// array element keeps pointing at its column.
void SortArrayColumns();

// ---- Macro lines of table edits ----------------------------------------------------
// Kind: 1 parametric, 2 lookup, 3 arrays, 4 integral. A typed cell
// "Parametric['tab',row;col]=value" (the list separator between row and
// column; "Lookup[" for a lookup table), a paste "Paste Parametric 'tab' R1 C2",
// a copy "Copy ParametricTable 'tab' R1 C1 R5 C3" ("ArraysTable" without a
// name), a new lookup table "NewLookup 'tab'  Rows=r  Cols=c".
std::string TableCellMacroLine(int32_t kind, const std::string& tab, int32_t row, int32_t col,
                               const std::string& value);
std::string TablePasteMacroLine(int32_t kind, const std::string& tab, int32_t row, int32_t col);
std::string TableCopyMacroLine(int32_t kind, const std::string& tab, int32_t firstRow,
                               int32_t firstCol, int32_t lastRow, int32_t lastCol);
std::string NewLookupMacroLine(const std::string& tab, int32_t rows, int32_t cols);
// Hands Line to the macro window while it records.
void RecordTableMacroLine(const std::string& line);

}  // namespace kov
