// The solution routines of the water substance: one per pair of input kinds,
// in internal units (K, kPa, kJ/kg, kJ/kg-K, m^3/kg), on the surface of
// properties/SteamCore.h. Failures set ErrorCode (210 for a search that did
// not converge, 209, 211, 212 and the core's codes).
#pragma once

#include <cstdint>

#include "core/Globals.h"

namespace kov {

// The span the searches of the inverse pairs look over (K, kPa): up to
// 2500 K and 3000 MPa, the formulation's own limits; down to -100 C, where
// the vapour over ice that the psychrometric functions ask for is still
// answered (the formulation's own liquid range starts at 260 K). A state
// given beyond them is computed all the same: water has no range of
// validity for its single-phase states.
constexpr Extended SteamTMin = 173.15L, SteamTMax = 2500, SteamPMax = 3E6L;

// One solved state; x is 0..1 in the two-phase region, -100 for compressed
// liquid and ice, +100 for vapour and supercritical states.
struct TSteamState {
  Extended T = 0, P = 0, h = 0, u = 0, s = 0, v = 0, x = 0;
};

// Solves the state of inputs (Ka, A) and (Kb, B), quantity codes 1..7 with
// Ka < Kb. IceMode chooses the ice side at exactly 273.15 K and a colder
// start for the (v, x) search.
void SteamSolvePair(int32_t Ka, int32_t Kb, Extended A, Extended B, uint8_t IceMode, TSteamState& St);

// Whether a failed search of the pair is reported with its inputs (217).
bool SteamPairReportsInputs(int32_t Ka, int32_t Kb);

}  // namespace kov
