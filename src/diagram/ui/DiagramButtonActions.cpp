// What a diagram button does when it is clicked in run mode.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include "app/CommandState.h"
#include "app/SolveTable.h"
#include "core/SaveNames.h"
#include "core/ui/FrameAccess.h"
#include "core/ui/UnkeptText.h"
#include "core/ui/WindowPrint.h"
#include "compiler/Compile.h"
#include "core/CompileStats.h"
#include "core/DocumentWrites.h"
#include "core/MessageNumbers.h"
#include "core/NotedFileNames.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/Messages.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/AddHelpDlg.h"
#include "diagram/DiagramButtons.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramAnimation.h"
#include "diagram/ui/DiagramControls.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramTestSeams.h"
#include "app/MacroHooks.h"
#include "macro/MacroLoadProgram.h"
#include "macro/MacroRunner.h"
#include "platform/TextCodec.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotForm.h"
#include "tables/LookupFiles.h"
#include "tables/TableChooser.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "units/PreferencesFile.h"
#include "views/DiagramInputsFile.h"

namespace kov {

namespace {

// The current folder, put back when the action ends.
class TFolderKept {
 public:
  TFolderKept() : folder_(QDir::currentPath()) {}
  ~TFolderKept() { QDir::setCurrent(folder_); }
  TFolderKept(const TFolderKept&) = delete;
  TFolderKept& operator=(const TFolderKept&) = delete;

