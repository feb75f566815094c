// The Modules section: for each Module and Subprogram that the document's
// own equations define, the 133-byte head of its problem record and its
// variables, so that their guesses, limits, formats and units survive a
// save and a read.
#include <algorithm>
#include <array>
#include <string>

#include "app/CommandState.h"
#include "app/DocumentSections.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {

constexpr size_t kHeadSize = 133;
// Bytes of the sixth carried value that fit into the head (the head ends
// inside it).
constexpr size_t kLastValueBytes = kHeadSize - 125;

// The head of a problem record as the document stores it: the record's
// fields in their order, packed. The head ends two bytes into the sixth
// carried value, which therefore does not travel.
struct TProblemHead {
  std::string Name;
  uint8_t Library = 0;
  uint8_t Active = 0;
  uint8_t ColonForm = 1;        // flag A
  uint8_t CalledAsModule = 0;   // flag B
  uint8_t IsSubprogram = 0;
  uint8_t Private = 0;
  int16_t ProblemNumber = 0;
  int16_t CallerNumber = 0;
  int16_t InputCount = 0;
  int16_t OutputCount = 0;
  int16_t EquationsToSolve = 0;
  int16_t VariableCount = 0;
  int32_t TextStart = 0;
  int32_t TextEnd = 0;
  std::array<uint8_t, 7> DocFlags{};
  std::array<int16_t, 7> DocCodes{};
  std::array<Extended, 7> DocValues{};
  std::array<uint8_t, kLastValueBytes> LastValueStart{};
};

template <class IO, class H>
void HeadFields(IO& io, H& h) {
  io.Text(h.Name, 30);
  io.Byte(h.Library);
  io.Byte(h.Active);
  io.Byte(h.ColonForm);
  io.Byte(h.CalledAsModule);
  io.Byte(h.IsSubprogram);
  io.Byte(h.Private);
  io.Int16(h.ProblemNumber);
  io.Int16(h.CallerNumber);
  io.Int16(h.InputCount);
  io.Int16(h.OutputCount);
  io.Int16(h.EquationsToSolve);
  io.Int16(h.VariableCount);
  io.Int32(h.TextStart);
  io.Int32(h.TextEnd);
  for (int i = 1; i <= 6; ++i) io.Byte(h.DocFlags[i]);
  for (int i = 1; i <= 6; ++i) io.Int16(h.DocCodes[i]);
  for (int i = 1; i <= 5; ++i) io.Real(h.DocValues[i]);
  io.Raw(h.LastValueStart);
}

bool Written(const TProblemRec* p) {
  return p && p != Workspace.MainProblem && p->Model.DefinedInText && !p->Model.Library;
}

TProblemHead HeadOf(const TProblemRec& p) {
  const TProblemModel& m = p.Model;
  TProblemHead h;
  h.Name = m.Name;
  h.Library = 0;
  h.Active = m.Active;
  h.ColonForm = m.ColonForm;
  h.CalledAsModule = m.CalledAsModule;
  h.IsSubprogram = m.IsSubprogram;
  h.Private = m.Private;
  h.ProblemNumber = m.ProblemNumber;
  h.CallerNumber = m.CallerNumber;
  h.InputCount = m.InputCount;
  h.OutputCount = m.OutputCount;
  h.EquationsToSolve = m.EquationsToSolve;
  h.VariableCount = m.VariableCount;
  h.TextStart = m.TextStart;
  h.TextEnd = m.TextEnd;
  h.DocFlags = m.DocFlags;
  h.DocCodes = m.DocCodes;
  h.DocValues = m.DocValues;
  uint8_t last[ExtendedSize];
  WriteExtended(last, m.DocValues[6]);
  std::copy(last, last + kLastValueBytes, h.LastValueStart.begin());
  return h;
}

}  // namespace

void WriteModules(TByteWriter& W) {
  int16_t count = 0;
  for (size_t i = 1; i < Workspace.ProblemList.size(); ++i)
    if (Written(Workspace.ProblemList[i])) ++count;
  W.I16(count);
  // Each Module's variables are written while it is current.
  const TCurrentProblemScope eachModule;
  const auto writeVariables = Commands.DocumentSections.WriteVariables;
  for (size_t i = 1; i < Workspace.ProblemList.size(); ++i) {
    TProblemRec* p = Workspace.ProblemList[i];
    if (!Written(p)) continue;
    eachModule.Switch(p);
    TProblemHead h = HeadOf(*p);
    HeadFields(W, h);
    if (writeVariables) writeVariables(W);
  }
}

bool ReadModules(TByteReader& R, Extended Version) {
  const int32_t count = R.I16();
  if (R.Failed()) return false;
  if (count <= 0) return true;
  if (count > MaxDocumentModules || static_cast<size_t>(count) * kHeadSize > R.Remaining())
    return false;
  // Each Module's variables are read while it is current.
  const TCurrentProblemScope eachModule;
  const auto readVariables = Commands.DocumentSections.ReadVariables;
  for (int32_t i = 0; i < count; ++i) {
    TProblemHead h;
    HeadFields(R, h);
    if (R.Failed()) return false;
    // A head without a name, or one naming the main program, is no Module's.
    const std::string key = NameKey(h.Name);
    if (TrimBlanks(h.Name).empty() ||
        (Workspace.MainProblem && key == NameKey(Workspace.MainProblem->Model.Name)))
      return false;
    TProblemRec* p = FindOrCreateProblem(h.Name);
    if (!p) return false;
    eachModule.Switch(p);
    TProblemModel& m = p->Model;
    m.Name = h.Name;
    // Defined again only when the equations define it.
    m.DefinedInText = 0;
    m.ColonForm = h.ColonForm;
    m.CalledAsModule = h.CalledAsModule;
    m.DocFlags = h.DocFlags;
    m.DocCodes = h.DocCodes;
    for (int k = 1; k <= 5; ++k) m.DocValues[k] = h.DocValues[k];
    if (readVariables && !readVariables(R, Version)) return false;
    m.UpperName = key;
  }
  return true;
}

}  // namespace kov
