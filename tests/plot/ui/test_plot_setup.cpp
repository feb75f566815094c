// The X-Y plot set-up dialog over a solved parametric table: the proposed
// scales, a new plot with its axis titles, an overlay on a second Y axis,
// several Y columns at once, the refusals that keep the dialog open, Cancel,
// and the macro lines recorded.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QApplication>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <string>
#include <vector>

#include "PlotTableTest.h"
#include "TypedText.h"
#include "app/CommandState.h"
#include "app/SolveTable.h"
#include "core/Numbers.h"
#include "core/TextUtil.h"
#include "plot/PlotModel.h"
#include "plot/ui/FormatStyleBox.h"
#include "plot/ui/PlotCanvas.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotSetupDlg.h"
#include "plot/ui/PlotTestSeams.h"
#include "plot/ui/SmallPlotDialogs.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"

namespace kovtest {
namespace {

using kov::Extended;
using kov::TPlotCurveRec;
using kov::TPlotSetup;

class PlotSetupTest : public PlotTableTest {
 protected:
  static Extended Value(const QLineEdit* box) {
    bool ok = false;
    const Extended v = kov::TextToValue(box->text().toStdString(), ok);
    EXPECT_TRUE(ok) << box->text().toStdString();
    return v;
  }
  static void ChooseY(TPlotSetup& d, std::initializer_list<int> rows) {
    d.ListBoxY->clearSelection();
    for (int r : rows) d.ListBoxY->item(r)->setSelected(true);
    d.ListBoxYClick();
  }
};

TEST_F(PlotSetupTest, NewPlotThenOverlayOnASecondYAxis) {
  SolvedTable();
  // ---- A new plot of y against x.
  TPlotSetup d;
  d.FormActivate();
  EXPECT_EQ(d.windowTitle().toStdString(), "New Plot Setup");
  EXPECT_EQ(d.TitleEdit->text().toStdString(), "Plot 1");
  ASSERT_EQ(d.ListBoxX->count(), 3);
  EXPECT_EQ(d.ListBoxX->item(0)->text().toStdString(), "x");
  EXPECT_FALSE(d.OKBtn->isEnabled());  // no Y column yet
  EXPECT_EQ(d.SpinFirst->value(), 1);
  EXPECT_EQ(d.SpinLast->value(), 6);
  // X 1 .. 6: step 1, five divisions of 1.
  EXPECT_EQ(Value(d.MinXV), 1);
  EXPECT_EQ(Value(d.MaxXV), 6);
  EXPECT_EQ(Value(d.IntervalVX), 1);
  ChooseY(d, {1});
  EXPECT_TRUE(d.OKBtn->isEnabled());
  // Y 2.5 .. 12.5: the range 10 has decade 0 (log10 10 falls below 1), so
  // steps of 1: 2 .. 13 in five divisions of 2.2.
  EXPECT_EQ(Value(d.MinYV), 2);
  EXPECT_EQ(Value(d.MaxYV), 13);
  EXPECT_NEAR(static_cast<double>(Value(d.IntervalVY)), 2.2, 1e-9);
  EXPECT_EQ(d.AutoDivisions, 5);
  d.OKBtnClick();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  ASSERT_EQ(kov::Plots.Count(), 1);
  kov::TPlotRec* plot = kov::Plots.Plot(1);
  ASSERT_EQ(plot->Settings.Curves.size(), 1u);
  const TPlotCurveRec& c1 = plot->Settings.Curves[0];
  ASSERT_EQ(c1.PointTotal(), 6);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(c1.XValues[static_cast<size_t>(k)], k + 1);
    EXPECT_EQ(c1.YValues[static_cast<size_t>(k)], 2 * (k + 1) + 0.5L);
  }
  EXPECT_EQ(c1.ScaleMin[kov::AxisX], 1);
  EXPECT_EQ(c1.ScaleMax[kov::AxisX], 6);
  EXPECT_EQ(c1.Divisions[kov::AxisX], 5);
  EXPECT_EQ(c1.ScaleMin[kov::AxisY], 2);
  EXPECT_EQ(c1.ScaleMax[kov::AxisY], 13);
  EXPECT_EQ(c1.Divisions[kov::AxisY], 5);
  EXPECT_EQ(c1.MinorCount[kov::AxisY], 4);  // at most 5 divisions
  EXPECT_EQ(c1.YSide, 1);
  EXPECT_EQ(c1.AxisName[kov::AxisX], "x");
  EXPECT_EQ(c1.AxisName[kov::AxisY], "y");
  // The two axis titles of a new plot: X horizontal under it, Y vertical.
  ASSERT_EQ(plot->TextItems.size(), 2u);
  EXPECT_EQ(plot->TextItems[0].AxisTitleMark, 1);
  EXPECT_EQ(plot->TextItems[0].Text.rfind("x", 0), 0u);
  EXPECT_EQ(plot->TextItems[1].AxisTitleMark, 2);
  EXPECT_EQ(plot->TextItems[1].Text.rfind("y", 0), 0u);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0], "NewPlot  Table=PAR1  X=x  Y=y  Rows=1..6  Line=1  Symbol=0  Color=0");
  ASSERT_NE(kov::PlotWindow(), nullptr);
  EXPECT_EQ(kov::PlotWindow()->TabBar()->count(), 1);

  // ---- An overlay of w on the right axis.
  TPlotSetup o;
  o.OverlayMode = 1;
  o.FormActivate();
  EXPECT_EQ(o.windowTitle().toStdString(), "Setup Overlay on Plot 1");
  // The X axis is the plot's: shown and locked.
  EXPECT_FALSE(o.MinXV->isEnabled());
  EXPECT_EQ(Value(o.MinXV), 1);
  EXPECT_EQ(Value(o.MaxXV), 6);
  EXPECT_EQ(o.ListBoxX->currentRow(), 0);
  // The look proposed after the last curve's: next symbol and colour.
  EXPECT_EQ(o.SymbolBox->currentIndex(), 1);
  EXPECT_EQ(o.ColorBox->currentIndex(), 1);
  ChooseY(o, {2});
  o.YScaleBox->setCurrentIndex(1);
  o.YScaleBoxChange();
  EXPECT_TRUE(o.MinYV->isEnabled());
  // w 3 .. 18: steps of 10 give 0 .. 20; the empty top tenth and then the
  // bottom ninth go: 2 .. 18 in eight divisions of 2.
  EXPECT_EQ(Value(o.MinYV), 2);
  EXPECT_EQ(Value(o.MaxYV), 18);
  EXPECT_EQ(Value(o.IntervalVY), 2);
  o.OKBtnClick();
  ASSERT_EQ(o.result(), QDialog::Accepted);
  ASSERT_EQ(plot->Settings.Curves.size(), 2u);
  const TPlotCurveRec& c2 = plot->Settings.Curves[1];
  EXPECT_EQ(c2.YSide, 2);
  EXPECT_EQ(c2.XSide, 1);
  EXPECT_EQ(c2.CurveNumber, 2);
  EXPECT_EQ(c2.ScaleMin[kov::AxisY], 2);
  EXPECT_EQ(c2.ScaleMax[kov::AxisY], 18);
  EXPECT_EQ(c2.Divisions[kov::AxisY], 8);
  EXPECT_EQ(c2.ScaleMin[kov::AxisX], 1);  // the plot's X axis
  EXPECT_EQ(c2.ScaleMax[kov::AxisX], 6);
  ASSERT_EQ(c2.PointTotal(), 6);
  EXPECT_EQ(c2.YValues[5], 18);
  // The left axis keeps its scale.
  EXPECT_EQ(plot->Settings.Curves[0].ScaleMax[kov::AxisY], 13);
  // A title for the new right axis, right of the plot.
  ASSERT_EQ(plot->TextItems.size(), 3u);
  EXPECT_EQ(plot->TextItems[2].AxisTitleMark, 3);
  EXPECT_EQ(plot->TextItems[2].Text.rfind("w", 0), 0u);
  EXPECT_GT(plot->TextItems[2].TextRect.Left, plot->Settings.PlotRect.Right);
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[1], "OverlayPlot 1 Table=PAR1  X=x  Y=w  Rows=1..6  Line=1  Symbol=1  Color=Blue  RIGHT");

  // ---- A second overlay opens on the right axis, its scale shown and locked.
  TPlotSetup again;
  again.OverlayMode = 1;
  again.FormActivate();
  EXPECT_EQ(again.YScaleBox->currentIndex(), 1);
  EXPECT_FALSE(again.MinYV->isEnabled());
  EXPECT_EQ(Value(again.MinYV), 2);
  EXPECT_EQ(Value(again.MaxYV), 18);
  again.CancelBtnClick();
  EXPECT_EQ(plot->Settings.Curves.size(), 2u);  // an overlay's Cancel undoes nothing
}

