// End to end: water (Steam_IAPWS, the IAPWS-95 equation of state) through
// equations texts, against values that do not come from this program:
// - the IAPWS-95 release's verification table of single-phase states (Table 7
//   of the "Revised Release on the IAPWS Formulation 1995 for the
//   Thermodynamic Properties of Ordinary Water Substance for General and
//   Scientific Use", IAPWS 2018), printed to 9 digits;
// - a grid of states evaluated by the Debian package python3-iapws
//   (tests/e2e/data/steam_iapws95_reference.txt, written by
//   tools/make-water-reference.py).
// The program's own constants differ from the release's in the last digits
// (gas constant 8.3144 kJ/(kmol K) against 8.314371 implied by the release):
// pressure, enthalpy and entropy scale with it, so they agree to about 4E-6
// relative, and the tolerances below allow 1E-5 (2E-5 for entropy near 0).
// The speed of sound comes from the derivatives of the Helmholtz energy at the
// state; its tolerance of 1E-4 away from the critical point and 0.5 % at 647 K
// and 358 kg/m^3 (where dP/dv almost vanishes and the state's density moves
// with the gas constant) is the one of the state's own density.
// Near the critical point (within 5 K and 5 MPa of it) a state at given T and
// P is so compressible that the gas constant's 4E-6 moves the density and
// everything with it by up to 1E-4 (and cp, which diverges there, by 1E-3):
// the grid's tolerances widen there.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "E2eSupport.h"

