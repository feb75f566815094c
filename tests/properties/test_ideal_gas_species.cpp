// The built-in ideal gases against independent data: the NASA 7-coefficient
// polynomials (tests/properties/data/idealgas_nasa7.txt, made by
// tools/make-idealgas-reference.py), published values, and the identities
// every ideal gas obeys (cp = T ds/dT; mass and molar basis differ by MW).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "UnitFixtures.h"
#include "core/FluidTable.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "properties/FluidFactory.h"
#include "properties/IdealGas.h"

namespace {

using kov::Extended;

struct TRef {
  double T, cp, h, s;
};

std::map<std::string, std::vector<TRef>> ReadReference() {
  std::map<std::string, std::vector<TRef>> table;
  std::ifstream in(std::string(KOV_TEST_DATA_DIR) + "/idealgas_nasa7.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string name;
    TRef r{};
    row >> name >> r.T >> r.cp >> r.h >> r.s;
    table[name].push_back(r);
  }
  return table;
}

// The unit system of a test: SI, K, kPa, kJ, mass (0) or molar (1) basis.
void UseUnits(int basis, int energy = 1) {
  kov::Settings.UnitSystem = kov::TUnitSystem{};
  kov::UseKelvinKpaKjUnits();
  kov::Settings.UnitSystem.EnergyUnit = static_cast<uint8_t>(energy);
  kov::Settings.UnitSystem.Basis = static_cast<uint8_t>(basis);
}

class IdealGasSpecies : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::Run.ErrorCode = 0;
    kov::Warnings.Reset();
    kov::Settings.Preferences.DisplayWarningsPref = 1;
    UseUnits(1);
  }
  void TearDown() override {
    UseUnits(0);
    kov::Run.ErrorCode = 0;
  }

  static std::unique_ptr<kov::TAirIdealGas> Make(const std::string& name) {
    auto gas = kov::MakeIdealGasFluid(kov::FindFluidIndex(name));
    EXPECT_TRUE(gas) << name;
    return gas;
  }
  static Extended Call(kov::TAirIdealGas& gas, kov::TFluidSlot slot, int32_t k1, Extended v1, int32_t k2 = 0,
                       Extended v2 = 0) {
    gas.ArgCount = k2 ? 2 : 1;
    gas.ArgKind[1] = k1;
    gas.ArgKind[2] = k2;
    Extended a[3] = {v1, v2, 0};
    kov::Settings.PropertyUnitConversion = 1;
    return kov::CallFluidSlot(gas, slot, a);
  }
  static Extended Cp(kov::TAirIdealGas& gas, Extended T) {
    return Call(gas, kov::slotSpecHeat, kov::qcTemperature, T);
  }
  static Extended S(kov::TAirIdealGas& gas, Extended T, Extended P) {
    return Call(gas, kov::slotEntropy, kov::qcTemperature, T, kov::qcPressure, P);
  }
};

