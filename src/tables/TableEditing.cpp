// The editing commands of the table windows on the model: clipboard text,
// paste with growth, deleting selections, the one-level undo copy, inserting
// and deleting rows and columns, moving columns, row borders and colours,
// the sum row, duplicating a table and sorting rows.
#include "tables/TableEditing.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "core/CoreHooks.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "tables/LookupFiles.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// Set through SetTableLayoutHook and called by MarkTableEquations; while it is null the call does
// nothing, so the model also works without a listener.
TTableLayoutHook LayoutHook = nullptr;
TStateRegistration tableLayoutHookEntry{StateHooks("TableLayoutHook", "tables/TableEditing.h", slTables, LayoutHook)};
TCurrentTableHook CurrentHook = nullptr;
TStateRegistration currentTableHookEntry{StateHooks("CurrentTableHook", "tables/TableEditing.h", slTables, CurrentHook)};

// Only these two kinds are looked up in Tables.TableLists here; the undo copy, Cut, Clear and
// DuplicateTable refuse the other kinds through this test.
bool Tabbed(int32_t kind) { return kind == tkParametric || kind == tkLookup; }

// Decides how Values is read: in a string column a cell holds the index returned by
// AddStringConstant, not a number. A lookup column counts as text by its format alone, even with
// IsString at 0.
bool IsStringColumn(const TTableForm& f, const TTableColumn* c) {
  return c->IsString != 0 || (f.Kind == tkLookup && c->Format.Kind == fkString);
}

// The record that holds the current table of a tabbed form, null otherwise.
TTableRec* CurrentRecord(TTableForm& f) {
  if (!Tabbed(f.Kind)) return nullptr;
  auto& list = Tables.TableLists[f.Kind];
  if (f.TableNo < 1 || static_cast<size_t>(f.TableNo) > list.size()) return nullptr;
  TTableRec* rec = list[f.TableNo - 1].get();
  // The record is accepted only when it shares the form's chain or has none yet. A record with a
  // different chain gives null, so that Detach and AttachHead then work on the form alone and
  // leave that record's columns untouched.
  return rec && (rec->Columns.get() == f.Columns.get() || !rec->Columns) ? rec : nullptr;
}

// The current chain taken apart into its columns (the form and its record
// let go of it); Attach puts a chain back in their place.
std::vector<std::unique_ptr<TTableColumn>> Detach(TTableForm& f, TTableRec*& rec) {
  // Rec is an output: the caller must hand the same record to Attach or AttachHead, which decide
  // by it where the chain goes back. Between the two calls the form has no columns, so nothing
  // that walks Columns may run, and each path out must attach again.
  rec = CurrentRecord(f);
  std::unique_ptr<TTableColumn> head;
  if (rec && rec->Columns) {
    (void)f.Columns.release();
    head = std::move(rec->Columns);
  } else {
    // Also reached when the record exists but has no chain yet: the columns come from the form,
    // and AttachHead later gives them to the record.
    head = std::move(f.Columns);
  }
  std::vector<std::unique_ptr<TTableColumn>> cols;
  while (head) {
    // Next is taken out before the column moves into the vector, so each column ends up with an
    // empty Next and erasing one from the vector frees that column only, not the ones behind it.
    std::unique_ptr<TTableColumn> next = std::move(head->Next);
    cols.push_back(std::move(head));
    head = std::move(next);
  }
  return cols;
}

// Builds the chain from the back, so each column takes over the finished rest: for A, B, C it
// makes C, then B-C, then A-B-C. The vector is left empty, and an empty vector gives a null head.
std::unique_ptr<TTableColumn> Link(std::vector<std::unique_ptr<TTableColumn>>& cols) {
  std::unique_ptr<TTableColumn> head;
  for (size_t i = cols.size(); i-- > 0;) {
    cols[i]->Next = std::move(head);
    head = std::move(cols[i]);
  }
  cols.clear();
  return head;
}

void AttachHead(TTableForm& f, TTableRec* rec, std::unique_ptr<TTableColumn> head) {
  if (rec) {
    rec->Columns = std::move(head);
    // Record and form then point at the same chain, which is why Detach releases the form's
    // pointer rather than resetting it. The form must already be empty here, or reset would drop a
    // chain it still holds.
    f.Columns.reset(rec->Columns.get());
  } else {
    f.Columns = std::move(head);
  }
}

void Attach(TTableForm& f, TTableRec* rec, std::vector<std::unique_ptr<TTableColumn>>& cols) {
  AttachHead(f, rec, Link(cols));
}

// Rebuilds the column-to-variable table from the chain. It is 1-based with entry 0 unused: columns
// showing variables 7 and 3 give {0, 7, 3}. Call it after a change to the order or number of
// parametric columns; for other kinds nothing is stored.
void RenumberParametric(TTableForm& f) {
  int32_t n = 0;
  for (TTableColumn* c = f.Columns.get(); c; c = c->Next.get()) ++n;
  if (f.Kind != tkParametric) return;
  Tables.ParamTableVarIndex.assign(static_cast<size_t>(n) + 1, 0);
  n = 0;
  for (TTableColumn* c = f.Columns.get(); c; c = c->Next.get())
    Tables.ParamTableVarIndex[++n] = static_cast<int16_t>(c->VarIndex);
}

// Makes ColNo run 1..n in chain order again after a column was removed. VarIndex is left alone,
// since in a parametric table it names the variable and not the position.
void Renumber(TTableForm& f) {
  int32_t n = 0;
  for (TTableColumn* c = f.Columns.get(); c; c = c->Next.get()) c->ColNo = ++n;
  RenumberParametric(f);
}

int Ask(int id, int kind) { return DisplayMessage(MessageText(id), kind, true); }

// The sums are stored results, not computed on display, so the commands here that change values or
// rows of a parametric table call this afterwards. Without a sum row there is nothing to fill.
void FillAllSums(TTableForm& f) {
  if (f.Kind != tkParametric || f.SumRows == 0) return;
  for (TTableColumn* c = f.Columns.get(); c; c = c->Next.get()) f.FillSumAvg(c->ColNo);
}

// Strips blanks and control characters at both ends, which also removes the CR of a CRLF line end.
// Quotes go only when the field starts with one: 'a b' in quotes becomes a b, while it's keeps its
// apostrophe.
std::string TrimField(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  std::string r = s.substr(a, b - a);
  if (!r.empty() && r[0] == '\'') r.erase(std::remove(r.begin(), r.end(), '\''), r.end());
  return r;
}

}  // namespace

// ---- Pasted text --------------------------------------------------------------------

TPasteReader::TPasteReader(std::string text) : text_(std::move(text)) {
  // Text from the first NUL onwards is dropped, so that nothing behind a terminator is read as
  // cells.
  size_t nul = text_.find('\0');
  if (nul != std::string::npos) text_.resize(nul);
  // A lone CR (the line end of older programs) ends a line as LF does: a
  // cell holds one line, and a CR inside one would be written raw by Save
  // Table and split the file's line there.
  for (size_t i = 0; i < text_.size(); ++i)
    if (text_[i] == '\r' && (i + 1 == text_.size() || text_[i + 1] != '\n')) text_[i] = '\n';
  // One tab anywhere makes tabs the only field separator for the whole text; blanks then belong to
  // the fields. Only a text without tabs is split at blanks.
  tabs_ = text_.find('\t') != std::string::npos;
}

// True when nothing but blanks and control characters is left. Paste asks this after each line, so
// empty lines at the end of the clipboard text do not make the table grow. The position does not
// move.
bool TPasteReader::AtEnd() const {
  for (size_t i = pos_; i < text_.size(); ++i)
    if (static_cast<unsigned char>(text_[i]) > ' ') return false;
  return true;
}

