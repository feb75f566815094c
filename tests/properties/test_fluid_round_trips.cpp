// States that a round trip through the property functions found wrong or
// missing: a liquid just above the saturation pressure answered by a forced
// volume, by the vapour or not at all, inverse pairs that failed or took
// most of a second where the state exists, a pressure refused by a limit it
// satisfies, a triple point below absolute zero, and states thousands of
// kelvin outside a formulation answered without a word.
//
// The compressed liquid is checked against an evaluation of the same
// published equations written apart from the program
// (tools/helmholtz-reference.py --compressed-liquid, the tables
// tests/data/helmholtz-reference/<Fluid>-compressed-liquid.csv: the liquid
// root at P = Psat (1 + e), e from -3e-5 to 0.1, over the liquid range).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FluidCalls.h"
#include "UnitFixtures.h"
#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "properties/Fluid.h"
#include "properties/FluidFactory.h"
#include "properties/HelmholtzFluid.h"
#include "properties/PropertyState.h"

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

class FluidRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBatchEngine(FindDataFolder(""));
    UseKelvinKpaKjUnits();
    kov::Run.ErrorCode = 0;
  }
  void TearDown() override {
    StartBatchEngine(FindDataFolder(""));
    kov::Run.ErrorCode = 0;
  }
  TOwned<TFluid> Make(const char* Name) {
    auto f = CreateFluidObject(FindFluidIndex(Name));
    EXPECT_TRUE(f) << Name;
    return f;
  }
  static Extended Call(TFluid& F, int Slot, int32_t Kind1, Extended V1, int32_t Kind2, Extended V2,
                       int32_t& Err) {
    return CallSlot(F, Slot, Kind1, V1, Kind2, V2, Err);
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
TEST_F(FluidRoundTripTest, TheLiquidJustAboveSaturationIsTheEquationsRoot) {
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
      const Extended Ps = Call(*f, slotPSat, kT, T, 0, 0, err);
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
        const Extended v = Call(*f, slotVolume, kT, T, kP, P, err);
        ASSERT_EQ(err, 0);
        const Extended rho = 1 / v;
        // The root of the equation: p(T, rho) = P to 1e-9 of the density.
        const Extended dRho = 1E-7L * rho;
        const Extended slope = (hf->PressureTRho(T, rho + dRho) - hf->PressureTRho(T, rho - dRho)) / (2 * dRho);
        ASSERT_GT(slope, 0);
        EXPECT_LT(std::fabs(static_cast<double>((hf->PressureTRho(T, rho) - P) / (slope * rho))), 1e-9);
        EXPECT_NEAR(static_cast<double>(rho) / rhoRef, 1.0, c.RhoTol);
        const double h = static_cast<double>(Call(*f, slotEnthalpy, kT, T, kP, P, err));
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

// Liquid states of the switched-polynomial fluids just above their
// saturation pressure: the liquid, not the vapour (xenon) and not a failure
// (krypton), near the liquid density of the reference equation the fluids
// were fitted to (Lemmon and Span 2006, evaluated by
// tools/helmholtz-reference.py; the fit follows it within 2 %).
TEST_F(FluidRoundTripTest, SwitchedPolynomialLiquidsAboveSaturation) {
  struct TCase {
    const char* Fluid;
    Extended T, P;  // K, kPa
    double RhoRef;  // kg/m^3
  } const cases[] = {
      {"Xenon", 241.8L, 1964.2L, 2325.194},  // P_sat 1964.0035 here
      {"Krypton", 173.89L, 2755, 1936.349},
      {"Krypton", 177.39L, 5620, 1937.990},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended v = Call(*f, slotVolume, kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(1 / static_cast<double>(v) / c.RhoRef, 1.0, 0.02);
    Call(*f, slotEnthalpy, kT, c.T, kP, c.P, err);
    EXPECT_EQ(err, 0);
    const Extended vSat = Call(*f, slotVolume, kT, c.T, kX, 0, err);
    ASSERT_EQ(err, 0);
    EXPECT_LT(v, vSat * 1.001L);
  }
}

// Krypton's liquid at the switch density C (2.1345 rho_r), where the
// pressure of its equation stepped by 156 kPa at 173.89 K: the state is a
// root of the equation, given back through (T, v), with the cp and speed of
// sound of its own density. The density of the step came back, giving
// 2719.6 kPa for 2755 through (T, v), cp 0.219 and w 2054 m/s. Reference:
// Lemmon and Span (2006) by tools/helmholtz-reference.py.
TEST_F(FluidRoundTripTest, AStateAtASwitchOfTheEquationIsItsRoot) {
  struct TCase {
    Extended T, P;             // K, kPa
    double Rho, Cp, W;         // reference: kg/m^3, kJ/(kg K), m/s
  } const cases[] = {
      {173.89L, 2755, 1936.349, 0.66231, 443.05},
      {177.39L, 5620, 1937.990, 0.63919, 453.76},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("Krypton T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make("Krypton");
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    int32_t err = 0;
    const Extended v = Call(*f, slotVolume, kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(1 / static_cast<double>(v) / c.Rho, 1.0, 0.02);
    // A root: the state's own equation gives P at its density, through the
    // shared layer and through a (T, v) call of this and of another object.
    EXPECT_NEAR(static_cast<double>(hf->PressureTRho(c.T, 1 / v) / c.P), 1.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(Call(*f, slotPressure, kT, c.T, kV, v, err) / c.P), 1.0, 1e-9);
    EXPECT_EQ(err, 0);
    auto other = Make("Krypton");
    EXPECT_NEAR(static_cast<double>(Call(*other, slotPressure, kT, c.T, kV, v, err) / c.P), 1.0, 1e-9);
    const double cp = static_cast<double>(Call(*f, slotSpecHeat, kT, c.T, kP, c.P, err));
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(cp / c.Cp, 1.0, 0.02);
    const double w = static_cast<double>(Call(*f, slotSoundSpeed, kT, c.T, kP, c.P, err));
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(w / c.W, 1.0, 0.01);
    // The same state through (T, v) has the same cp and speed of sound.
    EXPECT_NEAR(static_cast<double>(Call(*f, slotSpecHeat, kT, c.T, kV, v, err)), cp, 1e-9 * cp);
    EXPECT_NEAR(static_cast<double>(Call(*f, slotSoundSpeed, kT, c.T, kV, v, err)), w, 1e-9 * w);
  }
}

// Across every bound of xenon's and krypton's equations (the densities A
// to E and H, the temperatures of F and G, where their blocks of terms meet)
// p, h, s and cp meet: on either side, 1E-9 of the density or temperature
// apart, cp agrees to 1E-3 of itself (it stepped by 19 % for xenon's vapour
// at A, 14 % for krypton's, 8 % for krypton's liquid at C, 40 % and 240 %
// at xenon's B and D just above Tc). The states are single-phase states of
// the reference equation. Along an isobar through A cp changes as the
// reference equation's does, and along an isotherm 1.3 K above Tc through
// the bounds D and B cp follows it (Lemmon and Span 2006 by
// tools/helmholtz-reference.py): xenon's cp went from 0.651 to 0.830 over
// 3.7 kPa at 0 C where the reference's rises 0.6 %, and from about 20 to 66
// across B near Tc.
TEST_F(FluidRoundTripTest, SwitchedPolynomialPropertiesMeetAcrossTheSwitches) {
  struct TSwitchCase {
    const char* Fluid;
    Extended T, Delta;  // K and reduced density, one of them on the bound
    bool AcrossT;       // the bound is a temperature's
  } const switches[] = {
      {"Xenon", 274.26L, 0.3690271065L, false},     {"Xenon", 247.09L, 2.1159010009L, false},
      {"Xenon", 400, 0.3690271065L, false},         {"Xenon", 291.04L, 1.0131868972L, false},
      {"Xenon", 291.04L, 1.0022688917L, false},     {"Xenon", 288.74L, 0.556816051L, false},
      {"Xenon", 288.74L, 1.3516436688L, false},     {"Xenon", 289.74L / 1.017293998L, 0.5L, true},
      {"Xenon", 289.74L / 0.852514919L, 1, true},   {"Krypton", 197.25L, 0.3722733342L, false},
      {"Krypton", 176.70L, 2.1345139692L, false},   {"Krypton", 300, 2.1345139692L, false},
      {"Krypton", 210.73L, 1.0220995683L, false},   {"Krypton", 210.73L, 1.0110855644L, false},
      {"Krypton", 208.433L, 0.5617142024L, false},  {"Krypton", 208.433L, 1.3635336914L, false},
      {"Krypton", 209.433L / 1.0309278351L, 0.48L, true}, {"Krypton", 209.433L / 0.8771929825L, 1, true},
  };
  for (const TSwitchCase& c : switches) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)) +
                 " delta=" + std::to_string(static_cast<double>(c.Delta)));
    auto f = Make(c.Fluid);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    int32_t err = 0;
    Extended p[2], h[2], s[2], cp[2];
    for (int k = 0; k < 2; ++k) {
      const Extended side = k == 0 ? 1 - 1E-9L : 1 + 1E-9L;
      const Extended v = hf->vc / (c.AcrossT ? c.Delta : c.Delta * side);
      const Extended T = c.AcrossT ? c.T * side : c.T;
      // The two volumes lie closer than the remembered state's match.
      Program.LastFluidState[10] = -1;
      p[k] = Call(*f, slotPressure, kT, T, kV, v, err);
      ASSERT_EQ(err, 0);
      Program.LastFluidState[10] = -1;
      h[k] = Call(*f, slotEnthalpy, kT, T, kV, v, err);
      Program.LastFluidState[10] = -1;
      s[k] = Call(*f, slotEntropy, kT, T, kV, v, err);
      Program.LastFluidState[10] = -1;
      cp[k] = Call(*f, slotSpecHeat, kT, T, kV, v, err);
      ASSERT_EQ(err, 0);
    }
    EXPECT_NEAR(static_cast<double>(p[1] / p[0]), 1.0, 1e-6);
    EXPECT_NEAR(static_cast<double>(h[1] - h[0]), 0.0, 1e-5);
    EXPECT_NEAR(static_cast<double>(s[1] - s[0]), 0.0, 1e-7);
    EXPECT_NEAR(static_cast<double>(cp[1] / cp[0]), 1.0, 1e-3);
  }
  struct TIsobarCase {
    const char* Fluid;
    Extended T, P1, P2;     // K, kPa
    double Cp1, Cp2;        // reference, kJ/(kg K)
  } const isobars[] = {
      {"Xenon", 273.15L, 4118.69L, 4122.37L, 0.78421, 0.78916},
      {"Krypton", 203.15L, 4149, 4151, 0.95823, 0.96027},
  };
  for (const TIsobarCase& c : isobars) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const double cp1 = static_cast<double>(Call(*f, slotSpecHeat, kT, c.T, kP, c.P1, err));
    ASSERT_EQ(err, 0);
    const double cp2 = static_cast<double>(Call(*f, slotSpecHeat, kT, c.T, kP, c.P2, err));
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(cp2 / cp1, c.Cp2 / c.Cp1, 0.005);
    EXPECT_NEAR(cp1 / c.Cp1, 1.0, 0.05);
  }
  struct TIsothermCase {
    const char* Fluid;
    Extended T;             // K
    double Delta[4], Cp[4];  // reduced densities; reference cp, kJ/(kg K)
  } const isotherms[] = {
      {"Xenon", 291.04L, {0.96, 1.0, 1.02, 1.06}, {22.9348, 24.0252, 23.5688, 21.0347}},
      {"Krypton", 210.73L, {0.96, 1.0, 1.02, 1.06}, {26.7229, 27.7956, 27.2527, 24.4181}},
  };
  for (const TIsothermCase& c : isotherms) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    for (int k = 0; k < 4; ++k) {
      int32_t err = 0;
      Program.LastFluidState[10] = -1;
      const double cp = static_cast<double>(Call(*f, slotSpecHeat, kT, c.T, kV, hf->vc / c.Delta[k], err));
      ASSERT_EQ(err, 0);
      EXPECT_NEAR(cp / c.Cp[k], 1.0, 0.1) << "delta=" << c.Delta[k];
    }
  }
}

