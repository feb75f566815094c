#include "app/ui/OptionAndHelpCommands.h"
#include "app/ui/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <map>

#include "app/CommandState.h"
#include "app/DefaultVarInfo.h"
#include "app/DocumentCommands.h"
#include "app/FrameCommands.h"
#include "app/MacroRecordLines.h"
#include "app/OutsideControl.h"
#include "app/PreferencesEdit.h"
#include "app/UserLibraryFolder.h"
#include "app/Workspace.h"
#include "app/ui/DVarInfoDlg.h"
#include "tables/ui/DeleteTableDlg.h"
#include "tables/ui/TableWindow.h"
#include "core/SaveNames.h"
#include "core/ui/DesktopOpener.h"
#include "core/ui/LibraryDialogs.h"
#include "core/ui/QuietFileDialogs.h"
#include "app/ui/MainFrame.h"
#include "app/StartOptions.h"
#include "app/ui/OutsideControlServer.h"
#include "app/ui/PreferencesDlg.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "core/DocumentWrites.h"
#include "core/EquationEditor.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "tables/TableFiles.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/ui/SolutionForm.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

constexpr const char* TextbookMenuName = "TextbookMenu";
constexpr const char* ServerName = "OutsideControlServer";

QString Q(const std::string& s) { return FromEngineText(s); }
std::string E(const QString& s) { return ToEngineText(s); }

// A file of the program folder. The folder is held as the file system names
// it, not as program text: an accented folder name would otherwise name
// another folder.
QString ProgramFolderFile(const char* name) {
  return QDir(FromFileName(Program.ProgramDir)).filePath(QString::fromLatin1(name));
}

// The common refusal of a command that would start work while a calculation
// or an animation runs.
bool Refused() {
  if (!Run.Calculating && !Run.AnimationRunning) return false;
  Run.ErrorCode = msgCancelledByUser;
  return true;
}

QAction* ActionNamed(TMainFrame& frame, const char* name) { return frame.Item(name); }

// The menu Name of the frame (its own name, or its item's).
QMenu* MenuNamed(TMainFrame& frame, const char* name) {
  if (QMenu* m = frame.Menu(name)) return m;
  if (QAction* a = frame.Item(name)) return a->menu();
  return nullptr;
}

void SetEnabled(TMainFrame& frame, const char* name, bool on) {
  if (QAction* a = ActionNamed(frame, name)) a->setEnabled(on);
}

// The open document's name as the table files record it.
std::string DocumentName() { return Commands.Document.DocumentFileName; }

// One file through the frame's file dialogs; "" when cancelled.
QString ChooseFile(TMainFrame& frame, const QString& title, const QString& filter, const QString& start, bool save) {
  TFileRequest r;
  r.Title = title;
  r.Filter = filter;
  r.StartName = start;
  r.Save = save;
  const QStringList chosen = frame.ChooseChecked(r);
  return chosen.isEmpty() ? QString() : chosen.front();
}

void OpenDocument(TMainFrame& frame, const std::string& path) {
  if (!frame.OpenFileName(path) && Run.ErrorCode <= 0) {
    Run.ErrorCode = msgErrorInFile;
    Run.MessageParams[1] = NotedFileName(path).substr(0, 120);
  }
}

}  // namespace

// ---- Dialog commands ---------------------------------------------------------------

bool ShowPreferencesDialog(QWidget* parent, int page) {
  if (Refused()) return false;
  TPreferencesDlg dlg(page, parent);
  return dlg.exec() == QDialog::Accepted;
}

// A unit system, stop criteria or preference changed by the dialog takes
// effect in a check compile of the equations. No setting changes the values
// the last calculation found, nor whether they are its solution: the check
// compile clears what it cannot work out from single equations (a block's
// unknowns, a variable a macro set), and the dialog's OK counts the solution
// as gone. Both come back as they were before the dialog (by problem and
// variable name: a compile may make the records anew), so that the windows
// go on showing the solution.
static bool OptionsDialogOK(QWidget* parent, int page, bool unitSystem) {
  const bool available = Workspace.SolutionAvailable;
  const bool iterations = Workspace.IterationValuesAvailable;
  const TKeptValues kept = KeepVariableValues();
  if (!ShowPreferencesDialog(parent, page)) return false;
  if (EquationEditor().Text().empty()) return true;
  const bool saved = Workspace.DocumentSaved;
  ClearSolution(1);
  Run.ErrorCode = 0;
  if (unitSystem) Workspace.Compiled = false;
  Compilation.CompileOnly = true;
  CheckEquations(false);
  Compilation.CompileOnly = false;
  Run.Calculating = false;
  Run.ErrorCode = 0;
  Workspace.DocumentSaved = saved;
  RestoreVariableValues(kept);
  Workspace.SolutionAvailable = available;
  Workspace.IterationValuesAvailable = iterations;
  return true;
}