void TPasteReader::SkipLine() {
  size_t lf = text_.find('\n', pos_);
  pos_ = lf == std::string::npos ? text_.size() : lf + 1;
}

// Reads one field and steps over its separator. For "1 2" and a line end, the first call gives 1
// with LineEnded false, the second gives 2 with LineEnded true. False is returned only when the
// text is used up, and Field and LineEnded are then left as they were.
bool TPasteReader::Next(bool StringColumn, std::string& Field, bool& LineEnded) {
  if (pos_ >= text_.size()) return false;
  // A text column takes the rest of the line as one field when there are no tabs, so that a phrase
  // such as "cold water" stays in one cell.
  bool blanks = !tabs_ && !StringColumn;
  if (blanks)
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  size_t start = pos_;
  bool quoted = false;
  // True unless a separator is found: text that stops without a line feed also ends its line, and
  // the field then reaches to the end of the text.
  LineEnded = true;
  size_t end = text_.size();
  while (pos_ < text_.size()) {
    char ch = text_[pos_];
    if (ch == '\n') {
      end = pos_++;
      break;
    }
    // An open quote protects blanks only. A tab or a line feed still ends the field, so an
    // unmatched apostrophe cannot swallow the following lines.
    if (ch == '\'') quoted = !quoted;
    if (ch == '\t' || (blanks && ch == ' ' && !quoted)) {
      end = pos_++;
      LineEnded = false;
      if (ch == ' ') {
        // A run of blanks is one separator; blanks before the line's end
        // separate nothing.
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        if (pos_ >= text_.size()) {
          LineEnded = true;
        } else if (text_[pos_] == '\n' || text_[pos_] == '\r') {
          size_t lf = text_.find('\n', pos_);
          // Only blanks and CRs may stand before the line feed for the line to count as ended. "3
          // " before a CRLF therefore yields 3 with LineEnded true, not 3 and an extra empty field
          // that would be put in the next column.
          if (lf == std::string::npos || text_.find_first_not_of(" \r", pos_) == lf) {
            pos_ = lf == std::string::npos ? text_.size() : lf + 1;
            LineEnded = true;
          }
        }
      }
      break;
    }
    ++pos_;
  }
  Field = TrimField(text_.substr(start, end - start));
  return true;
}

// Accepts the field only when the whole of it is one decimal number. Value is written on success
// only, so a caller's default such as BlankValue survives a refusal.
bool PastedNumber(const std::string& Field, Extended& Value) {
  if (Field.empty()) return false;
  // Read as a number typed into a box is (one reader for both): under a
  // decimal comma "45,25" as the table's own copy writes it, "1.234,5" with
  // its grouping, and "55.75" as another program writes it; grouping points
  // only where they group digits ("1.000" is a thousand, as typed).
  std::string s = NumberTextForReading(Field);
  if (s.empty()) return false;
  // A decimal number only: no hexadecimal, no "inf" or "nan" words.
  for (char ch : s)
    if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == '+' || ch == '-' ||
          ch == 'e' || ch == 'E'))
      return false;
  // Read whole and exactly, whatever the C library's locale says (strtold
  // would stop at the point under a decimal-comma locale).
  const char* first = s.data();
  const char* last = s.data() + s.size();
  // from_chars does not take a leading plus, so it is skipped: "+5" is read as 5. When another
  // sign follows, the plus stays and the field is refused, otherwise "+-5" would pass as -5.
  if (*first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') ++first;
  Extended v = 0;
  const auto r = std::from_chars(first, last, v, std::chars_format::general);
  // Comparing the stop position with the end refuses fields that merely begin with a number:
  // "12-3" stops after 12. A value out of range reports an error and is refused as well.
  if (r.ec != std::errc() || r.ptr != last) return false;
  Value = v;
  return true;
}

// Returns the hook that was set before, so a caller can put it back later. Passing null switches
// the notification off.
TTableLayoutHook SetTableLayoutHook(TTableLayoutHook Hook) { return std::exchange(LayoutHook, Hook); }

TCurrentTableHook SetCurrentTableHook(TCurrentTableHook Hook) { return std::exchange(CurrentHook, Hook); }

void CurrentTableChanged(int32_t Kind) {
  if (CurrentHook) CurrentHook(Kind);
}

void MarkTableEquations(int32_t Kind) {
  if (LayoutHook) LayoutHook(Kind);
}

// ---- Copy ---------------------------------------------------------------------------

std::string TTableForm::CopyText(bool WithHeaders, bool EFormat) {
  // Copying, CopyEFormat and the thousands separator are shared state that holds only while the
  // cells are read. They are put back just before the return, so a new early exit in between would
  // have to restore them too.
  Copying = 1;
  CopyEFormat = EFormat ? 1 : 0;
  uint8_t grouping = Settings.Preferences.ThousandsSeparator;
  Settings.Preferences.ThousandsSeparator = 0;
  TGridRect s = Selection;
  // Limits the selection to data columns and rows; column 0 and row 0 are not copied as cells.
  // After ClearSelection, Right and Bottom are -1, both loops run zero times, and a copy without
  // headers gives an empty string.
  if (s.Right >= GridCols) s.Right = GridCols - 1;
  if (s.Left < 1) s.Left = 1;
  if (s.Top < 1) s.Top = 1;
  std::vector<TTableColumn*> cols;
  for (int32_t c = s.Left; c <= s.Right; ++c) cols.push_back(theDataLink(c));
  std::string out;
  auto addLine = [&](const std::vector<std::string>& fields, bool lineEnd) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i) out += '\t';
      out += fields[i];
    }
    if (lineEnd) out += "\r\n";
  };
  if (WithHeaders) {
    std::vector<std::string> names, units;
    for (TTableColumn* c : cols) {
      std::string name, unit;
      if (c) {
        // These two kinds get the unit from HeaderInfo and have it put in brackets here. For the
        // other kinds the unit is whatever stands after the CR in the header, brackets included:
        // "Speed", CR, "[m/s]" gives the unit line entry [m/s].
        if (Kind == tkParametric || Kind == tkIntegral) {
          name = c->Header;
          TDisplayFormat fmt;
          std::string n2;
          HeaderInfo(c, n2, fmt, unit);
          if (!unit.empty()) unit = "[" + unit + "]";
        } else {
          GetColumnHeaderName(c, name);
          size_t cr = c->Header.find('\r');
          if (cr != std::string::npos) unit = c->Header.substr(cr + 1);
        }
      }
      // Pushed for a missing column as well, as an empty text, so that names, units and cells stay
      // lined up under the same tab positions.
      names.push_back(name);
      units.push_back(unit);
    }
    addLine(names, true);
    addLine(units, true);
  }
  for (int32_t r = s.Top; r <= s.Bottom; ++r) {
    std::vector<std::string> fields;
    for (TTableColumn* c : cols) {
      std::string text;
      uint8_t input = 0;
      if (c) GetMyCell(TableNo, r, c->ColNo, text, input, 2);
      fields.push_back(text);
    }
    // The last row gets no line end: a 2 by 2 selection gives a, tab, b, CRLF, c, tab, d. A single
    // cell is thus copied as its bare text.
    addLine(fields, r < s.Bottom);
  }
  Settings.Preferences.ThousandsSeparator = grouping;
  Copying = 0;
  CopyEFormat = 0;
  return out;
}

void TTableForm::CopyTtoClip(bool WithHeaders, bool EFormat) {
  // The macro line and the text both read the selection, so they come before it is collapsed to
  // its top left cell below.
  RecordTableMacroLine(TableCopyMacroLine(Kind, TableName, Selection.Top, Selection.Left,
                                          Selection.Bottom, Selection.Right));
  UI().SetClipboardText(CopyText(WithHeaders, EFormat));
  Selection.Right = Selection.Left;
  Selection.Bottom = Selection.Top;
}

