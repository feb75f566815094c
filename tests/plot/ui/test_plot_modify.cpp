// The Modify Plot dialog on a plot of two curves from a solved parametric
// table: a style change shown by Apply and undone by Cancel, OK keeping it
// with its macro line, a change carried to two selected curves, a curve moved
// to a new right axis, deleting curves down to the plot's disposal, a size
// refused, reordering, error bars, a new data source and Get Data.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSpinBox>

#include <string>
#include <vector>

#include "DialogWaits.h"
#include "PlotTableTest.h"
#include "TypedText.h"
#include "app/CommandState.h"
#include "app/SolveTable.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "plot/PlotModel.h"
#include "plot/ui/CurveDataDialogs.h"
#include "plot/ui/ModifyPlot.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/PlotSetupDlg.h"
#include "plot/ui/PlotTestSeams.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"

namespace kovtest {
namespace {

using kov::Extended;
using kov::TModPlot;
using kov::TPlotCurveRec;

class PlotModifyTest : public PlotTableTest {
 protected:
  // A plot of both y and w against x: curve 1 y, curve 2 w.
  void PlotOfTwoCurves() {
    SolvedTable();
    kov::TPlotSetup d;
    d.AskYAxisLabel = [](std::string&) { return true; };
    d.FormActivate();
    d.ListBoxY->clearSelection();
    d.ListBoxY->item(1)->setSelected(true);
    d.ListBoxY->item(2)->setSelected(true);
    d.ListBoxYClick();
    d.OKBtnClick();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    ASSERT_NE(kov::PlotWindow(), nullptr);
    ASSERT_EQ(Working().Settings.Curves.size(), 2u);
    recorded.clear();
  }
  static kov::TPlotWorkingCopy& Working() { return kov::PlotWindow()->WorkingPlot(); }
  static TPlotCurveRec& CurveOf(int n) { return Working().Settings.Curves.at(static_cast<size_t>(n - 1)); }
  static void Select(TModPlot& d, std::initializer_list<int> rows, int current) {
    d.Filling = true;
    d.PlotListBox->clearSelection();
    for (int r : rows) d.PlotListBox->item(r)->setSelected(true);
    d.PlotListBox->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    d.Filling = false;
    d.PlotListBoxClick();
  }
};

TEST_F(PlotModifyTest, ApplyShowsAStyleChangeCancelRestoresItOKKeepsIt) {
  PlotOfTwoCurves();
  const int16_t color = CurveOf(2).Color, line = CurveOf(2).LineType;
  {
    TModPlot d(*kov::PlotWindow());
    d.FormActivate();
    EXPECT_EQ(d.windowTitle().toStdString(), "Modify Plot 1: Plot 1");
    ASSERT_EQ(d.PlotListBox->count(), 2);
    EXPECT_EQ(d.PlotListBox->item(0)->text().toStdString().rfind("1.  y vs x", 0), 0u);
    EXPECT_EQ(d.ShownCurve, 1);  // the last curve
    d.ColorBox->setCurrentIndex(2);
    d.LineBox->setCurrentIndex(4);
    d.SmoothChkBox->setChecked(true);
    d.SplineBox->setCurrentIndex(1);  // Poly fit
    d.SmoothPts->setValue(3);
    d.ApplyClick();
    EXPECT_EQ(CurveOf(2).Color, 2);
    EXPECT_EQ(CurveOf(2).LineType, 4);
    EXPECT_EQ(CurveOf(2).Smoothing, 253);
    d.reject();
  }
  EXPECT_EQ(CurveOf(2).Color, color);
  EXPECT_EQ(CurveOf(2).LineType, line);
  EXPECT_EQ(CurveOf(2).Smoothing, 0);
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.Curves[1].Color, color);
  EXPECT_TRUE(recorded.empty());
  {
    TModPlot d(*kov::PlotWindow());
    d.FormActivate();
    d.ColorBox->setCurrentIndex(3);
    d.TitleEdit->setText(QStringLiteral("Lines"));
    d.OKBtnClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.Curves[1].Color, 3);
  EXPECT_EQ(kov::Plots.Plot(1)->PlotName, "Lines");
  EXPECT_EQ(kov::PlotWindow()->TabBar()->tabText(0).toStdString(), "Lines");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].rfind("ModifyPlot 1 Width=", 0), 0u) << recorded[0];
  // Reopened: a polynomial fit shows as "Poly fit" with its order.
  CurveOf(2).Smoothing = 253;
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  EXPECT_TRUE(d.SmoothChkBox->isChecked());
  EXPECT_EQ(d.SplineBox->currentIndex(), 1);
  EXPECT_EQ(d.SmoothPts->value(), 3);
  d.reject();
}

