// The fluid data files and the one evaluator of the reduced Helmholtz energy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "properties/HelmholtzData.h"

namespace kov {
namespace {

TEST(HelmholtzData, MalformedFilesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* fragment;
  } cases[] = {
      {"CONST Tc 1\nRES POLY 1 2\n", "line 2"},        // too few numbers
      {"CONST Tc abc\n", "line 1"},                    // not a number
      {"FOO 1 2\n", "unknown keyword FOO"},
      {"RES WIGGLE 1 2 3\n", "unknown residual form"},
      {"ANC PSAT TCLN 0\nANCTERM XX 1 1\n", "line 2"},
      {"CONST Tc 1\nRES POLY 1 1 1\n", "missing"},     // Pc, vc, ... absent
      {"CONST rhoc 0\n", "positive"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto d = ParseHelmholtzData(c.text, "bad.txt", error);
    EXPECT_EQ(d, nullptr) << c.text;
    EXPECT_NE(error.find("bad.txt"), std::string::npos) << error;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
  }
  std::string error;
  EXPECT_EQ(LoadHelmholtzData("no-such-fluid.txt", error), nullptr);
  EXPECT_NE(error.find("no-such-fluid.txt"), std::string::npos);
}

TEST(HelmholtzData, ReadsConstantsQuotientsArraysAndComments) {
  const char* text =
      "# comment line\n"
      "FLUID Demo   # trailing comment\n"
      "const mw 4\nCONST rhocmolar 2\nCONST Tc 10\nCONST Pc 100\nCONST R 8.3144\n"
      "CONST TMin 1\nCONST TMax 50\nCONST PMax 1000\nCONST Extra 7.5\n"
      "RES POLY 1 1 1\n"
      "ANC RHOL ONEPLUS 0\nANCTERM RHOL 2 1/3\n"
      "ARRAY T1 1 2\nARRAY t1 3\n";
  std::string error;
  auto d = ParseHelmholtzData(text, "demo.txt", error);
  ASSERT_NE(d, nullptr) << error;
  EXPECT_EQ(d->FluidName, "Demo");
  EXPECT_DOUBLE_EQ(static_cast<double>(d->vc), 1.0 / 8);  // 1/(rhocmolar Mw)
  EXPECT_DOUBLE_EQ(static_cast<double>(d->Constant("extra")), 7.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(d->RhoL.T[0]), 1.0 / 3);
  ASSERT_EQ(d->Array("T1").size(), 3u);
  EXPECT_EQ(d->Array("T1")[2], 3);
  EXPECT_TRUE(d->Array("none").empty());
  EXPECT_EQ(d->TTriple, -999);  // absent: not available
}

// IAPWS-95 release (revised 2018), Table 6: phi0 and phir with their
// derivatives at T = 500 K, rho = 838.025 kg/m^3, printed to 9 digits.
TEST(HelmholtzData, WaterTermsReproduceTheReleaseTable) {
  std::string error;
  auto d = LoadHelmholtzData("Steam_IAPWS.txt", error);
  ASSERT_NE(d, nullptr) << error;
  EXPECT_EQ(d->Residual.size(), 56u);
  const Extended tau = 647.096L / 500, delta = 838.025L / 322;
  Extended o[6], r[6];
  EvalPhi0(*d, 63, o, tau, delta);
  EvalPhiR(*d, 63, r, tau, delta);
  const double ideal[6] = {0.204797733E1, 0.384236747, -0.147637878, 0.904611106E1, -0.193249185E1, 0};
  const double resid[6] = {-0.342693206E1, -0.364366650, 0.856063701, -0.581403435E1,
                           -0.223440737E1, -0.112176915E1};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(static_cast<double>(o[k]), ideal[k], 6e-9 * std::max(1.0, std::fabs(ideal[k]))) << k;
    EXPECT_NEAR(static_cast<double>(r[k]), resid[k], 6e-9 * std::max(1.0, std::fabs(resid[k]))) << k;
  }
  // An output not asked for is exactly 0, also beside other flags.
  EvalPhiR(*d, HelmholtzFlag(hoD) | HelmholtzFlag(hoTT), r, tau, delta);
  EXPECT_EQ(r[hoValue], 0);
  EXPECT_EQ(r[hoDT], 0);
  EXPECT_NE(r[hoD], 0);
}

// Every derivative of the evaluator agrees with a central difference of the
// output below it, in all forms (water has polynomial, exponential, Gaussian
// and non-analytic terms; the other forms in a made-up table).
TEST(HelmholtzData, DerivativesAgreeWithDifferenceQuotients) {
  std::string error;
  auto water = LoadHelmholtzData("Steam_IAPWS.txt", error);
  ASSERT_NE(water, nullptr) << error;
  auto made = ParseHelmholtzData(
      "CONST Tc 300\nCONST Pc 4000\nCONST rhoc 400\nCONST Mw 40\nCONST R 8.3144\n"
      "CONST TMin 100\nCONST TMax 600\nCONST PMax 1e5\n"
      "IDEAL LEAD 1 2\nIDEAL LOGTAU 2.5\nIDEAL POWER 0.3 -1.5\nIDEAL PE 1.1 2.2\n"
      "IDEAL SHIFTEXP 0.4 0.7\nIDEAL TAULNTAU 0.2\n"
      "RES POLY 0.5 1 0.25\nRES EXP -0.4 2 1.5 2\nRES SEXP 0.3 1 2 2 0.9 1.1\n"
      "RES GAUSS 0.2 2 1.5 10 20 1.1 0.9\nRES DAMPED 0.7 3 1.3\n",
      "made.txt", error);
  ASSERT_NE(made, nullptr) << error;
  auto madeCp0 = ParseHelmholtzData(
      "CONST Tc 300\nCONST Pc 4000\nCONST rhoc 400\nCONST Mw 40\nCONST R 8.3144\n"
      "CONST TMin 100\nCONST TMax 600\nCONST PMax 1e5\n"
      "IDEAL CP0REF 273.15 1 100 2 MASS\nIDEAL CP0UNIT MOLAR\n"
      "CP0 POWER 30 0\nCP0 POWER 0.01 1\nCP0 POWER -200 -1\nCP0 TAUPOWER 2 2\nCP0 EINSTEIN 3 900\n"
      "RES POLY 0.5 1 0.25\n",
      "cp0.txt", error);
  ASSERT_NE(madeCp0, nullptr) << error;
  const THelmholtzData* tables[] = {water.get(), made.get(), madeCp0.get()};
  const Extended points[][2] = {{1.2, 0.5}, {0.9, 1.3}, {1.05, 2.6}, {0.98, 1.15}, {2.1, 3.1}};
  for (const THelmholtzData* d : tables) {
    for (const auto& p : points) {
      const Extended tau = p[0], delta = p[1];
      const Extended h = 1e-6L;
      for (int part = 0; part < 2; ++part) {
        auto eval = [&](Extended t, Extended dl, Extended out[6]) {
          if (part == 0) EvalPhi0(*d, 63, out, t, dl);
          else EvalPhiR(*d, 63, out, t, dl);
        };
        Extended c[6], dp[6], dm[6], tp[6], tm[6];
        eval(tau, delta, c);
        eval(tau, delta + h, dp);
        eval(tau, delta - h, dm);
        eval(tau + h, delta, tp);
        eval(tau - h, delta, tm);
        auto near = [&](Extended got, Extended want, const char* what) {
          EXPECT_NEAR(static_cast<double>(got), static_cast<double>(want),
                      2e-6 * std::max<double>(1.0, std::fabs(static_cast<double>(want))))
              << d->FileName << " part " << part << " " << what << " at tau " << (double)tau << " delta "
              << (double)delta;
        };
        near(c[hoD], (dp[hoValue] - dm[hoValue]) / (2 * h), "d");
        near(c[hoDD], (dp[hoD] - dm[hoD]) / (2 * h), "dd");
        near(c[hoT], (tp[hoValue] - tm[hoValue]) / (2 * h), "t");
        near(c[hoTT], (tp[hoT] - tm[hoT]) / (2 * h), "tt");
        near(c[hoDT], (tp[hoD] - tm[hoD]) / (2 * h), "dt");
      }
    }
  }
}

TEST(HelmholtzData, WaterEdgesOfTheTerms) {
  std::string error;
  auto d = LoadHelmholtzData("Steam_IAPWS.txt", error);
  ASSERT_NE(d, nullptr) << error;
  // At the critical point the non-analytic terms vanish (Delta = 0) and the
  // derivatives stay finite.
  Extended r[6];
  EvalPhiR(*d, 63, r, 1, 1);
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(std::isfinite(static_cast<double>(r[k]))) << k;
  // Above delta = 700^(1/6) the c = 6 exponential terms are exactly 0: the sum
  // equals the sum without them.
  THelmholtzData without = *d;
  without.Residual.erase(std::remove_if(without.Residual.begin(), without.Residual.end(),
                                        [](const TResidualTerm& t) {
                                          return t.Form == TResidualTerm::Exp && t.C == 6;
                                        }),
                         without.Residual.end());
  ASSERT_EQ(without.Residual.size(), 52u);
  Extended a[6], b[6];
  EvalPhiR(*d, 63, a, 1.5, 3.1);
  EvalPhiR(without, 63, b, 1.5, 3.1);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(a[k], b[k]) << k;
}

TEST(HelmholtzData, AncillaryForms) {
  TAncillary a;
  a.Form = TAncillary::TcLn;
  a.A = {-7.85951783, 1.84408259, -11.7866497, 22.6807411, -15.9618719, 1.80122502};
  a.T = {1, 1.5, 3, 3.5, 4, 7.5};
  // Wagner and Pruss (1993): p_sigma(373.124 K) = 0.101325 MPa to 5 digits.
  EXPECT_NEAR(static_cast<double>(EvalAncillary(a, 373.124L, 647.096L, 22064)), 101.325, 0.01);
  EXPECT_NEAR(static_cast<double>(EvalAncillary(a, 647.096L, 647.096L, 22064)), 22064, 1e-9);
  TAncillary s;
  s.Form = TAncillary::Sum;
  s.Ref = 2;
  s.A = {3};
  s.T = {1};
  EXPECT_NEAR(static_cast<double>(EvalAncillary(s, 5, 10, 99)), 3.0, 1e-15);  // 2 * 3 * 0.5
}

}  // namespace
}  // namespace kov
