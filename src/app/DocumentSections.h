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

}  // namespace kov
