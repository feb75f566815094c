// The Format Selected Variables dialog without its window: what it shows
// for the variable it opens on, the captions and enable states of its
// boxes, and Apply, which carries what the user changed to every other
// selected variable and records the undo of the change.
#pragma once

#include <string>

#include "core/Records.h"

namespace kov {

struct TFormatDialogState {
  // Entry: a problem variable (ProblemIndex, VarNumber) or a routine local
  // (RoutineNumber > 0, LocalIndex).
  int ProblemIndex = 0;
  int VarNumber = 0;
  int RoutineNumber = 0;
  int LocalIndex = -1;
  std::string CaptionText;   // replaces the caption when not empty
  bool CompactLayout = false;
  // Working fields.
  TDisplayFormat Format;
  int TextColor = 0;
  int BackColor = 0;
  int Highlight = 1;
  int ComplexStyle = 0;
  std::string Units;
  bool KeyVariable = false;
  std::string Comment;       // lines separated by "\n"
  bool KeyBoxShown = false;  // the key-variable box and its comment
  bool ComplexBoxShown = false;
  TVariableRec SavedVar;     // the edited variable as it was
};

// Opens the dialog on variable VarNo of ProblemList[ProblemIndex] shown on
// the tab TabCaption: the variable loses its selection sign. False when no
// such variable exists.
bool OpenFormatDialog(TFormatDialogState& s, int problemIndex, int varNo, const std::string& tabCaption);
// Opens the dialog on local Index of user routine Routine.
bool OpenFormatDialogForLocal(TFormatDialogState& s, int routine, int index);

// Sets the format kind; the time kind keeps the digit count within 1..2.
void SetFormatKind(TFormatDialogState& s, int kind);

// Captions of the boxes.
std::string FormatKindCaption(int kind);
std::string DigitCaption(const TDisplayFormat& f);
std::string HighlightCaption(int highlight);
std::string ComplexStyleCaption(int style);

struct TFormatControlStates {
  bool StyleEnabled = true;
  bool DigitEnabled = true;
  bool ComplexEnabled = false;
  bool FormatLabelEnabled = true;
};
TFormatControlStates FormatControlStates(const TFormatDialogState& s);

// OK: writes the dialog's choices into the edited variable (or the selected
// locals of the routine) and what changed into every other selected
// variable; the undo list is rebuilt and the document marked changed.
void ApplyFormatDialog(const TFormatDialogState& s);

// Exchanges the formats recorded by the last Apply with the variables'
// present ones (a second Undo redoes the change).
void UndoFormatChange();

}  // namespace kov