 private:
  QString folder_;
};

std::string FolderOf(const std::string& path) {
  return ToFileName(QFileInfo(FromFileName(path)).absolutePath());
}

// The file LocateFile found: it made the file's folder the current one.
std::string LocatedPath(const std::string& name) {
  return ToFileName(QDir::current().absoluteFilePath(QFileInfo(FromFileName(name)).fileName()));
}

QString ChooseFile(const TFileRequest& request) {
  TFrameAccess* frame = RunningFrame();
  return frame ? frame->ChooseOne(request) : QString();
}

void TriggerFrameItem(const char* name) {
  TFrameAccess* frame = RunningFrame();
  if (!frame) return;
  if (QAction* a = frame->Item(name))
    if (a->isEnabled()) a->trigger();
}

// The tables of a calculate button solved one after another without a
// dialog, each over its own run range. A run variable outside its table asks
// first, and No leaves that table out.
void SolveTablesQuietly(const TCalcPlan& plan) {
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (!form) return;
  // A value typed into the table is taken first; one that does not read stops here.
  if (TTableWindow* w = TableWindowOfKind(tkParametric); w && !w->Grid()->CommitEditor()) return;
  if (TWindowHandle* formatted = WindowInSlot(wsFormatted)) formatted->Hide();
  // The compiler reads the diagram's inputs by the workspace's option; the
  // Solve Table dialog's choice is kept for its next opening.
  const uint8_t dialogChoice = Commands.SolveTable.UseDiagramInput;
  const bool useDiagram = Workspace.UseDiagramInput;
  Run.UncertaintyMode = Run.UncertaintyTableMode = plan.Uncertainty;
  for (int tab : plan.Tables) {
    if (Run.ErrorCode > 0 || Tables.TableForms[tkParametric].get() != form) break;
    if (form->TableNo != tab) {
      form->TabIndex = tab - 1;
      form->TabControl1Change();
    }
    Run.ErrorCode = 0;
    Run.PendingHelpContext = 0;
    Run.StopRequested = false;
    Run.MinMaxRunning = plan.MinMax;
    const int32_t rows = Tables.TableRows[tkParametric];
    int32_t first = 1, last = rows;
    if (!CalcButtonRunRange(form->FirstRun, form->LastRun, form->FirstRunVariable, form->LastRunVariable, rows,
                            [] { return DisplayMessage(MessageText(msgRunVariableOutOfRange), 6, true) == mrYes; }, first, last))
      continue;
    Tables.FirstRun = first;
    Tables.LastRun = last;
    if (plan.UseDiagramInput) {
      Commands.SolveTable.UseDiagramInput = 1;
      Workspace.UseDiagramInput = true;
    }
    DoSolveTable();
    Commands.SolveTable.UseDiagramInput = dialogChoice;
    Workspace.UseDiagramInput = useDiagram;
    if (Tables.TableForms[tkParametric].get() != form) break;
    form->MultipleTableRefresh();
    Run.AnimationRunning = false;
  }
  Run.MinMaxRunning = false;
}

void RunCalculation(TDiagramForm& form, const TDiagramButton& b) {
  // A click while a calculation pumps the window's events starts nothing.
  if (Run.Calculating) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  Run.ErrorCode = 0;
  Run.PendingHelpContext = 0;
  TDiagramForm* main = DiagramForm();
  QWidget* bar = main ? main->Animation().Bar() : nullptr;
  Run.AnimationRunning = bar && bar->isVisible();
  const int tabs = Tables.TableForms[tkParametric] ? static_cast<int>(Tables.TableLists[tkParametric].size()) : 0;
  const TCalcPlan plan = CalcButtonPlan(b.Setting, b.SkipConfirmations != 0, b.TableChoice, tabs);
  Run.QuietCalculation = plan.Quiet;
  // The frame's commands take the diagram's typed values themselves.
  if (plan.FrameCommand) TriggerFrameItem(plan.Item);
  else if (TDiagramForm::CommitAllInputs()) SolveTablesQuietly(plan);
  Run.QuietCalculation = false;
  // The diagram comes back to the front with the values worked out.
  if (Run.ShowWindowAfterSolve == 0) {
    form.Show();
    form.raise();
  }
  TDiagramForm::InvalidateAllWindows();
}

void ShowPlot(TDiagramForm& form, int number) {
  if (number < 1 || number > Plots.Count()) return;
  TPlotForm* plot = ShowPlotWindow();
  if (!plot) return;
  plot->SelectTab(number - 1);
  // The plot window offers the way back to this diagram.
  plot->SetReturnToForm(&form);
  plot->raise();
}

void PrintDiagram(TDiagramForm& form) {
  QPrinter printer(QPrinter::HighResolution);
  if (const auto& seam = DiagramTestSeams().PrintDiagramAtOnce) seam(printer);
  // The job is titled with the document's name, "(Untitled)" without one.
  PrintAlone(printer, [&form] { DiagramPrint(form, true); }, nullptr, DocumentPrintTitle());
}

// ---- Links

// A program or a macro that a document's link names (not typed by the user
// in this session) runs only when the user agrees; Shown, the file system's
// name of what starts, names it whole.
bool LinkStartAgreed(const std::string& target, const std::string& shown) {
  if (!LinkTargetNeedsQuestion(target)) return true;
  SetMessageParam(1, NotedFileName(shown));
  return AskRiskyQuestion(MessageText(msgDiagramLinkQuestion), 6, false) == mrYes;
}

// The link helpers take the target by value: a program or macro they start
// may open another document, and the button record with it goes. A target
// is the diagram's text; RunAndWait makes the file system's name of it, once,
// and starts the program with no shell between.
void StartLinkTarget(std::string target) {
  const std::string name = TrimText(target);
  if (LinkStartAgreed(name, TextFileName(name))) RunAndWait(name);
}

void OpenDocumentLink(TDiagramButton& b) {
  TFrameAccess* frame = RunningFrame();
  if (!frame) return;
  {
    TFolderKept kept;
    const std::string file = TextFileName(b.Target);
    if (LocateFile(file)) {
      const std::string path = LocatedPath(file);
      if (frame->CanClear()) frame->OpenFileName(path);
      return;
    }
  }
  if (!b.Target.empty() && b.Target[0] != '*') {
    Run.PendingHelpContext = 0;
    SetMessageParam(1, b.Target);
    DisplayMessage(MessageText(msgFileNotFound), 4, true);
  }
  TFileRequest request;
  request.Title = QStringLiteral("Open KOV File");
  const std::string upper = UpperAscii(b.Target);
  request.Filter = QStringLiteral("KOV files (*.KOV *.kov);;Text Lookup files (*.TXT *.txt);;All types (*)");
  request.SelectedFilter = upper.find("TXT") != std::string::npos ? QStringLiteral("Text Lookup files (*.TXT *.txt)")
                           : upper.find("*.*") != std::string::npos ? QStringLiteral("All types (*)")
                                                                    : QStringLiteral("KOV files (*.KOV *.kov)");
  const QString picked = ChooseFile(request);
  if (picked.isEmpty()) return;
  const std::string path = ToFileName(picked);
  AddSearchDirectory(FolderOf(path));
  // The button keeps the name in the diagram's text: a character it cannot
  // keep is said (the file itself is opened by its whole name).
  TellUnkeptText(QFileInfo(picked).fileName(), "the diagram's texts");
  b.Target = ToEngineText(QFileInfo(picked).fileName());
  Workspace.DocumentSaved = false;
  if (frame->CanClear()) frame->OpenFileName(path);
}

void OpenChildWindowLink(std::string target) {
  bool ok = false;
  const int n = ParseInteger(TrimText(target), ok);
  if (!ok) return;
  if (n <= 0) {
    if (TDiagramForm* main = DiagramForm()) {
      main->Show();
      main->raise();
    }
  } else if (n <= static_cast<int>(Diagram().HotAreas.size())) {
    if (TDiagramForm* child = OpenHotAreaWindow(n - 1)) child->raise();
  }
}

void PlayMacroLink(std::string target) {
  TFolderKept kept;
  TMacroLink link = ReadMacroLink(target);
  if (link.Error == msgMacroFileExtension) {
    Run.PendingHelpContext = 221;
    Run.ErrorCode = msgMacroFileExtension;
    DisplayMessage(MessageText(msgMacroFileExtension), 0, true);
    return;
  }
  if (link.Error == msgIllegalVariableName) DisplayMessage(MessageText(msgIllegalVariableName), 0, true);
  // The macro line's file name is the diagram's text.
  const std::string file = TextFileName(link.File);
  if (!LocateFile(file)) {
    SetMessageParam(1, link.File);
    Run.ErrorCode = msgFileNotFound;
    Run.ErrorText = MessageText(msgFileNotFound);
    DisplayMessage(Run.ErrorText, 0, true);
    return;
  }
  const std::string path = LocatedPath(file);
  // A macro deletes, writes and starts programs as a program would.
  if (!LinkStartAgreed(target, path)) return;
  Macro.Arguments = link.HasArguments ? link.Arguments : std::vector<std::string>();
  {
    // Its messages go to the run log as in batch work; the person at the
    // window still answers the macro's questions and sees its errors.
    const TFlagScope batch(Run.BatchMode, true);
    RunMacro(path);
  }
  Macro.Arguments.clear();
  // A macro file's QUIT ends the program; the unsaved work is asked about
  // first, as at every end the user asks for.
  if (Macro.QuitRequested && MacroHooks().EndProgram) MacroHooks().EndProgram();
}

void OpenLookupLink(TDiagramButton& b) {
  TFileRequest request;
  request.Title = QStringLiteral("Open Lookup File");
  request.Filter = QStringLiteral(
      "KOV Lookup files (*.LKT *.lkt);;Text Lookup files (*.TXT *.txt);;CSV data files (*.CSV *.csv);;All types (*)");
  const std::string upper = UpperAscii(b.Target);
  request.SelectedFilter = upper.find("TXT") != std::string::npos   ? QStringLiteral("Text Lookup files (*.TXT *.txt)")
                           : upper.find("CSV") != std::string::npos  ? QStringLiteral("CSV data files (*.CSV *.csv)")
                           : upper.find("*.*") != std::string::npos  ? QStringLiteral("All types (*)")
                                                                     : QStringLiteral("KOV Lookup files (*.LKT *.lkt)");
  const QString picked = ChooseFile(request);
  if (picked.isEmpty()) return;
  const std::string path = ToFileName(picked);
  AddSearchDirectory(FolderOf(path));
  b.Target = LookupLinkTableName(FileNameText(path));
  TTableForm* lookup = Tables.TableForms[tkLookup].get();
  if (lookup && lookup->FindTab(b.Target) < 0) ReadLookupFile(path, std::string(), false);
}

void RunLink(TDiagramButton& b) {
  switch (b.Setting) {
    case laExternal: StartLinkTarget(b.Target); break;
    case laDocument: OpenDocumentLink(b); break;
    case laDistributable: {
      // Packaged programs are switched only inside a distributable program.
      if (!Run.DistributableMode) {
        SetMessageParam(1, b.Target);
        DisplayMessage(MessageText(msgDistributableButtonOnly), 4, true);
        break;
      }
      bool ok = false;
      const int n = ParseInteger(TrimText(b.Target), ok);
      if (ok) OpenPackagedProgramNumber(n);
      break;
    }
    case laChildWindow: OpenChildWindowLink(b.Target); break;
    case laMacro: PlayMacroLink(b.Target); break;
    case laLookup: OpenLookupLink(b); break;
    default: break;
  }
}

// ---- Help

void ShowHelpButton(const TDiagramButton& b) {
  TFolderKept kept;
  // The help file's name is the diagram's text.
  const std::string file = TextFileName(TrimText(b.Target));
  if (QFileInfo(FromFileName(file)).fileName() == FromFileName(file)) {
    const std::string folder = Run.DistributableMode ? Program.ProgramDir
                                                     : FolderOf(Commands.Document.DocumentFileName);
    if (Run.DistributableMode || !Commands.Document.DocumentFileName.empty())
      QDir::setCurrent(FromFileName(folder));
  }
  if (!LocateFile(file)) {
    SetMessageParam(1, TrimText(b.Target));
    DisplayMessage(MessageText(msgFileNotFound), 0, true);
    return;
  }
  const std::string path = LocatedPath(file);
  // A help file outside the document's folder (and the program's own) was
  // named by whoever made the document: it is opened only when the user
  // agrees, as a link button's program is started.
  const std::string& document = Commands.Document.DocumentFileName;
  const bool own = (!document.empty() && PathLiesInFolder(path, FolderOf(document))) ||
                   (Run.DistributableMode && PathLiesInFolder(path, Program.ProgramDir)) ||
                   (!Program.ProgramDir.empty() && PathLiesInFolder(path, Program.ProgramDir));
  if (!own && !LinkStartAgreed(b.Target, path)) return;
  ShowHelpFile(path, b.Caption);
}

// ---- Inputs files

// The ".filename$" variable of a button takes File; the equations are checked.
void SetFileNameVariable(const TDiagramButton& b, const std::string& file) {
  TProblemRec* main = Workspace.MainProblem;
  if (b.Setting <= 0 || !main || b.Setting > main->Model.VariableCount) return;
  TVariableRec* v = main->Var(b.Setting);
  // A string value is the program's text: the name as it reads there.
  v->Value = AddStringConstant(FileNameText(file));
  v->FirstUse = -1;
  CheckEquations(false);
}

std::string DocumentNameForInputs() {
  return Commands.Document.DocumentFileName;
}

void SaveInputs(TDiagramButton& b) {
  UpdateGuesses(-1);
  const std::string document = DocumentNameForInputs();
  TFileRequest request;
  request.Title = QStringLiteral("Save Diagram Inputs");
  request.Filter = QStringLiteral("Variable Input file (*.VAR *.var)");
  request.StartName = b.FileName.empty() ? FromEngineText(b.Target) : FromFileName(b.FileName);
  request.Save = true;
  QString picked = ChooseFile(request);
  if (picked.isEmpty()) return;
  const QString typed = picked;
  if (QFileInfo(picked).suffix().isEmpty()) picked += QStringLiteral(".VAR");
  // File names as the file system holds them (UTF-8): the program's
  // Windows-1252 text would put "?" in place of a character beyond it.
  if (!MayWriteSaveName(ToFileName(typed), ToFileName(picked))) return;
  const std::string file = ToFileName(picked);
  // The file last used is the file system's name; the stored target is the
  // diagram's text.
  b.FileName = file;
  b.Target = FileNameText(file);
  AddSearchDirectory(FolderOf(file));
  SaveDiagramInputsFile(file, Diagram(), document);
  SetFileNameVariable(b, file);
}

// True when a file was read: the diagram's inputs are then to take the
// values it gave.
bool LoadInputs(TDiagramButton& b) {
  TFileRequest request;
  request.Title = QStringLiteral("Load Diagram Inputs");
  request.Filter = QStringLiteral("Variable Input File (*.VAR *.var)");
  request.StartName = b.FileName.empty() ? FromEngineText(b.Target) : FromFileName(b.FileName);
  request.MayNotExist = true;
  const QString picked = ChooseFile(request);
  if (picked.isEmpty()) return false;
  const std::string file = ToFileName(picked);
  b.FileName = file;
  b.Target = FileNameText(file);
  {
    TFolderKept kept;
    if (!LocateFile(file)) return false;
  }
  AddSearchDirectory(FolderOf(file));
  LoadDiagramInputsFile(file, Diagram(), DocumentNameForInputs());
  SetFileNameVariable(b, file);
  for (TDiagramButton& other : Diagram().Buttons)
    if (other.Kind == dbSaveInputs) {
      other.FileName = file;
      other.Target = FileNameText(file);
    }
  TDiagramForm::InvalidateAllWindows();
  return true;
}

}  // namespace

void RunDiagramButton(TDiagramForm& form, int index) {
  TDiagramModel& m = Diagram();
  if (index < 0 || index >= static_cast<int>(m.Buttons.size()) || form.EditMode()) return;
  // Actions may change the button list (a document opened): work on a copy
  // where the action only reads, on the record where it writes back.
  const TDiagramButton b = m.Buttons[static_cast<size_t>(index)];
  switch (b.Kind) {
    case dbCalculate: RunCalculation(form, b); break;
    case dbPlot: ShowPlot(form, b.Setting); break;
    case dbLink:
      // A link writes its new target into its own record before it opens
      // another document: the record is not touched once the diagram may
      // be another document's, whose buttons stand in the same places.
      RunLink(m.Buttons[static_cast<size_t>(index)]);
      break;
    case dbPrint:
      if (b.Setting == 1) TriggerFrameItem("Print1");
      else PrintDiagram(form);
      break;
    case dbMovie:
      if (form.Controls().MoviePressed) form.Controls().MoviePressed(index);
      break;
    case dbHelp: ShowHelpButton(b); break;
    case dbSaveInputs: SaveInputs(m.Buttons[static_cast<size_t>(index)]); break;
    case dbLoadInputs:
      // The loaded values are shown in the input boxes, which the next
      // calculation reads.
      if (LoadInputs(m.Buttons[static_cast<size_t>(index)])) form.UpdateInputs();
      break;
    default: break;
  }
}

}  // namespace kov
