#include "app/ui/MainFrame.h"

#include "analysis/ui/CurveFitDialog.h"
#include "analysis/ui/RegressionDialog.h"
#include "app/ui/DialogCommands.h"
#include "app/ui/DistributableStart.h"
#include "app/ui/EngineStart.h"
#include "app/ui/HelpWindow.h"
#include "app/ui/AppTestSeams.h"
#include "core/SaveNames.h"
#include "core/CheckedMath.h"
#include "core/HelpText.h"
#include "units/UnitTables.h"
#include <QDesktopServices>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include <unistd.h>

#include <filesystem>

#include "app/DistributableOptions.h"
#include "app/DocumentCommands.h"
#include "app/DocumentEquations.h"
#include "app/DocumentFile.h"
#include "app/MacroHooks.h"
#include "app/DocumentWindowPositions.h"
#include "app/SolveCommand.h"
#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "app/MacroRecordLines.h"
#include "app/FrameCommands.h"
#include "app/HelpManual.h"
#include "app/StartUp.h"
#include "core/ui/QuietFileDialogs.h"
#include "app/UserLibraryFolder.h"
#include "app/VariableHint.h"
#include "app/WindowReopening.h"
#include "app/Workspace.h"
#include "app/ui/AboutBox.h"
#include "core/ui/LibraryDialogs.h"
#include "app/ui/OptionAndHelpCommands.h"
#include "app/ui/PrintDlg.h"
#include "app/ui/OpenLookupDialog.h"
#include "app/ui/PrintSetupDlg.h"
#include "app/ui/SaveAsDialog.h"
#include "core/FileReplace.h"
#include "app/ui/TableMenuCommands.h"
#include "analysis/ui/AnalysisCommands.h"
#include "app/ui/WindowCommands.h"
#include "macro/ui/MacroWindow.h"
#include "macro/ui/MacroWindowCommands.h"
#include "views/ui/MakeLatexDlg.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/LibraryFiles.h"
#include "core/BinaryIO.h"
#include "core/CompileStats.h"
#include "core/EquationEditor.h"
#include "core/FluidTable.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/Warnings.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/AddHelpDlg.h"
#include "core/ui/ChildForm.h"
#include "core/ui/ColourDialog.h"
#include "platform/TextCodec.h"
#include "tables/LookupFiles.h"
#include "tables/TableState.h"
#include "views/ui/AutoSaveDlg.h"
#include "views/ui/EquationForm.h"
#include "views/ui/InsertArrayDlg.h"
#include "views/ui/ReportForm.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "tables/ui/TableWindowDialogs.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotExport.h"
#include "plot/ui/PlotPictureFile.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/ContourSetup.h"
#include "plot/ui/DeletePlotDlg.h"
#include "plot/ui/PlotFormEditing.h"
#include "diagram/DiagramClip.h"
#include "diagram/ui/DiagramInputEditor.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramFindWindow.h"
#include "diagram/ui/DiagramFormattedText.h"
#include "diagram/ui/DiagramForm.h"
#include "plot/ui/ModifyPlot.h"
#include "plot/ui/PlotSetupDlg.h"
#include "plot/ui/PropPlotDialog.h"
#include "plot/ui/AxisDialog.h"
#include "views/ui/ResidualsForm.h"
#include "views/ui/FormattedForm.h"
#include "views/ui/VarInfoDlg.h"
#include "views/ui/SolutionForm.h"
#include "diagram/ui/DiagramForm.h"
#include "app/OutsideControl.h"  // SetSolutionSaver
#include "views/SolutionExport.h"
#include "core/Services.h"
#include "core/MessageNumbers.h"
#include "views/DebugDiagnosis.h"
#include "platform/RunInputGate.h"

namespace kov {

namespace {

// The program's frame: the first one made, until it goes. A frame made while
// it stands (a second frame in a test) leaves the program's wiring to it.
// Other files reach it through RunningFrame().
TMainFrame* TheMainFrame = nullptr;
TStatePartRegistration theMainFramePart{
    StateStartValues("LiveWindows", "", TStateKind::Singleton, slAppUi, 0, TheMainFrame)};

}  // namespace

bool& FrameEngineStarted() {
  static bool started = false;
  return started;
}
static TStateRegistration frameEngineStartedEntry{
    StateValue("FrameEngineStarted", "app/ui/EngineStart.h", TStateKind::Singleton, slAppUi, FrameEngineStarted())};

namespace {

std::string ToName(const QString& s) { return ToFileName(s); }
QString FromName(const std::string& s) { return FromFileName(s); }

// Deletes a file; anything else of that name (a folder) is left alone.
void DeleteFileIfThere(const std::string& name) {
  if (name.empty()) return;
  std::error_code ec;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(name, ec)))
    std::filesystem::remove(name, ec);
}

}  // namespace

namespace {

// A maximised or minimised sub-window no longer shows where it stands when
// restored; the watcher keeps that rectangle on the sub-window, updated on
// every move and resize in the normal state.
const char* const NormalPlaceProperty = "kovNormalPlace";

class TNormalPlaceWatcher : public QObject {
 public:
  explicit TNormalPlaceWatcher(QMdiArea* area) : QObject(area) {
    area->viewport()->installEventFilter(this);
    for (QMdiSubWindow* sub : area->subWindowList()) Watch(sub);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded) {
      if (auto* sub = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child())) Watch(sub);
    } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
      if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) Note(sub);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Watch(QMdiSubWindow* sub) {
    sub->installEventFilter(this);
    Note(sub);
  }
  static void Note(QMdiSubWindow* sub) {
    if (!(sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
      sub->setProperty(NormalPlaceProperty, sub->geometry());
  }
};

// A window of the program that goes away while it holds the keyboard (the
// compile notice, the progress window, a dialog, the start-up box) leaves the
// keyboard nowhere: without a window manager that hands it on, no window of
// the program gets a key until the user clicks one. The keyboard goes back
// to the window that had it when the hidden one came, when that is still
// shown (else to the window the hidden one stood over: its parent's window,
// or the frame), and there to the widget that last had the focus, which is
// the active child window's. A window manager activates a new window when
// it comes to it, which for a notice shown only for a moment may be after
// the notice has gone again: the keyboard then sits in a window nobody
// sees, and goes back the same way.
class TKeyboardKeeper : public QObject {
 public:
  explicit TKeyboardKeeper(QMainWindow* frame) : QObject(frame), frame_(frame) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) {
      auto* w = qobject_cast<QWidget*>(watched);
      if (w && w->isWindow()) {
        lastActive_ = w;
        if (w != frame_ && !w->isVisible()) {
          QPointer<QWidget> gone(w);
          QTimer::singleShot(0, this, [this, gone] {
            if (!gone || gone->isVisible()) return;
            QWidget* active = QApplication::activeWindow();
            if (!active || active == gone) GiveBack(gone);
          });
        }
      }
    } else if (event->type() == QEvent::Show && !event->spontaneous()) {
      auto* w = qobject_cast<QWidget*>(watched);
      if (w && w->isWindow() && w != frame_) {
        QWidget* active = QApplication::activeWindow();
        cameOver_[w] = active != w ? active : nullptr;
      }
    } else if (event->type() == QEvent::Hide && !event->spontaneous()) {
      auto* w = qobject_cast<QWidget*>(watched);
      if (w && w->isWindow() && w != frame_ && HeldTheKeyboard(w)) GiveBack(w);
    }
    return false;
  }

 private:
  bool HeldTheKeyboard(QWidget* w) const {
    switch (w->windowType()) {
      case Qt::Popup:
      case Qt::ToolTip:
      case Qt::Desktop:
        return false;
      default:
        break;
    }
    if (w->testAttribute(Qt::WA_ShowWithoutActivating) || w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
      return false;
    // The window system may not yet have told that the window took the
    // keyboard (a notice shown for a moment): the frame still counts as
    // active then, and taking the keyboard back costs nothing.
    QWidget* active = QApplication::activeWindow();
    return active == w || active == frame_ || (active && active == CameOver(w)) || (!active && lastActive_ == w);
  }

  // The window that had the keyboard when W came, while it is still shown.
  QWidget* CameOver(QWidget* w) const {
    const auto it = cameOver_.constFind(w);
    if (it == cameOver_.constEnd()) return nullptr;
    QWidget* before = it.value();
    return before && before != w && before->isVisible() && !before->isMinimized() ? before : nullptr;
  }

  void GiveBack(QWidget* hidden) {
    if (!frame_ || !frame_->isVisible() || frame_->isMinimized()) return;
    QWidget* to = frame_;
    if (QWidget* parent = hidden->parentWidget())
      if (QWidget* over = parent->window(); over && over->isVisible() && over != hidden) to = over;
    if (QWidget* before = CameOver(hidden)) to = before;
    // A window that keeps the others waiting (the start-up box, a dialog)
    // takes the keys it waits for.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != hidden && modal->isVisible())
      to = modal;
    to->activateWindow();
  }

  QPointer<QMainWindow> frame_;
  QPointer<QWidget> lastActive_;
  // Per window shown, the window that was active when it came (the keys
  // go back there); overwritten each time the window is shown again.
  QHash<const QWidget*, QPointer<QWidget>> cameOver_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Creation

TMainFrame::TMainFrame(QWidget* parent) : QMainWindow(parent) {
  // The frame is the first thing the program makes: the layers are connected
  // before any window uses the engine.
  InstallEngineHooks();
  // HTML help pages show in the program's own help window.
  HtmlHelpViewer() = [](const std::string& path) { return THelpWindow::ShowPage(path) != nullptr; };
  // The colour dialog's custom colours the program starts with; a document
  // that holds its own replaces them.
  Settings.CustomColours = DefaultCustomColours();
  setObjectName(QStringLiteral("TheMainFrame"));
  // The caption is the frame's own ("KOV:  " and the document): the toolkit
  // appends an application display name to every caption that does not end
  // with it, so there is none.
  QGuiApplication::setApplicationDisplayName(QString());
  setWindowTitle(QStringLiteral("KOV"));
  clientArea_ = new QMdiArea(this);
  clientArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  clientArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setCentralWidget(clientArea_);
  new TNormalPlaceWatcher(clientArea_);
  // A packaged program that does not allow a window keeps it hidden, however
  // the window came to be activated.
  connect(clientArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    if (sub && Run.DistributableMode) HideRefusedWindows(false);
  });
  SetFrameClientArea(clientArea_);
  if (!TheMainFrame) {
    TheMainFrame = this;
    SetRunningFrame(this);
    new TKeyboardKeeper(this);
  }
  FormCreate();
  if (TheMainFrame == this) {
    // The windows a document read names are re-opened by the program's frame.
    DocumentHooks().ApplyReopenPlan = [] { if (TheMainFrame) TheMainFrame->ApplyReopenPlan(); };
    // A Solve Table played in the macro window is shown as it ends.
    MacroHooks().ShowDocumentState = [] { if (TheMainFrame) TheMainFrame->ShowDocumentState(); };
    // A macro's OPEN replaces the document the frame shows and saves.
    DocumentHooks().OpenDocument = [](const std::string& name, bool askFirst) {
      return TheMainFrame ? TheMainFrame->OpenFromCommand(name, askFirst) : ReadDocumentFile(false, name);
    };
    // And its NEW empties it as File > New does.
    DocumentHooks().NewDocument = [](bool askFirst) {
      if (TheMainFrame) return TheMainFrame->NewFromCommand(askFirst);
      StartEmptyDocument();
      return true;
    };
    ReopenHooks().WindowTooLarge = [](int32_t tag) { return TheMainFrame && TheMainFrame->WindowTooLarge(tag); };
    ReopenHooks().PlaceWindows = [] { if (TheMainFrame) TheMainFrame->PlaceDocumentWindows(); };
    ReopenHooks().NoteLayout = [] { if (TheMainFrame) TheMainFrame->NoteWindowLayout(); };
    // RUN from another program saves the solution as the Solution window does.
    SetSolutionSaver(&SaveSolution);
    // The table windows open their column and tab dialogs.
    InstallTableWindowDialogs();
    // The plot window follows Solve Table and the document's plots.
    InstallPlotWindow();
    // A macro's SAVEPLOT writes plot pictures; property plots measure their texts.
    InstallPlotPictureServices();
  }
}

TMainFrame::~TMainFrame() {
  if (FrameClientArea() == clientArea_) SetFrameClientArea(nullptr);
  if (TheMainFrame == this) {
    DocumentHooks().ApplyReopenPlan = nullptr;
    MacroHooks().ShowDocumentState = nullptr;
    DocumentHooks().OpenDocument = nullptr;
    DocumentHooks().NewDocument = nullptr;
    ReopenHooks().WindowTooLarge = nullptr;
    ReopenHooks().PlaceWindows = nullptr;
    ReopenHooks().NoteLayout = nullptr;
    TheMainFrame = nullptr;
    SetRunningFrame(nullptr);
  }
}

