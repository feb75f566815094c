#include "app/DocumentSections.h"

namespace kov {

void WriteWindowPositions(TByteWriter&) {}
bool ReadWindowPositions(TByteReader&, Extended) { return true; }
void WriteMinMaxSettings(TByteWriter&) {}
bool ReadMinMaxSettings(TByteReader&, Extended) { return true; }
void WriteCustomColours(TByteWriter&) {}
bool ReadCustomColours(TByteReader&, Extended) { return true; }
void WriteModules(TByteWriter&) {}
bool ReadModules(TByteReader&, Extended) { return true; }
void WriteUncertaintySection(TByteWriter&) {}
bool ReadUncertaintySection(TByteReader&, Extended) { return true; }
void WriteLocalUnits(TByteWriter&) {}
bool ReadLocalUnits(TByteReader&, Extended) { return true; }
void WriteComments(TByteWriter&) {}
bool ReadComments(TByteReader&, Extended) { return true; }

}  // namespace kov
