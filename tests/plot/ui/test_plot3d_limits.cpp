// The 3-D view's limits dialogs, opened by a right-click on the x or y scale
// track bar (the part of the surface shown) or grid position track bar (the
// stretch the grid plane moves in).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSlider>

#include <span>

#include "core/Numbers.h"
#include "plot/Plot3D.h"
#include "plot/ui/Plot3DPanel.h"
#include "plot/ui/Plot3DView.h"
#include "plot/ui/PlotTestSeams.h"
#include "plot/ui/SmallPlotDialogs.h"
#include "SurfaceCurve.h"

using namespace kov;

namespace {

TEST(Plot3DLimits, CaptionsNameTheAxisAndAreCutTo56Characters) {
  struct Case {
    const char* prefix;
    const char* name;
    int axis;
    const char* caption;
  } const cases[] = {
      {"Scale limits for ", "T", 0, "Scale limits for T (X-axis)"},
      {"Scale limits for ", "P_sat", 1, "Scale limits for P_sat (Y-axis)"},
      {"Grid limits for ", "x", 0, "Grid limits for x (X-axis)"},
      // 17 + 30 + 9 = 56: whole.
      {"Scale limits for ", "abcdefghijklmnopqrstuvwxyz0123", 0,
       "Scale limits for abcdefghijklmnopqrstuvwxyz0123 (X-axis)"},
      // One more character: the last one of the axis goes.
      {"Scale limits for ", "abcdefghijklmnopqrstuvwxyz01234", 1,
       "Scale limits for abcdefghijklmnopqrstuvwxyz01234 (Y-axis"},
  };
  for (const Case& c : cases) {
    const std::string caption = LimitsCaption(c.prefix, c.name, c.axis);
    EXPECT_EQ(caption, c.caption);
    EXPECT_LE(caption.size(), 56u);
  }
}

TEST(Plot3DLimits, TheShownLimitsAndTheScaleOfTheTypedOnesAreInverse) {
  // Axis 10..20: the whole scale -1..1 shows 10 and 20; -0.5..0.5 shows the
  // middle half, 12.5 and 17.5 (by hand).
  double a = 0, b = 0;
  ShownLimits(-1, 1, 10, 20, a, b);
  EXPECT_DOUBLE_EQ(a, 10);
  EXPECT_DOUBLE_EQ(b, 20);
  ShownLimits(-0.5, 0.5, 10, 20, a, b);
  EXPECT_DOUBLE_EQ(a, 12.5);
  EXPECT_DOUBLE_EQ(b, 17.5);
  double s = 0, t = 0;
  ScaleOfLimits(12.5, 17.5, 10, 20, s, t);
  EXPECT_DOUBLE_EQ(s, -0.5);
  EXPECT_DOUBLE_EQ(t, 0.5);
}

class Plot3DLimitsPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    TPlotCurveRec curve = FlatSurface(0.5);
    curve.AxisName[1] = "Temperature";
    curve.AxisName[2] = "Pressure";
    settings.Curves.push_back(curve);
    WriteView3D(NewSurfaceView(), std::span(settings.View3DOptions).subspan(1),
                std::span(settings.View3DValues).subspan(1));
    viewer.resize(320, 320);
    ASSERT_TRUE(viewer.LoadPlot(settings));
    panel = std::make_unique<TPlot3DPanel>(&viewer);
    panel->LoadFromViewer();
  }
  void TearDown() override { PlotTestSeams().ExecScaleMinMax = [](TScaleMinMax& d) { return d.exec(); }; }
  // The dialog answers with Min and Max typed (OK), or Cancel when Ok is false.
  void Answer(const char* min, const char* max, bool ok = true) {
    PlotTestSeams().ExecScaleMinMax = [this, min, max, ok](TScaleMinMax& d) {
      caption = d.windowTitle().toStdString();
      shownMin = d.MinEdit->text().toStdString();
      shownMax = d.MaxEdit->text().toStdString();
      if (!ok) return static_cast<int>(QDialog::Rejected);
      d.MinEdit->setText(QString::fromLatin1(min));
      d.MaxEdit->setText(QString::fromLatin1(max));
      d.OKBtnClick();
      return d.result();
    };
  }
  TPlotSettingsRec settings;
  TPlot3DViewer viewer;
  std::unique_ptr<TPlot3DPanel> panel;
  std::string caption, shownMin, shownMax;
};