// A curve's legend entry stands inside the plot's top-left corner with the
// curve's line before it: neither that sample nor the white ground behind
// the entry covers the plot's left frame line, thin or thick.
// The number-format menu of each axis names the formats in full; the box
// shows the letter of the one chosen, and OK takes that format.
TEST_F(PlotSetupTest, TheFormatMenuNamesTheFormatsAndTheBoxShowsTheLetter) {
  SolvedTable();
  TPlotSetup d;
  d.FormActivate();
  for (QComboBox* box : {d.XStylebox, d.YStyleBox}) {
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0).toStdString(), "Automatic");
    EXPECT_EQ(box->itemText(1).toStdString(), "Fixed decimal");
    EXPECT_EQ(box->itemText(2).toStdString(), "Exponential");
  }
  auto* x = dynamic_cast<kov::TFormatStyleBox*>(d.XStylebox);
  ASSERT_NE(x, nullptr);
  const struct { int row; const char* letter; uint8_t format; } cases[] = {
      {0, "A", kov::LabelAutomatic}, {1, "F", kov::LabelFixed}, {2, "E", kov::LabelExponential}};
  for (const auto& c : cases) {
    d.XStylebox->setCurrentIndex(c.row);
    EXPECT_EQ(x->Letter().toStdString(), c.letter);
  }
  d.XStylebox->setCurrentIndex(1);
  ChooseY(d, {1});
  d.OKBtnClick();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(kov::Plots.Plot(kov::Plots.Count())->Settings.Curves.back().LabelFormat[kov::AxisX], kov::LabelFixed);
}

