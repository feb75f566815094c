// The variable-information file (".VAR"): one TAB-separated line per
// variable of a block (name, guess, lower and upper limit, display format,
// display style code, units), an optional first line naming the document it
// was saved with, and the Diagram window's radio-group ("//RG") and check-box
// ("//CB") lines. Reading applies the lines of the current problem's block
// (the compiler reads such a file when $INCLUDE names it; the Variable
// Information dialog and the document reader read it too); saving merges a
// block's lines into an existing file.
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

// ---- Writing
// The line of variable v of problem p (the block name prefixed for a Module
// or Subprogram).
std::string VarInfoLine(const TProblemRec* p, const TVariableRec* v);

// The name field of a line (the text before its first TAB).
std::string VarInfoKey(const std::string& line);

// The index of the line whose name field equals Key exactly; -1 when none.
// Lines beginning with "//" are passed over.
int FindVarInfoLine(const std::vector<std::string>& lines, const std::string& key);

// The lines that saving Block merges into the Existing lines of a file:
// the block's variables replace their old lines or are appended, the list
// is sorted without regard to case and the document line is renewed (only
// for a ".KOV" document). The diagram's "//RG" and "//CB" lines stay at the
// end in their order.
std::vector<std::string> MergeVarInfoLines(const std::vector<std::string>& existing, const TProblemRec* block,
                                           const std::string& documentFile);

// Saves Block into File, merging with the file's present lines. The file is
// replaced only once the new text has been written whole; false (with the
// I/O message shown) on failure.
bool SaveVarInfoFile(const std::string& file, const TProblemRec* block, const std::string& documentFile);

}  // namespace kov