// After the Preferences and Unit System dialogs the tool bar follows the
// preference, and the recent-file items follow the count and the list (a
// preferences file loaded in the dialog brings its own list).
static void AfterPreferences(TMainFrame& frame) {
  frame.ApplyToolBarPreference();
  frame.FixFileNameList();
  if (auto* s = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution))) s->ResetDisplay();
}

void OpenStartupPreferences(TMainFrame& frame) {
  if (!ShowPreferencesDialog(&frame, 0)) return;
  AfterPreferences(frame);
  frame.RestartAutoSaveTimer();
}

bool ShowDefaultVarInfoDialog(QWidget* parent) {
  if (Refused()) return false;
  TDVarInfoDlg dlg(parent);
  return dlg.exec() == QDialog::Accepted;
}

void ShowDeleteTablesDialog(QWidget* parent, int kind) {
  if (Refused()) return;
  TDeleteTableDlg dlg(kind, parent);
  if (!dlg.HasTables()) return;
  if (dlg.exec() == QDialog::Accepted) Workspace.DocumentSaved = false;
}

void StoreParametricTableCommand(TMainFrame& frame) {
  if (Refused()) return;
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (!form) return;
  const std::string proposed = ProposedParametricTableFileName(form->TableName);
  const QString name = ChooseFile(frame, QStringLiteral("Store Parametric Table in File"),
                                  QStringLiteral("Parametric table files (*.par)"), Q(proposed), true);
  if (name.isEmpty()) return;
  const QString file = QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".PAR") : name;
  if (!MayWriteSaveName(ToFileName(name), ToFileName(file))) return;
  // The table window's place goes with the table.
  const TTableWindow* window = TableWindowOfKind(tkParametric);
  const int top = window ? window->Top() : 0, left = window ? window->Left() : 0;
  if (!form->StoreTable(ToFileName(file), DocumentName(), top, left)) {
    DisplayMessage(MessageText(Run.ErrorCode), 0, true);
    Run.ErrorCode = 0;
    return;
  }
  AddSearchDirectory(ToFileName(QFileInfo(file).absolutePath()) + "/");
}

void RetrieveParametricTableCommand(TMainFrame& frame) {
  if (Refused()) return;
  const QString name = ChooseFile(frame, QStringLiteral("Retrieve Parametric Table from File"),
                                  QStringLiteral("Parametric table files (*.par)"), QString(), false);
  if (name.isEmpty()) return;
  AddSearchDirectory(ToFileName(QFileInfo(name).absolutePath()) + "/");
  TStoredTablePlace place;
  if (!RetrieveParametricTable(ToFileName(name), DocumentName(), &place)) return;
  Workspace.DocumentSaved = false;
  // The window comes up where the table was stored from, at its stored size.
  if (TTableWindow* window = ShowTableWindow(tkParametric)) {
    const int width = place.Width > 0 ? place.Width : window->HostWindow()->width();
    const int height = place.Height > 0 ? place.Height : window->HostWindow()->height();
    window->SetBounds(place.Left, place.Top, width, height);
    window->KeepDocumentSize();
  }
}

// ---- Textbooks -----------------------------------------------------------------------------

QMenu* TextbookMenuOf(TMainFrame& frame) {
  return frame.menuBar()->findChild<QMenu*>(QString::fromLatin1(TextbookMenuName));
}

void RemoveTextBookMenu(TMainFrame& frame) {
  if (QMenu* m = TextbookMenuOf(frame)) {
    frame.menuBar()->removeAction(m->menuAction());
    m->deleteLater();
    m->setObjectName(QString());
  }
  // Help items after the program's own are library and textbook help.
  if (QMenu* help = MenuNamed(frame, "Help1")) {
    const QList<QAction*> items = help->actions();
    for (int i = static_cast<int>(items.size()) - 1; i >= Program.HelpMenuBaseCount; --i) {
      help->removeAction(items[i]);
      if (items[i]->parent() == help) items[i]->deleteLater();
    }
  }
}

