/*
 * Shows how a calculation on the main thread is getting on, and at its end a summary that waits
 * for Continue. The solver drives it through hooks set by InstallProgressWindow: create and
 * activate, draw again and again during the solve, then a last draw and the wait. Draw and
 * WaitEvent let events run, so a click can set a stop request, or a command can release the
 * window, while either is still on the stack. g_dialog names the present window and is cleared on
 * release, even when the object lives on until its wait returns. The figures shown are read from
 * the shared Run, Solving and Workspace state at each draw.
 */
#include "views/ui/ProgressDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "compiler/CompileState.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "platform/QtUserInterface.h"
#include "platform/TextCodec.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "core/StateRegistry.h"
#include "platform/RunInputGate.h"

namespace kov {


namespace {

// Null when no calculation has a window. ReleaseWindow clears it before the object goes, so code
// that let events run can compare it with its own pointer to learn whether the window was dropped
// meanwhile.
TProgressDlg* g_dialog = nullptr;
TStatePartRegistration g_dialogPart{
    StateStartValues("LiveWindows", "", TStateKind::Singleton, slViewsUi, 0, g_dialog)};

// The parent owns the label. The colour is set in the label's own palette, so it outlasts each
// later change of text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QColor& colour) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
  return l;
}

// One of the three is enough. Draw and WaitEvent both return early on it, so in such a run no
// events are handled here and no summary holds up the caller.
bool Silent() { return Run.BatchMode || Run.DDEControlled || Program.HideMode; }

std::string Exponential(Extended x) { return FormatNumber(x, MakeFormat(0, 4)); }

const QColor Green(0, 128, 0);

void SetText(QLabel* l, const std::string& text) { l->setText(FromEngineText(text)); }

// The objective's index counts from 1. With 12 variables, 1 to 12 give a variable while 0 and 13
// give nullptr; callers must then do with an empty name and a default format.
const TVariableRec* Objective() {
  const TProblemRec* m = Workspace.MainProblem;
  const int n = Workspace.MinMaxSettings.Objective;
  if (!m || n < 1 || n > m->Model.VariableCount) return nullptr;
  return m->Var(n);
}

}  // namespace

TProgressDlg* ProgressDlg() { return g_dialog; }

// ---- Cursor -------------------------------------------------------------------

void TCursorHold::Show(Qt::CursorShape shape) {
  // Draw asks for the busy cursor at each refresh; a shape already held is left alone, so the
  // override stack is not popped and pushed each time.
  if (held_ && shape_ == shape) return;
  // The old entry is popped before the new one is pushed. Going from the wait cursor to the arrow
  // therefore swaps one entry, and a single Restore is enough afterwards.
  Restore();
  QApplication::setOverrideCursor(QCursor(shape));
  held_ = true;
  shape_ = shape;
}

void TCursorHold::Restore() {
  if (!held_) return;
  // Cleared first, so that a second call pops nothing: hiding the window, ReleaseCursor and the
  // destructor may all come here for the same entry.
  held_ = false;
  // Another part of the program may have cleared the whole stack already.
  if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// ---- Grid ---------------------------------------------------------------------

TProgressGridView::TProgressGridView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Grid"));
  setFocusPolicy(Qt::NoFocus);
  QFont f = font();
  f.setBold(true);
  setFont(f);
}

