// The translator of the integral function and of INTEGRALVALUE.
//
// INTEGRAL(f, x, low, high [, step]) integrates f over the integration
// variable x from low to high (step 0 or no step: automatic step). The call
// becomes the code byte 251 with the arguments
//   1, f, number of x, occurrence number, low, high, step
// and the equation gets a TIntegralObj for the occurrence (numbered 88881,
// 88882, ... within the equation). x leaves the unknowns: the solver steps
// it. INTEGRAL(f, x) is the table-based form, summed over the runs of the
// parametric table: 1, f, number of x, occurrence number.
//
// INTEGRALVALUE(t, y) becomes the code byte 249 with the arguments 3, t and
// the number of y.
#pragma once

namespace kov {

struct TNameContext;
struct TFunctionRec;

// Whether Function is INTEGRAL or INTEGRALVALUE.
bool IsIntegralFunction(const TFunctionRec& function);
// Translates a call of either; true (the name is taken), ErrorCode set on an
// error.
bool TranslateIntegralCall(TNameContext& ctx, const TFunctionRec& function);

}  // namespace kov
