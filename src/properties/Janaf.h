// The JANAF procedure: specific heat, enthalpy and entropy of a species at a
// temperature from the data file "JANAF.DLP", called in equations as
// CALL JANAF('Substance',T:CP,H,S).
//
// Janaf follows the binary protocol of chain-form outside procedures, so the
// outside-call code calls it exactly as it calls a procedure loaded from a
// user's library: a 256-byte text buffer (the substance in, a message out), a
// mode, and the first nodes of the input and output chains. A node is a
// 64-bit float followed by a pointer to the next node (null ends the chain);
// the caller owns the nodes and presets the outputs to -999. A non-empty
// message on return is the error text of the call.
//
// The data file (binary, little-endian, read only): its last 4 bytes are an
// int32 offset of the first record; records of 149 bytes follow one another
// from there up to those 4 bytes:
//   0  name, length byte + 20 characters, upper case
//  21  Tmin, 29 Tmax (doubles, K)
//  37  a1..a7 for T >= 1000 K, 93 a1..a7 for T < 1000 K (doubles)
// with R = 8.314 J/mol-K:
//   Cp = R (a1 + a2 T + a3 T^2 + a4 T^3 + a5 T^4)                 [J/mol-K]
//   H  = R (a1 T + a2 T^2/2 + a3 T^3/3 + a4 T^4/4 + a5 T^5/5 + a6)  [J/mol]
//   S  = R (a1 ln T + a2 T + a3 T^2/2 + a4 T^3/3 + a5 T^4/4 + a7)   [J/mol-K]
// tools/make-janaf-dlp.py writes data/JANAF.DLP from the NASA polynomials.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

// Size of the text buffer of the outside-routine protocol, terminator included.
inline constexpr int JanafMessageSize = 256;
// Gas constant of the data file's polynomials, J/mol-K.
inline constexpr double JanafGasConstant = 8.314;

// Mode -1 puts the call template in Msg and does nothing else. Otherwise the
// call takes exactly one input (T, K) and three outputs (Cp, H, S); the data
// file is "JANAF.DLP" in the current folder (the outside-call code makes the
// procedure's folder current during the call).
void Janaf(char* Msg, int32_t Mode, void* Inputs, void* Outputs);

// Looks Substance up in Folder's "JANAF.DLP" (Folder empty: the current
// folder) and sets Cp, H and S at T. Returns the result text: empty on
// success; otherwise the reason, and Cp, H and S are left as they were.
std::string JanafLookup(const std::string& Substance, double& Cp, double& H, double& S, double T,
                        const std::string& Folder = std::string());

}  // namespace kov
