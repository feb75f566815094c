// Moist air against an independent psychrometric calculation of the ASHRAE
// Handbook kind (Fundamentals, chapter 1): the saturation pressure of
// Hyland and Wexler (1983) over water and over ice, W = 0.621945 pv/(P - pv)
// and h = 1.006 t + W (2501 + 1.86 t) kJ/kg of dry air, for states from
// -10 C to 91.5 C, relative humidities from 0.0185 to 1 and two pressures
// (the rows were computed in python from those formulas). The program
// takes its saturation pressure and vapour enthalpy from the water
// substance instead, and its dry-air enthalpy from a fitted curve: the two
// agree to about 1E-3 of the vapour pressure (more of W as pv nears P) and
// to a few hundredths of a kelvin of a temperature found from h.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Globals.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/MoistAir.h"

using namespace kov;

namespace {

class PsychrometricTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings.UnitSystem = TUnitSystem{};  // SI, C, kPa, kJ, mass
    Settings.PropertyUnitConversion = 1;
    kov::Run.ErrorCode = 0;
  }
  void TearDown() override {
    Settings.UnitSystem = TUnitSystem{};
    kov::Run.ErrorCode = 0;
  }
  // A slot of a fresh object with three arguments; the error in Err.
  static Extended Call(int32_t Slot, int32_t K1, Extended V1, int32_t K2, Extended V2, int32_t K3, Extended V3,
                       int32_t& Err) {
    TMoistAir air;
    air.ArgCount = 3;
    air.ArgKind[1] = K1;
    air.ArgKind[2] = K2;
    air.ArgKind[3] = K3;
    Extended a[3] = {V1, V2, V3};
    kov::Run.ErrorCode = 0;
    const Extended r = CallFluidSlot(air, Slot, a);
    Err = kov::Run.ErrorCode;
    kov::Run.ErrorCode = 0;
    return r;
  }
};

struct TPsychroRow {
  double P, t, R, W, h;  // kPa, C, fraction, kg/kg dry air, kJ/kg dry air
};

