// Routines of the fluid types of air, nitrogen, argon and oxygen that their
// data files cannot say: the edges of their ancillary equations.
#include <gtest/gtest.h>

#include <cmath>

#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/AirNitrogenArgonOxygenFluids.h"

namespace kov {
namespace {

class CryogenHydrocarbonTest : public ::testing::Test {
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

// P_satAnc(T, x) weighs the bubble and dew pressures by x; at and above the
// maxcondentherm both are its pressure, 3785.02 kPa.
TEST_F(CryogenHydrocarbonTest, AirSaturationPressureBetweenBubbleAndDew) {
  TAirHAFluid air(74);
  ASSERT_TRUE(air.DataOK) << air.LoadError;
  for (Extended T : {70.0L, 100.0L, 130.0L}) {
    EXPECT_EQ(air.P_satAnc(T, 0), air.P_bubble(T)) << static_cast<double>(T);
    EXPECT_EQ(air.P_satAnc(T, 1), air.P_dew(T)) << static_cast<double>(T);
    EXPECT_GT(air.P_bubble(T), air.P_dew(T)) << static_cast<double>(T);
  }
  for (Extended T : {132.6312L, 140.0L}) {
    EXPECT_EQ(air.P_bubble(T), 3785.02L);
    EXPECT_EQ(air.P_dew(T), 3785.02L);
  }
  // Above the maxcondentherm both saturated densities are the reducing one.
  EXPECT_EQ(air.rho_satLiq(140), 10.4477L * 28.9586L);
  EXPECT_EQ(air.rho_satVap(140), 10.4477L * 28.9586L);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

}  // namespace
}  // namespace kov
