#include "app/ui/ProgramStart.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "app/DocumentEquations.h"
#include "app/DocumentCommands.h"
#include "app/FatalError.h"
#include "app/StartUp.h"
#include "app/UserLibraryFolder.h"
#include "app/Workspace.h"
#include "app/ui/AboutBox.h"
#include "app/ui/DistributableStart.h"
#include "app/ui/FrameServices.h"
#include "app/ui/MainFrame.h"
#include "app/ui/OptionAndHelpCommands.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "core/CheckedMath.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "app/MacroHooks.h"
#include "core/RunState.h"
#include "core/WindowTable.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/ui/DiagramForm.h"
#include "platform/KeyboardState.h"
#include "platform/QtUserInterface.h"
#include "platform/TextCodec.h"
#include "views/ui/EquationForm.h"
#include "tables/ui/FileErrDlg.h"
#include "views/ui/ProgressDlg.h"
#include "views/ui/ReportForm.h"
#include "views/ui/SolutionForm.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

// The program ends by an error nothing caught: the open document is saved
// beside the current folder's files and the user is told, then the program
// ends as the run-time library would have ended it.
[[noreturn]] void FatalErrorExit() {
  static bool running = false;
  if (!running) {
    running = true;
    if (!Run.DistributableMode) {
      const bool saved = SaveWorkAfterFatalError();
      const std::string text = FatalErrorText(LastEquationProcessed(), saved);
      if (qApp) {
        QMessageBox box(QMessageBox::Critical, FromEngineText(FatalErrorCaption(1)),
                        FromEngineText(text).replace(QChar('\r'), QChar('\n')), QMessageBox::Ok);
        box.exec();
      }
    }
  }
  std::abort();
}

}  // namespace

QIcon ProgramIcon() {
  static QIcon icon;
  if (!icon.isNull()) return icon;
  // A blue tile with a white "=" over a "K": the equation solver's mark.
  for (const int size : {16, 24, 32, 48, 64}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = size / 6.0;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), r, r);
    p.fillPath(tile, QColor(0x1F, 0x4E, 0x9A));
    p.setPen(QPen(Qt::white, std::max(1.5, size / 10.0), Qt::SolidLine, Qt::RoundCap));
    const qreal a = size * 0.28, b = size * 0.72;
    // "K": a stem and two arms.
    p.drawLine(QPointF(a, a), QPointF(a, b));
    p.drawLine(QPointF(a, size * 0.5), QPointF(size * 0.52, a));
    p.drawLine(QPointF(a, size * 0.5), QPointF(size * 0.52, b));
    // "=": two bars to the right.
    p.drawLine(QPointF(size * 0.6, size * 0.42), QPointF(b + size * 0.04, size * 0.42));
    p.drawLine(QPointF(size * 0.6, size * 0.58), QPointF(b + size * 0.04, size * 0.58));
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

TMainFrame* StartToolFrame(const char* argv0) {
  HeadlessUI().EchoToStderr = true;
  TProgramStart start;
  start.Interactive = false;
  start.Options.ShowSplash = false;
  start.DataDir = FindDataFolder(argv0);
  start.ExeDir = QCoreApplication::applicationDirPath().toStdString() + "/";
  return StartProgram(start);
}

