// The tables section of a document (declared in TableFiles.h): per table
// kind a count, the table records of the tabbed kinds, the integral window's
// data and the table blocks.
#include <algorithm>
#include <cstring>

#include "core/CheckedMath.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/TableFiles.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// Most tables of one kind believed in a file.
constexpr int32_t MaxTablesOfKind = 10000;
constexpr int32_t IntegralColumnRecordSize = 172;
// Given to tabs from documents before 6.516, whose stored tab colour is not used.
constexpr int32_t DefaultTabColour = static_cast<int32_t>(0x8000000F);

// The stored part of TTableRec, in stored order (offsets noted). Pointers of
// the record carry nothing in the file and are written as 0.
template <class IO, class T>
void TableRecFields(IO& io, T& t) {
  // One field list serves both the reader and the writer, which keeps the two layouts in step;
  // changing the order or a width here changes the file format. These locals fill the places that
  // carry nothing: on writing they go out as 0, on reading they take the stored bytes and are
  // dropped.
  int32_t pointer = 0;
  int16_t cleared = 0;
  uint8_t spare[8] = {};
  io.Int32(t.TableNo);           // 0
  io.Int32(t.Rows);              // 4
  io.Int32(t.Cols);              // 8
  io.Int32(t.GridRows);          // 12
  io.Int32(t.GridCols);          // 16
  io.Int32(t.SumRows);           // 20
  io.Int32(t.LeftCol);           // 24
  io.Int32(t.TopRow);            // 28
  io.Int32(t.Height);            // 32
  io.Int32(t.Width);             // 36
  io.Int32(pointer);             // 40: the column chain
  io.Int32(t.Reserved1);         // 44
  io.Text(t.Name, 255);          // 48
  io.Text(t.Description, 255);   // 304
  io.Int32(t.RowInfoCount);      // 560
  io.Int32(pointer);             // 564: the row display records
  io.Int32(t.Selection.Left);    // 568
  io.Int32(t.Selection.Top);
  io.Int32(t.Selection.Right);
  io.Int32(t.Selection.Bottom);
  io.Int32(t.EditCol);           // 584
  io.Int32(t.EditRow);           // 588
  io.Byte(t.PrintSelected);      // 592
  io.Byte(t.Reserved2);          // 593
  io.Byte(t.LookupOption);       // 594
  io.Byte(t.PrintDescription);   // 595
  io.Byte(t.ShowUncert);         // 596
  io.Int16(cleared);             // 597
  for (int i = 0; i < 4; ++i) io.Byte(t.Reserved3[i]);  // 599
  io.Int32(t.FirstRun);          // 603
  io.Int32(t.LastRun);           // 607
  io.Int32(t.Reserved4[0]);      // 611
  io.Int32(t.Reserved4[1]);      // 615
  io.Int32(t.TabColor);          // 619
  io.Int16(t.FirstRunVariable);  // 623
  io.Int16(t.LastRunVariable);   // 625
  io.Int32(t.Reserved4[2]);      // 627
  io.Int32(t.Reserved4[3]);      // 631
  for (uint8_t& b : spare) io.Byte(b);  // 635..642
}

void Fail() {
  // A code already set is kept, so a more exact message from an earlier step is not replaced by
  // this general one.
  if (Run.ErrorCode <= 0) Run.ErrorCode = msgReadOperationsAborted;
}

// The integral window's column record (172 bytes): number, variable, width,
// four bytes, the header as a counted string of 30, the rest in-memory state.
void WriteIntegralColumn(TByteWriter& W, const TTableColumn& c) {
  W.I32(c.ColNo);
  W.I32(c.VarIndex);
  W.I32(c.Width);
  W.Zeros(4);
  W.ShortStr(c.Header, 30);
  // 47 bytes are written so far: three numbers and four zero bytes make 16, the header's length
  // byte and 30 characters make 31. The zeros bring the record to 172.
  W.Zeros(IntegralColumnRecordSize - 47);
}

}  // namespace