void TMainFrame::FormCreate() {
  // The engine's tables are built by the first frame of the process.
  if (!FrameEngineStarted()) {
    LoadMessageCatalogue();
    // Missing defaults have been reported; the factory settings are in force.
    if (!InitializeGlobals(true)) Run.ErrorCode = 0;
    FrameEngineStarted() = true;
  }
  // A name typed into a file dialog lists that folder: nothing in it is read.
  InstallQuietFileDialogs();
  ChooseFiles = [this](const TFileRequest& r) -> QStringList {
    if (r.Save && r.SaveOptions) {
      TMySaveDialog dialog(*r.SaveOptions, r.Title, r.Filter, this);
      if (!r.SelectedFilter.isEmpty()) dialog.selectNameFilter(r.SelectedFilter);
      if (QFileInfo(r.StartName).isDir())
        dialog.setDirectory(r.StartName);
      else if (!r.StartName.isEmpty())
        dialog.selectFile(r.StartName);
      if (dialog.exec() != QDialog::Accepted) return {};
      r.SelectedFilter = dialog.selectedNameFilter();
      return dialog.selectedFiles().mid(0, 1);
    }
    if (r.ReadWithFormat) {
      TMyOpenLookupDialog dialog(*r.ReadWithFormat, r.Title, r.Filter, this);
      if (!r.SelectedFilter.isEmpty()) dialog.selectNameFilter(r.SelectedFilter);
      if (!r.StartName.isEmpty()) dialog.setDirectory(r.StartName);
      if (dialog.exec() != QDialog::Accepted) return {};
      r.SelectedFilter = dialog.selectedNameFilter();
      return dialog.selectedFiles();
    }
    if (r.Save) {
      const QString f = QFileDialog::getSaveFileName(this, r.Title, r.StartName, r.Filter, &r.SelectedFilter);
      return f.isEmpty() ? QStringList() : QStringList{f};
    }
    if (r.MayNotExist) {
      QFileDialog dialog(this, r.Title, r.StartName, r.Filter);
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::AnyFile);
      return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    }
    if (r.Multiple) return QFileDialog::getOpenFileNames(this, r.Title, r.StartName, r.Filter);
    const QString f = QFileDialog::getOpenFileName(this, r.Title, r.StartName, r.Filter);
    return f.isEmpty() ? QStringList() : QStringList{f};
  };
  BuildMenus();
  BuildToolBar();
  status_ = new QLabel(this);
  statusBar()->addWidget(status_, 1);
  // Every item starts unavailable; a command enables its item when it is
  // connected (On), and the enable rules then only touch connected items.
  for (auto& [name, action] : items_)
    if (!action->menu()) action->setEnabled(false);
  SetMenuHelpContexts();
  ConnectOwnCommands();
  Commands.Document.ExitConfirmed = false;
  Commands.Document.AutoSaveFileName.clear();
  Run.Calculating = false;
  Program.ProgramExiting = false;
  // The idle pass: Qt has no idle hook of its own, a short timer stands in.
  idleTimer_ = new QTimer(this);
  idleTimer_->setInterval(250);
  connect(idleTimer_, &QTimer::timeout, this, &TMainFrame::Idle);
  idleTimer_->start();
  AutoSaveTimer = new QTimer(this);
  AutoSaveTimer->setObjectName(QStringLiteral("AutoSaveTimer"));
  connect(AutoSaveTimer, &QTimer::timeout, this, &TMainFrame::AutoSaveTimerTimer);
  RestartAutoSaveTimer();
  ConnectCommands();
  // No constants file was found: Constants has nothing to show or store into.
  if (!Run.DistributableMode && !UnitTables.ConstantsFileFound && UnitTables.ConstantList.size() <= 1)
    if (QAction* constants = Item("Constants1")) constants->setEnabled(false);
}

void TMainFrame::ConnectCommands() {
  // The subsystems built around the frame connect their commands here, one
  // line each, through On(name, handler) or Item(name).
  ConnectOptionAndHelpCommands(*this);
  ConnectWindowCommands(*this);
  ConnectUnitAndSearchCommands(*this);
  ConnectTableCommands(*this);
  ConnectMacroWindowCommands(*this);
  ConnectLatexReportCommand(*this);
  ConnectAnalysisCommands(*this);
  ConnectPrintCommands(*this);
  ConnectPrintSetupCommand(*this);
  ConnectDistributableCommands(*this);
}

