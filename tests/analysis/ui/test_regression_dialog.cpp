// The linear regression dialog over a parametric table: z regressed on x
// and y with one term clicked out of the equation, compared with the engine
// run alone on the same choices; the statistics window and its copy; the
// plot of measured against predicted values and its replacement; the
// refusals; and the rounded common scale of the plot's axes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <string>
#include <vector>

#include "FrameTest.h"
#include "analysis/Regression.h"
#include "analysis/ui/AnalysisTestSeams.h"
#include "analysis/ui/RegressionDialog.h"
#include "core/Records.h"
#include "plot/PlotModel.h"
#include "plot/RegressionPlot.h"
#include "plot/ui/PlotForm.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"

namespace kovtest {
namespace {

using kov::Extended;

// x = 1..6, y a shuffle of 1..6, z = 3 + 2x + 0.5y^2 (no x^2 and no y term).
constexpr int Ys[] = {2, 5, 1, 4, 3, 6};

class RegressionDialogTest : public FrameTest {
 protected:
  void TearDown() override {
    kov::Plots.Reset();
    FrameTest::TearDown();
    kov::Tables.Reset();
  }
  void Table() {
    Type("z = 3 + 2*x + 0.5*y^2\n");
    Trigger("CheckFormat1");
    kov::TTableForm* f = kov::MakeParametricTable({VarNo("x"), VarNo("y"), VarNo("z")}, 6, "Table 1");
    ASSERT_NE(f, nullptr);
    for (int r = 1; r <= 6; ++r) {
      f->SetmyCell(0, 1, r, r, 1, 1);
      f->SetmyCell(0, 1, Ys[r - 1], r, 2, 1);
      f->SetmyCell(0, 1, 3 + 2 * r + 0.5L * Ys[r - 1] * Ys[r - 1], r, 3, 1);
    }
    kov::ShowTableWindow(kov::tkParametric);
    FlushEvents();
    kov::Tables.FirstRun = 1;
    kov::Tables.LastRun = 6;
  }
  // Dependent z, independents x and y, order 2: a0, x, x^2, y, y^2.
  static void Choose(kov::TLinearRegressionDlg& d) {
    d.ListBox1->setCurrentRow(2);
    d.ListBox1Click();
    d.ListBox2->item(0)->setSelected(true);
    d.ListBox2->item(1)->setSelected(true);
    d.ListBox2Click();
  }
};

TEST_F(RegressionDialogTest, ColumnOnTwoOthersWithATermLeftOut) {
  Table();
  kov::TLinearRegressionDlg d;
  d.FormActivate();
  ASSERT_EQ(d.WhichTableBox->count(), 1);
  ASSERT_EQ(d.ListBox1->count(), 3);
  EXPECT_EQ(d.ListBox1->item(2)->text().toStdString(), "z");
  EXPECT_EQ(d.SpinFirst->value(), 1);
  EXPECT_EQ(d.SpinLast->value(), 6);
  EXPECT_EQ(d.SpinDIG->value(), 2);
  Choose(d);
  ASSERT_TRUE(d.OKBtn->isEnabled());
  EXPECT_EQ(d.EquationText, "z=a0+a1*x+a2*x^2+a3*y+a4*y^2");
  ASSERT_EQ(d.Reg.LastTerm, 4);

  // Click the y term and leave it out.
  const kov::TTermBox b = d.TermBox[3];
  ASSERT_LT(b.Left, b.Right);
  d.ImageMouseDown((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
  EXPECT_EQ(d.SelectedTerm, 3);
  EXPECT_TRUE(d.ExcludeBtn->isEnabled());
  EXPECT_EQ(d.ExcludeBtn->text().toStdString(), "Exclude");
  d.ExcludeBtnClick();
  EXPECT_EQ(d.Reg.TermExcluded[3], 1);
  // Clicking it again offers to take it back.
  d.ImageMouseDown((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
  EXPECT_EQ(d.ExcludeBtn->text().toStdString(), "Include");
  d.ImageMouseDown((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);  // unselect
  EXPECT_EQ(d.SelectedTerm, -1);

  d.OKBtnClick();
  ASSERT_TRUE(d.Fitted);
  EXPECT_EQ(d.OKBtn->text().toStdString(), "Copy");
  EXPECT_EQ(d.Cancel->text().toStdString(), "Done");
  EXPECT_EQ(d.ExcludeBtn->text().toStdString(), "Plot");
  EXPECT_TRUE(d.StatsBtn->isEnabled());
  const Extended expected[] = {3, 2, 0, 0, 0.5L};
  for (int t = 0; t <= 4; ++t)
    EXPECT_NEAR(static_cast<double>(d.Reg.Coef[static_cast<size_t>(t)]), static_cast<double>(expected[t]), 1e-9) << t;
  EXPECT_EQ(d.Reg.Coef[3], 0);
  EXPECT_EQ(d.Reg.StdError[3], kov::BlankValue);
  EXPECT_NEAR(static_cast<double>(d.Reg.RSquared), 100, 1e-9);
  // The numeric equation omits the term left out.
  EXPECT_EQ(d.EquationText.rfind("z=3.00000000E+00+2.00000000E+00*x", 0), 0u) << d.EquationText;
  EXPECT_NE(d.EquationText.find("+5.00000000E-01*y^2"), std::string::npos) << d.EquationText;
  EXPECT_EQ(d.EquationText.find("*y+"), std::string::npos) << d.EquationText;
  // After a fit no term can be clicked.
  d.ImageMouseDown((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
  EXPECT_EQ(d.SelectedTerm, -1);

  // The engine alone on the same choices gives the same numbers.
  kov::TLinearRegression direct;
  direct.TableKind = 1;
  direct.PolyOrder = 2;
  direct.DependentIndex = 2;
  direct.SelectIndependents({0, 1});
  direct.TermExcluded[3] = 1;
  direct.FirstRow = 1;
  direct.LastRow = 6;
  ASSERT_TRUE(direct.DoFit());
  for (int t = 0; t <= 4; ++t) EXPECT_EQ(direct.Coef[static_cast<size_t>(t)], d.Reg.Coef[static_cast<size_t>(t)]) << t;
  EXPECT_EQ(direct.Rms, d.Reg.Rms);

  // Copy puts the numeric equation on the clipboard.
  d.OKBtnClick();
  EXPECT_EQ(Interface().ClipboardText(), d.EquationText);

  // The statistics window.
  kov::TLinRegressStatsDlg s(d.Reg);
  s.FormActivate();
  EXPECT_EQ(s.Grid->rowCount(), 6);
  EXPECT_EQ(s.NoPts->text().toStdString(), "No. points = 6");
  EXPECT_EQ(s.R2->text().toStdString(), "R^2 = 100.00%");
  EXPECT_EQ(s.Grid->item(1, 1)->text().toStdString(), "  3.000000E+00");
  EXPECT_EQ(s.Grid->item(4, 0)->text().toStdString(), "    a3");
  EXPECT_EQ(s.Grid->item(4, 1)->text().toStdString(), "  0.000000E+00");
  EXPECT_EQ(s.Grid->item(4, 2)->text().toStdString(), "  *****");
  s.Clipbox->setChecked(true);
  s.OKBtnClick();
  const std::string copy = Interface().ClipboardText();
  EXPECT_EQ(copy.rfind("  3.000000E+00\t", 0), 0u) << copy;
  EXPECT_NE(copy.find("\r\n  0.000000E+00\t  *****\r\n"), std::string::npos) << copy;
  EXPECT_NE(copy.back(), '\n');

  // The plot: measured z against predicted, the line of perfect correlation,
  // both axes 5 .. 35 in six divisions (data 7 .. 33, worked by hand).
  d.ExcludeBtnClick();
  ASSERT_EQ(kov::Plots.Count(), 1);
  const kov::TPlotRec* p = kov::Plots.Plot(1);
  ASSERT_EQ(p->Settings.Curves.size(), 2u);
  const kov::TPlotCurveRec& scatter = p->Settings.Curves[0];
  const kov::TPlotCurveRec& line = p->Settings.Curves[1];
  EXPECT_EQ(scatter.TableKind, -477);
  EXPECT_EQ(line.TableKind, -478);
  ASSERT_EQ(scatter.PointTotal(), 6);
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(scatter.XValues[static_cast<size_t>(r)], 3 + 2 * (r + 1) + 0.5L * Ys[r] * Ys[r]);
    EXPECT_NEAR(static_cast<double>(scatter.YValues[static_cast<size_t>(r)]),
                static_cast<double>(scatter.XValues[static_cast<size_t>(r)]), 1e-9);
  }
  EXPECT_EQ(scatter.AxisName[kov::AxisX], "z");
  EXPECT_EQ(scatter.AxisName[kov::AxisY], "z (predicted)");
  EXPECT_EQ(line.AxisName[kov::AxisX], "Line of perfect correlation");
  EXPECT_EQ(scatter.ScaleMin[kov::AxisX], 5);
  EXPECT_EQ(scatter.ScaleMax[kov::AxisX], 35);
  EXPECT_EQ(scatter.Divisions[kov::AxisY], 6);
  ASSERT_EQ(line.PointTotal(), 2);
  EXPECT_EQ(line.XValues[0], 5);
  EXPECT_EQ(line.YValues[1], 35);
  ASSERT_EQ(p->TextItems.size(), 2u);
  EXPECT_EQ(p->TextItems[0].AxisTitleMark, 1);
  EXPECT_EQ(p->TextItems[1].AxisTitleMark, 2);
  EXPECT_NE(p->TextItems[1].Text.find("(predicted)"), std::string::npos);
  // Plotting again replaces it while it is still the last plot, now with
  // the plot window open: the frame stands where it stood when the first
  // plot was made before that window existed, below the window's tab strip.
  const int firstTop = p->Settings.PlotRect.Top;
  ASSERT_NE(kov::PlotWindow(), nullptr);
  d.ExcludeBtnClick();
  EXPECT_EQ(kov::Plots.Count(), 1);
  EXPECT_EQ(kov::Plots.Plot(1)->Settings.PlotRect.Top, firstTop);
  // ...and keeps it once another plot came after it.
  kov::CreateMPRPtr();
  d.ExcludeBtnClick();
  EXPECT_EQ(kov::Plots.Count(), 3);
}

TEST_F(RegressionDialogTest, ChoicesThatCannotBeFittedAreRefused) {
  Table();
  kov::TLinearRegressionDlg d;
  d.FormActivate();
  Choose(d);
  // The dependent column chosen among the independent ones is dropped there.
  d.ListBox2->item(2)->setSelected(true);
  d.ListBox2Click();
  EXPECT_FALSE(d.OKBtn->isEnabled());
  d.ListBox1->setCurrentRow(2);
  d.ListBox1Click();
  EXPECT_FALSE(d.ListBox2->item(2)->isSelected());
  EXPECT_FALSE(d.OKBtn->isEnabled());
  d.ListBox2Click();
  EXPECT_TRUE(d.OKBtn->isEnabled());
  // At least three rows: first = last - 1 is refused.
  d.SpinFirst->setValue(5);
  d.OKBtnClick();
  EXPECT_FALSE(d.Fitted);
  // Five coefficients need five rows.
  d.SpinFirst->setValue(3);
  d.OKBtnClick();
  EXPECT_FALSE(d.Fitted);
  ASSERT_FALSE(Interface().Shown.empty());
  EXPECT_EQ(Interface().Shown.back(), "You can not fit 5 coefficients to 4 data points.");
  // Order 1 with cross terms has no cross term.
  d.SpinDIG->setValue(1);
  d.CrossTermsBox->setChecked(true);
  d.CrossTermsBoxClick();
  EXPECT_EQ(d.EquationText, "z=a0+a1*x+a2*y");
  // Order 3 with cross terms: the four cross terms follow the single ones.
  d.SpinDIG->setValue(3);
  EXPECT_EQ(d.EquationText, "z=a0+a1*x+a2*x^2+a3*x^3+a4*y+a5*y^2+a6*y^3+a7*x*y+a8*x*y^2+a9*x^2*y+a10*x^2*y^2");
}

TEST_F(RegressionDialogTest, TheMenuCommandOpensOverTheTableWindows) {
  Table();
  int shown = 0;
  kov::AnalysisTestSeams().ExecLinearRegression = [&](kov::TLinearRegressionDlg& d) {
    ++shown;
    EXPECT_EQ(d.WhichTableBox->currentData().toInt(), 1);
    return static_cast<int>(QDialog::Rejected);
  };
  EXPECT_TRUE(RunItem(frame, "LinearRegression1"));
  kov::AnalysisTestSeams().ExecLinearRegression = [](kov::TLinearRegressionDlg& d) { return d.exec(); };
  EXPECT_EQ(shown, 1);
}

TEST(RegressionScale, CommonRangeOfBothAxesWorkedByHand) {
  struct Case {
    double lo, hi, min, max;
    int divisions;
    const char* why;
  } cases[] = {
      {0.12, 0.87, 0.1, 0.9, 8, "step 1 from 0 to 1, both ends pulled in by a tenth"},
      {7, 33, 5, 35, 6, "step 10 from 0 to 40, pulled in to 5 .. 35"},
      {2, 2, 2, 2, 5, "no range: the data range stands"},
  };
  for (const Case& c : cases) {
    const kov::TRegressionScale s = kov::ScaleRegressionAxes(c.lo, c.hi);
    EXPECT_NEAR(static_cast<double>(s.Lo), c.min, 1e-12) << c.why;
    EXPECT_NEAR(static_cast<double>(s.Hi), c.max, 1e-12) << c.why;
    EXPECT_EQ(s.Divisions, c.divisions) << c.why;
  }
}

}  // namespace
}  // namespace kovtest
