// Air as an ideal gas and the state operations every ideal gas shares:
// reference values, the switch points of air's correlations, the argument
// checks with their messages, the inversions (every valid pair round-trips),
// the derived and constant properties, and the property-diagram lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/FluidTable.h"
#include "core/Messages.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "properties/IdealGas.h"

namespace {

using kov::Extended;
using kov::qcEnthalpy;
using kov::qcEntropy;
using kov::qcIntEnergy;
using kov::qcPressure;
using kov::qcQuality;
using kov::qcTemperature;
using kov::qcVolume;

// SI with kelvin, kPa and kJ; Basis 0 mass, 1 molar; System 1 English (F, psia).
void UseUnits(int basis, int system = 0, int tempScale = 1, int pressure = 0) {
  kov::Settings.UnitSystem = kov::TUnitSystem{};
  kov::Settings.UnitSystem.System = static_cast<uint8_t>(system);
  kov::Settings.UnitSystem.TempScale = static_cast<uint8_t>(tempScale);
  kov::Settings.UnitSystem.PressureUnit = static_cast<uint8_t>(pressure);
  kov::Settings.UnitSystem.EnergyUnit = 1;
  kov::Settings.UnitSystem.Basis = static_cast<uint8_t>(basis);
  kov::Settings.PropertyUnitConversion = 1;
}

class AirIdealGas : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::Run.ErrorCode = 0;
    kov::Run.PendingHelpContext = 0;
    kov::Warnings.Reset();
    kov::Settings.Preferences.DisplayWarningsPref = 1;
    UseUnits(0);
  }
  void TearDown() override {
    UseUnits(0);
    kov::Run.ErrorCode = 0;
  }
  static std::unique_ptr<kov::TAirIdealGas> Make(const char* name = "Air") {
    return kov::MakeIdealGasFluid(kov::FindFluidIndex(name));
  }
  // Slot with up to three (kind, value) arguments, in the test's units.
  static Extended Call(kov::TFluid& f, kov::TFluidSlot slot, std::vector<std::pair<int32_t, Extended>> args) {
    f.ArgCount = static_cast<int32_t>(args.size());
    Extended a[3] = {0, 0, 0};
    for (size_t k = 0; k < args.size(); ++k) {
      f.ArgKind[k + 1] = args[k].first;
      a[k] = args[k].second;
    }
    kov::Settings.PropertyUnitConversion = 1;
    return kov::CallFluidSlot(f, slot, a);
  }
};

// Lemmon et al. (2000) cp0/R of air, written out independently of the program.
double LemmonCp0OverR(double T) {
  const double N[] = {0, 3.490888032, 2.395525583E-6, 7.172111248E-9, -3.115413101E-13, 0.223806688,
                      0.791309509, 0.212236768, 0.197938904, 3364.011, 2242.45, 11580.4};
  auto planck = [](double g) { return g * g * std::exp(g) / std::pow(std::exp(g) - 1, 2); };
  const double g8 = N[11] / T;
  return N[1] + N[2] * T + N[3] * T * T + N[4] * T * T * T + N[5] * std::pow(T, -1.5) + N[6] * planck(N[9] / T) +
         N[7] * planck(N[10] / T) +
         (2.0 / 3) * N[8] * g8 * g8 * std::exp(-g8) / std::pow((2.0 / 3) * std::exp(-g8) + 1, 2);
}
// Air's enthalpy above 2000 K, kJ/kg.
double H2(double T) {
  return 3.4807E-5 * T * T - 0.13861 * T + 300.72 * std::sqrt(T) - 6447.8 * std::log(T) - 236360 / std::sqrt(T) +
         853030 / T - 1.8101E7 / (2 * T * T);
}

