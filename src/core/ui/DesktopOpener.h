// The desktop's opener: a document or a web address goes to the program the
// desktop has set up for its kind, never run as a program itself.
#pragma once

#include <string>

namespace kov {

// Hands Target (a file name as the file system has it, or a web or mail
// address) to the desktop's opener without waiting for the viewer. A bare
// desktop may have no opener, or none set up for the kind of the file: then
// nothing would show, so the user is told, when the opener ends, why it
// could not be shown (message 374 for a missing file, else 635 with the
// opener's error number, or 256 "<Viewer> was not found" when Viewer names
// what would have shown it). False when the opener could not be started at
// all (said already).
bool OpenOnDesktop(const std::string& Target, const std::string& Viewer = std::string());

// The same, for a file whose absence is said before the opener is asked.
bool OpenFileOnDesktop(const std::string& FileName, const std::string& Viewer = std::string());

}  // namespace kov
