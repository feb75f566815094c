#include "diagram/ui/DiagramAnimation.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <algorithm>
#include <limits>

#include "app/CommandState.h"
#include "app/SolveCommand.h"
#include "app/SolveTable.h"
#include "core/QuotedParam.h"
#include "core/ui/FrameAccess.h"
#include "core/BinaryIO.h"
#include "core/FileReplace.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramButtons.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramPrint.h"
#include "platform/TextCodec.h"
#include "plot/ui/PlotForm.h"
#include "solver/SolveState.h"
#include "solver/SolverHooks.h"
#include "tables/ArraysTable.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "views/ui/SolutionForm.h"
#include "platform/RunInputGate.h"

namespace kov {

namespace {

TDiagramWindowState& Settings0() { return Diagram().Main; }

// The speed of the bar: 1..12; any other value counts as 8.
int ValidInterval(int c) { return c < 1 || c > 12 ? 8 : c; }

// Events are processed for at most Ms milliseconds: the animation bar and
// Esc act, the user's input to the other windows is consumed.
void ProcessEventsFor(int ms) { ProcessRunEvents(QEventLoop::AllEvents, ms); }

}  // namespace

TDiagramAnimation::TDiagramAnimation(TDiagramForm& form) : form_(form) {
  form_.installEventFilter(this);
  if (QWidget* s = form_.Surface()) s->installEventFilter(this);
  if (form_.WindowLevel == 0)
    SolveTableHooks().AnimationFrame = [](int32_t run) {
      if (TDiagramForm* d = DiagramForm()) d->Animation().TableFrame(run);
    };
}

TDiagramAnimation::~TDiagramAnimation() {
  if (form_.WindowLevel == 0) {
    SolveTableHooks().AnimationFrame = nullptr;
    SolverHooks().IntegralRowWritten = nullptr;
  }
  if (player_) player_->stop();
}

bool TDiagramAnimation::Running() const { return Run.AnimationRunning; }

bool TDiagramAnimation::EditMode() const { return form_.EditMode(); }

// ---- The bar

QWidget* TDiagramAnimation::Bar() {
  if (form_.WindowLevel != 0) return nullptr;
  if (!bar_) MakeBar();
  return bar_;
}

void TDiagramAnimation::MakeBar() {
  bar_ = new QFrame(form_.Surface());
  bar_->setObjectName(QStringLiteral("AnimationBar"));
  bar_->setFrameShape(QFrame::Panel);
  bar_->setFrameShadow(QFrame::Raised);
  bar_->setAutoFillBackground(true);
  bar_->installEventFilter(this);
  // Its buttons and speed act while the animation's calculation runs.
  MarkRunControl(bar_);
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(3, 2, 3, 2);
  row->setSpacing(2);
  auto button = [&](const char* name, const QString& text, const QString& tip, bool checkable) {
    auto* b = new QToolButton(bar_);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(checkable);
    b->setAutoRaise(false);
    b->installEventFilter(this);
    row->addWidget(b);
    return b;
  };
  play_ = button("AnimationStartB", QStringLiteral("\u25B6"), QStringLiteral("Play"), true);
  pause_ = button("PauseAnimationB", QStringLiteral("\u2016"), QStringLiteral("Pause"), true);
  stop_ = button("StopAnimationB", QStringLiteral("\u25A0"), QStringLiteral("Stop"), true);
  step_ = button("AnimationStepB", QStringLiteral("\u25B6|"), QStringLiteral("Step"), true);
  loop_ = button("AnimationLoopB", QStringLiteral("\u21BB"), QStringLiteral("Loop"), true);
  loopEdit_ = new QLineEdit(QStringLiteral("#"), bar_);
  loopEdit_->setObjectName(QStringLiteral("LoopEdit"));
  loopEdit_->setReadOnly(true);
  loopEdit_->setFixedWidth(36);
  row->addWidget(loopEdit_);
  interval_ = new QSlider(Qt::Horizontal, bar_);
  interval_->setObjectName(QStringLiteral("AnimationIntervalBar"));
  interval_->setRange(1, 12);
  interval_->setPageStep(1);
  interval_->setFixedWidth(90);
  interval_->setToolTip(QStringLiteral("Speed"));
  row->addWidget(interval_);
  runEdit_ = new QLineEdit(bar_);
  runEdit_->setObjectName(QStringLiteral("RunEdit"));
  runEdit_->setReadOnly(true);
  runEdit_->setFixedWidth(80);
  row->addWidget(runEdit_);
  saveMovie_ = button("SaveMovieB", QStringLiteral("Save Movie"), QStringLiteral("Save Movie"), true);

  // The bar acts while its own animation runs; during another calculation
  // (a Solve Table, a macro run) a click on it is consumed: it starts nothing
  // and changes none of the document's settings. Stop only stops.
  auto refused = [this] {
    if (!RunInProgress() || Running()) return false;
    ShowButtons();
    saveMovie_->setChecked(false);
    const QSignalBlocker a(loop_), b(interval_);
    loop_->setChecked(Settings0().AnimationLoop != 0);
    interval_->setValue(ValidInterval(Settings0().AnimationInterval));
    return true;
  };
  connect(play_, &QToolButton::clicked, this, [this, refused] { if (!refused()) Play(); });
  connect(pause_, &QToolButton::clicked, this, [this, refused] { if (!refused()) Pause(); });
  connect(stop_, &QToolButton::clicked, this, [this] { Stop(); });
  connect(step_, &QToolButton::clicked, this, [this, refused] { if (!refused()) Step(); });
  connect(loop_, &QToolButton::toggled, this, [this, refused](bool on) { if (!refused()) SetLoop(on); });
  connect(interval_, &QSlider::valueChanged, this, [this, refused](int v) { if (!refused()) SetInterval(v); });
  connect(saveMovie_, &QToolButton::clicked, this, [this, refused] { if (!refused()) ExecSaveMovieDialog(); });
  bar_->adjustSize();
  bar_->hide();
  SyncBar();
  ShowButtons();
}

void TDiagramAnimation::SyncBar() {
  if (!bar_) {
    // A diagram read with its bar shown gets the bar at once, not only once
    // something else asks for it (MakeBar brings it in line).
    if (!Settings0().AnimationBarHidden && form_.WindowLevel == 0) MakeBar();
    return;
  }
  const TDiagramWindowState& s = Settings0();
  bar_->move(QPoint(s.AnimationBarLeft, s.AnimationBarTop) - form_.ScrollPosition());
  {
    const QSignalBlocker a(loop_), b(interval_);
    loop_->setChecked(s.AnimationLoop != 0);
    interval_->setValue(ValidInterval(s.AnimationInterval));
  }
  Commands.SolveTable.AnimationLoop = s.AnimationLoop;
  Commands.SolveTable.AnimationInterval = ValidInterval(s.AnimationInterval);
  bar_->setVisible(!s.AnimationBarHidden && form_.WindowLevel == 0);
  if (bar_->isVisible()) {
    const QRect r(QPoint(s.AnimationBarLeft, s.AnimationBarTop), bar_->size());
    form_.WidenItemBounds(r);
  }
}

void TDiagramAnimation::ShowBar(QPoint at) {
  TDiagramWindowState& s = Settings0();
  s.AnimationBarLeft = static_cast<int16_t>(std::max(10, at.x()));
  s.AnimationBarTop = static_cast<int16_t>(std::max(10, at.y()));
  s.AnimationBarHidden = 0;
  Workspace.DocumentSaved = false;
  Bar();
  SyncBar();
  Stop();
}

// One button of the group is down: the state's.
void TDiagramAnimation::ShowButtons() {
  if (!bar_) return;
  play_->setChecked(state_.Down == TAnimationButton::Play);
  pause_->setChecked(state_.Down == TAnimationButton::Pause);
  stop_->setChecked(state_.Down == TAnimationButton::Stop);
  step_->setChecked(state_.Down == TAnimationButton::Step);
  if (state_.FrameCounter < 0) saveMovie_->setChecked(false);
}

void TDiagramAnimation::Play() {
  const TAnimationRequest r = state_.PressPlay(EditMode(), Running());
  ShowButtons();
  if (r == TAnimationRequest::Start) RunAnimation();
}

void TDiagramAnimation::Step() {
  const TAnimationRequest r = state_.PressStep(EditMode(), Running());
  ShowButtons();
  if (r == TAnimationRequest::Start) RunAnimation();
}

void TDiagramAnimation::Pause() {
  const bool hold = state_.PressPause(EditMode(), Running());
  ShowButtons();
  if (!hold) return;
  HoldWhilePaused();
}

void TDiagramAnimation::Stop() {
  // A running calculation ends as cancelled by the user (shown silently).
  const int32_t code = state_.PressStop();
  if (Running()) {
    // Kept until the animation's loop has ended: the next run's or step's
    // solve starts its error code afresh, the stop request stays.
    Run.ErrorCode = code;
    Run.StopRequested = true;
  }
  ShowButtons();
}

void TDiagramAnimation::SetLoop(bool on) {
  Settings0().AnimationLoop = on ? 1 : 0;
  Commands.SolveTable.AnimationLoop = on ? 1 : 0;
}

void TDiagramAnimation::SetInterval(int interval) {
  Settings0().AnimationInterval = static_cast<int16_t>(interval);
  Commands.SolveTable.AnimationInterval = ValidInterval(interval);
}

// The held frame: the windows that show values repaint, and the calculation
// waits here until Play, Step or Stop raise Pause (or an error is pending).
void TDiagramAnimation::HoldWhilePaused() {
  state_.Paused = true;
  TDiagramForm::InvalidateAllWindows();
  while (state_.Paused && Run.ErrorCode <= 0 && !Run.StopRequested && Running()) {
    ProcessEventsFor(10);
    QThread::msleep(10);
  }
  state_.Paused = false;
}

// ---- The calculation

void TDiagramAnimation::RunAnimation() {
  TDiagramWindowState& s = Settings0();
  Solving.LoopNumber = 1;
  state_.Paused = false;
  if (interval_) {
    const QSignalBlocker b(interval_);
    interval_->setValue(ValidInterval(s.AnimationInterval));
  }
  Run.ErrorCode = 0;
  arrayTableBuilt_ = false;
  TTableForm* table = Tables.TableForms[tkParametric].get();
  const int action = table ? s.AnimationAction : 0;
  integrationSteps_ = 0;
  if (action == 0) {
    Run.AnimationRunning = true;
    Run.QuietCalculation = true;
    // The rows the integration stepping of the Solve writes into the
    // Integral table are the frames while the animation runs (and only then).
    SolverHooks().IntegralRowWritten = [](int32_t row, long double x) {
      if (TDiagramForm* d = DiagramForm()) d->Animation().IntegrationFrame(row, x);
    };
    const int framesBefore = framesShown_;
    if (TFrameAccess* frame = RunningFrame()) {
      frame->Solve1Click();
    } else {
      Workspace.UseDiagramInput = true;
      RunSolveCommand(false);
    }
    SolverHooks().IntegralRowWritten = nullptr;
    Run.AnimationRunning = false;
    Run.QuietCalculation = false;
    if (integrationSteps_ > 0) {
      // The plot window may have let the last frames pass between two of
      // its refreshes: its curves catch up with the finished integration.
      TPlotForm* w = PlotWindow();
      if (w && w->IsShown()) {
        w->EndLivePlotting();
        w->CheckHotWire();
        w->RequestRepaint();
      }
    }
    // A Solve without integration rows shows its solution as the one frame.
    if (Run.ErrorCode == 0 && framesShown_ == framesBefore) AnimateInvalidate();
  } else if (action == 1) {
    Run.QuietCalculation = true;
    Run.AnimationRunning = true;
    const int tab = s.AnimationTable;
    const int tables = static_cast<int>(Tables.TableLists[tkParametric].size());
    if (tab >= 1 && tab <= tables && table->TableNo != tab) {
      table->TabIndex = tab - 1;
      table->TabControl1Change();
    }
    Commands.SolveTable.UseDiagramInput = 1;
    Workspace.UseDiagramInput = true;
    Commands.SolveTable.AnimationLoop = s.AnimationLoop;
    Commands.SolveTable.AnimationInterval = ValidInterval(s.AnimationInterval);
    Tables.FirstRun = table->FirstRun < 1 ? 1 : table->FirstRun;
    Tables.LastRun = table->LastRun < 1 ? Tables.TableRows[tkParametric] : table->LastRun;
    DoSolveTable();
    // The runs scrolled the table to follow them: it shows again the rows
    // it showed before.
    if (TTableWindow* w = TableWindowOfKind(tkParametric); w && Tables.TableForms[tkParametric])
      w->Grid()->verticalScrollBar()->setValue(std::max(0, Tables.TableForms[tkParametric]->TopRow - 1));
    table->MultipleTableRefresh();
    Run.AnimationRunning = false;
    Run.QuietCalculation = false;
  }
  state_.Paused = false;
  if (state_.Down != TAnimationButton::Stop) state_.PressStop();
  ShowButtons();
}

void TDiagramAnimation::AnimateInvalidate() {
  TDiagramForm::InvalidateAllWindows();
  if (form_.isVisible() && form_.Surface()) form_.Surface()->repaint();
  ++framesShown_;
  if (FrameShown) FrameShown(framesShown_);
  const bool hold = state_.FrameShown();
  ShowButtons();
  const std::string stem = state_.NextFrameFile();
  if (!stem.empty()) SaveFrame(stem);
  if (hold) HoldWhilePaused();
}

// The speed for this frame: one out of range is set to 8 (the bar follows).
int32_t TDiagramAnimation::FrameInterval() {
  TDiagramWindowState& s = Settings0();
  if (s.AnimationInterval < 1 || s.AnimationInterval > 12) {
    s.AnimationInterval = 8;
    if (interval_) {
      const QSignalBlocker b(interval_);
      interval_->setValue(8);
    }
  }
  return s.AnimationInterval;
}

// The wait counts from the frame routine's entry; it ends early on an error
// or while Step is down, and the bar's buttons are handled meanwhile.
void TDiagramAnimation::WaitAfterFrame(qint64 enteredMs, int32_t pauseMs) {
  QElapsedTimer clock;
  clock.start();
  while (enteredMs + clock.elapsed() < pauseMs && Run.ErrorCode <= 0 && !Run.StopRequested && !state_.StepHeld) {
    ProcessEventsFor(5);
    QThread::msleep(1);
  }
}

void TDiagramAnimation::TableFrame(int32_t run) {
  QElapsedTimer entered;
  entered.start();
  int32_t pause = 1, skip = 1;
  AnimationPauseAndSkip(FrameInterval(), Tables.TableRows[tkParametric], pause, skip);
  // The table follows every run, also the ones the diagram skips.
  if (TTableWindow* w = TableWindowOfKind(tkParametric); w && w->IsShown()) w->Grid()->FollowSolvingRow(run);
  // So does the Solution window: it shows the values of the run just solved.
  if (auto* s = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution)); s && s->IsShown()) s->RepaintValues();
  if (skip > 1 && run % skip != 0) return;
  ProcessEventsFor(1);
  if (Run.ErrorCode > 0 || Run.StopRequested) return;
  if (runEdit_) runEdit_->setText(QStringLiteral("Run %1").arg(run));
  if (loopEdit_) loopEdit_->setText(QStringLiteral("# %1").arg(Solving.LoopNumber));
  AnimateInvalidate();
  FrameArrays();
  WaitAfterFrame(entered.elapsed(), pause);
}