TEST_F(AirIdealGas, ReferenceStateOnBothBases) {
  auto air = Make();
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotEnthalpy, {{qcTemperature, 300}})), 300.43, 1e-9);
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotEntropy, {{qcTemperature, 300}, {qcPressure, 101.325}})),
              165.157677 / 28.9669, 1e-9);
  EXPECT_NEAR(static_cast<double>(air->RGas), 8.31434 / 28.9669, 1e-15);
  // P = R T / v exactly with the specific gas constant.
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotPressure, {{qcTemperature, 400}, {qcVolume, 0.5}})),
              8.31434 / 28.9669 * 400 / 0.5, 1e-12);
  UseUnits(1);
  auto molar = Make();
  EXPECT_NEAR(static_cast<double>(Call(*molar, kov::slotEnthalpy, {{qcTemperature, 300}})), 8702.525767, 1e-7);
  EXPECT_NEAR(static_cast<double>(Call(*molar, kov::slotEntropy, {{qcTemperature, 300}, {qcPressure, 101.325}})),
              165.157677, 1e-9);
}

TEST_F(AirIdealGas, CorrelationsJoinAtTheirSwitchTemperatures) {
  auto air = Make();
  EXPECT_NEAR(static_cast<double>(air->IdealEnthalpy(2000 - 1e-9L) - air->IdealEnthalpy(2000 + 1e-9L)), 0, 1e-6);
  EXPECT_NEAR(static_cast<double>(air->IdealEntropy(300 - 1e-9L) - air->IdealEntropy(300 + 1e-9L)), 0, 1e-9);
  // Above 2000 K the enthalpy is the second correlation itself (plus the
  // offset that makes h(300 K) = 300.43).
  const double offset = static_cast<double>(air->HOffset);
  EXPECT_NEAR(static_cast<double>(air->IdealEnthalpy(2500)) - offset, H2(2500), 1e-9);
  // cp: the closed form below 2002 K, the difference of H2 above.
  const double R = 8.31434 / 28.9669;
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotSpecHeat, {{qcTemperature, 2001.9L}})),
              R * LemmonCp0OverR(2001.9), 1e-12);
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotSpecHeat, {{qcTemperature, 2100}})),
              (H2(2100.1) - H2(2099.9)) / 0.2, 1e-6);
  // Below 10 K: 0.001 |T| plus the offset.
  EXPECT_NEAR(static_cast<double>(air->IdealEnthalpy(5) - air->HOffset), 0.005, 1e-12);
  EXPECT_NEAR(static_cast<double>(air->IdealEntropy(5) - air->SOffset), 0.005, 1e-12);
}

TEST_F(AirIdealGas, TemperaturesOutsideTheRangeWarnButAnswer) {
  auto air = Make();
  air->IdealEnthalpy(100);
  air->IdealEnthalpy(3500);
  air->IdealEntropy(100);
  EXPECT_TRUE(kov::Warnings.WarningLines.empty());
  const std::string text = "Air" + kov::RawMessageText(146) + "100<T<3500";
  const Extended h = Call(*air, kov::slotEnthalpy, {{qcTemperature, 99.9L}});
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_GT(h, 99);
  ASSERT_FALSE(kov::Warnings.WarningLines.empty());
  EXPECT_EQ(kov::Warnings.WarningLines[0], text + " K");
  kov::Warnings.Reset();
  air->IdealEntropy(3500.1L);
  ASSERT_FALSE(kov::Warnings.WarningLines.empty());
  EXPECT_EQ(kov::Warnings.WarningLines[0], text);
}

