// Drawing one curve of 100,000 points (a table of 99,999 runs and its start)
// with its axes into an image of 1,600 x 1,200 pixels: the line alone, the
// line with a symbol at every point, and the line smoothed by a spline. Run
// by hand: QT_QPA_PLATFORM=offscreen build/bin/kov_plot_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

#include "app/StartUp.h"
#include "plot/PlotRecords.h"
#include "plot/ui/PlotPainting.h"

namespace {

constexpr int Points = 100000;

// Efficiency against pressure ratio, with the scatter of measured data.
kov::TPlotSettingsRec MakePlot(int symbol, int smoothing) {
  kov::TPlotSettingsRec s;
  s.PlotRect = {90, 40, 1500, 1110};
  for (size_t i = 0; i < 4; ++i) {
    s.AxisSize[i] = 12;
    s.AxisFont[i] = 1;
  }
  s.MajorTickSize = 10;
  s.MinorTickSize = 5;
  kov::TPlotCurveRec c;
  c.XValues.resize(Points);
  c.YValues.resize(Points);
  uint32_t seed = 12345;
  for (int i = 0; i < Points; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const long double r = 1 + 29.0L * i / (Points - 1);
    c.XValues[static_cast<size_t>(i)] = r;
    c.YValues[static_cast<size_t>(i)] =
        0.9L * (1 - std::pow(r, -0.2857L)) + 0.02L * ((seed >> 8) / 16777216.0L - 0.5L);
  }
  c.PointCount = 32767;  // the most the count holds: beyond it the values count
  c.ScaleMin = {0, 0, 0};
  c.ScaleMax = {0, 30, 0.7L};
  c.ScaleInterval = {0, 5, 0.1L};
  c.LabelFormat = {0, 3, 1};
  c.LabelDigits = {0, 3, 1};
  c.MinorCount = {0, 4, 1};
  c.LineType = 1;
  c.Color = 1;
  c.Symbol = static_cast<int16_t>(symbol);
  c.SymbolSize = 6;
  c.SymbolEvery = 1;
  c.Smoothing = static_cast<uint8_t>(smoothing);
  c.CurveNumber = 1;
  s.Curves.push_back(c);
  return s;
}

void DrawInto(QImage& image, kov::TPlotSettingsRec& s) {
  image.fill(Qt::white);
  QPainter p(&image);
  kov::TPlotPaint paint;
  paint.Painter = &p;
  paint.Settings = &s;
  kov::DrawPlotCurves(paint);
}

void BM_PlotCurve(benchmark::State& state) {
  kov::TPlotSettingsRec s = MakePlot(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  QImage image(1600, 1200, QImage::Format_RGB32);
  for (auto _ : state) DrawInto(image, s);
  state.SetItemsProcessed(state.iterations() * Points);
}
// (symbol kind, smoothing): line only, open circles, filled circles with
// their halo, the spline.
BENCHMARK(BM_PlotCurve)->Args({0, 0})->Args({1, 0})->Args({8, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  kov::InstallEngineHooks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
