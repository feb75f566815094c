/*
 * Moves the user's preferences between the global Settings and a plain set of page fields, and
 * converts the lengths shown on those pages to and from pixels. FillPreferencesFields turns the
 * settings in force into fields, and CommitPreferencesFields checks edited fields and writes them
 * back, reporting what it refused and what the caller must still do. The two mirror each other, so
 * a change in how one encodes a value must be matched in the other. A commit is not all or
 * nothing: accepted fields take effect even when others are refused. TPreferencesSnapshot holds a
 * copy of part of the settings, so it has to be taken before the changes it is meant to undo.
 */
#include "app/PreferencesEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/Problems.h"
#include "core/Rounding.h"
#include "core/Settings.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "units/PreferencesFile.h"

namespace kov {

namespace {

constexpr double CentimetresPerInch = 2.54;

// Reads a real number as every field does (core/Numbers.h: the program's
// decimal separator or a point, whatever the C library's locale says); the
// whole text must be a finite number, blanks around it allowed.
bool ReadReal(const std::string& text, double& value) {
  // Finiteness is tested twice because narrowing can lose it: where Extended is wider than double,
  // 1e400 is finite as Extended but becomes infinite as a double.
  Extended x = 0;
  if (!TryParseNumber(TrimText(text), x) || !std::isfinite(x)) return false;
  value = static_cast<double>(x);
  return std::isfinite(value);
}

std::string Fixed2(double x) { return FormatNumberPlain(static_cast<Extended>(x), MakeFormat(fkFixed, 2)); }

}  // namespace

// ---- Snapshot ------------------------------------------------------------------

TPreferencesSnapshot TPreferencesSnapshot::Take() {
  // A setting added here must be added to Restore as well. The integration settings, the folder
  // list and the update-check flag are not part of the copy, so Restore leaves them as a commit
  // wrote them.
  TPreferencesSnapshot s;
  s.Preferences = Settings.Preferences;
  s.SavedPreferences = Settings.SavedPreferences;
  s.UnitSystem = Settings.UnitSystem;
  s.DefaultUnitSystem = Settings.DefaultUnitSystem;
  s.StopCriteria = Settings.StopCriteria;
  s.SavedStopCriteria = Settings.SavedStopCriteria;
  s.DefaultVarInfo = Settings.DefaultVarInfo;
  return s;
}

void TPreferencesSnapshot::Restore() const {
  Settings.Preferences = Preferences;
  Settings.SavedPreferences = SavedPreferences;
  Settings.UnitSystem = UnitSystem;
  Settings.DefaultUnitSystem = DefaultUnitSystem;
  Settings.StopCriteria = StopCriteria;
  Settings.SavedStopCriteria = SavedStopCriteria;
  Settings.DefaultVarInfo = DefaultVarInfo;
}

// ---- Unit System page ----------------------------------------------------------

void FixSIEng(TUnitSystem& u) {
  // The result is 0 or 1 and both map to themselves, so a repeated call changes nothing. From the
  // SI numbering, 3 (MPa) gives 1 and 2 (Pa) gives 0.
  if (u.System == 1) u.PressureUnit = (u.PressureUnit == 1 || u.PressureUnit == 3) ? 1 : 0;
}

// The position of a caption is the PressureUnit value it stands for, and FixSIEng relies on this
// order.
std::vector<std::string> PressureUnitCaptions(int system) {
  if (system == 1) return {"psia", "atm"};
  return {"kPa", "bar", "Pa", "MPa"};
}

std::array<std::string, 2> TemperatureCaptions(int system) {
  if (system == 1) return {"Fahrenheit", "Rankine"};
  return {"Celsius", "Kelvin"};
}

void SetAngleUnit(TUnitSystem& u, int angleUnit) {
  // Any value other than 1 is taken as degrees.
  u.AngleUnit = angleUnit == 1 ? 1 : 0;
  // The factor every other way of choosing the unit gives (start-up, a
  // document read, $UnitSystem), so that a choice made here solves as the
  // same document does when it is opened again or solved in a batch.
  SetRadiansPerAngleUnit(u);
}

// ---- Tab stops -------------------------------------------------------------------

TTabStopsRead ParseTabStops(const std::string& text, int tabUnits, int pixelsPerInch) {
  // Stops starts as all zeros, and a 0 marks the end of the used stops for FormatTabStops. Each
  // pass of the loop cuts out one token, which ends at a blank, at the list separator or at the
  // end of the text.
  TTabStopsRead r;
  // Brings a typed number to inches. One centimetre at 96 pixels per inch becomes 1 / 2.54 * 96 *
  // 100 = 3779.5, stored as 3780.
  const double factor = tabUnits == 1 ? 1.0 / CentimetresPerInch : 1.0;
  size_t pos = 0;
  int taken = 0;
  bool first = true;
  while (taken < 5) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != Settings.ListSeparator) ++end;
    std::string token = text.substr(pos, end - pos);
    // Noted before pos moves past the separator. The break it triggers below keeps pos from going
    // beyond the end of the text, where substr would throw.
    const bool textUsedUp = end >= text.size();
    pos = end + 1;  // the separator is consumed
    // The decimal comma becomes a point before the number is read. The token was already cut at
    // the list separator, so a comma still in it belongs to the number.
    if (Settings.DecimalSeparator == ',') {
      const size_t comma = token.find(',');
      if (comma != std::string::npos) token[comma] = '.';
    }
    if (token.empty()) {
      // Text with no token at the start gets a single default stop. The 0.394 is in inches
      // whatever tabUnits says, so factor is not applied: at 96 pixels per inch it gives 3782.
      if (first) r.Stops[taken++] = RoundHalfAwayToInt<double>(0.394 * pixelsPerInch * 100);
      break;
    }
    // Cleared before the token is checked, so text holding only an unreadable token yields no
    // stops and Bad, not the default stop.
    first = false;
    double value = 0;
    // The test of the first character refuses signs and words before the number is read, so "-1"
    // is bad and no stop is negative.
    if (std::string("0123456789.,").find(token[0]) == std::string::npos || !ReadReal(token, value)) {
      r.Bad = true;
    } else {
      // Only a good token takes a place. "1 x 2" in inches at 96 pixels per inch gives 9600 and
      // 19200 in the first two places, with Bad set.
      r.Stops[taken++] = RoundHalfAwayToInt<double>(value * factor * pixelsPerInch * 100);
    }
    if (textUsedUp) break;
  }
  return r;
}

