// User ideal gases: a ".IDG" property file registered in the fluid table
// (AddUserFluid) describes one gas: its molar mass, a heat-capacity
// correlation (a sum of powers of T/Ts, or the Aly-Lee form), its reference
// state, its transport correlations and, optionally, its critical data. The
// file is read by the first object of the gas in a run; the record read is
// cached with the fluid-table entry for the later objects.
//
// Layout: line 1 names the gas (skipped here); then one number first on each
// line (the rest of the line is a comment): 2 molar mass; 3 Ts (>= 0) or a
// negative number for the Aly-Lee form; 4 and 5 the lower and upper
// temperature of the cp correlation; 6..15 one coefficient and one exponent
// each; 16..19 T0, P0, h(T0), s(T0, P0); 20, 21 the viscosity and
// conductivity form codes; 22, 23 the viscosity range; 24..29 c0..c5;
// 30, 31 the conductivity range; 32..37 k0..k5; then Tc and, when Tc > 0,
// Pc, vc and the acentric factor (one or several numbers to a line).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "properties/IdealGas.h"

namespace kov {

class TUserIdealGasFluid : public TAirIdealGas {
 public:
  // The gas of user fluid entry FluidIndex. A file that cannot be read
  // leaves ErrorCode 355 or 336; the object then serves nothing.
  explicit TUserIdealGasFluid(int32_t FluidIndex);
  ~TUserIdealGasFluid() override;

  Extended SpecHeat(Extended* Args) override;
  Extended IdealEnthalpy(Extended T) override;
  Extended IdealEntropy(Extended T) override;

  std::string GasName;   // the fluid-table name, for warnings
  bool DataMissing = false;

 private:
  // Reads the file (or copies the cached record) into the object.
  void ReadIdealGasFile(const std::string& FileName, int32_t FluidIndex);
  std::unique_ptr<TIdealGasCoeffRec> OwnCoeffs;  // Coeffs points here
};

std::unique_ptr<TFluid> MakeUserIdealGas(int32_t FluidIndex);

// Drops the cached records of user ideal gases (a new fluid table).
void ForgetUserIdealGasRecords();

}  // namespace kov
