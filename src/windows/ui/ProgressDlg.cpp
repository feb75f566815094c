/*
 * Shows how a calculation is getting on, lets the user stop it and holds the final figures until
 * they are dismissed. InstallProgressWindow fills the hooks through which a single dialog is
 * created, drawn and released. Draw handles waiting events itself, so an Abort click gets through
 * during the work and sets Run.StopRequested. FinalDisplay draws the last figures and then calls
 * WaitEvent, which returns on Continue, on a stop or after a time limit. The figures come from the
 * Work record of a problem, and elapsed time counts from Solving.SolveStartTime.
 */
#include "windows/ui/ProgressDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"
#include "windows/ProgressFigures.h"

namespace kov {

// Tick of the last refresh. Draw passes it to ProgressRefreshDue and moves it on only when a
// refresh takes place.
uint32_t LastProgressTime = 0;

namespace {

// The one dialog, or null when there is none. Create sets it and Release clears it.
TProgressDlg* g_dialog = nullptr;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QColor& colour) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
  return l;
}

// In these modes Draw returns at once and WaitEvent does not wait for the user.
bool Silent() { return Run.BatchMode || Run.DDEControlled || Program.HideMode; }

std::string Exponential(Extended x) { return FormatNumber(x, MakeFormat(0, 4)); }

}  // namespace

TProgressDlg* ProgressDlg() { return g_dialog; }

TProgressDlg::TProgressDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ProgressDlg"));
  setWindowTitle(QStringLiteral("Calculation Progress"));
  // CustomizeWindowHint with only the title hint leaves the window without a close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  QFont f = font();
  f.setBold(true);
  setFont(f);
  auto* v = new QVBoxLayout(this);
  SubProgram = MakeLabel(this, "SubProgram", QString(), Qt::red);
  SubProgram->setAlignment(Qt::AlignCenter);
  Summary = MakeLabel(this, "Summary", QString(), Qt::blue);
  Summary->setAlignment(Qt::AlignCenter);
  Summary->hide();
  v->addWidget(SubProgram);
  v->addWidget(Summary);
  auto* g = new QGridLayout;
  g->addWidget(MakeLabel(this, "BlockL", QStringLiteral("Block "), Qt::black), 0, 0);
  BlockV = MakeLabel(this, "BlockV", QString(), Qt::blue);
  g->addWidget(BlockV, 0, 1);
  g->addWidget(MakeLabel(this, "IterLabel", QStringLiteral("Iteration"), Qt::black), 0, 2);
  LabelRight = MakeLabel(this, "LabelRight", QString(), Qt::blue);
  g->addWidget(LabelRight, 0, 3);
  g->addWidget(MakeLabel(this, "TimeV", QStringLiteral("Elapsed time = "), Qt::black), 1, 0, 1, 2);
  Seconds = MakeLabel(this, "seconds", QString(), Qt::black);
  g->addWidget(Seconds, 1, 2, 1, 2);
  g->addWidget(MakeLabel(this, "Residual", QStringLiteral("Maximum residual = "), Qt::black), 2, 0, 1, 2);
  ResidualV = MakeLabel(this, "residualV", QString(), Qt::black);
  g->addWidget(ResidualV, 2, 2, 1, 2);
  g->addWidget(MakeLabel(this, "VarChange", QStringLiteral("Maximum variable change = "), Qt::black),
               3, 0, 1, 2);
  VarChangeV = MakeLabel(this, "VarChangeV", QString(), Qt::black);
  g->addWidget(VarChangeV, 3, 2, 1, 2);
  v->addLayout(g);
  Abort = new QPushButton(QStringLiteral("Abort"), this);
  Abort->setObjectName(QStringLiteral("Abort"));
  Continue = new QPushButton(QStringLiteral("Continue"), this);
  Continue->setObjectName(QStringLiteral("Continue"));
  Continue->setDefault(true);
  Continue->hide();
  v->addWidget(Abort);
  v->addWidget(Continue);
  connect(Abort, &QPushButton::clicked, this, &TProgressDlg::AbortClick);
  connect(Continue, &QPushButton::clicked, this, &TProgressDlg::ContinueClick);
  resize(342, 200);
}

// Puts the dialog into its running state, with Abort shown and Continue hidden. The clock starts
// only while StartTimeSet is false, so a repeated call keeps the first start time.
void TProgressDlg::Activate() {
  ContinuePressed = false;
  Continue->hide();
  Abort->show();
  ForceDraw = false;
  Completed = false;
  if (!StartTimeSet) {
    Solving.SolveStartTime = UI().TickCount();
    LastProgressTime = Solving.SolveStartTime;
    StartTimeSet = true;
  }
  // Clears the figures of the current problem so that the first refresh does not show those of an
  // earlier run.
  if (TProblemRec* p = Workspace.CurrentProblem) {
    p->Work.Iteration = 1;
    p->Work.CurrentBlock = 0;
    p->Work.LargestResidual = 0;
    p->Work.LargestChange = 0;
  }
  Summary->hide();
}

// Only raises the flag and hides the window; Draw does not show it again while the flag is set.
void TProgressDlg::AbortClick() {
  Run.StopRequested = true;
  hide();
}