TEST_F(PlotSetupTest, TheLegendEntryLeavesTheFrameLineWhole) {
  SolvedTable();
  TPlotSetup d;
  d.FormActivate();
  ChooseY(d, {1});
  d.LegendBox->setChecked(true);
  d.OKBtnClick();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  kov::TPlotWorkingCopy& plot = kov::PlotWindow()->WorkingPlot();
  const kov::TSmallRect frame = plot.Settings.PlotRect;
  const kov::TPlotTextRec* entry = nullptr;
  for (const kov::TPlotTextRec& t : plot.TextItems)
    if (t.LegendCurve == 1) entry = &t;
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Opaque, 1);
  for (int16_t thick : {0, 1}) {
    SCOPED_TRACE(thick);
    plot.Settings.BorderThick = thick;
    QImage img(frame.Right + 100, frame.Bottom + 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      QPainter p(&img);
      kov::PaintPlot(p, plot, kov::TPlotPaintOptions());
    }
    const kov::TSmallRect& r = entry->TextRect;  // as measured by the drawing
    ASSERT_LT(r.Top, r.Bottom);
    ASSERT_GT(r.Left, frame.Left);
    const QColor border = img.pixelColor(frame.Left, frame.Bottom - 5);
    EXPECT_NE(border, QColor(Qt::white));
    for (int y = r.Top - 1; y <= r.Bottom + 1; ++y) EXPECT_EQ(img.pixelColor(frame.Left, y), border) << y;
    // The sample is there, in the curve's colour, right of the frame.
    const int lineY = (r.Top + r.Bottom) / 2 - 1;
    int sample = 0;
    for (int x = frame.Left + 2; x < r.Left; ++x) sample += img.pixelColor(x, lineY) != QColor(Qt::white);
    EXPECT_GT(sample, 20);
  }
}