void WriteTableRecord(TByteWriter& W, const TTableRec& Rec) {
  // TableRecFields takes a record it may change, so a const one has to go through a copy. A field
  // added to that list must be copied here as well, or its default value is written.
  TTableRec copy;
  // Only the stored fields are copied (the chain stays with its record).
  copy.TableNo = Rec.TableNo;
  copy.Rows = Rec.Rows, copy.Cols = Rec.Cols;
  copy.GridRows = Rec.GridRows, copy.GridCols = Rec.GridCols;
  copy.SumRows = Rec.SumRows, copy.LeftCol = Rec.LeftCol, copy.TopRow = Rec.TopRow;
  copy.Height = Rec.Height, copy.Width = Rec.Width, copy.Reserved1 = Rec.Reserved1;
  copy.Name = Rec.Name, copy.Description = Rec.Description;
  copy.RowInfoCount = Rec.RowInfoCount, copy.Selection = Rec.Selection;
  copy.EditCol = Rec.EditCol, copy.EditRow = Rec.EditRow;
  copy.PrintSelected = Rec.PrintSelected, copy.Reserved2 = Rec.Reserved2;
  copy.LookupOption = Rec.LookupOption, copy.PrintDescription = Rec.PrintDescription;
  copy.ShowUncert = Rec.ShowUncert;
  std::memcpy(copy.Reserved3, Rec.Reserved3, sizeof copy.Reserved3);
  copy.FirstRun = Rec.FirstRun, copy.LastRun = Rec.LastRun;
  std::memcpy(copy.Reserved4, Rec.Reserved4, sizeof copy.Reserved4);
  copy.TabColor = Rec.TabColor;
  copy.FirstRunVariable = Rec.FirstRunVariable, copy.LastRunVariable = Rec.LastRunVariable;
  TableRecFields(W, copy);
}

// Does not test for the end of the data itself: the caller asks R.Has(TableRecordSize) first.
void ReadTableRecord(TByteReader& R, TTableRec& Rec) { TableRecFields(R, Rec); }

