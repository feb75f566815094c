// What the property plot dialog shows and how it follows the user's choices:
// the substances in alphabetical order, the diagram type, the captions, unit
// labels and default values of the two groups of lines, the quality box, the
// psychrometric chart's pressure and temperature range, the reference state.
// The Qt dialog mirrors this state and the PROPPLOT macro command drives it
// without a window; both end in MakePropertyPlot with the Request it builds.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plot/PropertyPlot.h"

namespace kov {

// The pixel width of a text in a plot font (number) and size, as the plot
// window would draw it; the windows install it. Without it the screen's
// character width times the length stands in. The dialog and PROPPLOT both
// place their axis titles with it, so that both draw the same plot.
extern std::function<int(const std::string& Text, int16_t Font, int16_t Size)> PropPlotMeasureText;

// The fluid-table index at alphabetical place K (1..FluidCount); 0 when no
// entry has that place.
int32_t PropPlotSubAlpha(int K);

struct TPropPlotForm {
  // ---- The substance list: names and fluid-table indices, alphabetical.
  std::vector<std::string> Names;
  std::vector<int32_t> Fluids;
  int SelectedItem = 0;
  int PreviousItem = 0;

  int PlotKind = PropPlotTS;
  int FluidClass = 0;  // 1 ideal gas, 2 real fluid, 3 moist air

  // ---- The two groups of lines: [1..6] by line number (tags 1..6, 11..16).
  std::array<TPropPlotEdit, 7> First{}, Second{};
  std::string FirstCaption, SecondCaption;  // "P =", "v=" ...
  std::string FirstUnit, SecondUnit;        // "[kPa]" ...
  bool SecondVisible = true;
  bool FirstMark = true, SecondMark = true;  // the "[X]" of the group captions
  int Line1Count = 0, Line2Count = 0;

  // ---- Type buttons and boxes.
  bool THEnabled = false;
  bool QualityVisible = false;
  bool QualityChecked = false;
  std::string QualityCaption = "Show lines of constant quality";

  // ---- The psychrometric chart.
  std::string PressureText, TLowText, THighText;
  std::string PressureUnit, TempUnit;  // " [kPa]", "[°C]"
  bool Mollier = false;

  // ---- Reference state of an equation-of-state fluid.
  bool ReferenceVisible = false;
  int Reference = 0;  // 0 DFT, 1 NBP, 2 ASH, 3 IIR

  bool Psychrometric() const { return PlotKind == PropPlotPsychrometric; }
  int32_t SelectedFluid() const;

  // Fills the list and applies the remembered settings (the substance, type,
  // lines and quality box of the last plot made).
  void Activate();
  // A substance chosen (the list's click): type buttons, captions, unit
  // labels and the default values of the lines follow it. False (with a
  // beep) when the substance's object cannot be made: nothing changes then.
  bool SelectItem(int Item);
  // A type button: T-s, T-v, P-v, P-h, h-s or T-h.
  void SelectKind(int Kind);
  void SetQualityLines(bool On);
  // A click on the "[X]" of group 1 or 2: every line with a value turns to
  // the opposite of the first such line's state; lines without one uncheck.
  void ToggleGroup(int Group);
  // A press in the edit of line Tag checks it; leaving it empty unchecks it.
  void EditPressed(int Tag);
  void EditLeft(int Tag);
  TPropPlotEdit* Line(int Tag);
  // A new reference state for the chosen fluid: the solution is cleared and
  // the lines follow the new state.
  void ChangeReference(int Reference);

  // The plot's request from what the form shows.
  TPropPlotRequest Request() const;
  // OK: makes the plot; remembers the settings when it was made.
  bool Make(TPropPlotResult& Result, const TPlotWindowPlace& Place, bool MacroRecording) const;

 private:
  void FixReference();
};

}  // namespace kov
