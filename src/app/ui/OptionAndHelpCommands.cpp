#include "app/ui/OptionAndHelpCommands.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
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

#include "app/DefaultVarInfo.h"
#include "app/FrameCommands.h"
#include "app/OutsideControl.h"
#include "app/PreferencesEdit.h"
#include "app/ui/DVarInfoDlg.h"
#include "app/ui/DeleteTableDlg.h"
#include "app/ui/LibraryDialogs.h"
#include "app/ui/MainFrame.h"
#include "app/ui/OutsideControlServer.h"
#include "app/ui/PreferencesDlg.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "tables/TableFiles.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

std::function<void(const std::string&)> OpenDocumentForCommands;

namespace {

constexpr const char* TextbookMenuName = "TextbookMenu";
constexpr const char* ServerName = "OutsideControlServer";

QString Q(const std::string& s) { return FromEngineText(s); }
std::string E(const QString& s) { return ToEngineText(s); }

// The common refusal of a command that would start work while a calculation
// or an animation runs.
bool Refused() {
  if (!Run.Calculating && !Run.AnimationRunning) return false;
  Run.ErrorCode = msgCancelledByUser;
  return true;
}

QAction* ActionNamed(TKOV_D& frame, const char* name) {
  return frame.findChild<QAction*>(QString::fromLatin1(name));
}

// Connects the item Name (an action, or a menu's own action) to Slot.
void Wire(TKOV_D& frame, const char* name, std::function<void()> slot) {
  if (QAction* a = ActionNamed(frame, name)) QObject::connect(a, &QAction::triggered, &frame, slot);
}

// The menu whose own object name, or whose action's, is Name.
QMenu* MenuNamed(TKOV_D& frame, const char* name) {
  if (QMenu* m = frame.findChild<QMenu*>(QString::fromLatin1(name))) return m;
  if (QAction* a = ActionNamed(frame, name)) return a->menu();
  return nullptr;
}

void SetEnabled(TKOV_D& frame, const char* name, bool on) {
  if (QAction* a = ActionNamed(frame, name)) a->setEnabled(on);
}

std::string DocumentName() {
  // The open document's name as the table files record it.
  return FrameCommands.DocumentFileName ? FrameCommands.DocumentFileName() : std::string();
}

void OpenDocumentFallback(const std::string& path) {
  // The engine's own reading of an equations text.
  DefaultOutsideControlActions().OpenDocument(path);
}

}  // namespace

// ---- Dialog commands ---------------------------------------------------------------

bool ShowPreferencesDialog(QWidget* parent, int page) {
  if (Refused()) return false;
  TPreferencesDlg dlg(page, parent);
  const bool ok = dlg.exec() == QDialog::Accepted;
  if (ok) {
    // The auto-save timer follows the minutes chosen.
    if (parent) {
      if (auto* timer = parent->findChild<QTimer*>(QStringLiteral("AutoSaveTimer"))) {
        const int minutes = Settings.Preferences.AutoSaveMinutes;
        if (minutes >= 1) {
          timer->setInterval(minutes * 60000);
          timer->start();
        } else {
          timer->stop();
        }
      }
    }
  }
  return ok;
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

void StoreParametricTableCommand(QWidget* parent) {
  if (Refused()) return;
  TTableForm* form = Tables.TableForms[tkParametric].get();
  if (!form) return;
  const std::string proposed = ProposedParametricTableFileName(form->TableName);
  const QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Store Parametric Table in File"),
                                                    Q(proposed), QStringLiteral("Parametric table files (*.par)"));
  if (name.isEmpty()) return;
  const QString file = QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".PAR") : name;
  if (!form->StoreTable(E(file), DocumentName())) {
    DisplayMessage(MessageText(Run.ErrorCode), 0, true);
    Run.ErrorCode = 0;
    return;
  }
  AddSearchDirectory(E(QFileInfo(file).absolutePath()) + "/");
}

void RetrieveParametricTableCommand(QWidget* parent) {
  if (Refused()) return;
  const QString name = QFileDialog::getOpenFileName(parent, QStringLiteral("Retrieve Parametric Table from File"),
                                                    QString(), QStringLiteral("Parametric table files (*.par)"));
  if (name.isEmpty()) return;
  AddSearchDirectory(E(QFileInfo(name).absolutePath()) + "/");
  if (RetrieveParametricTable(E(name), DocumentName())) Workspace.DocumentSaved = false;
}

