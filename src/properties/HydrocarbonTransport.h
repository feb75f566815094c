// Viscosity and thermal conductivity of the light hydrocarbons on the
// equation-of-state layer: the dilute-gas, first-density and excess terms of
// the extended corresponding-states forms of Younglove and Ely (1987), on one
// block of 38 constants per fluid (the data file's ARRAY HCTRANSPORT):
//
//   1..4   triple-point T (K), p (MPa), liquid and vapour density (mol/L);
//          kept for reference, read by no routine
//   5, 6   collision diameter sigma (nm) and energy parameter eps/k (K)
//   7      dilute-gas factor F (the Chapman-Enskog 0.026693 sqrt(M))
//   8      unused
//   9..12  b1..b4 of the first density correction b1 + b2 (b3 - ln(T/b4))^2
//   13..19 j1, j4, j2, j3, j5, j6, j7 (in this order) of the excess viscosity
//   20..27 L1..L8 of the excess conductivity
//   28, 29 f1, f2 of the dilute-gas conductivity
//   30..36 G1..G7: cp0/R = sum G_i T^(i-4) ...
//   37, 38 G8, G9: ... + G8 u^2 e^u/(e^u - 1)^2, u = G9/T
//
// Both are slot routines: they solve the call's state on the fluid, refuse a
// two-phase state (error 214) and return the property in the user's units,
// or -999 with the error pending (also for the compiler's probe).
#pragma once

#include <vector>

#include "core/Globals.h"

namespace kov {

class THelmholtzFluid;

constexpr int HydrocarbonBlockSize = 38;

// Pa s in the user's units.
Extended HydrocarbonViscosity(THelmholtzFluid& Fluid, const std::vector<Extended>& Block, Extended* Args);
// W/(m K) in the user's units.
Extended HydrocarbonConductivity(THelmholtzFluid& Fluid, const std::vector<Extended>& Block,
                                 Extended* Args);

// The parts, in internal units (T in K, Rho in mol/L); exposed for tests.
Extended HCCollisionIntegral(Extended Y);
Extended HCDiluteViscosity(const std::vector<Extended>& Block, Extended T);           // uPa s
Extended HCExcessViscosity(const std::vector<Extended>& Block, Extended RhoCritMolar, Extended T,
                           Extended Rho);                                             // uPa s
Extended HCViscosityCore(const std::vector<Extended>& Block, Extended RhoCritMolar, Extended T,
                         Extended Rho);                                               // Pa s
Extended HCConductivityCore(const std::vector<Extended>& Block, Extended GasConstant, Extended Mw,
                            Extended T, Extended Rho);                                // W/(m K)

}  // namespace kov
