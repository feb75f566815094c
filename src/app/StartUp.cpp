#include "app/StartUp.h"

#include <clocale>
#include <string>

#include "app/SolveCommand.h"
#include "app/Workspace.h"
#include "compiler/Common.h"
#include "compiler/CompilerHooks.h"
#include "compiler/EquationRecords.h"
#include "compiler/FunctionCalls.h"
#include "compiler/Routines.h"
#include "compiler/VarTable.h"
#include "core/CoreHooks.h"
#include "core/FluidTable.h"
#include "core/FunctionTable.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "properties/Fluid.h"
#include "solver/PropDispatch.h"
#include "solver/SolverHooks.h"
#include "solver/Traceback.h"
#include "units/NamedConstants.h"
#include "units/UnitsHooks.h"
#include "units/UnitsList.h"

namespace kov {

void InstallEngineHooks() {
  TCoreHooks& core = CoreHooks();
  core.FindVariable = &FindVarIndex;
  core.TracebackAvailable = [] { return TracebackList.size() > 1; };
  UnitsHooks().PropertyCallShape = &DescribePropertyCall;
  TCompilerHooks& compiler = CompilerHooks();
  compiler.RunSolve = &RunSolve;
  compiler.InitProblems = &InitProblems;
  // Calls of routines whose locals share main-program variables ($COMMON)
  // depend on those variables.
  SolverHooks().BlockingRoutineLinks = &RoutineCommonLinks;
  // The translators of built-in and property calls, and the evaluator's
  // handlers of the property code words.
  InstallFunctionCallTranslators();
  InstallPropertyDispatch();
}

char ApplyLocaleDecimalSeparator(char sep) {
  if (sep != '.' && sep != ',') {
    DisplayMessage(MessageText(msgBadDecimalSeparator), 4, false);
    sep = ',';
  }
  SetDecimalSeparator(sep);
  ListSeparator = sep == ',' ? ';' : ',';
  BuildTranslatorCharSets();
  return sep;
}

bool InitializeGlobals(bool startup) {
  LetterSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  ProgramVersion = "8.133";
  BuildDateText = " (06/02/08)";
  DefaultVarInfo = FactoryDefaultVarInfo();
  SavedDefaultVarInfo = FactoryDefaultVarInfo();

  char sep = '.';
  if (const std::lconv* lc = std::localeconv(); lc && lc->decimal_point && *lc->decimal_point)
    sep = lc->decimal_point[0];
  ApplyLocaleDecimalSeparator(sep);

  InstallEngineHooks();
  if (!MainProblem) InitProblems();
  InitMainProblem();
  BuildFunctionTable();
  BuildFluidTables();
  if (MainProblem) {
    MainProblem->Model.TextStart = 0;
    MainProblem->Model.TextEnd = 999999;
  }
  StopRequested = false;
  ErrorCode = 0;

  if (!ReadDefaultsFile("", startup)) {
    ErrorCode = msgDefaultsFileBad;
    DisplayMessage(MessageText(msgDefaultsFileBad), 0, true);
    return false;
  }
  // The units list, then the named constants (whose English values it converts).
  LoadUnitsDatabase(ProgramDir);
  LoadConstants(ProgramDir);
  MaxVariables = MaxVariablesLimit;
  return true;
}

}  // namespace kov
