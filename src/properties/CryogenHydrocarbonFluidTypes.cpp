#include "properties/CryogenHydrocarbonFluidTypes.h"

#include "properties/AirNitrogenArgonOxygenFluids.h"

namespace kov {

void RegisterCryogenHydrocarbonFluidTypes() {
  RegisterAirNitrogenArgonOxygenFluids();
}

}  // namespace kov
