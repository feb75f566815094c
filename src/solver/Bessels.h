// Bessel functions for equations. Orders 0 and 1 (BESSEL_J0 ... BESSEL_Y1)
// use the polynomial approximations of Abramowitz and Stegun 9.4.1-9.4.6 and
// 9.8.1-9.8.8 (absolute or relative accuracy 1E-8 to 2E-7, as published).
// Real orders (BESSELJ, BESSELY, BESSELI, BESSELK) use the continued fraction
// CF1 with downward recurrence for the first kind, and for the second kind
// Temme's series below x = 2 or Steed's evaluation of CF2 above, joined by the
// Wronskian (relative accuracy about 1E-16). All values are 10-byte reals.
#pragma once

#include <cstdint>

#include "core/BuiltinFunctions.h"  // the sub-codes (TBesselSubCode)
#include "core/Globals.h"

namespace kov {

// Help contexts of BESSEL_I0, I1, J0, J1, K0, K1, Y0, Y1 are 92..99 in that order.
constexpr int HelpBesselI0 = 92;

// c0 + c1 t + ... + c_Count t^Count (Horner); Coefficients holds Count + 1 values.
Extended EvaluatePolynomial(int Count, const Extended* Coefficients, Extended t);

// Orders 0 and 1. J and I are defined for every real x (J0, I0 even; J1, I1
// odd). Y and K need x > 0: otherwise ErrorCode 226 with %%1 the function's
// name ("Bessel_Y0" ...) and its help context, and the result -1. K0 and K1
// are 0 above x = 10000; I0 and I1 overflow (evaluator guard) past the extended
// range.
Extended BesselJ0(Extended x);
Extended BesselJ1(Extended x);
Extended BesselY0(Extended x);
Extended BesselY1(Extended x);
Extended BesselI0(Extended x);
Extended BesselI1(Extended x);
Extended BesselK0(Extended x);
Extended BesselK1(Extended x);

// J, Y and their derivatives of order Order >= 0 at x > 0; otherwise (or when
// an iteration limit is reached) ErrorCode 741. The outputs are -999 unless
// the evaluation succeeds. Both members are carried to the full order, so Y
// (or K) may overflow where J (or I) is still representable: equations go
// through BesselOfRealOrder, which computes only what it returns.
void BesselJY(Extended& J, Extended& Y, Extended& JP, Extended& YP, Extended Order, Extended x);
// I, K and their derivatives, with the same domain and failures.
void BesselIK(Extended& I, Extended& K, Extended& IP, Extended& KP, Extended Order, Extended x);

// Sum of c_k T_k(y) for k = 0..Count-1 minus c_0 / 2, with y mapping [a, b]
// onto [-1, 1]. t outside [a, b]: ErrorCode 741 and 0.
Extended ChebyshevEvaluate(const Extended* Coefficients, int Count, Extended t, Extended a, Extended b);
// Temme's auxiliary quantities for |Mu| <= 1/2:
//   Gamma1 = (1/Gamma(1 - Mu) - 1/Gamma(1 + Mu)) / (2 Mu),
//   Gamma2 = (1/Gamma(1 - Mu) + 1/Gamma(1 + Mu)) / 2,
// and the two reciprocals. They come from the same published power series of
// 1/Gamma as GAMMA_, split into its even and odd parts, so the difference
// quotient loses nothing near Mu = 0. False for |Mu| > 1/2 (nothing set).
bool GammaChebyshev(Extended& Gamma1, Extended& Gamma2, Extended& RecipGammaPlus,
                    Extended& RecipGammaMinus, Extended Mu);
// ErrorCode 741 with %%1 "Bessel" and %%2 "Order, x" in the message format.
void ReportBesselRange(Extended Order, Extended x);

// ---- Entries of the evaluator ------------------------------------------------------
// Code 200: the sub-code (1..8) selects I0, I1, J0, J1, K0, K1, Y0, Y1; any
// other sub-code is ErrorCode 9 with the result -999.
Extended BesselOfIntegerOrder(int32_t SubCode, Extended x);
// Code 249, sub-codes 11 J, 12 Y, 13 I, 14 K, of any real order:
// - order 0 uses the order-0 routine (its domain and message);
// - a negative order is reflected: J-v = cos(v pi) Jv - sin(v pi) Yv,
//   Y-v = sin(v pi) Jv + cos(v pi) Yv, I-v = Iv + (2/pi) sin(v pi) Kv, K-v = Kv;
// - J and I at x = 0 are 0 for orders above 0 and for negative integer orders;
//   at x < 0 they exist for integer orders only: Jn(-x) = (-1)^n Jn(x),
//   In(-x) = (-1)^n In(x);
// - everything else outside x > 0 is ErrorCode 741 with the result -999.
Extended BesselOfRealOrder(int32_t SubCode, Extended Order, Extended x);

}  // namespace kov
