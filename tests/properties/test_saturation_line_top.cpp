// The top of each equation-of-state fluid's saturation line, in the last
// kelvins below the critical temperature the fluid reports: the line is the
// equation's own up to Tc (its phase equilibrium, or past the equation's own
// critical point the flattest state of the isotherm), a state at Tc
// continues it, a pressure up to Pc always names a wet state (the state at
// Tc where no temperature up to Tc has that saturation pressure). The
// expected values come from tools/saturation-line-ends.py (the data files'
// terms in 40 digits).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/MessageNumbers.h"

namespace kov {
namespace {

class SaturationLineTopTest : public FluidCallTest {
 protected:
  Extended TSat(TFluid& F, Extended P, int32_t& Err) { return CallSlot(F, slotTSat, kP, P, 0, 0, Err); }
  Extended PSat(TFluid& F, Extended T, int32_t& Err) { return CallSlot(F, slotPSat, kT, T, 0, 0, Err); }
  Extended At(TFluid& F, int Slot, int32_t K1, Extended V1, int32_t K2, Extended V2, int32_t& Err) {
    return CallSlot(F, Slot, K1, V1, K2, V2, Err);
  }
};

double Rel(Extended a, Extended b) { return static_cast<double>(std::fabs(a / b - 1)); }

// A pressure up to Pc that lies above the line's pressure at Tc is the
// saturation pressure of no temperature up to Tc: it names the state at Tc
// (with the pressure given), not error 209.
TEST_F(SaturationLineTopTest, APressureUpToPcAboveTheLinesEndNamesTheStateAtTc) {
  struct Case {
    const char* Fluid;
    Extended P;   // kPa
    Extended T;   // K, expected saturation temperature
  } cases[] = {
      // the equation's line at Tc: 3485.42 kPa (own critical point 0.050 K above Tc, 3493.49 kPa)
      {"CarbonMonoxide", 3490, 132.8L},
      {"CarbonMonoxide", 3493.5L, 132.8L},
      // the flattest state at Tc: 2992.78 kPa (own critical point 1.72 K below Tc)
      {"n-Hexane", 3030, 507.85L},
      {"n-Hexane", 3057.9L, 507.85L},
      // a part in 1E5 under Pc, above the own critical pressure
      {"Ethane", 4872.2L * (1 - 1E-5L), 305.3221L},
      {"Methane", 4599.2L * (1 - 1E-5L), 190.564L},
      {"Neon", 2680 * (1 - 1E-4L), 44.49L},
      {"R123", 3668 * (1 - 1E-3L), 456.831L},
      {"R227ea", 2999 * (1 - 1E-2L), 375.95L},
      // water (1984): its line runs on past the 647.134 K it reports
      {"Steam", 22063, 647.134L},
      {"Steam", 22062, 647.134L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " P=" + std::to_string(static_cast<double>(c.P)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended T = TSat(*f, c.P, err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(T), static_cast<double>(c.T), 1e-6);
    // The wet state there: at Tc, with the pressure given.
    EXPECT_NEAR(static_cast<double>(At(*f, slotTemperature, kP, c.P, kX, 0.5L, err)), static_cast<double>(c.T), 1e-6);
    EXPECT_EQ(err, 0);
  }
  // Above Pc: 209 still.
  auto f = Make("CarbonMonoxide");
  int32_t err = 0;
  TSat(*f, 3493.5L * 1.0001L, err);
  EXPECT_EQ(err, msgAboveCriticalTwoPhase);
}

// A state at Tc continues the line below it: P_sat and the saturated
// volumes at Tc are the equation's (two phases where its own critical point
// lies above Tc, the flattest state of the isotherm where it lies below),
// not a step to the ancillary equations.
TEST_F(SaturationLineTopTest, TheLineAtTcContinuesTheLineBelowIt) {
  struct Case {
    const char* Fluid;
    Extended T, P, vL, vV;  // K, kPa, m^3/kg
  } cases[] = {
      {"n-Dodecane", 658.1L, 1817.56888180359L, 0.00438500394713922L, 0.00443740953606898L},
      {"n-Hexane", 507.85L, 2992.78352804064L, 0.00522479962327312L, 0.00522479962327312L},
      {"Toluene", 591.75L, 4126.47859148977L, 0.0034247960928151L, 0.0034247960928151L},
      {"R227ea", 375.95L, 2963.94217033361L, 0.0017372914347535L, 0.00175307630581855L},
      {"Hydrogen", 33.19L, 1331.76238920856L, 0.0321889178590393L, 0.0321889178590393L},
      {"CarbonMonoxide", 132.8L, 3485.42084953058L, 0.00299909400237842L, 0.00362935617843841L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Fluid);
    auto f = Make(c.Fluid);
    int32_t err = 0;
    EXPECT_LT(Rel(PSat(*f, c.T, err), c.P), 1e-9);
    EXPECT_EQ(err, 0);
    EXPECT_LT(Rel(At(*f, slotPressure, kT, c.T, kX, 0.5L, err), c.P), 1e-9);
    // The flattest state is found to a part in 1E10 of its density.
    EXPECT_LT(Rel(At(*f, slotVolume, kT, c.T, kX, 0, err), c.vL), 1e-6);
    EXPECT_LT(Rel(At(*f, slotVolume, kT, c.T, kX, 1, err), c.vV), 1e-6);
    EXPECT_EQ(err, 0);
    // and the pressure of the state at Tc gives Tc back
    EXPECT_NEAR(static_cast<double>(TSat(*f, c.P, err)), static_cast<double>(c.T), 1e-6);
    EXPECT_EQ(err, 0);
  }
}

// Past the equation's own critical point (n-hexane's, 1.72 K below Tc) the
// line goes on as the flattest state of each isotherm up to Tc, and (T, x)
// and (P, x) give each other back there.
TEST_F(SaturationLineTopTest, TheContinuationPastTheOwnCriticalPointInvertsBothWays) {
  auto f = Make("n-Hexane");
  struct Case {
    Extended T, P, v;
  } cases[] = {
      {507, 2960.06415973091L, 0.00522159983388666L},
      {507.5L, 2979.31748861785L, 0.00522346753797624L},
      {507.8499L, 2992.77968195116L, 0.00522479923979267L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.T)));
    int32_t err = 0;
    EXPECT_LT(Rel(PSat(*f, c.T, err), c.P), 1e-9);
    EXPECT_NEAR(static_cast<double>(TSat(*f, c.P, err)), static_cast<double>(c.T), 1e-5);
    EXPECT_EQ(err, 0);
    EXPECT_LT(Rel(At(*f, slotVolume, kP, c.P, kX, 0.5L, err), c.v), 1e-6);
    EXPECT_EQ(err, 0);
  }
}

}  // namespace
}  // namespace kov