// Each species' correlation against NASA over the temperatures where the
// correlation is stated (from 300 K to the top of its warning range, CH4 and
// NO2 to 2000 K). The tolerance of each species is its correlation's own
// largest deviation from NASA there, rounded up: a wrong coefficient, basis
// or integral moves the values much further. cp directly; h and s as changes
// from 298.15 K (relative to NASA's change), so that the enthalpy of
// formation and the standard entropy are checked on their own.
TEST_F(IdealGasSpecies, HeatCapacityEnthalpyAndEntropyFollowNasaPolynomials) {
  struct TCase {
    const char* name;
    double hi, cpTol, hTol, sTol;
  } cases[] = {
      {"Air", 3000, 0.005, 0.002, 0.002},     {"Ar", 1500, 1e-4, 1e-4, 1e-4},
      {"He", 6000, 1e-4, 1e-4, 1e-4},         {"C2H2", 750, 0.02, 0.013, 0.012},
      {"C2H4", 2000, 0.012, 0.009, 0.009},    {"C2H5OH", 1000, 0.017, 0.009, 0.008},
      {"C2H6", 1500, 0.02, 0.018, 0.018},     {"C3H8", 1500, 0.016, 0.014, 0.014},
      {"C4H10", 1500, 0.015, 0.013, 0.013},   {"C5H12", 1500, 0.03, 0.03, 0.03},
      {"C8H18", 1000, 0.008, 0.006, 0.006},   {"CH4", 2000, 0.07, 0.04, 0.03},
      {"CO", 3500, 0.008, 0.004, 0.004},      {"CO2", 3500, 0.006, 0.003, 0.003},
      {"H2", 3500, 0.01, 0.005, 0.005},       {"H2O", 3500, 0.03, 0.015, 0.01},
      {"N2", 3500, 0.006, 0.003, 0.002},      {"NO", 3500, 0.006, 0.003, 0.002},
      {"NO2", 2000, 0.035, 0.022, 0.019},     {"O2", 3500, 0.006, 0.002, 0.002},
      {"SO2", 1500, 0.02, 0.008, 0.007},
  };
  const auto ref = ReadReference();
  ASSERT_FALSE(ref.empty());
  for (const TCase& c : cases) {
    auto gas = Make(c.name);
    ASSERT_TRUE(gas);
    const auto& rows = ref.at(c.name);
    double h298 = 0, s298 = 0;
    for (const TRef& r : rows)
      if (r.T == 298.15) h298 = r.h, s298 = r.s;
    const Extended ourH298 = gas->IdealEnthalpy(298.15L), ourS298 = S(*gas, 298.15L, 100);
    int checked = 0;
    for (const TRef& r : rows) {
      // From the bottom of the warning range up to 300 K, where the
      // correlations are extrapolated, cp stays within 7 % (C5H12 at 200 K).
      if (r.T < 298 && r.T >= gas->TMin) {
        EXPECT_NEAR(static_cast<double>(Cp(*gas, r.T)) / r.cp, 1, 0.07) << c.name << " cp at " << r.T << " K";
      }
      if (r.T < 300 || r.T > c.hi) continue;
      ++checked;
      const double cp = static_cast<double>(Cp(*gas, r.T));
      const double dh = static_cast<double>(gas->IdealEnthalpy(r.T) - ourH298);
      const double ds = static_cast<double>(S(*gas, r.T, 100) - ourS298);
      EXPECT_NEAR(cp / r.cp, 1, c.cpTol) << c.name << " cp at " << r.T << " K";
      EXPECT_NEAR(dh / (r.h - h298), 1, c.hTol) << c.name << " h(T) - h(298.15) at " << r.T << " K";
      EXPECT_NEAR(ds / (r.s - s298), 1, c.sTol) << c.name << " s(T) - s(298.15) at " << r.T << " K";
    }
    EXPECT_GE(checked, 5) << c.name;
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.name;
    if (std::string(c.name) == "Air" || std::string(c.name) == "He" || std::string(c.name) == "Ar") continue;
    // Enthalpy of formation and standard entropy (at 100 kPa): the data of
    // the JANAF editions behind both sources differ by up to 1.5 kJ/mol and
    // 1 %.
    EXPECT_NEAR(static_cast<double>(ourH298), h298, 1500) << c.name << " enthalpy of formation";
    EXPECT_NEAR(static_cast<double>(ourS298) / s298, 1, 0.012) << c.name << " standard entropy";
  }
}

// n-hexane is not among the NASA polynomials: its cp against the ideal-gas
// values of the TRC tables as quoted by Energies 14 (2021) 2641, Appendix A.
TEST_F(IdealGasSpecies, HexaneHeatCapacityFollowsPublishedValues) {
  auto gas = Make("C6H14");
  const double published[][2] = {{300, 143.26}, {400, 181.54}, {500, 217.28}, {700, 274.05}, {900, 315.06}};
  for (const auto& p : published)
    EXPECT_NEAR(static_cast<double>(Cp(*gas, p[0])) / p[1], 1, 0.01) << p[0] << " K";
}

