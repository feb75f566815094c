// The string-constants section of a document. Older files carried the list
// of string values so that the string cells of their tables could be mapped
// onto the list of the workspace they are read into; the current writer
// writes the section empty.
#pragma once

#include <string>
#include <vector>

#include "core/BinaryIO.h"
#include "core/Globals.h"

namespace kov {

// i32 1 and one zero byte.
void WriteStringConstantsSection(TByteWriter& W);

// Reads the section: its lines are added to StringConstants (those not held
// yet) and the string cells of the parametric and lookup tables that number a
// line are re-mapped to that line's index in StringConstants. Stored, when
// given, receives the lines in their stored order. False when the section is
// cut short.
bool ReadStringConstantsSection(TByteReader& R, Extended Version, std::vector<std::string>* Stored = nullptr);

// The re-mapping of one value: V numbering line V of Lines (1-based) becomes
// that line's index in StringConstants (added when absent); others stay.
Extended RemapStringCell(Extended V, const std::vector<std::string>& Lines);

}  // namespace kov