TEST_F(PlotSetupTest, TwoYColumnsMakeTwoCurvesWithAutoLookAndOneTitle) {
  SolvedTable();
  TPlotSetup d;
  d.FormActivate();
  const int symbolRows = d.SymbolBox->count();
  ChooseY(d, {1, 2});
  // "Auto" added to symbols and colours and chosen.
  EXPECT_EQ(d.SymbolBox->count(), symbolRows + 1);
  EXPECT_EQ(d.SymbolBox->currentText().toStdString(), "Auto");
  EXPECT_EQ(d.ColorBox->currentText().toStdString(), "Auto");
  // Both columns widen one range: 2.5 .. 18 on steps of 10: 0 .. 20; the
  // empty top tenth and then the bottom ninth go: 2 .. 18 in eighths.
  EXPECT_EQ(Value(d.MinYV), 2);
  EXPECT_EQ(Value(d.MaxYV), 18);
  EXPECT_EQ(Value(d.IntervalVY), 2);
  // Back to one column: the rows go again.
  ChooseY(d, {1});
  EXPECT_EQ(d.SymbolBox->count(), symbolRows);
  ChooseY(d, {1, 2});
  std::string asked;
  d.AskYAxisLabel = [&](std::string& text) {
    asked = text;
    text = "y and w";
    return true;
  };
  d.OKBtnClick();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(asked, "y,  w");
  kov::TPlotRec* plot = kov::Plots.Plot(1);
  ASSERT_EQ(plot->Settings.Curves.size(), 2u);
  const TPlotCurveRec &a = plot->Settings.Curves[0], &b = plot->Settings.Curves[1];
  EXPECT_EQ(a.FrameNumber, 1);
  EXPECT_EQ(b.FrameNumber, 2);
  // Auto: symbols and colours count on from the plot's next curve.
  EXPECT_EQ(a.Symbol, 1);
  EXPECT_EQ(b.Symbol, 2);
  EXPECT_EQ(a.Color, 0);
  EXPECT_EQ(b.Color, 1);
  // The second curve shares the first's axes.
  EXPECT_EQ(b.YSide, 1);
  EXPECT_EQ(b.ScaleMax[kov::AxisY], a.ScaleMax[kov::AxisY]);
  EXPECT_EQ(b.ScaleMin[kov::AxisX], a.ScaleMin[kov::AxisX]);
  // One Y title, with the text given.
  ASSERT_EQ(plot->TextItems.size(), 2u);
  EXPECT_EQ(plot->TextItems[1].Text, "y and w");
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].rfind("NewPlot  Table=PAR1  X=x  Y=y", 0), 0u);
  EXPECT_EQ(recorded[1].rfind("OverlayPlot 1 Table=PAR1  X=x  Y=w", 0), 0u);
}

// The input box for the Y-axis title of several Y columns is wide enough for
// its caption to be read whole beside the title bar's icon and buttons (a
// narrow box had the window manager cut it to "Enter ...s label").
TEST_F(PlotSetupTest, TheYAxisTitleBoxShowsItsWholeCaption) {
  SolvedTable();
  TPlotSetup d;
  d.FormActivate();
  ChooseY(d, {1, 2});
  QString caption, proposed;
  int width = 0, captionWidth = 0;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QInputDialog*>(w);
      if (!box || !box->isVisible()) continue;
      caption = box->windowTitle();
      proposed = box->textValue();
      width = box->width();
      captionWidth = box->fontMetrics().horizontalAdvance(caption);
      box->setTextValue(QStringLiteral("y and w"));
      box->accept();
    }
  });
  d.OKBtnClick();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(caption.toStdString(), "Enter the Y-Axis label");
  EXPECT_EQ(proposed.toStdString(), "y,  w");
  // Room for the caption and about 120 pixels of icon and buttons.
  EXPECT_GE(width, captionWidth + 120);
  ASSERT_GE(kov::Plots.Plot(1)->TextItems.size(), 2u);
  EXPECT_EQ(kov::Plots.Plot(1)->TextItems[1].Text, "y and w");
}

// A Y-axis title typed with a character the plot cannot keep is said, and
// the title keeps "?" in its place.
TEST_F(PlotSetupTest, TheYAxisTitleBoxTellsWhatItCannotKeep) {
  SolvedTable();
  TPlotSetup d;
  d.FormActivate();
  ChooseY(d, {1, 2});
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QInputDialog*>(w);
      if (!box || !box->isVisible()) continue;
      box->setTextValue(QStringLiteral("y und w ") + kovtest::Emoji());
      box->accept();
    }
  });
  const size_t before = Interface().Shown.size();
  d.OKBtnClick();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  ASSERT_GE(kov::Plots.Plot(1)->TextItems.size(), 2u);
  EXPECT_EQ(kov::Plots.Plot(1)->TextItems[1].Text, "y und w ?");
  const std::vector<std::string> said = kovtest::UnkeptWarnings(Interface().Shown, before);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("plot texts"), std::string::npos) << said[0];
}

