/*
 * Moves tables between memory and files as delimited or flagged text, as a binary table block, and
 * as a parametric table file built round such a block. Binary writing copies a form's linked
 * columns into a TTableBlock and then serialises it; binary reading fills and checks a block
 * first, and the table is built from it afterwards. Text reading works directly on an existing
 * form whose columns and row count are already set. Rows count from 1 in the forms and from 0 in
 * the blocks, so copies between the two shift by one. Reasons for failure go to Run.ErrorCode.
 */
#include "tables/TableFiles.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <new>
#include <ostream>
#include <sstream>
#include <utility>

#include "core/DataText.h"
#include "core/QuotedParam.h"
#include "core/BinaryIO.h"
#include "core/FileReplace.h"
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
#include "core/Rounding.h"

namespace kov {

namespace {

// Null until a dialog is installed; ReadTable then goes on with the default answer.
TFileProblemDialog FileProblemDialog = nullptr;
// Null until installed; RetrieveParametricTable then fails on a column whose variable does not
// exist.
TAddMainVariable AddMainVariableHook = nullptr;
TStateRegistration addMainVariableHookEntry{
    StateHookSet("AddMainVariableHook", "tables/TableFiles.h", slTables, 0, AddMainVariableHook, FileProblemDialog)};

// Older files and lookup files mark an empty cell with this.
constexpr Extended OldBlankValue = 9.99E98L;

// Null without a main problem, so callers test the result before they use it.
TVariableRec* MainVar(int32_t index) {
  return Workspace.MainProblem ? Workspace.MainProblem->Var(index) : nullptr;
}

// A header may hold a CR between name and units, as in "P\r[kPa]". In a text file that CR would
// break the line, so it is written as "P[kPa]".
std::string HeaderWithoutReturn(const std::string& header) {
  std::string s;
  for (char c : header)
    if (c != '\r') s += c;
  return s;
}

// The text of a string cell; empty for a blank or an index outside the list.
std::string StringCellText(Extended v) {
  // A string cell holds the 1-based number of its text in the string constants. The test is
  // written as a negated range so that a NaN, which fails both comparisons, also gives an empty
  // text.
  if (!(v >= 1 && v <= Workspace.StringConstants.Count())) return std::string();
  return GetStringConstant(static_cast<int>(RoundHalfEven(v)));
}

// Both bounds are exclusive: InfinityValue itself is not empty and is written out as a number.
bool IsEmptyCellValue(Extended v) { return v > CellBlankingLimit && v < InfinityValue; }

// In a parametric table the column's variable or its own flag decides and the display format is
// ignored; in the other kinds a string format is enough.
bool IsStringColumn(const TTableForm& f, const TTableColumn& c) {
  if (f.Kind == tkParametric) {
    TVariableRec* v = MainVar(c.VarIndex);
    return (v && v->IsString) || c.IsString;
  }
  return c.IsString || c.Format.Kind == fkString;
}

// Reads one number as the text files write it ('.' and an exponent).
bool ReadNumber(const std::string& text, Extended& x) {
  std::string t = TrimText(text);
  if (t.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long double v = std::strtold(t.c_str(), &end);
  // The whole text must be used up: "1.5" is accepted, "1.5x" and "x" are not. X keeps its old
  // value on failure.
  if (end == t.c_str() || *end != '\0') return false;
  x = v;
  return true;
}

// The lines of the rest of a text stream, without their line ends (CR LF,
// LF or a lone CR); none for an empty rest.
std::vector<std::string> ReadLines(std::istream& in, bool& failed) {
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  failed = in.bad();
  if (all.empty()) return {};
  return SplitLookupLines(all);
}

}  // namespace

void SetFileProblemDialog(TFileProblemDialog Dialog) { FileProblemDialog = Dialog; }
TFileProblemDialog GetFileProblemDialog() { return FileProblemDialog; }
// Gives back the hook it replaces, so that a caller can put it back later.
TAddMainVariable SetAddMainVariableHook(TAddMainVariable Hook) { return std::exchange(AddMainVariableHook, Hook); }

// Formats X in scientific form with at least four exponent digits and a blank in place of a plus
// sign. Nine characters go to sign, leading digit, point and exponent, the rest to decimals: width
// 14 leaves 5, so 1.5 becomes " 1.50000E+0000", exactly 14 characters.
std::string TableNumberText(Extended X, int32_t Width) {
  int decimals = Width - 9;
  // At least one decimal is kept, so for a Width below 10 the text comes out longer than Width.
  if (decimals < 1) decimals = 1;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.*LE", decimals, X);
  std::string s = buf;
  size_t e = s.find('E');
  if (e == std::string::npos) return s;  // inf or nan: as the library writes it
  std::string mantissa = s.substr(0, e);
  char sign = s[e + 1];
  std::string digits = s.substr(e + 2);
  while (digits.size() < 4) digits.insert(digits.begin(), '0');
  std::string text = (mantissa[0] == '-' ? "" : " ") + mantissa + "E" + sign + digits;
  if (static_cast<int32_t>(text.size()) < Width)
    text.insert(text.begin(), static_cast<size_t>(Width) - text.size(), ' ');
  return text;
}

// ---- Text files ------------------------------------------------------------------

bool TTableForm::SaveTable(const std::string& FileName, bool Append) {
  // A negative row count is taken as none; the file then holds just the header line.
  const int32_t rows = Tables.TableRows[Kind] < 0 ? 0 : Tables.TableRows[Kind];
  const char sep = UpperAscii(FileName).find(".CSV") != std::string::npos
                       ? Settings.ListSeparator
                       : '\t';
  // The whole table is built in memory first, so the file is touched by one replacing or appending
  // call and not cell by cell.
  std::ostringstream out;
  bool first = true;
  for (TTableColumn* c = Columns.get(); c; c = c->Next.get()) {
    if (!first) out << sep;
    first = false;
    out << TextToUtf8(HeaderWithoutReturn(c->Header));
  }
  out << "\r\n";
  for (int32_t r = 1; r <= rows; ++r) {
    first = true;
    for (TTableColumn* c = Columns.get(); c; c = c->Next.get()) {
      if (!first) out << sep;
      first = false;
      // A column may hold fewer values than the table has rows; the missing ones count as blank
      // and give empty fields, so the column positions in the line stay right.
      Extended v = r < static_cast<int32_t>(c->Values.size()) ? c->Values[r] : BlankValue;
      if (IsStringColumn(*this, *c))
        out << TextToUtf8(StringCellText(v));
      else if (!IsEmptyCellValue(v))
        out << TableNumberText(v, 14);
      // An empty cell stays an empty field: the placeholder number is no
      // value another program (or a reader of this file) should meet.
    }
    // A single column under a decimal comma: the list separator ending each
    // line says that "1,5" is one number, not two (RecogniseDataSeparators).
    if (sep == ';' && Columns && !Columns->Next) out << sep;
    out << "\r\n";
  }
  int io = 0;
  const bool written = Append ? AppendFileReplacing(FileName, out.str(), io)
                              : WriteFileReplacing(FileName, out.str(), io);
  if (!written) {
    std::string text;
    Run.ErrorCode = WriteFailureMessage(FileName, io, text);
    return false;
  }
  return true;
}

// Writes a line "rows cols", then the column descriptions, then one line "flag value" per cell,
// row by row. A parametric column takes one description line (its variable index), any other three
// (header, format kind, digits). With 2 rows and 3 columns that is 1+3+6 = 10 lines for a
// parametric table and 1+9+6 = 16 for the others.
void TTableForm::WriteTable(std::ostream& F, bool WithFlags) {
  (void)WithFlags;
  const int32_t rows = Tables.TableRows[Kind] < 0 ? 0 : Tables.TableRows[Kind];
  int32_t cols = 0;
  for (TTableColumn* c = Columns.get(); c; c = c->Next.get()) ++cols;
  F << rows << ' ' << cols << "\r\n";
  for (TTableColumn* c = Columns.get(); c; c = c->Next.get()) {
    if (Kind == tkParametric) {
      int32_t n = c->ColNo;
      // ParamTableVarIndex is indexed by column number from 1 and goes before the column's own
      // VarIndex, which serves when the number lies outside the list.
      int32_t var = n >= 1 && n < static_cast<int32_t>(Tables.ParamTableVarIndex.size())
                        ? Tables.ParamTableVarIndex[n]
                        : c->VarIndex;
      F << var << "\r\n";
    } else {
      F << TextToUtf8(HeaderWithoutReturn(c->Header)) << "\r\n"
        << static_cast<int>(c->Format.Kind) << "\r\n"
        << c->Format.Digits << "\r\n";
    }
  }
  for (int32_t r = 1; r <= rows; ++r)
    for (TTableColumn* c = Columns.get(); c; c = c->Next.get()) {
      Extended v = r < static_cast<int32_t>(c->Values.size()) ? c->Values[r] : BlankValue;
      int flag = Kind == tkParametric && r < static_cast<int32_t>(c->InputFlags.size())
                     ? (c->InputFlags[r] ? 1 : 0)
                     : 0;
      // Blank cells are written as the BlankValue number here, unlike in SaveTable, because the
      // flagged reader needs two readable numbers on each cell line.
      F << flag << ' ' << TableNumberText(v, 20) << "\r\n";
    }
}

// Fills the cells of the existing columns from the rest of the stream. With flags it takes the
// cell lines of WriteTable; it does not parse the description lines, so the stream position and
// LinesToSkip together must lead to the first cell. Without flags it splits lines into fields, may
// ask the user about text that is no number, and may turn columns into string columns. LinesToSkip
// is changed when the user picks another count.
void TTableForm::ReadTable(std::istream& F, bool WithFlags, int32_t& LinesToSkip,
                           const std::string& FileName) {
  const int32_t rows = Tables.TableRows[Kind] < 0 ? 0 : Tables.TableRows[Kind];
  std::vector<TTableColumn*> cols;
  for (TTableColumn* c = Columns.get(); c; c = c->Next.get()) cols.push_back(c);
  bool ioFailed = false;
  const std::vector<std::string> lines = ReadLines(F, ioFailed);
  if (ioFailed) {
    Run.ErrorCode = msgLookupReadError;
    return;
  }
  // Values and InputFlags are sized separately, so a cell is stored only where both have an entry
  // for its row.
  auto cellOk = [&](TTableColumn* c, int32_t r) {
    return r < static_cast<int32_t>(c->Values.size()) &&
           r < static_cast<int32_t>(c->InputFlags.size());
  };

  if (WithFlags) {
    size_t line = LinesToSkip > 0 ? static_cast<size_t>(LinesToSkip) : 0;
    for (int32_t r = 1; r <= rows; ++r)
      for (TTableColumn* c : cols) {
        // In this form a missing line is an error, whereas the text form below accepts a short
        // file. Cells read before the error stay in the table.
        if (line >= lines.size()) {
          Run.ErrorCode = msgLookupReadError;
          return;
        }
        std::istringstream in(lines[line++]);
        std::string flagText, valueText;
        in >> flagText >> valueText;
        Extended flag = 0, value = 0;
        if (!ReadNumber(flagText, flag) || !ReadNumber(valueText, value) || !cellOk(c, r)) {
          Run.ErrorCode = msgLookupReadError;
          return;
        }
        // The text holds a rounded number, so a blank is recognised by a window and not by
        // equality; the older mark 9.99E98 falls inside it as well.
        if (value > 9.98E98L && value < 1E99L) value = BlankValue;
        c->Values[r] = value;
        // WriteTable writes flag 0 for all cells of tables that are not parametric; they are read
        // back as 1, and the flag keeps its meaning for parametric tables alone.
        c->InputFlags[r] = flag != 0 ? 1 : (Kind == tkParametric ? 0 : 1);
      }
    Workspace.DocumentSaved = false;
    return;
  }

  // Text form. Separator modes: 0 any (blank, TAB, list separator), 1 TAB,
  // 2 ",", 3 blank, 4 ";".
  int32_t mode = 0;
  // Both answers are declared before the restart label and so outlive a restart: the dialog is
  // shown at most once per call, and its answer holds for all columns of the first row.
  bool asked = false;
  bool convertAnswer = false;
  // The file's own separators (its writer's), whatever the reader's.
  const TDataSeparators fileSeparators =
      RecogniseDataSeparators(lines, LinesToSkip > 0 ? static_cast<size_t>(LinesToSkip) : 0,
                              static_cast<int>(cols.size()));
  const char list = fileSeparators.List;
  auto isSeparator = [&](char ch) {
    switch (mode) {
      case 0: return ch == ' ' || ch == '\t' || ch == list;
      case 1: return ch == '\t';
      case 2: return ch == ',';
      case 3: return ch == ' ';
      default: return ch == ';';
    }
  };
  // Blanks are separators in these modes: a run of them counts once and
  // blanks at the start or the end of a line separate nothing.
  auto blanksSeparate = [&]() { return mode == 0 || mode == 3; };

restart:
  // The tokens of this read, to turn a column's earlier cells into texts
  // when it becomes a string column.
  std::vector<std::vector<std::string>> tokens(cols.size());
  // Cells are blanked on each pass, so nothing from a pass with other separators is left behind.
  for (TTableColumn* c : cols)
    for (int32_t r = 1; r <= rows; ++r)
      if (cellOk(c, r)) c->Values[r] = BlankValue;
  size_t lineNo = LinesToSkip > 0 ? static_cast<size_t>(LinesToSkip) : 0;
  for (int32_t r = 1; r <= rows; ++r, ++lineNo) {
    // Rows without a line keep the BlankValue set above, and no error is reported.
    if (lineNo >= lines.size()) return;  // the end of the file
    std::string text = Utf8ToText(lines[lineNo]);
    // Trailing blanks would otherwise look like a last separator. With three columns, "1 2 " would
    // then give an empty third cell instead of ending the read as a short line.
    if (blanksSeparate()) {
      size_t last = text.find_last_not_of(' ');
      text.erase(last == std::string::npos ? 0 : last + 1);
    }
    size_t pos = 0;
    bool atLineEnd = true;
    for (size_t k = 0; k < cols.size(); ++k) {
      TTableColumn* c = cols[k];
      if (blanksSeparate())
        while (pos < text.size() && text[pos] == ' ') ++pos;
      std::string token;
      bool inDouble = false, inSingle = false;
      // Tells an empty last field from a missing one. In TAB mode with three columns, "1 TAB 2
      // TAB" has a blank third cell, while "1 TAB 2" has no third field and ends the read.
      const bool afterSeparator = k > 0 && !atLineEnd;
      atLineEnd = true;
      while (pos < text.size()) {
        char ch = text[pos];
        if (!inDouble && !inSingle && isSeparator(ch)) {
          ++pos;
          atLineEnd = false;
          break;
        }
        ++pos;
        // Quote marks are dropped and switch splitting off until their partner: 'a b' gives the
        // one field a b. Each kind of mark is plain text inside the other kind.
        if (ch == '"' && !inSingle) {
          inDouble = !inDouble;
          continue;
        }
        if (ch == '\'' && !inDouble) {
          inSingle = !inSingle;
          continue;
        }
        if (inDouble || inSingle) {
          token += ch;
          continue;
        }
        if (ch == '\r' || ch == '\n') ch = ' ';
        // Numbers are brought to a decimal point here, outside quotes: "1,5" becomes "1.5" when
        // ';' separates or the file uses a decimal comma. In mode 2 a comma has already been taken
        // as the separator.
        if (ch == ',' && (mode == 4 || (mode != 2 && fileSeparators.Decimal == ','))) ch = '.';
        token += ch;
      }
      // A line that ends before this field ends the read; a field after the
      // line's last separator is an empty cell (a saved table writes its
      // empty cells so).
      if (token.empty() && atLineEnd && !afterSeparator) return;
      // The token is stored before any of the branches below can skip to the next field, so entry
      // r - 1 is always row r's text. The conversion to a string column relies on this.
      tokens[k].push_back(token);
      if (!cellOk(c, r)) continue;
      if (c->IsString) {
        // A string cell stores the number that AddStringConstant returns, not the text itself.
        c->Values[r] = token.empty() ? BlankValue : AddStringConstant(token);
        continue;
      }
      if (token.empty()) {
        c->Values[r] = BlankValue;
        continue;
      }
      std::string local;
      LocalizeDecimalPoint(token, local);
      bool ok = false;
      Extended value = TextToValue(local, ok);
      if (ok) {
        c->Values[r] = value;
        continue;
      }
      // Not a number.
      Run.PendingHelpContext = 0;
      SetMessageParam(1, "'" + token + "'");
      SetMessageParam(2, "row " + std::to_string(r) + " column " + std::to_string(k + 1));
      bool convert = false;
      // In the first row a text often means a header line or a wrong separator, so the dialog
      // offers to change both. From the second row on the layout has proved itself, and the
      // question is just whether this column becomes a string column.
      if (r == 1) {
        if (!asked) {
          asked = true;
          TFileProblemAnswer answer;
          answer.LinesToSkip = LinesToSkip;
          // The separator this read used is proposed, so that skipping lines
          // alone reads the numbers below them as they split now.
          answer.Separator = mode;
          if (FileProblemDialog) FileProblemDialog(FileName, answer);
          // Parameter 1 held the offending token until now; the abort message needs the file name
          // there, so it is set before the text is composed.
          if (!answer.OK) {
            Run.ErrorCode = msgLookupReadAborted;
            SetMessageParam(1, FileName);
            GetMessageText(1000, msgLookupReadAborted, Run.ErrorText);
            return;
          }
          // Other settings read the file again.
          if (answer.LinesToSkip != LinesToSkip || answer.Separator != mode) {
            // LinesToSkip is the caller's variable, so the new count is passed back. A negative
            // count becomes 0 and a separator outside 0 to 4 becomes mode 0.
            LinesToSkip = answer.LinesToSkip < 0 ? 0 : answer.LinesToSkip;
            mode = answer.Separator < 0 || answer.Separator > 4 ? 0 : answer.Separator;
            goto restart;
          }
          convertAnswer = answer.ConvertToString;
        }
        if (!convertAnswer) {
          Run.ErrorCode = msgCancelledByUser;
          return;
        }
        convert = true;
      } else {
        std::string question;
        GetMessageText(1000, msgNonNumericPasteAskString, question);
        convert = DisplayMessage(question, 6, true) == mrYes;
        if (!convert) {
          Run.ErrorCode = msgCancelledByUser;
          return;
        }
      }
      if (convert) {
        // From here on the column takes any text, so it raises no further question in later rows.
        c->Format = MakeFormat(fkString, c->Format.Digits);
        c->IsString = 1;
        // The cells read before it become the texts they were read from.
        for (int32_t rr = 1; rr < r && rr <= static_cast<int32_t>(tokens[k].size()); ++rr) {
          // Using the stored token keeps the digits as they were in the file: "1.50" becomes the
          // text 1.50, which could not be rebuilt from the number 1.5.
          const std::string& t = tokens[k][rr - 1];
          if (cellOk(c, rr)) c->Values[rr] = t.empty() ? BlankValue : AddStringConstant(t);
        }
        c->Values[r] = AddStringConstant(token);
      }
    }
  }
}

// ---- Table blocks ----------------------------------------------------------------

void WriteTableBlockFields(TByteWriter& W, const TTableBlock& Block, int32_t Kind,
                           bool AsLookupFile) {
  const int32_t cols = static_cast<int32_t>(Block.Columns.size());
  // A lone zero stands for a table without columns; the reader stops there too and reports
  // success.
  if (cols == 0) {
    W.I16(0);
    return;
  }
  if (Block.StringCells) {
    // A negative column count announces string cells and is followed by a 16-byte version string
    // (length byte plus 15), which the reader skips.
    W.I16(static_cast<int16_t>(-cols));
    W.ShortStr("T" + Program.ProgramVersion, 15);
  } else {
    W.I16(static_cast<int16_t>(cols));
  }
  const int32_t rows = Block.Rows < 0 ? 0 : Block.Rows;
  const bool rowInfo = !Block.RowInfo.empty();
  const int32_t stored = rowInfo ? -rows : rows;
  // The sign of the row count tells whether row info follows, and -32765 announces a 32-bit count.
  // The limit keeps the short form above that mark: 100 rows with row info give -100, 40000 give
  // -32765 and then -40000.
  if (rows < 32760) {
    W.I16(static_cast<int16_t>(stored));
  } else {
    W.I16(-32765);
    W.I32(stored);
  }
  if (rowInfo)
    for (int32_t r = 0; r < rows; ++r) {
      TTableRowInfo ri;
      if (r < static_cast<int32_t>(Block.RowInfo.size())) ri = Block.RowInfo[r];
      W.U8(ri.Border);
      W.U8(ri.Spare);
      W.I16(ri.Color);
    }
  if (!AsLookupFile && Kind == tkParametric)
    for (int32_t i = 0; i < cols; ++i)
      W.I16(i < static_cast<int32_t>(Block.VarIndexes.size()) ? Block.VarIndexes[i] : 0);
  if (!AsLookupFile && Kind == tkArrays) W.I16(Block.FirstArrayIndex);
  for (const TBlockColumn& c : Block.Columns) {
    // The width (and colour) bytes ride in the header when there is room.
    std::string header = c.Header;
    // The header field has room for 30 characters. Up to 27 leave space for LF, width and colour:
    // "X" with width 90 and colour 3 is stored as X, LF, byte 90, byte 3. A longer header loses
    // its width and, at 30 characters, its colour too.
    if (header.size() > 30) header.resize(30);
    if (header.size() <= 27) {
      header += '\n';
      header += static_cast<char>(c.Width < 20 || c.Width > 250 ? 90 : c.Width);
    }
    // The colour byte follows whatever stands before it, as long as it fits.
    if (c.BackColor != 0 && header.size() < 30) header += static_cast<char>(c.BackColor);
    W.ShortStr(header, 30);
    for (int32_t r = 0; r < rows; ++r)
      W.Ext(r < static_cast<int32_t>(c.Values.size()) ? c.Values[r] : BlankValue);
    for (int32_t r = 0; r < rows; ++r)
      W.U8(r < static_cast<int32_t>(c.Flags.size()) ? c.Flags[r] : 0);
    if (AsLookupFile || Kind != tkParametric) {
      W.U8(c.Format.Kind);
      W.I16(c.Format.Digits);
    }
    if (Block.StringCells && c.IsString)
      for (int32_t r = 0; r < rows; ++r) {
        std::string text = r < static_cast<int32_t>(c.Strings.size()) ? c.Strings[r] : std::string();
        if (text.size() > 255) text.resize(255);
        // The count includes the length byte: "abc" is stored as 4, then 3, then the three
        // letters. Texts are cut at 255 because that byte can hold no more.
        W.I32(static_cast<int32_t>(text.size()) + 1);
        W.U8(static_cast<uint8_t>(text.size()));
        W.Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
      }
  }
}

// Gathers the table of the window with this Tag into a block and writes it. If the tag has no
// kind, or the kind no form, the block stays empty and a zero column count is written.
void WriteTableBlock(TByteWriter& W, int32_t Tag, bool AsLookupFile, bool Purged) {
  const int32_t kind = GetTableKindOfTag(Tag);
  TTableForm* f = kind ? Tables.TableForms[kind].get() : nullptr;
  TTableBlock block;
  if (f) {
    const int32_t rows = Tables.TableRows[kind] < 0 ? 0 : Tables.TableRows[kind];
    block.Rows = rows;
    // Row info is stored for all rows or for none; a single row with a border, or with a colour
    // other than -1, is enough to store it.
    bool rowInfo = false;
    for (int32_t r = 1; r <= rows && r < static_cast<int32_t>(f->RowInfo.size()); ++r)
      if (f->RowInfo[r].Border != 0 || f->RowInfo[r].Color != -1) rowInfo = true;
    if (rowInfo)
      for (int32_t r = 1; r <= rows; ++r)
        block.RowInfo.push_back(r < static_cast<int32_t>(f->RowInfo.size()) ? f->RowInfo[r]
                                                                            : TTableRowInfo());
    block.FirstArrayIndex = static_cast<int16_t>(Tables.ArraysFirstRow);
    for (TTableColumn* c = f->Columns.get(); c; c = c->Next.get()) {
      TBlockColumn col;
      col.IsString = IsStringColumn(*f, *c);
      if (col.IsString) {
        block.StringCells = true;
        // This sets the format of the live column, not just of the copy being written.
        if (kind == tkParametric) c->Format.Kind = fkString;
      }
      if (kind == tkParametric) {
        int32_t n = c->ColNo;
        int32_t var = n >= 1 && n < static_cast<int32_t>(Tables.ParamTableVarIndex.size())
                          ? Tables.ParamTableVarIndex[n]
                          : c->VarIndex;
        // With Purged, a positive RenumberWord takes the place of the variable's index in the
        // file; the header and format below still come from the variable itself.
        if (Purged)
          if (TVariableRec* v = MainVar(var); v && v->RenumberWord > 0) var = v->RenumberWord;
        block.VarIndexes.push_back(static_cast<int16_t>(var));
      }
      col.Header = c->Header;
      TVariableRec* var = MainVar(c->VarIndex);
      // A lookup file stores no variable indexes, so the column is named after its variable, with
      // the units on a second header line: "P\r[kPa]".
      if (AsLookupFile && (kind == tkParametric || kind == tkIntegral) && var) {
        col.Header = var->Name;
        if (!var->Units.empty()) col.Header += "\r[" + var->Units + "]";
      }
      col.Width = f->ShownColumnWidth(*c);
      // The reader takes a last header byte from 1 to 7 for the colour, so any other colour is
      // stored as none.
      col.BackColor = c->BackColor >= 1 && c->BackColor <= 7 ? c->BackColor : 0;
      for (int32_t r = 1; r <= rows; ++r) {
        const Extended v = r < static_cast<int32_t>(c->Values.size()) ? c->Values[r] : BlankValue;
        col.Values.push_back(v);
        col.Flags.push_back(r < static_cast<int32_t>(c->InputFlags.size()) ? c->InputFlags[r] : 0);
        if (col.IsString) col.Strings.push_back(StringCellText(v));
      }
      col.Format = c->Format;
      if (kind == tkParametric && var) col.Format = var->Format;
      // The reader tells string columns of blocks with formats by this kind alone. Texts written
      // under another kind would be taken for the next column's header.
      if (col.IsString) col.Format.Kind = fkString;
      block.Columns.push_back(std::move(col));
    }
  }
  WriteTableBlockFields(W, block, kind, AsLookupFile);
}

// Mirrors WriteTableBlockFields field by field. The block carries no marks between its parts, so a
// change to the order or size of a field must be made in both.
TBlockReadResult ReadTableBlockFields(TByteReader& R, int32_t Kind, bool AsLookupFile,
                                      Extended Version, bool EmptyTextRecords, TTableBlock& Block) {
  using Result = TBlockReadResult;
  Block = TTableBlock();
  int32_t cols = R.I16();
  if (R.Failed()) return Result::Damaged;
  if (cols == 0) return Result::Read;
  if (cols < 0) {
    Block.StringCells = true;
    cols = -cols;
    R.Skip(16);
  }
  int32_t rows = R.I16();
  if (rows == -32765) rows = R.I32();
  if (R.Failed()) return Result::Damaged;
  // Columns without rows are reported apart from damage, so the caller can decide; ParseTableBlock
  // treats both as failure.
  if (rows == 0) return Result::NoRows;
  // This one value cannot be negated in 32 bits, so it is refused before the sign is turned below.
  if (rows == INT32_MIN) return Result::Damaged;
  bool rowInfo = rows < 0;
  if (rowInfo) rows = -rows;
  const bool formats = AsLookupFile || Kind != tkParametric;
  // Every column needs at least its header, values, flags and format: a
  // count that the rest of the file cannot hold is a damaged file, not an
  // allocation.
  const uint64_t perColumn = 31 + uint64_t(rows) * 11 + (formats ? 3 : 0);
  const uint64_t need = (rowInfo ? uint64_t(rows) * 4 : 0) + uint64_t(cols) * perColumn;
  if (need > R.Remaining()) return Result::Damaged;
  Block.Rows = rows;
  if (rowInfo) {
    Block.RowInfo.resize(static_cast<size_t>(rows));
    for (auto& ri : Block.RowInfo) {
      ri.Border = R.U8();
      ri.Spare = R.U8();
      ri.Color = R.I16();
    }
  }
  if (!AsLookupFile && Kind == tkParametric)
    for (int32_t i = 0; i < cols; ++i) Block.VarIndexes.push_back(R.I16());
  if (!AsLookupFile && Kind == tkArrays) Block.FirstArrayIndex = R.I16();
  const bool oldBlanks = AsLookupFile || Version < 4.72L;
  for (int32_t i = 0; i < cols; ++i) {
    TBlockColumn col;
    std::string header = R.ShortStr(30);
    size_t lf = header.find('\n');
    if (lf != std::string::npos) {
      col.HasWidth = true;
      int w = lf + 1 < header.size() ? static_cast<uint8_t>(header[lf + 1]) : 0;
      col.Width = w < 20 || w > 250 ? 90 : w;
      // LF and width byte are taken out of the middle, which brings the colour byte, if present,
      // to the end of the header where the next steps look for it.
      header.erase(lf, lf + 1 < header.size() ? 2 : 1);
    }
    while (!header.empty() && header.back() == '\0') header.pop_back();
    if (!header.empty() && header.back() >= 1 && header.back() <= 7) {
      col.BackColor = header.back();
      header.pop_back();
    }
    col.Header = header;
    col.Values.resize(static_cast<size_t>(rows));
    col.Flags.resize(static_cast<size_t>(rows));
    for (auto& v : col.Values) {
      v = R.Ext();
      if (oldBlanks && v == OldBlankValue) v = BlankValue;
    }
    for (auto& fl : col.Flags) fl = R.U8();
    if (formats) {
      col.HasFormat = true;
      col.Format.Kind = R.U8();
      col.Format.Digits = R.I16();
      col.IsString = col.Format.Kind == fkString;
    } else {
      // A parametric column is a string column when its variable is one.
      int32_t var = i < static_cast<int32_t>(Block.VarIndexes.size()) ? Block.VarIndexes[i] : 0;
      TVariableRec* v = MainVar(var);
      col.IsString = (v && v->IsString) || (!header.empty() && header.back() == '$');
    }
    if (R.Failed()) return Result::Damaged;
    if (Block.StringCells && col.IsString) {
      col.Strings.resize(static_cast<size_t>(rows));
      for (auto& s : col.Strings) {
        int32_t n = R.I32();
        // A record is 1 to 256 bytes, length byte included; a count of 0, with no length byte, is
        // accepted only when EmptyTextRecords is set. Checking the remaining bytes first keeps the
        // read inside the data.
        if (R.Failed() || n < (EmptyTextRecords ? 0 : 1) || n > 256 ||
            !R.Has(static_cast<size_t>(n)))
          return Result::Damaged;
        if (n == 0) continue;
        size_t len = R.U8();
        std::string text(static_cast<size_t>(n - 1), '\0');
        R.Bytes(reinterpret_cast<uint8_t*>(text.data()), text.size());
        // The record size decides how far to read, the length byte how much of it is text.
        if (len < text.size()) text.resize(len);
        s = text;
      }
    }
    Block.Columns.push_back(std::move(col));
  }
  if (R.Failed()) return Result::Damaged;
  return Result::Read;
}

bool ParseTableBlock(TByteReader& R, int32_t Kind, bool AsLookupFile, Extended Version,
                     TTableBlock& Block) {
  if (ReadTableBlockFields(R, Kind, AsLookupFile, Version, false, Block) != TBlockReadResult::Read) {
    ThrottledBeep();
    Run.ErrorCode = msgReadOperationsAborted;
    return false;
  }
  // An unknown format kind does not reject the table; the column falls back to the default format.
  for (TBlockColumn& col : Block.Columns)
    if (col.HasFormat && col.Format.Kind > 6) col.Format = TDisplayFormat();
  return true;
}

// ---- The parametric-table file -------------------------------------------------------

bool TTableForm::StoreTable(const std::string& FileName, const std::string& DocumentName,
                            int32_t Top, int32_t Left) {
  MultipleTableRefresh();
  TByteWriter w;
  // RetrieveParametricTable reads these fields in the same order: version, document name, top,
  // left, width, height, then the block.
  w.ShortStr(Program.ProgramVersion, 15);
  w.ShortStr(UpperAscii(FileNamePart(DocumentName)), 255);
  w.I32(Top);
  w.I32(Left);
  w.I32(Width);
  w.I32(Height);
  WriteTableBlock(w, Tag, false);
  w.Zeros(40);
  int io = 0;
  if (!WriteFileReplacing(FileName, w.Data, io)) {
    std::string text;
    Run.ErrorCode = WriteFailureMessage(FileName, io, text);
    return false;
  }
  return true;
}

bool RetrieveParametricTable(const std::string& FileName, const std::string& DocumentName,
                             TStoredTablePlace* Place) {
  auto fail = [&](int32_t code) {
    Run.ErrorCode = code;
    DisplayMessage(MessageText(code), 0, true);
    return false;
  };
  // The table is not replaced while a calculation or an animation is running.
  if (Run.Calculating || Run.AnimationRunning) {
    Run.ErrorCode = msgCancelledByUser;
    return false;
  }
  std::string nonRegular = NonRegularFileKind(FileName);
  std::vector<uint8_t> bytes;
  int io = 0;
  if (!nonRegular.empty() || !ReadFileBytes(FileName, bytes, io)) {
    ShowIOError(nonRegular.empty() ? io : IONotARegularFile);
    Run.ErrorCode = msgUnexpectedIOError;
    return false;
  }
  TByteReader r(bytes);
  std::string version = r.ShortStr(15);
  std::string storedDocument = r.ShortStr(255);
  int32_t top = r.I32(), left = r.I32(), width = r.I32(), height = r.I32();
  Extended fileVersion = 0;
  int code = 0;
  ParseNumber(TrimText(version), fileVersion, code);
  if (r.Failed() || code != 0 || TrimText(version).empty()) {
    SetMessageParam(1, std::to_string(code < 1 ? 1 : code));
    SetMessageParam(2, version);
    Run.ErrorCode = msgIllegalCharReading;
    DisplayFileMessage(FileMessageText(msgIllegalCharReading, 3, FileName), 0, true);
    return false;
  }
  Workspace.DocumentSaved = false;
  // The stored name is the file system's name of the document the table
  // was stored from; a file of an older version stored it as the program's
  // Windows-1252 text (its bytes are then not UTF-8), which is read as such.
  const std::string document = UpperAscii(FileNamePart(DocumentName));
  const bool sameDocument = UpperAscii(storedDocument) == document ||
                            (!IsValidUtf8(storedDocument) && UpperAscii(TextFileName(storedDocument)) == document);
  if (!sameDocument &&
      DisplayMessage(MessageText(msgTableFromOtherDocument), 6, true) != mrYes) {
    Run.ErrorCode = msgCancelledByUser;
    return false;
  }
  TTableBlock block;
  if (!ParseTableBlock(r, tkParametric, false, fileVersion, block)) return fail(Run.ErrorCode);
  if (block.Columns.empty()) return fail(msgReadOperationsAborted);
  // Each column takes the variable its header names; missing ones are made.
  std::vector<int16_t> vars(block.Columns.size() + 1, 0);
  TProblemRec* m = Workspace.MainProblem;
  for (size_t i = 0; i < block.Columns.size(); ++i) {
    const std::string& header = block.Columns[i].Header;
    int32_t found = 0;
    for (int32_t v = 1; m && v <= m->Model.VariableCount && !found; ++v)
      if (m->Var(v) && NameKey(m->Var(v)->Name) == NameKey(header)) found = v;
    if (!found && AddMainVariableHook && !header.empty()) found = AddMainVariableHook(header);
    // Fetched again because the hook may have run and changed the main problem.
    m = Workspace.MainProblem;
    // Indexes are kept in 16 bits, so a variable above 32767 cannot be used.
    if (!found || !MainVar(found) || found > 32767) {
      SetMessageParam(1, header);
      return fail(msgReadOperationsAborted);
    }
    vars[i + 1] = static_cast<int16_t>(found);
  }
  const int32_t rows = block.Rows;
  const int32_t cols = static_cast<int32_t>(block.Columns.size());
  // NewParametricTable is given just the row count and the name, so the column variables and their
  // count must be in place before the call.
  Tables.ParamTableVarIndex = vars;
  Tables.ParamColumnCount = cols;
  // The table is named for the file as the user reads it (the program's
  // text), not by the file system's bytes, which show as "FlÃ¼sse".
  std::string tableName = FileNameText(FileNamePart(FileName));
  size_t par = UpperAscii(tableName).find(".PAR");
  // The name ends before the extension, whatever its case: "runs.par" gives the table "runs".
  if (par != std::string::npos) tableName.resize(par);
  TTableForm* f = NewParametricTable(rows, tableName);
  if (!f) return fail(Run.ErrorCode > 0 ? Run.ErrorCode : msgReadOperationsAborted);
  if (width > 0) f->Width = width;
  if (height > 0) f->Height = height;
  if (Place) *Place = TStoredTablePlace{top, left, width, height};
  for (int32_t i = 1; i <= rows && i < static_cast<int32_t>(f->RowInfo.size()); ++i) {
    if (block.RowInfo.empty()) break;
    TTableRowInfo ri = block.RowInfo[i - 1];
    // One value out of range resets the row's border and colour together.
    if (ri.Color > 32 || ri.Border > 1) ri = TTableRowInfo{0, 0, 0};
    f->RowInfo[i] = ri;
  }
  size_t k = 0;
  for (TTableColumn* c = f->Columns.get(); c && k < block.Columns.size(); c = c->Next.get(), ++k) {
    const TBlockColumn& bc = block.Columns[k];
    if (bc.HasWidth) c->Width = bc.Width;
    c->BackColor = bc.BackColor;
    if (bc.IsString) {
      c->IsString = 1;
      c->Format.Kind = fkString;
    }
    for (int32_t r = 1; r <= rows && r < static_cast<int32_t>(c->Values.size()); ++r) {
      Extended v = bc.Values[r - 1];
      // Stored values of string cells number the texts of the session that wrote the file. Where
      // the texts are present they are added to the present list, and the cell takes the new
      // number.
      if (bc.IsString && !bc.Strings.empty())
        v = bc.Strings[r - 1].empty() ? BlankValue : AddStringConstant(bc.Strings[r - 1]);
      c->Values[r] = v;
      c->InputFlags[r] = bc.Flags[r - 1] ? 1 : 0;
    }
  }
  // Sums and averages are filled once all values are in place, since they depend on them.
  if (f->SumRows > 0)
    for (TTableColumn* c = f->Columns.get(); c; c = c->Next.get()) f->FillSumAvg(c->ColNo);
  f->MultipleTableRefresh();
  Workspace.DocumentSaved = false;
  return true;
}

}  // namespace kov
