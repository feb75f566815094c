/*
 * Encodes the settings records to a fixed byte layout and back, and builds from them the defaults
 * block that goes to a file or another writer. Settings holds the unit system, stop criteria,
 * variable defaults and preferences twice, saved and in force: a read fills the saved copies, and
 * a start-up read also puts them in force. ReadDefaultsFile hands the bytes to ReadDefaultsBlock,
 * which decodes into locals, checks them and then supplies what older versions lack. A failed read
 * sets Run.ErrorCode and returns false.
 */
#include "core/FileReplace.h"
#include "core/Settings.h"

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/BinaryIO.h"
#include "core/CoreHooks.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/StateRegistry.h"
#include "core/WorkspaceState.h"

namespace kov {

TSettings Settings;
static TStateRegistration settingsEntry{StateObject("Settings", "core/Settings.h", slCore, Settings, 3)};

namespace {

constexpr int MaxUnitsLength = 30;
constexpr int MaxUserNameLength = 128;

}  // namespace

// ---- Record encoding -------------------------------------------------------
// Each record has one field list, a template over TByteWriter (writing) and
// TByteReader (reading), so the two directions cannot drift apart.

namespace {

// The order of the calls is the stored layout: six unit bytes, a 10-byte real and 16 reserved
// bytes make 32. A field moved or inserted here shifts what follows it in files already written.
template <class IO, class U>
void UnitSystemFields(IO& io, U& u) {
  io.Byte(u.System);
  io.Byte(u.Basis);
  io.Byte(u.TempScale);
  io.Byte(u.PressureUnit);
  io.Byte(u.AngleUnit);
  io.Byte(u.EnergyUnit);
  io.Real(u.RadiansPerAngleUnit);
  io.Raw(u.Reserved);
}

template <class IO, class S>
void StopCriteriaFields(IO& io, S& s) {
  io.Real(s.ResidualTolerance);
  io.Real(s.ChangeTolerance);
  io.Int16(s.MaxIterations);
  io.Int16(s.ConditionSetting);
  io.Int32(s.TimeLimit);
}

template <class IO, class D>
void DefaultVarFields(IO& io, D& d) {
  io.Real(d.Guess);
  io.Real(d.Lower);
  io.Real(d.Upper);
  io.Byte(d.Format.Kind);
  io.Int16(d.Format.Digits);
  io.Text(d.Units, MaxUnitsLength);
}

// ReadPreferences cuts this list after 17 or 33 bytes for old blocks, so both cuts must keep
// falling between fields: 17 bytes end after TableSumRow, 33 after RecentFileCount. A new field in
// front of those points would misread old files; the reserved fields hold their places for the
// same reason.
template <class IO, class P>
void PreferencesFields(IO& io, P& p) {
  io.Byte(p.TableHighlight);
  io.Byte(p.Reserved1);
  io.Byte(p.FunctionNameCase);
  io.Byte(p.UniformCase);
  io.Byte(p.CaseSetting);
  io.Byte(p.AllowEqual);
  io.Byte(p.KeywordCase);
  io.Byte(p.HideSolution);
  io.Int16(p.PrintFont);
  io.Int16(p.PrintFontSize);
  io.Int16(p.PrintSpacing);
  io.Byte(p.UseArrayWindow);
  io.Byte(p.ShowArraysFlag);
  io.Byte(p.TableSumRow);
  io.Byte(p.Subscripts);
  io.Byte(p.Reserved18);
  io.Byte(p.DisplayWarningsPref);
  io.Byte(p.WordWrap);
  io.Byte(p.ShowLineBreaks);
  io.Byte(p.PrintIndentEquations);
  io.Byte(p.AutoSetUnits);
  io.Byte(p.ThousandsSeparator);
  io.Int16(p.ScreenFont);
  io.Int16(p.ScreenFontSize);
  io.Byte(p.TabUnits);
  io.Byte(p.TabUnits2);
  io.Int16(p.RecentFileCount);
  io.Int16(p.PlotWidth);
  io.Int16(p.PlotHeight);
  io.Int16(p.PlotScale);
  io.Int16(p.PlotMargin);
  for (auto& v : p.PlotTextSettings) io.Int16(v);
  io.Int16(p.Reserved73);
  io.Byte(p.BorderThick);
  io.Int16(p.GridStyle);
  io.Int16(p.GridColour);
  io.Int16(p.MajorTicks);
  io.Int16(p.MinorTicks);
  for (auto& v : p.IntegrationStep) io.Real(v);
  io.Int16(p.CommentColour1);
  io.Int16(p.CommentColour2);
  io.Int16(p.CommentStyle1);
  io.Int16(p.CommentStyle2);
  io.Int16(p.PrintComment1);
  io.Int16(p.PrintComment2);
  io.Int16(p.EnteredTableColour);
  io.Int16(p.CalculatedTableColour);
  io.Int16(p.EnteredTableStyle);
  io.Int16(p.CalculatedTableStyle);
  io.Byte(p.PlotOption1);
  io.Byte(p.HideToolBar);
  io.Byte(p.ComplexDefault);
  io.Byte(p.ImaginaryJ);
  io.Byte(p.Open148);
  io.Byte(p.ColourOutput);
  io.Byte(p.PictureFormat);
  io.Byte(p.PictureOption);
  io.Byte(p.ResidualUnits);
  io.Byte(p.EnhancedConvergenceOff);
  io.Int16(p.PrintEnteredHighlight);
  io.Int16(p.PrintCalculatedHighlight);
  io.Int16(p.PictureResolution);
  io.Int16(p.IntegrationCheck);
  io.Int16(p.AutoSaveMinutes);
  io.Int16(p.Reserved164);
  io.Int16(p.ConditionNumber);
  io.Int16(p.KeyVarColour);
  io.Int16(p.KeyVarStyle);
  io.Int16(p.Open172);
  io.Real(p.IntegrationStep5);
  for (auto& v : p.EquationLayout) io.Int32(v);
  for (auto& v : p.PlotValues) io.Real(v);
}

}  // namespace

void WriteUnitSystem(TByteWriter& w, const TUnitSystem& u) { UnitSystemFields(w, u); }
void ReadUnitSystem(TByteReader& r, TUnitSystem& u) { UnitSystemFields(r, u); }
void WriteStopCriteria(TByteWriter& w, const TStopCriteria& s) { StopCriteriaFields(w, s); }
void ReadStopCriteria(TByteReader& r, TStopCriteria& s) { StopCriteriaFields(r, s); }
void WriteDefaultVarRec(TByteWriter& w, const TDefaultVarRec& d) { DefaultVarFields(w, d); }
void ReadDefaultVarRec(TByteReader& r, TDefaultVarRec& d) { DefaultVarFields(r, d); }

void WriteDefaultVarTable(TByteWriter& w, const TDefaultVarTable& t) {
  for (const TDefaultVarRec& d : t) WriteDefaultVarRec(w, d);
}

void ReadDefaultVarTable(TByteReader& r, TDefaultVarTable& t) {
  for (TDefaultVarRec& d : t) ReadDefaultVarRec(r, d);
}

void WritePreferences(TByteWriter& w, const TPreferencesRec& p) { PreferencesFields(w, p); }

void ReadPreferences(TByteReader& r, TPreferencesRec& p, int count) {
  if (count > PreferencesSize) count = PreferencesSize;
  if (count < 0) count = 0;
  // A shorter block fills the leading fields only: overlay its bytes on the
  // encoding of the current record and decode the whole.
  TByteWriter current;
  // With count 33, bytes 0 to 32 come from the block and bytes 33 to 253 from p itself, so
  // PlotWidth at offset 33 is decoded back to the value it already had.
  WritePreferences(current, p);
  r.Bytes(current.Data.data(), count);
  TByteReader all(current.Data);
  PreferencesFields(all, p);
}

// ---- Factory values and completion -------------------------------------------

TDefaultVarTable FactoryDefaultVarInfo() {
  TDefaultVarTable t;
  for (TDefaultVarRec& d : t) d = TDefaultVarRec{};
  return t;
}

void SetRadiansPerAngleUnit(TUnitSystem& u) {
  u.RadiansPerAngleUnit = u.AngleUnit == 1 ? 1.0L : RadiansPerDegree;
}

// The first-letter variable defaults are not touched here. The integration settings are derived
// from Preferences, so that copy has to be made before they are refreshed.
void SetFactoryDefaults() {
  Settings.SavedPreferences = TPreferencesRec{};
  Settings.Preferences = Settings.SavedPreferences;
  IntegrationSettingsFromPreferences(Settings.Preferences);
  Settings.SavedStopCriteria = TStopCriteria{};
  Settings.StopCriteria = Settings.SavedStopCriteria;
  Settings.DefaultUnitSystem = TUnitSystem{};
  SetRadiansPerAngleUnit(Settings.DefaultUnitSystem);
  Settings.UnitSystem = Settings.DefaultUnitSystem;
}

// The position in IntegrationStep carries the meaning: 0 and 1 are the step bounds, 2 and 3 the
// thresholds. The fifth value is a field of its own because it is stored at offset 174, away from
// the four at 84.
void IntegrationSettingsFromPreferences(const TPreferencesRec& prefs) {
  TIntegrationSettings& s = Settings.IntegrationSettings;
  s.CheckInterval = prefs.IntegrationCheck;
  s.MinStepFraction = prefs.IntegrationStep[0];
  s.MaxStepFraction = prefs.IntegrationStep[1];
  s.ReduceIfAbove = prefs.IntegrationStep[2];
  s.IncreaseIfBelow = prefs.IntegrationStep[3];
  s.StepFraction = prefs.IntegrationStep5;
}

// Works on the saved copy, so ReadDefaultsBlock must store the block there first. Several values
// differ from the factory ones, such as PlotWidth 300 instead of 535. The zero in IntegrationStep5
// does not last after a read: these versions are also below 9, and that step sets -0.004.
void CompleteOldPreferences() {
  TPreferencesRec& p = Settings.SavedPreferences;
  p.PlotWidth = 300;
  p.PlotHeight = 200;
  for (int i = 12; i < 16; ++i) p.PlotTextSettings[i] = 15;
  p.PlotOption1 = 0;
  p.ImaginaryJ = 0;
  p.ColourOutput = 0;
  p.ConditionNumber = 7;
  p.IntegrationStep5 = 0;
  p.EquationLayout.fill(0);
}

// ---- The defaults block -----------------------------------------------------

void WriteDefaultsBlock(TByteWriter& w) {
  // The stored angle factor always matches the stored angle unit.
  TUnitSystem stored = Settings.DefaultUnitSystem;
  SetRadiansPerAngleUnit(stored);
  TByteWriter unit;
  WriteUnitSystem(unit, stored);
  // These 15 bytes hold six unit bytes and nine of the ten bytes of the factor, while an old block
  // has five unit bytes and a whole factor. ReadDefaultsBlock takes only bytes 0 to 4 from here,
  // and for a version above 12 it reads the full 32-byte block further on.
  w.Bytes(unit.Data.data(), OldUnitSystemSize);
  WriteStopCriteria(w, Settings.SavedStopCriteria);
  WriteDefaultVarTable(w, Settings.SavedDefaultVarInfo);
  w.U8(DefaultsBlockVersion);
  WriteUnitSystem(w, stored);
  WritePreferences(w, Settings.SavedPreferences);
}

namespace {

// A block that passes these tests is taken as ours; anything else is what the
// catalogue calls a corrupted defaults file.
bool PlausibleUnitSystem(const TUnitSystem& u) {
  return u.System <= 1 && u.Basis <= 1 && u.TempScale <= 1 && u.PressureUnit <= 3 &&
         u.AngleUnit <= 1 && u.EnergyUnit <= 1;
}

// An infinite tolerance would pass the comparison with zero, so finiteness is tested separately. A
// MaxIterations of 0 is refused, while a TimeLimit of 0 is accepted.
bool PlausibleStopCriteria(const TStopCriteria& s) {
  return std::isfinite(s.ResidualTolerance) && std::isfinite(s.ChangeTolerance) &&
         s.ResidualTolerance >= 0 && s.ChangeTolerance >= 0 && s.MaxIterations > 0 &&
         s.TimeLimit >= 0;
}

}  // namespace

// For version 12 and below nothing is taken from the reader, because the preferences of such a
// block follow the version byte directly; reading 32 bytes here would misplace them.
void ReadUnitBlock(TByteReader& r, int version, TUnitSystem& unit) {
  if (version > 12) {
    ReadUnitSystem(r, unit);
    return;
  }
  unit.EnergyUnit = 1;
  unit.Reserved.fill(0);
}

bool ReadDefaultsBlock(TByteReader& r, bool startup) {
  // Everything is decoded into locals, and both failure returns come before the first assignment
  // to Settings, so a bad block leaves the saved copies as they were too.
  TUnitSystem unit = Settings.DefaultUnitSystem;
  TStopCriteria stop;
  TDefaultVarTable vars = FactoryDefaultVarInfo();
  TPreferencesRec prefs;  // fields an older block lacks keep their start values

  // Old 15-byte unit block: the five unit bytes, then the old angle factor
  // (recomputed below); the energy unit did not exist and is kJ.
  uint8_t old[OldUnitSystemSize];
  r.Bytes(old, sizeof old);
  unit.System = old[0];
  unit.Basis = old[1];
  unit.TempScale = old[2];
  unit.PressureUnit = old[3];
  unit.AngleUnit = old[4];
  unit.EnergyUnit = 1;
  unit.Reserved.fill(0);
  ReadStopCriteria(r, stop);
  ReadDefaultVarTable(r, vars);
  // The version decides how many bytes follow and how they are read, so it is checked before going
  // on. A version above 16 is refused, since its layout is not known here.
  const int version = r.U8();
  if (r.Failed() || version < 1 || version > DefaultsBlockVersion) {
    Run.ErrorCode = msgDefaultsFileBad;
    return false;
  }
  ReadUnitBlock(r, version, unit);
  if (version > 4) {
    ReadPreferences(r, prefs, PreferencesSize);
  } else if (version >= 3) {
    ReadPreferences(r, prefs, OldPreferencesSize);
  } else {
    ReadPreferences(r, prefs, OldestPreferencesSize);
  }
  if (r.Failed() || !PlausibleUnitSystem(unit) || !PlausibleStopCriteria(stop)) {
    Run.ErrorCode = msgDefaultsFileBad;
    return false;
  }
  for (TDefaultVarRec& d : vars)
    if (d.Units.size() > MaxUnitsLength) d.Units.resize(MaxUnitsLength);

  // The block is sound: make it the saved settings.
  Settings.DefaultUnitSystem = unit;
  Settings.SavedStopCriteria = stop;
  Settings.SavedDefaultVarInfo = vars;
  Settings.SavedPreferences = prefs;
  if (version <= 4) CompleteOldPreferences();
  Settings.SavedPreferences.ShowArraysFlag = 1;
  SetRadiansPerAngleUnit(Settings.DefaultUnitSystem);

  // Blocks of older versions lack later settings.
  if (version < 9) {
    // Versions 5 to 8 do carry these fields in their 254 bytes, but the stored values are replaced
    // all the same. The change tolerance is only ever lowered: 1E-6 becomes 1E-9, while 1E-12
    // stays.
    Settings.SavedPreferences.IntegrationStep = {0.0005L, 0.02L, 0.001L, 1E-5L};
    Settings.SavedPreferences.IntegrationStep5 = -0.004L;
    Settings.SavedPreferences.IntegrationCheck = 5;
    if (Settings.SavedStopCriteria.ChangeTolerance > 1E-9L)
      Settings.SavedStopCriteria.ChangeTolerance = 1E-9L;
  }
  if (version < 4)
    for (TDefaultVarRec& d : Settings.SavedDefaultVarInfo) d.Format.Kind = 3;
  if (version < 14) Settings.SavedPreferences.EquationLayout.fill(0);
  if (version < 15) {
    Settings.SavedPreferences.KeyVarColour = 5;
    Settings.SavedPreferences.KeyVarStyle = 1;
  }
  if (version < 10) Settings.SavedPreferences.AutoSaveMinutes = 10;
  if (version < 11) Settings.SavedPreferences.ResidualUnits = 1;
  if (version < 16) {
    Settings.SavedPreferences.TabUnits = 0;
    Settings.Preferences.TabUnits = 0;
  }

  Program.NetworkUserName = GetNetworkUserName();
  if (Program.PlatformFlag == 0 && Settings.SavedPreferences.Reserved1 != 0)
    Settings.SavedPreferences.WordWrap = 1;

  // Comes after the version steps so that the settings in force get the completed values. The
  // integration settings are refreshed last because they are derived from the copied preferences.
  if (startup) {
    Settings.UnitSystem = Settings.DefaultUnitSystem;
    Settings.StopCriteria = Settings.SavedStopCriteria;
    Settings.DefaultVarInfo = Settings.SavedDefaultVarInfo;
    Settings.Preferences = Settings.SavedPreferences;
    IntegrationSettingsFromPreferences(Settings.Preferences);
  }
  if (Workspace.MainProblem)
    Workspace.MainProblem->Model.ComplexMode = Settings.Preferences.ComplexDefault;
  // Follows the preferences in force and not the saved ones, so after a read without startup the
  // unit can differ from what the file asks for.
  Settings.ImaginaryUnit = Settings.Preferences.ImaginaryJ ? "j" : "i";
  Settings.PolarSeparator = "<";
  Program.MaxVariables = MaxVariablesLimit;
  return true;
}

bool WriteDefaultsFile(const std::string& name, bool append, TByteWriter* out) {
  TByteWriter w;
  WriteDefaultsBlock(w);
  if (append) {
    if (out) out->Bytes(w.Data.data(), w.Data.size());
    return out != nullptr;
  }
  const std::string path = name.empty() ? Program.ProgramDir + DefaultsFileName : name;
  return WriteFileOrShowFailure(path, w.Data);
}

namespace {

std::string ProgramFileName() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = '\0';
  return buf;
}

}  // namespace