QAction* TMainFrame::Item(const char* name) const {
  auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

QMenu* TMainFrame::Menu(const char* name) const {
  auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

QAction* TMainFrame::AddItem(QMenu* menu, const char* name, const QString& caption,
                         const QKeySequence& shortcut) {
  auto* a = new QAction(caption, this);
  a->setObjectName(QString::fromLatin1(name));
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  menu->addAction(a);
  items_[name] = a;
  return a;
}

void TMainFrame::On(const char* name, std::function<void()> handler) {
  QAction* a = Item(name);
  if (!a) return;
  // Two handlers on one item would both run on every click.
  if (!handled_.insert(name).second) doubleHandlers_.push_back(name);
  a->setEnabled(true);
  connect(a, &QAction::triggered, this, [this, handler] {
    // The idle pass may run inside the command (a calculation lets events
    // in); it knows then that the command has not ended.
    struct TDepth {
      int& d;
      explicit TDepth(int& depth) : d(depth) { ++d; }
      ~TDepth() { --d; }
    } depth(commandDepth_);
    handler();
  });
}

void TMainFrame::BuildMenus() {
  auto top = [this](const char* name, const QString& caption, TMenuKind kind) {
    QMenu* m = menuBar()->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    menus_[name] = m;
    items_[name] = m->menuAction();
    menuKinds_[m] = kind;
    connect(m, &QMenu::aboutToShow, this, [this, kind] { MenuOpening(kind); });
    return m;
  };
  auto sub = [this](QMenu* parent, const char* name, const QString& caption) {
    QMenu* m = parent->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    menus_[name] = m;
    items_[name] = m->menuAction();
    return m;
  };
  using K = QKeySequence;

  QMenu* f = top("File1", "&File", TMenuKind::File);
  AddItem(f, "Open1", "&Open");
  AddItem(f, "New1", "&New", K(Qt::CTRL | Qt::Key_N));
  AddItem(f, "Merge1", "&Merge");
  AddItem(f, "Save1", "&Save", K(Qt::CTRL | Qt::Key_S));
  AddItem(f, "SaveAs1", "Save &As...");
  f->addSeparator();
  AddItem(f, "Print1", "&Print", K(Qt::CTRL | Qt::Key_P));
  AddItem(f, "PrintSetup1", "Print Set&up");
  f->addSeparator();
  AddItem(f, "LoadLibrary1", "&Load Library");
  AddItem(f, "LoadTextbook1", "Load &Textbook");
  f->addSeparator();
  AddItem(f, "StandAlone1", "Make Distributable Program");
  AddItem(f, "MakeMacro1", FromEngineText(MessageText(557)));
  f->addSeparator();
  AddItem(f, "CreateLaTEXreport1", "Create LaTeX/PDF Report");
  f->addSeparator();
  AddItem(f, "Exit1", "E&xit");
  fixedFileItems_ = f->actions().size();

  QMenu* e = top("Edit1", "&Edit", TMenuKind::Edit);
  AddItem(e, "Undo1", "&Undo", K(Qt::CTRL | Qt::Key_Z));
  AddItem(e, "Redo1", "&Redo", K(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  e->addSeparator();
  AddItem(e, "Cut1", FromEngineText(MessageText(518)), K(Qt::CTRL | Qt::Key_X));
  AddItem(e, "Copy1", FromEngineText(MessageText(517)), K(Qt::CTRL | Qt::Key_C));
  AddItem(e, "CopyWHeaders", "Copy Table with Headers", K(Qt::CTRL | Qt::Key_H))->setData(100);
  AddItem(e, "Paste1", FromEngineText(MessageText(519)), K(Qt::CTRL | Qt::Key_V));
  AddItem(e, "Clear1", "&Delete");
  AddItem(e, "SelectAll1", FromEngineText(MessageText(516)), K(Qt::CTRL | Qt::Key_A));
  e->addSeparator();
  AddItem(e, "InsertModifyArray1", "Insert/Modify Array", K(Qt::CTRL | Qt::ALT | Qt::Key_A));

  QMenu* s = top("Search1", "&Search", TMenuKind::Search);
  AddItem(s, "Find1", "&Find...", K(Qt::Key_F10));
  AddItem(s, "Replace1", "&Replace...", K(Qt::Key_F11));
  AddItem(s, "Next1", "&Next", K(Qt::Key_F12));

  QMenu* o = top("Options1", "&Options", TMenuKind::Options);
  AddItem(o, "VariableInformation1", "&Variable Info...", K(Qt::Key_F9));
  AddItem(o, "FunctionInfo1", "&Function Info...", K(Qt::CTRL | Qt::ALT | Qt::Key_F));
  o->addSeparator();
  AddItem(o, "UnitSystem1", "&Unit System...", K(Qt::CTRL | Qt::ALT | Qt::Key_U));
  AddItem(o, "UnitConversionInfo1", "Unit &Conversion Info...");
  AddItem(o, "Constants1", "Co&nstants...");
  AddItem(o, "StopCriteria1", "&Stop Criteria...", K(Qt::CTRL | Qt::ALT | Qt::Key_S));
  AddItem(o, "DefaultInfo1", "&Default Info...");
  o->addSeparator();
  AddItem(o, "ShowDiagramToolBar", FromEngineText(MessageText(534)));
  AddItem(o, "Preferences1", "&Preferences...");

  QMenu* c = top("Calculate1", "&Calculate", TMenuKind::Calculate);
  AddItem(c, "CheckFormat1", "&Check/Format", K(Qt::CTRL | Qt::Key_K));
  AddItem(c, "CheckUnits", "Check &Units", K(Qt::Key_F8));
  c->addSeparator();
  AddItem(c, "Solve1", "&Solve", K(Qt::Key_F2));
  AddItem(c, "SolveTable1", "Solve &Table", K(Qt::Key_F3));
  c->addSeparator();
  AddItem(c, "MinMax1", "&Min/Max", K(Qt::Key_F4));
  AddItem(c, "MinMaxTable1", "Min/Max T&able", K(Qt::Key_F5));
  c->addSeparator();
  AddItem(c, "UncertaintyPropagation1", "Uncertainty &Propagation", K(Qt::Key_F6));
  AddItem(c, "UncertaintyPropagationTable1", "Uncertainty Propagation Ta&ble", K(Qt::Key_F7));
  c->addSeparator();
  AddItem(c, "UpdateGuesses1", "Update &Guesses", K(Qt::CTRL | Qt::Key_G));
  AddItem(c, "ResetGuesses1", "&Reset Guesses");
  AddItem(c, "ResetLimits1", "Reset &Limits");

  QMenu* t = top("Tables1", "&Tables", TMenuKind::Tables);
  AddItem(t, "NewParametricTable1", "&New Parametric Table...");
  AddItem(t, "AlterValues1", "&Alter Values...");
  AddItem(t, "InsertDeleteRuns1", "Insert/Delete &Runs...");
  AddItem(t, "InsertDeleteVars1", "Insert/Delete &Vars...");
  AddItem(t, "DeleteParametricTable1", "&Delete Parametric Table...");
  t->addSeparator();
  AddItem(t, "StoreParametricTable1", "Store Parametric Table...");
  AddItem(t, "RetrieveParametricTable1", "Retrieve Parametric Table...");
  t->addSeparator();
  AddItem(t, "NewLookupTable1", "New &Lookup Table...");
  AddItem(t, "OpenLookupTable1", "&Open Lookup Table...");
  AddItem(t, "SaveTable", "&Save Table...");
  AddItem(t, "InsertDeleteLookupRows1", "Insert/Delete Lookup Rows...");
  AddItem(t, "InsertDeleteLookupCols1", "Insert/Delete Lookup Cols...");
  AddItem(t, "DeleteLookupTable1", "Delete Lookup Table...");
  t->addSeparator();
  AddItem(t, "LinearRegression1", "Linear &Regression...");

  QMenu* p = top("Plot1", "&Plots", TMenuKind::Plots);
  QMenu* np = sub(p, "NewPlotWindow1", "&New Plot Window");
  AddItem(np, "XYPlot1", "X-Y Plot");
  AddItem(np, "BarPlot1", "Bar Plot");
  AddItem(np, "ContourPlot1", "X-Y-Z Plot");
  AddItem(p, "OverlayPlot1", "&Overlay Plot");
  // Offered in place of Overlay Plot's own command while an X-Y-Z plot is
  // the current plot.
  overlaySub_ = new QMenu(this);
  AddItem(overlaySub_, "OverlayXYPlot1", "Overlay X-Y plot");
  AddItem(overlaySub_, "ContourPlot2", "Overlay contour");
  p->addSeparator();
  AddItem(p, "ModifyPlot1", "&Modify Plot...");
  AddItem(p, "ModifyAxes1", "Modify &Axes...");
  AddItem(p, "ShowToolBar1", FromEngineText(MessageText(601)));
  p->addSeparator();
  AddItem(p, "DeletePlotWindow1", "&Delete Plot Window...");
  p->addSeparator();
  AddItem(p, "PropertyPlot1", "&Property Plot...");
  AddItem(p, "CurveFit1", "&Curve Fit...");

  QMenu* w = top("Window1", "&Windows", TMenuKind::Windows);
  AddItem(w, "Equations1", "&Equations", K(Qt::CTRL | Qt::Key_E));
  AddItem(w, "FormattedEquations1", "&Formatted Equations", K(Qt::CTRL | Qt::Key_F));
  AddItem(w, "Solution1", "&Solution", K(Qt::CTRL | Qt::Key_U));
  AddItem(w, "Residuals1", "&Residuals", K(Qt::CTRL | Qt::Key_R));
  AddItem(w, "ParametricTable1", "&Parametric Tables", K(Qt::CTRL | Qt::Key_1));
  AddItem(w, "LookupTable1", "&Lookup Tables", K(Qt::CTRL | Qt::SHIFT | Qt::Key_1));
  AddItem(w, "Arrays1", "&Arrays", K(Qt::CTRL | Qt::Key_Y));
  AddItem(w, "IntegralTable1", "&Integral Tables", K(Qt::CTRL | Qt::Key_I));
  AddItem(w, "PlotWindows1", "Plo&t Windows", K(Qt::CTRL | Qt::ALT | Qt::Key_1));
  AddItem(w, "DiagramWindow1", "&Diagram Window", K(Qt::CTRL | Qt::Key_D));
  AddItem(w, "ReportWindow1", "Re&port Window", K(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  w->addSeparator();
  AddItem(w, "DebugWindow1", "Debug Window", K(Qt::CTRL | Qt::Key_B));
  AddItem(w, "MacroWindow1", "&Macro Window", K(Qt::CTRL | Qt::Key_M));
  AddItem(w, "Warnings1", "&Warnings");
  AddItem(w, "Calculator1", "&Calculator", K(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  w->addSeparator();
  AddItem(w, "Tile1", "&Tile");
  AddItem(w, "Cascade1", "&Cascade");
  // A hidden item: only its shortcut reaches it. An invisible action's
  // shortcut never fires, so it lives on the frame instead of the menu.
  QAction* toolBars = AddItem(w, "ShowHideToolbars1", "ShowHideToolbars", K(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  w->removeAction(toolBars);
  addAction(toolBars);

  QMenu* h = top("Help1", "&Help", TMenuKind::Help);
  AddItem(h, "HelpIndex1", "Help &Index");
  AddItem(h, "UsingHelp1", "&Using Help");
  h->addSeparator();
  AddItem(h, "NewFeatures1", "New Features");
  sub(h, "HelpforExternalLibraries1", "Help for External Libraries");
  AddItem(h, "KOVManualAcrobat1", "KOV Manual (Acrobat)");
  AddItem(h, "KOVwebsite1", "Quorlan web site");
  AddItem(h, "KOVInstantUpdate1", "KOV Instant Update");
  h->addSeparator();
  AddItem(h, "AboutKOV1", "&About KOV...");
}

void TMainFrame::SetMenuHelpContexts() {
  for (const auto& [name, context] : MenuHelpContexts())
    if (QAction* a = Item(name)) a->setProperty("HelpContext", context);
  setProperty("HelpContext", 81);
}

QAction* TMainFrame::AddButton(const char* name, const QString& hint, const QString& glyph) {
  auto* a = new QAction(glyph, this);
  a->setObjectName(QString::fromLatin1(name));
  a->setToolTip(hint);
  a->setStatusTip(hint);
  speedbar_->addAction(a);
  items_[name] = a;
  return a;
}

void TMainFrame::BuildToolBar() {
  speedbar_ = addToolBar(QStringLiteral("Tool bar"));
  speedbar_->setObjectName(QStringLiteral("Speedbar"));
  speedbar_->setMovable(false);
  speedbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  AddButton("OpenButton", "Open", "Open");
  AddButton("SaveButton1", "Save file", "Save");
  AddButton("Printbutton1", "Print", "Print");
  speedbar_->addSeparator();
  AddButton("Cutbutton1", "Cut", "Cut");
  AddButton("CopyButton1", "Copy", "Copy");
  AddButton("PasteButton1", "Paste", "Paste");
  speedbar_->addSeparator();
  AddButton("VariableInfo1", "Variable Info", "Var");
  AddButton("FunctionInfo", "Function Info", "Fn");
  AddButton("UnitSystemButton1", "Unit System", "SI")->setData(9);
  speedbar_->addSeparator();
  AddButton("CheckButton1", "Check Equations", "Check");
  // While a calculation runs, the Solve button stops it.
  MarkRunControl(speedbar_->widgetForAction(AddButton("SolveButton1", "Solve", "Solve")));
  AddButton("SolveTableButton1", "Solve Table", "Table");
  AddButton("MinMaxButton1", "Min/Max", "Min/Max");
  AddButton("UpdateGuessesButton1", "Update Guesses", "Guesses");
  speedbar_->addSeparator();
  AddButton("NewTableButton1", "New Parametric Table", "New Table");
  AddButton("NewPlotButton1", "New Plot Window", "New Plot");
  AddButton("OverlayPlotButton1", "Overlay Plot", "Overlay");
  AddButton("AddPlotTextButton1", "Show/Hide Tool Bar", "Plot Tools");
  AddButton("PropertyPlotButton1", "Property Plot", "Property");
  speedbar_->addSeparator();
  AddButton("EqnWindowButton1", "Equations Window", "Eqns");
  AddButton("FmtEqnsWindowButton1", "Formatted Equations", "Fmt");
  AddButton("SolnWindowButton1", "Solution Window", "Soln");
  AddButton("ResButton", "Residuals Window", "Res");
  AddButton("ParametricWindowButton1", "Parametric Table", "Param");
  AddButton("LookupButton", "Lookup Tables", "Lookup");
  AddButton("ArraysButton", "Arrays Table", "Arrays");
  AddButton("IntegralButton", "Integral Table", "Integral");
  AddButton("PlotWindowButton", "Plot Window", "Plot");
  AddButton("DiagramWindowButton1", "Diagram Window", "Diagram");
  AddButton("ReportButton", "Report Window", "Report");
  speedbar_->addSeparator();
  AddButton("HelpButton1", "Help Index", "Help");
}

std::vector<std::string> TMainFrame::UnconnectedItems() const {
  std::vector<std::string> names;
  for (const auto& [name, action] : items_)
    if (!handled_.count(name) && !action->menu()) names.push_back(name);
  return names;
}

bool TMainFrame::Refused() {
  if (Run.Calculating || Run.AnimationRunning) {
    Run.ErrorCode = msgCancelledByUser;
    return true;
  }
  return false;
}

void TMainFrame::ConnectOwnCommands() {
  On("Solve1", [this] { Solve1Click(); });
  // The tool bar's Solve stops a running calculation or animation.
  On("SolveButton1", [this] {
    if (Run.Calculating || Run.AnimationRunning) {
      Run.ErrorCode = msgCancelledByUser;
      Run.StopRequested = true;
      return;
    }
    Solve1Click();
  });
  On("CheckFormat1", [this] { CheckFormat1Click(); });
  // Calculate > Check Units (F8): the unit problems of every equation in the
  // Debug window; without a solution the equations are compiled first.
  On("CheckUnits", [this] {
    if (Refused()) return;
    const bool ok = PrepareCheckUnits();
    if (auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations))) eq->RestartUndo();
    if (ok) Services().ShowDebugWindow(2, Workspace.MainProblem);
  });
  On("CheckButton1", [this] { if (!Refused()) CheckFormat1Click(); });
  On("SolveTable1", [this] { SolveTable1Click(); });
  On("SolveTableButton1", [this] { if (!Refused()) SolveTable1Click(); });
  On("UpdateGuesses1", [this] { UpdateGuesses1Click(); });
  On("UpdateGuessesButton1", [this] { if (!Refused()) UpdateGuesses1Click(); });
  On("ResetGuesses1", [this] { ResetGuesses1Click(); });
  On("ResetLimits1", [this] { ResetLimits1Click(); });
  On("New1", [this] { New1Click(); });
  On("Open1", [this] { Open1Click(); });
  On("OpenButton", [this] { if (!Refused()) Open1Click(); });
  On("Merge1", [this] { Merge1Click(); });
  On("Save1", [this] { Save1Click(); });
  On("SaveButton1", [this] { if (!Refused()) Save1Click(); });
  On("SaveAs1", [this] { SaveAs1Click(); });
  On("LoadLibrary1", [this] { LoadLibrary1Click(); });
  On("VariableInformation1", [this] { VariableInformation1Click(); });
  // Plots made from table columns.
  On("XYPlot1", [] { OpenPlotSetup(false, false); });
  On("BarPlot1", [] { OpenPlotSetup(false, true); });
  On("OverlayPlot1", [] { OpenPlotSetup(true, false); });
  On("ContourPlot1", [] { OpenContourSetup(false); });
  On("OverlayXYPlot1", [] { OpenPlotSetup(true, false); });
  On("ContourPlot2", [] { OpenContourSetup(true); });
  // The Plots menu offers these while the document holds plots; the plot
  // window is made when a plot is first shown, so a document just opened
  // may have none yet: it is brought up first, as Windows > Plot Windows
  // does, instead of the command doing nothing.
  const auto withPlotWindow = [](void (*command)()) {
    return [command] {
      if (Plots.Count() > 0 && (!PlotWindow() || PlotWindow()->TabBar()->count() == 0)) ShowPlotWindow();
      command();
    };
  };
  On("ModifyAxes1", withPlotWindow([] { OpenAxisDialog(AxisBottom); }));
  On("ModifyPlot1", withPlotWindow([] { OpenModifyPlot(); }));
  On("NewPlotButton1", [this] { if (!Refused()) OpenPlotSetup(false, false); });
  On("OverlayPlotButton1", [this] { if (!Refused()) OpenPlotSetup(true, false); });
  On("PropertyPlot1", [] { OpenPropertyPlot(); });
  On("PropertyPlotButton1", [this] { if (!Refused()) OpenPropertyPlot(); });
  // The Print button runs whatever File > Print is connected to.
  On("Printbutton1", [this] {
    if (Refused()) return;
    if (QAction* print = Item("Print1")) print->trigger();
  });
  On("DeletePlotWindow1", [this] {
    if (Refused()) return;
    if (Plots.Count() > 0 && (!PlotWindow() || PlotWindow()->TabBar()->count() == 0)) ShowPlotWindow();
    OpenDeletePlotDialog(this);
  });
  On("ShowToolBar1", [this] { if (!Refused()) ShowPlotToolBarCommand(); });
  On("AddPlotTextButton1", [this] { if (!Refused()) ShowPlotToolBarCommand(); });
  On("CurveFit1", withPlotWindow([] { OpenCurveFitDialog(); }));
  On("LinearRegression1", [] { OpenLinearRegressionDialog(); });
  On("VariableInfo1", [this] { VariableInformation1Click(); });
  On("InsertModifyArray1", [this] { InsertModifyArray1Click(); });
  On("OpenLookupTable1", [this] { OpenLookupTable1Click(); });
  On("Exit1", [this] { Exit1Click(); });
  On("AboutKOV1", [this] { AboutKOV1Click(); });
  // Windows.
  On("Equations1", [this] { ShowEquations(); RecordMacroLine(ShowWindowMacroLine(wsEquations)); });
  On("EqnWindowButton1", [this] { ShowEquations(); RecordMacroLine(ShowWindowMacroLine(wsEquations)); });
  On("Solution1", [this] { ShowSolution(); RecordMacroLine(ShowWindowMacroLine(wsSolution)); });
  On("SolnWindowButton1", [this] { ShowSolution(); RecordMacroLine(ShowWindowMacroLine(wsSolution)); });
  On("Tile1", [this] { clientArea_->tileSubWindows(); });
  On("Cascade1", [this] { clientArea_->cascadeSubWindows(); });
  On("ShowHideToolbars1", [] {
    if (TDiagramForm* d = DiagramForm()) d->doToolBars(!d->EditMode());
  });
  // Edit commands on the equations and solution windows.
  auto memo = [this]() -> QPlainTextEdit* {
    TGForm* a = ActiveChild();
    auto* eq = dynamic_cast<TEquationForm*>(a);
    return eq && a->Tag == 1 ? eq->Memo() : nullptr;
  };
  auto solution = [this]() -> TSolutionForm* {
    TGForm* a = ActiveChild();
    return a && a->Tag == 2 ? dynamic_cast<TSolutionForm*>(a) : nullptr;
  };
  auto report = [this]() -> TReportForm* {
    TGForm* a = ActiveChild();
    return a && a->Tag == 12 ? dynamic_cast<TReportForm*>(a) : nullptr;
  };
  // The plot window's editing (its text items and drawing objects).
  auto plot = [this]() -> TPlotEditController* {
    auto* p = dynamic_cast<TPlotForm*>(ActiveChild());
    return p ? &PlotEditingOf(*p).Controller() : nullptr;
  };
  // The diagram windows' editing (the active main or child diagram window).
  auto diagram = [this]() -> TDiagramEditor* {
    auto* d = dynamic_cast<TDiagramForm*>(ActiveChild());
    return d ? &d->Editor() : nullptr;
  };
  On("ShowDiagramToolBar", [this] {
    auto* d = dynamic_cast<TDiagramForm*>(ActiveChild());
    if (!d) {
      ShowWindowSlot(wsDiagram);
      d = DiagramForm();
    }
    if (d) d->Editor().HideorShowToolBar();
  });
  On("Undo1", [this, memo, solution, report, plot, diagram] {
    if (memo()) dynamic_cast<TEquationForm*>(ActiveChild())->Undo();
    else if (TSolutionForm* s = solution()) s->doUndo();
    else if (TReportForm* r = report()) r->EditUndo();
    else if (auto* t = dynamic_cast<TTableWindow*>(ActiveChild())) t->Undo();
    else if (TPlotEditController* p = plot()) p->Undo();
    else if (TDiagramEditor* d = diagram()) d->Undo();
  });
  On("Redo1", [this, memo] { if (memo()) dynamic_cast<TEquationForm*>(ActiveChild())->Redo(); });
  auto cut = [this, memo, report, plot, diagram] {
    if (QPlainTextEdit* m = memo()) m->cut();
    else if (TReportForm* r = report()) r->EditCut();
    else if (auto* t = dynamic_cast<TTableWindow*>(ActiveChild())) t->Cut();
    else if (TPlotEditController* p = plot()) p->CutToClipboard();
    else if (TDiagramEditor* d = diagram()) d->Cut();
  };
  On("Cut1", cut);
  // The tool button is the menu item's: it cuts in whatever window is active.
  On("Cutbutton1", [this, cut] { if (!Refused()) cut(); });
  auto copy = [this, memo, solution, report, plot, diagram] {
    if (memo()) dynamic_cast<TEquationForm*>(ActiveChild())->Copy1Click();
    else if (TSolutionForm* s = solution()) s->CopytoClip();
    else if (auto* r = dynamic_cast<TResidualsForm*>(ActiveChild())) r->CopytoClip();
    else if (auto* f = dynamic_cast<TFormattedForm*>(ActiveChild())) f->CopytoClip();
    else if (TReportForm* r = report()) r->EditCopy();
    else if (auto* t = dynamic_cast<TTableWindow*>(ActiveChild())) t->CopyTtoClip(false, false);
    else if (TPlotEditController* p = plot()) p->Copy();
    else if (TDiagramEditor* d = diagram()) {
      // "Copy Text": the selected text of the one object's edit line.
      TFormattedTextEdit* line = d->InPlaceText().Object() >= 0 ? d->InPlaceText().Editor() : nullptr;
      if (line && line->isVisible() && line->textCursor().hasSelection()) line->copy();
      else d->Copy();
    }
  };
  On("Copy1", copy);
  On("CopyWHeaders", [this] {
    if (auto* t = dynamic_cast<TTableWindow*>(ActiveChild())) t->CopyTtoClip(true, false);
    else if (auto* f = dynamic_cast<TFormattedForm*>(ActiveChild())) f->CopyasMathType1Click();
  });
  On("CopyButton1", [this, copy] { if (!Refused()) copy(); });
  auto paste = [this, memo, report, plot, diagram] {
    if (QPlainTextEdit* m = memo()) {
      if (QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasText())
        m->paste();
    } else if (TReportForm* r = report()) {
      r->EditPaste();
    } else if (auto* t = dynamic_cast<TTableWindow*>(ActiveChild())) {
      t->Paste();
    } else if (TPlotEditController* p = plot()) {
      p->Paste();
    } else if (TDiagramEditor* d = diagram()) {
      d->Paste();
    }
  };
  On("Paste1", paste);
  On("PasteButton1", [this, paste] { if (!Refused()) paste(); });
  On("Clear1", [this, memo, report, plot, diagram] {
    // A cursor edit ignores read-only: a protected text keeps its selection.
    if (QPlainTextEdit* m = memo()) {
      if (!m->isReadOnly() && !Workspace.Document.Protected) m->textCursor().removeSelectedText();
    } else if (TReportForm* r = report()) r->ReportEdit()->textCursor().removeSelectedText();
    else if (auto* t = dynamic_cast<TTableWindow*>(ActiveChild())) t->Delete();
    else if (TPlotEditController* p = plot()) p->CutToClipboard();
    else if (TDiagramEditor* d = diagram()) d->DeleteSelection();
  });
  On("SelectAll1", [this, memo, solution, report, plot, diagram] {
    if (QPlainTextEdit* m = memo()) m->selectAll();
    else if (TSolutionForm* s = solution()) s->SelectAll();
    else if (auto* r = dynamic_cast<TResidualsForm*>(ActiveChild())) r->Display()->selectAll();
    else if (auto* f = dynamic_cast<TFormattedForm*>(ActiveChild())) f->SelectAll();
    else if (TReportForm* r = report()) r->SelectAll();
    else if (auto* t = dynamic_cast<TTableWindow*>(ActiveChild())) t->SelectAll();
    else if (TPlotEditController* p = plot()) p->SelectAll();
    else if (TDiagramEditor* d = diagram()) d->SelectAll();
  });
}

// ---------------------------------------------------------------------------
// Windows

TGForm* TMainFrame::ActiveChild() const {
  QMdiSubWindow* sub = clientArea_->activeSubWindow();
  // The client area keeps naming the last window closed while no other is
  // left: a closed window is no longer the one the commands work on.
  if (!sub || sub->isHidden()) return nullptr;
  for (int slot = 0; slot < WindowTableSize; ++slot)
    if (auto* f = dynamic_cast<TGForm*>(WindowInSlot(slot)))
      if (f->SubWindow() == sub) return f;
  if (auto* f = qobject_cast<TGForm*>(sub->widget())) return f;
  return sub->findChild<TGForm*>();
}

void TMainFrame::ShowWindowSlot(int slot) {
  if (!ProgramAllowsWindow(slot + 1)) return;
  // A table window is made over its model when first shown.
  if (const int32_t kind = GetTableKindOfTag(slot + 1); kind > 0 && !WindowInSlot(slot)) {
    ShowTableWindow(kind);
    return;
  }
  // So is the plot window when a plot is first shown.
  if (slot == wsPlot && !WindowInSlot(slot)) {
    ShowPlotWindow();
    return;
  }
  auto* f = dynamic_cast<TGForm*>(WindowInSlot(slot));
  if (!f) return;
  f->BringToFront();
}

void TMainFrame::ShowEquations() { ShowWindowSlot(wsEquations); }

void TMainFrame::ApplyReopenPlan() {
  const TWindowReopenPlan& p = Workspace.Document.ReopenPlan;
  auto close = [](int slot) {
    if (TWindowHandle* w = WindowInSlot(slot)) w->Hide();
  };
  if (p.CloseAll)
    for (int slot = 0; slot < WindowTableSize; ++slot) close(slot);
  // Back to front: each window shown comes on top of the ones before it.
  for (const int32_t tag : p.ShowTags) ShowWindowSlot(tag - 1);
  if (p.CloseEquations) close(wsEquations);
  if (p.CloseFormatted) close(wsFormatted);
  if (p.ShowDiagram) ShowWindowSlot(wsDiagram);
  if (p.ShowEquations) ShowWindowSlot(wsEquations);
  if (p.ActivateReport) ShowWindowSlot(wsReport);
  // The document may name only windows this program does not have: its
  // equations are shown rather than an empty frame (unless a distributable
  // program keeps them closed).
  // Only the document's windows count: the macro window or the calculator
  // left open would otherwise leave the document with no window at all.
  bool anyShown = false;
  for (int slot = 0; slot < WindowTableSize; ++slot)
    if (auto* f = dynamic_cast<TGForm*>(WindowInSlot(slot)))
      if (QMdiSubWindow* sub = f->SubWindow(); sub && sub->isVisible()) anyShown = true;
  if (!anyShown && !p.CloseEquations) ShowWindowSlot(wsEquations);
  Run.ActiveChildForm = ActiveChild();
  if (p.Maximise)
    if (QMdiSubWindow* top = clientArea_->activeSubWindow())
      if (top->isVisible()) top->showMaximized();
  if (p.Cascade) clientArea_->cascadeSubWindows();
}

namespace {

TChildGeometry GeometryOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

void TMainFrame::PlaceDocumentWindows() {
  TWindowLayout& L = Workspace.WindowLayout;
  L.ToolBarShown = speedbar_ && !speedbar_->isHidden();
  const int32_t width = ClientWidth(), height = ClientHeight();
  for (int slot = 0; slot < WindowTableSize; ++slot) {
    auto* f = dynamic_cast<TGForm*>(WindowInSlot(slot));
    TWindowState& w = L.Windows[static_cast<size_t>(slot) + 1];
    if (!f || !w.Place.Move) continue;
    // The places are the frame's: a free-standing window comes back into it.
    f->ReturnIntoFrame();
    QMdiSubWindow* sub = f->SubWindow();
    if (!sub) continue;
    // A minimised or maximised window would ignore the rectangle; only the
    // active window comes back maximised (the re-opening plan says which).
    if (sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
      sub->setWindowState(sub->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    const TChildGeometry g = PlacedGeometry(w.Place, GeometryOf(sub->geometry()), width, height);
    sub->setGeometry(g.X, g.Y, g.Width, g.Height);
    if (auto* table = dynamic_cast<TTableWindow*>(f)) table->KeepDocumentSize();
    // Saved again without being restored first, the window keeps this place.
    w.Rect = LayoutRectOfWindow(GeometryOf(sub->geometry()), L.ToolBarShown);
  }
  // The equations of the document read are shown from their start.
  if (L.ResetEquationsView)
    if (auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations)))
      if (QPlainTextEdit* memo = eq->Memo()) {
        memo->moveCursor(QTextCursor::Start);
        memo->horizontalScrollBar()->setValue(0);
        memo->verticalScrollBar()->setValue(0);
      }
  L.ResetEquationsView = false;
}

void TMainFrame::NoteWindowLayout() {
  TWindowLayout& L = Workspace.WindowLayout;
  L.ToolBarShown = speedbar_ && !speedbar_->isHidden();
  if (QScreen* s = screen()) L.ScreenWidth = s->geometry().width();
  for (int slot = 0; slot < WindowTableSize; ++slot) {
    auto* f = dynamic_cast<TGForm*>(WindowInSlot(slot));
    if (!f) continue;
    QRect r;
    if (f->IsFreeStanding()) {
      // On the screen: measured from the client area's corner like a child,
      // so that a window on a second monitor lies beyond the screen width.
      const QWidget* host = f->HostWindow();
      r = QRect(clientArea_->viewport()->mapFromGlobal(host->frameGeometry().topLeft()),
                host->frameGeometry().size());
    } else if (QMdiSubWindow* sub = f->SubWindow()) {
      // A minimised or maximised window: the rectangle it had in its normal
      // state, the one it returns to.
      r = sub->geometry();
      if (sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) {
        const QVariant normal = sub->property(NormalPlaceProperty);
        if (!normal.isValid()) continue;
        r = normal.toRect();
      }
    } else {
      continue;
    }
    L.Windows[static_cast<size_t>(slot) + 1].Rect = LayoutRectOfWindow(GeometryOf(r), L.ToolBarShown);
  }
  for (TWindowState& w : L.Windows) w.ZOrder = 0;
  // The stacking order lists the bottom window first; 1 is the front one.
  const QList<QMdiSubWindow*> stack = clientArea_->subWindowList(QMdiArea::StackingOrder);
  int32_t place = 0;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (!(*it)->isVisible()) continue;
    ++place;
    for (int slot = 0; slot < WindowTableSize; ++slot)
      if (auto* f = dynamic_cast<TGForm*>(WindowInSlot(slot)))
        if (f->SubWindow() == *it) L.Windows[static_cast<size_t>(slot) + 1].ZOrder = place;
  }
  TGForm* active = ActiveChild();
  const bool shown = active && active->IsShown() && active->Tag >= 1 && active->Tag <= WindowTableSize;
  L.ActiveTag = shown ? active->Tag : 0;
  L.ActiveMaximised = shown && active->SubWindow() && active->SubWindow()->isMaximized();
}

bool TMainFrame::WindowTooLarge(int32_t tag) const {
  auto* f = dynamic_cast<TGForm*>(WindowInSlot(tag - 1));
  QScreen* s = screen();
  if (!f || !s) return false;
  const QRect screenRect = s->geometry();
  const QWidget* host = f->SubWindow() ? static_cast<QWidget*>(f->SubWindow()) : f;
  return host->frameGeometry().height() > screenRect.height() || f->width() > screenRect.width();
}

void TMainFrame::ShowSolution() {
  if (auto* s = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution))) s->DisplaySolution();
  ShowWindowSlot(wsSolution);
}

void TMainFrame::CloseSolution() {
  if (TWindowHandle* w = WindowInSlot(wsSolution)) w->Hide();
  if (TWindowHandle* w = WindowInSlot(wsResiduals)) w->Hide();
}

// ---------------------------------------------------------------------------
// Solve, Check and the guess commands

namespace {
// Set while Min/Max runs the Solve command's road.
bool minMaxSolve = false;
TStatePartRegistration minMaxSolvePart{
    StateStartValues("DialogChoices", "", TStateKind::Singleton, slAppUi, 0, minMaxSolve)};
}  // namespace

// Min/Max solves as Solve does; the solve step asks for the problem in the
// Min/Max dialog and runs the optimiser instead of one solution. Solve1Click
// takes the flag and clears it before anything else, so it never outlasts
// the command.
void TMainFrame::MinMaxSolve() {
  minMaxSolve = true;
  Solve1Click();
  minMaxSolve = false;
}

void TMainFrame::Solve1Click() {
  const bool minMax = minMaxSolve;
  minMaxSolve = false;
  Run.CurrentTableName.clear();
  Run.ErrorCode = 0;
  if (Run.Calculating) {
    // Solve during a calculation stops it; the request outlasts the step
    // that is running (the next one starts its error code afresh).
    Run.ErrorCode = msgCancelledByUser;
    Run.StopRequested = true;
    return;
  }
  Run.TableRunNumber = 0;
  // What was typed into the diagram goes in first; a refused value stops here.
  if (!TDiagramForm::CommitAllInputs()) return;
  // From here on the status line speaks of this calculation: an earlier
  // command's error or "Cancelled" must not stand beside a running Min/Max
  // (its dialog, then a run of many solves) or a long solve.
  status_->clear();
  Run.UncertaintyMode = Run.UncertaintyTableMode = false;
  Workspace.UseDiagramInput = true;
  ReleaseWindowSlot(wsDebug);
  TGForm* active = ActiveChild();
  TGForm* report = active && active->Tag == 12 ? active : nullptr;
  auto* diagram = dynamic_cast<TDiagramForm*>(active);
  Run.MinMaxRunning = minMax;
  CloseSolution();
  if (report) report->Hide();
  // The lookup tables are closed for the run (a run may rewrite them) and
  // come back once it is over.
  const bool lookupWasShown = WindowInSlot(wsLookupTable) && WindowInSlot(wsLookupTable)->IsShown();
  if (TWindowHandle* w = WindowInSlot(wsLookupTable)) w->Hide();
  if (TWindowHandle* w = WindowInSlot(wsArrays)) w->Hide();
  ReleaseWindowSlot(wsIntegralTable);
  LastOutcome = RunSolveCommand(false);
  Run.AnimationRunning = false;
  auto* results = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution));
  if (Workspace.SolutionAvailable) {
    if (auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations))) eq->RestartUndo();
    if (results) results->setWindowTitle(QStringLiteral("Solution"));
    // Min/Max records its own MINIMIZE or MAXIMIZE line.
    if (!minMax) RecordMacroLine("Solve");
    if (Run.ErrorCode == 0) AutoUpdateGuesses();
    const int n = Run.ShowWindowAfterSolve;
    if (n == 0 && diagram && diagram->HasInputorOutput()) {
      // The diagram that was active shows the results itself.
      diagram->Show();
      if (QMdiSubWindow* sub = diagram->SubWindow()) clientArea_->setActiveSubWindow(sub);
    } else if (n == 0) {
      if (VarinSolution()) ShowSolution();
    } else if (n >= 1 && n <= 12) {
      if (n == 2 && VarinSolution()) ShowSolution();
      else ShowWindowSlot(n - 1);
    }
  } else {
    if (results) results->setWindowTitle(FromEngineText(MessageText(514)));
  }
  Run.Calculating = false;
  if (TWindowHandle* lookup = WindowInSlot(wsLookupTable); lookupWasShown && lookup && !lookup->IsShown()) {
    // Behind the window the solve brought up.
    QMdiSubWindow* front = clientArea_->activeSubWindow();
    lookup->Show();
    if (front && front->isVisible()) clientArea_->setActiveSubWindow(front);
  }
  if (LastOutcome.TraceTableBuilt) ShowTableWindow(tkLookup);
  ShowOutcome();
  HideRefusedWindows(true);
  TDiagramForm::InvalidateAllWindows();
  if (report) {
    // The user was reading the report: it comes back in front of whatever
    // the solve showed, which stays open behind it.
    report->Show();
    if (QMdiSubWindow* sub = report->SubWindow()) clientArea_->setActiveSubWindow(sub);
    report->raise();
  }
}

void TMainFrame::CheckFormat1Click() {
  if (Refused()) return;
  Run.AnimationRunning = false;
  Run.UncertaintyMode = Run.UncertaintyTableMode = false;
  Workspace.UseDiagramInput = true;
  ReleaseWindowSlot(wsDebug);
  if (TWindowHandle* w = WindowInSlot(wsFormatted)) w->Hide();
  Workspace.Compiled = false;
  ClearSolution(1);
  CloseSolution();
  LastOutcome = RunSolveCommand(true);
  Run.Calculating = false;
  ShowOutcome();
  TDiagramForm::InvalidateAllWindows();
}

void TMainFrame::ShowOutcome() { ShowStatusText(OutcomeStatusText(LastOutcome)); }

void TMainFrame::ShowStatusText(const std::string& text) { status_->setText(FromEngineText(text)); }

void TMainFrame::SolveTable1Click() {
  if (!TDiagramForm::CommitAllInputs()) return;
  const QPointer<TGForm> activeAtStart = ActiveChild();
  // The status line speaks of these runs, not of an earlier Solve; a table
  // the user stopped shows no message, so the line says it was cancelled.
  const TTableRunEnd end = SolveTableCommand(this, [this] { status_->clear(); });
  if (end != TTableRunEnd::NotRun) {
    ShowWindowAfterTableRuns(activeAtStart);
    TSolveResult stopped;
    stopped.Status = TSolveStatus::Cancelled;
    status_->setText(end == TTableRunEnd::StoppedByUser ? FromEngineText(OutcomeStatusText(stopped)) : QString());
  }
  HideRefusedWindows(true);
  TDiagramForm::InvalidateAllWindows();
}

void TMainFrame::UpdateGuesses1Click() {
  if (Refused()) return;
  if (!(Run.MacroPlaying || Run.BatchMode) && DisplayMessage(MessageText(241), 5, false) != mrYes)
    return;
  UpdateGuesses(-1);
  if (Run.ErrorCode <= 0) RecordMacroLine("UpdateGuesses");
}

void TMainFrame::ResetGuesses1Click() {
  if (Refused()) return;
  if (!(Run.MacroPlaying || Run.BatchMode)) {
    Run.MessageParams[1] = "guess values";
    if (DisplayMessage(MessageText(242), 5, false) != mrYes) return;
  }
  ResetGuesses(0);
  if (Run.ErrorCode <= 0) RecordMacroLine("ResetGuesses");
}

void TMainFrame::ResetLimits1Click() {
  if (Refused()) return;
  if (!Run.BatchMode) {
    Run.MessageParams[1] = "limits";
    if (DisplayMessage(MessageText(242), 5, false) != mrYes) return;
  }
  ResetLimits(0);
}

// ---------------------------------------------------------------------------
// Documents

QString TMainFrame::ChooseOne(const TFileRequest& request) {
  const QStringList files = ChooseChecked(request);
  return files.isEmpty() ? QString() : files.first();
}

QStringList TMainFrame::ChooseChecked(const TFileRequest& request) {
  const QStringList files = ChooseFiles ? ChooseFiles(request) : QStringList();
  // A file chosen to be read must be one: a pipe would hold the reader.
  // A file chosen to be written is the writer's to check (it never writes
  // through anything but a regular file).
  return request.Save ? files : ReadableChoices(files);
}

bool TMainFrame::CanClear() {
  if (Workspace.LoadingLibrary || Workspace.DocumentSaved) return true;
  const std::string question = SaveChangesQuestion(Commands.Document.DocumentFileName);
  // A question of its own: the caption "File Changed" and the question mark.
  // Batch work inside the window still asks the person who sits there.
  const int answer = Run.BatchMode && !UI().CanAskUser() ? DisplayFileMessage(question, 8, false)
                                                         : UI().AskQuestion(question, MessageText(512));
  switch (answer) {
    case mrYes:
      Save1Click();
      // Only a document that was really written may be replaced: a
      // cancelled Save As or a failed write keeps it.
      return Workspace.DocumentSaved;
    case mrNo:
      return true;
    default:
      return false;
  }
}

bool TMainFrame::ReadaFile(const std::string& name) {
  Run.ErrorCode = 0;
  if (PathTooLong(name)) {
    // Said as it is: the system would only answer that there is no such file.
    Run.MessageParams[2] = std::to_string(LongestPath());
    DisplayFileMessage(FileMessageText(msgPathTooLong, 1, Utf8Prefix(name, 120) + "..."), 0, true);
    return false;
  }
  // The open work as a document in memory: a file that turns out to be
  // incomplete must not take its place without the user's word.
  const std::string openName = Commands.Document.DocumentFileName;
  const bool openSaved = Workspace.DocumentSaved;
  TByteWriter openWork;
  NoteWindowLayout();
  if (!WriteDocument("open work.KOV", false, openWork)) openWork.Data.clear();
  // A document that cannot be read leaves the workspace as it was, and with
  // it the name and the changed flag of the document it holds: a later Save
  // writes that document back where it came from.
  readIncomplete_ = false;
  if (!ReadDocument(false, name)) {
    setCaption();
    return false;
  }
  readIncomplete_ = Workspace.Document.ReadIncomplete;
  if (Workspace.Document.ReadIncomplete)
    return KeepIncompleteRead(name, openWork.Data, openName, openSaved);
  LastOutcome = TSolveResult();
  status_->clear();
  DeleteFileIfThere(Commands.Document.AutoSaveFileName);
  Commands.Document.AutoSaveFileName.clear();
  Commands.Document.DocumentFileName = name;
  Workspace.DocumentSaved = true;
  const bool ok = true;
  {
    Commands.Document.DocumentTitle = DocumentTitleOf(name);
    NoteOpenedDocument(Settings.RecentFileList, name, Settings.Preferences.RecentFileCount);
    FixFileNameList();
  }
  if (auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations))) eq->RestartUndo();
  setCaption();
  return ok;
}

