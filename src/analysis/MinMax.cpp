// The Min/Max driver: the degrees-of-freedom test, the run with its set-up and
// ending, the evaluation of the objective through one solve of the compiled
// problem (call counting, penalties for failed solves, the best point, the log
// file) and the call limit.
#include "analysis/MinMax.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/AnalysisRandom.h"
#include "analysis/MinMaxRun.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "core/CheckedMath.h"
#include "core/CompileStats.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/Records.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/Warnings.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"
#include "solver/Integration.h"
#include "solver/SingleEquation.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"
#include "tables/ArraysTable.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

static_assert(TMinMaxSettings{}.Seed == DefaultAnalysisSeed, "one default seed");

TMinMaxSettings& MinMaxSettings() { return Workspace.MinMaxSettings; }

namespace {

// The open log file and the warnings mark of the run in progress, and how
// the last run ended.
struct TMinMaxFiles {
  std::FILE* Log = nullptr;
  int32_t WarningMark = 0;
  bool StoppedWhileImproving = false;
  // The last run ended at its call limit without converging: the limit
  // it had then.
  uint16_t EndedAtCallLimit = 0;
};

// Said when a run stopped on its step test while still improving.
constexpr int32_t msgMinMaxStoppedWhileImproving = 1004;
constexpr int32_t msgMinMaxCallLimitReached = 1005;
constexpr int32_t msgMinMaxPastCallLimit = 1006;
TMinMaxFiles& Files() {
  static TMinMaxFiles files;
  return files;
}
// A reset closes a log a stopped run left open.
TStateRegistration minMaxFilesEntry{{"MinMaxFiles", "analysis/MinMax.cpp", TStateKind::Singleton, slAnalysis, 1, [] {
                                      CloseMinMaxLog();
                                      Files() = {};
                                    }, {}, {SpanOf(Files())}}};

// Limits at or beyond these are not set (the factory limits are +-1E3999).
constexpr Extended UnsetLimit = 9.99E3998L;

void LogLine(const std::string& line) {
  if (std::FILE* f = Files().Log) {
    std::fputs(TextToUtf8(line).c_str(), f);
    std::fputc('\n', f);
  }
}

std::string LogPoint(Extended f, const TMinMaxRun& r, const std::string& firstField) {
  std::string line = firstField.empty() ? MinMaxLogNumber(f) : firstField;
  for (int i = 1; i <= r.n; ++i) line += "\t" + MinMaxLogNumber(r.Var(i)->Value);
  line += "\t" + std::to_string(r.Settings->CallCount);
  return line;
}

// A guess, lower or upper limit given by another variable follows that
// variable's new value.
void RefreshLinks(TMinMaxRun& r, TVariableRec* v, bool guess) {
  auto linked = [&r](int16_t link, Extended& field) {
    if (link > 0)
      if (const TVariableRec* from = r.Main->Var(link)) field = from->Value;
  };
  if (guess) linked(v->GuessLink, v->Guess);
  linked(v->LowerLink, v->Lower);
  linked(v->UpperLink, v->Upper);
}

bool LargeResidual(const TProblemRec* p) {
  const Extended tol = Settings.StopCriteria.ResidualTolerance;
  for (const TEquationRec* e = p->Model.EquationList; e; e = e->Next)
    if (e->RelativeResidual != BlankValue && std::fabs(e->RelativeResidual) > tol) return true;
  return false;
}

Extended ObjectiveValue(const TMinMaxRun& r) { return r.ObjectiveVar()->Value * Run.MinMaxSign; }

std::string UnitName(const TVariableRec* v) { return v ? v->Name : std::string("?"); }

}  // namespace

// ---- The run context --------------------------------------------------------------

TVariableRec* TMinMaxRun::Var(int i) const { return Main->Var(Settings->Vars[static_cast<size_t>(i)]); }
TVariableRec* TMinMaxRun::ObjectiveVar() const { return Main->Var(ObjectiveIndex); }
Extended TMinMaxRun::Lower(int i) const { return ToScaled(i, Var(i)->Lower); }
Extended TMinMaxRun::Upper(int i) const { return ToScaled(i, Var(i)->Upper); }
Extended TMinMaxRun::ToUnits(int i, Extended u) const {
  return Origin[static_cast<size_t>(i)] + u * Span[static_cast<size_t>(i)];
}
Extended TMinMaxRun::ToScaled(int i, Extended x) const {
  return (x - Origin[static_cast<size_t>(i)]) / Span[static_cast<size_t>(i)];
}