// The Arrays table shows the arrays of the run on show: built at the first
// frame of the animation (the runs may make arrays the last calculation did
// not), then refilled at every frame while its window exists.
void TDiagramAnimation::FrameArrays() {
  if (!Tables.TableForms[tkParametric]) return;
  if (!arrayTableBuilt_ && Run.ErrorCode <= 0) {
    arrayTableBuilt_ = true;
    BuildArraysTable(false);
    Services().BuildArraysTable(false);
    RefreshTableWindow(tkArrays);
    return;
  }
  if (!TableWindowOfKind(tkArrays) || !Tables.TableForms[tkArrays]) return;
  FillArraysTableValues();
  RepaintTableGrid(tkArrays);
}

void TDiagramAnimation::IntegrationFrame(int32_t row, long double x) {
  // A table run's frames are its runs.
  if (!Running() || Run.TableRunNumber > 0) return;
  QElapsedTimer entered;
  entered.start();
  ++integrationSteps_;
  int32_t pause = 1, skip = 1;
  // The skip of an integration is never widened to a table's length.
  AnimationPauseAndSkip(FrameInterval(), std::numeric_limits<int32_t>::max(), pause, skip);
  if (skip > 1 && row % skip != 0) return;
  if (TPlotForm* w = PlotWindow(); w && w->IsShown()) w->UpdateAnimate(row);
  ProcessEventsFor(1);
  if (Run.ErrorCode > 0 || Run.StopRequested) return;
  if (runEdit_) {
    // The value in the format of the table's first column: the integration
    // variable's.
    const TTableForm* table = Tables.TableForms[tkIntegral].get();
    const TTableColumn* first = table ? table->Columns.get() : nullptr;
    const TProblemRec* m = Workspace.MainProblem;
    const TVariableRec* v = m && first ? m->Var(first->VarIndex) : nullptr;
    TDisplayFormat format;
    if (v) format = v->Format;
    runEdit_->setText(FromEngineText(FormatNumber(static_cast<Extended>(x), format)));
  }
  AnimateInvalidate();
  WaitAfterFrame(entered.elapsed(), pause);
}