// Each argument kind that a state operation does not take, with its message.
TEST_F(AirIdealGas, WrongArgumentsRaiseTheirMessages) {
  struct TCase {
    kov::TFluidSlot slot;
    std::vector<std::pair<int32_t, Extended>> args;
    int32_t code;
    const char* param;
    double fallback;  // the default result, unconverted
  } cases[] = {
      {kov::slotTemperature, {{qcPressure, 100}}, 104, "pressure", 300},
      {kov::slotTemperature, {{qcEntropy, 7}}, 104, "entropy", 300},
      {kov::slotTemperature, {{qcTemperature, 300}}, 101, nullptr, 300},
      {kov::slotTemperature, {{qcEnthalpy, 300}, {qcPressure, 100}}, 102, nullptr, 300},
      {kov::slotTemperature, {{qcPressure, 100}, {qcQuality, 0.5}}, 103, nullptr, 300},
      {kov::slotTemperature, {{qcPressure, 100}, {qcPressure, 200}}, 107, nullptr, 300},
      {kov::slotEnthalpy, {{qcPressure, 100}}, 109, nullptr, 300.43},
      {kov::slotEnthalpy, {{qcEntropy, 7}}, 111, nullptr, 300.43},
      {kov::slotEnthalpy, {{qcVolume, 1}}, 112, nullptr, 300.43},
      {kov::slotEnthalpy, {{qcTemperature, 300}, {qcPressure, 100}}, 102, nullptr, 300.43},
      {kov::slotEnthalpy, {{qcQuality, 1}}, 103, nullptr, 300.43},
      {kov::slotEnthalpy, {{qcTemperature, -1}}, 143, nullptr, 300.43},
      {kov::slotIntEnergy, {{qcVolume, 1}}, 113, "volume", 100},
      {kov::slotIntEnergy, {{qcIntEnergy, 1}}, 101, nullptr, 100},
      {kov::slotEntropy, {{qcTemperature, 300}}, 107, nullptr, 165.157677 / 28.9669},
      {kov::slotEntropy, {{qcTemperature, 300}, {qcPressure, 1}, {qcVolume, 1}}, 102, nullptr, 165.157677 / 28.9669},
      {kov::slotEntropy, {{qcTemperature, 300}, {qcPressure, -5}}, 6, nullptr, 165.157677 / 28.9669},
      {kov::slotPressure, {{qcTemperature, 300}}, 201, nullptr, 100},
      {kov::slotVolume, {{qcTemperature, 300}}, 201, nullptr, 1},
      {kov::slotVolume, {{qcTemperature, 300}, {qcQuality, 0}}, 103, nullptr, 1},
      {kov::slotQuality, {{qcTemperature, 300}, {qcPressure, 100}}, 103, nullptr, 1},
      // No temperature has this enthalpy: an error, not the search's last point.
      {kov::slotTemperature, {{qcEnthalpy, -1E7}}, 48, "The Temperature", 300},
      {kov::slotPressure, {{qcTemperature, 300}, {qcVolume, 0}}, 4, nullptr, 100},
  };
  for (const TCase& c : cases) {
    auto air = Make();
    kov::Run.ErrorCode = 0;
    const Extended v = Call(*air, c.slot, c.args);
    EXPECT_EQ(kov::Run.ErrorCode, c.code) << "slot " << c.slot;
    if (c.param) {
      EXPECT_EQ(kov::Run.MessageParams[1], c.param) << "slot " << c.slot;
    }
    EXPECT_NEAR(static_cast<double>(v), c.fallback, 1e-9) << "slot " << c.slot << " code " << c.code;
  }
  // Argument errors are raised while the compiler probes the call, too.
  auto air = Make();
  air->ProbeOnly = 1;
  kov::Run.ErrorCode = 0;
  Call(*air, kov::slotEnthalpy, {{qcQuality, 1}, {qcPressure, 100}});
  EXPECT_EQ(kov::Run.ErrorCode, 103);
  EXPECT_EQ(kov::RawMessageText(103), "Quality is not applicable for ideal gases.");
  kov::Run.ErrorCode = 0;
  Call(*air, kov::slotPressure, {{qcTemperature, 1}});
  EXPECT_EQ(kov::Run.PendingHelpContext, 129);
}