TEST_F(PlotSetupTest, RefusedBoxesKeepTheDialogOpenAndCancelRemovesTheNewPlot) {
  SolvedTable();
  TPlotSetup d;
  d.FormActivate();
  ChooseY(d, {1});
  // A log Y axis with a minimum of 0.
  d.LogY->setChecked(true);
  d.LogYClick();
  d.MinYV->setText(QStringLiteral("0"));
  d.OKBtnClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_TRUE(kov::Plots.Plot(1)->Settings.Curves.empty());
  // An interval larger than the range.
  d.LinearY->setChecked(true);
  d.LinearYClick();
  d.IntervalVY->setText(QStringLiteral("50"));
  d.OKBtnClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_TRUE(kov::Plots.Plot(1)->Settings.Curves.empty());
  // Not a number.
  d.IntervalVY->setText(QStringLiteral("2"));
  d.MaxXV->setText(QStringLiteral("6..0"));
  d.OKBtnClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  // Cancel takes the new plot away again.
  ASSERT_EQ(kov::Plots.Count(), 1);
  d.CancelBtnClick();
  EXPECT_EQ(kov::Plots.Count(), 0);
  EXPECT_TRUE(recorded.empty());
}

// A question cancelled after the curves were made (the Y-axis title of
// several columns) keeps the dialog open and takes them back: OK again makes
// the plot once, with one title of the text given and one macro line a curve.
TEST_F(PlotSetupTest, ACancelledYAxisTitleTakesBackTheCurvesItsOkMade) {
  SolvedTable();
  TPlotSetup d;
  d.FormActivate();
  ChooseY(d, {1, 2});
  std::vector<std::string> asked;
  bool answer = false;
  d.AskYAxisLabel = [&](std::string& text) {
    asked.push_back(text);
    return answer;
  };
  d.OKBtnClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_TRUE(kov::Plots.Plot(1)->Settings.Curves.empty());
  EXPECT_TRUE(kov::Plots.Plot(1)->TextItems.empty());
  EXPECT_TRUE(recorded.empty());
  answer = true;
  d.OKBtnClick();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(asked, std::vector<std::string>({"y,  w", "y,  w"}));
  const kov::TPlotRec& plot = *kov::Plots.Plot(1);
  ASSERT_EQ(plot.Settings.Curves.size(), 2u);
  EXPECT_EQ(plot.Settings.Curves[0].FrameNumber, 1);
  EXPECT_EQ(plot.Settings.Curves[1].FrameNumber, 2);
  ASSERT_EQ(plot.TextItems.size(), 2u);  // the X and the Y title
  EXPECT_EQ(plot.TextItems[1].Text, "y,  w");
  EXPECT_EQ(recorded.size(), 2u);
}