// ---- Log file ------------------------------------------------------------------------

std::string MinMaxLogNumber(Extended value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%23.15LE", value);
  return buf;
}

bool MinMaxLogOpen() { return Files().Log != nullptr; }

void CloseMinMaxLog() {
  if (Files().Log) std::fclose(Files().Log);
  Files().Log = nullptr;
}

bool OpenMinMaxLog() {
  CloseMinMaxLog();
  TMinMaxSettings& s = MinMaxSettings();
  if (s.LogMode == 0 || s.LogFileName.empty()) return true;
  // The log is written as the search goes: opened in place, but never on a
  // pipe (the open would wait for ever), a link or a device.
  int io = 0;
  Files().Log = OpenLogFile(s.LogFileName, io);
  if (!Files().Log) {
    ShowWriteFailure(s.LogFileName, io);
    s.LogMode = 0;
    return false;
  }
  TProblemRec* m = Workspace.MainProblem;
  std::string header = UnitName(m ? m->Var(s.Objective) : nullptr) + "\t";
  for (int i = 1; i <= s.VarCount && i <= MaxMinMaxVariables; ++i)
    header += UnitName(m ? m->Var(s.Vars[static_cast<size_t>(i)]) : nullptr) + "\t";
  header += "Function Calls";
  if (s.Method == 3) header += "\tGeneration";
  LogLine(header);
  return true;
}

// ---- Evaluation ------------------------------------------------------------------------

void EvaluateObjective(TMinMaxRun& r) {
  TMinMaxSettings& s = *r.Settings;
  Run.ErrorCode = 0;
  r.EvalWarning = false;
  ++s.CallCount;
  const TCurrentProblemScope inMain(r.Main);
  // Every trial solve may be the one the user stops (a small problem's solve
  // may not poll by itself).
  if (!Run.StopRequested) CheckUserBreak();
  SolveProblem();
  if (Run.ErrorCode <= 0) CheckConstrainedEquations(true);
  DrawProgress();
  if (Run.ErrorCode <= 0) return;
  std::string text = Run.ErrorCode == msgTextInErrorText ? Run.ErrorText : MessageText(Run.ErrorCode);
  if (Run.ErrorCode == msgIterationLimit) {
    Run.PendingHelpContext = 46;
    const size_t dot = text.find('.');
    if (dot != std::string::npos) text.resize(dot + 1);
  }
  if (Run.ErrorCode == msgCancelledByUser) r.GiveUp = r.Cancelled = true;
  text = "Call " + std::to_string(s.CallCount % 100000) + ": " + text;
  if (Run.TableRunNumber > 0) text = "Run " + std::to_string(Run.TableRunNumber % 100000) + ", " + text;
  if (s.StopOnError) {
    Run.ErrorText = text;
    if (!r.GiveUp) Run.ErrorCode = msgTextInErrorText;
  } else {
    r.EvalWarning = true;
    // The trial solve has ended: the block it left unfinished is no block
    // being solved, so it must not silence this warning as it silences the
    // probes of a block that has not started; the preference still decides.
    if (Settings.Preferences.DisplayWarningsPref) AddWarning(text, true);
    Run.ErrorCode = 0;
  }
}