// A vapour just above its saturation temperature, asked by (P, h) right
// after its own (T, P) call: a trial temperature of the search fell on the
// saturation line, and the saturated vapour came back (203.272991 K) for a
// state 0.0088 K above it, whose h is 0.0019 kJ/kg above the saturated
// vapour's. The pair gives its temperature back.
TEST_F(FluidRoundTripTest, AVapourBesideTheSaturationLineIsNotTheSaturatedOne) {
  auto f = Make("Xenon");
  int32_t err = 0;
  const Extended P = 588.9510173968697L;
  const Extended T = Call(*f, slotTSat, kP, P, 0, 0, err) + 0.0088L;
  ASSERT_EQ(err, 0);
  const Extended h = Call(*f, slotEnthalpy, kT, T, kP, P, err);
  ASSERT_EQ(err, 0);
  const Extended back = Call(*f, slotTemperature, kP, P, kH, h, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(back), static_cast<double>(T), 1e-6);
  EXPECT_EQ(Call(*f, slotQuality, kP, P, kH, h, err), 100);
}

// Inverse pairs give back the state they were made from: wet states of
// quality 0.01 by (h, s), liquids by (P, v) and (u, s), a dense xenon by
// (P, v), states at a few millipascals by (P, h), (P, s) and (P, v).
TEST_F(FluidRoundTripTest, InversePairsFindTheStateTheyCameFrom) {
  struct TCase {
    const char* Fluid;
    int32_t Kind2;  // kX or kP: the forward state (T, Kind2 = Second)
    Extended T, Second;
    int32_t InA, InB;  // the inverse pair
  } const cases[] = {
      {"Ammonia", kX, 196.0L, 0.01L, kH, kS},         // -77.15 C
      {"Steam_IAPWS", kX, 273.65L, 0.01L, kH, kS},    // 0.5 C
      {"R22", kP, 120, 0.05265L, kP, kV},
      {"Propane", kP, 250, 8503, kP, kV},
      {"R134a", kP, 280, 4842, kP, kV},
      {"Steam_IAPWS", kP, 400, 6000, kP, kV},
      {"Krypton", kP, 139.583L, 1.01L * 378.77L, kU, kS},  // -133.567 C, 1.01 P_sat
      {"Xenon", kP, 161.9L, 346500, kP, kV},               // -111.25 C
      // Wet states of quality 0.01 near the triple point, where h at fixed s
      // along the dome turns over just past the saturated liquid and has a
      // second root at a negative quality a few kelvin away.
      {"Propane", kX, 114.3645L, 0.01L, kH, kS},  // -158.7855 C
      {"Propane", kX, 91.24976L, 0.01L, kH, kS},
      {"R22", kX, 116.5L, 0.01L, kH, kS},    // -156.65 C
      {"R22", kX, 141.78L, 0.01L, kH, kS},   // -131.37 C
      {"R134a", kX, 170.4L, 0.01L, kH, kS},  // -102.75 C
      {"Ethane", kX, 120.80787L, 0.01L, kH, kS},
      {"n-Butane", kX, 140.73984L, 0.01L, kH, kS},
      {"Air_ha", kX, 90.615627L, 0.01L, kH, kS},
      // Pressures of a few millipascals and below, near propane's triple
      // point: the saturation temperature and the isochore are found to a
      // part of the pressure, not to 1E-6 kPa (more than the pressure).
      {"Propane", kP, 93.19131L, 2.892929E-6L, kP, kH},  // vapour, P just below P_sat
      {"Propane", kP, 93.19131L, 2.892929E-6L, kP, kV},
      {"Propane", kX, 91.24976L, 0.5L, kP, kV},
      {"Propane", kX, 91.24976L, 0.01L, kP, kH},
      {"Propane", kX, 91.24976L, 0.01L, kP, kS},
      // Krypton's vapour below its triple-point pressure: (P, h) and (P, s)
      // gave the wet state at the ancillary's saturation temperature of P,
      // 81.4 K, below the fluid's range.
      {"Krypton", kP, 119.9517307L, 1.077368663L, kP, kH},
      {"Krypton", kP, 127.5703977L, 1.179545938L, kP, kS},
      // Xenon at 326 MPa (a single phase of terms of the type's own, found
      // by Newton steps with difference quotients).
      {"Xenon", kP, 436.662234L, 326184.9391L, kH, kS},
  };
  const int slotOf[8] = {0, slotTemperature, slotPressure, slotEnthalpy, slotIntEnergy, slotEntropy, slotVolume, 0};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)) +
                 " pair " + std::to_string(c.InA) + std::to_string(c.InB));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended a = c.InA == c.Kind2 ? c.Second : Call(*f, slotOf[c.InA], kT, c.T, c.Kind2, c.Second, err);
    ASSERT_EQ(err, 0);
    const Extended b = Call(*f, slotOf[c.InB], kT, c.T, c.Kind2, c.Second, err);
    ASSERT_EQ(err, 0);
    const Extended T = Call(*f, slotTemperature, c.InA, a, c.InB, b, err);
    EXPECT_EQ(err, 0);
    if (err == 0) {
      EXPECT_NEAR(static_cast<double>(T), static_cast<double>(c.T), 1e-5 * static_cast<double>(c.T));
    }
  }
}

