// The variable-information file (".VAR"): one TAB-separated line per
// variable of a block (name, guess, lower and upper limit, display format,
// display style code, units), an optional first line naming the document it
// was saved with, and the Diagram window's radio-group ("//RG") and check-box
// ("//CB") lines. Saving merges into an existing file; reading applies the
// lines of the current problem's block.
#pragma once

#include <string>
#include <vector>

#include "compiler/VarInfoReader.h"
#include "core/Records.h"

namespace kov {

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
