// The axis dialog on the plot window: opened by a double click on an axis,
// it shows the axis, refuses what it cannot take with the box focused,
// applies the axis shown when another is chosen, keeps text items at their
// data coordinates on OK, records its macro line, and Cancel puts back what
// it changed. The plot rectangle is (100, 50) - (500, 350) with X 0..10 and
// Y 0..50.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "FrameTest.h"
#include "app/CommandState.h"
#include "plot/PlotModel.h"
#include "plot/ui/AxisDialog.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/PlotTestSeams.h"

namespace kovtest {
namespace {

using kov::Extended;

class PlotAxisDialogTest : public FrameTest {
 protected:
  void TearDown() override {
    kov::PlotTestSeams().ExecAxisDialog = [](kov::TModAxisDlg& d) { return d.exec(); };
    kov::Plots.Reset();
    FrameTest::TearDown();
  }
  static kov::TPlotRec& NewPlot() {
    kov::TPlotRec& p = kov::CreateMPRPtr();
    p.FrameLeft = 100;
    p.FrameTop = 50;
    p.FrameRight = 500;
    p.FrameBottom = 350;
    p.Settings.PlotRect = {100, 50, 500, 350};
    kov::TPlotCurveRec c;
    c.AxisName = {"", "x", "y"};
    c.LineType = 1;
    c.ScaleMin = {0, 0, 0};
    c.ScaleMax = {0, 10, 50};
    c.Divisions = {0, 5, 5};
    c.LabelFormat = {0, kov::LabelFixed, kov::LabelFixed};
    c.LabelDigits = {0, 1, 1};
    c.SetPoints({0, 10}, {0, 50});
    p.Settings.Curves.push_back(c);
    p.Settings.AxisSize = {10, 10, 10, 10};
    kov::TPlotTextRec t;
    t.Text = "at x = 5";
    t.TextRect = {300, 100, 340, 112};
    p.TextItems.push_back(t);
    return p;
  }
  // A double click at P of the plot window's area, as the mouse makes it.
  static void DoubleClickAt(kov::TPlotForm* w, QPoint p) {
    kov::TPlotEditController& c = kov::PlotEditingOf(*w).Controller();
    c.MousePress(p, Qt::LeftButton, Qt::NoModifier);
    c.DoubleClick(p, Qt::NoModifier);
    c.MouseRelease(p, Qt::LeftButton, Qt::NoModifier);
  }
  static void Type(QLineEdit* e, const QString& text) {
    e->setText(text);
    e->setModified(true);
  }
};

TEST_F(PlotAxisDialogTest, DoubleClickOnTheXAxisChangesItAndKeepsTextAtItsValue) {
  NewPlot();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SelectTab(0);
  std::vector<std::string> recorded;
  kov::Commands.Frame.MacroRecording = true;
  kov::Commands.Frame.RecordMacroLine = [&](const std::string& line) { recorded.push_back(line); };
  int shown = 0;
  kov::PlotTestSeams().ExecAxisDialog = [&](kov::TModAxisDlg& d) {
    ++shown;
    EXPECT_EQ(d.SelectedAxis, kov::AxisBottom);
    EXPECT_TRUE(d.Xaxis->isChecked());
    EXPECT_FALSE(d.YAxis2->isEnabled());  // no right-axis curve
    EXPECT_EQ(d.MinVE->text(), QStringLiteral("0.0"));
    EXPECT_EQ(d.MaxVE->text(), QStringLiteral("10.0"));
    EXPECT_EQ(d.IntervalV->text(), QStringLiteral("2.0"));
    EXPECT_EQ(d.ReverseCB->text(), QStringLiteral("right to left"));
    // A maximum below the minimum is refused: the dialog stays.
    Type(d.MaxVE, QStringLiteral("-1"));
    d.OKBtn->click();
    EXPECT_FALSE(d.result() == QDialog::Accepted);
    // 0..20 by 4: the text at X 5 moves from pixel 300 to 200.
    Type(d.MaxVE, QStringLiteral("20"));
    d.IntervalV->setText(QStringLiteral("4"));
    d.GridBox->click();
    d.OKBtn->click();
    return d.result();
  };
  DoubleClickAt(w, {300, 360});
  ASSERT_EQ(shown, 1);
  const kov::TPlotCurveRec& head = w->WorkingPlot().Settings.Curves[0];
  EXPECT_EQ(head.ScaleMax[kov::AxisX], 20);
  EXPECT_EQ(head.Divisions[kov::AxisX], 5);
  EXPECT_EQ(head.GridLines[kov::AxisX], 1);
  EXPECT_EQ(w->WorkingPlot().TextItems[0].TextRect.Left, 200);
  // The record follows, and the line replays as MODIFYAX.
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.Curves[0].ScaleMax[kov::AxisX], 20);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0], "ModifyAxis X Plot=1 Min=0.0 Max=20 Int=4 Size=10 Style=None Color=Black Linear Grids=ON Format=F1");
  kov::Commands.Frame.MacroRecording = false;
  kov::Commands.Frame.RecordMacroLine = nullptr;
}

TEST_F(PlotAxisDialogTest, SwitchingAxesAppliesTheOneShownAndCancelPutsAllBack) {
  NewPlot();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SelectTab(0);
  kov::PlotTestSeams().ExecAxisDialog = [&](kov::TModAxisDlg& d) {
    EXPECT_EQ(d.SelectedAxis, kov::AxisLeft);
    EXPECT_EQ(d.ReverseCB->text(), QStringLiteral("top to bottom"));
    // An invalid count keeps the dialog on the Y axis.
    d.MinorTicksV->setText(QStringLiteral("-1"));
    d.Xaxis->click();
    EXPECT_EQ(d.SelectedAxis, kov::AxisLeft);
    EXPECT_TRUE(d.YAxis1->isChecked());
    // A valid one: the log Y axis is applied, then X is loaded.
    d.MinorTicksV->setText(QStringLiteral("3"));
    d.LogBox->click();
    EXPECT_FALSE(d.IntervalV->isVisibleTo(&d));
    EXPECT_TRUE(d.LogTicks->isVisibleTo(&d));
    Type(d.MinVE, QStringLiteral("1"));
    d.Xaxis->click();
    EXPECT_EQ(d.SelectedAxis, kov::AxisBottom);
    EXPECT_EQ(w->WorkingPlot().Settings.Curves[0].LogScale[kov::AxisY], 1);
    EXPECT_EQ(d.MaxVE->text(), QStringLiteral("10.0"));
    d.CancelBtn->click();
    return d.result();
  };
  DoubleClickAt(w, {80, 200});
  const kov::TPlotCurveRec& head = w->WorkingPlot().Settings.Curves[0];
  EXPECT_EQ(head.LogScale[kov::AxisY], 0);
  EXPECT_EQ(head.ScaleMin[kov::AxisY], 0);
  EXPECT_EQ(head.MinorCount[kov::AxisY], 0);
  EXPECT_EQ(w->WorkingPlot().TextItems[0].TextRect.Left, 300);
}

TEST_F(PlotAxisDialogTest, ModifyAxesCommandOpensTheLowerXAxis) {
  NewPlot();
  kov::TPlotForm* w = kov::ShowPlotWindow();
  ASSERT_NE(w, nullptr);
  w->SelectTab(0);
  int shown = 0;
  kov::PlotTestSeams().ExecAxisDialog = [&](kov::TModAxisDlg& d) {
    ++shown;
    EXPECT_EQ(d.SelectedAxis, kov::AxisBottom);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Modify Axis for Plot 1"));
    return static_cast<int>(QDialog::Rejected);
  };
  Trigger("ModifyAxes1");
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace kovtest