bool ReadDefaultsFile(const std::string& name, bool startup) {
  Program.HelpMenuBaseCount = 10;

  // A distributable program carries its defaults in its own file; the
  // builder of such programs installs that reader. Otherwise "KOV.DFT".
  if (name.empty() && CoreHooks().ReadBundleDefaults) {
    const std::string exe = ProgramFileName();
    if (!exe.empty()) {
      // A negative result goes on to the ordinary defaults file. With 0 or 1 that file is not
      // consulted: 0 is reported as a bad defaults file, 1 is success.
      const int got = CoreHooks().ReadBundleDefaults(exe, startup);
      if (got >= 0) {
        Program.ProgramDirWritable = false;
        if (got == 0) Run.ErrorCode = msgDefaultsFileBad;
        return got == 1;
      }
    }
  }

  const std::string path = name.empty() ? Program.ProgramDir + DefaultsFileName : name;
  std::vector<uint8_t> bytes;
  int io = 0;
  // The reader stops after the preferences block: nothing beyond is needed.
  if (!ReadFileBytes(path, bytes, io, DefaultsBlockSize)) {
    Run.ErrorCode = msgDefaultsFileBad;
    return false;
  }
  TByteReader r(bytes);
  if (!ReadDefaultsBlock(r, startup)) return false;
  // Asks about the defaults file itself in ProgramDir, not about the directory, and does so even
  // when the values came from another name. The flag is false when that file does not exist.
  Program.ProgramDirWritable =
      ::access((Program.ProgramDir + DefaultsFileName).c_str(), R_OK | W_OK) == 0;
  return true;
}