// For every species cp = T ds/dT (central difference of the entropy over
// 0.02 K) and, for the family's cp (a difference of the enthalpy over 4 K),
// cp = dh/dT: the two functions integrate one heat capacity. (The difference
// over 4 K is exact to about 1E-5 of cp.)
TEST_F(IdealGasSpecies, SpecificHeatIsTemperatureTimesEntropySlope) {
  for (const kov::TIdealGasSpecies& sp : kov::IdealGasSpeciesList()) {
    auto gas = Make(sp.Name);
    for (double T : {sp.HLo + 60, 0.5 * (sp.HLo + sp.HHi), sp.HHi - 60}) {
      const double cp = static_cast<double>(Cp(*gas, T));
      const double tds = T * static_cast<double>(S(*gas, T + 0.01, 100) - S(*gas, T - 0.01, 100)) / 0.02;
      EXPECT_NEAR(tds / cp, 1, 3e-5) << sp.Name << " at " << T << " K";
    }
  }
  auto air = Make("Air");
  for (double T : {150.0, 300.0, 1000.0, 1999.0, 2500.0}) {
    const double cp = static_cast<double>(Cp(*air, T));
    const double tds = T * static_cast<double>(S(*air, T + 0.01, 100) - S(*air, T - 0.01, 100)) / 0.02;
    // Air's cp below 2002 K is the closed form; its entropy above 300 K is a
    // second correlation: they agree to the accuracy of that fit.
    EXPECT_NEAR(tds / cp, 1, T < 300 ? 1e-6 : 3e-3) << "Air at " << T << " K";
  }
}

// Oracles of the program's data: values at reference points worked out from
// the correlations by hand.
TEST_F(IdealGasSpecies, ReferencePointsAndHeatCapacitiesAt300K) {
  auto ch4 = Make("CH4");
  EXPECT_NEAR(static_cast<double>(ch4->IdealEnthalpy(298.15L)), -74870, 1e-6);
  EXPECT_NEAR(static_cast<double>(S(*ch4, 298.15L, 100)), 186.256, 1e-9);
  // cp0 of CH4 at 300 K: -672.87 + 439.74*3^0.25 - 24.875*3^0.75 + 323.88/sqrt(3)
  const double theta = 3;
  const double cpCH4 = -672.87 + 439.74 * std::pow(theta, 0.25) - 24.875 * std::pow(theta, 0.75) +
                       323.88 * std::pow(theta, -0.5);
  EXPECT_NEAR(cpCH4, 36.1499, 1e-4);
  EXPECT_NEAR(static_cast<double>(Cp(*ch4, 300)), cpCH4, 2e-3);  // difference over 4 K
  auto c8 = Make("C8H18");
  EXPECT_NEAR(static_cast<double>(Cp(*c8, 300)), 188.700, 1e-3);
  auto c2h2 = Make("C2H2");
  EXPECT_NEAR(static_cast<double>(Cp(*c2h2, 300)), 44.095, 2e-3);
  auto he = Make("He"), ar = Make("Ar");
  // P0 of He and Ar is 101.3 kPa: h = s = 0 there.
  EXPECT_NEAR(static_cast<double>(he->IdealEnthalpy(298.15L)), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(S(*he, 298.15L, 101.3L)), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(S(*ar, 298.15L, 101.3L)), 0, 1e-9);
  UseUnits(0);
  auto ch4Mass = Make("CH4");
  EXPECT_NEAR(static_cast<double>(ch4Mass->IdealEnthalpy(298.15L)), -74870 / 16.043, 1e-9);
}

