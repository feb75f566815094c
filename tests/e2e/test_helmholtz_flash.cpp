// Flashes of the equation-of-state fluids that once failed: (h, s) and
// (u, s) of compressed liquids, (P, h) and (P, s) far above the critical
// pressure, the reference options a fluid cannot take. The states are the
// rows of the reference tables that tools/helmholtz-reference.py writes with
// an evaluator of its own (tests/data/helmholtz-reference): each row's T and
// P give h, u and s, and the other pair must give the row's T back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "E2eSupport.h"

namespace {

struct TRow {
  std::string Kind;
  double T = 0, P = 0;
};

std::vector<TRow> ReadRows(const std::string& Table) {
  std::string dir = KOV_TEST_DATA_DIR;  // .../tests/e2e/data
  for (int k = 0; k < 2; ++k) dir.resize(dir.find_last_of('/'));
  std::ifstream in(dir + "/data/helmholtz-reference/" + Table + ".csv");
  std::vector<TRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("kind,", 0) == 0) continue;
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream f(line);
    TRow r;
    f >> r.Kind >> r.T >> r.P;
    if (f && (r.Kind == "liquid" || r.Kind == "vapor" || r.Kind == "supercritical")) rows.push_back(r);
  }
  return rows;
}

std::string Num(double x) {
  std::ostringstream s;
  s.precision(12);
  s << x;
  return s.str();
}

const char* const SIKelvin = "$UnitSystem SI Mass K kPa kJ\n";

}  // namespace

// Every single-phase row, compressed liquids among them (ammonia at 199.4 K
// and 2276 kPa, R22 and R134a near their triple points), from (h, s), and
// from (u, s) except liquids below 10 MPa: there u and s of the liquid are
// nearly those of a wet state a few millikelvins away (u and s hardly change
// with pressure), so the pair fixes the temperature only that loosely.
TEST(HelmholtzFlashE2E, EnergyAndEntropyGiveTheStateBack) {
  const char* const fluids[][2] = {
      {"Ammonia", "Ammonia-TillnerRoth1993"}, {"Methane", "Methane"}, {"CarbonDioxide", "CarbonDioxide"},
      {"Ethane", "Ethane"},                   {"R134a", "R134a"},     {"R22", "R22-WagnerMarxPruss1993"},
      {"R32", "R32"},                         {"R152a", "R152a-Kim1997"}, {"Steam_IAPWS", "Water"},
  };
  for (const auto& c : fluids) {
    SCOPED_TRACE(c[0]);
    const std::vector<TRow> rows = ReadRows(c[1]);
    ASSERT_GT(rows.size(), 20u);
    std::string text = SIKelvin;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string k = std::to_string(i), n = c[0];
      const std::string tp = n + ", T=" + Num(rows[i].T) + ", P=" + Num(rows[i].P) + ")";
      text += "h" + k + " = Enthalpy(" + tp + "\nu" + k + " = IntEnergy(" + tp + "\ns" + k + " = Entropy(" + tp + "\n";
      text += "ths" + k + " = Temperature(" + n + ", h=h" + k + ", s=s" + k + ")\n";
      text += "tus" + k + " = Temperature(" + n + ", u=u" + k + ", s=s" + k + ")\n";
    }
    const kov::TBatchResult r = kovtest::SolveFresh(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].Kind + " T=" + Num(rows[i].T) + " P=" + Num(rows[i].P));
      const std::string k = std::to_string(i);
      EXPECT_NEAR(static_cast<double>(v["ths" + k]), rows[i].T, 2e-5 * rows[i].T);
      if (rows[i].Kind != "liquid" || rows[i].P >= 10000) {
        EXPECT_NEAR(static_cast<double>(v["tus" + k]), rows[i].T, 2e-5 * rows[i].T);
      }
    }
  }
}

// Helium at 90 MPa, about 400 times its critical pressure: the equation has
// no state of that pressure below about 10 K, where the temperature
// iterations of (P, h) and (P, s) used to start.
TEST(HelmholtzFlashE2E, HeliumFarAboveItsCriticalPressure) {
  std::string text = SIKelvin;
  int n = 0;
  std::vector<double> temps;
  for (const TRow& row : ReadRows("Helium-McCartyArp1990"))
    if (row.P >= 90000) {
      const std::string k = std::to_string(n++), tp = "Helium, T=" + Num(row.T) + ", P=" + Num(row.P) + ")";
      text += "h" + k + " = Enthalpy(" + tp + "\ns" + k + " = Entropy(" + tp + "\n";
      text += "tph" + k + " = Temperature(Helium, P=" + Num(row.P) + ", h=h" + k + ")\n";
      text += "tps" + k + " = Temperature(Helium, P=" + Num(row.P) + ", s=s" + k + ")\n";
      temps.push_back(row.T);
    }
  ASSERT_GE(n, 2);
  const kov::TBatchResult r = kovtest::SolveFresh(text);
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    EXPECT_NEAR(static_cast<double>(v["tph" + k]), temps[i], 1e-5 * temps[i]);
    EXPECT_NEAR(static_cast<double>(v["tps" + k]), temps[i], 1e-5 * temps[i]);
  }
}

