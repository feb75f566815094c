/*
 * Keeps each kind's tables as chains of columns shown through one form per kind. Parametric and
 * lookup tables are tabs: each has a record in Tables.TableLists that owns its chain, while the
 * form's Columns points at the same chain for the current tab. The current table's counts live in
 * Tables.TableRows and TableCols and reach its record through MultipleTableRefresh; LoadTableRec
 * does the reverse. To make a table, the counts (and for parametric ones ParamTableVarIndex) are
 * set first, then MultipleTableSetup builds the chain. Cell writes pass through SetCellOf, which
 * keeps flags, sums and the macro record in step.
 */
#include "tables/TableModel.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/PointNumber.h"
#include "core/CoreHooks.h"
#include "tables/TableEditing.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// The plus-minus sign between a value and its uncertainty (Windows-1252).
const char* const PlusMinus = "\xB1";

// Changes the letters a to z and no other byte, so names with accented Windows-1252 letters match
// only when those letters agree in case.
std::string UpperText(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// The variable of the main program with that index, null when none.
TVariableRec* MainVariable(int32_t index) {
  // The current problem stands in while no main problem is set.
  TProblemRec* p = Workspace.MainProblem ? Workspace.MainProblem : Workspace.CurrentProblem;
  return p ? p->Var(index) : nullptr;
}

// Matches on ColNo and not on the place in the chain; null when no column has that number.
TTableColumn* FindColumn(TTableColumn* head, int32_t col) {
  for (TTableColumn* c = head; c; c = c->Next.get())
    if (c->ColNo == col) return c;
  return nullptr;
}

bool SumRowPreference() { return Settings.Preferences.TableSumRow != 0; }

// A cell index that the column holds.
bool HoldsCell(const TTableColumn* c, int32_t row) {
  // Both arrays are tested because callers index Values and InputFlags with the same row. Row 0
  // passes, though data rows start at 1; CellText refuses it itself.
  return row >= 0 && row < static_cast<int32_t>(c->Values.size()) &&
         row < static_cast<int32_t>(c->InputFlags.size());
}

}  // namespace

// ---- Kinds ------------------------------------------------------------------

void GetTableKindCaption(int32_t Kind, std::string& Caption) {
  switch (Kind) {
    case tkParametric: Caption = "Parametric Table"; break;
    case tkLookup: Caption = "Lookup Table"; break;
    case tkArrays: Caption = "Arrays Table"; break;
    case tkIntegral: Caption = "Integral Table"; break;
    default: Caption = "?"; break;
  }
}

// Kinds 1 to 4 give 4, 6, 8 and 10, and 0 means no window. GetTableKindOfTag is the inverse, so
// the two must change together: kind 3 gives tag 8, and tag 8 gives kind 3.
int32_t GetTableWindowTag(int32_t Kind) {
  return Kind >= 1 && Kind <= 4 ? 2 + 2 * Kind : 0;
}

int32_t GetTableKindOfTag(int32_t Tag) {
  switch (Tag) {
    case 4: return 1;
    case 6: return 2;
    case 8: return 3;
    case 10: return 4;
    default: return 0;
  }
}

// A header may carry more after a carriage return, such as units: "T\r[C]" gives the name "T".
void GetColumnHeaderName(const TTableColumn* Column, std::string& Name) {
  Name.clear();
  if (!Column) return;
  size_t cr = Column->Header.find('\r');
  Name = cr == std::string::npos ? Column->Header : Column->Header.substr(0, cr);
}

// Allocates one entry more than Cells so that index Cells is valid and rows can count from 1.
// MultipleTableSetup passes rows + 1: ten rows give entries 0 to 11, with 11 for the sum.
// Parametric cells (tag 4) start as not input, the others as input. ErrorCode is cleared on entry,
// so an earlier error is lost; on lack of memory it is set and null returned.
std::unique_ptr<TTableColumn> NewTableColumn(int32_t Cells, int32_t Tag) {
  Run.ErrorCode = 0;
  if (Cells < 0) Cells = 0;
  try {
    auto c = std::make_unique<TTableColumn>();
    c->Values.assign(static_cast<size_t>(Cells) + 1, BlankValue);
    c->InputFlags.assign(static_cast<size_t>(Cells) + 1, Tag == 4 ? 0 : 1);
    c->ValuesSize = 10 * (Cells + 1);
    c->FlagsSize = Cells + 1;
    c->UncertPos = NoUncertainties;
    return c;
  } catch (const std::bad_alloc&) {
    Run.ErrorCode = msgOutOfMemoryOperation;
    DisplayMessage(MessageText(msgOutOfMemoryOperation), 1, true);
    return nullptr;
  }
}

// ---- The form -----------------------------------------------------------------

TTableForm::TTableForm(int32_t kind) : Kind(kind), Tag(GetTableWindowTag(kind)) {
  CopyFormat = MakeFormat(fkExponential, 11);
  GetTableKindCaption(kind, Caption);
}

// Columns and the record's own pointer are two owners of one chain, so the form must let go
// without deleting or the chain would be freed twice.
TTableForm::~TTableForm() {
  // The current chain of a tabbed form belongs to its record.
  if (RecordOwns(Columns.get())) (void)Columns.release();
}

// Ownership is decided by comparing the heads of the chains. A chain found in no record of this
// kind, as with arrays and integral tables, belongs to the form itself.
bool TTableForm::RecordOwns(const TTableColumn* Head) const {
  if (!Head || Kind < 1 || Kind > 4) return false;
  for (const auto& rec : Tables.TableLists[Kind])
    if (rec && rec->Columns.get() == Head) return true;
  return false;
}

// Leaves Columns null either way: a recorded chain lives on in its record, an unrecorded one is
// freed.
void TTableForm::DropColumns() {
  if (RecordOwns(Columns.get()))
    (void)Columns.release();
  else
    Columns.reset();
}

