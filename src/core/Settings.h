// The settings: the settings blocks (unit system, stop criteria, first-letter
// variable defaults, preferences) with their factory values, and the defaults
// file "KOV.DFT" that the program reads before any window exists, with its
// writer. The start-up entry that reads it is app/StartUp.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Numbers.h"  // MakeFormat
#include "core/Records.h"  // TDisplayFormat

namespace kov {

class TByteWriter;
class TByteReader;

// ---- Settings records ------------------------------------------------------

// Unit system (32 bytes stored). Old files carry only the first 15 bytes.
struct TUnitSystem {
  uint8_t System = 0;        // 0 SI, 1 English
  uint8_t Basis = 0;         // 0 mass, 1 molar
  uint8_t TempScale = 0;     // 0 C or F, 1 K or R
  uint8_t PressureUnit = 0;  // SI: 0 kPa, 1 bar, 2 Pa, 3 MPa; English: 0 psia, 1 atm
  uint8_t AngleUnit = 0;     // 0 degrees, 1 radians
  uint8_t EnergyUnit = 1;    // 0 J, 1 kJ
  Extended RadiansPerAngleUnit = RadiansPerDegree;
  std::array<uint8_t, 16> Reserved{};
};
constexpr int UnitSystemSize = 32;
constexpr int OldUnitSystemSize = 15;

// Stop criteria of the solver (28 bytes stored).
struct TStopCriteria {
  Extended ResidualTolerance = 1E-6L;
  Extended ChangeTolerance = 1E-9L;
  int16_t MaxIterations = 250;
  int16_t ConditionSetting = 12;
  int32_t TimeLimit = 3600;  // seconds
};
constexpr int StopCriteriaSize = 28;

// First-letter defaults of a new variable (64 bytes stored: guess, lower,
// upper, style byte, 16-bit digits, units as a counted string of 30).
// Style: 0 exponential, 1 fixed, 2 hidden, 3 automatic.
struct TDefaultVarRec {
  Extended Guess = 1.0L;
  Extended Lower = -InfinityValue;
  Extended Upper = InfinityValue;
  TDisplayFormat Format{3, 3};
  std::string Units;  // at most 30 characters
};
constexpr int DefaultVarRecSize = 64;
constexpr int DefaultVarLetters = 26;
constexpr int DefaultVarTableSize = DefaultVarRecSize * DefaultVarLetters;  // 1,664
using TDefaultVarTable = std::array<TDefaultVarRec, DefaultVarLetters>;  // [0] = 'A'

// Preferences (254 bytes stored), fields in stored order; the offset of each
// field in the stored block is noted where later readers refer to it.
struct TPreferencesRec {
  uint8_t TableHighlight = 1;        // 0
  uint8_t Reserved1 = 0;
  uint8_t FunctionNameCase = 0;
  uint8_t UniformCase = 0;
  uint8_t CaseSetting = 2;
  uint8_t AllowEqual = 1;
  uint8_t KeywordCase = 0;
  uint8_t HideSolution = 1;
  int16_t PrintFont = 1;             // 8
  int16_t PrintFontSize = 2;
  int16_t PrintSpacing = 0;
  uint8_t UseArrayWindow = 1;        // 14
  uint8_t ShowArraysFlag = 1;        // 15
  uint8_t TableSumRow = 0;
  uint8_t Subscripts = 1;
  uint8_t Reserved18 = 0;            // 18
  uint8_t DisplayWarningsPref = 0;   // 19
  uint8_t WordWrap = 1;
  uint8_t ShowLineBreaks = 1;
  uint8_t PrintIndentEquations = 0;
  uint8_t AutoSetUnits = 0;          // 23
  uint8_t ThousandsSeparator = 0;
  int16_t ScreenFont = 0;            // 25
  int16_t ScreenFontSize = 0;
  uint8_t TabUnits = 0;              // 29
  uint8_t TabUnits2 = 0;
  int16_t RecentFileCount = 8;       // 31; end of the 33-byte block of versions 3 and 4
  int16_t PlotWidth = 535;           // 33
  int16_t PlotHeight = 356;
  int16_t PlotScale = 100;
  int16_t PlotMargin = 30;
  std::array<int16_t, 16> PlotTextSettings{0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 18, 18, 18, 18};  // 41
  int16_t Reserved73 = 0;            // 73
  uint8_t BorderThick = 0;           // 75
  int16_t GridStyle = -1;            // 76
  int16_t GridColour = 9;
  int16_t MajorTicks = 5;
  int16_t MinorTicks = 3;
  // 84: the integration step settings (minimum and maximum step fractions,
  // reduce and increase thresholds) mirrored for the integral function.
  std::array<Extended, 4> IntegrationStep{0.0005L, 0.02L, 0.001L, 1E-5L};
  int16_t CommentColour1 = 1;        // 124
  int16_t CommentColour2 = 2;
  int16_t CommentStyle1 = 0;
  int16_t CommentStyle2 = 0;
  int16_t PrintComment1 = 2;
  int16_t PrintComment2 = 1;
  int16_t EnteredTableColour = 0;
  int16_t CalculatedTableColour = 1;
  int16_t EnteredTableStyle = 0;
  int16_t CalculatedTableStyle = 0;
  uint8_t PlotOption1 = 1;           // 144
  uint8_t HideToolBar = 0;
  uint8_t ComplexDefault = 0;        // 146
  uint8_t ImaginaryJ = 1;            // 147
  uint8_t Open148 = 0;               // kept in place, not interpreted here
  uint8_t ColourOutput = 1;
  uint8_t PictureFormat = 2;
  uint8_t PictureOption = 0;
  uint8_t ResidualUnits = 1;         // 152
  uint8_t EnhancedConvergenceOff = 0;
  int16_t PrintEnteredHighlight = 2; // 154
  int16_t PrintCalculatedHighlight = 0;
  int16_t PictureResolution = 0;
  int16_t IntegrationCheck = -1;     // 160
  int16_t AutoSaveMinutes = 0;
  int16_t Reserved164 = 0;           // 164
  int16_t ConditionNumber = 12;      // 166
  int16_t KeyVarColour = 5;          // 168
  int16_t KeyVarStyle = 1;           // 170
  int16_t Open172 = 0;               // kept in place, not interpreted here
  Extended IntegrationStep5 = -0.004L;  // 174
  std::array<int32_t, 5> EquationLayout{1890, 28760, 0, 0, 0};  // 184
  std::array<Extended, 5> PlotValues{};                         // 204
};
constexpr int PreferencesSize = 254;
constexpr int OldPreferencesSize = 33;       // versions 3 and 4
constexpr int OldestPreferencesSize = 17;    // versions 1 and 2

// ---- Defaults file ---------------------------------------------------------

constexpr const char* DefaultsFileName = "KOV.DFT";
constexpr uint8_t DefaultsBlockVersion = 16;
// Offsets of the defaults block (see WriteDefaultsBlock).
constexpr int DefaultsVersionOffset = OldUnitSystemSize + StopCriteriaSize + DefaultVarTableSize;  // 1707
constexpr int DefaultsBlockSize = DefaultsVersionOffset + 1 + UnitSystemSize + PreferencesSize;   // 1994
// Trailer value that marks a distributable program file.
constexpr int32_t DistributableTrailerMark = 123456789;

// ---- Record encoding (field by field, little-endian) -------------------------

void WriteUnitSystem(TByteWriter& w, const TUnitSystem& u);
void ReadUnitSystem(TByteReader& r, TUnitSystem& u);  // 32 bytes
void WriteStopCriteria(TByteWriter& w, const TStopCriteria& s);
void ReadStopCriteria(TByteReader& r, TStopCriteria& s);
void WriteDefaultVarRec(TByteWriter& w, const TDefaultVarRec& d);
void ReadDefaultVarRec(TByteReader& r, TDefaultVarRec& d);
void WriteDefaultVarTable(TByteWriter& w, const TDefaultVarTable& t);
void ReadDefaultVarTable(TByteReader& r, TDefaultVarTable& t);
void WritePreferences(TByteWriter& w, const TPreferencesRec& p);
// Reads the first Count bytes of the stored layout into the leading fields of
// P (Count = 254, 33 or 17); fields beyond Count keep their values.
void ReadPreferences(TByteReader& r, TPreferencesRec& p, int count = PreferencesSize);

// ---- Operations ------------------------------------------------------------

// Factory values of every first-letter default (guess 1, no limits, automatic
// format with 3 digits, no units).
TDefaultVarTable FactoryDefaultVarInfo();
// SavedPreferences, SavedStopCriteria and DefaultUnitSystem := factory values,
// copied into Preferences, StopCriteria and UnitSystem.
void SetFactoryDefaults();
// Sets the SavedPreferences fields that a block of an older version lacks.
void CompleteOldPreferences();
// RadiansPerAngleUnit of U from its angle unit.
void SetRadiansPerAngleUnit(TUnitSystem& u);

// The defaults block: DefaultUnitSystem (first 15 bytes), SavedStopCriteria,
// SavedDefaultVarInfo, version 16, DefaultUnitSystem (32 bytes),
// SavedPreferences.
void WriteDefaultsBlock(TByteWriter& w);
// Reads a defaults block from R into the saved copies and completes older
// versions. False (ErrorCode 560) when the block is truncated or not a
// defaults block; the settings in force are then left unchanged.
bool ReadDefaultsBlock(TByteReader& r, bool startup);

// Version above 12: reads the 32-byte unit block into Unit; otherwise
// completes the 15-byte one already in Unit (kJ, reserved bytes cleared).
void ReadUnitBlock(TByteReader& r, int version, TUnitSystem& unit);

// Writes the defaults block to Name, or to ProgramDir + "KOV.DFT" when Name is
// empty. With Append the block is added to Out instead of a file. An I/O
// error is shown (ShowIOError) and false returned.
bool WriteDefaultsFile(const std::string& name, bool append, TByteWriter* out = nullptr);
// Reads the defaults from Name, or ProgramDir + "KOV.DFT" when Name is empty.
// Startup (the first call) makes the read values the ones in force. A missing,
// truncated or corrupted file sets ErrorCode 560 and returns false; the caller
// shows the message and ends the program.
bool ReadDefaultsFile(const std::string& name, bool startup);

// The user's login name (at most 128 characters); "" when unknown.
std::string GetNetworkUserName();

// Completes the main problem record (MainProblem must exist).
void InitMainProblem();

// Face name and point size of the equation-display font chosen by the
// preferences (the windows create the fonts from these).
std::string EquationFontFace(int screenFont);
int EquationFontPoints(int screenFontSize);

// The entry of TSettings::FolderList that keeps the outside property
// library's folder.
constexpr size_t RefpropFolderSlot = 3;

// ---- The settings in force and stored --------------------------------------
// The records above in force and as stored with the defaults, with the number
// and list conventions. Start-up reads the stored ones from the defaults file;
// the workspace reset puts the stored ones in force again.
struct TSettings {
  TUnitSystem UnitSystem;                  // in force
  TUnitSystem DefaultUnitSystem;           // stored with the defaults
  TStopCriteria StopCriteria;              // in force
  TStopCriteria SavedStopCriteria;         // stored with the defaults/preferences
  TDefaultVarTable DefaultVarInfo = FactoryDefaultVarInfo();       // in force
  TDefaultVarTable SavedDefaultVarInfo = FactoryDefaultVarInfo();  // stored with the defaults
  TPreferencesRec Preferences;             // in force
  TPreferencesRec SavedPreferences;        // stored
  TIntegrationSettings IntegrationSettings;  // in force; mirrored in the preferences
  std::string ImaginaryUnit = "j";         // "j" or "i"
  std::string PolarSeparator = "<";

