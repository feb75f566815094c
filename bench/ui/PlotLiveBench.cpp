// Solve Table of 1,000 runs with and without live plotting: the plot window
// shown with an automatically updated curve of two of the table's columns,
// which UpdateAnimate follows run by run, against the same table with no plot
// window, and against reading and drawing the plot after every run. Run by hand: QT_QPA_PLATFORM=offscreen build/bin/kov_plot_live_bench
#include <benchmark/benchmark.h>

#include <QApplication>

#include <string>

#include "app/SolveTable.h"
#include "app/ui/MainFrame.h"
#include "FrameBenchMain.h"
#include "app/ui/ProgramStart.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotForm.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "views/ui/EquationForm.h"

namespace {

constexpr int Runs = 1000;
kov::TMainFrame* Frame = nullptr;

int VarNo(const std::string& name) {
  kov::TProblemRec* m = kov::Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i)->Name == name) return i;
  return 0;
}

// The efficiency of the ideal cycle over 1,000 pressure ratios.
kov::TTableForm* MakeTable() {
  kov::Plots.Reset();
  kov::Tables.Reset();
  auto* eq = dynamic_cast<kov::TEquationForm*>(kov::WindowInSlot(kov::wsEquations));
  eq->Memo()->setPlainText(QStringLiteral("k = 1.4\neta = 1 - PR^(-(k - 1)/k)\n"));
  Frame->Item("CheckFormat1")->trigger();
  kov::TTableForm* f = kov::MakeParametricTable({VarNo("PR"), VarNo("eta")}, Runs, "Table 1");
  for (int r = 1; r <= Runs; ++r) f->SetmyCell(0, 1, 1 + 0.05L * r, r, 1, 1);
  kov::ShowTableWindow(kov::tkParametric);
  return f;
}

// The plot of eta against PR, updated automatically, shown.
void ShowLivePlot(kov::TTableForm* f) {
  kov::TPlotRec& p = kov::CreateMPRPtr();
  p.Settings.PlotRect = {100, 50, 600, 400};
  kov::TPlotCurveRec c;
  c.TableKind = kov::TableKindParametric;
  c.TableRec = kov::Tables.TableLists[kov::tkParametric].front().get();
  c.SourceTableName = c.TableRec->Name;
  c.SourceColumn = {0, static_cast<int16_t>(f->theDataLink(1)->VarIndex),
                    static_cast<int16_t>(f->theDataLink(2)->VarIndex)};
  c.CurveNumber = 1;
  c.LineType = 1;
  c.Color = 1;
  c.FirstRow = 1;
  c.AllRows = 1;
  c.HotWire = 1;
  c.ScaleMin = {0, 0, 0};
  c.ScaleMax = {0, 60, 1};
  c.SetPoints({0, 0}, {0, 0});
  p.Settings.Curves.push_back(c);
  kov::ShowPlotWindow();
}

void SolveOnce(benchmark::State& state, kov::TTableForm* f) {
  // Each pass starts from an unsolved table, as the first Solve Table does.
  state.PauseTiming();
  for (int r = 1; r <= Runs; ++r) f->SetmyCell(0, 1, kov::BlankValue, r, 2, 0);
  if (kov::TPlotForm* w = kov::PlotWindow()) {
    kov::TPlotCurveRec& c = w->WorkingPlot().Settings.Curves.front();
    c.SetPoints({0, 0}, {0, 0});
    c.LastRow = 0;
  }
  kov::Tables.FirstRun = 1;
  kov::Tables.LastRun = Runs;
  state.ResumeTiming();
  kov::DoSolveTable();
}

void BM_SolveTable1000(benchmark::State& state) {
  kov::TTableForm* f = MakeTable();
  if (state.range(0)) ShowLivePlot(f);
  if (kov::TPlotForm* w = kov::PlotWindow(); w && state.range(0) == 2) w->LiveInterval = 0;
  for (auto _ : state) SolveOnce(state, f);
  if (kov::TPlotForm* w = kov::PlotWindow()) {
    state.counters["points"] = w->WorkingPlot().Settings.Curves.front().PointTotal();
    state.counters["repaints"] = w->LiveRepaints();
    w->Release();
    kov::UnregisterWindow(w);
  }
  state.SetItemsProcessed(state.iterations() * Runs);
}
// 0: no plot window; 1: the plot drawn live (at most every 40 ms); 2: the
// plot read and drawn again after every run.
BENCHMARK(BM_SolveTable1000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) { return kovbench::RunBenchmarksInFrame(argc, argv, Frame, false); }