namespace {

// Minimises a window again when the window system first shows it in its
// normal state, then lets it be.
class TMinimisedStart : public QObject {
 public:
  explicit TMinimisedStart(QWidget* w) : QObject(w), window_(w) { w->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == window_ && (e->type() == QEvent::WindowStateChange || e->type() == QEvent::Show) &&
        window_->isVisible() && !(window_->windowState() & Qt::WindowMinimized)) {
      window_->removeEventFilter(this);
      QWidget* w = window_;
      QTimer::singleShot(0, w, [w] { w->showMinimized(); });
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* window_;
};

void KeepMinimisedOnceMapped(QWidget* w) {
  QPointer<TMinimisedStart> watch = new TMinimisedStart(w);
  // A window system that keeps the state asked for never shows it normal:
  // the watch ends with the start-up.
  QTimer::singleShot(10000, w, [w, watch] {
    if (!watch) return;
    w->removeEventFilter(watch);
    watch->deleteLater();
  });
}

}  // namespace

TMainFrame* StartProgram(const TProgramStart& start) {
  Run.DistributableMode = false;
  // Held keys change what the start-up and the commands do (Ctrl skips the
  // user property files and parts of a document being opened, Shift reads
  // the plots after a damaged one): the engine asks the real keyboard.
  InstallModifierKeys();
  // Every window of the program shows its icon, never the toolkit's.
  QApplication::setWindowIcon(ProgramIcon());
  ClearWindowTable();
  if (!start.DataDir.empty()) Program.ProgramDir = start.DataDir;
  auto* frame = new TMainFrame;
  InstallFrameServices();
  frame->ExeDir = start.ExeDir;
  Run.BatchMode = start.Options.BatchMode;
  Program.HideMode = start.Options.HideMode;
  // The permanent child windows, created hidden.
  auto* equations = new TEquationForm(frame->ClientArea());
  if (start.Interactive) InstallProgressWindow();
  if (start.Interactive) InstallFileProblemDialog();
  new TSolutionForm(frame->ClientArea());
  new TReportForm(frame->ClientArea());
  CreateDiagramForm(frame->ClientArea());
  const bool quiet = start.Options.BatchMode || start.Options.HideMode;
  bool placed = false;  // the placement of the last end was restored
  if (!quiet) {
    int state = 0, left = 0, top = 0, width = 0, height = 0;
    if (ReadWindowPlacement(WindowPlacementFileToRead(start.ExeDir), state, left, top, width, height)) {
      frame->setGeometry(left, top, width, height);
      if (QScreen* screen = frame->screen()) {
        const QRect s = screen->availableGeometry();
        if (left < s.left() || left > s.left() + s.width()) frame->move(s.left(), top);
      }
      if (state == 2) frame->setWindowState(Qt::WindowMaximized);
      placed = true;
    } else {
      frame->resize(1000, 700);
    }
    frame->show();
  } else {
    frame->showMinimized();
    // The window system may map a window that was never shown in its normal
    // state whatever it asked for (X11 window managers do): the first time
    // it comes up normal, it is minimised again.
    KeepMinimisedOnceMapped(frame);
  }
  // Splash and libraries.
  std::unique_ptr<TAboutBox> splash;
  if (start.Interactive && !quiet && start.Options.ShowSplash) {
    TAboutBox::OpenPreferences = [frame](QWidget*) { OpenStartupPreferences(*frame); };
    splash = std::make_unique<TAboutBox>(frame);
    splash->ShowLoading(true);
    splash->ShowAtStart();
    QApplication::processEvents();
  }
  if (start.Interactive) {
    // The user's lasting settings; an ordinary end writes them back.
    // The recent files they keep go into the File menu.
    if (!quiet && ReadPreferencesAtStartUp()) frame->FixFileNameList();
    frame->KeepsPreferences = !quiet;
    frame->ApplyToolBarPreference();
    ReadUserLibrariesAtStartUp(start.ExeDir);
    frame->FixLibraryHelpMenu();
  }
  Run.ErrorCode = 0;
  if (splash) {
    splash->WaitEvent(start.SplashMs);
    splash->close();
    splash.reset();
  }
  TAboutBox::OpenPreferences = nullptr;
  // The textbook found by the scan, once the splash window is gone (with
  // several the user is asked which one).
  if (start.Interactive && !quiet) AttachStartUpTextbook(*frame);
  // Workspace and start document.
  ResetWorkspace();
  equations->ResetForNewDocument();
  if (!start.Options.BatchMode) {
    equations->Show();
    if (placed) {
      // A restored frame: the equations fill its client area, short of a
      // scroll bar's width and a little margin.
      const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
      equations->resize(frame->ClientWidth() - bar - 4, frame->ClientHeight() - bar - 12);
    } else {
      equations->resize(frame->ClientWidth() - 4, frame->ClientHeight() * 2 / 3);
    }
    if (QMdiSubWindow* sub = equations->SubWindow()) frame->ClientArea()->setActiveSubWindow(sub);
    equations->Memo()->setFocus();
  }
  Workspace.DocumentSaved = true;
  std::string document;
  std::error_code ec;
  if (!start.Options.BatchMode && !start.Options.StartDocumentName.empty() &&
      !start.Options.HideMode) {
    // The full name is taken before the start-up moves into the document's
    // folder: a relative name would be read again against that folder. The
    // name is argv's, the file system's bytes: a name that is not UTF-8
    // would not survive a window string.
    const std::filesystem::path named =
        std::filesystem::absolute(start.Options.StartDocumentName, ec).lexically_normal();
    document = named.string();
    std::filesystem::current_path(named.parent_path(), ec);
  } else if (std::filesystem::exists(Program.ProgramDir + "HELLO.TXT", ec)) {
    document = Program.ProgramDir + "HELLO.TXT";
  }
  if (!document.empty()) frame->ReadaFile(document);
  // The first check of the opened equations (Ctrl held skips it). It is the
  // check of any opened document: the solution the document kept comes back
  // with it, also where the equations alone leave variables free (a Min/Max).
  if (!IsCtrlDown() && !document.empty()) {
    Workspace.UseDiagramInput = true;
    CheckCompileKeepingSolution();
    Compilation.CompileOnly = true;
    ConvertNumberedNoUnitCheck();
    Compilation.CompileOnly = false;
    // A document read only in part stays changed.
    Workspace.DocumentSaved = !Workspace.Document.ReadIncomplete;
    frame->ShowDocumentState();
  }
  equations->RestartUndo();
  frame->setCaption();
  if (start.Interactive) StartOutsideControl(*frame);
  return frame;
}

int RunProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  // The user's decimal separator is the program's; the C library's numbers
  // stay "C" ones.
  AdoptUserLocaleNumbers();
  QApplication::setApplicationName(QStringLiteral("kovrix"));
  std::set_terminate(FatalErrorExit);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  TProgramStart start;
  start.Options = ParseCommandLine(args, false);
  start.ExeDir = QCoreApplication::applicationDirPath().toStdString() + "/";
  start.DataDir = FindDataFolder(argc > 0 ? argv[0] : "");
  Program.ProgramDir = start.DataDir;
  LoadMessageCatalogue();

