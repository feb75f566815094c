// Edges of the equation-of-state flash that no fluid's data reach today but
// a data file may: an ancillary density of 0 at the critical temperature.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/Fluid.h"
#include "properties/HelmholtzData.h"
#include "properties/HelmholtzFluid.h"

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

class HelmholtzFlashEdgesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedUnits = Settings.UnitSystem;
    Settings.UnitSystem.System = 0;
    Settings.UnitSystem.TempScale = 1;  // K, kPa, kJ, mass
    Settings.UnitSystem.PressureUnit = 0;
    Settings.UnitSystem.EnergyUnit = 1;
    Settings.UnitSystem.Basis = 0;
    Settings.PropertyUnitConversion = 1;
    kov::Run.ErrorCode = 0;
  }
  void TearDown() override {
    Settings.UnitSystem = savedUnits;
    kov::Run.ErrorCode = 0;
  }
  TUnitSystem savedUnits;
};

// (T, v) at exactly Tc: no dome, the single phase at (Tc, 1/v). Its pressure
// is rho R T (1 + delta dphir/ddelta) of the data's own terms.
TEST_F(HelmholtzFlashEdgesTest, VolumeAtTheCriticalTemperatureWhereTheAncillaryGivesZero) {
  TZeroAncillaryFluid f;
  ASSERT_TRUE(f.DataOK) << f.LoadError;
  for (Extended v : {0.002L, 1 / 162.66L, 0.02L}) {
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

}  // namespace
}  // namespace kov
