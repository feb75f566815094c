// Display of a failed compile pass: the message with the offending statement
// selected in the equations window; variables not set by the failed pass get
// back the values of the last calculation.
#pragma once

#include <cstdint>

namespace kov {

// Reports ErrorCode (with MessageParams/ErrorText) for the statement at
// StatementStartPos..StatementEndPos on StatementLineNumber.
void ShowCompileError();

}  // namespace kov
