// The uncertainty section (the propagation settings with the integral
// function's step settings tucked into them, then the uncertainty of each
// main-program variable that has one) and the units of routine locals.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/CommandState.h"
#include "app/DocumentSections.h"
#include "compiler/CompileState.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {

bool VersionBefore(Extended version, Extended gate) { return version + 0.0001L < gate; }

constexpr int32_t kUncertaintyMarker = 30;
constexpr size_t kSettingsSize = 607;
constexpr size_t kEntrySize = 20;
constexpr size_t kLocalRecordSize = 170;
// Entry 26 of the per-measured-variable arrays is the first that carries
// the integration settings in a document.
constexpr int kCarrierFirst = 26;
constexpr int kCarrierLast = 30;

// The 607 stored bytes of the uncertainty settings.
template <class IO, class S>
void SettingsFields(IO& io, S& u) {
  io.Raw(u.Reserved0);
  io.Int32(u.CalcCount);
  io.Int32(u.MeasCount);
  io.Int32(u.Reserved10);
  io.Int32(u.Reserved14);
  for (auto& v : u.MeasVars) io.Int32(v);
  for (auto& v : u.MeasValues) io.Real(v);
  for (auto& v : u.UncertSource) io.Int16(v);
  for (auto& v : u.CalcVars) io.Int16(v);
  io.Raw(u.MeasFlags);
}

// The integration settings ride in entries 26..30 of the settings' arrays.
void PlaceIntegrationSettings(TUncertaintySettings& u, const TIntegrationSettings& s) {
  u.MeasValues[26] = s.StepFraction;
  u.MeasValues[27] = s.MinStepFraction;
  u.MeasValues[28] = s.MaxStepFraction;
  u.MeasValues[29] = s.ReduceIfAbove;
  u.MeasValues[30] = s.IncreaseIfBelow;
  u.CalcVars[kCarrierLast] = static_cast<int16_t>(s.CheckInterval);
  u.MeasFlags[kCarrierLast] = s.Richardson;
}

void TakeIntegrationSettings(TUncertaintySettings& u, TIntegrationSettings& s) {
  s.StepFraction = u.MeasValues[26];
  s.MinStepFraction = u.MeasValues[27];
  s.MaxStepFraction = u.MeasValues[28];
  s.ReduceIfAbove = u.MeasValues[29];
  s.IncreaseIfBelow = u.MeasValues[30];
  s.CheckInterval = u.CalcVars[kCarrierLast];  // sign-extended from 16 bits
  s.Richardson = u.MeasFlags[kCarrierLast];
  if (std::fabs(s.ReduceIfAbove) < 1E-20L) s.ReduceIfAbove = 0.001L;
  if (std::fabs(s.IncreaseIfBelow) < 1E-20L) s.IncreaseIfBelow = 0.00001L;
  if (std::fabs(s.ReduceIfAbove) < std::fabs(s.IncreaseIfBelow))
    s.IncreaseIfBelow = std::fabs(s.ReduceIfAbove) / 100;
  for (int k = kCarrierFirst; k <= kCarrierLast; ++k) u.MeasValues[k] = 0;
  u.CalcVars[kCarrierLast] = 0;
  u.MeasFlags[kCarrierLast] = 0;
}

// One per-variable entry.
struct TUncertaintyEntry {
  int32_t Number = 0;
  Extended Value = BlankValue;
  int16_t Order = -32760;
  int16_t Mark = 0;
  uint8_t Relative = 0;
  uint8_t ByteB = 0;
};

template <class IO, class E>
void EntryFields(IO& io, E& e) {
  io.Int32(e.Number);
  io.Real(e.Value);
  io.Int16(e.Order);
  io.Int16(e.Mark);
  io.Byte(e.Relative);
  io.Byte(e.ByteB);
}