const TPsychroRow Rows[] = {
    {101.325, -10, 0.0185, 2.951472715e-05, -9.986732641},
    {101.325, -10, 0.1, 0.000159572426, -9.66387741},
    {101.325, -10, 0.5, 0.0007986818013, -8.077352296},
    {101.325, -10, 1.0, 0.001599417523, -6.08960594},
    {101.325, 0.5, 0.0185, 7.197674723e-05, 0.6830807832},
    {101.325, 0.5, 0.1, 0.0003892619563, 1.476906166},
    {101.325, 0.5, 0.5, 0.001951194624, 5.384752366},
    {101.325, 0.5, 1.0, 0.003914670534, 10.29723165},
    {101.325, 10, 0.0185, 0.0001394765435, 10.4114251},
    {101.325, 10, 0.1, 0.0007546728411, 11.96147369},
    {101.325, 10, 0.5, 0.003791768048, 19.61373877},
    {101.325, 10, 1.0, 0.007630053703, 29.28468331},
    {101.325, 25, 0.0185, 0.0003600894297, 26.06732782},
    {101.325, 25, 0.1, 0.00195140663, 30.12120839},
    {101.325, 25, 0.5, 0.009881043691, 50.3219588},
    {101.325, 25, 1.0, 0.02008112275, 76.3066602},
    {101.325, 40, 0.0185, 0.0008395622089, 42.40220851},
    {101.325, 40, 0.1, 0.004565323383, 51.99753384},
    {101.325, 40, 0.5, 0.02351711684, 100.8059827},
    {101.325, 40, 1.0, 0.04888259268, 166.1322292},
    {101.325, 60, 0.0185, 0.002272994857, 66.29842636},
    {101.325, 60, 0.1, 0.01248751061, 92.98487021},
    {101.325, 60, 0.5, 0.06788997596, 237.7293512},
    {101.325, 60, 1.0, 0.1524174649, 458.5658689},
    {101.325, 80, 0.0185, 0.005430847755, 94.87066038},
    {101.325, 80, 0.1, 0.03053038173, 161.3794055},
    {101.325, 80, 0.5, 0.189949245, 583.8075093},
    {101.325, 80, 1.0, 0.5469404816, 1529.762888},
    {101.325, 87, 0.0185, 0.007185363438, 106.6553295},
    {101.325, 87, 0.1, 0.04092259385, 196.4915014},
    {101.325, 87, 0.5, 0.2777015361, 826.9912043},
    {101.325, 87, 1.0, 1.003447269, 2759.521456},
    {101.325, 91.5, 0.0185, 0.008550223287, 114.8882709},
    {101.325, 91.5, 0.1, 0.04919696632, 223.4634445},
    {101.325, 91.5, 0.5, 0.359841159, 1053.253105},
    {101.325, 91.5, 1.0, 1.707730865, 4653.72261},
    {80.0, -10, 0.0185, 3.738271949e-05, -9.967201137},
    {80.0, -10, 0.1, 0.0002021222744, -9.558251666},
    {80.0, -10, 0.5, 0.001011926813, -7.54799288},
    {80.0, -10, 1.0, 0.002027151874, -5.027798188},
    {80.0, 0.5, 0.0185, 9.116586128e-05, 0.7310906033},
    {80.0, 0.5, 0.1, 0.0004931068644, 1.736718857},
    {80.0, 0.5, 0.5, 0.002473378359, 6.691219517},
    {80.0, 0.5, 1.0, 0.004966507745, 12.92885472},
    {80.0, 10, 0.0185, 0.0001766663205, 10.50512846},
    {80.0, 10, 0.1, 0.0009561495859, 12.4691145},
    {80.0, 10, 0.5, 0.00481032864, 22.18010404},
    {80.0, 10, 1.0, 0.009695646623, 34.48915123},
    {80.0, 25, 0.0185, 0.0004561461666, 26.31203236},
    {80.0, 25, 0.1, 0.002473647327, 31.45161656},
    {80.0, 25, 0.5, 0.01256818523, 57.16745188},
    {80.0, 25, 1.0, 0.02565479938, 90.50560142},
    {80.0, 40, 0.0185, 0.001063740778, 42.979558},
    {80.0, 40, 0.1, 0.005793603595, 55.1608467},
    {80.0, 40, 0.5, 0.03008917667, 117.7316656},
    {80.0, 40, 1.0, 0.0632377422, 203.1024813},
    {80.0, 60, 0.0185, 0.002881697382, 67.88872258},
    {80.0, 60, 0.1, 0.01590131785, 101.903783},
    {80.0, 60, 0.5, 0.08856386731, 291.7419597},
    {80.0, 60, 1.0, 0.2065384434, 599.9623373},
    {80.0, 80, 0.0185, 0.006894556114, 98.74919479},
    {80.0, 80, 0.1, 0.03918133091, 184.3026906},
    {80.0, 80, 0.5, 0.2619045807, 774.4747579},
    {80.0, 80, 1.0, 0.9048442103, 2478.136189},
    {80.0, 87, 0.0185, 0.009128825107, 111.8304181},
    {80.0, 87, 0.1, 0.0527563275, 228.002604},
    {80.0, 87, 0.5, 0.3992450947, 1150.639823},
    {80.0, 87, 1.0, 2.229982901, 6025.565067},
    {80.0, 91.5, 0.0185, 0.01086922335, 121.0827607},
    {80.0, 91.5, 0.1, 0.06365319675, 262.0787826},
    {80.0, 91.5, 0.5, 0.5388689863, 1531.470447},
    {80.0, 91.5, 1.0, 8.068438931, 21644.38239},
};

// The temperature of air given by R and W (a dew-point search on the
// saturation pressure, which once overshot beyond the critical point from
// 300 K for air above about 60 C), and by h and R (an enthalpy search that
// once stepped past the boiling point at P, message 132); the humidity ratio
// and the enthalpy of (t, R).
TEST_F(PsychrometricTableTest, StatesAgreeWithTheHandbookFormulas) {
  for (const TPsychroRow& r : Rows) {
    const std::string why = "P=" + std::to_string(r.P) + " t=" + std::to_string(r.t) + " R=" + std::to_string(r.R);
    int32_t err = 0;
    const Extended tRW = Call(slotTemperature, qcPressure, r.P, qcRelHum, r.R, qcHumRat, r.W, err);
    EXPECT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(tRW), r.t, 0.01) << why << " T(P, R, W)";
    const Extended tHR = Call(slotTemperature, qcPressure, r.P, qcEnthalpy, r.h, qcRelHum, r.R, err);
    EXPECT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(tHR), r.t, 0.06) << why << " T(P, h, R)";
    // W carries the saturation pressures' difference times P/(P - pv).
    const Extended W = Call(slotHumRat, qcTemperature, r.t, qcPressure, r.P, qcRelHum, r.R, err);
    EXPECT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(W / r.W), 1.0, 1.5e-3 * (1 + r.W / 0.621945)) << why << " W";
    // The handbook's linear enthalpies of dry air and vapour hold to about
    // 0.2 % where the vapour does not dominate.
    if (r.W < 0.2) {
      const Extended h = Call(slotEnthalpy, qcTemperature, r.t, qcPressure, r.P, qcRelHum, r.R, err);
      EXPECT_EQ(err, 0) << why;
      EXPECT_NEAR(static_cast<double>(h), r.h, 0.002 * std::fabs(r.h) + 0.1) << why << " h";
    }
  }
}

}  // namespace
