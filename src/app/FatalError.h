// The last resort when the program ends by an error it cannot handle: the
// open document is saved as "KOVERROR.KOV" in the current folder and the user
// is told which equation was being processed.
#pragma once

#include <string>

namespace kov {

inline constexpr const char* FatalErrorDocumentName = "KOVERROR.KOV";

// "Unexpected fatal error #" and the code.
std::string FatalErrorCaption(int code);
// The message: the equation being processed (when there is one) and where
// the document went, or that it could not be saved.
std::string FatalErrorText(const std::string& lastEquation, bool saved);
// Saves the workspace as FatalErrorDocumentName in the current folder
// (never in a distributable program). True when the file was written.
bool SaveWorkAfterFatalError();
// The text of the statement that was being processed, or empty.
std::string LastEquationProcessed();

}  // namespace kov
