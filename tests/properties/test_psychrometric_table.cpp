// Moist air against an independent psychrometric calculation of the ASHRAE
// Handbook kind (Fundamentals, chapter 1): the saturation pressure of
// Hyland and Wexler (1983) over water and over ice, W = 0.621945 pv/(P - pv),
// h = 1.006 t + W (2501 + 1.86 t) kJ/kg of dry air, v = 0.287042 (t +
// 273.15)(1 + 1.607858 W)/P and the wet bulb t* of W = ((2501 - 2.326 t*)
// Ws(t*) - 1.006 (t - t*))/(2501 + 1.86 t - 4.186 t*), for states from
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
  double v, B;           // m^3/kg dry air, C (thermodynamic wet bulb)
};

const TPsychroRow Rows[] = {
    {101.325, -10, 0.0185, 2.951472715e-05, -9.986732641, 0.7455088759, -13.27122646},
    {101.325, -10, 0.1, 0.000159572426, -9.66387741, 0.7456647651, -12.99094603},
    {101.325, -10, 0.5, 0.0007986818013, -8.077352296, 0.7464308115, -11.63792337},
    {101.325, -10, 1.0, 0.001599417523, -6.08960594, 0.7473905858, -10},
    {101.325, 0.5, 0.0185, 7.197674723e-05, 0.6830807832, 0.7753084989, -5.800875138},
    {101.325, 0.5, 0.1, 0.0003892619563, 1.476906166, 0.7757039765, -5.231343083},
    {101.325, 0.5, 0.5, 0.001951194624, 5.384752366, 0.7776508345, -2.567203923},
    {101.325, 0.5, 1.0, 0.003914670534, 10.29723165, 0.7800981928, 0.5},
    {101.325, 10, 0.0185, 0.0001394765435, 10.4114251, 0.8023110695, 0.5713363441},
    {101.325, 10, 0.1, 0.0007546728411, 11.96147369, 0.8031044962, 1.463260134},
    {101.325, 10, 0.5, 0.003791768048, 19.61373877, 0.8070214775, 5.53626376},
    {101.325, 10, 1.0, 0.007630053703, 29.28468331, 0.8119717646, 10},
    {101.325, 25, 0.0185, 0.0003600894297, 26.06732782, 0.8451134635, 8.68998846},
    {101.325, 25, 0.1, 0.00195140663, 30.12120839, 0.8472745299, 10.4677953},
    {101.325, 25, 0.5, 0.009881043691, 50.3219588, 0.8580432639, 17.88934225},
    {101.325, 25, 1.0, 0.02008112275, 76.3066602, 0.8718953402, 25},
    {101.325, 40, 0.0185, 0.0008395622089, 42.40220851, 0.8883152307, 15.36788106},
    {101.325, 40, 0.1, 0.004565323383, 51.99753384, 0.8936295048, 18.56613017},
    {101.325, 40, 0.5, 0.02351711684, 100.8059827, 0.9206615719, 30.30525992},
    {101.325, 40, 1.0, 0.04888259268, 166.1322292, 0.9568418546, 40},
    {101.325, 60, 0.0185, 0.002272994857, 66.29842636, 0.9472245705, 22.86795784},
    {101.325, 60, 0.1, 0.01248751061, 92.98487021, 0.9627246572, 28.99064473},
    {101.325, 60, 0.5, 0.06788997596, 237.7293512, 1.046795506, 47.25741896},
    {101.325, 60, 1.0, 0.1524174649, 458.5658689, 1.175062321, 60},
    {101.325, 80, 0.0185, 0.005430847755, 94.87066038, 1.009168898, 29.56441798},
    {101.325, 80, 0.1, 0.03053038173, 161.3794055, 1.049542863, 39.78325724},
    {101.325, 80, 0.5, 0.189949245, 583.8075093, 1.305976767, 64.5600426},
    {101.325, 80, 1.0, 0.5469404816, 1529.762888, 1.880216569, 80},
    {101.325, 87, 0.0185, 0.007185363438, 106.6553295, 1.032050421, 31.8380201},
    {101.325, 87, 0.1, 0.04092259385, 196.4915014, 1.087394272, 43.7113876},
    {101.325, 87, 0.5, 0.2777015361, 826.9912043, 1.475815557, 70.65779774},
    {101.325, 87, 1.0, 1.003447269, 2759.521456, 2.666356775, 87},
    {101.325, 91.5, 0.0185, 0.008550223287, 114.8882709, 1.047212622, 33.29688085},
    {101.325, 91.5, 0.1, 0.04919696632, 223.4634445, 1.114724237, 46.27796955},
    {101.325, 91.5, 0.5, 0.359841159, 1053.253105, 1.630684176, 74.58282127},
    {101.325, 91.5, 1.0, 1.707730865, 4653.72261, 3.869441916, 91.5},
    {80.0, -10, 0.0185, 3.738271949e-05, -9.967201137, 0.9442455303, -13.9058032},
    {80.0, -10, 0.1, 0.0002021222744, -9.558251666, 0.9444956249, -13.5670554},
    {80.0, -10, 0.5, 0.001011926813, -7.54799288, 0.9457250066, -11.9423611},
    {80.0, -10, 1.0, 0.002027151874, -5.027798188, 0.9472662416, -10},
    {80.0, 0.5, 0.0185, 9.116586128e-05, 0.7310906033, 0.9820069645, -6.802867683},
    {80.0, 0.5, 0.1, 0.0004931068644, 1.736718857, 0.9826415073, -6.124746985},
    {80.0, 0.5, 0.5, 0.002473378359, 6.691219517, 0.9857677546, -3.000379265},
    {80.0, 0.5, 1.0, 0.004966507745, 12.92885472, 0.9897036489, 0.5},
    {80.0, 10, 0.0185, 0.0001766663205, 10.50512846, 1.016237864, -1.442778824},
    {80.0, 10, 0.1, 0.0009561495859, 12.4691145, 1.017511151, 0.2620797753},
    {80.0, 10, 0.5, 0.00481032864, 22.18010404, 1.023806961, 4.990008681},
    {80.0, 10, 1.0, 0.009695646623, 34.48915123, 1.031787139, 10},
    {80.0, 25, 0.0185, 0.0004561461666, 26.31203236, 1.070554242, 6.853500371},
    {80.0, 25, 0.1, 0.002473647327, 31.45161656, 1.07402442, 8.939021346},
    {80.0, 25, 0.5, 0.01256818523, 57.16745188, 1.091387406, 17.33153534},
    {80.0, 25, 1.0, 0.02565479938, 90.50560142, 1.113896876, 25},
    {80.0, 40, 0.0185, 0.001063740778, 42.979558, 1.125511754, 13.17778289},
    {80.0, 40, 0.1, 0.005793603595, 55.1608467, 1.134056598, 16.8961499},
    {80.0, 40, 0.5, 0.03008917667, 117.7316656, 1.177948329, 29.84112789},
    {80.0, 40, 1.0, 0.0632377422, 203.1024813, 1.23783364, 40},
    {80.0, 60, 0.0185, 0.002881697382, 67.88872258, 1.200889018, 20.39451251},
    {80.0, 60, 0.1, 0.01590131785, 101.903783, 1.225912129, 27.40147359},
    {80.0, 60, 0.5, 0.08856386731, 291.7419597, 1.3655662, 46.94680609},
    {80.0, 60, 1.0, 0.2065384434, 599.9623373, 1.592307898, 60},
    {80.0, 80, 0.0185, 0.006894556114, 98.74919479, 1.281157547, 27.0061054},
    {80.0, 80, 0.1, 0.03918133091, 184.3026906, 1.34693651, 38.46132029},
    {80.0, 80, 0.5, 0.2619045807, 774.4747579, 1.800698294, 64.36072052},
    {80.0, 80, 1.0, 0.9048442103, 2478.136189, 3.11058145, 80},
    {80.0, 87, 0.0185, 0.009128825107, 111.8304181, 1.311194327, 29.29226924},
    {80.0, 87, 0.1, 0.0527563275, 228.002604, 1.401839967, 42.49820942},
    {80.0, 87, 0.5, 0.3992450947, 1150.639823, 2.121745862, 70.48584717},
    {80.0, 87, 1.0, 2.229982901, 6025.565067, 5.925502475, 87},
    {80.0, 91.5, 0.0185, 0.01086922335, 121.0827607, 1.331238668, 30.7696104},
    {80.0, 91.5, 0.1, 0.06365319675, 262.0787826, 1.442279178, 45.13453837},
    {80.0, 91.5, 0.5, 0.5388689863, 1531.470447, 2.441980419, 74.42573737},
    {80.0, 91.5, 1.0, 8.068438931, 21644.38239, 18.28177485, 91.5},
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
    // The handbook's W lies on its own saturation line; the program finds
    // T on the water substance's, the line its HumRat and RelHum read
    // (0.024 K apart at 91.5 C).
    EXPECT_NEAR(static_cast<double>(tRW), r.t, 0.03) << why << " T(P, R, W)";
    const Extended tHR = Call(slotTemperature, qcPressure, r.P, qcEnthalpy, r.h, qcRelHum, r.R, err);
    EXPECT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(tHR), r.t, 0.06) << why << " T(P, h, R)";
    // W carries the saturation pressures' difference times P/(P - pv).
    const Extended W = Call(slotHumRat, qcTemperature, r.t, qcPressure, r.P, qcRelHum, r.R, err);
    EXPECT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(W / r.W), 1.0, 1.5e-3 * (1 + r.W / 0.621945)) << why << " W";
    // The temperature of a volume, and of a wet bulb, and the wet bulb of
    // an enthalpy (the searches once stepped past the boiling point at P for
    // warm humid air, message 132 or 209); the wet bulb of the dry bulb. The wet bulbs of the handbook and of the
    // program's adiabatic saturation differ by up to 0.045 K.
    const Extended tV = Call(slotTemperature, qcPressure, r.P, qcVolume, r.v, qcRelHum, r.R, err);
    EXPECT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(tV), r.t, 0.03) << why << " T(P, v, R)";
    const Extended B = Call(slotWetBulb, qcTemperature, r.t, qcPressure, r.P, qcRelHum, r.R, err);
    EXPECT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(B), r.B, 0.06) << why << " B";
    const Extended Bh = Call(slotWetBulb, qcEnthalpy, r.h, qcPressure, r.P, qcRelHum, r.R, err);
    EXPECT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(Bh), r.B, 0.06) << why << " B(h, P, R)";
    const Extended tB = Call(slotTemperature, qcPressure, r.P, qcWetBulb, r.B, qcRelHum, r.R, err);
    EXPECT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(tB), r.t, 0.06) << why << " T(P, B, R)";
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

