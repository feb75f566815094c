// The conditional layer between the statement reader and the statement
// compiler: $IF, $IFNOT, $ELSE and $ENDIF decide which statements of the
// text are compiled at all. Their conditions test what kind of calculation
// runs (a Parametric-table run, Min/Max, uncertainty, the table run number,
// the Diagram window, a macro, the Integral table, the unit system) or the
// value of a string variable. A condition inside a false branch is never
// evaluated; only its $ENDIF is counted.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

// Empties the conditional state (at the start of a compile and of each pass).
void ResetConditionalState();

// The statement in Buf from Off on (the rest of a line) inside a false
// branch: consumed (true) unless it is the $ELSE or $ENDIF that switches the
// branch back. A consumed statement is shown as skipped, its remainder after
// a statement separator is dropped, and a statement of the main program is
// listed in SkippedIfEquations.
bool SkipInactiveStatement(std::string& buf, size_t off);

// Condition is the upper-case directive text without "$" ("IF ..." or
// "IFNOT ..."). Result := 1 when it holds (for IFNOT: when it does not).
void EvaluateIfCondition(const std::string& condition, bool isIfNot, uint8_t& result);

// ErrorCode 681 quoting the directive.
void UnrecognizedIfError(const std::string& condition);

// The conditional directives proper, given the upper-case text without "$":
// IF and IFNOT open a branch, ELSE switches it, END (ENDIF) closes it.
void ProcessIfDirective(const std::string& upper);
void ProcessElseDirective();
void ProcessEndIfDirective();

// At the end of the text: an open $IF is error 683 (true then; the caller
// shows it).
bool ReportUnclosedConditional();

}  // namespace kov