namespace {

// The common part of the three evaluation forms after the solve: the
// penalty, the logs and the best point. Normalised: the genetic form (which
// maximises).
Extended AfterEvaluation(TMinMaxRun& r, Extended penalty, bool normalised,
                         const std::array<Extended, 21>& point) {
  TMinMaxSettings& s = *r.Settings;
  Extended f = ObjectiveValue(r);
  const bool failed = LargeResidual(r.Main) || r.EvalWarning;
  if (failed && (!normalised || Run.MinMaxBestValue > -BlankValue)) f = penalty;
  const uint8_t mode = s.LogMode;
  if (normalised) {
    if (mode == 1 && Run.ErrorCode == 0)
      LogLine(LogPoint(f, r, failed ? "***DID NOT CONVERGE***" : MinMaxLogNumber(f * Run.MinMaxSign)) +
              "\t" + std::to_string(Run.MinMaxGeneration));
    if (f > Run.MinMaxBestValue) {
      Run.MinMaxBestValue = f;
      for (int i = 1; i <= r.n; ++i) Run.MinMaxBestPoint[static_cast<size_t>(i)] = point[static_cast<size_t>(i)];
      s.BestGeneration = Run.MinMaxGeneration;
      if (mode == 2)
        LogLine(LogPoint(f, r, MinMaxLogNumber(r.ObjectiveVar()->Value)) + "\t" +
                std::to_string(Run.MinMaxGeneration));
    }
    return f;
  }
  if (mode == 1 && Run.ErrorCode == 0) LogLine(LogPoint(f, r, ""));
  if (f < Run.MinMaxBestValue) {
    Run.MinMaxBestValue = f;
    for (int i = 1; i <= r.n; ++i) Run.MinMaxBestPoint[static_cast<size_t>(i)] = point[static_cast<size_t>(i)];
    if (mode == 2) {
      // The best point as recorded (not moved inside the limits).
      std::string line = MinMaxLogNumber(f);
      for (int i = 1; i <= r.n; ++i) line += "\t" + MinMaxLogNumber(point[static_cast<size_t>(i)]);
      LogLine(line + "\t" + std::to_string(s.CallCount));
    }
  }
  return f;
}

Extended EvaluateOneVariable(TMinMaxRun& r, Extended t) {
  TVariableRec* v = r.Var(1);
  v->Value = r.ToUnits(1, t);
  r.Main->Work.Iteration = 1;
  r.EvalWarning = false;
  if (Run.ErrorCode <= 0 && r.Main->Work.UnknownCount > 0) {
    EvaluateObjective(r);
    RefreshLinks(r, v, true);
  }
  std::array<Extended, 21> point{};
  point[1] = r.ToUnits(1, t);
  return AfterEvaluation(r, Run.MinMaxBestValue + 1.0L, false, point);
}

}  // namespace

namespace {
bool AskDoubleCallLimit(TMinMaxRun& r);
}  // namespace

Extended LineObjective(TMinMaxRun& r, Extended t) {
  CheckUserBreak();
  r.EvalWarning = false;
  ClearWarningsAfter(Files().WarningMark);
  Extended f;
  if (r.n == 1) {
    f = EvaluateOneVariable(r, t);
  } else {
    std::array<Extended, 21> x{};
    for (int i = 1; i <= r.n; ++i)
      x[static_cast<size_t>(i)] = r.P[static_cast<size_t>(i)] + t * r.D[static_cast<size_t>(i)];
    f = EvaluateAtPoint(r, x);
  }
  if (r.Settings->CallCount > r.Settings->MaxCalls && Run.ErrorCode <= 0 && !AskDoubleCallLimit(r))
    Run.ErrorCode = msgMinMaxCallLimit;
  return f;
}

namespace {

// At x [1..n] in the variables' own units, each coordinate moved inside its
// limits; the best point keeps x as it was given.
Extended EvaluateAtUnits(TMinMaxRun& r, const std::array<Extended, 21>& x) {
  for (int i = 1; i <= r.n; ++i) {
    TVariableRec* v = r.Var(i);
    Extended value = x[static_cast<size_t>(i)];
    if (value < v->Lower) value = v->Lower;
    if (value > v->Upper) value = v->Upper;
    v->Value = value;
  }
  r.Main->Work.Iteration = 1;
  r.EvalWarning = false;
  if (Run.ErrorCode <= 0 && r.Main->Work.UnknownCount > 0) EvaluateObjective(r);
  const Extended best = Run.MinMaxBestValue;
  return AfterEvaluation(r, best + 10 * std::fabs(best), false, x);
}

}  // namespace

Extended EvaluateAtPoint(TMinMaxRun& r, const std::array<Extended, 21>& u) {
  std::array<Extended, 21> x{};
  for (int i = 1; i <= r.n; ++i) x[static_cast<size_t>(i)] = r.ToUnits(i, u[static_cast<size_t>(i)]);
  return EvaluateAtUnits(r, x);
}

Extended EvaluateNormalised(TMinMaxRun& r, const std::array<Extended, 21>& p) {
  std::array<Extended, 21> point{};
  for (int i = 1; i <= r.n; ++i) {
    TVariableRec* v = r.Var(i);
    Extended q = p[static_cast<size_t>(i)];
    if (q < 0) q = 0;
    if (q > 1) q = 1;
    RefreshLinks(r, v, false);
    v->Value = v->Lower + q * (v->Upper - v->Lower);
    point[static_cast<size_t>(i)] = v->Value;
  }
  r.Main->Work.Iteration = 1;
  r.EvalWarning = false;
  if ((Run.ErrorCode <= 0 || r.GiveUp) && r.Main->Work.UnknownCount > 0) EvaluateObjective(r);
  const Extended best = Run.MinMaxBestValue;
  return AfterEvaluation(r, best - 10 * std::fabs(best), true, point);
}

