#include "solver/ModuleCalls.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/CodeWords.h"
#include "core/Rounding.h"
#include "core/RoutineRecords.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"
#include "solver/Evaluate.h"
#include "solver/Newton.h"
#include "solver/SingleEquation.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"

namespace kov {

namespace {

std::unordered_map<const TProblemRec*, TModuleCallState>& States() { return Solving.ModuleCalls; }

bool SameStructure(const TProblemRec* p, const TModuleStructure& s) {
  if (static_cast<int>(s.FirstUse.size()) != p->Model.VariableCount + 1) return false;
  size_t i = 0;
  for (const TEquationRec* e = p->Model.EquationList; e; e = e->Next, ++i)
    if (i >= s.Equations.size() || s.Equations[i] != e) return false;
  return i == s.Equations.size();
}

void TakeStructure(TProblemRec* p, TModuleStructure& s) {
  s.FirstUse.assign(static_cast<size_t>(p->Model.VariableCount) + 1, 0);
  for (int v = 1; v <= p->Model.VariableCount; ++v)
    if (const TVariableRec* r = p->Var(v)) s.FirstUse[static_cast<size_t>(v)] = r->FirstUse;
  s.Unknowns.assign(p->Work.UnknownList.begin(),
                    p->Work.UnknownList.begin() + std::min<size_t>(p->Work.UnknownList.size(),
                                                              static_cast<size_t>(p->Work.UnknownCount) + 1));
  s.EquationsToSolve = p->Model.EquationsToSolve;
  s.Equations.clear();
  s.Solved.clear();
  s.Blocks.clear();
  for (TEquationRec* e = p->Model.EquationList; e; e = e->Next) {
    s.Equations.push_back(e);
    s.Solved.push_back(e->Solved);
    s.Blocks.push_back(e->BlockNumber);
  }
}

void RestoreStructure(TProblemRec* p, const TModuleStructure& s) {
  for (int v = 1; v <= p->Model.VariableCount; ++v)
    if (TVariableRec* r = p->Var(v)) r->FirstUse = s.FirstUse[static_cast<size_t>(v)];
  const int16_t count = static_cast<int16_t>(s.Unknowns.empty() ? 0 : s.Unknowns.size() - 1);
  if (p->Work.UnknownList.size() < s.Unknowns.size()) p->Work.UnknownList.resize(s.Unknowns.size(), 0);
  std::copy(s.Unknowns.begin(), s.Unknowns.end(), p->Work.UnknownList.begin());
  p->Work.UnknownCount = count;
  p->Model.EquationsToSolve = s.EquationsToSolve;
  for (size_t i = 0; i < s.Equations.size(); ++i) {
    s.Equations[i]->Solved = s.Solved[i];
    s.Equations[i]->BlockNumber = s.Blocks[i];
  }
  p->Work.BlocksDone = 0;
}

bool Usable(Extended x) {
  return std::isfinite(static_cast<double>(x)) && x != UnsetMark && x != BlankValue &&
         x != NotDefinedValue;
}

// Code 253: see the header for the operands.
void ModuleCallCode(TEvaluation& ev, int32_t) {
  Extended* S = ev.Stack;
  if (ev.Top < 3) {
    Run.ErrorCode = msgSyntaxError;
    return;
  }
  const long number = RoundHalfAwayToLong(static_cast<double>(S[ev.Top]));
  const long commons = RoundHalfAwayToLong(static_cast<double>(S[ev.Top - 1]));
  TProblemRec* p = number >= 1 && number < static_cast<long>(Workspace.ProblemList.size())
                       ? Workspace.ProblemList[static_cast<size_t>(number)]
                       : nullptr;
  if (!p || commons < 0) {
    Run.ErrorCode = msgSyntaxError;
    return;
  }
  const int32_t need = p->Model.InputCount + 1 + static_cast<int32_t>(commons) + 2;
  if (ev.Top < need) {
    Run.ErrorCode = msgSyntaxError;
    return;
  }
  const int32_t k = static_cast<int32_t>(RoundHalfAwayToLong(static_cast<double>(S[ev.Top - 2 - commons])));
  const int32_t base = ev.Top - need + 1;
  // In complex mode each input carries its imaginary part (0 for a value
  // only the value stack received). A Subprogram in complex mode takes both
  // parts and gives both back; one that computes with real numbers cannot
  // take an imaginary part.
  std::vector<Extended> imaginary(static_cast<size_t>(std::max<int32_t>(p->Model.InputCount, 0)), 0);
  if (ev.Complex)
    for (int32_t j = 0; j < p->Model.InputCount; ++j)
      if (base + j <= ev.ImagTop) imaginary[static_cast<size_t>(j)] = ev.Imag[base + j];
  if (!p->Model.ComplexMode)
    for (const Extended im : imaginary)
      if (im != 0) {
        SetMessageParam(1, "SUBPROGRAM " + p->Model.Name + " (an argument with an imaginary part) is");
        Run.ErrorCode = msgNotForComplex;
        ev.ReturnAt(-999);
        return;
      }
  ev.Top -= need;
  // The inputs stay where they are: the nested solve evaluates on stacks of
  // its own, and nothing is pushed here before the result.
  Extended imaginaryResult = 0;
  const Extended value = SolveSubprogramCall(p, S + base, k, ev.Routine, imaginary.data(), &imaginaryResult);
  if (!ev.Push(value)) return;
  if (ev.Complex) {
    ev.ImagTop = ev.Top;
    ev.Imag[ev.Top] = imaginaryResult;
  } else if (imaginaryResult != 0 && Run.ErrorCode <= 0) {
    // A caller that computes with real numbers would lose the part.
    SetMessageParam(1, "SUBPROGRAM " + p->Model.Name + " (an output with an imaginary part, called with real numbers) is");
    Run.ErrorCode = msgNotForComplex;
    ev.ReturnAt(-999);
  }
}

}  // namespace

void RememberSubprogramStructure(TProblemRec* P) {
  if (!P) return;
  TModuleCallState& st = States()[P];
  TakeStructure(P, st.Structure);
  st.HasStructure = true;
  st.MemoValid = false;
  st.LastFailed = false;
}

Extended SolveSubprogramCall(TProblemRec* P, const Extended* Inputs, int32_t K, int32_t Routine,
                             const Extended* ImagInputs, Extended* ImagResult) {
  if (ImagResult) *ImagResult = 0;
  if (!P) return BlankValue;
  if (K < 1 || K > P->Model.OutputCount) {
    Run.ErrorText = "Output " + std::to_string(K) + " of " + P->Model.Name +
                    " does not exist: it has " + std::to_string(P->Model.OutputCount) +
                    " output(s).";
    Run.ErrorCode = msgTextInErrorText;
    return BlankValue;
  }
  if (Routine > 0 && !P->Model.IsSubprogram) {
    Run.PendingHelpContext = 361;
    Run.ErrorCode = msgModuleCalledFromRoutine;
    return BlankValue;
  }
  TModuleCallState& st = States()[P];
  // Subprograms that call each other in a circle would solve forever.
  if (st.Solving) {
    Run.PendingHelpContext = 361;
    Run.ErrorCode = msgRoutineRecursion;
    return BlankValue;
  }
  // The caller goes on in its own problem also after an error: its solver
  // loops (retries of the one-unknown sweep, the Newton step) read the
  // current problem, so it must never be left pointing at the Subprogram.
  const TCurrentProblemScope inSubprogram(P);
  const int32_t savedRoutine = Workspace.CurrentRoutine;
  const int32_t savedStopLine = Solving.EvaluationStopLine;
  TEquationRec* const savedWarning = Solving.WarningEquation;
  P->Model.Active = 1;

  bool reuse = P->Work.CallCount > 0 && st.MemoValid;
  for (int j = 1; j <= P->Model.InputCount; ++j) {
    TVariableRec* v = P->Var(P->Model.ArgumentVars[static_cast<size_t>(j)]);
    if (!v) continue;
    if (Inputs[j - 1] != P->Work.ArgumentValues[static_cast<size_t>(j)]) reuse = false;
    v->Value = Inputs[j - 1];
    // A complex Subprogram's argument is the real part of a complex
    // variable: its partner takes the imaginary part.
    if (P->Model.ComplexMode && v->Partner > 0 && !v->ImaginaryPart)
      if (TVariableRec* im = P->Var(v->Partner)) {
        const Extended given = ImagInputs ? ImagInputs[j - 1] : 0;
        if (given != st.ImagInputs[static_cast<size_t>(j)]) reuse = false;
        im->Value = given;
      }
  }
  Extended result = BlankValue;
  for (int32_t u : P->Model.CommonVars) {
    TVariableRec* r = P->Var(u);
    const TVariableRec* m =
        r && Workspace.MainProblem ? Workspace.MainProblem->Var(r->CommonLink) : nullptr;
    if (!m) continue;
    if (m->Value == UnsetMark) {
      SetMessageParam(1, m->Name);
      Run.ErrorCode = msgCommonNotInMain;
      break;
    }
    // A Subprogram in real numbers reads the real part of a complex main
    // program's variable: an imaginary part it would lose is refused.
    if (!P->Model.ComplexMode && m->Partner > 0 && !m->ImaginaryPart && Workspace.MainProblem->Model.ComplexMode)
      if (const TVariableRec* im = Workspace.MainProblem->Var(m->Partner); im && im->Value != 0 && im->Value != UnsetMark) {
        SetMessageParam(1, "SUBPROGRAM " + P->Model.Name + " (a $COMMON variable with an imaginary part) is");
        Run.ErrorCode = msgNotForComplex;
        break;
      }
    if (m->Value != r->Value) reuse = false;
    // Only the value crosses over: the main variable's first-use position and
    // links are numbers of the main program and mean nothing here.
    r->Value = m->Value;
    if (r->Units.empty()) r->Units = m->Units;
  }

  if (Run.ErrorCode <= 0) {
    if (reuse) {
      result = P->Work.ArgumentValues[static_cast<size_t>(P->Model.InputCount + K)];
      if (ImagResult) *ImagResult = st.ImagOutputs[static_cast<size_t>(K)];
    } else {
      if (P->Work.CallCount == 0) P->Work.CallTimeMs = 0;
      P->Work.CallCount += 1;
      const uint32_t started = UI().TickCount();
      P->Work.LargestResidual = 0;
      P->Work.LargestChange = 0;
      if (!st.HasStructure || !SameStructure(P, st.Structure)) {
        TakeStructure(P, st.Structure);
        st.HasStructure = true;
      }
      RestoreStructure(P, st.Structure);
      // Unknowns start from the last solution (close to the next one while the
      // caller iterates), or from their guesses.
      for (int i = 1; i <= P->Work.UnknownCount && Run.ErrorCode <= 0; ++i) {
        const int32_t u = P->Work.UnknownList[static_cast<size_t>(i)];
        TVariableRec* v = P->Var(u);
        if (!v || v->IsString) continue;
        const bool useGuess = st.LastFailed || !Usable(v->Value);
        ApplyGuessAndLimits(u, useGuess);
        if (useGuess && v->Guess == UnsetMark) v->Value = 1;
      }
      st.MemoValid = false;
      st.Solving = true;
      if (Run.ErrorCode <= 0) SolveSingleEquations(false);
      if (Run.ErrorCode <= 0 && !Run.StopRequested && P->Model.EquationsToSolve > 0) {
        EnsureIncidenceArrays(P, P->Work.UnknownCount + 1);
        BlockEquationsKeeping(st.Blocking, P);
        if (Run.ErrorCode <= 0) SolveProblem();
      }
      st.Solving = false;
      P->Work.CallTimeMs += static_cast<int32_t>(UI().TickCount() - started);
      if (Run.StopRequested && Run.ErrorCode <= 0) Run.ErrorCode = msgCancelledByUser;
      st.LastFailed = Run.ErrorCode > 0;
      if (Run.ErrorCode <= 0) {
        for (int j = 1; j <= P->Model.InputCount; ++j) {
          P->Work.ArgumentValues[static_cast<size_t>(j)] = Inputs[j - 1];
          st.ImagInputs[static_cast<size_t>(j)] = ImagInputs ? ImagInputs[j - 1] : 0;
        }
        for (int j = 1; j <= P->Model.OutputCount; ++j) {
          const TVariableRec* o = P->Var(P->Model.OutputVars[static_cast<size_t>(j)]);
          P->Work.ArgumentValues[static_cast<size_t>(P->Model.InputCount + j)] = o ? o->Value : BlankValue;
          const TVariableRec* im = o && P->Model.ComplexMode && o->Partner > 0 && !o->ImaginaryPart
                                       ? P->Var(o->Partner)
                                       : nullptr;
          st.ImagOutputs[static_cast<size_t>(j)] = im ? im->Value : 0;
        }
        st.MemoValid = true;
      }
      const TVariableRec* out = P->Var(P->Model.OutputVars[static_cast<size_t>(K)]);
      result = out ? out->Value : BlankValue;
      const TVariableRec* im = out && P->Model.ComplexMode && out->Partner > 0 && !out->ImaginaryPart
                                   ? P->Var(out->Partner)
                                   : nullptr;
      if (ImagResult && im) *ImagResult = im->Value;
    }
  }
  Workspace.CurrentRoutine = savedRoutine;
  Solving.EvaluationStopLine = savedStopLine;
  if (Run.ErrorCode <= 0) Solving.WarningEquation = savedWarning;
  return result;
}

void InstallModuleCallHandler() { SetCodeHandler(fwModuleCall, &ModuleCallCode); }

namespace {
const bool HandlerInstalled = [] {
  InstallModuleCallHandler();
  return true;
}();
}  // namespace

}  // namespace kov
