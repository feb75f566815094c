#include "core/Settings.h"

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/BinaryIO.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"

namespace kov {

TSettings Settings;

namespace {

constexpr int MaxUnitsLength = 30;
constexpr int MaxUserNameLength = 128;

}  // namespace

// ---- Record encoding -------------------------------------------------------

void WriteUnitSystem(TByteWriter& w, const TUnitSystem& u) {
  w.U8(u.System);
  w.U8(u.Basis);
  w.U8(u.TempScale);
  w.U8(u.PressureUnit);
  w.U8(u.AngleUnit);
  w.U8(u.EnergyUnit);
  w.Ext(u.RadiansPerAngleUnit);
  w.Bytes(u.Reserved.data(), u.Reserved.size());
}

void ReadUnitSystem(TByteReader& r, TUnitSystem& u) {
  u.System = r.U8();
  u.Basis = r.U8();
  u.TempScale = r.U8();
  u.PressureUnit = r.U8();
  u.AngleUnit = r.U8();
  u.EnergyUnit = r.U8();
  u.RadiansPerAngleUnit = r.Ext();
  r.Bytes(u.Reserved.data(), u.Reserved.size());
}

void WriteStopCriteria(TByteWriter& w, const TStopCriteria& s) {
  w.Ext(s.ResidualTolerance);
  w.Ext(s.ChangeTolerance);
  w.I16(s.MaxIterations);
  w.I16(s.ConditionSetting);
  w.I32(s.TimeLimit);
}

void ReadStopCriteria(TByteReader& r, TStopCriteria& s) {
  s.ResidualTolerance = r.Ext();
  s.ChangeTolerance = r.Ext();
  s.MaxIterations = r.I16();
  s.ConditionSetting = r.I16();
  s.TimeLimit = r.I32();
}

void WriteDefaultVarRec(TByteWriter& w, const TDefaultVarRec& d) {
  w.Ext(d.Guess);
  w.Ext(d.Lower);
  w.Ext(d.Upper);
  w.U8(d.Format.Kind);
  w.I16(d.Format.Digits);
  w.ShortStr(d.Units, MaxUnitsLength);
}

void ReadDefaultVarRec(TByteReader& r, TDefaultVarRec& d) {
  d.Guess = r.Ext();
  d.Lower = r.Ext();
  d.Upper = r.Ext();
  d.Format.Kind = r.U8();
  d.Format.Digits = r.I16();
  d.Units = r.ShortStr(MaxUnitsLength);
}

void WriteDefaultVarTable(TByteWriter& w, const TDefaultVarTable& t) {
  for (const TDefaultVarRec& d : t) WriteDefaultVarRec(w, d);
}

void ReadDefaultVarTable(TByteReader& r, TDefaultVarTable& t) {
  for (TDefaultVarRec& d : t) ReadDefaultVarRec(r, d);
}

void WritePreferences(TByteWriter& w, const TPreferencesRec& p) {
  w.U8(p.TableHighlight);
  w.U8(p.Reserved1);
  w.U8(p.FunctionNameCase);
  w.U8(p.UniformCase);
  w.U8(p.CaseSetting);
  w.U8(p.AllowEqual);
  w.U8(p.KeywordCase);
  w.U8(p.HideSolution);
  w.I16(p.PrintFont);
  w.I16(p.PrintFontSize);
  w.I16(p.PrintSpacing);
  w.U8(p.UseArrayWindow);
  w.U8(p.ShowArraysFlag);
  w.U8(p.TableSumRow);
  w.U8(p.Subscripts);
  w.U8(p.Reserved18);
  w.U8(p.DisplayWarningsPref);
  w.U8(p.WordWrap);
  w.U8(p.ShowLineBreaks);
  w.U8(p.PrintIndentEquations);
  w.U8(p.AutoSetUnits);
  w.U8(p.ThousandsSeparator);
  w.I16(p.ScreenFont);
  w.I16(p.ScreenFontSize);
  w.U8(p.TabUnits);
  w.U8(p.TabUnits2);
  w.I16(p.RecentFileCount);
  w.I16(p.PlotWidth);
  w.I16(p.PlotHeight);
  w.I16(p.PlotScale);
  w.I16(p.PlotMargin);
  for (int16_t v : p.PlotTextSettings) w.I16(v);
  w.I16(p.Reserved73);
  w.U8(p.BorderThick);
  w.I16(p.GridStyle);
  w.I16(p.GridColour);
  w.I16(p.MajorTicks);
  w.I16(p.MinorTicks);
  for (Extended v : p.IntegrationStep) w.Ext(v);
  w.I16(p.CommentColour1);
  w.I16(p.CommentColour2);
  w.I16(p.CommentStyle1);
  w.I16(p.CommentStyle2);
  w.I16(p.PrintComment1);
  w.I16(p.PrintComment2);
  w.I16(p.EnteredTableColour);
  w.I16(p.CalculatedTableColour);
  w.I16(p.EnteredTableStyle);
  w.I16(p.CalculatedTableStyle);
  w.U8(p.PlotOption1);
  w.U8(p.HideToolBar);
  w.U8(p.ComplexDefault);
  w.U8(p.ImaginaryJ);
  w.U8(p.Open148);
  w.U8(p.ColourOutput);
  w.U8(p.PictureFormat);
  w.U8(p.PictureOption);
  w.U8(p.ResidualUnits);
  w.U8(p.EnhancedConvergenceOff);
  w.I16(p.PrintEnteredHighlight);
  w.I16(p.PrintCalculatedHighlight);
  w.I16(p.PictureResolution);
  w.I16(p.IntegrationCheck);
  w.I16(p.AutoSaveMinutes);
  w.I16(p.Reserved164);
  w.I16(p.ConditionNumber);
  w.I16(p.KeyVarColour);
  w.I16(p.KeyVarStyle);
  w.I16(p.Open172);
  w.Ext(p.IntegrationStep5);
  for (int32_t v : p.EquationLayout) w.I32(v);
  for (Extended v : p.PlotValues) w.Ext(v);
}

namespace {

void DecodePreferences(TByteReader& r, TPreferencesRec& p) {
  p.TableHighlight = r.U8();
  p.Reserved1 = r.U8();
  p.FunctionNameCase = r.U8();
  p.UniformCase = r.U8();
  p.CaseSetting = r.U8();
  p.AllowEqual = r.U8();
  p.KeywordCase = r.U8();
  p.HideSolution = r.U8();
  p.PrintFont = r.I16();
  p.PrintFontSize = r.I16();
  p.PrintSpacing = r.I16();
  p.UseArrayWindow = r.U8();
  p.ShowArraysFlag = r.U8();
  p.TableSumRow = r.U8();
  p.Subscripts = r.U8();
  p.Reserved18 = r.U8();
  p.DisplayWarningsPref = r.U8();
  p.WordWrap = r.U8();
  p.ShowLineBreaks = r.U8();
  p.PrintIndentEquations = r.U8();
  p.AutoSetUnits = r.U8();
  p.ThousandsSeparator = r.U8();
  p.ScreenFont = r.I16();
  p.ScreenFontSize = r.I16();
  p.TabUnits = r.U8();
  p.TabUnits2 = r.U8();
  p.RecentFileCount = r.I16();
  p.PlotWidth = r.I16();
  p.PlotHeight = r.I16();
  p.PlotScale = r.I16();
  p.PlotMargin = r.I16();
  for (int16_t& v : p.PlotTextSettings) v = r.I16();
  p.Reserved73 = r.I16();
  p.BorderThick = r.U8();
  p.GridStyle = r.I16();
  p.GridColour = r.I16();
  p.MajorTicks = r.I16();
  p.MinorTicks = r.I16();
  for (Extended& v : p.IntegrationStep) v = r.Ext();
  p.CommentColour1 = r.I16();
  p.CommentColour2 = r.I16();
  p.CommentStyle1 = r.I16();
  p.CommentStyle2 = r.I16();
  p.PrintComment1 = r.I16();
  p.PrintComment2 = r.I16();
  p.EnteredTableColour = r.I16();
  p.CalculatedTableColour = r.I16();
  p.EnteredTableStyle = r.I16();
  p.CalculatedTableStyle = r.I16();
  p.PlotOption1 = r.U8();
  p.HideToolBar = r.U8();
  p.ComplexDefault = r.U8();
  p.ImaginaryJ = r.U8();
  p.Open148 = r.U8();
  p.ColourOutput = r.U8();
  p.PictureFormat = r.U8();
  p.PictureOption = r.U8();
  p.ResidualUnits = r.U8();
  p.EnhancedConvergenceOff = r.U8();
  p.PrintEnteredHighlight = r.I16();
  p.PrintCalculatedHighlight = r.I16();
  p.PictureResolution = r.I16();
  p.IntegrationCheck = r.I16();
  p.AutoSaveMinutes = r.I16();
  p.Reserved164 = r.I16();
  p.ConditionNumber = r.I16();
  p.KeyVarColour = r.I16();
  p.KeyVarStyle = r.I16();
  p.Open172 = r.I16();
  p.IntegrationStep5 = r.Ext();
  for (int32_t& v : p.EquationLayout) v = r.I32();
  for (Extended& v : p.PlotValues) v = r.Ext();
}

}  // namespace

void ReadPreferences(TByteReader& r, TPreferencesRec& p, int count) {
  if (count > PreferencesSize) count = PreferencesSize;
  if (count < 0) count = 0;
  // A shorter block fills the leading fields only: overlay its bytes on the
  // encoding of the current record and decode the whole.
  TByteWriter current;
  WritePreferences(current, p);
  r.Bytes(current.Data.data(), count);
  TByteReader all(current.Data);
  DecodePreferences(all, p);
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

void SetFactoryDefaults() {
  Settings.SavedPreferences = TPreferencesRec{};
  Settings.Preferences = Settings.SavedPreferences;
  Settings.SavedStopCriteria = TStopCriteria{};
  Settings.StopCriteria = Settings.SavedStopCriteria;
  Settings.DefaultUnitSystem = TUnitSystem{};
  SetRadiansPerAngleUnit(Settings.DefaultUnitSystem);
  Settings.UnitSystem = Settings.DefaultUnitSystem;
}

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

bool PlausibleStopCriteria(const TStopCriteria& s) {
  return std::isfinite(s.ResidualTolerance) && std::isfinite(s.ChangeTolerance) &&
         s.ResidualTolerance >= 0 && s.ChangeTolerance >= 0 && s.MaxIterations > 0 &&
         s.TimeLimit >= 0;
}

}  // namespace

void ReadUnitBlock(TByteReader& r, int version, TUnitSystem& unit) {
  if (version > 12) {
    ReadUnitSystem(r, unit);
    return;
  }
  unit.EnergyUnit = 1;
  unit.Reserved.fill(0);
}

bool ReadDefaultsBlock(TByteReader& r, bool startup) {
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

  if (startup) {
    Settings.UnitSystem = Settings.DefaultUnitSystem;
    Settings.StopCriteria = Settings.SavedStopCriteria;
    Settings.DefaultVarInfo = Settings.SavedDefaultVarInfo;
    Settings.Preferences = Settings.SavedPreferences;
  }
  if (Workspace.MainProblem)
    Workspace.MainProblem->Model.ComplexMode = Settings.Preferences.ComplexDefault;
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
  int io = 0;
  if (!WriteFileBytes(path, w.Data, io)) {
    ShowIOError(io);
    return false;
  }
  return true;
}

namespace {

// The last four bytes of the running program file; false when unreadable.
bool ReadProgramTrailer(const std::string& file, int32_t& mark, int& io) {
  mark = 0;
  io = 0;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    io = errno == EACCES ? 5 : 2;
    return false;
  }
  uint8_t b[4] = {};
  bool ok = true;
  if (std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) >= 4) {
    ok = std::fseek(f, -4, SEEK_END) == 0 && std::fread(b, 1, 4, f) == 4;
    TByteReader r(b, 4);
    mark = r.I32();
  }
  std::fclose(f);
  if (!ok) io = 100;
  return ok;
}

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
  const std::string exe = ProgramFileName();
  if (!exe.empty()) {
    int32_t mark = 0;
    int io = 0;
    if (!ReadProgramTrailer(exe, mark, io)) {
      DisplayMessage("Error " + std::to_string(io) + " while reading " + exe, 0, true);
    } else if (mark == DistributableTrailerMark) {
      Run.DistributableMode = true;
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
  Program.ProgramDirWritable =
      ::access((Program.ProgramDir + DefaultsFileName).c_str(), R_OK | W_OK) == 0;
  return true;
}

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
  p->Model.ComplexMode = Settings.Preferences.ComplexDefault;
}

std::string EquationFontFace(int screenFont) {
  static const char* const faces[] = {"MS Sans Serif", "Arial",         "Times New Roman",
                                      "Courier New",   "MS LineDraw",   "Century SchoolBook",
                                      "Bookman Old Style", "System"};
  if (screenFont < 0 || screenFont > 7) screenFont = 0;
  return faces[screenFont];
}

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
