// The entry of the equation compiler: the Check and Solve entries, the compile
// pass that walks the equations text statement by statement (with "&"
// continuation lines, text includes and the $DOLAST block), and the
// per-statement dispatcher.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/StatementReader.h"
#include "core/CompileStats.h"

namespace kov {

// ---- Entries ------------------------------------------------------------------------
// The Check entry: compiles without solving. KeepSolution: one-unknown
// equations are solved afterwards and Compiled reflects the result.
void CheckEquations(bool keepSolution);
// The check of a document just opened, unless it is compiled already.
void CheckOpenedEquations(bool keepSolution);
// Compiles (twice when the first pass asks for it) and, unless CheckOnly,
// solves; then the $DOLAST block.
void CompileAndSolve(bool showCounts, bool integralTableSetUp);
// One compile pass over the equations text.
void CompileText(bool showCounts, bool integralTableSetUp);
// Compiles and solves the statements between $DOLAST and $ENDDOLAST.
void RunDoLastBlock();
// Compiles one statement (Text may hold a separator and a remainder).
void CompileStatement(std::string text);
// Decides whether a statement is compiled at all (conditional directives) and
// hands it to CompileStatement. Text is consumed: a remainder after a
// statement separator is kept (moved) as the pass's pending remainder.
void PreprocessStatement(std::string& text);
// Sizes the Arrays table after a pass in which array dimensions were asked for.
void UpdateArrayDimensions();
// Replaces Length characters of the equations text at position At (within
// one line) by With: the editor's line is rewritten, the pass reads on in
// the new text and the document counts as changed. False when it cannot.
bool ReplaceInEquations(int32_t at, int32_t length, const std::string& with);
// The equations text names Chosen where it named Old, the file a directive
// asked for (the name in the statement being compiled, else the first one in
// the text). False when the text does not hold Old.
bool RenameFileInEquations(const std::string& old, const std::string& chosen);
// Sorts positions First..Last of CurrentProblem's display list by name; the
// elements of an array by their subscript values (X[2] before X[10]).
void SortDisplayList(int first, int last);
// Empties the translator's text queue.

}  // namespace kov