// ---- Frame files

bool TDiagramAnimation::SaveFrame(const std::string& stem) {
  // Every frame is the window's client area at its size and scroll origin
  // when the film began, whatever the items cover at that moment and
  // whatever scroll bars they bring up on the way: the frames of a film
  // line up.
  MeasureDiagramLevel(form_);  // a drawing pass places the items of this frame
  if (filmArea_.isNull()) filmArea_ = QRect(form_.ScrollPosition(), form_.ScrollArea()->viewport()->size());
  const QRect extent = filmArea_;
  if (extent.isEmpty()) return false;
  int io = 0, failedIo = 0;
  std::string failed;
  if (!WriteFileReplacing(stem + ".svg", DiagramSvg(form_, extent, 0), io)) {
    failed = stem + ".svg";
    failedIo = io;
  }
  const QImage image = DiagramImage(form_, extent, 1.0);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  bool ok = !image.isNull() && image.save(&buffer, "PNG");
  if (ok && !WriteFileReplacing(stem + ".png", std::string(png.constData(), static_cast<size_t>(png.size())), io)) {
    ok = false;
    if (failed.empty()) {
      failed = stem + ".png";
      failedIo = io;
    }
  }
  if (!failed.empty() && !frameWriteFailureShown_) {
    // A film that silently lacks its frames would pass for recorded.
    frameWriteFailureShown_ = true;
    ShowWriteFailure(failed, failedIo);
  }
  return ok && failed.empty();
}