bool TMainFrame::KeepIncompleteRead(const std::string& name, const std::vector<uint8_t>& openWork,
                                const std::string& openName, bool openSaved) {
  // Yes gives up the work that was open: Enter keeps it.
  if (AskCautiousFileQuestion(FileMessageText(msgKeepIncompleteDocument, 1, Utf8Prefix(name, 240)), 6,
                              false) == mrYes ||
      openWork.empty()) {
    // What was read stays, untitled and changed: a Save cannot put it in
    // place of the file it came from, and closing asks first.
    Commands.Document.DocumentFileName.clear();
    Commands.Document.DocumentTitle.clear();
    Workspace.DocumentSaved = false;
    LastOutcome = TSolveResult();
    status_->clear();
    if (auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations))) eq->RestartUndo();
    setCaption();
    return true;
  }
  // The work that was open comes back as it stood, with its name and state.
  std::error_code ec;
  const std::filesystem::path copy =
      std::filesystem::temp_directory_path(ec) / ("kov-open-work-" + std::to_string(::getpid()) + ".KOV");
  const bool written = !ec && WriteWholeFile(copy.string(), openWork);
  if (written) {
    ReadDocument(false, copy.string());
    std::filesystem::remove(copy, ec);
  }
  Commands.Document.DocumentFileName = openName;
  Workspace.Document.FileName = openName;
  NoteDocumentFolder(openName);
  Workspace.DocumentSaved = written && openSaved;
  if (auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations))) eq->RestartUndo();
  setCaption();
  return false;
}

