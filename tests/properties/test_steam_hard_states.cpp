// Water (1984) states that the pair searches find only with care: a liquid
// near a GPa, whose isochore is not monotonic in h (and on this surface not
// even in s), and states within a kelvin of the critical point, where the
// dome is the auxiliary equation's and the surface's own phases lie on both
// sides of it. Each state is made by the forward call (T, P) or (T, x) and
// must come back from the pair: as that state, or as another state that the
// surface itself gives the same pair for (checked by asking the surface for
// the answer's own values). Every call solves: the last state is forgotten
// first.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/MessageNumbers.h"
#include "core/WorkspaceState.h"
#include "properties/SteamNBS.h"

namespace kov {
namespace {

class SteamHardStatesTest : public FluidCallTest {
 protected:
  // The whole state of (K1 = A, K2 = B): T, P, h, u, s, v, x at [1..7].
  std::array<Extended, 8> State(int32_t K1, Extended A, int32_t K2, Extended B, int32_t& Err) {
    Workspace.SteamLastState[SteamStateValid] = 0;
    const int slot = K1 != kX && K2 != kX ? slotQuality : (K1 != kT && K2 != kT ? slotTemperature : slotPressure);
    CallSlot(Water, slot, K1, A, K2, B, Err);
    std::array<Extended, 8> s{};
    for (int k = 1; k <= 7; ++k) s[k] = Workspace.SteamLastState[k];
    return s;
  }
  // The miss of value Y against the given G, relative (h, u and s against at
  // least 10 kJ/kg and 1 kJ/kg-K: their zeros are arbitrary).
  static double Miss(int32_t Kind, Extended Y, Extended G) {
    const Extended floor = Kind == kH || Kind == kU ? 10 : (Kind == kS ? 1 : 0);
    return static_cast<double>(std::fabs(Y - G) / std::max(std::fabs(G), floor));
  }
  // Asks the pair (K1, K2) of the state St back and checks that the answer
  // is the state (its T and v within 1E-6) or gives the pair again: from its
  // (T, x) when it is wet, else from its (T, P) or, where the density search
  // of (T, P) lands on the other side of the auxiliary dome, from its (T, v).
  // (Next to the critical point a pressure a part in 1E8 off, within the
  // density search's own tolerance, may find another density.)
  void ComesBack(const std::array<Extended, 8>& St, int32_t K1, int32_t K2, const std::string& Why,
                 double PairTolerance = 1e-6) {
    int32_t err = 0;
    const auto got = State(K1, St[K1], K2, St[K2], err);
    ASSERT_EQ(err, 0) << Why;
    if (std::fabs(got[kT] / St[kT] - 1) < 1e-6 && std::fabs(got[kV] / St[kV] - 1) < 1e-6) return;
    const bool wet = got[kX] >= 0 && got[kX] <= 1;
    const auto again = wet ? State(kT, got[kT], kX, got[kX], err) : State(kT, got[kT], kP, got[kP], err);
    ASSERT_EQ(err, 0) << Why;
    double miss = std::max(Miss(K1, again[K1], St[K1]), Miss(K2, again[K2], St[K2]));
    if (!wet && miss > PairTolerance) {
      const auto byVolume = State(kT, got[kT], kV, got[kV], err);
      if (err == 0) miss = std::min(miss, std::max(Miss(K1, byVolume[K1], St[K1]), Miss(K2, byVolume[K2], St[K2])));
    }
    EXPECT_LT(miss, PairTolerance) << Why << " answer T=" << static_cast<double>(got[kT])
                          << " P=" << static_cast<double>(got[kP]) << " x=" << static_cast<double>(got[kX]);
  }
  TSteamNBS Water;
};

// Liquids at 0.87 to 1 GPa and about 20 C: along their isochore h falls with
// T as far as the state (the pressure falls faster than u rises), and on
// this surface s falls too. A search from the ends of the range closed in
// on the jump at 273.15 K, where ice gives way to the liquid, and answered
// 0 C and 1.9 GPa.
TEST_F(SteamHardStatesTest, ADenseLiquidComesBackFromItsVolume) {
  const struct {
    Extended T, P;
  } cases[] = {{293.75752207L, 983759.2661L}, {290.52697508L, 872131.8343L}, {295.09932596L, 999813.2451L},
               {293.97289762L, 948727.1861L}, {295.23068964L, 868096.8658L}};
  for (const auto& c : cases) {
    int32_t err = 0;
    const auto st = State(kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(st[kX], -100);
    for (int32_t kind : {kH, kU, kS})
      ComesBack(st, kind, kV, "T=" + std::to_string(static_cast<double>(c.T)) + " kind " + std::to_string(kind));
  }
}

// States within a kelvin below the critical temperature, next to the
// auxiliary equation's saturation pressure, whose density search of (T, P)
// lands on the other side's density (a liquid's volume with the vapour's
// mark, and the other way round): the searches on P along the isotherm and
// on T along the isobar closed in on the jump between the densities and
// refused them, or (T, h) answered the jump itself, 2 kJ/kg off.
TEST_F(SteamHardStatesTest, AStateBesideTheDomeNearTheCriticalPointComesBack) {
  const struct {
    Extended T, P;
  } cases[] = {{647.113665510463616731L, 22055.51927L}, {647.0782933L, 22046.35736L}, {647.0231031L, 22032.02519L},
               {647.082676L, 22047.93116L},            {646.9642797L, 22012.33167L}, {646.7385058L, 21956.27159L},
               {646.7001274L, 21946.75966L},           {647.0490021L, 22024.4756L},
               {647.090929945247077987L, 22049.1844L}, {647.113011110313437418L, 22050.71335L}};
  for (const auto& c : cases) {
    int32_t err = 0;
    const auto st = State(kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    const std::string why = "T=" + std::to_string(static_cast<double>(c.T)) + " P=" + std::to_string(static_cast<double>(c.P));
    // The density search of a (T, P) this near the critical point stops
    // within 1E-5 of P when its passes run out, where a pressure moves h by
    // a part in 1E5: an answer found on the surface gives its pair back
    // through that search to that much.
    for (int32_t kind : {kH, kU, kS}) ComesBack(st, kT, kind, why + " T and kind " + std::to_string(kind), 1e-4);
    for (int32_t kind : {kH, kU, kS, kV}) ComesBack(st, kP, kind, why + " P and kind " + std::to_string(kind), 1e-4);
  }
}

// Near 646.7 K a pressure a part in 1E7 to 1E5 below the auxiliary
// saturation pressure lies just above the top of the surface's own loop:
// the isotherm is almost flat from 0.26 to 0.38 g/cm^3 and its one root is
// the dense one. The Newton steps from the vapour's start crawled along the
// flat part, so the call did not converge (217) or answered a volume whose
// pressure missed P by up to 1E-5. The volumes are the roots of the
// published equation, evaluated apart from the program. Denser than the
// critical density, on the liquid branch past the loop, the root is
// marked as the liquid it is, though P lies below the saturation pressure.
TEST_F(SteamHardStatesTest, AVapourJustBelowTheAuxiliaryPressureNearTheCriticalPointIsARootOfTheSurface) {
  const struct {
    Extended T, P, v;
  } cases[] = {{646.7L, 21946.2369L, 0.0026225200838766245L},
               {646.704L, 21947.2565L, 0.002624833122606479L},
               {646.696L, 21945.1384L, 0.002621350151718466L},
               {646.708L, 21948.1621L, 0.002628946119530268L},
               {646.688L, 21943.0601L, 0.00261742079293032L}};
  for (const auto& c : cases) {
    int32_t err = 0;
    const auto st = State(kT, c.T, kP, c.P, err);
    const std::string why = "T=" + std::to_string(static_cast<double>(c.T));
    ASSERT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(st[kV] / c.v), 1, 1e-7) << why;
    EXPECT_EQ(st[kX], -100) << why << ": the dense root below the auxiliary saturation pressure";
  }
}

// States a few millikelvin below the critical temperature whose volume
// lies inside the auxiliary dome although the density search of their
// (T, P) finds them single-phase: along the isochore the equilibrium
// states are wet up to 647.134 K, so the search closed in on the jump
// there and answered a state a part in 1E5 off the pair.
TEST_F(SteamHardStatesTest, AStateInsideTheDomeNearTheCriticalPointComesBackFromItsVolume) {
  const struct {
    Extended T, P;
  } cases[] = {{647.1287463L, 22055.90064L}, {647.1310651L, 22056.75682L}, {647.1294664L, 22055.91954L}};
  for (const auto& c : cases) {
    int32_t err = 0;
    const auto st = State(kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    for (int32_t kind : {kH, kU, kS})
      ComesBack(st, kind, kV, "T=" + std::to_string(static_cast<double>(c.T)) + " kind " + std::to_string(kind));
  }
}

// Wet states a few tenths of a kelvin below the critical temperature at a
// quality near 0.4: there vf + x (vg - vf) has its lowest, and a volume just
// above it is had at two temperatures within a few hundredths of a kelvin,
// both inside one rung of the look along the saturation line.
TEST_F(SteamHardStatesTest, AWetStateNearTheLowestVolumeOfItsQualityComesBack) {
  const struct {
    Extended T, x;
  } cases[] = {{646.9607129L, 0.392888267989339456943L}, {646.967136L, 0.3935811826L}};
  for (const auto& c : cases) {
    int32_t err = 0;
    const auto st = State(kT, c.T, kX, c.x, err);
    ASSERT_EQ(err, 0);
    for (int32_t kind : {kH, kU, kS, kV})
      ComesBack(st, kind, kX, "T=" + std::to_string(static_cast<double>(c.T)) + " kind " + std::to_string(kind));
  }
}

// Saturated vapours 0.2 K below the critical temperature by their energy
// and entropy: the saturation temperature where the lever rule gives them
// is found to 1E-7 of the energy, and the quality there is 1E-9 above 1
// (the dome is narrow), which was taken for a vapour beyond the dome.
TEST_F(SteamHardStatesTest, ASaturatedVapourNearTheCriticalPointComesBackFromItsEnergyAndEntropy) {
  for (Extended T : {646.9307055L, 646.9306946L, 646.95L}) {
    int32_t err = 0;
    const auto st = State(kT, T, kX, 1, err);
    ASSERT_EQ(err, 0);
    for (int32_t kind : {kU, kH}) ComesBack(st, kind, kS, "T=" + std::to_string(static_cast<double>(T)) + " kind " + std::to_string(kind));
  }
}

// A vapour near 1000 K and 35 MPa: along the isotherm its h first falls with
// P, then rises, and an h just above the lowest is had at two pressures
// close together, which the ladder of pressures stepped over.
TEST_F(SteamHardStatesTest, AHotVapourNearTheLowestEnthalpyOfItsIsothermComesBack) {
  const struct {
    Extended T, P;
  } cases[] = {{992.7834748L, 345345.3983L}, {984.7824606L, 342837.0497L}};
  for (const auto& c : cases) {
    int32_t err = 0;
    const auto st = State(kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0);
    ComesBack(st, kT, kH, "T=" + std::to_string(static_cast<double>(c.T)));
  }
}

// At 2.87 GPa and 808 C the volume's secant from 400 K settled on a root of
// the formulation at 14 K, outside the liquid's and vapour's temperatures,
// and the state was refused as below the range.
TEST_F(SteamHardStatesTest, ADenseHotFluidComesBackFromItsVolumeInsideTheRange) {
  int32_t err = 0;
  const auto st = State(kT, 808.473936082706478L + 273.15L, kP, 2865992.5699752285L, err);
  ASSERT_EQ(err, 0);
  ComesBack(st, kP, kV, "2.87 GPa");
}

// The saturation line runs on to 647.1422 K, past the critical temperature
// the substance reports (647.134 K), where (T, x) finds no wet state. A
// pressure between the line's at T_crit and the critical pressure is the
// saturation pressure of no temperature up to T_crit: like a pressure whose
// saturation temperature reports the critical point, its saturation
// temperature is T_crit (it was refused with 209, below the critical
// pressure). Every pressure up to the line's at T_crit gives its
// saturation temperature back.
TEST_F(SteamHardStatesTest, SaturationTemperatureAndPressureAreEachOthersInverseUpToTheCriticalPoint) {
  int32_t err = 0;
  const Extended Ptop = CallSlot(Water, slotPSat, kT, 647.134L, 0, 0, err);
  ASSERT_EQ(err, 0);
  // IAPWS: 22064 kPa at 647.096 K, rising by 0.27 kPa per mK.
  EXPECT_NEAR(static_cast<double>(Ptop), 22064, 15);
  for (Extended P : {22000.0L, Ptop - 0.01L, Ptop}) {
    const Extended T = CallSlot(Water, slotTSat, kP, P, 0, 0, err);
    ASSERT_EQ(err, 0) << static_cast<double>(P);
    EXPECT_LE(T, 647.134L);
    const Extended back = CallSlot(Water, slotPSat, kT, T, 0, 0, err);
    ASSERT_EQ(err, 0) << static_cast<double>(P);
    EXPECT_NEAR(static_cast<double>(back / P), 1, 1e-9) << static_cast<double>(P);
  }
  for (Extended P : {22062.0L, 22063.0L, 22063.57L}) {
    if (!(P > Ptop)) continue;
    EXPECT_EQ(CallSlot(Water, slotTSat, kP, P, 0, 0, err), 647.134L) << static_cast<double>(P);
    EXPECT_EQ(err, 0);
  }
  CallSlot(Water, slotTSat, kP, 22064.01L, 0, 0, err);
  EXPECT_EQ(err, msgAboveCriticalTwoPhase);
  EXPECT_EQ(CallSlot(Water, slotTSat, kP, 22064, 0, 0, err), 647.134L);
  EXPECT_EQ(err, 0);
}

// The state an answer names, asked afresh: its (T, x) when it is wet, else
// its (T, P). Within a kelvin below the critical temperature the saturated
// volumes are the power-law estimates, not the surface's volumes at the
// saturation pressure: a saturated vapour given by (h, v) came back as the
// single phase of the surface at that volume, marked +100, at a pressure
// 5.6 kPa below the saturation pressure, and the (T, P) of that answer is a
// vapour of another volume whose enthalpy is 33 kJ/kg higher. The answer
// must be the saturated vapour: its pressure the auxiliary equation's at
// its temperature (22052.12864633 kPa at 647.0979386828464 K, evaluated at
// 30 digits apart from the program), its own (T, x) giving both inputs back.
TEST_F(SteamHardStatesTest, ASaturatedVapourByItsVolumeNearTheCriticalPointIsTheSaturatedVapour) {
  const Extended h = 2120.4704539699815L, v = 0.0033085298236257186L;
  int32_t err = 0;
  for (int32_t kind : {kH, kU, kS}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    Extended y = h;
    if (kind != kH) {
      // The same saturated vapour's u and s, from the state of (h, v).
      const auto byH = State(kH, h, kV, v, err);
      ASSERT_EQ(err, 0);
      y = byH[kind];
    }
    const auto got = State(kind, y, kV, v, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(static_cast<double>(got[kT]), 647.0979386828464, 1e-6);
    EXPECT_NEAR(static_cast<double>(got[kX]), 1, 1e-6);
    EXPECT_NEAR(static_cast<double>(got[kP]), 22052.12864633, 1e-3);
    const auto again = State(kT, got[kT], kX, got[kX], err);
    ASSERT_EQ(err, 0);
    EXPECT_LT(Miss(kH, again[kH], h), 1e-7);
    EXPECT_LT(Miss(kV, again[kV], v), 1e-7);
  }
}

// Saturated vapours a kelvin below the critical temperature (where the
// saturation pressure is the surface's own, found to a part in 1E9) by
// (h, s), (u, s), (h, v), (u, v) and (s, v): each answer is the saturated
// vapour. They came back as vapours a rounding under the saturation
// pressure, marked +100, whose (T, P) is refused as lying on the line.
// And liquids beside the critical point by (T, v): the pressure of the
// answer gives the volume back by (T, P) to 1E-7 (the density search left
// it 1E-6 off, where the isotherm is all but flat).
TEST_F(SteamHardStatesTest, StatesBesideTheCriticalPointComeBackAsTheirOwnStates) {
  int32_t err = 0;
  for (Extended T : {646.189033699L, 646.275041L}) {
    const auto st = State(kT, T, kX, 1, err);
    ASSERT_EQ(err, 0);
    const std::pair<int32_t, int32_t> pairs[] = {{kH, kS}, {kU, kS}, {kH, kV}, {kU, kV}, {kS, kV}};
    for (const auto& [k1, k2] : pairs) {
      const std::string why = "T=" + std::to_string(static_cast<double>(T)) + " pair " + std::to_string(k1) + "," +
                              std::to_string(k2);
      const auto got = State(k1, st[k1], k2, st[k2], err);
      ASSERT_EQ(err, 0) << why;
      EXPECT_NEAR(static_cast<double>(got[kX]), 1, 1e-6) << why;
      EXPECT_NEAR(static_cast<double>(got[kT]), static_cast<double>(T), 1e-6) << why;
      const auto again = State(kT, got[kT], kX, got[kX], err);
      ASSERT_EQ(err, 0) << why;
      EXPECT_LT(std::max(Miss(k1, again[k1], st[k1]), Miss(k2, again[k2], st[k2])), 1e-6) << why;
    }
  }
  const struct {
    Extended T, P;
  } liquids[] = {{373.973993016535407L + 273.15L, 22058.92752L}, {373.926659915973930L + 273.15L, 22046.00112L},
                 {373.373572L + 273.15L, 21900.49868L}};
  for (const auto& c : liquids) {
    const std::string why = "T=" + std::to_string(static_cast<double>(c.T));
    const auto st = State(kT, c.T, kP, c.P, err);
    ASSERT_EQ(err, 0) << why;
    EXPECT_EQ(st[kX], -100) << why;
    const auto got = State(kT, c.T, kV, st[kV], err);
    ASSERT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(got[kP] / c.P), 1, 1e-10) << why;
    const auto again = State(kT, c.T, kP, got[kP], err);
    ASSERT_EQ(err, 0) << why;
    EXPECT_NEAR(static_cast<double>(again[kV] / st[kV]), 1, 1e-7) << why;
  }
}

}  // namespace
}  // namespace kov