// Turns a parsed block into a live table: the sizes and the kind go into Tables, a form is made or
// an existing one gets a further table, then the block's cells are copied into its columns. A
// block without columns succeeds and changes nothing. On a later failure the form and the sizes in
// Tables may already have changed.
bool LoadTableBlock(int32_t Kind, const TTableBlock& Block, const std::string& Name) {
  if (Kind < 1 || Kind > 4) return false;
  const int32_t rows = Block.Rows;
  const int32_t cols = static_cast<int32_t>(Block.Columns.size());
  if (cols == 0) return true;
  if (Kind == tkParametric) {
    // Slot 0 stays unused because columns are numbered from 1. A column for which the block names
    // no variable gets 0.
    Tables.ParamTableVarIndex.assign(static_cast<size_t>(cols) + 1, 0);
    for (int32_t i = 0; i < cols; ++i)
      Tables.ParamTableVarIndex[static_cast<size_t>(i) + 1] =
          i < static_cast<int32_t>(Block.VarIndexes.size()) ? Block.VarIndexes[static_cast<size_t>(i)] : 0;
    Tables.ParamColumnCount = cols;
    Tables.FirstRun = 1;
    Tables.LastRun = rows;
  }
  if (Kind == tkArrays) {
    Tables.ArraysFirstRow = Block.FirstArrayIndex;
    DestroyTableForm(Kind);
  }
  // As with the arrays window, the old form goes first, so the data are loaded into a new form and
  // not into a further table of the old one.
  if (Kind == tkIntegral) DestroyTableForm(Kind);
  Tables.TableRows[Kind] = rows;
  Tables.TableCols[Kind] = cols;
  Tables.NewTableKind = Kind;
  // Compared after the setup: for the tabbed kinds a list that has not grown means that no table
  // was added, even when no error code was set.
  const size_t tablesBefore = Tables.TableLists[Kind].size();
  // Cleared so that the test below sees only an error raised while the form or the table was being
  // made.
  Run.ErrorCode = 0;
  TTableForm* f = Tables.TableForms[Kind].get();
  if (f) f->MultipleTableSetup();
  else f = CreateTableForm();
  const bool tabbed = Kind == tkParametric || Kind == tkLookup;
  if (!f || Run.ErrorCode != 0 || (tabbed && Tables.TableLists[Kind].size() == tablesBefore)) {
    Fail();
    return false;
  }
  f->TableName = Name;
  // Holding Ctrl while a table is read gives every stored column width the
  // standard 90 pixels and drops the rows' colours and borders: the way back
  // from a table whose stored look makes it unusable.
  const bool standardLook = IsCtrlDown();
  for (int32_t r = 1; r <= rows && r < static_cast<int32_t>(f->RowInfo.size()); ++r) {
    if (Block.RowInfo.empty()) break;
    TTableRowInfo ri = Block.RowInfo[static_cast<size_t>(r) - 1];
    // For kinds up to tkLookup, a colour number above 32 or a border above 1 resets the whole
    // entry to zeros, as holding Ctrl does; the other windows keep what is stored.
    if (Kind <= tkLookup && (standardLook || ri.Color > 32 || ri.Border > 1)) ri = TTableRowInfo{0, 0, 0};
    f->RowInfo[static_cast<size_t>(r)] = ri;
  }
  size_t k = 0;
  // Columns are matched by position: the k-th column of the chain takes the k-th column of the
  // block, whatever their numbers.
  for (TTableColumn* c = f->Columns.get(); c && k < Block.Columns.size(); c = c->Next.get(), ++k) {
    const TBlockColumn& bc = Block.Columns[k];
    if (bc.HasWidth) c->Width = standardLook ? 90 : bc.Width;
    c->BackColor = bc.BackColor;
    // A parametric column belongs to the variable set in ParamTableVarIndex above, so the block's
    // header and format are not copied to it.
    if (Kind != tkParametric) {
      c->Header = bc.Header;
      if (bc.HasFormat) c->Format = bc.Format;
    }
    // Comes after the stored format has been copied, so that a string column ends with the string
    // kind whatever that format says.
    if (bc.IsString) {
      c->IsString = 1;
      c->Format.Kind = fkString;
    }
    for (int32_t r = 1; r <= rows && r < static_cast<int32_t>(c->Values.size()); ++r) {
      // A text cell's value is its index among the string constants. When the block carries the
      // texts, they are entered again and the new index is used; an empty text becomes a blank
      // cell.
      Extended v = bc.Values[static_cast<size_t>(r) - 1];
      if (bc.IsString && !bc.Strings.empty())
        v = bc.Strings[static_cast<size_t>(r) - 1].empty() ? BlankValue
                                                           : AddStringConstant(bc.Strings[static_cast<size_t>(r) - 1]);
      c->Values[static_cast<size_t>(r)] = v;
      if (r < static_cast<int32_t>(c->InputFlags.size()))
        c->InputFlags[static_cast<size_t>(r)] = bc.Flags[static_cast<size_t>(r) - 1] ? 1 : 0;
    }
  }
  // Columns are left over when the form has fewer than the block, and the load then counts as
  // failed.
  if (k < Block.Columns.size()) {
    Fail();
    return false;
  }
  // The sums are worked out again from the cells just loaded, so this has to follow the column
  // loop.
  if (f->SumRows > 0)
    for (TTableColumn* c = f->Columns.get(); c; c = c->Next.get()) f->FillSumAvg(c->ColNo);
  f->MultipleTableRefresh();
  return true;
}

