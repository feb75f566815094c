#include "solver/RoutineCalls.h"

#include <cctype>
#include <cmath>

#include "core/Warnings.h"
#include "core/CodeWords.h"
#include "core/Rounding.h"
#include "core/RoutineRecords.h"
#include "core/CheckedMath.h"
#include "core/Globals.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "solver/Evaluate.h"
#include "solver/SolveState.h"
#include "solver/SpecialFns.h"
#include "solver/TableFunctions.h"
#include "solver/Traceback.h"
#include "core/StateRegistry.h"

namespace kov {

namespace {

TCodeHandler PreviousOperandHandler = nullptr;
TStatePartRegistration previousOperandHandlerPart{
    StateHookSet("EvaluatorHandlers", "", slSolver, 0, PreviousOperandHandler)};

// The call record of the 208/255 word that is being executed: the records
// of an equation follow the order of those words in its code.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) { return NameKey(a) == NameKey(b); }

// A Function or Procedure computes with real numbers: the real part of a
// complex main program's variable that it reads through $COMMON serves it
// only while the imaginary part is 0 (message 261 otherwise, naming it).
bool CommonImaginaryRefused(const TRoutineRec* r, const TVariableRec* var) {
  const TProblemRec* main = Workspace.MainProblem;
  if (!r || !var || !main || !main->Model.ComplexMode || var->Partner <= 0 || var->ImaginaryPart) return false;
  const TVariableRec* im = main->Var(var->Partner);
  if (!im || im->Value == 0 || im->Value == UnsetMark) return false;
  SetMessageParam(1, std::string(r->IsProcedure() ? "PROCEDURE " : "FUNCTION ") + r->Name +
                         " (a $COMMON variable with an imaginary part) is");
  Run.ErrorCode = msgNotForComplex;
  return true;
}

TCallRecord* CallRecordAt(TEvaluation& ev) {
  const TEquationRec* e = ev.Equation;
  if (!e) return nullptr;
  const int32_t last = ev.Position - 1;  // index of the word being executed
  // Counting resumes where the previous call of this evaluation stopped; a
  // jump backwards counts from the start again.
  int32_t i = 0, n = 0;
  TCallRecord* c = e->FunctionCalls();
  if (ev.CallScanEnd > 0 && ev.CallScanEnd <= last) {
    i = ev.CallScanEnd;
    n = ev.CallScanCount;
    c = ev.CallScanRecord;
  }
  int32_t passed = 0;
  for (; i < last && i < static_cast<int32_t>(e->Code.size()); ++i) {
    const int32_t w = e->Code[static_cast<size_t>(i)];
    if (OperandHasArgument(w)) {
      ++i;
      continue;
    }
    if (w == fwUserFunction || w == fwOutsideFunction) ++passed;
  }
  n += passed;
  while (c && passed-- > 0) c = c->Next;
  ev.CallScanEnd = i;
  ev.CallScanCount = n;
  ev.CallScanRecord = c;
  return c;
}

void TimeLimitCheck() {
  const int32_t limit = Settings.StopCriteria.TimeLimit;
  if (limit <= 0 || Solving.RoutineNesting <= 0) return;
  const uint32_t now = UI().TickCount();
  if (static_cast<int64_t>(now - Solving.OutermostCallStart) > static_cast<int64_t>(limit) * 1000)
    Run.ErrorCode = msgTimeLimit;
}

void LocalOperand(TEvaluation& ev, int32_t w) {
  if (w != cwLocal) {
    if (PreviousOperandHandler) {
      PreviousOperandHandler(ev, w);
    } else {
      Run.ErrorText = NotAvailableText(w);
      Run.ErrorCode = msgTextInErrorText;
    }
    return;
  }
  const TEquationRec* e = ev.Equation;
  const int32_t count = static_cast<int32_t>(e->Code.size());
  const int32_t k = ev.Position < count ? e->Code[static_cast<size_t>(ev.Position++)] : 0;
  const bool leftSide = ev.Position == 2;
  TRoutineRec* r = Routine(ev.Routine);
  Extended v = 0;
  if (!r) {
    Run.ErrorText = NotAvailableText(cwLocal);
    Run.ErrorCode = msgTextInErrorText;
    ev.ReturnAt(-999);
    return;
  }
  if (k < 0) {
    // A main-program variable shared through $COMMON.
    const TVariableRec* var = Workspace.MainProblem ? Workspace.MainProblem->Var(-k) : nullptr;
    if (!var || (var->FirstUse == 0 && !IsParametricRunColumn(-k))) {
      SetMessageParam(1, var ? var->Name : std::to_string(-k));
      Run.ErrorCode = msgCommonNotInMain;
      ev.Push(-999);
      return;
    }
    if (CommonImaginaryRefused(r, var)) {
      ev.ReturnAt(-999);
      return;
    }
    v = var->Value;
  } else if (k >= static_cast<int32_t>(r->Locals.size())) {
    Run.ErrorText =
        "This statement of " + r->Name + " refers to a local variable that does not exist.";
    Run.ErrorCode = msgTextInErrorText;
    ev.ReturnAt(-999);
    return;
  } else {
    const TLocalVarRec& l = r->Locals[static_cast<size_t>(k)];
    v = l.Value;
    if (leftSide && e == Solving.AssigningStatement) {
      v = 0;
    } else if (!leftSide && v == NotDefinedValue) {
      SetMessageParam(1, l.Name);
      Run.PendingHelpContext = r->IsProcedure() ? 148 : 147;
      Run.ErrorCode = msgRoutineUndefinedVariable;
      ev.Push(-999);
      return;
    }
    if (l.IsString) v = static_cast<Extended>(RoundHalfAwayToLong<double>(v));
  }
  if (!ev.Push(v)) ev.ReturnAt(-999);
}

}  // namespace

void RunRoutineBody(int32_t index) {
  TRoutineRec* r = Routine(index);
  if (!r) return;
  TEquationRec* s = r->FirstStatement;
  uint32_t steps = 0;
  while (s && Run.ErrorCode <= 0) {
    if ((++steps & 63u) == 0) TimeLimitCheck();
    if (Run.ErrorCode > 0) break;
    if (s->Code.empty()) {
      s = s->Next;
      continue;
    }
    if (s->Code[0] == cwGoto) {
      // A loop may consist of jumps alone: the user break is polled here too.
      CheckUserBreak();
      s = s->GotoNext();
      continue;
    }
    TracebackEnter(Workspace.CurrentProblem, index, r->CallCounter, s);
    const bool isIf = s->IfTargets() != 0;
    const bool assign = !isIf && s->Code.size() >= 2 && s->Code[0] == cwLocal;
    // An array element whose subscript is found at run time on the left:
    // its kind constant and name come first; the evaluation marks the local.
    const bool elementAssign =
        !isIf && !assign && s->Code.size() >= 2 && s->Code[0] == cwConstant && s->Code[1] == cwString;
    Solving.AssigningStatement = assign || elementAssign ? s : nullptr;
    const Extended v = EvaluateEquation(s, index);
    Solving.AssigningStatement = nullptr;
    Workspace.CurrentRoutine = index;
    if (Run.ErrorCode > 0) return;
    if (isIf) {
      s = v > 0.9L ? s->IfThen() : s->IfElse();
      continue;
    }
    if (assign) {
      const int32_t k = s->Code[1];
      if (k < 0) {
        const TVariableRec* var = Workspace.MainProblem ? Workspace.MainProblem->Var(-k) : nullptr;
        SetMessageParam(1, var ? var->Name : std::to_string(-k));
        Run.ErrorCode = msgCommonAssigned;
        return;
      }
      if (k < static_cast<int32_t>(r->Locals.size())) {
        TLocalVarRec& l = r->Locals[static_cast<size_t>(k)];
        if (l.CommonVar > 0) {
          const TVariableRec* var =
              Workspace.MainProblem ? Workspace.MainProblem->Var(l.CommonVar) : nullptr;
          SetMessageParam(1, var ? var->Name : l.Name);
          Run.ErrorCode = msgCommonAssigned;
          return;
        }
        l.Value = -v;  // the left side counted as 0
      }
    } else if (elementAssign && s->EvaluatorWord > 0 &&
               s->EvaluatorWord <= static_cast<int32_t>(r->Locals.size())) {
      TLocalVarRec& l = r->Locals[static_cast<size_t>(s->EvaluatorWord - 1)];
      if (l.CommonVar > 0) {
        const TVariableRec* var =
            Workspace.MainProblem ? Workspace.MainProblem->Var(l.CommonVar) : nullptr;
        SetMessageParam(1, var ? var->Name : l.Name);
        Run.ErrorCode = msgCommonAssigned;
        return;
      }
      l.Value = -v;  // the left side counted as 0
    } else if (AssignLookupColumnName(s, v)) {
      if (Run.ErrorCode > 0) return;
    } else if (s->Code.size() >= 2 && IsLookupAssignment(s)) {
      // A Lookup cell on the left: the cell takes the value that makes the
      // statement hold (rows added first when it lies below the table).
      bool again = false;
      if (!SetLookupCellFromEquation(s, v, again)) return;
      if (again) {
        const Extended v2 = EvaluateEquation(s, index);
        Workspace.CurrentRoutine = index;
        if (Run.ErrorCode > 0) return;
        if (!SetLookupCellFromEquation(s, v2, again)) return;
      }
    } else {
      Run.ErrorText =
          "This statement of " + r->Name +
          " assigns something other than a local variable, which this version cannot run.";
      Run.ErrorCode = msgTextInErrorText;
      return;
    }
    s = s->Next;
  }
}

void CallUserRoutine(TEvaluation& ev, int32_t /*code*/) {
  Extended* const S = ev.Stack;
  if (ev.Top < 1) {
    Run.ErrorCode = msgSyntaxError;
    ev.ReturnAt(-999);
    return;
  }
  const int32_t caller = Workspace.CurrentRoutine;
  TCallRecord* call = CallRecordAt(ev);
  int32_t index = static_cast<int32_t>(RoundHalfAwayToLong<double>(S[ev.Top]));
  TRoutineRec* r = Routine(index);
  // The compiled index is where the routine stood when the call was
  // compiled; sorting the routine table after a library was loaded moves
  // routines, so a call whose routine has moved finds it again by name.
  if (call && !call->Name.empty() && (!r || !SameNameIgnoringCase(r->Name, call->Name))) {
    index = FindRoutine(NameKey(call->Name.substr(0, MaxNameLength)));
    r = Routine(index);
  }
  if (!r || !r->Defined) {
    ReportMissingRoutine(call ? call->Name : std::string());
    ev.ReturnAt(-999);
    return;
  }
  --ev.Top;
  if (r->Depth > 0) {
    // The routine is entered again before it returned (through other
    // routines: a direct self-call is refused by the compiler). Recursion
    // would never end here, since every call resets the same locals.
    Run.ErrorCode = msgRoutineRecursion;
    ev.ReturnAt(-999);
    return;
  }
  if (Solving.RoutineNesting >= MaxRoutineNesting) {
    Run.ErrorText = MessageText(msgStackOverflow) + "  " +
                    (r->IsProcedure() ? "Procedure " : "Function ") + r->Name +
                    " was called with more than " + std::to_string(MaxRoutineNesting) +
                    " calls of Functions and Procedures in progress.";
    Run.ErrorCode = msgTextInErrorText;
    ev.ReturnAt(-999);
    return;
  }
  r->Active = 1;
  r->WarningFlag = 0;
  int32_t wanted = 0;
  if (r->IsProcedure()) {
    if (ev.Top < 1) {
      Run.ErrorCode = msgSyntaxError;
      ev.ReturnAt(-999);
      return;
    }
    wanted = static_cast<int32_t>(RoundHalfAwayToLong<double>(S[ev.Top--]));
  }
  const int32_t nIn = r->InputCount;
  const int32_t extra = r->IsProcedure() ? 1 : 0;
  const bool plain = !call || static_cast<int32_t>(call->Words.size()) == nIn + extra;
  if (plain) {
    if (ev.Top < nIn || static_cast<int32_t>(r->Locals.size()) <= nIn) {
      Run.ErrorCode = msgSyntaxError;
      ev.ReturnAt(-999);
      return;
    }
    for (int32_t j = nIn; j >= 1; --j) r->Locals[static_cast<size_t>(j)].Value = S[ev.Top--];
  } else {
    CheckArrayArgumentSizes(index, call);
    if (Run.ErrorCode > 0) {
      ev.Push(-999);
      ev.ReturnAt(-999);
      return;
    }
    // Argument by argument: the supplied elements, then blanks up to the
    // declared size.
    const TCallRecord& header = r->CallTemplate;
    const int32_t args = r->InputsAsWritten;
    int32_t supplied = 0;
    for (int32_t j = 1; j <= args && j <= call->ArgumentNumber; ++j)
      supplied += call->ArgumentSizes[static_cast<size_t>(j)];
    if (ev.Top < supplied) {
      Run.ErrorCode = msgSyntaxError;
      ev.ReturnAt(-999);
      return;
    }
    const int32_t base = ev.Top - supplied + 1;
    int32_t offset = 0, local = 1;
    for (int32_t j = 1; j <= args; ++j) {
      const int32_t given = j <= call->ArgumentNumber ? call->ArgumentSizes[static_cast<size_t>(j)] : 0;
      const int32_t declared = header.ArgumentSizes[static_cast<size_t>(j)];
      for (int32_t el = 0; el < declared; ++el)
        if (local + el < static_cast<int32_t>(r->Locals.size()))
          r->Locals[static_cast<size_t>(local + el)].Value = el < given ? S[base + offset + el] : BlankValue;
      offset += given;
      local += declared;
    }
    ev.Top = base - 1;
  }

  TProblemRec* problem = Workspace.CurrentProblem;
  TEquationRec* reported = problem ? problem->Model.ProblemEquation : nullptr;
  const int32_t stopLine = Solving.EvaluationStopLine;
  const uint32_t start = UI().TickCount();
  r->StartTime = start;
  if (Solving.RoutineNesting == 0) Solving.OutermostCallStart = start;
  const bool reuse = FindMemoSlot(index);
  // What this run warns is remembered with its result (StoreMemo).
  TWarningRecord warnings;
  bool userWarned = false;
  if (!reuse) {
    for (size_t i = static_cast<size_t>(nIn) + 1; i < r->Locals.size(); ++i) {
      TLocalVarRec& l = r->Locals[i];
      if (l.CommonVar > 0) {
        const TVariableRec* var =
            Workspace.MainProblem ? Workspace.MainProblem->Var(l.CommonVar) : nullptr;
        if (!var || var->Value == UnsetMark) {
          SetMessageParam(1, var ? var->Name : l.Name);
          Run.ErrorCode = msgCommonNotInMain;
          ev.ReturnAt(-999);
          return;
        }
        if (CommonImaginaryRefused(r, var)) {
          ev.ReturnAt(-999);
          return;
        }
        l.Value = var->Value;
      } else if (l.WorkWord != -1) {
        // Outputs and body locals start undefined at every call, so that an
        // output the body never sets is reported instead of keeping the
        // value of an earlier call.
        l.Value = NotDefinedValue;
      }
    }
    r->CallCounter += 1;
    r->Locals[0].Value = NotDefinedValue;
    r->Depth += 1;
    Solving.RoutineNesting += 1;
    const uint8_t userWarnedBefore = Solving.UserErrorRaised;
    Solving.UserErrorRaised = 0;
    {
      const TWarningRecorder recording(warnings);
      RunRoutineBody(index);
    }
    userWarned = Solving.UserErrorRaised != 0;
    Solving.UserErrorRaised = Solving.UserErrorRaised | userWarnedBefore;
    Solving.RoutineNesting -= 1;
    r->Depth -= 1;
  }
  Workspace.CurrentRoutine = caller;
  if (Run.ErrorCode > 0) {
    r->TotalTime += UI().TickCount() - start;
    ev.ReturnAt(-999);
    return;
  }
  Extended result;
  if (!r->IsProcedure()) {
    result = r->Locals[0].Value;
    if (result == NotDefinedValue) {
      SetMessageParam(1, r->Name);
      Run.PendingHelpContext = 147;
      Run.ErrorCode = msgValueNotSet;
      ev.ReturnAt(-999);
      return;
    }
  } else {
    const int32_t k = nIn + wanted;
    if (wanted < 1 || wanted > r->OutputCount || k >= static_cast<int32_t>(r->Locals.size())) {
      Run.PendingHelpContext = 148;
      Run.ErrorCode = msgCallArgumentMismatch;
      ev.ReturnAt(-999);
      return;
    }
    result = r->Locals[static_cast<size_t>(k)].Value;
    if (result == NotDefinedValue) {
      SetMessageParam(1, r->Locals[static_cast<size_t>(k)].Name);
      SetMessageParam(2, r->Name);
      Run.PendingHelpContext = 148;
      Run.ErrorCode = msgProcedureOutputUnset;
      ev.ReturnAt(-999);
      return;
    }
  }
  if (!reuse) StoreMemo(index, warnings, userWarned);
  r->TotalTime += UI().TickCount() - start;
  // The calling equation is again the one being evaluated.
  if (problem) problem->Model.ProblemEquation = reported;
  Solving.EvaluationStopLine = stopLine;
  if (!ev.Push(result)) ev.ReturnAt(-999);
}

void InstallRoutineCalls() {
  if (CodeHandler(fwUserFunction) != &CallUserRoutine) SetCodeHandler(fwUserFunction, &CallUserRoutine);
  if (OperandHandler != &LocalOperand) {
    PreviousOperandHandler = OperandHandler;
    OperandHandler = &LocalOperand;
  }
  if (!TracebackEnterHook) TracebackEnterHook = &TracebackEnter;
}

}  // namespace kov
