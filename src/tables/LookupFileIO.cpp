#include "tables/LookupFileIO.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <utility>

#include "core/BinaryIO.h"
#include "core/DataText.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/UserInterface.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/LookupFiles.h"
#include "tables/TableEditing.h"
#include "tables/TableFiles.h"
#include "tables/TableState.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace fs = std::filesystem;

std::string FileNamePart(const std::string& Path) {
  const size_t slash = Path.find_last_of("/\\");
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

bool HasFolderPart(const std::string& Name) { return Name.find_first_of("/\\") != std::string::npos; }

std::string UpperExtension(const std::string& Name) {
  const std::string leaf = FileNamePart(Name);
  const size_t dot = leaf.rfind('.');
  if (dot == std::string::npos) return std::string();
  return UpperCase1252(leaf.substr(dot, 4));
}

namespace {

// A regular file called Name (letter case ignored when no file of exactly
// that name exists) in Folder; the full path, or empty.
std::string FindInFolder(const fs::path& Folder, const std::string& Name) {
  std::error_code ec;
  const fs::path exact = Folder / Name;
  if (fs::is_regular_file(exact, ec)) return fs::absolute(exact, ec).lexically_normal().string();
  const fs::path dir = exact.parent_path().empty() ? fs::path(".") : exact.parent_path();
  const std::string leaf = UpperCase1252(exact.filename().string());
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (UpperCase1252(it->path().filename().string()) != leaf) continue;
    std::error_code ec2;
    if (fs::is_regular_file(it->path(), ec2))
      return fs::absolute(it->path(), ec2).lexically_normal().string();
  }
  return std::string();
}

}  // namespace

std::string LocateLookupFile(const std::string& Name) {
  std::string name = Name;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty()) return std::string();
  if (name[0] == '/') return FindInFolder(fs::path("/"), name.substr(1));
  // Beside the open document first, then from the current folder.
  std::string found;
  if (!Workspace.Document.Folder.empty() &&
      !(found = FindInFolder(fs::path(Workspace.Document.Folder), name)).empty())
    return found;
  found = FindInFolder(fs::path("."), name);
  if (!found.empty() || HasFolderPart(name)) return found;
  for (const std::string& dir : Program.SearchDirectories)
    if (!(found = FindInFolder(fs::path(dir), name)).empty()) return found;
  if (!Program.ProgramDir.empty()) found = FindInFolder(fs::path(Program.ProgramDir), name);
  return found;
}

TLookupFileForm LookupFileForm(const std::string& Name) {
  const std::string ext = UpperExtension(Name);
  if (ext == ".LKT") return TLookupFileForm::Binary;
  if (ext == ".TXT") return TLookupFileForm::Counted;
  return TLookupFileForm::Analysed;
}

bool LookupCountsFitText(long long Rows, long long Cols, bool ColumnLines, size_t TextSize,
                         size_t Lines) {
  if (Rows < 0 || Cols < 1) return false;
  // Each column line is a line of the text after the size line.
  if (ColumnLines && Cols > static_cast<long long>(Lines > 0 ? Lines - 1 : 0)) return false;
  // A table without rows still costs a column each.
  const long long cells = std::max(Rows, 1LL);
  if (Cols > static_cast<long long>(TextSize) + MaxBlankCells) return false;
  return cells * Cols <= static_cast<long long>(TextSize) + MaxBlankCells;
}

bool LoadLookupFileBytes(const std::string& Name, std::vector<uint8_t>& Bytes, int& IOCode) {
  namespace fs = std::filesystem;
  Bytes.clear();
  IOCode = 0;
  std::error_code ec;
  const fs::path path(Name);
  if (!fs::exists(path, ec)) {
    IOCode = 2;
    return false;
  }
  // Asked without opening: opening a named pipe would wait for a writer.
  if (!NonRegularFileKind(Name).empty()) {
    IOCode = 5;
    return false;
  }
  const uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > MaxLookupFileBytes) {
    IOCode = LookupFileTooLargeCode;
    return false;
  }
  if (!ReadFileBytes(Name, Bytes, IOCode, MaxLookupFileBytes + 1)) return false;
  if (Bytes.size() > MaxLookupFileBytes) {  // grew while being read
    Bytes.clear();
    IOCode = LookupFileTooLargeCode;
    return false;
  }
  return true;
}

std::vector<std::string> SplitLookupLines(const std::string& Text) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < Text.size()) {
    const char c = Text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      ++i;
      continue;
    }
    line += c;
    ++i;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