bool TDiagramAnimation::SaveMovie(const std::string& folderText, int n) {
  std::string folder = TrimText(folderText);
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  if (folder.empty()) {
    DisplayMessage(MessageText(msgEnterDirectoryName), 0, false);
    return false;
  }
  const QString qFolder = FromFileName(folder);
  if (!QDir(qFolder).exists()) {
    Run.PendingHelpContext = 542;
    if (DisplayFileMessage(FileMessageText(msgCreateDirectory, 1, folder), 6, false) != mrYes) return false;
    if (!QDir().mkpath(qFolder)) return false;
  }
  // The frames are made in a private folder and go to the chosen one when
  // the film is whole: a film the user stopped leaves the folder as it was,
  // not a run of frames that passes for the film.
  QTemporaryDir staging(QDir::tempPath() + QStringLiteral("/kovframes-XXXXXX"));
  if (!staging.isValid()) {
    ShowWriteFailure(ToFileName(staging.path()), 5);
    return false;
  }
  const std::string stagingFolder = ToFileName(staging.path());
  state_.ArmSaving(stagingFolder, n);
  frameWriteFailureShown_ = false;
  filmArea_ = QRect();
  SetLoop(false);
  if (loop_) {
    const QSignalBlocker b(loop_);
    loop_->setChecked(false);
  }
  state_.Down = TAnimationButton::Play;
  ShowButtons();
  RunAnimation();
  state_.DisarmSaving();
  const bool stopped = Run.ErrorCode == msgCancelledByUser || Run.StopRequested;
  if (!stopped) {
    // Frame by frame in their order; one that cannot be written is said
    // once, and the others are still written.
    QStringList made = QDir(staging.path()).entryList(QDir::Files);
    std::sort(made.begin(), made.end(), [](const QString& a, const QString& b) {
      const auto number = [](const QString& f) { return f.section(QLatin1Char('_'), 1).section(QLatin1Char('.'), 0, 0).toInt(); };
      return number(a) != number(b) ? number(a) < number(b) : a > b;  // .svg before .png
    });
    bool said = false;
    for (const QString& f : made) {
      std::vector<uint8_t> bytes;
      int io = 0;
      const std::string to = folder + "/" + ToFileName(f);
      if (!ReadFileBytes(ToFileName(staging.filePath(f)), bytes, io) ||
          !WriteFileReplacing(to, std::string(bytes.begin(), bytes.end()), io)) {
        if (!said) ShowWriteFailure(to, io);
        said = true;
      }
    }
  }
  if (saveMovie_) saveMovie_->setChecked(false);
  return true;
}