void TTableForm::Cut1Click() {
  if (!Tabbed(Kind)) return;
  MakeUndo();
  // CopyTtoClip collapses the selection to one cell; without this copy only that cell would be
  // blanked.
  TGridRect s = Selection;
  CopyTtoClip(false, true);
  Selection = s;
  for (int32_t c = std::max(s.Left, 1); c <= s.Right; ++c) {
    TTableColumn* col = theDataLink(c);
    if (!col) continue;
    // The bound on CellCount keeps a selection that reaches beyond the stored cells, for instance
    // into the sum row, from writing past the column's arrays.
    for (int32_t r = std::max(s.Top, 1); r <= s.Bottom && r < col->CellCount(); ++r) {
      col->Values[r] = BlankValue;
      col->InputFlags[r] = 0;
    }
  }
  ClearSelection();
  Workspace.DocumentSaved = false;
}

// ---- Paste --------------------------------------------------------------------------

bool TTableForm::Paste() {
  // Fills the table from the clipboard, field by field from the current column. The undo copy is
  // taken before the first cell changes, so one Undo takes back cells, headers and growth of a
  // tabbed table together. Returns false when the user refuses a question that stops the paste or
  // when ShiftRows fails.
  MakeUndo();
  bool columnsAdded = false, rowsAdded = false, refused = false, completed = true;
  // A No to adding columns holds for the whole paste: each later long line
  // drops its extra fields without asking again.
  bool columnsRefused = false;
  Navigating = 1;
  const int32_t startCol = std::max(Col, 1);
  // With PasteOption 0 the data starts at the current row. Otherwise it starts at row 0, so the
  // first clipboard line becomes the headers and, with option 2, the second one the units; data
  // then goes to row 1 onwards.
  const int32_t startRow = PasteOption == 0 ? std::max(Row, 1) : 0;
  const int32_t firstDataRow = startRow >= 1 ? startRow : 1;
  TPasteReader reader(UI().ClipboardText());
  TTableColumn* c = theDataLink(startCol);
  if (!reader.AtEnd() && c) {
    int32_t row = startRow, col = startCol;
    bool unitsLine = false;  // row 0 holds the units line now
    std::string field;
    bool lineEnded = false;
    while (true) {
      // Asked again for each field, because a Yes further down can turn this column into a text
      // column in the middle of the paste. Row 0 is header text and is not split by the column's
      // type.
      bool stringCol = row >= 1 && IsStringColumn(*this, c);
      if (!reader.Next(stringCol, field, lineEnded)) break;
      if (row == 0) {
        if (!unitsLine) {
          c->Header = field;
        } else if (!field.empty()) {
          std::string u = field;
          if (u.size() > 1 && u.front() == '[' && u.back() == ']') u = u.substr(1, u.size() - 2);
          // Replaces whatever stood after the CR and keeps the name before it. The field's own
          // brackets were removed above, so both "m/s" and "[m/s]" end as [m/s]. An empty unit
          // leaves the header as it is.
          c->Header = c->Header.substr(0, c->Header.find('\r')) + "\r[" + u + "]";
        }
      } else if (row < c->CellCount()) {
        Extended value = BlankValue;
        if (stringCol) {
          c->Values[row] = AddStringConstant(field);
          c->InputFlags[row] = 1;
        } else if (field.empty()) {
          c->Values[row] = BlankValue;
          c->InputFlags[row] = 0;
        } else if (PastedNumber(field, value)) {
          c->Values[row] = value;
          c->InputFlags[row] = 1;
        } else {
          Run.MessageParams[1] = "'" + field + "'";
          Run.MessageParams[2] = "row " + std::to_string(row) + " column " + std::to_string(col);
          // Yes turns every number of the column into a text for good, and a
          // copy with its header lines brings a text to the first row: only a
          // person may agree to that. A run without one logs the question and
          // the refusal and takes No, which stops the paste and leaves the
          // cell as it was.
          int answer = (row == firstDataRow || row == 1)
                           ? AskRiskyQuestion(MessageText(msgNonNumericPasteAskString), 6, true)
                           : Ask(msgNonNumericPasteAskString, 0);
          if (answer != mrYes) {
            // This exit bypasses the end of the method, so Navigating has to be cleared here as
            // well.
            Navigating = 0;
            return false;
          }
          // The numbers the column held before stay as the texts they were
          // shown as; as string indexes they would show as placeholders.
          std::vector<std::string> shown(static_cast<size_t>(c->CellCount()));
          for (int32_t r = 1; r <= Tables.TableRows[Kind] && r < c->CellCount(); ++r) {
            // Blank cells lie above CellValueLimit and stay blank; written this way, the test also
            // passes over a NaN. The row being pasted is left out because it gets the new field
            // below.
            if (r == row || !(c->Values[r] <= CellValueLimit)) continue;
            uint8_t input = 0;
            GetMyCell(0, r, c->ColNo, shown[static_cast<size_t>(r)], input, 2);
          }
          // The switch comes only after the loop above has collected the shown texts, since
          // GetMyCell reads the cells as numbers until then. A column holding 1.5 in row 1 that
          // receives abc in row 2 ends with the texts 1.5 and abc.
          c->Format = MakeFormat(fkString, c->Format.Digits);
          c->IsString = 1;
          for (int32_t r = 1; r < static_cast<int32_t>(shown.size()); ++r)
            if (!shown[static_cast<size_t>(r)].empty())
              c->Values[r] = AddStringConstant(shown[static_cast<size_t>(r)]);
          c->Values[row] = AddStringConstant(field);
          c->InputFlags[row] = 1;
        }
      }
      // The edit box gets the field that went into the starting cell. A number is passed through
      // LocalizeDecimalPoint so that it appears as the user types numbers; texts and headers are
      // shown as they came.
      if (row == startRow && col == startCol) {
        Extended v;
        if (row >= 1 && !IsStringColumn(*this, c) && PastedNumber(field, v))
          LocalizeDecimalPoint(field, EditText);
        else
          EditText = field;
      }
      if (!lineEnded) {
        ++col;
        if (col > Tables.TableCols[Kind]) {
          bool add = false;
          // Only a lookup table can grow sideways here. For the other kinds the fields beyond the
          // last column are dropped and the paste goes on with the next line.
          if (Kind == tkLookup) {
            if (!columnsAdded && !columnsRefused) {
              Run.MessageParams[1] = "columns";
              columnsAdded = Ask(msgClipboardLargerThanTable, 6) == mrYes;
              columnsRefused = !columnsAdded;
            }
            add = columnsAdded;
          }
          if (add) {
            std::unique_ptr<TTableColumn> n = NewTableColumn(Tables.TableRows[Kind] + 1, Tag);
            if (!n) break;
            n->ColNo = col;
            n->VarIndex = col;
            n->Format = MakeFormat(fkAutomatic, static_cast<int16_t>(Settings.AutoFormatDigits));
            n->Header = "Column" + std::to_string(col);
            n->IsString = 0;
            TTableColumn* last = c;
            while (last->Next) last = last->Next.get();
            last->Next = std::move(n);
            // The next field of this line belongs in the column just added, so the walk continues
            // there.
            c = last->Next.get();
            ++GridCols;
            ++Tables.TableCols[Kind];
          } else {
            reader.SkipLine();
            lineEnded = true;
          }
        } else {
          c = c->Next.get();
          // The chain may end before the column count does; the rest of the line is then dropped
          // instead of following a null pointer.
          if (!c) {
            reader.SkipLine();
            lineEnded = true;
          }
        }
      }
      if (lineEnded) {
        if (reader.AtEnd()) break;
        if (row == 0 && PasteOption == 2 && !unitsLine)
          unitsLine = true;
        else
          ++row;
        col = startCol;
        c = theDataLink(startCol);
        if (row > Tables.TableRows[Kind]) {
          // Asked once: a Yes holds for the rest of the paste, and the table then grows by one row
          // for each further line. A No ends the paste but keeps the rows already filled.
          if (!rowsAdded) {
            Run.MessageParams[1] = "rows";
            rowsAdded = Ask(msgClipboardLargerThanTable, 6) == mrYes;
            if (!rowsAdded) {
              refused = true;
              break;
            }
          }
          if (!ShiftRows(Tables.TableRows[Kind], 1)) {
            completed = false;
            break;
          }
          // ShiftRows has replaced the cell arrays and refreshed the form, so the column is looked
          // up again before it is written to.
          c = theDataLink(startCol);
        }
      }
    }
  }
  RegisterEdit();
  Navigating = 0;
  Row = startRow >= 1 ? startRow : 1;
  // Added rows were already handled inside ShiftRows; only added columns still need the row
  // information and the refresh.
  if (columnsAdded) {
    ManageRowInfo();
    MultipleTableRefresh();
  }
  EditRow = -1;
  if (Kind == tkParametric || Kind == tkLookup)
    RecordTableMacroLine(TablePasteMacroLine(Kind, TableName, startRow, startCol));
  Workspace.DocumentSaved = false;
  FillAllSums(*this);
  return completed && !refused;
}

