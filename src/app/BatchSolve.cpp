#include "app/BatchSolve.h"
#include <algorithm>

#include <cstdlib>
#include <filesystem>

#include "app/CommandState.h"
#include "app/DocumentEquations.h"
#include "compiler/Compile.h"
#include "compiler/VarInfoFile.h"
#include "app/SolveCommand.h"
#include "core/CoreHooks.h"
#include "core/Globals.h"
#include "plot/PlotModel.h"
#include "app/StartUp.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/MessageNumbers.h"
#include "core/MessageTally.h"
#include "core/Messages.h"
#include "app/Workspace.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "tables/TableState.h"
#include "core/VarNames.h"
#include "core/Warnings.h"
#include "core/EquationEditor.h"
#include "core/WorkspaceState.h"
#include "core/Services.h"
#include "diagram/DiagramInputs.h"

namespace kov {

namespace {
std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// "Line L: statement" for a run-log line that concerns a statement (the
// statement as the equations window selects it, its line breaks and tabs
// as single blanks); empty for one that concerns none.
std::string PlaceLine(const TRunLogPlace& place, std::string* statement = nullptr) {
  if (place.Line <= 0) return std::string();
  const TEquationEditor& editor = EquationEditor();
  const std::string& text = editor.Text();
  std::string selected;
  if (place.Start >= 0 && place.Start < place.End &&
      static_cast<size_t>(place.End) <= text.size())
    selected = text.substr(static_cast<size_t>(place.Start),
                           static_cast<size_t>(place.End - place.Start));
  else if (place.Line <= editor.LineCount())
    selected = editor.GetLine(place.Line - 1);
  std::string oneLine;
  for (char c : selected) {
    const bool blank = c == '\r' || c == '\n' || c == '\t' || c == ' ';
    if (!blank) oneLine += c;
    else if (!oneLine.empty() && oneLine.back() != ' ') oneLine += ' ';
  }
  oneLine = TrimText(oneLine);
  if (statement) *statement = oneLine;
  return "Line " + std::to_string(place.Line) + ": " + oneLine + "\n";
}

// A run-log line without the kind that the message routine puts before it.
std::string WithoutLabel(const std::string& logged) {
  for (const char* label : {"Error: ", "Warning: ", "Information: "})
    if (logged.rfind(label, 0) == 0) return logged.substr(std::char_traits<char>::length(label));
  return logged;
}

// True when the run-log line Logged is the message Text.
bool IsLoggedMessage(const std::string& logged, const std::string& text) {
  return logged == text || WithoutLabel(logged) == text;
}

// The messages of the run log that the result does not carry already.
// Failure is the failure's message text (the result reports it with its
// number and place), Shown the note printed as the output.
void ReportRunLog(TBatchResult& result, const std::string& failure, const std::string& shown) {
  const THeadlessInterface& ui = HeadlessUI();
  const std::vector<std::string>& log = ui.RunLog;
  size_t failureAt = log.size();
  if (!failure.empty())
    for (size_t i = log.size(); i-- > 0;)
      if (IsLoggedMessage(log[i], failure)) {
        failureAt = i;
        break;
      }
  for (size_t i = 0; i < log.size(); ++i) {
    const TRunLogPlace place = i < ui.RunLogPlaces.size() ? ui.RunLogPlaces[i] : TRunLogPlace();
    if (i == failureAt) {
      const std::string line = PlaceLine(place, &result.ErrorStatement);
      if (!line.empty()) {
        result.ErrorLine = place.Line;
        result.ErrorOutput += line;
      }
      continue;
    }
    // The note of the output (the counts of a Check, which the message
    // offered with the Debug window) stands there already.
    if (!shown.empty() && WithoutLabel(log[i]).rfind(shown, 0) == 0) continue;
    // The lines of a statement's error carry no kind of their own.
    const bool labelled = WithoutLabel(log[i]).size() != log[i].size();
    // Printed as an error, it is one (the labelled ones were counted when said).
    if (!labelled) CountReportedError();
    result.MessageOutput += (labelled ? "" : "Error: ") + log[i] + "\n" + PlaceLine(place);
  }
}
}  // namespace

std::string FindDataFolder(const std::string& exe) {
  if (const char* env = std::getenv("KOV_DATA_DIR"); env && *env) return WithSlash(env);
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!exe.empty()) {
    fs::path p = fs::absolute(fs::path(exe), ec).parent_path() / ".." / ".." / "data";
    if (fs::exists(p / "messages.txt", ec)) return WithSlash(fs::weakly_canonical(p, ec).string());
  }
#ifdef KOV_SOURCE_DATA_DIR
  return WithSlash(KOV_SOURCE_DATA_DIR);
#else
  return "./";
#endif
}