void CheckCompileKeepingSolution() {
  Run.ErrorCode = 0;
  const bool solution = Workspace.SolutionAvailable;
  const bool iterations = Workspace.IterationValuesAvailable;
  // The check compile clears every value and works out again only what
  // single equations give; the variables of a block (and what depends on
  // them) would be left without their values. The document's solution is
  // the values it kept: those the compile did not work out come back. The
  // values of the last iteration of a failed run are kept the same way, so
  // that what the Solution window shows is what prints.
  TKeptValues kept;
  if (solution || iterations) kept = KeepVariableValues();
  Compilation.CompileOnly = true;
  CheckEquations(true);
  Workspace.SolutionAvailable = solution && Workspace.Compiled;
  Workspace.IterationValuesAvailable = iterations && Workspace.Compiled;
  if (Workspace.SolutionAvailable || Workspace.IterationValuesAvailable)
    for (TProblemRec* p : Workspace.ProblemList)
      for (int n = 1; p && n <= p->Model.VariableCount; ++n) {
        TVariableRec* v = p->Var(n);
        if (!v || v->Value != UnsetMark) continue;
        const auto it = kept.find({p->Model.Name, v->Name});
        if (it != kept.end()) v->Value = it->second;
      }
  Compilation.CompileOnly = false;
  Run.Calculating = false;
}

void TMainFrame::MakeDocumentFolderCurrent() {
  // The user's Open or Save As puts the work in the document's folder: a
  // name typed later (a picture, a report, a file chosen by a dialog that
  // starts here) is taken there, not where an earlier document lay.
  if (!Workspace.Document.Folder.empty()) QDir::setCurrent(FromName(Workspace.Document.Folder));
}