// Every valid pair of arguments round-trips: the state found from (h), (u),
// (s, P), (s, v), (P, v) ... gives back the temperature it came from. Air,
// a species per kmol, one per kg (C2H2) and one with the hyperbolic cp (C8H18),
// on both bases.
TEST_F(AirIdealGas, EveryValidArgumentPairRoundTrips) {
  for (int basis : {0, 1}) {
    UseUnits(basis);
    for (const char* name : {"Air", "CO2", "H2", "C2H2", "C8H18", "He"}) {
      auto g = Make(name);
      const Extended T = std::string(name) == "C2H2" ? 500 : 700, P = 250;
      const Extended h = Call(*g, kov::slotEnthalpy, {{qcTemperature, T}});
      const Extended u = Call(*g, kov::slotIntEnergy, {{qcTemperature, T}});
      const Extended s = Call(*g, kov::slotEntropy, {{qcTemperature, T}, {qcPressure, P}});
      const Extended v = Call(*g, kov::slotVolume, {{qcTemperature, T}, {qcPressure, P}});
      const std::string at = std::string(name) + (basis ? " molar" : " mass");
      ASSERT_EQ(kov::Run.ErrorCode, 0) << at;
      EXPECT_NEAR(static_cast<double>(u), static_cast<double>(h - g->RGas * T), 1e-9) << at;
      struct TBack {
        kov::TFluidSlot slot;
        std::vector<std::pair<int32_t, Extended>> args;
        Extended want;
        double tol;
        const char* what;
      } backs[] = {
          {kov::slotTemperature, {{qcEnthalpy, h}}, T, 1e-6, "T(h)"},
          {kov::slotTemperature, {{qcIntEnergy, u}}, T, 1e-6, "T(u)"},
          {kov::slotTemperature, {{qcEntropy, s}, {qcPressure, P}}, T, 1e-6, "T(s,P)"},
          {kov::slotTemperature, {{qcVolume, v}, {qcEntropy, s}}, T, 1e-6, "T(v,s)"},
          {kov::slotTemperature, {{qcPressure, P}, {qcVolume, v}}, T, 1e-9, "T(P,v)"},
          {kov::slotPressure, {{qcTemperature, T}, {qcEntropy, s}}, P, 1e-8, "P(T,s)"},
          {kov::slotPressure, {{qcEnthalpy, h}, {qcVolume, v}}, P, 1e-6, "P(h,v)"},
          {kov::slotPressure, {{qcEntropy, s}, {qcVolume, v}}, P, 1e-6, "P(s,v)"},
          {kov::slotEnthalpy, {{qcIntEnergy, u}}, h, 1e-6, "h(u)"},
          {kov::slotEnthalpy, {{qcPressure, P}, {qcEntropy, s}}, h, 1e-4, "h(P,s)"},
          {kov::slotEnthalpy, {{qcVolume, v}, {qcEntropy, s}}, h, 1e-4, "h(v,s)"},
          {kov::slotEnthalpy, {{qcPressure, P}, {qcVolume, v}}, h, 1e-6, "h(P,v)"},
          {kov::slotIntEnergy, {{qcEnthalpy, h}}, u, 1e-6, "u(h)"},
          {kov::slotIntEnergy, {{qcEntropy, s}, {qcPressure, P}}, u, 1e-4, "u(s,P)"},
          {kov::slotEntropy, {{qcEnthalpy, h}, {qcPressure, P}}, s, 1e-9, "s(h,P)"},
          {kov::slotEntropy, {{qcTemperature, T}, {qcVolume, v}}, s, 1e-9, "s(T,v)"},
          {kov::slotEntropy, {{qcPressure, P}, {qcVolume, v}}, s, 1e-9, "s(P,v)"},
          {kov::slotVolume, {{qcTemperature, T}, {qcEntropy, s}}, v, 1e-9, "v(T,s)"},
          {kov::slotVolume, {{qcPressure, P}, {qcEntropy, s}}, v, 1e-9, "v(P,s)"},
          {kov::slotVolume, {{qcIntEnergy, u}, {qcPressure, P}}, v, 1e-9, "v(u,P)"},
      };
      for (const TBack& b : backs) {
        const Extended got = Call(*g, b.slot, b.args);
        EXPECT_EQ(kov::Run.ErrorCode, 0) << at << " " << b.what;
        EXPECT_NEAR(static_cast<double>(got / b.want), 1, b.tol) << at << " " << b.what;
        kov::Run.ErrorCode = 0;
      }
    }
  }
}