// ---- Selections and deleting ------------------------------------------------------------

void TTableForm::SelectAll() {
  // Leaves out the fixed row and column 0 but includes the sum row: 10 runs with a sum row have
  // GridRows 12, so Bottom becomes 11.
  Selection = TGridRect{1, 1, GridCols - 1, GridRows - 1};
}

void TTableForm::ClearSelection() { Selection = TGridRect{-1, -1, -1, -1}; }

// Deletes what the selection covers: the whole table, whole rows or whole columns; a partial block
// changes nothing. True is returned only after DisposeAll has run, and the caller should then not
// go on working with the form's table.
bool TTableForm::Clear() {
  if (!Tabbed(Kind)) {
    ThrottledBeep();
    return false;
  }
  MakeUndo();
  const TGridRect s = Selection;
  const int32_t lastGridRow = GridRows - 1;
  const bool allCols = s.Left <= 1 && s.Right >= GridCols - 1;
  const bool allRows = s.Top <= 1 && s.Bottom >= GridRows - 1;
  const int askId = Kind == tkParametric ? msgDeleteParametricTable : msgDeleteLookupTable;
  if (allCols && ((s.Top == 1 && s.Bottom >= lastGridRow) || (s.Top < 1 && allRows))) {
    if (Ask(askId, 2) != mrOK) return false;
    Workspace.DocumentSaved = false;
    // A selection from the header row (Top below 1) goes to DisposeAll even when there are several
    // tables. One that starts at row 1 removes just the current table as long as others remain.
    if (Tables.TableLists[Kind].size() <= 1 || s.Top < 1) {
      DisposeAll();
      return true;
    }
    DeleteSingleTable(TableNo);
    TabIndex = 0;
    TabControl1Change();
    return false;
  }
  if (allCols && s.Top >= 1) {
    // The selection can include the sum row, which is not a stored run, so the bottom is limited
    // to the real rows. Selecting rows 3 to 5 then calls ShiftRows(2, -3): keep two rows, remove
    // the next three.
    int32_t bottom = std::min(s.Bottom, Tables.TableRows[Kind]);
    int32_t removed = bottom - s.Top + 1;
    if (removed < 1) return false;
    if (!ShiftRows(s.Top - 1, -removed)) return false;
    if (Kind == tkParametric) LastRun = Tables.TableRows[Kind];
    MultipleTableRefresh();
    return false;
  }
  if (allRows) {
    // The columns are collected first because DeleteColumn renumbers the rest: after column 2 is
    // deleted the old column 3 has ColNo 2, and testing numbers during the deletion would pick the
    // wrong ones.
    std::vector<TTableColumn*> gone;
    for (TTableColumn* c = Columns.get(); c; c = c->Next.get())
      if (c->ColNo >= s.Left && c->ColNo <= s.Right) gone.push_back(c);
    for (TTableColumn* c : gone)
      if (DeleteColumn(c)) return true;
    MultipleTableRefresh();
  }
  return false;
}

void TTableForm::ClearRows1Click() {
  for (int32_t r = std::max(Selection.Top, 1); r <= Selection.Bottom; ++r)
    for (int32_t c = 1; c <= GridCols - 1; ++c) SetmyCell(TableNo, Kind, BlankValue, r, c, 0);
  ClearSelection();
}

// ---- Undo ---------------------------------------------------------------------------

void TTableForm::DisposeUndo() { UndoColumns.reset(); }

// Keeps a deep copy of the current table, replacing the previous one. If the chain is shorter than
// the column count or a column cannot be made, UndoColumns stays empty and Undo does nothing. Call
// it before the first change of a command.
void TTableForm::MakeUndo() {
  if (!Tabbed(Kind)) return;
  DisposeUndo();
  UndoRows = Tables.TableRows[Kind];
  UndoCols = Tables.TableCols[Kind];
  UndoKind = Kind;
  UndoGridCols = GridCols;
  UndoGridRows = GridRows;
  if (UndoCols < 1) return;
  std::vector<std::unique_ptr<TTableColumn>> copy;
  TTableColumn* c = Columns.get();
  for (int32_t n = 0; n < UndoCols; ++n, c = c->Next.get()) {
    if (!c) return;
    std::unique_ptr<TTableColumn> u = NewTableColumn(UndoRows + 1, Tag);
    if (!u) return;
    u->Header = c->Header;
    u->VarIndex = c->VarIndex;
    u->Format = c->Format;
    u->IsString = c->IsString;
    u->ColNo = c->ColNo;
    // The column's look goes with it: an Undo must not reset its width or
    // colour (and so the window's fit to its columns).
    u->Width = c->Width;
    u->BackColor = c->BackColor;
    for (int32_t r = 1; r <= UndoRows && r < c->CellCount() && r < u->CellCount(); ++r) {
      u->Values[r] = c->Values[r];
      u->InputFlags[r] = c->InputFlags[r];
    }
    copy.push_back(std::move(u));
  }
  // Stored only once the copy is complete, so Undo can never bring back half a table.
  UndoColumns = Link(copy);
}

// Exchanges the table with its undo copy rather than just restoring it, so a second Undo brings
// the undone change back. The row, column and grid counts must be swapped together with the chain,
// or they would describe the other table.
void TTableForm::Undo() {
  if (!Tabbed(Kind) || !UndoColumns) return;
  TTableRec* rec = nullptr;
  std::vector<std::unique_ptr<TTableColumn>> cols = Detach(*this, rec);
  std::unique_ptr<TTableColumn> current = Link(cols);
  AttachHead(*this, rec, std::move(UndoColumns));
  UndoColumns = std::move(current);
  std::swap(Tables.TableRows[Kind], UndoRows);
  std::swap(GridRows, UndoGridRows);
  std::swap(Tables.TableCols[Kind], UndoCols);
  std::swap(GridCols, UndoGridCols);
  Workspace.DocumentSaved = false;
  if (Kind == tkParametric) {
    RenumberParametric(*this);
    TProblemRec* p = Workspace.MainProblem;
    // The variable's format is kept in step with its column, so the formats that came back with
    // the undo copy are also written to the main program's variables.
    for (TTableColumn* c = Columns.get(); c; c = c->Next.get())
      if (TVariableRec* v = p ? p->Var(c->VarIndex) : nullptr) v->Format = c->Format;
    if (LastRun > Tables.TableRows[Kind]) LastRun = Tables.TableRows[Kind];
  }
  ManageRowInfo();
  MultipleTableRefresh();
}

