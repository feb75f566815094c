// The ideal gases with built-in data (CH4, C2H6, ..., He, Ar) and the user
// ideal gases read from ".IDG" property files. Both derive from the air type
// TAirIdealGas and keep all of its operations; what each has of its own is
// its constants, its record of transport and critical data, and the pair
// IdealEnthalpy / IdealEntropy that integrates its heat capacity in closed
// form.
#pragma once

#include <cstdint>
#include <memory>

#include "properties/AirIdealGas.h"
#include "properties/IdealGasData.h"

namespace kov {

// A built-in species, chosen by its fluid number (IdealGasData.h lists the
// data). Every species is one data set evaluated by the same code.
class TIdealGasFluid : public TAirIdealGas {
 public:
  // The species of built-in fluid number FluidIndex. When its data cannot be
  // read, ErrorCode says why and the object serves nothing (DataMissing).
  explicit TIdealGasFluid(int32_t FluidIndex);

  // The general ideal-gas cp: the central difference of IdealEnthalpy over
  // 4 K; the species with a hyperbolic correlation evaluate theirs directly.
  Extended SpecHeat(Extended* Args) override;
  Extended IdealEnthalpy(Extended T) override;
  Extended IdealEntropy(Extended T) override;

  // The species' data (a copy, so that the object does not depend on the
  // store that read them).
  TIdealGasSpecies Data;
  bool DataMissing = false;
};

// Makes the object of built-in ideal-gas fluid number FluidIndex (Air, the
// species); nullptr for any other number. The moist-air type builds its water
// vapour and air objects with it.
std::unique_ptr<TAirIdealGas> MakeIdealGasFluid(int32_t FluidIndex);

// Registers the ideal-gas types with the fluid factory: Air, the built-in
// species and the user ideal gases of ".IDG" files. Called once at start-up.
void RegisterIdealGasFluids();

}  // namespace kov