void StartBatchEngine(const std::string& dataFolder) {
  Run.BatchMode = true;
  if (!Commands.BatchStarted) {
    // The message catalogue is read when the first message is needed: a run
    // without one does not pay for it.
    Program.ProgramDir = WithSlash(dataFolder);
    if (!InitializeGlobals(true)) Run.ErrorCode = 0;  // factory settings below
    Commands.BatchStarted = true;
  }
  SetFactoryDefaults();
  // Complex mode and its unit follow the factory preferences too (a $COMPLEX
  // of an earlier run must not carry over).
  if (Workspace.MainProblem)
    Workspace.MainProblem->Model.ComplexMode = Settings.Preferences.ComplexDefault;
  Settings.ImaginaryUnit = Settings.Preferences.ImaginaryJ ? "j" : "i";
  Settings.DefaultVarInfo = FactoryDefaultVarInfo();
  Settings.SavedDefaultVarInfo = Settings.DefaultVarInfo;
  Run.ErrorCode = 0;
}

void StopBatchEngine() {
  DisposeAllProblems();
  // The table forms go before the program's state objects are destroyed in
  // an order of their own (a form reads the table lists when it is freed).
  Plots.Reset();
  Tables.Reset();
  Commands.BatchStarted = false;  // a later start sets the records up again
}

void StopBatchEngineForExit() {
  // Freeing every equation and variable record one by one costs about as
  // much as reading a large text; the process's end returns their memory at
  // once. They are taken from the store that would free them and kept where
  // they stay reachable, so that a leak checker does not count them lost.
  static auto* const leftToExit = new std::vector<TProblemRec*>();
  for (TProblemRec* p : Workspace.ProblemList)
    if (p) leftToExit->push_back(Workspace.ProblemRecords.Take(p).release());
  Workspace.ProblemList.clear();
  StopBatchEngine();
}

void AddBatchSearchFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  AddSearchDirectory(WithSlash(fs::absolute(fs::path(folder), ec).string()));
}

namespace {
// Batch has no diagram window: the document's diagram counts as shown when it
// holds anything that gives the compiler statements.
bool BatchDiagramShown(const TDiagramModel& m) {
  return !m.Texts.empty() || !m.CheckBoxes.empty() || !m.RadioGroups.empty() || !m.Buttons.empty();
}

class TBatchDiagramServices : public TWorkspaceServices {
 public:
  void CompileDiagramInputs() override {
    TDiagramModel& m = Diagram();
    const bool shown = m.Shown;
    m.Shown = BatchDiagramShown(m);
    Workspace.UseDiagramInput = true;
    kov::CompileDiagramInputs(m);
    m.Shown = shown;
  }
};
}  // namespace

void InstallBatchDiagramInputs() {
  static TBatchDiagramServices services;
  SetServices(&services);
  // The counts of a compile name the values the diagram gave, as the window
  // counts the input boxes of its shown diagram.
  CoreHooks().DiagramInputQuery = [] {
    const TDiagramModel& d = Diagram();
    if (!BatchDiagramShown(d)) return -1;
    return static_cast<int>(std::count_if(d.Texts.begin(), d.Texts.end(),
                                          [](const TDiagramTextRec& t) { return t.Kind == dkInput; }));
  };
}

void LoadEquationsText(const std::string& fileBytes) {
  if (!Commands.BatchStarted) StartBatchEngine(FindDataFolder(""));
  Run.BatchMode = true;
  ResetWorkspace();
  // A "{$DS,}" prefix (a plain text document the program saved) says which
  // separator the text was written under, and the text is converted when
  // that is not the program's; a text without one is taken as it stands.
  // kovsolve's separator is always "." (it never takes the user's locale),
  // so there a text without a prefix is a "." text, as the window reads it.
  Settings.FileDecimalSeparator = Settings.DecimalSeparator;
  PutEquationsText(Utf8ToText(fileBytes), false, false);
  Settings.FileDecimalSeparator = Settings.DecimalSeparator;
}