  TQtUserInterface ui;
  SetUserInterface(&ui);
  // The Traceback button of an error box opens the Debug window on the calls.
  ui.OnShowTraceback = [] { Services().ShowDebugWindow(3, Workspace.MainProblem); };
  // Copies that run at the same time number themselves.
  const std::string runtimeFolder = TInstanceLocks::DefaultFolder();
  if (runtimeFolder.empty()) {
    SetMessageParam(1, NotedFileName(TInstanceLocks::FallbackFolder()));
    std::fprintf(stderr, "%s\n", MessageTextToUtf8(MessageText(msgRuntimeFolderUnsafe)).c_str());
  }
  // A distributable program looks at its own file first: a damaged bundle
  // is refused, a password is asked for.
  int refusedCode = 0;
  if (!CheckDistributableStart(args, start.Options, refusedCode)) {
    SetUserInterface(nullptr);
    return refusedCode;
  }
  TInstanceLocks locks(runtimeFolder);
  const bool writable = ::access(Program.ProgramDir.c_str(), W_OK) == 0;
  const bool altHeld = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
  auto ask = [](bool& dontAskAgain) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                    FromEngineText(MessageText(391)), QMessageBox::Yes | QMessageBox::No);
    auto* check = new QCheckBox(QStringLiteral("Do not show this dialog next time"));
    box.setCheckBox(check);
    const bool yes = box.exec() == QMessageBox::Yes;
    dontAskAgain = check->isChecked();
    return yes;
  };
  std::string instance;
  if (!NumberInstance(locks, start.Options.NoNumbering || altHeld, Program.ProgramDir,
                      writable, UserSettingsFolder(), ask, instance)) {
    SetUserInterface(nullptr);
    return 0;
  }
  Commands.Document.InstanceName = instance;
  // No application display name: the toolkit would append it to every
  // caption ("KOV:   — KOV"); the frame's caption says what it has to.

  TMainFrame* frame = StartProgram(start);
  ui.Owner = frame;
  if (Run.DistributableMode) RunDistributableStart(*frame, args, start.Options);
  // A macro file named on the command line runs in batch mode, and the
  // program ends with it (a macro's QUIT, or its last line).
  if (start.Options.BatchMode && !start.Options.StartMacroFile.empty() && MacroHooks().RunMacro) {
    std::error_code ec;
    const std::string macro =
        std::filesystem::absolute(start.Options.StartMacroFile, ec).lexically_normal().string();
    MacroHooks().RunMacro(macro);
    const int failed = Run.ErrorCode > 0 ? 1 : 0;
    delete frame;
    SetUserInterface(nullptr);
    return failed;
  }
  if (Run.DistributableMode && start.Options.AutoRunMode != 0) {
    const int failed = RunDistributableAutoRun(*frame, start.Options.AutoRunMode);
    delete frame;
    SetUserInterface(nullptr);
    return failed;
  }
  const int code = app.exec();
  delete frame;
  SetUserInterface(nullptr);
  return code;
}

}  // namespace kov
