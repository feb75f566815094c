// The diagram's inputs file (".VAR"), written by a save-inputs button and
// read by a load-inputs button: the variable-information lines of every
// variable of the main program (sorted, after the document line), then the
// diagram's radio-group and check-box lines. The variable lines are read
// back by the variable-information reader; the choice lines here.
#pragma once

#include <string>
#include <vector>

#include "diagram/DiagramModel.h"

namespace kov {

// The file's lines. Every variable's guess is first set from its value, so
// that the saved value of a solved variable is its solution. The document
// line ("//" and DocumentFile upper-cased) comes only for a ".KOV" document.
std::vector<std::string> DiagramInputsFileLines(const TDiagramModel& M, const std::string& DocumentFile);

// Writes the lines to File (CR LF line ends), replacing it without a
// question; false with the I/O message shown on failure.
bool SaveDiagramInputsFile(const std::string& File, const TDiagramModel& M, const std::string& DocumentFile);

// Reads File: its variable lines through the variable-information reader
// (unused variables too, the document line checked against DocumentFile),
// then its choice lines into M. False when the file cannot be read.
bool LoadDiagramInputsFile(const std::string& File, TDiagramModel& M, const std::string& DocumentFile);

}  // namespace kov