void TProgressDlg::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && Abort->isVisible()) {
    AbortClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TProgressDlg::closeEvent(QCloseEvent* e) {
  // Only Abort and Continue end the window.
  e->ignore();
}

// Refreshes the window if ProgressRefreshDue agrees; otherwise the call ends before any event is
// handled or label changed.
void TProgressDlg::Draw() {
  if (Silent()) return;
  DrawTick = UI().TickCount();
  if (!ProgressRefreshDue(DrawTick, LastProgressTime, Solving.SolveStartTime, ForceDraw)) return;
  if (!isVisible() && !Run.StopRequested) {
    show();
    raise();
  }
  // Handlers run by processEvents may change the current equation, so it is put back before the
  // caller goes on working with it.
  TEquationRec* saved = Workspace.CurrentEquation;
  QCoreApplication::processEvents();
  Workspace.CurrentEquation = saved;
  // While Ctrl is held the figures are those of the main problem instead of the current one.
  const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
  TProblemRec* p = ctrl ? Workspace.MainProblem : Workspace.CurrentProblem;
  if (Workspace.ProblemList.size() <= 1) SubProgram->clear();
  else if (!p || p == Workspace.MainProblem) SubProgram->setText(QStringLiteral("Main program"));
  else SubProgram->setText(QString::fromStdString(p->Model.Name));
  // After completion the end time replaces the present tick, so the elapsed time stands still
  // however long the window stays open.
  if (Completed) DrawTick = Solving.SolveEndTime;
  LastProgressTime = DrawTick;
  if (p) {
    BlockV->setText(QString::number(p->Work.CurrentBlock) + QStringLiteral("   "));
    LabelRight->setText(QString::number(p->Work.Iteration));
    ResidualV->setText(QString::fromStdString(Exponential(p->Work.LargestResidual) + " "));
    VarChangeV->setText(QString::fromStdString(Exponential(p->Work.LargestChange) + " "));
  }
  Seconds->setText(QString::fromStdString(
      ElapsedTimeText(DrawTick - Solving.SolveStartTime, Settings.DecimalSeparator)));
  if (Completed) setWindowTitle(QStringLiteral("Calculations Completed"));
  // repaint draws at once, whereas update would wait for the event loop.
  repaint();
}

void TProgressDlg::WaitEvent() {
  // Stored before the early return, so that silent runs get an end time too, and before Draw,
  // which shows this time once Completed is set.
  Solving.SolveEndTime = UI().TickCount();
  if (Silent() || Run.MacroPlaying || Run.QuietCalculation) return;
  ForceDraw = true;
  Draw();
  Abort->hide();
  Continue->show();
  SubProgram->hide();
  int equations = 0, blocks = 0;
  bool unblocked = false;
  if (TProblemRec* p = Workspace.CurrentProblem) {
    // Counts the equations and notes whether one has no block. Block numbers 1, 2 and 0 give 3
    // equations and set unblocked.
    for (TEquationRec* e = p->Model.EquationList; e; e = e->Next) {
      ++equations;
      if (e->BlockNumber <= 0) unblocked = true;
    }
    blocks = p->Work.BlockCount;
  }
  Summary->setText(QString::fromStdString(ProgressSummaryText(equations, blocks, unblocked)));
  Summary->show();
  show();
  raise();
  activateWindow();
  Continue->setFocus();
  QCoreApplication::processEvents();
  // Cleared after the events above have been handled, so only a press from here on ends the wait.
  ContinuePressed = false;
  const uint32_t start = UI().TickCount();
  // The loop keeps the caller here while the window still responds. A stop requested earlier ends
  // it at once.
  while (!ContinuePressed && !Run.StopRequested && UI().TickCount() - start <= WaitLimit)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  ForceDraw = false;
}

// Connects the hooks to the dialog. Create does nothing while a dialog exists, and Draw,
// BlockDisplay and FinalDisplay do nothing without one.
void InstallProgressWindow() {
  TProgressWindow& w = ProgressWindow();
  w.Create = [](bool show) {
    if (g_dialog) return;
    g_dialog = new TProgressDlg(QApplication::activeWindow());
    g_dialog->Activate();
    if (show) g_dialog->show();
  };
  w.Draw = [] {
    if (g_dialog) g_dialog->Draw();
  };
  // Draws nothing itself; the flag goes to ProgressRefreshDue at the next Draw.
  w.BlockDisplay = [] {
    if (g_dialog) g_dialog->ForceDraw = true;
  };
  w.FinalDisplay = [] {
    if (!g_dialog) return;
    g_dialog->ForceDraw = true;
    g_dialog->Completed = true;
    g_dialog->Draw();
    g_dialog->WaitEvent();
  };
  w.Release = [] {
    // The pointer is cleared first, so the other hooks already see no dialog while this one is
    // hidden. deleteLater puts off the deletion, so events still being handled by the dialog can
    // finish.
    TProgressDlg* d = g_dialog;
    g_dialog = nullptr;
    if (d) {
      d->hide();
      d->deleteLater();
    }
  };
  w.Exists = [] { return g_dialog != nullptr; };
}

}  // namespace kov
