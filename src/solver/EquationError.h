// The one routine that reports an error belonging to a place in the equations
// text: composes the text, prefixes the table run or the diagram, selects the
// statement in the equations editor and shows the message (or writes it to
// the run log in batch work).
#pragma once

#include <cstdint>
#include <string>

namespace kov {

struct TEquationRec;

// Code: message number (sign ignored; 100 and 900 take ErrorText; 58 is
// silent); SelStart/SelEnd: the statement's character range; LineNo > 0 its
// line, 0 no place, -4 the parametric table. Leaves ErrorCode to the caller.
void ShowEquationError(int32_t Code, int32_t SelStart, int32_t SelEnd, int32_t LineNo);
// The error Code at the place of statement E (core/StatementPlace.h): a
// statement of the equations text is selected; a library text's names the
// library and its line in the message and selects nothing. Without a
// statement, LineWithout stands for the place (0 none, -4 the table).
void ShowStatementError(int32_t Code, const TEquationRec* e, int32_t LineWithout = 0);

// Window actions the report may ask for; installed by the windows (all
// optional: without them only the editor model is driven).
struct TEquationErrorWindows {
  void (*ShowEquationsWindow)() = nullptr;   // shown, brought forward, focused
  void (*ShowParametricTable)() = nullptr;   // for LineNo -4, when it exists
  void (*RaiseDebugWindow)() = nullptr;      // an open debug window is brought forward
};
TEquationErrorWindows& EquationErrorWindows();

}  // namespace kov
