// The curve fit dialog over a plotted curve: a cubic through exact points,
// fitted through the dialog and by the engine alone (the dialog adds
// nothing of its own), its statistics, the fit curve and its legend added
// to the plot, the copied equation; a typed equation with its guess values;
// and the refusals that keep the dialog open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <string>
#include <vector>

#include "FrameTest.h"
#include "analysis/CurveFit.h"
#include "analysis/ui/AnalysisTestSeams.h"
#include "analysis/ui/CurveFitDialog.h"
#include "plot/CurveFitPlot.h"
#include "core/Records.h"
#include "plot/PlotCurves.h"
#include "plot/PlotModel.h"
#include "plot/PlotTextMeasure.h"
#include "plot/ui/PlotForm.h"

namespace kovtest {
namespace {

using kov::Extended;

// y = 1 + 2x - 0.5x^2 + 0.1x^3 at x = -2 .. 4.
Extended Cubic(Extended x) { return 1 + 2 * x - 0.5L * x * x + 0.1L * x * x * x; }

class CurveFitDialogTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    kov::CurveFitSettings.Reset();
  }
  void TearDown() override {
    kov::CurveFitSettings.Reset();
    kov::Plots.Reset();
    FrameTest::TearDown();
  }
  // A plot of one lookup-table curve named P against T through the points.
  kov::TPlotForm* PlotOf(const std::vector<Extended>& x, const std::vector<Extended>& y) {
    kov::TPlotRec& p = kov::CreateMPRPtr();
    kov::TPlotCurveRec c;
    c.TableKind = kov::TableKindLookup;
    c.AxisName[kov::AxisX] = "T";
    c.AxisName[kov::AxisY] = "P";
    c.CurveNumber = 1;
    c.LineType = 1;
    c.SetPoints(x, y);
    p.Settings.Curves.push_back(c);
    kov::Plots.CurrentPlot = 1;
    kov::TPlotForm* w = kov::ShowPlotWindow();
    FlushEvents();
    return w;
  }
  kov::TPlotForm* CubicPlot() {
    std::vector<Extended> x, y;
    for (int k = -2; k <= 4; ++k) {
      x.push_back(k);
      y.push_back(Cubic(k));
    }
    return PlotOf(x, y);
  }
};