// A log axis has no interval: its box and caption go, and no row of the
// axis group moves; back to linear both return.
// A lookup table whose first column holds texts: the texts of the plotted
// rows stand under the X axis, centred on their points, and a range starting
// at row 2 labels its first point with row 2's text; a crowded axis asks
// how many labels to skip.
TEST_F(PlotSetupTest, AStringXColumnLabelsItsPointsWithTheTexts) {
  kov::Tables.NewTableKind = kov::tkLookup;
  kov::Tables.TableRows[kov::tkLookup] = 4;
  kov::Tables.TableCols[kov::tkLookup] = 2;
  kov::TTableForm* l = kov::CreateTableForm();
  ASSERT_NE(l, nullptr);
  l->TableName = "Parts";
  l->MultipleTableRefresh();
  l->Columns->Header = "Part";
  l->Columns->Next->Header = "Cost";
  l->Columns->IsString = 1;
  l->Columns->Format = kov::MakeFormat(kov::fkString, 0);
  const char* names[] = {"A1", "A2", "A3", "A4"};
  for (int r = 1; r <= 4; ++r) {
    l->Columns->Values[static_cast<size_t>(r)] = kov::AddStringConstant(names[r - 1]);
    l->SetmyCell(0, 0, r * r, r, 2, 1);
  }
  ASSERT_NE(kov::ShowTableWindow(kov::tkLookup), nullptr);
  FlushEvents();
  struct Case { int First; std::vector<std::string> Labels; };
  const Case cases[] = {{1, {"A1", "A2", "A3", "A4"}}, {2, {"A2", "A3", "A4"}}};
  for (const Case& k : cases) {
    TPlotSetup d;
    d.FormActivate();
    ASSERT_EQ(d.ListBoxX->count(), 2);
    // The text column's font boxes stand in place of the format and scale
    // boxes; a number column brings those back.
    for (int x : {0, 1, 0}) {
      d.ListBoxX->setCurrentRow(x);
      d.ListBoxXClick();
      const bool text = x == 0;
      EXPECT_EQ(d.AxisLabelsBoxX->isHidden(), !text);
      for (QWidget* w : std::initializer_list<QWidget*>{d.MinXV, d.MaxXV, d.IntervalVX, d.XStylebox, d.LogX})
        EXPECT_EQ(w->isHidden(), text) << x;
    }
    ChooseY(d, {1});
    d.SpinFirst->setValue(k.First);
    d.SpinLast->setValue(4);
    d.show();
    FlushEvents();
    ASSERT_TRUE(d.AxisLabelsBoxX->isVisibleTo(&d));
    d.OKBtnClick();
    ASSERT_EQ(d.result(), QDialog::Accepted) << k.First;
    const kov::TPlotRec& p = *kov::Plots.Plot(kov::Plots.Count());
    const TPlotCurveRec& c = p.Settings.Curves.back();
    const kov::TSmallRect& r = p.Settings.PlotRect;
    const int n = static_cast<int>(k.Labels.size());
    std::vector<const kov::TPlotTextRec*> labels;
    for (const kov::TPlotTextRec& t : p.TextItems)
      if (t.Text.size() == 2 && t.Text[0] == 'A') labels.push_back(&t);
    ASSERT_EQ(labels.size(), k.Labels.size()) << k.First;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(labels[static_cast<size_t>(i)]->Text, k.Labels[static_cast<size_t>(i)]);
      // Point i+1 lies at (i + 1 - 0.5) / n of the axis, as its label.
      EXPECT_EQ(c.XValues[static_cast<size_t>(i)], i + 1);
      EXPECT_GT(labels[static_cast<size_t>(i)]->TextRect.Top, r.Bottom);
      if (i > 0) {
        const int step = labels[static_cast<size_t>(i)]->TextRect.Left - labels[static_cast<size_t>(i) - 1]->TextRect.Left;
        EXPECT_NEAR(step, (r.Right - r.Left) / static_cast<double>(n), 1.5) << k.First;
      }
    }
    const int left = labels[0]->TextRect.Left;
    EXPECT_LT(left, r.Left + (r.Right - r.Left) / (2 * n));
    EXPECT_GT(left, r.Left);
    EXPECT_EQ(c.ScaleMin[kov::AxisX], 0.5L);
    EXPECT_EQ(c.ScaleMax[kov::AxisX], n + 0.5L);
    d.hide();
  }
  // 40 labels on a narrow plot collide: the skip dialog is asked.
  kov::Tables.Reset();
  kov::Plots.Reset();
  kov::Tables.NewTableKind = kov::tkLookup;
  kov::Tables.TableRows[kov::tkLookup] = 40;
  kov::Tables.TableCols[kov::tkLookup] = 2;
  l = kov::CreateTableForm();
  ASSERT_NE(l, nullptr);
  l->MultipleTableRefresh();
  l->Columns->IsString = 1;
  l->Columns->Format = kov::MakeFormat(kov::fkString, 0);
  for (int r = 1; r <= 40; ++r) {
    l->Columns->Values[static_cast<size_t>(r)] = kov::AddStringConstant("Label " + std::to_string(r));
    l->SetmyCell(0, 0, r, r, 2, 1);
  }
  ASSERT_NE(kov::ShowTableWindow(kov::tkLookup), nullptr);
  FlushEvents();
  TPlotSetup d;
  d.FormActivate();
  d.ListBoxX->setCurrentRow(0);
  d.ListBoxXClick();
  ChooseY(d, {1});
  d.show();
  FlushEvents();
  // Cancelled, the question keeps the dialog open and takes back the curve
  // and titles its OK made; OK again makes them once.
  d.AskLabelSkip = [](kov::TSkipStrLabelDlg&) { return static_cast<int>(QDialog::Rejected); };
  d.OKBtnClick();
  ASSERT_NE(d.result(), QDialog::Accepted);
  EXPECT_TRUE(kov::Plots.Plot(kov::Plots.Count())->Settings.Curves.empty());
  EXPECT_TRUE(kov::Plots.Plot(kov::Plots.Count())->TextItems.empty());
  int proposed = -1;
  d.AskLabelSkip = [&](kov::TSkipStrLabelDlg& skip) {
    proposed = skip.SkipCount;
    skip.SkipCount = 4;
    return static_cast<int>(QDialog::Accepted);
  };
  d.OKBtnClick();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  EXPECT_GE(proposed, 1);
  const kov::TPlotRec& p = *kov::Plots.Plot(kov::Plots.Count());
  EXPECT_EQ(p.Settings.Curves.size(), 1u);
  EXPECT_EQ(p.TextItems.size(), 8u + 2u);  // the labels and the two axis titles
  int shown = 0;
  for (const kov::TPlotTextRec& t : p.TextItems) shown += t.Text.rfind("Label ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(shown, 8);  // rows 5, 10, .., 40
  EXPECT_EQ(p.Settings.Curves.back().Divisions[kov::AxisX], 5);
  d.hide();
}