// Writes the count, the flag for table records and the current table's number, then the integral
// window's data or, for tabbed kinds, a record before each block. Without a form the count 0 is
// all that is written. ReadTablesOfKind reads the same order, so both must change together.
void WriteTablesOfKind(TByteWriter& W, int32_t Kind, bool Purged) {
  TTableForm* f = Kind >= 1 && Kind <= 4 ? Tables.TableForms[Kind].get() : nullptr;
  if (!f) {
    W.I32(0);
    return;
  }
  auto& list = Tables.TableLists[Kind];
  const bool several = (Kind == tkParametric || Kind == tkLookup) && !list.empty();
  if (several) f->MultipleTableRefresh();
  const int32_t count = several ? static_cast<int32_t>(list.size()) : 1;
  const int32_t current = several ? std::clamp<int32_t>(f->TableNo, 1, count) : 1;
  W.I32(count);
  // Tells the reader whether a table record stands before each block.
  W.U8(several ? 1 : 0);
  W.I32(current);
  const int32_t tag = GetTableWindowTag(Kind);
  if (Kind == tkIntegral) {
    int32_t cols = 0;
    for (TTableColumn* c = f->Columns.get(); c; c = c->Next.get()) ++cols;
    W.I32(cols);
    W.I32(std::max<int32_t>(Tables.TableRows[Kind], 0));
    W.I32(0), W.I32(0), W.I32(f->Width), W.I32(f->Height);  // the window rectangle
    W.ShortStr("noTabs", 255);
    for (TTableColumn* c = f->Columns.get(); c; c = c->Next.get()) WriteIntegralColumn(W, *c);
  }
  if (!several) {
    WriteTableBlock(W, tag, false, Purged);
    return;
  }
  const int32_t tabBefore = f->TabIndex;
  for (int32_t i = 1; i <= count; ++i) {
    // The block is written from the form's current table, so each tab is made current in turn.
    // Setting TabIndex is followed by an explicit TabControl1Change call to carry out the switch.
    if (f->TabIndex != i - 1) {
      f->TabIndex = i - 1;
      f->TabControl1Change();
    }
    WriteTableRecord(W, *list[static_cast<size_t>(i) - 1]);
    WriteTableBlock(W, tag, false, Purged);
  }
  // The loop ends on the last tab. With three tables and the first one shown before, TabIndex goes
  // from 2 back to 0.
  if (f->TabIndex != tabBefore) {
    f->TabIndex = tabBefore;
    f->TabControl1Change();
  }
}

