// Partial derivatives of an equation's residual from its postfix code. One
// forward run of the code records every operation with the derivatives of
// its result with respect to its operands; one backward pass over that record
// then gives the derivative of the residual with respect to every variable of
// the equation at once (reverse accumulation), instead of one re-evaluation
// per variable as difference quotients need.
//
// Only code made of operands, arithmetic and the smooth built-in functions of
// one argument is swept; anything else (routine, property, table, outside or
// Module calls, IF, relations, complex mode...) reports "not swept" and the
// caller keeps its difference quotients.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Globals.h"

namespace kov {

struct TEquationRec;
struct TProblemRec;

// The result of one sweep: the residual as the sweep computed it and the
// partial derivative of it for each variable the code names (in the order of
// their first appearance; each variable once).
struct TDerivativeRow {
  Extended Residual = 0;
  std::vector<int32_t> Variables;
  std::vector<Extended> Partials;
};

// The record of a sweep. Each operation whose value depends on some variable
// keeps the derivatives of its value with respect to its operands and where
// their adjoints are (-1 = a constant operand, which needs none): an earlier
// operation's index, or a variable operand's slot, which follows the slots of
// the operations. Operations on constants alone and the operands themselves
// make no record. Kept between sweeps (in Solving) so that a Jacobian
// allocates nothing after its first row.
struct TSweepNode {
  Extended DA, DB;
  int32_t A, B;
};
// An entry of the sweep's stack: a value and where its adjoint is (-1 for a
// value that depends on no variable).
struct TSweepOperand {
  Extended Value;
  int32_t At;
};
struct TSweepTape {
  std::vector<TSweepNode> Nodes;
  std::vector<TSweepOperand> Stack;
  std::vector<Extended> Adjoint;  // by operation, then by variable operand
  std::vector<int32_t> Leaves;    // the variable of each variable operand, in order
  std::vector<int32_t> Seen;      // by variable: listed in Row.Variables already
  std::vector<Extended> Sums;     // by variable: the partials of a row being listed (0 elsewhere)
  std::vector<int32_t> Touched;
};

// Sweeps Equation of Problem at the variables' present values. False (Row
// undefined) when the code holds a word the sweep does not know, a value
// leaves the domain of an operation, or a number is not finite; no error is
// ever set, no flag is left raised and no variable is changed.
bool SweepDerivatives(TProblemRec* Problem, TEquationRec* Equation, TDerivativeRow& Row);

// The same sweep for a Jacobian row: each partial is added into
// Partial[variable], which must hold 0 for every variable of the equation on
// entry, and each variable given a value is appended to Touched (a variable
// whose sum passed through 0 may be listed twice). The caller sets the listed
// entries back to 0. On false nothing is left in Partial.
bool SweepDerivativesInto(TProblemRec* Problem, TEquationRec* Equation, Extended* Partial,
                          std::vector<int32_t>& Touched);

// Base^Exponent for Base > 0, as the evaluator's power operator computes it: a
// whole exponent up to 64 in size by multiplications (exact for squares,
// within a few units of the last place otherwise, and several times faster),
// any other through exp(Exponent * ln Base).
Extended PowerOfWhole(Extended Base, Extended Exponent);
// x^2 and x^3, the commonest powers in equations, without a call (the same
// products as the loop of PowerOfWhole).
inline Extended PowerOfPositive(Extended Base, Extended Exponent) {
  if (Exponent == 2) return Base * Base;
  if (Exponent == 3) return Base * (Base * Base);
  return PowerOfWhole(Base, Exponent);
}

}  // namespace kov