void EvaluateBestPoint(TMinMaxRun& r, const std::array<Extended, 21>& point) {
  if (Run.MinMaxBestValue == BlankValue) return;
  const bool stop = Run.StopRequested;
  const bool cancelled = Run.ErrorCode == msgCancelledByUser;
  Run.StopRequested = false;
  if (cancelled) Run.ErrorCode = 0;
  EvaluateAtUnits(r, point);
  Run.StopRequested = stop;
  if (cancelled && Run.ErrorCode <= 0) Run.ErrorCode = msgCancelledByUser;
}

// ---- Degrees of freedom -----------------------------------------------------------

namespace {

// The parametric table's columns whose cell of run FirstRun is an input and
// whose variable the equations use.
int CountTableInputColumns(const TProblemRec* m) {
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (!form) return 0;
  int count = 0;
  for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
    std::string text;
    uint8_t input = 0;
    form->GetColumnCell(c, Tables.FirstRun, text, input, 0);
    const TVariableRec* v = m->Var(c->VarIndex);
    if (input && v && v->FirstUse != 0) ++count;
  }
  return count;
}

// A Module or Subprogram, or a Function or Procedure, that reads variables of
// the main program through $COMMON.
bool SharesCommonVariables() {
  for (const TProblemRec* p : Workspace.ProblemList)
    if (p && !p->Model.CommonVars.empty()) return true;
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i)
    if (const TRoutineRec* r = Routine(i))
      for (const TLocalVarRec& l : r->Locals)
        if (l.CommonVar > 0) return true;
  return false;
}

void ShowMinMaxDOFError(TProblemRec* m) {
  if (Run.BatchMode) return;  // the caller reports ErrorCode
  const std::string text =
      Run.ErrorCode == msgTextInErrorText ? Run.ErrorText : MessageText(Run.ErrorCode);
  const int32_t code = Run.ErrorCode;
  if (DisplayMessage(text + MessageText(msgEquationCountMismatch), 3, true) == mrYes) {
    Workspace.DebugProblem = m;
    Services().ShowDebugWindow(0, m);
  }
  Run.ErrorCode = code;
}

}  // namespace

std::string MinMaxRunCaption() {
  const TMinMaxSettings& s = MinMaxSettings();
  const TProblemRec* m = Workspace.MainProblem;
  auto name = [m](int32_t n) {
    const TVariableRec* v = m ? m->Var(n) : nullptr;
    return v ? v->Name : std::string();
  };
  std::string caption = std::string(s.Maximise ? "Max" : "Min") + "imizing " + name(s.Objective) + "(";
  for (int i = 1; i <= s.VarCount && i <= MaxMinMaxVariables; ++i)
    caption += (i > 1 ? "," : "") + name(s.Vars[static_cast<size_t>(i)]);
  return caption + ")";
}

bool CheckMinMaxDOF(bool forTable) {
  TProblemRec* m = Workspace.MainProblem;
  if (!m) return false;
  const TCurrentProblemScope inMain(m);
  int32_t count = 0;
  AssignIntegrationSlots(m, count);
  for (int32_t k = 1; k <= count; ++k) {
    const int32_t v = m->Model.Integrations[static_cast<size_t>(k)].Variable;
    RemoveFromFirstUseList(v);
    if (TVariableRec* var = m->Var(v)) var->FirstUse = -3;
  }
  if (forTable) {
    CompileStatsText(m, CountTableInputColumns(m));
  } else {
    CompileStatsText(m, 0);
    Workspace.MinMaxDegreesOfFreedom = m->Work.UnknownCount - m->Model.EquationsToSolve;
  }
  const int32_t dof = Workspace.MinMaxDegreesOfFreedom;
  bool ok = true;
  if (dof < 1) {
    Run.ErrorCode = msgMinMaxTooFewFreedoms;
    SetMessageParam(1, std::to_string(dof));
    if (SharesCommonVariables()) {
      Run.ErrorText = MessageText(msgMinMaxTooFewFreedoms) + MessageText(msgMinMaxCommonNote);
      Run.ErrorCode = msgTextInErrorText;
    }
    ok = false;
  } else if (dof > MaxMinMaxVariables) {
    Run.ErrorCode = msgMinMaxTooManyFreedoms;
    SetMessageParam(1, std::to_string(dof));
    SetMessageParam(2, std::to_string(MaxMinMaxVariables));
    ok = false;
  }
  if (!ok) {
    ShowMinMaxDOFError(m);
    Run.MinMaxRunning = false;
  }
  BlockEquations(nullptr);
  return ok;
}

