#include "tables/LookupFiles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "core/DataText.h"
#include "core/CoreHooks.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "tables/LookupFileIO.h"
#include "tables/TableState.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace fs = std::filesystem;

TLookupFileState LookupFiles;
static TStateRegistration lookupFilesEntry{StateObject("LookupFiles", "tables/LookupFiles.h", slTables, LookupFiles, 2)};

namespace {

// The text held by a string variable named as a table argument; the name
// itself when it is no string variable of the current problem.
std::string DefaultStringVariableText(const std::string& Name) {
  if (!Workspace.CurrentProblem || !CoreHooks().FindVariable) return Name;
  const int n = CoreHooks().FindVariable(Name);
  const TVariableRec* v = n > 0 ? Workspace.CurrentProblem->Var(n) : nullptr;
  if (!v) return Name;
  const Extended value = v->Value;
  if (value >= 1.5L && value < Workspace.StringConstants.Count() + 0.5L)
    return Workspace.StringConstants.Get(static_cast<int>(value + 0.5L));
  return Name;
}

TLookupStringVariableText StringVariableTextHook = nullptr;
TStateRegistration lookupStringVariableHookEntry{StateHooks("LookupStringVariableHook", "tables/LookupFiles.h", slTables, StringVariableTextHook)};

int64_t Ticks() { return static_cast<int64_t>(UI().TickCount()); }

std::string UpperTrimRight(const std::string& S) { return UpperCase1252(TrimRightText(S)); }

// Blanks and control characters (codes up to 32).
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// ---- The text forms -------------------------------------------------------

// The character reader of the row-and-column-count form.
class TTextRowReader {
 public:
  TTextRowReader(const std::string& Text, size_t Pos, const std::string& Name,
                 TLookupFileRec& Rec)
      : text_(Text), pos_(Pos), name_(Name), rec_(Rec) {}

  // The next line (without its end), for the column lines.
  std::string ReadLine() {
    std::string line;
    while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') line += text_[pos_++];
    SkipLineEnd();
    return line;
  }

