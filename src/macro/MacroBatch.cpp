#include "macro/MacroBatch.h"

#include <filesystem>
#include <vector>

#include "app/BatchSolve.h"
#include "core/Problems.h"
#include "core/MessageTally.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/NotedFileNames.h"
#include "core/VarNames.h"
#include "core/WorkspaceState.h"
#include "macro/MacroRunner.h"
#include "tables/TableState.h"

namespace kov {

namespace {

bool HoldsValue(Extended x) { return x <= CellValueLimit && x != UnsetMark; }

// A blank value (none was given or calculated) is printed as nothing.
std::string ValueLine(const std::string& name, Extended value, bool isString) {
  if (isString) return name + "='" + GetStringConstant(static_cast<int>(value)) + "'\n";
  return name + "=" + (value == BlankValue ? std::string() : BatchValueText(value)) + "\n";
}

// The variables of the solution the workspace holds, in display order.
std::vector<TMacroState::TSolvedValue> WorkspaceSolution(const TProblemRec& m) {
  std::vector<TMacroState::TSolvedValue> values;
  for (int i = 1; i <= m.Model.DisplayCount; ++i) {
    const TVariableRec* r = m.Var(m.Model.DisplayList[i]);
    if (r && r->DisplayStyle != 0)
      values.push_back({ModuleVarDisplayName(r->Name), m.Model.DisplayList[i], r->Value, r->IsString});
  }
  return values;
}

}  // namespace

void KeepSolvedValues() {
  const TProblemRec* m = Workspace.MainProblem;
  Macro.SolvedValues.clear();
  if (m && Workspace.SolutionAvailable) Macro.SolvedValues = WorkspaceSolution(*m);
}

std::string MacroBatchOutput() {
  std::string out;
  TProblemRec* m = Workspace.MainProblem;
  if (m) {
    // The solution: the variables as a solve left them while the workspace
    // holds it, else what the run's last successful SOLVE found (a later
    // compile took it from the workspace, a failed solve left guesses). A
    // value the macro set since is printed as it stands now.
    const std::vector<TMacroState::TSolvedValue> solution =
        Workspace.SolutionAvailable ? WorkspaceSolution(*m) : Macro.SolvedValues;
    std::vector<int32_t> listedVariables;
    for (const TMacroState::TSolvedValue& v : solution) {
      bool setByMacro = false;
      for (const auto& entry : Run.MacroSetVariables) setByMacro = setByMacro || entry.second == v.Variable;
      const TVariableRec* r = setByMacro ? m->Var(v.Variable) : nullptr;
      out += ValueLine(v.Name, r ? r->Value : v.Value, r ? r->IsString : v.IsString);
      listedVariables.push_back(v.Variable);
    }
    // What the macro set and no solve has listed since.
    for (const auto& [name, v] : Run.MacroSetVariables) {
      bool listed = false;
      for (const int32_t l : listedVariables) listed = listed || l == v;
      const TVariableRec* r = m->Var(v);
      if (!listed && r && HoldsValue(r->Value)) out += ValueLine(r->Name, r->Value, r->IsString);
    }
    for (int i = 1; i <= m->Model.DisplayCount; ++i) {
      const TVariableRec* r = m->Var(m->Model.DisplayList[i]);
      // Only the calculated variables of the last propagation (order 0): a
      // measured variable's uncertainty was given, and one calculated in an
      // earlier propagation is no longer current.
      if (!r || r->IsString || r->UncertaintyMark != 0 || r->UncertaintyOrder != 0 ||
          !HoldsValue(r->Uncertainty))
        continue;
      out += "uncertainty(" + ModuleVarDisplayName(r->Name) + ")=" +
             BatchValueText(r->Uncertainty) + "\n";
    }
  }
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (!form) return out;
  // The current table's working copy goes back into its record first.
  form->MultipleTableRefresh();
  const auto& tables = Tables.TableLists[tkParametric];
  for (size_t t = 0; t < tables.size(); ++t) {
    const int32_t number = static_cast<int32_t>(t) + 1;
    const std::string tableName = tables[t]->Name;
    const int32_t rows = form->TableRowCount(number);
    for (const TTableColumn* c = form->TableColumns(number); c; c = c->Next.get()) {
      std::string column;
      GetColumnHeaderName(c, column);
      for (int32_t row = 1; row <= rows && row < static_cast<int32_t>(c->Values.size()); ++row) {
        const Extended x = c->Values[static_cast<size_t>(row)];
        if (!HoldsValue(x)) continue;
        out += ValueLine(tableName + "[" + std::to_string(row) + "," + column + "]", x, c->IsString);
      }
    }
  }
  return out;
}

TMacroBatchResult RunMacroBatch(const std::string& name) {
  TMacroBatchResult result;
  Run.BatchMode = true;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path start = fs::current_path(ec);
  // A name relative to where the program was started stays so.
  // MACROWINDOW names the macro window's lines (here: says there is none).
  const std::string path =
      fs::path(name).is_absolute() || IsMacroWindowName(name) ? name : (start / name).string();
  const int32_t errorsBefore = ErrorsReported();
  RunMacro(path);
  fs::current_path(start, ec);
  // A file's name in the log reads as the file system has it.
  for (const std::string& line : Macro.LogLines) result.ErrorOutput += MessageTextToUtf8(line) + "\n";
  result.Output = TextToUtf8(MacroBatchOutput());
  if (Macro.ErrorNumber > 0) {
    result.ExitCode = 1;
    result.ErrorOutput +=
        "Error " + std::to_string(Macro.ErrorNumber) + ": " + MessageTextToUtf8(Macro.ErrorText) + "\n";
  } else if (ErrorsReported() != errorsBefore) {
    // Errors the run went on after (said in the log above): no success.
    result.ExitCode = 1;
  }
  return result;
}

}  // namespace kov
