// Routines of the fluid types of R23, R123, R125, R143a and R116 that the
// data files cannot say: the saturation pressure at and above Tc, and the
// edges of R123's viscosity.
#include <gtest/gtest.h>

#include <cmath>

#include "UnitFixtures.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/RefrigerantHydrogenEthanolFluids.h"
#include "properties/TolueneR227eaFluids.h"

namespace kov {
namespace {

// Above Tc: R23 takes theta = 1E-6 with the given T in Tc/T,
// ln(P/Pc) = (299.2793/310)(-7.59491161941E-6 + 3.4584E-9 - ...) =
// -7.32201E-6, P = 4827.2647 kPa; R143a and R116 take T/Tc = 0.999999:
// ln(P/Pc) = -7.3526E-6/0.999999 + 1.9162E-9, P = 3760.9723 kPa, and
// -7.15981111E-6 (no division), P = 3041.9782 kPa. No error either way.
TEST(RefrigerantFluidTypes, SaturationPressureAboveTheCriticalTemperature) {
  kov::Run.ErrorCode = 0;
  TR23Fluid r23(49);
  ASSERT_TRUE(r23.DataOK) << r23.LoadError;
  EXPECT_NEAR(static_cast<double>(r23.P_satAnc(310, 0)), 4827.2647, 1e-3);
  TSatClampedFluid r143a(82, "R143a.txt"), r116(85, "R116.txt");
  ASSERT_TRUE(r143a.DataOK) << r143a.LoadError;
  ASSERT_TRUE(r116.DataOK) << r116.LoadError;
  EXPECT_NEAR(static_cast<double>(r143a.P_satAnc(400, 0)), 3760.9723, 1e-3);
  EXPECT_NEAR(static_cast<double>(r143a.P_satAnc(345.847, 0)), 3760.9723, 1e-3);
  EXPECT_NEAR(static_cast<double>(r116.P_satAnc(300, 0)), 3041.9782, 1e-3);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // below Tc the ancillary itself
  EXPECT_LT(r143a.P_satAnc(300, 0), 1500);
}

class NoTransportDataTest : public KelvinKpaKjTest {};

// R227ea and deuterium carry the generic transport slots with no data in any
// range: the state is solved first (a two-phase state is refused as for every
// fluid), then the viscosity has no data on either side, and the
// conductivity none for the liquid (215) and none for these conditions on
// the vapour side (142), where the missing gas correlation is met first.
TEST_F(NoTransportDataTest, GenericSlotsWithoutDataNameTheSideOfTheState) {
  TR227eaFluid r227(93);
  TDeuteriumFluid d2(79);
  ASSERT_TRUE(r227.DataOK) << r227.LoadError;
  ASSERT_TRUE(d2.DataOK) << d2.LoadError;
  const struct {
    THelmholtzFluid* F;
    const char* Name;
    Extended T, Second;
    int32_t SecondKind;  // 2 P [kPa], 7 x
    int32_t Viscosity, Conductivity;  // expected errors
  } cases[] = {
      {&r227, "R227ea vapour", 300, 100, 2, msgDataNotAvailable, msgDataNotAvailableHere},
      {&r227, "R227ea liquid", 250, 1000, 2, msgDataNotAvailable, msgDataNotAvailable},
      {&r227, "R227ea two-phase", 300, 0.5L, 7, msgTwoPhaseProperty, msgTwoPhaseProperty},
      {&d2, "deuterium vapour", 100, 100, 2, msgDataNotAvailable, msgDataNotAvailableHere},
      {&d2, "deuterium liquid", 20, 500, 2, msgDataNotAvailable, msgDataNotAvailable},
      {&d2, "deuterium two-phase", 30, 0.5L, 7, msgTwoPhaseProperty, msgTwoPhaseProperty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.F->ArgCount = 2;
    c.F->ArgKind[1] = 1;
    c.F->ArgKind[2] = c.SecondKind;
    Extended a[3] = {c.T, c.Second, 0};
    kov::Run.ErrorCode = 0;
    c.F->Viscosity(a);
    EXPECT_EQ(kov::Run.ErrorCode, c.Viscosity);
    Extended b[3] = {c.T, c.Second, 0};
    kov::Run.ErrorCode = 0;
    c.F->Conductivity(b);
    EXPECT_EQ(kov::Run.ErrorCode, c.Conductivity);
  }
  kov::Run.ErrorCode = 0;
}

// R123's viscosity: the density terms vanish at rho = 0 (the constant is
// 322295.1/1828.263), so the dilute value is the temperature polynomial:
// 300 K: 0.05099859*300 - 2.273638 - 2.402786E-5*300^2 = 10.8634316 uPa s.
TEST(RefrigerantFluidTypes, R123ViscosityAtZeroDensity) {
  EXPECT_NEAR(static_cast<double>(TR123Fluid::ViscosityAt(300, 0)), 10.8634316e-6, 1e-12);
  EXPECT_NEAR(static_cast<double>(TR123Fluid::ConductivityAt(300, 0)), (0.05006573 * 300 - 4.656772) * 1e-3, 1e-12);
}

}  // namespace
}  // namespace kov