  // One row of values into row Row of every column; false with ErrorCode set.
  bool ReadRow(int32_t Row) {
    bool endedByLineEnd = false;
    for (TLookupColumnRec* c = rec_.FirstColumn.get(); c; c = c->Next.get()) {
      std::string field;
      bool quoted = false;
      endedByLineEnd = false;
      while (pos_ < text_.size()) {
        char ch = text_[pos_++];
        const bool lineEnd = ch == '\r' || ch == '\n';
        if (lineEnd) {
          // A line end counts as a blank; a CR LF pair is one line end.
          if (ch == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
          ch = ' ';
        }
        if (ch == '\'') {
          quoted = !quoted;
          field += ch;
          continue;
        }
        if (!quoted && (ch == ' ' || ch == '\t' || (sep_.List != ' ' && ch == sep_.List))) {
          if (!field.empty() || ch == '\t') {
            endedByLineEnd = lineEnd;
            break;
          }
          continue;
        }
        field += ch;
      }
      Extended value = BlankValue;
      if (!field.empty() && field[0] == '\'') {
        if (field.size() < 2 || field.back() != '\'') {
          SetLookupError(msgMissingQuoteOrSyntax);
          return false;
        }
        value = AddStringConstant(field.substr(1, field.size() - 2));
        // A quoted cell is a text: its column is a text column.
        c->Format.Kind = 4;
        c->IsString = 1;
      } else if (!field.empty() && ReadRuntimeNumber(PointFormOf(field, sep_.Decimal), value) == 0) {
        // A plain number, read correctly rounded.
      } else if (!field.empty()) {
        // INF, a time: as a file's number is read, whatever the locale.
        const bool ok = ReadDataNumber(field, sep_.Decimal, value);
        if (!ok) {
          SetLookupError(msgFileReadError, "in row " + std::to_string(Row), NotedFileName(name_));
          return false;
        }
      }
      if (Row >= 1 && Row <= static_cast<int32_t>(c->Values.size())) c->Values[Row - 1] = value;
    }
    // The rest of the line is skipped; a row whose last value ended at a line
    // end has no rest (a file with bare LF line ends must not lose a row).
    if (!endedByLineEnd) {
      while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
      SkipLineEnd();
    }
    return true;
  }

 private:
  void SkipLineEnd() {
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }

  const std::string& text_;
  size_t pos_;
  const std::string& name_;
  TLookupFileRec& rec_;
 public:
  // The file's own separators (its writer's), recognised from its data lines.
  TDataSeparators sep_;
};

// Makes Cols default columns of Rows blank values.
void MakeDefaultColumns(TLookupFileRec& Rec, int32_t Rows, int32_t Cols) {
  Rec.Rows = Rows;
  Rec.Cols = Cols;
  std::unique_ptr<TLookupColumnRec>* link = &Rec.FirstColumn;
  for (int32_t i = 1; i <= Cols; ++i) {
    auto c = std::make_unique<TLookupColumnRec>();
    c->Number = i;
    c->Name = "Column" + std::to_string(i);
    c->Values.assign(Rows > 0 ? Rows : 0, BlankValue);
    *link = std::move(c);
    link = &(*link)->Next;
  }
}

// One column line of the text form: format letter, digits, name [units].
// False for a line that is empty after trimming.
bool ReadColumnLine(const std::string& Line, TLookupColumnRec& C) {
  std::string rest;
  if (!ReadColumnLineFormat(Line, C.Format, rest)) return false;
  C.IsString = C.Format.Kind == 4 ? 1 : 0;
  const size_t bracket = rest.find('[');
  if (bracket == std::string::npos) {
    C.Name = rest;
    C.Units.clear();
  } else {
    C.Name = TrimText(rest.substr(0, bracket));
    const size_t close = rest.find(']', bracket);
    C.Units = TrimText(rest.substr(bracket + 1, close == std::string::npos
                                                      ? std::string::npos
                                                      : close - bracket - 1));
  }
  if (C.Name.size() > 30) C.Name.resize(30);
  if (C.Units.size() > 30) C.Units.resize(30);
  return true;
}

// Pascal's read of an integer: the next blank-separated token of Line.
bool ReadIntegerToken(const std::string& Line, size_t& Pos, int32_t& N) {
  while (Pos < Line.size() && (Line[Pos] == ' ' || Line[Pos] == '\t')) ++Pos;
  const size_t start = Pos;
  while (Pos < Line.size() && Line[Pos] != ' ' && Line[Pos] != '\t') ++Pos;
  const std::string token = Line.substr(start, Pos - start);
  if (token.empty()) return false;
  size_t i = (token[0] == '+' || token[0] == '-') ? 1 : 0;
  if (i >= token.size()) return false;
  long long v = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    v = v * 10 + (token[i] - '0');
    if (v > 1000000000LL) return false;
  }
  N = static_cast<int32_t>(token[0] == '-' ? -v : v);
  return true;
}

// Parses the row-and-column-count form.
bool ParseCountedText(const std::string& Text, const std::string& Name, TLookupFileRec& Rec) {
  size_t eol = Text.find_first_of("\r\n");
  const std::string first = Text.substr(0, eol);
  size_t pos = 0;
  int32_t rows = 0, cols = 0;
  if (!ReadIntegerToken(first, pos, rows) || !ReadIntegerToken(first, pos, cols)) {
    // The run-time library's "invalid numeric format".
    SetLookupError(msgReadFileError, "106", NotedFileName(Name));
    return false;
  }
  const size_t lines = SplitLookupLines(Text).size();
  if (rows < 0) {
    rows = static_cast<int32_t>(lines) - 1;
    if (eol == std::string::npos) rows = 0;
    if (cols < 0) rows -= -cols;
    if (rows < 0) rows = 0;
  }
  const int32_t ncols = cols < 0 ? -cols : cols;
  // Counts far beyond what the file holds are refused before anything is
  // allocated; a row count a little above the data leaves blank rows.
  if (!LookupCountsFitText(rows, ncols, cols < 0, Text.size(), lines)) {
    SetLookupError(msgLookupReadError);
    return false;
  }
  MakeDefaultColumns(Rec, rows, ncols);
  Rec.LastCheck = Ticks();
  size_t start = eol == std::string::npos ? Text.size() : eol;
  if (start < Text.size() && Text[start] == '\r') ++start;
  if (start < Text.size() && Text[start] == '\n') ++start;
  TTextRowReader reader(Text, start, Name, Rec);
  // The size line tells the columns: "1,5" under a one-column size line is
  // one number.
  reader.sep_ = RecogniseDataSeparators(SplitLookupLines(Text), 1 + (cols < 0 ? ncols : 0), ncols);
  if (reader.sep_.Undecided) {
    SetLookupError(msgUndecidedDataSeparators, NotedFileName(Name));
    return false;
  }
  if (cols < 0)
    for (TLookupColumnRec* c = Rec.FirstColumn.get(); c; c = c->Next.get())
      if (!ReadColumnLine(reader.ReadLine(), *c)) {
        // A blank column line: the file is malformed rather than empty.
        SetLookupError(msgLookupReadError);
        return false;
      }
  for (int32_t r = 1; r <= rows; ++r)
    if (!reader.ReadRow(r)) return false;
  return true;
}

void RecordFromParsed(TParsedTable& table, TLookupFileRec& Rec);

// Reads the binary form (header, one table block) into Rec.
bool ParseLktBytes(const std::vector<uint8_t>& Bytes, TLookupFileRec& Rec) {
  TByteReader reader(Bytes);
  reader.Skip(16);
  if (reader.Failed()) {
    SetLookupError(msgLookupReadError);
    return false;
  }
  TParsedTable table;
  if (!ReadLookupTableBlock(reader, table)) return false;
  RecordFromParsed(table, Rec);
  return true;
}

// The columns of a table read by a shared reader as the record's columns.
void RecordFromParsed(TParsedTable& table, TLookupFileRec& Rec) {
  Rec.Rows = table.Rows;
  Rec.Cols = static_cast<int32_t>(table.Columns.size());
  Rec.LastCheck = Ticks();
  std::unique_ptr<TLookupColumnRec>* link = &Rec.FirstColumn;
  int32_t n = 0;
  for (TParsedColumn& p : table.Columns) {
    auto c = std::make_unique<TLookupColumnRec>();
    c->Number = ++n;
    c->Name = p.Name;
    c->Units = p.Units;
    c->Format = p.Format;
    c->IsString = p.IsString;
    c->Values = std::move(p.Values);
    *link = std::move(c);
    link = &(*link)->Next;
  }
}

// A text lookup file in the form its extension gives (the rule every reader
// follows): the counted form, or any other text (".CSV" included) analysed
// from its first line by the Lookup window's reader, so that a file reads
// the same whether an equation or the window opens it.
bool ParseLookupText(const std::string& Path, const std::string& Text, const std::string& Name,
                     TLookupFileRec& Rec) {
  // A ".TXT" saved without its size line reads as the other texts; one that
  // starts with a blank line is refused as having no size line.
  if (LookupFileForm(Path) == TLookupFileForm::Counted) {
    const std::vector<std::string> lines = SplitLookupLines(Text);
    if (HasLookupSizeLine(lines) || lines.empty() || TrimText(lines[0]).empty())
      return ParseCountedText(Text, Name, Rec);
  }
  TParsedTable table;
  if (!ParseAnalysedLookupText(Text, Name, table, true)) return false;
  RecordFromParsed(table, Rec);
  Rec.LastCheck = Ticks();
  return true;
}

// Reads the file at Path into a fresh record (not linked). False with the
// error pending.
bool LoadLookupRecord(const std::string& Path, const std::string& Given, TLookupFileRec& Rec) {
  std::vector<uint8_t> bytes;
  int io = 0;
  if (!LoadLookupFileBytes(Path, bytes, io)) {
    if (io == 2)
      SetLookupError(msgLookupTableNotFound, NotedFileName(Given));
    else
      SetLookupError(msgFileReadError, std::to_string(io), NotedFileName(Given));
    return false;
  }
  bool ok;
  if (LookupFileForm(Path) == TLookupFileForm::Binary) {
    ok = ParseLktBytes(bytes, Rec);
  } else {
    const std::string text = Utf8ToText(std::string(bytes.begin(), bytes.end()));
    ok = ParseLookupText(Path, text, Given, Rec);
    if (!ok && Run.ErrorCode == msgTextInErrorText)
      Run.ErrorText = "Error reading Lookup file " + NotedFileName(Given);
  }
  if (!ok && Run.ErrorCode <= 0) SetLookupError(msgLookupReadError);
  return ok;
}

// Moves the contents read into Fresh over Target (same place, same Tag).
void TakeContents(TLookupFileRec& Target, TLookupFileRec& Fresh, const std::string& Path) {
  Target.Rows = Fresh.Rows;
  Target.Cols = Fresh.Cols;
  Target.FirstColumn = std::move(Fresh.FirstColumn);
  Target.FileName = Path;
  Target.Keep = Workspace.LoadingLibrary ? 1 : 0;
  Target.FileDate = static_cast<double>(GetFileDate(Path));
  Target.LastCheck = Fresh.LastCheck ? Fresh.LastCheck : Ticks();
}

// Unlinks Rec from the list and releases it.
void ReleaseRecord(TLookupFileRec* Rec) {
  std::unique_ptr<TLookupFileRec>* link = &LookupFiles.List;
  while (*link && link->get() != Rec) link = &(*link)->Next;
  if (!*link) return;
  std::unique_ptr<TLookupFileRec> gone = std::move(*link);
  *link = std::move(gone->Next);
}

}  // namespace