void AddTextBookMenu(TMainFrame& frame) {
  RemoveTextBookMenu(frame);
  // A textbook named at start-up or by a library's list is no file box's
  // choice: a pipe or a device there is told, not read.
  if (!ReadableChoice(FromFileName(Commands.Frame.TextbookFileName))) return;
  const TTextbookMenu book = ReadTextbookMenu(Commands.Frame.TextbookFileName);
  if (!book.Ok) {
    DisplayMessage(MessageText(msgTextbookFormat), 0, true);
    return;
  }
  auto* menu = new QMenu(Q(book.Caption), frame.menuBar());
  menu->setObjectName(QString::fromLatin1(TextbookMenuName));
  QMenu* chapter = nullptr;
  QPointer<TMainFrame> f(&frame);
  for (const TTextbookMenuEntry& e : book.Entries) {
    const int tag = e.Tag;
    auto open = [f, tag] {
      if (f) TextBookItemClick(*f, tag);
    };
    if (e.Chapter) {
      if (e.HasProblems) {
        chapter = menu->addMenu(Q(e.Caption));
      } else {
        chapter = nullptr;
        QAction* a = menu->addAction(Q(e.Caption));
        a->setData(tag);
        QObject::connect(a, &QAction::triggered, &frame, open);
      }
    } else if (chapter) {
      QAction* a = chapter->addAction(Q(e.Caption));
      a->setData(tag);
      QObject::connect(a, &QAction::triggered, &frame, open);
    }
  }
  frame.menuBar()->addMenu(menu);
}

void LoadTextbook(TMainFrame& frame, const QString& fileName) {
  if (Refused()) return;
  // The book's name is the file system's, as the file box gives it: the
  // menu reads the file again by it.
  Commands.Frame.TextbookFileName = ToFileName(fileName);
  AddSearchDirectory(ToFileName(QFileInfo(fileName).absolutePath()) + "/");
  AddTextBookMenu(frame);
}

void DoTextBookHelp() {
  if (Refused()) return;
  const std::string& file = Commands.Frame.TextbookHelpFile;
  if (file.empty() || !FileExistsOnPath(file)) {
    ThrottledBeep();
    return;
  }
  // The program's own help window, as the problem index's Help shows it.
  ShowHelpDocument(FromFileName(file), Q(Commands.Frame.TextbookHelpTitle));
}

void AttachStartUpTextbook(TMainFrame& frame, const std::function<int(const QStringList&)>& ask) {
  if (Run.DistributableMode) return;
  const std::vector<std::string> files = Commands.UserLibrary.TextbookFiles;
  std::string chosen = Commands.UserLibrary.TextbookFileName;
  if (files.size() >= 2) {
    QStringList names;
    for (const std::string& f : files) names << QFileInfo(FromFileName(f)).completeBaseName();
    int row = -1;
    if (ask) {
      row = ask(names);
    } else {
      TSelTXB dlg(names, &frame);
      if (dlg.exec() == QDialog::Accepted) row = dlg.ChosenRow();
    }
    if (row < 0 || row >= static_cast<int>(files.size())) {
      Commands.Frame.TextbookFileName.clear();
      RemoveTextBookMenu(frame);
      return;
    }
    chosen = files[static_cast<size_t>(row)];
  }
  if (chosen.empty()) return;
  Commands.Frame.TextbookFileName = chosen;
  AddSearchDirectory(ToFileName(QFileInfo(FromFileName(chosen)).absolutePath()) + "/");
  AddTextBookMenu(frame);
}

void TextBookItemClick(TMainFrame& frame, int entryNumber) {
  if (Refused()) return;
  TIndexDlg dlg(FromFileName(Commands.Frame.TextbookFileName), entryNumber, FromFileName(Program.ProgramDir), &frame);
  if (dlg.exec() != QDialog::Accepted) return;
  if (dlg.ProblemFile.isEmpty() || dlg.ProblemFile == QStringLiteral("-")) return;
  if (!frame.CanClear()) return;
  // The file system's name: the program's text cannot hold every name (a
  // Cyrillic one), and its bytes may read as other letters when opened.
  const std::string document = ToFileName(dlg.ProblemFile);
  if (!QFileInfo::exists(dlg.ProblemFile)) {
    Run.MessageParams[1] = NotedFileName(document).substr(0, 120);
    DisplayMessage(MessageText(msgFileNotFound), 4, true);
    return;
  }
  Workspace.SolutionAvailable = false;
  QDir::setCurrent(QFileInfo(dlg.ProblemFile).absolutePath());
  OpenDocument(frame, document);
  Run.ErrorCode = 0;
  // The problem's help in the Help menu.
  RemoveTextBookMenu(frame);
  AddTextBookMenu(frame);
  Commands.Frame.TextbookHelpFile = ToFileName(dlg.ProblemHelpFile);
  Commands.Frame.TextbookHelpTitle = E(dlg.ProblemTitle);
  if (!dlg.ProblemHelpFile.isEmpty()) {
    if (QMenu* help = MenuNamed(frame, "Help1")) {
      help->addSeparator();
      QAction* a = help->addAction(Q(MessageText(msgHelpFor) + Commands.Frame.TextbookHelpTitle));
      a->setObjectName(QStringLiteral("TextbookHelp1"));
      QObject::connect(a, &QAction::triggered, &frame, [] { DoTextBookHelp(); });
    }
  }
}

