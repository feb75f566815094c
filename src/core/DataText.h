// The separators of a data file: a file of values that another program of
// the user may have written (an exported line, a lookup or table text, a
// spreadsheet's CSV). Such a file carries its writer's separators, so a
// reader recognises them from the file instead of assuming its own: the
// same file then gives the same numbers to every reader on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

struct TDataSeparators {
  char Decimal = '.';  // "." or ","
  char List = ',';     // ",", ";", TAB, or ' ' (runs of blanks)
  // Lone values with one comma between digits ("1,5") in a file whose other
  // lines say both that such a comma is a decimal comma (a whole number
  // alone) and that it separates columns (a point, a second comma): nothing
  // decides. Decimal and List then hold the columns; a reader refuses such a
  // file with msgUndecidedDataSeparators instead of guessing.
  bool Undecided = false;
};

// The message (catalogue number) of a file whose reading is undecided: its
// parameter 1 is the file's name.
constexpr int32_t msgUndecidedDataSeparators = 1495;

// What a reader knows of a file's columns apart from its lines: KnownColumns
// is their number (a size line, the columns of the table the lines fill),
// 0 when unknown; BlankOrTabLists: the file's kind separates its cells with
// blanks or TABs (an export's .DAT or .TAB file, the clipboard's text).
constexpr int BlankOrTabLists = -1;

// The separators of the data lines Lines[First...], recognised from the first
// line that is not blank (texts in quotes are not looked at):
// - a ";" in it: the list separator ";" with decimal commas;
// - a TAB in it: TAB-separated cells, with decimal commas when some cell of
//   the lines holds a comma between digits and none a point between digits;
// - a "," in it: the list separator "," with decimal points, unless the line
//   is blank-separated numbers each with one comma between digits ("2,5 3,0")
//   or its commas are the decimal commas of exponential numbers
//   ("2,50000000E+00"), both written under a decimal comma;
//   a lone value with one comma between digits ("1,5") is looked at with
//   the other lines: one column of decimal commas when some line is a whole
//   number alone ("3": a second column would be missing there) or an
//   exponential number with a decimal comma, or when KnownColumns is 1 or
//   BlankOrTabLists and no line says otherwise; otherwise the comma
//   separates columns, as in any CSV ("1,10" of a spreadsheet under a
//   point); a file with lines of both kinds is Undecided;
// - otherwise blank-separated cells, with decimal commas on the same evidence
//   as for a TAB.
// A file whose lines say two things is Undecided, under every locale and for
// every reader: cells separated by ";", TABs or blanks with a comma between
// digits in some line and a point between digits in another (one of them
// would be grouping, which no such file holds: "1.5<TAB>1,500"), or a line
// of commas whose cells hold numbers separated by blanks ("1 1,500.25").
TDataSeparators RecogniseDataSeparators(const std::vector<std::string>& Lines, size_t First = 0,
                                        int KnownColumns = 0);

// Reads a number of such a file: Decimal is its decimal separator; no digit
// grouping. True with X on success ("INF" and "-INF" and h:m:s accepted).
bool ReadDataNumber(const std::string& Token, char Decimal, Extended& X);

// The token with its decimal comma made a point when Decimal is ",".
std::string PointFormOf(const std::string& Token, char Decimal);

}  // namespace kov

namespace kov {

// ---- Encoding of the files the program writes for itself ---------------------
// Variable information, the LaTeX report's settings and the other side files
// the program writes are UTF-8; a file an older version wrote in
// Windows-1252 (no valid UTF-8 then, as soon as it holds a letter outside
// ASCII) is read as that.
bool IsValidUtf8(const std::string& Bytes);
// The bytes of such a file as UTF-8: kept when valid UTF-8; otherwise each
// line that is no valid UTF-8 is taken as Windows-1252 (an older file may
// hold a file name in UTF-8 beside a title in Windows-1252).
std::string FileTextAsUtf8(const std::string& Bytes);

// ConvertDecimalSeparators for one line of an equations text (an included
// one), leaving what stands in quotes (strings, comments) and in braces
// (comments) as written.
void ConvertLineSeparators(std::string& Line);

}  // namespace kov
