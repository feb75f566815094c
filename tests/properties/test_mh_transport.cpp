// Transport properties and surface tension of the older real fluids
// ("_mh"): the fluids whose viscosity and conductivity correlations have a
// known range but no published coefficients say so, naming the fluid and,
// where the program has one, the fluid that gives the property; R423A's
// surface tension follows its power law in its own reduced temperature.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/MessageNumbers.h"
#include "core/WorkspaceState.h"
#include "properties/PropertyState.h"

namespace kov {
namespace {

class MHTransportTest : public FluidCallTest {
 protected:
  Extended Solve(TFluid& F, int Slot, int32_t K1, Extended A, int32_t K2, Extended B, int32_t& Err) {
    Properties.MH.LastCode = -99;
    kov::Run.ErrorText.clear();
    kov::Run.PendingHelpContext = 0;
    const Extended r = CallSlot(F, Slot, K1, A, K2, B, Err);
    Text = kov::Run.ErrorText;
    Help = kov::Run.PendingHelpContext;
    return r;
  }
  std::string Text;
  int32_t Help = 0;
};

// Each fluid at a vapour state and a liquid state (K, kPa); every one of
// these correlations names a range and no coefficients.
TEST_F(MHTransportTest, CorrelationsWithoutPublishedCoefficientsSaySo) {
  const struct {
    const char* Fluid;
    Extended TVapour, PVapour, TLiquid, PLiquid;
    const char* Instead;  // the fluid with the property, or ""
  } cases[] = {
      {"R22_mh", 300, 100, 250, 1000, "R22"},   {"R13", 300, 100, 220, 2000, ""},
      {"R14", 300, 100, 0, 0, ""},              {"R114", 320, 100, 260, 1000, ""},
      {"R141b", 360, 100, 280, 500, ""},        {"Propane_mh", 300, 100, 250, 2000, "Propane"},
  };
  for (const auto& c : cases) {
    auto f = Make(c.Fluid);
    ASSERT_TRUE(f);
    const int32_t topic = FluidEntry(FindFluidIndex(c.Fluid))->HelpContext;
    for (int slot : {slotViscosity, slotConductivity}) {
      const std::string what = slot == slotViscosity ? "Viscosity" : "Conductivity";
      for (bool liquid : {false, true}) {
        if (liquid && c.TLiquid == 0) continue;
        SCOPED_TRACE(std::string(c.Fluid) + " " + what + (liquid ? " liquid" : " vapour"));
        int32_t err = 0;
        const Extended r = Solve(*f, slot, kT, liquid ? c.TLiquid : c.TVapour, kP, liquid ? c.PLiquid : c.PVapour, err);
        EXPECT_EQ(r, FailedOutput);
        ASSERT_EQ(err, msgTextInErrorText);
        EXPECT_EQ(Text.rfind(what + " data are not available for " + c.Fluid + ":", 0), 0u) << Text;
        EXPECT_NE(Text.find(liquid ? "its liquid " : "its vapour "), std::string::npos) << Text;
        EXPECT_NE(Text.find("have not been published"), std::string::npos) << Text;
        EXPECT_EQ(Help, topic);
        if (*c.Instead) {
          EXPECT_NE(Text.find(std::string("The fluid ") + c.Instead + " has this property."), std::string::npos)
              << Text;
          // That fluid answers.
          auto other = Make(c.Instead);
          Solve(*other, slot, kT, liquid ? c.TLiquid : c.TVapour, kP, liquid ? c.PLiquid : c.PVapour, err);
          EXPECT_EQ(err, 0);
        }
      }
    }
  }
}

// A correlation that has no data at all keeps message 215: liquid R14 has
// no viscosity correlation.
TEST_F(MHTransportTest, ACorrelationWithoutARangeKeepsMessage215) {
  auto f = Make("R14");
  int32_t err = 0;
  Solve(*f, slotViscosity, kT, 123.15L, kP, 10000, err);
  EXPECT_EQ(err, msgDataNotAvailable);
  EXPECT_EQ(kov::Run.MessageParams[1], "Viscosity");
}

// R423A (52.5 % R134a and 47.5 % R227ea by mass): sigma = 0.066245056 (1 -
// T/Tc)^1.2483712 N/m with its critical temperature 372.67 K, from 200 to 345
// K. Against the mass-fraction mean of the two components' surface
// tensions (Mulero, Cachadina and Parra, J. Phys. Chem. Ref. Data 41 (2012)
// 043105: R134a 0.05801 t^1.241 with Tc 374.21 K; R227ea 0.06127 t^1.192 -
// 0.009516 t^0.9795 - 0.00192 t^1.421 with Tc 374.9 K; t = 1 - T/Tc) it
// lies within 25 % (the power law came from R410A's data).
TEST_F(MHTransportTest, R423ASurfaceTension) {
  auto f = Make("R423A");
  auto r410 = Make("R410A");
  auto mean = [](double T) {
    const double a = 1 - T / 374.21, b = 1 - T / 374.9;
    const double s134 = 0.05801 * std::pow(a, 1.241);
    const double s227 = 0.06127 * std::pow(b, 1.192) - 0.009516 * std::pow(b, 0.9795) - 0.00192 * std::pow(b, 1.421);
    return 0.525 * s134 + 0.475 * s227;
  };
  for (double T : {200.0, 250.0, 298.15, 345.0}) {
    SCOPED_TRACE(T);
    int32_t err = 0;
    const Extended s = CallSlot(*f, slotSurfaceTension, kT, T, 0, 0, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(s) / mean(T), 1.0, 0.25);
    // R410A's value at the same reduced temperature (its Tc 621.5 R).
    const double T410 = T * (621.5 / 1.8) / (670.8 / 1.8);
    if (T410 >= 200) {
      const Extended s410 = CallSlot(*r410, slotSurfaceTension, kT, T410, 0, 0, err);
      ASSERT_EQ(err, 0);
      EXPECT_NEAR(static_cast<double>(s / s410), 1.0, 1e-12);
    }
  }
  int32_t err = 0;
  for (double T : {199.0, 346.0}) {
    CallSlot(*f, slotSurfaceTension, kT, T, 0, 0, err);
    EXPECT_EQ(err, msgTemperatureOutOfRange) << T;
  }
}

}  // namespace
}  // namespace kov