TEST_F(AirIdealGas, InversionsWorkInTheUsersUnits) {
  // English units, F and psia: T from (s, P) comes back in F.
  UseUnits(0, 1, 0, 0);
  auto air = Make();
  const Extended s = Call(*air, kov::slotEntropy, {{qcTemperature, 500}, {qcPressure, 50}});
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotTemperature, {{qcEntropy, s}, {qcPressure, 50}})), 500, 1e-6);
  // Celsius and bar.
  UseUnits(0, 0, 0, 1);
  auto air2 = Make();
  const Extended h = Call(*air2, kov::slotEnthalpy, {{qcTemperature, 26.85L}});
  EXPECT_NEAR(static_cast<double>(h), 300.43, 1e-9);
  EXPECT_NEAR(static_cast<double>(Call(*air2, kov::slotTemperature, {{qcEnthalpy, 1000}})),
              static_cast<double>(Call(*air2, kov::slotTemperature, {{qcEnthalpy, 1000}})), 0);
  const Extended T = Call(*air2, kov::slotTemperature, {{qcEnthalpy, 1000}});
  EXPECT_NEAR(static_cast<double>(Call(*air2, kov::slotEnthalpy, {{qcTemperature, T}})), 1000, 1e-6);
}

TEST_F(AirIdealGas, DerivedProperties) {
  auto air = Make();
  // Speed of sound of air as an ideal gas at 300 K: sqrt(k R T) with
  // k = cp/(cp - R); published value 347.2 m/s.
  const Extended c = Call(*air, kov::slotSoundSpeed, {{qcTemperature, 300}});
  EXPECT_NEAR(static_cast<double>(c), 347.2, 0.5);
  // Prandtl number of air at 300 K: 0.707 in Incropera and DeWitt, Table A.4;
  // the correlations of the record give it within 3 %.
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotPrandtl, {{qcTemperature, 300}})), 0.707, 0.022);
  // cv = cp - R.
  const Extended cp = Call(*air, kov::slotSpecHeat, {{qcTemperature, 300}});
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotCv, {{qcTemperature, 300}})),
              static_cast<double>(cp) - 8.31434 / 28.9669, 1e-12);
  // The expansion coefficient is 1/T on the kelvin and on the Celsius scale.
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotVolExpCoef, {{qcTemperature, 300}})), 1.0 / 300, 1e-15);
  UseUnits(0, 0, 0);
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotVolExpCoef, {{qcTemperature, 26.85L}})), 1.0 / 300, 1e-15);
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotVolExpCoef, {{qcTemperature, 26.85L}, {qcPressure, 100}})),
              1.0 / 300, 1e-15);
  UseUnits(0);
  // Fugacity of an ideal gas is its pressure.
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotFugacity, {{qcTemperature, 300}, {qcPressure, 123}})), 123,
              0);
  // Viscosity at 300 K (form 5) and at 2500 K, outside the range 80..2000 K:
  // the value and a warning that names air and the range.
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotViscosity, {{qcTemperature, 300}})), 1.857E-5, 0.001E-5);
  const double w = std::sqrt(2500.0);
  const double mu2500 = -8.075522E-6 + 1.423553E-6 * w + 8.800868E-9 * w * w - 1.246198E-10 * w * w * w;
  EXPECT_NEAR(static_cast<double>(Call(*air, kov::slotViscosity, {{qcTemperature, 2500}})), mu2500, 1e-18);
  ASSERT_FALSE(kov::Warnings.WarningLines.empty());
  EXPECT_EQ(kov::Warnings.WarningLines[0],
            "Temperature is out of range for Viscosity of Air.  The allowable range is 80 < T [K] < 2000. "
            "The temperature provided to this function is 2500 K.");
  kov::Run.ErrorCode = 0;
  Call(*air, kov::slotViscosity, {{qcTemperature, 300}, {qcPressure, 100}});
  EXPECT_EQ(kov::Run.ErrorCode, 136);
  EXPECT_EQ(kov::Run.MessageParams[1], "ideal gas viscosity");
  kov::Run.ErrorCode = 0;
  Call(*air, kov::slotSurfaceTension, {{qcTemperature, 300}});
  EXPECT_EQ(kov::Run.ErrorCode, 216);
}