TEST_F(CurveFitDialogTest, CubicOfAPlottedCurveWithStatisticsCurveLegendAndCopy) {
  kov::TPlotForm* w = CubicPlot();
  ASSERT_NE(w, nullptr);
  kov::TCurveFitDlg d;
  d.Window = w;
  d.FormActivate();
  ASSERT_EQ(d.ListBox->count(), 1);
  EXPECT_EQ(d.XName->text().toStdString(), "T");
  EXPECT_EQ(d.YName->text().toStdString(), "P");
  EXPECT_TRUE(d.PolyB->isChecked());
  EXPECT_EQ(d.OKBtn->text().toStdString(), "Fit");
  EXPECT_FALSE(d.StatsBtn->isEnabled());
  // Order 3: the form with subscripted names, drawn before any fit.
  d.SpinDIG->setValue(3);
  const std::string dot(1, static_cast<char>(183));
  EXPECT_EQ(d.PaintEqn->Equation(),
            "P=a\\d0\\ + a\\d1\\" + dot + "T + a\\d2\\" + dot + "T\\u2\\ + a\\d3\\" + dot + "T\\u3\\");

  d.CopyBox->setChecked(true);
  d.OKBtnClick();
  ASSERT_EQ(d.PlotStep, 1);
  EXPECT_EQ(d.OKBtn->text().toStdString(), "Plot");
  EXPECT_TRUE(d.StatsBtn->isEnabled());
  const Extended expected[] = {1, 2, -0.5L, 0.1L};
  ASSERT_EQ(d.Fit.CoefCount, 4);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(static_cast<double>(d.Fit.Coef[static_cast<size_t>(i)]), static_cast<double>(expected[i]), 1e-12) << i;
  EXPECT_NEAR(static_cast<double>(d.Fit.Statistics.Rms), 0, 1e-12);
  EXPECT_NEAR(static_cast<double>(d.Fit.Statistics.RSquared), 100, 1e-9);
  EXPECT_EQ(d.PaintEqn->Equation(),
            "P=1 + 2" + dot + "T - 0.5" + dot + "T\\u2\\ + 0.1" + dot + "T\\u3\\");

  // The engine alone, given what the dialog was given, finds the same.
  kov::TCurveFit direct;
  kov::CurveFitSettings.FitKind = kov::fitPolynomial;
  kov::CurveFitSettings.PolyOrder = 3;
  for (int k = -2; k <= 4; ++k) {
    direct.XData.push_back(k);
    direct.YData.push_back(Cubic(k));
  }
  direct.DoCurveFit();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(direct.Coef[static_cast<size_t>(i)], d.Fit.Coef[static_cast<size_t>(i)]);
  EXPECT_EQ(direct.Statistics.Rms, d.Fit.Statistics.Rms);

  // The statistics.
  kov::TCFStatsDlg s(d);
  s.FormActivate();
  EXPECT_EQ(s.NoPts->text().toStdString(), "No. points = 7");
  EXPECT_EQ(s.R2->text().toStdString(), "R^2 = 100.00%");
  EXPECT_EQ(s.rms->text().toStdString().rfind("rms = ", 0), 0u);
  EXPECT_EQ(s.Grid->item(1, 1)->text().toStdString(), "  1.000000E+00");
  EXPECT_EQ(s.Grid->item(2, 1)->text().toStdString(), "  2.000000E+00");
  EXPECT_EQ(s.Grid->item(3, 1)->text().toStdString(), "  -5.000000E-01");
  EXPECT_EQ(s.Grid->item(4, 1)->text().toStdString(), "  1.000000E-01");
  EXPECT_TRUE(s.Grid->item(5, 1)->text().isEmpty());  // no a4
  // The value column alone: the values separated by carriage returns.
  s.Grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 4, 1), true);
  EXPECT_TRUE(s.Clipbox->isChecked());
  EXPECT_EQ(s.SelectionText(), "  1.000000E+00\r  2.000000E+00\r  -5.000000E-01\r  1.000000E-01");
  s.Grid->clearSelection();
  // Both columns: value TAB error per line.
  s.Grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 2), true);
  const std::string block = s.SelectionText();
  EXPECT_EQ(block.rfind("  1.000000E+00\t", 0), 0u) << block;
  EXPECT_NE(block.find("\r  2.000000E+00\t"), std::string::npos) << block;

  // Plot: the fit curve of 31 points across the data and its legend.
  const kov::TSmallRect rect = w->WorkingPlot().Settings.PlotRect;
  d.OKBtnClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const kov::TPlotRec* plot = kov::Plots.Plot(1);
  ASSERT_EQ(plot->Settings.Curves.size(), 2u);
  const kov::TPlotCurveRec& fit = plot->Settings.Curves[1];
  EXPECT_EQ(fit.TableKind, kov::TableKindLookup - 1000);
  EXPECT_EQ(fit.CurveNumber, 2);
  EXPECT_EQ(fit.LineType, 1);
  EXPECT_EQ(fit.Symbol, 0);
  ASSERT_EQ(fit.PointTotal(), 31);
  EXPECT_EQ(fit.XValues[0], -2);
  EXPECT_EQ(fit.XValues[30], 4);
  // x = -2 + 15/30 * 6 = 1: 1 + 2 - 0.5 + 0.1.
  EXPECT_NEAR(static_cast<double>(fit.XValues[15]), 1, 1e-15);
  EXPECT_NEAR(static_cast<double>(fit.YValues[15]), 2.6, 1e-12);
  EXPECT_EQ(kov::CurveLabel(fit).find("Poly fit of") != std::string::npos, true) << kov::CurveLabel(fit);
  ASSERT_FALSE(plot->TextItems.empty());
  const kov::TPlotTextRec& legend = plot->TextItems.back();
  EXPECT_EQ(legend.LegendCurve, 2);
  EXPECT_EQ(legend.Text, "P=1 + 2" + dot + "T - 0.5" + dot + "T\\u2\\ + 0.1" + dot + "T\\u3\\");
  EXPECT_EQ(legend.TextRect.Left, rect.Left + 30);
  EXPECT_EQ(legend.TextRect.Top, rect.Top + 12);
  // The clipboard holds the equation as an equation can read it.
  EXPECT_EQ(Interface().ClipboardText(), "P=1 + 2*T - 0.5*T^2 + 0.1*T^3");
  EXPECT_EQ(kov::CurveFitSettings.PlaceLegend, 1);
  EXPECT_EQ(kov::CurveFitSettings.CopyEquation, 1);

  // A second fit's legend goes below the first, by 12 pixels or by the
  // first one's height when its font is taller, so that it does not cover
  // it; the dialog opens with the choices of the last use.
  kov::TCurveFitDlg again;
  again.Window = kov::PlotWindow();
  again.FormActivate();
  EXPECT_EQ(again.SpinDIG->value(), 3);
  EXPECT_TRUE(again.CopyBox->isChecked());
  again.SpinDIG->setValue(2);
  again.OKBtnClick();
  ASSERT_EQ(again.PlotStep, 1);
  again.OKBtnClick();
  const kov::TPlotRec* after = kov::Plots.Plot(1);
  ASSERT_EQ(after->Settings.Curves.size(), 3u);
  EXPECT_EQ(after->TextItems.back().LegendCurve, 3);
  EXPECT_EQ(after->TextItems.back().TextRect.Left, rect.Left + 30);
  const kov::TPlotTextRec& first = after->TextItems[after->TextItems.size() - 2];
  const int firstHeight = kov::DrawnTextExtent(first, kov::PlotTextMeasure()).Height;
  ASSERT_GT(firstHeight, 12);
  EXPECT_EQ(after->TextItems.back().TextRect.Top, rect.Top + 12 + firstHeight);
}

