// The table model: how the program holds its tables in memory and the one
// pair of operations (GetMyCell, SetmyCell) through which everything else
// reads and writes a cell. There are four kinds of table, each held by one
// TTableForm: the parametric table (one row per run of Solve Table), lookup
// tables (free data read by the lookup functions), the arrays table (the
// array variables after a solution) and the integral table (values recorded
// while an integration steps). The parametric and lookup forms hold several
// tables, one per tab (TTableRec); the form keeps the working copy of the
// current table's state and copies it back on every switch.
//
// TTableForm is the model of a table window: it never draws. The window that
// shows it (ui) reads and changes it.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"  // Extended, BlankValue
#include "core/Records.h"  // TDisplayFormat

namespace kov {

// Table kinds; they index the four-entry arrays of TTableState.
constexpr int tkParametric = 1;
constexpr int tkLookup = 2;
constexpr int tkArrays = 3;
constexpr int tkIntegral = 4;

// A cell counts as holding a value when it is at most this.
constexpr Extended CellValueLimit = 4.995E3998L;
// A written value above this blanks the cell.
constexpr Extended CellBlankingLimit = 9.98001E3998L;
// A column without uncertainties.
constexpr int32_t NoUncertainties = -32760;

// One block of the values of one column for one Solve Table run (the
// integral table keeps one per run).
struct TRunData {
  std::string Text;              // the size of the block, as text
  std::vector<Extended> Values;  // a copy of the column's values
};

// One column. A column of a form holds Rows + 2 cells: 1..Rows the rows,
// Rows + 1 the sum cell, and one more cell after it; index 0 is unused.
struct TTableColumn {
  int32_t ColNo = 0;
  int32_t VarIndex = 0;
  int32_t Width = 0;
  std::vector<Extended> Values;     // [0..Cells]
  std::vector<uint8_t> InputFlags;  // [0..Cells]
  TDisplayFormat Format;
  std::unique_ptr<TTableColumn> Next;
  std::vector<Extended> SavedValues;  // Alter Values: copies for Cancel
  std::vector<uint8_t> SavedFlags;
  bool HasSaved = false;
  int32_t OldColNo = 0;
  int32_t ValuesSize = 0;  // bytes: 10 per cell
  int32_t FlagsSize = 0;   // bytes: 1 per cell
  int32_t BackColor = 0;
  uint8_t IsString = 0;
  int32_t TextWidth = 25;
  uint8_t AlterMode = 0;
  std::vector<TRunData> RunData;
  int32_t ArrayVar = 0;
  uint8_t PatternOn = 0;
  int32_t PatternKind = 0;
  int32_t PatternRows = 10;
  Extended PatternFirst = 0.0L;
  Extended PatternSecond = 1.0L;
  Extended SumUncert = BlankValue;
  int32_t UncertPos = NoUncertainties;
  std::vector<Extended> Uncerts;  // empty when none
  std::string Header;             // name, optionally CR and "[units]"
  std::string Formula;

  TTableColumn() = default;
  TTableColumn(TTableColumn&&) = default;
  TTableColumn& operator=(TTableColumn&&) = default;
  // The columns after it go one by one: a wide table must not recurse
  // through its chain.
  ~TTableColumn() {
    while (Next) Next = std::move(Next->Next);
  }

