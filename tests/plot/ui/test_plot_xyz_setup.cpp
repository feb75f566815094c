// The X-Y-Z plot set-up dialog over a lookup table of z = x^2 + y^2 on an
// 11 x 11 grid of x, y from -1 to 1: what it proposes on opening, colour
// bands made from the menu command, a 3-D surface coloured by another
// column, a refused interval that keeps it open, and the 2-D table layout.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <string>
#include <vector>

#include "FrameTest.h"
#include "app/CommandState.h"
#include "core/Numbers.h"
#include "app/SolveTable.h"
#include "core/Settings.h"
#include "plot/PlotModel.h"
#include "plot/XYZSetup.h"
#include "plot/ui/ContourSetup.h"
#include "plot/ui/ModifyPlot.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotTestSeams.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"

namespace kovtest {
namespace {

using kov::TContourSetup;
using kov::TPlotCurveRec;

class ContourSetupTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    kov::Commands.Frame.MacroRecording = true;
    kov::Commands.Frame.RecordMacroLine = [this](const std::string& line) { recorded.push_back(line); };
  }
  void TearDown() override {
    kov::Commands.Frame.MacroRecording = false;
    kov::Commands.Frame.RecordMacroLine = nullptr;
    kov::PlotTestSeams().ExecContourSetup = [](TContourSetup& d) { return d.exec(); };
    kov::PlotTestSeams().ExecModifyPlot = [](kov::TModPlot& d) { return d.exec(); };
    kov::ContourOptions = kov::TContourOptions();
    kov::Plots.Reset();
    FrameTest::TearDown();
    kov::Tables.Reset();
  }
  // The lookup table x, y, z of the paraboloid, in its window.
  void ParaboloidLookup() {
    kov::Tables.NewTableKind = kov::tkLookup;
    kov::Tables.TableRows[kov::tkLookup] = 121;
    kov::Tables.TableCols[kov::tkLookup] = 3;
    kov::TTableForm* l = kov::CreateTableForm();
    ASSERT_NE(l, nullptr);
    l->TableName = "Lookup 1";
    l->MultipleTableRefresh();
    const char* names[] = {"x", "y", "z"};
    int c = 0;
    for (kov::TTableColumn* col = l->Columns.get(); col; col = col->Next.get()) col->Header = names[c++];
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j <= 10; ++j) {
        const int row = 11 * i + j + 1;
        const double x = -1 + 0.2 * i, y = -1 + 0.2 * j;
        l->SetmyCell(0, 0, x, row, 1, 1);
        l->SetmyCell(0, 0, y, row, 2, 1);
        l->SetmyCell(0, 0, x * x + y * y, row, 3, 1);
      }
    ASSERT_NE(kov::ShowTableWindow(kov::tkLookup), nullptr);
    FlushEvents();
  }
  static void Click(QRadioButton* b) { b->click(); }
  static double Node(const TPlotCurveRec& c, int first, int N, int i, int j) {
    return static_cast<double>(c.XValues[static_cast<size_t>(first + i * (N + 1) + j)]);
  }
  std::vector<std::string> recorded;
};

