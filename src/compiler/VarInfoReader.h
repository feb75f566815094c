// Reading a variable-information file (".VAR"): one TAB-separated line per
// variable (name, guess, lower and upper limit, display format, display
// style code, units), applied to the variables of the current problem.
// The compiler reads such a file when $INCLUDE names it; the Variable
// Information dialog and the document reader read it too (the writer is in
// views/VarInfoFile.h).
#pragma once

#include <string>
#include <vector>

#include "core/Records.h"

namespace kov {

// How a reading ended.
enum class TVarInfoReadEnd {
  Complete,        // every line was read
  NotFound,        // the file was not found (ErrorCode 374, message shown)
  Declined,        // the user declined a file saved with another document
  NoTab,           // a line without a TAB (an empty line) ended the reading
  BadNumber,       // a number field that is no number ended the reading
  BadDigit,        // a non-digit in the format's digit place ended the reading
};

// A line of the diagram's inputs ("//RG", "//CB"), kept apart from the
// variable lines.
bool IsDiagramLine(const std::string& line);

struct TVarInfoReadResult {
  TVarInfoReadEnd End = TVarInfoReadEnd::Complete;
  int Applied = 0;  // variable lines applied
  int LastLine = 0; // 1-based line at which the reading ended (0: complete)
};

// Applies the lines of a file's text to the variables of CurrentProblem.
// ApplyToUnused also changes variables that no equation uses.
// CheckDocument compares the document line with DocumentFile and asks
// (message 567) when they differ. CreateMissing makes a variable the block
// does not have yet (unused until an equation names it), so that a file
// included ahead of the equations gives their variables its information in
// the very first compilation.
TVarInfoReadResult ApplyVarInfoText(const std::string& text, bool applyToUnused, bool checkDocument,
                                    const std::string& documentFile, bool createMissing = false);

// ApplyVarInfoText on the file's text; a missing file sets ErrorCode 374
// and shows its message.
TVarInfoReadResult ReadVarInfoFile(const std::string& file, bool applyToUnused, bool checkDocument,
                                   const std::string& documentFile = std::string(), bool createMissing = false);

// Cuts the next TAB-ended field off Line and reads it as a number
// ("infinity" and "-infinity" in any case; a point or a comma as the
// decimal separator). False when it is no number.
bool ReadVarInfoNumber(std::string& line, Extended& x);

}  // namespace kov
