// The shipped coefficient records of the older real-fluid family
// (data/mh-fitted.txt, written by tools/fit-mh.py) checked as data: the file
// is well formed, each record carries its fluid's fixed constants, passes
// through its critical point with a horizontal inflection, and reproduces
// the reference tables of tests/data/mh-reference (computed from the
// reference equations of state, not from these records) within the
// tolerances the data file's header states.  The equations are written out
// here on purpose, independently of the property library.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string SourceRoot = std::string(KOV_EXAMPLES_DIR) + "/..";

struct TRecord {
  std::string Name;
  double F[66] = {};
  bool Set[66] = {};
};

// Field indices of the equation-of-state part of a record.
enum : int {
  LiqA = 1, VapA = 8, R = 14, B = 15, A2 = 16, K = 31, Alpha = 32, CPrime = 33,
  Pc = 41, Tc = 42, Vc = 43, Ttriple = 44, BlendFlag = 45, DewA = 48, MolarMassOrTag = 0
};

// Parses the data file; returns false with a message on the first bad line.
bool ReadFitted(const std::string& Path, std::map<int, TRecord>& Out, std::string& Error) {
  std::ifstream In(Path);
  if (!In) {
    Error = "cannot open " + Path;
    return false;
  }
  std::string Line;
  int LineNo = 0;
  TRecord* Cur = nullptr;
  while (std::getline(In, Line)) {
    ++LineNo;
    const auto First = Line.find_first_not_of(" \t\r");
    if (First == std::string::npos || Line[First] == '#') continue;
    std::istringstream S(Line.substr(First));
    if (Line[First] == '[') {
      std::string Word, Name;
      int Code = 0;
      S.get();
      if (!(S >> Word >> Code >> Name) || Word != "code" || Name.empty() || Name.back() != ']' ||
          Code < 1 || Code > 26 || Out.count(Code)) {
        Error = "bad block line " + std::to_string(LineNo);
        return false;
      }
      Name.pop_back();
      Cur = &Out[Code];
      Cur->Name = Name;
      continue;
    }
    int Index = -1;
    double Value = 0;
    std::string Rest;
    if (!Cur || !(S >> Index >> Value) || Index < 0 || Index > 65 || !std::isfinite(Value) ||
        Cur->Set[Index] || ((S >> Rest) && Rest[0] != '#')) {
      Error = "bad value line " + std::to_string(LineNo);
      return false;
    }
    Cur->F[Index] = Value;
    Cur->Set[Index] = true;
  }
  return true;
}

// Martin-Hou pressure, psia (T in R, v in ft^3/lbm).
double Pressure(const TRecord& Rec, double V, double T) {
  const double* F = Rec.F;
  const double W = std::max(1e-5, std::min(1e12, V - F[B]));
  const double E = std::exp(-F[K] * T / F[Tc]);
  double P = F[R] * T / W;
  for (int I = 2; I <= 5; ++I) {
    const int J = A2 + 3 * (I - 2);
    P += (F[J] + F[J + 1] * T + F[J + 2] * E) / std::pow(W, I);
  }
  const double Y = F[Alpha] * V;
  if (Y != 0 && std::fabs(Y) <= 30) {
    const double U = std::exp(Y);
    P += (F[A2 + 12] + F[A2 + 13] * T + F[A2 + 14] * E) / (U * (1 + F[CPrime] * U));
  }
  return P;
}

// Saturation pressure (bubble line; the dew line with Dew), psia: the log10
// form for codes 1 to 8, the ln form for the others.
double SatPressure(const TRecord& Rec, int Code, double T, bool Dew = false) {
  const double* F = Rec.F;
  if (Code <= 8 && !Dew) {
    const double* C = F + VapA;
    double L = C[0] + C[1] / T + C[2] * std::log10(T) + C[3] * T;
    if (C[5] - T > 0) L += C[4] * ((C[5] - T) / T) * std::log10(C[5] - T);
    return std::pow(10.0, L);
  }
  const double* C = F + (Dew ? DewA : VapA);
  const double A = 1 - T / F[Tc];
  return std::exp(C[0] / T + C[1] + C[2] * T + C[3] * (A > 0 ? std::pow(A, 1.5) : 0.0) +
                  C[4] * T * T);
}

