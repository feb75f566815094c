// Shared by the table tests: a main program with known variables and an empty
// table state, and a short way to make a parametric or lookup table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/E2eSupport.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kovtest {

class TablesTest : public ::testing::Test {
 protected:
  // The main program's variables come from solving this text.
  virtual std::string Equations() const { return "x = 1.5\ny = 2 * x\nz$ = 'abc'\n"; }

  void SetUp() override {
    kov::TBatchResult r = SolveFresh(Equations());
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    kov::Tables.Reset();
    kov::Settings.Preferences.TableSumRow = 0;
    kov::Run.ErrorCode = 0;
  }
  void TearDown() override {
    kov::Tables.Reset();
    kov::Settings.Preferences.TableSumRow = 0;
    kov::Run.ErrorCode = 0;
  }

  // 1-based index of a main-program variable, 0 when none.
  static int VarNo(const std::string& name) {
    kov::TProblemRec* m = kov::Workspace.MainProblem;
    for (int i = 1; m && i <= m->Model.VariableCount; ++i)
      if (m->Var(i)->Name == name) return i;
    return 0;
  }
  static kov::TVariableRec* Var(const std::string& name) {
    return kov::Workspace.MainProblem->Var(VarNo(name));
  }

  // A parametric table of Runs rows over the named variables, current in its form.
  static kov::TTableForm* MakeParametric(const std::vector<std::string>& vars, int runs,
                                         const std::string& name) {
    kov::Tables.ParamTableVarIndex.assign(vars.size() + 1, 0);
    for (size_t i = 0; i < vars.size(); ++i)
      kov::Tables.ParamTableVarIndex[i + 1] = static_cast<int16_t>(VarNo(vars[i]));
    kov::Tables.NewTableKind = kov::tkParametric;
    kov::Tables.TableRows[1] = runs;
    kov::Tables.TableCols[1] = static_cast<int>(vars.size());
    kov::TTableForm* f = kov::CreateTableForm();
    f->TableName = name;
    f->MultipleTableRefresh();
    return f;
  }

  static kov::TTableForm* MakeLookup(int rows, int cols, const std::string& name) {
    kov::Tables.NewTableKind = kov::tkLookup;
    kov::Tables.TableRows[2] = rows;
    kov::Tables.TableCols[2] = cols;
    kov::TTableForm* f = kov::CreateTableForm();
    f->TableName = name;
    f->MultipleTableRefresh();
    return f;
  }

  // The display text of a cell (Check 2).
  static std::string CellText(kov::TTableForm* f, int row, int col, int table = 0) {
    std::string text;
    uint8_t input = 0;
    f->GetMyCell(table, row, col, text, input, 2);
    return text;
  }
  static uint8_t InputFlag(kov::TTableForm* f, int row, int col) {
    std::string text;
    uint8_t input = 0;
    f->GetMyCell(0, row, col, text, input, 2);
    return input;
  }
  static kov::Extended Cell(kov::TTableForm* f, int row, int col, int table = 0) {
    std::string text;
    uint8_t input = 0;
    return f->GetMyCell(table, row, col, text, input, 2);
  }
};

}  // namespace kovtest
