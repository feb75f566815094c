#include "macro/Calculator.h"

#include <cmath>
#include <memory>

#include "compiler/CompileState.h"
#include "compiler/Statements.h"
#include "compiler/VarTable.h"
#include "core/CodeWords.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "solver/EquationError.h"
#include "solver/Evaluate.h"
#include "solver/SolveState.h"

namespace kov {

namespace {

// The evaluator's mark of a right-hand side of 0.
constexpr Extended ZeroRightSideMark = 1.0000000000011L;

void Warn(const std::string& text) {
  Run.PendingHelpContext = 0;
  DisplayMessage(text, 4, true);
}

// Compiles Text as a detached equation of the main program; with Immediate
// the compile evaluates what it can at once (SUM bounds), as an evaluation
// for the user does. Null with ErrorCode set on a compile error.
std::unique_ptr<TEquationRec> CompileLine(const std::string& text, bool immediate) {
  const bool saved = Solving.ImmediateEvaluation;
  Solving.ImmediateEvaluation = immediate;
  std::unique_ptr<TEquationRec> e = CompileDetached(text);
  Solving.ImmediateEvaluation = saved;
  if (!e && Run.ErrorCode <= 0) Run.ErrorCode = msgSyntaxErrorShort;
  return e;
}

// Evaluates E once as an immediate evaluation (the first addend is not the
// residual's scale, enhanced convergence is off). False with the error shown.
bool EvaluateOnce(TEquationRec* e, Extended& residual) {
  const bool saved = Solving.ImmediateEvaluation;
  Solving.ImmediateEvaluation = true;
  residual = EvaluateDetachedOnce(e);
  Solving.ImmediateEvaluation = saved;
  if (Run.ErrorCode > 0) {
    ShowEquationError(Run.ErrorCode, -1, -1, -1);
    return false;
  }
  return true;
}

bool HasValue(Extended v) {
  return std::isfinite(static_cast<double>(v)) && std::fabs(v / BlankValue) < 0.9999L;
}

}  // namespace

std::string CalculatorValueText(Extended v) {
  std::string s;
  if (std::fabs(v) > 1000000.0L || std::fabs(v) < 1E-6L) s = FormatNumber(v, Settings.MessageNumberFormat);
  else s = FormatNumber(v, MakeFormat(fkFixed, 6));
  if (s.find(Settings.DecimalSeparator) != std::string::npos &&
      s.find_first_of("eE") == std::string::npos)
    while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

int32_t MainVariableCount() {
  return Workspace.MainProblem ? Workspace.MainProblem->Model.VariableCount : 0;
}

void ForgetCalculatorVariables(int32_t count) {
  DropVariablesAfter(Workspace.MainProblem, count);
}

bool CheckCalculatorVariables(const TEquationRec& e, int mode) {
  TProblemRec* m = Workspace.MainProblem;
  if (!m) return true;
  int counted = 0;
  const std::vector<int32_t>& code = e.Code;
  for (size_t i = 0; i < code.size(); ++i) {
    if (!OperandHasArgument(code[i])) continue;
    const bool variable = code[i] == cwVariable;
    if (++i >= code.size() || !variable) continue;
    const TVariableRec* r = m->Var(code[i]);
    if (!r) continue;
    ++counted;
    if (counted < mode) {
      if (r->FirstUse != 0 && r->FirstUse != CalculatorVariableMark) {
        SetMessageParam(1, r->Name);
        Warn(MessageText(msgCalculatorExistingVariable));
        return false;
      }
    } else if (r->FirstUse == 0) {
      SetMessageParam(1, r->Name);
      Warn(MessageText(msgNotDefinedYet));
      return false;
    }
  }
  return true;
}

TCalculatorResult EvaluateCalculatorLine(const std::string& lineIn) {
  TCalculatorResult out;
  const std::string line = TrimText(lineIn);
  if (line.empty()) return out;
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  Workspace.CurrentRoutine = 0;
  Run.ErrorCode = 0;
  if (line[0] == '?') {
    std::unique_ptr<TEquationRec> e = CompileLine(line.substr(1) + "=0", true);
    if (!e) {
      ShowEquationError(Run.ErrorCode, -1, -1, -1);
      out.CompileFailed = true;
      return out;
    }
    if (!CheckCalculatorVariables(*e, 1)) return out;
    Extended v = 0;
    if (!EvaluateOnce(e.get(), v)) return out;
    out.Action = TCalculatorAction::ShowValue;
    out.Value = v;
    out.ValueText = CalculatorValueText(v);
    return out;
  }
  if (line.find('=') == std::string::npos) {
    const std::string word = UpperCase1252(line);
    if (word == "CLEAR") out.Action = TCalculatorAction::Clear;
    else if (word == "EXIT") out.Action = TCalculatorAction::Exit;
    else if (word == "SOLVE") out.Action = TCalculatorAction::Solve;
    else {
      SetMessageParam(1, word.substr(0, 120));
      DisplayMessage(MessageText(msgCalculatorBadInput), 0, false);
    }
    return out;
  }
  std::unique_ptr<TEquationRec> e = CompileLine(line, false);
  if (!e) {
    if (Run.ErrorCode != msgNoEqualSign) {
      ShowEquationError(Run.ErrorCode, -1, -1, -1);
      out.CompileFailed = true;
    }
    Run.ErrorCode = 0;
    return out;
  }
  if (!CheckCalculatorVariables(*e, 2)) return out;
  TProblemRec* m = Workspace.MainProblem;
  const int32_t v = e->Code.size() >= 2 && e->Code[0] == cwVariable ? e->Code[1] : 0;
  TVariableRec* r = m ? m->Var(v) : nullptr;
  // The left side is the defined variable itself: it counts as 0, so that
  // the residual does not depend on a value it may have had.
  const Extended old = r ? r->Value : 0;
  if (r) r->Value = 0;
  Extended residual = 0;
  if (!EvaluateOnce(e.get(), residual)) {
    if (r) r->Value = old;
    return out;
  }
  // The right side's value as the evaluator records it for the equation.
  Extended value = e->Scale;
  if (value == ZeroRightSideMark) value = 0;
  if (!r || !HasValue(value)) {
    if (r) r->Value = old;
    return out;
  }
  r->Value = value;
  r->SavedValue = value;
  r->FirstUse = CalculatorVariableMark;
  if (!r->Name.empty() && r->Name.back() == '$') r->IsString = 1;
  out.Action = TCalculatorAction::Assigned;
  out.Value = value;
  out.Variable = v;
  return out;
}

}  // namespace kov