TEST_F(CurveFitDialogTest, TypedEquationWithItsGuessValues) {
  // P = 3 + 0.5 T: the typed equation uses a0 and a2 only.
  std::vector<Extended> x, y;
  for (int k = 1; k <= 6; ++k) {
    x.push_back(k);
    y.push_back(3 + 0.5L * k);
  }
  kov::TPlotForm* w = PlotOf(x, y);
  kov::TCurveFitDlg d;
  d.Window = w;
  d.FormActivate();
  d.UserB->click();
  EXPECT_FALSE(d.UserEqn->isHidden());
  EXPECT_TRUE(d.PaintEqn->isHidden());
  d.UserEqn->setPlainText("P = a0 + a2*T");
  std::vector<std::string> rows;
  kov::AnalysisTestSeams().ExecCurveFitGuess = [&](kov::TcfGuessDlg& g) {
    for (int r = 1; r <= 3; ++r) rows.push_back(g.Grid->item(r, 1)->text().toStdString());
    // A guess below its lower limit is refused with the texts as typed.
    g.Grid->item(1, 1)->setText("-5");
    g.Grid->item(1, 2)->setText("0");
    g.OKBtnClick();
    EXPECT_NE(g.result(), QDialog::Accepted);
    g.Grid->item(1, 2)->setText("-10");
    // One iteration is too few.
    g.MaxIt->setText("1");
    g.OKBtnClick();
    EXPECT_NE(g.result(), QDialog::Accepted);
    g.MaxIt->setText("50");
    g.OKBtnClick();
    return g.result();
  };
  d.OKBtnClick();
  kov::AnalysisTestSeams().ExecCurveFitGuess = nullptr;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(rows[0].empty());  // a0
  EXPECT_TRUE(rows[1].empty());   // a1 is not used
  EXPECT_FALSE(rows[2].empty());  // a2
  ASSERT_FALSE(Interface().Shown.empty());
  EXPECT_NE(Interface().Shown.back().find("The guess value for a0 (-5) is not within the specified lower (0)"),
            std::string::npos)
      << Interface().Shown.back();
  EXPECT_EQ(kov::CurveFitSettings.MaxIterations, 50);
  ASSERT_EQ(d.PlotStep, 1);
  EXPECT_NEAR(static_cast<double>(d.Fit.Coef[0]), 3, 1e-6);
  EXPECT_NEAR(static_cast<double>(d.Fit.Coef[1]), 0.5, 1e-6);
  EXPECT_EQ(d.PaintEqn->Equation().rfind("P = 3", 0), 0u) << d.PaintEqn->Equation();
  kov::TCFStatsDlg s(d);
  s.FormActivate();
  // A typed equation reports its counted steps in place of R^2.
  EXPECT_EQ(s.R2->text().toStdString(), "No. iterations = " + std::to_string(kov::CurveFitSettings.IterationsUsed));
  EXPECT_FALSE(s.Grid->item(1, 1)->text().isEmpty());
  EXPECT_TRUE(s.Grid->item(2, 1)->text().isEmpty());
  EXPECT_FALSE(s.Grid->item(3, 1)->text().isEmpty());
}

