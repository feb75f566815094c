// What the Min/Max dialog decides, without the window: the candidates of its
// two lists, how they are named, the reading of its fields into
// MinMaxSettings (the record the MINIMIZE and MAXIMIZE macro commands fill),
// the bounds check of OK and the macro line OK records. The dialog shows
// these and runs DoMinMax as every other caller does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

// The variables that may be the objective or an independent variable, sorted
// by upper-case name: the unknowns of the compiled main program, or, for Min/Max
// Table, the parametric table's columns computed in run FirstRun; in both, none
// that a block of two or more equations determines by itself. Reads the block
// decomposition CheckMinMaxDOF leaves.
std::vector<int32_t> MinMaxCandidates(bool tableMode);

// The name a list shows: each "@<number>\" prefix of a Module's or
// Subprogram's variable replaced by that unit's name and "\".
std::string MinMaxDisplayName(int32_t var);
// An array element (a name ending in "]").
bool IsArrayElementName(const std::string& name);

// What the user typed and chose. The number fields are the edit texts; a
// genetic entry is typed when its edit is shown (else the track-bar
// position is taken).
struct TMinMaxEntries {
  bool Maximise = false;
  int16_t Method = 2;  // 1..4 as the record
  bool StopOnError = true;
  std::string MaxCallsText = "400";
  std::string ToleranceText = "1.000E-04";
  bool IndividualsTyped = false, GenerationsTyped = false, MutationTyped = false;
  int IndividualsPos = 5, GenerationsPos = 4, MutationPos = 2;
  std::string IndividualsText, GenerationsText, MutationText;
  int32_t Objective = 0;
  std::vector<int32_t> Vars;  // in list order
  uint8_t LogMode = 0;
  std::string LogFileName;
};

// The field a refused entry belongs to (the dialog puts the focus there).
enum class TMinMaxField : uint8_t {
  None,
  MaxCalls,
  Tolerance,
  Individuals,
  Generations,
  Mutation,
  Objective,
  Variables,
};

// Reads Entries into MinMaxSettings in the order of the dialog's OK; stops at
// the first field that does not read and returns it (the fields before it
// are stored, as the dialog stores them). A count of independent variables
// below the degrees of freedom returns Variables after the message
// "Select 2 independent variables".
TMinMaxField ApplyMinMaxEntries(const TMinMaxEntries& entries);

// The independent variables of MinMaxSettings whose lower or upper bound is
// not set or whose bounds are crossed (their numbers); with none, a guess
// outside its bounds has been moved to their middle.
std::vector<int32_t> MinMaxUnboundedVariables();

// "MINIMIZE f x y" or "MAXIMIZE ...": the line that repeats the run of
// MinMaxSettings.
std::string MinMaxMacroLine();

// Track-bar positions of the genetic controls and what they stand for.
int IndividualsPosition(int32_t individuals);  // 4..8
int GenerationsPosition(int32_t generations);  // 1..8
inline int32_t IndividualsOfPosition(int pos) { return 1 << pos; }
inline int32_t GenerationsOfPosition(int pos) { return 8 << pos; }
inline Extended MutationRateOfPosition(int pos) { return pos / 8.0L * 0.7L; }

}  // namespace kov