// ---- The run -------------------------------------------------------------------------

namespace {

bool Refuse(int32_t code, const std::string& p1, const std::string& p2 = std::string()) {
  Run.ErrorCode = code;
  SetMessageParam(1, p1);
  SetMessageParam(2, p2);
  return false;
}

// The scale of the search: each variable from its lower limit in units of the
// span between its limits; where that span is not finite or is empty, from 0
// in units of its guess (1 for a guess of 0).
void SetSearchScale(TMinMaxRun& r) {
  for (int i = 1; i <= r.n; ++i) {
    const TVariableRec* v = r.Var(i);
    const Extended span = v->Upper - v->Lower;
    const size_t k = static_cast<size_t>(i);
    if (std::isfinite(static_cast<double>(span)) && v->Lower > -UnsetLimit && v->Upper < UnsetLimit && span > 0) {
      r.Origin[k] = v->Lower;
      r.Span[k] = span;
    } else {
      r.Origin[k] = 0;
      r.Span[k] = v->Guess != 0 ? std::fabs(v->Guess) : 1;
    }
  }
}

// What the run needs of the settings and the variables, checked before any
// solve: every caller (dialog, macro, table) gets the same answer.
bool ValidRunDefinition(TMinMaxRun& r) {
  const TMinMaxSettings& s = *r.Settings;
  TProblemRec* m = r.Main;
  const TVariableRec* objective = m->Var(s.Objective);
  if (!objective || objective->FirstUse == 0 || objective->IsString)
    return Refuse(msgMinMaxObjectiveInvalid, objective ? objective->Name : std::to_string(s.Objective));
  if (s.VarCount != Workspace.MinMaxDegreesOfFreedom)
    return Refuse(msgMinMaxVariableCount, std::to_string(Workspace.MinMaxDegreesOfFreedom),
                  std::to_string(s.VarCount));
  for (int i = 1; i <= r.n; ++i) {
    const int16_t number = s.Vars[static_cast<size_t>(i)];
    const TVariableRec* v = m->Var(number);
    bool repeated = number == s.Objective;
    for (int k = 1; k < i; ++k) repeated = repeated || s.Vars[static_cast<size_t>(k)] == number;
    if (!v || v->FirstUse <= 0 || v->IsString || repeated)
      return Refuse(msgMinMaxVariableInvalid, v ? v->Name : "independent variable " + std::to_string(i));
  }
  for (int i = 1; i <= r.n; ++i) {
    TVariableRec* v = r.Var(i);
    if (!(v->Lower > -UnsetLimit) || !(v->Upper < UnsetLimit) || !(v->Lower <= v->Upper))
      return Refuse(msgMinMaxBoundsNotSet, v->Name);
  }
  // A start outside the bounds starts from their middle.
  for (int i = 1; i <= r.n; ++i) {
    TVariableRec* v = r.Var(i);
    if (v->Guess < v->Lower || v->Guess > v->Upper) v->Guess = (v->Lower + v->Upper) / 2;
    if (v->Value < v->Lower || v->Value > v->Upper) v->Value = v->Guess;
  }
  SetSearchScale(r);
  return true;
}

// The call limit: reached within a search, which goes on as it stands after
// Yes, exactly as a search allowed the larger limit from the start would.
// False when the search must end there: No, a limit that cannot grow any
// more (16 bits), or a batch run with nobody to ask. The time the question
// waits for its answer is no calculation time.
bool AskDoubleCallLimit(TMinMaxRun& r) {
  TMinMaxSettings& s = *r.Settings;
  Services().SetBusyCursor(false);
  DrawProgress();
  const bool ask = s.MaxCalls < 65535 && !Run.BatchMode;
  const uint32_t asked = UI().TickCount();
  const bool yes = ask && DisplayMessage(MessageText(msgDoubleCallLimit), 5, true) == mrYes;
  Solving.SolveStartTime += UI().TickCount() - asked;
  r.StoppedAtCallLimit = !ask;
  if (!yes) return false;
  s.MaxCalls = static_cast<uint16_t>(std::min<int32_t>(2 * static_cast<int32_t>(s.MaxCalls), 65535));
  Services().SetBusyCursor(true);
  return true;
}

// A search the call limit ended (error 65): the run ends with the best point
// found as its solution, and the count at the limit.
void EndAtCallLimit(TMinMaxRun& r) {
  r.GiveUp = true;
  r.EndedAtCallLimit = true;
  Run.ErrorCode = 0;
  r.Settings->CallCount -= 1;
}

// The search the call limit ended closed at its best point without a solve
// there (the limit had been passed): the variables are solved at that point
// now, so that every variable belongs to the point found. This closing
// solve is not logged and not counted: the count stays at the limit.
void SolveAtBestPoint(TMinMaxRun& r) {
  if (!r.EndedAtCallLimit || r.Cancelled || Run.ErrorCode > 0 || Run.MinMaxBestValue == BlankValue) return;
  TMinMaxSettings& s = *r.Settings;
  const int32_t calls = s.CallCount;
  const uint8_t logMode = s.LogMode;
  s.LogMode = 0;
  const std::array<Extended, 21> best = Run.MinMaxBestPoint;
  const Extended bestValue = Run.MinMaxBestValue;
  EvaluateBestPoint(r, best);
  Run.MinMaxBestValue = bestValue;
  Run.MinMaxBestPoint = best;
  s.LogMode = logMode;
  s.CallCount = calls;
}

void OneVariableRun(TMinMaxRun& r) {
  TMinMaxSettings& s = *r.Settings;
  const Extended guess = r.ToScaled(1, r.Var(1)->Guess);
  LineObjective(r, guess);
  r.Points[1].x = r.Lower(1);
  r.Points[2].x = r.Upper(1);
  r.Points[3].x = guess;
  const Extended inward = 0.001L * (r.Upper(1) - r.Lower(1));
  Run.ErrorCode = 0;
  r.GiveUp = false;
  Extended xMin = 0;
  if (s.Method == 2) {
    r.Points[1].f = LineObjective(r, r.Points[1].x);
    if (Run.ErrorCode != 0) {
      r.Points[1].x += inward;
      if (Run.ErrorCode > 0) return;
    }
    r.Points[2].f = LineObjective(r, r.Points[2].x);
    if (Run.ErrorCode != 0) {
      r.Points[2].x -= inward;
      if (Run.ErrorCode > 0) return;
    }
    r.Points[3].f = LineObjective(r, r.Points[3].x);
    QuadraticSearch(r, r.Points, xMin);
  } else {
    GoldenSectionSearch(r, r.Points, xMin);
  }
}

void SeveralVariablesRun(TMinMaxRun& r) {
  TMinMaxSettings& s = *r.Settings;
  Run.ErrorCode = 0;
  r.GiveUp = false;
  if (s.Method == 3) {
    Run.MinMaxBestValue = -BlankValue;
    r.Genetic.fill(-1);
    r.Genetic[1] = std::abs(s.Individuals);
    r.Genetic[2] = std::abs(s.Generations);
    r.Genetic[8] = s.MutationPos > 0 ? std::fabs(s.MutationPos / 8.0L * 0.7L) : std::fabs(s.MutationRate);
    // The genetic method has its own scale: 0..1 between the limits.
    auto normalised = [&r](int i, Extended x) {
      const TVariableRec* v = r.Var(i);
      const Extended span = v->Upper - v->Lower;
      return span > 0 ? (x - v->Lower) / span : 0;
    };
    for (int i = 1; i <= r.n; ++i)
      r.NormalisedPoint[static_cast<size_t>(i)] = normalised(i, r.Var(i)->Value);
    GeneticMethod(r);
    for (int i = 1; i <= r.n; ++i)
      r.NormalisedPoint[static_cast<size_t>(i)] = normalised(i, Run.MinMaxBestPoint[static_cast<size_t>(i)]);
    const bool stop = Run.StopRequested;
    Run.StopRequested = false;
    EvaluateNormalised(r, r.NormalisedPoint);
    if (r.EvalWarning) {
      const uint8_t pref = Settings.Preferences.DisplayWarningsPref;
      Settings.Preferences.DisplayWarningsPref = 1;
      EvaluateNormalised(r, r.NormalisedPoint);
      Settings.Preferences.DisplayWarningsPref = pref;
    }
    Run.StopRequested = stop;
  } else if (s.Method == 4) {
    NelderMead(r);
  } else if (s.Method == 2) {
    VariableMetric(r);
  } else {
    DirectSearch(r);
  }
  TVariableRec* objective = r.ObjectiveVar();
  if (objective && std::fabs(Run.MinMaxBestValue) != BlankValue)
    objective->Value = Run.MinMaxBestValue * Run.MinMaxSign;
}

// A stop on the step test while the objective still improved is no plain
// success: the warnings window and the run log say so, and so does the
// Solution window under its Min/Max line (MinMaxStoppedWhileImproving).
void ReportStopWhileImproving() {
  const std::string text = MinMaxStopWarning();
  AddWarning(text, true);
  if (Run.BatchMode || Run.MacroPlaying) UI().AppendRunLog("Warning: " + text);
}

void FinishMinMax(TMinMaxRun& r, bool searched) {
  TMinMaxSettings& s = *r.Settings;
  if (s.LogMode != 0 && (Run.TableRunNumber <= 0 || Run.TableRunNumber == Tables.LastRun)) CloseMinMaxLog();
  FreeIncidenceLists(nullptr);
  if (searched)
    for (int i = 1; i <= r.n; ++i)
      if (TVariableRec* v = r.Var(i)) v->FirstUse = r.SavedFirstUse[static_cast<size_t>(i)];
  Workspace.SolutionAvailable = false;
  if (Run.ErrorCode == msgMinMaxCallLimitReached) {
    // The limit could not grow: the run did not converge, but the
    // variables hold the solution at the best point found.
    Workspace.SolutionAvailable = true;
  } else if (Run.ErrorCode <= 0) {
    // A search that converged holds its solution, also when the solves
    // that close it (at the point found) took the count past the limit.
    if (s.Method == 3 && r.n > 1)
      Workspace.SolutionAvailable = r.GeneticStatus == 0;
    else
      Workspace.SolutionAvailable = true;
  } else {
    Workspace.IterationValuesAvailable = true;
  }
}

}  // namespace

