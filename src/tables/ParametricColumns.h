// The variables of the current parametric table's columns, as the compiler
// and the evaluator need them during Solve Table (loop limits and subscripts
// given by a column, main-program variables shared with routines).
#pragma once

#include <cstdint>
#include <vector>

namespace kov {

// The main-program variable of each column of the current parametric table,
// in column order; without a parametric table, what the installed services
// report (empty by default).
std::vector<int32_t> ParametricColumnVariables();

}  // namespace kov
