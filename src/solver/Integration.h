// Integration: a problem whose equations use the integral function is solved
// by stepping. Each integration variable moves from its lower to its upper
// limit; at every step the blocks that depend on it are solved and every
// occurrence of the integral function adds a trapezoid to its running sum.
// An automatic step is controlled by step doubling (a step is taken whole,
// then again as two halves; the difference is the error estimate), with
// optional Richardson extrapolation. An inner integration variable whose
// blocks lie inside an outer one's is swept completely at every outer step.
// While a variable steps, rows of the Integral table ($INTEGRALTABLE) are
// written at regular values of it.
//
// The evaluator's side of the integral function (code 251) and of
// INTEGRALVALUE (code 249, sub-code 3) is here too: it stores the limits,
// the step and the integrand in the records and returns the running value.
#pragma once

#include <cstdint>

#include "core/Globals.h"

namespace kov {

struct TProblemRec;
struct TIntegralObj;
struct TIntegrationRec;
struct TTableForm;

// Rebuilds the integration records of P from the occurrences of its
// equations: one record per integration variable, in order of first use.
// Returns the number of occurrences; Count receives the number of records.
// A sixteenth variable is error 316 (records then 0, result 15).
int32_t AssignIntegrationSlots(TProblemRec* p, int32_t& count);
// The first record (1..IntegrationCount) of CurrentProblem whose variable is
// V; 0 when none.
int32_t FindIntegrationSlot(int32_t v);

// The running value of an occurrence (the value the integral function
// returns): the sum so far plus the trapezoid up to the variable's present
// value; the table-based form reads the parametric table of the run.
Extended IntegralValue(TIntegralObj& o);
// Accepts the step just solved for occurrence O of record R: adds its
// trapezoid and runs the step-doubling control.
void AddStep(TIntegralObj& o, TIntegrationRec& r);

// The solve of CurrentProblem when it has integration variables: sets the
// records up, steps each variable over its range solving the blocks that
// depend on it, then solves the blocks after them.
void SolveIntegrationBlocks();

// The Integral table form when it exists and belongs to record Slot of the
// main program (CurrentProblem must be the main program); else nullptr.
TTableForm* IntegralTableOf(int32_t slot);
// Sizes every column of the Integral table to Rows rows (the grid gets a
// header row more): new cells, or with Clear every cell, blank and
// calculated. False when memory ran out (message shown, ErrorCode set).
bool SizeIntegralTable(int32_t rows, bool clear);

// Installs the evaluator's handlers of code 251 and of INTEGRALVALUE; the
// solve driver's integration entry. Safe to call again.
void InstallIntegration();

}  // namespace kov