// Helium's critical temperature (5.1953 K) is below both -40 C and 0 C: ASH
// and IIR are refused with error 674 naming the option; NBP (critical
// pressure 227.46 kPa) is taken and puts h = s = 0 at saturated liquid at
// 101.3 kPa.
TEST(HelmholtzFlashE2E, ReferenceOptionsHeliumCannotTake) {
  for (const char* option : {"IIR", "ASH"}) {
    const kov::TBatchResult r = kovtest::SolveFresh(std::string(SIKelvin) + "$REFERENCE Helium " + option +
                                                    "\nh = Enthalpy(Helium, T=4, P=100)\n");
    EXPECT_NE(r.ExitCode, 0) << option;
    EXPECT_NE(r.ErrorOutput.find("674"), std::string::npos) << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(option), std::string::npos) << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find("Helium"), std::string::npos) << r.ErrorOutput;
  }
  const kov::TBatchResult r = kovtest::SolveFresh(std::string(SIKelvin) +
                                                  "$REFERENCE Helium NBP\nh = Enthalpy(Helium, P=101.3, x=0)\n"
                                                  "s = Entropy(Helium, P=101.3, x=0)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(v["h"]), 0, 1e-6);
  EXPECT_NEAR(static_cast<double>(v["s"]), 0, 1e-8);
}

