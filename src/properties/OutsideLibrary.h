// The link to the outside property library (REFPROP): the built-in array-form
// procedure KOVREFP6 loads "REFP32.DLL" from the folder the user set in the
// preferences (Settings.RefpropFolder) or, while none is set, from a fixed
// folder or one the user picks; passes the fluids and the inputs
// across its one entry "REFP32" and maps the answers into the caller's
// outputs. Nothing of the library is linked into the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

// The text that a Mode -1 call copies into S.
extern const char* const KovRefp6Syntax;
// Size of the caller's text buffer S (the array-form protocol's 256 bytes):
// at most 255 characters and the closing zero are written into it.
constexpr int RefpropTextBufferSize = 256;
// Size of the arrays that pass values across the "REFP32" entry.
constexpr int RefpropArraySize = 200;
// The library file looked for in the folder: the name the library keeps on
// every platform first, then the usual name of a Linux build.
extern const char* const RefpropLibraryFile;
extern const char* const RefpropLibraryFileSo;

// The "REFP32" entry: text, its length, the error cell, NIN, the input array,
// NOUT and the output array, in the platform's C calling convention.
extern "C" {
typedef void (*TRefp32Entry)(char* text, int32_t textLength, int32_t* errorCell,
                             int32_t* nin, double* inputs, int32_t* nout, double* outputs);
}

// A mixture read from a ".MIX" file.
struct TMixtureRecord {
  std::string Name;
  int16_t ComponentCount = 0;
  std::vector<std::string> Components;   // fluid names, without ".FLD"
  std::vector<Extended> MoleFractions;   // one per component
};

// Program-wide state of the link; only the notice flag outlives a call.
struct TRefpropState {
  uint8_t RefpropNoticeShown = 0;  // 1 after the one-time notice was shown
  // 1 once the user cancelled the folder dialog: a call in every iteration
  // of a solve must not ask again (the folder is then set in the Preferences).
  uint8_t FolderDeclined = 0;
  uint8_t MixtureFromFile = 0;     // 1 when the fluid argument named a mixture file
  TMixtureRecord MixtureRecord;    // the mixture of that file

  void Reset() { *this = {}; }
};


// The procedure, with the arguments of the array-form protocol: S the text
// buffer (RefpropTextBufferSize bytes) holding the fluid argument, SLen its
// length, Mode (-1 on entry: copy the call syntax into S), N inputs in X, M
// outputs in Y. Failures come back as a positive Mode and a message in S;
// outputs not copied stay -999. Never throws.
void KovRefp6(char* S, int32_t SLen, int32_t* Mode, int32_t* N, double* X, int32_t* M, double* Y);

// The fixed folders where the library is looked for while no folder is set,
// in this order: "REFPROP" in the user's home folder, "/opt/REFPROP/" and
// "/usr/local/REFPROP/" (each with a trailing "/").
std::vector<std::string> RefpropFixedFolders();
// The library's folder, with a trailing "/": the one set (in the
// Preferences, or found before); else the first fixed folder that holds the
// library ("REFP32.DLL" or "REFP32.so"), which becomes the one set; else the
// folder the user picks in the dialog "Select REFPROP directory", where
// someone can be asked. "" when there is none.
std::string FindRefpropFolder();
// Sets the library's folder for the rest of the run and in the Preferences'
// folder list, so that it is kept with the preferences.
void SetRefpropFolder(const std::string& folder);

// Reads one ".MIX" file (binary form first, then text) into
// Properties.Refprop.MixtureRecord; true when its mixture name equals Argument
// (compared in upper case). Read errors give false.
bool ReadMixtureFile(const std::string& fileName, const std::string& argument);

// The name of an entry of Folder that equals Name without regard to case
// (the exact name when it exists); "" when there is none.

}  // namespace kov
