// End to end: the older real-fluid family ("_mh" fluids) in equations, through
// the batch entry that kovsolve uses.
//
// R11's reference values come from the ancillary equations of the R11
// reference equation of state (Jacobsen, Penoncello and Lemmon 1992; printed
// by tools/mh-r11-reference.py): saturation pressure and saturated-liquid
// density. The Martin-Hou equation is an older fit, so it is held to 1 % on
// pressure and 0.5 % on liquid density. Other expected values are worked out
// by hand in the comments.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "core/FluidTable.h"
#include "core/RunState.h"
#include "core/Settings.h"

#include "E2eSupport.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

const char* English = "$UnitSystem Eng F psia\n";

TBatchResult Solve(const std::string& text) {
  StartBatchEngine(FindDataFolder(""));
  Settings.Preferences.DisplayWarningsPref = 1;
  return kovtest::SolveFresh(text);
}

long double Value(const TBatchResult& r, const std::string& name) {
  const auto v = kovtest::NumericValues(r.Output);
  EXPECT_TRUE(v.count(name)) << name << " missing in\n" << r.Output << r.ErrorOutput;
  return v.count(name) ? v.at(name) : -1.0e300L;
}

#define EXPECT_REL(got, want, rel) \
  EXPECT_NEAR(static_cast<double>(got), (want), (rel) * std::fabs(want)) << #got

TEST(MHFluidsE2E, R11SaturationPressureAndLiquidDensityFollowTheReferenceEquation) {
  struct TRow {
    double TF, Psat, RhoL;  // F, psia, lbm/ft^3 (reference equation's ancillaries)
  };
  const TRow rows[] = {
      {0, 2.55336, 98.2537}, {40, 7.03047, 95.1482}, {74.87, 14.75436, 92.3329},
      {100, 23.58547, 90.2266}, {150, 52.75039, 85.7881}, {200, 103.30186, 80.8991},
      {250, 183.15594, 75.3157},
  };
  std::ostringstream text;
  text << English;
  for (int i = 0; i < 7; ++i) {
    text << "P" << i << " = P_sat(R11, T=" << rows[i].TF << ")\n";
    text << "Q" << i << " = pressure(R11, T=" << rows[i].TF << ", x=0)\n";
    text << "D" << i << " = density(R11, T=" << rows[i].TF << ", x=0)\n";
  }
  const TBatchResult r = Solve(text.str());
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  for (int i = 0; i < 7; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_REL(Value(r, "P" + n), rows[i].Psat, 0.01);
    EXPECT_REL(Value(r, "Q" + n), rows[i].Psat, 0.01);
    EXPECT_REL(Value(r, "D" + n), rows[i].RhoL, 0.005);
  }
}

