// Registration of the equation-of-state fluid types of air (Air_ha),
// nitrogen, argon, oxygen, propane (also R290), n-butane (also R600),
// isobutane, fluorine, ethylene, propylene, RC318 and methanol with the fluid
// factory (called once at start-up).
#pragma once

namespace kov {

void RegisterCryogenHydrocarbonFluidTypes();

}  // namespace kov