void TProgressGridView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor face = palette().color(QPalette::Button);
  painter.fillRect(rect(), face);
  // Min/Max rows stand one pixel apart, others touch. The fourth row (r = 3) starts at 2 + 3 * 21
  // = 65 in a Min/Max grid and at 62 otherwise.
  const int pitch = RowHeight + (Model.Kind == TProgressGridKind::MinMax ? 1 : 0);
  for (size_t r = 0; r < Model.Rows.size(); ++r) {
    const TProgressGridRow& row = Model.Rows[r];
    int x = 2;
    const int y = 2 + static_cast<int>(r) * pitch;
    for (int c = 0; c < 3; ++c) {
      const int w = Layout.Widths[static_cast<size_t>(c)];
      // A column without width is skipped before x moves on, so it leaves no gap.
      if (w <= 0) continue;
      const QRect cell(x, y, w, RowHeight);
      painter.fillRect(cell, face);
      painter.setPen(palette().color(QPalette::Mid));
      // Qt draws a rectangle's outline one pixel beyond its width and height; the adjustment keeps
      // the right and bottom edges inside the cell.
      painter.drawRect(cell.adjusted(0, 0, -1, -1));
      // A row that is not drawn still gets its empty boxes; only the text is left out.
      if (row.Drawn) {
        painter.setPen(row.Red ? QColor(Qt::red) : QColor(Qt::black));
        painter.drawText(cell.adjusted(5, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop,
                         FromEngineText(row.Cells[static_cast<size_t>(c)]));
      }
      x += w + 1;
    }
  }
}

// ---- Window -------------------------------------------------------------------

TProgressDlg::TProgressDlg(QWidget* parent) : QDialog(parent) {
  MarkRunControl(this);
  setObjectName(QStringLiteral("ProgressDlg"));
  setWindowTitle(QStringLiteral("Calculation Progress"));
  // Asking for a title bar and nothing more leaves out the close button, in keeping with
  // closeEvent, which refuses to close.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  QFont f = font();
  f.setBold(true);
  setFont(f);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(6, 6, 6, 6);
  SubProgram = MakeLabel(this, "SubProgram", QString(), Qt::red);
  SubProgram->setAlignment(Qt::AlignCenter);
  Summary = MakeLabel(this, "Summary", QString(), Qt::blue);
  Summary->setAlignment(Qt::AlignCenter);
  Summary->hide();
  v->addWidget(SubProgram);
  v->addWidget(Summary);
  auto* g = new QGridLayout;
  BlockL = MakeLabel(this, "BlockL", QStringLiteral("Block "), Qt::black);
  g->addWidget(BlockL, 0, 0);
  BlockV = MakeLabel(this, "BlockV", QString(), Qt::blue);
  g->addWidget(BlockV, 0, 1);
  IterLabel = MakeLabel(this, "IterLabel", QStringLiteral("Iteration"), Qt::black);
  g->addWidget(IterLabel, 0, 2);
  LabelRight = MakeLabel(this, "LabelRight", QString(), Qt::blue);
  g->addWidget(LabelRight, 0, 3);
  FuncCalls = MakeLabel(this, "FuncCalls", QStringLiteral("Function calls = "), Qt::black);
  FuncCalls->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // These two labels take the same cells of row 0 as the block and iteration labels. Only one set
  // may be visible at a time, which ShowMinMaxLabels sees to.
  g->addWidget(FuncCalls, 0, 0, 1, 2);
  FuncCallsV = MakeLabel(this, "FuncCallsV", QString(), Qt::blue);
  g->addWidget(FuncCallsV, 0, 2, 1, 2);
  FuncCalls->hide();
  FuncCallsV->hide();
  TimeV = MakeLabel(this, "TimeV", QStringLiteral("Elapsed time = "), Qt::black);
  g->addWidget(TimeV, 1, 0, 1, 2);
  Seconds = MakeLabel(this, "seconds", QString(), Qt::black);
  g->addWidget(Seconds, 1, 2, 1, 2);
  Residual = MakeLabel(this, "Residual", QStringLiteral("Maximum residual = "), Qt::black);
  g->addWidget(Residual, 2, 0, 1, 2);
  ResidualV = MakeLabel(this, "residualV", QString(), Qt::black);
  g->addWidget(ResidualV, 2, 2, 1, 2);
  VarChange = MakeLabel(this, "VarChange", QStringLiteral("Maximum variable change = "), Qt::black);
  g->addWidget(VarChange, 3, 0, 1, 2);
  VarChangeV = MakeLabel(this, "VarChangeV", QString(), Qt::black);
  g->addWidget(VarChangeV, 3, 2, 1, 2);
  // The objective and its best value stand together, centred in the window.
  auto* objective = new QHBoxLayout;
  objective->addStretch(1);
  MinMaxVar = MakeLabel(this, "MinMaxVar", QString(), Green);
  MinMaxVar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  MinMaxVal = MakeLabel(this, "MinMaxVal", QString(), Green);
  objective->addWidget(MinMaxVar);
  objective->addWidget(MinMaxVal);
  objective->addStretch(1);
  g->addLayout(objective, 4, 0, 1, 4);
  MinMaxVar->hide();
  MinMaxVal->hide();
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  // Draw clamps its percentage to this same range.
  ProgressBar1->setRange(1, 100);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  g->addWidget(ProgressBar1, 5, 0, 1, 4);
  v->addLayout(g);
  Abort = new QPushButton(QStringLiteral("Abort"), this);
  Abort->setObjectName(QStringLiteral("Abort"));
  Continue = new QPushButton(QStringLiteral("Continue"), this);
  Continue->setObjectName(QStringLiteral("Continue"));
  Continue->setDefault(true);
  Continue->hide();
  v->addWidget(Abort);
  v->addWidget(Continue);
  auto* titles = new QHBoxLayout;
  titles->setSpacing(0);
  GridLabel1 = MakeLabel(this, "GridLabel1", QString(), Qt::blue);
  GridLabel2 = MakeLabel(this, "GridLabel2", QString(), Qt::blue);
  Gridlabel3 = MakeLabel(this, "Gridlabel3", QStringLiteral("Best value"), Green);
  titles->addWidget(GridLabel1);
  titles->addWidget(GridLabel2);
  titles->addWidget(Gridlabel3);
  titles->addStretch(1);
  v->addLayout(titles);
  Grid = new TProgressGridView(this);
  v->addWidget(Grid);
  connect(Abort, &QPushButton::clicked, this, &TProgressDlg::AbortClick);
  connect(Continue, &QPushButton::clicked, this, &TProgressDlg::ContinueClick);
  // Must come last: it measures and sizes the grid and its three titles, which have to exist by
  // then.
  LayOutGrid();
}