// Null tells the caller to use the form's own state. With table 2 current and three tabs, No 3
// gives the third record, while 2, 0 and 7 all give null and so mean the current table.
TTableRec* TTableForm::OtherTable(int32_t No) const {
  if (Kind < 1 || Kind > 4 || No < 1 || No == TableNo) return nullptr;
  const auto& list = Tables.TableLists[Kind];
  if (static_cast<size_t>(No) > list.size()) return nullptr;
  return list[No - 1].get();
}

TTableColumn* TTableForm::TableColumns(int32_t No) const {
  if (TTableRec* rec = OtherTable(No)) return rec->Columns.get();
  return Columns.get();
}

// The current table's count is read from Tables because its record may lag behind until
// MultipleTableRefresh.
int32_t TTableForm::TableRowCount(int32_t No) const {
  if (TTableRec* rec = OtherTable(No)) return rec->Rows;
  return Kind >= 1 && Kind <= 4 ? Tables.TableRows[Kind] : 0;
}

TTableColumn* TTableForm::theDataLink(int32_t Col) { return FindColumn(Columns.get(), Col); }

void TTableForm::MultipleTableRowsCols(int32_t Table, int32_t& Rows, int32_t& Cols) {
  if (TTableRec* rec = OtherTable(Table)) {
    Rows = rec->Rows;
    Cols = rec->Cols;
    return;
  }
  Rows = Tables.TableRows[Kind];
  Cols = Tables.TableCols[Kind];
}

// A missing record still adds an empty caption, so that positions in the result match tab indexes.
std::vector<std::string> TTableForm::TabCaptions() const {
  std::vector<std::string> captions;
  if (Kind < 1 || Kind > 4) return captions;
  for (const auto& rec : Tables.TableLists[Kind]) captions.push_back(rec ? rec->Name : "");
  return captions;
}

// Returns the 0-based tab of the first name that matches without regard to case, or -1.
// ExistingName turns it into the 1-based table number.
int32_t TTableForm::FindTab(const std::string& Name) const {
  std::string want = UpperText(Name);
  std::vector<std::string> captions = TabCaptions();
  for (size_t i = 0; i < captions.size(); ++i)
    if (UpperText(captions[i]) == want) return static_cast<int32_t>(i);
  return -1;
}

// TabNo is left as it was when the name is not found.
bool TTableForm::ExistingName(const std::string& Name, int32_t& TabNo) const {
  int32_t tab = FindTab(Name);
  if (tab < 0) return false;
  TabNo = tab + 1;
  return true;
}

// ---- Cells --------------------------------------------------------------------

void TTableForm::ClearRunOf(TTableColumn* Head, int32_t Row, int32_t Rows, int32_t Cols,
                            int32_t SumRowsShown) {
  // Blanks the computed cells (flag 0) of one run and keeps its inputs: flags 1, 0, 0 keep column
  // 1 and empty columns 2 and 3. A column's sum cell is blanked along with its cell, since the sum
  // no longer matches; a column whose cell is an input keeps its sum.
  int32_t n = 0;
  for (TTableColumn* c = Head; c && n < Cols; c = c->Next.get(), ++n) {
    if (!HoldsCell(c, Row) || c->InputFlags[Row] != 0) continue;
    c->Values[Row] = BlankValue;
    if (SumRowsShown > 0 && HoldsCell(c, Rows + 1)) c->Values[Rows + 1] = BlankValue;
  }
  Workspace.DocumentSaved = false;
}

void TTableForm::ClearTableRun(int32_t Row) {
  ClearRunOf(Columns.get(), Row, Tables.TableRows[1], Tables.TableCols[1], SumRows);
}

// Finds the table and column, then leaves the work to SetCellOf. Value comes before Row and Col in
// the arguments. Mode above 0 is a user's input, and SumFlag above 0 asks for the sum cell to
// follow.
void TTableForm::SetmyCell(int32_t No, int32_t SumFlag, Extended Value, int32_t Row, int32_t Col,
                           int32_t Mode) {
  TTableRec* other = OtherTable(No);
  TTableColumn* head = other ? other->Columns.get() : Columns.get();
  SetCellOf(No, other, head, FindColumn(head, Col), SumFlag, Value, Row, Col, Mode);
}

// For a caller that already holds the column, which saves the search. It writes to the current
// table, and with SumFlag and Mode 0 it leaves the sum cell alone and does not mark a parametric
// cell as input.
void TTableForm::SetColumnCell(TTableColumn* C, int32_t Col, Extended Value, int32_t Row) {
  SetCellOf(0, nullptr, Columns.get(), C, 0, Value, Row, Col, 0);
}

void TTableForm::SetCellOf(int32_t No, TTableRec* other, TTableColumn* head, TTableColumn* c,
                           int32_t SumFlag, Extended Value, int32_t Row, int32_t Col, int32_t Mode) {
  int32_t rows = other ? other->Rows : Tables.TableRows[Kind];
  // A missing column, or a row the column does not hold, changes nothing.
  if (!c || !HoldsCell(c, Row)) {
    ThrottledBeep();
    return;
  }
  // The old value is kept for the sum below. Storing an equal value stops here, so flags, sum,
  // DocumentSaved and the macro record stay as they are.
  Extended old = c->Values[Row];
  c->Values[Row] = Value;
  if (Value == old) return;
  if (Kind != tkParametric) {
    c->InputFlags[Row] = 1;
  } else {
    // Values above CellValueLimit do not count as numbers, so storing one with a nonzero Mode
    // turns the cell back into a non-input.
    bool real = Value <= CellValueLimit;
    // The flag must be set before the run is cleared: ClearRunOf blanks cells flagged 0 and would
    // wipe a number just typed into a computed cell.
    if (Mode != 0) c->InputFlags[Row] = real ? 1 : 0;
    // A typed number, or a value beyond CellBlankingLimit, makes the computed results of that run
    // out of date.
    if ((real && Mode > 0) || Value > CellBlankingLimit)
      ClearRunOf(head, Row, rows, other ? other->Cols : Tables.TableCols[Kind],
                 other ? other->SumRows : SumRows);
  }
  // Row <= rows keeps a write to the sum cell itself from being added to it.
  if (SumFlag > 0 && Kind == tkParametric && SumRowPreference() && Row <= rows &&
      HoldsCell(c, rows + 1)) {
    Extended& sum = c->Values[rows + 1];
    // The sum is adjusted without reading the column again: sum 30 with a cell going from 10 to 15
    // becomes (30 - 10) + 15 = 35. When one of the three is blank there is no basis for this, and
    // the sum goes blank until FillSumAvg counts it anew.
    if (old != BlankValue && Value != BlankValue && sum != BlankValue)
      sum = (sum - old) + Value;
    else
      sum = BlankValue;
  }
  Workspace.DocumentSaved = false;
  // A typed value: the parametric table records only an input (Mode > 0);
  // the arrays and integral tables record nothing.
  // A calculation's own writes are no user action.
  if (((Kind == tkParametric && Mode > 0) || Kind == tkLookup) && !Run.Calculating) {
    std::string shown;
    uint8_t input = 0;
    // Check 2 accepts both text and number columns, where 0 and 1 would raise a format mismatch. A
    // blanked cell gives an empty text, and the step below leaves it empty.
    GetMyCell(No, Row, Col, shown, input, 2);
    // A number is recorded as it was set, not as the column shows it: the
    // display format rounds it, groups its digits, adds the uncertainty and
    // writes the user's decimal separator, none of which the line may carry.
    const bool text = c->IsString != 0 || (Kind == tkLookup && c->Format.Kind == fkString);
    if (!text && !shown.empty()) shown = PointValueText(Value);
    RecordTableMacroLine(TableCellMacroLine(Kind, other ? other->Name : TableName, Row, Col, shown));
  }
}

