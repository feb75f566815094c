#include "properties/CryogenHydrocarbonFluidTypes.h"

#include "properties/AirNitrogenArgonOxygenFluids.h"
#include "properties/FluorineEthyleneFluids.h"
#include "properties/PropaneButaneFluids.h"

namespace kov {

void RegisterCryogenHydrocarbonFluidTypes() {
  RegisterAirNitrogenArgonOxygenFluids();
  RegisterPropaneButaneFluids();
  RegisterFluorineEthyleneFluids();
}

}  // namespace kov