  // The number of cells the column holds (Rows + 2 for a form's column).
  int32_t CellCount() const { return static_cast<int32_t>(Values.size()) - 1; }
};

// The per-row display attributes of one grid row.
struct TTableRowInfo {
  uint8_t Border = 0;
  uint8_t Spare = 0;
  int16_t Color = -1;
};

struct TGridRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// One table of the parametric or lookup form (one per tab).
struct TTableRec {
  int32_t TableNo = 0;
  int32_t Rows = 0, Cols = 0;
  int32_t GridRows = 0, GridCols = 0;
  int32_t SumRows = 0;
  int32_t LeftCol = 1, TopRow = 1;
  int32_t Height = 0, Width = 0;
  std::unique_ptr<TTableColumn> Columns;
  int32_t Reserved1 = 0;
  std::string Name;
  std::string Description;
  int32_t RowInfoCount = 0;
  std::vector<TTableRowInfo> RowInfo;
  TGridRect Selection;
  int32_t EditCol = -1, EditRow = -1;
  uint8_t PrintSelected = 0;
  uint8_t Reserved2 = 0;
  uint8_t LookupOption = 1;
  uint8_t PrintDescription = 0;
  uint8_t ShowUncert = 0;
  uint8_t Reserved3[4] = {0, 0, 0, 0};
  int32_t FirstRun = 1, LastRun = 0;
  double FileDate = 0.0;
  int32_t TabColor = 0;
  int16_t FirstRunVariable = 0, LastRunVariable = 0;
  int32_t Reserved4[4] = {0, 0, 0, 0};
  std::string FileName;
};

// The model of one table window (one per kind).
//
// Ownership of the column chains: the arrays and integral forms own their
// chain in Columns. In the parametric and lookup forms every table's chain is
// owned by its TTableRec in Tables.TableLists[Kind]; the form's Columns then
// points at the current table's chain without owning it (the form lets go of
// it when it loads another table or is destroyed). So a chain is always
// reachable through its record, current or not. Replace a tabbed form's
// chain only through MultipleTableSetup or TabControl1Change.
class TTableForm {
 public:
  explicit TTableForm(int32_t kind);
  ~TTableForm();
  TTableForm(const TTableForm&) = delete;
  TTableForm& operator=(const TTableForm&) = delete;

  int32_t Kind = 0;
  int32_t Tag = 0;  // the window-table slot of the kind

  // ---- Working state of the current table
  std::unique_ptr<TTableColumn> Columns;
  int32_t SumRows = 0;
  std::string TableName;
  int32_t RunTabsFirstRun = 0;
  int32_t RowInfoCount = 0;
  std::vector<TTableRowInfo> RowInfo;
  int32_t TableNo = 0;  // number of the current table in Tables.TableLists[Kind]
  int32_t GridRows = 0, GridCols = 0;
  int32_t LeftCol = 1, TopRow = 1;
  int32_t Height = 0, Width = 0;
  // The width the grid gives a column whose Width is 0 (not sized yet); the
  // window sets it from its font. A stored table keeps the width shown.
  int32_t DefaultColWidth = 90;
  int32_t ShownColumnWidth(const TTableColumn& c) const { return c.Width > 0 ? c.Width : DefaultColWidth; }
  TGridRect Selection;
  int32_t FirstRun = 1, LastRun = 0;
  // The run range the corner cell of the parametric window shows: the
  // selected rows while Shift is held, FirstRun..LastRun otherwise.
  int32_t ShownFirstRun = 1, ShownLastRun = 0;
  int16_t FirstRunVariable = 0, LastRunVariable = 0;
  uint8_t ShowUncert = 0;
  int32_t SolvingRow = 0;
  int32_t TabIndex = 0;  // 0-based tab of the current table
  std::string Caption;   // the window caption of the kind
  std::string Hint;      // the tab control's hint: the current table's description

  // ---- In-place edit
  int32_t EditRow = -1, EditCol = -1;
  std::string EditText;
  Extended EditValue = BlankValue;
  uint8_t EditFailed = 0;
  uint8_t EditIsString = 0;

  // ---- Copying to the clipboard
  uint8_t Copying = 0;
  uint8_t CopyEFormat = 0;
  TDisplayFormat CopyFormat;

  // ---- Undo copy
  int32_t UndoRows = 0, UndoCols = 0, UndoKind = 0, UndoGridRows = 0, UndoGridCols = 0;
  std::unique_ptr<TTableColumn> UndoColumns;

  // The cell operations.
  void SetmyCell(int32_t TableNo, int32_t SumFlag, Extended Value, int32_t Row, int32_t Col,
                 int32_t Mode);
  Extended GetMyCell(int32_t TableNo, int32_t Row, int32_t Col, std::string& Text,
                     uint8_t& IsInput, int32_t Check);
  // SetmyCell of the current table, column C (number Col) as found by the
  // caller walking the columns itself, with no sum and as a calculation's write.
  void SetColumnCell(TTableColumn* C, int32_t Col, Extended Value, int32_t Row);
  // GetMyCell of data row Row (1 and above) of column C of the current table,
  // for callers that walk the columns themselves (finding a column by its
  // number walks the chain).
  Extended GetColumnCell(const TTableColumn* C, int32_t Row, std::string& Text, uint8_t& IsInput,
                         int32_t Check);
  void ClearTableRun(int32_t Row);
  void FillSumAvg(int32_t Col);
  // (Found, IsString) of column Col.
  void StrVarType(int32_t Col, bool& Found, bool& IsString);
  TTableColumn* theDataLink(int32_t Col);
  void HeaderInfo(const TTableColumn* Column, std::string& Name, TDisplayFormat& Format,
                  std::string& Units);
  bool RegisterEdit();