// The menu command opens the set-up filled from the lookup table; colour
// bands by the bi-quadratic method hold the paraboloid at the nodes, the
// plot window shows the new tab, and the macro line is recorded.
TEST_F(ContourSetupTest, MenuCommandMakesColourBandsFromALookupTable) {
  ParaboloidLookup();
  bool opened = false;
  kov::PlotTestSeams().ExecContourSetup = [&](TContourSetup& d) {
    opened = true;
    EXPECT_EQ(d.windowTitle().toStdString(), "X-Y-Z Plot Setup");
    EXPECT_EQ(d.TitleEdit->text().toStdString(), "Plot 1");
    EXPECT_EQ(d.WhichTableBox->currentText().toStdString(), "Lookup Table");
    EXPECT_EQ(d.ListBoxX->count(), 3);
    EXPECT_EQ(d.ListBoxX->currentRow(), 0);
    EXPECT_EQ(d.ListBoxY->currentRow(), 1);
    EXPECT_EQ(d.ListBoxZ->currentRow(), 2);
    EXPECT_EQ(d.SpinFirst->value(), 1);
    EXPECT_EQ(d.SpinLast->value(), 121);
    EXPECT_EQ(d.MinZV->text().toStdString(), "0");
    EXPECT_EQ(d.MaxZV->text().toStdString(), "2");
    EXPECT_EQ(d.IntervalVZ->text().toStdString(), "0.2");
    EXPECT_TRUE(d.LinesB->isChecked());
    EXPECT_EQ(d.LegendBox->text().toStdString(), "Label contours");
    EXPECT_EQ(d.ResolutionInd->value(), 25);
    Click(d.BandsB);
    EXPECT_EQ(d.LegendBox->text().toStdString(), "Include legend");
    d.MethodBox->setCurrentIndex(1);
    d.MethodBoxChange();
    EXPECT_TRUE(d.SmoothIndic->isHidden());  // smoothing belongs to the radial basis
    d.TitleEdit->setText(QStringLiteral("Iso test"));
    d.OKBtnClick();
    return d.result();
  };
  Trigger("ContourPlot1");
  ASSERT_TRUE(opened);
  ASSERT_EQ(kov::Plots.Count(), 1);
  const TPlotCurveRec& c = kov::Plots.Plot(1)->Settings.Curves.at(0);
  EXPECT_EQ(c.CurveKind, kov::CurveKindBands);
  const int N = 62;
  ASSERT_EQ(c.PointTotal(), (N + 1) * (N + 1) + 3);
  for (int i = 0; i <= N; i += 31)
    for (int j = 0; j <= N; j += 31) {
      const double x = -1 + 2.0 * i / N, y = -1 + 2.0 * j / N;
      EXPECT_NEAR(Node(c, 3, N, i, j), x * x + y * y, 1e-9);
    }
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0], "NEWCONTOURPLOT  TABLE=LOOK1  X=x  Y=y  Z=z  TYPE=ColorBands  LEGEND=YES  RESOLUTION=25");
  kov::TPlotForm* w = kov::PlotWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->TabBar()->count(), 1);
  EXPECT_EQ(w->WorkingPlotNumber(), 1);
  // The tab takes the name; the caption says which plot it is.
  EXPECT_EQ(w->TabBar()->tabText(0).toStdString(), "Iso test");
  EXPECT_EQ(w->windowTitle().toStdString(), "Plot 1: Iso test");
  // The document's first plot, made before its window, leaves the room the
  // window's tab strip takes above the plot's margin.
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.PlotRect.Top, kov::Settings.Preferences.PlotMargin + w->TabStripHeight());
  // The next set-up remembers the type, the method and the columns.
  TContourSetup again;
  again.FormActivate();
  EXPECT_TRUE(again.BandsB->isChecked());
  EXPECT_EQ(again.MethodBox->currentIndex(), 1);
  EXPECT_EQ(again.TitleEdit->text().toStdString(), "Plot 2");

  // Over the bands, Overlay Plot opens "Overlay X-Y plot" and "Overlay
  // contour"; the second opens the set-up in its overlay mode.
  QMenu* plots = frame->Menu("Plot1");
  ASSERT_NE(plots, nullptr);
  emit plots->aboutToShow();
  QAction* overlay = frame->Item("OverlayPlot1");
  ASSERT_NE(overlay->menu(), nullptr);
  QStringList captions;
  for (QAction* a : overlay->menu()->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"Overlay X-Y plot", "Overlay contour"}));
  int overlayMode = -1;
  kov::PlotTestSeams().ExecContourSetup = [&](TContourSetup& d) {
    overlayMode = d.OverlayMode;
    return 0;
  };
  frame->Item("ContourPlot2")->trigger();
  EXPECT_EQ(overlayMode, 1);
}

// A 3-D plot coloured by x: the interval boxes go, the list picks the
// colour column in colour mode, and the surface carries x as its colour.
// An integral table kept per run offers its runs as tabs: the run chosen is
// the one whose points are plotted (its z range shown), and the curve names
// it.
TEST_F(ContourSetupTest, TheRunsOfAnIntegralTableAreOfferedAsTabs) {
  Type("$IntegralTable t:0.1, w, y\ny = integral(k*t, t, 0, 2)\nw = k*t\n");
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
  TContourSetup d;
  d.FormActivate();
  d.WhichTableBox->setCurrentIndex(d.WhichTableBox->findData(kov::tkIntegral));
  d.WhichTableBoxChange();
  ASSERT_FALSE(d.TableIDBox->isHidden());
  ASSERT_EQ(d.TableIDBox->count(), 3);
  EXPECT_EQ(d.TableIDBox->itemText(0).toStdString(), "Run 1");
  d.TableIDBox->setCurrentIndex(1);
  d.TableIDBoxChange();
  ASSERT_EQ(d.ListBoxZ->count(), 3);
  // X t, Y w = k t, Z y = k t^2 / 2: with k = 2 (run 2) z reaches 4 at
  // t = 2 (run 1: 2, run 3: 6).
  d.ListBoxX->setCurrentRow(0);
  d.ListBoxXClick();
  d.ListBoxY->setCurrentRow(1);
  d.ListBoxYClick();
  d.ListBoxZ->setCurrentRow(2);
  d.ListBoxZClick();
  bool ok = false;
  EXPECT_NEAR(static_cast<double>(kov::TextToValue(d.MaxZV->text().toStdString(), ok)), 4, 0.01);
  Click(d.BandsB);
  d.OKBtnClick();
  ASSERT_TRUE(d.LastOutcome.Made);
  const TPlotCurveRec& c = kov::Plots.Plot(1)->Settings.Curves.at(0);
  EXPECT_EQ(c.TableKind, kov::tkIntegral);
  EXPECT_EQ(c.TabNumber, 2);
  EXPECT_NEAR(static_cast<double>(c.YValues.at(4)), 4, 0.01);  // the z maximum
}