// A symbol kind that the list has no entry of (a macro may store any
// number) is drawn as the kind it reduces to; the dialog opened and closed
// with OK leaves it and the curve's line as they were, and the list shows
// what is drawn: a kind above 21 is the kind 21 below it, never a bar chart
// made of a curve that had symbols.
TEST_F(PlotModifyTest, OKLeavesASymbolKindThatTheListDoesNotHold) {
  PlotOfTwoCurves();
  struct TCase {
    int16_t kind;
    int listed;  // the entry the list shows
  };
  for (const TCase& k : {TCase{22, 1}, TCase{43, 1}, TCase{26, 5}, TCase{99, 0}, TCase{-2, 0}}) {
    CurveOf(2).Symbol = k.kind;
    CurveOf(2).LineType = 1;
    TModPlot d(*kov::PlotWindow());
    d.FormActivate();
    EXPECT_EQ(d.SymbolBox->currentIndex(), k.listed) << k.kind;
    EXPECT_EQ(d.LineBox->currentIndex(), 1) << k.kind;
    d.OKBtnClick();
    EXPECT_EQ(CurveOf(2).Symbol, k.kind);
    EXPECT_EQ(CurveOf(2).LineType, 1) << k.kind;
  }
  // Another entry chosen is taken as chosen.
  CurveOf(2).Symbol = 22;
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  d.SymbolBox->setCurrentIndex(3);
  d.OKBtnClick();
  EXPECT_EQ(CurveOf(2).Symbol, 3);
}

// A title with an emoji: the user is told that it cannot be kept, and the
// tab shows the title as the plot keeps it ("?"), not the emoji that the
// document will not hold when it is read again.
TEST_F(PlotModifyTest, ATitleCharacterThatCannotBeKeptIsSaidAndTheTabShowsWhatIsKept) {
  PlotOfTwoCurves();
  const size_t before = Interface().Shown.size();
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  d.TitleEdit->setText(QString::fromUtf8("Titel \xF0\x9F\x98\x80"));
  d.TitleEdit->textEdited(d.TitleEdit->text());
  ASSERT_EQ(Interface().Shown.size(), before + 1);
  EXPECT_NE(Interface().Shown.back().find("U+1F600"), std::string::npos) << Interface().Shown.back();
  d.OKBtnClick();
  EXPECT_EQ(kov::Plots.Plot(1)->PlotName, "Titel ?");
  EXPECT_EQ(kov::PlotWindow()->TabBar()->tabText(0).toStdString(), "Titel ?");
}

// A curve drawn as bars opens the symbol list on six rows, the six bars
// (16..21); a curve drawn with a symbol on sixteen from "None". Opening the
// list leaves the curve's choice as it was.
TEST_F(PlotModifyTest, ABarCurveOpensTheSymbolListOnTheBarsAlone) {
  PlotOfTwoCurves();
  CurveOf(1).Symbol = 4;
  CurveOf(2).Symbol = 17;
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  d.show();
  ASSERT_EQ(d.ShownCurve, 1);
  // The rows the open list shows: the first and how many.
  auto shown = [&d](int& first, int& rows) {
    d.SymbolBox->showPopup();
    QAbstractItemView* v = d.SymbolBox->view();
    first = v->indexAt(QPoint(2, 2)).row();
    rows = 0;
    for (int r = 0; r < d.SymbolBox->count(); ++r) {
      const QRect place = v->visualRect(d.SymbolBox->model()->index(r, 0));
      rows += place.top() >= 0 && place.bottom() < v->viewport()->height();
    }
    d.SymbolBox->hidePopup();
  };
  int first = -1, rows = 0;
  shown(first, rows);
  EXPECT_EQ(first, 16);
  EXPECT_EQ(rows, 6);
  EXPECT_EQ(d.SymbolBox->currentIndex(), 17);
  Select(d, {0}, 0);
  EXPECT_EQ(d.SymbolBox->currentIndex(), 4);
  shown(first, rows);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(rows, 16);
  Select(d, {1}, 1);
  shown(first, rows);
  EXPECT_EQ(first, 16);
  EXPECT_EQ(rows, 6);
  EXPECT_EQ(CurveOf(2).Symbol, 17);
  // A choice made in this opening counts as well: a bar chosen for the
  // first curve opens the list on the bars, a symbol chosen back on sixteen.
  Select(d, {0}, 0);
  d.SymbolBox->setCurrentIndex(19);
  ASSERT_EQ(CurveOf(1).Symbol, 19);
  shown(first, rows);
  EXPECT_EQ(first, 16);
  EXPECT_EQ(rows, 6);
  d.SymbolBox->setCurrentIndex(2);
  shown(first, rows);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(rows, 16);
  d.reject();
}

// With the time-sequence group shown OK stands at the left edge of "White
// background" and Cancel 15 pixels right of OK.
TEST_F(PlotModifyTest, UnderTheTimeSequenceGroupCancelStands15PixelsFromOK) {
  PlotOfTwoCurves();
  kov::PlotWindow()->WorkingPlot().Settings.TimeSequence = 1;
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  d.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(d.AnimationGroup->isVisible());
  EXPECT_EQ(d.OKBtn->x(), d.WhiteBG->x());
  EXPECT_EQ(d.CancelBtn->x() - (d.OKBtn->x() + d.OKBtn->width()), 15);
  d.reject();
}

