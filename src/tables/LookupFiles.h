// Lookup files: the tables that equations read from disk through the lookup
// functions, and the reader and writer of the lookup-file forms that the
// Lookup table window opens and saves.
//
// A lookup function names its table by a tab caption of the Lookup window,
// "PARAMETRIC", or a file. A file is read once into a TLookupFileRec and kept
// in a cache list (LookupFiles.List) across compiles and calculations; every
// later use checks the file's date at most once every 100 ms and reloads the
// record in place (same number) when the file changed.
//
// Forms of a lookup file:
//   ".LKT"  binary: a 16-byte version header, one table block (lookup-file
//           form), the window rectangle and a description trailer.
//   ".TXT"  (and any other extension for the cache reader except ".CSV"):
//           a first line "R C", optional column lines when C < 0, then rows.
//   ".CSV"  separated values, no header, separator "," or TAB.
// The Lookup window reader (ReadLookupFile) also takes other text files
// analysed from their first line, or fixed-width files described by a
// ".fmt" format file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"  // Extended, BlankValue
#include "core/Records.h"  // TDisplayFormat

namespace kov {

// The pseudo table number of the Parametric table in lookup calls.
constexpr int32_t ParametricTableRef = -1001;

// One column of a cached lookup file.
struct TLookupColumnRec {
  int32_t Number = 0;  // 1 for the first column
  // Rows values, 0-based: Values[Row - 1]. A text cell holds the index of its
  // text among the string constants; an empty cell holds BlankValue.
  std::vector<Extended> Values;
  std::string Name;   // "Column<n>" when the file gives none; at most 30 chars
  std::string Units;  // empty when the file gives none; at most 30 chars
  TDisplayFormat Format;  // kind 3 (automatic), 3 digits by default
  uint8_t IsString = 0;
  std::unique_ptr<TLookupColumnRec> Next;

  TLookupColumnRec() = default;
  TLookupColumnRec(TLookupColumnRec&&) = default;
  TLookupColumnRec& operator=(TLookupColumnRec&&) = default;
  // The columns after it go one by one: a wide file must not recurse
  // through its chain.
  ~TLookupColumnRec() {
    while (Next) Next = std::move(Next->Next);
  }
};

// One cached lookup file.
struct TLookupFileRec {
  std::string FileName;  // full path of the file read
  int32_t Tag = 0;       // the number FindLookupTable returns for it
  int32_t Rows = 0;
  int32_t Cols = 0;
  std::unique_ptr<TLookupColumnRec> FirstColumn;
  uint8_t Keep = 0;  // 1: read while a library was loading; survives a reset
  std::unique_ptr<TLookupFileRec> Next;
  double FileDate = 0.0;  // the file's modification date when read
  int64_t LastCheck = 0;  // tick count (ms) of the last date check

  // Column Col (1-based), null when there is none.
  TLookupColumnRec* Column(int32_t Col) const;
  // The cell at Row, Col (1-based); BlankValue outside the table.
  Extended Value(int32_t Row, int32_t Col) const;
};

// The cache of lookup files. ResetEngineState empties it completely; the
// workspace reset (File > New, reading a document) keeps the records read
// while a library was loading (ReleaseUnkept).
struct TLookupFileState {
  std::unique_ptr<TLookupFileRec> List;  // the head of LookupFileList

