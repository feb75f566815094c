// Filling and drawing a lookup table of 10,000 rows and 20 columns: the cell
// store written cell by cell, and one redraw of the table window's grid (the
// visible cells only) into an image the size of a large window. Run by hand:
// QT_QPA_PLATFORM=offscreen build/bin/kov_table_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "app/StartUp.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"

namespace {

constexpr int Rows = 10000;
constexpr int Cols = 20;

kov::TTableForm* MakeTable() {
  kov::Tables.Reset();
  kov::Tables.NewTableKind = kov::tkLookup;
  kov::Tables.TableRows[kov::tkLookup] = Rows;
  kov::Tables.TableCols[kov::tkLookup] = Cols;
  kov::TTableForm* f = kov::CreateTableForm();
  f->TableName = "Bench";
  f->MultipleTableRefresh();
  return f;
}

void Fill(kov::TTableForm* f) {
  for (int c = 1; c <= Cols; ++c)
    for (int r = 1; r <= Rows; ++r) f->SetmyCell(0, 0, r * 0.001L + c, r, c, 1);
}

void BM_FillTable(benchmark::State& state) {
  kov::TTableForm* f = MakeTable();
  for (auto _ : state) Fill(f);
  state.SetItemsProcessed(state.iterations() * Rows * Cols);
}
BENCHMARK(BM_FillTable)->Unit(benchmark::kMillisecond);

void BM_RedrawGrid(benchmark::State& state) {
  Fill(MakeTable());
  kov::TTableWindow window(kov::tkLookup, nullptr);
  window.resize(1600, 1000);
  window.Refresh();
  QImage image(1600, 1000, QImage::Format_RGB32);
  int top = 0;
  for (auto _ : state) {
    // A different part of the table each time, as while scrolling.
    window.Grid()->verticalScrollBar()->setValue(top);
    top = (top + 997) % (Rows - 100);
    QPainter p(&image);
    window.Grid()->PaintCells(p, image.size());
  }
}
BENCHMARK(BM_RedrawGrid)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  kov::InstallEngineHooks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