// ---- Help menu -------------------------------------------------------------------------------

void OpenManual(QWidget* parent) {
  const QString file = ProgramFolderFile("KOV_MANUAL.PDF");
  if (!QFileInfo::exists(file)) {
    ThrottledBeep();
    return;
  }
  // A desktop with no PDF viewer set up says so (when its opener ends).
  OpenFileOnDesktop(ToFileName(QFileInfo(file).absoluteFilePath()), "A PDF viewer");
}

void OpenMakerWebSite() { OpenOnDesktop(MakerWebSite, "A web browser"); }

void InstantUpdate(TMainFrame& frame) {
  if (!Commands.Frame.UpdateCheckAllowed || Run.DistributableMode || !Program.ProgramDirWritable ||
      Commands.Frame.NetworkTimeout <= 0)
    return;
  // The version text only: nothing is downloaded to disk and nothing is run.
  QNetworkAccessManager net;
  QNetworkRequest request{QUrl(QString::fromLatin1(MakerVersionText))};
  request.setTransferTimeout(3 * Commands.Frame.NetworkTimeout);
  QNetworkReply* reply = net.get(request);
  QEventLoop wait;
  QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
  wait.exec();
  const bool failed = reply->error() != QNetworkReply::NoError;
  const std::string text = failed ? std::string() : reply->read(4096).toStdString();
  reply->deleteLater();
  if (failed) {
    Run.PendingHelpContext = 0;
    Run.MessageParams[1] = QUrl(QString::fromLatin1(MakerVersionText)).host().toStdString();
    DisplayMessage(MessageText(msgUpdateNoConnection), 0, true);
    return;
  }
  const std::string version = VersionFromText(text);
  Run.MessageParams[1] = version.substr(0, 120);
  Run.PendingHelpContext = 0;
  switch (CompareVersion(version, Program.ProgramVersion)) {
    case TUpdateVerdict::NoAnswer: return;
    case TUpdateVerdict::Current: DisplayMessage(MessageText(msgUpdateCurrent), 1, true); return;
    case TUpdateVerdict::Newer: break;
  }
  if (DisplayMessage(MessageText(msgUpdateOffer), 5, true) != mrYes) return;
  if (!Workspace.DocumentSaved) {
    frame.Save1Click();
    if (!Workspace.DocumentSaved) return;
  }
  // The program ends only when the page could be handed to the desktop.
  if (!OpenOnDesktop(MakerDownloadPage, "A web browser")) return;
  frame.close();
}

// ---- Outside control -----------------------------------------------------------------------------

TOutsideControlServer* OutsideControlServerOf(TMainFrame& frame) {
  return frame.findChild<TOutsideControlServer*>(QString::fromLatin1(ServerName));
}

// ---- Wiring ----------------------------------------------------------------------------------------

