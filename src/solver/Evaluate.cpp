/*
 * Runs the postfix code of one equation or routine statement on a value stack and returns its
 * residual, left side minus right side. A loop takes the words in order: in real mode a fast path
 * handles variables, constants and arithmetic, and hands whatever it cannot finish to a full step,
 * which also reports the errors. Functions go to a table of handlers first, then to the built-in
 * families, with complex-mode hooks around both. Position, stack and cursors live in one
 * TEvaluation per call, while errors and warnings travel through Run.ErrorCode, so a caller must
 * look there before using the returned number.
 */
#include "solver/Evaluate.h"
#include "units/NamedConstants.h"

#include <cmath>
#include <array>

#include "core/CodeWords.h"
#include "core/ProgramState.h"
#include "core/Rounding.h"
#include "core/RoutineRecords.h"
#include "core/CheckedMath.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/Problems.h"
#include "core/Services.h"
#include "core/Records.h"
#include "core/WorkspaceState.h"
#include "solver/BuiltinFns.h"
#include "solver/Derivatives.h"
#include "solver/SolveState.h"
#include "solver/TableFunctions.h"
#include "solver/Traceback.h"
#include "units/UnitTables.h"

namespace kov {

// Receives the operand words the loop cannot work out itself: routine locals in either mode, and
// the imaginary words when the complex operand hook does not take them.
TCodeHandler OperandHandler = nullptr;
void (*TracebackEnterHook)(TProblemRec*, int32_t, int32_t, TEquationRec*) = nullptr;
// Must be set before an equation in complex mode is evaluated; without it the evaluation ends with
// a "cannot be evaluated" message before the first word.
TCodeHandler ComplexOperatorHandler = nullptr;
// complex mode hooks (solver/ComplexEval)
TCodeHandler ComplexOperandHandler = nullptr;
// Called with false before the real handlers, where a true result means the function is done, and
// with true after they have run, where the result is ignored.
bool (*ComplexFunctionHook)(TEvaluation&, int32_t, bool) = nullptr;
Extended (*ComplexResultHandler)(TEvaluation&, Extended) = nullptr;

namespace {

// Indexed directly by code word, so only words 0 to 255 can have a handler; a null entry sends the
// word on to the built-in functions.
std::array<TCodeHandler, 256> Handlers = {};

}  // namespace

// The evaluator's dispatch, as the start-up wires it: the operand and
// operator handlers, the complex-mode hooks and the handlers of the code
// words (the solver's other files add their own chained handlers as parts).
static TStateRegistration evaluatorHandlersEntry{
    StateHookSet("EvaluatorHandlers", "solver/Evaluate.h", slSolver, 5, OperandHandler, TracebackEnterHook,
                 ComplexOperatorHandler, ComplexOperandHandler, ComplexFunctionHook, ComplexResultHandler, Handlers)};

namespace {

// Only records the error; the caller must still leave its case. A positive code ends the main loop
// at its next test, and the default context 0 clears one left by an earlier failure.
void Fail(int code, int helpContext = 0) {
  Run.ErrorCode = code;
  Run.PendingHelpContext = helpContext;
}

// A code the running build cannot evaluate: a clear message instead of a
// wrong number or a crash.
void FailNotAvailable(int32_t code) {
  // The text has to be stored along with this code, because the error report shows Run.ErrorText
  // for it instead of looking up a numbered message.
  Run.ErrorText = NotAvailableText(code);
  Run.ErrorCode = msgTextInErrorText;
}

// Stack entries taken as whole numbers (ROUND, indexes): beyond this, the limit.
constexpr long long EntryLimit = 9200000000000000000LL;

// base^n for a whole n by repeated multiplication (exact for the small powers
// that matter); very large exponents go through the library power.
Extended WholePower(Extended base, Extended n) {
  // Limits the loops below to 1024 steps.
  if (std::fabs(n) > 1024) return std::pow(base, n);
  const long long k = static_cast<long long>(n);
  // A negative n divides instead of multiplying, which keeps the sign right for a negative base:
  // (-2)^-3 goes 1, -0.5, 0.25, -0.125. For n = 0 neither loop runs and the result is 1.
  Extended r = 1;
  if (k > 0)
    for (long long i = 0; i < k; ++i) r *= base;
  else
    for (long long i = 0; i < -k; ++i) r /= base;
  return r;
}

}  // namespace

// Top is the index of the last value in use, 0 meaning empty, so values lie in entries 1 to
// EvaluationStackSize and entry 0 is never a pushed value. On false the error is already set and
// the stack unchanged.
bool TEvaluation::Push(Extended v) {
  if (Top >= EvaluationStackSize) {
    Fail(msgStackOverflow);
    return false;
  }
  Stack[++Top] = v;
  return true;
}

// A later registration for the same code replaces the earlier one, and a code outside 0 to 255 is
// ignored silently.
void SetCodeHandler(int32_t code, TCodeHandler handler) {
  if (code >= 0 && code <= 255) Handlers[code] = handler;
}

// The derivative sweep asks this too: a smooth function that has a handler here is not swept,
// since the handler may compute something else.
TCodeHandler CodeHandler(int32_t code) { return code >= 0 && code <= 255 ? Handlers[code] : nullptr; }

std::string NotAvailableText(int32_t code) {
  const char* what = "This function";
  if (code == fwUserFunction) what = "A call of a Function or Procedure";
  else if (code >= fwPropertyFirst && code <= fwPropertyLast) what = "A property function";
  else if (code == fwModuleCall) what = "A call of a Module or Subprogram";
  else if (code == fwOutsideProcedure || code == fwOutsideFunction) what = "A call of an outside library routine";
  else if (code == cwLocal) what = "A local variable of a Function or Procedure";
  else if (code == cwNamedConstant) what = "A named constant";
  else if (code == cwImaginaryUnit || code == cwImaginaryVariable) what = "Complex arithmetic";
  return std::string(what) + " (code " + std::to_string(code) +
         ") cannot be evaluated by this version of the program.";
}

// On failure the result is only a filler: 1 when the error is found after the loop, -999 on an
// immediate exit. A null Equation also gives -999, but sets no error code. Besides the residual, a
// successful run leaves Scale and RelativeResidual in the record.
Extended EvaluateEquation(TEquationRec* Equation, int32_t Routine) {
  TEquationRec* const e = Equation;
  if (!e) return -999;
  // May be null: variables then fail with a message, while code made of constants still runs.
  TProblemRec* const problem = Workspace.CurrentProblem;

  // 1. Entry.
  Run.PendingHelpContext = 0;
  Workspace.CurrentRoutine = Routine;
  // A positive code left by something else is not cleared here; the loop then never starts and the
  // call returns 1.
  if (Solving.WarningEquation == e) Run.ErrorCode = 0;  // a warning it raised before is dropped
  if (Run.ErrorCode == 0) Solving.WarningEquation = nullptr;
  ++e->EvaluationCount;
  e->EvaluatorWord = 0;
  Solving.EvaluationStopLine = NoStopLine;

  TEvaluation ev;
  ev.Equation = e;
  ev.Routine = Routine;
  ev.PropertyCursor = e->FluidObjects();
  if (Routine == 0) {
    ev.Complex = problem && problem->Model.ComplexMode;
    if (problem) problem->Model.ProblemEquation = e;
    Solving.EvaluationStopLine = e->LineNumber;
    if (TracebackEnterHook && problem) TracebackEnterHook(problem, 0, problem->Work.CallCount, e);
  } else {
    // The traceback entry of a routine statement needs the routine's call
    // counter: the routine-call unit records it when it runs the statement.
    if (problem) problem->Model.ProblemEquation = e;
    Solving.EvaluationStopLine = e->LineNumber;
  }
  // Entry 0 must hold a number because the fast path loads S[0] as its top entry while the stack
  // is empty.
  ev.Stack[0] = 0;
  ev.Imag[0] = 0;
  // A sweep over a block polls for a user break every so often, not here.
  if (Solving.BreakPolledBySweep) Solving.BreakPolledBySweep = false;
  else CheckUserBreak();

  // These pointers are taken once for the whole run, so no handler may resize Code or Constants of
  // this record while it is being evaluated.
  const int32_t* const code = e->Code.data();
  const int32_t count = static_cast<int32_t>(e->Code.size());
  const Extended* const constants = e->Constants.data();
  const int32_t constantCount = static_cast<int32_t>(e->Constants.size());
  Extended* const S = ev.Stack;
  const bool enhanced = Settings.Preferences.EnhancedConvergenceOff == 0;

  // The complex forms of the operators belong to the complex-number unit.
  if (ev.Complex && !ComplexOperatorHandler) FailNotAvailable(cwImaginaryUnit);

  // 2. The loop.
  while (ev.Position < count && Run.ErrorCode <= 0) {
    if (!ev.Complex) {
      // The common words of real arithmetic, the equal sign included, run
      // here with the cursors and the top entry of the stack in registers.
      // A word of any other kind, or one that would fail, is left to the
      // full step below, which gives it its message. The values are those
      // of the full step: the same operations on the same extended reals.
      int32_t pos = ev.Position, top = ev.Top, cursor = ev.ConstantCursor;
      Extended tos = S[top];  // S[0] stays 0: nothing is popped below entry 1
      while (pos < count) {
        const int32_t w = code[pos];
        if (w == cwConstant) {
          if (cursor >= constantCount || top >= EvaluationStackSize) break;
          // A push stores the old top in its slot and keeps the new one in the register. For x -
          // 3, S[1] receives x when 3 is loaded, so at the minus sign Y is S[1], X is the register
          // and top is 2.
          S[top++] = tos;
          tos = constants[cursor++];
          ++pos;
          continue;
        }
        if (w == cwVariable) {
          if (pos + 1 >= count || top >= EvaluationStackSize) break;
          const TVariableRec* var = problem ? problem->Var(code[pos + 1]) : nullptr;
          if (!var) break;
          S[top++] = tos;
          tos = var->Value;
          pos += 2;
          continue;
        }
        if (w < opPlus || w > opPower) {
          // The same list of passive words stands in the full step and in the derivative sweep.
          // Keep the three in step: a word missing here only costs time, but one missing there is
          // refused.
          if ((w >= 1 && w <= 4) || w == 12 || (w >= 13 && w <= 197) || (w >= 205 && w <= 207) ||
              w == 224) {
            ++pos;  // parentheses, separators, SUM/PRODUCT markers
            continue;
          }
          break;
        }
        if (w == opNegate) {
          if (top < 1) break;
          tos = -tos;
          ++pos;
          continue;
        }
        if (top < 2) break;
        const Extended X = tos, Y = S[top - 1];
        switch (w) {
          case opPlus:
          case opMinus:
            tos = w == opPlus ? Y + X : Y - X;
            // With two entries left, Y is the first operand of an outermost sum; its size serves
            // as the residual's scale when the right side is 0. Zero means "none yet", so a first
            // operand of 0 leaves the place open for a later sum.
            if (top == 2 && ev.FirstAddend == 0) ev.FirstAddend = Y;
            break;
          case opTimes:
            tos = Y * X;
            break;
          case opDivide:
            // Leaves before pos or top change, so that the full step meets the same division again
            // and reports it. A break would only leave the switch.
            if (X == 0) goto leaveFastPath;
            tos = Y / X;
            // True when the division is the last word before the equal sign. For x = a/b the
            // residual is then multiplied by b, giving x*b - a, which is smoother in b. With x =
            // 3, a = 8, b = 4 it becomes (3 - 2)*4 = 4, and the scale 2*4 = 8, so their ratio
            // stays 0.5.
            if (pos + 1 == count - 1 && Workspace.CurrentRoutine == 0 && enhanced) {
              ev.FinalDivisor = X;
              ev.FinalDivisorSet = true;
            }
            break;
          case opPower:
            if (!(Y > 0)) goto leaveFastPath;
            tos = PowerOfPositive(Y, X);
            break;
          default: {  // opEquals: the residual and its scale
            if (ev.EqualSeen) goto leaveFastPath;
            Extended scale;
            // The right side is the natural scale and keeps its sign; only when it is 0 does the
            // first addend, then the default, take its place.
            if (X != 0) scale = X;
            else if (ev.FirstAddend != 0 && !Solving.ImmediateEvaluation) scale = std::fabs(ev.FirstAddend);
            else scale = DefaultResidualScale;
            tos = Y - X;
            if (ev.FinalDivisorSet) {
              tos *= ev.FinalDivisor;
              scale *= ev.FinalDivisor;
            }
            e->Scale = scale;
            ev.EqualSeen = true;
            break;
          }
        }
        --top;
        ++pos;
      }
    leaveFastPath:
      // Everything held in registers goes back before the full step or a handler reads it. The
      // breaks above happen before a word is consumed, so pos always stands at the start of a
      // word, never on a variable's number.
      S[top] = tos;
      ev.Position = pos;
      ev.Top = top;
      ev.ConstantCursor = cursor;
      if (pos >= count) break;
    }
    const int32_t w = code[ev.Position++];
    if (w <= 0) {
      // 3. Operands.
      switch (w) {
        case cwConstant:
          if (ev.ConstantCursor >= constantCount) {
            Fail(msgSyntaxError);
            break;
          }
          if (ev.Top >= EvaluationStackSize) {
            Fail(msgStackOverflow);
            return -999;
          }
          S[++ev.Top] = constants[ev.ConstantCursor++];
          if (ev.Complex) {
            if (ev.ImagTop >= ImaginaryStackSize) {
              Fail(msgStackOverflow);
              return -999;
            }
            // Constants extend both stacks at once; the other operands below touch the value stack
            // only and count as real when the imaginary stack is levelled.
            ev.Imag[++ev.ImagTop] = 0;
          }
          break;
        case cwVariable: {
          const int32_t v = ev.Position < count ? code[ev.Position++] : 0;
          const TVariableRec* var = problem ? problem->Var(v) : nullptr;
          if (!var) {
            Run.ErrorText = "This equation refers to a variable that does not exist (number " +
                            std::to_string(v) + ").";
            Run.ErrorCode = msgTextInErrorText;
            break;
          }
          if (ev.Top >= EvaluationStackSize) {
            Fail(msgStackOverflow, 231);
            break;
          }
          S[++ev.Top] = var->Value;
          break;
        }
        case cwString: {
          if (ev.Top >= EvaluationStackSize) {
            Fail(msgStackOverflow, 231);
            return -999;
          }
          // Strings are taken in the order they occur, like constants, and one past the end of the
          // list gives 1 instead of an error.
          const int32_t k = ev.StringCursor++;
          S[++ev.Top] = k < static_cast<int32_t>(e->Strings().size()) ? e->Strings()[k] : 1;
          break;
        }
        case cwTableRun:
          if (!ev.Push(Run.TableRunNumber)) return -999;
          break;
        case cwTableName:
          // The name of the current parametric table (0 without that table).
          if (!ev.Push(ParametricTableNameIndex())) return -999;
          break;
        case cwLoopNumber:
          if (!ev.Push(Solving.LoopNumber)) return -999;
          break;
        case cwPixelsPerInch:
          if (!ev.Push(Program.ScreenPixelsPerInch)) return -999;
          break;
        case cwNamedConstant: {
          const int32_t k = ev.Position < count ? code[ev.Position++] : -1;
          const TConstantRec* c = ConstantByReference(k);
          if (!c) {
            FailNotAvailable(cwNamedConstant);
            break;
          }
          if (!ConstantHasValue(*c)) {
            Run.ErrorText = ConstantWithoutValueText(c->Name);
            Run.ErrorCode = msgTextInErrorText;
            break;
          }
          std::string units;
          if (!ev.Push(ConstantValue(*c, units))) return -999;
          break;
        }
        case cwDegreesMark:
          // The limits 0.9 and 0.2 tell radians (1) from degrees (about 0.01745). A value marked
          // in degrees is converted only when the program works in radians: 30 becomes about
          // 0.5236; otherwise it stays 30.
          if (ev.Top >= 1 && Settings.UnitSystem.RadiansPerAngleUnit > 0.9L)
            S[ev.Top] = S[ev.Top] * DecimalPi / 180;
          break;
        case cwRadiansMark:
          if (ev.Top >= 1 && Settings.UnitSystem.RadiansPerAngleUnit < 0.2L)
            S[ev.Top] = S[ev.Top] * 180 / DecimalPi;
          break;
        case cwModuleArgsStart:
          ev.Position = count;  // the rest brackets a Module call's arguments
          break;
        case cwLocal:
        case cwImaginaryUnit:
        case cwImaginaryVariable:
          // Locals skip the complex hook even in complex mode, as they belong to the routine's own
          // operand handler.
          if (ev.Complex && ComplexOperandHandler && w != cwLocal) {  // complex mode hook
            ComplexOperandHandler(ev, w);
          } else if (OperandHandler) {
            OperandHandler(ev, w);
          } else {
            FailNotAvailable(w);
          }
          break;
        default:
          // -4 (GOTO), -22 and the unused words do nothing; a word that takes
          // an argument skips it.
          if (OperandHasArgument(w) && ev.Position < count) ++ev.Position;
          break;
      }
      // A handler that asks for an immediate return bypasses the final stack check and leaves
      // RelativeResidual as it was.
      if (ev.ReturnNow) return ev.ReturnValue;
      continue;
    }

    // 4. Positive words.
    ev.X = S[ev.Top];
    ev.Y = S[ev.Top > 0 ? ev.Top - 1 : 0];
    const Extended X = ev.X, Y = ev.Y;
    if (ev.Complex && w >= opPlus && w <= opPower) {  // complex mode: "=" too
      // No null test is needed: a missing handler set a positive error before the loop, which then
      // never started.
      ComplexOperatorHandler(ev, w);
      if (ev.ReturnNow) return ev.ReturnValue;
      continue;
    }
    switch (w) {
      case opPlus:
      case opMinus:
        // Two operands are needed. With only one, Top falls to 0 and the word is a syntax error;
        // Top is set to 0 so that it cannot go negative.
        if (--ev.Top < 1) {
          ev.Top = 0;
          Fail(msgSyntaxError);
          break;
        }
        S[ev.Top] = w == opPlus ? Y + X : Y - X;
        if (ev.Top == 1 && ev.FirstAddend == 0) ev.FirstAddend = Y;
        break;
      case opTimes:
        if (--ev.Top < 1) {
          ev.Top = 0;
          Fail(msgSyntaxError);
          break;
        }
        S[ev.Top] = Y * X;
        break;
      case opDivide:
        if (--ev.Top < 1) {
          ev.Top = 0;
          Fail(msgSyntaxError);
          break;
        }
        if (X == 0) {
          Fail(msgDivisionByZero, 388);
          break;
        }
        S[ev.Top] = Y / X;
        // Position has already moved past the division, so this is the fast path's test pos + 1 ==
        // count - 1.
        if (ev.Position == count - 1 && Workspace.CurrentRoutine == 0 && enhanced) {
          ev.FinalDivisor = X;
          ev.FinalDivisorSet = true;
        }
        break;
      case opNegate:
        if (ev.Top < 1) {
          Fail(msgSyntaxError);
          break;
        }
        S[ev.Top] = -X;
        break;
      case opPower:
        if (--ev.Top < 1) {
          ev.Top = 0;
          Fail(msgSyntaxError);
          break;
        }
        // The base decides: 0^0 is 1, 0^2 is 0 and 0^-1 a division by zero. A negative base needs
        // a whole exponent, so (-2)^3 is -8 but (-8)^0.5 is an error.
        if (Y > 0) {
          S[ev.Top] = PowerOfPositive(Y, X);
        } else if (Y == 0) {
          if (X == 0) S[ev.Top] = 1;
          else if (X > 0) S[ev.Top] = 0;
          else Fail(msgDivisionByZero, 388);
        } else if (X == std::trunc(X)) {
          S[ev.Top] = WholePower(Y, X);
        } else {
          Fail(msgNegativeToFractionalPower, 388);
          return -999;
        }
        break;
      case opEquals: {
        // 5. The equal sign.
        if (ev.EqualSeen) {
          Fail(msgSecondEqualSign);
          ev.Position = count;
          break;
        }
        if (--ev.Top < 1) {
          ev.Top = 0;
          Fail(msgSyntaxError);
          break;
        }
        Extended scale;
        // Must choose the scale exactly as the fast path does, or the relative residual would
        // depend on which of the two met the equal sign.
        if (X != 0) scale = X;
        else if (ev.FirstAddend != 0 && !Solving.ImmediateEvaluation)
          scale = std::fabs(ev.FirstAddend);
        else scale = DefaultResidualScale;
        S[ev.Top] = Y - X;
        if (ev.FinalDivisorSet) {
          S[ev.Top] *= ev.FinalDivisor;
          scale *= ev.FinalDivisor;
        }
        e->Scale = scale;
        ev.EqualSeen = true;
        break;
      }
      case fwRelation: {
        if (ev.Top < 3) {
          Fail(msgBadBooleanOperator, 150);
          return -999;
        }
        // The relation's number lies below its two operands. Entries 2, 5, 3 mean 5 > 3, and the
        // answer 1 replaces the 2, leaving one entry in place of three.
        const long long kind = RoundHalfEvenWithin(S[ev.Top - 2], EntryLimit);
        const Extended a = Y, b = X;
        ev.Top -= 2;
        int result = -1;
        switch (kind) {
          case 1: result = a < b; break;
          case 2: result = a > b; break;
          case 3: result = a <= b; break;
          case 4: result = a >= b; break;
          case 5:
          case 6: {
            // Equality is relative to the sum of the operands: 1000 and 1000.0000001 differ by
            // 1E-7, which over 2000 is 5E-11, so they count as equal. When the sum is nearly 0, as
            // for 1 and -1, the plain difference is used, avoiding a division by zero.
            const Extended d = std::fabs(a + b) > 1E-10L ? a + b : 1;
            const Extended rel = std::fabs((b - a) / d);
            result = kind == 5 ? rel < 1E-10L : rel > 1E-10L;
            break;
          }
          case 7:
          case 8: {
            // Operands of AND and OR are rounded first, so a computed 0.9999999 passes as 1;
            // anything that does not round to 0 or 1 is refused.
            const long long ia = RoundHalfEvenWithin(a, EntryLimit), ib = RoundHalfEvenWithin(b, EntryLimit);
            if ((ia != 0 && ia != 1) || (ib != 0 && ib != 1)) {
              Fail(msgLogicalOperands, 176);
              return -999;
            }
            result = kind == 7 ? (ia == 1 && ib == 1) : (ia == 1 || ib == 1);
            break;
          }
          default:
            break;  // any other kind stays in the slot
        }
        if (result >= 0) S[ev.Top] = result;
        break;
      }
      default:
        if ((w >= 1 && w <= 4) || w == 12 || (w >= 13 && w <= 197) || (w >= 205 && w <= 207) ||
            w == 224) {
          break;  // parentheses, separators, SUM/PRODUCT markers: nothing to do
        }
        // Keeps the index into Handlers within its 256 entries.
        if (w > 255) {
          Fail(msgSyntaxError);
          break;
        }
        if (ev.Complex && ComplexFunctionHook && ComplexFunctionHook(ev, w, false)) {  // complex mode hook
          if (ev.ReturnNow) return ev.ReturnValue;
          break;
        }
        // A registered handler comes before the built-in families, so registering one for a
        // built-in function's code replaces that function.
        if (TCodeHandler h = Handlers[w]) {
          h(ev, w);
          if (ev.ReturnNow) return ev.ReturnValue;
          if (ev.Complex && ComplexFunctionHook) ComplexFunctionHook(ev, w, true);  // complex mode hook
        } else if (EvaluateBuiltinFunction(ev, w)) {  // the built-in function families
          if (ev.ReturnNow) return ev.ReturnValue;
          if (ev.Complex && ComplexFunctionHook) ComplexFunctionHook(ev, w, true);
        } else {
          FailNotAvailable(w);
        }
        break;
    }
  }

  // 6. End of the loop.
  if (ev.Complex && ev.ImagTop != ev.Top) ev.ImagTop = ev.Top;
  // A complete expression leaves exactly one value. The test on the code keeps an earlier, more
  // precise error from being overwritten.
  if (ev.Top != 1 && Run.ErrorCode <= 0) Fail(msgSyntaxError);

  // 7. Result.
  if (Run.ErrorCode > 0) {
    // Evaluations started by a handler store their own record in ProblemEquation, so after an
    // error it is pointed back at this one, within the limits tested here.
    if (problem && (Routine == 0 ? !problem->Model.IsSubprogram
                                 : problem == Workspace.MainProblem || problem->Model.Library))
      problem->Model.ProblemEquation = e;
    return 1.0L;
  }
  Solving.EvaluationStopLine = NoStopLine;
  // Remembers the first statement that raised a warning, which the error report uses to find its
  // place in the text.
  if (Run.ErrorCode < 0 && !Solving.WarningEquation) Solving.WarningEquation = e;
  const Extended r = S[1];
  const Extended s = e->Scale;
  Extended rel;
  if (std::fabs(s) > 1E-20L) {
    rel = r / s;
    // A ratio of exactly 1 in size is replaced by the residual itself: x = 5 evaluated at x = 0
    // gives r = -5, s = 5, and stores -5 rather than -1.
    if (std::fabs(rel) == 1) rel = r;
  } else if (s > 0) {
    rel = r / s;
    // With a tiny positive scale the ratio is kept only if it exceeds the tolerance. Written as a
    // negation, the test also sends a ratio that is not a number to r.
    if (!(std::fabs(rel) > Settings.StopCriteria.ResidualTolerance)) rel = r;
  } else {
    rel = r;
  }
  e->RelativeResidual = rel;
  if (ev.Complex && ComplexResultHandler) return ComplexResultHandler(ev, r);  // complex mode hook
  return r;
}

// Evaluates an equation once against the main problem. Switching enhanced convergence off stops
// the multiplication by a final divisor, so the caller gets the plain difference: x = a/b with x =
// 3, a = 8, b = 4 gives 1, not 4. The preference is put back afterwards, and errors stay in
// Run.ErrorCode for the caller.
Extended EvaluateDetachedOnce(TEquationRec* Equation) {
  ClearTraceback();
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  uint8_t& off = Settings.Preferences.EnhancedConvergenceOff;
  const uint8_t saved = off;
  off = 1;
  const Extended x = EvaluateEquation(Equation, 0);
  off = saved;
  return x;
}

}  // namespace kov
