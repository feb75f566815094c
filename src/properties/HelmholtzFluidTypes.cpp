#include "properties/HelmholtzFluidTypes.h"

#include "properties/AmmoniaMethaneHeliumFluids.h"
#include "properties/CarbonDioxideEthaneRefrigerantFluids.h"

namespace kov {

void RegisterHelmholtzFluidTypes() {
  RegisterAmmoniaMethaneHeliumFluids();
  RegisterCarbonDioxideEthaneRefrigerantFluids();
}

}  // namespace kov
