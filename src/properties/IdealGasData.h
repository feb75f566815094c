// The data of the built-in ideal gases, read from the program's data folder
// on first use and kept in Program (IdealGasData) until its reset:
//   IdealGasSpecies.txt   constants, heat-capacity correlation and range
//                         texts of each species (fluid numbers 4..96)
//   IdealGasTransport.txt the TIdealGasCoeffRec of every species and of air
//                         (records 201..222): transport correlations and
//                         critical data (made by tools/make-idealgas-transport.py)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

inline constexpr const char* IdealGasSpeciesFileName = "IdealGasSpecies.txt";
inline constexpr const char* IdealGasTransportFileName = "IdealGasTransport.txt";

// One term of a heat-capacity correlation: Amp * theta^Exponent in the power
// form; in the hyperbolic form Amp * (x/sinh x)^2 (Cosh false) or
// Amp * (x/cosh x)^2 (Cosh true) with x = Theta / T.
struct TCpTerm {
  Extended Amp = 0;
  Extended Exponent = 0;  // power form
  Extended Theta = 0;     // hyperbolic form, K
  bool Cosh = false;
};

struct TIdealGasSpecies {
  std::string Name;          // the formula, as the fluid table names it
  int32_t FluidIndex = 0;    // entry of FluidTable
  int32_t SpeciesId = 0;     // key of its record (202..222)
  Extended MW = 0, RGas = 0, P0 = 0, HRef = 0, SRef = 0, CpApprox = 0, TMin = 0, TMax = 0;
  Extended HFusion = -999, Dipole = -99, EpsOverK = -999, SigmaLJ = -999;
  // cp0: power form: sum of Amp (T/Scale)^Exponent; hyperbolic form:
  // HyperR * (HyperA + sum of the hyperbolic terms).
  bool Hyperbolic = false;
  bool PerKg = false;        // the correlation gives kJ/kg-K (else kJ/kmol-K)
  Extended Scale = 1;
  Extended HyperR = 0, HyperA = 0;
  std::vector<TCpTerm> Terms;
  // Range warnings of IdealEnthalpy and IdealEntropy: bounds in K and the
  // text that follows message 146.
  Extended HLo = 0, HHi = 0, SLo = 0, SHi = 0;
  std::string HText, SText;
};

// The species that serves built-in fluid number FluidIndex; nullptr when it
// is no ideal-gas species or the data file cannot be read.
const TIdealGasSpecies* IdealGasSpeciesOf(int32_t FluidIndex);
// Every species read (in file order).
const std::vector<TIdealGasSpecies>& IdealGasSpeciesList();

// Sets ErrorCode (unless one is pending) to the failure met while reading the
// ideal-gas data: 355 with the file when it cannot be opened, 336 with file
// and line when a line cannot be read.
void ReportIdealGasDataMissing();

struct TIdealGasCoeffRec;
// The slot that owns the record read from the ".IDG" file of user fluid
// FluidIndex (nullptr outside 0..140); the fluid-table entry points at it.
std::unique_ptr<TIdealGasCoeffRec>* UserIdealGasRecord(int32_t FluidIndex);

}  // namespace kov