// "Save Animation in Frame_XX.emf files": the folder and every how many frames.
void TDiagramAnimation::ExecSaveMovieDialog() {
  if (EditMode()) {
    saveMovie_->setChecked(false);
    return;
  }
  QDialog d(&form_);
  d.setObjectName(QStringLiteral("SaveMovieDlg"));
  d.setWindowTitle(QStringLiteral("Save Animation in Frame_XX files"));
  auto* layout = new QVBoxLayout(&d);
  auto* folderRow = new QHBoxLayout;
  auto* folder = new QLineEdit(&d);
  folder->setObjectName(QStringLiteral("DirectoryName"));
  const std::string base = state_.FrameBaseName;
  const size_t slash = base.find_last_of("/\\");
  const std::string dir = slash == std::string::npos ? std::string() : base.substr(0, slash);
  folder->setText(dir.size() < 2 ? QStringLiteral("Enter Directory Name") : FromFileName(dir));
  auto* browse = new QPushButton(QStringLiteral("Browse"), &d);
  browse->setObjectName(QStringLiteral("Browse"));
  QObject::connect(browse, &QPushButton::clicked, &d, [&d, folder] {
    const QString f = QFileDialog::getExistingDirectory(&d, QStringLiteral("Folder for the frames"), folder->text());
    if (!f.isEmpty()) folder->setText(f);
  });
  folderRow->addWidget(folder);
  folderRow->addWidget(browse);
  layout->addLayout(folderRow);
  auto* everyRow = new QHBoxLayout;
  auto* frames = new QSpinBox(&d);
  frames->setObjectName(QStringLiteral("NFrames"));
  frames->setRange(1, 999);
  frames->setValue(std::max(1, static_cast<int>(state_.SaveEveryFrames)));
  everyRow->addWidget(new QLabel(QStringLiteral("Save every "), &d));
  everyRow->addWidget(frames);
  everyRow->addWidget(new QLabel(QStringLiteral("frames"), &d));
  layout->addLayout(everyRow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  layout->addWidget(buttons);
  if (d.exec() != QDialog::Accepted) {
    state_.SavedFrameCount = -1;
    state_.FrameCounter = -1;
    saveMovie_->setChecked(false);
    return;
  }
  // A folder is a file name: its every character reaches the file system
  // (no character of it is lost, so none is warned of).
  if (!SaveMovie(ToFileName(folder->text()), frames->value())) saveMovie_->setChecked(false);
}

// "Animation Bar Characteristics": the action, the table and the bar's place.
void TDiagramAnimation::ExecBarDialog() {
  TDiagramWindowState& s = Settings0();
  QDialog d(&form_);
  d.setObjectName(QStringLiteral("AnimButtonDlg"));
  d.setWindowTitle(QStringLiteral("Animation Bar Characteristics"));
  auto* layout = new QVBoxLayout(&d);
  auto* action = new QGroupBox(QStringLiteral("Action"), &d);
  auto* a = new QFormLayout(action);
  auto* solve = new QRadioButton(QStringLiteral("Solve"), action);
  solve->setObjectName(QStringLiteral("RadioButton1"));
  auto* table = new QRadioButton(QStringLiteral("Solve Table"), action);
  table->setObjectName(QStringLiteral("RadioButton2"));
  auto* tableBox = new QComboBox(action);
  tableBox->setObjectName(QStringLiteral("TableIDBox"));
  const TTableForm* form = Tables.TableForms[tkParametric].get();
  const auto& tables = Tables.TableLists[tkParametric];
  if (!form || tables.empty()) {
    tableBox->addItem(QStringLiteral("No Parametric Table"));
  } else {
    tableBox->addItem(QStringLiteral("All Parametric Tables"));
    for (const auto& t : tables) tableBox->addItem(FromEngineText(t->Name));
  }
  int chosen = form ? form->TableNo : 0;
  if (s.AnimationAction == 1) chosen = s.AnimationTable;
  if (chosen < 0 || chosen >= tableBox->count()) chosen = 0;
  tableBox->setCurrentIndex(chosen);
  tableBox->setEnabled(tableBox->count() > 2);
  (s.AnimationAction == 1 ? table : solve)->setChecked(true);
  tableBox->setVisible(table->isChecked());
  QObject::connect(table, &QRadioButton::toggled, tableBox, &QWidget::setVisible);
  a->addRow(solve);
  a->addRow(table, tableBox);
  layout->addWidget(action);
  auto* location = new QGroupBox(QStringLiteral("Location"), &d);
  auto* l = new QFormLayout(location);
  auto* left = new QSpinBox(location);
  left->setObjectName(QStringLiteral("LeftE"));
  left->setRange(0, 9999);
  left->setValue(s.AnimationBarLeft);
  auto* top = new QSpinBox(location);
  top->setObjectName(QStringLiteral("TopE"));
  top->setRange(0, 9999);
  top->setValue(s.AnimationBarTop);
  l->addRow(QStringLiteral("Left"), left);
  l->addRow(QStringLiteral("Top"), top);
  layout->addWidget(location);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  QPushButton* remove = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
  remove->setObjectName(QStringLiteral("DeleteBtn"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  QObject::connect(remove, &QPushButton::clicked, &d, [&d] { d.done(3); });
  layout->addWidget(buttons);
  const int result = d.exec();
  if (result == 3) {
    s.AnimationBarHidden = 1;
    s.AnimationLoop = 0;
    Run.AnimationRunning = false;
    Workspace.DocumentSaved = false;
  } else if (result == QDialog::Accepted) {
    Workspace.DocumentSaved = false;
    s.AnimationAction = table->isChecked() ? 1 : 0;
    if (s.AnimationAction == 1) s.AnimationTable = static_cast<int16_t>(tableBox->currentIndex());
    s.AnimationBarLeft = static_cast<int16_t>(left->value());
    s.AnimationBarTop = static_cast<int16_t>(top->value());
  }
  SyncBar();
}

bool TDiagramAnimation::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      // Esc stops a running animation, whichever part of the window has the focus.
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && Running()) {
        Stop();
        Run.StopRequested = true;
        return true;
      }
      break;
    case QEvent::Paint:
      if (watched == form_.Surface()) SyncBar();
      break;
    case QEvent::MouseButtonPress:
      if (bar_ && watched == bar_ && EditMode()) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::RightButton) {
          ExecBarDialog();
          return true;
        }
        dragging_ = true;
        dragFrom_ = m->globalPosition().toPoint();
        return true;
      }
      // In edit mode the bar's buttons only press Stop.
      break;
    case QEvent::ContextMenu:
      // The bar's right press has done what it does; the window's own
      // right-press action does not follow.
      if (bar_ && watched == bar_) {
        event->accept();
        return true;
      }
      break;
    case QEvent::MouseMove:
      if (bar_ && watched == bar_ && dragging_) {
        const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        bar_->move(bar_->pos() + now - dragFrom_);
        dragFrom_ = now;
        form_.Editor().ShowStatus(form_.Surface()->mapFromGlobal(now), QStringLiteral(" Moving Animation Controls"));
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (bar_ && watched == bar_ && dragging_) {
        dragging_ = false;
        const QPoint at = bar_->pos() + form_.ScrollPosition();
        Settings0().AnimationBarLeft = static_cast<int16_t>(std::max(0, at.x()));
        Settings0().AnimationBarTop = static_cast<int16_t>(std::max(0, at.y()));
        Workspace.DocumentSaved = false;
        return true;
      }
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

// ---- Movie items

const TDiagramButton* TDiagramAnimation::MovieButton(int index) const {
  const auto& buttons = Diagram().Buttons;
  if (index < 0 || index >= static_cast<int>(buttons.size())) return nullptr;
  const TDiagramButton& b = buttons[static_cast<size_t>(index)];
  return b.Kind == dbMovie ? &b : nullptr;
}

QMediaPlayer* TDiagramAnimation::Player() {
  // One player serves every window: the main window's.
  if (form_.WindowLevel != 0) {
    TDiagramForm* main = DiagramForm();
    return main && main != &form_ ? main->Animation().Player() : nullptr;
  }
  if (!player_) {
    // The FFmpeg backend plays from the libraries Qt Multimedia brings
    // along; the GStreamer one needs plugin packages that a machine may
    // lack (without them it crashes as the player is made).
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    player_->setAudioOutput(audio_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
      if (s == QMediaPlayer::EndOfMedia) MovieEnded();
    });
  }
  return player_;
}

