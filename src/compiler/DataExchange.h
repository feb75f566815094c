// Data exchange between the solved problem and files or the clipboard:
// $IMPORT reads values for a list of variables while the equations are
// compiled; $EXPORT writes the values of a list of variables as one line of
// a text file or of the clipboard after each calculation; $SAVELOOKUP and
// $SAVETABLE save a table to a file after the calculation. The files are
// only read or written, never run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kov {

// $IMPORT: Text is what follows the word, as typed (source, then the list of
// variables). From a macro the variables are marked as set by the macro.
void ImportData(const std::string& text, bool fromMacro);

// Carries out $EXPORT requests. RunNo: 0 after a plain solve, the run number
// during Solve Table, -1 for a macro command. A macro's command asks
// MayWrite (when given) before it writes a file: false writes nothing (it
// has set ErrorCode).
void ExecuteExports(int32_t runNo, const std::vector<std::string>& requests,
                    const std::function<bool(const std::string&)>& mayWrite = nullptr);

// Carries out the queued $SAVELOOKUP and $SAVETABLE requests (RunNo as
// above). A request that fails becomes a warning and is skipped.
void ExecuteSaveLookups(int32_t runNo);

// The end of the item that starts at Pos (0-based) of Text: the first list
// separator or blank outside square brackets and single quotes; Text.size()
// when there is none.
size_t NextItemEnd(const std::string& text, size_t pos);

// The elements that an item names: itself, or for an array range such as
// X[1..3] or X[1..2,1..3] every element, the first index varying slowest.
// Errors: 3 (malformed range), 265 (a bound that is no constant), 266 (more
// than three indices).
std::vector<std::string> ExpandItem(const std::string& item);

}  // namespace kov