// The stored form of a routine local with units (the local record's layout).
struct TLocalRecord {
  std::string Name;
  std::string Routine;          // in the file: the routine's name
  Extended Value = NotDefinedValue;
  Extended Work1 = 0, Work2 = 0;
  std::string Units;
  uint8_t FormatKind = 3;
  int16_t FormatDigits = 4;
  int16_t DisplayWord = 1;
  int32_t Position = 0;
  int32_t CommonLink = 0;
  int32_t RoutineIndex = 0;
  int32_t Spare140 = 0;
  uint8_t IsString = 0;
  uint8_t UnitsSuggested = 0;
  uint8_t UnitsSet = 1;
  std::array<uint8_t, 3> Spare147{};
  std::array<uint8_t, 16> Rect{};
  std::array<uint8_t, 4> Link{};  // the next local in memory: nothing on disk
};

template <class IO, class L>
void LocalFields(IO& io, L& l) {
  io.Text(l.Name, 30);
  io.Text(l.Routine, 30);
  io.Real(l.Value);
  io.Real(l.Work1);
  io.Real(l.Work2);
  io.Text(l.Units, 30);
  io.Byte(l.FormatKind);
  io.Int16(l.FormatDigits);
  io.Int16(l.DisplayWord);
  io.Int32(l.Position);
  io.Int32(l.CommonLink);
  io.Int32(l.RoutineIndex);
  io.Int32(l.Spare140);
  io.Byte(l.IsString);
  io.Byte(l.UnitsSuggested);
  io.Byte(l.UnitsSet);
  io.Raw(l.Spare147);
  io.Raw(l.Rect);
  io.Raw(l.Link);
}

}  // namespace

// ---- Uncertainty settings -------------------------------------------------------------

void WriteUncertaintySection(TByteWriter& W) {
  W.I32(kUncertaintyMarker);
  TUncertaintySettings& u = Workspace.UncertaintySettings;
  PlaceIntegrationSettings(u, Settings.IntegrationSettings);
  // The measured and calculated variables under the numbers the variables
  // have in this file (a purging save renumbers them).
  TUncertaintySettings stored = u;
  for (int k = 1; k <= std::min<int32_t>(u.MeasCount, kCarrierFirst - 1); ++k) {
    stored.MeasVars[static_cast<size_t>(k)] = StoredVariableNumber(u.MeasVars[static_cast<size_t>(k)]);
    if (u.UncertSource[static_cast<size_t>(k)] > 0)
      stored.UncertSource[static_cast<size_t>(k)] =
          static_cast<int16_t>(StoredVariableNumber(u.UncertSource[static_cast<size_t>(k)]));
  }
  for (int k = 1; k <= std::min<int32_t>(u.CalcCount, kCarrierFirst - 1); ++k)
    stored.CalcVars[static_cast<size_t>(k)] =
        static_cast<int16_t>(StoredVariableNumber(u.CalcVars[static_cast<size_t>(k)]));
  SettingsFields(W, stored);
  const TProblemRec* main = Workspace.MainProblem;
  std::vector<TUncertaintyEntry> entries;
  if (main && !Commands.DocumentSections.PurgeVars) {
    for (int v = 1; v <= main->Model.VariableCount; ++v) {
      const TVariableRec* var = main->Var(v);
      if (!var || var->Uncertainty == BlankValue) continue;
      entries.push_back({v, var->Uncertainty, var->UncertaintyOrder, var->UncertaintyMark,
                         var->RelativeUncertainty, var->UncertaintyByte});
    }
  }
  W.I32(static_cast<int32_t>(entries.size()));
  for (TUncertaintyEntry& e : entries) EntryFields(W, e);
  W.I32(0);
}