TEST_F(ContourSetupTest, SurfaceColouredByAnotherColumn) {
  ParaboloidLookup();
  TContourSetup d;
  d.FormActivate();
  Click(d.Plot3DRB);
  EXPECT_TRUE(d.IntervalVX->isHidden());
  EXPECT_TRUE(d.IntervalVZ->isHidden());
  EXPECT_TRUE(d.FormatLX->isHidden());  // a surface has no number formats
  EXPECT_TRUE(d.XStylebox->isHidden());
  EXPECT_FALSE(d.ColorVariableCB->isHidden());
  d.MethodBox->setCurrentIndex(1);
  d.MethodBoxChange();
  d.ResolutionInd->setValue(0);  // N = 50
  // The group says which variable the list picks: z first, then the colour,
  // whose range the Z boxes show while it is picked.
  EXPECT_EQ(d.GroupBox3->title().toStdString(), "[ Z-Axis Variable ]");
  d.MaxZV->setText(QStringLiteral("2.5"));
  d.ColorVariableCB->click();
  EXPECT_EQ(d.GroupBox3->title().toStdString(), "[ Color Variable ]");
  EXPECT_FALSE(d.MinZV->isEnabled());
  EXPECT_EQ(d.ListBoxZ->currentRow(), 2);
  EXPECT_EQ(d.MinZV->text().toStdString(), "0");
  EXPECT_EQ(d.MaxZV->text().toStdString(), "2");
  d.ListBoxZ->setCurrentRow(0);
  d.ListBoxZClick();
  EXPECT_EQ(d.MinZV->text().toStdString(), "-1");
  EXPECT_EQ(d.MaxZV->text().toStdString(), "1");
  d.ColorVariableCB->click();
  EXPECT_EQ(d.GroupBox3->title().toStdString(), "[ Z-Axis Variable ]");
  EXPECT_EQ(d.ListBoxZ->currentRow(), 2);
  EXPECT_EQ(d.MaxZV->text().toStdString(), "2.5");
  d.MaxZV->setText(QStringLiteral("2"));
  d.ColorVariableCB->click();
  EXPECT_EQ(d.ListBoxZ->currentRow(), 0);
  EXPECT_EQ(d.MinZV->text().toStdString(), "-1");
  // Other plot types have a contour variable again.
  Click(d.BandsB);
  EXPECT_EQ(d.GroupBox3->title().toStdString(), "Contour Variable");
  EXPECT_EQ(d.MaxZV->text().toStdString(), "2");
  Click(d.Plot3DRB);
  EXPECT_EQ(d.GroupBox3->title().toStdString(), "[ Z-Axis Variable ]");
  d.ColorVariableCB->click();
  d.ListBoxZ->setCurrentRow(0);
  d.ListBoxZClick();
  d.OKBtnClick();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  const kov::TPlotRec& p = *kov::Plots.Plot(1);
  const TPlotCurveRec& c = p.Settings.Curves.at(0);
  EXPECT_EQ(c.CurveKind, kov::CurveKind3D);
  EXPECT_EQ(c.ZName, "z");
  EXPECT_EQ(c.ZCaption, "x");
  const int N = 50;
  ASSERT_EQ(c.PointTotal(), (N + 1) * (N + 1) + 20);
  EXPECT_EQ(c.XValues[10], -1);  // the colour range: x's
  EXPECT_EQ(c.YValues[10], 1);
  for (int i = 0; i <= N; i += 25)
    for (int j = 0; j <= N; j += 25) {
      const double x = -1 + 2.0 * i / N, y = -1 + 2.0 * j / N;
      EXPECT_NEAR(Node(c, 20, N, i, j), (x * x + y * y) / 2, 1e-9);  // height over 0 .. 2
      EXPECT_NEAR(static_cast<double>(c.YValues[static_cast<size_t>(20 + i * (N + 1) + j)]), (x + 1) / 2, 1e-9);
    }
  bool colourLine = false;
  for (const kov::TPlotTextRec& t : p.TextItems) colourLine = colourLine || t.Text.rfind("color: -1 < x < 1", 0) == 0;
  EXPECT_TRUE(colourLine);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_NE(recorded[0].find("  TYPE=  LEGEND=YES"), std::string::npos) << recorded[0];
}