void DoMinMax() {
  TMinMaxSettings& s = MinMaxSettings();
  TMinMaxRun r;
  r.Main = Workspace.MainProblem;
  r.Settings = &s;
  r.ObjectiveIndex = s.Objective;
  r.n = std::clamp<int>(s.VarCount, 0, MaxMinMaxVariables);
  if (!r.Main) return;
  const bool wasCalculating = Run.Calculating;
  Run.Calculating = true;
  const TCurrentProblemScope inMain(r.Main);
  const bool tableRun = Run.TableRunNumber > 0;
  if (s.VarCount < 1 || s.VarCount > MaxMinMaxVariables) {
    Refuse(msgMinMaxVariableCount, std::to_string(Workspace.MinMaxDegreesOfFreedom), std::to_string(s.VarCount));
  } else {
    ValidRunDefinition(r);
  }
  if (Run.ErrorCode > 0) {
    if (!tableRun) CloseMinMaxLog();
    Run.Calculating = wasCalculating;
    return;
  }
  if (s.LogMode != 0 && tableRun) LogLine("Run " + std::to_string(Run.TableRunNumber));
  SeedAnalysisRandom(s.Seed);
  s.CallCount = 0;
  Files().StoppedWhileImproving = false;
  Files().EndedAtCallLimit = 0;
  s.BestGeneration = 0;
  s.GenerationsRun = 0;
  Run.MinMaxGeneration = 0;
  Run.MinMaxSign = s.Maximise ? -1 : 1;
  if (s.Method == 3 && r.n > 1) Run.MinMaxSign = -Run.MinMaxSign;
  TProgressWindow& pw = ProgressWindow();
  if (!tableRun) {
    Solving.SolveStartTime = UI().TickCount();
    if (pw.Create) pw.Create(!(Program.HideMode || Run.BatchMode));
    if (pw.SetCaption) pw.SetCaption(MinMaxRunCaption());
  }
  r.GiveUp = false;
  Run.MinMaxBestValue = BlankValue;
  Run.MinMaxBestPoint.fill(BlankValue);

  for (int i = 1; i <= r.n; ++i) r.SavedFirstUse[static_cast<size_t>(i)] = r.Var(i)->FirstUse;
  SolveSingleEquations(true);
  // An equation with one unknown may have fixed an independent variable.
  for (int i = 1; i <= r.n && Run.ErrorCode <= 0; ++i)
    if (r.Var(i)->FirstUse <= 0) Refuse(msgMinMaxVariableInvalid, r.Var(i)->Name);
  const bool searching = Run.ErrorCode <= 0;
  if (searching) {
    for (int i = 1; i <= r.n; ++i) {
      RemoveFromFirstUseList(s.Vars[static_cast<size_t>(i)]);
      r.Var(i)->FirstUse = -1;
    }
    BlockEquations(nullptr);
    Files().WarningMark = Warnings.WarningMark;
  }
  if (searching && Run.ErrorCode <= 0) {
    if (r.n == 1)
      OneVariableRun(r);
    else
      SeveralVariablesRun(r);
    if (Run.ErrorCode == msgMinMaxCallLimit) EndAtCallLimit(r);
    SolveAtBestPoint(r);
  }

  // The calculation time ends with the search: the messages of the ending
  // and the wait for Continue are no calculation.
  Solving.SolveEndTime = UI().TickCount();
  // The ending, whichever way the run went. A run the user stopped ends
  // with message 58 (the variables hold the best point found).
  if (r.GiveUp) Run.StopRequested = true;
  Files().StoppedWhileImproving = r.StoppedWhileImproving && Run.ErrorCode <= 0 && !Run.StopRequested;
  if (Files().StoppedWhileImproving) ReportStopWhileImproving();
  if (r.Cancelled && Run.ErrorCode <= 0) Run.ErrorCode = msgCancelledByUser;
  // The variables hold the best point found, which is no optimum.
  if (r.StoppedAtCallLimit && Run.ErrorCode <= 0) {
    SetMessageParam(1, std::to_string(s.MaxCalls));
    Run.ErrorCode = msgMinMaxCallLimitReached;
  }
  // The simplex method went past the limit: no solution to show.
  if (r.SearchedPastCallLimit && Run.ErrorCode <= 0 && !Run.StopRequested) {
    SetMessageParam(1, std::to_string(s.CallCount));
    SetMessageParam(2, std::to_string(s.MaxCalls));
    Run.ErrorCode = msgMinMaxPastCallLimit;
  }
  // A search the limit ended, whether nobody could allow more calls or the
  // user declined them: its best point is no optimum.
  if (Run.ErrorCode == msgMinMaxCallLimitReached || (r.EndedAtCallLimit && !r.Cancelled))
    Files().EndedAtCallLimit = s.MaxCalls;
  if (!Run.StopRequested && Run.ErrorCode <= 0 && !tableRun) {
    LargestProblemResidual();
    if (std::fabs(r.Main->Work.LargestResidual) > Settings.StopCriteria.ResidualTolerance) ThrottledBeep();
    if (pw.FinalDisplay) pw.FinalDisplay();
  }
  if (!tableRun && pw.Release && (!pw.Exists || pw.Exists())) pw.Release();
  FinishMinMax(r, searching);
  Run.Calculating = wasCalculating;
}