// "Show array indices": each point of an arrays-table curve carries its
// array index, 6 pixels right of and 10 above the point, linked to it.
// An integral table that keeps a table per run of the last Solve Table
// offers its runs; the run chosen is the one plotted: y = k t^2 / 2 of run 2
// (k = 2) at t = 0, 0.5 .. 2 is t^2.
TEST_F(PlotSetupTest, TheRunsOfAnIntegralTableAreOfferedAsTabs) {
  Type("$IntegralTable t:0.5, y\ny = integral(k*t, t, 0, 2)\n");
  Trigger("CheckFormat1");
  kov::TTableForm* f = kov::MakeParametricTable({VarNo("k"), VarNo("y")}, 3, "Table 1");
  ASSERT_NE(f, nullptr);
  for (int r = 1; r <= 3; ++r) f->SetmyCell(0, 1, r, r, 1, 1);
  kov::ShowTableWindow(kov::tkParametric);
  FlushEvents();
  kov::Tables.FirstRun = 1;
  kov::Tables.LastRun = 3;
  kov::DoSolveTable();
  ASSERT_NE(kov::Tables.TableForms[kov::tkIntegral], nullptr);
  TPlotSetup d;
  d.FormActivate();
  d.WhichTableBox->setCurrentIndex(d.WhichTableBox->findData(kov::tkIntegral));
  d.WhichTableBoxChange();
  ASSERT_FALSE(d.TableIDBox->isHidden());
  ASSERT_EQ(d.TableIDBox->count(), 3);
  EXPECT_EQ(d.TableIDBox->itemText(0).toStdString(), "Run 1");
  EXPECT_EQ(d.TableIDBox->currentIndex(), 0);
  d.TableIDBox->setCurrentIndex(1);
  d.TableIDBoxChange();
  ASSERT_EQ(d.ListBoxX->count(), 2);
  d.ListBoxX->setCurrentRow(0);
  d.ListBoxXClick();
  ChooseY(d, {1});
  d.OKBtnClick();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  const TPlotCurveRec& c = kov::Plots.Plot(1)->Settings.Curves.at(0);
  EXPECT_EQ(c.TabNumber, 2);
  ASSERT_EQ(c.PointTotal(), 5);
  for (int k = 0; k < 5; ++k) {
    const double t = 0.5 * k;
    EXPECT_NEAR(static_cast<double>(c.XValues[static_cast<size_t>(k)]), t, 1e-9);
    // Within the integrator's error, far from runs 1 and 3 (t^2/2, 3t^2/2).
    EXPECT_NEAR(static_cast<double>(c.YValues[static_cast<size_t>(k)]), t * t, 1e-3) << t;
  }
}

