// Solve in the window against kovsolve on one long equations text: 5,860
// equations of one unknown each, every line with a comment, about 650 KB.
// BM_Kovsolve runs build/bin/kovsolve on the text as a user's script would
// (the whole process); BM_WindowSolve presses Solve in the main frame, where
// the text was opened and checked once before, and lets the windows draw.
// Run by hand:
//   QT_QPA_PLATFORM=offscreen build/bin/kov_window_solve_bench
// Run together, BM_WindowSolve reports its time per Solve as a multiple of
// one kovsolve run (per_kovsolve).
// For instruction counts, one pass of each under callgrind; the window's
// count covers Solve alone (the program's start and the first check are
// left out by the collection toggle):
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null build/bin/kovsolve /tmp/kov_window_solve.txt
//   QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
//     build/bin/kov_window_solve_bench --benchmark_filter=BM_WindowSolve
// bench/ui/window-solve-ratio.sh runs both and prints the two counts and
// their ratio (with --check it fails above twice kovsolve's count).
// BM_KovsolveIntegral and BM_WindowSolveIntegral do the same for a long
// integral (20,000 steps), with the progress window up as the program shows
// it: its refreshes let the window system run, which on a real display (run
// under Xvfb with QT_QPA_PLATFORM=xcb, as the script does) costs far more
// than offscreen; the window's solve must stay within twice kovsolve's.
#include <benchmark/benchmark.h>
// The collection toggle needs valgrind's header; without it the benchmark
// still builds and times, and callgrind then counts the whole process.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT ((void)0)
#endif

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <fstream>
#include <string>

#include "app/ui/MainFrame.h"
#include "FrameBenchMain.h"
#include "app/ui/ProgramStart.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "views/ui/EquationForm.h"
#include "views/ui/ProgressDlg.h"

namespace {

constexpr int Equations = 5860;
kov::TMainFrame* Frame = nullptr;

// x_i + 0.1 x_i^2 = i, each with a comment saying what it is.
std::string LongText() {
  std::string text;
  for (int i = 1; i <= Equations; ++i)
    text += "x_" + std::to_string(i) + " + 0.1*x_" + std::to_string(i) + "^2 = " + std::to_string(i) +
            "   {the balance of stage " + std::to_string(i) + " of the long chain, written out in full} \r\n";
  return text;
}

std::string TextFile() {
  const std::string name = QDir::tempPath().toStdString() + "/kov_window_solve.txt";
  std::ofstream(name, std::ios::binary) << LongText();
  return name;
}

// Seconds of one kovsolve run, once BM_Kovsolve has run.
double KovsolveSeconds = 0;

void BM_Kovsolve(benchmark::State& state) {
  const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kovsolve");
  const QString file = QString::fromStdString(TextFile());
  QElapsedTimer clock;
  clock.start();
  for (auto _ : state) {
    QProcess p;
    p.start(program, {file});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) state.SkipWithError("kovsolve failed");
  }
  KovsolveSeconds = clock.nsecsElapsed() * 1e-9 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Kovsolve)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WindowSolve(benchmark::State& state) {
  // The same text as kovsolve reads (also for a count of kovsolve's alone).
  TextFile();
  auto* eq = dynamic_cast<kov::TEquationForm*>(kov::WindowInSlot(kov::wsEquations));
  eq->Memo()->setPlainText(QString::fromStdString(LongText()));
  // Opened and checked once, as the start-up does with a document.
  Frame->Item("CheckFormat1")->trigger();
  QCoreApplication::processEvents();
  double seconds = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    CALLGRIND_TOGGLE_COLLECT;
    Frame->Item("Solve1")->trigger();
    QCoreApplication::processEvents();
    CALLGRIND_TOGGLE_COLLECT;
    seconds += clock.nsecsElapsed() * 1e-9;
    if (!kov::Workspace.SolutionAvailable) state.SkipWithError("not solved");
  }
  if (KovsolveSeconds > 0) state.counters["per_kovsolve"] = seconds / static_cast<double>(state.iterations()) / KovsolveSeconds;
  state.counters["variables"] = kov::Workspace.MainProblem ? kov::Workspace.MainProblem->Model.VariableCount : 0;
}
BENCHMARK(BM_WindowSolve)->Unit(benchmark::kMillisecond)->Iterations(5);

// A long integral: 20,000 steps of 0.01 over 0 to 200.
const char* const IntegralText =
    "T_2 = 1\r\nF = INTEGRAL(sin(t*T_2)^2*exp(-t/100), t, 0, 200, 0.01)\r\nQ = F*T_2\r\n";

std::string IntegralFile() {
  const std::string name = QDir::tempPath().toStdString() + "/kov_window_solve_integral.txt";
  std::ofstream(name, std::ios::binary) << IntegralText;
  return name;
}

double KovsolveIntegralSeconds = 0;

void BM_KovsolveIntegral(benchmark::State& state) {
  const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kovsolve");
  const QString file = QString::fromStdString(IntegralFile());
  QElapsedTimer clock;
  clock.start();
  for (auto _ : state) {
    QProcess p;
    p.start(program, {file});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) state.SkipWithError("kovsolve failed");
  }
  KovsolveIntegralSeconds = clock.nsecsElapsed() * 1e-9 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KovsolveIntegral)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WindowSolveIntegral(benchmark::State& state) {
  IntegralFile();
  // The progress window as the program has it; its end summary is
  // continued at once, as a user pressing Continue would.
  kov::InstallProgressWindow();
  QTimer continuer;
  QObject::connect(&continuer, &QTimer::timeout, [] {
    if (kov::TProgressDlg* d = kov::ProgressDlg(); d && d->Waiting) d->ContinueClick();
  });
  continuer.start(0);
  auto* eq = dynamic_cast<kov::TEquationForm*>(kov::WindowInSlot(kov::wsEquations));
  eq->Memo()->setPlainText(QString::fromLatin1(IntegralText));
  Frame->Item("CheckFormat1")->trigger();
  QCoreApplication::processEvents();
  double seconds = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    CALLGRIND_TOGGLE_COLLECT;
    Frame->Item("Solve1")->trigger();
    QCoreApplication::processEvents();
    CALLGRIND_TOGGLE_COLLECT;
    seconds += clock.nsecsElapsed() * 1e-9;
    if (!kov::Workspace.SolutionAvailable) state.SkipWithError("not solved");
  }
  if (KovsolveIntegralSeconds > 0)
    state.counters["per_kovsolve"] = seconds / static_cast<double>(state.iterations()) / KovsolveIntegralSeconds;
}
BENCHMARK(BM_WindowSolveIntegral)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return kovbench::RunBenchmarksInFrame(argc, argv, Frame, true); }