// ---- Rows ---------------------------------------------------------------------------

bool TTableForm::ShiftRows(int32_t P, int32_t Delta) {
  // Opens Delta empty rows after row P, or removes -Delta rows after it when Delta is negative.
  // With 5 rows, P=2 and Delta=2 the old rows 3 to 5 become 5 to 7 and rows 3 and 4 are new; with
  // Delta=-2 the old row 5 becomes row 3.
  const int32_t oldRows = std::max(Tables.TableRows[Kind], 0);
  P = std::clamp(P, 0, oldRows);
  // A deletion running past the end is cut short: of 5 rows, P=4 and Delta=-3 remove only row 5,
  // so Delta becomes -1 and newRows cannot turn negative.
  if (Delta < 0 && P - Delta > oldRows) Delta = P - oldRows;
  const int32_t newRows = oldRows + Delta;
  const uint8_t newFlag = Kind == tkParametric ? 0 : 1;
  // Index 0 is unused because rows count from 1, and one cell more than the last row is kept.
  const size_t cells = static_cast<size_t>(newRows) + 2;
  DisposeUncertainty();
  try {
    for (TTableColumn* c = Columns.get(); c; c = c->Next.get()) {
      std::vector<Extended> values(cells, BlankValue);
      std::vector<uint8_t> flags(cells, newFlag);
      auto copyCell = [&](int32_t to, int32_t from) {
        // A source row outside either of the column's arrays is skipped, so its target keeps the
        // blank value and the default flag set above.
        if (from >= 1 && from < c->CellCount() && from < static_cast<int32_t>(c->InputFlags.size())) {
          values[to] = c->Values[from];
          flags[to] = c->InputFlags[from];
        }
      };
      for (int32_t r = 1; r <= P; ++r) copyCell(r, r);
      // The start lies behind the gap when rows are inserted and directly after P when they are
      // removed; r - Delta is the old row in both cases. The copy goes into fresh arrays, so no
      // cell is overwritten before it was read.
      for (int32_t r = P + 1 + std::max(Delta, 0); r <= newRows; ++r) copyCell(r, r - Delta);
      c->Values = std::move(values);
      c->InputFlags = std::move(flags);
      c->ValuesSize = static_cast<int32_t>(10 * cells);
      c->FlagsSize = static_cast<int32_t>(cells);
    }
  } catch (const std::bad_alloc&) {
    Run.ErrorCode = msgOutOfMemoryOperation;
    DisplayMessage(MessageText(msgOutOfMemoryOperation), 0, true);
    return false;
  }
  Tables.TableRows[Kind] = newRows;
  // One row for the header plus the sum row if it is shown: 7 rows with a sum row give 9. The sums
  // are filled only after this, when the new row count is in place.
  GridRows = newRows + SumRows + 1;
  ManageRowInfo();
  FillAllSums(*this);
  Workspace.DocumentSaved = false;
  MultipleTableRefresh();
  return true;
}

void TTableForm::InsertTableRows(int32_t AfterRow, int32_t Count) {
  // ShiftRows takes no undo copy itself, because Paste calls it once per added row and would lose
  // the state from before the paste. Commands that use it make the copy first.
  MakeUndo();
  if (!ShiftRows(AfterRow, Count)) return;
  if (Kind == tkParametric) LastRun = Tables.TableRows[Kind];
  MultipleTableRefresh();
}

void TTableForm::DisposeUncertainty() {
  for (TTableColumn* c = Columns.get(); c; c = c->Next.get()) {
    c->Uncerts.clear();
    c->UncertPos = NoUncertainties;
  }
}

// ---- Columns ------------------------------------------------------------------------------

int32_t TTableForm::InsertLookupColumns(int32_t AfterCol, int32_t Delta) {
  const int32_t cols = Tables.TableCols[Kind];
  if (cols + Delta > 1000) {
    Run.MessageParams[1] = "1000";
    Run.MessageParams[2] = "for a Lookup Table";
    DisplayMessage(MessageText(msgColumnLimit), 0, true);
    return 0;
  }
  AfterCol = std::clamp(AfterCol, 0, cols);
  // A deletion ends at the last column: with 5 columns, AfterCol 4 and Delta -3 remove only column
  // 5.
  if (Delta < 0 && AfterCol - Delta > cols) Delta = AfterCol - cols;
  // New columns are made before anything changes: when memory runs out the
  // table stays as it was.
  std::vector<std::unique_ptr<TTableColumn>> fresh;
  // Runs only for an insertion. Names follow the new positions: two columns after column 3 are
  // called New 4 and New 5.
  for (int32_t k = 1; k <= Delta; ++k) {
    std::unique_ptr<TTableColumn> n = NewTableColumn(Tables.TableRows[Kind] + 1, Tag);
    if (!n) return 0;
    n->ColNo = AfterCol + k;
    n->Header = "New " + std::to_string(AfterCol + k);
    n->Format = MakeFormat(fkAutomatic, 3);
    n->IsString = 0;
    fresh.push_back(std::move(n));
  }
  TTableRec* rec = nullptr;
  std::vector<std::unique_ptr<TTableColumn>> chain = Detach(*this, rec);
  // Chain indexes start at 0, so AfterCol is the index of the first column behind it: AfterCol 2
  // and Delta -3 erase indexes 2 to 4, which are columns 3 to 5.
  if (Delta < 0)
    chain.erase(chain.begin() + AfterCol, chain.begin() + AfterCol - Delta);
  else
    chain.insert(chain.begin() + AfterCol, std::make_move_iterator(fresh.begin()),
                 std::make_move_iterator(fresh.end()));
  int32_t n = 0;
  for (auto& c : chain) {
    c->ColNo = ++n;
    // A lookup column stands for no variable, so its VarIndex simply equals its position and must
    // be renumbered with it.
    c->VarIndex = n;
  }
  Attach(*this, rec, chain);
  Tables.TableCols[Kind] = n;
  GridCols = n + 1;
  Workspace.DocumentSaved = false;
  MultipleTableRefresh();
  MarkLookupEquations();
  return 1;
}

// Finds the column by its address and frees it, so the caller's pointer is invalid afterwards.
// True is returned only when the last column of the only table went and DisposeAll ran; a column
// that is not in the chain gives false and changes nothing.
bool TTableForm::DeleteColumn(TTableColumn* Column) {
  TTableRec* rec = nullptr;
  std::vector<std::unique_ptr<TTableColumn>> chain = Detach(*this, rec);
  auto it = std::find_if(chain.begin(), chain.end(),
                         [&](const std::unique_ptr<TTableColumn>& c) { return c.get() == Column; });
  bool found = it != chain.end();
  if (found) chain.erase(it);
  // Has to run whether or not the column was found, since Detach has emptied the form.
  Attach(*this, rec, chain);
  if (!found) return false;
  --Tables.TableCols[Kind];
  --GridCols;
  Renumber(*this);
  MarkLookupEquations();
  Workspace.DocumentSaved = false;
  // Columns left means the work is done. A table without columns is not kept: it is removed from
  // the list if others exist, otherwise DisposeAll is called.
  if (Columns) return false;
  if (Tabbed(Kind) && Tables.TableLists[Kind].size() > 1) {
    DeleteSingleTable(TableNo);
    TabIndex = 0;
    TabControl1Change();
    return false;
  }
  DisposeAll();
  return true;
}

