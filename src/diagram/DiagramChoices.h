// The diagram's check boxes and radio groups without a display: where they
// stand and whether they show in run mode, what a run-mode click changes,
// the size of the radio dialog's preview, and the quick update of the
// equations that follows a click.
#pragma once

#include <cstdint>

#include "diagram/DiagramButtons.h"
#include "diagram/DiagramModel.h"

namespace kov {

// A check box in edit mode stands at its stored place and shows; in run mode
// its ".hide" variable, when it has a value, hides it when the value rounds
// to anything but 0 (else its Hide flag decides), and its ".left" and ".top"
// variables place it.
TItemPlace CheckBoxPlace(const TDiagramCheckBox& c, bool editMode);
// The same for a radio group; Color gets the background: the rounded value
// of its ".color" variable in run mode when that has one, else the stored colour.
TItemPlace RadioGroupPlace(const TDiagramRadioGroup& g, bool editMode, uint32_t& color);

// Height of the radio dialog's preview group: ((buttons + 1) div columns) x
// (font size div 2 + 18) + 20, at most 203.
int RadioPreviewHeight(int buttons, int columns, int fontSize);

// Radio group buttons are laid out down the columns: the row and column of
// button Index (0-based) among Count buttons in Columns columns.
void RadioButtonCell(int index, int count, int columns, int& row, int& column);

// Sets a radio group to Count buttons: buttons beyond it go with their
// statements, new ones are called "Button " + number with no statements;
// the choice stays among the buttons.
void SetRadioButtonCount(TDiagramRadioGroup& g, int count);

// Brings the diagram's outputs up to date after a run-mode choice: the
// equations are checked with the quick-update statements (only the check
// boxes and radio groups that execute on change), the equations with one
// unknown solved; a failure is dropped without a message. Nothing while a
// document is being read.
void DoDiagramUpdate();

// A run-mode click: the check box's state flips / the radio group's choice
// becomes Button; the document is changed and the diagram updated. False
// when nothing changed (a choice outside the buttons, or the same one).
bool ClickCheckBox(TDiagramModel& m, int index);
bool ChooseRadioButton(TDiagramModel& m, int index, int button);

}  // namespace kov