// Rows below 0 are questions: -1 the column's name, -2 the table's name, -3 the number of the
// column named in Text, -4 the units. Other rows are read by CellText. A negative Col asks for the
// uncertainty of that column's cell, and a missing column gives BlankValue.
Extended TTableForm::GetMyCell(int32_t No, int32_t Row, int32_t Col, std::string& Text,
                               uint8_t& IsInput, int32_t Check) {
  TTableRec* other = OtherTable(No);
  TTableColumn* head = other ? other->Columns.get() : Columns.get();
  // Handled before the column is looked up, because Col means nothing here. Text is both the name
  // sought and a result: it comes back in capitals. -1 means no such column.
  if (Row == -3) {
    Text = UpperText(Text);
    for (TTableColumn* c = head; c; c = c->Next.get()) {
      std::string name;
      GetColumnHeaderName(c, name);
      if (UpperText(name) == Text) return c->ColNo;
    }
    return -1;
  }
  // The sign of Col is dropped for the search and passed on to CellText at the end.
  TTableColumn* c = FindColumn(head, Col < 0 ? -Col : Col);
  if (!c) return BlankValue;
  if (Row == -1) {
    GetColumnHeaderName(c, Text);
    return -1;
  }
  if (Row == -2) {
    Text = other ? other->Name : TableName;
    return -2;
  }
  if (Row == -4) {
    Text.clear();
    if (Kind == tkParametric) {
      int32_t n = c->ColNo;
      int32_t var = n >= 1 && n < static_cast<int32_t>(Tables.ParamTableVarIndex.size())
                        ? Tables.ParamTableVarIndex[n]
                        : c->VarIndex;
      TVariableRec* v = MainVariable(var);
      Text = v ? v->Units : "?";
    } else if (Kind == tkLookup) {
      // The brackets stay in the text, unlike in HeaderInfo: "x\r[m]" gives "[m]".
      size_t br = c->Header.find('[');
      if (br != std::string::npos) Text = c->Header.substr(br);
    }
    return c->ColNo;
  }
  return CellText(c, Row, Text, IsInput, Check, other ? other->Rows : Tables.TableRows[Kind], Col < 0);
}

// Reads from a column the caller already holds, using the current table's row count to tell the
// sum cell from the data. It does not ask for the uncertainty as the result.
Extended TTableForm::GetColumnCell(const TTableColumn* C, int32_t Row, std::string& Text,
                                   uint8_t& IsInput, int32_t Check) {
  return CellText(C, Row, Text, IsInput, Check, Tables.TableRows[Kind], false);
}

// Turns a cell into its shown text and returns its value. DataRows is the number of runs; the row
// after them is the sum cell, which can be read as well.
Extended TTableForm::CellText(const TTableColumn* c, int32_t Row, std::string& Text,
                              uint8_t& IsInput, int32_t Check, int32_t DataRows,
                              bool Uncertainty) {
  // Entry 0 exists but is no data row. Text and IsInput are left untouched on this return.
  if (!HoldsCell(c, Row) || Row < 1) return BlankValue;
  TDisplayFormat fmt = c->Format;
  TVariableRec* var = nullptr;
  if (Kind == tkParametric) {
    // The variable's present format wins over the column's copy, so a changed format shows without
    // rebuilding the table.
    var = MainVariable(c->VarIndex);
    if (var) fmt = var->Format;
    IsInput = c->InputFlags[Row];
  } else {
    // Every lookup cell counts as input; array and integral cells are reported as results.
    IsInput = Kind == tkLookup ? 1 : 0;
  }
  Extended value = c->Values[Row];
  // The value is read as the number of a string constant, counted from 1; a number outside the
  // list, a blank included, falls back to the first string.
  if (Check == 1 && (value < 1 || value > Workspace.StringConstants.Count())) value = 1;
  bool isString = c->IsString != 0 || (Kind == tkLookup && c->Format.Kind == fkString);
  // Check 1 demands a text column and 0 a number column; another value, such as 2, takes either.
  // On a mismatch the caller gets -999 and ErrorCode, and Text is not filled.
  if ((Check == 1 && !isString) || (Check == 0 && isString)) {
    Run.ErrorCode = msgTableFormatMismatch;
    return -999;
  }
  // A ratio is used in place of equality, so that a blank that lost some digits still reads as
  // blank: 0.999995 times BlankValue passes.
  if (value / BlankValue > 0.99999L) {
    Text.clear();
  } else if (c->Format.Kind == fkString || isString) {
    TDisplayFormat sf = MakeFormat(fkString, 0);
    // A text cell stores the number of its string constant, which the string format turns into the
    // text.
    FormatNumber(Text, value, sf);
  } else if (Copying && (CopyEFormat || (CoreHooks().ModifierKeyState &&
                                          CoreHooks().ModifierKeyState(2)))) {
    // While copying, CopyFormat replaces the display format when CopyEFormat is set or the
    // modifier key is held. The key hook may be absent and is tested first.
    FormatNumber(Text, value, CopyFormat);
  } else {
    FormatNumber(Text, value, fmt);
  }
  if (Kind == tkParametric) {
    Extended unc = BlankValue;
    // The sum cell has its own uncertainty, set by FillSumAvg; data rows use theirs only when the
    // column holds uncertainties.
    if (Row == DataRows + 1)
      unc = c->SumUncert;
    else if (c->UncertPos >= 0 && Row < static_cast<int32_t>(c->Uncerts.size()))
      unc = c->Uncerts[Row];
    // A blank cell or a missing uncertainty adds nothing; otherwise a text "12.5" with "0.2"
    // becomes "12.5±0.2".
    if (!Text.empty() && unc != BlankValue) Text += PlusMinus + FormatNumber(unc, fmt);
    if (Uncertainty) return unc;
  }
  return value;
}