// A flash answers with the state that gives both its inputs back, or with
// an error; never with another root of the equations. Each case is the
// state a user's call once missed: R123's (h, s) of a compressed liquid gave
// -333,032 kPa (a liquid under tension of the same h and s), methane's
// (s, P) as an ideal gas gave about 19,000 K (the extrapolated heat capacity
// bends back beyond the correlation's 3500 K).
TEST(HelmholtzFlashE2E, FlashesGiveTheStateOfTheirInputs) {
  struct TCase {
    const char* Fluid;
    double T, P;   // C, kPa
    const char* Call;  // the flash, of h and s of (T, P)
    const char* Wanted;  // "T" or "P"
  };
  const TCase cases[] = {
      {"R123", 92.3148, 7336, "Pressure(R123, H=h, S=s)", "P"},
      {"CH4", 2000 - 273.15, 500, "Temperature(CH4, S=s, P=500)", "T"},
      {"CH4", 2500 - 273.15, 500, "Temperature(CH4, S=s, P=500)", "T"},
      {"CH4", 3000 - 273.15, 500, "Temperature(CH4, S=s, P=500)", "T"},
      {"CH4", 3500 - 273.15, 500, "Temperature(CH4, S=s, P=500)", "T"},
  };
  for (const TCase& c : cases) {
    const std::string tp = std::string(c.Fluid) + ", T=" + Num(c.T) + ", P=" + Num(c.P) + ")";
    // An ideal gas's enthalpy is a function of the temperature alone.
    const bool idealGas = std::string(c.Fluid) == "CH4";
    const std::string hState = idealGas ? std::string(c.Fluid) + ", T=" + Num(c.T) + ")" : tp;
    const std::string text = std::string("$UnitSystem SI Mass C kPa kJ\nh = Enthalpy(") + hState + "\ns = Entropy(" + tp +
                             "\nanswer = " + c.Call + "\n";
    SCOPED_TRACE(text);
    const kov::TBatchResult r = kovtest::SolveFresh(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    const double want = std::string(c.Wanted) == "T" ? c.T : c.P;
    EXPECT_NEAR(static_cast<double>(v["answer"]), want, 1e-5 * std::fabs(want) + 1e-6);
  }
}

// Xenon and krypton near their critical points, against the published
// equations of state as tools/helmholtz-reference.py evaluates them
// (Xenon.json and Krypton.json of the shared fluid collection, Lemmon and
// Span 2006): cp was -10.0 and -110.4 kJ/(kg K), and xenon's liquid at
// 17.5 MPa came out at 1435 kg/m^3 for 2150.7. The density within 1 %: a
// kelvin below Tc the vapour is so compressible that the fitted equation's
// 0.1 % in pressure there is 0.6 % in density.
TEST(HelmholtzFlashE2E, XenonAndKryptonNearTheCriticalPoint) {
  struct TCase {
    const char* Fluid;
    double T, P;           // K, kPa
    double Rho, Cp;        // kg/m^3, kJ/(kg K) of the reference equation
  };
  const TCase cases[] = {
      {"Xenon", 288.284, 5784.7, 1527.29, 2.5950},
      {"Xenon", 288.284, 17526, 2150.74, 0.4036},
      {"Krypton", 208.433, 5257.71, 567.63, 3.7001},
      {"Krypton", 220, 8000, 1181.84, 1.9748},
  };
  for (const TCase& c : cases) {
    const std::string tp = std::string(c.Fluid) + ", T=" + Num(c.T) + ", P=" + Num(c.P) + ")";
    SCOPED_TRACE(tp);
    const kov::TBatchResult r =
        kovtest::SolveFresh(std::string(SIKelvin) + "rho = Density(" + tp + "\ncp = Cp(" + tp + "\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    auto v = kovtest::NumericValues(r.Output);
    EXPECT_NEAR(static_cast<double>(v["rho"]), c.Rho, 0.01 * c.Rho);
    EXPECT_NEAR(static_cast<double>(v["cp"]), c.Cp, 0.03 * c.Cp);
  }
}

// The lowest temperature of the range typed in degrees C is in the range:
// krypton's 115.77 K is -157.38 C, whose conversion to K rounds a few units
// in the last place below 115.77. A hundredth of a kelvin less is outside.
TEST(HelmholtzFlashE2E, TheLowestTemperatureTypedInCelsiusIsInTheRange) {
  const std::string celsius = "$UnitSystem SI Mass C kPa kJ\n";
  const kov::TBatchResult in = kovtest::SolveFresh(celsius + "h = Enthalpy(Krypton, T=-157.38, P=5510)\n");
  EXPECT_EQ(in.ExitCode, 0) << in.ErrorOutput;
  const kov::TBatchResult out = kovtest::SolveFresh(celsius + "h = Enthalpy(Krypton, T=-157.39, P=5510)\n");
  EXPECT_EQ(out.MessageNumber, 137) << out.ErrorOutput;
}

// Xenon's (h, s) of a cold liquid once searched for 98 s before it failed;
// the search is bounded now, and what it answers gives its inputs back. The
// state is wet, so it is given back by its temperature and quality.
TEST(HelmholtzFlashE2E, XenonEnergyAndEntropyOfAColdLiquid) {
  const kov::TBatchResult r = kovtest::SolveFresh(
      "$UnitSystem SI Mass C kPa kJ\nT = Temperature(Xenon, H=-30.16793083624572, S=-0.39354134866400214)\n"
      "x = Quality(Xenon, H=-30.16793083624572, S=-0.39354134866400214)\n"
      "h = Enthalpy(Xenon, T=T, x=x)\ns = Entropy(Xenon, T=T, x=x)\n");
  if (r.ExitCode != 0) {
    EXPECT_EQ(r.MessageNumber, 217) << r.ErrorOutput;
    return;
  }
  auto v = kovtest::NumericValues(r.Output);
  EXPECT_NEAR(static_cast<double>(v["h"]), -30.16793083624572, 1e-4);
  EXPECT_NEAR(static_cast<double>(v["s"]), -0.39354134866400214, 1e-6);
}

// A call whose state is not found names its two inputs with their values,
// in the order its search names them: the equation-of-state fluids search
// (s, v) along an isochore and name v first, whichever order the call gives
// them in; water's older equation and the older real fluids name the pair
// in the order of the kinds (T, P, h, u, s, v), as for every other pair.
TEST(HelmholtzFlashE2E, AStateNotFoundNamesItsInputs) {
  const std::string head = "Thermodynamic function call did not converge with inputs ";
  struct TCase {
    const char* call;
    std::string says;
  } cases[] = {
      {"Temperature(Steam_IAPWS, s=-1e6, v=1)", "v=1 m^3/kg and s=-1000000 kJ/kg-K."},
      {"Temperature(Steam_IAPWS, v=1, s=-1e6)", "v=1 m^3/kg and s=-1000000 kJ/kg-K."},
      {"Temperature(R134a, s=-1e6, v=1e6)", "v=1000000 m^3/kg and s=-1000000 kJ/kg-K."},
      {"Pressure(Nitrogen, s=1e3, v=1e-6)", "v=0.000001 m^3/kg and s=1000 kJ/kg-K."},
      {"Temperature(Steam_IAPWS, h=1e6, v=1e6)", "h=1000000 kJ/kg and v=1000000 m^3/kg."},
      {"Temperature(Steam, v=1e6, s=1e3)", "s=1000 kJ/kg-K and v=1000000 m^3/kg."},
      {"Temperature(R12, v=1e6, s=-1e6)", "s=-1000000 kJ/kg-K and v=1000000 m^3/kg."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.call);
    const kov::TBatchResult r = kovtest::SolveFresh(std::string("X = ") + c.call + "\n");
    EXPECT_EQ(r.MessageNumber, 217);
    EXPECT_EQ(r.ErrorOutput.substr(0, r.ErrorOutput.find('\n')), "Error 217: " + head + c.says);
  }
}