bool ReadTablesOfKind(TByteReader& R, int32_t Kind, Extended Version) {
  const int32_t count = R.I32();
  if (R.Failed() || count < 0 || count > MaxTablesOfKind) {
    Fail();
    return false;
  }
  // A count of 0 is followed by no flag and no current number, so nothing more may be read here.
  if (count == 0) return true;
  if (Kind == tkIntegral && Version < 7.11L) return true;
  const bool several = R.U8() == 1;
  const int32_t current = R.I32();
  if (R.Failed()) {
    Fail();
    return false;
  }
  std::vector<std::string> tabNames;
  std::vector<TTableColumn> integralColumns;  // the stored column records
  if (Kind == tkIntegral) {
    const int32_t cols = R.I32();
    const int32_t rows = R.I32();
    R.Skip(16);
    // The room for names and column records is checked before the loops trust the counts: one
    // table with 3 columns needs 256 + 3 * 172 = 772 bytes.
    if (R.Failed() || cols < 0 || rows < 0 ||
        !R.Has(static_cast<size_t>(count) * 256 + static_cast<size_t>(cols) * IntegralColumnRecordSize)) {
      Fail();
      return false;
    }
    for (int32_t i = 0; i < count; ++i) tabNames.push_back(R.ShortStr(255));
    for (int32_t i = 0; i < cols; ++i) {
      TTableColumn c;
      c.ColNo = R.I32();
      c.VarIndex = R.I32();
      c.Width = R.I32();
      R.Skip(4);
      c.Header = R.ShortStr(30);
      R.Skip(IntegralColumnRecordSize - 47);
      integralColumns.push_back(std::move(c));
    }
  }
  const int32_t tag = GetTableWindowTag(Kind);
  for (int32_t i = 1; i <= count; ++i) {
    TTableRec rec;
    if (several) {
      if (!R.Has(TableRecordSize)) {
        Fail();
        return false;
      }
      ReadTableRecord(R, rec);
    }
    TTableBlock block;
    if (!ParseTableBlock(R, Kind, false, Version, block)) return false;
    std::string name = Kind == tkParametric ? "Table 1" : Kind == tkLookup ? "Lookup 1" : "Integral Table";
    if (several && !rec.Name.empty()) name = rec.Name;
    // The block has been parsed all the same, because the reader must move past it to reach what
    // follows.
    if (Kind == tkIntegral && i > 1) continue;  // one integral table is kept
    if (!LoadTableBlock(Kind, block, name)) return false;
    TTableForm* f = Tables.TableForms[Kind].get();
    if (Kind == tkIntegral && f) {
      // The stored column records name each column's number, variable and width.
      size_t k = 0;
      for (TTableColumn* c = f->Columns.get(); c && k < integralColumns.size(); c = c->Next.get(), ++k) {
        c->ColNo = integralColumns[k].ColNo;
        c->VarIndex = integralColumns[k].VarIndex;
        c->Width = integralColumns[k].Width;
        c->Header = integralColumns[k].Header;
      }
    }
    if (several && f && (Kind == tkParametric || Kind == tkLookup)) {
      TTableRec* made = Tables.TableLists[Kind].back().get();
      made->Name = rec.Name;
      f->TableName = rec.Name;
      f->LeftCol = made->LeftCol = rec.LeftCol;
      f->TopRow = made->TopRow = rec.TopRow;
      // Each field has its own version limit: a document of version 6.512 supplies its description
      // but gets the default tab colour, as that is read from 6.516 on.
      if (Version >= 6.511L) {
        made->Description = rec.Description;
      } else {
        // The file the table came from, held in the document's text: the
        // file system knows its name in UTF-8.
        made->FileName = TextFileName(rec.Description);
        made->Description.clear();
      }
      if (Version >= 6.511L) made->PrintDescription = rec.PrintDescription;
      made->TabColor = Version >= 6.516L ? rec.TabColor : DefaultTabColour;
      made->Reserved4[0] = rec.Reserved4[0];
      made->Reserved4[1] = rec.Reserved4[1];
      made->FirstRun = rec.FirstRun;
      made->LastRun = rec.LastRun;
      made->FirstRunVariable = rec.FirstRunVariable;
      made->LastRunVariable = rec.LastRunVariable;
      f->FirstRun = rec.FirstRun;
      f->LastRun = rec.LastRun;
      f->FirstRunVariable = rec.FirstRunVariable;
      f->LastRunVariable = rec.LastRunVariable;
      f->MultipleTableRefresh();
      // Name and colour are set a second time after the refresh, so the stored values stand
      // whatever the refresh put into the record.
      made->Name = rec.Name;
      made->TabColor = Version >= 6.516L ? rec.TabColor : DefaultTabColour;
    }
    (void)tag;
  }
  TTableForm* f = Tables.TableForms[Kind].get();
  if (f && several && (Kind == tkParametric || Kind == tkLookup)) {
    const int32_t n = static_cast<int32_t>(Tables.TableLists[Kind].size());
    // Loading leaves another tab current, so the stored one is selected again. The number is held
    // within the list: with three tables 0 becomes 1 and 5 becomes 3. The inner max keeps the
    // upper bound at 1 for an empty list, since clamp needs its bounds in order.
    const int32_t tab = std::clamp<int32_t>(current, 1, std::max<int32_t>(n, 1));
    if (f->TabIndex != tab - 1) {
      f->TabIndex = tab - 1;
      f->TabControl1Change();
    }
  }
  return true;
}

// Reads a block that stands alone, with no count, flag or table record before it; the kind comes
// from the tag and the name is a fixed one.
bool ReadBareTableBlock(TByteReader& R, int32_t Tag, Extended Version) {
  const int32_t kind = GetTableKindOfTag(Tag);
  TTableBlock block;
  if (!ParseTableBlock(R, kind, false, Version, block)) return false;
  // Returns before LoadTableBlock tests the kind, so an empty block succeeds whatever kind the tag
  // gave.
  if (block.Columns.empty()) return true;
  const std::string name = kind == tkParametric ? "Table 1" : kind == tkLookup ? "Lookup 1" : "";
  return LoadTableBlock(kind, block, name);
}

}  // namespace kov
