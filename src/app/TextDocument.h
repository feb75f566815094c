// Plain text documents and the text export.
//
// A plain text document is "{$DS", the writer's decimal separator and "}",
// then the equations text and a zero byte. The text export (".XPT") is a
// line-oriented file with the unit system, the stop criteria, the Min/Max
// settings, the equations, the main program's variables and the parametric
// and lookup tables; the number -303 on its first line marks this writer's
// exports.
#pragma once

#include <string>

namespace kov {

constexpr int XptFormatMarker = -303;
// Independent-variable lines of the Min/Max settings in an export.
constexpr int XptMinMaxVariableLines = 20;

// Writes the plain text document (UTF-8). False when it cannot be written:
// the I/O error has been shown and the previous file is kept.
bool WriteTextDocument(const std::string& FileName);

// Reports the failed write of the document FileName once (the message names
// the file) and marks the save as failed (WriteFailed); returns false.
bool DocumentNotWritten(const std::string& FileName, int IOCode);

// Writes the text export. The export leaves DocumentSaved as it is. False
// when it cannot be written (I/O error shown, previous file kept).
bool WriteXptFile(const std::string& FileName);

// Bare line feeds and bare carriage returns become carriage return + line
// feed.
std::string NormaliseXptLineBreaks(const std::string& Text);

// Imports a text export into the workspace: unless Merge, the equations and
// the main program's variables are replaced; with Merge the text is appended
// and the variables are added or updated by name. The whole file is read
// before anything changes: a file that cannot be read or is malformed shows
// its message and changes nothing. False then.
bool ReadXptFile(const std::string& FileName, bool Merge = false);

}  // namespace kov