void TDiagramAnimation::PlaceVideo(const TDiagramButton& b) {
  if (!video_) {
    video_ = new QVideoWidget(form_.Surface());
    video_->setObjectName(QStringLiteral("MediaPlayer1"));
    Player()->setVideoOutput(video_);
  }
  if (video_->parentWidget() != form_.Surface()) video_->setParent(form_.Surface());
  const TItemPlace place = ButtonPlace(b, EditMode());
  const QRect r(QPoint(place.Left, place.Top) - form_.ScrollPosition(),
                QSize(b.Bounds.Right - b.Bounds.Left, b.Bounds.Bottom - b.Bounds.Top));
  video_->setGeometry(r);
  video_->setVisible(r.width() > 0 && r.height() > 0);
}

QWidget* TDiagramAnimation::PlayerButtons() const { return playerButtons_; }

// The player's buttons (play, pause, stop, step, back), centred under the
// item and shown exactly when the item asks for them.
void TDiagramAnimation::PositionMediaPlayerButtons(const TDiagramButton& b) {
  if (!playerButtons_) {
    playerButtons_ = new QFrame(form_.Surface());
    playerButtons_->setObjectName(QStringLiteral("MediaPlayerButtons"));
    playerButtons_->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(playerButtons_);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(1);
    auto button = [&](const char* name, const QString& text, auto act) {
      auto* t = new QToolButton(playerButtons_);
      t->setObjectName(QString::fromLatin1(name));
      t->setText(text);
      row->addWidget(t);
      connect(t, &QToolButton::clicked, this, act);
    };
    // A step moves one frame of 25 a second.
    constexpr qint64 frameMs = 40;
    button("PlayerPlay", QStringLiteral("\u25B6"), [this] { PlayMovie(currentMovie_); });
    button("PlayerPause", QStringLiteral("\u2016"), [this] { Player()->pause(); });
    button("PlayerStop", QStringLiteral("\u25A0"), [this] { Player()->stop(); });
    button("PlayerStep", QStringLiteral("\u25B6|"), [this] {
      Player()->pause();
      Player()->setPosition(Player()->position() + frameMs);
    });
    button("PlayerBack", QStringLiteral("|\u25C0"), [this] {
      Player()->pause();
      Player()->setPosition(std::max<qint64>(0, Player()->position() - frameMs));
    });
    playerButtons_->adjustSize();
  }
  if (playerButtons_->parentWidget() != form_.Surface()) playerButtons_->setParent(form_.Surface());
  const TItemPlace place = ButtonPlace(b, EditMode());
  const int width = b.Bounds.Right - b.Bounds.Left, height = b.Bounds.Bottom - b.Bounds.Top;
  const QPoint at(std::max(0, place.Left + (width - playerButtons_->width()) / 2), place.Top + height + 2);
  playerButtons_->move(at - form_.ScrollPosition());
  playerButtons_->setVisible(MovieShowsControls(b));
  if (playerButtons_->isVisible()) playerButtons_->raise();
}