// An empty USER counts as unset and leads to getlogin, which returns null when it finds no name;
// the result is then empty.
std::string GetNetworkUserName() {
  std::string user;
  if (const char* u = std::getenv("USER"); u && *u) {
    user = u;
  } else if (const char* l = ::getlogin(); l) {
    user = l;
  }
  if (user.size() > MaxUserNameLength) user.resize(MaxUserNameLength);
  return user;
}

// The name tables are emptied together with the variable count, so that no entry outlives the
// variables it was made for. Complex mode is taken from the preferences in force, so those must be
// set before this call.
void InitMainProblem() {
  if (!Workspace.MainProblem) return;
  TProblemRec* p = Workspace.MainProblem;
  p->Model.Library = 0;
  p->Model.Active = 1;
  p->Model.DefinedInText = 1;
  p->Model.VariableCount = 0;
  p->Work.UnknownCount = 0;
  p->Model.DisplayCount = 0;
  p->Model.Private = 0;
  p->Model.NameHash.assign(NameHashSlots + 1, 0);
  p->Model.NameIndex.clear();
  p->Model.NameIndexCount = 0;
  p->Model.NameHashNextFree.clear();
  p->Model.ComplexMode = Settings.Preferences.ComplexDefault;
}

std::string EquationFontFace(int screenFont) {
  static const char* const faces[] = {"MS Sans Serif", "Arial",         "Times New Roman",
                                      "Courier New",   "MS LineDraw",   "Century SchoolBook",
                                      "Bookman Old Style", "System"};
  // A number outside the table falls back to the first face, which keeps the index in bounds: -1
  // and 8 both give "MS Sans Serif".
  if (screenFont < 0 || screenFont > 7) screenFont = 0;
  return faces[screenFont];
}

// The argument is a choice number and not a size: 3 gives 12 points, and a number without a case
// gives 10.
int EquationFontPoints(int screenFontSize) {
  switch (screenFontSize) {
    case 1: return 8;
    case 3: return 12;
    case 4: return 14;
    case 5: return 18;
    case 6: return 24;
    default: return 10;  // 0 and 2
  }
}

}  // namespace kov