TEST(MHFluidsE2E, R11CriticalPointOfTheEquation) {
  // The Martin-Hou constants are fitted so that P(vc, Tc) = Pc: 639.5 psia at
  // 848.07 R (388.40 F) and 0.028927 ft^3/lbm. The saturated-liquid density
  // at Tc is LiqA = 34.57 lbm/ft^3 = 1 / vc (1 / 0.028927 = 34.570).
  const TBatchResult r = Solve(std::string(English) +
                               "Tc = T_crit(R11)\nPc = P_crit(R11)\nvc = v_crit(R11)\n"
                               "P = pressure(R11, T=Tc, v=vc)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_REL(Value(r, "Tc"), 388.40, 1e-9);
  EXPECT_REL(Value(r, "Pc"), 639.5, 1e-9);
  EXPECT_REL(Value(r, "vc"), 0.028927, 1e-9);
  EXPECT_REL(Value(r, "P"), 639.5, 1e-5);
}

TEST(MHFluidsE2E, TheKovsolveProgramGivesR11sSaturationPressure) {
  // The program itself, as a user runs it: 23.585 psia at 100 F from the
  // reference equation (above), within 1 %.
  const kovtest::TTempFolder folder("mh_kovsolve");
  const std::string dir = folder.Path().string() + "/";
  std::ofstream(dir + "r11.txt") << English << "P = P_sat(R11, T=100)\nPc = pressure(R11, T=388.4, v=0.028927)\n";
  const int rc = std::system((kovtest::BoundedRun() + std::string(KOVSOLVE_PATH) + " " + dir + "r11.txt > " + dir +
                              "out 2> " + dir + "err").c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0);
  std::ifstream o(dir + "out");
  const std::string out((std::istreambuf_iterator<char>(o)), std::istreambuf_iterator<char>());
  const auto v = kovtest::NumericValues(out);
  ASSERT_TRUE(v.count("P") && v.count("Pc")) << out;
  EXPECT_REL(v.at("P"), 23.58547, 0.01);
  EXPECT_REL(v.at("Pc"), 639.5, 1e-5);
}

TEST(MHFluidsE2E, SIPressuresUseTheExactPsiFactor) {
  // 639.5 psia x 6.894757293 kPa/psia = 4409.197 kPa (the shared English
  // factor 0.145084 psia per kPa would give 4407.79).
  const TBatchResult r = Solve("Pc = P_crit(R11)\nT = T_sat(R11, P=101.325)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_REL(Value(r, "Pc"), 4409.197, 1e-6);
  // R11 boils at 23.7 C under one atmosphere (the reference equation's
  // normal boiling point, 296.86 K); the older equation within 0.3 K.
  EXPECT_NEAR(static_cast<double>(Value(r, "T")), 23.71, 0.3);
}

// Every pair of inputs gives back the state it was computed from, on a grid
// of R11 states that crosses the dome: compressed liquid, two-phase mixtures,
// superheated vapour and a supercritical fluid. The inputs are moved off the
// computed values by far less than the tolerances, so that no call is
// answered from the remembered last state (which matches within 1e-9).
struct TRoundTripState {
  const char* Define;  // T0 and P0 (and x0 for a mixture)
  bool TwoPhase;
  bool Liquid;
};

// Solves each state of Fluid and asks every pair for it back.
void RoundTrip(const std::string& fluid, const std::vector<TRoundTripState>& states) {
  for (const TRoundTripState& st : states) {
    std::string define = st.Define;
    for (size_t at; (at = define.find("FLUID")) != std::string::npos;) define.replace(at, 5, fluid);
    std::ostringstream t;
    t << English << define << "\n";
    const char* x0 = st.TwoPhase ? "x=x0" : "P=P0";
    t << "h0 = enthalpy(" << fluid << ", T=T0, " << x0 << ")\n";
    t << "u0 = intenergy(" << fluid << ", T=T0, " << x0 << ")\n";
    t << "s0 = entropy(" << fluid << ", T=T0, " << x0 << ")\n";
    t << "v0 = volume(" << fluid << ", T=T0, " << x0 << ")\n";
    if (!st.TwoPhase) t << "q0 = quality(" << fluid << ", T=T0, P=P0)\n";
    t << "h1 = h0 + 1e-7\nu1 = u0 + 1e-7\ns1 = s0 + 1e-9\nv1 = v0 + 1e-8\nT1 = T0 + 1e-7\nP1 = P0 + 1e-6\n";
    if (st.TwoPhase) t << "x1 = x0 + 1e-8\n";
    // Pairs with T (P is the check), with P (T is the check), without either.
    t << "a1 = pressure(" << fluid << ", T=T1, h=h1)\na2 = pressure(" << fluid << ", T=T1, s=s1)\n"
         "a3 = pressure(" << fluid << ", T=T1, u=u1)\na4 = pressure(" << fluid << ", T=T1, v=v1)\n";
    t << "b1 = temperature(" << fluid << ", P=P1, h=h1)\nb2 = temperature(" << fluid << ", P=P1, s=s1)\n"
         "b3 = temperature(" << fluid << ", P=P1, u=u1)\nb4 = temperature(" << fluid << ", P=P1, v=v1)\n";
    t << "c1 = temperature(" << fluid << ", h=h1, s=s1)\nc2 = temperature(" << fluid << ", u=u1, s=s1)\n"
         "c3 = temperature(" << fluid << ", h=h1, v=v1)\nc4 = temperature(" << fluid << ", u=u1, v=v1)\n"
         "c5 = temperature(" << fluid << ", s=s1, v=v1)\n";
    t << "d1 = pressure(" << fluid << ", h=h1, s=s1)\nd3 = pressure(" << fluid << ", h=h1, v=v1)\nd5 = pressure(" << fluid << ", s=s1, v=v1)\n";
    if (st.TwoPhase) {
      t << "e1 = temperature(" << fluid << ", h=h1, x=x1)\ne2 = temperature(" << fluid << ", s=s1, x=x1)\n"
           "e3 = temperature(" << fluid << ", u=u1, x=x1)\ne4 = temperature(" << fluid << ", v=v1, x=x1)\n"
           "e5 = temperature(" << fluid << ", P=P1, x=x1)\n";
      t << "f1 = quality(" << fluid << ", P=P1, h=h1)\nf2 = quality(" << fluid << ", T=T1, s=s1)\nf3 = quality(" << fluid << ", h=h1, v=v1)\n";
      // The entropy of a mixture at a fixed quality can have several
      // temperatures (R11's at x = 0.9 and 250 F also at -15.3 and 363 F):
      // the one the (s, x) pair answers has the entropy given.
      t << "se2 = entropy(" << fluid << ", T=e2, x=x1)\n";
    }
    const TBatchResult r = Solve(t.str());
    ASSERT_EQ(r.ExitCode, 0) << fluid << ": " << define << "\n" << r.ErrorOutput;
    const double T0 = static_cast<double>(Value(r, "T0"));
    const double P0 = static_cast<double>(Value(r, "P0"));
    SCOPED_TRACE(fluid + ": " + define);
    if (!st.TwoPhase) {
      EXPECT_EQ(Value(r, "q0"), st.Liquid ? -100 : 100);
    }
    // The compressed liquid is incompressible: T with h, s, u or v gives the
    // saturation pressure, and s, u and v leave the pressure open; h with s
    // or v fixes it (h = u + J P v).
    if (st.Liquid) {
      EXPECT_REL(Value(r, "d1"), P0, 1e-4);
      EXPECT_REL(Value(r, "d3"), P0, 1e-3);
    } else {
      for (const char* n : {"a1", "a2", "a3", "a4", "d1", "d3", "d5"}) EXPECT_REL(Value(r, n), P0, 1e-4) << n;
    }
    for (const char* n : {"b1", "b2", "b3", "b4", "c1", "c2", "c3", "c4", "c5"})
      EXPECT_NEAR(static_cast<double>(Value(r, n)), T0, 0.01) << n;
    if (st.TwoPhase) {
      for (const char* n : {"e1", "e3", "e4", "e5"})
        EXPECT_NEAR(static_cast<double>(Value(r, n)), T0, 0.01) << n;
      if (std::fabs(static_cast<double>(Value(r, "e2")) - T0) > 0.01)
        EXPECT_REL(Value(r, "se2"), Value(r, "s1"), 1e-7) << "e2 = " << static_cast<double>(Value(r, "e2"));
      const double x0 = static_cast<double>(Value(r, "x0"));
      for (const char* n : {"f1", "f2", "f3"}) EXPECT_NEAR(static_cast<double>(Value(r, n)), x0, 1e-4) << n;
    }
  }
}

TEST(MHFluidsE2E, EveryPairRoundTripsAcrossTheDome) {
  RoundTrip("R11", {
      {"T0 = 100\nx0 = 0.5\nP0 = pressure(FLUID, T=T0, x=x0)", true, false},
      {"T0 = 40\nx0 = 0.1\nP0 = pressure(FLUID, T=T0, x=x0)", true, false},
      {"T0 = 250\nx0 = 0.9\nP0 = pressure(FLUID, T=T0, x=x0)", true, false},
      {"T0 = 200\nP0 = 14.7", false, false},
      {"T0 = 300\nP0 = 100", false, false},
      {"T0 = 450\nP0 = 800", false, false},  // supercritical
      {"T0 = 80\nP0 = 150", false, true},    // compressed liquid
      {"T0 = 30\nP0 = 400", false, true},
  });
}

// A zeotropic blend: its two-phase states lie on one mixture line that every
// pair reads.
TEST(MHFluidsE2E, EveryPairOfABlendRoundTrips) {
  const std::vector<TRoundTripState> states = {
      {"T0 = 40\nx0 = 0.4\nP0 = pressure(FLUID, T=T0, x=x0)", true, false},
      {"T0 = 0\nx0 = 0.05\nP0 = pressure(FLUID, T=T0, x=x0)", true, false},
      {"T0 = 150\nP0 = 20", false, false},
      {"T0 = 450\nP0 = 800", false, false},
      {"T0 = 30\nP0 = 400", false, true},
  };
  RoundTrip("R407C", states);
  RoundTrip("R410A", states);
}

TEST(MHFluidsE2E, CompressedLiquidIsIncompressible) {
  const TBatchResult r = Solve(std::string(English) + "x = quality(R11, T=80, P=150)\n"
                                                      "v = volume(R11, T=80, P=150)\n"
                                                      "vf = volume(R11, T=80, x=0)\n"
                                                      "volume(R11, T=T1, P=150) = vf\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Value(r, "x"), -100);
  EXPECT_EQ(Value(r, "v"), Value(r, "vf"));  // incompressible: the saturated-liquid volume
  EXPECT_NEAR(static_cast<double>(Value(r, "T1")), 80, 1e-3);
}

TEST(MHFluidsE2E, MessagesOfTheStateSolver) {
  struct TCase {
    const char* Text;
    int Message;
    const char* Fragment;
  };
  const TCase cases[] = {
      // P equal to the saturation pressure of T does not fix a state.
      {"P = P_sat(R11, T=100)\nh = enthalpy(R11, T=100, P=P)", 204, "is the saturation pressure"},
      {"h = enthalpy(R11, T=100, x=1.5)", 211, "Quality must be between 0 and 1."},
      {"h = enthalpy(R11, T=400, x=0.5)", 209, "above the critical point"},
      {"h = enthalpy(R11, P=700, x=0.5)", 209, "above the critical point"},
      {"T = temperature(R11, h=100, u=90)", 205, "Property data are unavailable"},
      {"T = T_sat(R11, T=100)", 213, "The T_sat function accepts only pressure"},
      {"T = P_sat(R11, P=100)", 213, "The P_sat function accepts only temperature"},
      {"T = T_sat(R407C, P=100)", 117, "depends on both the pressure and quality"},
      {"T = P_sat(R407C, T=100)", 116, "depends on both the temperature and quality"},
      {"c = soundspeed(R11, T=80, P=150)", 148, "Soundspeed is not implemented for this substance in the subcooled"},
      {"h = enthalpy(R11, P=-5, s=0.2)", 144, "absolute pressure supplied to this property function is negative"},
      // No state has a volume of zero or below (the subcooled estimate once
      // answered with the saturation pressure).
      {"P = pressure(R22_mh, T=77, v=0)", 205, "Property data are unavailable"},
      {"P = pressure(R22_mh, T=77, v=-1)", 205, "Property data are unavailable"},
      // No public data: the older blends and R508B report it.
      {"h = enthalpy(R500, T=100, P=10)", 215, "Enthalpy data are not available for this substance."},
      {"h = volume(R502, T=100, P=10)", 215, "Volume data are not available"},
      {"h = temperature(R508B, h=100, P=10)", 215, "Temperature data are not available"},
  };
  for (const TCase& c : cases) {
    const TBatchResult r = Solve(std::string(English) + c.Text);
    EXPECT_EQ(r.ExitCode, 1) << c.Text;
    EXPECT_EQ(r.MessageNumber, c.Message) << c.Text << "\n" << r.ErrorOutput;
    EXPECT_NE(r.ErrorOutput.find(c.Fragment), std::string::npos) << c.Text << "\n" << r.ErrorOutput;
  }
}

// Above the critical pressure a temperature below Tc is the compressed
// liquid, as the (T, P) state there is: (P, s), (P, h) and (P, v) of such a
// liquid give its temperature back (R22 at -51.65 C and 5226.3 kPa came
// back at 14.0 C from s, on the vapour equation, at -48.4 C from h, whose
// search left out the liquid's J' P v, and at 69.2 C from v).
TEST(MHFluidsE2E, PressureAndEnergyOfALiquidAboveTheCriticalPressure) {
  for (const char* fluid : {"R22_mh", "R134a_mh"}) {
    const std::string tp = std::string(fluid) + ", T=-51.65, P=5226.3)";
    const TBatchResult r = Solve("$UnitSystem SI Mass C kPa kJ\ns = entropy(" + tp + "\nh = enthalpy(" + tp +
                                 "\nTs = temperature(" + fluid + ", P=5226.3, s=s)\nTh = temperature(" + fluid +
                                 ", P=5226.3, h=h)\nv = volume(" + tp + "\nTv = temperature(" + fluid +
                                 ", P=5226.3, v=v)\n");
    ASSERT_EQ(r.ExitCode, 0) << fluid << r.ErrorOutput;
    EXPECT_NEAR(static_cast<double>(Value(r, "Ts")), -51.65, 0.01) << fluid;
    EXPECT_NEAR(static_cast<double>(Value(r, "Th")), -51.65, 0.01) << fluid;
    EXPECT_NEAR(static_cast<double>(Value(r, "Tv")), -51.65, 0.01) << fluid;
  }
}

TEST(MHFluidsE2E, ConstantsOfTheFluidTypes) {
  const TBatchResult si = Solve(
      "$UnitSystem SI K mass kPa kJ\ne = ek_LJ(R12)\ns = sigma_LJ(R12)\nsp = sigma_LJ(Propane_mh)\n"
      "d = Dipole(R14)\nm = molarmass(R134a_mh)\n");
  ASSERT_EQ(si.ExitCode, 0) << si.ErrorOutput;
  EXPECT_REL(Value(si, "e"), 297.2, 1e-12);
  EXPECT_REL(Value(si, "s"), 5.186e-10, 1e-12);
  // Propane's Lennard-Jones diameter is 5.118 Angstrom.
  EXPECT_REL(Value(si, "sp"), 5.118e-10, 1e-12);
  EXPECT_EQ(Value(si, "d"), 0);
  // A blend has no triple point: not available (not -999 R converted to -555 K).
  const TBatchResult blend = Solve("$UnitSystem SI K mass kPa kJ\ntt = T_triple(R410A)\n");
  EXPECT_NE(blend.ExitCode, 0);
  EXPECT_NE(blend.ErrorOutput.find("Triple point properties are not available for this substance."), std::string::npos)
      << blend.ErrorOutput;
  EXPECT_REL(Value(si, "m"), 102.03, 1e-12);

  const TBatchResult eng = Solve(std::string(English) + "e = ek_LJ(R12)\n");
  ASSERT_EQ(eng.ExitCode, 0) << eng.ErrorOutput;
  EXPECT_REL(Value(eng, "e"), 534.96, 1e-12);  // 297.2 K x 1.8

  const TBatchResult molar = Solve("$UnitSystem SI C molar kPa kJ\nhf = Enthalpy_fusion(Ammonia_mh)\n");
  ASSERT_EQ(molar.ExitCode, 0) << molar.ErrorOutput;
  EXPECT_REL(Value(molar, "hf"), 5660, 1e-12);
  const TBatchResult mass = Solve("hf = Enthalpy_fusion(Ammonia_mh)\n");
  ASSERT_EQ(mass.ExitCode, 0) << mass.ErrorOutput;
  EXPECT_REL(Value(mass, "hf"), 5660 / 17.031, 1e-12);

  for (const char* text : {"d = Dipole(R500)", "h = Enthalpy_fusion(R13)", "s = SurfaceTension(R11, T=300)"}) {
    const TBatchResult r = Solve(text);
    EXPECT_EQ(r.MessageNumber, 215) << text << r.ErrorOutput;
  }
}

TEST(MHFluidsE2E, SaturationFunctionsOfPureFluidsAndOfABlendWithoutGlide) {
  // T_sat is the temperature of (P, x); R507A is a blend without glide.
  const TBatchResult r = Solve(std::string(English) +
                               "a = T_sat(R12, P=50)\nb = temperature(R12, P=50, x=0)\n"
                               "c = T_sat(R507A, P=100)\nd = P_sat(R507A, T=c)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_EQ(Value(r, "a"), Value(r, "b"));
  // R12 boils at 38.3 F under 50 psia (published tables: 51.7 psia at 40 F).
  EXPECT_NEAR(static_cast<double>(Value(r, "a")), 38.3, 0.3);
  EXPECT_REL(Value(r, "d"), 100, 1e-6);
  // A liquid correlation that the record does not have.
  const TBatchResult liquid = Solve(std::string(English) + "mu = viscosity(R14, T=-200, P=500)\n");
  EXPECT_EQ(liquid.MessageNumber, 215) << liquid.ErrorOutput;
  EXPECT_NE(liquid.ErrorOutput.find("Viscosity data are not available"), std::string::npos) << liquid.ErrorOutput;
}

TEST(MHFluidsE2E, TransportAndSurfaceTension) {
  // R11 liquid at 80 F (299.82 K, compressed at 50 psia): the liquid
  // polynomial (17578 - 151.49 T + 0.44774 T^2 - 0.00044568 T^3) 1e-6 Pa-s
  // = 3.9482e-4 Pa-s at T = 299.8167 K (published: about 0.40 mPa-s).
  const TBatchResult r = Solve(
      "$UnitSystem SI K mass kPa kJ\nmu = viscosity(R11, T=299.816667, P=344.74)\n"
      "k = conductivity(R11, T=299.816667, P=344.74)\n"
      "sigma = SurfaceTension(R22_mh, T=363.15)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_REL(Value(r, "mu"), 3.9482e-4, 2e-4);
  // Conductivity: 0.311445649 - 0.001532608 T + 3.742682e-06 T^2
  // - 3.7448037e-09 T^3 = 0.087450 W/m-K at 299.8167 K (published: 0.087).
  EXPECT_REL(Value(r, "k"), 0.087450, 2e-4);
  // R22_mh at its upper bound 363.15 K: 0.061918 (1 - 363.15 / 369.1667)^1.2348
  // = 3.840e-4 N/m (Tc = 664.5 R = 369.1667 K).
  EXPECT_REL(Value(r, "sigma"), 3.840e-4, 2e-3);

  const TBatchResult twoPhase = Solve("mu = viscosity(R11, T=40, x=0.5)\n");
  EXPECT_EQ(twoPhase.MessageNumber, 214) << twoPhase.ErrorOutput;
  EXPECT_NE(twoPhase.ErrorOutput.find("Viscosity can not be determined for a two-phase state with a quality of 0.5"),
            std::string::npos)
      << twoPhase.ErrorOutput;

  // The dilute-gas correlation of R11 holds from 200 to 380 K.
  const TBatchResult range = Solve("$UnitSystem SI K mass kPa kJ\nmu = viscosity(R11, T=400, P=100)\n");
  EXPECT_EQ(range.MessageNumber, 137) << range.ErrorOutput;
  EXPECT_NE(range.ErrorOutput.find("200 < T [K] < 380"), std::string::npos) << range.ErrorOutput;
}

TEST(MHFluidsE2E, DerivedPropertiesOfR11Vapour) {
  // Ideal-gas limit at 0.5 psia and 200 F: cp - cv = R = 1.9858 / 137.38 =
  // 0.014455 Btu/lbm-R (R11's Martin-Hou R, 0.078117 psia-ft3/lbm-R, is the
  // same 0.014456 Btu/lbm-R); the speed of sound approaches sqrt(k R T).
  const TBatchResult r = Solve(std::string(English) +
                               "cp = cp(R11, T=200, P=0.5)\ncv = cv(R11, T=200, P=0.5)\n"
                               "c = soundspeed(R11, T=200, P=0.5)\n"
                               "f = fugacity(R11, T=200, P=0.5)\n"
                               "beta = volexpcoef(R11, T=200, P=0.5)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  const double cp = static_cast<double>(Value(r, "cp")), cv = static_cast<double>(Value(r, "cv"));
  EXPECT_NEAR(cp - cv, 0.014455, 2e-4);
  const double TR = 659.67, Rft = 1545.349 / 137.38;  // ft-lbf/lbm-R
  EXPECT_REL(Value(r, "c"), std::sqrt(cp / cv * Rft * 32.174 * TR), 0.005);
  // Nearly ideal: fugacity near the pressure, expansion coefficient near 1/T.
  EXPECT_REL(Value(r, "f"), 0.5, 0.002);
  EXPECT_REL(Value(r, "beta"), 1 / TR, 0.01);

  const TBatchResult twoPhase = Solve(std::string(English) + "cp = cp(R11, T=100, x=0.5)\n");
  EXPECT_EQ(twoPhase.MessageNumber, 214) << twoPhase.ErrorOutput;
}

// User real-fluid files: R11's equation written as a ".MHE" file.
class MHUserFileE2E : public ::testing::Test {
 protected:
  static std::string R11File(int dropLastLines, bool trailingLine) {
    std::ostringstream f;
    f << "// R11 constants for a test\n// second comment\n";
    f << "MyR11\n137.38  // molar mass\n0  // tag: pure fluid\n";
    const char* fields =
        "34.57 57.63811 43.6322 -42.82356 36.70663 0 0 "
        "-10.0 10.0 0 0 0 0 "  // vapour pressure (ln form): ln P = -10/T + 10
        "0.078117 0.0019 -3.126759 0.001318523 -35.76999 -0.025341 4.875121e-05 1.220367 "
        "0.001687277 -1.805062e-06 0 -2.35893e-05 2.448303e-08 -0.0001478379 105750400 -94721.03 0 "
        "4.5 580 0 0.023815 0.0002798823 -2.123734e-07 5.999018e-11 -336.80703 50.5418 -0.0918395 "
        "639.5 848.07 0.028927 292.824 0";
    std::istringstream in(fields);
    std::string v;
    std::ostringstream body;
    int count = 0;
    while (in >> v) body << v << "\n", ++count;
    EXPECT_EQ(count, 45);
    for (int i = 0; i < 26; ++i) body << (i % 13 == 0 ? "-1" : "0") << "\n";
    std::string all = body.str();
    for (int i = 0; i < dropLastLines; ++i) all.erase(all.rfind('\n', all.size() - 2) + 1);
    f << all;
    if (trailingLine) f << "end\n";
    return f.str();
  }
  static std::string Register(const std::string& name, const std::string& content) {
    static const kovtest::TTempFolder folder("e2e_mh_user");
    std::filesystem::create_directories(folder.Path());
    const auto file = folder.Path() / (name + ".MHE");
    std::string text = content;
    const size_t at = text.find("MyR11");
    text.replace(at, 5, name);
    std::ofstream(file) << text;
    StartBatchEngine(FindDataFolder(""));
    if (FindFluidIndex(name) < 0) {
      kov::Run.ErrorCode = 0;
      AddUserFluid(file.string());
      EXPECT_EQ(kov::Run.ErrorCode, 0);
    }
    return file.string();
  }
};

TEST_F(MHUserFileE2E, AWellFormedFileGivesAFluid) {
  Register("UserR11Good", R11File(0, true));
  const TBatchResult r = Solve(std::string(English) +
                               "P = pressure(UserR11Good, T=388.4, v=0.028927)\n"
                               "m = molarmass(UserR11Good)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  EXPECT_REL(Value(r, "P"), 639.5, 1e-5);  // the same equation as R11's
  EXPECT_REL(Value(r, "m"), 137.38, 1e-12);
}

TEST_F(MHUserFileE2E, AMalformedFileIsRefusedWithTheLineItFailedOn) {
  struct TCase {
    const char* Name;
    std::string Content;
    int Line;
  };
  // Lines are counted from the name line (1); comments do not count. The
  // molar mass is line 2, the tag line 3, the 45 fields lines 4..48, the
  // transport blocks 49..74.
  std::string badNumber = R11File(0, true);
  badNumber.replace(badNumber.find("639.5\n"), 5, "6x9.5");
  const TCase cases[] = {
      {"UserR11Short", R11File(5, false), 69},     // ends before the last conductivity values
      {"UserR11NoEnd", R11File(0, false), 74},     // nothing after the last value line
      {"UserR11BadNum", badNumber, 44},            // Pc is field 41: line 3 + 41
  };
  for (const TCase& c : cases) {
    const std::string file = Register(c.Name, c.Content);
    const TBatchResult r = Solve(std::string(English) + "h = enthalpy(" + c.Name + ", T=100, P=10)\n");
    EXPECT_EQ(r.ExitCode, 1) << c.Name;
    EXPECT_EQ(r.MessageNumber, 336) << c.Name << r.ErrorOutput;
    const std::string expected = "Error in reading " + file + " on line " + std::to_string(c.Line) + ".";
    EXPECT_NE(r.ErrorOutput.find(expected), std::string::npos) << c.Name << "\n" << r.ErrorOutput;
    // The fault is reported again on the next use: no half-read record stays.
    const TBatchResult again = Solve(std::string(English) + "h = enthalpy(" + c.Name + ", T=100, P=10)\n");
    EXPECT_EQ(again.MessageNumber, 336) << c.Name;
  }
}

}  // namespace