  // ---- Numbers and lists
  // Decimal separator of numbers shown and typed: '.' or ','. Change it through
  // SetDecimalSeparator so that GroupingChar and NumberSyntaxChars follow.
  char DecimalSeparator = '.';
  // Digit-grouping character: ',' with a decimal point, '.' with a decimal comma.
  char GroupingChar = ',';
  // "0123456789.E+-" with '.' replaced by the decimal separator.
  std::string NumberSyntaxChars = "0123456789.E+-";
  // Decimal separator of the file being read; ConvertDecimalSeparators converts
  // equation text from it to DecimalSeparator.
  char FileDecimalSeparator = '.';
  // Separator of function arguments and list items: ',' normally, ';' with a
  // decimal comma (set at start-up with the other character sets).
  char ListSeparator = ',';
  // Significant digits of the automatic format (4 at start).
  int32_t AutoFormatDigits = 4;
  // Format of numbers written into warnings and messages (automatic, 4 digits).
  TDisplayFormat MessageNumberFormat = MakeFormat(fkAutomatic, 4);
  // Scratch format a caller fills just before it formats a number.
  TDisplayFormat WorkNumberFormat = MakeFormat(fkAutomatic, 4);

  // ---- Property routines
  // The SI converters act only while this is 1. A property routine that calls
  // another property routine clears it for the inner call and restores it
  // afterwards, so that values are converted once. Starts at 1.
  uint8_t PropertyUnitConversion = 1;
  // Folder of the outside property library (REFP32 and its FLUIDS and
  // MIXTURES folders), with a trailing "/"; set by the user in the
  // preferences (kept as FolderList[RefpropFolderSlot]) or found at the
  // first call, empty until then. Equations can never name another folder.
  std::string RefpropFolder;

