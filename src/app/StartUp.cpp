#include "app/StartUp.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/CurveFit.h"
#include "app/Distributable.h"
#include "app/DocumentFile.h"
#include "app/LookupColumnFormula.h"
#include "app/SolveCommand.h"
#include "diagram/DiagramModel.h"
#include "app/Workspace.h"
#include "compiler/OutsideTranslate.h"
#include "compiler/Common.h"
#include "compiler/CompilerHooks.h"
#include "compiler/EquationRecords.h"
#include "compiler/FunctionCalls.h"
#include "compiler/Routines.h"
#include "compiler/TableTranslate.h"
#include "compiler/VarTable.h"
#include "core/CoreHooks.h"
#include "core/FluidTable.h"
#include "core/FunctionTable.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "properties/Fluid.h"
#include "units/PreferencesFile.h"
#include "properties/IdealGas.h"
#include "properties/HelmholtzFluidTypes.h"
#include "properties/CryogenHydrocarbonFluidTypes.h"
#include "properties/RefrigerantHydrogenEthanolFluids.h"
#include "properties/AlkaneFluids.h"
#include "properties/Janaf.h"
#include "properties/MHFluid.h"
#include "properties/MoistAir.h"
#include "properties/OutsideLibrary.h"
#include "properties/SteamNBS.h"
#include "properties/SteamIAPWSFluid.h"
#include "solver/Integration.h"
#include "solver/OutsideCalls.h"
#include "solver/PropDispatch.h"
#include "solver/SolveState.h"
#include "solver/SolverHooks.h"
#include "solver/TableFunctions.h"
#include "solver/Traceback.h"
#include "tables/AlterValues.h"
#include "tables/LookupFiles.h"
#include "tables/TableEditing.h"
#include "tables/TableFiles.h"
#include "units/NamedConstants.h"
#include "units/UnitsHooks.h"
#include "units/UnitTables.h"
#include "units/UnitsList.h"

