#include "app/LookupColumnFormula.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "compiler/Statements.h"
#include "compiler/VarTable.h"
#include "core/CodeWords.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "solver/EquationError.h"
#include "solver/Evaluate.h"
#include "tables/AlterValues.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// The status of a variable that only a command uses: never an unknown, never
// offered in the lists of variables.
constexpr int16_t InternalVariable = -9;

bool HasValue(Extended v) {
  return std::isfinite(v) && v != UnsetMark && std::fabs(v / BlankValue) < 0.9999L;
}

// The scratch variable, found or created; 0 with ErrorCode set when the
// variable table is full.
int32_t ScratchVariable(TProblemRec* m) {
  int32_t v = FindVarIndex(FormulaScratchVariable);
  if (v == 0 && Run.ErrorCode <= 0) {
    AddVariable(FormulaScratchVariable);
    if (Run.ErrorCode > 0) return 0;
    v = m->Model.VariableCount;
  }
  if (TVariableRec* r = m->Var(v)) r->FirstUse = InternalVariable;
  return v;
}

// ErrorCode 321 when a variable the equation reads (other than Scratch) is
// not used by the equations or has no value.
void CheckReadVariables(const TEquationRec& e, TProblemRec* m, int32_t scratch) {
  const std::vector<int32_t>& code = e.Code;
  for (size_t i = 0; i < code.size(); ++i) {
    if (!OperandHasArgument(code[i])) continue;
    const bool variable = code[i] == cwVariable;
    if (++i >= code.size() || !variable || code[i] == scratch) continue;
    const TVariableRec* r = m->Var(code[i]);
    if (!r || (r->FirstUse != 0 && HasValue(r->Value))) continue;
    Run.ErrorCode = msgNotDefinedYet;
    SetMessageParam(1, "The value of variable " + r->Name);
    return;
  }
}

// A detached compile gives a variable the letter case the formula writes
// (upper case, once translated): the equations keep their own.
void RestoreNames(TProblemRec* m, const std::vector<std::string>& names) {
  for (size_t v = 1; v < names.size(); ++v)
    if (TVariableRec* r = m->Var(static_cast<int32_t>(v))) r->Name = names[v];
}

// The value of row Row's formula, or false with ErrorCode set.
bool EvaluateRow(const std::string& translated, int32_t row, TProblemRec* m,
                 const std::vector<std::string>& names, Extended& value) {
  const int32_t scratch = ScratchVariable(m);
  if (scratch == 0) return false;
  const int32_t known = m->Model.VariableCount;
  std::unique_ptr<TEquationRec> e =
      CompileDetached(std::string(FormulaScratchVariable) + "=" + FormulaForRow(translated, row));
  RestoreNames(m, names);
  if (Run.ErrorCode > 0) return false;
  if (m->Model.VariableCount > known) {
    // A name that the equations do not know is a new variable without a value.
    Run.ErrorCode = msgFormulaVariableUndefined;
    SetMessageParam(1, m->Var(m->Model.VariableCount)->Name);
    return false;
  }
  if (!e) {
    Run.ErrorCode = msgSyntaxErrorShort;
    return false;
  }
  CheckReadVariables(*e, m, scratch);
  if (Run.ErrorCode > 0) return false;
  // The equation is Scratch = formula: with Scratch 0 its residual is the
  // formula's value with the sign changed.
  m->Var(scratch)->Value = 0;
  value = -EvaluateDetachedOnce(e.get());
  if (Run.ErrorCode > 0) return false;
  // The evaluator's mark of a zero result.
  if (value == 1.0000000000011L) value = 0;
  return true;
}

}  // namespace

bool EvaluateColumnFormula(TTableForm& form, TTableColumn& column, int32_t a, int32_t b,
                           const std::string& formula) {
  TProblemRec* m = Workspace.MainProblem;
  Run.ErrorCode = 0;
  // The rows are no runs of a table solution: no message takes a run prefix.
  const int32_t runNumber = Run.TableRunNumber;
  Run.TableRunNumber = 0;
  std::string translated;
  bool ok = m != nullptr &&
            TranslateColumnRefs(formula, form.TableName, Tables.TableCols[form.Kind], column.ColNo,
                                translated);
  const int32_t before = m ? m->Model.VariableCount : 0;
  std::vector<std::string> names(static_cast<size_t>(before) + 1);
  for (int32_t v = 1; v <= before; ++v)
    if (const TVariableRec* r = m->Var(v)) names[static_cast<size_t>(v)] = r->Name;
  const TCurrentProblemScope inMain;
  if (ok) {
    inMain.Switch(m);
    const int32_t table = form.TableNo;
    for (int32_t r = a; r <= b && ok; ++r) {
      Extended value = 0;
      ok = EvaluateRow(translated, r, m, names, value);
      // A Lookup of another table of the window makes that one current.
      if (form.TableNo != table) {
        form.TabIndex = table - 1;
        form.TabControl1Change();
      }
      if (ok) WriteColumnValues(form, column, r, {value});
    }
  }
  if (m) {
    DropVariablesAfter(m, before);
    inMain.Switch(m);
  }
  if (!ok) {
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgSyntaxErrorShort;
    ShowEquationError(Run.ErrorCode, 0, 0, 0);
  } else {
    column.Formula = formula;
    Run.ErrorCode = 0;
  }
  Run.TableRunNumber = runNumber;
  return ok;
}

}  // namespace kov