TEST_F(IdealGasSpecies, MassAndMolarBasisDifferByTheMolarMass) {
  for (const char* name : {"CH4", "C2H2", "C2H5OH", "C8H18", "C6H14", "Air"}) {
    UseUnits(1);
    auto molar = Make(name);
    const double h1 = static_cast<double>(Call(*molar, kov::slotEnthalpy, kov::qcTemperature, 600));
    const double s1 = static_cast<double>(S(*molar, 600, 300));
    const double c1 = static_cast<double>(Cp(*molar, 600));
    UseUnits(0);
    // An object keeps the basis it was made for.
    EXPECT_EQ(static_cast<double>(Call(*molar, kov::slotEnthalpy, kov::qcTemperature, 600)), h1) << name;
    auto mass = Make(name);
    const double mw = static_cast<double>(mass->MW);
    EXPECT_NEAR(static_cast<double>(Call(*mass, kov::slotEnthalpy, kov::qcTemperature, 600)) * mw / h1, 1, 1e-12)
        << name;
    EXPECT_NEAR(static_cast<double>(S(*mass, 600, 300)) * mw / s1, 1, 1e-12) << name;
    EXPECT_NEAR(static_cast<double>(Cp(*mass, 600)) * mw / c1, 1, 1e-12) << name;
  }
}

TEST_F(IdealGasSpecies, RangeWarningsNameTheSpeciesOnceAndNotWhileProbing) {
  auto ch4 = Make("CH4");
  const std::string warning = "CH4" + kov::RawMessageText(146) + "250 K < T < 3500 K.";
  ch4->IdealEnthalpy(250);
  EXPECT_TRUE(kov::Warnings.WarningLines.empty()) << "a bound itself is in range";
  ch4->ProbeOnly = 1;
  ch4->IdealEnthalpy(249.9L);
  ch4->ProbeOnly = 0;
  kov::Run.ErrorCode = 101;
  ch4->IdealEnthalpy(3600);
  kov::Run.ErrorCode = 0;
  EXPECT_TRUE(kov::Warnings.WarningLines.empty()) << "probing or an error pending adds nothing";
  ch4->IdealEnthalpy(249.9L);
  ch4->IdealEnthalpy(249.9L);
  ASSERT_EQ(kov::Warnings.WarningLines.size(), 2u);  // the warning and its blank line
  EXPECT_EQ(kov::Warnings.WarningLines[0], warning);
  // A temperature search warns only of the temperature it finds.
  kov::Warnings.Reset();
  for (double T : {250.5, 3499.0}) {
    const Extended h = ch4->IdealEnthalpy(T);
    EXPECT_NEAR(static_cast<double>(Call(*ch4, kov::slotTemperature, kov::qcEnthalpy, h)), T, 1e-6);
  }
  EXPECT_TRUE(kov::Warnings.WarningLines.empty());
  Call(*ch4, kov::slotTemperature, kov::qcEnthalpy, ch4->IdealEnthalpy(240));
  ASSERT_EQ(kov::Warnings.WarningLines.size(), 2u);
  EXPECT_EQ(kov::Warnings.WarningLines[0], warning);
  kov::Warnings.Reset();
  auto c6 = Make("C6H14");
  c6->IdealEntropy(150);
  ASSERT_FALSE(kov::Warnings.WarningLines.empty());
  EXPECT_EQ(kov::Warnings.WarningLines[0], "C6H14" + kov::RawMessageText(146) + "200<T<1000 K");
}

TEST_F(IdealGasSpecies, SpecificHeatTakesOnlyATemperature) {
  for (const char* name : {"C8H18", "CH4"}) {
    auto gas = Make(name);
    kov::Run.ErrorCode = 0;
    const Extended v = Call(*gas, kov::slotSpecHeat, kov::qcTemperature, 300, kov::qcPressure, 100);
    EXPECT_EQ(kov::Run.ErrorCode, 136) << name;
    EXPECT_EQ(kov::Run.MessageParams[1], "ideal gas SpecHeat");
    EXPECT_EQ(kov::Run.PendingHelpContext, 139);
    if (std::string(name) == "C8H18") {
      EXPECT_EQ(v, -999);
    }
  }
}