// ---- Records -----------------------------------------------------------------

TLookupColumnRec* TLookupFileRec::Column(int32_t Col) const {
  for (TLookupColumnRec* c = FirstColumn.get(); c; c = c->Next.get())
    if (c->Number == Col) return c;
  return nullptr;
}

Extended TLookupFileRec::Value(int32_t Row, int32_t Col) const {
  const TLookupColumnRec* c = Column(Col);
  if (!c || Row < 1 || Row > static_cast<int32_t>(c->Values.size())) return BlankValue;
  return c->Values[Row - 1];
}

void TLookupFileState::Reset() {
  // Released one by one: a long list must not recurse through its links.
  while (List) List = std::move(List->Next);
}

void TLookupFileState::ReleaseUnkept() {
  std::unique_ptr<TLookupFileRec>* link = &List;
  while (*link) {
    if ((*link)->Keep == 0) {
      std::unique_ptr<TLookupFileRec> gone = std::move(*link);
      *link = std::move(gone->Next);
    } else {
      link = &(*link)->Next;
    }
  }
}

TLookupStringVariableText SetLookupStringVariableHook(TLookupStringVariableText Hook) { return std::exchange(StringVariableTextHook, Hook); }

// ---- Resolving a table name ------------------------------------------------------

int32_t FindLookupTable(const std::string& Name, TLookupFileRec*& FileRec) {
  FileRec = nullptr;
  const std::string given = Name;
  std::string name = TrimRightText(Name);
  std::string upper = UpperCase1252(name);
  const auto findTab = [&]() -> int32_t {
    if (!Tables.TableForms[tkLookup]) return 0;
    const auto& list = Tables.TableLists[tkLookup];
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] && UpperTrimRight(list[i]->Name) == upper) return -static_cast<int32_t>(i + 1);
    return 0;
  };
  if (int32_t tab = findTab()) return tab;
  if (upper == "PARAMETRIC") return ParametricTableRef;
  if ((!upper.empty() && upper.back() == '$') || upper.find("$[") != std::string::npos) {
    name = StringVariableTextHook ? StringVariableTextHook(name) : DefaultStringVariableText(name);
    name = TrimRightText(name);
    upper = UpperCase1252(name);
    if (int32_t tab = findTab()) return tab;
  }
  if (name.size() < 4 || name[name.size() - 4] != '.') {
    name += ".LKT";
    upper += ".LKT";
  }
  // From here on the name is a file's: the equations' text names it, the
  // file system knows it in UTF-8; the cached records hold file-system names.
  return FindLookupFileTable(TextFileName(name), given, FileRec);
}