// A compressed liquid's u and s hardly tell its pressure (at a given s, u
// changes with v by P dv only): a search stopped at a residual of 1E-7 of u
// gave propylene's liquids back a part in 1E6 off in T and up to 1E-4 in P
// (7914.82 kPa for 7913.92). At 144 kPa the saturated liquid of 104.78 K
// has the pair to 1E-8, which the search for a wet state took, 0.018 K
// off. The pair gives back the state's own T, and P to what the rounding
// of u and s allows (at 144 kPa, where a residual of u of a part in 1E15
// moves P by a part in 1E6).
TEST_F(FluidRoundTripTest, ACompressedLiquidsUAndSGiveBackItsPressure) {
  struct TCase {
    Extended T, P;
    double PTol;
  } const cases[] = {{150.2610348L, 7913.917698L, 1e-7},
                     {145.9514957L, 18530.44733L, 1e-7},
                     {118.6901886L, 6494.329462L, 1e-7},
                     {104.7976099L, 143.9751291L, 1e-5}};
  auto f = Make("Propylene");
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.T));
    int32_t err = 0;
    const Extended u = Call(*f, slotIntEnergy, kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    const Extended s = Call(*f, slotEntropy, kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    const Extended T = Call(*f, slotTemperature, kU, u, kS, s, err);
    EXPECT_EQ(err, 0);
    const Extended P = Call(*f, slotPressure, kU, u, kS, s, err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(T / c.T), 1.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(P / c.P), 1.0, c.PTol);
  }
}