TEST_F(IdealGasSpecies, RecordsAreSharedAndHoldTheirCriticalData) {
  auto a = Make("CO2"), b = Make("CO2");
  ASSERT_NE(a->Coeffs, nullptr);
  EXPECT_EQ(a->Coeffs, b->Coeffs);
  EXPECT_EQ(kov::Program.IdealGasCoeffs[208], a->Coeffs);
  EXPECT_EQ(a->Coeffs->Name, "CO2");
  EXPECT_NEAR(static_cast<double>(a->T_crit()), 304.128, 1e-9);
  EXPECT_NEAR(static_cast<double>(a->P_crit()), 7377.3, 1e-9);
  // v_crit per kmol on the molar basis.
  EXPECT_NEAR(static_cast<double>(a->v_crit()), 0.00213858 * 44.01, 1e-12);
  EXPECT_NEAR(static_cast<double>(a->AcentricFactor()), 0.225, 1e-12);
  EXPECT_NEAR(static_cast<double>(a->T_triple()), 216.59, 1e-9);
  // NO2 has no dipole moment in its data; He no enthalpy of fusion.
  auto no2 = Make("NO2");
  EXPECT_EQ(no2->Dipole(), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 215);
  EXPECT_EQ(kov::Run.MessageParams[1], "Dipole");
  kov::Run.ErrorCode = 0;
  auto he = Make("He");
  EXPECT_EQ(he->Enthalpy_fusion(), -999);
  EXPECT_EQ(kov::Run.ErrorCode, 215);
}

// Dilute-gas viscosity and conductivity at 300 K (400 K for C6H14 and
// C2H5OH) against the CRC Handbook of Chemistry and Physics ("Viscosity of
// Gases", "Thermal Conductivity of Gases"). Kinetic theory from
// Lennard-Jones parameters gives the viscosity within a few per cent; the
// Eucken-type conductivity of polyatomic gases within about 10 % (SO2 and C2H2
// worst).
TEST_F(IdealGasSpecies, TransportPropertiesFollowPublishedValues) {
  struct TCase {
    const char* name;
    double T, mu, k, kTol;  // uPa s, mW/m-K
  } cases[] = {
      {"Air", 300, 18.6, 26.2, 0.025}, {"CH4", 300, 11.2, 34.1, 0.025},   {"C2H6", 300, 9.5, 21.3, 0.03},
      {"O2", 300, 20.8, 26.3, 0.025},  {"NO", 300, 19.2, 25.9, 0.03},    {"N2", 300, 17.9, 26.0, 0.03},
      {"CO2", 300, 15.0, 16.8, 0.05},  {"H2", 300, 9.0, 186.9, 0.06},    {"He", 300, 20.0, 156.7, 0.03},
      {"CO", 300, 17.8, 25.0, 0.05},   {"Ar", 300, 22.9, 17.9, 0.03},    {"C3H8", 300, 8.3, 18.0, 0.05},
      {"C4H10", 300, 7.5, 16.4, 0.05}, {"SO2", 300, 12.9, 9.6, 0.14},    {"C2H4", 300, 10.4, 20.5, 0.05},
      {"C2H2", 300, 10.4, 21.4, 0.1},  {"C5H12", 300, 6.7, 14.4, 0.05},  {"C6H14", 400, 8.6, 23.4, 0.06},
      {"C2H5OH", 400, 11.6, 25.8, 0.05},
  };
  for (const TCase& c : cases) {
    auto gas = Make(c.name);
    const double mu = static_cast<double>(Call(*gas, kov::slotViscosity, kov::qcTemperature, c.T)) * 1e6;
    const double k = static_cast<double>(Call(*gas, kov::slotConductivity, kov::qcTemperature, c.T)) * 1e3;
    EXPECT_NEAR(mu / c.mu, 1, 0.035) << c.name << " viscosity";
    EXPECT_NEAR(k / c.k, 1, c.kTol) << c.name << " conductivity";
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.name;
  }
}