// The gradient options picture what their sliders set: density 3 puts an
// arrow every 24 pixels from x = 2 (the slider at 10 - 3 + 1 = 8), and the
// dimensions sample is one arrow along y = 8 as long as the length with a
// filled head of the head size (3 x size long, size wide either side).
TEST_F(PlotModifyTest, TheGradientOptionsPictureTheArrowsTheyDraw) {
  PlotOfTwoCurves();
  TPlotCurveRec& c = CurveOf(2);
  c.CurveKind = kov::CurveKindBands;
  const int n = 2;
  std::vector<Extended> x(20, 0), y(20, 0);
  x[0] = y[0] = n;
  x[2] = y[2] = 2;
  for (int k = 3; k < 12; ++k) x[static_cast<size_t>(k)] = k;
  y[3] = 0, y[4] = 20, y[5] = 5;
  y[11] = 3, y[13] = 60, y[14] = 4, y[15] = 0;  // density, length, head, no bands
  c.SetPoints(std::move(x), std::move(y));
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  ASSERT_EQ(d.ShownCurve, 1);
  ASSERT_TRUE(d.GradientCB->isChecked());
  ASSERT_EQ(d.DensitySB->value(), 8);
  ASSERT_NE(d.DensitySample, nullptr);
  ASSERT_NE(d.LengthSample, nullptr);
  auto dark = [](QWidget* w, int px, int py) { return qGray(w->grab().toImage().pixel(px, py)) < 100; };
  const int below = d.DensitySample->height() - 8;  // on the shafts, under the heads
  for (int ax = 2; ax < d.DensitySample->width(); ax += 24) {
    EXPECT_TRUE(dark(d.DensitySample, ax, below)) << ax;
    EXPECT_TRUE(dark(d.DensitySample, ax, 1)) << ax;  // the tip at the top
    if (ax + 12 < d.DensitySample->width()) EXPECT_FALSE(dark(d.DensitySample, ax + 12, below)) << ax;
  }
  d.DensitySB->setValue(10);  // every cell: 8 pixels apart
  EXPECT_TRUE(dark(d.DensitySample, 10, below));
  EXPECT_TRUE(dark(d.LengthSample, 30, 8));
  EXPECT_TRUE(dark(d.LengthSample, 52, 9));    // inside the head: 8 back, 2.7 wide
  EXPECT_FALSE(dark(d.LengthSample, 52, 13));  // beside it
  EXPECT_FALSE(dark(d.LengthSample, 70, 8));   // beyond the tip
  d.LengthSB->setValue(100);
  EXPECT_TRUE(dark(d.LengthSample, 80, 8));
  d.ArrowHeadSB->setValue(2);  // 6 long: x = 88 lies behind the head
  EXPECT_FALSE(dark(d.LengthSample, 88, 11));
  d.ArrowHeadSB->setValue(5);  // 15 long: 12 back it is 4 wide
  EXPECT_TRUE(dark(d.LengthSample, 88, 11));
  d.reject();
}

TEST_F(PlotModifyTest, AChangeGoesToEverySelectedCurveOnlyWhereItChanged) {
  PlotOfTwoCurves();
  CurveOf(1).Symbol = 4;
  CurveOf(2).Symbol = 7;
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  Select(d, {0, 1}, 1);
  EXPECT_EQ(d.SelectedCount, 2);
  EXPECT_FALSE(d.GroupBox5->isEnabled());  // axes are not carried
  d.ColorBox->setCurrentIndex(9);
  d.ApplyClick();
  EXPECT_EQ(CurveOf(1).Color, 9);
  EXPECT_EQ(CurveOf(2).Color, 9);
  EXPECT_EQ(CurveOf(1).Symbol, 4);
  EXPECT_EQ(CurveOf(2).Symbol, 7);
  d.reject();
  EXPECT_NE(CurveOf(1).Color, 9);
}

TEST_F(PlotModifyTest, ACurveMovedToANewRightAxisGetsItsTitle) {
  PlotOfTwoCurves();
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  EXPECT_TRUE(d.Y2RB->isEnabled());  // two curves: a right axis may be made
  EXPECT_EQ(d.PlotListBox->item(1)->text().toStdString().find("(Y2)"), std::string::npos);
  d.Y2RB->setChecked(true);
  d.ApplyClick();
  EXPECT_EQ(CurveOf(2).YSide, 2);
  // The line names the new axis at once, not only when the dialog is opened again.
  EXPECT_EQ(d.PlotListBox->item(1)->text().toStdString(), "2.  w (Y2) vs x");
  EXPECT_EQ(d.PlotListBox->item(0)->text().toStdString(), "1.  y vs x");
  int titles = 0;
  for (const kov::TPlotTextRec& t : Working().TextItems)
    if (t.AxisTitleMark == 3) {
      ++titles;
      EXPECT_EQ(t.Text.rfind("w  ", 0), 0u) << t.Text;
      EXPECT_EQ(t.TextRect.Left, Working().Settings.PlotRect.Right + 55);
    }
  EXPECT_EQ(titles, 1);
  d.OKBtnClick();
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.Curves[1].YSide, 2);
}