bool ReadUncertaintySection(TByteReader& R, Extended Version) {
  R.I32();  // marker
  TUncertaintySettings u = Workspace.UncertaintySettings;
  SettingsFields(R, u);
  if (R.Failed()) return false;
  if (!VersionBefore(Version, 5.146L)) {
    TIntegrationSettings s = Settings.IntegrationSettings;
    TakeIntegrationSettings(u, s);
    Settings.IntegrationSettings = s;
  }
  Workspace.UncertaintySettings = u;

  const int32_t count = R.I32();
  if (R.Failed() || count < 0 || static_cast<size_t>(count) > R.Remaining() / kEntrySize)
    return false;
  TProblemRec* main = Workspace.MainProblem;
  const int32_t variables = main ? main->Model.VariableCount : 0;
  for (int32_t i = 0; i < count; ++i) {
    TUncertaintyEntry e;
    EntryFields(R, e);
    if (R.Failed()) return false;
    TVariableRec* var = main ? main->Var(e.Number) : nullptr;
    if (e.Number < 1 || e.Number > variables || !var) {
      Run.ErrorCode = msgUncertaintyReadError;
      DisplayMessage(MessageText(msgUncertaintyReadError), 0, true);
      return false;
    }
    var->Uncertainty = e.Value;
    var->UncertaintyOrder = e.Order;
    var->UncertaintyMark = 0;
    var->RelativeUncertainty = e.Relative;
    var->UncertaintyByte = e.ByteB;
  }
  R.I32();  // end mark
  return !R.Failed();
}

// ---- Units of routine locals ----------------------------------------------------------

void WriteLocalUnits(TByteWriter& W) {
  std::vector<TLocalRecord> records;
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i) {
    const TRoutineRec* r = Routine(i);
    if (!r || !r->Defined || r->LibraryRoutine) continue;
    for (const TLocalVarRec& l : r->Locals) {
      if (l.Units.empty() || l.AutoUnits) continue;
      TLocalRecord rec;
      rec.Name = l.Name;
      rec.Routine = r->Name;
      rec.Value = l.Value;
      rec.Units = l.Units;
      rec.FormatKind = l.Format.Kind;
      rec.FormatDigits = l.Format.Digits;
      rec.DisplayWord = l.DisplayWord;
      rec.Position = l.Number;
      rec.CommonLink = l.CommonVar > 0 ? -l.CommonVar : 0;
      rec.RoutineIndex = l.Routine;
      rec.IsString = l.IsString;
      records.push_back(rec);
    }
  }
  // Units read with the document that no compile has taken up yet (the
  // document was opened and saved again) go back where they came from.
  for (const TLocalUnitsRec& u : Compilation.LocalVariableUnits) {
    if (u.Units.empty()) continue;
    // A routine of that name speaks for its own locals (above, or not at
    // all when it comes from a library).
    if (FindRoutine(NameKey(u.RoutineName)) > 0) continue;
    TLocalRecord rec;
    rec.Name = u.LocalName;
    rec.Routine = u.RoutineName;
    rec.Units = u.Units;
    rec.FormatKind = u.Format.Kind;
    rec.FormatDigits = u.Format.Digits;
    rec.DisplayWord = u.DisplayWord;
    records.push_back(rec);
  }
  W.I32(static_cast<int32_t>(records.size()));
  for (TLocalRecord& rec : records) LocalFields(W, rec);
}

bool ReadLocalUnits(TByteReader& R, Extended) {
  const int32_t count = R.I32();
  if (R.Failed() || count < 0 || static_cast<size_t>(count) > R.Remaining() / kLocalRecordSize)
    return false;
  std::vector<TLocalUnitsRec> list;
  list.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TLocalRecord rec;
    LocalFields(R, rec);
    if (R.Failed()) return false;
    TLocalUnitsRec u;
    u.RoutineName = rec.Routine;
    u.LocalName = rec.Name;
    u.Units = rec.Units;
    u.Format = TDisplayFormat{rec.FormatKind, rec.FormatDigits};
    // Only a string name shows as a string.
    if (u.Format.Kind == 4 && rec.Name.find('$') == std::string::npos) u.Format.Kind = 3;
    u.DisplayWord = rec.DisplayWord;
    list.push_back(std::move(u));
  }
  Compilation.LocalVariableUnits = std::move(list);
  return true;
}

}  // namespace kov