TEST_F(Plot3DLimitsPanel, ScaleLimitsShowPartOfTheSurface) {
  // x runs 0..1 on the surface (the flat surface's axis).
  Answer("0.25", "0.75");
  panel->ScaleLimits(0);
  EXPECT_EQ(caption, "Scale limits for Temperature (X-axis)");
  EXPECT_EQ(shownMin, "0");
  EXPECT_EQ(shownMax, "1");
  EXPECT_DOUBLE_EQ(viewer.Grid().XSampleMin, -0.5);
  EXPECT_DOUBLE_EQ(viewer.Grid().XSampleMax, 0.5);
  EXPECT_DOUBLE_EQ(viewer.Grid().YSampleMin, -1);
  // Opened again, it shows what was set; Cancel changes nothing.
  Answer("", "", false);
  panel->ScaleLimits(0);
  EXPECT_EQ(shownMin, "0.25");
  EXPECT_EQ(shownMax, "0.75");
  EXPECT_DOUBLE_EQ(viewer.Grid().XSampleMin, -0.5);

  Answer("0.5", "1");
  panel->ScaleLimits(1);
  EXPECT_EQ(caption, "Scale limits for Pressure (Y-axis)");
  EXPECT_DOUBLE_EQ(viewer.Grid().YSampleMin, 0);
  EXPECT_DOUBLE_EQ(viewer.Grid().YSampleMax, 1);
  EXPECT_DOUBLE_EQ(viewer.Grid().XSampleMax, 0.5);
}

// Under a decimal comma the dialog still reads a decimal point: it shows the
// limits with one, so that OK on what it shows is taken (it showed "0,25"
// and refused it with a beep); a comma typed is refused as before.
TEST_F(Plot3DLimitsPanel, UnderADecimalCommaTheShownLimitsAreTakenBack) {
  SetDecimalSeparator(',');
  struct Restore {
    ~Restore() { SetDecimalSeparator('.'); }
  } restore;
  Answer("0.25", "0.75");
  panel->ScaleLimits(0);
  ASSERT_DOUBLE_EQ(viewer.Grid().XSampleMin, -0.5);
  // OK on the texts shown, unchanged: the scale stays as it is.
  bool accepted = false;
  PlotTestSeams().ExecScaleMinMax = [&](TScaleMinMax& d) {
    shownMin = d.MinEdit->text().toStdString();
    shownMax = d.MaxEdit->text().toStdString();
    d.OKBtnClick();
    accepted = d.result() == QDialog::Accepted;
    if (!accepted) d.reject();
    return d.result();
  };
  for (int axis : {0, 1}) {
    panel->ScaleLimits(axis);
    EXPECT_TRUE(accepted) << axis;
    panel->GridLimits(axis);
    EXPECT_TRUE(accepted) << axis;
  }
  panel->ScaleLimits(0);
  EXPECT_EQ(shownMin, "0.25");
  EXPECT_EQ(shownMax, "0.75");
  EXPECT_DOUBLE_EQ(viewer.Grid().XSampleMin, -0.5);
  EXPECT_DOUBLE_EQ(viewer.Grid().XSampleMax, 0.5);
  // Typed with the comma: refused, the scale unchanged.
  Answer("0,5", "0,75");
  panel->ScaleLimits(0);
  EXPECT_DOUBLE_EQ(viewer.Grid().XSampleMin, -0.5);
}

TEST_F(Plot3DLimitsPanel, GridLimitsNarrowTheGridPositionTrackBar) {
  // The right-click reaches the dialog.
  Answer("0.25", "0.75");
  emit panel->XGridPosition->customContextMenuRequested(QPoint(2, 2));
  EXPECT_EQ(caption, "Grid limits for Temperature (X-axis)");
  EXPECT_EQ(shownMin, "0");
  EXPECT_EQ(shownMax, "1");
  // 0.25 and 0.75 of the axis 0..1: positions -250 and 250 of -500..500.
  EXPECT_EQ(panel->XGridPosition->minimum(), -250);
  EXPECT_EQ(panel->XGridPosition->maximum(), 250);
  EXPECT_EQ(panel->YGridPosition->minimum(), -GridPositionMax);
  // A plane outside the new limits is moved to the nearest one, and its
  // value follows.
  Answer("0.6", "0.9");
  panel->GridLimits(0);
  EXPECT_EQ(shownMin, "0.25");
  EXPECT_EQ(panel->XGridPosition->value(), 100);
  EXPECT_EQ(panel->XValue->text().toStdString(), "0.6");
  // Limits beyond the axis stop at its ends; confirming unchanged keeps them.
  Answer("-3", "5");
  panel->GridLimits(1);
  EXPECT_EQ(caption, "Grid limits for Pressure (Y-axis)");
  EXPECT_EQ(panel->YGridPosition->minimum(), -GridPositionMax);
  EXPECT_EQ(panel->YGridPosition->maximum(), GridPositionMax);
}

}  // namespace
