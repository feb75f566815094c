// Display of a failed compile pass: the message with the offending statement
// selected in the equations window; variables not set by the failed pass get
// back the values of the last calculation.
#pragma once

#include <cstdint>

namespace kov {

// The message number of the last failure that RunSolve offered the user and
// then turned into ErrorCode 58 (19, 57 or 47 for the degrees of freedom, 251
// here); 0 when the last RunSolve did not do so.
extern int32_t LastOfferedError;

// Reports ErrorCode (with MessageParams/ErrorText) for the statement at
// StatementStartPos..StatementEndPos on StatementLineNumber.
void ShowCompileError();

}  // namespace kov