// Abort clicked while the radial basis's system is being decomposed (the
// bar between 20 and 90, the window alive meanwhile) ends the gridding
// there: the progress panel goes, no plot is made and the dialog stays open.
TEST_F(ContourSetupTest, AbortDuringTheDecompositionLeavesNoPlot) {
  ParaboloidLookup();
  TContourSetup d;
  d.FormActivate();
  Click(d.BandsB);
  d.MethodBox->setCurrentIndex(0);  // the radial basis
  d.MethodBoxChange();
  int clickedAt = -1;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const int at = d.ProgressBar1->value();
    if (clickedAt < 0 && at > 20 && at < 90 && !d.ProgressPanel->isHidden()) {
      clickedAt = at;
      d.AbortBtn->click();
    }
  });
  watch.start();
  d.OKBtnClick();
  watch.stop();
  EXPECT_GT(clickedAt, 20);
  EXPECT_TRUE(d.LastOutcome.Aborted);
  EXPECT_FALSE(d.LastOutcome.Made);
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_TRUE(d.ProgressPanel->isHidden());
  EXPECT_EQ(kov::Plots.Count(), 0);
  EXPECT_TRUE(recorded.empty()) << "no macro line for the plot left out";
}

// Too many isometric lines: OK is refused, no plot is made and the dialog
// stays open; a coarser interval is then accepted.
TEST_F(ContourSetupTest, TooSmallAnIntervalKeepsTheDialogOpen) {
  ParaboloidLookup();
  TContourSetup d;
  d.FormActivate();
  d.MinZV->setText(QStringLiteral("0"));
  d.MaxZV->setText(QStringLiteral("100"));
  d.IntervalVZ->setText(QStringLiteral("1"));
  d.OKBtnClick();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.LastOutcome.Rejected, kov::TContourField::ZInterval);
  EXPECT_EQ(kov::Plots.Count(), 0);
  d.MaxZV->setText(QStringLiteral("2"));
  d.IntervalVZ->setText(QStringLiteral("0.5"));
  d.MethodBox->setCurrentIndex(1);
  d.OKBtnClick();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  const kov::TCurveChain& curves = kov::Plots.Plot(1)->Settings.Curves;
  ASSERT_GE(curves.size(), 4u);  // 0.5, 1, 1.5 and 2 (or 0 as well)
  for (const TPlotCurveRec& c : curves) EXPECT_EQ(c.CurveKind, kov::CurveKindSegments);
}

// "2-D table data": the lists give way to the column and row boxes, X and Y
// span the table's columns and rows, and Z every cell.
TEST_F(ContourSetupTest, TableDataLayoutSpansTheTable) {
  ParaboloidLookup();
  TContourSetup d;
  d.FormActivate();
  Click(d.TableRB);
  EXPECT_TRUE(d.ListBoxX->isHidden());
  EXPECT_FALSE(d.ColBox2D->isHidden());
  EXPECT_TRUE(d.GroupRowBox->isHidden());
  EXPECT_EQ(d.GroupBox3->title().toStdString(), "Z-Axis");
  EXPECT_EQ(d.MinXV->text().toStdString(), "1");
  EXPECT_EQ(d.MaxXV->text().toStdString(), "3");
  EXPECT_EQ(d.MaxYV->text().toStdString(), "121");
  EXPECT_EQ(d.FirstCol2D->text().toStdString(), "1");
  EXPECT_EQ(d.LastCol2D->text().toStdString(), "3");
  EXPECT_EQ(d.MinZV->text().toStdString(), "-1");  // the smallest cell of all
  EXPECT_EQ(d.MaxZV->text().toStdString(), "2");
  Click(d.ColumnsRB);
  EXPECT_FALSE(d.ListBoxX->isHidden());
  EXPECT_EQ(d.MinZV->text().toStdString(), "0");
}