void TDiagramAnimation::StepMovie(int index) {
  const TDiagramButton* b = MovieButton(index);
  QMediaPlayer* p = Player();
  if (!b || !p) return;
  if (p != player_) {
    DiagramForm()->Animation().StepMovie(index);
    return;
  }
  currentMovie_ = index;
  p->stop();
  p->setSource(QUrl::fromLocalFile(FromFileName(TextFileName(b->Target))));
  PlaceVideo(*b);
  PositionMediaPlayerButtons(*b);
  p->setPosition(0);
  p->pause();
}

void TDiagramAnimation::PlayMovie(int index) {
  const TDiagramButton* b = MovieButton(index);
  QMediaPlayer* p = Player();
  if (!b || !p) return;
  if (p != player_) {
    DiagramForm()->Animation().PlayMovie(index);
    return;
  }
  // The item's file is named in the diagram's text.
  const std::string file = TextFileName(b->Target);
  if (!FileExistsOnPath(file)) {
    SetMessageParam(1, b->Target);
    SetMessageParam(2, "the file does not exist");
    DisplayMessage(MessageText(msgMovieCannotPlay), 0, true);
    return;
  }
  const QUrl url = QUrl::fromLocalFile(FromFileName(file));
  if (currentMovie_ != index || p->source() != url) {
    p->stop();
    p->setSource(url);
  }
  currentMovie_ = index;
  audio_->setMuted(!MovieIncludesSound(*b));
  PlaceVideo(*b);
  PositionMediaPlayerButtons(*b);
  p->play();
}

void TDiagramAnimation::StopMovie() {
  if (QMediaPlayer* p = Player()) p->stop();
}

void TDiagramAnimation::CloseMovie() {
  QMediaPlayer* p = Player();
  if (p && p != player_) {
    DiagramForm()->Animation().CloseMovie();
    return;
  }
  if (p) {
    p->stop();
    p->setSource(QUrl());
  }
  if (video_) video_->hide();
  if (playerButtons_) playerButtons_->hide();
  currentMovie_ = -1;
}

void TDiagramAnimation::MovieEnded() {
  const TDiagramButton* b = MovieButton(currentMovie_);
  if (!b || !player_) return;
  if (MovieAutoRepeat(*b)) {
    ++movieRepeats_;
    player_->setPosition(0);
    player_->play();
  } else {
    player_->stop();
  }
}

}  // namespace kov
