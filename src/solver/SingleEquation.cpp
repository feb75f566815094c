#include "solver/SingleEquation.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/CodeWords.h"
#include "core/RunState.h"
#include "core/VarNames.h"
#include "core/Warnings.h"
#include "core/CheckedMath.h"
#include "core/CompileStats.h"
#include "core/Settings.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/Services.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"
#include "solver/Evaluate.h"
#include "solver/Newton.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"
#include "solver/SolverHooks.h"
#include "solver/TableFunctions.h"

namespace kov {

namespace {

std::mt19937& Generator() { return Solving.SolverRandomEngine; }

// A main-program variable that a routine reads through a link keeps its
// value while the equation is solved: fixed by a constant, the table, a macro
// or an earlier solve. The variable that an integration or a Min/Max moves
// (-3) is not.
bool LinkedValueKnown(int32_t m) {
  const TVariableRec* v = Workspace.MainProblem ? Workspace.MainProblem->Var(m) : nullptr;
  return v && v->FirstUse < 0 && v->FirstUse != -3 && v->Value != UnsetMark;
}

// True when the equation calls a user routine whose locals are linked to
// variables of the main program and one of those is still to be found: the
// equation then depends on more than its visible unknown. Once all of them
// are known the routine reads constants and the equation is one like any
// other (an uncertainty run moves known variables too, so it never is).
bool CallsLinkedRoutine(const TEquationRec* e) {
  const auto links = SolverHooks().BlockingRoutineLinks;
  if (!links) return false;
  for (const TCallRecord* c = e->FunctionCalls(); c; c = c->Next) {
    if (c->Kind <= 0) continue;
    std::vector<int32_t> linked;
    if (!links(c->Kind, linked)) continue;
    if (Run.UncertaintyMode) return true;
    for (int32_t m : linked)
      if (!LinkedValueKnown(m)) return true;
  }
  return false;
}

void Clamp(int32_t u, Extended& x, bool& clamped) { ClampToBounds(u, x, clamped); }

// The value of U that an explicit equation gives (U alone on one side of
// the equal sign and nowhere else), computed from the other side: a search
// from the guess would meet a residual too flat to follow where the value
// is large against the guess (c = 0.5/1E-200), although the number range
// holds it. False, and U's value as it was, when the equation is no such
// equation or the value cannot be had that way.
bool ExplicitValue(TEquationRec* E, TVariableRec* var, int32_t u, Extended& value) {
  const TProblemRec* p = Workspace.CurrentProblem;
  if (E->LoneVariableSide == 0 || var->IsString || p->Model.ComplexMode) return false;
  int32_t uses = 0;
  const std::vector<int32_t>& code = E->Code;
  for (size_t i = 0; i < code.size(); ++i) {
    const int32_t w = code[i];
    if (w == cwImaginaryVariable) return false;
    if (OperandHasArgument(w) && i + 1 < code.size()) {
      if (w == cwVariable && code[i + 1] == u) ++uses;
      ++i;
    }
  }
  if (uses != 1) return false;
  // With U at 0 the residual is the other side itself (or its negative):
  // the residual's scaling by a last divisor is left out for this reading.
  const Extended before = var->Value;
  const int32_t error = Run.ErrorCode;
  uint8_t& scalingOff = Settings.Preferences.EnhancedConvergenceOff;
  const uint8_t savedScaling = scalingOff;
  scalingOff = 1;
  var->Value = 0;
  const Extended side = kov::EvaluateResidual(E);
  scalingOff = savedScaling;
  var->Value = before;
  if (Run.ErrorCode > 0) {
    Run.ErrorCode = error;
    return false;
  }
  value = E->LoneVariableSide == 1 ? -side : side;
  // A side of 0 read through the residual U - side comes back as -0 (the
  // negation of +0): a value is never kept, shown or stored as -0.
  if (value == 0) value = 0;
  return std::isfinite(value) && value != BlankValue && value != -BlankValue;
}

}  // namespace

double SolverRandom() { return std::uniform_real_distribution<double>(0.0, 1.0)(Generator()); }
void SeedSolverRandom(uint32_t seed) { Generator().seed(seed); }

void SolveSingleEquation(TEquationRec* E, int32_t& Counter, bool& Solved, bool RandomStart) {
  Solved = false;
  TProblemRec* p = Workspace.CurrentProblem;
  if (!E || !p || E->Integrals()) return;
  // A Lookup cell on the left is written (WriteLookupCell), never solved for a variable.
  if (Workspace.CurrentRoutine == 0 && IsLookupCellWriter(E)) return;
  p->Model.ProblemEquation = E;
  if (!E->SolveAtOnce || CallsLinkedRoutine(E)) return;

  // 3. The unknowns of the equation. An uncertainty propagation moves the
  // inputs too, so there every variable counts; the variables that are
  // unknowns of the problem itself are counted apart.
  const bool uncertaintyRun = Run.UncertaintyMode && !Run.UncertaintyTableMode &&
                              p == Workspace.MainProblem && Workspace.CurrentRoutine == 0;
  bool anyVariable = false;
  int32_t unknowns = 0, u = 0, trueUnknowns = 0, trueUnknown = 0;
  const std::vector<int32_t>& code = E->Code;
  for (size_t i = 0; i < code.size(); ++i) {
    const int32_t w = code[i];
    if (w == cwTableRun) return;
    if (w == cwVariable || w == cwImaginaryVariable) {
      if (i + 1 >= code.size()) break;
      const int32_t v = code[++i];
      const TVariableRec* var = p->Var(v);
      if (!var) continue;
      anyVariable = true;
      if (var->FirstUse == -3) return;  // the integration variable of an integral
      if (uncertaintyRun && var->FirstUse > 0 && v != trueUnknown && ++trueUnknowns == 1) trueUnknown = v;
      if (v != u && (var->FirstUse > 0 || Run.UncertaintyMode)) {
        // Outside a propagation a second unknown ends the look: nothing
        // further in the code could make this a single equation or an error.
        if (++unknowns >= 2 && !uncertaintyRun) return;
        u = v;
      }
    } else if (OperandHasArgument(w)) {
      ++i;
    }
  }
  // 4.
  if (!anyVariable) {
    Run.ErrorCode = msgNoVariable;
    return;
  }
  if (unknowns >= 2) {
    // In a propagation an equation with one unknown of its own computes that
    // variable directly from the others: it is marked (-1) as one the user
    // may measure instead. Once it is measured (1) the equation gives its
    // value here, and the perturbed solves then hold it as an input.
    if (!uncertaintyRun || trueUnknowns != 1) return;
    TVariableRec* only = p->Var(trueUnknown);
    if (only->UncertaintyMark <= 0) {
      only->UncertaintyMark = -1;
      return;
    }
    u = trueUnknown;
    unknowns = 1;
  }
  if (unknowns == 0) {
    Run.ErrorCode = msgResetsKnownVariable;
    return;
  }
  TVariableRec* var = p->Model.Variables[u].get();
  // 5.
  if (var->FirstUse < 0) {
    SetMessageParam(1, VariableMessageName(var->Name));
    Run.ErrorCode = msgPreviouslySet;
    return;
  }
  if (var->GuessLink > 0 && !RandomStart && !var->IsString) return;

  // 6. Start point.
  ApplyGuessAndLimits(u, true);
  Extended x0 = var->Guess;
  if (RandomStart) x0 = var->Guess * (SolverRandom() - 0.5) * 10;
  bool clamped = false;
  Clamp(u, x0, clamped);
  var->Value = x0;
  if (Run.ErrorCode > 0) return;

  // 7.
  --Counter;
  E->BlockNumber = Counter;
  var->FirstBlock = static_cast<int16_t>(Counter);
  const int32_t warningMark = static_cast<int32_t>(Warnings.WarningLines.size());
  Warnings.WarningMark = warningMark;
  const Extended changeTol = Settings.StopCriteria.ChangeTolerance;
  const Extended tol = Settings.StopCriteria.ResidualTolerance;
  // The solve polls for a user break at its first evaluation and then at
  // every SweepBreakInterval-th one, not at each (a clock read costs as much
  // as the evaluation of a short equation).
  int32_t evaluations = 0;
  auto EvaluateResidual = [&evaluations](TEquationRec* eq) {
    if (evaluations++ % SweepBreakInterval != 0) Solving.BreakPolledBySweep = true;
    const Extended r = kov::EvaluateResidual(eq);
    Solving.BreakPolledBySweep = false;
    return r;
  };
  // What a failed attempt met is not reported: a retry or the error replaces it.
  auto fail = [&] {
    ClearWarningsAfter(warningMark);
    E->Residual = BlankValue;
    E->RelativeResidual = BlankValue;
    ++Counter;  // a failed solve gives its number back
  };
  Extended F0 = EvaluateResidual(E);
  if (Run.ErrorCode > 0) {
    fail();
    return;
  }

  // An explicit equation: its value is computed and checked, not searched for.
  Extended x = 0, F = F0;
  bool computedValue = false;
  {
    Extended computed = 0;
    if (ExplicitValue(E, var, u, computed)) {
      // A limit of infinity (1E3999) bounds no value: the extended range
      // goes on beyond it, and a value there is the equation's answer.
      Extended within = computed;
      Clamp(u, within, clamped);
      if (clamped && ((computed > var->Upper && var->Upper >= InfinityValue) ||
                      (computed < var->Lower && var->Lower <= -InfinityValue)))
        clamped = false;
      if (!clamped) {
        var->Value = computed;
        ClearWarningsAfter(warningMark);
        const Extended Fc = EvaluateResidual(E);
        if (Run.ErrorCode <= 0 && std::fabs(E->RelativeResidual) < tol) {
          x = computed;
          F = Fc;
          computedValue = true;
        }
        if (!computedValue) {
          // Not met within the tolerance: the search starts as before.
          if (Run.ErrorCode > 0) Run.ErrorCode = 0;
          var->Value = x0;
          F0 = EvaluateResidual(E);
          if (Run.ErrorCode > 0) {
            fail();
            return;
          }
        }
      }
    }
  }

  if (!computedValue) {  // the search from the guess
    // 8. A second point.
    Extended x1 = std::fabs(x0) <= 1E-16L ? changeTol * 1E-4L : 1.001L * x0;
    Clamp(u, x1, clamped);
    if (x1 == x0) {
      x1 = x0 == 0 ? changeTol * -1E-4L : 0.999L * x0;
      Clamp(u, x1, clamped);
    }
    var->Value = x1;
    Extended F1 = EvaluateResidual(E);
    // 9. A flat residual: try a point scaled by the residual.
    if (x1 != x0 && std::fabs(F1 - F0) / std::fabs(x1 - x0) == 0) {
      x1 = -F1 / 2;
      Clamp(u, x1, clamped);
      if (!clamped) {
        var->Value = x1;
        F1 = EvaluateResidual(E);
      }
    }
    // 10. Still flat: look further out, then closer in.
    if (Run.ErrorCode > 0) Run.ErrorCode = 0;
    const Extended remembered = var->Value;
    for (int i = 0; i < 50 && F1 == F0; ++i) {
      x1 *= 1000;
      Clamp(u, x1, clamped);
      var->Value = x1;
      F1 = EvaluateResidual(E);
    }
    var->Value = remembered;
    for (int i = 0; i < 50 && F1 == F0; ++i) {
      x1 /= 1000;
      Clamp(u, x1, clamped);
      var->Value = x1;
      F1 = EvaluateResidual(E);
    }
    if (Run.ErrorCode > 0) Run.ErrorCode = 0;

    // 11. Bracketed secant rounds.
    x = x1;
    F = F1;
    Extended xPrev = x0, FPrev = F0;
    Extended xPos = 0, FPos = 0, xNeg = 0, FNeg = 0;
    bool bisecting = false;
    bool converged = false;
    const int32_t limit = Settings.StopCriteria.MaxIterations;
    for (int32_t round = 1;; ++round) {
      ClearWarningsAfter(warningMark);
      if (Run.ErrorCode > 0) break;
      SecantStep(round, x, F, xPrev, FPrev, xPos, FPos, xNeg, FNeg, bisecting);
      Clamp(u, x, clamped);
      var->Value = x;
      F = EvaluateResidual(E);
      if (Run.ErrorCode > 0) break;
      if (std::fabs(xPrev) > 9.99E3998L || std::fabs(x) > 9.99E3998L) {
        SetMessageParam(1, VariableMessageName(var->Name));
        Run.PendingHelpContext = 389;
        Run.ErrorCode = msgNoConvergenceOne;
        break;
      }
      int halvings = 0;
      while (std::fabs(F) > std::fabs(FPrev) && halvings < 19 && !Run.StopRequested) {
        x = xPrev + (x - xPrev) / 2;
        var->Value = x;
        // The point just rejected is dropped with its warnings: what is listed
        // comes from the evaluation at the current x only.
        ClearWarningsAfter(warningMark);
        F = EvaluateResidual(E);
        ++halvings;
        if (Run.ErrorCode > 0) break;
      }
      if (Run.ErrorCode > 0) break;
      if (round >= 2 && ((std::fabs(x - xPrev) < changeTol && halvings >= 3) ||
                         std::fabs(E->RelativeResidual) < tol)) {
        converged = true;
        break;
      }
      if (round >= limit || Run.StopRequested) break;
    }

    if (!converged) {
      if (Run.ErrorCode > 0) {
        fail();
        return;
      }
      ClearWarningsAfter(warningMark);
      if (!Run.StopRequested) {
        SetMessageParam(1, VariableMessageName(var->Name));
        Run.PendingHelpContext = 389;
        Run.ErrorCode = msgNoConvergenceOne;
      }
      Workspace.IterationValuesAvailable = true;
      ++Counter;
      return;
    }
    // Within the tolerance is not yet where the equation puts the variable
    // (a routine's value, met through secants, stops short of it): further
    // secant steps are taken while each lowers the residual. The trace lists
    // the rounds that reached the tolerance, not these.
    const int32_t traceCount = Workspace.TraceCount;
    Workspace.TraceCount = 0;
    // None is taken where the residual is at the rounding of the equation.
    for (int k = 0; k < 3 && std::fabs(E->RelativeResidual) > RoundingResidual() && x != xPrev && F != FPrev &&
                    !Run.StopRequested;
         ++k) {
      Extended next = x - F * (x - xPrev) / (F - FPrev);
      if (!std::isfinite(next) || next == x) break;
      Clamp(u, next, clamped);
      if (clamped || Run.ErrorCode > 0) {
        Run.ErrorCode = 0;
        break;
      }
      ClearWarningsAfter(warningMark);
      var->Value = next;
      const Extended Fn = EvaluateResidual(E);
      if (Run.ErrorCode > 0 || !(std::fabs(Fn) < std::fabs(F))) {
        Run.ErrorCode = 0;
        Run.PendingHelpContext = 0;
        ClearWarningsAfter(warningMark);
        var->Value = x;
        F = EvaluateResidual(E);
        break;
      }
      xPrev = x;
      FPrev = F;
      x = next;
      F = Fn;
    }
    Workspace.TraceCount = traceCount;
    if (Run.ErrorCode > 0) {
      fail();
      return;
    }
  }

  // An equation that drew a RANDOM value cleared its solve-at-once mark while
  // it was evaluated: it is left to the solve proper, so that each table run
  // draws its own value (a run keeps the compiled state, this mark included).
  if (!E->SolveAtOnce) {
    fail();
    return;
  }

  // 13. Solved. The warnings left are those of the last evaluation, made at
  // the solution: they belong to the result and are kept.
  var->Value = x;
  var->FirstUse = -1;
  Solved = true;
  E->Residual = F;
  --p->Model.EquationsToSolve;
  RemoveFromFirstUseList(u);
  E->Solved = 1;
  if (Settings.Preferences.DisplayWarningsPref && std::fabs(x) < 0.01L * changeTol &&
      std::fabs(E->RelativeResidual) > tol) {
    std::string a, b;
    FloatToText(a, Settings.MessageNumberFormat, x);
    FloatToText(b, Settings.MessageNumberFormat, changeTol);
    SetMessageParam(1, VariableMessageName(var->Name, "=" + a));
    SetMessageParam(2, b);
    AddSolverWarning(msgSmallValueForStopCriterion);
  }
}

void SolveSingleEquations(bool BlockFirst) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return;
  if (BlockFirst) {
    ApplyAllGuessesAndLimits();
    BlockEquations(nullptr);
  }
  p->Work.LargestResidual = 0;
  if (Run.ErrorCode > 0) Run.ErrorCode = 0;
  // Every solve of the main program starts here: no block has failed yet,
  // and none is being solved, whatever block the last solve stopped in (its
  // number would make the warnings of these equations look like a block's
  // probing before its iteration).
  if (p == Workspace.MainProblem) {
    Solving.ErrorBlock = NoErrorBlock;
    Solving.SweepLeftUnknown.clear();
    p->Work.CurrentBlock = 0;
  }