// Moves column From so that it ends at position To. With A B C D, From 1 and To 3, taking A out
// renumbers B C D as 1 2 3, A goes in before D, and the order becomes B C A D. A To beyond the end
// puts it last.
void TTableForm::Reorder(int32_t From, int32_t To) {
  TTableRec* rec = nullptr;
  std::vector<std::unique_ptr<TTableColumn>> chain = Detach(*this, rec);
  // The old numbers are kept for the arrays links below, which still refer to them after ColNo has
  // been renewed.
  for (auto& c : chain) c->OldColNo = c->ColNo;
  auto it = std::find_if(chain.begin(), chain.end(),
                         [&](const std::unique_ptr<TTableColumn>& c) { return c->ColNo == From; });
  if (it == chain.end()) {
    Attach(*this, rec, chain);
    return;
  }
  std::unique_ptr<TTableColumn> moved = std::move(*it);
  chain.erase(it);
  for (size_t i = 0; i < chain.size(); ++i) chain[i]->ColNo = static_cast<int32_t>(i + 1);
  auto at = std::find_if(chain.begin(), chain.end(),
                         [&](const std::unique_ptr<TTableColumn>& c) { return c->ColNo >= To; });
  chain.insert(at, std::move(moved));
  int32_t n = 0;
  for (auto& c : chain) {
    c->ColNo = ++n;
    // Here VarIndex is a position and follows ColNo. A parametric column takes its variable along
    // instead, and RenumberParametric below records the new order.
    if (Kind == tkLookup || Kind == tkArrays) c->VarIndex = n;
  }
  if (Kind == tkArrays) {
    for (auto& link : Tables.ArraysColumnLink)
      for (auto& c : chain)
        if (link == c->OldColNo) {
          // Leaving the loop at once matters: the link now holds a new number, which could equal
          // the OldColNo of a later column and be translated a second time.
          link = static_cast<int16_t>(c->ColNo);
          break;
        }
  }
  Attach(*this, rec, chain);
  RenumberParametric(*this);
  Workspace.DocumentSaved = false;
  MarkTableEquations(Kind);
  MultipleTableRefresh();
}

// ---- Row formats and the sum row -----------------------------------------------------------

void TTableForm::SetBorder1Click() {
  // Brings RowInfo up to date with the table before rows are addressed in it; toggle ignores rows
  // that still lie outside.
  ManageRowInfo();
  auto toggle = [&](int32_t r) {
    if (r >= 1 && r < static_cast<int32_t>(RowInfo.size())) RowInfo[r].Border ^= 1;
  };
  toggle(Selection.Bottom);
  // A block of several rows is framed by toggling its last row and the row above its first: for
  // rows 3 to 5 these are rows 5 and 2. A single row toggles only itself, and calling the command
  // again removes the lines.
  if (Selection.Bottom > Selection.Top) toggle(Selection.Top - 1);
  Workspace.DocumentSaved = false;
  Selection.Right = Selection.Left;
  Selection.Bottom = Selection.Top;
  MultipleTableRefresh();
}

void TTableForm::SetRowColor(int16_t Color) {
  ManageRowInfo();
  // Starts at row 0, so unlike the border the header row can be coloured as well.
  for (int32_t r = std::max(Selection.Top, 0); r <= Selection.Bottom; ++r)
    if (r < static_cast<int32_t>(RowInfo.size())) RowInfo[r].Color = Color;
  Workspace.DocumentSaved = false;
  Selection.Right = Selection.Left;
  Selection.Bottom = Selection.Top;
  MultipleTableRefresh();
}

void TTableForm::ShowSumClick() {
  if (Kind != tkParametric) return;
  Settings.Preferences.TableSumRow = Settings.Preferences.TableSumRow ? 0 : 1;
  FollowSumRowPreference();
}

// Applies the preference to this form without changing it, so it can also be called when the
// setting was changed elsewhere. For 10 runs GridRows becomes 12 with the sum row and 11 without.
void TTableForm::FollowSumRowPreference() {
  if (Kind != tkParametric) return;
  if (Settings.Preferences.TableSumRow) {
    SumRows = 1;
    GridRows = Tables.TableRows[Kind] + 2;
    FillAllSums(*this);
  } else {
    SumRows = 0;
    GridRows = Tables.TableRows[Kind] + 1;
  }
  ManageRowInfo();
  MultipleTableRefresh();
}

// ---- Duplicate ------------------------------------------------------------------------------

void TTableForm::DuplicateTable() {
  if (!Tabbed(Kind)) return;
  MultipleTableRefresh();
  TTableRec* old = CurrentRecord(*this);
  if (!old) return;
  const int32_t oldNo = TableNo;
  const std::string name = TableName + " (copy)";
  // Row formats, size and the name above are read now, because after MultipleTableSetup the form's
  // fields belong to the new table.
  const std::vector<TTableRowInfo> rowInfo = RowInfo;
  const int32_t height = Height, width = Width;
  // The copy's run range is 1..rows (SetMultipleTableList gives it); the
  // original, stored back by MultipleTableSetup, keeps its own.
  Tables.NewTableKind = Kind;
  if (Kind == tkParametric) RenumberParametric(*this);
  MultipleTableSetup();
  auto& list = Tables.TableLists[Kind];
  // Setup makes the new table current, so an unchanged table number shows that none was added.
  if (TableNo == oldNo) return;  // the copy could not be made
  TTableRec* from = list[oldNo - 1].get();
  TTableRec* to = list[TableNo - 1].get();
  to->Description = from->Description;
  to->PrintDescription = from->PrintDescription;
  to->TabColor = from->TabColor;
  TableName = name;
  const int32_t rows = Tables.TableRows[Kind];
  TTableColumn* s = from->Columns.get();
  // Both chains are walked in step and the copy ends with the shorter one. The new table's columns
  // are filled in place, so the two tables share no cells afterwards.
  for (TTableColumn* d = Columns.get(); d && s; d = d->Next.get(), s = s->Next.get()) {
    d->Width = s->Width;
    d->Header = s->Header;
    for (int32_t r = 1; r <= rows && r < s->CellCount() && r < d->CellCount(); ++r) {
      d->Values[r] = s->Values[r];
      d->InputFlags[r] = s->InputFlags[r];
    }
    d->VarIndex = s->VarIndex;
    d->Format = s->Format;
    d->BackColor = s->BackColor;
    d->IsString = s->IsString;
    d->TextWidth = s->TextWidth;
    d->SumUncert = s->SumUncert;
    d->AlterMode = s->AlterMode;
    d->PatternOn = s->PatternOn;
    d->PatternKind = s->PatternKind;
    d->PatternRows = s->PatternRows;
    d->PatternFirst = s->PatternFirst;
    d->PatternSecond = s->PatternSecond;
    d->Formula = s->Formula;
  }
  for (int32_t r = 1; r <= rows && r < static_cast<int32_t>(rowInfo.size()) &&
                      r < static_cast<int32_t>(RowInfo.size());
       ++r)
    RowInfo[r] = rowInfo[r];
  // The sums come after the cells, since they are calculated from the copied values.
  FillAllSums(*this);
  Height = height;
  Width = width;
  MultipleTableRefresh();
  Workspace.DocumentSaved = false;
}

// ---- Sorting -------------------------------------------------------------------------------

