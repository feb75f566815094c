// End to end: the fluids of the older real-fluid family whose coefficients
// were fitted to a reference equation of state (data/mh-fitted.txt) give the
// saturation pressure of that reference equation within 1 %. The reference
// values are the tables of tests/data/mh-reference (computed by
// tools/fit-mh.py from the reference equations, not from the fitted records);
// two temperatures inside each table's range are asked for through the
// equations, bubble line for the blends.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "E2eSupport.h"

namespace {

const std::string ReferenceFolder = std::string(KOV_EXAMPLES_DIR) + "/../tests/data/mh-reference/";

struct TSatRow {
  double T, P;  // R, psia
};

// The first block of a reference table: T_R,Psat_psia rows.
std::vector<TSatRow> SaturationRows(const std::string& File) {
  std::ifstream in(ReferenceFolder + File);
  std::vector<TSatRow> rows;
  std::string line;
  bool inBlock = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("T_R,Psat_psia", 0) == 0) {
      inBlock = true;
      continue;
    }
    if (!inBlock) continue;
    if (line.find_first_not_of("0123456789.,eE+-\r") != std::string::npos) break;  // next block
    TSatRow r{};
    if (std::sscanf(line.c_str(), "%lf,%lf", &r.T, &r.P) == 2) rows.push_back(r);
  }
  return rows;
}

TEST(MHFittedE2E, SaturationPressureOfEachFittedFluidFollowsItsReferenceTable) {
  struct TFluid {
    const char* Table;  // reference table
    const char* Name;   // the substance in equations
  };
  const TFluid fluids[] = {
      {"R12.csv", "R12"},         {"R13.csv", "R13"},         {"R14.csv", "R14"},
      {"R22.csv", "R22_mh"},      {"R114.csv", "R114"},       {"R134a.csv", "R134a_mh"},
      {"Ammonia.csv", "Ammonia_mh"}, {"Propane_MH.csv", "Propane_mh"}, {"R141b.csv", "R141b"},
      {"R404A.csv", "R404A"},     {"R407C.csv", "R407C"},     {"R410A.csv", "R410A"},
      {"R507A.csv", "R507A"},
  };
  for (const TFluid& f : fluids) {
    const std::vector<TSatRow> rows = SaturationRows(f.Table);
    ASSERT_GE(rows.size(), 6u) << f.Table;
    // Two temperatures away from the ends of the table.
    const TSatRow picks[2] = {rows[rows.size() / 3], rows[2 * rows.size() / 3]};
    std::ostringstream text;
    text.precision(17);
    text << "$UnitSystem Eng R psia\n";
    for (int k = 0; k < 2; ++k)
      text << "P" << k << " = pressure(" << f.Name << ", T=" << picks[k].T << ", x=0)\n";
    const kov::TBatchResult r = kovtest::SolveFresh(text.str());
    ASSERT_EQ(r.ExitCode, 0) << f.Name << "\n" << r.ErrorOutput;
    const auto values = kovtest::NumericValues(r.Output);
    for (int k = 0; k < 2; ++k) {
      const std::string n = "P" + std::to_string(k);
      ASSERT_TRUE(values.count(n)) << f.Name;
      EXPECT_NEAR(static_cast<double>(values.at(n)), picks[k].P, 0.01 * picks[k].P)
          << f.Name << " at " << picks[k].T << " R";
    }
  }
}

}  // namespace
