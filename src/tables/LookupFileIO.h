// The pieces the lookup-file readers and writers share: reading a whole file
// safely, splitting text into lines, the run-time library's number syntax,
// and the table block of the binary ".LKT" form.
//
// Every reader loads the file whole into memory first and parses it there
// into a TParsedTable; only a parse that succeeds replaces what the program
// held before (a cached record, a table of the Lookup window).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/BinaryIO.h"
#include "core/Globals.h"
#include "core/Records.h"
#include "tables/TableModel.h"

namespace kov {

// The file name without its folder.
std::string FileNamePart(const std::string& Path);
bool HasFolderPart(const std::string& Name);
// The extension of the file name in upper case, at most four characters
// (".CSV"); empty without one.
std::string UpperExtension(const std::string& Name);
// The full path of the lookup file Name: as named (relative to the current
// folder), then along the search folders, then in the program's folder; a
// name with a folder part only as named. A file of exactly that name comes
// first; otherwise letter case is ignored (documents written where it does
// not count). Empty when there is none. The current folder is not changed.
// Name is the file system's name, used as it is.
std::string LocateLookupFile(const std::string& Name);

// How a lookup file is read, decided by its extension alike for every
// reader (the lookup functions, the Lookup window) and for the writer:
// ".LKT" the binary form; ".TXT" the text form that starts with its size
// line (rows and columns) and column lines; any other extension (".CSV",
// ".DAT" ...) text whose columns are found from its first line.
enum class TLookupFileForm { Binary, Counted, Analysed };
TLookupFileForm LookupFileForm(const std::string& Name);

// Larger lookup files are refused rather than read into memory.
constexpr size_t MaxLookupFileBytes = size_t(256) << 20;
// I/O code reported for a file above MaxLookupFileBytes (not enough memory).
constexpr int LookupFileTooLargeCode = 8;

// A size line may announce this many cells more than its file could hold
// (the rows beyond the data stay blank); larger counts are refused.
constexpr long long MaxBlankCells = 1000000;

// True when a table of Rows rows (0 when none are announced) and Cols
// columns may be made for a text of TextSize bytes and Lines lines: a column
// line for each announced column when ColumnLines, and no more cells than
// the text could hold plus MaxBlankCells. Counts beyond it are refused before
// anything is allocated.
bool LookupCountsFitText(long long Rows, long long Cols, bool ColumnLines, size_t TextSize,
                         size_t Lines);

// Reads the whole file Name (the file system's name, used as it is). False
// with an I/O code when it is missing (2),
// not a regular file such as a folder or a device (5, never opened), larger
// than MaxLookupFileBytes (LookupFileTooLargeCode) or unreadable.
bool LoadLookupFileBytes(const std::string& Name, std::vector<uint8_t>& Bytes, int& IOCode);

// The lines of a text: CR LF, LF or CR end a line; a line end at the very end
// of the text does not start another (empty) line. An empty text has one
// empty line.
std::vector<std::string> SplitLookupLines(const std::string& Text);

// Reads S as a number in the run-time library's notation: leading blanks,
// an optional sign, digits with an optional "." and fraction, an optional
// exponent. Returns 0 and sets X when the whole text reads; otherwise the
// 1-based position of the first character that does not fit (the length + 1
// when the text ends too early; 1 for an empty text).
int ReadRuntimeNumber(const std::string& S, Extended& X);

// One column of a table as a file holds it.
struct TParsedColumn {
  std::string Header;  // name, optionally CR and units
  std::string Name, Units;  // the header split (units without brackets)
  TDisplayFormat Format;
  uint8_t IsString = 0;
  int32_t Width = 90;
  int32_t BackColor = 0;
  std::vector<Extended> Values;  // Rows values, 0-based
  std::vector<uint8_t> Flags;    // Rows input flags (1 when empty)
};

// A table read from a file, before it goes to its destination.
struct TParsedTable {
  int32_t Rows = 0;
  std::vector<TParsedColumn> Columns;
  std::vector<TTableRowInfo> RowInfo;  // empty or Rows entries
  // The ".LKT" trailer.
  bool HasTrailer = false;
  uint8_t LookupOption = 1;
  uint8_t PrintDescription = 0;
  std::string Description;
  TRect16 Bounds;
};

// Reads one table block (the lookup-file form, through ReadTableBlockFields
// of the table files) at the reader's position.
// Every cell holding exactly 9.99E98 becomes BlankValue; string cells are
// added to the string constants and stand as their index. False with
// ErrorCode set (801 for a block without rows, 153 for a block cut short or
// with impossible counts).
bool ReadLookupTableBlock(TByteReader& R, TParsedTable& T);

// Writes the block of a table (lookup-file form, through
// WriteTableBlockFields). Missing input flags are written as 1 (empty).
void WriteLookupTableBlock(TByteWriter& W, const TParsedTable& T);

// Reads text analysed from its first line (the form of every extension but
// ".LKT" and ".TXT"): the separator is a TAB, the list separator or blanks;
// quoted cells are texts and make their column a text column. False with
// ErrorCode set. Unattended (a file that an equation reads): a cell that is
// neither a number nor quoted is error 370 with the position of its first
// character that does not fit, rather than a question to the user.
bool ParseAnalysedLookupText(const std::string& Text, const std::string& FileName,
                             TParsedTable& T, bool Unattended = false);

// Whether Lines (a ".TXT" lookup text) begin with the size line "R C": two
// whole numbers. The writer puts one blank between them and separates its
// data cells with TABs, so a first line of two whole numbers split by a TAB
// is a size line only when the first data line has |C| cells. A ".TXT"
// saved without the size line (the Save Table dialog's and the macro
// commands' default) starts with data or a line of names, and every reader
// reads it as any other text file, analysed from its lines.
bool HasLookupSizeLine(const std::vector<std::string>& Lines);

// Splits a header "name CR units" (cut at a line feed first) into name and
// units, both trimmed and cut to 30 characters; units lose enclosing
// brackets.
void SplitLookupHeader(const std::string& Header, std::string& Name, std::string& Units);

// The start of a column line of the counted text form, the same for every
// reader of it: after trimming (blanks at the start; blanks and control
// characters at the end) the format letter (F fixed, E exponential, S text,
// any other automatic), the digits (the second character; 3 when it is no
// digit) and the header text from the fourth character on, as it stands.
// False for a line that is empty after trimming.
bool ReadColumnLineFormat(std::string Line, TDisplayFormat& Format, std::string& Rest);

// Blanks and control characters trimmed from both ends.
std::string TrimControlsAll(const std::string& S);

}  // namespace kov