// The reverse of ParseTabStops, which skips the leading blank: 3780 at 96 pixels per inch is
// 0.39375 inch, shown in centimetres as " 1.00". When the first stop is 0 the text is empty, and
// ParseTabStops reads that back as its default stop.
std::string FormatTabStops(const std::array<int32_t, 5>& stops, int tabUnits, int pixelsPerInch) {
  std::string text;
  for (int32_t stop : stops) {
    if (stop == 0) break;
    double inches = static_cast<double>(stop) / pixelsPerInch / 100.0;
    if (tabUnits == 1) inches *= CentimetresPerInch;
    text += " " + Fixed2(inches);
  }
  return text;
}

// ---- Plot size ---------------------------------------------------------------------

std::string PlotSizeText(int pixels, int units, int pixelsPerInch, double scale) {
  // For example, 535 pixels at 96 per inch and scale 1 are 5.573 inches, shown as 5.57.
  // ReadPlotSize turns 5.57 into 534.72 and rounds it back to 535.
  double size = static_cast<double>(pixels) / pixelsPerInch / scale;
  if (units == 1) size *= CentimetresPerInch;
  return Fixed2(size);
}

bool ReadPlotSize(const std::string& text, int units, int pixelsPerInch, double scale,
                  int& pixels) {
  Extended value = 0;
  if (!TryParseNumber(TrimText(text), value)) return false;
  double p = pixelsPerInch * static_cast<double>(value) * scale;
  if (units == 1) p /= CentimetresPerInch;
  // Checked while still a double, because a huge typed number could not be converted to int. The
  // test for a finite value also catches NaN, which would pass both comparisons.
  if (!std::isfinite(p) || p < MinPlotPixels || p > MaxPlotPixels) return false;
  const int rounded = RoundHalfAwayToInt<double>(p);
  if (rounded < MinPlotPixels || rounded > MaxPlotPixels) return false;
  // Written only on success, so a refused text leaves the caller's size as it was.
  pixels = rounded;
  return true;
}

