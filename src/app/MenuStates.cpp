#include "app/MenuStates.h"

#include "app/DistributableOptions.h"
#include "core/Messages.h"

namespace kov {

namespace {

void Enable(TItemStates& m, const char* name, bool on) { m[name].Enabled = on; }
void Caption(TItemStates& m, const char* name, const std::string& text) { m[name].Caption = text; }

bool AnyTableWindow(const TMenuSituation& s) {
  return s.ParametricWindow || s.LookupWindow || s.ArraysWindow || s.IntegralWindow;
}

void EditMenu(TItemStates& m, const TMenuSituation& s);

// The tool buttons Cut, Copy and Paste are the Edit menu's items: they take
// the state those items have for the window that is active now.
void EditButtonsFromItems(TItemStates& m, const TItemStates& items) {
  for (const auto& [item, button] : {std::pair{"Cut1", "Cutbutton1"}, std::pair{"Copy1", "CopyButton1"},
                                      std::pair{"Paste1", "PasteButton1"}}) {
    auto it = items.find(item);
    if (it != items.end() && it->second.Enabled) Enable(m, button, *it->second.Enabled);
  }
}

void IdleEditState(TItemStates& m, const TMenuSituation& s) {
  TItemStates items;
  EditMenu(items, s);
  EditButtonsFromItems(m, items);
  // Ctrl+Z is the Undo item's key: over a plot or a diagram it follows the
  // window's undo copies at once, not only when the Edit menu last opened.
  if (s.ActiveTag == 9 || s.ActiveTag == 7) m["Undo1"].Enabled = items["Undo1"].Enabled;
  // A packaged program's diagram offers no cutting or copying from the tool bar.
  if (s.ActiveTag == 7 && s.DistributableMode) {
    Enable(m, "Cutbutton1", false);
    Enable(m, "CopyButton1", false);
  }
  // The Save button is written only when it changes.
  if (s.DocumentSaved && s.SaveButtonEnabled) Enable(m, "SaveButton1", false);
  if (!s.DocumentSaved && !s.SaveButtonEnabled && !s.DistributableMode)
    Enable(m, "SaveButton1", true);
  if (s.DistributableMode) {
    Enable(m, "PasteButton1", false);
    Enable(m, "SaveButton1", false);
  }
  if (s.ComplexAlgebra) Enable(m, "Constants1", false);
  else if (s.ConstantCount > 1) Enable(m, "Constants1", true);
  // Without a constants file there is nothing to show or to store into
  // (unless equations defined constants since).
  else if (s.ConstantCount >= 0 && !s.ConstantsFileFound && !s.DistributableMode)
    Enable(m, "Constants1", false);
}

}  // namespace

int UnitSystemGlyph(const TMenuSituation& s) { return s.EnglishUnits ? 10 : 9; }

namespace {

TItemStates OrdinaryIdleStates(const TMenuSituation& s) {
  TItemStates m;
  if (s.ActiveTag == 0 || s.SpeedbarHidden) return m;
  IdleEditState(m, s);
  // Tables.
  Enable(m, "SolveTableButton1", s.ParametricWindow);
  Enable(m, "UpdateGuessesButton1",
         !s.DialogActive && s.VariableCount >= 1 && s.SolutionAvailable);
  // Plots.
  const bool tables = AnyTableWindow(s);
  Enable(m, "NewPlotButton1", tables);
  Enable(m, "PropertyPlotButton1", true);
  Enable(m, "OverlayPlotButton1", tables && s.PlotTabs >= 1);
  Enable(m, "AddPlotTextButton1", s.PlotTabs >= 1);
  // Windows.
  const bool values = s.SolutionAvailable || s.IterationValuesAvailable;
  Enable(m, "SolnWindowButton1", values);
  Enable(m, "Solution1", values);
  const bool residuals = values || s.ResidualsAvailable;
  Enable(m, "Residuals1", residuals);
  Enable(m, "ResButton", residuals);
  Enable(m, "IntegralButton", s.IntegralWindow);
  if (s.PlotCount >= 0) Enable(m, "PlotWindowButton", s.PlotCount >= 1);
  Enable(m, "ArraysButton", s.ArraysWindow);
  Enable(m, "LookupButton", s.LookupWindow);
  return m;
}

}  // namespace

TItemStates IdleStates(const TMenuSituation& s) {
  TItemStates m = OrdinaryIdleStates(s);
  if (s.DistributableMode) ApplyProgramFlags(m, RunningProgramFlags());
  return m;
}

bool MenuRefused(TMenuKind menu, const TMenuSituation& s) {
  switch (menu) {
    case TMenuKind::Windows:
    case TMenuKind::File:
      return false;
    case TMenuKind::Options:
      return s.Calculating;
    default:
      return s.Calculating || s.AnimationRunning;
  }
}

namespace {

void EditMenu(TItemStates& m, const TMenuSituation& s) {
  Caption(m, "Copy1", MessageText(517));
  Caption(m, "Clear1", "&Delete");
  Caption(m, "SelectAll1", MessageText(516));
  Caption(m, "CopyWHeaders", "Copy Table with Headers");
  // Every item gets the state it has in the window active now, none keeps
  // what an earlier opening over another window left: the items' keys reach
  // them without the menu, and a key acts on what its item shows.
  for (const char* n : {"Undo1", "Redo1", "Cut1", "Copy1", "CopyWHeaders", "Paste1", "Clear1", "SelectAll1",
                        "InsertModifyArray1"})
    Enable(m, n, false);
  switch (s.ActiveTag) {
    case 0:
      break;
    case 1: {
      const bool sel = s.EditorSelLength > 0;
      Enable(m, "Undo1", s.EditorCanUndo);
      Enable(m, "Cut1", sel);
      Enable(m, "Copy1", sel);
      Enable(m, "Paste1", s.ClipboardHasText && !s.DistributableMode);
      Enable(m, "Clear1", sel);
      Enable(m, "SelectAll1", true);
      Enable(m, "Redo1", s.EditorCanRedo);
      Caption(m, "Cut1", MessageText(518));
      Caption(m, "Paste1", MessageText(519));
      Enable(m, "InsertModifyArray1", true);
      if (s.DistributableMode) {
        Enable(m, "Copy1", false);
        Enable(m, "Paste1", false);
      }
      break;
    }
    case 2:
      Enable(m, "Undo1", true);
      Enable(m, "Cut1", false);
      Enable(m, "Copy1", true);
      Caption(m, "Copy1", "Copy Solution");
      Enable(m, "Clear1", false);
      Enable(m, "SelectAll1", true);
      Caption(m, "Cut1", MessageText(518));
      Caption(m, "Paste1", MessageText(519));
      break;
    case 3:
      Enable(m, "Undo1", false);
      Enable(m, "Cut1", false);
      Enable(m, "Copy1", s.ResidualsSelection);
      Enable(m, "Paste1", false);
      Enable(m, "Clear1", false);
      Enable(m, "SelectAll1", true);
      Caption(m, "Copy1", MessageText(517));
      Caption(m, "Cut1", MessageText(518));
      Caption(m, "Paste1", MessageText(519));
      break;
    case 5:
      // The formatted equations: their selected items as pictures, or as
      // MathType equations through the second copy item.
      Enable(m, "Undo1", false);
      Enable(m, "Cut1", false);
      Enable(m, "Copy1", s.FormattedSelection);
      Enable(m, "Paste1", false);
      Enable(m, "Clear1", false);
      Enable(m, "SelectAll1", true);
      Caption(m, "Copy1", "&Copy as KOV picture");
      Caption(m, "SelectAll1", MessageText(522));
      Caption(m, "CopyWHeaders", "Copy as MathType");
      Enable(m, "CopyWHeaders", s.FormattedSelection);
      Caption(m, "Cut1", MessageText(518));
      Caption(m, "Paste1", MessageText(519));
      break;
    case 4:
    case 6: {
      // The parametric and lookup tables: their own cells, one undo copy.
      // Cut and Copy take the grid's selection, whatever its size: one cell
      // is the commonest copy there is.
      Enable(m, "Undo1", s.TableCanUndo);
      Enable(m, "Cut1", true);
      Enable(m, "Copy1", true);
      Enable(m, "Paste1", s.ClipboardHasText && !s.DistributableMode);
      // Delete takes whole rows or whole columns of the selection.
      const bool rows = s.GridSelLeft <= 1 && s.GridSelRight >= s.GridLastCol && s.GridSelTop >= 1;
      const bool cols = s.GridSelTop <= 1 && s.GridSelBottom >= s.GridLastRow && s.GridSelLeft >= 1;
      Enable(m, "Clear1", rows || cols);
      if (rows) Caption(m, "Clear1", s.GridSelBottom > s.GridSelTop ? "&Delete Rows" : "&Delete Row");
      else if (cols) Caption(m, "Clear1", s.GridSelRight > s.GridSelLeft ? "&Delete Columns" : "&Delete Column");
      Enable(m, "SelectAll1", true);
      Caption(m, "Copy1", MessageText(523));
      Caption(m, "Cut1", MessageText(524));
      Caption(m, "Paste1", MessageText(525));
      Caption(m, "CopyWHeaders", MessageText(526));
      Enable(m, "CopyWHeaders", true);
      break;
    }
    case 8:
    case 10:
      Enable(m, "Undo1", false);
      Enable(m, "Cut1", false);
      Enable(m, "Copy1", true);
      Enable(m, "Paste1", false);
      Enable(m, "Clear1", false);
      Enable(m, "SelectAll1", true);
      Caption(m, "Copy1", MessageText(523));
      Caption(m, "Cut1", MessageText(524));
      Caption(m, "Paste1", MessageText(525));
      Caption(m, "CopyWHeaders", MessageText(526));
      Enable(m, "CopyWHeaders", true);
      break;
    case 9: {
      // The plot window: its text items and objects.
      Enable(m, "Undo1", s.PlotCanUndo);
      Enable(m, "Copy1", true);
      Enable(m, "Clear1", false);
      Enable(m, "SelectAll1", true);
      Caption(m, "Copy1", MessageText(527));
      Caption(m, "Cut1", MessageText(518));
      Enable(m, "Cut1", false);
      const int texts = s.PlotTextsSelected, objects = s.PlotObjectsSelected;
      if (texts > 0) {
        const std::string plural = texts > 1 ? "s" : "";
        Caption(m, "Copy1", objects > 0 ? "&Copy" : MessageText(528) + plural);
        Caption(m, "Cut1", objects > 0 ? "Cut" : MessageText(529) + plural);
        Enable(m, "Cut1", true);
      } else if (objects > 0) {
        const std::string plural = objects > 1 ? "s" : "";
        Caption(m, "Copy1", MessageText(531) + plural);
        Caption(m, "Cut1", MessageText(532) + plural);
        Enable(m, "Cut1", true);
      }
      bool paste = false;
      std::string caption = "&Paste";
      if (s.ClipboardHasPlotTexts && !s.DistributableMode) {
        paste = true;
        caption = MessageText(530);
      }
      if (s.ClipboardHasPlotObjects && !s.DistributableMode) {
        if (!paste) caption = MessageText(533);
        paste = true;
      }
      if (s.ClipboardHasPicture) {
        paste = true;
        caption = "&Paste";
      }
      Enable(m, "Paste1", paste);
      Caption(m, "Paste1", caption);
      break;
    }
    case 7: {
      // The diagram: its selected items (text items, objects, buttons, check
      // boxes, radio groups), its undo copies and its edit tool bar.
      Enable(m, "Undo1", s.DiagramCanUndo);
      const bool sel = s.DiagramItemsSelected > 0;
      Enable(m, "Cut1", sel);
      Enable(m, "Clear1", sel && !s.DistributableMode);
      if (sel) {
        Enable(m, "Copy1", true);
        Caption(m, "Copy1", "Copy Items");
        Caption(m, "Cut1", "Cut");
        // One object with an edit line of its own: Copy takes the line's
        // selected text, and without one there is nothing to copy or cut.
        if (s.DiagramEditLineObject && s.DiagramItemsSelected == 1) {
          if (s.DiagramEditLineSelection) {
            Caption(m, "Copy1", "Copy Text");
          } else {
            Caption(m, "Copy1", "Copy");
            Enable(m, "Copy1", false);
            Enable(m, "Cut1", false);
          }
        }
      } else {
        // Without a selection Copy takes the whole diagram as a picture.
        Enable(m, "Copy1", s.DiagramHasItems);
        Caption(m, "Copy1", MessageText(520));
      }
      Caption(m, "Paste1", "Paste");
      bool paste = (s.ClipboardHasDiagramItems || s.ClipboardHasPicture) && !s.DistributableMode;
      if (s.DiagramToolBarShown) {
        Enable(m, "SelectAll1", true);
        paste = paste || s.ClipboardHasText;
      } else {
        Enable(m, "SelectAll1", false);
        paste = false;
      }
      // Text goes into the in-place editor of an input while it is open.
      if (!paste && s.ClipboardHasText && s.DiagramInPlaceEditorActive) paste = true;
      Enable(m, "Paste1", paste);
      break;
    }
    case 12:
      Enable(m, "Undo1", s.EditorCanUndo);
      Enable(m, "Cut1", s.EditorSelLength > 0);
      Enable(m, "Copy1", s.EditorSelLength > 0);
      Enable(m, "Paste1", s.ClipboardHasAnyData);
      Enable(m, "Clear1", s.EditorSelLength > 0);
      Enable(m, "SelectAll1", true);
      break;
    case 99:
      Enable(m, "Undo1", s.EditorCanUndo);
      Enable(m, "Cut1", true);
      Enable(m, "Copy1", true);
      Enable(m, "Paste1", s.ClipboardHasText);
      Enable(m, "Clear1", true);
      Enable(m, "SelectAll1", true);
      EditButtonsFromItems(m, TItemStates(m));
      return;  // the distributable rule below does not apply
    default:
      // The debug window and any other: nothing to edit.
      break;
  }
  if (s.DistributableMode) {
    Enable(m, "Paste1", false);
    Enable(m, "InsertModifyArray1", false);
  }
  // The tool buttons follow the items.
  EditButtonsFromItems(m, TItemStates(m));
  if (s.ActiveTag == 7 && s.DistributableMode) {
    Enable(m, "Cutbutton1", false);
    Enable(m, "CopyButton1", false);
  }
}

void SearchMenu(TItemStates& m, const TMenuSituation& s) {
  const bool eq = s.ActiveTag == 1, res = s.ActiveTag == 3;
  // A diagram window finds the items that use a variable while it is edited
  // (its tool bar shown); in run mode it offers no search.
  const bool diagram = s.ActiveTag == 7 && s.DiagramToolBarShown;
  Enable(m, "Find1", eq || res || diagram);
  // Next in a diagram steps through the items found: there must be a search
  // position within the list of matches.
  const bool diagramNext =
      diagram && s.DiagramFoundIndex > 0 && s.DiagramFoundCount >= s.DiagramFoundIndex;
  Enable(m, "Next1", eq || res || diagramNext);
  Enable(m, "Replace1", eq);
}

void OptionsMenu(TItemStates& m, const TMenuSituation& s) {
  Enable(m, "ShowDiagramToolBar", s.ActiveTag == 7);
  Caption(m, "ShowDiagramToolBar", MessageText(s.ActiveTag == 7 && s.DiagramToolBarShown ? 535 : 534));
  if (s.DistributableMode)
    for (const char* n : {"UnitSystem1", "UnitConversionInfo1", "ShowDiagramToolBar",
                          "StopCriteria1", "Preferences1", "DefaultInfo1"})
      Enable(m, n, false);
}

void CalculateMenu(TItemStates& m, const TMenuSituation& s) {
  Enable(m, "CheckUnits", !s.DistributableMode);
  Enable(m, "SolveTable1", s.ParametricWindow);
  Enable(m, "MinMaxTable1", s.ParametricWindow);
  Enable(m, "UncertaintyPropagationTable1", s.ParametricWindow);
  Enable(m, "UpdateGuesses1", s.VariableCount >= 1 && s.SolutionAvailable);
  Enable(m, "ResetGuesses1", s.VariableCount >= 1);
  Enable(m, "ResetLimits1", s.VariableCount >= 1);
}

void TablesMenu(TItemStates& m, const TMenuSituation& s) {
  for (const char* n : {"SolveTable1", "MinMaxTable1", "StoreParametricTable1",
                        "ParametricTable1", "AlterValues1", "InsertDeleteRuns1",
                        "InsertDeleteVars1", "DeleteParametricTable1"})
    Enable(m, n, s.ParametricWindow);
  for (const char* n : {"InsertDeleteLookupRows1", "InsertDeleteLookupCols1", "DeleteLookupTable1"})
    Enable(m, n, s.LookupWindow);
  Enable(m, "LinearRegression1", AnyTableWindow(s));
  Enable(m, "SaveTable", AnyTableWindow(s));
  if (s.DistributableMode)
    for (const char* n : {"NewParametricTable1", "RetrieveParametricTable1",
                          "StoreParametricTable1", "DeleteParametricTable1", "InsertDeleteVars1",
                          "InsertDeleteRuns1", "NewLookupTable1", "InsertDeleteLookupRows1",
                          "InsertDeleteLookupCols1", "DeleteLookupTable1", "LinearRegression1"})
      Enable(m, n, false);
}

void PlotsMenu(TItemStates& m, const TMenuSituation& s) {
  const bool tables = AnyTableWindow(s), tabs = s.PlotTabs >= 1;
  Enable(m, "NewPlotWindow1", tables);
  Enable(m, "PropertyPlot1", true);
  Enable(m, "OverlayPlot1", tabs && tables);
  // Over an X-Y-Z plot the overlay is either an X-Y plot or more contours.
  if (tabs) m["OverlayPlot1"].SubItems = s.PlotXYZOnShow;
  for (const char* n : {"ModifyPlot1", "ModifyAxes1", "ShowToolBar1", "DeletePlotWindow1", "CurveFit1"})
    Enable(m, n, tabs);
  if (tabs && s.ActiveTag == 9 && s.Plot3DOnShow) Enable(m, "CurveFit1", false);
  const bool hide = tabs && s.ActiveTag == 9 && s.PlotToolBarShown;
  Caption(m, "ShowToolBar1", MessageText(hide ? 602 : 601));
}

void WindowsMenu(TItemStates& m, const TMenuSituation& s) {
  const bool values = s.SolutionAvailable || s.IterationValuesAvailable;
  Enable(m, "Solution1", values);
  Enable(m, "Residuals1", values || s.ResidualsAvailable);
  Enable(m, "ResButton", values || s.ResidualsAvailable);
  Enable(m, "ParametricTable1", s.ParametricWindow);
  Enable(m, "Arrays1", s.ArraysWindow);
  Enable(m, "LookupTable1", s.LookupWindow);
  Enable(m, "IntegralTable1", s.IntegralWindow);
  Enable(m, "PlotWindows1", s.PlotTabs >= 1);
  if (s.DebugWindow) {
    Enable(m, "DebugWindow1", true);
    Caption(m, "DebugWindow1", s.DebugCaption);
  } else {
    Enable(m, "DebugWindow1", false);
    Caption(m, "DebugWindow1", "Debug Window");
  }
  Enable(m, "Warnings1", s.WarningsPending);
  Enable(m, "MacroWindow1", s.MacroRecording && s.MacroWindow);
}

void FileMenu(TItemStates& m, const TMenuSituation& s) {
  // Offered unless a distributable program runs or a macro is recorded (below).
  Enable(m, "StandAlone1", true);
  // Save carries a check mark while the document is saved as it stands.
  m["Save1"].Checked = s.DocumentSaved;
  if (s.DistributableMode) {
    for (const char* n : {"CreateLaTEXreport1", "Open1", "New1", "Merge1", "StandAlone1", "Save1",
                          "SaveAs1", "LoadLibrary1", "MakeMacro1", "LoadTextbook1"})
      Enable(m, n, false);
  } else {
    Enable(m, "MakeMacro1", true);
  }
  if (s.MacroRecording) {
    Caption(m, "MakeMacro1", MessageText(558));
    Enable(m, "StandAlone1", false);
    Enable(m, "LoadTextbook1", false);
  } else {
    Caption(m, "MakeMacro1", MessageText(557));
    Enable(m, "LoadTextbook1", !s.DistributableMode);
  }
}

void HelpMenu(TItemStates& m, const TMenuSituation& s) {
  Enable(m, "NewFeatures1", s.NewFeaturesFile);
  Enable(m, "HelpforExternalLibraries1", s.LibraryHelpFiles);
  Enable(m, "KOVInstantUpdate1", !s.DistributableMode && s.ProgramDirWritable);
}

}  // namespace

TItemStates MenuOpenStates(TMenuKind menu, const TMenuSituation& s) {
  TItemStates m;
  if (MenuRefused(menu, s)) return m;
  switch (menu) {
    case TMenuKind::File: FileMenu(m, s); break;
    case TMenuKind::Edit: EditMenu(m, s); break;
    case TMenuKind::Search: SearchMenu(m, s); break;
    case TMenuKind::Options: OptionsMenu(m, s); break;
    case TMenuKind::Calculate: CalculateMenu(m, s); break;
    case TMenuKind::Tables: TablesMenu(m, s); break;
    case TMenuKind::Plots: PlotsMenu(m, s); break;
    case TMenuKind::Windows: WindowsMenu(m, s); break;
    case TMenuKind::Help: HelpMenu(m, s); break;
  }
  if (s.DistributableMode) ApplyProgramFlags(m, RunningProgramFlags());
  return m;
}

}  // namespace kov
