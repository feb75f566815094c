// DUPLICATE loops: the statements between "DUPLICATE k = lower, upper" and its
// END are collected while the text is read and, when the outermost loop is
// closed, compiled once per value with every whole-word occurrence of the loop
// variables replaced by their current values. An outer loop may hold one inner
// loop. The solver only ever sees the expanded equations.
//
// The first copy of every expanded statement (all loops at their lower bound)
// carries an auxiliary block (TDuplicateAuxBlock): the statement compiled once
// more without substitution, and one TDuplicateInfoRec per enclosing loop, so
// that windows showing equations in mathematical form can show the loop once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Ownership.h"

namespace kov {

struct TEquationRec;

// One collected statement of a loop body.
struct TDuplicateLine {
  std::string Text;             // as written, comments removed
  bool InnerLoop = false;       // the place of the nested loop (its text is "DUPLICATE")
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  int32_t LineNumber = 0;
};

// One DUPLICATE statement.
struct TDuplicateRec {
  TDuplicateRec* Parent = nullptr;  // the enclosing loop, nullptr for the outermost
  TOwningLink<TDuplicateRec> Inner; // the loop nested in this one (owned)
  int32_t CurrentValue = -999;      // value of the loop variable during the expansion
  int32_t LowerValue = -999;        // the evaluated lower bound
  std::string LowerText;            // bounds as written (blanks removed)
  std::string UpperText;
  std::string LoopVariable;         // as written, at most 30 characters
  std::vector<TDuplicateLine> Lines;
  int32_t StartPos = 0;             // the DUPLICATE statement in the equations text
  int32_t EndPos = 0;
  int32_t LineNumber = 0;
  uint8_t Substituted = 0;          // the loop variable occurred in the last substituted text
};

// One enclosing loop of an expanded statement, outermost first.
struct TDuplicateInfoRec {
  std::string LoopVariable;
  std::string LowerText;
  std::string UpperText;
  uint8_t Substituted = 0;          // whether this loop's variable occurs in the statement
  TOwningLink<TDuplicateInfoRec> Next;
};

// The auxiliary block of the first copy of an expanded statement.
struct TDuplicateAuxBlock {
  std::unique_ptr<TEquationRec> Unsubstituted;  // detached record
  TOwningLink<TDuplicateInfoRec> Loops;
};

// ---- Entries -----------------------------------------------------------------------
// Called by the statement dispatcher for every statement that is no directive
// or routine header: handles DUPLICATE headers, collects the statements of an
// open loop and closes a loop at END (expanding the outermost one). Returns
// true when the statement was consumed (ErrorCode may be set; the statement
// positions then locate the failing statement). It sits among the header
// handlers of the routine statement dispatch, so that inside a loop an END
// closes the loop rather than a routine and the block-IF lowering sees the
// statements only when they are expanded.
bool CompileDuplicateStatement(const std::string& text);
// Compiles the collected body of R once per value of its loop variable,
// recursing into its inner loop.
void ExpandDuplicate(TDuplicateRec* r);
// Replaces the loop variables of the chain that starts at First (outermost
// first, through the inner links) by their current values; returns true when
// every loop stands at its lower bound (the first copy).
bool SubstituteLoopVariables(TDuplicateRec* first, std::string& text);
// The value of a bound: integer expression of numbers, named constants and
// variables with a fixed value. -1 with ErrorCode set after a failure.
int32_t EvaluateLoopBound(const std::string& text);
// Frees every loop record; DuplicateChain and CurrentDuplicate become nullptr.
void FreeDuplicateLoops();
// Start of a compile pass: no loop open, InnerLoopClosed cleared; installs
// the statement handler and the hooks of the equation records and of SUM.
void ResetDuplicateState();
// End of a compile pass: a loop still open is message 222 with the statement
// that starts at LastStatementStart selected. True when it reported.
bool ReportUnclosedDuplicate(int32_t lastStatementStart);
// Whether Name (any case) is the loop variable of an open loop or of a loop
// being expanded.
bool IsDuplicateIndex(const std::string& name);

}  // namespace kov