namespace {

// The text order of string cells: letters compare without case first, and
// a lower-case letter comes before its capital; blank cells come last.
int CompareTexts(Extended a, Extended b) {
  // Blanks must be sorted out before the casts below: a blank's value lies above CellValueLimit
  // and is no string index. Two blanks compare as equal.
  bool blankA = a > CellValueLimit, blankB = b > CellValueLimit;
  if (blankA || blankB) return blankA == blankB ? 0 : (blankA ? 1 : -1);
  std::string sa = GetStringConstant(static_cast<int>(a));
  std::string sb = GetStringConstant(static_cast<int>(b));
  for (size_t i = 0; i < sa.size() && i < sb.size(); ++i) {
    int la = std::tolower(static_cast<unsigned char>(sa[i]));
    int lb = std::tolower(static_cast<unsigned char>(sb[i]));
    if (la != lb) return la < lb ? -1 : 1;
  }
  // Reached when the shorter text matches the start of the longer one without regard to case; the
  // shorter comes first, so AB stands before abc. Case decides only between texts of equal length:
  // ab comes before Ab.
  if (sa.size() != sb.size()) return sa.size() < sb.size() ? -1 : 1;
  for (size_t i = 0; i < sa.size(); ++i)
    if (sa[i] != sb[i]) return std::islower(static_cast<unsigned char>(sa[i])) ? -1 : 1;
  return 0;
}

// The heap sort (hpsort of Numerical Recipes) on Keys[1..n], applying the
// same moves to Index[1..n]. Less is the order of the keys.
template <class LessFn>
void HeapSortWithIndex(int32_t n, std::vector<Extended>& keys, std::vector<int32_t>& index,
                       LessFn less) {
  // Position 0 of both vectors is unused. Keys 3, 1, 2 end as 1, 2, 3 and the index 1, 2, 3 as 2,
  // 3, 1, so index[i] tells which old position the i-th key came from. Equal keys may change their
  // order.
  if (n < 2) return;
  int32_t l = n / 2 + 1, ir = n;
  for (;;) {
    Extended rra;
    int32_t rri;
    // While l is above 1 the keys are still being arranged into a heap, with the largest on top.
    // After that each round moves the top behind the shrinking range and sinks the key that stood
    // there back into the heap.
    if (l > 1) {
      --l;
      rra = keys[l];
      rri = index[l];
    } else {
      rra = keys[ir];
      rri = index[ir];
      keys[ir] = keys[1];
      index[ir] = index[1];
      if (--ir == 1) {
        keys[1] = rra;
        index[1] = rri;
        break;
      }
    }
    int32_t i = l, j = l + l;
    while (j <= ir) {
      // Takes the larger of the two children, so that the one moved up is not smaller than its
      // sibling; the test j < ir guards against a missing right child.
      if (j < ir && less(keys[j], keys[j + 1])) ++j;
      if (less(rra, keys[j])) {
        keys[i] = keys[j];
        index[i] = index[j];
        i = j;
        j <<= 1;
      } else {
        break;
      }
    }
    keys[i] = rra;
    index[i] = rri;
  }
}

}  // namespace

// Sorts rows Top to Bottom by SortCol. The sort column is ordered through its keys, and the other
// columns follow through the index when AllColumns is set. Bottom is limited to the stored rows,
// so the sum row stays in place; fewer than two rows need no work.
void TTableForm::SortRows(TTableColumn* SortCol, int32_t Top, int32_t Bottom, bool Descending,
                          bool AllColumns) {
  if (!SortCol) return;
  Top = std::max(Top, 1);
  Bottom = std::min(Bottom, Tables.TableRows[Kind]);
  const int32_t n = Bottom - Top + 1;
  if (n < 2) return;
  std::vector<Extended> keys(static_cast<size_t>(n) + 1);
  std::vector<int32_t> index(static_cast<size_t>(n) + 1);
  std::vector<uint8_t> flags(static_cast<size_t>(n) + 1);
  for (int32_t i = 1; i <= n; ++i) {
    keys[i] = SortCol->Values[Top + i - 1];
    flags[i] = SortCol->InputFlags[Top + i - 1];
    index[i] = i;
  }
  if (IsStringColumn(*this, SortCol))
    HeapSortWithIndex(n, keys, index, [](Extended a, Extended b) { return CompareTexts(a, b) < 0; });
  else
    HeapSortWithIndex(n, keys, index, [](Extended a, Extended b) { return a < b; });
  // The keys stay ascending and are written from the bottom up, while the index is reversed. For
  // rows 2 to 4 the smallest key goes to row 4, and index[1] names the source of row 2. Blank
  // texts, last when ascending, thus come first.
  if (Descending) std::reverse(index.begin() + 1, index.end());
  for (int32_t i = 1; i <= n; ++i) {
    int32_t row = Descending ? Bottom - i + 1 : Top + i - 1;
    SortCol->Values[row] = keys[i];
  }
  // Only parametric tables have the input flags travel with the values; in the other kinds they
  // stay at their rows.
  if (Kind == tkParametric)
    for (int32_t i = 1; i <= n; ++i) SortCol->InputFlags[Top + i - 1] = flags[index[i]];
  // The rows now stand in another order: closing the document must ask to
  // save it, as after any other edit of a table.
  Workspace.DocumentSaved = false;
  if (!AllColumns) return;
  int32_t k = 0;
  for (TTableColumn* c = Columns.get(); c && k < Tables.TableCols[Kind]; c = c->Next.get(), ++k) {
    if (c == SortCol) continue;
    // Copies of the old cells are needed because the rows are written in a different order than
    // they are read. The copies start at 0 while index counts from 1, hence the -1 below.
    std::vector<Extended> v(c->Values.begin() + Top, c->Values.begin() + Bottom + 1);
    std::vector<uint8_t> f(c->InputFlags.begin() + Top, c->InputFlags.begin() + Bottom + 1);
    for (int32_t i = 1; i <= n; ++i) {
      c->Values[Top + i - 1] = v[index[i] - 1];
      if (Kind == tkParametric) c->InputFlags[Top + i - 1] = f[index[i] - 1];
    }
  }
}

// ---- Save Table ------------------------------------------------------------------------------

void AdjustSaveOptions(const std::string& FileName, TSaveTableOptions& o) {
  // Compares the ending without regard to case and by its first four characters only, so a name
  // ending in .csv2 is treated like .csv.
  size_t dot = FileName.find_last_of('.');
  std::string ext = dot == std::string::npos ? std::string() : FileName.substr(dot);
  for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  ext = ext.substr(0, 4);
  if (ext == ".CSV") {
    o.IncludeHeaders = false;
    o.LookupTextFormat = false;
  } else if (ext == ".LKT") {
    o.Transpose = o.IncludeHeaders = o.LookupTextFormat = o.Append = false;
  }
  // The lookup text format is written untransposed, so it overrides the transpose option whatever
  // the file's ending is.
  if (o.LookupTextFormat) o.Transpose = false;
}

// The options are taken by value: the adjustments for the file type do not reach the caller's own
// set.
bool SaveTableFile(const std::string& FileName, int32_t Kind, TSaveTableOptions o) {
  AdjustSaveOptions(FileName, o);
  return WriteLookupFile(FileName, Kind, false, false, o.Append, o.Transpose, o.IncludeHeaders,
                         o.LookupTextFormat);
}

}  // namespace kov