// Works on the parametric form whichever form it is called on. Unlike the step in SetCellOf, it
// counts the whole column afresh, so it also restores a sum that went blank.
void TTableForm::FillSumAvg(int32_t Col) {
  TTableForm* f = Tables.TableForms[tkParametric].get();
  if (!f || !SumRowPreference()) return;
  TTableColumn* c = FindColumn(f->Columns.get(), Col);
  int32_t rows = Tables.TableRows[tkParametric];
  // Holding the sum cell at rows + 1 also proves that all the rows read in the loop below exist.
  if (!c || rows < 0 || !HoldsCell(c, rows + 1)) return;
  if (c->IsString) {
    // A text column has no sum; a one-blank string constant fills the cell, since cells of such a
    // column must hold string numbers.
    c->Values[rows + 1] = AddStringConstant(" ");
  } else {
    Extended sum = 0;
    Extended squares = 0;
    bool counted = false;
    // Blank cells are skipped, and a column with no numbers gets a blank sum rather than 0.
    // Uncertainties combine as the root of the sum of squares: 3 and 4 give 5.
    for (int32_t r = 1; r <= rows; ++r) {
      if (c->Values[r] == BlankValue) continue;
      sum += c->Values[r];
      counted = true;
      if (c->UncertPos >= 0 && r < static_cast<int32_t>(c->Uncerts.size()) &&
          c->Uncerts[r] != BlankValue)
        squares += c->Uncerts[r] * c->Uncerts[r];
    }
    c->Values[rows + 1] = counted ? sum : BlankValue;
    if (f->ShowUncert) c->SumUncert = std::sqrt(squares);
  }
  // The sum is a result and no input.
  c->InputFlags[rows + 1] = 0;
}

// For a lookup column this also updates the stored IsString from the format, so a changed format
// takes effect when the type is asked for.
void TTableForm::StrVarType(int32_t Col, bool& Found, bool& IsString) {
  TTableColumn* c = theDataLink(Col);
  Found = c != nullptr;
  IsString = false;
  if (!c) return;
  if (Kind == tkLookup) c->IsString = c->Format.Kind == fkString ? 1 : 0;
  IsString = c->IsString != 0;
}

// Format is left as the caller set it when Column is null; Name and Units come back empty.
void TTableForm::HeaderInfo(const TTableColumn* Column, std::string& Name, TDisplayFormat& Format,
                            std::string& Units) {
  Name.clear();
  Units.clear();
  if (!Column) return;
  Format = Column->Format;
  // These headers are taken whole as the name, while units and format come from the variable when
  // there is one.
  if (Kind == tkParametric || Kind == tkIntegral) {
    Name = Column->Header;
    if (TVariableRec* v = MainVariable(Column->VarIndex)) {
      Units = v->Units;
      Format = v->Format;
    }
    return;
  }
  GetColumnHeaderName(Column, Name);
  size_t cr = Column->Header.find('\r');
  if (cr != std::string::npos) {
    // One bracket is taken off each end: "x\r[m]" gives the units "m".
    Units = Column->Header.substr(cr + 1);
    if (!Units.empty() && Units.front() == '[') Units.erase(0, 1);
    if (!Units.empty() && Units.back() == ']') Units.pop_back();
  }
  // With the preference on, a variable marked AutoUnits overrides the units written in the header.
  if (Kind == tkArrays && Settings.Preferences.AutoSetUnits) {
    TVariableRec* v = MainVariable(Column->ArrayVar);
    if (v && v->AutoUnits) Units = v->Units;
  }
}

// Stores the open editor's text in the current table. False means the text is not a number: the
// edit stays open, EditFailed is set, and the caller must not move on. With no edit open it
// returns true at once.
bool TTableForm::RegisterEdit() {
  EditFailed = 0;
  if (EditRow < 1 || EditCol > Tables.TableCols[Kind]) return true;
  bool found = false, isString = false;
  StrVarType(EditCol, found, isString);
  if (isString) {
    size_t start = EditText.find_first_not_of(' ');
    // Only leading blanks are dropped from a text, and one of blanks alone empties the cell. The
    // text becomes a string constant, and its number is what the cell stores.
    std::string text = start == std::string::npos ? std::string() : EditText.substr(start);
    Extended value = text.empty() ? BlankValue : static_cast<Extended>(AddStringConstant(text));
    SetmyCell(TableNo, Kind, value, EditRow, EditCol, 1);
  } else {
    std::string text;
    // In a number, blanks are dropped everywhere: "1 200" is read as 1200.
    for (char ch : EditText)
      if (ch != ' ' && ch != '\0') text += ch;
    Extended value = BlankValue;
    bool store = true;
    if (!text.empty()) {
      int code = 0;
      ParseNumber(text, value, code);
      if (code != 0) {
        // Selects the faulty cell and scrolls back to it when it lies above or to the left of the
        // view; EditRow and EditText are kept for the user to correct.
        ThrottledBeep();
        Selection = TGridRect{EditCol, EditRow, EditCol, EditRow};
        if (TopRow > EditRow) TopRow = EditRow;
        if (LeftCol > EditCol) LeftCol = EditCol;
        EditFailed = 1;
        return false;
      }
      std::string shown;
      uint8_t input = 0;
      GetMyCell(TableNo, EditRow, EditCol, shown, input, 2);
      // Text equal to what the cell shows is not stored. The display may be rounded: a cell
      // holding 1.2345 and showing 1.23 would lose digits by merely being opened and closed.
      if (shown == text) store = false;
    }
    if (store) SetmyCell(TableNo, Kind, value, EditRow, EditCol, 1);
  }
  EditRow = -1;
  EditText.clear();
  EditIsString = 0;
  return true;
}

