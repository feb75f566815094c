/*
 * Places the diagram's check boxes and radio groups and turns a click on one into a recalculation.
 * The placing functions only read the item and its variables. A click is checked first, then
 * changes the item, marks the document unsaved and runs DoDiagramUpdate, which passes its wishes
 * to the compiler and solver through the shared Run, Compilation and Workspace state.
 */
#include "diagram/DiagramChoices.h"

#include <algorithm>

#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "core/RunState.h"
#include "core/Records.h"
#include "solver/SingleEquation.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {

// Hide and position by the item's variables (run mode).
template <class TItem>
TItemPlace ChoicePlace(const TItem& item, bool editMode) {
  TItemPlace p;
  p.Left = item.Left;
  p.Top = item.Top;
  if (editMode) return p;
  int v = 0;
  // RoundedVariableValue must succeed before v counts; otherwise Hide decides, and there too 0
  // means shown.
  p.Visible = item.HideVar > 0 && RoundedVariableValue(item.HideVar, v) ? v == 0 : item.Hide == 0;
  if (!p.Visible) return p;
  if (RoundedVariableValue(item.PosVars[0], v)) p.Left = v;
  if (RoundedVariableValue(item.PosVars[1], v)) p.Top = v;
  return p;
}

}  // namespace

TItemPlace CheckBoxPlace(const TDiagramCheckBox& c, bool editMode) { return ChoicePlace(c, editMode); }

TItemPlace RadioGroupPlace(const TDiagramRadioGroup& g, bool editMode, uint32_t& color) {
  color = g.Color;
  int v = 0;
  if (!editMode && g.ColorVar > 0 && RoundedVariableValue(g.ColorVar, v)) color = static_cast<uint32_t>(v);
  return ChoicePlace(g, editMode);
}

// Five buttons in 2 columns at font size 10 give 6 / 2 = 3 rows and 3 * 23 + 20 = 89; eight rows
// would give 204 and are held at 203.
int RadioPreviewHeight(int buttons, int columns, int fontSize) {
  const int rows = (buttons + 1) / std::max(columns, 1);
  return std::min(rows * (fontSize / 2 + 18) + 20, 203);
}

void RadioButtonCell(int index, int count, int columns, int& row, int& column) {
  columns = std::clamp(columns, 1, std::max(count, 1));
  // Rounded up so that the last column takes the shortfall: 5 buttons in 2 columns make 3 per
  // column, and index 3 lands in column 1, row 0.
  const int perColumn = std::max((count + columns - 1) / columns, 1);
  column = index / perColumn;
  row = index % perColumn;
}

void SetRadioButtonCount(TDiagramRadioGroup& g, int count) {
  count = std::clamp(count, 2, 8);
  // Both lists get the same length first, so the paired pops and pushes below keep each text with
  // its button.
  g.ButtonTexts.resize(g.Buttons.size());
  while (static_cast<int>(g.Buttons.size()) > count) {
    g.Buttons.pop_back();
    g.ButtonTexts.pop_back();
  }
  while (static_cast<int>(g.Buttons.size()) < count) {
    g.Buttons.push_back("Button " + std::to_string(g.Buttons.size() + 1));
    g.ButtonTexts.emplace_back();
  }
  if (g.Chosen >= count) g.Chosen = 0;
}

void DoDiagramUpdate() {
  if (Workspace.LoadingDocument) return;
  Run.ErrorCode = 0;
  Compilation.CompileOnly = true;
  Run.DiagramUpdating = true;
  Workspace.Compiled = false;
  Workspace.UseDiagramInput = true;
  CheckEquations(true);
  // The outputs get values from the equations with one unknown.
  if (Run.ErrorCode <= 0) {
    const TCurrentProblemScope inMain(Workspace.MainProblem);
    SolveSingleEquations(false);
  }
  Run.DiagramUpdating = false;
  if (Run.ErrorCode > 0) Workspace.Compiled = false;
  // Cleared last, after the error has decided whether the workspace counts as compiled.
  Run.ErrorCode = 0;
  Run.Calculating = false;
}

bool ClickCheckBox(TDiagramModel& m, int index) {
  if (index < 0 || index >= static_cast<int>(m.CheckBoxes.size())) return false;
  TDiagramCheckBox& c = m.CheckBoxes[static_cast<size_t>(index)];
  c.Checked = c.Checked ? 0 : 1;
  c.Changed = true;
  Workspace.DocumentSaved = false;
  DoDiagramUpdate();
  return true;
}

bool ChooseRadioButton(TDiagramModel& m, int index, int button) {
  if (index < 0 || index >= static_cast<int>(m.RadioGroups.size())) return false;
  TDiagramRadioGroup& g = m.RadioGroups[static_cast<size_t>(index)];
  if (button < 0 || button >= static_cast<int>(g.Buttons.size()) || button == g.Chosen) return false;
  g.Chosen = static_cast<int16_t>(button);
  g.Changed = true;
  Workspace.DocumentSaved = false;
  DoDiagramUpdate();
  return true;
}

}  // namespace kov