  // Tables of a tabbed form.
  void MultipleTableSetup();
  void SetMultipleTableList();
  void MultipleTableRefresh();
  void MultipleTableRowsCols(int32_t Table, int32_t& Rows, int32_t& Cols);
  // Makes the table of tab TabIndex current (store the old one, load the new).
  void TabControl1Change();
  void DeleteSingleTable(int32_t TableNumber);
  void DisposeAll();
  void ManageRowInfo();
  // The tab captions in order (the names of Tables.TableLists[Kind]).
  std::vector<std::string> TabCaptions() const;
  // 0-based tab whose caption equals Name (case ignored), -1 when none.
  int32_t FindTab(const std::string& Name) const;
  // True when a tab's caption equals Name (case ignored); TabNo is then its
  // 1-based number.
  bool ExistingName(const std::string& Name, int32_t& TabNo) const;
  // The column chain of table TableNo of the form (0, out of range or the
  // current table: the current chain); null when the table has no columns.
  TTableColumn* TableColumns(int32_t TableNo) const;
  // The data rows of table TableNo (as TableColumns picks the table).
  int32_t TableRowCount(int32_t TableNo) const;

  // ---- Table files (tables/TableFiles.cpp)
  // The current table as a text file with a header line: TAB-separated, or
  // list-separated when the name contains ".CSV"; appended to an existing
  // file with Append. False when the file cannot be written: ErrorCode 105
  // with the file name as parameter 1 (the caller shows it).
  bool SaveTable(const std::string& FileName, bool Append);
  // The flagged table section of the text export: counts, the columns'
  // variables (parametric) or headers and formats (others), one line per cell.
  void WriteTable(std::ostream& F, bool WithFlags);
  // Fills the cells of the current table, which already has its size, from
  // F: the flagged section WriteTable wrote (WithFlags), or the data lines of
  // a lookup text file. LinesToSkip lines are skipped first; on return it
  // holds the number the user chose to skip. Errors are left in ErrorCode
  // (153 unreadable, 749 cancelled, 58 declined).
  void ReadTable(std::istream& F, bool WithFlags, int32_t& LinesToSkip,
                 const std::string& FileName);
  // The current parametric table as a parametric-table file (".PAR").
  // DocumentName is the open document's file name; Top and Left are where
  // the table window stands. False (ErrorCode 105) when the file cannot be
  // written.
  bool StoreTable(const std::string& FileName, const std::string& DocumentName = "",
                  int32_t Top = 0, int32_t Left = 0);

  // ---- Editing (tables/TableEditing.cpp)
  // The grid's current cell, kept with the selection.
  int32_t Row = 1, Col = 1;
  // 0 plain paste; 1 the first line names the columns; 2 names, then units.
  int32_t PasteOption = 0;
  uint8_t Navigating = 0;
  // The clipboard text of the selection: TAB between fields, CR LF between
  // lines, with the names and units lines first when WithHeaders.
  std::string CopyText(bool WithHeaders, bool EFormat);
  void CopyTtoClip(bool WithHeaders, bool EFormat);
  void Cut1Click();
  // Pastes the clipboard text from the current cell, growing the table when
  // the user agrees. False when the paste was refused part way.
  bool Paste();
  // Edit > Delete: whole rows, whole columns or the whole table. True when
  // the form itself was freed (nothing of it may be used afterwards).
  bool Clear();
  void ClearRows1Click();
  void SelectAll();
  void ClearSelection();
  void MakeUndo();
  void Undo();
  void DisposeUndo();
  // Rows 1..P stay; Delta rows are inserted (> 0) after P or deleted (< 0)
  // after it. False (ErrorCode set) when memory ran out.
  bool ShiftRows(int32_t P, int32_t Delta);
  void InsertTableRows(int32_t AfterRow, int32_t Count);
  // Inserts Delta columns after AfterCol of the current lookup table, or
  // deletes -Delta after it; 1 done, 0 refused by the column limit.
  int32_t InsertLookupColumns(int32_t AfterCol, int32_t Delta);
  // Removes a column of the current table; true when the form was freed.
  bool DeleteColumn(TTableColumn* Column);
  // Moves column From before the first column numbered at least To.
  void Reorder(int32_t From, int32_t To);
  // Row menu: the border under the selection's last row (and above its
  // first), a background colour (-1 none) for the selected rows, the sum row.
  void SetBorder1Click();
  void SetRowColor(int16_t Color);
  void ShowSumClick();
  // The grid gains or loses its Sum row as the preference now says.
  void FollowSumRowPreference();
  // A copy of the current table as a new last tab named Name + " (copy)".
  void DuplicateTable();
  // Sorts rows Top..Bottom by column SortCol (the heap sort; not stable).
  void SortRows(TTableColumn* SortCol, int32_t Top, int32_t Bottom, bool Descending,
                bool AllColumns);
  void DisposeUncertainty();