// ---- Tables of the form ----------------------------------------------------------

void TTableForm::ManageRowInfo() {
  // Entries of rows that remain are kept; added rows get default ones.
  int32_t count = GridRows < 0 ? 0 : GridRows;
  RowInfo.resize(static_cast<size_t>(count));
  RowInfoCount = count;
}

// Replaces the form's chain by a new blank table of the size found in Tables, and for tabbed kinds
// adds it as the last tab. Callers tell failure by the list not having grown.
void TTableForm::MultipleTableSetup() {
  UndoColumns.reset();
  SumRows = Kind == tkParametric && SumRowPreference() ? 1 : 0;
  // DestroyTableForm leaves a negative row count, which is taken as no rows here.
  int32_t rows = Tables.TableRows[Kind] < 0 ? 0 : Tables.TableRows[Kind];
  int32_t cols = Tables.TableCols[Kind] < 0 ? 0 : Tables.TableCols[Kind];
  Tables.TableRows[Kind] = rows;
  Tables.TableCols[Kind] = cols;
  Run.ErrorCode = 0;
  // The previous table stays with its record (tabbed kinds), stored back so
  // that nothing of its working state is lost, or goes.
  if ((Kind == tkParametric || Kind == tkLookup) && RecordOwns(Columns.get())) {
    // The counts in Tables already are the new table's: the old table's
    // counts are taken from its chain.
    int32_t newRows = Tables.TableRows[Kind], newCols = Tables.TableCols[Kind];
    int32_t oldCols = 0;
    for (TTableColumn* c = Columns.get(); c; c = c->Next.get()) ++oldCols;
    Tables.TableRows[Kind] = Columns->CellCount() - 1;
    Tables.TableCols[Kind] = oldCols;
    // The refresh writes the counts in Tables into the old table's record, hence the exchange
    // around it; without it the old record would take the new table's size.
    MultipleTableRefresh();
    Tables.TableRows[Kind] = newRows;
    Tables.TableCols[Kind] = newCols;
  }
  // Must follow the refresh, which still needs the old chain and its record.
  DropColumns();
  RowInfo.clear();
  RowInfoCount = 0;
  GetTableKindCaption(Kind, Caption);
  bool complete = true;
  TTableColumn* last = nullptr;
  for (int32_t n = 1; n <= cols; ++n) {
    // Passing rows + 1 leaves room for the sum cell: five rows give entries 0 to 6, with 6 for the
    // sum.
    std::unique_ptr<TTableColumn> col = NewTableColumn(rows + 1, Tag);
    if (!col) {
      Run.ErrorCode = msgOutOfMemoryOperation;
      complete = false;
      break;
    }
    col->ColNo = n;
    if (Kind == tkParametric) {
      int32_t var = n < static_cast<int32_t>(Tables.ParamTableVarIndex.size())
                        ? Tables.ParamTableVarIndex[n]
                        : 0;
      TVariableRec* v = MainVariable(var);
      // ErrorCode stays 0 in this case, so it alone does not show that the table was not made.
      if (!v) {
        ThrottledBeep();
        complete = false;
        break;
      }
      col->VarIndex = var;
      col->Header = v->Name;
      col->Format = v->Format;
      col->IsString = v->IsString;
    } else if (Kind == tkLookup) {
      col->Header = "Column" + std::to_string(n);
      col->Format = MakeFormat(fkAutomatic, 3);
      col->VarIndex = n;
      col->IsString = 0;
    } else if (Kind == tkArrays) {
      col->VarIndex = n;
      col->IsString = col->Format.Kind == fkString ? 1 : 0;
    } else {
      col->IsString = 0;
    }
    // Kept because the move below empties col, and the next column is hung onto this one.
    TTableColumn* raw = col.get();
    if (last)
      last->Next = std::move(col);
    else
      Columns = std::move(col);
    last = raw;
  }
  if (!complete && (Kind == tkParametric || Kind == tkLookup)) {
    // An incomplete table never becomes a tab: the table that was current
    // before comes back, so that nothing stored with it is overwritten.
    Columns.reset();
    auto& list = Tables.TableLists[Kind];
    if (TableNo >= 1 && static_cast<size_t>(TableNo) <= list.size()) {
      // Saved around the reload so that the caller still sees why the building failed.
      int32_t err = Run.ErrorCode;
      LoadTableRec(*list[TableNo - 1]);
      Run.ErrorCode = err;
    }
    return;
  }
  // One grid row is added for the headings and one more for a shown sum row: ten runs with sums
  // give 12.
  GridRows = rows + 1 + SumRows;
  GridCols = cols + 1;
  ManageRowInfo();
  for (auto& ri : RowInfo) ri = TTableRowInfo{};
  if (complete && (Kind == tkParametric || Kind == tkLookup)) SetMultipleTableList();
  EditRow = -1;
  EditCol = -1;
  EditText.clear();
  EditValue = BlankValue;
  EditFailed = 0;
  EditIsString = 0;
}

