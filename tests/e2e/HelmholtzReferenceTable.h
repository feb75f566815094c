// The reference tables of the equation-of-state fluids' tests, written by
// tools/helmholtz-reference.py (tests/data/helmholtz-reference/NAME.csv):
// one row per state, "kind,T_K,P_kPa,rho_kg_m3,h_kJ_kg,s_kJ_kgK,cv_kJ_kgK,
// cp_kJ_kgK,w_m_s", comment lines starting with '#'.
#pragma once

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kovtest {

struct TRefRow {
  std::string Kind;  // liquid, vapor, supercritical or a saturation kind
  double T = 0, P = 0, Rho = 0, H = 0, S = 0, Cv = 0, Cp = 0, W = 0;
};

inline std::string HelmholtzReferenceFolder() {
  std::string dir = KOV_TEST_DATA_DIR;  // .../tests/e2e/data
  for (int k = 0; k < 2; ++k) dir.resize(dir.find_last_of('/'));
  return dir + "/data/helmholtz-reference/";
}

// Every row of table Name (none when the file is missing).
inline std::vector<TRefRow> ReadReferenceTable(const std::string& Name) {
  std::vector<TRefRow> rows;
  std::ifstream in(HelmholtzReferenceFolder() + Name + ".csv");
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

// A number written with 12 significant digits, for an equations text.
inline std::string Num(double x) {
  std::ostringstream s;
  s.precision(12);
  s << x;
  return s.str();
}

}  // namespace kovtest
