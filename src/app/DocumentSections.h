// The later sections of a document: window positions, the Min/Max problem,
// the custom colours, the Modules with their variables, the uncertainty
// settings, the units of routine locals and the variable comments. Each
// writer appends its section to the document being built; each reader takes
// its section from the document being read, given the file's version, and
// returns false when the section is truncated or corrupt (what it had read
// into by then is described at each reader).
#pragma once

#include <cstdint>

#include "core/BinaryIO.h"
#include "core/Globals.h"
#include "core/WindowLayout.h"  // TWindowPlace

namespace kov {

// How the document being written or read wants the sections to behave. The
// document driver fills it (Commands.DocumentSections) before it calls them.
struct TDocumentSectionOptions {
  // Writing the older layout (window positions: one record per plot).
  bool SaveAsOld = false;
  // Writing with unused variables left out: no per-variable uncertainties.
  bool PurgeVars = false;
  // The file's header had a mode letter; without it windows get the default
  // place (PlaceWindow with Valid false).
  bool HeaderModeLetter = true;
  // The variables section of CurrentProblem, written and read for each Module
  // (the document driver's own). Without them a Module carries no variables.
  void (*WriteVariables)(TByteWriter& W) = nullptr;
  bool (*ReadVariables)(TByteReader& R, Extended Version) = nullptr;
};

void WriteWindowPositions(TByteWriter& W);
bool ReadWindowPositions(TByteReader& R, Extended Version);
// The number under which main-program variable N is stored in the document
// being written: its new number in a purging save (0 when it is left out),
// else N itself; a number that names no variable stays as it is.
int32_t StoredVariableNumber(int32_t N);
void WriteMinMaxSettings(TByteWriter& W);
bool ReadMinMaxSettings(TByteReader& R, Extended Version);
void WriteCustomColours(TByteWriter& W);
bool ReadCustomColours(TByteReader& R, Extended Version);
void WriteModules(TByteWriter& W);
bool ReadModules(TByteReader& R, Extended Version);
void WriteUncertaintySection(TByteWriter& W);
bool ReadUncertaintySection(TByteReader& R, Extended Version);
void WriteLocalUnits(TByteWriter& W);
bool ReadLocalUnits(TByteReader& R, Extended Version);
void WriteComments(TByteWriter& W);
bool ReadComments(TByteReader& R, Extended Version);

// ---- Window positions (Workspace.WindowLayout)
// Where a window of stored rectangle Rect goes: with Valid, to left - 4, top -
// 42 (each at least 0) with the rectangle's size, but only when width and
// height both exceed 50; without Valid, to 20, 20 at 350 x 250.
TWindowPlace PlaceWindow(const TRect16& Rect, bool Valid);
// The open order the document stores for the window of Tag: its place among
// the frame's children (1 = front) when it exists and is shown; 0 for the
// residuals window, and for the solution window without a solution.
int32_t WindowOrder(int32_t Tag);
// The window of Tag exists: the window table holds it.
bool DocumentWindowExists(int32_t Tag);

// ---- Min/Max genetic sizes
// The stored word of the population size and the number of generations:
// individuals position + 100 x generations position.
int16_t PackGeneticSizes(int32_t Individuals, int32_t Generations);
void UnpackGeneticSizes(int16_t Packed, int32_t& Individuals, int32_t& Generations);

// A document holds at most this many Modules and Subprograms.
constexpr int32_t MaxDocumentModules = 500;

}  // namespace kov