// Records the form's present table as a new last tab and makes it current. TableNo is the position
// in the list counted from 1, and TabIndex is one less.
void TTableForm::SetMultipleTableList() {
  auto rec = std::make_unique<TTableRec>();
  rec->Rows = Tables.TableRows[Kind];
  rec->Cols = Tables.TableCols[Kind];
  rec->GridRows = GridRows;
  rec->GridCols = GridCols;
  rec->SumRows = SumRows;
  rec->LeftCol = 1;
  rec->TopRow = 1;
  rec->Height = Height;
  rec->Width = Width;
  // The record owns the chain; the form keeps pointing at it.
  if (!RecordOwns(Columns.get())) rec->Columns.reset(Columns.get());
  // This is whatever name the form has on entry. NewLookupTable and NewParametricTable set the
  // real one afterwards and store it with MultipleTableRefresh.
  rec->Name = TableName;
  rec->RowInfoCount = RowInfoCount;
  rec->RowInfo = RowInfo;
  rec->FirstRun = 1;
  rec->LastRun = rec->Rows;
  auto& list = Tables.TableLists[Kind];
  list.push_back(std::move(rec));
  TableNo = static_cast<int32_t>(list.size());
  list.back()->TableNo = TableNo;
  TabIndex = TableNo - 1;
  LeftCol = 1;
  TopRow = 1;
  FirstRun = 1;
  LastRun = Tables.TableRows[Kind];
  FirstRunVariable = 0;
  LastRunVariable = 0;
  ShowUncert = 0;
  Hint.clear();
  if (Kind == tkParametric) {
    // The shared run range in Tables mirrors that of the current parametric table.
    Tables.FirstRun = FirstRun;
    Tables.LastRun = LastRun;
  }
  CurrentTableChanged(Kind);
}

// Copies the form's working state into the record numbered TableNo. It has to run before another
// table is loaded over that state. Without such a record, as for arrays, nothing happens.
void TTableForm::MultipleTableRefresh() {
  if (Kind < 1 || Kind > 4) return;
  auto& list = Tables.TableLists[Kind];
  TTableRec* rec = nullptr;
  for (auto& r : list)
    if (r && r->TableNo == TableNo) rec = r.get();
  if (!rec) return;
  rec->Rows = Tables.TableRows[Kind];
  rec->Cols = Tables.TableCols[Kind];
  rec->GridRows = GridRows;
  rec->GridCols = GridCols;
  rec->SumRows = SumRows;
  rec->LeftCol = LeftCol;
  rec->TopRow = TopRow;
  rec->Height = Height;
  rec->Width = Width;
  // Taking over a new chain frees the record's previous one, so pointers into that one must no
  // longer be used.
  if (rec->Columns.get() != Columns.get()) {
    // The form was given a new chain for this table: the record takes it.
    TTableColumn* head = Columns.get();
    if (RecordOwns(head)) {
      // Another record owns it already; nothing is stolen from it.
    } else {
      rec->Columns.reset(head);
    }
  }
  rec->Name = TableName;
  rec->RowInfoCount = RowInfoCount;
  rec->RowInfo = RowInfo;
  rec->Selection = Selection;
  rec->EditCol = EditCol;
  rec->EditRow = EditRow;
  if (Kind == tkParametric) {
    rec->FirstRun = FirstRun;
    rec->LastRun = LastRun;
    rec->FirstRunVariable = FirstRunVariable;
    rec->LastRunVariable = LastRunVariable;
    rec->ShowUncert = ShowUncert;
  }
}

// Makes the record's table the current one, overwriting the form's state and the counts in Tables.
// Changes to the previous table must be stored first. View position and window size are left to
// the caller.
void TTableForm::LoadTableRec(TTableRec& rec) {
  Hint = rec.Description;
  TableNo = rec.TableNo;
  TabIndex = TableNo - 1;
  Tables.TableRows[Kind] = rec.Rows;
  Tables.TableCols[Kind] = rec.Cols;
  GridCols = rec.Cols + 1;
  // The sum row follows the preference of the moment and not the record, which may have been
  // stored under another setting.
  SumRows = Kind == tkParametric && SumRowPreference() ? 1 : 0;
  GridRows = rec.Rows + SumRows + 1;
  // Reloading the current table keeps the shared pointer; otherwise the form lets go of the old
  // chain before pointing at the new one.
  if (Columns.get() != rec.Columns.get()) {
    DropColumns();
    Columns.reset(rec.Columns.get());
  }
  TableName = rec.Name;
  RowInfoCount = rec.RowInfoCount;
  RowInfo = rec.RowInfo;
  if (Kind == tkParametric) {
    ShowUncert = rec.ShowUncert;
    FirstRun = rec.FirstRun;
    LastRun = rec.LastRun;
    FirstRunVariable = rec.FirstRunVariable;
    LastRunVariable = rec.LastRunVariable;
    Tables.FirstRun = FirstRun;
    Tables.LastRun = LastRun;
    // Rebuilt from the chain, with slot 0 unused: three columns need four entries. The loop ends
    // at the shorter of chain and count, so the index stays within the vector.
    Tables.ParamTableVarIndex.assign(static_cast<size_t>(rec.Cols < 0 ? 1 : rec.Cols + 1), 0);
    int32_t n = 1;
    for (TTableColumn* c = Columns.get(); c && n <= rec.Cols; c = c->Next.get(), ++n)
      Tables.ParamTableVarIndex[n] = static_cast<int16_t>(c->VarIndex);
  }
  CurrentTableChanged(Kind);
}

