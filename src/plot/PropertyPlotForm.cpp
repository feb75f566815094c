/*
 * Holds the state and logic of the property plot dialog without touching a window. Activate builds
 * the substance list and restores the remembered settings; SelectItem then derives everything that
 * depends on the substance and diagram type: which groups show, the captions, the units and the
 * default line values. Changes of type or reference state go through SelectItem again, so they
 * replace typed values by fresh defaults. Request copies the state into a TPropPlotRequest, and
 * Make hands that to MakePropertyPlot. PropPlotMemory is shared program-wide, and the quality flag
 * is written to it as soon as it changes.
 */
#include "plot/PropertyPlotForm.h"

#include <algorithm>
#include <cmath>

#include "compiler/EquationRecords.h"
#include "core/FluidTable.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/UserInterface.h"
#include "properties/Fluid.h"
#include "properties/FluidFactory.h"

namespace kov {

namespace {

// Plot-line modes of the default values of the second group, by PlotKind.
constexpr int SecondDefaultMode[7] = {15, 25, 35, 45, 0, 0, 25};
// Unit kinds of the two groups (PropUnitLabel), by PlotKind.
constexpr int FirstUnitKind[7] = {2, 2, 1, 1, 1, 2, 2};
// 0 means the diagram has no second group: h-s gets an empty caption and unit.
constexpr int SecondUnitKind[7] = {-6, 5, 5, 5, -6, 0, 5};
const char* const FirstCaptions[7] = {"P =", "P =", "T =", "T =", "wb=", "P =", "P ="};
const char* const SecondCaptions[7] = {"v=", "s =", "s=", "s=", "v=", "", "s ="};

// Strips blanks only, not tabs. It takes the leading blank off unit labels and decides whether an
// edit counts as empty.
std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string OneDecimal(Extended V) { return FormatNumberPlain(V, MakeFormat(fkFixed, 1)); }

}  // namespace

// May be empty: Make copies it into the request as it is, and MakePropertyPlot then estimates text
// widths.
std::function<int(const std::string& Text, int16_t Font, int16_t Size)> PropPlotMeasureText;
static TStateRegistration propPlotMeasureTextEntry{
    StateHooks("PropPlotMeasureText", "plot/PropertyPlotForm.h", slPlot, PropPlotMeasureText, 4)};

// Turns a 1-based alphabetical position into an index of the fluid table by a linear search. 0
// means no entry has that position, which works because entries start at 1.
int32_t PropPlotSubAlpha(int K) {
  if (!FluidTablesBuilt()) BuildFluidTables();
  for (int32_t i = 1; i <= Program.FluidCount && i < static_cast<int32_t>(Program.FluidTable.size()); ++i)
    if (Program.FluidTable[static_cast<size_t>(i)].SortPosition == K) return i;
  return 0;
}

int32_t TPropPlotForm::SelectedFluid() const {
  if (SelectedItem < 0 || SelectedItem >= static_cast<int>(Fluids.size())) return 0;
  return Fluids[static_cast<size_t>(SelectedItem)];
}

// Tags 1..6 map to First[1..6] and 11..16 to Second[1..6], so tag 13 is Second[3]. Slot 0 is
// unused, and other tags give null, which callers must check.
TPropPlotEdit* TPropPlotForm::Line(int Tag) {
  if (Tag >= 1 && Tag <= 6) return &First[static_cast<size_t>(Tag)];
  if (Tag >= 11 && Tag <= 16) return &Second[static_cast<size_t>(Tag - 10)];
  return nullptr;
}

void TPropPlotForm::Activate() {
  if (!FluidTablesBuilt()) BuildFluidTables();
  Names.clear();
  Fluids.clear();
  for (int k = 1; k <= Program.FluidCount; ++k) {
    // Positions without an entry are skipped, so Names and Fluids stay parallel and a list index
    // fits both.
    const int32_t i = PropPlotSubAlpha(k);
    if (i <= 0) continue;
    Names.push_back(Program.FluidTable[static_cast<size_t>(i)].Name);
    Fluids.push_back(i);
  }
  const TPropPlotMemory& m = PropPlotMemory;
  SelectedItem = m.Substance >= 0 && m.Substance < static_cast<int>(Fluids.size()) ? m.Substance : 0;
  // The type button of the remembered kind (the chart has none).
  if (m.Kind != PropPlotPsychrometric) PlotKind = m.Kind;
  SelectItem(SelectedItem);
  if (m.Substance < 0) return;
  // Must come after SelectItem, which has just filled every edit with defaults. A line remembered
  // as unchecked comes back blank, even if a text was stored for it.
  for (int t : {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16}) {
    TPropPlotEdit* e = Line(t);
    e->Checked = m.LineChecked[static_cast<size_t>(t)];
    e->Text = e->Checked ? m.LineTexts[static_cast<size_t>(t)] : std::string();
  }
  FixReference();
}

void TPropPlotForm::FixReference() {
  const TFluidRec* f = FluidEntry(SelectedFluid());
  ReferenceVisible = f && f->Kind == FluidKindHelmholtz;
  if (ReferenceVisible) Reference = f->ReferenceState;
}

// Returns false with a beep when there is no fluid or its object cannot be made. By then the
// selection, class and diagram type have already changed, while captions and line values are still
// the former ones.
bool TPropPlotForm::SelectItem(int Item) {
  PreviousItem = SelectedItem;
  SelectedItem = Item;
  const int32_t f = SelectedFluid();
  const TFluidRec* entry = FluidEntry(f);
  const int32_t k = entry ? entry->Kind : FluidKindPlaceholder;
  if (k == FluidKindIdealGas) {
    FluidClass = 1;
    // A diagram this substance cannot offer falls back to T-s.
    if (PlotKind == PropPlotPsychrometric || PlotKind == PropPlotTH) PlotKind = PropPlotTS;
    THEnabled = false;
    QualityVisible = false;
    SecondVisible = true;
  } else if (k == FluidKindRealFluid || k == FluidKindHelmholtz || k == -3) {
    FluidClass = 2;
    THEnabled = k < 0;
    if (PlotKind == PropPlotPsychrometric || (!THEnabled && PlotKind == PropPlotTH)) PlotKind = PropPlotTS;
    QualityVisible = true;
    QualityChecked = PropPlotMemory.QualityLines;
    QualityCaption = "Show lines of constant quality";
    SecondVisible = true;
  } else if (k == FluidKindMoistAir) {
    PlotKind = PropPlotPsychrometric;
    FluidClass = 3;
    QualityVisible = true;
    QualityChecked = true;
    // Choosing moist air also turns the remembered flag on, so an earlier uncheck no longer holds
    // for the next real fluid.
    PropPlotMemory.QualityLines = true;
    QualityCaption = "Show lines of constant rel. humidity";
    SecondVisible = false;
  }

  // Cleared so that the test after CreateFluidObject sees only an error raised there.
  Run.ErrorCode = 0;
  FixReference();
  if (f <= 0) {
    UI().Beep();
    return false;
  }
  TOwned<TFluid> fluid = CreateFluidObject(f);
  if (!fluid || Run.ErrorCode > 0) {
    UI().Beep();
    return false;
  }
  // The default lines of the type.
  Extended values[10] = {};
  // The slots go in as evenly spaced fractions, 1/7 to 6/7, and are read back after PlotLine as
  // the line values. The array has ten slots because the chart also reads its temperature range
  // and pressure from 7 to 9.
  for (int j = 1; j <= 6; ++j) values[j - 1] = Extended(j) / 7;
  std::vector<Extended> xs, ys;
  int32_t count = 0, points = 0;
  fluid->PlotLine(10 * PlotKind + 10, count, values, points, xs, ys);
  // There are six edits per group, so a larger count must not index past them.
  Line1Count = std::clamp<int>(count, 0, 6);

  FirstCaption = FirstCaptions[PlotKind];
  FirstUnit = Trimmed(PropUnitLabel(FirstUnitKind[PlotKind]).Label);
  SecondCaption = SecondCaptions[PlotKind];
  SecondUnit = SecondUnitKind[PlotKind] != 0 ? Trimmed(PropUnitLabel(SecondUnitKind[PlotKind]).Label) : "";
  const auto showSecond = [&](const Extended* v, int n) {
    Line2Count = n;
    for (int i = 1; i <= 6; ++i) {
      TPropPlotEdit& e = Second[static_cast<size_t>(i)];
      e.Checked = i <= n;
      e.Text = i <= n ? PropPlotValueText(v[i - 1]) : std::string();
    }
  };
  // The second group's edits keep their old contents here; Request unchecks them because the group
  // is hidden.
  if (PlotKind == PropPlotHS) {
    Line2Count = 0;
    SecondVisible = false;
  } else if (Psychrometric()) {
    PressureUnit = PropUnitLabel(2).Label;
    TempUnit = Trimmed(PropUnitLabel(1).Label);
    TLowText = OneDecimal(values[7]);
    THighText = OneDecimal(values[8]);
    PressureText = OneDecimal(values[9]);
    SecondVisible = true;
    const bool english = Settings.UnitSystem.System == 1, molar = Settings.UnitSystem.Basis == 1;
    Extended v[6];
    for (int i = 0; i < 6; ++i) {
      // Fixed volumes instead of computed ones: 13 to 15.5 in English units, otherwise 0.8 to
      // 0.925. On a molar basis they are multiplied by 29, so 0.8 becomes 23.2.
      v[i] = english ? 13.0L + 0.5L * i : 0.8L + 0.025L * i;
      if (molar) v[i] *= 29;
    }
    showSecond(v, 6);
  } else {
    Extended v[10] = {};
    for (int j = 1; j <= 6; ++j) v[j - 1] = Extended(j) / 7;
    int32_t n = 6, pts = 0;
    fluid->PlotLine(SecondDefaultMode[PlotKind], n, v, pts, xs, ys);
    n = std::clamp<int>(n, 0, 6);
    for (int i = 0; i < n; ++i) v[i] = RoundPlotValue(2, v[i]);
    showSecond(v, n);
  }
  fluid.reset();

  for (int i = 1; i <= 6; ++i) {
    TPropPlotEdit& e = First[static_cast<size_t>(i)];
    e.Checked = i <= Line1Count;
    if (i > Line1Count) {
      e.Text.clear();
      continue;
    }
    const Extended v = values[i - 1];
    // The rounding argument falls as the value rises: 250 uses 1, 23 uses 2 (shown as 25), and
    // -150 uses 3.
    e.Text = PropPlotValueText(RoundPlotValue(v >= 100 ? 1 : v >= -100 ? 2 : 3, v));
  }
  return true;
}

// The chart is refused because it comes only with moist air. SelectItem has the last word: with
// moist air selected it switches back to the chart, and T-h on an ideal gas becomes T-s.
void TPropPlotForm::SelectKind(int Kind) {
  if (Kind < PropPlotTS || Kind > PropPlotTH || Kind == PropPlotPsychrometric) return;
  PlotKind = Kind;
  if (Kind == PropPlotPH) SecondVisible = true;
  SelectItem(SelectedItem);
}

void TPropPlotForm::SetQualityLines(bool On) {
  QualityChecked = On;
  PropPlotMemory.QualityLines = On;
}

void TPropPlotForm::ToggleGroup(int Group) {
  std::array<TPropPlotEdit, 7>& lines = Group == 1 ? First : Second;
  int first = 0;
  for (int i = 1; i <= 6 && first == 0; ++i)
    if (!Trimmed(lines[static_cast<size_t>(i)].Text).empty()) first = i;
  if (first == 0) return;
  const bool c = lines[static_cast<size_t>(first)].Checked;
  for (int i = 1; i <= 6; ++i) {
    TPropPlotEdit& e = lines[static_cast<size_t>(i)];
    e.Checked = !Trimmed(e.Text).empty() && !c;
  }
  (Group == 1 ? FirstMark : SecondMark) = !c;
}

void TPropPlotForm::EditPressed(int Tag) {
  if (TPropPlotEdit* e = Line(Tag)) e->Checked = true;
}

void TPropPlotForm::EditLeft(int Tag) {
  TPropPlotEdit* e = Line(Tag);
  if (e && Trimmed(e->Text).empty()) e->Checked = false;
}

// Writes to the shared fluid table, so the choice outlasts the dialog. Enthalpy and entropy depend
// on the reference state, hence the solution is cleared and LastFluidState overwritten before
// SelectItem computes new defaults.
void TPropPlotForm::ChangeReference(int NewReference) {
  TFluidRec* f = FluidEntry(SelectedFluid());
  if (!f || NewReference < 0 || NewReference > 3) return;
  ClearSolution(1);
  f->ReferenceState = static_cast<uint8_t>(NewReference);
  Program.LastFluidState.fill(999);
  SelectItem(SelectedItem);
}

TPropPlotRequest TPropPlotForm::Request() const {
  TPropPlotRequest r;
  r.FluidIndex = SelectedFluid();
  r.SelectedItem = SelectedItem;
  r.PlotKind = PlotKind;
  r.First = First;
  r.Second = Second;
  // Hidden lines may still be checked from an earlier diagram; only the copy is changed, so the
  // form keeps its own checks.
  if (!SecondVisible)
    for (TPropPlotEdit& e : r.Second) e.Checked = false;
  r.QualityLines = QualityVisible && QualityChecked;
  if (Psychrometric()) {
    r.PressureText = PressureText;
    r.TLowText = TLowText;
    r.THighText = THighText;
    r.Mollier = Mollier;
  }
  return r;
}

bool TPropPlotForm::Make(TPropPlotResult& Result, const TPlotWindowPlace& Place, bool MacroRecording) const {
  TPropPlotRequest r = Request();
  r.Place = Place;
  r.MacroRecording = MacroRecording;
  r.MeasureText = PropPlotMeasureText;
  return MakePropertyPlot(r, Result);
}

}  // namespace kov
