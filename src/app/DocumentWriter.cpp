// The document writers: the current layout and the legacy one, for binary
// documents and library files. Each section's layout is in its own file.
#include "app/CommandState.h"
#include "app/DocumentEquations.h"
#include "app/DocumentFile.h"
#include "app/DocumentKeptSections.h"
#include "plot/PlotDocument.h"
#include "app/DocumentSections.h"
#include "app/DocumentStrings.h"
#include "app/DocumentVariables.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "tables/TableFiles.h"

namespace kov {

namespace {

// "X" real mode, "C" complex with i, "c" complex with j.
char ModeLetter() {
  // With no main problem open the model is not touched, and the letter is X, the same as in real
  // mode.
  const bool complexMode = Workspace.MainProblem && Workspace.MainProblem->Model.ComplexMode;
  if (!complexMode) return 'X';
  return Settings.ImaginaryUnit == "j" ? 'c' : 'C';
}

// For version "9.0" in real mode with a comma separator and a landscape document this gives
// "X9.0,L"; with a point and portrait it is just "X9.0".
std::string HeaderText(const std::string& version) {
  std::string h(1, ModeLetter());
  h += version;
  if (Settings.DecimalSeparator == ',') h += ',';
  if (Workspace.Document.Landscape) h += 'L';
  return h;
}

// Unlike in HeaderText, the comma stands before the mode letter, there is no landscape mark and a
// carriage return ends the text: version "9.0" in real mode with a comma gives "$SB1-,X9.0" and
// the return.
std::string LibraryHeaderText(const std::string& version) {
  std::string h = "$SB1-";
  if (Settings.DecimalSeparator == ',') h += ',';
  h += ModeLetter();
  h += version;
  h += '\r';
  return h;
}

void WriteText(TByteWriter& W, const std::string& text) {
  W.I32(static_cast<int32_t>(text.size()));
  W.Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The section options hold this as a callback that gets only the writer, so the purge choice is
// read back from them; PrepareSectionOptions must have set it for this save.
void WriteVariablesOfCurrentProblem(TByteWriter& W) {
  WriteVariables(W, Commands.DocumentSections.PurgeVars);
}

// The options the later sections read, for this save.
void PrepareSectionOptions(bool legacy, bool purge) {
  TDocumentSectionOptions& o = Commands.DocumentSections;
  o.SaveAsOld = legacy;
  o.PurgeVars = purge;
  o.HeaderModeLetter = true;
  o.WriteVariables = &WriteVariablesOfCurrentProblem;
  o.ReadVariables = &ReadVariables;
}

void WriteLibrary(TByteWriter& W, bool legacy) {
  const std::string version = legacy ? LegacyVersionText : Program.ProgramVersion;
  W.ShortStr(LibraryHeaderText(version), 30);
  WriteText(W, GetEquationsText(false));
  WriteModules(W);
  if (!legacy) WriteLocalUnits(W);
}

// Sections 3 to 6: unit system, stop criteria, first-letter defaults and the
// main program's variables.
void WriteSettingsAndVariables(TByteWriter& W, bool legacy, bool purge) {
  // The unit system goes to a scratch writer first, so that the legacy layout can take only its
  // first OldUnitSystemSize bytes. WriteUnitSystem must fill at least the size taken here, or the
  // copy would read past the data.
  TByteWriter unit;
  WriteUnitSystem(unit, Settings.UnitSystem);
  W.Bytes(unit.Data.data(), legacy ? OldUnitSystemSize : UnitSystemSize);
  // A copy is changed, so the condition number preference reaches the file while
  // Settings.StopCriteria stays as it is.
  TStopCriteria stop = Settings.StopCriteria;
  stop.ConditionSetting = Settings.Preferences.ConditionNumber;
  WriteStopCriteria(W, stop);
  WriteDefaultVarTable(W, Settings.DefaultVarInfo);
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  WriteVariables(W, purge);
}

}  // namespace

bool WriteDocument(const std::string& FileName, bool PurgeVars, TByteWriter& W) {
  const std::string ext = DocumentExtension(FileName);
  PrepareSectionOptions(false, PurgeVars);
  if (ext == ".LIB") {
    WriteLibrary(W, false);
    return true;
  }
  W.ShortStr(HeaderText(Program.ProgramVersion), 15);
  WriteText(W, GetEquationsText(true));
  WriteSettingsAndVariables(W, false, PurgeVars);
  for (int kind = 1; kind <= 4; ++kind) WriteTablesOfKind(W, kind, PurgeVars);
  W.I32(0);
  WritePlotSection(W, false);
  WriteMinMaxSettings(W);
  WriteWindowPositions(W);
  WriteKeptDiagramSection(W, false);
  WriteStringConstantsSection(W);
  WriteKeptDiagramObjectsSection(W, false);
  WriteModules(W);
  WriteUncertaintySection(W);
  WriteCustomColours(W);
  WriteLocalUnits(W);
  WriteComments(W);
  return true;
}

// Differs from WriteDocument in more than the header: the unit system is cut to its old size, the
// tables are three bare blocks instead of lists by kind, and the local units and comments are left
// out.
bool WriteLegacyDocument(const std::string& FileName, bool PurgeVars, TByteWriter& W) {
  const std::string ext = DocumentExtension(FileName);
  PrepareSectionOptions(true, PurgeVars);
  if (ext == ".LIB") {
    WriteLibrary(W, true);
    return true;
  }
  W.ShortStr(HeaderText(LegacyVersionText), 15);
  WriteText(W, GetEquationsText(false));
  WriteSettingsAndVariables(W, true, PurgeVars);
  // The working tables of the parametric, lookup and arrays windows as bare blocks.
  WriteTableBlock(W, 4, false);
  WriteTableBlock(W, 6, false);
  WriteTableBlock(W, 8, false);
  WritePlotSection(W, true);
  WriteMinMaxSettings(W);
  WriteWindowPositions(W);
  WriteKeptDiagramSection(W, true);
  WriteStringConstantsSection(W);
  WriteKeptDiagramObjectsSection(W, true);
  WriteModules(W);
  WriteUncertaintySection(W);
  WriteCustomColours(W);
  return true;
}

}  // namespace kov