int32_t FindLookupFileTable(const std::string& FileName, const std::string& Given, TLookupFileRec*& FileRec) {
  FileRec = nullptr;
  const std::string& given = Given;
  const std::string& name = FileName;
  const std::string upper = UpperCase1252(name);
  std::string upperSlashed = upper;
  std::replace(upperSlashed.begin(), upperSlashed.end(), '\\', '/');
  for (TLookupFileRec* r = LookupFiles.List.get(); r; r = r->Next.get()) {
    const std::string full = UpperCase1252(r->FileName);
    if (UpperCase1252(FileNamePart(r->FileName)) == upper || full == upper || full == upperSlashed) {
      RefreshLookupFile(r);
      if (Run.ErrorCode > 0) return 0;
      FileRec = r;
      return r->Tag;
    }
  }
  const std::string path = LocateLookupFile(name);
  if (path.empty()) {
    SetLookupError(msgLookupTableNotFound, given);
    return 0;
  }
  // A file already cached under another spelling of its path.
  for (TLookupFileRec* r = LookupFiles.List.get(); r; r = r->Next.get())
    if (r->FileName == path) {
      RefreshLookupFile(r);
      if (Run.ErrorCode > 0) return 0;
      FileRec = r;
      return r->Tag;
    }
  // The number is unique among the records kept: records released by a
  // workspace reset leave gaps, so it is one more than the largest in use.
  int32_t tag = 0;
  std::unique_ptr<TLookupFileRec>* link = &LookupFiles.List;
  TLookupFileRec* prev = nullptr;
  while (*link) {
    tag = std::max(tag, (*link)->Tag);
    prev = link->get();
    link = &(*link)->Next;
  }
  *link = std::make_unique<TLookupFileRec>();
  TLookupFileRec* rec = link->get();
  rec->FileName = path;
  OpenLookupFile(rec, prev, path, tag + 1);
  if (!rec || Run.ErrorCode > 0) {
    if (rec) ReleaseRecord(rec);
    if (Run.ErrorCode <= 0) SetLookupError(msgLookupReadError);
    return 0;
  }
  FileRec = rec;
  return rec->Tag;
}