int ReadRuntimeNumber(const std::string& S, Extended& X) {
  const size_t n = S.size();
  size_t i = 0;
  while (i < n && S[i] == ' ') ++i;
  const size_t start = i;
  if (i < n && (S[i] == '+' || S[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && S[i] >= '0' && S[i] <= '9') ++i, ++digits;
  if (i < n && S[i] == '.') {
    ++i;
    while (i < n && S[i] >= '0' && S[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return static_cast<int>(i + 1);
  if (i < n && (S[i] == 'e' || S[i] == 'E')) {
    ++i;
    if (i < n && (S[i] == '+' || S[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < n && S[i] >= '0' && S[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return static_cast<int>(i + 1);
  }
  if (i < n) return static_cast<int>(i + 1);
  X = std::strtold(S.c_str() + start, nullptr);
  return 0;
}

void SplitLookupHeader(const std::string& Header, std::string& Name, std::string& Units) {
  std::string h = Header;
  const size_t lf = h.find('\n');
  if (lf != std::string::npos) h.resize(lf);
  const size_t cr = h.find('\r');
  if (cr == std::string::npos) {
    Name = TrimText(h);
    Units.clear();
  } else {
    Name = TrimText(h.substr(0, cr));
    Units = TrimText(h.substr(cr + 1));
    if (Units.size() >= 2 && Units.front() == '[' && Units.back() == ']')
      Units = TrimText(Units.substr(1, Units.size() - 2));
  }
  if (Name.size() > 30) Name.resize(30);
  if (Units.size() > 30) Units.resize(30);
}

namespace {

bool BlockFails(int code) {
  if (Run.ErrorCode <= 0) Run.ErrorCode = code;
  return false;
}

}  // namespace

bool ReadLookupTableBlock(TByteReader& R, TParsedTable& T) {
  T = TParsedTable();
  TTableBlock block;
  switch (ReadTableBlockFields(R, 0, true, 0, true, block)) {
    case TBlockReadResult::Read: break;
    case TBlockReadResult::NoRows: return BlockFails(msgReadOperationsAborted);
    case TBlockReadResult::Damaged: return BlockFails(msgLookupReadError);
  }
  T.Rows = block.Rows;
  T.RowInfo = std::move(block.RowInfo);
  T.Columns.resize(block.Columns.size());
  for (size_t k = 0; k < block.Columns.size(); ++k) {
    TBlockColumn& b = block.Columns[k];
    TParsedColumn& c = T.Columns[k];
    c.Header = b.Header;
    SplitLookupHeader(c.Header, c.Name, c.Units);
    c.Width = b.Width;
    c.BackColor = b.BackColor;
    c.Format = b.Format;
    c.IsString = b.IsString ? 1 : 0;
    c.Values = std::move(b.Values);
    c.Flags = std::move(b.Flags);
    // Text cells stand as their index among the string constants.
    if (block.StringCells && b.IsString)
      for (size_t r = 0; r < c.Values.size() && r < b.Strings.size(); ++r)
        c.Values[r] = AddStringConstant(b.Strings[r]);
  }
  return true;
}

void WriteLookupTableBlock(TByteWriter& W, const TParsedTable& T) {
  TTableBlock block;
  block.Rows = T.Rows;
  bool rowInfo = false;
  for (const TTableRowInfo& info : T.RowInfo)
    rowInfo = rowInfo || info.Border != 0 || info.Color != -1;
  if (rowInfo && static_cast<int32_t>(T.RowInfo.size()) >= T.Rows)
    block.RowInfo.assign(T.RowInfo.begin(), T.RowInfo.begin() + T.Rows);
  for (const TParsedColumn& c : T.Columns) {
    TBlockColumn b;
    b.Header = c.Header;
    b.Width = c.Width;
    b.BackColor = c.BackColor;
    b.Format = c.Format;
    b.IsString = c.Format.Kind == 4;
    block.StringCells = block.StringCells || b.IsString;
    for (int32_t r = 0; r < T.Rows; ++r) {
      const Extended v = r < static_cast<int32_t>(c.Values.size()) ? c.Values[r] : BlankValue;
      b.Values.push_back(v);
      b.Flags.push_back(r < static_cast<int32_t>(c.Flags.size()) ? c.Flags[r] : 1);
      if (!b.IsString) continue;
      std::string s;
      if (v >= 0.5L && v < Workspace.StringConstants.Count() + 0.5L)
        s = Workspace.StringConstants.Get(static_cast<int>(v + 0.5L));
      b.Strings.push_back(s);
    }
    block.Columns.push_back(std::move(b));
  }
  WriteTableBlockFields(W, block, 0, true);
}

}  // namespace kov

// ---- The Lookup window's reader --------------------------------------------------

namespace kov {

namespace {

TLookupClearSolution ClearSolutionHook = nullptr;
TStateRegistration lookupClearSolutionHookEntry{StateHooks("LookupClearSolutionHook", "tables/LookupFiles.h", slTables, ClearSolutionHook)};

// The cells of the data lines in the text form of the table reader: a token
// ends at a blank, a TAB or the file's list separator outside quotes (the
// separators are recognised from the file: its writer's, not the reader's); blanks around
// a token are not cells, while two TABs or two list separators in a row give
// an empty cell. Quotes (single or double) group and are dropped. An empty
// line ends the data; a short row leaves its last cells empty.
class TCellReader {
 public:
  // KnownColumns: the number of columns the lines fill when the reader knows
  // it (a size line), 0 otherwise.
  TCellReader(const std::vector<std::string>& Lines, size_t First, const std::string& FileName,
              bool Unattended = false, int KnownColumns = 0)
      : lines_(Lines),
        next_(First),
        fileName_(FileName),
        unattended_(Unattended),
        sep_(RecogniseDataSeparators(Lines, First, KnownColumns)) {}

  // The answer of the file-problem dialog that asks for another read: the
  // lines to skip and the separator mode (0 blank, TAB or list separator;
  // 1 TAB; 2 ","; 3 blank; 4 ";").
  struct TRestart {
    bool Wanted = false;
    int32_t LinesToSkip = 0;
    int32_t Mode = 0;
    bool Convert = false;
  };
  const TRestart& Restart() const { return restart_; }
  // A read again after the dialog: it is not asked a second time, and its
  // answer on texts in the first row stands.
  void ReadAgain(int32_t Mode, bool Convert) {
    mode_ = Mode;
    asked_ = true;
    convert_ = Convert;
  }

  // Fills rows 1..T.Rows of the columns; false with ErrorCode set.
  bool ReadRows(TParsedTable& T) {
    if (mode_ == 0 && sep_.Undecided) {
      // "1,5" on every line: no reading is more right than the other.
      SetLookupError(msgUndecidedDataSeparators, NotedFileName(fileName_));
      return false;
    }
    for (int32_t row = 1; row <= T.Rows; ++row) {
      if (next_ >= lines_.size()) return true;
      const std::string& line = lines_[next_++];
      if (TrimText(line).empty()) return true;
      size_t pos = 0;
      for (size_t col = 0; col < T.Columns.size(); ++col) {
        bool atEnd = false;
        quoted_ = false;
        const std::string token = NextToken(line, pos, atEnd);
        TParsedColumn& c = T.Columns[col];
        if (atEnd && token.empty()) break;
        if (!StoreToken(T, c, row, col, token)) return false;
      }
    }
    return true;
  }

 private:
  bool IsSeparator(char ch) const {
    switch (mode_) {
      case 1: return ch == '\t';
      case 2: return ch == ',';
      case 3: return false;  // blanks, handled below
      case 4: return ch == ';';
      default: return ch == '\t' || (sep_.List != ' ' && ch == sep_.List);
    }
  }

  // A comma in a cell is its decimal separator: the file's own, or the one
  // that goes with the ";" the user chose as the separator.
  bool DecimalComma() const { return mode_ == 4 || (mode_ != 2 && sep_.Decimal == ','); }

  std::string NextToken(const std::string& line, size_t& pos, bool& atEnd) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    atEnd = pos >= line.size();
    std::string token;
    char quote = 0;
    if (mode_ == 1 || mode_ == 2 || mode_ == 4) {
      // One separator only: blanks inside a cell belong to it.
      while (pos < line.size()) {
        char ch = line[pos++];
        if (quote) {
          if (ch == quote)
            quote = 0;
          else
            token += ch;
          continue;
        }
        if (ch == '\'' || ch == '"') {
          quote = ch;
          quoted_ = true;
          continue;
        }
        if (IsSeparator(ch)) break;
        if (ch == '\r') ch = ' ';
        if (ch == ',' && DecimalComma()) ch = '.';
        token += ch;
      }
      while (!token.empty() && token.back() == ' ') token.pop_back();
      return token;
    }
    while (pos < line.size()) {
      char ch = line[pos++];
      if (quote) {
        if (ch == quote)
          quote = 0;
        else
          token += ch;
        continue;
      }
      if (ch == '\'' || ch == '"') {
        quote = ch;
        quoted_ = true;
        continue;
      }
      if (ch == ' ') {
        // A blank ends the token; a list separator after the blanks belongs
        // to it, while a TAB there still ends a cell of its own.
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (mode_ == 0 && sep_.List != ' ' && pos < line.size() && line[pos] == sep_.List) ++pos;
        break;
      }
      if (IsSeparator(ch)) break;
      if (ch == ',' && DecimalComma()) ch = '.';
      token += ch;
    }
    return token;
  }

  bool StoreToken(TParsedTable& T, TParsedColumn& c, int32_t row, size_t col,
                  const std::string& token) {
    if (c.IsString) {
      c.Values[row - 1] = AddStringConstant(token);
      return true;
    }
    if (token.empty()) {
      c.Values[row - 1] = BlankValue;
      return true;
    }
    // A plain number (the token has a point as its decimal separator) is
    // read correctly rounded; other number texts as the user types them.
    Extended plain = 0;
    const int badAt = ReadRuntimeNumber(token, plain);
    if (badAt == 0) {
      c.Values[row - 1] = plain;
      return true;
    }
    // INF, a time: read as a file's number is (the point, no grouping),
    // whatever the locale; the token's decimal comma is a point by now.
    Extended x = 0;
    if (ReadDataNumber(token, '.', x)) {
      c.Values[row - 1] = x;
      return true;
    }
    Run.PendingHelpContext = 0;
    if (!quoted_ && unattended_) {
      SetLookupError(msgIllegalCharReading, std::to_string(badAt), token, NotedFileName(fileName_));
      return false;
    }
    if (quoted_) {
      // A quoted cell is a text as the writer marks it: its column holds texts.
      MakeTextColumn(c, row);
      c.Values[row - 1] = AddStringConstant(token);
      return true;
    }
    if (row == 1) {
      // A first row that is not numbers (a line of names, say): the user is
      // shown the file once and chooses lines to skip, the separator, or
      // text columns. Without the dialog the read is abandoned.
      if (!asked_) {
        asked_ = true;
        // The dialog proposes the separator this read used: skipping a line
        // of names must not also change how the numbers below it split.
        TFileProblemAnswer answer;
        answer.LinesToSkip = 0;
        answer.Separator = mode_;
        if (TFileProblemDialog ask = GetFileProblemDialog()) ask(fileName_, answer);
        if (!answer.OK) {
          SetLookupError(msgLookupReadAborted, NotedFileName(fileName_));
          return false;
        }
        convert_ = answer.ConvertToString;
        if (answer.LinesToSkip != 0 || answer.Separator != mode_) {
          restart_.Wanted = true;
          restart_.LinesToSkip = std::max(0, answer.LinesToSkip);
          restart_.Mode = answer.Separator < 0 || answer.Separator > 4 ? 0 : answer.Separator;
          restart_.Convert = convert_;
          return false;
        }
      }
      if (!convert_) {
        Run.ErrorCode = msgCancelledByUser;
        return false;
      }
      MakeTextColumn(c, row);
      c.Values[row - 1] = AddStringConstant(token);
      return true;
    }
    Run.MessageParams[1] = "'" + token + "'";
    Run.MessageParams[2] = "row " + std::to_string(row) + " column " + std::to_string(col + 1);
    std::string text;
    GetMessageText(1000, msgNonNumericPasteAskString, text);
    if (DisplayMessage(text, 6, false) != mrYes) {
      Run.ErrorCode = msgCancelledByUser;
      return false;
    }
    MakeTextColumn(c, row);
    c.Values[row - 1] = AddStringConstant(token);
    (void)T;
    return true;
  }

  // The column becomes a text column: the cells read before row Row keep
  // their numbers as texts.
  static void MakeTextColumn(TParsedColumn& c, int32_t Row) {
    c.IsString = 1;
    c.Format = MakeFormat(fkString, 0);
    for (int32_t r = 0; r < Row - 1; ++r)
      c.Values[r] = AddStringConstant(
          c.Values[r] == BlankValue ? std::string() : FormatNumber(c.Values[r], MakeFormat(fkAutomatic, 6)));
  }

  const std::vector<std::string>& lines_;
  size_t next_;
  std::string fileName_;
  bool unattended_ = false;  // no question to the user: a bad cell is an error
  bool quoted_ = false;  // the last token was (partly) quoted
  int32_t mode_ = 0;     // separator mode, as in TRestart
  bool asked_ = false;   // the file-problem dialog was shown in this read
  bool convert_ = false;  // its answer: texts of the first row make text columns
  TRestart restart_;
  TDataSeparators sep_;  // the file's own separators
};

namespace {

// The separator of a line read in the mode "any" (blank, TAB or list
// separator) in a file of the separators Sep (recognised from the whole
// file, as its cells are read): the TAB when the line has one before its
// first list separator, else the list separator when it has one, else the
// blank.
char AnalysedSeparator(const std::string& Line, const TDataSeparators& Sep) {
  const char list = Sep.List;
  const size_t tab = Line.find('\t'), sep = list == ' ' ? std::string::npos : Line.find(list);
  if (tab != std::string::npos && (sep == std::string::npos || tab < sep)) return '\t';
  if (sep != std::string::npos) return list;
  return ' ';
}

// The separator of a reader mode (0 any, 1 TAB, 2 ",", 3 blank, 4 ";") for
// the line Line.
char ModeSeparator(int32_t Mode, const std::string& Line, const TDataSeparators& Sep) {
  switch (Mode) {
    case 1: return '\t';
    case 2: return ',';
    case 3: return ' ';
    case 4: return ';';
    default: return AnalysedSeparator(Line, Sep);
  }
}

// The number of cells of Line (leading blanks removed) split by Separator:
// each TAB or other separator outside quotes starts a cell, even at the end
// of the line (an empty last cell); a run of blanks only does so before
// another cell.
int32_t CountLineCells(const std::string& Line, char Separator) {
  int32_t cols = 1;
  char quote = 0;
  for (size_t i = 0; i < Line.size(); ++i) {
    const char ch = Line[i];
    if (quote) {
      if (ch == quote) quote = 0;
      continue;
    }
    if (ch == '\'' || ch == '"') {
      quote = ch;
      continue;
    }
    if (ch != Separator) continue;
    if (Separator != ' ') {
      ++cols;
      continue;
    }
    while (i + 1 < Line.size() && Line[i + 1] == ' ') ++i;
    if (i + 1 < Line.size()) ++cols;
  }
  return cols;
}

// A whole number as the size line holds it (at most ten characters).
bool SizeLineNumber(const std::string& S, long long& V) {
  if (S.empty()) return false;
  const size_t i = (S[0] == '-' || S[0] == '+') ? 1 : 0;
  if (i >= S.size() || S.size() > 10) return false;
  for (size_t k = i; k < S.size(); ++k)
    if (S[k] < '0' || S[k] > '9') return false;
  V = std::stoll(S);
  return true;
}

// The cells of Line split by Separator (blanks around a cell, quotes and a
// line's CR dropped); Quoted tells which cells were quoted.
std::vector<std::string> SplitLineCells(const std::string& Line, char Separator,
                                        std::vector<bool>& Quoted) {
  std::vector<std::string> cells(1);
  Quoted.assign(1, false);
  char quote = 0;
  for (size_t i = 0; i < Line.size(); ++i) {
    const char ch = Line[i];
    if (quote) {
      if (ch == quote)
        quote = 0;
      else
        cells.back() += ch;
      continue;
    }
    if (ch == '\'' || ch == '"') {
      quote = ch;
      Quoted.back() = true;
      continue;
    }
    if (ch == Separator) {
      if (Separator == ' ') {
        while (i + 1 < Line.size() && Line[i + 1] == ' ') ++i;
        if (i + 1 >= Line.size()) break;
      }
      cells.emplace_back();
      Quoted.push_back(false);
      continue;
    }
    if (ch != '\r') cells.back() += ch;
  }
  for (std::string& c : cells) c = TrimText(c);
  return cells;
}

// A cell that reads as a number in a file of the separators Sep.
bool NumberCell(const std::string& Cell, const TDataSeparators& Sep) {
  Extended x = 0;
  return !Cell.empty() && (ReadRuntimeNumber(Cell, x) == 0 || ReadDataNumber(Cell, Sep.Decimal, x));
}

}  // namespace

void SizeTable(TParsedTable& T, int32_t Rows, int32_t Cols);

// Reads the data lines from First on; when the file-problem dialog asks for
// lines to be skipped or another separator, the cells are read again from
// the same start with those settings, and the table loses as many rows at
// its end as lines were skipped. Analysed: the table was sized from its first
// line, and a read again takes its columns from the first line it reads.
bool ReadCellsAsked(const std::vector<std::string>& Lines, size_t First, const std::string& FileName,
                    TParsedTable& T, bool Unattended, bool Analysed = false, int KnownColumns = 0) {
  const TParsedTable fresh = T;
  TCellReader reader(Lines, First, FileName, Unattended, KnownColumns);
  if (reader.ReadRows(T)) return true;
  const TCellReader::TRestart again = reader.Restart();
  if (!again.Wanted) return false;
  T = fresh;
  // A table sized from its first line takes its columns from the first line
  // now read, split as the user chose: a title line skipped, or another
  // separator, would otherwise leave columns of the numbers unread.
  const size_t firstRead = First + static_cast<size_t>(std::max(0, again.LinesToSkip));
  if (Analysed && firstRead < Lines.size()) {
    const std::string line = TrimLeftText(Lines[firstRead]);
    const int32_t cols =
        line.empty() ? 0
                     : CountLineCells(line, ModeSeparator(again.Mode, line, RecogniseDataSeparators(Lines, firstRead)));
    if (cols > 0 && cols != static_cast<int32_t>(T.Columns.size())) SizeTable(T, T.Rows, cols);
  }
  TCellReader second(Lines, First + static_cast<size_t>(again.LinesToSkip), FileName, Unattended,
                     Analysed ? 0 : KnownColumns);
  second.ReadAgain(again.Mode, again.Convert);
  if (!second.ReadRows(T)) return false;
  const int32_t keep = std::max(0, T.Rows - again.LinesToSkip);
  T.Rows = keep;
  for (TParsedColumn& c : T.Columns) {
    if (c.Values.size() > static_cast<size_t>(keep)) c.Values.resize(keep);
    if (c.Flags.size() > static_cast<size_t>(keep)) c.Flags.resize(keep);
  }
  return true;
}

void SizeTable(TParsedTable& T, int32_t Rows, int32_t Cols) {
  T.Rows = Rows;
  T.Columns.assign(Cols, TParsedColumn());
  for (int32_t i = 0; i < Cols; ++i) {
    TParsedColumn& c = T.Columns[i];
    c.Header = c.Name = "Column" + std::to_string(i + 1);
    c.Format = MakeFormat(fkAutomatic, 3);
    c.Values.assign(Rows, BlankValue);
    c.Flags.assign(Rows, 1);
  }
}

// A column line of the ".TXT" form for the window: format letter, digits,
// then the header (name, CR, units from "[" on).
bool ReadWindowColumnLine(const std::string& Line, TParsedColumn& C) {
  std::string rest;
  if (!ReadColumnLineFormat(Line, C.Format, rest)) return false;
  C.IsString = C.Format.Kind == 4 ? 1 : 0;
  const size_t bracket = rest.find(" [");
  if (bracket == std::string::npos)
    C.Header = rest;
  else
    C.Header = TrimText(rest.substr(0, bracket)) + "\r" + rest.substr(bracket + 1);
  SplitLookupHeader(C.Header, C.Name, C.Units);
  return true;
}

bool ParseWindowCountedText(const std::string& Text, const std::string& FileName, TParsedTable& T,
                            int32_t& IOResult) {
  const std::vector<std::string> lines = SplitLookupLines(Text);
  // Saved without its size line: read as the writer wrote it, any other text.
  (void)IOResult;
  if (!HasLookupSizeLine(lines)) {
    if (!TrimText(lines[0]).empty()) return ParseAnalysedLookupText(Text, FileName, T);
    // Nothing where the size line belongs: the run-time library's "invalid
    // numeric format", with the file's name.
    SetLookupError(msgReadFileError, "106", NotedFileName(FileName));
    return false;
  }
  const std::string& first = lines[0];
  std::istringstream in(first);
  long long rows = 0, cols = 0;
  std::string a, b;
  in >> a >> b;
  SizeLineNumber(a, rows);
  SizeLineNumber(b, cols);
  const int32_t ncols = static_cast<int32_t>(cols < 0 ? -cols : cols);
  if (rows < 0) {
    rows = static_cast<long long>(lines.size()) - 1;
    if (cols < 0) rows -= ncols;
    if (rows < 0) rows = 0;
  }
  // Counts far beyond what the file holds are refused before anything is
  // allocated; a row count a little above the data lines leaves blank rows.
  if (!LookupCountsFitText(rows, ncols, cols < 0, Text.size(), lines.size())) {
    SetLookupError(msgLookupReadError);
    return false;
  }
  SizeTable(T, static_cast<int32_t>(rows), ncols);
  size_t next = 1;
  if (cols < 0)
    for (TParsedColumn& c : T.Columns) {
      if (next >= lines.size() || !ReadWindowColumnLine(lines[next], c)) {
        // A missing or blank column line: the file is malformed.
        SetLookupError(msgLookupReadError);
        return false;
      }
      ++next;
    }
  return ReadCellsAsked(lines, next, FileName, T, false, false, ncols);
}

}  // namespace

bool HasLookupSizeLine(const std::vector<std::string>& Lines) {
  if (Lines.empty()) return false;
  const std::string& first = Lines[0];
  std::istringstream in(first);
  std::string a, b;
  in >> a >> b;
  long long rows = 0, cols = 0;
  if (!SizeLineNumber(a, rows) || !SizeLineNumber(b, cols)) return false;
  if (first.find('\t') == std::string::npos) return true;
  // "1<TAB>10" may be the first row of a table saved without its size line.
  const long long ncols = cols < 0 ? -cols : cols;
  const size_t data = 1 + static_cast<size_t>(cols < 0 ? ncols : 0);
  if (data >= Lines.size() || TrimText(Lines[data]).empty()) return true;
  const std::string line = TrimLeftText(Lines[data]);
  const TDataSeparators sep = RecogniseDataSeparators(Lines, data, static_cast<int>(ncols));
  return CountLineCells(line, AnalysedSeparator(line, sep)) == ncols;
}

// Other text files: the columns are found from the first line.
bool ParseAnalysedLookupText(const std::string& Text, const std::string& FileName,
                             TParsedTable& T, bool Unattended) {
  const std::vector<std::string> lines = SplitLookupLines(Text);
  const std::string first = TrimLeftText(lines[0]);
  // A first line of names over lines of numbers, one name a column: the
  // names become the columns' headers and the data start below it, with the
  // separators the data lines show. Names in quotes are the lookup writer's
  // line of names; plain names (the Parametric table's text) are taken so
  // where nobody can be asked, while the window asks how to read the file.
  std::vector<std::string> names;
  if (lines.size() > 1 && !first.empty()) {
    const TDataSeparators dataSep = RecogniseDataSeparators(lines, 1);
    std::vector<bool> quoted, quoted2;
    const std::vector<std::string> cells = SplitLineCells(first, AnalysedSeparator(first, dataSep), quoted);
    const std::string second = TrimLeftText(lines[1]);
    std::vector<std::string> below = SplitLineCells(second, AnalysedSeparator(second, dataSep), quoted2);
    // The TAB or ";" that marks one column of decimal commas ends the line.
    if (below.size() > 1 && below.back().empty() && !quoted2.back()) below.pop_back();
    bool allNames = cells.size() == below.size(), numberBelow = false;
    // The first line split as the whole file is: "1,2,3" over "7" is a row
    // of three numbers, not one name.
    std::vector<bool> quotedAll;
    if (SplitLineCells(first, AnalysedSeparator(first, RecogniseDataSeparators(lines, 0)), quotedAll).size() !=
        cells.size())
      allNames = false;
    for (size_t k = 0; k < cells.size(); ++k) {
      // A name has a letter (or a character beyond ASCII) in it.
      const bool lettered = std::any_of(cells[k].begin(), cells[k].end(), [](char ch) {
        const unsigned char u = static_cast<unsigned char>(ch);
        return u >= 0x80 || std::isalpha(u);
      });
      if (!lettered || NumberCell(cells[k], dataSep) || (!quoted[k] && !Unattended)) allNames = false;
    }
    for (size_t k = 0; k < below.size(); ++k)
      if (!quoted2[k] && NumberCell(below[k], dataSep)) numberBelow = true;
    if (allNames && numberBelow) names = cells;
  }
  const size_t start = names.empty() ? 0 : 1;
  // The columns as the cells will be read: the separators of the whole file.
  const TDataSeparators sep = RecogniseDataSeparators(lines, start);
  int32_t cols = CountLineCells(first, AnalysedSeparator(first, sep));
  if (!names.empty()) cols = static_cast<int32_t>(names.size());
  // One value a line, each line ended by the list separator (";") or, in the
  // TAB-separated texts, by a TAB: the mark of a single column with decimal
  // commas, no empty second column.
  if ((sep.List == ';' || sep.List == '\t') && cols == 2) {
    bool marked = true;
    for (size_t k = start; k < lines.size(); ++k) {
      std::string t = lines[k];
      while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
      if (!t.empty() && (t.back() != sep.List || t.find(sep.List) != t.size() - 1)) marked = false;
    }
    if (marked) cols = 1;
  }
  const int32_t rows = static_cast<int32_t>(lines.size() - start);
  if (first.empty()) {
    SetLookupError(msgLookupReadError);
    return false;
  }
  SizeTable(T, rows, cols);
  for (size_t k = 0; k < names.size(); ++k) {
    // "name [units]" (the parametric table puts two blanks before the bracket).
    TParsedColumn& c = T.Columns[k];
    const size_t bracket = names[k].find('[');
    c.Header = bracket == std::string::npos
                   ? names[k]
                   : TrimText(names[k].substr(0, bracket)) + "\r" + names[k].substr(bracket);
    SplitLookupHeader(c.Header, c.Name, c.Units);
  }
  return ReadCellsAsked(lines, start, FileName, T, Unattended, true);
}

namespace {

// One column of a format file.
struct TFixedColumn {
  int32_t First = 0, Last = 0;
  TDisplayFormat Format;
  std::string Name, Units;
};

bool ParseFormatFile(const std::string& FormatName, std::vector<TFixedColumn>& Columns,
                     int32_t& Skip) {
  Columns.clear();
  Skip = 0;
  const std::string path = LocateLookupFile(FormatName);
  std::vector<uint8_t> bytes;
  int io = 0;
  if (path.empty() || !LoadLookupFileBytes(path, bytes, io)) {
    SetLookupError(msgNotFound, "File " + NotedFileName(FormatName));
    return false;
  }
  const std::vector<std::string> lines =
      SplitLookupLines(Utf8ToText(std::string(bytes.begin(), bytes.end())));
  bool firstLine = true;
  const auto fail = [&](size_t lineNo, const std::string& text) {
    SetLookupError(msgFormatFileSyntax, std::to_string(lineNo), NotedFileName(FormatName), text);
    return false;
  };
  const auto whole = [](std::string s, int32_t& v) {
    s = TrimText(s);
    if (s.empty() || s.size() > 9) return false;
    for (char ch : s)
      if (ch < '0' || ch > '9') return false;
    v = std::stoi(s);
    return true;
  };
  for (const std::string& line : lines) {
    if (TrimControlsAll(line).empty() || line[0] == '/') continue;
    if (firstLine && UpperCase1252(TrimText(line)).rfind("SKIP", 0) == 0) {
      firstLine = false;
      if (!whole(TrimText(line).substr(4), Skip)) return fail(1, line);
      continue;
    }
    firstLine = false;
    const size_t lineNo = Columns.size() + 1;
    if (Columns.size() >= 100) return fail(lineNo, line);
    const size_t dash = line.find('-');
    if (dash == std::string::npos) return fail(lineNo, line);
    const size_t tab1 = line.find('\t', dash);
    if (tab1 == std::string::npos) return fail(lineNo, line);
    const size_t tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) return fail(lineNo, line);
    TFixedColumn c;
    if (!whole(line.substr(0, dash), c.First) || !whole(line.substr(dash + 1, tab1 - dash - 1), c.Last))
      return fail(lineNo, line);
    const std::string format = line.substr(tab1 + 1, tab2 - tab1 - 1);
    const char letter = format.empty() ? ' ' : format[0];
    c.Format.Kind = letter == 'F' ? 1 : letter == 'E' ? 0 : letter == 'S' ? 4 : 3;
    // One character: 0 digits; a digit after the letter gives the digits.
    c.Format.Digits = format.size() < 2 ? 0 : (format[1] >= '0' && format[1] <= '9') ? format[1] - '0' : 3;
    std::string rest = line.substr(tab2 + 1);
    const size_t tab3 = rest.find('\t');
    c.Name = TrimLeftText(rest.substr(0, tab3));
    c.Units = tab3 == std::string::npos ? std::string() : TrimLeftText(rest.substr(tab3 + 1));
    c.Name = TrimRightText(c.Name);
    if (c.Name.empty()) c.Name = "Col " + std::to_string(lineNo);
    if (c.Name.size() > 30) c.Name.resize(30);
    if (c.Units.size() > 30) c.Units.resize(30);
    Columns.push_back(c);
  }
  return true;
}

void ParseFixedWidth(const std::string& Text, const std::vector<TFixedColumn>& Columns,
                     int32_t Skip, TParsedTable& T) {
  const std::vector<std::string> lines = SplitLookupLines(Text);
  int32_t rows = static_cast<int32_t>(lines.size()) - Skip;
  if (rows < 0) rows = 0;
  SizeTable(T, rows, static_cast<int32_t>(Columns.size()));
  for (size_t k = 0; k < Columns.size(); ++k) {
    TParsedColumn& c = T.Columns[k];
    const TFixedColumn& f = Columns[k];
    c.Format = f.Format;
    c.IsString = f.Format.Kind == 4 ? 1 : 0;
    c.Header = f.Name + "\r" + f.Units;
    c.Name = f.Name;
    c.Units = f.Units;
    for (int32_t r = 0; r < rows; ++r) {
      const size_t lineNo = static_cast<size_t>(r + Skip);
      const std::string& line = lineNo < lines.size() ? lines[lineNo] : std::string();
      std::string field;
      if (f.First >= 1 && static_cast<size_t>(f.First) <= line.size() && f.Last >= f.First)
        field = line.substr(f.First - 1, f.Last - f.First + 1);
      if (c.IsString) {
        c.Values[r] = AddStringConstant(field);
        continue;
      }
      Extended x = 0;
      c.Values[r] = (!field.empty() && ReadRuntimeNumber(field, x) == 0) ? x : BlankValue;
    }
  }
}

// The ".LKT" file: header, block, rectangle, trailer.
bool ParseWindowLkt(const std::vector<uint8_t>& Bytes, TParsedTable& T) {
  TByteReader r(Bytes);
  const std::string version = r.ShortStr(15);
  if (r.Failed()) {
    SetLookupError(msgLookupReadError);
    return false;
  }
  if (!ReadLookupTableBlock(r, T)) return false;
  if (T.Columns.empty()) {
    SetLookupError(msgReadOperationsAborted);
    return false;
  }
  Extended v = 0;
  const bool known = version.size() > 1 && ReadRuntimeNumber(version.substr(1), v) == 0;
  if (r.Has(8)) {
    T.Bounds.Left = r.I16();
    T.Bounds.Top = r.I16();
    T.Bounds.Right = r.I16();
    T.Bounds.Bottom = r.I16();
  }
  if (known && v > 4.717L && r.Has(4)) {
    const int32_t n = r.I32();
    if (n > 0 && r.Has(2 + 256)) {
      T.HasTrailer = true;
      T.LookupOption = r.U8();
      T.PrintDescription = r.U8();
      T.Description = r.ShortStr(255);
    }
  }
  return true;
}

// Puts a parsed table into a new tab of the Lookup window (made when
// needed); the tab becomes current.
TTableForm* AddLookupTab(const TParsedTable& T) {
  TTableForm* form = NewLookupTab(T.Rows, static_cast<int32_t>(T.Columns.size()));
  if (!form || Run.ErrorCode > 0) {
    if (Run.ErrorCode <= 0) SetLookupError(msgOutOfMemoryOperation);
    return nullptr;
  }
  // The chain is walked along (finding each column by its number would make
  // a wide table quadratic).
  TTableColumn* c = form->theDataLink(1);
  for (size_t k = 0; k < T.Columns.size() && c; ++k, c = c->Next.get()) {
    const TParsedColumn& p = T.Columns[k];
    c->Header = p.Header;
    c->Format = p.Format;
    c->IsString = p.IsString;
    c->Width = p.Width;
    c->BackColor = p.BackColor;
    for (int32_t r = 1; r <= T.Rows && r < static_cast<int32_t>(c->Values.size()); ++r) {
      c->Values[r] = p.Values[r - 1];
      c->InputFlags[r] = r - 1 < static_cast<int32_t>(p.Flags.size()) ? p.Flags[r - 1] : 1;
    }
  }
  for (int32_t r = 1; r <= T.Rows && r < static_cast<int32_t>(form->RowInfo.size()) &&
                      r - 1 < static_cast<int32_t>(T.RowInfo.size());
       ++r)
    form->RowInfo[r] = T.RowInfo[r - 1];
  if (T.Bounds.Right > T.Bounds.Left) form->Width = T.Bounds.Right - T.Bounds.Left;
  if (T.Bounds.Bottom > T.Bounds.Top) form->Height = T.Bounds.Bottom - T.Bounds.Top;
  return form;
}

}  // namespace

bool ReadColumnLineFormat(std::string Line, TDisplayFormat& Format, std::string& Rest) {
  Line = TrimLeftText(Line);
  while (!Line.empty() && (Line.back() == ' ' || static_cast<unsigned char>(Line.back()) <= 13))
    Line.pop_back();
  if (Line.empty()) return false;
  switch (UpCase1252(Line[0])) {
    case 'F': Format.Kind = 1; break;
    case 'E': Format.Kind = 0; break;
    case 'S': Format.Kind = 4; break;
    default: Format.Kind = 3; break;
  }
  Format.Digits = (Line.size() >= 2 && Line[1] >= '0' && Line[1] <= '9') ? Line[1] - '0' : 3;
  Rest = Line.size() > 3 ? Line.substr(3) : std::string();
  return true;
}

std::string TrimControlsAll(const std::string& S) {
  size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ') --e;
  return S.substr(b, e - b);
}

TLookupClearSolution SetLookupClearSolutionHook(TLookupClearSolution Hook) { return std::exchange(ClearSolutionHook, Hook); }

void GetLookupTabName(const std::string& FileName, bool Keep, std::string& Name) {
  // The tab's name is the program's text: the name the system gives (UTF-8)
  // is converted.
  Name = FileNameText(FileNamePart(FileName));
  const std::string leaf = Name;
  const size_t dot = leaf.rfind('.');
  if (dot != std::string::npos) {
    // Cut at the first occurrence of the extension text.
    const size_t at = leaf.find(leaf.substr(dot));
    Name = leaf.substr(0, at);
  }
  TTableForm* form = Tables.TableForms[tkLookup].get();
  if (!form) return;
  auto& list = Tables.TableLists[tkLookup];
  const int32_t current = form->TableNo;
  int32_t other = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (static_cast<int32_t>(i + 1) != current && list[i] && SameText1252(list[i]->Name, Name))
      other = static_cast<int32_t>(i + 1);
  if (other == 0) return;
  // The new table takes the place of the old one of that name.
  form->DeleteSingleTable(other);
  const int32_t now = form->TableNo;
  if (now >= 1 && static_cast<size_t>(now) <= list.size() && other <= now) {
    std::unique_ptr<TTableRec> rec = std::move(list[now - 1]);
    list.erase(list.begin() + (now - 1));
    list.insert(list.begin() + (other - 1), std::move(rec));
  }
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]) list[i]->TableNo = static_cast<int32_t>(i + 1);
  form->TableNo = other;
  form->TabIndex = other - 1;
  CurrentTableChanged(tkLookup);
  // The solution goes; the user routines stay (they are compiled anyway).
  if (!Keep && ClearSolutionHook) ClearSolutionHook(2);
}

int32_t ReadLookupFile(const std::string& FileName, const std::string& FormatFileName, bool Keep) {
  const std::string name = StripQuotes(TrimText(FileName));
  const TLookupFileForm fileForm = LookupFileForm(name);
  const std::string path = LocateLookupFile(name);
  if (path.empty()) {
    SetLookupError(msgFileNotFound, NotedFileName(name));
    return Run.ErrorCode;
  }
  std::vector<uint8_t> bytes;
  int io = 0;
  if (!LoadLookupFileBytes(path, bytes, io)) {
    if (io != 5 && io != 32) {
      // Any other failure names the file, as the lookup functions' reader does.
      SetLookupError(msgFileReadError, std::to_string(io), NotedFileName(name));
      return io;
    }
    ShowIOError(io == 5 && !NonRegularFileKind(path).empty() ? IONotARegularFile : io);
    // Shown: the caller's statement ends without a second message.
    Run.ErrorCode = msgCancelledByUser;
    return io;
  }
  // Everything is read before the window changes: a file that does not
  // read leaves the tables as they were.
  TParsedTable table;
  bool ok = false;
  int32_t ioResult = 0;
  if (fileForm == TLookupFileForm::Binary) {
    ok = ParseWindowLkt(bytes, table);
  } else {
    const std::string text = Utf8ToText(std::string(bytes.begin(), bytes.end()));
    bytes = std::vector<uint8_t>();
    if (fileForm == TLookupFileForm::Counted) {
      ok = ParseWindowCountedText(text, name, table, ioResult);
    } else {
      std::vector<TFixedColumn> fixed;
      int32_t skip = 0;
      const std::string format = StripQuotes(TrimText(FormatFileName));
      if (!format.empty() && !ParseFormatFile(format, fixed, skip)) return Run.ErrorCode;
      if (!fixed.empty()) {
        ParseFixedWidth(text, fixed, skip, table);
        ok = true;
      } else {
        ok = ParseAnalysedLookupText(text, name, table);
      }
    }
  }
  if (!ok) {
    if (ioResult != 0) {
      Run.ErrorCode = msgCancelledByUser;  // shown already
      return ioResult;
    }
    if (Run.ErrorCode <= 0) SetLookupError(msgLookupReadError);
    return Run.ErrorCode;
  }
  TTableForm* form = AddLookupTab(table);
  if (!form) return Run.ErrorCode;
  std::string tabName;
  GetLookupTabName(name, Keep, tabName);
  auto& list = Tables.TableLists[tkLookup];
  if (tabName.empty()) {
    form->DeleteSingleTable(form->TableNo);
    return 0;
  }
  form->TableName = tabName;
  form->MultipleTableRefresh();
  if (form->TableNo >= 1 && static_cast<size_t>(form->TableNo) <= list.size()) {
    TTableRec& rec = *list[form->TableNo - 1];
    rec.Name = tabName;
    rec.FileName = name;
    rec.FileDate = static_cast<double>(GetFileDate(path));
    if (table.HasTrailer) {
      rec.LookupOption = table.LookupOption;
      rec.PrintDescription = table.PrintDescription;
      rec.Description = table.Description;
      form->Hint = table.Description;
    }
  }
  Workspace.DocumentSaved = false;
  return 0;
}

// ---- The writer --------------------------------------------------------------------

namespace {

const char FormatLetters[] = "EFNASGT";

// The current table of a window as the writer sees it.
bool CollectWindowTable(TTableForm& Form, int32_t Kind, TParsedTable& T,
                        std::vector<std::string>& UnitsOf, std::vector<const TTableColumn*>& Chain) {
  T = TParsedTable();
  Chain.clear();
  T.Rows = std::max(0, Tables.TableRows[Kind]);
  UnitsOf.clear();
  for (TTableColumn* c = Form.Columns.get(); c; c = c->Next.get()) {
    TParsedColumn p;
    std::string name, units;
    TDisplayFormat format = c->Format;
    Form.HeaderInfo(c, name, format, units);
    p.Format = format;
    p.IsString = (c->IsString || c->Format.Kind == fkString) ? 1 : 0;
    if (p.IsString) p.Format = MakeFormat(fkString, p.Format.Digits);
    if (Kind == tkParametric || Kind == tkIntegral) {
      p.Header = name;
      if (!units.empty()) p.Header += "\r[" + units + "]";
    } else {
      p.Header = c->Header;
    }
    SplitLookupHeader(p.Header, p.Name, p.Units);
    p.Width = Form.ShownColumnWidth(*c);
    p.BackColor = c->BackColor;
    for (int32_t r = 1; r <= T.Rows; ++r) {
      const bool held = r < static_cast<int32_t>(c->Values.size());
      p.Values.push_back(held ? c->Values[r] : BlankValue);
      p.Flags.push_back(held && r < static_cast<int32_t>(c->InputFlags.size()) ? c->InputFlags[r] : 1);
    }
    T.Columns.push_back(std::move(p));
    UnitsOf.push_back(units);
    Chain.push_back(c);
  }
  for (int32_t r = 1; r <= T.Rows; ++r)
    T.RowInfo.push_back(r < static_cast<int32_t>(Form.RowInfo.size()) ? Form.RowInfo[r] : TTableRowInfo());
  return true;
}

std::string WriteTableText(TTableForm& Form, int32_t Kind, const TParsedTable& T,
                           const std::vector<std::string>& UnitsOf,
                           const std::vector<const TTableColumn*>& Chain, bool IsCSV, bool NoStringQuotes,
                           bool SizeLine, bool ColumnHeaders, bool Transposed) {
  const uint8_t grouping = Settings.Preferences.ThousandsSeparator;
  Settings.Preferences.ThousandsSeparator = 0;
  const std::string sep(1, IsCSV ? Settings.ListSeparator : '\t');
  const std::string eol = "\r\n";
  const int32_t cols = static_cast<int32_t>(T.Columns.size());
  std::string out;
  const auto headerCell = [&](int32_t k) {
    const TParsedColumn& c = T.Columns[k];
    std::string cell = TrimRightText(c.Name);
    if (!UnitsOf[k].empty()) {
      if (Kind == tkParametric)
        cell += "  [" + UnitsOf[k] + "]";
      else {
        const size_t cr = c.Header.find('\r');
        cell += " " + (cr == std::string::npos ? std::string() : c.Header.substr(cr + 1));
      }
    }
    return "'" + cell + "'";
  };
  const auto cellText = [&](int32_t row, int32_t k) {
    std::string text;
    uint8_t input = 0;
    const bool isString = T.Columns[k].IsString != 0;
    const int32_t saved = Run.ErrorCode;
    // An empty cell of a text column is an empty text, not the placeholder.
    if (!isString || T.Columns[k].Values[row - 1] != BlankValue)
      Form.GetColumnCell(Chain[k], row, text, input, isString ? 1 : 0);
    if (Run.ErrorCode != saved) {
      Run.ErrorCode = saved;
      text.clear();
    }
    if (isString && !NoStringQuotes) text = "'" + text + "'";
    return text;
  };
  if (!IsCSV) {
    if (SizeLine) out += std::to_string(T.Rows) + " " + std::to_string(ColumnHeaders ? -cols : cols) + eol;
    if (SizeLine && ColumnHeaders && !Transposed)
      for (int32_t k = 0; k < cols; ++k) {
        const TParsedColumn& c = T.Columns[k];
        const uint8_t kind = c.Format.Kind <= 6 ? c.Format.Kind : 3;
        std::string line(1, FormatLetters[kind]);
        line += std::to_string(c.Format.Digits) + " " + TrimRightText(c.Name);
        const size_t bracket = c.Header.find('[');
        if (bracket != std::string::npos) line += " " + c.Header.substr(bracket);
        out += line + eol;
      }
  }
  if (ColumnHeaders && !SizeLine && !Transposed) {
    for (int32_t k = 0; k < cols; ++k) out += (k ? sep : std::string()) + headerCell(k);
    out += eol;
  }
  // A CSV of one column under a decimal comma without a line of names: each
  // line ends with the list separator, which says that "1,5" is one number
  // with a decimal comma, not two whole numbers (see RecogniseDataSeparators).
  // A TAB-separated text of one column without its size line (the only other
  // thing that would tell) ends each line with a TAB for the same reason.
  const bool markDecimalCommas =
      cols == 1 && (IsCSV ? !ColumnHeaders && sep == ";" : !SizeLine && Settings.DecimalSeparator == ',');
  if (!Transposed) {
    for (int32_t r = 1; r <= T.Rows; ++r) {
      for (int32_t k = 0; k < cols; ++k) out += (k ? sep : std::string()) + cellText(r, k);
      if (markDecimalCommas) out += sep;
      out += eol;
    }
  } else {
    for (int32_t k = 0; k < cols; ++k) {
      std::string line;
      if (ColumnHeaders) line = headerCell(k) + sep;
      for (int32_t r = 1; r <= T.Rows; ++r) line += (r > 1 ? sep : std::string()) + cellText(r, k);
      out += line + eol;
    }
  }
  Settings.Preferences.ThousandsSeparator = grouping;
  return out;
}

// True when the file Name holds text in Windows-1252 (a byte beyond ASCII
// that is not part of UTF-8): a table appended to it keeps its encoding.
bool HoldsWindows1252Text(const std::string& name) {
  std::vector<uint8_t> raw;
  int io = 0;
  if (!NonRegularFileKind(name).empty() || !ReadFileBytes(name, raw, io, 64u << 20)) return false;
  const std::string bytes(raw.begin(), raw.end());
  const bool beyondAscii =
      std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  // Utf8ToText gives back bytes that are not UTF-8 as they are.
  return beyondAscii && Utf8ToText(bytes) == bytes;
}

void ReportCannotWrite(const std::string& FileName, int IOCode) {
  // One message for one cause, naming the file, as every writer gives it.
  std::string text;
  const int number = WriteFailureMessage(FileName, IOCode, text);
  // Shown once: as an error, or by the caller that reports it in its own way.
  if (!Tables.WriteFailureToCaller) DisplayMessage(text, 0, true);
  // Left pending as well, so that a directive's caller can list the failure
  // among the run's warnings.
  SetLookupError(number, Run.MessageParams[1], Run.MessageParams[2]);
}

}  // namespace

bool WriteLookupFile(const std::string& FileName, int32_t Kind, bool SetCaption,
                     bool NoStringQuotes, bool Append, bool Transposed, bool ColumnHeaders,
                     bool SizeLine) {
  TTableForm* form = Kind >= 1 && Kind <= 4 ? Tables.TableForms[Kind].get() : nullptr;
  if (!form) {
    std::string caption;
    GetTableKindCaption(Kind, caption);
    SetLookupError(msgTableMustExist, caption);
    return false;
  }
  if (Kind == tkParametric || Kind == tkLookup) form->MultipleTableRefresh();
  const std::string name = StripQuotes(TrimText(FileName));
  if (name.empty()) {
    ReportCannotWrite(name, 123);
    return false;
  }
  TParsedTable table;
  std::vector<std::string> units;
  std::vector<const TTableColumn*> chain;
  CollectWindowTable(*form, Kind, table, units, chain);
  const std::string ext = UpperExtension(name);
  const TLookupFileForm fileForm = LookupFileForm(name);
  int io = 0;
  bool ok;
  if (fileForm == TLookupFileForm::Binary) {
    TByteWriter w;
    w.ShortStr("W" + Program.ProgramVersion.substr(0, 14), 15);
    WriteLookupTableBlock(w, table);
    w.I16(0);
    w.I16(0);
    w.I16(static_cast<int16_t>(form->Width));
    w.I16(static_cast<int16_t>(form->Height));
    const auto& list = Tables.TableLists[tkLookup];
    const TTableRec* rec = Kind == tkLookup && form->TableNo >= 1 &&
                                   static_cast<size_t>(form->TableNo) <= list.size()
                               ? list[form->TableNo - 1].get()
                               : nullptr;
    if (Kind == tkLookup) {
      const std::string description = rec ? rec->Description.substr(0, 255) : std::string();
      w.I32(static_cast<int32_t>(description.size()));
      w.U8(rec ? rec->LookupOption : 1);
      w.U8(rec ? rec->PrintDescription : 0);
      w.ShortStr(description, 255);
    } else {
      w.I32(0);
    }
    ok = WriteFileReplacing(name, w.Data, io);
  } else {
    // The size line (and the column lines with it) only where the readers
    // look for one: in any other form it would be read as a row of data.
    const bool sized = SizeLine && fileForm == TLookupFileForm::Counted;
    const std::string written = WriteTableText(*form, Kind, table, units, chain, ext == ".CSV",
                                               NoStringQuotes, sized, ColumnHeaders, Transposed);
    // In UTF-8, which the readers take first: a name such as "Ü°C" written in
    // Windows-1252 (DC B0) would read back as another character, since those
    // bytes are UTF-8 too. A file appended to keeps the encoding it has (the
    // readers still read an older Windows-1252 file whole).
    const std::string text = Append && HoldsWindows1252Text(name) ? written : TextToUtf8(written);
    // Through a temporary file: a failed write keeps the old file whole.
    ok = Append ? AppendFileReplacing(name, text, io) : WriteFileReplacing(name, text, io);
  }
  if (!ok) {
    ReportCannotWrite(name, io);
    return false;
  }
  // A cached copy of the file is read again at its next use, even when the
  // file's date did not visibly change.
  std::error_code ec;
  const std::string full = fs::absolute(fs::path(name), ec).lexically_normal().string();
  ForgetLookupFileDate(full);
  if (Kind == tkLookup) {
    if (SetCaption) form->Caption = "Lookup Table: " + FileNameText(name);  // the program's text
    auto& list = Tables.TableLists[tkLookup];
    if (form->TableNo >= 1 && static_cast<size_t>(form->TableNo) <= list.size() && list[form->TableNo - 1]) {
      list[form->TableNo - 1]->FileName = name;
      list[form->TableNo - 1]->FileDate = static_cast<double>(GetFileDate(name));
    }
  }
  return true;
}

}  // namespace kov
