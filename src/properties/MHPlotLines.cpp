#include <cmath>

#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "properties/MHFluid.h"
#include "properties/MHStateSolver.h"

namespace kov {

void TMHFluid::PlotLine(int32_t Mode, int32_t& Count, Extended* Values, int32_t& NPoints,
                        std::vector<Extended>& XPoints, std::vector<Extended>& YPoints) {
  (void)NPoints;
  (void)XPoints;
  (void)YPoints;
  if (!HasData()) return;
  MakeCurrent();
  if (Mode == 1) {
    Count = 4;
    Values[0] = MW;
    Extended Tc = MHC(mh::Tc), Pc = MHC(mh::Pc);
    MHFromEng(1, Tc, MW);
    MHFromEng(2, Pc, MW);
    Values[1] = Tc;
    Values[2] = Pc;
    Values[3] = MHC(mh::Pc) * MHC(mh::vc) / (MHC(mh::R) * MHC(mh::Tc));
  }
}

}  // namespace kov
