// The coefficient files of the equation-of-state fluid types, evaluated on
// the one Helmholtz evaluator, against the reference tables that
// tools/helmholtz-reference.py writes from the published equations with an
// evaluator of its own (tests/data/helmholtz-reference/<Fluid>.csv).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "properties/HelmholtzData.h"

namespace kov {
namespace {

struct TRefRow {
  std::string Kind;
  double T = 0, P = 0, Rho = 0, H = 0, S = 0, Cv = 0, Cp = 0, W = 0;
};

// The reference tables live in tests/data, beside the folders of the tests.
std::string ReferenceFolder() {
  std::string dir = KOV_TEST_DATA_DIR;  // .../tests/properties/data
  const std::string tail = "/properties/data";
  if (dir.size() >= tail.size() && dir.compare(dir.size() - tail.size(), tail.size(), tail) == 0)
    dir.resize(dir.size() - tail.size());
  return dir + "/data/helmholtz-reference/";
}

std::vector<TRefRow> ReadReferenceTable(const std::string& Name) {
  std::vector<TRefRow> rows;
  std::ifstream in(ReferenceFolder() + Name + ".csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("kind,", 0) == 0) continue;
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream fields(line);
    TRefRow r;
    fields >> r.Kind >> r.T >> r.P >> r.Rho >> r.H >> r.S >> r.Cv >> r.Cp >> r.W;
    if (fields) rows.push_back(r);
  }
  return rows;
}

// Properties of the data file's equation at (T, rho), by the relations of the
// reduced Helmholtz energy (kJ/kg, kJ/(kg K), m/s, kPa).
struct TState {
  double P, Z, H, S, Cv, Cp, W;
};

TState StateAt(const THelmholtzData& D, double T, double Rho) {
  Extended o[6], r[6];
  const Extended tau = D.Tc / T, delta = Rho * D.vc;
  EvalPhi0(D, 63, o, tau, delta);
  EvalPhiR(D, 63, r, tau, delta);
  const Extended R = D.R / D.Mw;
  const Extended z = 1 + delta * r[hoD];
  const Extended stiff = 1 + 2 * delta * r[hoD] + delta * delta * r[hoDD];
  const Extended cross = 1 + delta * r[hoD] - delta * tau * r[hoDT];
  const Extended ctt = tau * tau * (o[hoTT] + r[hoTT]);
  TState s;
  s.Z = static_cast<double>(z);
  s.P = static_cast<double>(Rho * R * T * z);
  s.H = static_cast<double>(R * T * (1 + tau * (o[hoT] + r[hoT]) + delta * r[hoD]));
  s.S = static_cast<double>(R * (tau * (o[hoT] + r[hoT]) - o[hoValue] - r[hoValue]));
  s.Cv = static_cast<double>(-R * ctt);
  s.Cp = static_cast<double>(-R * ctt + R * cross * cross / stiff);
  s.W = static_cast<double>(std::sqrt(1000 * R * T * (stiff - cross * cross / ctt)));
  return s;
}

struct TFluidCase {
  const char* File;    // data/fluids/<File>
  const char* Table;   // tests/data/helmholtz-reference/<Table>.csv
  double CritP;        // p(Tc, 1/vc) the fluid type is to give, kPa
  double CritTol;      // relative
};

// The published equation of each type, and the critical pressure the type
// quotes for its equation at (Tc, rho_r).
const TFluidCase kFluids[] = {
    {"Methane.txt", "Methane", 4599.2, 2e-4},
    {"Ammonia.txt", "Ammonia-TillnerRoth1993", 11333, 6e-4},
    {"Helium.txt", "Helium-McCartyArp1990", 227.46, 5e-3},
    {"CarbonDioxide.txt", "CarbonDioxide", 7377.2, 1e-4},
    {"Ethane.txt", "Ethane", 4872.0, 1e-4},
    {"R134a.txt", "R134a", 4056.6, 1e-4},
    {"R22.txt", "R22-WagnerMarxPruss1993", 4988.6, 1e-4},
    {"R32.txt", "R32", 5782.6, 1e-4},
    {"R152a.txt", "R152a-Kim1997", 4518.6, 3e-4},
};

// Every state of the reference table: the files hold the published
// coefficients (the program's own gas constant, molar mass and a few rounded
// constants differ from the publications' in the fifth or sixth digit, hence
// tolerances of 1e-4). Enthalpy and entropy are compared as differences from
// the table's first state, because each equation has its own zero.
TEST(HelmholtzFluidData, StatesAgreeWithTheIndependentReferenceTables) {
  for (const TFluidCase& c : kFluids) {
    SCOPED_TRACE(c.File);
    std::string error;
    auto d = LoadHelmholtzData(c.File, error);
    ASSERT_NE(d, nullptr) << error;
    const std::vector<TRefRow> rows = ReadReferenceTable(c.Table);
    ASSERT_GT(rows.size(), 30u) << c.Table;
    const TState base = StateAt(*d, rows[0].T, rows[0].Rho);
    const double R = static_cast<double>(d->R / d->Mw);
    for (const TRefRow& row : rows) {
      SCOPED_TRACE(row.Kind + " T=" + std::to_string(row.T) + " P=" + std::to_string(row.P));
      const TState s = StateAt(*d, row.T, row.Rho);
      const double zRef = row.P / (row.Rho * R * row.T);
      EXPECT_NEAR(s.Z, zRef, 2e-5 + 1e-4 * std::fabs(zRef));
      EXPECT_NEAR(s.H - base.H, row.H - rows[0].H, 1e-4 * (std::fabs(row.H - rows[0].H) + R * row.T));
      EXPECT_NEAR(s.S - base.S, row.S - rows[0].S, 1e-4 * (std::fabs(row.S - rows[0].S) + R));
      EXPECT_NEAR(s.Cv, row.Cv, 1e-4 * row.Cv);
      EXPECT_NEAR(s.Cp, row.Cp, 2e-4 * row.Cp);
      EXPECT_NEAR(s.W, row.W, 1e-4 * row.W);
    }
  }
}

TEST(HelmholtzFluidData, EachEquationGivesItsCriticalPressure) {
  for (const TFluidCase& c : kFluids) {
    std::string error;
    auto d = LoadHelmholtzData(c.File, error);
    ASSERT_NE(d, nullptr) << error;
    const TState s = StateAt(*d, static_cast<double>(d->Tc), static_cast<double>(1 / d->vc));
    EXPECT_NEAR(s.P, c.CritP, c.CritTol * c.CritP) << c.File;
  }
}

// An ancillary's constant term stays where every power of (1 - T/Tc) is 0:
// at and above Tc the saturated-vapour density of RC318 is rho_r
// e^-2.043095, not rho_r, and the saturated-liquid densities of R227ea and
// toluene are 1.000005 rho_r and 0.8877368 rho_r, not 0 (R227ea's is the
// starting density on a supercritical isotherm). Expected values by hand
// (python, 30 digits) from the equations, rho_r = 3.09938 mol/dm^3 x 200.04
// kg/kmol, 3.37 mol/dm^3 x 170.02886 kg/kmol and 291.99 kg/m^3.
TEST(HelmholtzFluidData, AncillaryConstantSurvivesAtAndAboveTc) {
  struct TCase {
    const char* File;
    bool Liquid;
    double TOverTc, Rho;
  };
  const TCase cases[] = {
      {"RC318.txt", false, 0.5, 0.25982875266443184}, {"RC318.txt", false, 1.0, 80.3686711584978},
      {"RC318.txt", false, 1.01, 80.3686711584978},   {"R227ea.txt", true, 0.5, 1765.5814334072931},
      {"R227ea.txt", true, 1.0, 573.000123186291},    {"R227ea.txt", true, 1.01, 573.000123186291},
      {"Toluene.txt", true, 0.5, 865.95070666039995}, {"Toluene.txt", true, 1.0, 259.210268232},
      {"Toluene.txt", true, 1.01, 259.210268232},
  };
  for (const TCase& c : cases) {
    std::string error;
    auto d = LoadHelmholtzData(c.File, error);
    ASSERT_NE(d, nullptr) << c.File << ": " << error;
    const Extended T = c.TOverTc * d->Tc;
    const double rho = static_cast<double>(EvalAncillary(c.Liquid ? d->RhoL : d->RhoV, T, d->Tc, 1 / d->vc));
    EXPECT_NEAR(rho, c.Rho, 1e-9 * c.Rho) << c.File << " at T/Tc = " << c.TOverTc;
  }
}

}  // namespace
}  // namespace kov
