// The README's table of reference states tells a user h and s of each
// fluid's saturated liquid, to move a value to another reference: every row
// must be what the program gives, to the digits the table prints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/E2eSupport.h"

namespace {

struct TRow {
  std::string Fluid, At, H, S;
};

// Starts at index 1 to skip the leading bar, and stores a cell only when its closing bar arrives,
// so text after the last bar is dropped: "| R23 | 0 °C |" gives "R23" and "0 °C".
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '|') {
      const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
      // A blank cell is kept as an empty string, so the later columns keep their index.
      cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
      cell.clear();
    } else
      cell += line[i];
  }
  return cells;
}

std::vector<TRow> ReferenceTable() {
  std::ifstream in(std::string(KOV_EXAMPLES_DIR) + "/../README.md");
  std::vector<TRow> rows;
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line.rfind("| fluid | DFT", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    // The first line that is not a table row ends the reading, so later tables in the README are
    // not picked up.
    if (line.empty() || line[0] != '|') break;
    const auto c = Cells(line);
    // Skips the dashed rule under the header and any row without exactly five cells.
    if (c.size() != 5 || c[0].rfind("---", 0) == 0) continue;
    // Only the first word of the fluid cell is kept; without a space, find gives npos and substr
    // takes it whole.
    rows.push_back({c[0].substr(0, c[0].find(' ')), c[2], c[3], c[4]});
  }
  return rows;
}

TEST(ReadmeReferenceStates, EveryRowIsWhatTheProgramGives) {
  const std::vector<TRow> rows = ReferenceTable();
  // Without this minimum, an unopened README or a changed header would leave no rows and the loop
  // would pass unchecked.
  ASSERT_GE(rows.size(), 40u) << "the README's table of reference states was not found";
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Fluid);
    std::string state;
    if (row.At == "0 °C") state = "T=0, x=0";
    else if (row.At == "101.325 kPa") state = "P=101.325, x=0";
    ASSERT_FALSE(state.empty()) << "state " << row.At;
    const kov::TBatchResult r = kovtest::SolveFresh("h = Enthalpy(" + row.Fluid + ", " + state + ")\ns = Entropy(" +
                                                    row.Fluid + ", " + state + ")\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    const auto values = kovtest::NumericValues(r.Output);
    ASSERT_TRUE(values.count("h") && values.count("s")) << r.Output;
    char h[32], s[32];
    // Compared as text, so trailing zeros and sign count: 200 must stand as "200.00".
    std::snprintf(h, sizeof h, "%.2f", static_cast<double>(values.at("h")));
    std::snprintf(s, sizeof s, "%.4f", static_cast<double>(values.at("s")));
    EXPECT_EQ(row.H, h);
    EXPECT_EQ(row.S, s);
  }
}

}  // namespace