// ---- Filling ------------------------------------------------------------------------

TPreferencesFields FillPreferencesFields(int pixelsPerInch, bool complexOfMain) {
  TPreferencesRec& p = Settings.Preferences;
  const TStopCriteria& s = Settings.StopCriteria;
  const TIntegrationSettings& in = Settings.IntegrationSettings;
  TPreferencesFields f;

  f.Iterations = std::to_string(s.MaxIterations);
  std::string t;
  FloatToText(t, MakeFormat(fkExponential, 4), s.ResidualTolerance);
  f.RelativeResiduals = t;
  FloatToText(t, MakeFormat(fkExponential, 4), s.ChangeTolerance);
  f.ChangeInVariables = t;
  f.ElapsedTime = std::to_string(s.TimeLimit);
  if (p.ConditionNumber < 4) p.ConditionNumber = 7;
  f.ConditionNumber = p.ConditionNumber;

  // Step sizes are stored as fractions and shown as counts, so 0.004 is 250 steps. The sign is
  // dropped because in StepFraction it only tells fixed from automatic steps.
  auto stepsOf = [](Extended reciprocal, int whenZero) {
    return reciprocal == 0 ? whenZero : RoundHalfAwayToInt<double>(1.0 / std::fabs(static_cast<double>(reciprocal)));
  };
  f.FixedSteps = std::max(2, stepsOf(in.StepFraction, 2));
  // The largest step gives the fewest steps and the smallest step the most, hence the crossed
  // names here and on the next line.
  f.MinSteps = std::max(5, stepsOf(in.MaxStepFraction, 5));
  f.MaxSteps = in.MinStepFraction == 0 ? f.MinSteps : stepsOf(in.MinStepFraction, f.MinSteps);
  // Keeps the shown range in order: a minimum of 50 with a maximum of 20 is shown as 50 and 100.
  if (f.MaxSteps < f.MinSteps) f.MaxSteps = 2 * f.MinSteps;
  f.ReduceThreshold = FormatNumberPlain(in.ReduceIfAbove, MakeFormat(fkExponential, 0));
  f.IncreaseThreshold = FormatNumberPlain(in.IncreaseIfBelow, MakeFormat(fkExponential, 0));
  f.CheckInterval = in.CheckInterval;
  f.Richardson = in.Richardson != 0;
  // A positive fraction means fixed steps; zero or a negative one means automatic steps. The
  // commit stores the sign the same way.
  f.FixedStep = in.StepFraction > 0;

  // Zero means no unit has been chosen yet. System 1 (English) then gives 2, inches, and system 0
  // gives 1, centimetres.
  if (p.TabUnits2 == 0) p.TabUnits2 = Settings.UnitSystem.System + 1;
  f.PlotSizeUnits = p.TabUnits2;
  f.PlotWidth = p.PlotWidth;
  f.PlotHeight = p.PlotHeight;
  // The text settings lie in groups of four: styles from 4, fonts from 8, sizes from 12. The page
  // shows the second entry of each group, and a commit writes its value to all four.
  f.PlotFont = p.PlotTextSettings[8 + 1];
  f.PlotFontSize = p.PlotTextSettings[12 + 1];
  f.Bold = (p.PlotTextSettings[4 + 1] & 1) != 0;
  f.Italic = (p.PlotTextSettings[4 + 1] & 2) != 0;
  f.ShowGrid = p.GridStyle >= 0;
  f.GridColour = p.GridColour;
  f.ThickBorder = p.BorderThick == 1;
  f.MajorTicks = p.MajorTicks;
  f.MinorTicks = p.MinorTicks;
  f.CopyInColour = p.ColourOutput != 0;
  f.CopyAs = p.PictureFormat;
  p.PictureResolution = static_cast<int16_t>(std::clamp<int>(p.PictureResolution, 0, 4));
  f.Resolution = p.PictureResolution;

  f.CommentColour1 = p.CommentColour1;
  f.CommentColour2 = p.CommentColour2;
  f.CommentStyle1 = p.CommentStyle1;
  f.CommentStyle2 = p.CommentStyle2;
  f.WordWrap = p.WordWrap != 0;
  f.ShowLineBreaks = p.ShowLineBreaks != 0;
  f.EnteredTableColour = p.EnteredTableColour;
  f.CalculatedTableColour = p.CalculatedTableColour;
  f.EnteredTableStyle = p.EnteredTableStyle;
  f.CalculatedTableStyle = p.CalculatedTableStyle;
  f.KeyVarColour = p.KeyVarColour;
  f.KeyVarStyle = p.KeyVarStyle;
  f.ScreenFont = p.ScreenFont;
  f.ScreenFontSize = p.ScreenFontSize;

  // Settled before the stops are formatted, since their text is in this unit and the commit reads
  // it back in the unit held by the field.
  if (p.TabUnits == 0) p.TabUnits = Settings.UnitSystem.System + 1;
  f.TabUnits = p.TabUnits;
  f.TabStops = FormatTabStops(p.EquationLayout, p.TabUnits, pixelsPerInch);

  f.PrintFont = p.PrintFont;
  f.PrintFontSize = p.PrintFontSize;
  f.PrintSpacing = p.PrintSpacing;
  f.PrintComment1 = p.PrintComment1;
  f.PrintComment2 = p.PrintComment2;
  f.PrintEnteredStyle = p.PrintEnteredHighlight;
  f.PrintCalculatedStyle = p.PrintCalculatedHighlight;
  f.PrintIndent = p.PrintIndentEquations != 0;

  if (p.AutoSaveMinutes < 0 || p.AutoSaveMinutes > 999) p.AutoSaveMinutes = 0;
  f.AutoSaveMinutes = p.AutoSaveMinutes;
  f.AutoSave = p.AutoSaveMinutes > 0;
  f.AllowEquals = p.AllowEqual != 0;
  f.HideSolution = p.HideSolution != 0;
  f.ArraysWindow = p.UseArrayWindow != 0;
  f.SumRow = p.TableSumRow != 0;
  f.Warnings = p.DisplayWarningsPref != 0;
  f.CheckUnits = p.ResidualUnits != 0;
  f.AutoSetUnits = p.AutoSetUnits != 0;
  // Stored as an "off" flag, so the sense is reversed here and again in the commit; the speedbar
  // below works the same way.
  f.EnhancedConvergence = p.EnhancedConvergenceOff == 0;
  f.RecentFiles = p.RecentFileCount > 0;
  f.Speedbar = p.HideToolBar == 0;
  f.UpdateCheck = Commands.Frame.UpdateCheckAllowed;

  f.FunctionNameCase = p.FunctionNameCase;
  f.KeywordCase = p.KeywordCase;
  f.UniformCase = p.UniformCase != 0;
  f.Subscripts = p.Subscripts != 0;
  f.ThousandsSeparator = p.ThousandsSeparator != 0;

  // Shows the flag passed in for the main program, not the stored default. The commit writes the
  // field to both.
  f.ComplexAlgebra = complexOfMain;
  f.ImaginaryJ = p.ImaginaryJ != 0;

  std::vector<std::string>& folders = Settings.FolderList;
  while (folders.size() < f.Folders.size()) folders.emplace_back();
  // The list was grown first, so every index exists even when fewer folders are stored.
  for (size_t i = 0; i < f.Folders.size(); ++i) f.Folders[i] = folders[i];
  // The outside property library's folder in force (found at a call, or set).
  f.Folders[RefpropFolderSlot] = Settings.RefpropFolder;

  // Only the shown fields are switched off here. Committing them unchanged stores 0 for both the
  // auto-save minutes and the recent file count.
  if (Run.DistributableMode) {
    f.AutoSave = false;
    f.RecentFiles = false;
  }
  return f;
}

