#include "app/CommandState.h"

#include "app/SolveTable.h"
#include "app/Workspace.h"
#include "compiler/CompileState.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "solver/SolveState.h"
#include "plot/PlotModel.h"
#include "properties/PropertyState.h"
#include "tables/LookupFiles.h"
#include "tables/TableState.h"
#include "units/UnitTables.h"

namespace kov {

TCommandState Commands;

void ResetEngineState() {
  DisposeAllProblems();
  Compilation.Reset();
  Workspace.Reset();
  Solving.Reset();
  Plots.Reset();  // the plots point into the tables
  Tables.Reset();
  LookupFiles.Reset();
  UnitTables.Reset();
  Program.Reset();
  Settings.Reset();
  Warnings.Reset();
  Run.Reset();
  Commands.Reset();
  Properties.Reset();
  InitProblems();
}

}  // namespace kov