// The new right axis spans the moved curve's own values at once (rounded
// outwards to whole steps), while the left axis keeps its range.
TEST_F(PlotModifyTest, ANewRightAxisTakesItsCurvesOwnRange) {
  PlotOfTwoCurves();
  // w from 300 to 1800, far above the left axis's y (2.5 to 12.5).
  for (Extended& v : CurveOf(2).YValues) v *= 100;
  const Extended leftMin = CurveOf(1).ScaleMin[kov::AxisY], leftMax = CurveOf(1).ScaleMax[kov::AxisY];
  ASSERT_LT(leftMax, 100);
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  d.PlotListBox->setCurrentRow(1);
  d.Y2RB->setChecked(true);
  d.ApplyClick();
  ASSERT_EQ(CurveOf(2).YSide, 2);
  const Extended min = CurveOf(2).ScaleMin[kov::AxisY], max = CurveOf(2).ScaleMax[kov::AxisY];
  EXPECT_LE(min, 300);
  EXPECT_GE(min, 0);
  EXPECT_GE(max, 1800);
  EXPECT_LE(max, 2000);
  EXPECT_GT(CurveOf(2).Divisions[kov::AxisY], 0);
  EXPECT_EQ(CurveOf(1).ScaleMin[kov::AxisY], leftMin);
  EXPECT_EQ(CurveOf(1).ScaleMax[kov::AxisY], leftMax);
  // The tool bar leaves the new axis's numbers and title free: it stands
  // right of the title.
  const kov::TPlotTextRec* title = nullptr;
  for (const kov::TPlotTextRec& t : Working().TextItems)
    if (t.AxisTitleMark == 3) title = &t;
  ASSERT_NE(title, nullptr);
  EXPECT_GT(Working().Settings.ToolBarLeft, title->TextRect.Left);
  d.OKBtnClick();
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.Curves[1].ScaleMax[kov::AxisY], max);
}

TEST_F(PlotModifyTest, DeletingCurvesDownToNoneDisposesOfThePlot) {
  PlotOfTwoCurves();
  {
    TModPlot d(*kov::PlotWindow());
    d.FormActivate();
    Select(d, {0}, 0);
    d.DeleteClick();
    ASSERT_EQ(d.PlotListBox->count(), 1);
    EXPECT_EQ(d.PlotListBox->item(0)->text().toStdString().rfind("1.  w vs x", 0), 0u);
    d.reject();  // Cancel brings it back
  }
  ASSERT_EQ(Working().Settings.Curves.size(), 2u);
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  Select(d, {0, 1}, 1);
  d.DeleteClick();
  EXPECT_EQ(d.PlotListBox->count(), 0);
  d.OKBtnClick();
  EXPECT_EQ(kov::Plots.Count(), 0);
}

// With other plots left, the window shows the first plot after the emptied
// one has gone.
TEST_F(PlotModifyTest, AnEmptiedPlotGoesAndTheFirstPlotIsShown) {
  PlotOfTwoCurves();
  kov::TPlotForm* w = kov::PlotWindow();
  w->DuplicatePlot(0);
  w->DuplicatePlot(0);
  ASSERT_EQ(kov::Plots.Count(), 3);
  w->SelectTab(1);
  TModPlot d(*w);
  d.FormActivate();
  Select(d, {0, 1}, 1);
  d.DeleteClick();
  d.OKBtnClick();
  ASSERT_EQ(kov::Plots.Count(), 2);
  EXPECT_EQ(w->TabBar()->currentIndex(), 0);
  EXPECT_EQ(w->WorkingPlotNumber(), 1);
}

TEST_F(PlotModifyTest, ASizeBelowHalfAnInchIsRefusedAndTheDialogStaysOpen) {
  PlotOfTwoCurves();
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  if (d.Unit() == "cm") d.WidthUnitsClick();
  ASSERT_EQ(d.Unit(), "in");
  const int right = Working().Settings.PlotRect.Right;
  d.Width->setText(QStringLiteral("0.4"));
  d.OKBtnClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(Working().Settings.PlotRect.Right, right);
  EXPECT_EQ(d.Width->selectedText().toStdString(), "0.4");
  // 3 in at the plot's resolution.
  d.Width->setText(QStringLiteral("3"));
  d.OKBtnClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const int ppi = kov::PlotPixelsPerInch(Working().Settings, true);
  EXPECT_EQ(Working().Settings.PlotRect.Right - Working().Settings.PlotRect.Left, 3 * ppi);
  // The unit panel turns inches into centimetres.
  TModPlot e(*kov::PlotWindow());
  e.FormActivate();
  e.Width->setText(QStringLiteral("2"));
  e.WidthUnitsClick();
  EXPECT_EQ(e.Unit(), "cm");
  EXPECT_EQ(e.Width->text().toStdString(), "5.08");
  e.reject();
}