namespace kov {

// JANAF is served by the program itself through the outside-procedure call
// (chain form); its data file, JANAF.DLP, sits with the other data files, and
// the call makes that folder current while it runs.
static void JanafChainEntry(char* s, int32_t mode, TExternalValueNode* inputs,
                            TExternalValueNode* outputs) {
  Janaf(s, mode, inputs, outputs);
}

static void RegisterJanafProcedure(const std::string& dataFolder) {
  AddBuiltinProcedureRecord("JANAF", JanafChainEntry, nullptr);
  if (TExternalRoutine* r = FindExternalProcedure("JANAF")) r->Folder = dataFolder;
  // The outside property library's link, in the array form: it loads the
  // library only from the folder the preferences name.
  AddBuiltinProcedureRecord("KOVREFP6", nullptr, KovRefp6);
  // Curve fits of arrays inside equations, in the array form.
  AddBuiltinProcedureRecord("CURVEFIT1D", nullptr, CurveFit1D);
}

void InstallEngineHooks() {
  TCoreHooks& core = CoreHooks();
  core.FindVariable = &FindVarIndex;
  core.TracebackAvailable = [] { return Solving.TracebackList.size() > 1; };
  // A distributable program takes its settings, units and constants from
  // the bundle appended to its own file.
  core.ReadBundleDefaults = &ReadBundleDefaults;
  // The compile statistics count the diagram's input boxes while it is shown.
  core.DiagramInputQuery = [] {
    const TDiagramModel& d = Diagram();
    if (!d.Shown) return -1;
    return static_cast<int>(std::count_if(d.Texts.begin(), d.Texts.end(),
                                          [](const TDiagramTextRec& t) { return t.Kind == dkInput; }));
  };
  UnitsHooks().PropertyCallShape = &DescribePropertyCall;
  UnitsHooks().TableCallUnits = &TableCallUnitsForCheck;
  TCompilerHooks& compiler = CompilerHooks();
  compiler.RunSolve = &RunSolve;
  compiler.InitProblems = &InitProblems;
  // KOVFILEDIR$: the folder the open document was read from or saved to;
  // empty (the program folder) for a document that has no file yet.
  compiler.DocumentFolder = [] {
    const std::string& name = Workspace.Document.FileName;
    if (name.empty()) return std::string();
    return std::filesystem::absolute(std::filesystem::path(name)).parent_path().string();
  };
  // A library document (".LIB" as the program writes it) loads by its text.
  compiler.LibraryDocumentText = &LibraryDocumentText;
  // Calls of routines whose locals share main-program variables ($COMMON)
  // depend on those variables.
  SolverHooks().BlockingRoutineLinks = &RoutineCommonLinks;
  // The translators of built-in and property calls, and the evaluator's
  // handlers of the property code words.
  InstallFunctionCallTranslators();
  InstallPropertyDispatch();
  // The substance types of the property library.
  RegisterIdealGasFluids();
  RegisterMHFluids();
  RegisterSteamFluids();
  RegisterHelmholtzFluids();
  RegisterHelmholtzFluidTypes();
  RegisterCryogenHydrocarbonFluidTypes();
  RegisterRefrigerantHydrogenEthanolFluids();
  RegisterAlkaneFluids();
  RegisterMoistAirFluids();
  // Calls of the user's compiled routines (functions and CALLs).
  InstallOutsideTranslators();
  // A lookup file read over a table of the same name forgets the solution.
  SetLookupClearSolutionHook(&ClearSolution);
  // Columns inserted, deleted or moved in a table: the equations that
  // address its columns are compiled again.
  SetTableLayoutHook([](int32_t) { ClearSolution(2); });
  // The formulas of lookup columns compile and evaluate through the equations.
  ColumnFormulaEvaluator() = &EvaluateColumnFormula;
  // A retrieved parametric table may name variables the equations lack.
  SetAddMainVariableHook([](const std::string& name) -> int32_t {
    if (!Workspace.MainProblem) InitProblems();
    if (!Workspace.MainProblem) return 0;
    const int32_t savedError = Run.ErrorCode;
    const TCurrentProblemScope inMain(Workspace.MainProblem);
    Run.ErrorCode = 0;
    int32_t n = FindVarIndex(name);
    if (n == 0) {
      CheckVariableName(name);
      if (Run.ErrorCode <= 0) AddVariable(name.substr(0, MaxNameLength));
      if (Run.ErrorCode <= 0) n = Workspace.MainProblem->Model.VariableCount;
    }
    Run.ErrorCode = savedError;
    return n;
  });
  // The integral function, INTEGRALVALUE and the integration stepping.
  InstallIntegration();
  // The table and lookup functions: their translators and evaluator steps.
  InstallTableTranslators();
  InstallTableFunctions();
  // What the first call wired up is what a reset of the program's state
  // restores; the windows' later wiring is theirs to redo.
  static bool kept = false;
  if (!kept) KeepStartUpState();
  kept = true;
}

char ApplyLocaleDecimalSeparator(char sep) {
  if (sep != '.' && sep != ',') {
    DisplayMessage(MessageText(msgBadDecimalSeparator), 4, false);
    sep = ',';
  }
  SetDecimalSeparator(sep);
  Settings.ListSeparator = sep == ',' ? ';' : ',';
  BuildTranslatorCharSets();
  return sep;
}

bool InitializeGlobals(bool startup) {
  Program.LetterSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  Program.ProgramVersion = "8.133";
  Program.BuildDateText = " (06/02/08)";
  Settings.DefaultVarInfo = FactoryDefaultVarInfo();
  Settings.SavedDefaultVarInfo = FactoryDefaultVarInfo();

  ApplyLocaleDecimalSeparator(LocaleDecimalSeparator());

  InstallEngineHooks();
  if (!Workspace.MainProblem) InitProblems();
  InitMainProblem();
  BuildFunctionTable();
  BuildFluidTables();
  if (Workspace.MainProblem) {
    Workspace.MainProblem->Model.TextStart = 0;
    Workspace.MainProblem->Model.TextEnd = 999999;
  }
  Run.StopRequested = false;
  Run.ErrorCode = 0;

  // A missing or damaged defaults file is reported and the factory settings
  // stand in for it; the units list and the constants do not depend on it, so
  // they are loaded all the same (without them every unit and constant of a
  // later text would fail with a message that hides the cause).
  const bool defaultsRead = ReadDefaultsFile("", startup);
  if (!defaultsRead) {
    DisplayMessage(MessageText(msgDefaultsFileBad), 0, true);
    SetFactoryDefaults();
  }
  // The units list, then the named constants (whose English values it converts).
  // A default variable-information file beside the data may replace the
  // first-letter defaults.
  SetUserUnitDesignationsFolder(UserSettingsFolder());
  ReadDefaultVarInfoFile();
  LoadUnitsDatabase(Program.ProgramDir);
  // The named constants: this user's own once changed, else the data
  // folder's, which every user starts from.
  if (const std::string& user = UserListsFolder();
      !Run.DistributableMode && !user.empty() && FileExistsOnPath(user + "/" + ConstantsFileName)) {
    UnitTables.ConstantsFolder = user;
    LoadConstants(user);
  } else {
    LoadConstants(Program.ProgramDir);
  }
  RegisterJanafProcedure(Program.ProgramDir);
  // The unit designations offered for the unit system in force.
  Settings.DefaultUnitsFileName = UnitDesignationsFileToRead(Settings.UnitSystem.System);
  if (FileExistsOnPath(Settings.DefaultUnitsFileName)) LoadUnitDesignations();
  Program.MaxVariables = MaxVariablesLimit;
  if (!defaultsRead) Run.ErrorCode = msgDefaultsFileBad;
  return defaultsRead;
}

std::string UserSettingsFolder() {
  std::string folder;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
    folder = x;
  } else if (const char* h = std::getenv("HOME"); h && *h == '/') {
    folder = std::string(h) + "/.config";
  }
  if (folder.empty()) return folder;
  return folder + "/kovrix";
}

std::string UserSettingsFile(const std::string& Name) {
  const std::string folder = UserSettingsFolder();
  if (folder.empty()) return Program.ProgramDir + Name;
  return folder + "/" + Name;
}

std::string SettingsFileToRead(const std::string& UserFile, const std::string& DefaultFile) {
  std::error_code ec;
  if (UserFile.empty() || !std::filesystem::exists(UserFile, ec)) return DefaultFile;
  return UserFile;
}

std::string DefaultPreferencesFileName() { return UserSettingsFile(PreferencesFileBaseName); }

bool ReadPreferencesAtStartUp() {
  if (Settings.PreferencesFileName.empty()) Settings.PreferencesFileName = DefaultPreferencesFileName();
  if (!FileExistsOnPath(Settings.PreferencesFileName)) return false;
  return ReadPreferencesFileQuietly(Settings.PreferencesFileName);
}

bool WritePreferencesAtEnd() {
  SaveUnitDesignations();
  // The settings a document's preferences file brought are not the user's.
  RestoreUsersOwnPreferences();
  if (Settings.PreferencesFileName.empty()) Settings.PreferencesFileName = DefaultPreferencesFileName();
  const std::string& name = Settings.PreferencesFileName;
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    std::error_code ec;
    std::filesystem::create_directories(name.substr(0, slash), ec);
  }
  return WritePreferencesFile(name);
}

}  // namespace kov