bool MinMaxStoppedWhileImproving() { return Files().StoppedWhileImproving; }

bool MinMaxEndedAtCallLimit() { return Run.ErrorCode == msgMinMaxCallLimitReached; }

std::string MinMaxCallLimitNote() {
  if (Files().EndedAtCallLimit == 0) return std::string();
  SetMessageParam(1, std::to_string(Files().EndedAtCallLimit));
  return MessageText(msgMinMaxCallLimitReached);
}

std::string MinMaxStopWarning() {
  const TMinMaxSettings& s = MinMaxSettings();
  char tolerance[32];
  std::snprintf(tolerance, sizeof tolerance, "%Lg", s.Tolerance);
  const TProblemRec* m = Workspace.MainProblem;
  SetMessageParam(1, UnitName(m ? m->Var(s.Objective) : nullptr));
  std::string shown;
  LocalizeDecimalPoint(tolerance, shown);  // a message shows the user's separator
  SetMessageParam(2, shown);
  return MessageText(msgMinMaxStoppedWhileImproving);
}

// ---- The command without a dialog ---------------------------------------------------

void RunMinMaxCommand() {
  Run.ErrorCode = 0;
  Run.ErrorText.clear();
  Run.StopRequested = false;
  Run.MinMaxRunning = true;
  const bool wasCalculating = Run.Calculating;
  Run.Calculating = true;
  Run.TableRunNumber = 0;
  Run.CheckOnly = true;
  Compilation.CompileOnly = false;
  CompileAndSolve(false, false);
  Run.CheckOnly = false;
  if (Run.ErrorCode <= 0 && Workspace.MainProblem && CheckMinMaxDOF(false)) {
    const TCurrentProblemScope inMain(Workspace.MainProblem);
    ApplyAllGuessesAndLimits();
    if (Run.ErrorCode <= 0) DoMinMax();
    if (Run.ErrorCode <= 0) BuildArraysTable(false);
  }
  Run.MinMaxRunning = false;
  Run.Calculating = wasCalculating;
}

}  // namespace kov