TEST_F(PlotModifyTest, ARightButtonDragReordersTheCurvesAtApply) {
  PlotOfTwoCurves();
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  d.MoveLine(1, 0);
  EXPECT_TRUE(d.Reordered->isVisibleTo(&d));
  d.ApplyClick();
  EXPECT_FALSE(d.Reordered->isVisibleTo(&d));
  EXPECT_EQ(CurveOf(1).AxisName[kov::AxisY], "w");
  EXPECT_EQ(CurveOf(1).CurveNumber, 1);
  EXPECT_EQ(d.PlotListBox->item(0)->text().toStdString().rfind("1.  w vs x", 0), 0u);
  d.OKBtnClick();
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.Curves[0].AxisName[kov::AxisY], "w");
}

// A right-button drag by the mouse: line From pressed, let go at the point
// To of the list's viewport.
void RightDrag(TModPlot& d, int from, QPoint to) {
  QWidget* v = d.PlotListBox->viewport();
  const QPoint at = d.PlotListBox->visualItemRect(d.PlotListBox->item(from)).center();
  auto send = [v](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(p), QPointF(v->mapToGlobal(p)), Qt::RightButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(v, &e);
  };
  send(QEvent::MouseButtonPress, at, Qt::RightButton);
  send(QEvent::MouseMove, to, Qt::RightButton);
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Until Apply puts the curves in the list's order, a line dragged elsewhere
// still stands for its own curve: a click shows that curve and Delete takes
// that curve away, whatever place the line now has. A drag let go outside the
// list moves nothing.
TEST_F(PlotModifyTest, ALineDraggedElsewhereStillStandsForItsCurve) {
  PlotOfTwoCurves();
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  d.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(d.PlotListBox->count(), 2);
  const QRect second = d.PlotListBox->visualItemRect(d.PlotListBox->item(1));
  // Outside the list: nothing moves.
  RightDrag(d, 0, QPoint(second.center().x(), d.PlotListBox->viewport()->height() + 40));
  EXPECT_FALSE(d.Reordered->isVisibleTo(&d));
  EXPECT_EQ(d.PlotListBox->item(0)->text().toStdString().rfind("1.  y vs x", 0), 0u);
  RightDrag(d, 0, second.center());
  ASSERT_TRUE(d.Reordered->isVisibleTo(&d));
  // Line 2 now names curve 1 (y) and is the selected line.
  ASSERT_EQ(d.PlotListBox->item(1)->text().toStdString().rfind("1.  y vs x", 0), 0u);
  EXPECT_TRUE(d.PlotListBox->item(1)->isSelected());
  EXPECT_EQ(d.ShownCurve, 0);
  // A click on line 1 shows curve 2 (w).
  Select(d, {0}, 0);
  EXPECT_EQ(d.ShownCurve, 1);
  Select(d, {1}, 1);
  EXPECT_EQ(d.ShownCurve, 0);
  d.DeleteClick();
  ASSERT_EQ(Working().Settings.Curves.size(), 1u);
  EXPECT_EQ(CurveOf(1).AxisName[kov::AxisY], "w");
  ASSERT_EQ(d.PlotListBox->count(), 1);
  EXPECT_EQ(d.PlotListBox->item(0)->text().toStdString().rfind("1.  w vs x", 0), 0u);
  d.reject();
}

TEST_F(PlotModifyTest, ErrorBarsFromTheirDialogHiddenByTheBoxAndDroppedAtOK) {
  PlotOfTwoCurves();
  TModPlot d(*kov::PlotWindow());
  d.ExecErrorBarDlg = [](kov::TErrorBarDlg& e) {
    e.Sides[0].RelativeRB->setChecked(true);
    e.Sides[0].RelativeEdit->setText(QStringLiteral("0.05"));
    e.OKBtnClick();
    return e.result();
  };
  d.FormActivate();
  d.ErrorBarsYCB->setChecked(true);
  // w = 3 .. 18: five per cent of each.
  ASSERT_EQ(CurveOf(2).PlusErrors[kov::AxisY].size(), 6u);
  EXPECT_NEAR(static_cast<double>(CurveOf(2).PlusErrors[kov::AxisY][0]), 0.15, 1e-15);
  EXPECT_NEAR(static_cast<double>(CurveOf(2).PlusErrors[kov::AxisY][5]), 0.9, 1e-15);
  d.ApplyClick();
  EXPECT_EQ(CurveOf(2).ErrorBars[kov::AxisY], 1);
  d.ErrorBarsYCB->setChecked(false);  // hidden, kept until OK
  d.ApplyClick();
  EXPECT_EQ(CurveOf(2).ErrorBars[kov::AxisY], 0);
  EXPECT_EQ(CurveOf(2).PlusErrors[kov::AxisY].size(), 6u);
  d.OKBtnClick();
  EXPECT_TRUE(kov::Plots.Plot(1)->Settings.Curves[1].PlusErrors[kov::AxisY].empty());
}

TEST_F(PlotModifyTest, ANewRowRangeOfTheDataDialogIsReadAtApply) {
  PlotOfTwoCurves();
  CurveOf(2).HotWire = 1;
  TModPlot d(*kov::PlotWindow());
  d.ExecHotWireDlg = [](kov::THotWirePropDlg& h) {
    h.SpinFirst->setValue(3);
    h.OKBtnClick();
    return h.result();
  };
  d.FormActivate();
  EXPECT_TRUE(d.HotWirePropsB->isEnabled());
  d.HotWirePropsBClick();
  EXPECT_EQ(CurveOf(2).PointTotal(), 6);  // not read before Apply
  d.ApplyClick();
  ASSERT_EQ(CurveOf(2).PointTotal(), 4);
  EXPECT_EQ(CurveOf(2).XValues[0], 3);
  EXPECT_EQ(CurveOf(2).YValues[0], 9);
  d.reject();
  EXPECT_EQ(CurveOf(2).PointTotal(), 6);
}

// Error bars shown, then new rows chosen in the data dialog: Apply reads the
// rows and drops the bars, and the "Y-axis" box no longer claims them (it
// stayed checked over a curve without bars until the dialog was opened again).
TEST_F(PlotModifyTest, ErrorBarsDroppedByANewRowRangeLeaveTheirBoxUnchecked) {
  PlotOfTwoCurves();
  CurveOf(2).HotWire = 1;
  TModPlot d(*kov::PlotWindow());
  d.ExecErrorBarDlg = [](kov::TErrorBarDlg& e) {
    e.Sides[0].RelativeRB->setChecked(true);
    e.Sides[0].RelativeEdit->setText(QStringLiteral("0.05"));
    e.OKBtnClick();
    return e.result();
  };
  d.ExecHotWireDlg = [](kov::THotWirePropDlg& h) {
    h.SpinFirst->setValue(3);
    h.OKBtnClick();
    return h.result();
  };
  d.FormActivate();
  d.ErrorBarsYCB->setChecked(true);
  d.ApplyClick();
  ASSERT_EQ(CurveOf(2).ErrorBars[kov::AxisY], 1);
  d.HotWirePropsBClick();
  d.ApplyClick();
  ASSERT_EQ(CurveOf(2).PointTotal(), 4);
  EXPECT_TRUE(CurveOf(2).PlusErrors[kov::AxisY].empty());
  EXPECT_EQ(CurveOf(2).ErrorBars[kov::AxisY], 0);
  EXPECT_FALSE(d.ErrorBarsYCB->isChecked());
  EXPECT_TRUE(d.ErrorBarsYCB->isEnabled());
  // Checking it again asks for new bars, for the rows the curve has now.
  d.ErrorBarsYCB->setChecked(true);
  EXPECT_EQ(CurveOf(2).PlusErrors[kov::AxisY].size(), 4u);
  // The change is still pending: Apply and OK read the rows again, and the
  // bars made for them stay (they were dropped again, silently).
  d.ApplyClick();
  EXPECT_TRUE(d.ErrorBarsYCB->isChecked());
  EXPECT_EQ(CurveOf(2).ErrorBars[kov::AxisY], 1);
  d.OKBtnClick();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  const TPlotCurveRec& kept = kov::Plots.Plot(1)->Settings.Curves[1];
  EXPECT_EQ(kept.PointTotal(), 4);
  EXPECT_EQ(kept.ErrorBars[kov::AxisY], 1);
  ASSERT_EQ(kept.PlusErrors[kov::AxisY].size(), 4u);
  // w = 3 x at x = 3 .. 6: five per cent of 9 .. 18.
  EXPECT_NEAR(static_cast<double>(kept.PlusErrors[kov::AxisY][0]), 0.45, 1e-12);
  EXPECT_NEAR(static_cast<double>(kept.PlusErrors[kov::AxisY][3]), 0.9, 1e-12);
}

// A data source chosen for a curve and a drag of its line before Apply: the
// change stays with its curve, which is read from the new rows at Apply; the
// curve that took its old place keeps its own source and points.
TEST_F(PlotModifyTest, ASourceChangeFollowsItsCurveWhenTheLinesAreReordered) {
  PlotOfTwoCurves();
  CurveOf(2).HotWire = 1;
  TModPlot d(*kov::PlotWindow());
  d.ExecHotWireDlg = [](kov::THotWirePropDlg& h) {
    h.SpinFirst->setValue(3);
    h.OKBtnClick();
    return h.result();
  };
  d.FormActivate();
  ASSERT_EQ(d.ShownCurve, 1);
  d.HotWirePropsBClick();
  d.MoveLine(1, 0);
  d.ApplyClick();
  ASSERT_EQ(CurveOf(1).AxisName[kov::AxisY], "w");
  ASSERT_EQ(CurveOf(1).PointTotal(), 4);
  EXPECT_EQ(CurveOf(1).XValues[0], 3);
  EXPECT_EQ(CurveOf(1).FirstRow, 3);
  // A click in the list drops only changes not applied: y stays as it was.
  Select(d, {1}, 1);
  EXPECT_EQ(CurveOf(2).AxisName[kov::AxisY], "y");
  EXPECT_EQ(CurveOf(2).PointTotal(), 6);
  EXPECT_EQ(CurveOf(2).FirstRow, 1);
  EXPECT_EQ(CurveOf(1).PointTotal(), 4);
  d.reject();
  EXPECT_EQ(CurveOf(1).AxisName[kov::AxisY], "y");
  EXPECT_EQ(CurveOf(2).PointTotal(), 6);
}

// Blank cells in the chosen rows: the question names the column that holds
// the blank, X looked at before Y.
TEST_F(PlotModifyTest, TheMissingDataQuestionNamesTheColumnWithTheBlank) {
  PlotOfTwoCurves();
  CurveOf(2).HotWire = 1;
  kov::TTableForm* f = kov::Tables.TableForms[kov::tkParametric].get();
  ASSERT_NE(f, nullptr);
  struct Case {
    int col, row;
    const char* asked;
  } cases[] = {{1, 4, "Missing data in row 4 for x"}, {3, 2, "Missing data in row 2 for w"}};
  for (const Case& c : cases) {
    std::string text;
    uint8_t input = 0;
    const Extended kept = f->GetMyCell(0, c.row, c.col, text, input, 0);
    f->SetmyCell(0, 1, kov::BlankValue, c.row, c.col, 1);
    std::string asked;
    TModPlot d(*kov::PlotWindow());
    d.ExecHotWireDlg = [&asked](kov::THotWirePropDlg& h) {
      h.Ask = [&asked](int message) {
        asked = kov::MessageText(message);
        return false;
      };
      h.OKBtnClick();
      return h.result();
    };
    d.FormActivate();
    d.HotWirePropsBClick();
    EXPECT_EQ(asked.substr(0, asked.find('.')), c.asked) << asked;
    d.reject();
    f->SetmyCell(0, 1, kept, c.row, c.col, 1);
  }
}

TEST_F(PlotModifyTest, GetDataCopiesTheShownCurveIntoANewLookupTable) {
  PlotOfTwoCurves();
  TModPlot d(*kov::PlotWindow());
  std::vector<std::string> answers = {"Points"};
  d.AskLookupName = [&answers](std::string& name) {
    if (answers.empty()) return false;
    name = answers.front();
    answers.erase(answers.begin());
    return true;
  };
  d.FormActivate();
  d.DumpDataBtnClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  ASSERT_EQ(kov::Tables.TableLists[kov::tkLookup].size(), 1u);
  EXPECT_EQ(kov::Tables.TableLists[kov::tkLookup][0]->Name, "Points");
  kov::TTableForm* f = kov::Tables.TableForms[kov::tkLookup].get();
  ASSERT_NE(f, nullptr);
  std::string text;
  uint8_t input = 0;
  EXPECT_EQ(f->GetMyCell(0, 6, 1, text, input, 2), 6);
  EXPECT_EQ(f->GetMyCell(0, 6, 2, text, input, 2), 18);
  f->GetMyCell(0, -1, 2, text, input, 2);
  EXPECT_EQ(text, "w");
  // The same name again only beeps: nothing is made.
  TModPlot e(*kov::PlotWindow());
  answers = {"points"};
  e.AskLookupName = d.AskLookupName;
  e.FormActivate();
  e.DumpDataBtnClick();
  EXPECT_EQ(kov::Tables.TableLists[kov::tkLookup].size(), 1u);
  e.reject();
}

// The name Get Data asks for is a table's name: one typed with an emoji
// makes the table "Punkte ?" and the user is told so; accents get no word.
TEST_F(PlotModifyTest, GetDataTellsWhatTheTableNameCannotKeep) {
  PlotOfTwoCurves();
  struct {
    QString typed;
    std::string name;
    size_t told;
  } cases[] = {
      {QString::fromUtf8("W\xC3\xA4rme"), "W\xE4rme", 0},
      {QStringLiteral("Punkte ") + kovtest::Emoji(), "Punkte ?", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Interface().Shown.size();
    TModPlot d(*kov::PlotWindow());
    d.FormActivate();
    const QString typed = c.typed;
    kovtest::WhenShown<QInputDialog>([typed](QInputDialog* box) {
      box->setTextValue(typed);
      box->accept();
    });
    d.DumpDataBtnClick();
    ASSERT_FALSE(kov::Tables.TableLists[kov::tkLookup].empty());
    EXPECT_EQ(kov::Tables.TableLists[kov::tkLookup].back()->Name, c.name);
    const std::vector<std::string> said = kovtest::UnkeptWarnings(Interface().Shown, before);
    ASSERT_EQ(said.size(), c.told);
    if (c.told) {
      EXPECT_NE(said[0].find("U+1F600"), std::string::npos) << said[0];
    }
    if (d.isVisible()) d.reject();
  }
}

TEST_F(PlotModifyTest, TheMenuAndADoubleClickInsideThePlotOpenTheDialog) {
  PlotOfTwoCurves();
  int opened = 0;
  const auto shown = kov::PlotTestSeams().ExecModifyPlot;
  kov::PlotTestSeams().ExecModifyPlot = [&opened](TModPlot& d) {
    ++opened;
    EXPECT_EQ(d.PlotListBox->count(), 2);
    d.reject();
    return static_cast<int>(QDialog::Rejected);
  };
  kov::ShowPlotWindow();
  FlushEvents();
  Trigger("ModifyPlot1");
  EXPECT_EQ(opened, 1);
  const kov::TSmallRect r = Working().Settings.PlotRect;
  // A double click comes after the press of its first click.
  const QPoint inside((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  kov::TPlotEditController& c = kov::PlotEditingOf(*kov::PlotWindow()).Controller();
  c.MousePress(inside, Qt::LeftButton, Qt::NoModifier);
  c.MouseRelease(inside, Qt::LeftButton, Qt::NoModifier);
  c.DoubleClick(inside, Qt::NoModifier);
  EXPECT_EQ(opened, 2);
  kov::PlotTestSeams().ExecModifyPlot = shown;
}

TEST_F(PlotModifyTest, ExchangeOfXAndYRunsOncePerChangeOfTheBox) {
  PlotOfTwoCurves();
  // The exchange is offered only when the curves share the Y range.
  CurveOf(2).ScaleMin[kov::AxisY] = CurveOf(1).ScaleMin[kov::AxisY];
  CurveOf(2).ScaleMax[kov::AxisY] = CurveOf(1).ScaleMax[kov::AxisY];
  const Extended x0 = CurveOf(1).XValues[0], y0 = CurveOf(1).YValues[0];  // 1 and 2.5
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  ASSERT_TRUE(d.XChange->isVisibleTo(&d));
  ASSERT_TRUE(d.XChange->isEnabled());
  d.XChange->setChecked(true);
  d.ApplyClick();
  EXPECT_EQ(CurveOf(1).XValues[0], y0);
  d.ApplyClick();  // the box did not change: no second exchange
  EXPECT_EQ(CurveOf(1).XValues[0], y0);
  d.XChange->setChecked(false);
  d.ApplyClick();
  EXPECT_EQ(CurveOf(1).XValues[0], x0);
  // Checked and applied, then unchecked: OK keeps the exchange applied in
  // this opening.
  d.XChange->setChecked(true);
  d.ApplyClick();
  d.XChange->setChecked(false);
  d.OKBtnClick();
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.Curves[0].XValues[0], y0);
}

// The "None" line of the line list is named once, by its text: its sample
// beside it stays blank, as does the set-up dialog's.
TEST_F(PlotModifyTest, TheNoneLineIsNamedOnceNotAlsoInItsSample) {
  PlotOfTwoCurves();
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  kov::TPlotSetup setup;
  setup.FormActivate();
  for (QComboBox* box : {d.LineBox, setup.LineBox}) {
    ASSERT_GE(box->count(), 2);
    EXPECT_EQ(box->itemText(0).toStdString(), "None");
    const QImage none = box->itemIcon(0).pixmap(64, 16).toImage();
    int dark = 0;
    for (int y = 0; y < none.height(); ++y)
      for (int x = 0; x < none.width(); ++x) dark += qGray(none.pixel(x, y)) < 128;
    EXPECT_EQ(dark, 0) << "ink in the None sample";
    // A drawn line still has its sample.
    const QImage solid = box->itemIcon(1).pixmap(64, 16).toImage();
    int ink = 0;
    for (int y = 0; y < solid.height(); ++y)
      for (int x = 0; x < solid.width(); ++x) ink += qGray(solid.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20);
  }
  setup.reject();
  d.reject();
}

// Keys typed into a spin box as the user presses them.
void TypeKeys(QSpinBox* box, const char* text) {
  for (const char* p = text; *p; ++p) {
    const QString key(QChar::fromLatin1(*p));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (*p - '0'), Qt::NoModifier, key);
    QCoreApplication::sendEvent(box, &press);
  }
}

TEST_F(PlotModifyTest, ShowEveryTypedBeyondTheCurvesPointsBecomesTheLargestAllowed) {
  PlotOfTwoCurves();
  const int most = CurveOf(2).PointTotal() - 1;
  ASSERT_GE(most, 2);
  ASSERT_LT(most, 7);  // so that 70 and 80 are beyond it
  TModPlot d(*kov::PlotWindow());
  d.FormActivate();
  EXPECT_EQ(d.SpinShow->maximum(), most);
  struct Case { const char* Typed; int Shown; };
  const Case cases[] = {{"70", most}, {"2", 2}, {"999", most}};
  for (const Case& c : cases) {
    d.SpinShow->selectAll();
    TypeKeys(d.SpinShow, c.Typed);
    d.SpinShow->interpretText();
    EXPECT_EQ(d.SpinShow->value(), c.Shown) << c.Typed;
  }
  d.SpinShow->selectAll();
  TypeKeys(d.SpinShow, "80");
  d.ApplyClick();
  EXPECT_EQ(CurveOf(2).SymbolEvery, most);
  d.reject();
}

}  // namespace
}  // namespace kovtest
