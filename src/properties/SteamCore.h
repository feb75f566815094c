// The thermodynamic surface of water: the 1984 fundamental equation of Haar,
// Gallagher and Kell (a Helmholtz function of temperature and density made of
// a base function in the excluded volume b(T), 36 polynomial-exponential and
// 4 Gaussian residual terms, and an 18-coefficient ideal-gas part), with the
// auxiliary vapour-pressure equation scaled to 647.1422 K and 22.064 MPa.
// Below 273.15 K the condensed side of saturation is ice (the sublimation
// pressure and the volume, enthalpy and entropy correlations of Hyland and
// Wexler, 1983).
//
// The equation works in its own units (T in K, density D in g/cm^3, P in MPa,
// R = 0.461522 kJ/kg-K); the entry points for the substance, SteamSaturation
// and SteamStateTP, take T in K and P in kPa and return kPa, kJ/kg, kJ/kg-K
// and m^3/kg. u and s are zero for the saturated liquid at the triple point.
//
// Failures set ErrorCode: 208 negative pressure, 209 above the critical point
// where a saturation value is needed, 210 a saturation iteration that did not
// converge, 6 the logarithm of a non-positive value.
#pragma once

#include "core/Globals.h"

namespace kov {

// Fixed data of the surface (SI).
constexpr Extended SteamGasConstant = 0.461522L;   // kJ/kg-K
constexpr Extended SteamTCrit = 647.134L;          // K, as the substance reports it
constexpr Extended SteamPCrit = 22064.0L;          // kPa
constexpr Extended SteamVCrit = 0.0031059L;        // m^3/kg
constexpr Extended SteamTTriple = 273.16L;         // K
constexpr Extended SteamTMelt = 273.15L;           // K: the ice side lies below
constexpr Extended SteamIceLowest = 173.15L;       // K: the ice correlations' lowest temperature
constexpr Extended SteamTSatMax = 647.1421L;       // K: highest temperature of a saturation
// A pressure further than this fraction from the auxiliary saturation
// pressure lies on its side of the dome whatever the exact saturation
// pressure of the surface is.
constexpr Extended SteamSideMargin = 0.03L;

// The caches of one saturation or state calculation: the temperature
// functions, the residual function at (T, D) and the ideal-gas part. Every
// calculation starts from an empty cache and reuses the terms within itself.
struct TSteamCache {
  Extended TempKey = -999, B1 = 0, B2 = 0, B1T = 0, B2T = 0;
  Extended ResT = -999, ResD = -999, Q = 0, DQ = 0, UR = 0, SR = 0;
  Extended IdealKey = -999, UI = 0, SI = 0;
  // The temperature factors of the residual function at ResTempKey: the
  // polynomial terms summed by their power of (1 - exp(-D)), and the
  // temperature part of each Gaussian term.
  Extended ResTempKey = -999;
  Extended PolyA[9] = {}, PolyAR[9] = {}, PolyDT[9] = {};
  Extended GaussT[4] = {}, GaussF[4] = {};
};

// Saturated states at one temperature (kPa, m^3/kg, kJ/kg, kJ/kg-K); the
// liquid side ("f") is ice below 273.15 K.
struct TSteamSaturation {
  Extended P = 0;
  Extended vf = 0, vg = 0, hf = 0, hg = 0, sf = 0, sg = 0, uf = 0, ug = 0;
};

// One single-phase state: x is -100 for compressed liquid or ice, +100 for
// vapour and every supercritical state.
struct TSteamTPState {
  Extended u = 0, h = 0, s = 0, x = 0, v = 0;
};

// ---- The parts of the Helmholtz function (their own units) ----
void SteamExcludedVolume(TSteamCache& C, Extended T);
void SteamBasePart(TSteamCache& C, Extended T, Extended D, Extended& Y, Extended& Z,
                   Extended& DZ, Extended& UB, Extended& SB);
void SteamResidualPart(TSteamCache& C, Extended D, Extended T, Extended& Q, Extended& DQ,
                       Extended& UR, Extended& SR);
void SteamIdealPart(TSteamCache& C, Extended T, Extended& UI, Extended& SI);
// U = u/(R T), H = h/(R T), S = s/R at (T, D).
void SteamProps(TSteamCache& C, Extended T, Extended D, Extended& U, Extended& H, Extended& S);
// The density (g/cm^3) of pressure P (MPa) at T by a damped Newton search
// from Dstart; DPDD the slope dP/dD there. Never reports; Converged (when
// given) is false when the passes ran out before the search met its test.
Extended SteamDensity(TSteamCache& C, Extended T, Extended P, Extended Dstart, Extended& DPDD,
                      bool* Converged = nullptr);

// ---- Saturation ----
// The auxiliary saturation pressure (MPa); the sublimation pressure below
// 273.15 K.
Extended SteamPsat(Extended T);
// T dPsat/dT of the auxiliary equation (MPa).
Extended SteamPsatSlope(Extended T);
// The temperature of sublimation pressure P (MPa).
Extended IceTsat(Extended P);
// The saturation temperature (K) of pressure P (kPa); -999 on error.
Extended SteamTsat(Extended P);
// The same from the auxiliary saturation pressure alone (within a few
// hundredths of a kelvin of SteamTsat).
Extended SteamTsatAuxiliary(Extended P);
// Ice at T and the sublimation pressure Psub (MPa): h (kJ/kg), s (kJ/kg-K).
Extended IceEnthalpy(Extended Psub, Extended T);
Extended IceEntropy(Extended Psub, Extended T);
// Ice at T and P (kPa; a negative P stands for the sublimation pressure):
// Psub in MPa, v, h, s, u.
void IceState(Extended T, Extended P, Extended& Psub, Extended& v, Extended& h, Extended& s,
              Extended& u);
// The saturation pressure (MPa) at T with the densities of both sides
// (g/cm^3), from the equality of the Gibbs functions.
void SteamSatPressure(TSteamCache& C, Extended T, Extended& P, Extended& DL, Extended& DV);
// The saturated states at T (K). Sets 209 above 647.1421 K.
bool SteamSaturation(Extended T, TSteamSaturation& Sat);
// The single-phase state at T (K) and P (kPa).
bool SteamStateTP(Extended T, Extended P, TSteamTPState& St);
// The state of the fundamental equation at T (K) and specific volume v
// (m^3/kg), whatever its phase: its pressure (kPa), h, u and s (x is left
// to the caller).
bool SteamStateTV(Extended T, Extended v, Extended& P, TSteamTPState& St);

}  // namespace kov