void ConnectOptionAndHelpCommands(TMainFrame& frame) {
  TMainFrame* f = &frame;
  frame.On("Preferences1", [f] {
    OptionsDialogOK(f, 3, false);
    f->RestartAutoSaveTimer();  // the dialog may have turned auto-save on or off
    AfterPreferences(*f);
  });
  auto unitSystem = [f] {
    if (OptionsDialogOK(f, 0, true)) {
      RecordMacroLine(UnitsMacroLine(Settings.UnitSystem));
    }
    f->RestartAutoSaveTimer();  // the same dialog, whose Options page holds auto-save
    AfterPreferences(*f);
  };
  frame.On("UnitSystem1", unitSystem);
  frame.On("UnitSystemButton1", unitSystem);
  frame.On("StopCriteria1", [f] {
    if (OptionsDialogOK(f, 1, false)) {
      RecordMacroLine(StopCritMacroLine(Settings.StopCriteria));
    }
    f->RestartAutoSaveTimer();  // the same dialog, whose Options page holds auto-save
  });
  frame.On("DefaultInfo1", [f] { ShowDefaultVarInfoDialog(f); });
  frame.On("DeleteParametricTable1", [f] { ShowDeleteTablesDialog(f, tkParametric); });
  frame.On("DeleteLookupTable1", [f] { ShowDeleteTablesDialog(f, tkLookup); });
  frame.On("StoreParametricTable1", [f] { StoreParametricTableCommand(*f); });
  frame.On("RetrieveParametricTable1", [f] { RetrieveParametricTableCommand(*f); });
  frame.On("LoadTextbook1", [f] {
    if (Refused()) return;
    const QString name = ChooseFile(*f, QStringLiteral("Load Textbook (.TXB) File"),
                                    QStringLiteral("Textbook file (*.TXB *.txb)"), QString(), false);
    if (!name.isEmpty()) LoadTextbook(*f, name);
  });
  frame.On("NewFeatures1", [] {
    // The program's own help window shows the page (no desktop viewer needed).
    const QString page = ProgramFolderFile("NewFeatures.htm");
    if (QFileInfo::exists(page)) THelpWindow::ShowPage(ToFileName(QFileInfo(page).absoluteFilePath()));
  });
  frame.On("KOVManualAcrobat1", [f] { OpenManual(f); });
  // The manual is offered only when it is installed.
  SetEnabled(frame, "KOVManualAcrobat1",
             QFileInfo::exists(ProgramFolderFile("KOV_MANUAL.PDF")));
  frame.On("KOVwebsite1", [] { OpenMakerWebSite(); });
  frame.On("KOVInstantUpdate1", [f] { InstantUpdate(*f); });

  // The Help menu's own rules, after the frame's: the update check only
  // when the user allowed it.
  if (QMenu* help = MenuNamed(frame, "Help1")) {
    QObject::connect(help, &QMenu::aboutToShow, &frame, [f] {
      const bool features = QFileInfo::exists(ProgramFolderFile("NewFeatures.htm"));
      const THelpMenuState s = HelpMenuState(features);
      if (s.Refused) return;
      SetEnabled(*f, "NewFeatures1", s.NewFeatures);
      SetEnabled(*f, "HelpforExternalLibraries1", s.LibraryHelp);
      SetEnabled(*f, "KOVInstantUpdate1", s.InstantUpdate);
    });
  }

  // Outside control: the commands of another program of the same user.
  TOutsideControlActions actions;
  actions.OpenDocument = [f](const std::string& path) { OpenDocument(*f, path); };
  // Macro lines and files change tables and documents behind the windows'
  // backs: the windows show what they left.
  const TOutsideControlActions engine = DefaultOutsideControlActions();
  actions.ExecuteMacroLine = [f, run = engine.ExecuteMacroLine](const std::string& line) {
    run(line);
    f->ShowDocumentState();
  };
  actions.RunMacroFile = [f, run = engine.RunMacroFile](const std::string& file) {
    run(file);
    f->ShowDocumentState();
  };
  actions.Solve = [f] {
    // A Solve refused because one runs leaves no outcome of its own.
    f->LastOutcome = TSolveResult();
    f->LastOutcome.Status = TSolveStatus::Cancelled;
    f->LastOutcome.MessageNumber = msgCancelledByUser;
    f->Solve1Click();
    return f->LastOutcome;
  };
  auto* server = new TOutsideControlServer(actions, &frame);
  server->setObjectName(QString::fromLatin1(ServerName));
  // QUIT is taken only when nothing would be lost; the frame then ends as
  // when it is closed (the preferences are written as at every end).
  QObject::connect(server, &TOutsideControlServer::QuitRequested, &frame, [f] {
    QTimer::singleShot(0, f, [f] { f->close(); });
  });
}

bool StartOutsideControl(TMainFrame& frame) {
  TOutsideControlServer* server = OutsideControlServerOf(frame);
  if (!server) return false;
  // The copy's name ("KOV", "KOV(2)" ...) in the user's own runtime folder,
  // which no other user can reach; beside the instance locks. Without such a
  // folder there is no socket: never one in a folder that others share.
  const std::string folder = TInstanceLocks::DefaultFolder();
  if (folder.empty()) return false;
  return server->Start(QDir(FromFileName(folder)).filePath(Q(Commands.Document.InstanceName)));
}

}  // namespace kov