// A cold compressed liquid by (T, s) where the type's terms are its own (no
// exact slope for the density search): the search stopped within 1E-7 of s,
// which left xenon's pressure at 9.6 MPa 0.1 kPa off (9564.964 for
// 9565.065). The pair gives the pressure back.
TEST_F(FluidRoundTripTest, AColdLiquidsTemperatureAndEntropyGiveBackItsPressure) {
  struct TCase {
    const char* Fluid;
    Extended T, P;  // K, kPa
  } const cases[] = {{"Xenon", 163.45131612281193L, 9565.064734L},
                     {"Krypton", 120, 20000},
                     {"Xenon", 200, 50000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended s = Call(*f, slotEntropy, kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    const Extended P = Call(*f, slotPressure, kT, c.T, kS, s, err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(P / c.P), 1.0, 1e-8);
  }
}

// Air's saturated densities are refined on its equation with a difference
// quotient for the pressure's slope, whose noise can keep the secant from
// the last digits: at these temperatures (met by the searches of wet
// states) the ancillary density came back unrefined, a step in the wet
// states that a wet (h, s) state at 105.1945 K fell into.
TEST_F(FluidRoundTripTest, AirsSaturatedDensitiesLieOnItsEquation) {
  auto f = Make("Air_ha");
  auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
  ASSERT_NE(hf, nullptr);
  for (Extended T : {105.194450438241413628L, 105.940863431235772381L, 117.385650702817392346L}) {
    SCOPED_TRACE(static_cast<double>(T));
    const Extended rho = hf->rho_satLiq(T), P = hf->P_satAnc(T, 0);
    EXPECT_NEAR(static_cast<double>(hf->PressureTRho(T, rho) / P), 1.0, 1e-8);
  }
}

// The saturation line is the ancillary saturation pressure, with the
// saturated densities of the equation of state at that pressure: a single
// phase a part in 1E5 beside it has nearly the saturated volume (the
// vapour's 1E-5 larger, as an ideal gas's; ammonia's vapour was 0.65 %
// smaller near its triple point, krypton's 1.3E-3 off), and the round trips
// there find the state.
TEST_F(FluidRoundTripTest, SingleAndTwoPhaseMeetAtTheSaturationLine) {
  struct TCase {
    const char* Fluid;
    Extended T;
  } const cases[] = {{"Ammonia", 196.5L}, {"Ammonia", 196.0L}, {"Krypton", 119.15L}, {"Krypton", 128.15L},
                     {"Krypton", 138.15L}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended Ps = Call(*f, slotPSat, kT, c.T, 0, 0, err);
    ASSERT_EQ(err, 0);
    const Extended vV = Call(*f, slotVolume, kT, c.T, kX, 1, err), vL = Call(*f, slotVolume, kT, c.T, kX, 0, err);
    ASSERT_EQ(err, 0);
    const Extended vGas = Call(*f, slotVolume, kT, c.T, kP, Ps * (1 - 1E-5L), err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(vGas / vV - 1), 1e-5, 2e-6);
    const Extended vLiquid = Call(*f, slotVolume, kT, c.T, kP, Ps * (1 + 1E-5L), err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(vLiquid / vL - 1), 0, 1e-6);
    // A wet state by (P, v), a vapour by (T, s).
    const Extended vWet = vL + 0.5L * (vV - vL);
    const Extended T = Call(*f, slotTemperature, kP, Ps, kV, vWet, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(T / c.T), 1.0, 1e-6);
    const Extended sGas = Call(*f, slotEntropy, kT, c.T, kP, Ps * (1 - 1E-3L), err);
    ASSERT_EQ(err, 0);
    const Extended P = Call(*f, slotPressure, kT, c.T, kS, sGas, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(P / (Ps * (1 - 1E-3L))), 1.0, 1e-6);
  }
}

// (h, s) of wet ammonia, krypton, xenon and air, of ammonia's vapour near
// saturation and of xenon's took up to a large part of a second a call: a
// call is a few milliseconds (bench/bench_inverse_states.cpp times them);
// here it must stay under a tenth of a second of processor time, a bound a
// machine five times slower still meets.
TEST_F(FluidRoundTripTest, InverseCallsNearSaturationAreQuick) {
  struct TCase {
    const char* Fluid;
    Extended T;
    int32_t Kind2;
    Extended Second;
  } const cases[] = {{"Ammonia", 196.0L, kX, 0.01L},         {"Krypton", 150, kX, 0.01L},
                     {"Xenon", 200, kX, 0.01L},               {"Air_ha", 90.615627L, kX, 0.01L},
                     {"Ammonia", 238.8803032L, kP, 96.61150473L}, {"Ammonia", 198.671915L, kP, 154.094501L},
                     {"Xenon", 165.4213238L, kP, 266.5926398L},   {"Xenon", 202.9840641L, kP, 745.3727813L}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended h = Call(*f, slotEnthalpy, kT, c.T, c.Kind2, c.Second, err);
    ASSERT_EQ(err, 0);
    const Extended s = Call(*f, slotEntropy, kT, c.T, c.Kind2, c.Second, err);
    ASSERT_EQ(err, 0);
    const std::clock_t start = std::clock();
    const Extended T = Call(*f, slotTemperature, kH, h, kS, s, err);
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(T), static_cast<double>(c.T), 1e-4);
    EXPECT_LT(seconds, 0.1);
  }
}

// The saturation pressure of propane near its triple point (about 2E-7 kPa)
// lies below the lowest pressure a call may give (1E-6 kPa): the program's
// own saturated states there are answered, and the same pressure given back
// with a temperature or an enthalpy is refused as out of range (140).
TEST_F(FluidRoundTripTest, PressuresBelowAMillipascalAreAnsweredButNotTaken) {
  auto f = Make("Propane");
  int32_t err = 0;
  const Extended T0 = 85.98L;  // -187.17 C
  const Extended P = Call(*f, slotPSat, kT, T0, 0, 0, err);
  ASSERT_EQ(err, 0);
  ASSERT_LT(P, 1E-6L);
  // The saturated vapour is the ideal gas there: v = R T / P with R =
  // 8.31434 / 44.09562 kJ/(kg K) (B rho is about a part in 1E9).
  const Extended v = Call(*f, slotVolume, kT, T0, kX, 1, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(v * P / T0), 8.31434 / 44.09562, 1e-8);
  const Extended h = Call(*f, slotEnthalpy, kT, T0, kX, 1, err);
  ASSERT_EQ(err, 0);
  Call(*f, slotEnthalpy, kT, T0 + 5, kP, P, err);
  EXPECT_EQ(err, msgPressureOutOfRange);
  Call(*f, slotTemperature, kP, P, kH, h, err);
  EXPECT_EQ(err, msgPressureOutOfRange);
  Call(*f, slotEnthalpy, kT, T0 + 5, kP, 0, err);
  EXPECT_EQ(err, msgPressureOutOfRange);
}

// A blend has no triple point: not available (as moist air's), not -999 R
// converted to -555 K.
TEST_F(FluidRoundTripTest, ABlendHasNoTriplePoint) {
  auto f = Make("R410A");
  int32_t err = 0;
  Call(*f, slotTTriple, 0, 0, 0, 0, err);
  EXPECT_EQ(err, msgPropertiesNotAvailable);
  EXPECT_EQ(kov::Run.MessageParams[1], "Triple point");
}

// States thousands of kelvin above what the refrigerant fits hold are
// refused with the range (R410A at 5000 C gave -457,362 kJ/kg); states
// inside are answered. Water has no range for its single-phase states: its
// state at 5000 C is computed as any other (2,145,752.9 kJ/kg, where the
// formulation's terms run away).
TEST_F(FluidRoundTripTest, StatesFarAboveTheFormulationsAreOutOfRange) {
  struct TCase {
    const char* Fluid;
    Extended T;
    int32_t Expected;
  } const cases[] = {{"R410A", 5273.15L, msgTemperatureOutOfRange}, {"Steam", 5273.15L, 0},
                     {"R134a_mh", 2000, msgTemperatureOutOfRange}, {"R410A", 400, 0},
                     {"Steam", 1500, 0}, {"R134a_mh", 500, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    Call(*f, slotEnthalpy, kT, c.T, kP, 100, err);
    EXPECT_EQ(err, c.Expected);
  }
}

// Each fluid checks a temperature against both ends of its range and a
// pressure against its limit, with the message naming the range; a state
// that an inverse pair finds outside the range gets the message a call with
// that temperature or pressure gets, not a value and not "did not converge".
// The expected temperatures of the inverse states are hand calculations:
// R134a at 100 kPa and 0.42200 m^3/kg is near an ideal gas, T = P v M / R =
// 100 x 0.4220047 x 102.032 / 8.314462 = 517.9 K (above its 455 K); the
// others are states whose temperature lies plainly outside the range (carbon dioxide at
// -66 C below its triple point 216.59 K; nitrogen at 1.2 GPa above 1 GPa).
TEST_F(FluidRoundTripTest, StatesOutsideTheRangeGetTheRangeMessage) {
  struct TCase {
    const char* Fluid;
    int Slot;
    int32_t Kind1;
    Extended V1;
    int32_t Kind2;
    Extended V2;
    int32_t Expected;
    const char* Range;  // message parameter 1
  } const cases[] = {
      // Given temperatures and pressures.
      {"Ammonia_mh", slotEnthalpy, kT, 135.5L, kP, 113074, msgTemperatureOutOfRange, "195.5 < T [K] < 810.9"},
      {"Ammonia_mh", slotEnthalpy, kT, 900, kP, 100, msgTemperatureOutOfRange, "195.5 < T [K] < 810.9"},
      {"R410A", slotEnthalpy, kT, 150, kP, 100, msgTemperatureOutOfRange, "172.6 < T [K] < 690.6"},
      // States found by inverse pairs.
      {"R134a", slotTemperature, kP, 100, kV, 0.4220046762060431L, msgTemperatureOutOfRange, "169.9 < T [K] < 460"},
      {"Steam_IAPWS", slotTemperature, kH, 16170.928627261144L, kS, 14.05910746639807L, msgTemperatureOutOfRange,
       "273.1 < T [K] < 5000"},
      {"CarbonDioxide", slotTemperature, kH, -413.9521402829932L, kS, -2.4339683160062524L,
       msgTemperatureOutOfRange, "216.6 < T [K] < 1100"},
      {"Nitrogen", slotPressure, kT, 146.193L, kV, 0.0008244906663415199L, msgPressureOutOfRange,
       "0 < P [kPa] < 1000000"},
      // A given (T, v) far beyond the pressure limit: R134a at 300 K and
      // 2000 kg/m^3 is at about 1.6 GPa on its equation (a python
      // evaluation of the published residual terms), over ten times 70 MPa.
      {"R134a", slotPressure, kT, 300, kV, 0.0005L, msgPressureOutOfRange, "0 < P [kPa] < 70000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " " + std::to_string(static_cast<double>(c.V1)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    Call(*f, c.Slot, c.Kind1, c.V1, c.Kind2, c.V2, err);
    EXPECT_EQ(err, c.Expected);
    EXPECT_EQ(kov::Run.MessageParams[1], c.Range);
  }
}

// The same states through (P, h) and (P, s): the state lies above the
// fluid's highest temperature, which the message says (it was "did not
// converge"). The inputs are the state's h and s at 1.2 TMax, evaluated
// without the range check.
TEST_F(FluidRoundTripTest, PressurePairsOfAStateAboveTheRangeSayWhy) {
  for (const char* name : {"R134a", "CarbonDioxide", "Nitrogen"}) {
    SCOPED_TRACE(name);
    auto f = Make(name);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    const Extended T = 1.2L * hf->TMax, P = 1000;
    hf->SkipRangeCheck = 1;
    Program.LastFluidState[10] = -1;
    hf->SolveState(2, kH, kT, kP, T, P);
    hf->SkipRangeCheck = 0;
    ASSERT_EQ(kov::Run.ErrorCode, 0);
    const Extended h = Program.LastFluidState[kH], s = Program.LastFluidState[kS];
    int32_t err = 0;
    for (const auto& [kind, value] : {std::pair{kH, h}, std::pair{kS, s}}) {
      Call(*f, slotTemperature, kP, P, kind, value, err);
      EXPECT_EQ(err, msgTemperatureOutOfRange) << kind;
      EXPECT_EQ(kov::Run.MessageParams[2], FormatNumber(T, MakeFormat(fkAutomatic, 4)) + " K");
    }
  }
}

// A liquid below the fluid's lowest temperature, given by (P, h) or (h, s):
// the state lies below the range, which the message says, as the (T, P)
// call of the state does (it was "did not converge": the searches go no
// further than 0.9 TMin). The inputs are the liquid's h and s at a fraction
// of TMin and a pressure, evaluated without the range check.
TEST_F(FluidRoundTripTest, PairsOfALiquidBelowTheRangeSayWhy) {
  for (const char* name : {"Krypton", "Xenon", "Propane", "Nitrogen"}) {
    auto f = Make(name);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    ASSERT_NE(hf, nullptr);
    for (const Extended fraction : {0.8L, 0.7L})
      for (const Extended P : {100.0L, 10000.0L}) {
        SCOPED_TRACE(std::string(name) + " T=" + std::to_string(static_cast<double>(fraction)) +
                     " TMin, P=" + std::to_string(static_cast<double>(P)));
        hf->SkipRangeCheck = 1;
        Program.LastFluidState[10] = -1;
        hf->SolveState(2, kH, kT, kP, fraction * hf->TMin, P);
        hf->SkipRangeCheck = 0;
        ASSERT_EQ(kov::Run.ErrorCode, 0);
        ASSERT_LT(Program.LastFluidState[kV], hf->vc);
        const Extended h = Program.LastFluidState[kH], s = Program.LastFluidState[kS];
        int32_t err = 0;
        for (const auto& [kind, value] : {std::pair{kP, P}, std::pair{kS, s}}) {
          Program.LastFluidState[10] = -1;
          Call(*f, slotTemperature, kind, value, kH, h, err);
          EXPECT_EQ(err, msgTemperatureOutOfRange) << "with " << kind;
        }
      }
  }
}

// A "_mh" fluid just above its critical temperature, where the Newton
// runs for the volume circle: the volume is the equation's root (its
// pressure is the given one; it was the corresponding-states start 0.0032397,
// whose pressure is 12545 kPa), near the root 0.002595 m^3/kg of an independent
// evaluation of the same equation; real ammonia (Tillner-Roth) has 0.0027177.
// Far above the fluid's pressure a warning says so under $WARNINGS ON (the
// equation's vapour branch gave 2.24E16 kJ/kg at 1 GPa).
TEST_F(FluidRoundTripTest, MartinHouStatesNearTheCriticalPointSatisfyTheEquation) {
  auto f = Make("Ammonia_mh");
  int32_t err = 0;
  const Extended T = 409.48205555555554L, P = 15000;  // 136.332 C
  const Extended v = Call(*f, slotVolume, kT, T, kP, P, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(v), 0.002595, 0.002595 * 2e-3);
  EXPECT_NEAR(static_cast<double>(Call(*f, slotPressure, kT, T, kV, v, err)), 15000, 1e-6);
  EXPECT_EQ(err, 0);
  Settings.Preferences.DisplayWarningsPref = 1;
  const TCurrentProblemScope noProblem(nullptr);
  ClearWarningsAfter(0);
  Call(*f, slotEnthalpy, kT, 425.43L, kP, 1E6L, err);
  EXPECT_EQ(err, 0);
  bool warned = false;
  for (const std::string& line : Warnings.WarningLines) warned = warned || line.rfind("Pressure is out of range.", 0) == 0;
  EXPECT_TRUE(warned);
  ClearWarningsAfter(0);
  Settings.Preferences.DisplayWarningsPref = 0;
}

// States of the fluids' own range that inverse pairs refused or answered
// with another root: R410A compressed liquid above its critical pressure by
// (P, h) (error 210), its liquid by (h, s) (answered at 44 K), water's
// liquid at 90 MPa by (T, s) and (u, s) and at 100 MPa by (T, v) (error
// 217). Each is the state the forward call gives: the inverse gives back its
// temperature or pressure.
TEST_F(FluidRoundTripTest, ExistingStatesAreFoundByTheirInversePairs) {
  struct TCase {
    const char* Fluid;
    Extended T, P;
    int32_t Kind1, Kind2, Want;
  } const cases[] = {
      {"R410A", 328.0138888888889L, 4975.567126828221L, kP, kH, kT},
      {"R410A", 244.3686519L, 5130.864932L, kP, kH, kT},
      {"R410A", 236.2033017L, 715.0020496L, kH, kS, kT},
      {"R410A", 185.7362495L, 133.7404898L, kH, kS, kT},
      // R410A liquid a few kPa below its critical pressure by (P, h) (error
      // 210: the dome's enthalpy of vaporisation there is below zero, and its
      // "quality" of 22.7 a state of nothing), and its liquid 0.1 K below Tc
      // above Pc by every pair with P or v (errors 210 and 217, and (P, v) at
      // 368.7 K: the liquid line turns down in its last hundredths of a
      // kelvin, and the search stepped over the root).
      {"R410A", 298.4402713L, 4918.55192L, kP, kH, kT},
      {"R410A", 340.429956L, 4921.699279L, kP, kH, kT},
      {"R410A", 345.1794077L, 7055.687842L, kP, kH, kT},
      {"R410A", 345.1794077L, 7055.687842L, kP, kS, kT},
      {"R410A", 345.1794077L, 7055.687842L, kP, kU, kT},
      {"R410A", 345.1794077L, 7055.687842L, kH, kS, kT},
      {"R410A", 345.1794077L, 7055.687842L, kP, kV, kT},
      {"R410A", 345.1525837L, 6563.409742L, kP, kV, kT},
      {"Steam", 273.65L, 90000, kT, kS, kP},
      {"Steam", 273.65L, 90000, kU, kS, kT},
      {"Steam", 293.15L, 100000, kT, kV, kP},
  };
  const int slotOf[8] = {0, slotTemperature, slotPressure, slotEnthalpy, slotIntEnergy, slotEntropy, slotVolume, 0};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    Extended val[8] = {0, c.T, c.P};
    for (int32_t k : {c.Kind1, c.Kind2})
      if (k > kP) val[k] = Call(*f, slotOf[k], kT, c.T, kP, c.P, err);
    if (std::string(c.Fluid) == "R410A" && c.T > 344.781512L) {
      EXPECT_EQ(err, msgEquationHasNoState);  // a liquid where the blend's lines cross
      continue;
    }
    ASSERT_EQ(err, 0);
    const Extended got = Call(*f, slotOf[c.Want], c.Kind1, val[c.Kind1], c.Kind2, val[c.Kind2], err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(got / val[c.Want]), 1, 1e-5);
  }
}

// Nothing is wet above the critical temperature: R404A's state at 141.21 C
// and 18680.9 kPa, given by its h and s (to the digits of a printed
// solution), was answered as a wet state at 162.17 C (x = 0.786, and h there
// 289.05), the dome's secant run on past Tc along the saturation pressure's
// equation. It is found again, a fluid above Tc.
TEST_F(FluidRoundTripTest, AStateAboveTheCriticalTemperatureIsNeverWet) {
  auto f = Make("R404A");
  const Extended h = 256.8218081620377L, s = 0.754346103337956L;
  int32_t err = 0;
  EXPECT_NEAR(static_cast<double>(Call(*f, slotTemperature, kH, h, kS, s, err)), 414.36, 0.01);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(static_cast<double>(Call(*f, slotPressure, kH, h, kS, s, err)), 18680.9, 1);
  EXPECT_EQ(Call(*f, slotQuality, kH, h, kS, s, err), 100);
  EXPECT_EQ(err, 0);
}

// R410A 0.1 K below its critical temperature, where its saturated liquid and
// vapour meet (no enthalpy of vaporisation): (T, s) and (T, h) of a state
// there gave -1.41E+29 kPa, a quality of minus infinity put through the
// bubble-to-dew pressure line. The isotherm has no dome there; the answer is
// the equation's state of that s or h on the isotherm, near the dew
// pressure, and no liquid. The s and h are those of the (T, P) call at 0.999
// times the dew pressure, 4937.851393 kPa (mh-near-critical-reference.py
// R410A 72.0277777777778 1); the dew state itself, where the dew line lies
// above the bubble line (4937.710264), is no state of the model (912).
TEST_F(FluidRoundTripTest, ABlendsIsothermWhereItsSaturatedEndsMeetHasNoDome) {
  auto f = Make("R410A");
  const Extended T = 345.17777777777775L;
  int32_t err = 0;
  Call(*f, slotPressure, kT, T, kX, 1, err);
  EXPECT_EQ(err, msgEquationHasNoState);
  err = 0;
  const Extended Pd = 4937.851393L;
  const int slotOf[6] = {0, slotTemperature, slotPressure, slotEnthalpy, slotIntEnergy, slotEntropy};
  for (const int32_t kind : {kS, kH}) {
    SCOPED_TRACE(kind);
    Program.LastFluidState[10] = -1;
    const Extended y = Call(*f, slotOf[kind], kT, T, kP, 0.999L * Pd, err);
    ASSERT_EQ(err, 0);
    Properties.MH.LastCode = -99;
    const Extended P = Call(*f, slotPressure, kT, T, kind, y, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(P / Pd), 1, 0.01);
    EXPECT_EQ(Call(*f, slotQuality, kT, T, kind, y, err), 100);
    EXPECT_EQ(err, 0);
  }
}

// Inverse calls that took a fifth of a second or more: a saturated vapour
// given by its own u and s (the wet search missed the edge of the dome and
// a secant on volume crossed the whole wet region), the same near krypton's
// critical point, and a cold compressed liquid by (u, s); and a blend just
// above its critical point (50 ms). Each gives back the temperature of the
// state it came from, the state of the forward call not remembered, in a
// few milliseconds (bench/bench_inverse_states.cpp times the calls): here
// in under a tenth of a second of processor time, a bound a machine five
// times slower still meets.
TEST_F(FluidRoundTripTest, InverseCallsAtTheDomeAndInTheColdLiquidAreQuick) {
  struct TCase {
    const char* Fluid;
    Extended T;
    int32_t Kind2;
    Extended Second;
    int32_t Kind1;
  } const cases[] = {{"Ammonia", 397.15L, kX, 1, kU},
                     {"Ammonia", 300, kX, 1, kU},
                     {"Krypton", 190, kX, 0.3L, kH},
                     {"Ammonia", 207.9122929L, kP, 15377.707L, kU},
                     {"Ammonia", 215.5538648L, kP, 13557.53265L, kU},
                     // R404A just above its critical point (50 ms: the
                     // liquid line searched twice over for an entropy above
                     // every saturated liquid's).
                     {"R404A", 352.206444685063901L, kP, 3773.57907330660741L, kH},
                     {"R404A", 352.206444685063901L, kP, 3773.57907330660741L, kU}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " T=" + std::to_string(static_cast<double>(c.T)));
    auto f = Make(c.Fluid);
    int32_t err = 0;
    const Extended y = Call(*f, c.Kind1 == kU ? slotIntEnergy : slotEnthalpy, kT, c.T, c.Kind2, c.Second, err);
    const Extended s = Call(*f, slotEntropy, kT, c.T, c.Kind2, c.Second, err);
    ASSERT_EQ(err, 0);
    Program.LastFluidState[10] = -1;
    Properties.MH.LastCode = -99;
    const std::clock_t start = std::clock();
    const Extended T = Call(*f, slotTemperature, c.Kind1, y, kS, s, err);
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(T), static_cast<double>(c.T), 1e-5);
    EXPECT_LT(seconds, 0.1);
  }
}

}  // namespace
}  // namespace kov
