// Water (1984) given by T and P in the last kelvin below the critical point,
// a part in 1E6 to 1E3 below and above the saturation pressure: below it the
// state is the vapour, the isotherm's root on the branch met from the dilute
// side, above it the liquid, on the branch met from the dense side. A
// pressure within some parts in 1E9 under the top of the vapour branch has a
// vapour root that the density search stepped past to the liquid's (it was
// answered as a compressed liquid below the saturation pressure).
//
// Above 646.3 K the saturation line is the auxiliary equation's, which
// within ~0.3 K of Tc lies up to 2.5E-4 above that top: a pressure between
// the top and the line has no vapour root at all, and its one root, denser
// than the critical density, is answered as the liquid it is.
//
// The expected values are from an independent 40-digit evaluation of the
// fundamental equation, tools/steam-near-critical-reference.py.
#include <gtest/gtest.h>

#include <cmath>

#include "FluidCalls.h"
#include "core/MessageNumbers.h"
#include "core/WorkspaceState.h"
#include "properties/SteamNBS.h"

namespace kov {
namespace {

class SteamTPBesideTheCriticalLineTest : public FluidCallTest {
 protected:
  Extended At(TFluid& F, int Slot, int32_t K1, Extended V1, int32_t K2, Extended V2, int32_t& Err) {
    Workspace.SteamLastState[SteamStateValid] = 0;
    return CallSlot(F, Slot, K1, V1, K2, V2, Err);
  }
};

double Rel(Extended a, Extended b) { return static_cast<double>(std::fabs(a / b - 1)); }

TEST_F(SteamTPBesideTheCriticalLineTest, APressureBesideTheLineIsTheRootOfItsSidesBranch) {
  // The saturation line (kPa): equal Gibbs energy at 373.0 C, the auxiliary
  // equation above 646.3 K.
  const struct {
    Extended Tc, Ps;
  } lines[] = {{373.0L, 21798.8790346L},
               {373.7L, 21986.0230403L},
               {373.9L, 22039.3042846L},
               {373.94L, 22050.0030012L},
               {373.7044199525893L, 21987.1973824826L}};
  // T (C), P (kPa), mark (100 below the line, -100 above), v (m^3/kg), and
  // whether the isotherm has a root on the side the line names (false: its
  // one root, the liquid's).
  const struct {
    Extended Tc, P;
    int Mark;
    Extended v;
    bool OwnSide;
  } cases[] = {
      {373.0L, 21798.857235688452L, 100, 0.00412138389511261L, true},
      {373.0L, 21798.900833446521L, -100, 0.0024850648285627L, true},
      {373.0L, 21798.661045777141L, 100, 0.00412348266311557L, true},
      {373.0L, 21799.097023357832L, -100, 0.00248443524348687L, true},
      {373.0L, 21796.69914666403L, 100, 0.00414358023114811L, true},
      {373.0L, 21801.058922470943L, -100, 0.00247843289567546L, true},
      {373.0L, 21777.080155532919L, 100, 0.0042945319892111L, true},
      {373.0L, 21820.677913602054L, -100, 0.00243532353387626L, true},
      {373.7L, 21986.001054259094L, -100, 0.00270601975781271L, false},
      {373.7L, 21986.045026305174L, -100, 0.00270442719147228L, true},
      {373.7L, 21985.803180051731L, -100, 0.00271370887222386L, false},
      {373.7L, 21986.242900512537L, -100, 0.00269770999338965L, true},
      {373.7L, 21983.824437978106L, -100, 0.00286009835418365L, false},
      {373.7L, 21988.221642586162L, -100, 0.00265348132194951L, true},
      {373.7L, 21964.037017241852L, 100, 0.00403835593061194L, true},
      {373.7L, 22008.009063322416L, -100, 0.00253003737937616L, true},
      {373.9L, 22039.282245283624L, -100, 0.00282265945625228L, false},
      {373.9L, 22039.326323892194L, -100, 0.00282071970704321L, true},
      {373.9L, 22039.083891545063L, -100, 0.00283153390887874L, false},
      {373.9L, 22039.524677630755L, -100, 0.00281214601624874L, true},
      {373.9L, 22037.10035415945L, -100, 0.00293014781444607L, false},
      {373.9L, 22041.508215016368L, -100, 0.00274261844295674L, true},
      {373.9L, 22017.264980303321L, 100, 0.00396072019665789L, true},
      {373.9L, 22061.343588872497L, -100, 0.00256310792616298L, true},
      {373.94L, 22049.980951206302L, -100, 0.00283694223749188L, false},
      {373.94L, 22050.025051212304L, -100, 0.00283510775119906L, true},
      {373.94L, 22049.782501179291L, -100, 0.00284531764370743L, false},
      {373.94L, 22050.223501239315L, -100, 0.00282697806051877L, true},
      {373.94L, 22047.798000909182L, -100, 0.00293857500593348L, false},
      {373.94L, 22052.208001509424L, -100, 0.00275865694266799L, true},
      {373.94L, 22027.952998208094L, 100, 0.00394447121851744L, true},
      {373.94L, 22072.053004210512L, -100, 0.00256984361436427L, true},
      // Between the top of the vapour branch (21984.603 kPa) and the line
      // (21987.197 kPa); below that top a vapour, though above the
      // equation's equal-Gibbs pressure (21983.140 kPa).
      {373.7044199525893L, 21986.197382482607L, -100, 0.00276041606808092L, false},
      {373.7044199525893L, 21987.032650872374L, -100, 0.00271466927395664L, false},
      {373.7044199525893L, 21984.0L, 100, 0.0036982588915771L, true},
      {373.7044199525893L, 21983.0L, 100, 0.00375084204922779L, true},
      // A part in 1E6 to 1E3 of a kPa under the top of the vapour branch
      // (21984.6030954 kPa).
      {373.7044199525893L, 21984.603094404886L, 100, 0.00360514550143068L, true},
      {373.7044199525893L, 21984.603085404886L, 100, 0.00360542815053685L, true},
      {373.7044199525893L, 21984.602995404886L, 100, 0.00360632091259811L, true},
      {373.7044199525893L, 21984.602095404886L, 100, 0.00360913364909189L, true},
  };
  auto f = Make("Steam");
  int32_t err = 0;
  for (const auto& l : lines) {
    const Extended T = l.Tc + 273.15L;
    EXPECT_LT(Rel(At(*f, slotPressure, kT, T, kX, 1, err), l.Ps), 1e-8) << static_cast<double>(l.Tc);
    EXPECT_EQ(err, 0);
  }
  for (const auto& c : cases) {
    const Extended T = c.Tc + 273.15L;
    const double tc = static_cast<double>(c.Tc), p = static_cast<double>(c.P);
    const Extended x = At(*f, slotQuality, kT, T, kP, c.P, err);
    EXPECT_EQ(err, 0) << "T " << tc << " P " << p;
    EXPECT_EQ(x, c.Mark) << "T " << tc << " P " << p << (c.OwnSide ? "" : " (no root on the line's side)");
    const Extended v = At(*f, slotVolume, kT, T, kP, c.P, err);
    EXPECT_EQ(err, 0) << "T " << tc << " P " << p;
    EXPECT_LT(Rel(v, c.v), 1e-9) << "T " << tc << " P " << p << " v " << static_cast<double>(v);
    // Where the line is the equation's own (equal Gibbs energy, up to
    // 646.3 K) the root lies outside the saturated volumes. (Above, the
    // saturated volumes are power laws of the auxiliary dome, not states of
    // the surface: the vapour under the top of its branch is denser.)
    if (c.Tc < 373.15L && c.Mark == 100)
      EXPECT_GE(v, At(*f, slotVolume, kT, T, kX, 1, err)) << "T " << tc << " P " << p;
    else if (c.Tc < 373.15L)
      EXPECT_LE(v, At(*f, slotVolume, kT, T, kX, 0, err)) << "T " << tc << " P " << p;
    EXPECT_EQ(err, 0);
  }
}

}  // namespace
}  // namespace kov