  void Reset();
  // Releases every record whose Keep is 0; the others keep their order and
  // their Tag.
  void ReleaseUnkept();
};

extern TLookupFileState LookupFiles;

// ---- Access for the lookup functions

// Sets ErrorCode and the message parameters of a failed lookup read.
void SetLookupError(int32_t code, const std::string& p1 = std::string(),
                    const std::string& p2 = std::string(), const std::string& p3 = std::string());

// Resolves the table argument Name (as written or as held by a string
// variable: the program's text; a file it names becomes the file system's
// name here, once). Result: -k the k-th tab of the Lookup window; -1001 the
// Parametric table; k >= 1 the number (Tag) of a cached lookup file, whose
// record FileRec then holds; 0 failure with ErrorCode set. FileRec is null
// unless a file was found or read.
int32_t FindLookupTable(const std::string& Name, TLookupFileRec*& FileRec);
// The same for a lookup file named by the file system's name FileName (a
// name found, listed or chosen); Given is the name as the messages say it.
int32_t FindLookupFileTable(const std::string& FileName, const std::string& Given, TLookupFileRec*& FileRec);
// How a table argument that names a string variable ("X$", "X$[2]") is read:
// the compiler installs its own reader (locals of routines included); the
// default looks the name up among the current problem's variables. The
// result is the variable's text, or the name itself when it is none.
using TLookupStringVariableText = std::string (*)(const std::string& Name);
// Returns the hook it replaces.
TLookupStringVariableText SetLookupStringVariableHook(TLookupStringVariableText Hook);
// The cached record whose Tag is Number; null when none.
TLookupFileRec* LookupFileByTag(int32_t Number);
// Reloads the record (in place, same Tag) when its file's date changed; the
// date is looked at most once every 100 ms. A failed reload keeps the old
// values and leaves the error pending.
void RefreshLookupFile(TLookupFileRec* FileRec);
// Reads the file Name into FileRec. Prev is the record before it in the list
// (null when none or when reloading in place). On a first load that fails the
// record is unlinked and released and FileRec becomes null.
void OpenLookupFile(TLookupFileRec*& FileRec, TLookupFileRec* Prev, const std::string& Name,
                    int32_t Tag);
// Reads a text lookup file (".CSV" or the row-and-column-count form) into the
// record; errors stay pending in ErrorCode (370 is shown at once).
// The column number meant by a column argument given as text (the string
// constant StringIndex): "#n" gives n as it is; otherwise a column name
// (ColumnNumberByName). FileRec null for a table window; TableRef the number
// FindLookupTable returned.
Extended ColumnValueArgument(int32_t StringIndex, TLookupFileRec* FileRec, int32_t TableRef);
// The number of the column called Name (case ignored) of the file record, or
// of the Lookup / Parametric window's table when FileRec is null; 0 with an
// error (356, or 304 when the window does not exist) when there is none.
int32_t ColumnNumberByName(const std::string& Name, TLookupFileRec* FileRec, int32_t TableRef);

// Column statistics of a lookup file. StatKind: 0 sum, 1 average, 2 standard
// deviation, 3 minimum, 4 maximum. The column is ColumnName when it is not
// empty (compared in upper case with the column names; not found: ErrorCode
// 161), else the number Column (outside the file: ErrorCode 169). FirstRow is
// limited to 1..Rows-1 and LastRow to Rows; reversed limits are exchanged.
// Blank and text cells are skipped; the standard deviation of fewer than two
// values is 0. Errors give -999.
Extended LookupFileStatistic(TLookupFileRec* FileRec, int32_t StatKind,
                             const std::string& ColumnName, int32_t Column, int32_t FirstRow,
                             int32_t LastRow);

// A cached record of the file Path (full path) is read again at its next use.
void ForgetLookupFileDate(const std::string& Path);

// ---- The Lookup window's reader and writer

// Reading a file into a tab that replaces a table of the same name clears
// the solution (unless the caller keeps it); the app installs the routine.
using TLookupClearSolution = void (*)(int Mode);
// Returns the hook it replaces.
TLookupClearSolution SetLookupClearSolutionHook(TLookupClearSolution Hook);

// Reads a lookup file into a new tab of the Lookup window (created when
// needed), named after the file without its extension and replacing a table
// of that name. FileName and FormatFileName are file-system names (a name
// of the program's text goes through TextFileName first). FormatFileName: a ".fmt" description of fixed-width columns,
// empty when none. Keep false: replacing a table clears the solution.
// Returns 0, an I/O code or an error number (also in ErrorCode). A file that
// cannot be read leaves the previous tables as they were.
int32_t ReadLookupFile(const std::string& FileName, const std::string& FormatFileName, bool Keep);
// The tab name for a file read into the Lookup window; a table of that name
// is deleted and the new table takes its place.
void GetLookupTabName(const std::string& FileName, bool Keep, std::string& Name);
// Writes the current table of the window of Kind (1 parametric, 2 lookup,
// 3 arrays, 4 integral) to FileName: ".LKT" binary, ".CSV" with the list
// separator, any other name tab-separated text. The switches in the order
// the directives pass them: Q strings without quotes, A append to a text
// file, T transposed, N column headers, E the size line (written only in
// the ".TXT" form, the one whose readers look for it). The file is replaced
// whole through a temporary file (appending too): a failed write keeps the
// old file. A file that cannot be written shows message 105 and leaves it
// in ErrorCode; the result is false then (and when the window does not
// exist).
bool WriteLookupFile(const std::string& FileName, int32_t Kind, bool SetCaption,
                     bool NoStringQuotes, bool Append, bool Transposed, bool ColumnHeaders,
                     bool SizeLine);

}  // namespace kov
