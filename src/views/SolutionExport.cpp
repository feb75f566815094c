/*
 * Writes the solution as text in two forms: a listing chosen by a window caption, and a file of
 * the main program's variables. SolutionCopyText finds the problems that match the caption and
 * passes each to ListProblem, which filters the variables and has CopyLine format them. A Module's
 * variables are held by the main program under prefixed names, so its listings run on the main
 * problem with a call number. SaveSolution builds its text from SolutionSaveLine instead. Both
 * read the shared Workspace and Run state; without a main program the copy is empty and the save
 * returns false.
 */
#include "views/SolutionExport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "core/FileReplace.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/VarNames.h"
#include "core/WorkspaceState.h"
#include "views/DisplayStyle.h"
#include "views/SolutionModel.h"
#include "views/SolutionState.h"
#include "views/ValueText.h"

namespace kov {

namespace {

// Ends the lines of the copied listing only; the saved file uses a bare "\n".
constexpr const char* Eol = "\r\n";

bool SameName(const std::string& a, const std::string& b) { return NameKey(a) == NameKey(b); }

bool InUncertaintyDisplay(int varNo) {
  const TUncertaintyResults& r = SolutionView.Uncertainty;
  return std::find(r.Calculated.begin(), r.Calculated.end(), varNo) != r.Calculated.end() ||
         std::find(r.Measured.begin(), r.Measured.end(), varNo) != r.Measured.end();
}

// "NAME=VALUE [units]" of the copy: units as entered, cut to 30 characters.
// A complex value (Complex) is written as the window shows it, both parts.
std::string CopyLine(const TVariableRec& v, const std::string& name, int varNo, bool mainProgram, bool keyMode,
                     const std::string* complex = nullptr) {
  std::string line = name + "=";
  if (v.IsString) {
    line += PlainValueText(v);
  } else if (complex) {
    line += TrimText(*complex) + " ";
    if (!v.Units.empty()) line += ("[" + v.Units + "]").substr(0, 30);
  } else {
    line += FormatNumber(v.Value, v.Format) + " ";
    if (!v.Units.empty()) line += ("[" + v.Units + "]").substr(0, 30);
  }
  if (mainProgram && Run.UncertaintyMode) {
    Extended u = 0;
    line += UncertaintyText(varNo, u);
  }
  // Comments are indexed by variable number and the list may be shorter than the variables, hence
  // the bound check before the lookup. A tab sets the comment apart from the value.
  if (keyMode && varNo < static_cast<int>(Workspace.VariableComments.size()) &&
      !Workspace.VariableComments[varNo].empty())
    line += "\t" + Workspace.VariableComments[varNo];
  return line + Eol;
}

// The listing of problem p (index pIndex; a Module's call instance callNo).
void ListProblem(TProblemRec* p, int pIndex, int callNo, bool keyMode, std::string& out) {
  TProblemRec* main = Workspace.MainProblem;
  const bool mainProgram = p == main;
  std::vector<int> order;
  // Both order lists are read from index 1 up to and including their count; slot 0 is not used
  // here.
  if (keyMode) {
    for (int k = 1; k <= Workspace.KeyVariableCount; ++k) order.push_back(Workspace.KeyVariableOrder[k]);
  } else {
    for (int i = 1; i <= p->Model.DisplayCount; ++i) order.push_back(p->Model.DisplayList[i]);
  }
  // For problem 3 and call 2 this is "@3\2."; the closing dot keeps call 2 from also taking the
  // variables of call 20.
  const std::string prefix = "@" + std::to_string(pIndex) + "\\" + std::to_string(callNo) + ".";
  // With a call number, just that instance's copies pass. With callNo 0 all "@" copies are
  // refused, so Module variables don't turn up in the main program's own listing.
  auto belongs = [&](const TVariableRec& v) {
    const bool copy = !v.Name.empty() && v.Name[0] == '@';
    if (callNo > 0) return copy && v.Name.compare(0, prefix.size(), prefix) == 0;
    if (copy) return false;
    if (mainProgram && ArrayElementInArraysWindow(v, true)) return false;
    return true;
  };
  // A negative DisplayStyle counts as selected. One selected variable switches the whole listing:
  // the heading is dropped and unselected variables are left out.
  bool anySelected = false;
  for (const int n : order)
    if (const TVariableRec* v = p->Var(n); v && belongs(*v) && v->DisplayStyle < 0) anySelected = true;
  if (!anySelected) {
    if (mainProgram && callNo == 0)
      out += "Variables in " + (keyMode ? std::string("Key Variables") : p->Model.Name) + Eol;
    else {
      // For a Module, p is the main program, so the name and call texts must come from the problem
      // list through pIndex.
      const TProblemModel& m = Workspace.ProblemList[pIndex]->Model;
      std::string heading = "Local variables in " + m.Name;
      if (callNo > 0) {
        heading += "\\" + std::to_string(callNo);
        // Calls count from 1 and CallTexts from 0: call 1 shows CallTexts[0]. A call without a
        // stored text gets the heading without parentheses.
        if (static_cast<size_t>(callNo) <= m.CallTexts.size())
          heading += "  (" + m.CallTexts[static_cast<size_t>(callNo) - 1] + ")";
      }
      out += heading + Eol;
    }
  }
  for (const int n : order) {
    const TVariableRec* v = p->Var(n);
    if (!v || !belongs(*v)) continue;
    if (anySelected && (v->DisplayStyle >= 0 || DecodeDisplayStyle(v->DisplayStyle).Highlight == hlHidden)) continue;
    if (mainProgram && Run.UncertaintyMode && !InUncertaintyDisplay(n)) continue;
    std::string name = callNo > 0 ? ModuleVarDisplayName(v->Name) : v->Name;
    if (p->Model.ComplexMode && !v->IsString) {
      std::string value;
      if (!ComplexVariableLine(p, n, name, value)) continue;  // copied with its real part
      out += CopyLine(*v, name, n, mainProgram, keyMode, &value);
      continue;
    }
    out += CopyLine(*v, name, n, mainProgram, keyMode);
  }
}

}  // namespace

std::string SolutionCopyText(const std::string& caption, int number) {
  std::string out;
  TProblemRec* main = Workspace.MainProblem;
  if (!main) return out;
  std::string t = caption.empty() ? "Main" : caption;
  bool keyMode = false;
  // The caption stands for the key variable list only while the main program is current or no
  // problem is; otherwise it is compared with problem names like any other.
  if (t == "Key Variables" && (Workspace.CurrentProblem == main || !Workspace.CurrentProblem)) {
    t = "Main";
    keyMode = true;
  }
  // The ordinary solution beside the uncertainty results: the main program.
  if (Run.UncertaintyMode && t == "Solution") t = "Main";
  const auto& list = Workspace.ProblemList;
  // The search doesn't stop at the first match, so every problem whose name fits is listed, in
  // problem list order.
  for (size_t i = 0; i < list.size(); ++i) {
    TProblemRec* p = list[i];
    if (!p) continue;
    const bool isMain = p == main;
    const bool match = t == "Uncertainty Results" ? isMain
                                                  : SameName(p->Model.Name, t) || (isMain && t == "Main");
    if (!match) continue;
    if (isMain || p->Model.IsSubprogram) {
      ListProblem(isMain ? main : p, static_cast<int>(i), 0, keyMode && isMain, out);
      continue;
    }
    // A Module: one listing per call instance held by the main program.
    for (int k = 1;; ++k) {
      // Instances are probed upward from 1 until a number has no variable in the main program.
      // Call numbers must therefore run without gaps: with calls 1 and 3 only, the listing ends
      // after 1.
      const std::string prefix = "@" + std::to_string(i) + "\\" + std::to_string(k) + ".";
      bool any = false;
      for (int n = 1; n <= main->Model.VariableCount && !any; ++n)
        if (const TVariableRec* v = main->Var(n); v && v->Name.compare(0, prefix.size(), prefix) == 0) any = true;
      if (!any) break;
      if (k > 1) out += Eol;
      ListProblem(main, static_cast<int>(i), k, false, out);
    }
  }
  // A negative number names a routine, so -2 lists the locals of routine 2. They follow whatever
  // the caption matched above.
  if (number < 0 && ShowLocalVariables()) {
    const int r = -number;
    if (const TRoutineRec* rec = Routine(r)) {
      // The locals the compiler made for itself are no variables of the user's.
      const std::vector<bool> made = CompilerMadeLocals(*rec);
      bool anySelected = false;
      for (size_t i = 0; i < rec->Locals.size(); ++i)
        if (!made[i] && IsLocalSelected(r, static_cast<int>(i))) anySelected = true;
      if (!anySelected)
        out += "Local variables in " + std::string(rec->IsProcedure() ? "PROCEDURE " : "FUNCTION ") + rec->Name + Eol;
      for (size_t i = 0; i < rec->Locals.size(); ++i) {
        if (made[i]) continue;
        const TLocalVarRec& l = rec->Locals[i];
        // Selected locals are listed even when they hold no value; without a selection, blank and
        // undefined ones are skipped.
        const bool listed = anySelected ? IsLocalSelected(r, static_cast<int>(i))
                                        : l.Value != BlankValue && l.Value != NotDefinedValue;
        if (!listed) continue;
        // A string local keeps the number of its string constant in Value, so the text has to be
        // fetched and quoted.
        out += l.Name + "=" +
               (l.IsString ? "'" + GetStringConstant(static_cast<int>(l.Value)) + "'" : FormatNumber(l.Value, l.Format)) +
               Eol;
      }
    }
  }
  return out;
}

std::string SolutionSaveLine(int varNo) {
  const TProblemRec* main = Workspace.MainProblem;
  const TVariableRec* v = main ? main->Var(varNo) : nullptr;
  if (!v) return {};
  std::string line = ModuleVarDisplayName(v->Name) + "=";
  if (v->IsString) return line + PlainValueText(*v);
  // Read by other programs and by macros wherever they run: the decimal
  // point and no grouping, whatever the window shows.
  std::string value = FormatNumberPlain(v->Value, v->Format);
  // Only the first comma is replaced, turning "3,14" into "3.14"; with another separator setting
  // the text is left alone.
  if (Settings.DecimalSeparator == ',')
    if (const size_t comma = value.find(','); comma != std::string::npos) value[comma] = '.';
  line += value + " ";
  if (v->Units == "-") return line + "[-]";
  return line + UnitsText(v->Units);
}

bool SaveSolution(const std::string& fileName, bool append) {
  int io = 0;
  return SaveSolution(fileName, append, io);
}

bool SaveSolution(const std::string& fileName, bool append, int& io) {
  // Cleared before the early returns, so a false result for a missing main program or an empty
  // file name comes with io at 0.
  io = 0;
  namespace fs = std::filesystem;
  TProblemRec* main = Workspace.MainProblem;
  if (!main || fileName.empty()) return false;
  const fs::path path(fileName);
  // Registered before anything is written, so the folder stays a search directory even if the
  // write fails.
  if (path.has_parent_path()) AddSearchDirectory(path.parent_path().string());
  std::string text;
  // In a batch run or while a macro plays, variables hidden in the display are saved too;
  // otherwise the file leaves them out.
  const bool everyone = Run.BatchMode || Run.MacroPlaying;
  for (int i = 1; i <= main->Model.DisplayCount; ++i) {
    const int n = main->Model.DisplayList[i];
    const TVariableRec* v = main->Var(n);
    // Array elements are the Arrays table's (SAVEARR writes them) while the
    // preference places them there, whether or not a window shows that
    // table: the file is the same from the window, another program and a
    // batch run.
    if (!v || v->FirstUse == -9 || ArrayElementOfArraysTable(*v)) continue;
    if (!everyone && DecodeDisplayStyle(v->DisplayStyle).Highlight == hlHidden) continue;
    text += TextToUtf8(SolutionSaveLine(n)) + "\n";
  }
  // A blank line closes each solution, which separates the blocks when several are appended to one
  // file. The text is complete before the file is touched, so it goes out in one call.
  text += "\n";
  return append ? AppendFileReplacing(fileName, text, io) : WriteFileReplacing(fileName, text, io);
}

}  // namespace kov
