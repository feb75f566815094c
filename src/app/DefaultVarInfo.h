// The first-letter defaults of new variables as the Default Variable
// Information dialog edits them: the cell texts, the reading of typed
// values, the push of changed defaults into the variables of the current
// problem, the macro lines that record the change, and the ".dvi" file
// (an 11-byte header, then the 26 records).
#pragma once

#include <string>
#include <vector>

#include "core/Settings.h"

namespace kov {

// Columns of the grid: 0 letter, 1 guess, 2 lower, 3 upper, 4 style, 5 digits, 6 units.
enum TDefaultVarColumn : int { dvLetter, dvGuess, dvLower, dvUpper, dvStyle, dvDigits, dvUnits };
constexpr int DefaultVarColumns = 7;

// The text of a cell of row Letter (0 = A): the guess in the letter's own
// format, the limits exponential with 4 digits, the style letter ("E", "F",
// "H", "A"), the digits, the units.
std::string DefaultVarCellText(const TDefaultVarTable& table, int letter, int column);
// Only guess, lower, upper and units are edited in place.
bool DefaultVarCellEditable(int column);
// A typed cell into the table: numbers through TextToValue ("INF" reads as
// infinity); false (the value unchanged) when it does not read. Units keep
// their first 30 characters.
bool SetDefaultVarCell(TDefaultVarTable& table, int letter, int column, const std::string& text);

// Each field of a letter whose default differs from Before is copied into
// every variable of the current problem whose name starts with that letter
// (either case); the style and digits go together. Fields left as they were
// do not touch the variables.
void ApplyDefaultVarChanges(const TDefaultVarTable& before, const TDefaultVarTable& after);
// The macro lines of the changes, one per changed letter:
// "DEFVARINFO T  GUESS=300  UNITS='K'".
std::vector<std::string> DefaultVarMacroLines(const TDefaultVarTable& before,
                                              const TDefaultVarTable& after);

// Writes the ".dvi" file whole (tag "DVI_1", five zero bytes, the table); a
// failed write keeps an older file. False with the I/O error shown.
bool StoreDefaultVarInfoFile(const std::string& name, const TDefaultVarTable& table);
// Reads a ".dvi" file: the header is skipped unread, the table read whole.
// A file too short for the table, or with a style or digit count out of
// range, changes nothing: false with message 421 ("Error in file") shown.
bool LoadDefaultVarInfoFile(const std::string& name, TDefaultVarTable& table);

}  // namespace kov