namespace {

std::string Num(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

constexpr const char* Units = "$UnitSystem SI K kPa kJ mass\n";

struct TTable7Row {
  double T, rho, pMPa, cv, w, s;
};
// Table 7 of the release: T [K], rho [kg/m^3], p [MPa], cv [kJ/(kg K)],
// w [m/s], s [kJ/(kg K)].
const TTable7Row Table7[] = {
    {300, 0.9965560e3, 0.992418352e-1, 0.413018112e1, 0.150151914e4, 0.393062643},
    {300, 0.1005308e4, 0.200022515e2, 0.406798347e1, 0.153492501e4, 0.387405401},
    {300, 0.1188202e4, 0.700004704e3, 0.346135580e1, 0.244357992e4, 0.132609616},
    {500, 0.4350000, 0.999679423e-1, 0.150817541e1, 0.548314253e3, 0.794488271e1},
    {500, 0.4532000e1, 0.999938125, 0.166991025e1, 0.535739001e3, 0.682502725e1},
    {500, 0.8380250e3, 0.100003858e2, 0.322106219e1, 0.127128441e4, 0.256690919e1},
    {500, 0.1084564e4, 0.700000405e3, 0.307437693e1, 0.241200877e4, 0.203237509e1},
    {647, 0.3580000e3, 0.220384756e2, 0.618315728e1, 0.252145078e3, 0.432092307e1},
    {900, 0.2410000, 0.100062559, 0.175890657e1, 0.724027147e3, 0.916653194e1},
    {900, 0.5261500e2, 0.200000690e2, 0.193510526e1, 0.698445674e3, 0.659070225e1},
    {900, 0.8707690e3, 0.700000006e3, 0.266422350e1, 0.201933608e4, 0.417223802e1},
};

TEST(SteamIAPWSE2E, SinglePhaseStatesReproduceTheReleaseTable) {
  std::string text = Units;
  int k = 0;
  for (const auto& r : Table7) {
    const std::string args = "Steam_IAPWS, T=" + Num(r.T) + ", v=" + Num(1 / r.rho) + ")";
    text += "p_" + std::to_string(k) + " = pressure(" + args + "\n";
    text += "cv_" + std::to_string(k) + " = cv(" + args + "\n";
    text += "w_" + std::to_string(k) + " = soundspeed(" + args + "\n";
    text += "s_" + std::to_string(k) + " = entropy(" + args + "\n";
    ++k;
  }
  const kov::TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  k = 0;
  for (const auto& row : Table7) {
    const std::string n = std::to_string(k++);
    SCOPED_TRACE("T=" + Num(row.T) + " rho=" + Num(row.rho));
    EXPECT_NEAR(static_cast<double>(v.at("p_" + n)), row.pMPa * 1000, 1e-5 * row.pMPa * 1000);
    EXPECT_NEAR(static_cast<double>(v.at("cv_" + n)), row.cv, 1e-5 * row.cv);
    EXPECT_NEAR(static_cast<double>(v.at("w_" + n)), row.w, (row.T == 647 ? 5e-3 : 1e-4) * row.w);
    EXPECT_NEAR(static_cast<double>(v.at("s_" + n)), row.s, 1e-5 * row.s + 2e-5);
  }
}

struct TRefRow {
  double T, P, v, h, u, s, cp, cv, w;
  char phase;
};

std::vector<TRefRow> ReferenceRows() {
  std::vector<TRefRow> rows;
  std::ifstream in(std::string(KOV_TEST_DATA_DIR) + "/steam_iapws95_reference.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    TRefRow r{};
    s >> r.T >> r.P >> r.v >> r.h >> r.u >> r.s >> r.cp >> r.cv >> r.w >> r.phase;
    if (s) rows.push_back(r);
  }
  return rows;
}

// (T, P) states of the grid: v, h, u, s, cp and cv against python3-iapws.
TEST(SteamIAPWSE2E, GridAgreesWithAnIndependentEvaluation) {
  const std::vector<TRefRow> rows = ReferenceRows();
  ASSERT_GT(rows.size(), 100u);
  std::string text = Units;
  for (size_t k = 0; k < rows.size(); ++k) {
    const std::string args = "(Steam_IAPWS, T=" + Num(rows[k].T) + ", P=" + Num(rows[k].P) + ")\n";
    const std::string n = std::to_string(k);
    for (const char* f : {"v", "h", "u", "s", "cp", "cv"}) {
      const std::string fn = std::string(f) == "v" ? "volume" : std::string(f) == "h" ? "enthalpy"
                             : std::string(f) == "u" ? "intenergy" : std::string(f) == "s" ? "entropy" : f;
      text += std::string(f) + "_" + n + " = " + fn + args;
    }
  }
  const kov::TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  for (size_t k = 0; k < rows.size(); ++k) {
    const TRefRow& row = rows[k];
    const std::string n = std::to_string(k);
    SCOPED_TRACE("T=" + Num(row.T) + " P=" + Num(row.P) + " " + row.phase);
    const bool nearCritical = std::fabs(row.T - 647.096) < 5 && std::fabs(row.P - 22064) < 5000;
    const double rel = nearCritical ? 1e-4 : 1e-5, relC = nearCritical ? 2e-3 : 2e-5;
    EXPECT_NEAR(static_cast<double>(v.at("v_" + n)), row.v, rel * row.v);
    EXPECT_NEAR(static_cast<double>(v.at("h_" + n)), row.h, rel * std::fabs(row.h) + 2e-3);
    EXPECT_NEAR(static_cast<double>(v.at("u_" + n)), row.u, rel * std::fabs(row.u) + 2e-3);
    EXPECT_NEAR(static_cast<double>(v.at("s_" + n)), row.s, rel * std::fabs(row.s) + 2e-5);
    EXPECT_NEAR(static_cast<double>(v.at("cp_" + n)), row.cp, relC * row.cp);
    EXPECT_NEAR(static_cast<double>(v.at("cv_" + n)), row.cv, relC * row.cv);
  }
}

// (P, h) and (P, s) flashes on the grid: vapour, compressed liquid and
// supercritical states come back at the grid's temperature.
TEST(SteamIAPWSE2E, PressureEnthalpyAndPressureEntropyFlashes) {
  const std::vector<TRefRow> rows = ReferenceRows();
  std::string text = Units;
  int liquid = 0, vapour = 0, super = 0;
  for (size_t k = 0; k < rows.size(); ++k) {
    const std::string n = std::to_string(k);
    text += "th_" + n + " = temperature(Steam_IAPWS, P=" + Num(rows[k].P) + ", h=" + Num(rows[k].h) + ")\n";
    text += "ts_" + n + " = temperature(Steam_IAPWS, P=" + Num(rows[k].P) + ", s=" + Num(rows[k].s) + ")\n";
    liquid += rows[k].phase == 'L';
    vapour += rows[k].phase == 'V';
    super += rows[k].phase == 'S';
  }
  EXPECT_GT(liquid, 20);
  EXPECT_GT(vapour, 20);
  EXPECT_GT(super, 5);
  const kov::TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  for (size_t k = 0; k < rows.size(); ++k) {
    const std::string n = std::to_string(k);
    SCOPED_TRACE("T=" + Num(rows[k].T) + " P=" + Num(rows[k].P) + " " + rows[k].phase);
    // The enthalpy and entropy differ from the reference by the gas constant's
    // 4E-6 (at most about 0.015 kJ/kg and 5E-5 kJ/(kg K)); through cp and
    // T/cp that is below 0.01 K and 0.05 K.
    EXPECT_NEAR(static_cast<double>(v.at("th_" + n)), rows[k].T, 0.01);
    EXPECT_NEAR(static_cast<double>(v.at("ts_" + n)), rows[k].T, 0.05);
  }
}

// Two-phase states, saturation and the constants the release fixes.
TEST(SteamIAPWSE2E, SaturationAndCriticalPoint) {
  const kov::TBatchResult r = kovtest::SolveFresh(std::string(Units) +
                                                  "pc = p_crit(Steam_IAPWS)\n"
                                                  "tc = t_crit(Steam_IAPWS)\n"
                                                  "ps = p_sat(Steam_IAPWS, T=373.124)\n"
                                                  "ts = t_sat(Steam_IAPWS, P=101.325)\n"
                                                  "x = quality(Steam_IAPWS, P=101.325, h=1500)\n"
                                                  "hf = enthalpy(Steam_IAPWS, T=373.124, x=0)\n"
                                                  "hg = enthalpy(Steam_IAPWS, T=373.124, x=1)\n"
                                                  "tx = temperature(Steam_IAPWS, h=1500, x=0.4)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const auto v = kovtest::NumericValues(r.Output);
  EXPECT_EQ(static_cast<double>(v.at("pc")), 22064.0);
  EXPECT_EQ(static_cast<double>(v.at("tc")), 647.096);
  // Normal boiling point (ITS-90): 373.124 K at 101.325 kPa; the ancillary
  // equation reproduces it to 5 digits.
  EXPECT_NEAR(static_cast<double>(v.at("ps")), 101.325, 0.005);
  EXPECT_NEAR(static_cast<double>(v.at("ts")), 373.124, 0.002);
  // IAPWS-95 saturated states at 373.124 K (python3-iapws, a phase-equilibrium
  // solve): h' = 419.0565, h'' = 2675.5289 kJ/kg; the ancillary densities put
  // the program within 0.05 kJ/kg of them.
  EXPECT_NEAR(static_cast<double>(v.at("hf")), 419.0565, 0.05);
  EXPECT_NEAR(static_cast<double>(v.at("hg")), 2675.5289, 0.05);
  // Lever rule at 101.325 kPa: x = (1500 - h')/(h'' - h').
  EXPECT_NEAR(static_cast<double>(v.at("x")), (1500 - 419.0565) / (2675.5289 - 419.0565), 1e-4);
  const double tx = static_cast<double>(v.at("tx"));
  EXPECT_GT(tx, 273.16);
  EXPECT_LT(tx, 647.096);
}

// $REFERENCE chooses the reference state of the fluid's enthalpy and entropy;
// a text without it is back on the equation's own reference.
TEST(SteamIAPWSE2E, ReferenceDirective) {
  const kov::TBatchResult r = kovtest::SolveFresh(std::string(Units) +
                                                  "$REFERENCE Steam_IAPWS IIR\n"
                                                  "h0 = enthalpy(Steam_IAPWS, T=273.15, x=0)\n"
                                                  "s0 = entropy(Steam_IAPWS, T=273.15, x=0)\n"
                                                  "t1 = temperature(Steam_IAPWS, P=500, h=h0 + 400)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(v.at("h0")), 200, 1e-9);
  EXPECT_NEAR(static_cast<double>(v.at("s0")), 1, 1e-12);
  // 400 kJ/kg above the 0 C liquid is liquid near 368.7 K at 500 kPa (cp about 4.2).
  EXPECT_NEAR(static_cast<double>(v.at("t1")), 273.15 + 400 / 4.2, 3);
  const kov::TBatchResult d = kovtest::SolveFresh(std::string(Units) + "h0 = enthalpy(Steam_IAPWS, T=273.16, x=0)\n");
  ASSERT_EQ(d.ExitCode, 0) << d.ErrorOutput;
  // IAPWS-95's own reference: u = 0 and s = 0 for the liquid at the triple point.
  EXPECT_NEAR(static_cast<double>(kovtest::NumericValues(d.Output).at("h0")), 0.0006, 0.01);
}

// The messages of bad calls: each solve reports, none loops or passes.
TEST(SteamIAPWSE2E, BadCallsReport) {
  struct Case {
    const char* equation;
    int message;
  } cases[] = {
      {"a = enthalpy(Steam_IAPWS, T=200, P=100)", 137},          // below the lowest temperature
      {"a = enthalpy(Steam_IAPWS, T=300, P=2000000)", 140},      // above the highest pressure
      {"a = enthalpy(Steam_IAPWS, T=300, x=1.5)", 211},          // quality outside 0..1
      {"a = entropy(Steam_IAPWS, h=100, u=90)", 212},            // h with u
      {"a = cp(Steam_IAPWS, T=373.124, x=0.5)", 214},            // cp of a two-phase state
      {"a = t_sat(Steam_IAPWS, P=30000)", 209},                  // saturation above the critical point
      {"a = p_sat(Steam_IAPWS, T=700)", 209},
      {"a = enthalpy(Steam_IAPWS, T=650, x=0.5)", 209},
      {"a = temperature(Steam_IAPWS, h=2900, x=0.01)", 217},     // would need T above Tc
  };
  for (const Case& c : cases) {
    const kov::TBatchResult r = kovtest::SolveFresh(std::string(Units) + c.equation + "\n");
    EXPECT_EQ(r.ExitCode, 1) << c.equation;
    EXPECT_EQ(r.MessageNumber, c.message) << c.equation << ": " << r.ErrorOutput;
  }
}

}  // namespace
