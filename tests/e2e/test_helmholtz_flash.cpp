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