// On entry TabIndex is the wanted tab, while TableNo still names the table being left. The old
// table is stored and its open edit registered before the new one is loaded; in another order the
// edit would land in the wrong table.
void TTableForm::TabControl1Change() {
  Hint.clear();
  if (Kind == tkParametric || Kind == tkLookup) {
    // During a calculation the tables may change without touching the stored view or window size.
    bool calculating = Run.Calculating;
    if (!calculating) MultipleTableRefresh();
    UndoColumns.reset();
    // Copied first, because RegisterEdit resets EditRow when it succeeds.
    int32_t editRow = EditRow, editCol = EditCol;
    // An edit that cannot be stored holds the user on the old table, so the tab is set back.
    if (!RegisterEdit()) {
      TabIndex = TableNo - 1;
      return;
    }
    auto& list = Tables.TableLists[Kind];
    if (TabIndex < 0 || static_cast<size_t>(TabIndex) >= list.size() || !list[TabIndex]) return;
    TTableRec& rec = *list[TabIndex];
    LoadTableRec(rec);
    if (!calculating) {
      // Sum cells may have gone blank since they were last counted, so they are filled anew.
      if (Kind == tkParametric && SumRows > 0)
        for (TTableColumn* c = Columns.get(); c; c = c->Next.get()) FillSumAvg(c->ColNo);
      Selection = rec.Selection;
      TopRow = rec.TopRow;
      LeftCol = rec.LeftCol;
      Height = rec.Height;
      Width = rec.Width;
    }
    if (editRow >= 1 && editCol >= 1 && editCol <= Tables.TableCols[Kind]) {
      // An open editor shows the new table's text of its cell.
      uint8_t input = 0;
      std::string text;
      GetMyCell(0, editRow, editCol, text, input, 2);
      EditText = text;
    }
    return;
  }
  if (Kind == tkIntegral) {
    // The tabs of the integral kind are runs of one table: the chosen run's values are copied into
    // the columns. Columns without run data keep theirs.
    bool first = true;
    for (TTableColumn* c = Columns.get(); c; c = c->Next.get()) {
      if (c->RunData.empty()) continue;
      if (TabIndex < 0 || static_cast<size_t>(TabIndex) >= c->RunData.size()) break;
      const TRunData& run = c->RunData[TabIndex];
      try {
        c->Values = run.Values;
        // Flags already there are kept and added ones count as input, so both arrays end up
        // equally long.
        c->InputFlags.resize(c->Values.size(), 1);
        c->ValuesSize = static_cast<int32_t>(10 * c->Values.size());
        c->FlagsSize = static_cast<int32_t>(c->InputFlags.size());
      } catch (const std::bad_alloc&) {
        break;
      }
      // The first column with run data sets the row count for the table: 12 stored values give 10
      // rows.
      if (first) {
        // A block holds the rows, the sum cell and one more.
        int32_t rows = static_cast<int32_t>(c->Values.size()) - 2;
        if (rows < 0) rows = 0;
        Tables.TableRows[tkIntegral] = rows;
        GridRows = rows + 1;
        ManageRowInfo();
        first = false;
      }
    }
  }
}

// Tables are numbered from 1. Deleting the current table first switches to another one, so that
// the form does not point at a chain about to be freed.
void TTableForm::DeleteSingleTable(int32_t N) {
  if (Kind < 1 || Kind > 4) return;
  auto& list = Tables.TableLists[Kind];
  if (list.empty() || N < 1 || static_cast<size_t>(N) > list.size()) return;
  if (N == TableNo && list.size() > 1) {
    // The switch goes to the first tab, or to the second when the first is being deleted.
    TabIndex = N < 2 ? 1 : 0;
    TabControl1Change();
  }
  // Still needed when the last table goes or the switch was refused: erasing the record frees the
  // chain, and the form must not free it again.
  if (list[N - 1] && list[N - 1]->Columns.get() == Columns.get()) (void)Columns.release();
  list.erase(list.begin() + (N - 1));
  // Numbers after the gap move down: with table 4 current, deleting table 2 makes it table 3.
  // Deleting the only table leaves TableNo 0 and TabIndex -1.
  if (TableNo >= N) --TableNo;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]) list[i]->TableNo = static_cast<int32_t>(i + 1);
  TabIndex = TableNo - 1;
  Workspace.DocumentSaved = false;
  CurrentTableChanged(Kind);
}

// Deletes from the last tab to the first, which spares renumbering later tables, then frees a
// chain that belongs to the form itself.
void TTableForm::DisposeAll() {
  int32_t kind = Kind;
  if (kind >= 1 && kind <= 4 && !Tables.TableLists[kind].empty()) {
    MultipleTableRefresh();
    while (!Tables.TableLists[kind].empty())
      DeleteSingleTable(static_cast<int32_t>(Tables.TableLists[kind].size()));
    Tables.TableLists[kind].clear();
  }
  DropColumns();
  RowInfo.clear();
  RowInfoCount = 0;
  // Frees this form when it is the registered one: nothing may follow.
  if (kind >= 1 && kind <= 4 && Tables.TableForms[kind].get() == this) DestroyTableForm(kind);
}

// Reads the kind from Tables.NewTableKind and the size from Tables. An existing form is reused.
// The form is returned even if the table could not be built.
TTableForm* CreateTableForm() {
  int32_t kind = Tables.NewTableKind;
  if (kind < 1 || kind > 4) return nullptr;
  auto& slot = Tables.TableForms[kind];
  if (!slot) slot = std::make_unique<TTableForm>(kind);
  slot->MultipleTableSetup();
  return slot.get();
}

TTableForm* NewLookupTab(int32_t Rows, int32_t Cols) {
  Tables.NewTableKind = tkLookup;
  Tables.TableRows[tkLookup] = Rows;
  Tables.TableCols[tkLookup] = Cols;
  TTableForm* form = Tables.TableForms[tkLookup].get();
  const size_t before = Tables.TableLists[tkLookup].size();
  if (form)
    form->MultipleTableSetup();
  else
    form = CreateTableForm();
  // The form alone proves nothing, since it may have existed before; a list longer by one shows
  // that the tab was made.
  return form && Tables.TableLists[tkLookup].size() == before + 1 ? form : nullptr;
}

TTableForm* NewLookupTable(const std::string& Name, int32_t Rows, int32_t Cols) {
  TTableForm* form = NewLookupTab(Rows, Cols);
  if (!form) return nullptr;
  form->TableName = Name;
  // The record was added before the name was set, so it is stored again.
  form->MultipleTableRefresh();
  Workspace.DocumentSaved = false;
  return form;
}

