// The variable information of a document: the first-letter defaults and,
// for the main program and every Module, each variable's stored record
// (122 bytes; 118 in files older than 3.2).
#pragma once

#include <cstdint>
#include <vector>

#include "core/BinaryIO.h"
#include "core/Globals.h"
#include "core/Records.h"

namespace kov {

constexpr int VariableRecordSize = 122;
constexpr int OldVariableRecordSize = 118;  // files before version 3.2

// One stored variable record: the writer and the reader share this field list.
void WriteVariableRecord(TByteWriter& W, const TVariableRec& V);
// Size 122 or 118.
void ReadVariableRecord(TByteReader& R, TVariableRec& V, int Size);

// The section for CurrentProblem: an i16 count and the records. With Purge
// (the main program only) variables that nothing uses are left out and the
// rest renumbered (their new numbers are left in RenumberWord, 0 for a
// variable left out), links follow the new numbers.
void WriteVariables(TByteWriter& W, bool Purge);
// Reads the section into CurrentProblem (which must be empty). False when
// the section is cut short or holds more than MaxDocumentVariables.
bool ReadVariables(TByteReader& R, Extended Version);

// The 1,664-byte first-letter defaults into Settings.DefaultVarInfo, upgraded
// for older files. False when cut short.
bool ReadLetterDefaults(TByteReader& R, Extended Version);

// Limits of files before 4.72: 9E98 and beyond meant infinite.
void UpgradeOldLimits(Extended& Lower, Extended& Upper);

}  // namespace kov