// ---- Applying -------------------------------------------------------------------------

namespace {

// The stop criteria and the integration settings, in order; the first field
// that fails ends this step.
void CommitStopAndIntegration(const TPreferencesFields& f, TPreferencesCommit& c) {
  // Each value is stored as soon as it passes, so a refusal keeps the earlier ones. If
  // ChangeInVariables fails, the new iteration count and residual tolerance are in force, while
  // the time limit, condition number and integration settings stay as they were.
  TStopCriteria& s = Settings.StopCriteria;
  TIntegrationSettings& in = Settings.IntegrationSettings;
  bool ok = false;
  const int iterations = ParseInteger(TrimText(f.Iterations), ok);
  if (!ok || iterations < 1 || iterations > 32760) {
    c.Refused.push_back(TPreferencesField::Iterations);
    return;
  }
  s.MaxIterations = static_cast<int16_t>(iterations);
  Extended x = 0;
  // Written as !(x > 0) so that NaN is refused too. The accepted range is above 0 up to and
  // including 1.
  if (!TryParseNumber(TrimText(f.RelativeResiduals), x) || !(x > 0) || x > 1) {
    c.Refused.push_back(TPreferencesField::RelativeResiduals);
    return;
  }
  s.ResidualTolerance = x;
  if (!TryParseNumber(TrimText(f.ChangeInVariables), x) || !(x > 0) || x > 1) {
    c.Refused.push_back(TPreferencesField::ChangeInVariables);
    return;
  }
  s.ChangeTolerance = x;
  const int elapsed = ParseInteger(TrimText(f.ElapsedTime), ok);
  if (!ok || elapsed < 1) {
    c.Refused.push_back(TPreferencesField::ElapsedTime);
    return;
  }
  s.TimeLimit = elapsed;
  Settings.Preferences.ConditionNumber = static_cast<int16_t>(f.ConditionNumber);
  // The max keeps a count of 0 from dividing by zero. A count of 250 is stored as 0.004.
  in.StepFraction = 1.0L / std::max(1, f.FixedSteps);
  in.Richardson = f.Richardson ? 1 : 0;
  in.CheckInterval = f.CheckInterval;
  if (!f.FixedStep) {
    // The minus sign marks automatic steps and keeps the fixed count for the next time the page is
    // filled: -0.004 still shows 250.
    in.StepFraction = -in.StepFraction;
    in.MaxStepFraction = 1.0L / std::max(1, f.MinSteps);
    in.MinStepFraction = 1.0L / std::max(1, f.MaxSteps);
    double v = 0;
    // A threshold that does not read or is not positive is passed over without a refusal, and the
    // old value stays.
    if (ReadReal(f.ReduceThreshold, v) && v > 0) in.ReduceIfAbove = v;
    if (ReadReal(f.IncreaseThreshold, v) && v > 0) in.IncreaseIfBelow = v;
    // Compares the thresholds now in force, which have already been stored when the refusal is
    // reported. Equal thresholds are accepted.
    if (in.ReduceIfAbove < in.IncreaseIfBelow) c.Refused.push_back(TPreferencesField::IncreaseThreshold);
  }
}

}  // namespace