void DestroyTableForm(int32_t Kind) {
  if (Kind < 1 || Kind > 4) return;
  // The form is taken out of its slot before it is destroyed. The records in TableLists are not
  // touched, and their chains survive it.
  std::unique_ptr<TTableForm> form = std::move(Tables.TableForms[Kind]);
  Tables.TableRows[Kind] = -10;
  Tables.TableCols[Kind] = 0;
  form.reset();
}

// Gives the current table of the kind NewRows rows, keeping the values, flags and uncertainties of
// the rows that remain. The view state is stored back at the end.
void ResizeTableRows(int32_t Kind, int32_t OldRows, int32_t NewRows) {
  if (Kind < 1 || Kind > 4 || NewRows < 0) return;
  TTableForm* f = Tables.TableForms[Kind].get();
  if (!f) return;
  if (OldRows < 0) OldRows = 0;
  const size_t cells = static_cast<size_t>(NewRows) + 2;  // the rows, the sum cell, one more
  const uint8_t newFlag = Kind == tkParametric ? 0 : 1;
  try {
    for (TTableColumn* c = f->Columns.get(); c; c = c->Next.get()) {
      std::vector<Extended> values(cells, BlankValue);
      std::vector<uint8_t> flags(cells, newFlag);
      // The old sum cell is not copied: growing from 3 to 5 rows keeps rows 1 to 3, and entry 4,
      // once the sum, becomes a blank data row.
      int32_t keep = std::min<int32_t>(OldRows, NewRows);
      for (int32_t r = 1; r <= keep && r < static_cast<int32_t>(c->Values.size()); ++r) {
        values[r] = c->Values[r];
        if (r < static_cast<int32_t>(c->InputFlags.size())) flags[r] = c->InputFlags[r];
      }
      if (!c->Uncerts.empty()) {
        std::vector<Extended> uncerts(cells, BlankValue);
        for (int32_t r = 1; r <= keep && r < static_cast<int32_t>(c->Uncerts.size()); ++r)
          uncerts[r] = c->Uncerts[r];
        c->Uncerts = std::move(uncerts);
      }
      // A column is changed only after its new arrays are all allocated, so a failure leaves that
      // column whole.
      c->Values = std::move(values);
      c->InputFlags = std::move(flags);
      c->ValuesSize = static_cast<int32_t>(10 * cells);
      c->FlagsSize = static_cast<int32_t>(cells);
    }
  } catch (const std::bad_alloc&) {
    // The columns already resized keep their new size; the counts follow the
    // first column so that no cell is addressed beyond its block.
    Run.ErrorCode = msgOutOfMemoryOperation;
    return;
  }
  Tables.TableRows[Kind] = NewRows;
  f->GridRows = NewRows + 1 + f->SumRows;
  f->ManageRowInfo();
  if (Kind == tkParametric && f->SumRows > 0)
    for (TTableColumn* c = f->Columns.get(); c; c = c->Next.get()) f->FillSumAvg(c->ColNo);
  // The run range must not reach past the last row.
  if (Kind == tkParametric && f->LastRun > NewRows) f->LastRun = NewRows;
  f->MultipleTableRefresh();
  Workspace.DocumentSaved = false;
}

// Expects Tables.ParamColumnCount and ParamTableVarIndex to describe the columns already;
// MakeParametricTable sets both.
TTableForm* NewParametricTable(int32_t Runs, const std::string& Name) {
  Tables.FirstRun = 1;
  Tables.LastRun = Runs;
  Tables.TableRows[tkParametric] = Runs;
  Tables.TableCols[tkParametric] = Tables.ParamColumnCount;
  Tables.NewTableKind = tkParametric;
  TTableForm* f = Tables.TableForms[tkParametric].get();
  // Counted first because a failed setup still leaves a form; only a longer list means success.
  int32_t tablesBefore = static_cast<int32_t>(Tables.TableLists[tkParametric].size());
  if (f)
    f->MultipleTableSetup();
  else
    f = CreateTableForm();
  if (!f) return nullptr;
  if (static_cast<int32_t>(Tables.TableLists[tkParametric].size()) == tablesBefore) {
    // Nothing was added: a form made only for this table goes again.
    if (tablesBefore == 0) DestroyTableForm(tkParametric);
    return nullptr;
  }
  f->TableName = Name;
  f->MultipleTableRefresh();
  Tables.ParamColumnCount = Tables.TableCols[tkParametric];
  Workspace.DocumentSaved = false;
  return f;
}

// Checks the run count, the variables and the name before changing the shared state, so a refused
// request leaves the tables as they were.
TTableForm* MakeParametricTable(const std::vector<int32_t>& Vars, int32_t Runs,
                                const std::string& Name) {
  if (Runs < 1 || Runs > 99999 || Vars.empty()) return nullptr;
  // Indexes above 32767 are refused because ParamTableVarIndex holds 16-bit numbers.
  for (int32_t v : Vars)
    if (!MainVariable(v) || v > 32767) return nullptr;
  std::string name = Name;
  size_t a = name.find_first_not_of(' ');
  size_t b = name.find_last_not_of(' ');
  name = a == std::string::npos ? std::string() : name.substr(a, b - a + 1);
  if (name.empty()) {
    ThrottledBeep();
    return nullptr;
  }
  if (TTableForm* f = Tables.TableForms[tkParametric].get()) {
    // Stores the current table's name in its record first, since FindTab compares the names in the
    // records.
    f->MultipleTableRefresh();
    // A name in use is extended: "Runs" becomes "Runs(copy)".
    if (f->FindTab(name) >= 0) name += "(copy)";
  }
  // Slot 0 stays unused so that a column number serves as the index: variables 5 and 9 give 0, 5,
  // 9 and a column count of 2.
  Tables.ParamTableVarIndex.assign(Vars.size() + 1, 0);
  for (size_t i = 0; i < Vars.size(); ++i)
    Tables.ParamTableVarIndex[i + 1] = static_cast<int16_t>(Vars[i]);
  Tables.ParamColumnCount = static_cast<int32_t>(Vars.size());
  return NewParametricTable(Runs, name);
}

}  // namespace kov