// The factory serves every ideal-gas name of the fluid table with the
// ideal-gas layer; the object carries the entry's help topic below fluid
// number 80.
TEST_F(IdealGasSpecies, TheFactoryMakesEveryIdealGasOfTheTable) {
  int found = 0;
  for (int32_t i = 1; i <= kov::BuiltinFluidCount; ++i) {
    if (kov::BuiltinFluidRows[i].Kind != kov::FluidKindIdealGas) continue;
    ++found;
    kov::TOwned<kov::TFluid> obj = kov::CreateFluidObject(i);
    ASSERT_TRUE(obj) << i;
    auto* gas = dynamic_cast<kov::TAirIdealGas*>(obj.get());
    ASSERT_NE(gas, nullptr) << kov::BuiltinFluidRows[i].Name;
    EXPECT_EQ(gas->IdealGasLayer(), 1);
    EXPECT_EQ(gas->FluidIndex, i);
    EXPECT_EQ(gas->HelpContext, i < 80 ? kov::BuiltinFluidRows[i].HelpContext : 0) << i;
    EXPECT_EQ(gas->ProbeOnly, 0) << "ready for values: not every call is probed";
    EXPECT_EQ(kov::Run.ErrorCode, 0) << kov::BuiltinFluidRows[i].Name;
    // The name of the table is the species' own.
    if (i > 1) {
      EXPECT_EQ(dynamic_cast<kov::TIdealGasFluid*>(gas)->Data.Name, kov::BuiltinFluidRows[i].Name);
    }
  }
  EXPECT_EQ(found, 22);
}

// The species data files missing or damaged: a clear message naming the
// file (and line), no values.
TEST_F(IdealGasSpecies, MissingOrDamagedDataFilesAreReported) {
  const std::string shipped = kov::Program.ProgramDir;
  const kovtest::TTempFolder folder("idealgas_data");
  kov::Program.ProgramDir = folder.Dir();
  auto ch4 = kov::MakeIdealGasFluid(kov::FindFluidIndex("CH4"));
  EXPECT_EQ(kov::Run.ErrorCode, 355);
  EXPECT_EQ(kov::Run.MessageParams[2], folder.Dir() + "IdealGasSpecies.txt");
  kov::Run.ErrorCode = 0;
  // Air needs the data only for its transport properties.
  auto air = kov::MakeIdealGasFluid(1);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(air->IdealEnthalpy(300)), 8702.525767, 1e-6);
  EXPECT_EQ(Call(*air, kov::slotViscosity, kov::qcTemperature, 300), -999);
  EXPECT_EQ(kov::Run.ErrorCode, 355);
  kov::Run.ErrorCode = 0;
  // A species line cut short on line 30 of a copy of the shipped file.
  {
    std::ifstream in(shipped + "IdealGasSpecies.txt");
    std::ofstream out(folder / "IdealGasSpecies.txt");
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) out << (n == 30 ? "species Bad 4 202 16.0" : line) << "\n";
    std::ifstream tin(shipped + "IdealGasTransport.txt");
    std::ofstream(folder / "IdealGasTransport.txt") << tin.rdbuf();
  }
  kov::Program.ProgramDir = folder.Dir() + "./";  // another folder name: read again
  auto co2 = kov::MakeIdealGasFluid(kov::FindFluidIndex("CO2"));
  EXPECT_EQ(kov::Run.ErrorCode, 336);
  EXPECT_EQ(kov::Run.MessageParams[2], "30");
  kov::Run.ErrorCode = 0;
  kov::Program.ProgramDir = shipped;
  auto again = kov::MakeIdealGasFluid(kov::FindFluidIndex("CO2"));
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(again->IdealEnthalpy(298.15L)), -393520, 1e-6);
}

}  // namespace