TEST_F(PlotSetupTest, ShowArrayIndicesLabelsEveryPoint) {
  auto& form = kov::Tables.TableForms[kov::tkArrays];
  form = std::make_unique<kov::TTableForm>(kov::tkArrays);
  auto column = [](int no, const std::string& name, std::vector<Extended> v) {
    auto c = std::make_unique<kov::TTableColumn>();
    c->ColNo = no;
    c->Header = name;
    c->Values.assign(v.size() + 3, kov::BlankValue);
    for (size_t i = 0; i < v.size(); ++i) c->Values[i + 1] = v[i];
    return c;
  };
  form->Columns = column(1, "x", {0, 5, 10});
  form->Columns->Next = column(2, "y", {0, 50, 100});
  kov::Tables.TableRows[kov::tkArrays] = 3;
  kov::Tables.ArraysFirstRow = 1;
  TPlotSetup d;
  d.FormActivate();
  ASSERT_EQ(d.SourceTableKind, kov::tkArrays);
  d.ListBoxX->setCurrentRow(0);
  d.ListBoxXClick();
  ChooseY(d, {1});
  d.MinXV->setText(QStringLiteral("0"));
  d.MaxXV->setText(QStringLiteral("10"));
  d.MinYV->setText(QStringLiteral("0"));
  d.MaxYV->setText(QStringLiteral("100"));
  ASSERT_TRUE(d.LabelPointCB->isEnabled());
  d.LabelPointCB->setChecked(true);
  d.OKBtnClick();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  const kov::TPlotRec& p = *kov::Plots.Plot(kov::Plots.Count());
  const kov::TSmallRect& r = p.Settings.PlotRect;
  std::vector<const kov::TPlotTextRec*> marks;
  for (const kov::TPlotTextRec& t : p.TextItems)
    if (t.PointNumber > 0) marks.push_back(&t);
  ASSERT_EQ(marks.size(), 3u);
  for (int u = 1; u <= 3; ++u) {
    const kov::TPlotTextRec& t = *marks[static_cast<size_t>(u - 1)];
    EXPECT_EQ(t.Text, std::to_string(u));
    EXPECT_EQ(t.PointNumber, u);
    EXPECT_EQ(t.LegendCurve, -1);
    // x = 0, 5, 10 over 0..10 and y = 0, 50, 100 over 0..100.
    EXPECT_NEAR(t.TextRect.Left, r.Left + (r.Right - r.Left) * (u - 1) / 2.0 + 6, 1);
    EXPECT_NEAR(t.TextRect.Top, r.Bottom - (r.Bottom - r.Top) * (u - 1) / 2.0 - 10, 1);
  }
}

TEST_F(PlotSetupTest, LogHidesTheIntervalWithoutMovingTheRows) {
  SolvedTable();
  TPlotSetup d;
  d.FormActivate();
  ChooseY(d, {1});
  d.show();
  FlushEvents();
  struct TAxis {
    QRadioButton *Linear, *Log;
    QLineEdit *Min, *Interval;
    QCheckBox* Grid;
  };
  for (const TAxis& a : {TAxis{d.LinearX, d.LogX, d.MinXV, d.IntervalVX, d.GridX},
                         TAxis{d.LinearY, d.LogY, d.MinYV, d.IntervalVY, d.GridY}}) {
    QLabel* caption = nullptr;
    for (QLabel* l : a.Interval->parentWidget()->findChildren<QLabel*>())
      if (l->text() == QStringLiteral("Interval")) caption = l;
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    const QRect linear = a.Linear->geometry(), grid = a.Grid->geometry(), min = a.Min->geometry();
    a.Log->click();
    FlushEvents();
    EXPECT_FALSE(a.Interval->isVisible());
    EXPECT_FALSE(caption->isVisible());
    EXPECT_EQ(a.Linear->geometry(), linear);
    EXPECT_EQ(a.Grid->geometry(), grid);
    EXPECT_EQ(a.Min->geometry(), min);
    a.Linear->click();
    FlushEvents();
    EXPECT_TRUE(a.Interval->isVisible());
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(a.Grid->geometry(), grid);
  }
  d.hide();
}

TEST_F(PlotSetupTest, TheMenuCommandOpensTheDialog) {
  SolvedTable();
  bool shown = false;
  auto saved = kov::PlotTestSeams().ExecPlotSetup;
  kov::PlotTestSeams().ExecPlotSetup = [&](TPlotSetup& d) {
    shown = true;
    EXPECT_EQ(d.ListBoxX->count(), 3);
    // A bar plot: bar types instead of symbols, and no line.
    EXPECT_TRUE(d.BarBox->isVisibleTo(&d));
    EXPECT_FALSE(d.SymbolBox->isVisibleTo(&d));
    EXPECT_FALSE(d.LineBox->isVisibleTo(&d));
    EXPECT_FALSE(d.LineLabel->isVisibleTo(&d));
    EXPECT_EQ(d.SymbolLabel->text().toStdString(), "Bar type");
    return 0;
  };
  Trigger("BarPlot1");
  kov::PlotTestSeams().ExecPlotSetup = saved;
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace kovtest
