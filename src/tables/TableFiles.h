// Tables in files: the number texts of the table text files, the binary
// table block shared by documents, parametric-table files (".PAR") and
// binary lookup files, and the parametric-table file itself. The text files
// are written and read by TTableForm.SaveTable, WriteTable and ReadTable
// (declared with the form).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/BinaryIO.h"
#include "core/Globals.h"
#include "core/Records.h"
#include "tables/TableModel.h"

namespace kov {

// A number as the table text files write it: scientific notation with one
// digit before the point and four exponent digits, a blank in place of a
// plus sign, right-aligned in Width characters ("1.50000E+0000" in 14).
std::string TableNumberText(Extended X, int32_t Width);

// ---- The file-problem dialog of the text reader -----------------------------
// Asked when the first data row of a text file holds a token that is not a
// number. Separator: 0 blank, TAB, list separator; 1 TAB; 2 ","; 3 blank; 4 ";".
struct TFileProblemAnswer {
  bool OK = false;               // false: Cancel
  int32_t LinesToSkip = 0;
  int32_t Separator = 1;
  bool ConvertToString = false;  // "Convert columns with non-numeric characters to string inputs"
};
// Fills Answer (which holds the proposed settings) and returns it; the window
// layer installs the dialog. Without one the question is answered Cancel: a
// file that cannot be read unattended is not guessed at.
using TFileProblemDialog = void (*)(const std::string& FileName, TFileProblemAnswer& Answer);
void SetFileProblemDialog(TFileProblemDialog Dialog);
TFileProblemDialog GetFileProblemDialog();

// ---- Table blocks ------------------------------------------------------------
// One column of a table block as stored.
struct TBlockColumn {
  std::string Header;       // without the width and colour bytes
  int32_t Width = 90;
  int32_t BackColor = 0;
  bool HasWidth = false;
  std::vector<Extended> Values;  // [0..R-1]: rows 1..R
  std::vector<uint8_t> Flags;
  TDisplayFormat Format;
  bool HasFormat = false;
  bool IsString = false;
  std::vector<std::string> Strings;  // the cells' texts of a string column
};

struct TTableBlock {
  int32_t Rows = 0;
  bool StringCells = false;  // the column count was stored negative
  std::vector<TTableRowInfo> RowInfo;  // [0..R-1] when stored, else empty
  std::vector<int16_t> VarIndexes;     // parametric, document form
  int16_t FirstArrayIndex = 1;         // arrays, document form
  std::vector<TBlockColumn> Columns;
};

// Writes the block of the current table of the window with that Tag (4, 6,
// 8, 10). AsLookupFile: the lookup-file form (no variable list, no first
// array index, units in parametric and integral headers, format always).
// Purged: the document is saved with unused variables left out, so each
// parametric column names its variable's new number (its RenumberWord).
void WriteTableBlock(TByteWriter& W, int32_t Tag, bool AsLookupFile, bool Purged = false);
// Reads one block for a table of Kind (1..4) in the document form, or in the
// lookup-file form with AsLookupFile. Files older than 4.72 (Version) and
// every lookup file hold 9.99E98 for an empty cell. False, with ErrorCode
// 801, when the block is cut short or impossible; nothing else is changed.
bool ParseTableBlock(TByteReader& R, int32_t Kind, bool AsLookupFile, Extended Version,
                     TTableBlock& Block);

// The one reading and writing of the block's fields, for the readers and
// writers that hold a table elsewhere than in a window (the lookup files) and
// report in their own terms. The reader shows nothing and sets no ErrorCode;
// it keeps a format kind as stored. EmptyTextRecords: a text cell stored with
// a zero count reads as an empty text instead of a damaged block.
enum class TBlockReadResult { Read, NoRows, Damaged };
TBlockReadResult ReadTableBlockFields(TByteReader& R, int32_t Kind, bool AsLookupFile,
                                      Extended Version, bool EmptyTextRecords, TTableBlock& Block);
// Writes Block for a table of Kind: row display records when Block has any
// (then one per row), string cells (and the marker) when StringCells, the
// texts of the columns marked IsString; a back colour byte when not 0.
void WriteTableBlockFields(TByteWriter& W, const TTableBlock& Block, int32_t Kind,
                           bool AsLookupFile);

// ---- The tables section of a document -----------------------------------------
// Size of the stored part of a TTableRec.
constexpr int TableRecordSize = 643;
void WriteTableRecord(TByteWriter& W, const TTableRec& Rec);
void ReadTableRecord(TByteReader& R, TTableRec& Rec);

// The section of one kind (1..4): the table count (0 when the kind has no
// window), the several flag, the current table, for the integral kind its
// window data, then each table (with its record when the kind keeps a list).
void WriteTablesOfKind(TByteWriter& W, int32_t Kind, bool Purged);
// Reads that section into new tables of the kind. False (ErrorCode 801) when
// it is cut short or impossible; the tables read before stay.
bool ReadTablesOfKind(TByteReader& R, int32_t Kind, Extended Version);
// One bare block of a file before 5.5 into the window of that Tag (4, 6, 8).
bool ReadBareTableBlock(TByteReader& R, int32_t Tag, Extended Version);
// Makes Block a new table of Kind named Name (a new tab of the tabbed kinds;
// the arrays and integral kinds get their one table anew). False (ErrorCode
// set) when the table cannot be built, e.g. a parametric column whose
// variable is not one of the main program.
bool LoadTableBlock(int32_t Kind, const TTableBlock& Block, const std::string& Name);

// Variables that a retrieved parametric table names but the equations do
// not have are made by the compiler's variable table (installed at start-up;
// returns the new 1-based index of the main program, 0 when it cannot).
using TAddMainVariable = int32_t (*)(const std::string& Name);
// Returns the hook it replaces.
TAddMainVariable SetAddMainVariableHook(TAddMainVariable Hook);

// Reads a parametric-table file into a new tab of the parametric table
// (the form is created when needed), named after the file. A file that is
// not such a file leaves every table as it was: ErrorCode 370 for a version
// text that is not a number, 801 for a damaged table, the run-time I/O code
// message for a file that cannot be read; the message is shown. A table
// stored from another document than DocumentName (the open document's file
// name, empty when untitled) is read only when the user agrees (question
// 395). Refused with ErrorCode 58 while a calculation runs. The window's
// place stored with the table is given in Place (when not null) for the
// window to take; its size is the table's.
struct TStoredTablePlace {
  int32_t Top = 0, Left = 0, Width = 0, Height = 0;
};
bool RetrieveParametricTable(const std::string& FileName, const std::string& DocumentName = "",
                             TStoredTablePlace* Place = nullptr);

}  // namespace kov