bool TMainFrame::OpenFileName(const std::string& name) {
  const bool ok = ReadaFile(name);
  if (ok && !IsCtrlDown()) {
    // The solution the document kept (its window was re-opened with it)
    // stays available when the check compile keeps the equations' values.
    // The diagram's inputs take part, as they did when it was solved.
    Workspace.UseDiagramInput = true;
    CheckCompileKeepingSolution();
    ConvertNumberedNoUnitCheck();
    // A document read only in part stays changed.
    Workspace.DocumentSaved = !Workspace.Document.ReadIncomplete;
  }
  if (auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations))) eq->RestartUndo();
  // What the windows show is the new document's, also when it was not read
  // (the re-opened windows were shown before the check decided whether the
  // solution it kept stands).
  ShowDocumentState();
  return ok;
}

bool TMainFrame::MayReplaceDocument(bool askFirst, const std::string& command) {
  if (!askFirst || Workspace.DocumentSaved || Workspace.LoadingLibrary) return true;
  // A batch run without a person (another program's, a macro file's
  // without a window) cannot ask: the work stays. At the window the person
  // is asked, whatever runs the command.
  if ((Run.BatchMode && !UI().CanAskUser()) || !CanClear()) {
    RefuseLosingWork(command);
    return false;
  }
  return true;
}

TDocumentRead TMainFrame::OpenFromCommand(const std::string& name, bool askFirst) {
  if (!MayReplaceDocument(askFirst, "the command OPEN")) return TDocumentRead::NotRead;
  Workspace.SolutionAvailable = false;
  CloseSolution();
  if (OpenFileName(name)) return TDocumentRead::Complete;
  return readIncomplete_ ? TDocumentRead::Incomplete : TDocumentRead::NotRead;
}

void TMainFrame::ShowDocumentState() {
  // The command's outcome is read after this: showing it changes nothing.
  const int32_t code = Run.ErrorCode;
  const std::string text = Run.ErrorText;
  if (auto* solution = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution))) {
    // Without a solution the window would show values of a document that is
    // gone, or guesses: it goes (and is built anew when it comes back).
    if (!Workspace.SolutionAvailable) {
      solution->Hide();
      if (TWindowHandle* w = WindowInSlot(wsResiduals)) w->Hide();
    } else if (solution->IsShown()) {
      solution->DisplaySolution();
    }
  }
  // A document that does not say which windows it had (a text file) leaves
  // the Formatted Equations window open: it shows the new equations.
  if (auto* formatted = dynamic_cast<TFormattedForm*>(WindowInSlot(wsFormatted))) formatted->DocumentReplaced();
  for (int32_t kind = tkParametric; kind <= tkIntegral; ++kind) RefreshTableWindow(kind);
  setCaption();
  Run.ErrorCode = code;
  Run.ErrorText = text;
}

bool TMainFrame::NewFromCommand(bool askFirst) {
  if (!MayReplaceDocument(askFirst, "the command NEW")) return false;
  StartNewDocument();
  return true;
}

void TMainFrame::New1Click() {
  if (Refused()) return;
  if (!(CanClear() || Run.BatchMode)) return;
  StartNewDocument();
}

void TMainFrame::StartNewDocument() {
  StartEmptyDocument();
  // Every window of the document that went goes with it; the new one has
  // only its equations.
  for (int slot = 0; slot < WindowTableSize; ++slot)
    if (slot != wsEquations)
      if (TWindowHandle* w = WindowInSlot(slot)) w->Hide();
  DeleteFileIfThere(Commands.Document.AutoSaveFileName);
  Commands.Document.DocumentFileName.clear();
  Commands.Document.AutoSaveFileName.clear();
  CloseSolution();
  EquationEditor().ResetForNewDocument();
  ShowEquations();
  if (auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations))) eq->Memo()->setFocus();
  Workspace.DocumentSaved = true;
  Commands.Document.ApplicationTitle = "KOV (New)";
  RecordMacroLine("NEW");
  // The status line spoke of the document that went.
  LastOutcome = TSolveResult();
  status_->clear();
  setCaption();
}

void TMainFrame::Open1Click() {
  if (Refused()) return;
  if (!CanClear()) return;
  Workspace.SolutionAvailable = false;
  TFileRequest r;
  r.Title = "Open KOV file";
  r.Filter = "KOV (*.KOV *.kov);;Text (*.TXT *.txt);;Import (*.XPT *.xpt);;"
             "Library files (*.LIB *.lib);;Compressed KOV file (*.KOZ *.koz);;All types (*)";
  // The user's default file folder (Preferences, Directories) first; without
  // one, the open document's folder.
  if (!Settings.FolderList.empty() && !Settings.FolderList.front().empty())
    r.StartName = FromName(Settings.FolderList.front());
  else if (!Commands.Document.DocumentFileName.empty())
    r.StartName = QFileInfo(FromName(Commands.Document.DocumentFileName)).absolutePath();
  const QString chosen = ChooseOne(r);
  if (chosen.isEmpty()) return;
  CloseSolution();
  const std::string name = ToName(chosen);
  AddSearchDirectory(ToName(QFileInfo(chosen).absolutePath()) + "/");
  const bool opened = OpenFileName(name);
  MakeDocumentFolderCurrent();
  if (opened) RecordFileMacroLine(OpenMacroLine(name), name);
}

void TMainFrame::OpenFileItem(int index) {
  // In a distributable program the items name its packaged programs.
  if (Run.DistributableMode) {
    OpenPackagedProgram(*this, index + 1);
    return;
  }
  if (index < 0 || index >= static_cast<int>(Settings.RecentFileList.size())) return;
  if (!CanClear()) return;
  Workspace.SolutionAvailable = false;
  // The file the item names: the list holds the file system's names.
  const std::string name = Settings.RecentFileList[index];
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) {
    DisplayFileMessage(FileMessageText(515, 1, Utf8Prefix(name, 240)), 4, true);
    Settings.RecentFileList.erase(Settings.RecentFileList.begin() + index);
    FixFileNameList();
    return;
  }
  CloseSolution();
  const bool opened = OpenFileName(name);
  MakeDocumentFolderCurrent();
  if (opened) RecordFileMacroLine(OpenMacroLine(name), name);
}

void TMainFrame::Merge1Click() {
  if (Refused()) return;
  Workspace.SolutionAvailable = false;
  TFileRequest r;
  r.Title = "Merge KOV file at cursor position";
  r.Filter = "KOV (*.KOV *.kov);;Text (*.TXT *.txt);;Import (*.XPT *.xpt);;All types (*)";
  const QString chosen = ChooseOne(r);
  if (!chosen.isEmpty()) {
    AddSearchDirectory(ToName(QFileInfo(chosen).absolutePath()) + "/");
    const int64_t at = EquationEditor().SelStart();
    if (ReadDocument(true, ToName(chosen))) RecordFileMacroLine(MergeMacroLine(ToName(chosen), at), ToName(chosen));
  }
  Workspace.DocumentSaved = false;
}

TMainFrame::TSaveOutcome TMainFrame::SaveTo(const std::string& name, bool older, bool purge) {
  // The equations are checked first; an error is reported and the user
  // decides whether the document is saved all the same.
  Run.CheckOnly = true;
  Compilation.CompileOnly = true;
  Run.ErrorCode = 0;
  if (!Workspace.Compiled) CompileAndSolve(false, false);
  Compilation.CompileOnly = false;
  Run.CheckOnly = false;
  Run.Calculating = false;
  if (Run.ErrorCode > 0 && DisplayMessage(MessageText(618), 3, true) != mrYes) return TSaveOutcome::Declined;
  const int selStart = EquationEditor().SelStart(), selLength = EquationEditor().SelLength();
  // The writer marks the document saved only when every byte reached the
  // file; a failed write has been reported and keeps the previous file.
  const bool wasSaved = Workspace.DocumentSaved;
  Workspace.DocumentSaved = false;
  NoteWindowLayout();
  SaveDocument(name, older, purge, false);
  const bool ok = Workspace.DocumentSaved;
  if (!ok) Workspace.DocumentSaved = wasSaved;
  if (ok) RecordFileMacroLine(SaveMacroLine(name), name);
  EquationEditor().SetSelection(selStart, selLength);
  if (ok) return TSaveOutcome::Saved;
  return WriteFailed() ? TSaveOutcome::NotWritten : TSaveOutcome::Declined;
}

void TMainFrame::Save1Click() {
  if (Refused()) return;
  if (Commands.Document.DocumentFileName.empty()) {
    SaveAs1Click();
    return;
  }
  // A document the user protected is not replaced: the user may save it
  // under another name instead.
  if (IsWriteProtectedFile(Commands.Document.DocumentFileName)) {
    if (DisplayFileMessage(FileMessageText(msgWriteProtectedSaveAs, 1, Commands.Document.DocumentFileName), 6, true) ==
        mrYes)
      SaveAs1Click();
    return;
  }
  SaveTo(Commands.Document.DocumentFileName, false, false);
  Commands.Document.DocumentTitle = DocumentTitleOf(Commands.Document.DocumentFileName);
  Commands.Document.ApplicationTitle = Commands.Document.DocumentTitle;
}

void TMainFrame::SaveAs1Click() {
  if (Refused()) return;
  TSaveAsOptions options = SaveAsOptionsFor(CountUnusedVariables(), Workspace.Compiled, Run.ErrorCode);
  TFileRequest r;
  r.Title = "Save As";
  r.Save = true;
  r.Filter = "KOV file (*.KOV *.kov);;Library file (*.LIB *.lib);;Export file (*.XPT *.xpt);;"
             "Text files (*.TXT *.txt);;Compressed KOV file (*.KOZ *.koz)";
  r.SaveOptions = &options;
  const QStringList types = r.Filter.split(QStringLiteral(";;"));
  r.SelectedFilter = types.value(SaveAsTypeOf(Commands.Document.DocumentFileName) - 1);
  r.StartName = FromName(Commands.Document.DocumentFileName);
  // An untitled document starts in the first of the user's folders.
  if (r.StartName.isEmpty() && !Settings.FolderList.empty()) r.StartName = FromName(Settings.FolderList.front());
  const QString chosen = ChooseOne(r);
  if (chosen.isEmpty()) return;
  if (options.SaveAsOldFormat && DisplayMessage(MessageText(642), 2, true) != mrOK) return;
  // A name typed without an extension is saved as the chosen type.
  const int type = types.indexOf(r.SelectedFilter) + 1;
  const std::string name = WithTypeExtension(ToName(chosen), type >= 1 ? type : 1);
  if (!MayWriteSaveName(ToName(chosen), name)) return;
  AddSearchDirectory(ToName(QFileInfo(FromName(name)).absolutePath()) + "/");
  const TSaveOutcome outcome = SaveTo(name, options.SaveAsOldFormat, options.PurgeUnused);
  // Nothing reached that file (the failure was reported): the document keeps
  // the name it had, and the file list does not offer the new one.
  if (outcome == TSaveOutcome::NotWritten) return;
  Commands.Document.DocumentFileName = name;
  Commands.Document.ApplicationTitle = DocumentTitleOf(name, 255);
  const bool saved = outcome == TSaveOutcome::Saved;
  if (saved) MakeDocumentFolderCurrent();
  setCaption();
  if (NoteSavedDocument(Settings.RecentFileList, name)) FixFileNameList();
  // The purged variables leave the workspace too: the document is read back.
  if (saved && options.PurgeUnused) ReadDocument(false, name);
}

void TMainFrame::ApplyToolBarPreference() {
  speedbar_->setVisible(Settings.Preferences.HideToolBar == 0 && !Run.DistributableMode);
}

void TMainFrame::FixFileNameList() {
  QMenu* f = Menu("File1");
  if (!f) return;
  QList<QAction*> actions = f->actions();
  for (int i = fixedFileItems_; i < actions.size(); ++i) {
    f->removeAction(actions[i]);
    actions[i]->deleteLater();
  }
  if (Settings.Preferences.RecentFileCount == 0 || Settings.RecentFileList.empty()) return;
  QAction* sep = f->addSeparator();
  sep->setObjectName(QStringLiteral("RecentFilesSeparator"));
  const std::vector<std::string> captions = RecentFileCaptions(Settings.RecentFileList);
  const int count = static_cast<int>(captions.size());
  for (int i = 0; i < count; ++i) {
    // The caption is shown as it is: an "&" in a path is no accelerator.
    QString text = QString::fromStdString(captions[i]);
    text.replace('&', QStringLiteral("&&"));
    auto* a = new QAction(text, f);
    a->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
    const int entry = count - 1 - i;
    connect(a, &QAction::triggered, this, [this, entry] { OpenFileItem(entry); });
    f->addAction(a);
  }
}

