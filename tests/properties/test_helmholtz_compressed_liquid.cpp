// The liquid from (T, P) just above the saturation pressure: the root of the
// equation of state itself, checked against an evaluation of the same
// published equations written apart from the program
// (tools/helmholtz-reference.py --compressed-liquid, the tables
// tests/data/helmholtz-reference/<Fluid>-compressed-liquid.csv: the liquid
// root at P = Psat (1 + e), e from -3e-5 to 0.1, over the liquid range).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "properties/Fluid.h"
#include "properties/FluidFactory.h"
#include "properties/HelmholtzFluid.h"

namespace kov {
namespace {

struct TLiquidRow {
  double T = 0, P = 0, Rho = 0, H = 0;
};

std::vector<TLiquidRow> ReadLiquidTable(const std::string& Name) {
  std::string dir = KOV_TEST_DATA_DIR;  // .../tests/properties/data
  dir.resize(dir.size() - std::string("/properties/data").size());
  std::ifstream in(dir + "/data/helmholtz-reference/" + Name + "-compressed-liquid.csv");
  std::vector<TLiquidRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("liquid,", 0) != 0) continue;
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream fields(line);
    std::string kind;
    TLiquidRow r;
    fields >> kind >> r.T >> r.P >> r.Rho >> r.H;
    if (fields) rows.push_back(r);
  }
  return rows;
}

class HelmholtzCompressedLiquidTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    Settings.UnitSystem.System = 0;
    Settings.UnitSystem.TempScale = 1;  // K, kPa, kJ, mass
    Settings.UnitSystem.PressureUnit = 0;
    Settings.UnitSystem.EnergyUnit = 1;
    Settings.UnitSystem.Basis = 0;
    Settings.PropertyUnitConversion = 1;
    kov::Run.ErrorCode = 0;
  }
  void TearDown() override {
    StartBatchEngine(FindDataFolder(""));
    kov::Run.ErrorCode = 0;
  }
  static Extended Call(TFluid& F, int Slot, int32_t NArgs, int32_t Kind1, Extended V1, int32_t Kind2,
                       Extended V2, int32_t& Err) {
    kov::Run.ErrorCode = 0;
    F.ArgCount = NArgs;
    F.ArgKind[1] = Kind1;
    F.ArgKind[2] = Kind2;
    Extended a[3] = {V1, V2, 0};
    const Extended r = CallFluidSlot(F, Slot, a);
    Err = kov::Run.ErrorCode;
    kov::Run.ErrorCode = 0;
    return r;
  }
};

// The liquid at P = Psat (1 + e), e from 1e-6 to 0.1, Psat the program's
// own saturation pressure (from the ancillary equation, within about 1e-4
// of the equation's): the volume is the equation's liquid root (the
// pressure of the returned density is P to 1e-9 of the density), and it and
// the enthalpy agree with the independent evaluation, taken linearly in P
// between the table's two nearest states of the same temperature (the
// liquid's density is that close to linear there). The water states include
// those where a forced 0.999 times the ancillary liquid volume came back
// (near 250 C just above the saturation pressure: 0.00125034 for 0.00125172
// m^3/kg).
TEST_F(HelmholtzCompressedLiquidTest, TheLiquidJustAboveSaturationIsTheEquationsRoot) {
  struct TCase {
    const char* Fluid;
    const char* Table;
    double RhoTol;  // relative: the program's constants differ from the publication's in the last digits
    double HTol;    // relative to |h - h0| + R T
  };
  const TCase cases[] = {{"Steam_IAPWS", "Water", 5e-6, 2e-5},
                         {"CarbonDioxide", "CarbonDioxide", 1e-4, 5e-5},
                         {"R134a", "R134a", 1e-4, 5e-5},
                         {"Methane", "Methane", 1e-4, 5e-5}};
  const double excess[] = {1e-6, 1e-5, 1e-4, 1e-3, 0.01, 0.05, 0.1};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fluid);
    const std::vector<TLiquidRow> rows = ReadLiquidTable(c.Table);
    ASSERT_GT(rows.size(), 150u);
    auto f = CreateFluidObject(FindFluidIndex(c.Fluid));
    ASSERT_TRUE(f);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    const double R = static_cast<double>(hf->GasConstant / hf->Mw);
    int32_t err = 0;
    bool haveBase = false;
    double hBase = 0, hRefBase = 0;
    int checked = 0;
    for (size_t first = 0; first < rows.size();) {
      // The rows of one temperature, in rising pressure.
      size_t last = first;
      while (last + 1 < rows.size() && rows[last + 1].T == rows[first].T) ++last;
      const double T = rows[first].T;
      const Extended Ps = Call(*f, slotPSat, 1, 1, T, 0, 0, err);
      ASSERT_EQ(err, 0);
      for (double e : excess) {
        const double P = static_cast<double>(Ps) * (1 + e);
        SCOPED_TRACE("T=" + std::to_string(T) + " P/Psat-1=" + std::to_string(e));
        size_t k = first;
        while (k + 2 <= last && rows[k + 1].P < P) ++k;
        const TLiquidRow& a = rows[k];
        const TLiquidRow& b = rows[k + 1];
        const double w = (P - a.P) / (b.P - a.P);
        const double rhoRef = a.Rho + w * (b.Rho - a.Rho), hRef = a.H + w * (b.H - a.H);
        const Extended v = Call(*f, slotVolume, 2, 1, T, 2, P, err);
        ASSERT_EQ(err, 0);
        const Extended rho = 1 / v;
        // The root of the equation: p(T, rho) = P to 1e-9 of the density.
        const Extended dRho = 1E-7L * rho;
        const Extended slope = (hf->PressureTRho(T, rho + dRho) - hf->PressureTRho(T, rho - dRho)) / (2 * dRho);
        ASSERT_GT(slope, 0);
        EXPECT_LT(std::fabs(static_cast<double>((hf->PressureTRho(T, rho) - P) / (slope * rho))), 1e-9);
        EXPECT_NEAR(static_cast<double>(rho) / rhoRef, 1.0, c.RhoTol);
        const double h = static_cast<double>(Call(*f, slotEnthalpy, 2, 1, T, 2, P, err));
        ASSERT_EQ(err, 0);
        if (!haveBase) {
          haveBase = true;
          hBase = h;
          hRefBase = hRef;
        }
        EXPECT_NEAR(h - hBase, hRef - hRefBase, c.HTol * (std::fabs(hRef - hRefBase) + R * T));
        ++checked;
      }
      first = last + 1;
    }
    EXPECT_GE(checked, 80);
  }
}

}  // namespace
}  // namespace kov