// Enthalpy (Btu/lbm) and entropy (Btu/lbm-R) of a gas state; every fitted
// record has cPrime = 0, so the sixth term enters through P v only.
constexpr double JFamily = 0.185053;  // Btu per psia ft^3
enum : int { CvA = 34, X = 39, Y = 40 };

double Enthalpy(const TRecord& Rec, double V, double T) {
  const double* F = Rec.F;
  const double W = V - F[B];
  const double E = std::exp(-F[K] * T / F[Tc]);
  double SumA = 0, SumC = 0;
  for (int I = 2; I <= 5; ++I) {
    const int J = A2 + 3 * (I - 2);
    SumA += F[J] / ((I - 1) * std::pow(W, I - 1));
    SumC += F[J + 2] / ((I - 1) * std::pow(W, I - 1));
  }
  const double* C = F + CvA;
  return C[0] * T + C[1] * T * T / 2 + C[2] * std::pow(T, 3) / 3 + C[3] * std::pow(T, 4) / 4 -
         C[4] / T + JFamily * Pressure(Rec, V, T) * V + JFamily * SumA +
         JFamily * E * (1 + F[K] * T / F[Tc]) * SumC + F[X];
}

double Entropy(const TRecord& Rec, double V, double T) {
  const double* F = Rec.F;
  const double W = V - F[B];
  const double E = std::exp(-F[K] * T / F[Tc]);
  double SumB = 0, SumC = 0;
  for (int I = 2; I <= 5; ++I) {
    const int J = A2 + 3 * (I - 2);
    SumB += F[J + 1] / ((I - 1) * std::pow(W, I - 1));
    SumC += F[J + 2] / ((I - 1) * std::pow(W, I - 1));
  }
  const double* C = F + CvA;
  return C[0] * std::log(T) + C[1] * T + C[2] * T * T / 2 + C[3] * std::pow(T, 3) / 3 -
         C[4] / (2 * T * T) + JFamily * F[R] * std::log(W) - JFamily * SumB +
         JFamily * E * (F[K] / F[Tc]) * SumC + F[Y];
}

double LiquidDensity(const TRecord& Rec, double T) {
  const double* C = Rec.F + LiqA;
  const double A = std::max(1e-6, 1 - T / Rec.F[Tc]);
  const double S = std::cbrt(A);
  return C[0] + C[1] * S + C[2] * S * S + C[3] * A + C[4] * std::pow(S, 4) + C[5] * std::sqrt(A) +
         C[6] * A * A;
}

// Blocks of a reference table: column line -> rows.
std::map<std::string, std::vector<std::vector<double>>> ReadTable(const std::string& Path) {
  std::map<std::string, std::vector<std::vector<double>>> Blocks;
  std::ifstream In(Path);
  std::string Line, Head;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    if (Line.rfind("T_R,", 0) == 0) {
      Head = Line;
      continue;
    }
    std::vector<double> Row;
    std::istringstream S(Line);
    std::string Cell;
    while (std::getline(S, Cell, ',')) Row.push_back(std::stod(Cell));
    Blocks[Head].push_back(Row);
  }
  return Blocks;
}