void TProgressDlg::LayOutGrid() {
  // The client width less the margins, or more when the titles' font needs
  // it: "Independent Variable" fits over the first column.
  const int title = QFontMetrics(GridLabel1->font())
                        .horizontalAdvance(QStringLiteral("Independent Variable"));
  // Both title columns get the text's width plus 28 pixels. A title 110 pixels wide needs 2 * 138
  // + 4 = 280, so 330 stands; one of 150 needs 360 and widens the grid.
  const int gridWidth = std::max(330, 2 * (title + 28) + 4);
  Grid->Model = BuildProgressGrid();
  const int rows = static_cast<int>(Grid->Model.Rows.size());
  Grid->Layout = LayoutProgressGrid(Grid->Model.Kind, rows, gridWidth, TProgressGridView::RowHeight);
  const bool shown = Grid->Model.Kind != TProgressGridKind::None;
  Grid->setVisible(shown);
  GridLabel1->setVisible(shown);
  GridLabel2->setVisible(shown);
  Gridlabel3->setVisible(Grid->Model.Kind == TProgressGridKind::MinMax);
  Grid->setEnabled(false);
  if (shown) {
    Grid->setFixedSize(gridWidth, Grid->Layout.Height);
    SetText(GridLabel1, Grid->Model.Label1);
    SetText(GridLabel2, Grid->Model.Label2);
    // Each title stands over its column; "Best value" only in Min/Max.
    const auto& w = Grid->Layout.Widths;
    if (Grid->Model.Kind == TProgressGridKind::MinMax) {
      // The columns start at 2, and each is followed by one pixel, so the second begins at w[0] +
      // 3 and the third w[1] + 1 further on. With no spacing between the titles, these widths put
      // each title at its column's left edge.
      GridLabel1->setFixedWidth(w[0] + 3);
      GridLabel2->setFixedWidth(w[1] + 1);
      Gridlabel3->setFixedWidth(w[2]);
    } else {
      GridLabel1->setFixedWidth(w[0] + 2);
      GridLabel2->setFixedWidth(w[1]);
    }
  }
  // The 12 pixels are the layout's left and right margins of 6 each: a grid of 330 gives 342, one
  // of 360 gives 372.
  setFixedWidth(std::max(342, gridWidth + 12));
  adjustSize();
}

