#include "properties/SteamNBS.h"

namespace kov {

Extended TSteamNBS::SpecHeat(Extended* Args) { return TFluid::SpecHeat(Args); }
Extended TSteamNBS::Cv(Extended* Args) { return TFluid::Cv(Args); }
Extended TSteamNBS::CvNumeric(Extended* Args) { return TFluid::CvNumeric(Args); }
Extended TSteamNBS::Viscosity(Extended* Args) { return TFluid::Viscosity(Args); }
Extended TSteamNBS::Conductivity(Extended* Args) { return TFluid::Conductivity(Args); }
Extended TSteamNBS::Prandtl(Extended* Args) { return TFluid::Prandtl(Args); }
Extended TSteamNBS::SoundSpeed(Extended* Args) { return TFluid::SoundSpeed(Args); }
Extended TSteamNBS::SurfaceTension(Extended* Args) { return TFluid::SurfaceTension(Args); }
Extended TSteamNBS::VolExpCoef(Extended* Args) { return TFluid::VolExpCoef(Args); }
Extended TSteamNBS::Fugacity(Extended* Args) { return TFluid::Fugacity(Args); }
void TSteamNBS::PlotLine(int32_t Mode, int32_t& Count, Extended* Values, int32_t& NPoints,
                         std::vector<Extended>& XPoints, std::vector<Extended>& YPoints) {
  TFluid::PlotLine(Mode, Count, Values, NPoints, XPoints, YPoints);
}

}  // namespace kov