void TMainFrame::LoadLibrary1Click() {
  if (Refused()) return;
  TFileRequest r;
  r.Title = "Load Library";
  r.Multiple = true;
  r.Filter = "KOV library files (*.LIB *.lib);;Fortran DLL files (*.FDL *.fdl);;"
             "C/Pascal functions (*.DLF *.dlf);;C/Pascal procs (*.DLP *.dlp);;"
             "External library (*.DLL *.dll *.so);;Real fluid property files (*.MHE *.mhe);;"
             "Ideal gas property files (*.IDG *.idg);;All Types (*)";
  const QStringList files = ChooseChecked(r);
  if (!files.isEmpty()) {
    AddSearchDirectory(ToName(QFileInfo(files.first()).absolutePath()) + "/");
    Workspace.SolutionAvailable = false;
    CloseSolution();
    Workspace.LoadingLibrary = true;
    Run.ErrorCode = 0;
    for (const QString& file : files) {
      // A property file adds a substance; anything else is a library.
      const QString type = QFileInfo(file).suffix().toUpper();
      bool ok = true;
      if (type == QLatin1String("MHE") || type == QLatin1String("IDG")) {
        AddUserFluid(ToName(file));
        if (Run.ErrorCode > 0) {
          ok = false;
          DisplayMessage(Run.ErrorCode == msgTextInErrorText || Run.ErrorCode == msgFileReadError
                             ? Run.ErrorText
                             : MessageText(Run.ErrorCode),
                         0, true);
        }
      } else {
        ok = LoadLibraryKeepingDocument(ToName(file));
      }
      if (!ok || Run.ErrorCode > 0) break;
      // A name the macro's text cannot hold is not recorded as another one.
      RecordFileMacroLine(LoadLibMacroLine(ToName(file)), ToName(file));
    }
    ClearSolution(1);
  }
  Workspace.LoadingLibrary = false;
  Run.ErrorCode = 0;
  BuildLibraryHelpMenu(LoadedRoutineHelpSources());
  FixLibraryHelpMenu();
}

void TMainFrame::InsertModifyArray1Click() {
  if (Run.Calculating || Refused()) return;
  // A check compile names the arrays and their constant elements.
  const bool available = Workspace.SolutionAvailable;
  const bool saved = Workspace.DocumentSaved;
  Compilation.CompileOnly = true;
  Workspace.Compiled = false;
  Run.ErrorCode = 0;
  const TKeptValues kept = KeepVariableValues();
  CheckEquations(true);
  if (auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations))) eq->RestartUndo();
  Compilation.CompileOnly = false;
  Run.Calculating = false;
  Workspace.DocumentSaved = saved;
  if (Run.ErrorCode != 0) {
    // The compile's error has been shown; there is no array list to offer.
    RestoreVariableValues(kept);
    Workspace.SolutionAvailable = available;
    Workspace.Compiled = false;
    return;
  }
  TInsertArrayDlg dialog(EquationEditor(), this);
  RestoreVariableValues(kept);
  Run.ErrorCode = 0;
  Workspace.SolutionAvailable = available;
  Commands.Frame.DialogActive = true;
  dialog.exec();
  Commands.Frame.DialogActive = false;
  ReleaseWindowSlot(wsDebug);
  Workspace.Compiled = false;
}

void TMainFrame::VariableInformation1Click() {
  if (Run.Calculating || Run.AnimationRunning) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  const bool available = Workspace.SolutionAvailable;
  Compilation.CompileOnly = true;
  Workspace.Compiled = false;
  Run.ErrorCode = 0;
  if (!available) {
    const TKeptValues kept = KeepVariableValues();
    CheckEquations(true);
    RestoreVariableValues(kept);
  }
  Compilation.CompileOnly = false;
  Run.Calculating = false;
  if (Run.ErrorCode == 0 && ((Workspace.MainProblem && Workspace.MainProblem->Model.VariableCount >= 1) ||
                             Workspace.ProblemList.size() > 1)) {
    Workspace.SolutionAvailable = available;
    TVarInfoDlg dialog(false, this, dynamic_cast<TEquationForm*>(ActiveChild()) != nullptr);
    dialog.exec();
    ReleaseWindowSlot(wsDebug);
  }
  if (auto* equations = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations))) equations->RestartUndo();
}

void TMainFrame::ShowTextbookMenu(bool attach) {
  if (attach) AddTextBookMenu(*this);
  else RemoveTextBookMenu(*this);
}

void TMainFrame::FixLibraryHelpMenu() {
  QMenu* menu = Menu("HelpforExternalLibraries1");
  if (!menu) return;
  menu->clear();
  for (const TLibraryHelpItem& item : Commands.UserLibrary.LibraryHelpMenu) {
    const std::string file = LibraryHelpFileOfItem(item.Tag);
    if (file.empty()) continue;
    // The caption is the file's name as it stands: an "&" in it is no
    // access key.
    QString caption = FromEngineText(item.Caption);
    caption.replace('&', QStringLiteral("&&"));
    QAction* a = menu->addAction(caption);
    // The same way as the library manager's help: text and HTML in the
    // program's help windows, compiled help and PDF outside; nothing is ever
    // run.
    connect(a, &QAction::triggered, this, [file] { ShowHelpDocument(FromFileName(file)); });
  }
}

QString& LastLookupFilter() {
  static QString filter;
  return filter;
}
static TStateRegistration lastLookupFilterEntry{
    StateValue("LastLookupFilter", "app/ui/MainFrame.h", TStateKind::Singleton, slAppUi, LastLookupFilter())};

void TMainFrame::OpenLookupTable1Click() {
  if (Refused()) return;
  // The file type last chosen is offered again.
  QString& lookupFilter = LastLookupFilter();
  bool readWithFormat = false;
  TFileRequest r;
  r.Title = "Open Lookup Table";
  r.Multiple = true;
  r.Filter = "KOV Lookup files (*.LKT *.lkt);;Text Lookup files (*.TXT *.txt);;"
             "CSV data files (*.CSV *.csv);;Data files (*.DAT *.dat);;All types (*)";
  r.SelectedFilter = lookupFilter;
  r.ReadWithFormat = &readWithFormat;
  if (!Settings.FolderList.empty()) r.StartName = FromName(Settings.FolderList.front());
  const QStringList files = ChooseChecked(r);
  if (!r.SelectedFilter.isEmpty()) lookupFilter = r.SelectedFilter;
  if (files.isEmpty()) return;
  AddSearchDirectory(ToName(QFileInfo(files.first()).absolutePath()) + "/");
  Workspace.DocumentSaved = false;
  Run.ErrorCode = 0;
  int32_t result = 0;
  for (const QString& file : files) {
    // A text file may be read through a format file of fixed-width columns.
    std::string formatFile;
    if (readWithFormat && TakesFormatFile(ToName(file))) {
      TFileRequest f;
      f.Title = "Select Format File";
      f.Filter = "Format File (*.fmt *.FMT)";
      f.StartName = QFileInfo(file).absolutePath();
      formatFile = ToName(ChooseOne(f));
    }
    result = ReadLookupFile(ToName(file), formatFile, false);
    if (Run.ErrorCode > 0 || result > 0) break;
    RecordFileMacroLine(OpenLookupMacroLine(ToName(file)), ToName(file));
  }
  if (result == 0 && Run.ErrorCode == 0) {
    // The window comes up with the table just read current: its tab bar and
    // grid are rebuilt from the tables, and it is made when there was none.
    ShowTableWindow(tkLookup);
    ClearSolution(1);
  } else if (Run.ErrorCode == msgCancelledByUser || result == msgCancelledByUser) {
    // The user chose to stop the read: nothing to report.
  } else if (Run.ErrorCode > 0) {
    // The reader's own fault (a malformed file, a format file's syntax, a
    // cancelled read), with the parameters it left: ReadLookupFile returns
    // the same code, which is no I/O result.
    DisplayMessage(MessageText(Run.ErrorCode), 0, true);
  } else if (result != 0) {
    ShowIOError(result);
  }
}

void TMainFrame::Exit1Click() {
  if (Run.AnimationRunning || Run.Calculating) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  ReturnAllWindowsIntoFrame();
  // A running plot animation is only stopped: the next Exit ends the program
  // (closing the frame under the animation's frames would pull the plot
  // window from under it).
  if (TPlotForm* plot = PlotWindow(); plot && plot->TimeSequenceRunning()) {
    plot->StopAnimation();
    return;
  }
  if (!(Run.DistributableMode || Run.BatchMode) && !CanClear()) return;
  // The macro window's text is not the document's: it is asked about as
  // its close box asks, before it goes with the program.
  // Lines that were to be saved and could not be keep the program open.
  if (MacroWindow && !(Run.DistributableMode || Run.BatchMode) && !CloseMacroWindow()) return;
  Commands.Document.ExitConfirmed = true;
  Program.ProgramExiting = true;
  ReleaseWindowSlot(wsDebug);
  DeleteFileIfThere(Commands.Document.AutoSaveFileName);
  if (!closing_) close();
}

void TMainFrame::closeEvent(QCloseEvent* event) {
  if (!Commands.Document.ExitConfirmed) {
    closing_ = true;
    Exit1Click();
    closing_ = false;
  }
  if (Commands.Document.ExitConfirmed) {
    idleTimer_->stop();
    WritePlacement();
    // A distributable program or a batch run leaves the user's preferences
    // as they were.
    if (KeepsPreferences && !Run.DistributableMode && !Run.BatchMode) WritePreferencesAtEnd();
    event->accept();
    // The program ends with its frame: the help window, a window of its own,
    // goes too, and nothing else keeps the event loop going.
    if (THelpWindow* help = THelpWindow::Instance()) help->close();
    QCoreApplication::quit();
  } else {
    event->ignore();
  }
}

void TMainFrame::RestartAutoSaveTimer() {
  const int minutes = Settings.Preferences.AutoSaveMinutes;
  if (minutes >= 1 && !Run.DistributableMode) {
    AutoSaveTimer->start(minutes * 60000);
  } else {
    AutoSaveTimer->stop();
  }
}

void TMainFrame::AutoSaveTimerTimer() {
  TAutoSaveConditions c;
  c.EditorModified = !Workspace.DocumentSaved;
  c.DialogActive = QApplication::activeModalWidget() != nullptr;
  if (!AutoSaveMayRun(c)) return;
  if (!Commands.Document.DocumentFileName.empty()) {
    // The copy sits beside the document: pump.kov gets ~pump.kov. It leaves
    // the document changed and named as it was; the editor keeps its place.
    const std::filesystem::path name(Commands.Document.DocumentFileName);
    Commands.Document.AutoSaveFileName = (name.parent_path() / ("~" + name.filename().string())).string();
    auto* equations = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
    QPlainTextEdit* memo = equations ? equations->Memo() : nullptr;
    const QTextCursor cursor = memo ? memo->textCursor() : QTextCursor();
    const int top = memo ? memo->verticalScrollBar()->value() : 0;
    NoteWindowLayout();
    SaveDocument(Commands.Document.AutoSaveFileName, false, false, true);
    if (memo) {
      memo->setTextCursor(cursor);
      memo->verticalScrollBar()->setValue(top);
    }
    return;
  }
  // An untitled document needs a name first; without one auto-save stays off
  // until the preferences turn it on again or the program starts again.
  AutoSaveTimer->stop();
  for (;;) {
    TAutoSaveDlg dialog(this);
    if (AskAutoSave ? !AskAutoSave() : dialog.exec() != QDialog::Accepted) break;
    SaveAs1Click();
    if (!Commands.Document.DocumentFileName.empty()) {
      RestartAutoSaveTimer();
      break;
    }
  }
}

void TMainFrame::WritePlacement() {
  // Nothing is written in batch or hidden runs. The placement is the user's
  // own setting: the installation's copy beside the program is left alone.
  if (ExeDir.empty() || Run.BatchMode || Program.HideMode) return;
  const std::string path = WindowPlacementFile();
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // A maximised frame keeps the place it had before, to come back to.
  const QRect g = isMaximized() ? normalGeometry() : geometry();
  const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
  WriteWindowPlacement(path, state, g.left(), g.top(), g.width(), g.height());
}

void TMainFrame::AboutKOV1Click() {
  TAboutBox box(this);
  box.show();
  box.WaitEvent();
}

// ---------------------------------------------------------------------------
// Caption, idle pass and menu states

void TMainFrame::setCaption() {
  const bool complex = Workspace.MainProblem && Workspace.MainProblem->Model.ComplexMode;
  ShowSaveTarget();
  const std::string caption =
      FrameCaptionText(Commands.Document.DocumentFileName, complex, Run.DistributableMode,
                       ToName(QApplication::applicationName()), Commands.Document.DocumentFileName);
  if (caption == Commands.Document.LastCaption && windowTitle() == QString::fromStdString(caption)) return;
  Commands.Document.LastCaption = caption;
  setWindowTitle(QString::fromStdString(caption));
}

void TMainFrame::ShowSaveTarget() {
  if (Run.DistributableMode) return;
  QAction* save = Item("Save1");
  if (!save) return;
  // "Save " and the document's name; an "&" of the name is shown as such,
  // not taken for the item's access key.
  QString name = FromName(Commands.Document.DocumentFileName);
  name.replace(QLatin1Char('&'), QStringLiteral("&&"));
  save->setText(QLatin1Char('&') + FromEngineText(MessageText(501)) + name);
}