TEST_F(AirIdealGas, ConstantProperties) {
  auto air = Make();
  EXPECT_NEAR(static_cast<double>(air->MolarMass()), 28.9669, 0);
  EXPECT_EQ(air->T_crit(), -999);
  EXPECT_EQ(kov::Run.ErrorCode, 334);
  EXPECT_EQ(kov::Run.MessageParams[1], "Critical");
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(air->Dipole(), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(air->ek_LJ()), 78.6, 1e-12);
  EXPECT_NEAR(static_cast<double>(air->sigma_LJ()), 3.711E-10, 1e-22);
  EXPECT_EQ(air->Enthalpy_fusion(), -999);
  EXPECT_EQ(kov::Run.ErrorCode, 215);
  kov::Run.ErrorCode = 0;
  UseUnits(0, 1, 1);
  EXPECT_NEAR(static_cast<double>(air->ek_LJ()), 141.48, 1e-9);
  EXPECT_NEAR(static_cast<double>(air->sigma_LJ()), 3.711E-10 / 0.3048, 1e-22);
  EXPECT_EQ(air->IdealGasLayer(), 1);
  EXPECT_EQ(air->isIdealGas(), 1);
}

TEST_F(AirIdealGas, DiagramLines) {
  auto air = Make();
  int32_t count = 0, n = -1;
  Extended values[10] = {};
  std::vector<Extended> x, y;
  air->PlotLine(1, count, values, n, x, y);
  EXPECT_EQ(count, 4);
  EXPECT_NEAR(static_cast<double>(values[0]), 28.9669, 0);
  for (int mode : {11, 12, 21, 22, 31, 32, 41, 42, 61, 62}) {
    n = -1;
    air->PlotLine(mode, count, values, n, x, y);
    EXPECT_EQ(n, 0) << mode;
    EXPECT_TRUE(x.empty() && y.empty()) << mode;
  }
  // Default isobars in psia: 100, 200, 500, 1000 kPa / 6.894758.
  UseUnits(0, 1, 0, 0);
  air->PlotLine(10, count, values, n, x, y);
  ASSERT_EQ(count, 4);
  const double psia[] = {14.5038, 29.0075, 72.5189, 145.038};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(static_cast<double>(values[k]), psia[k], 5e-4);
  // An isobar on the T-s diagram (kelvin, kPa): 48 points from TMin to TMax,
  // each (s(T, P), T).
  UseUnits(0);
  values[0] = 500;
  count = 1;
  air->PlotLine(13, count, values, n, x, y);
  ASSERT_EQ(n, 48);
  ASSERT_EQ(x.size(), 48u);
  EXPECT_NEAR(static_cast<double>(y[0]), 273.15, 1e-9);
  EXPECT_NEAR(static_cast<double>(y[47]), 3000, 1e-9);
  EXPECT_NEAR(static_cast<double>(x[10]),
              static_cast<double>(Call(*air, kov::slotEntropy, {{qcTemperature, y[10]}, {qcPressure, 500}})), 1e-12);
  // Default isentropes of the P-v diagram: six values 0.1 apart or more, the
  // first rounded to 0.1.
  air->PlotLine(35, count, values, n, x, y);
  ASSERT_EQ(count, 6);
  EXPECT_NEAR(static_cast<double>(values[0] * 10 - std::round(values[0] * 10)), 0, 1e-9);
  EXPECT_GT(values[1], values[0]);
  // An isentrope in Celsius keeps exactly the points between TMin and TMax.
  UseUnits(0, 0, 0);
  values[0] = 6.0;  // below 273.15 K at the lowest pressures
  count = 1;
  air->PlotLine(36, count, values, n, x, y);
  ASSERT_GT(n, 0);
  ASSERT_LT(n, 48);
  for (int i = 0; i < n; ++i) {
    const Extended T = Call(*air, kov::slotTemperature, {{qcEntropy, 6.0}, {qcPressure, y[i]}}) + 273.15L;
    EXPECT_GE(T, 273.15L - 1e-9L);
    EXPECT_LE(T, 3000.0L + 1e-9L);
    EXPECT_NEAR(static_cast<double>(x[i]),
                static_cast<double>(Call(*air, kov::slotVolume, {{qcEntropy, 6.0}, {qcPressure, y[i]}})), 1e-12);
  }
}

}  // namespace
