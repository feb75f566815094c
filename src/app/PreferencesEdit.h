// What the preferences dialog decides, without the dialog: the snapshot that
// Cancel writes back, the unit-system page's rules, the fields of every page
// as the dialog shows them (filled from the settings in force) and their
// checked commit back into the settings, the tab-stop and plot-size texts.
// The dialog (app/ui/PreferencesDlg.h) moves these fields to and from its
// controls and does the window work (focus, timers, repainting).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/IntegrationRecords.h"
#include "core/Settings.h"

namespace kov {

// ---- Snapshot ------------------------------------------------------------------
// The settings the dialog can change before OK (the unit-system buttons act
// at once): Cancel writes them all back.
struct TPreferencesSnapshot {
  TPreferencesRec Preferences, SavedPreferences;
  TUnitSystem UnitSystem, DefaultUnitSystem;
  TStopCriteria StopCriteria, SavedStopCriteria;
  TDefaultVarTable DefaultVarInfo;
  static TPreferencesSnapshot Take();
  void Restore() const;
};

// ---- Unit System page --------------------------------------------------------------
// Adapts the unit system to SI or English as the page does when the system
// changes: in English only "psia" (0) and "atm" (1) exist, so bar and MPa
// become atm and kPa and Pa become psia; SI keeps the pressure unit.
void FixSIEng(TUnitSystem& u);
// Captions of the pressure buttons (4 in SI, 2 in English) and the
// temperature buttons of the system.
std::vector<std::string> PressureUnitCaptions(int system);
std::array<std::string, 2> TemperatureCaptions(int system);
// The angle unit with its factor (0 degrees with pi/180, 1 radians with 1).
void SetAngleUnit(TUnitSystem& u, int angleUnit);

// ---- Tab stops ---------------------------------------------------------------------
// TabUnits: 1 centimetres, 2 inches. A stop is stored as inches x screen
// pixels per inch x 100.
struct TTabStopsRead {
  std::array<int32_t, 5> Stops{};
  bool Bad = false;  // a token that is not a number (the rest was still read)
};
TTabStopsRead ParseTabStops(const std::string& text, int tabUnits, int pixelsPerInch);
// The text of the stops up to the first 0: each number, fixed with 2
// decimals, after a blank.
std::string FormatTabStops(const std::array<int32_t, 5>& stops, int tabUnits, int pixelsPerInch);

// ---- Plot size -----------------------------------------------------------------------
// Units: 1 centimetres, 2 inches. Scale: the plot window's display scale.
std::string PlotSizeText(int pixels, int units, int pixelsPerInch, double scale);
// A typed size back to pixels; false when it does not read or falls outside
// 50..32,000 pixels.
bool ReadPlotSize(const std::string& text, int units, int pixelsPerInch, double scale,
                  int& pixels);
constexpr int MinPlotPixels = 50;
constexpr int MaxPlotPixels = 32000;

// ---- The pages' fields ---------------------------------------------------------------
// Everything the pages show, as the controls hold it. Indexes are the item
// indexes of the lists (see the preferences record for their meaning).
struct TPreferencesFields {
  // Stop Crit
  std::string Iterations, RelativeResiduals, ChangeInVariables, ElapsedTime;
  int ConditionNumber = 7;
  // Integration
  bool FixedStep = false;
  int FixedSteps = 250, MinSteps = 50, MaxSteps = 2000, CheckInterval = 5;
  std::string ReduceThreshold, IncreaseThreshold;
  bool Richardson = false;
  // Options
  bool AutoSave = false;
  int AutoSaveMinutes = 0;
  bool AllowEquals = false, HideSolution = false, ArraysWindow = false, SumRow = false,
       Warnings = false, CheckUnits = false, AutoSetUnits = false, EnhancedConvergence = true,
       RecentFiles = true, Speedbar = true;
  // Help > "KOV Instant Update" may ask the maker's web site for the newest
  // version (off unless the user allows it; kept for the session).
  bool UpdateCheck = false;
  // Display and Equations
  int ScreenFont = 0, ScreenFontSize = 0;
  bool Subscripts = false, ThousandsSeparator = false;
  int FunctionNameCase = 0, KeywordCase = 0;
  bool UniformCase = false, WordWrap = false, ShowLineBreaks = false;
  int CommentColour1 = 0, CommentColour2 = 0, CommentStyle1 = 0, CommentStyle2 = 0;
  int EnteredTableColour = 0, CalculatedTableColour = 0, EnteredTableStyle = 0,
      CalculatedTableStyle = 0, KeyVarColour = 0, KeyVarStyle = 0;
  std::string TabStops;
  int TabUnits = 2;
  // Printer
  int PrintFont = 0, PrintFontSize = 0, PrintSpacing = 0, PrintComment1 = 0, PrintComment2 = 0,
      PrintEnteredStyle = 0, PrintCalculatedStyle = 0;
  bool PrintIndent = false;
  // Plots
  int PlotWidth = 535, PlotHeight = 356, PlotSizeUnits = 2;
  int PlotFont = 0, PlotFontSize = 18;
  bool Bold = false, Italic = false, ThickBorder = false, ShowGrid = false;
  int GridColour = 0, MajorTicks = 0, MinorTicks = 0;
  bool CopyInColour = false;
  int CopyAs = 2, Resolution = 0;
  // Complex
  bool ComplexAlgebra = false, ImaginaryJ = true;
  // Directories
  // The documents, second search and macro folders, and the outside
  // property library's folder.
  std::array<std::string, 4> Folders;
};

// The fields a commit refused, in the order they were checked.
enum class TPreferencesField : uint8_t {
  Iterations, RelativeResiduals, ChangeInVariables, ElapsedTime, IncreaseThreshold, TabStops,
  PlotFontSize,
};

// Filling: the fields from the settings in force (a stored condition number
// below 4 becomes 7, an auto-save minute count outside 0..999 becomes 0 and
// a resolution outside 0..4 is clamped, each written back into the record;
// the tab-stop and plot-size units follow the unit system when unset).
// ComplexOfMain: the main program's complex flag, which the page shows.
TPreferencesFields FillPreferencesFields(int pixelsPerInch, bool complexOfMain);

// What a commit asks of the caller afterwards.
struct TPreferencesCommit {
  std::vector<TPreferencesField> Refused;  // empty: the dialog may close
  bool AskRadians = false;   // complex algebra with degrees: ask message 263
  bool SumRowChanged = false;
  bool ClearSolution = false;  // automatic unit setting switched off
};

// Applying: the fields into the settings in force. A field that does not
// read is refused and the stop-criteria fields after it are skipped; the
// other pages are still applied. Folders are taken unless Distributable.
TPreferencesCommit CommitPreferencesFields(const TPreferencesFields& f, int pixelsPerInch,
                                           bool distributable);
// The answer to message 263: Yes sets radians.
void AnswerRadiansQuestion(bool yes);

}  // namespace kov
