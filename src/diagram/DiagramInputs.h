// What the diagram gives the compiler before each compile pass: its buttons
// that name a string, its check boxes, radio groups and input items become
// statements of the equations language in Compilation.DiagramStatements
// (string inputs set their variables at once instead). And the lines of a
// diagram inputs file (".VAR") that carry the check boxes and radio groups.
#pragma once

#include <string>
#include <vector>

#include "diagram/DiagramModel.h"

namespace kov {

// Appends Text with its hide-variable number Object (-1 none) to the diagram
// statements; a text holding ".HIDE" (any case) goes to the front of a list
// that is not empty, so that hide variables have their values first.
void AddDiagramStatement(const std::string& Text, int Object);

// Collects the statements of M (only when M is shown and the workspace uses
// the diagram's input): buttons, check boxes, radio groups (while
// Run.DiagramUpdating only those whose execute-on-change flag is set), then
// the input items of every level in list order. An input whose variable is
// already fixed elsewhere ends the collection with ErrorCode 177 and
// ErrorText holding the message. Sets Workspace.DiagramInputCount.
void CompileDiagramInputs(TDiagramModel& M);

// True when an input item of M for main-program variable VarIndex took part
// in the last collection: M was in use and the item was not hidden (by its
// hide variable or, without one's value, its own flag). A Solve Table run
// that sets that variable meets the diagram's value, not the equations'.
bool DiagramInputOfVariable(const TDiagramModel& M, int VarIndex);

// The "//RGn=i" lines of the radio groups and the "//CBn=0|1" lines of the
// check boxes, in list order, numbered from 1.
std::vector<std::string> DiagramChoiceLines(const TDiagramModel& M);
// Applies such lines (every line after the first of a file) to M: the k-th
// "//RG" line sets the k-th radio group's choice, the k-th "//CB" line the
// k-th check box; lines beyond the controls or with bad numbers are passed
// over. Returns the number of controls changed.
int ApplyDiagramChoiceLines(TDiagramModel& M, const std::vector<std::string>& Lines);

}  // namespace kov