namespace kov {

bool InsertDeleteRuns(int32_t Kind, const std::vector<int32_t>& TableNumbers, bool Insert,
                      TInsertPosition Position, int32_t After, int32_t Count) {
  if (Kind != tkParametric && Kind != tkLookup) Kind = tkParametric;
  TTableForm* f = Tables.TableForms[Kind].get();
  if (!f) return false;
  const int32_t startTable = f->TableNo;
  f->MakeUndo();
  // The copy is moved out of the form while the tables are switched and shifted below, so that
  // none of those steps can replace it.
  std::unique_ptr<TTableColumn> undo = std::move(f->UndoColumns);
  const int32_t undoRows = f->UndoRows, undoCols = f->UndoCols, undoGridRows = f->UndoGridRows,
                undoGridCols = f->UndoGridCols;
  for (int32_t no : TableNumbers) {
    f->TabIndex = no - 1;
    f->TabControl1Change();
    // The number was not accepted as a tab, so another table is current; it is passed over rather
    // than changed by mistake.
    if (f->TableNo != no) continue;
    const int32_t rows = Tables.TableRows[Kind];
    int32_t delta = Insert ? Count : -Count;
    int32_t p = 0;
    // At the bottom an insertion goes after the last row, while a deletion starts Count rows
    // before the end: of 10 rows, Count 3 gives p=7 and removes rows 8 to 10. ipTop keeps p at 0.
    if (Position == ipBottom) p = Insert ? rows : std::max(rows - Count, 0);
    if (Position == ipAfter) p = std::clamp(After, 0, rows);
    // Limits a deletion to the rows behind p: with 10 rows, p=8 and Count=5 the change becomes -2.
    // The test for an emptied table below relies on this limit.
    if (delta - p < -rows) delta = p - rows;
    if (rows + delta == 0) {
      if (DisplayMessage(MessageText(msgActionDeletesTable), 2, true) == mrOK) f->DisposeAll();
      return false;
    }
    if (!f->ShiftRows(p, delta)) return false;
    if (Kind == tkParametric) f->LastRun = Tables.TableRows[Kind];
    f->MultipleTableRefresh();
  }
  f->TabIndex = startTable - 1;
  f->TabControl1Change();
  // Undo brings back the table that was current when the dialog opened.
  f->UndoColumns = std::move(undo);
  f->UndoRows = undoRows;
  f->UndoCols = undoCols;
  f->UndoGridRows = undoGridRows;
  f->UndoGridCols = undoGridCols;
  return true;
}

TRunsDialogPreset RowMenuRunsPreset(bool Insert, int32_t First, int32_t Last, int32_t LastRow) {
  TRunsDialogPreset p;
  p.Insert = Insert;
  p.Position = ipAfter;
  p.AfterRow = First;
  p.Count = std::max(Last - First + 1, 1);
  // A deletion is stated as the rows after the one above the selection: rows 3 to 5 of 10 give
  // AfterRow 2 and Count 3. When the selection reaches the last row, the position becomes ipBottom
  // further down, and the count alone then describes it.
  if (!Insert && First > 1) p.AfterRow = First - 1;
  else p.Position = ipTop;
  if (First == 1 && Last == First) p.Position = ipTop;
  if (Last >= LastRow) p.Position = ipBottom;
  return p;
}

// Switches to the given lookup table, takes the undo copy there and turns the dialog's choice into
// a position and a signed count. A return of 1 also covers a missing form and a refused deletion;
// another value comes from InsertLookupColumns and means the columns were not changed.
int32_t InsertDeleteLookupColumns(int32_t TableNo, bool Insert, TInsertPosition Position,
                                  int32_t After, int32_t Count) {
  TTableForm* f = Tables.TableForms[tkLookup].get();
  if (!f) return 1;
  f->TabIndex = TableNo - 1;
  f->TabControl1Change();
  f->MakeUndo();
  const int32_t cols = Tables.TableCols[tkLookup];
  int32_t delta = Insert ? Count : -Count;
  int32_t p = 0;
  if (Position == ipBottom) p = Insert ? cols : std::max(cols - Count, 0);
  if (Position == ipAfter) p = std::clamp(After, 0, cols);
  if (delta - p < -cols) delta = p - cols;
  if (cols + delta == 0) {
    if (DisplayMessage(MessageText(msgActionDeletesTable), 2, true) != mrOK) return 1;
    // Removing each of the columns means removing the table. The other lookup tables are kept if
    // there are any, and the first tab is shown next.
    if (Tables.TableLists[tkLookup].size() <= 1) {
      f->DisposeAll();
    } else {
      f->DeleteSingleTable(f->TableNo);
      f->TabIndex = 0;
      f->TabControl1Change();
    }
    return 1;
  }
  const int32_t result = f->InsertLookupColumns(p, delta);
  if (result != 1) f->Undo();
  return result;
}

}  // namespace kov

namespace kov {

void SortArrayColumns() {
  TTableForm* f = Tables.TableForms[tkArrays].get();
  if (!f) return;
  TTableRec* rec = nullptr;
  std::vector<std::unique_ptr<TTableColumn>> chain = Detach(*f, rec);
  // Each column is paired with its upper-case header, so the conversion is done once per column
  // and not in each comparison.
  std::vector<std::pair<std::string, std::unique_ptr<TTableColumn>>> keyed;
  for (auto& c : chain) {
    std::string key = c->Header;
    for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    c->OldColNo = c->ColNo;
    keyed.emplace_back(std::move(key), std::move(c));
  }
  chain.clear();
  // Being stable, the sort leaves columns whose names compare as equal in their present order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return CompareArrayNameTexts(a.first, b.first) < 0;
  });
  int32_t n = 0;
  for (auto& [key, c] : keyed) {
    c->ColNo = ++n;
    c->VarIndex = n;
    chain.push_back(std::move(c));
  }
  // Every element follows its column to the column's new number.
  for (auto& link : Tables.ArraysColumnLink)
    for (auto& c : chain)
      if (link > 0 && link == c->OldColNo) {
        // Each link is translated once. With columns B, A sorted to A, B, a link of 2 becomes 1
        // for A; without the break, B with its old number 1 would turn it back into 2. Links of 0
        // or less are left alone.
        link = static_cast<int16_t>(c->ColNo);
        break;
      }
  Attach(*f, rec, chain);
  Workspace.DocumentSaved = false;
}

// ---- Macro lines of table edits ----------------------------------------------------

std::string TableCellMacroLine(int32_t kind, const std::string& tab, int32_t row, int32_t col,
                               const std::string& value) {
  // Indices are whole numbers: the comma between them is read under either
  // separator, where the list separator ";" of a decimal comma would end the
  // statement when the line is played under a decimal point.
  return std::string(kind == tkLookup ? "Lookup['" : "Parametric['") + tab + "'," + std::to_string(row) +
         "," + std::to_string(col) + "]=" + value;
}

// The tab name is put in single quotes as it stands, for example Paste Lookup 'T1' R2 C3. A paste
// that began with header lines is recorded with R0.
std::string TablePasteMacroLine(int32_t kind, const std::string& tab, int32_t row, int32_t col) {
  return std::string("Paste ") + (kind == tkLookup ? "Lookup '" : "Parametric '") + tab + "' R" +
         std::to_string(row) + " C" + std::to_string(col);
}

std::string TableCopyMacroLine(int32_t kind, const std::string& tab, int32_t firstRow,
                               int32_t firstCol, int32_t lastRow, int32_t lastCol) {
  std::string table;
  switch (kind) {
    case tkLookup: table = "LookupTable '" + tab + "'"; break;
    // The arrays table is written without a name; the tab argument is ignored for it.
    case tkArrays: table = "ArraysTable"; break;
    case tkIntegral: table = "IntegralTable '" + tab + "'"; break;
    default: table = "ParametricTable '" + tab + "'"; break;
  }
  // The corners are written first row, first column, last row, last column: Copy ParametricTable
  // 'T1' R1 C2 R5 C3.
  return "Copy " + table + " R" + std::to_string(firstRow) + " C" + std::to_string(firstCol) + " R" +
         std::to_string(lastRow) + " C" + std::to_string(lastCol);
}

std::string NewLookupMacroLine(const std::string& tab, int32_t rows, int32_t cols) {
  return "NewLookup '" + tab + "'  Rows=" + std::to_string(rows) + "  Cols=" + std::to_string(cols);
}

void RecordTableMacroLine(const std::string& line) {
  // Without a recorder installed the line is dropped, so the editing commands can call this
  // without checking first.
  if (CoreHooks().RecordMacroLine) CoreHooks().RecordMacroLine(line);
}

}  // namespace kov