 private:
  // The record of table TableNo when it is another table than the current one.
  TTableRec* OtherTable(int32_t TableNo) const;
  // Lets go of the current chain: frees it unless a record owns it.
  void DropColumns();
  // True when a record of the form's list owns the chain Head.
  bool RecordOwns(const TTableColumn* Head) const;
  // Loads the working state from a record (counts, chain, name, rows, runs).
  void LoadTableRec(TTableRec& Rec);
  void ClearRunOf(TTableColumn* Head, int32_t Row, int32_t Rows, int32_t Cols,
                  int32_t SumRowsShown);
  // SetmyCell once the column C (null when none) of table No is found; Other
  // and Head as OtherTable and TableColumns give them.
  void SetCellOf(int32_t No, TTableRec* Other, TTableColumn* Head, TTableColumn* C,
                 int32_t SumFlag, Extended Value, int32_t Row, int32_t Col, int32_t Mode);
  // The cell of GetMyCell in column C of a table of DataRows data rows; with
  // Uncertainty the value returned is the cell's uncertainty (parametric).
  Extended CellText(const TTableColumn* C, int32_t Row, std::string& Text, uint8_t& IsInput,
                    int32_t Check, int32_t DataRows, bool Uncertainty);
};

// The column's header up to its carriage return; empty for a null column.
void GetColumnHeaderName(const TTableColumn* Column, std::string& Name);
// A column of Cells + 1 cells, all BlankValue; flags 0 when Tag is the
// parametric form's (4), else 1. Null on failure (ErrorCode set).
std::unique_ptr<TTableColumn> NewTableColumn(int32_t Cells, int32_t Tag);

void GetTableKindCaption(int32_t Kind, std::string& Caption);
int32_t GetTableWindowTag(int32_t Kind);
int32_t GetTableKindOfTag(int32_t Tag);

// Creates the form of Tables.NewTableKind (its creation runs
// MultipleTableSetup) and registers it in Tables.TableForms; returns it.
TTableForm* CreateTableForm();
// A new tab of Rows x Cols blank cells in the lookup form (created when there
// is none), which becomes its current tab; null when the tab could not be
// added (ErrorCode may tell why).
TTableForm* NewLookupTab(int32_t Rows, int32_t Cols);
// A new lookup table Name of Rows x Cols blank cells, made the current tab of
// the lookup form (created when there is none); the document counts as
// changed. Null when the table could not be made (ErrorCode may tell why).
TTableForm* NewLookupTable(const std::string& Name, int32_t Rows, int32_t Cols);
// Frees the form of a kind (FormDestroy): TableRows[kind] := -10, TableCols := 0.
void DestroyTableForm(int32_t Kind);

// Grows or shrinks every column of the current table of a kind from OldRows
// to NewRows data rows: cells up to OldRows are kept, new cells are blank
// (entered, except in the parametric table); the sum row is recomputed.
void ResizeTableRows(int32_t Kind, int32_t OldRows, int32_t NewRows);

// A new parametric table of Runs runs whose columns are the first
// Tables.ParamColumnCount variables of Tables.ParamTableVarIndex, added as a
// new tab (the form is created when it does not exist) and named Name. Null
// when the table cannot be built (ErrorCode tells why when it is known).
TTableForm* NewParametricTable(int32_t Runs, const std::string& Name);
// The same for the main program's variables Vars (1-based indexes), as the
// New Parametric Table command makes it: the runs must be 1..99,999 and every
// variable one of the main program; a name already used by a tab gets
// " (copy)" appended. Null (and nothing changed) otherwise.
TTableForm* MakeParametricTable(const std::vector<int32_t>& Vars, int32_t Runs,
                                const std::string& Name);

}  // namespace kov