// Modify Plot's "Update Contours" on colour bands (0 .. 2 by 0.2) with
// three isometric lines laid over them: offered for the bands only, it opens
// the set-up in its update mode on the bands' table, columns and ranges; a
// gradient plot by 0.5 then replaces the bands in place, the lines stay,
// the gradient box follows the new curve and Modify Plot's OK keeps it all.
TEST_F(ContourSetupTest, UpdateContoursReplacesTheBandsInPlace) {
  ParaboloidLookup();
  kov::PlotTestSeams().ExecContourSetup = [](TContourSetup& d) {
    Click(d.BandsB);
    d.MethodBox->setCurrentIndex(1);
    d.MethodBoxChange();
    d.OKBtnClick();
    return d.result();
  };
  Trigger("ContourPlot1");
  ASSERT_EQ(kov::Plots.Count(), 1);
  {
    TContourSetup overlay;
    overlay.OverlayMode = 1;
    overlay.FormActivate();
    overlay.MinZV->setText(QStringLiteral("0.5"));
    overlay.MaxZV->setText(QStringLiteral("1.5"));
    overlay.IntervalVZ->setText(QStringLiteral("0.5"));
    overlay.LegendBox->setChecked(false);
    overlay.OKBtnClick();
    ASSERT_EQ(overlay.result(), QDialog::Accepted);
  }
  kov::TPlotForm* w = kov::PlotWindow();
  ASSERT_NE(w, nullptr);
  const kov::TCurveChain before = w->WorkingPlot().Settings.Curves;
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(before[0].CurveKind, kov::CurveKindBands);
  recorded.clear();

  bool updated = false;
  kov::PlotTestSeams().ExecModifyPlot = [&](kov::TModPlot& m) {
    const auto show = [&m](int row) {
      m.Filling = true;
      m.PlotListBox->clearSelection();
      m.PlotListBox->item(row)->setSelected(true);
      m.PlotListBox->setCurrentRow(row, QItemSelectionModel::NoUpdate);
      m.Filling = false;
      m.PlotListBoxClick();
    };
    for (int row = 1; row <= 3; ++row) {
      show(row);  // an isometric line
      EXPECT_FALSE(m.BandedUpdateButton->isEnabled()) << row;
    }
    show(0);
    EXPECT_TRUE(m.BandedUpdateButton->isEnabled());
    EXPECT_FALSE(m.BandedUpdateButton->isHidden());
    EXPECT_FALSE(m.GradientCB->isChecked());
    kov::PlotTestSeams().ExecContourSetup = [&](TContourSetup& d) {
      EXPECT_EQ(d.UpdateMode, 1);
      EXPECT_EQ(d.WhichTableBox->currentText().toStdString(), "Lookup Table");
      EXPECT_EQ(d.ListBoxX->currentRow(), 0);
      EXPECT_EQ(d.ListBoxY->currentRow(), 1);
      EXPECT_EQ(d.ListBoxZ->currentRow(), 2);
      EXPECT_TRUE(d.BandsB->isChecked());
      EXPECT_FALSE(d.LinesB->isEnabled());  // one curve goes in the place of one
      EXPECT_FALSE(d.Plot3DRB->isEnabled());
      EXPECT_TRUE(d.LegendBox->isChecked());  // as Modify Plot's legend box
      EXPECT_EQ(d.MinZV->text().toStdString(), "0");
      EXPECT_EQ(d.MaxZV->text().toStdString(), "2");
      EXPECT_EQ(d.IntervalVZ->text().toStdString(), "0.2");
      d.IntervalVZ->setText(QStringLiteral("0.5"));
      Click(d.GradientRB);
      d.OKBtnClick();
      updated = d.result() == QDialog::Accepted;
      return d.result();
    };
    m.BandedUpdateButton->click();
    EXPECT_TRUE(m.GradientCB->isChecked());  // set again from the new curve
    EXPECT_FALSE(m.GradientBox->isHidden());
    m.OKBtnClick();
    return m.result();
  };
  Trigger("ModifyPlot1");
  EXPECT_TRUE(updated);
  EXPECT_EQ(kov::Plots.Count(), 1);
  const kov::TCurveChain& after = kov::Plots.Plot(1)->Settings.Curves;
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0].CurveKind, kov::CurveKindBands);
  EXPECT_EQ(after[0].YValues[4], 2);
  EXPECT_EQ(after[0].YValues[5], 0.5L);  // five levels instead of eleven
  EXPECT_GT(after[0].YValues[11], 0);     // a gradient plot
  for (size_t k = 1; k < 4; ++k) {
    EXPECT_EQ(after[k].CurveKind, kov::CurveKindSegments);
    EXPECT_EQ(after[k].XValues, before[k].XValues) << k;
  }
  // Modify Plot's own line only: a NEWCONTOURPLOT line would make a new plot.
  for (const std::string& line : recorded) EXPECT_EQ(line.find("NEWCONTOURPLOT"), std::string::npos) << line;
}

}  // namespace
}  // namespace kovtest