TMenuSituation TMainFrame::Situation() const {
  TMenuSituation s;
  TGForm* active = ActiveChild();
  s.ActiveTag = active ? active->Tag : 0;
  s.Calculating = Run.Calculating;
  s.AnimationRunning = Run.AnimationRunning;
  s.DistributableMode = Run.DistributableMode;
  s.DocumentSaved = Workspace.DocumentSaved;
  s.SolutionAvailable = Workspace.SolutionAvailable;
  s.IterationValuesAvailable = Workspace.IterationValuesAvailable;
  s.ResidualsAvailable = Workspace.ResidualsAvailable;
  s.ComplexAlgebra = Workspace.MainProblem && Workspace.MainProblem->Model.ComplexMode;
  s.SpeedbarHidden = Settings.Preferences.HideToolBar != 0;
  s.WarningsPending = Warnings.WarningsPending;
  s.EnglishUnits = Settings.UnitSystem.System == 1;
  s.VariableCount = Workspace.MainProblem ? Workspace.MainProblem->Model.VariableCount : 0;
  s.ConstantCount = static_cast<int>(UnitTables.ConstantList.size());
  s.ConstantsFileFound = UnitTables.ConstantsFileFound;
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  s.ClipboardHasText = clip && clip->hasText();
  s.ClipboardHasAnyData = clip && !clip->formats().isEmpty();
  if (auto* eq = dynamic_cast<TEquationForm*>(active)) {
    s.EditorSelLength = eq->SelLength();
    s.EditorCanUndo = eq->CanUndo();
    s.EditorCanRedo = eq->CanRedo();
  } else if (auto* res = dynamic_cast<TResidualsForm*>(active)) {
    s.ResidualsSelection = res->Display()->textCursor().hasSelection();
  } else if (auto* fmt = dynamic_cast<TFormattedForm*>(active)) {
    s.FormattedSelection = fmt->IsSelected(false);
  } else if (auto* report = dynamic_cast<TReportForm*>(active)) {
    s.EditorSelLength = report->ReportEdit()->textCursor().selectedText().size();
    s.EditorCanUndo = report->ReportEdit()->document()->isUndoAvailable();
  } else if (auto* plot = dynamic_cast<TPlotForm*>(active)) {
    s.PlotCanUndo = plot->WorkingPlot().UndoKinds != 0;
    s.PlotTextsSelected = NTextItemsSelected(plot->WorkingPlot());
    s.PlotObjectsSelected = NObjectItemsSelected(plot->WorkingPlot());
    s.ClipboardHasPlotTexts = clip && clip->hasFormat(PlotTextsMime);
    s.ClipboardHasPlotObjects = clip && clip->hasFormat(PlotObjectsMime);
    s.ClipboardHasPicture = clip && (clip->hasImage() || clip->hasFormat(QStringLiteral("image/svg+xml")));
    s.PlotToolBarShown = PlotEditingOf(*plot).ToolBarShown();
  } else if (auto* diagram = dynamic_cast<TDiagramForm*>(active)) {
    s.DiagramCanUndo = diagram->Editor().CanUndo();
    const TDiagramEditor& e = diagram->Editor();
    s.DiagramItemsSelected = e.NTextSelected() + e.NObjectItemsSelected() + e.NButtonsSelected() +
                             e.NCheckBoxesSelected() + e.NRadioGroupsSelected();
    s.DiagramToolBarShown = diagram->EditMode();
    const TDiagramModel& dm = diagram->Model();
    s.DiagramHasItems = !dm.Texts.empty() || !dm.Objects().empty() || !dm.Buttons.empty() ||
                        !dm.CheckBoxes.empty() || !dm.RadioGroups.empty();
    s.ClipboardHasDiagramItems = clip && clip->hasFormat(QString::fromLatin1(DiagramClipMimeType));
    s.ClipboardHasPicture = clip && clip->hasImage();
    const QWidget* inPlace = diagram->Inputs().Editor();
    s.DiagramInPlaceEditorActive = inPlace && inPlace->isVisible() && inPlace->hasFocus();
    s.DiagramTextsObjectsSelected = e.NTextSelected() + e.NObjectItemsSelected();
    // A formatted-text object selected alone shows its own edit line.
    if (diagram->Editor().InPlaceText().Object() >= 0 && e.NObjectItemsSelected() == 1) {
      s.DiagramEditLineObject = true;
      const TFormattedTextEdit* line = diagram->Editor().InPlaceText().Editor();
      s.DiagramEditLineSelection = line && line->textCursor().hasSelection();
    }
    s.DiagramFoundIndex = DiagramFoundIndex();
    s.DiagramFoundCount = static_cast<int>(DiagramFoundItems().size());
  } else if (auto* table = dynamic_cast<TTableWindow*>(active)) {
    if (const TTableForm* f = table->Model()) {
      s.GridSelLeft = f->Selection.Left;
      s.GridSelTop = f->Selection.Top;
      s.GridSelRight = f->Selection.Right;
      s.GridSelBottom = f->Selection.Bottom;
      s.GridLastCol = f->GridCols - 1;
      s.GridLastRow = f->GridRows - 1;
      s.TableCanUndo = f->UndoColumns != nullptr;
    }
    s.GridHasFocus = table->Grid() && table->Grid()->hasFocus();
  }
  // A table kind counts once its engine form holds a table, shown or not; a
  // hidden window left over from a document since replaced does not.
  auto table = [](int slot, int kind) {
    auto* w = dynamic_cast<TGForm*>(WindowInSlot(slot));
    return Tables.TableForms[kind] != nullptr || (w && w->IsShown());
  };
  s.ParametricWindow = table(wsParametricTable, tkParametric);
  s.LookupWindow = table(wsLookupTable, tkLookup);
  s.ArraysWindow = table(wsArrays, tkArrays);
  s.IntegralWindow = table(wsIntegralTable, tkIntegral);
  s.DebugWindow = WindowInSlot(wsDebug) != nullptr;
  s.MacroRecording = Commands.Frame.MacroRecording;
  s.MacroWindow = MacroWindow != nullptr;
  s.PlotTabs = s.PlotCount = Plots.Count();
  if (TPlotForm* w = PlotWindow()) {
    const TCurveChain& curves = w->WorkingPlot().Settings.Curves;
    s.Plot3DOnShow = !curves.empty() && curves.front().CurveKind == CurveKind3D;
    s.PlotXYZOnShow = !curves.empty() && (curves.front().CurveKind == CurveKindSegments ||
                                          curves.front().CurveKind == CurveKindBands);
  }
  if (auto* d = dynamic_cast<TGForm*>(WindowInSlot(wsDebug)))
    s.DebugCaption = ToEngineText(d->windowTitle());
  s.SaveButtonEnabled = Item("SaveButton1") && Item("SaveButton1")->isEnabled();
  s.ProgramDirWritable = Program.ProgramDirWritable;
  return s;
}

void TMainFrame::ApplyStates(const TItemStates& states) {
  for (const auto& [name, state] : states) {
    QAction* a = Item(name.c_str());
    if (!a) continue;
    // An item whose command is not connected stays unavailable.
    if (state.Enabled && (!*state.Enabled || handled_.count(name) || a->menu())) {
      if (a->isEnabled() != *state.Enabled) a->setEnabled(*state.Enabled);
    }
    if (state.SubItems && name == "OverlayPlot1") {
      QMenu* sub = *state.SubItems ? overlaySub_ : nullptr;
      if (a->menu() != sub) a->setMenu(sub);
    }
    if (state.Caption) {
      const QString text = FromEngineText(*state.Caption);
      if (a->text() != text) a->setText(text);
    }
    if (state.Checked) {
      if (!a->isCheckable()) a->setCheckable(true);
      if (a->isChecked() != *state.Checked) a->setChecked(*state.Checked);
    }
  }
}

void TMainFrame::Idle() {
  // "Solved" speaks of the values shown. Once an input changes they are out
  // of date (a diagram draws them grey, a hidden solution is gone), and the
  // word goes with them.
  if (!Workspace.SolutionAvailable && commandDepth_ == 0 && !Commands.SolveTable.RunsGoing &&
      status_->text().startsWith(QLatin1String("Solved"))) {
    LastOutcome = TSolveResult();
    status_->clear();
  }
  TGForm* active = ActiveChild();
  Run.ActiveChildForm = active;
  if (!active) return;
  const TMenuSituation s = Situation();
  if (s.SpeedbarHidden) return;
  ApplyStates(IdleStates(s));
  if (QAction* unit = Item("UnitSystemButton1")) {
    const int glyph = UnitSystemGlyph(s);
    if (unit->data().toInt() != glyph) {
      unit->setData(glyph);
      unit->setText(glyph == 10 ? QStringLiteral("Eng") : QStringLiteral("SI"));
    }
  }
  if (s.ActiveTag == 1) ShowVariableHint();
  setCaption();
  // The timer also fires inside a command's calculation (a Solve, a table's
  // runs), which lets events in: it is a calculation until it ends (the
  // refusals of other commands and Esc depend on it). A command that ended
  // early leaves nothing set for long.
  // A check compile may run outside any command (the start-up's), and so do
  // a playing macro's commands (started from the macro window).
  if (!Commands.SolveTable.RunsGoing && commandDepth_ == 0 && !Run.CheckCompile && !Run.MacroPlaying)
    Run.Calculating = false;
}

void TMainFrame::ShowVariableHint() {
  auto* eq = dynamic_cast<TEquationForm*>(ActiveChild());
  if (!eq) return;
  const QTextCursor cursor = eq->Memo()->textCursor();
  const std::string candidate = HintCandidate(ToEngineText(cursor.selectedText()));
  const std::string hint = candidate.empty() ? std::string() : VariableHintText(candidate, eq->PaneSelStart(eq->Memo()));
  if (hint == lastHint_) return;
  lastHint_ = hint;
  if (hint.empty()) {
    QToolTip::hideText();
    return;
  }
  const QPoint at = eq->Memo()->viewport()->mapToGlobal(eq->Memo()->cursorRect().bottomRight());
  QToolTip::showText(at, FromEngineText(hint), eq->Memo());
}

void TMainFrame::MenuOpening(TMenuKind menu) {
  TMenuSituation s = Situation();
  if (menu == TMenuKind::Help) {
    std::error_code ec;
    s.NewFeaturesFile = std::filesystem::exists(Program.ProgramDir + "NewFeatures.htm", ec);
  }
  if (MenuRefused(menu, s)) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  // Opening a menu changes nothing: the Options menu's commands mark the
  // document changed themselves when they change it.
  ApplyStates(MenuOpenStates(menu, s));
}

// An item's state is brought up to date when its menu opens; its shortcut
// reaches it without the menu. So that F3 runs Solve Table as soon as a table
// exists, and Ctrl+X does nothing in a window with nothing selected whatever
// the Edit menu showed over another window, the menus holding the keys' items
// get their states for the window that has the keyboard before the keys are
// looked up (the key filter calls this first, before the window is asked
// whether it wants the keys). Not while a calculation runs: the menus refuse
// then.
void TMainFrame::PrepareShortcut(const QKeyEvent& key) {
  const QKeySequence keys(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
  // The event climbs from the focused widget to the window: once is enough.
  if (key.timestamp() == lastKeyStamp_ && keys == lastKeys_ && key.timestamp() != 0) return;
  lastKeyStamp_ = key.timestamp();
  lastKeys_ = keys;
  if (!deadKeys_) {
    deadKeys_ = new QShortcut(this);
    deadKeys_->setObjectName(QStringLiteral("GreyedItemKeys"));
    deadKeys_->setContext(Qt::WindowShortcut);
    deadKeys_->setAutoRepeat(true);
  }
  deadKeys_->setEnabled(false);
  if (!IsItemKey(keys)) return;
  if (!Run.Calculating && !Run.AnimationRunning) RefreshStatesForShortcut(keys);
  if (ItemKeyAvailable(keys)) return;
  deadKeys_->setKey(keys);
  deadKeys_->setEnabled(true);
}

void TMainFrame::RefreshStatesForShortcut(const QKeySequence& keys) {
  std::function<bool(const QMenu*)> holds = [&](const QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (a->menu() && holds(a->menu())) return true;
      if (a->shortcut() == keys) return true;
    }
    return false;
  };
  for (const auto& [menu, kind] : menuKinds_)
    if (holds(menu)) MenuOpening(kind);
}

bool TMainFrame::IsItemKey(const QKeySequence& keys) const {
  if (keys.isEmpty()) return false;
  for (const auto& [name, a] : items_)
    if (a->shortcut() == keys) return true;
  for (const QAction* a : actions())
    if (a->shortcut() == keys) return true;
  return false;
}

bool TMainFrame::ItemKeyAvailable(const QKeySequence& keys) const {
  // The frame's own actions: its menus' items and the sub-items it carries
  // (a window's context menu, shown or not, is not the frame's).
  for (const auto& [name, a] : items_)
    if (a->shortcut() == keys && a->isEnabled() && !a->menu()) return true;
  for (const QAction* a : actions())
    if (a->shortcut() == keys && a->isEnabled()) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Client area

int TMainFrame::ClientWidth() const {
  if (clientArea_->isVisible()) return clientArea_->viewport()->width();
  if (layout()) layout()->activate();
  return clientArea_->contentsRect().width();
}

int TMainFrame::ClientHeight() const {
  if (clientArea_->isVisible()) return clientArea_->viewport()->height();
  if (layout()) layout()->activate();
  return clientArea_->contentsRect().height();
}

}  // namespace kov
