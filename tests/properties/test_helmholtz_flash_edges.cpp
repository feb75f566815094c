// Edges of the equation-of-state flash that no fluid's data reach today but
// a data file may: an ancillary density of 0 at the critical temperature.
// And the work a flash may do: the scan for loops above Tc once per fluid
// type, a bounded search.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "UnitFixtures.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/Fluid.h"
#include "properties/HelmholtzData.h"
#include "properties/HelmholtzFluid.h"
#include "properties/TolueneR227eaFluids.h"

namespace kov {
namespace {

// Methane's equation with saturated densities that vanish at and above the
// critical temperature, as an ancillary written as a plain sum of powers of
// (1 - T/Tc) does.
class TZeroAncillaryFluid : public THelmholtzFluid {
 public:
  TZeroAncillaryFluid() : THelmholtzFluid(51, "Methane.txt") { SetReferenceState(); }
  Extended rho_satLiq(Extended T) override { return T >= Tc ? 0 : THelmholtzFluid::rho_satLiq(T); }
  Extended rho_satVap(Extended T) override { return T >= Tc ? 0 : THelmholtzFluid::rho_satVap(T); }
};

class HelmholtzFlashEdgesTest : public KelvinKpaKjTest {};

// (T, v) at exactly Tc: no dome, the single phase at (Tc, 1/v). Its pressure
// is rho R T (1 + delta dphir/ddelta) of the data's own terms.
TEST_F(HelmholtzFlashEdgesTest, VolumeAtTheCriticalTemperatureWhereTheAncillaryGivesZero) {
  TZeroAncillaryFluid f;
  ASSERT_TRUE(f.DataOK) << f.LoadError;
  // A liquid-like density (below methane's 100 MPa limit), the critical
  // density and a gas.
  for (Extended v : {0.003L, 1 / 162.66L, 0.02L}) {
    feclearexcept(FE_ALL_EXCEPT);
    kov::Run.ErrorCode = 0;
    Program.LastFluidState[10] = -1;
    f.ArgCount = 2;
    f.ArgKind[1] = 1;
    f.ArgKind[2] = 6;
    Extended a[3] = {f.Tc, v, 0};
    const Extended P = CallFluidSlot(f, slotPressure, a);
    EXPECT_LE(kov::Run.ErrorCode, 0) << static_cast<double>(v);
    EXPECT_FALSE(fetestexcept(FE_DIVBYZERO | FE_INVALID)) << static_cast<double>(v);
    Extended r[6];
    const Extended delta = f.vc / v;
    EvalPhiR(*f.Data, HelmholtzFlag(hoD), r, 1, delta);
    const Extended expected = (1 / v) * f.GasConstant / f.Mw * f.Tc * (1 + delta * r[hoD]);
    EXPECT_NEAR(static_cast<double>(P), static_cast<double>(expected), 1e-9 * static_cast<double>(expected));
    EXPECT_EQ(Program.LastFluidState[7], 100);
  }
}

// Methane's equation with its pressure derivative counted: the work of a
// flash in evaluations of the equation. Its terms count as its own, so that
// every pressure is taken through the counted slot.
class TCountingMethane : public THelmholtzFluid {
 public:
  TCountingMethane() : THelmholtzFluid(51, "Methane.txt") {
    OwnTerms = true;
    SetReferenceState();
  }
  Extended PhiR_delta(Extended Tau, Extended Delta) override {
    ++Calls;
    return THelmholtzFluid::PhiR_delta(Tau, Delta);
  }
  long Calls = 0;
};

// Xenon's switched terms, every evaluation counted.
class TCountingXenon : public TSwitchedPolynomialFluid {
 public:
  TCountingXenon() : TSwitchedPolynomialFluid(75, "Xenon.txt") { SetReferenceState(); }
  Extended PhiR(Extended Tau, Extended Delta) override {
    ++Calls;
    return TSwitchedPolynomialFluid::PhiR(Tau, Delta);
  }
  Extended PhiR_delta(Extended Tau, Extended Delta) override {
    ++Calls;
    return TSwitchedPolynomialFluid::PhiR_delta(Tau, Delta);
  }
  Extended PhiR_tau(Extended Tau, Extended Delta) override {
    ++Calls;
    return TSwitchedPolynomialFluid::PhiR_tau(Tau, Delta);
  }
  long Calls = 0;
};

Extended CallState(TFluid& f, int Slot, int32_t Kind1, Extended V1, int32_t Kind2, Extended V2) {
  kov::Run.ErrorCode = 0;
  Program.LastFluidState[10] = -1;
  f.ArgCount = 2;
  f.ArgKind[1] = Kind1;
  f.ArgKind[2] = Kind2;
  Extended a[3] = {V1, V2, 0};
  return CallFluidSlot(f, Slot, a);
}

// The scan of the isotherms above Tc for loops of p(rho) (some two thousand
// pressures) is a property of the equation: the first object of a type pays
// for it, the next objects of the type (one per property call of a text)
// do not. A text of 2,000 calls above Tc once spent 2.5 s on the scans.
TEST_F(HelmholtzFlashEdgesTest, TheScanForLoopsAboveTcRunsOncePerFluidType) {
  ForgetHelmholtzData();  // a fresh load of the data, not yet scanned
  TCountingMethane first;
  ASSERT_TRUE(first.DataOK) << first.LoadError;
  first.Calls = 0;
  CallState(first, slotEnthalpy, 1, 500, 2, 1000);
  ASSERT_LE(kov::Run.ErrorCode, 0);
  EXPECT_GT(first.Calls, 1000);  // the scan
  TCountingMethane second;
  second.Calls = 0;
  const Extended h = CallState(second, slotEnthalpy, 1, 500.01L, 2, 1000);
  ASSERT_LE(kov::Run.ErrorCode, 0);
  EXPECT_LT(second.Calls, 100);  // the density solve only
  EXPECT_TRUE(std::isfinite(static_cast<double>(h)));
}

// A flash ends after a bounded amount of work, with the state that gives its
// inputs back or with an error (217, or 137 for a state below the range): xenon's (h, s) of a cold liquid searched
// for 98 s (millions of evaluations) before it failed, and its (P, h) and
// (P, s) near the critical point for 40 s.
TEST_F(HelmholtzFlashEdgesTest, AFlashEndsAfterBoundedWork) {
  Settings.UnitSystem.TempScale = 0;  // C
  struct TCase {
    int Slot;
    int32_t Kind1;
    Extended V1;
    int32_t Kind2;
    Extended V2;
  };
  const TCase cases[] = {
      {slotTemperature, 3, -30.16793083624572L, 5, -0.39354134866400214L},
      {slotTemperature, 3, 40, 5, 0.1L},
      {slotTemperature, 3, -200, 5, 2},
      {slotTemperature, 2, 5800, 3, 90},
      {slotTemperature, 2, 5800, 5, 0.1L},
      {slotTemperature, 2, 300000, 5, -1},
  };
  for (const TCase& c : cases) {
    TCountingXenon f;
    ASSERT_TRUE(f.DataOK) << f.LoadError;
    f.Calls = 0;
    const Extended T = CallState(f, c.Slot, c.Kind1, c.V1, c.Kind2, c.V2);
    SCOPED_TRACE(static_cast<double>(c.V1));
    SCOPED_TRACE(static_cast<double>(c.V2));
    EXPECT_LT(f.Calls, 1000000);
    if (kov::Run.ErrorCode > 0) {
      // Not found, or (the liquid of 300 MPa and -1 kJ/kg-K) below the range.
      EXPECT_TRUE(kov::Run.ErrorCode == 217 || kov::Run.ErrorCode == 137) << kov::Run.ErrorCode;
      continue;
    }
    // The state found (at T and v, which fix a wet state too) gives both
    // inputs back.
    const Extended v = Program.LastFluidState[6];
    const Extended back[2] = {CallState(f, c.Kind1 == 2 ? slotPressure : slotEnthalpy, 1, T, 6, v),
                              CallState(f, c.Kind2 == 3 ? slotEnthalpy : slotEntropy, 1, T, 6, v)};
    EXPECT_NEAR(static_cast<double>(back[0]), static_cast<double>(c.V1), 1e-4 * (std::fabs(static_cast<double>(c.V1)) + 1));
    EXPECT_NEAR(static_cast<double>(back[1]), static_cast<double>(c.V2), 1e-4 * (std::fabs(static_cast<double>(c.V2)) + 1));
  }
}

}  // namespace
}  // namespace kov