// The family's code table: the columns every record must carry unchanged.
struct TCodeRow {
  int Code;
  const char* Name;
  double Tc, Pc, Vc, Ttriple, BlendFlag, K, Alpha;
};
const TCodeRow CodeTable[] = {
    {2, "R12", 693.3, 596.9, 0.0287, 208.98, 0, 5.475, 0},
    {3, "R13", 543.62, 561.3, 0.02772, 165.6, 0, 4.0, 625},
    {4, "R14", 409.5, 543.16, 0.0256, 161.172, 0, 4.0, 661.199997},
    {5, "R22", 664.5, 721.91, 0.030525, 208.314, 0, 4.2, 548.2},
    {6, "R114", 753.97, 477.2, 0.027531, 322.2, 0, 3.0, 0},
    {9, "R134a", 673.65, 589.8, 0.03127346, 305.73, 0, 5.475, 0},
    {10, "Ammonia", 729.77, 1640.0, 0.06816, 351.9, 0, 5.475, 0},
    {11, "R123", 822.29, 531.1, 0.0291244, 298.8, 0, 5.475, 0},
    {12, "Nitrogen", 227.16, 492.35, 0.05128, 113.6718, 0, 5.475, 0},
    {13, "CarbonDioxide", 547.5, 1069.4, 0.03454, 389.862, 0, 5.475, 0},
    {14, "Oxygen", 278.246, 731.644, 0.0367259, 97.8498, 0, 5.475, 0},
    {15, "Propane_MH", 665.67, 614.41845, 0.08109, 153.864, 0, 5.475, 0},
    {16, "Helium", 9.363, 32.9908, 0.22983, 3.91824, 0, 5.475, 0},
    {17, "Methane", 342.97, 666.4, 0.09877, 163.2492, 0, 5.475, 0},
    {18, "Butane", 765.3, 550.6, 0.07064, 242.766, 0, 5.475, 0},
    {19, "R32", 632.808, 849.618, 0.037259031, 245.412, 0, 5.475, 0},
    {20, "R141b", 859.23, 616.4115, 0.034597, 305.73, 0, 5.475, 0},
    {21, "R407C", 647.9, 667.0, 0.03124, -999, 7, 5.5, 0},
    {22, "R410A", 621.5, 714.5, 0.03276, -999, 7, 5.75, 0},
    {23, "R404A", 621.54, 541.888, 0.03279, -999, 7, 5.475, 0},
    {24, "R507A", 619.0, 538.8, 0.03253, -999, 0, 5.475, 0},
};

class MHFittedData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A repeated run reads the file again into empty records.
    Records.clear();
    Error.clear();
    Ok = ReadFitted(SourceRoot + "/data/mh-fitted.txt", Records, Error);
  }
  static inline std::map<int, TRecord> Records;
  static inline std::string Error;
  static inline bool Ok = false;
};

TEST_F(MHFittedData, FileIsWellFormedAndHoldsEveryFluidWithAReference) {
  ASSERT_TRUE(Ok) << Error;
  for (const auto& Row : CodeTable) EXPECT_EQ(Records.count(Row.Code), 1u) << Row.Name;
  // R11 is printed in full with the family; R500, R502, R508B and R423A have
  // no reference equation to fit to.
  for (int Code : {1, 7, 8, 25, 26}) EXPECT_EQ(Records.count(Code), 0u) << Code;
}

TEST_F(MHFittedData, RecordsCarryTheCodeTableColumns) {
  ASSERT_TRUE(Ok) << Error;
  for (const auto& Row : CodeTable) {
    SCOPED_TRACE(Row.Name);
    const auto It = Records.find(Row.Code);
    ASSERT_NE(It, Records.end());
    const double* F = It->second.F;
    EXPECT_EQ(It->second.Name, Row.Name);
    EXPECT_EQ(F[Tc], Row.Tc);
    EXPECT_EQ(F[Pc], Row.Pc);
    EXPECT_EQ(F[Vc], Row.Vc);
    EXPECT_EQ(F[Ttriple], Row.Ttriple);
    EXPECT_EQ(F[BlendFlag], Row.BlendFlag);
    EXPECT_EQ(F[K], Row.K);
    EXPECT_EQ(F[Alpha], Row.Alpha);
    EXPECT_EQ(F[CPrime], 0.0);
    EXPECT_EQ(F[MolarMassOrTag], Row.BlendFlag == 7 ? 400.0 : 0.0);
    EXPECT_GE(F[B], 0.0);
    // the gas constant is the universal one over the molar mass:
    // 10.7316 psia ft^3/(lbmol R) / R gives a molar mass between 4 and 171
    EXPECT_GT(10.7316 / F[R], 3.9);
    EXPECT_LT(10.7316 / F[R], 171.0);
  }
}