TBatchResult SolveEquationsText(const std::string& fileBytes, bool checkOnly) {
  LoadEquationsText(fileBytes);
  return SolveLoadedWorkspace(checkOnly);
}

bool ApplyVarInfoBytes(const std::string& fileName, const std::string& fileBytes,
                       std::string& problem) {
  problem.clear();
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  const std::string text = Utf8ToText(fileBytes);
  const TVarInfoReadResult r = ApplyVarInfoText(text, true, false, std::string(), true);
  int message = 0;
  switch (r.End) {
    case TVarInfoReadEnd::Complete:
    case TVarInfoReadEnd::NotFound:
    case TVarInfoReadEnd::Declined:
      break;
    case TVarInfoReadEnd::NoTab: {
      // The dialog stops quietly at an empty line; a batch run has nobody to
      // see that the lines after it were left out. Empty lines at the end
      // leave nothing out.
      const std::vector<std::string> lines = SplitTextLines(text);
      for (size_t i = static_cast<size_t>(r.LastLine) - 1; i < lines.size(); ++i)
        if (!TrimText(lines[i]).empty()) message = msgVarInfoLineWithoutTab;
      break;
    }
    case TVarInfoReadEnd::BadNumber:
      message = msgVarInfoBadNumber;
      break;
    case TVarInfoReadEnd::BadDigit:
      message = msgVarInfoBadDigit;
      break;
  }
  if (message == 0) return true;
  SetMessageParam(1, std::to_string(r.LastLine));
  SetMessageParam(2, fileName);
  problem = MessageText(message);
  return false;
}

TBatchResult SolveLoadedWorkspace(bool checkOnly) {
  TBatchResult result;
  Run.BatchMode = true;
  HeadlessUI().RunLog.clear();
  HeadlessUI().RunLogPlaces.clear();
  HeadlessUI().Shown.clear();
  result.Outcome = RunSolveCommand(checkOnly);
  const TSolveResult& outcome = result.Outcome;
  switch (outcome.Status) {
    case TSolveStatus::Checked:
      if (!outcome.CountsText.empty()) result.Output = outcome.CountsText + "\n";
      break;
    case TSolveStatus::Solved:
      if (!outcome.CountsText.empty()) result.Output = outcome.CountsText + "\n";
      // The solution stands, but what was to be done with it failed.
      if (outcome.AfterSolveError > 0) {
        result.ExitCode = 1;
        result.MessageNumber = outcome.AfterSolveError;
        result.ErrorOutput = "Error " + std::to_string(outcome.AfterSolveError) + ": " +
                             outcome.AfterSolveMessage + "\n";
      }
      if (TProblemRec* m = Workspace.MainProblem) {
        for (int i = 1; i <= m->Model.DisplayCount; ++i) {
          const TVariableRec* r = m->Var(m->Model.DisplayList[i]);
          if (!r || r->DisplayStyle == 0) continue;
          // A Module's copies are shown as "MODULE\call: name" (core/VarNames).
          const std::string name = ModuleVarDisplayName(r->Name);
          if (r->IsString) {
            result.Output += name + "='" +
                             GetStringConstant(static_cast<int>(r->Value)) + "'\n";
          } else {  // appended in place, without a temporary text per line
            result.Output.append(name).append(1, '=').append(BatchValueText(r->Value)).append(1, '\n');
          }
        }
      }
      break;
    case TSolveStatus::Failed:
    case TSolveStatus::Cancelled:
      result.ExitCode = 1;
      result.MessageNumber = outcome.MessageNumber;
      result.ErrorOutput = "Error " + std::to_string(outcome.MessageNumber) + ": " +
                           outcome.MessageText + "\n";
      break;
  }
  ReportRunLog(result,
               result.MessageNumber == 0 ? std::string()
               : outcome.AfterSolveError > 0 ? outcome.AfterSolveMessage
                                             : outcome.MessageText,
               outcome.CountsText);
  // The warnings the Solve command offers to show after the calculation.
  if (Warnings.WarningsPending && Warnings.DisplayWarnings)
    for (const std::string& line : Warnings.WarningLines)
      if (line != " ") result.WarningOutput += "Warning: " + line + "\n";
  Run.ErrorCode = 0;
  return result;
}

}  // namespace kov
