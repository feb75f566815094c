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

// Every reference row the program calls liquid (P above its own saturation
// pressure, which comes from the ancillary equation and lies within about
// 1e-5 of the equation's): the volume is the equation's liquid root (the
// pressure of the returned density is P to 1e-9 of the density), and it and
// the enthalpy agree with the independent evaluation. The water rows include
// the states where a forced 0.999 times the ancillary liquid volume came back
// (250 C just above 3976 kPa: 0.00125034 for 0.00125172 m^3/kg).
TEST_F(HelmholtzCompressedLiquidTest, TheLiquidJustAboveSaturationIsTheEquationsRoot) {
  struct TCase {
    const char* Fluid;
    const char* Table;
    double RhoTol;  // relative: the program's constants differ from the publication's in the last digits
    double HTol;    // relative to R T
  };
  const TCase cases[] = {{"Steam_IAPWS", "Water", 2e-6, 2e-5},
                         {"CarbonDioxide", "CarbonDioxide", 2e-5, 1e-4},
                         {"R134a", "R134a", 2e-5, 1e-4},
                         {"Methane", "Methane", 2e-5, 1e-4}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fluid);
    const std::vector<TLiquidRow> rows = ReadLiquidTable(c.Table);
    ASSERT_GT(rows.size(), 150u);
    auto f = CreateFluidObject(FindFluidIndex(c.Fluid));
    ASSERT_TRUE(f);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    const Extended R = hf->GasConstant / hf->Mw;
    int32_t err = 0;
    bool haveBase = false;
    double hBase = 0, hRefBase = 0;
    int checked = 0, nearest = 0;
    double lastT = -1, closest = 1;
    for (const TLiquidRow& row : rows) {
      const Extended Ps = Call(*f, slotPSat, 1, 1, row.T, 0, 0, err);
      ASSERT_EQ(err, 0);
      if (row.T != lastT) {
        if (lastT > 0 && closest < 2e-5) ++nearest;
        lastT = row.T;
        closest = 1;
      }
      if (row.P <= Ps * (1 + 2e-7)) continue;
      SCOPED_TRACE("T=" + std::to_string(row.T) + " P/Psat-1=" + std::to_string(row.P / Ps - 1));
      closest = std::min(closest, static_cast<double>(row.P / Ps - 1));
      const Extended v = Call(*f, slotVolume, 2, 1, row.T, 2, row.P, err);
      ASSERT_EQ(err, 0);
      const Extended rho = 1 / v;
      // The root of the equation: p(T, rho) = P to 1e-9 of the density.
      const Extended dRho = 1E-7L * rho;
      const Extended slope = (hf->PressureTRho(row.T, rho + dRho) - hf->PressureTRho(row.T, rho - dRho)) / (2 * dRho);
      ASSERT_GT(slope, 0);
      EXPECT_LT(std::fabs(static_cast<double>((hf->PressureTRho(row.T, rho) - row.P) / (slope * rho))), 1e-9);
      EXPECT_NEAR(static_cast<double>(rho) / row.Rho, 1.0, c.RhoTol);
      const Extended h = Call(*f, slotEnthalpy, 2, 1, row.T, 2, row.P, err);
      ASSERT_EQ(err, 0);
      if (!haveBase) {
        haveBase = true;
        hBase = static_cast<double>(h);
        hRefBase = row.H;
      }
      EXPECT_NEAR(static_cast<double>(h) - hBase, row.H - hRefBase, c.HTol * static_cast<double>(R) * row.T);
      ++checked;
    }
    if (closest < 2e-5) ++nearest;
    EXPECT_GT(checked, 120);
    // Nearly every temperature was tried within 2e-5 of its saturation pressure.
    EXPECT_GE(nearest, 10);
  }
}

}  // namespace
}  // namespace kov