  // ---- Kept in the preferences file (units/PreferencesFile.h)
  // Remembered folders: [0] the documents folder, [1] a second search folder,
  // [2] the macro folder, [3] the outside property library's folder (at most
  // 15 entries).
  std::vector<std::string> FolderList;
  // Recently opened or saved documents, oldest first, newest last (the File
  // menu lists them newest first; app/DocumentCommands.h keeps the rules).
  std::vector<std::string> RecentFileList;
  // The preferences file read at start-up and written at the end.
  std::string PreferencesFileName;
  // Unit designations offered for the current unit system, from
  // DefaultUnitsFileName; Loaded: read from it; Changed: edited since.
  std::vector<std::string> UnitDesignations;
  std::string DefaultUnitsFileName;
  bool UnitDesignationsLoaded = false;
  bool UnitsListChanged = false;
  // The list is the unit system's own default list (not one the user loaded
  // or saved under another name): a change of unit system switches it.
  bool DefaultUnitsListInUse = true;
  // The default variable-information file that may replace the first-letter defaults.
  std::string DefaultDviFileName;

  // ---- Colour dialog
  // The custom colours of the shared colour dialog, each as the dialog keeps
  // it ("ColorA=FFFFFF"); documents store and restore them.
  std::vector<std::string> CustomColours;

  // Factory values everywhere.
  void Reset() { *this = {}; }
};
extern TSettings Settings;

// The Solution window shows the local variables of Functions, Procedures,
// Modules and Subprograms on tabs of their own: the preference byte that
// $LOCAL switches and every start-up sets.
inline bool ShowLocalVariables() { return Settings.Preferences.ShowArraysFlag != 0; }

// The integration settings that the mirror fields of Prefs hold (the
// Richardson flag has no mirror and stays as it is in Settings).
void IntegrationSettingsFromPreferences(const TPreferencesRec& prefs);

}  // namespace kov