// The numbers of a typed equation go where its coefficients stand alone:
// names such as ETA2 and DELTA1 (typed, or put in for X and Y) keep their
// "A2" and "A1".
TEST_F(CurveFitDialogTest, TypedEquationTextReplacesOnlyStandaloneCoefficients) {
  kov::TCurveFit f;
  f.FitKind = kov::fitUserEquation;
  f.CoefCount = 2;
  f.CoefNumber.fill(-1);
  f.CoefNumber[0] = 1;
  f.CoefNumber[1] = 2;
  f.Coef[0] = 3;
  f.Coef[1] = 0.5L;
  EXPECT_EQ(kov::FitEquationText(f, "DELTA1", "ETA2", true, true, "eta2 = a1 + a2*delta1"),
            "ETA2 = 3 + 0.5*DELTA1");
  // Y and X put in for the one-letter names.
  EXPECT_EQ(kov::FitEquationText(f, "DELTA1", "ETA2", true, true, "Y = a1 + a2*X"), "ETA2 = 3 + 0.5*DELTA1");
}

TEST_F(CurveFitDialogTest, RefusalsKeepTheDialogInItsFitStep) {
  // Three points cannot carry a cubic.
  kov::TPlotForm* w = PlotOf({1, 2, 3}, {2, 0, 5});
  kov::TCurveFitDlg d;
  d.Window = w;
  d.FormActivate();
  d.SpinDIG->setValue(3);
  d.OKBtnClick();
  EXPECT_EQ(d.PlotStep, 0);
  ASSERT_FALSE(Interface().Shown.empty());
  EXPECT_EQ(Interface().Shown.back(), "A mininum of 4 data points are required.");
  // An exponential through a point with y = 0 fits nothing (message 5).
  d.ExpoB->click();
  const std::string dot(1, static_cast<char>(183));
  const std::string exponential = "P=a\\d0\\" + dot + "exp(a\\d1\\" + dot + "T)";
  EXPECT_EQ(d.PaintEqn->Equation(), exponential);
  d.OKBtnClick();
  EXPECT_EQ(d.PlotStep, 0);
  EXPECT_NE(Interface().Shown.back().find("negative number to a non-integer power"), std::string::npos);
  // Nothing was fitted: the box keeps the form with the names, in blue.
  EXPECT_EQ(d.PaintEqn->Equation(), exponential);
  EXPECT_EQ(d.PaintEqn->Color(), QColor(Qt::blue));
  // So does a failed power fit.
  d.PowerB->click();
  const std::string power = d.PaintEqn->Equation();
  EXPECT_NE(power.find("a\\d0\\"), std::string::npos) << power;
  d.OKBtnClick();
  EXPECT_EQ(d.PlotStep, 0);
  EXPECT_EQ(d.PaintEqn->Equation(), power);
  EXPECT_EQ(d.PaintEqn->Color(), QColor(Qt::blue));
  // The order wraps from 0 to 6 and selects the polynomial.
  d.SpinDIG->setValue(0);
  d.SpinDIG->stepDown();
  EXPECT_EQ(d.SpinDIG->value(), 6);
  EXPECT_TRUE(d.PolyB->isChecked());
  // Typing a name replaces the typed equation by the prompt.
  d.UserB->click();
  d.UserEqn->setPlainText("P = a0*T");
  d.XName->setText("TT");
  Q_EMIT d.XName->textEdited("TT");
  EXPECT_EQ(d.UserEqn->toPlainText().toStdString(),
            "Enter your equation here in the form P = f(TT).   The coefficients which are to be determined must be "
            "represented as a0, a1, a2, ... a6.");
}

TEST_F(CurveFitDialogTest, TheMenuCommandOpensTheDialogOverThePlotOnShow) {
  CubicPlot();
  int shown = 0;
  kov::AnalysisTestSeams().ExecCurveFit = [&](kov::TCurveFitDlg& d) {
    ++shown;
    EXPECT_EQ(d.ListBox->count(), 1);
    return static_cast<int>(QDialog::Rejected);
  };
  EXPECT_TRUE(RunItem(frame, "CurveFit1"));
  kov::AnalysisTestSeams().ExecCurveFit = [](kov::TCurveFitDlg& d) { return d.exec(); };
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace kovtest