TEST_F(MHFittedData, EveryRecordHasAHorizontalInflectionAtItsCriticalPoint) {
  ASSERT_TRUE(Ok) << Error;
  for (const auto& [Code, Rec] : Records) {
    SCOPED_TRACE(Rec.Name);
    const double V = Rec.F[Vc], T = Rec.F[Tc], P = Rec.F[Pc];
    EXPECT_NEAR(Pressure(Rec, V, T) / P, 1.0, 1e-7);
    // P - Pc is of third order in v - vc: 1 % away it stays within 2e-5 Pc,
    // where a slope of 1 % of the ideal gas's would already give 4e-4 Pc.
    EXPECT_NEAR(Pressure(Rec, 1.01 * V, T) / P, 1.0, 2e-5);
    EXPECT_NEAR(Pressure(Rec, 0.99 * V, T) / P, 1.0, 2e-5);
    // the critical isotherm falls on both sides
    EXPECT_LT(Pressure(Rec, 1.2 * V, T), P);
    EXPECT_GT(Pressure(Rec, 0.8 * V, T), P);
  }
}

TEST_F(MHFittedData, RecordsReproduceTheReferenceTables) {
  ASSERT_TRUE(Ok) << Error;
  // R407C's vapour-pressure and dew-line rows are printed with the family and
  // kept: they depart from the reference equation's bubble and dew lines by
  // up to 3.6 % and 4.8 %.  Every fitted row agrees within 1 %.
  const std::map<std::string, double> SatTolerance = {{"R407C", 0.037}};
  const std::map<std::string, double> DewTolerance = {{"R407C", 0.049}};
  for (const auto& [Code, Rec] : Records) {
    SCOPED_TRACE(Rec.Name);
    const auto Table = ReadTable(SourceRoot + "/tests/data/mh-reference/" + Rec.Name + ".csv");
    ASSERT_EQ(Table.count("T_R,Psat_psia"), 1u);
    ASSERT_EQ(Table.count("T_R,v_ft3lbm,P_psia"), 1u);
    const double SatTol = SatTolerance.count(Rec.Name) ? SatTolerance.at(Rec.Name) : 0.01;
    for (const auto& Row : Table.at("T_R,Psat_psia"))
      EXPECT_NEAR(SatPressure(Rec, Code, Row[0]) / Row[1], 1.0, SatTol) << "T = " << Row[0];
    if (Rec.F[BlendFlag] > 0.001) {
      ASSERT_EQ(Table.count("T_R,Pdew_psia"), 1u);
      const double DewTol = DewTolerance.count(Rec.Name) ? DewTolerance.at(Rec.Name) : 0.01;
      for (const auto& Row : Table.at("T_R,Pdew_psia"))
        EXPECT_NEAR(SatPressure(Rec, Code, Row[0], true) / Row[1], 1.0, DewTol) << "T = " << Row[0];
    }
    for (const auto& Row : Table.at("T_R,rhof_lbmft3"))
      EXPECT_NEAR(LiquidDensity(Rec, Row[0]) / Row[1], 1.0, 0.005) << "T = " << Row[0];
    for (const auto& Row : Table.at("T_R,v_ft3lbm,P_psia"))
      EXPECT_NEAR(Pressure(Rec, Row[1], Row[0]) / Row[2], 1.0, 0.01)
          << "T = " << Row[0] << ", v = " << Row[1];
    // h and s counted from the record's reference state (the saturated
    // liquid at -40 F or at the normal boiling point): within 1 % of the
    // table's largest value, plus a little for the reference state itself.
    ASSERT_EQ(Table.count("T_R,v_ft3lbm,h_Btulbm,s_BtulbmR"), 1u);
    const auto& HS = Table.at("T_R,v_ft3lbm,h_Btulbm,s_BtulbmR");
    double HMax = 0, SMax = 0;
    for (const auto& Row : HS) {
      HMax = std::max(HMax, std::fabs(Row[2]));
      SMax = std::max(SMax, std::fabs(Row[3]));
    }
    for (const auto& Row : HS) {
      EXPECT_NEAR(Enthalpy(Rec, Row[1], Row[0]), Row[2], 0.01 * HMax + 0.5)
          << "T = " << Row[0] << ", v = " << Row[1];
      EXPECT_NEAR(Entropy(Rec, Row[1], Row[0]), Row[3], 0.01 * SMax + 0.003)
          << "T = " << Row[0] << ", v = " << Row[1];
    }
  }
}

}  // namespace
