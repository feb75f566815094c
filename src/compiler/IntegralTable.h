// The Integral table: $INTEGRALTABLE asks that, while an integration
// variable steps, chosen variables be written at regular values of it into
// the Integral table (table kind 4). The directive keeps its text in
// Compilation.IntegralTableRequest:
//
//   $INTEGRALTABLE x: step, A, B, T[1..3], M[1..2,1..2]
//
// the integration variable, ":", the output step (a number, 0 for a row at
// every step, or a variable whose value is known), then the variables: names,
// array elements with constant subscripts, or array ranges. After a compile,
// SetUpIntegralTable turns the text into the table settings of that
// variable's integration record and a fresh Integral table; the stepping
// (solver/Integration.h) fills it.
#pragma once

#include <string>

namespace kov {

// Interprets Compilation.IntegralTableRequest (nothing when it is empty).
// Returns false when the compile must stop (ErrorCode set: 607 for a text
// without ":", 58 for a declined warning or an expression as a column, 266
// and 3 for bad array items). A step that is no legal increment (message
// 604) and a variable that is not integrated (605) are warnings: no table is
// made and the result is true.
bool SetUpIntegralTable();

}  // namespace kov