// Round trips through the saturation line: the humidity ratio and the dew
// point of (t, P, R), asked back as Temperature(P, R, W) and HumRat(t, P, D),
// give the state itself, to the 1E-6 of the other inversions and better.
// The forward values are checked against the IAPWS 1992 saturation line over
// water and Hyland and Wexler's over ice (W and D from python), which the
// water substance's line differs from by up to about 1E-3 of the pressure;
// the inverse once searched that line instead of the water substance's and
// missed the state by as much (0.023 K at 82 C and 53.7 kPa).
TEST_F(PsychrometricTableTest, HumidityRatioAndDewPointInvertOnTheirOwnSaturationLine) {
  struct {
    double t, P, R, W, D;  // C, kPa, fraction, kg/kg dry air, C
  } rows[] = {
      {-20, 101.325, 0.7, 0.000444018932, -23.66264567},
      {5, 101.325, 0.9, 0.00485804714, 3.49867943},
      {25, 101.325, 0.5, 0.009883525663, 13.86498542},
      {25, 50, 0.3, 0.01205874932, 6.24000431},
      {45, 20, 0.8, 0.3874222073, 40.72716642},
      {60, 30, 0.98, 1.163341124, 59.56412089},
      {82.35739, 53.7070179872079807373, 0.125658847733663790055, 0.08639454629, 37.76814409},
      {90, 200, 0.4, 0.1015599408, 67.57618968},
      {35, 101.325, 0.001, 3.455569345e-05, -47.07094206},
      {70, 50, 0.6, 0.372275484, 58.63574502},
  };
  for (const auto& r : rows) {
    const std::string why = "P=" + std::to_string(r.P) + " t=" + std::to_string(r.t) + " R=" + std::to_string(r.R);
    int32_t err = 0;
    const Extended W = Call(slotHumRat, qcTemperature, r.t, qcPressure, r.P, qcRelHum, r.R, err);
    ASSERT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(W / r.W), 1.0, 1.5e-3 * (1 + r.W / 0.62198)) << why << " W";
    const Extended D = Call(slotDewPoint, qcTemperature, r.t, qcPressure, r.P, qcRelHum, r.R, err);
    ASSERT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(D), r.D, 0.05) << why << " D";
    // The dew point of (t, W) is that of (t, R).
    const Extended DW = Call(slotDewPoint, qcTemperature, r.t, qcPressure, r.P, qcHumRat, W, err);
    EXPECT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(DW), static_cast<double>(D), 1e-8) << why << " D(t, W)";
    const Extended t = Call(slotTemperature, qcPressure, r.P, qcRelHum, r.R, qcHumRat, W, err);
    EXPECT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(t), r.t, 1e-8) << why << " T(P, R, W)";
    const Extended WD = Call(slotHumRat, qcTemperature, r.t, qcPressure, r.P, qcDewPoint, D, err);
    EXPECT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(WD / W), 1.0, 1e-9) << why << " W(t, P, D)";
    const Extended R = Call(slotRelHum, qcTemperature, r.t, qcPressure, r.P, qcDewPoint, D, err);
    EXPECT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(R), r.R, 1e-9) << why << " R(t, P, D)";
  }
}