void ForgetLookupFileDate(const std::string& Path) {
  for (TLookupFileRec* r = LookupFiles.List.get(); r; r = r->Next.get())
    if (r->FileName == Path) {
      r->FileDate = -1;
      r->LastCheck = Ticks() - 1000;
    }
}

TLookupFileRec* LookupFileByTag(int32_t Number) {
  for (TLookupFileRec* r = LookupFiles.List.get(); r; r = r->Next.get())
    if (r->Tag == Number) return r;
  return nullptr;
}

void RefreshLookupFile(TLookupFileRec* FileRec) {
  if (!FileRec) return;
  const int64_t now = Ticks();
  if (std::llabs(now - FileRec->LastCheck) < 100) return;
  const double d = static_cast<double>(GetFileDate(FileRec->FileName));
  FileRec->LastCheck = now;
  if (d == FileRec->FileDate || d == 0.0) return;
  // Read into a fresh record first: a file that no longer reads leaves the
  // values of its last good reading in place (and the error pending).
  TLookupFileRec fresh;
  if (!LoadLookupRecord(FileRec->FileName, FileRec->FileName, fresh)) return;
  TakeContents(*FileRec, fresh, FileRec->FileName);
  FileRec->LastCheck = now;
}

void OpenLookupFile(TLookupFileRec*& FileRec, TLookupFileRec* Prev, const std::string& Name,
                    int32_t Tag) {
  (void)Prev;  // the record is found in the list by itself
  if (!FileRec) return;
  std::string path = Name;
  if (UpperExtension(Name).empty()) path += ".LKT";
  TLookupFileRec fresh;
  if (!LoadLookupRecord(path, Name, fresh)) {
    // A first load that fails removes the record; a cached record (a reload)
    // keeps what it held.
    if (FileRec->Tag == 0) {
      ReleaseRecord(FileRec);
      FileRec = nullptr;
    }
    return;
  }
  std::error_code ec;
  const std::string full = fs::absolute(fs::path(path), ec).lexically_normal().string();
  TakeContents(*FileRec, fresh, full.empty() ? path : full);
  FileRec->Tag = Tag;
}

// ---- Column arguments --------------------------------------------------------------

Extended ColumnValueArgument(int32_t StringIndex, TLookupFileRec* FileRec, int32_t TableRef) {
  const std::string text = GetStringConstant(StringIndex);
  if (!text.empty() && text[0] == '#') {
    bool ok = false;
    const Extended x = TextToValue(text.substr(1), ok);
    if (ok) return x;
    SetLookupError(msgUnexpectedEvaluationError, text);
    return BlankValue;
  }
  return ColumnNumberByName(text, FileRec, TableRef);
}

