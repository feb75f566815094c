// The Solution window's results as text: the copy of the shown tab for the
// clipboard (one line per variable, "NAME=VALUE [units]") and the solution
// saved into a text file for macros and the solve-and-save command.
#pragma once

#include <string>

namespace kov {

// The plain text that Copy puts on the clipboard for the tab with that
// caption and number: a heading when nothing is selected, then the listed
// variables (only the selected ones when any is), lines ending in CR LF.
std::string SolutionCopyText(const std::string& caption, int number);

// The line of one variable of the main program as the text export writes
// it: name, "=", the value in its format and the units in brackets (a units
// entry naming a string variable gives that variable's text).
std::string SolutionSaveLine(int varNo);

// Writes (or appends to) FileName the main program's variables, one line
// each, and an empty line; hidden variables are left out unless no user
// looks on (batch runs, macros). False when the file could not be written
// (the old file then stays as it was), with IOCode the writer's reason
// (core/FileReplace.h).
bool SaveSolution(const std::string& fileName, bool append, int& ioCode);
bool SaveSolution(const std::string& fileName, bool append);

}  // namespace kov
