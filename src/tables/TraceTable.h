// The lookup table "TRACE": the iteration history of the variables that a
// $TRACE directive names, built after a Solve from the trace buffers.
#pragma once

namespace kov {

// Replaces the lookup table "TRACE" by the histories recorded in the trace
// buffers: column 1 "Iteration" 1..n, then one column per traced variable
// headed by its name, a carriage return and "Blk " with its block number.
// The new table is the lookup form's current (last) tab; the old "TRACE"
// table is deleted. Nothing happens when no variable is traced. Returns
// true when the table was made.
bool BuildTraceTable();

// Forgets the traced variables and their buffers: a Solve has spent them on
// the table, or a new calculation starts (a trace that no Solve turned into
// a table, such as one of a table run, does not carry over).
void ClearTrace();

}  // namespace kov