// New numbers in a grid of the same shape only replace the model. Another kind or row count
// changes the widths, height and titles too, so the whole grid is laid out again.
void TProgressDlg::RefreshGrid() {
  TProgressGrid model = BuildProgressGrid();
  // The rows were laid out at creation; a run does not change their number.
  if (model.Kind != Grid->Model.Kind || model.Rows.size() != Grid->Model.Rows.size()) {
    Grid->Model = std::move(model);
    LayOutGrid();
  } else if (!(model == Grid->Model)) {
    Grid->Model = std::move(model);
  }
  // Painted at once, since the calculation holds the thread and a paint request left in the queue
  // would wait for the next round of events.
  Grid->repaint();
}

// Switches between the two sets of labels; the elapsed time belongs to both and stays. The bar is
// shown only for the method whose generations Draw counts.
void TProgressDlg::ShowMinMaxLabels(bool minMax) {
  for (QWidget* w : {static_cast<QWidget*>(IterLabel), static_cast<QWidget*>(LabelRight),
                     static_cast<QWidget*>(Residual), static_cast<QWidget*>(ResidualV),
                     static_cast<QWidget*>(VarChange), static_cast<QWidget*>(VarChangeV),
                     static_cast<QWidget*>(BlockL), static_cast<QWidget*>(BlockV)})
    w->setVisible(!minMax);
  MinMaxVar->setVisible(minMax);
  MinMaxVal->setVisible(minMax);
  FuncCalls->setVisible(minMax);
  FuncCallsV->setVisible(minMax);
  // Without the long labels under it, the time's label stands against its
  // value as "Function calls = " does.
  TimeV->setAlignment((minMax ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  ProgressBar1->setVisible(minMax && Workspace.MinMaxSettings.Method == 3);
}

// Puts the window back to its running state; showing it is left to the caller or to Draw. The
// problem and Run.MinMaxRunning must already be set, because the labels and caption are chosen
// from them here.
void TProgressDlg::Activate() {
  InFront = true;
  ContinuePressed = false;
  Continue->hide();
  Abort->show();
  ForceDraw = false;
  Completed = false;
  // The clock is set once for each window, so a window kept for many runs shows their total time.
  // The last refresh time starts equal to it, so the first refresh is not judged by a tick from an
  // earlier calculation.
  if (!StartTimeSet) {
    Solving.SolveStartTime = UI().TickCount();
    Run.LastProgressTime = Solving.SolveStartTime;
    StartTimeSet = true;
  }
  // These figures belong to the problem and outlive the window; without the reset the first
  // refresh could show the end of an earlier solve.
  if (TProblemRec* p = Workspace.CurrentProblem) {
    p->Work.Iteration = 1;
    p->Work.CurrentBlock = 0;
    p->Work.LargestResidual = 0;
    p->Work.LargestChange = 0;
  }
  ShowBusyCursor();
  Summary->hide();
  MinMaxCaption.clear();
  const bool minMax = Run.MinMaxRunning;
  ShowMinMaxLabels(minMax);
  if (minMax) {
    const TVariableRec* v = Objective();
    const std::string name = v ? v->Name : std::string();
    SetText(MinMaxVar, name + " = ");
    MinMaxVal->clear();
    // Kept as well as shown, because Draw joins it with the table's run number when the caption is
    // made anew.
    MinMaxCaption = MinMaxCaptionText(Workspace.MinMaxSettings.Maximise != 0, name);
    SetText(this->SubProgram, std::string());
    setWindowTitle(FromEngineText(MinMaxCaption));
  }
}

void TProgressDlg::ShowBusyCursor() {
  if (KeepHidden || Run.AnimationRunning) return;
  cursor_.Show(Qt::WaitCursor);
}

// Only asks for the stop; the calculation ends when it next looks at the flag. Draw tests the same
// flag before showing the window, so it stays hidden, and hiding it gives the cursor back.
void TProgressDlg::AbortClick() {
  Run.StopRequested = true;
  hide();
}

void TProgressDlg::keyPressEvent(QKeyEvent* e) {
  // QDialog's own handling of Escape would hide the window without a stop request, and the
  // calculation would run on unseen.
  if (e->key() == Qt::Key_Escape && Abort->isVisible()) {
    AbortClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TProgressDlg::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && !isActiveWindow()) InFront = false;
  QDialog::changeEvent(e);
}

void TProgressDlg::hideEvent(QHideEvent* e) {
  // Reached however the window is hidden, so the busy cursor does not stay behind after Abort or a
  // release.
  cursor_.Restore();
  QDialog::hideEvent(e);
}

void TProgressDlg::closeEvent(QCloseEvent* e) {
  // Only Abort and Continue end the window.
  e->ignore();
}

void TProgressDlg::Draw() {
  if (Silent()) return;
  DrawTick = UI().TickCount();
  // Tested before anything else is done, since the solver calls far more often than the window
  // needs. A call that is not due runs no events either.
  if (!ProgressRefreshDue(DrawTick, Run.LastProgressTime, Solving.SolveStartTime, ForceDraw)) return;
  // Shows the window on the first due refresh if it is not up yet, but not after Abort hid it or
  // when it was created to stay hidden.
  if (!isVisible() && !Run.StopRequested && !KeepHidden) {
    show();
    raise();
  }
  if (isVisible() && !InFront) {
    raise();
    InFront = true;
  }
  if (isVisible() && !Completed) ShowBusyCursor();
  // Handlers run by the events below may move the current equation. It is put back afterwards, so
  // the solver goes on with the equation it was working on.
  TEquationRec* saved = Workspace.CurrentEquation;
  // Abort and Esc act; the user's input to the other windows waits.
  ProcessRunEvents();
  Workspace.CurrentEquation = saved;
  const bool minMax = Run.MinMaxRunning;
  if (Run.TableRunNumber > 0) {
    const TTableForm* table = Tables.TableForms[tkParametric].get();
    const std::string caption = ProgressRunCaption(Run.TableRunNumber, minMax, MinMaxCaption,
                                                   table ? table->TableName : std::string());
    setWindowTitle(FromEngineText(caption));
  }
  // While Ctrl is held the figures are those of the main problem instead of the subprogram being
  // solved.
  const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
  TProblemRec* p = ctrl ? Workspace.MainProblem : Workspace.CurrentProblem;
  SetText(SubProgram, SubProgramText(static_cast<int>(Workspace.ProblemList.size()),
                                     !p || p == Workspace.MainProblem,
                                     p ? p->Model.Name : std::string()));
  // The elapsed time of a finished calculation runs to its end, not to this refresh. WaitEvent
  // stamps that end before its own draw.
  if (Completed) DrawTick = Solving.SolveEndTime;
  Run.LastProgressTime = DrawTick;
  if (minMax) {
    const TMinMaxSettings& s = Workspace.MinMaxSettings;
    FuncCallsV->setText(QString::number(s.CallCount) + QStringLiteral(" "));
    if (s.Method == 3) {
      // Taking the size of the count and at least 1 avoids a negative share and a division by
      // zero. Generation 12 of 64 gives 1200 / 64 = 18; generation 0 gives 0 and is shown as 1.
      const int total = std::max(1, std::abs(s.Generations));
      ProgressBar1->setValue(std::clamp(Run.MinMaxGeneration * 100 / total, 1, 100));
    }
    RefreshGrid();
    const TVariableRec* v = Objective();
    const std::string value = MinMaxValueText(Run.MinMaxBestValue, Run.MinMaxSign,
                                              v ? v->Format : MakeFormat(fkAutomatic, 4));
    SetText(MinMaxVal, value);
    if (value.size() > 1 && MinMaxLayoutPending) MinMaxLayoutPending = false;
  } else {
    if (Grid->Model.Kind == TProgressGridKind::Integration) RefreshGrid();
    if (p) {
      BlockV->setText(QString::number(p->Work.CurrentBlock) + QStringLiteral("   "));
      LabelRight->setText(QString::number(p->Work.Iteration));
      SetText(ResidualV, Exponential(p->Work.LargestResidual) + " ");
      SetText(VarChangeV, Exponential(p->Work.LargestChange) + " ");
    }
  }
  Seconds->setText(QString::fromStdString(
      ElapsedTimeText(DrawTick - Solving.SolveStartTime, Settings.DecimalSeparator)));
  // Set after the table run's caption above, so that it replaces it.
  if (Completed) setWindowTitle(QStringLiteral("Calculations Completed"));
  // The labels' new texts take their room before the window paints.
  if (layout()) layout()->activate();
  repaint();
}

// Runs in two parts: the window is turned from progress to summary, then events are handled here
// until Continue, a stop request or the time limit. The caller gets control back only after that.
void TProgressDlg::WaitEvent() {
  // Stamped before the early return, so a calculation that shows no summary has its end time too.
  Solving.SolveEndTime = UI().TickCount();
  // A text with a $DOLAST block is solved again for it: only that pass waits.
  const bool doLastPending = Compilation.DoLastPresent && !Compilation.DoLastPass;
  if (Silent() || Run.MacroPlaying || Run.QuietCalculation || doLastPending) return;
  // The last figures must appear even if a refresh has just been made.
  ForceDraw = true;
  Draw();
  Abort->hide();
  Continue->show();
  for (QWidget* w : {static_cast<QWidget*>(FuncCalls), static_cast<QWidget*>(FuncCallsV),
                     static_cast<QWidget*>(IterLabel), static_cast<QWidget*>(LabelRight),
                     static_cast<QWidget*>(BlockL), static_cast<QWidget*>(BlockV),
                     static_cast<QWidget*>(SubProgram)})
    w->hide();
  // The equations are counted along the list. A single one with a block number of 0 or less is
  // enough to have the summary told that not all are in blocks.
  int equations = 0, blocks = 0;
  bool unblocked = false;
  if (TProblemRec* p = Workspace.CurrentProblem) {
    for (TEquationRec* e = p->Model.EquationList; e; e = e->Next) {
      ++equations;
      if (e->BlockNumber <= 0) unblocked = true;
    }
    blocks = p->Work.BlockCount;
  }
  std::string summary = ProgressSummaryText(equations, blocks, unblocked);
  if (Run.MinMaxRunning) summary = MinMaxSummaryText(summary, Workspace.MinMaxSettings.CallCount);
  SetText(Summary, summary);
  Summary->show();
  show();
  raise();
  activateWindow();
  Continue->setFocus();
  // Replaces the busy cursor held until now; nothing is running while the summary stands.
  cursor_.Show(Qt::ArrowCursor);
  // The calculation has ended; the summary only waits for Continue, and the
  // commands chosen meanwhile are no second calculation.
  Run.Calculating = false;
  // Set before any events run: from here on ReleaseWindow ends the wait instead of deleting an
  // object whose method is still running.
  Waiting = true;
  QCoreApplication::processEvents();
  // The events just handled may hold a key or click made before the summary stood, which must not
  // dismiss it. If they released the window, ContinuePressed was set to end the wait and has to
  // stay set.
  if (g_dialog == this) ContinuePressed = false;
  // In this mode the summary is put up without waiting, so the calculation that follows is not
  // held back.
  if (!Run.UncertaintyMode) {
    // The wait sleeps until an event comes: the timer wakes it a few times a
    // second to look at the clock and at a stop request set meanwhile, so the
    // summary takes no processor time while it stands.
    QTimer wake;
    wake.start(50);
    const uint32_t start = UI().TickCount();
    // The conditions are looked at only after an event, so the timer bounds the delay: a limit of
    // 10000 may be passed by about 50 ms.
    while (!ContinuePressed && !Run.StopRequested && UI().TickCount() - start <= WaitLimit)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  // The wait is over, so a later release may delete the window itself. If it was released during
  // the wait, deletion falls to this method and is left to the event loop, which keeps the object
  // valid until the callers have returned.
  Waiting = false;
  ForceDraw = false;
  // A command run during the wait released the window.
  if (g_dialog != this) deleteLater();
}

namespace {

// A window that exists is kept as it is, with its clock and its visibility; this is how one window
// serves all the runs of a table.
void CreateWindow(bool show) {
  if (g_dialog) return;
  g_dialog = new TProgressDlg(QApplication::activeWindow());
  // Must be set before Activate, which would otherwise put up the busy cursor for a window meant
  // to stay hidden.
  g_dialog->KeepHidden = !show;
  g_dialog->Activate();
  if (show) g_dialog->show();
}

// May be called with no window, or from a command run inside the window's own wait.
void ReleaseWindow() {
  TProgressDlg* d = g_dialog;
  g_dialog = nullptr;
  if (d) {
    d->hide();
    // Hiding a window that is not visible brings no hide event, so a cursor still held is given
    // back here.
    d->ReleaseCursor();
    // A summary still waiting for Continue is in use beneath the caller:
    // its wait ends now and lets it go when it returns.
    if (d->Waiting)
      d->ContinuePressed = true;
    else
      d->deleteLater();
  }
}

}  // namespace

void OpenRunProgress(const std::string& caption, bool visible) {
  // Runs started while the summary of an earlier calculation waits for
  // Continue end that wait and get a window of their own: the finished one
  // shows neither their progress nor Abort.
  if (g_dialog && g_dialog->Waiting) ReleaseWindow();
  // If a window is already open, only its caption changes and the visible argument has no effect.
  CreateWindow(visible);
  g_dialog->setWindowTitle(FromEngineText(caption));
}

// The text is not used: Draw makes the caption from the run number and the table's name.
void ShowRunProgress(const std::string&) {
  TProgressDlg* d = g_dialog;
  if (!d) return;
  d->ForceDraw = true;
  d->Draw();
  // The events the refresh let in may have released the window.
  if (g_dialog == d) d->ForceDraw = false;
}

void CloseRunProgress() { ReleaseWindow(); }

// The hooks stay in place while windows come and go. Each looks up g_dialog when it is called, and
// without a window does nothing or answers false.
void InstallProgressWindow() {
  TProgressWindow& w = ProgressWindow();
  w.Create = &CreateWindow;
  w.SetCaption = [](const std::string& caption) {
    if (g_dialog) g_dialog->setWindowTitle(FromEngineText(caption));
  };
  // A forced refresh (a new block) is one refresh: the solver's many calls
  // after it are again held to one refresh every 500 ms.
  w.Draw = [] {
    if (!g_dialog) return;
    g_dialog->Draw();
    g_dialog->ForceDraw = false;
  };
  // Only marks the refresh as wanted; the next Draw makes it, whatever time has passed.
  w.BlockDisplay = [] {
    if (g_dialog) g_dialog->ForceDraw = true;
  };
  // Completed is set before the draw, so that this draw uses the end time and the closing title
  // and does not bring back the busy cursor. The solver then stays in WaitEvent until the summary
  // is done.
  w.FinalDisplay = [] {
    if (!g_dialog) return;
    g_dialog->ForceDraw = true;
    g_dialog->Completed = true;
    g_dialog->Draw();
    g_dialog->WaitEvent();
  };
  w.Release = &ReleaseWindow;
  w.Exists = [] { return g_dialog != nullptr; };
  w.IntegrationDisplay = [] { return g_dialog && g_dialog->Integrating; };
  w.SetIntegrationDisplay = [](bool on) {
    if (g_dialog) g_dialog->Integrating = on;
  };
  // Only this interface class has the three progress callbacks; with another one, repeated solves
  // are given none here.
  if (auto* qt = dynamic_cast<TQtUserInterface*>(&UI())) {
    qt->OnProgressOpen = &OpenRunProgress;
    qt->OnProgressStatus = &ShowRunProgress;
    qt->OnProgressClose = &CloseRunProgress;
  }
}

}  // namespace kov
