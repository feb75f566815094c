// Registration of the equation-of-state fluid types of ammonia (R717),
// methane, helium, carbon dioxide (R744), ethane, R134a, R22, R32 and R152a
// with the fluid factory (called once at start-up).
#pragma once

namespace kov {

void RegisterHelmholtzFluidTypes();

}  // namespace kov