  int32_t counter = 0;
  for (TEquationRec* e = p->Model.EquationList; e; e = e->Next)
    if (e->Solved && e->BlockNumber != AssignedStatementBlock && e->BlockNumber < counter)
      counter = e->BlockNumber;

  TDeferredUnknownRemovals deferred(p);
  bool again = true;
  while (again && Run.ErrorCode <= 0 && !Run.StopRequested) {
    again = false;
    for (TEquationRec* e = p->Model.EquationList; e && Run.ErrorCode <= 0 && !Run.StopRequested;
         e = e->Next) {
      if (e->Solved || e->BlockNumber == AssignedStatementBlock) continue;
      // A Lookup cell on the left is written once the right side's values are known.
      if (IsLookupCellWriter(e)) {
        if (WriteLookupCell(e, true)) again = true;
        continue;
      }
      e->Residual = BlankValue;
      if (Workspace.TraceCount > 0) p->Work.CurrentBlock = 0;
      bool solved = false;
      SolveSingleEquation(e, counter, solved, false);
      if (Run.ErrorCode == msgDiverged || Run.ErrorCode == msgNoConvergenceOne) {
        for (int i = 0; i < 8 && !solved && !Run.StopRequested; ++i) {
          Run.ErrorCode = 0;
          SolveSingleEquation(e, counter, solved, true);
          CheckUserBreak();
          if (Run.ErrorCode > 0 && Run.ErrorCode != msgDiverged &&
              Run.ErrorCode != msgNoConvergenceOne)
            break;
        }
      }
      if (solved) {
        again = true;
        if (std::fabs(e->RelativeResidual) > p->Work.LargestResidual)
          p->Work.LargestResidual = std::fabs(e->RelativeResidual);
      }
    }
  }
  if (Run.StopRequested) {
    Run.ErrorCode = msgCancelledByUser;
    p->Model.ProblemEquation = nullptr;
    return;
  }
  // The blocks made before this pass are gone when the pass solved every
  // equation one at a time (each now says block 0): the count must not
  // still speak of them.
  if (BlockFirst && Run.ErrorCode <= 0 && p->Model.EquationsToSolve <= 0) p->Work.BlockCount = 0;
  // An evaluation error stopped the sweep: whatever it had not determined yet
  // (the failing equation's unknown, the rest, every block's) holds a guess or
  // what the search left, not a solution.
  if (Run.ErrorCode > 0 && p == Workspace.MainProblem && Solving.EvaluationStopLine != NoStopLine) {
    Solving.ErrorBlock = SweepErrorBlock;
    const int32_t count = std::min<int32_t>(p->Work.UnknownCount, static_cast<int32_t>(p->Work.UnknownList.size()) - 1);
    for (int32_t k = 1; k <= count; ++k)
      if (p->Work.UnknownList[k] > 0) Solving.SweepLeftUnknown.push_back(p->Work.UnknownList[k]);
    std::sort(Solving.SweepLeftUnknown.begin(), Solving.SweepLeftUnknown.end());
  }
}

}  // namespace kov