int32_t ColumnNumberByName(const std::string& Name, TLookupFileRec* FileRec, int32_t TableRef) {
  if (FileRec) {
    for (TLookupColumnRec* c = FileRec->FirstColumn.get(); c; c = c->Next.get())
      if (SameText1252(c->Name, Name)) return c->Number;
    SetLookupError(msgColumnNameNotFound, Name);
    return 0;
  }
  const std::string upper = UpperCase1252(Name);
  const int32_t kind = TableRef == ParametricTableRef ? tkParametric : tkLookup;
  const TTableForm* form = Tables.TableForms[kind].get();
  if (!form) {
    SetLookupError(msgTableMustExist, kind == tkParametric ? "Parametric" : "Lookup");
    Run.PendingHelpContext = kind == tkParametric ? 6 : 8;
    return 0;
  }
  int32_t n = 0;
  // A Lookup tab named by the table argument, else the current table.
  const int32_t tab = TableRef < 0 ? -TableRef : TableRef;
  const bool named = kind == tkLookup && tab >= 1 &&
                     tab <= static_cast<int32_t>(Tables.TableLists[tkLookup].size());
  for (const TTableColumn* c = form->TableColumns(named ? tab : 0); c; c = c->Next.get()) {
    ++n;
    const size_t cr = c->Header.find('\r');
    const std::string header = cr == std::string::npos ? c->Header : c->Header.substr(0, cr);
    if (UpperCase1252(header) == upper) return c->ColNo > 0 ? c->ColNo : n;
  }
  SetLookupError(msgColumnNameNotFound, Name);
  return 0;
}

// ---- Statistics ---------------------------------------------------------------------

Extended LookupFileStatistic(TLookupFileRec* FileRec, int32_t StatKind,
                             const std::string& ColumnName, int32_t Column, int32_t FirstRow,
                             int32_t LastRow) {
  if (!FileRec) {
    SetLookupError(msgLookupReadError);
    return -999.0L;
  }
  const TLookupColumnRec* col = nullptr;
  if (!ColumnName.empty()) {
    const std::string upper = UpperCase1252(ColumnName);
    for (TLookupColumnRec* c = FileRec->FirstColumn.get(); c && !col; c = c->Next.get())
      if (UpperCase1252(c->Name) == upper) col = c;
    if (!col) {
      SetLookupError(msgColumnNotFoundInFile, ColumnName, NotedFileName(FileRec->FileName));
      return -999.0L;
    }
  } else {
    col = FileRec->Column(Column);
    if (!col) {
      SetLookupError(msgColumnOutsideTable, std::to_string(Column), " file " + NotedFileName(FileRec->FileName));
      return -999.0L;
    }
  }
  const int32_t rows = FileRec->Rows;
  // The rows asked for, within the file: a range of the last row alone is
  // that row, as for a Lookup table tab (not the row before it as well).
  FirstRow = std::clamp(FirstRow, 1, std::max(1, rows));
  LastRow = std::min(LastRow, rows);
  if (FirstRow > LastRow) std::swap(FirstRow, LastRow);
  if (FirstRow < 1) FirstRow = 1;
  std::vector<Extended> values;
  if (!col->IsString)
    for (int32_t r = FirstRow; r <= LastRow && r <= static_cast<int32_t>(col->Values.size()); ++r)
      if (col->Values[r - 1] != BlankValue) values.push_back(col->Values[r - 1]);
  Extended sum = 0;
  for (Extended v : values) sum += v;
  const Extended average = values.empty() ? sum : sum / values.size();
  switch (StatKind) {
    case 0: return sum;
    case 1: return average;
    case 2: {
      if (values.size() < 2) return 0;
      Extended ss = 0;
      for (Extended v : values) ss += (v - average) * (v - average);
      return std::sqrt(ss / (values.size() - 1));
    }
    case 3: {
      Extended m = 9E999L;
      for (Extended v : values) m = std::min(m, v);
      return m;
    }
    case 4: {
      Extended m = -9E999L;
      for (Extended v : values) m = std::max(m, v);
      return m;
    }
    default: return -999.0L;
  }
}

void SetLookupError(int32_t code, const std::string& p1, const std::string& p2,
                    const std::string& p3) {
  Run.ErrorCode = code;
  Run.MessageParams[1] = p1;
  Run.MessageParams[2] = p2;
  Run.MessageParams[3] = p3;
}

}  // namespace kov
