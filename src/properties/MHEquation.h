// The older real-fluid family (the "_mh" fluids): the Martin-Hou equation of
// state with its three ancillary equations (vapour pressure, saturated-liquid
// density, ideal-gas heat capacity), the coefficient record of one fluid, the
// fluid codes and the records' cache.
//
// Every routine here works in internal English units (R, psia, ft^3/lbm,
// lbm/ft^3, Btu/lbm, Btu/lbm-R) and reads the fluid made current by the last
// property call (Properties.MH.Block and Properties.MH.FluidCode, properties/PropertyState.h). Failures set ErrorCode (210) and
// return -999; nothing raises.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "core/Globals.h"

namespace kov {

// Coefficient record of one fluid: 98 doubles. Indices 0..65 are the
// equation-of-state block, 66..97 the transport correlations.
struct TMHCoefficients {
  std::array<double, 98> C{};
};

// Field indices of the record.
namespace mh {
constexpr int MolarMassOrTag = 0;
constexpr int LiqA = 1;   // .. LiqG = 7
constexpr int VapA = 8;   // .. VapF = 13
constexpr int R = 14;
constexpr int b = 15;
constexpr int A2 = 16;    // A_i = A2 + 3 (i - 2), B_i = A_i + 1, C_i = A_i + 2
constexpr int k = 31;
constexpr int alpha = 32;
constexpr int cPrime = 33;
constexpr int CvA = 34, CvB = 35, CvC = 36, CvD = 37, CvF = 38;
constexpr int X = 39;
constexpr int Y = 40;
constexpr int Pc = 41;
constexpr int Tc = 42;
constexpr int vc = 43;
constexpr int Ttriple = 44;
constexpr int BlendFlag = 45;
constexpr int DewA = 48;  // .. DewF = 53
constexpr int HfgForm = 55;
constexpr int HfgShift = 56;
constexpr int HfgA = 57;  // .. HfgE = 61
constexpr int ViscBlock = 66;  // 13 values: F, TLo1, THi1, c0..c3, TLo2, THi2, d0..d3
constexpr int CondBlock = 82;
constexpr int BlockSize = 66;  // doubles copied into the current block
constexpr int RecordSize = 98;
constexpr int BuiltinCodes = 26;
constexpr int MaxCode = 140;
}  // namespace mh

// Mechanical-to-thermal conversions (Btu per psia ft^3): the enthalpy and
// vaporisation routines use J, the conversions between h and u use JPrime.
constexpr Extended MHJ = 0.185053L;
constexpr Extended MHJPrime = 0.18509L;

// One state of the family, internal English units; x is the quality, or -100
// (compressed liquid) or +100 (superheated vapour, supercritical).
struct TMHStateVars {
  Extended T = 0, P = 0, h = 0, u = 0, s = 0, v = 0, x = 0;
  Extended Scratch = 0;
};

constexpr Extended MHLiquidMarker = -100;
constexpr Extended MHVapourMarker = 100;

// The family's working state: the fluid of the call in progress (its
// equation-of-state block and code), the state the pair routines build, and
// the code of the state remembered in Workspace.RefrigerantLastState (-99:
// not reusable).
struct TMHWork {
  std::array<Extended, mh::BlockSize> Block{};
  int32_t FluidCode = 0;
  TMHStateVars State;
  int32_t LastCode = -99;
  // The kinds of the pair that state was solved from (10 a + b): a state of
  // another pair sharing the two values holds that pair's answer, not this
  // pair's own.
  int32_t LastPair = 0;
  // The state solver's call: the Blend argument and the fluid-table index.
  bool Blend = false;
  int32_t FluidIndex = 0;
  // The last vapour volumes of the current fluid, by (P, T): the searches
  // of a pair ask for the same saturated states again and again, and near
  // the critical point each volume costs a hundred Newton steps. Emptied
  // when another fluid (or other coefficients) becomes current.
  struct TVolumeMemo {
    Extended P = -1, T = -1, V = 0;
  };
  std::array<TVolumeMemo, 256> VolumeMemo{};  // by a hash of (P, T)
  // The last saturated liquid found by its entropy (S), at T; emptied with
  // the volumes.
  struct TLiquidMemo {
    bool Valid = false;
    Extended S = 0, T = 0;
    // The temperature of the (s, x = 0) routine's saturated liquid of
    // entropy SxS (a search over pressures asks for it at every trial).
    bool SxValid = false;
    Extended SxS = 0, SxT = 0;
  } LiquidOfEntropy;
  // The last bubble (or pure fluid's saturation) pressure, dew pressure and
  // saturated-liquid density of the current fluid, by T: the searches along
  // an isotherm ask for them at every trial pressure. Emptied with the
  // volumes.
  struct TByTemperature {
    Extended T = std::numeric_limits<Extended>::quiet_NaN(), V = 0;  // (NaN: none)
  };
  TByTemperature SatPressureMemo, DewPressureMemo, LiquidDensityMemo;
  void Reset() { *this = {}; LastCode = -99; }
};

// Makes Rec (with Code) the current fluid: copies its first 66 fields.
void MHMakeCurrent(const TMHCoefficients& Rec, int32_t Code);

// ---- Equation routines (the current fluid) ----------------------------------
Extended MHPressure(Extended v, Extended T);
Extended MHdPdv(Extended v, Extended T);
Extended MHdPdT(Extended v, Extended T);
Extended MHSatPressure(Extended T);      // bubble line of a blend
Extended MHDewPressure(Extended T);
Extended MHSatTemperature(Extended P);   // bubble line of a blend
Extended MHSatLiquidDensity(Extended T);
// The vapour volume at (P, T); the saturated liquid's below Tc where P lies
// more than MHVapourSideMargin (psia) above the saturation pressure.
// The largest v - b the equation is evaluated at (beyond it w is held
// there): for a pure fluid the volume of a gas at 1E-35 psia.
Extended MHWMost();
Extended MHVolume(Extended P, Extended T);
constexpr Extended MHVapourSideMargin = 1e-5L;
Extended MHEnthalpy(Extended T, Extended v, Extended P);
Extended MHEntropy(Extended v, Extended T);
Extended MHIntEnergy();                  // from Properties.MH.State (h, P, v)
Extended MHVaporizationEnthalpy(Extended P, Extended vf, Extended vg, Extended T);
// Whether the current record marks a blend (BlendFlag above 0.001).
bool MHRecordIsBlend();

// ---- Codes and records --------------------------------------------------------
// The name of built-in code 1..26 ("" for any other code).
std::string MHFluidName(int32_t Code);
// The record of Code, built on first use from the family's data files (the
// printed coefficients, then the fitted ones for fields the printed file
// leaves unset) and kept for the run. A code outside 1..26 gives a zero record.
TMHCoefficients* MHCoefficientsOf(int32_t Code);
// Whether a record holds every part the equations need (gas constant,
// co-volume, critical point, liquid density, vapour pressure, Martin-Hou and
// heat-capacity coefficients). A fluid without one reports that its data are
// not available.
bool MHRecordComplete(const TMHCoefficients& Rec);
// A new zero-filled record owned by the cache for the rest of the run.
TMHCoefficients* MHNewRecord();
// How many records the cache holds.
size_t MHRecordCount();
// Reads the family's data files from Folder (tests point at their own; the
// program uses its data folder). Records already built are kept.
void MHSetDataFolder(const std::string& Folder);
// Parses one data file into Records[1..26] and the mask of the fields it
// lists; false when the file cannot be opened. Malformed lines are skipped.
struct TMHDataSet {
  std::array<TMHCoefficients, mh::BuiltinCodes + 1> Records{};
  std::array<std::array<bool, mh::RecordSize>, mh::BuiltinCodes + 1> Listed{};
};
bool MHReadDataFile(const std::string& FileName, TMHDataSet& Set);

// ---- Unit conversions of the family --------------------------------------------
// The shared converters, with one correction: an SI pressure converts to psia
// with the exact factor (1 psi = 6.894757293168 kPa) instead of the shared
// English routines' 0.145084 per kPa, which is 0.032 % off.
void MHToEng(int32_t Code, Extended& X, Extended MolarMass);
void MHFromEng(int32_t Code, Extended& X, Extended MolarMass);

}  // namespace kov