bool ShowLibraryManager(QWidget* parent) {
  const QString path = QDir(Q(Program.ProgramDir)).filePath(QString::fromLatin1(LibraryManagerFileName));
  TLibMangDlg dlg(path, parent);
  return dlg.exec() == QDialog::Accepted;
}

// ---- Textbooks -----------------------------------------------------------------------------

QMenu* TextbookMenuOf(TKOV_D& frame) {
  return frame.menuBar()->findChild<QMenu*>(QString::fromLatin1(TextbookMenuName));
}

void RemoveTextBookMenu(TKOV_D& frame) {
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

void AddTextBookMenu(TKOV_D& frame) {
  RemoveTextBookMenu(frame);
  const TTextbookMenu book = ReadTextbookMenu(FrameCommands.TextbookFileName);
  if (!book.Ok) {
    DisplayMessage(MessageText(msgTextbookFormat), 0, true);
    return;
  }
  auto* menu = new QMenu(Q(book.Caption), frame.menuBar());
  menu->setObjectName(QString::fromLatin1(TextbookMenuName));
  QMenu* chapter = nullptr;
  QPointer<TKOV_D> f(&frame);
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

void LoadTextbook(TKOV_D& frame, const QString& fileName) {
  if (Refused()) return;
  FrameCommands.TextbookFileName = E(fileName);
  AddSearchDirectory(E(QFileInfo(fileName).absolutePath()) + "/");
  AddTextBookMenu(frame);
}

void TextBookItemClick(TKOV_D& frame, int entryNumber) {
  if (Refused()) return;
  TIndexDlg dlg(Q(FrameCommands.TextbookFileName), entryNumber, Q(Program.ProgramDir), &frame);
  if (dlg.exec() != QDialog::Accepted) return;
  if (dlg.ProblemFile.isEmpty() || dlg.ProblemFile == QStringLiteral("-")) return;
  if (FrameCommands.CanClear && !FrameCommands.CanClear()) return;
  const std::string document = E(dlg.ProblemFile);
  if (!QFileInfo::exists(dlg.ProblemFile)) {
    Run.MessageParams[1] = document.substr(0, 120);
    DisplayMessage(MessageText(msgFileNotFound), 4, true);
    return;
  }
  Workspace.SolutionAvailable = false;
  QDir::setCurrent(QFileInfo(dlg.ProblemFile).absolutePath());
  (OpenDocumentForCommands ? OpenDocumentForCommands : OpenDocumentFallback)(document);
  // The problem's help in the Help menu.
  RemoveTextBookMenu(frame);
  AddTextBookMenu(frame);
  FrameCommands.TextbookHelpFile = E(dlg.ProblemHelpFile);
  FrameCommands.TextbookHelpTitle = E(dlg.ProblemTitle);
  if (!dlg.ProblemHelpFile.isEmpty()) {
    if (QMenu* help = MenuNamed(frame, "Help1")) {
      help->addSeparator();
      QAction* a = help->addAction(Q(MessageText(msgHelpFor) + FrameCommands.TextbookHelpTitle));
      QObject::connect(a, &QAction::triggered, &frame, [] {
        if (Refused()) return;
        const QString file = Q(FrameCommands.TextbookHelpFile);
        if (!QFileInfo::exists(file) || !IsViewableHelpFile(FrameCommands.TextbookHelpFile)) {
          ThrottledBeep();
          return;
        }
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
      });
    }
  }
}

// ---- Help menu -------------------------------------------------------------------------------

void OpenManual(QWidget* parent) {
  const QString file = QDir(Q(Program.ProgramDir)).filePath(QStringLiteral("KOV_MANUAL.PDF"));
  if (!QFileInfo::exists(file)) {
    ThrottledBeep();
    return;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
    Run.MessageParams[1] = "A PDF viewer";
    DisplayMessage(MessageText(msgNotFound), 4, true);
  }
}

void OpenMakerWebSite() { QDesktopServices::openUrl(QUrl(QString::fromLatin1(MakerWebSite))); }

void InstantUpdate(TKOV_D& frame) {
  if (!FrameCommands.UpdateCheckAllowed || Run.DistributableMode || !Program.ProgramDirWritable ||
      FrameCommands.NetworkTimeout <= 0)
    return;
  // The version text only: nothing is downloaded to disk and nothing is run.
  QNetworkAccessManager net;
  QNetworkRequest request{QUrl(QString::fromLatin1(MakerVersionText))};
  request.setTransferTimeout(3 * FrameCommands.NetworkTimeout);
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
  if (!Workspace.DocumentSaved && FrameCommands.SaveDocument) {
    FrameCommands.SaveDocument();
    if (!Workspace.DocumentSaved) return;
  }
  QDesktopServices::openUrl(QUrl(QString::fromLatin1(MakerDownloadPage)));
  frame.close();
}

// ---- Outside control -----------------------------------------------------------------------------

TOutsideControlServer* OutsideControlServerOf(TKOV_D& frame) {
  return frame.findChild<TOutsideControlServer*>(QString::fromLatin1(ServerName));
}

// ---- Wiring ----------------------------------------------------------------------------------------

void ConnectOptionAndHelpCommands(TKOV_D& frame) {
  QWidget* w = &frame;
  TKOV_D* f = &frame;
  Wire(frame, "StoreParametricTable1", [w] { StoreParametricTableCommand(w); });
  Wire(frame, "RetrieveParametricTable1", [w] { RetrieveParametricTableCommand(w); });
  Wire(frame, "LoadTextbook1", [f] {
    if (Refused()) return;
    const QString name = QFileDialog::getOpenFileName(f, QStringLiteral("Load Textbook (.TXB) File"), QString(),
                                                      QStringLiteral("Textbook file (*.TXB *.txb)"));
    if (!name.isEmpty()) LoadTextbook(*f, name);
  });
  Wire(frame, "NewFeatures1", [] {
    const QString page = QDir(Q(Program.ProgramDir)).filePath(QStringLiteral("NewFeatures.htm"));
    if (QFileInfo::exists(page)) QDesktopServices::openUrl(QUrl::fromLocalFile(page));
  });
  Wire(frame, "KOVManualAcrobat1", [w] { OpenManual(w); });
  Wire(frame, "KOVwebsite1", [] { OpenMakerWebSite(); });
  Wire(frame, "KOVInstantUpdate1", [f] { InstantUpdate(*f); });

  if (QMenu* help = MenuNamed(frame, "Help1")) {
    QObject::connect(help, &QMenu::aboutToShow, &frame, [f] {
      const bool features = QFileInfo::exists(QDir(Q(Program.ProgramDir)).filePath(QStringLiteral("NewFeatures.htm")));
      const THelpMenuState s = HelpMenuState(features);
      if (s.Refused) return;
      SetEnabled(*f, "NewFeatures1", s.NewFeatures);
      SetEnabled(*f, "HelpforExternalLibraries1", s.LibraryHelp);
      SetEnabled(*f, "KOVInstantUpdate1", s.InstantUpdate);
    });
  }
  if (QMenu* file = MenuNamed(frame, "File1")) {
    QObject::connect(file, &QMenu::aboutToShow, &frame, [f] {
      const TFileMenuState s = FileMenuState();
      if (s.Refused) return;
      if (QAction* save = ActionNamed(*f, "Save1")) {
        save->setCheckable(true);
        save->setChecked(s.SaveChecked);
      }
      SetEnabled(*f, "StandAlone1", s.StandAlone);
      SetEnabled(*f, "LoadTextbook1", s.LoadTextbook);
      SetEnabled(*f, "MakeMacro1", s.Macro);
      if (QAction* macro = ActionNamed(*f, "MakeMacro1")) macro->setText(Q(s.MacroCaption));
      if (Run.DistributableMode)
        for (const char* n : {"CreateLaTEXreport1", "Open1", "New1", "Merge1", "Save1", "SaveAs1", "LoadLibrary1"})
          SetEnabled(*f, n, false);
    });
  }

  // Outside control: the commands of another program of the same user.
  TOutsideControlActions actions;
  actions.OpenDocument = [](const std::string& path) {
    (OpenDocumentForCommands ? OpenDocumentForCommands : OpenDocumentFallback)(path);
  };
  if (FrameCommands.SolveDocument) actions.Solve = FrameCommands.SolveDocument;
  auto* server = new TOutsideControlServer(actions, &frame);
  server->setObjectName(QString::fromLatin1(ServerName));
  // QUIT is taken only when nothing would be lost; the frame then ends as
  // when it is closed (the preferences are written as at every end).
  QObject::connect(server, &TOutsideControlServer::QuitRequested, &frame, [f] {
    QTimer::singleShot(0, f, [f] { f->close(); });
  });
  server->Start();
}

}  // namespace kov