// Refusals do not undo anything, and every page after the stop criteria is applied regardless. The
// caller should read Refused as a list of fields to correct, not as a sign that the settings are
// unchanged.
TPreferencesCommit CommitPreferencesFields(const TPreferencesFields& f, int pixelsPerInch,
                                           bool distributable) {
  TPreferencesCommit c;
  TPreferencesRec& p = Settings.Preferences;
  Workspace.DocumentSaved = false;
  if (Settings.UnitSystem.System == 1) Settings.UnitSystem.EnergyUnit = 1;
  Workspace.SolutionAvailable = false;
  // The designations offered follow the unit system, unless the user chose
  // another list or has unsaved edits in this one.
  if (Settings.DefaultUnitsListInUse && !Settings.UnitsListChanged) {
    // The name changes even when the file is not found; in that case nothing is loaded.
    Settings.DefaultUnitsFileName = UnitDesignationsFileToRead(Settings.UnitSystem.System);
    if (FileExistsOnPath(Settings.DefaultUnitsFileName)) LoadUnitDesignations();
  }

  CommitStopAndIntegration(f, c);

  // Plots
  p.MajorTicks = static_cast<int16_t>(std::clamp(f.MajorTicks, -10, 10));
  p.MinorTicks = static_cast<int16_t>(std::clamp(f.MinorTicks, -10, 10));
  // Sizes outside the limits are pulled to the nearest limit, not refused. The upper limit of
  // 32000 also fits the 16-bit field.
  p.PlotWidth = static_cast<int16_t>(std::clamp(f.PlotWidth, MinPlotPixels, MaxPlotPixels));
  p.PlotHeight = static_cast<int16_t>(std::clamp(f.PlotHeight, MinPlotPixels, MaxPlotPixels));
  p.TabUnits2 = static_cast<uint8_t>(f.PlotSizeUnits);
  p.ColourOutput = f.CopyInColour ? 1 : 0;
  p.PictureResolution = static_cast<int16_t>(std::clamp(f.Resolution, 0, 4));
  p.PictureFormat = static_cast<uint8_t>(f.CopyAs == 0 ? 0 : f.CopyAs == 1 ? 1 : 2);
  p.BorderThick = f.ThickBorder ? 1 : 0;
  // A refused size leaves the four stored sizes alone, while the font and style below are still
  // applied.
  if (f.PlotFontSize < 4 || f.PlotFontSize > 128) {
    c.Refused.push_back(TPreferencesField::PlotFontSize);
  } else {
    for (int i = 0; i < 4; ++i) p.PlotTextSettings[12 + i] = static_cast<int16_t>(f.PlotFontSize);
  }
  for (int i = 0; i < 4; ++i) {
    p.PlotTextSettings[8 + i] = static_cast<int16_t>(f.PlotFont);
    p.PlotTextSettings[4 + i] = static_cast<int16_t>((f.Bold ? 1 : 0) | (f.Italic ? 2 : 0));
  }
  p.GridStyle = f.ShowGrid ? 0 : -1;
  p.GridColour = static_cast<int16_t>(f.GridColour);

  // Equations and Display
  p.CommentColour1 = static_cast<int16_t>(f.CommentColour1);
  p.CommentColour2 = static_cast<int16_t>(f.CommentColour2);
  p.CommentStyle1 = static_cast<int16_t>(f.CommentStyle1);
  p.CommentStyle2 = static_cast<int16_t>(f.CommentStyle2);
  p.WordWrap = f.WordWrap ? 1 : 0;
  p.ShowLineBreaks = f.ShowLineBreaks ? 1 : 0;
  p.EnteredTableColour = static_cast<int16_t>(f.EnteredTableColour);
  p.CalculatedTableColour = static_cast<int16_t>(f.CalculatedTableColour);
  p.EnteredTableStyle = static_cast<int16_t>(f.EnteredTableStyle);
  p.CalculatedTableStyle = static_cast<int16_t>(f.CalculatedTableStyle);
  p.KeyVarColour = static_cast<int16_t>(f.KeyVarColour);
  p.KeyVarStyle = static_cast<int16_t>(f.KeyVarStyle);
  p.ScreenFont = static_cast<int16_t>(f.ScreenFont);
  p.ScreenFontSize = static_cast<int16_t>(f.ScreenFontSize);

  // Tab stops
  p.TabUnits = static_cast<uint8_t>(f.TabUnits);
  const TTabStopsRead tabs = ParseTabStops(f.TabStops, f.TabUnits, pixelsPerInch);
  // The stops are replaced even when a token was bad, with the readable ones moved up to fill its
  // place.
  p.EquationLayout = tabs.Stops;
  if (tabs.Bad) c.Refused.push_back(TPreferencesField::TabStops);

  // Printer
  p.PrintFont = static_cast<int16_t>(f.PrintFont);
  p.PrintFontSize = static_cast<int16_t>(f.PrintFontSize);
  p.PrintSpacing = static_cast<int16_t>(f.PrintSpacing);
  p.PrintComment1 = static_cast<int16_t>(f.PrintComment1);
  p.PrintComment2 = static_cast<int16_t>(f.PrintComment2);
  p.PrintEnteredHighlight = static_cast<int16_t>(f.PrintEnteredStyle);
  p.PrintCalculatedHighlight = static_cast<int16_t>(f.PrintCalculatedStyle);
  p.PrintIndentEquations = f.PrintIndent ? 1 : 0;

  // Options
  p.AutoSaveMinutes = static_cast<int16_t>(f.AutoSave ? std::clamp(f.AutoSaveMinutes, 0, 999) : 0);
  p.HideToolBar = f.Speedbar ? 0 : 1;
  Commands.Frame.UpdateCheckAllowed = f.UpdateCheck;
  p.AllowEqual = f.AllowEquals ? 1 : 0;
  p.HideSolution = f.HideSolution ? 1 : 0;
  // Must be worked out before the next line overwrites the old value.
  c.SumRowChanged = (p.TableSumRow != 0) != f.SumRow;
  p.TableSumRow = f.SumRow ? 1 : 0;
  p.UseArrayWindow = f.ArraysWindow ? 1 : 0;
  p.DisplayWarningsPref = f.Warnings ? 1 : 0;
  // The flag in Warnings is set together with the stored preference, so the two agree after a
  // commit.
  Warnings.DisplayWarnings = f.Warnings;
  p.ResidualUnits = f.CheckUnits ? 1 : 0;
  p.AutoSetUnits = f.AutoSetUnits ? 1 : 0;
  // Set whenever the option is off in the committed fields, even if it was off before.
  c.ClearSolution = !f.AutoSetUnits;
  p.EnhancedConvergenceOff = f.EnhancedConvergence ? 0 : 1;
  p.RecentFileCount = f.RecentFiles ? 8 : 0;
  p.FunctionNameCase = static_cast<uint8_t>(f.FunctionNameCase);
  p.KeywordCase = static_cast<uint8_t>(f.KeywordCase);
  p.UniformCase = f.UniformCase ? 1 : 0;
  p.Subscripts = f.Subscripts ? 1 : 0;
  p.ThousandsSeparator = f.ThousandsSeparator ? 1 : 0;

  // Complex
  p.ComplexDefault = f.ComplexAlgebra ? 1 : 0;
  // The angle unit is not changed here. The caller asks the question and passes the reply to
  // AnswerRadiansQuestion.
  c.AskRadians = f.ComplexAlgebra && Settings.UnitSystem.AngleUnit == 0;
  // There may be no main problem; then only the stored default changes.
  if (Workspace.MainProblem) Workspace.MainProblem->Model.ComplexMode = p.ComplexDefault;
  p.ImaginaryJ = f.ImaginaryJ ? 1 : 0;
  Settings.ImaginaryUnit = f.ImaginaryJ ? "j" : "i";

  // Directories
  if (!distributable) {
    std::vector<std::string>& folders = Settings.FolderList;
    while (folders.size() < f.Folders.size()) folders.emplace_back();
    // Replaces the leading entries only; any further folders in the list are kept.
    for (size_t i = 0; i < f.Folders.size(); ++i) folders[i] = f.Folders[i];
    // The outside property library is loaded from the folder given here.
    std::string& refprop = folders[RefpropFolderSlot];
    // The list entry and RefpropFolder get the same tidied text: " /a/b " becomes "/a/b/". An
    // empty entry stays empty, since adding the slash would turn it into the root folder.
    refprop = TrimText(refprop);
    if (!refprop.empty() && refprop.back() != '/') refprop += '/';
    Settings.RefpropFolder = refprop;
  }
  Workspace.DocumentSaved = false;
  return c;
}

void AnswerRadiansQuestion(bool yes) {
  // Goes through SetAngleUnit so that the conversion factor changes with the unit. A "no" leaves
  // degrees in force alongside complex algebra.
  if (yes) SetAngleUnit(Settings.UnitSystem, 1);
}

}  // namespace kov
