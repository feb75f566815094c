/*
 * Loads the display format, units, style and key-variable settings of a variable or routine local
 * into an editable state, writes them back to the selection, and can reverse part of that write.
 * An open function must fill the state before ApplyFormatDialog runs, because applying uses the
 * saved copy of the variable to tell which settings changed. A nonzero RoutineNumber sends the
 * apply to a routine's locals, zero to the problems' variables. Applying records old values in
 * SolutionView.UndoList before it writes, and UndoFormatChange exchanges them with the current
 * ones. Both work directly on the records reached through Workspace and the routines, and mark
 * equations for a new units check.
 */
#include "views/FormatDialogModel.h"

#include <algorithm>
#include <cctype>

#include "core/TextUtil.h"
#include "core/Numbers.h"
#include "core/RoutineRecords.h"
#include "core/WorkspaceState.h"
#include "views/DisplayStyle.h"
#include "views/SolutionModel.h"
#include "views/SolutionState.h"

namespace kov {

namespace {

constexpr size_t MaxUnitsLength = 30;

// Null for an index outside the list, so callers test the pointer instead of the range; an entry
// in the list may itself be null.
TProblemRec* ProblemAt(int index) {
  const auto& list = Workspace.ProblemList;
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : nullptr;
}

// Time formats have just two forms, so 0 digits becomes 1 and 5 becomes 2. Other kinds keep their
// digits.
void ClampTimeDigits(TDisplayFormat& f) {
  if (f.Kind == fkTime) f.Digits = static_cast<int16_t>(std::clamp<int>(f.Digits, 1, 2));
}

std::string UpperName(const std::string& s) { return NameKey(s); }

// Walks the linked list from first to its end; a null first does nothing.
void MarkUnitsUnchecked(TEquationRec* first) {
  for (TEquationRec* e = first; e; e = e->Next) e->UnitsWord2 = -9;
}

// Stores a comment as one line: carriage returns are dropped and each line feed becomes "|", so
// "a\r\nb" is kept as "a|b". OpenFormatDialog turns "|" back into a line feed. The list grows when
// needed: with 4 entries and varNo 7 it becomes 8 long, the new ones between empty. A negative
// number is ignored.
void StoreComment(int varNo, const std::string& text) {
  auto& comments = Workspace.VariableComments;
  if (varNo < 0) return;
  if (static_cast<int>(comments.size()) <= varNo) comments.resize(varNo + 1);
  std::string c = text;
  std::string joined;
  for (size_t i = 0; i < c.size(); ++i) {
    if (c[i] == '\r') continue;
    joined += c[i] == '\n' ? '|' : c[i];
  }
  comments[varNo] = joined;
}

}  // namespace

std::string FormatKindCaption(int kind) {
  switch (kind) {
    case fkFixed: return "Fixed decimal";
    case fkAutomatic: return "Auto format";
    case fkString: return "String Var";
    case fkEngineering: return "Engineering";
    case fkTime: return "Time";
    default: return "Exponential";
  }
}

// Clamps for itself, since the format passed in need not have gone through ClampTimeDigits.
std::string DigitCaption(const TDisplayFormat& f) {
  if (f.Kind == fkTime) return std::clamp<int>(f.Digits, 1, 2) == 1 ? "Hr:Min" : "Hr:Min:Sec";
  return std::to_string(f.Digits);
}

std::string HighlightCaption(int highlight) {
  switch (highlight) {
    case hlNormal: return "Normal";
    case hlUnderline: return "Underline";
    case hlBold: return "Bold";
    case hlBox: return "Box";
    default: return "Hidden";
  }
}

std::string ComplexStyleCaption(int style) {
  switch (style) {
    case 1: return "Polar (deg)";
    case 2: return "Polar (rad)";
    default: return "Rectangular";
  }
}

// Switching to time may cut the digits, and switching away again does not bring them back: 5
// becomes 2 and stays 2.
void SetFormatKind(TFormatDialogState& s, int kind) {
  s.Format.Kind = static_cast<uint8_t>(kind);
  ClampTimeDigits(s.Format);
}

// A highlight outside 1 to 4 disables all four controls. Inside that range a string format still
// has no style or digits to choose, and an automatic one has no digits.
TFormatControlStates FormatControlStates(const TFormatDialogState& s) {
  TFormatControlStates c;
  if (s.Highlight >= 1 && s.Highlight <= 4) {
    c.StyleEnabled = s.Format.Kind != fkString;
    c.FormatLabelEnabled = true;
    c.ComplexEnabled = s.ComplexBoxShown;
    c.DigitEnabled = s.Format.Kind != fkAutomatic && s.Format.Kind != fkString;
  } else {
    c.StyleEnabled = c.DigitEnabled = c.ComplexEnabled = c.FormatLabelEnabled = false;
  }
  return c;
}

// Returns false with the state untouched when the problem or variable does not exist. On success
// it also changes the variable itself: a negative DisplayStyle, the mark of a selected variable,
// is made positive.
bool OpenFormatDialog(TFormatDialogState& s, int problemIndex, int varNo, const std::string& tabCaption) {
  TProblemRec* p = ProblemAt(problemIndex);
  TVariableRec* v = p ? p->Var(varNo) : nullptr;
  if (!v) return false;
  s.ProblemIndex = problemIndex;
  s.VarNumber = varNo;
  s.RoutineNumber = 0;
  s.Format = v->Format;
  if (v->Format.Kind == 2) s.Format.Kind = fkExponential;  // the hidden kind is shown as exponential
  ClampTimeDigits(s.Format);
  if (v->DisplayStyle < 0) v->DisplayStyle = static_cast<int16_t>(-v->DisplayStyle);
  DecodeDisplayStyle(v->DisplayStyle, s.TextColor, s.BackColor, s.Highlight, s.ComplexStyle);
  // Copied after the sign of DisplayStyle is cleared and before any edit; ApplyFormatDialog
  // compares against this copy.
  s.SavedVar = *v;
  s.Units = v->Units;
  const bool keyTabs = tabCaption == "Main" || tabCaption == "Key Variables";
  s.KeyBoxShown = keyTabs;
  s.KeyVariable = p == Workspace.MainProblem && v->KeyVariable > 0 && keyTabs;
  // The comment line stands ready for the memo, also for a variable that
  // becomes a key variable in the dialog: storing the memo must not wipe a
  // comment typed elsewhere (the Variable Information table).
  s.Comment.clear();
  if (p == Workspace.MainProblem && varNo < static_cast<int>(Workspace.VariableComments.size()))
    for (const char c : Workspace.VariableComments[varNo]) s.Comment += c == '|' ? '\n' : c;
  if (p != Workspace.MainProblem) s.KeyBoxShown = false;
  s.ComplexBoxShown = p->Model.ComplexMode != 0;
  // Outside complex mode the style is forced to 0, so that applying does not compose a leftover
  // complex style into the variable.
  if (!s.ComplexBoxShown) s.ComplexStyle = 0;
  return true;
}

// Locals are indexed from 0, unlike problem variables, which are numbered from 1. Comment and
// SavedVar are not filled here, and the routine branch of ApplyFormatDialog does not read them.
bool OpenFormatDialogForLocal(TFormatDialogState& s, int routine, int index) {
  TRoutineRec* r = Routine(routine);
  if (!r || index < 0 || index >= static_cast<int>(r->Locals.size())) return false;
  const TLocalVarRec& l = r->Locals[index];
  s.RoutineNumber = routine;
  s.LocalIndex = index;
  s.Format = l.Format;
  ClampTimeDigits(s.Format);
  DecodeDisplayStyle(l.DisplayWord, s.TextColor, s.BackColor, s.Highlight, s.ComplexStyle);
  s.ComplexStyle = 0;
  s.ComplexBoxShown = false;
  s.KeyBoxShown = false;
  s.KeyVariable = false;
  s.Units = l.Units;
  return true;
}

void ApplyFormatDialog(const TFormatDialogState& s) {
  auto& undo = SolutionView.UndoList;
  // Only one change is kept for undo: each apply starts the list afresh.
  undo.clear();
  const int style = ComposeDisplayStyle(s.TextColor, s.BackColor, s.Highlight, s.ComplexStyle);
  const std::string units = s.Units.substr(0, MaxUnitsLength);
  Workspace.DocumentSaved = false;

  if (s.RoutineNumber > 0) {
    TRoutineRec* r = Routine(s.RoutineNumber);
    if (!r || s.LocalIndex < 0 || s.LocalIndex >= static_cast<int>(r->Locals.size())) return;
    // The edited local counts as selected with the others of its routine.
    if (!IsLocalSelected(s.RoutineNumber, s.LocalIndex))
      SolutionView.SelectedLocals.emplace_back(s.RoutineNumber, s.LocalIndex);
    // Decided before the loop, which overwrites the edited local's units. When they are unchanged,
    // the other selected locals keep their own units, while format and style go to all of them
    // regardless.
    const bool unitsChanged = units != r->Locals[s.LocalIndex].Units;
    for (size_t i = 0; i < r->Locals.size(); ++i) {
      if (!IsLocalSelected(s.RoutineNumber, static_cast<int>(i))) continue;
      TLocalVarRec& l = r->Locals[i];
      // Problem is -1 and VarNo holds the local's index; the nonzero routine number tells
      // UndoFormatChange to read the record that way.
      undo.push_back({-1, static_cast<int>(i), s.RoutineNumber, std::abs(l.DisplayWord), l.Format, l.Units, 0, l.AutoUnits});
      if (unitsChanged) l.Units = units;
      l.AutoUnits = 0;
      l.Format = s.Format;
      l.DisplayWord = static_cast<int16_t>(style);
    }
    MarkUnitsUnchecked(r->FirstStatement);
    return;
  }

  TProblemRec* p = ProblemAt(s.ProblemIndex);
  TVariableRec* edited = p ? p->Var(s.VarNumber) : nullptr;
  if (!edited) return;
  // The undo records: every selected variable of every problem, and the edited one.
  const auto& list = Workspace.ProblemList;
  for (size_t pi = 0; pi < list.size(); ++pi) {
    TProblemRec* q = list[pi];
    if (!q) continue;
    for (int n = 1; n <= q->Model.VariableCount; ++n) {
      const TVariableRec* v = q->Var(n);
      // The edited variable is tested by pointer because OpenFormatDialog has cleared its negative
      // mark.
      if (!v || !(v->DisplayStyle < 0 || v == edited)) continue;
      undo.push_back({static_cast<int>(pi), n, 0, std::abs(v->DisplayStyle), v->Format, v->Units, v->KeyVariable, v->AutoUnits});
    }
  }

  edited->Format = s.Format;
  edited->DisplayStyle = static_cast<int16_t>(style);
  edited->Units = units;
  if (p->Model.ComplexMode) {
    // The two parts of a complex variable share their units: the parts of
    // an array element (Z_r[1], Z_i[1]) as those of a plain name.
    if (TVariableRec* other = edited->Partner > 0 ? p->Var(edited->Partner) : nullptr) {
      other->Units = units;
    } else {
      // Without a partner number, the other part is looked up by name: for X_r the key X_R matches
      // a name of equal length that starts with X_ and ends in I.
      const std::string u = UpperName(edited->Name);
      if (u.size() > 2 && u[u.size() - 2] == '_' && (u.back() == 'R' || u.back() == 'I')) {
        for (int n = 1; n <= p->Model.VariableCount; ++n) {
          TVariableRec* o = p->Var(n);
          if (!o || o == edited) continue;
          const std::string k = UpperName(o->Name);
          if (k.size() == u.size() && k.compare(0, u.size() - 1, u, 0, u.size() - 1) == 0 &&
              k.back() == (u.back() == 'R' ? 'I' : 'R'))
            o->Units = units;
        }
      }
    }
  }
  edited->AutoUnits = 0;
  const bool isMain = p == Workspace.MainProblem;
  if (isMain && s.KeyBoxShown) {
    // A new key variable takes the next number, so a count of 3 gives it 4. One that already has a
    // number keeps it, and clearing a key does not lower the count.
    if (s.KeyVariable && edited->KeyVariable == 0)
      edited->KeyVariable = static_cast<int16_t>(++Workspace.KeyVariableCount);
    else if (!s.KeyVariable)
      edited->KeyVariable = 0;
    if (edited->KeyVariable > 0) StoreComment(s.VarNumber, s.Comment);
  }

  // Taken once the edited variable is final, so that comparing it with SavedVar shows what
  // changed. If only the digits went from 3 to 5, the other selected variables take the new format
  // but keep their units and style.
  const TVariableRec now = *edited;
  for (TProblemRec* q : list) {
    if (!q) continue;
    for (int n = 1; n <= q->Model.VariableCount; ++n) {
      TVariableRec* v = q->Var(n);
      if (!v) continue;
      if (v == edited) {
        // The partner follows the edited variable in format and style even when it is not
        // selected, provided its FirstUse is nonzero.
        if (q->Model.ComplexMode && v->Partner > 0)
          if (TVariableRec* partner = q->Var(v->Partner); partner && partner->FirstUse != 0) {
            partner->Format = now.Format;
            partner->DisplayStyle = now.DisplayStyle;
          }
        continue;
      }
      if (v->DisplayStyle >= 0) continue;
      // Only what the user changed is carried to the other selected variables.
      if (now.Units != s.SavedVar.Units) v->Units = now.Units;
      v->AutoUnits = 0;
      if (now.Format.Kind != s.SavedVar.Format.Kind || now.Format.Digits != s.SavedVar.Format.Digits)
        v->Format = now.Format;
      if (now.DisplayStyle != std::abs(s.SavedVar.DisplayStyle)) v->DisplayStyle = now.DisplayStyle;
      // Each selected variable that becomes key gets a number of its own, not a copy of the edited
      // one's; those already numbered are left alone.
      if (q == Workspace.MainProblem && now.KeyVariable != s.SavedVar.KeyVariable) {
        if (now.KeyVariable == 0)
          v->KeyVariable = 0;
        else if (v->KeyVariable == 0)
          v->KeyVariable = static_cast<int16_t>(++Workspace.KeyVariableCount);
      }
    }
    MarkUnitsUnchecked(q->Model.EquationList);
  }
}

// Swaps rather than copies, so the list then holds the values just replaced and a second call puts
// them back. Records whose variable or local no longer exists are skipped.
void UndoFormatChange() {
  for (TSolutionUndoRec& u : SolutionView.UndoList) {
    if (u.Routine == 0) {
      TProblemRec* p = ProblemAt(u.Problem);
      TVariableRec* v = p ? p->Var(u.VarNo) : nullptr;
      if (!v) continue;
      // The absolute value goes into the record, so a selection mark is not carried through the
      // swap.
      const int style = std::abs(v->DisplayStyle);
      v->DisplayStyle = static_cast<int16_t>(u.StyleCode);
      u.StyleCode = style;
      std::swap(v->Format, u.Format);
      std::swap(v->Units, u.Units);
      std::swap(v->AutoUnits, u.AutoUnits);
      // The units are back as they were: the equations that use them are
      // checked again, as after the change itself.
      MarkUnitsUnchecked(p->Model.EquationList);
    } else if (TRoutineRec* r = Routine(u.Routine); r && u.VarNo >= 0 && u.VarNo < static_cast<int>(r->Locals.size())) {
      TLocalVarRec& l = r->Locals[u.VarNo];
      const int style = std::abs(l.DisplayWord);
      l.DisplayWord = static_cast<int16_t>(u.StyleCode);
      u.StyleCode = style;
      std::swap(l.Format, u.Format);
      std::swap(l.Units, u.Units);
      std::swap(l.AutoUnits, u.AutoUnits);
      MarkUnitsUnchecked(r->FirstStatement);
    }
  }
}

}  // namespace kov
