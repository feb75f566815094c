// The older real fluids' ("_mh") vapour volume at (P, T) is a root of the
// Martin-Hou pressure equation. The volume's Newton iteration stepped with a
// slope whose power terms F_i / w^i carried the factor i - 1 instead of i:
// it crept toward the root, stopped within 2E-5 of P and left volumes a part
// in 1E5 off (and a dense state at 1.05 Tc with error 210).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FluidCalls.h"
#include "core/RunState.h"
#include "properties/MHEquation.h"
#include "properties/PropertyState.h"

namespace kov {
namespace {

class MHVapourVolumeTest : public FluidCallTest {};

// English units (R, psia, ft^3/lbm); codes 3 R13, 5 R22, 10 ammonia. The
// judge is the equation itself: the pressure at the returned volume.
TEST_F(MHVapourVolumeTest, TheVolumeIsARootOfThePressureEquation) {
  struct TCase {
    int32_t Code;
    double T, P;
    const char* What;
  } const cases[] = {
      {5, 560, 100, "R22 vapour far below Tc"},
      {10, 719.2155411, 1482.671039, "ammonia vapour at 0.986 Tc"},
      {5, 663.3799765, 714.0, "R22 vapour 1.1 K below Tc"},
      {3, 590.1925955, 1583.80136, "R13 at 1.09 Tc, 2.8 Pc"},
      {3, 571.2049986, 739.6867942, "R13 at 1.05 Tc, 1.4 Pc"},
      {5, 960.3289947, 19327.37789, "R22 at 1.45 Tc, 27 Pc"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TMHCoefficients* rec = MHCoefficientsOf(c.Code);
    ASSERT_TRUE(rec && MHRecordComplete(*rec));
    MHMakeCurrent(*rec, c.Code);
    kov::Run.ErrorCode = 0;
    const Extended T = c.T, P = c.P;
    const Extended v = MHVolume(P, T);
    EXPECT_LE(kov::Run.ErrorCode, 0);
    EXPECT_GT(static_cast<double>(v), static_cast<double>(MHC(mh::b)));
    // Where the isotherm is flattest (near Tc) a part in 1E12 of P is still
    // a volume within a part in 1E9.
    EXPECT_LE(std::fabs(static_cast<double>(MHPressure(v, T) - P)), 1e-12 * c.P) << "v=" << static_cast<double>(v);
    EXPECT_LT(static_cast<double>(MHdPdv(v, T)), 0);
  }
}

}  // namespace
}  // namespace kov
