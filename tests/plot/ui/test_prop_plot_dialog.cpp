// The property plot dialog: how its controls follow the substance and the
// type, the "[X]" of a group, a refused value, the plot it makes compared
// with the one PROPPLOT makes from the recorded line, a T-s diagram of R134a
// and a psychrometric chart, and SAVEPLOT writing the pictures.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>

#include <fstream>
#include <string>
#include <vector>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "macro/MacroRunner.h"
#include "plot/PlotModel.h"
#include "plot/PlotPictureWriter.h"
#include "plot/PropertyPlot.h"
#include "plot/ui/PlotPictureFile.h"
#include "plot/ui/PropPlotDialog.h"

namespace kovtest {
namespace {

using kov::TPropPlotDlg;

// A left-button press and release at Pos of Widget.
void Click(QWidget* widget, QPoint pos) {
  const QPointF local(pos), global(widget->mapToGlobal(pos));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

class PropPlotDialogTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    saved = kov::Settings.UnitSystem;
    kov::Settings.UnitSystem.System = 0;
    kov::Settings.UnitSystem.TempScale = 1;     // K
    kov::Settings.UnitSystem.PressureUnit = 0;  // kPa
    kov::Settings.UnitSystem.EnergyUnit = 1;    // kJ
    kov::Settings.UnitSystem.Basis = 0;
    kov::Commands.Frame.MacroRecording = true;
    kov::Commands.Frame.RecordMacroLine = [this](const std::string& line) { recorded.push_back(line); };
  }
  void TearDown() override {
    kov::Commands.Frame.MacroRecording = false;
    kov::Commands.Frame.RecordMacroLine = nullptr;
    kov::Settings.UnitSystem = saved;
    kov::Plots.Reset();
    kov::PropPlotMemory.Reset();
    FrameTest::TearDown();
  }
  static int Row(TPropPlotDlg& d, const QString& name) {
    for (int i = 0; i < d.ListBox1->count(); ++i)
      if (d.ListBox1->item(i)->text() == name) return i;
    ADD_FAILURE() << "no substance " << name.toStdString();
    return 0;
  }
  static void Choose(TPropPlotDlg& d, const QString& name) { d.ListBox1->setCurrentRow(Row(d, name)); }
  // Line k of group 1 (k 1..6) or group 2 (k 11..16): checked with Text, or
  // unchecked with an empty edit.
  static void SetLine(TPropPlotDlg& d, int tag, const QString& text) {
    QLineEdit* e = d.EditOfTag(tag);
    QCheckBox* c = tag <= 6 ? d.FirstChecks[static_cast<size_t>(tag)] : d.SecondChecks[static_cast<size_t>(tag - 10)];
    e->setText(text);
    c->setChecked(!text.isEmpty());
  }
  static void OnlyLines(TPropPlotDlg& d, const std::vector<QString>& first, const std::vector<QString>& second) {
    for (int i = 1; i <= 6; ++i) {
      SetLine(d, i, i <= static_cast<int>(first.size()) ? first[static_cast<size_t>(i - 1)] : QString());
      SetLine(d, 10 + i, i <= static_cast<int>(second.size()) ? second[static_cast<size_t>(i - 1)] : QString());
    }
  }
  static void ExpectSamePlot(const kov::TPlotRec& a, const kov::TPlotRec& b) {
    EXPECT_EQ(a.PlotName, b.PlotName);
    ASSERT_EQ(a.Settings.Curves.size(), b.Settings.Curves.size());
    for (size_t i = 0; i < a.Settings.Curves.size(); ++i) {
      const kov::TPlotCurveRec& p = a.Settings.Curves[i];
      const kov::TPlotCurveRec& q = b.Settings.Curves[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(p.TableKind, q.TableKind);
      EXPECT_EQ(p.PropertyValue, q.PropertyValue);
      EXPECT_EQ(p.XValues, q.XValues);
      EXPECT_EQ(p.YValues, q.YValues);
      EXPECT_EQ(p.ScaleMin, q.ScaleMin);
      EXPECT_EQ(p.ScaleMax, q.ScaleMax);
      EXPECT_EQ(p.Divisions, q.Divisions);
      EXPECT_EQ(p.LogScale, q.LogScale);
    }
    ASSERT_EQ(a.TextItems.size(), b.TextItems.size());
    for (size_t i = 0; i < a.TextItems.size(); ++i) {
      EXPECT_EQ(a.TextItems[i].Text, b.TextItems[i].Text);
      EXPECT_EQ(a.TextItems[i].TextRect.Left, b.TextItems[i].TextRect.Left);
      EXPECT_EQ(a.TextItems[i].TextRect.Top, b.TextItems[i].TextRect.Top);
    }
  }
  static void RunStatement(const std::string& s) {
    bool matched = false;
    kov::Run.ErrorCode = 0;
    kov::ExecuteMacroStatement(s, matched, false);
    EXPECT_TRUE(matched);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << s;
  }
  kov::TUnitSystem saved;
  std::vector<std::string> recorded;
};

// The controls follow the substance: the first entry without a remembered
// plot, a real fluid with its quality lines on; T-h only for the equation-of-state fluids (an ideal gas turns it
// back to T-s); moist air brings the chart's inputs in place of the types,
// and another substance returns to T-s; h-s has no second group.
TEST_F(PropPlotDialogTest, ControlsFollowTheSubstanceAndType) {
  TPropPlotDlg d(frame);
  d.FormActivate();
  EXPECT_EQ(d.windowTitle(), "Property Plot Information");
  EXPECT_EQ(d.ListBox1->currentRow(), 0);
  ASSERT_GT(d.ListBox1->count(), 50);
  for (int i = 1; i < d.ListBox1->count(); ++i)
    EXPECT_LT(d.ListBox1->item(i - 1)->text().toUpper().toLatin1(), d.ListBox1->item(i)->text().toUpper().toLatin1());

  Choose(d, "R134a");
  // The quality lines are on until the user turns them off.
  EXPECT_TRUE(d.doQualityB->isChecked());
  EXPECT_TRUE(d.TypeButtons[kov::PropPlotTH]->isEnabled());
  d.TypeButtons[kov::PropPlotTH]->click();
  EXPECT_EQ(d.Form.PlotKind, kov::PropPlotTH);
  EXPECT_EQ(d.SecondChecks[1]->text(), "s =");
  Choose(d, "Air");
  EXPECT_EQ(d.Form.PlotKind, kov::PropPlotTS);
  EXPECT_TRUE(d.TypeButtons[kov::PropPlotTS]->isChecked());
  EXPECT_FALSE(d.TypeButtons[kov::PropPlotTH]->isEnabled());
  EXPECT_TRUE(d.doQualityB->isHidden());
  EXPECT_EQ(d.FirstChecks[1]->text(), "P =");
  EXPECT_EQ(d.FirstUnits[1]->text(), "[kPa]");
  EXPECT_EQ(d.SecondChecks[1]->text(), "v=");
  EXPECT_EQ(d.SecondUnits[1]->text(), "[m3/kg]");

  Choose(d, "AirH2O");
  EXPECT_EQ(d.Form.PlotKind, kov::PropPlotPsychrometric);
  EXPECT_TRUE(d.PlotTypeGB->isHidden());
  EXPECT_FALSE(d.PressureGB->isHidden());
  EXPECT_FALSE(d.TemperatureGB->isHidden());
  EXPECT_FALSE(d.MollierCB->isHidden());
  EXPECT_EQ(d.doQualityB->text(), "Show lines of constant rel. humidity");
  EXPECT_TRUE(d.doQualityB->isChecked());
  EXPECT_EQ(d.FirstChecks[1]->text(), "wb=");
  EXPECT_EQ(d.SecondEdits[1]->text(), "0.8");
  EXPECT_EQ(d.SecondEdits[6]->text(), "0.925");
  EXPECT_FALSE(d.PressureV->text().isEmpty());

  Choose(d, "Steam");
  EXPECT_EQ(d.Form.PlotKind, kov::PropPlotTS);
  EXPECT_FALSE(d.PlotTypeGB->isHidden());
  EXPECT_TRUE(d.PressureGB->isHidden());
  EXPECT_EQ(d.doQualityB->text(), "Show lines of constant quality");
  EXPECT_TRUE(d.FirstChecks[1]->isChecked());
  d.TypeButtons[kov::PropPlotHS]->click();
  EXPECT_TRUE(d.GroupBox2->isHidden());
  d.TypeButtons[kov::PropPlotPH]->click();
  EXPECT_FALSE(d.GroupBox2->isHidden());
  EXPECT_EQ(d.FirstChecks[1]->text(), "T =");
  EXPECT_EQ(d.FirstUnits[1]->text(), "[K]");
  EXPECT_EQ(d.SecondUnits[1]->text(), "[kJ/kg-K]");
}

// The "[X]" of a group caption turns its lines off and on again; a press
// further right does nothing. An emptied edit unchecks its line.
TEST_F(PropPlotDialogTest, GroupMarkTogglesItsLines) {
  TPropPlotDlg d(frame);
  d.FormActivate();
  Choose(d, "Steam");
  d.show();
  OnlyLines(d, {"100", "", "1000"}, {"0.1"});
  d.FirstChecks[3]->setChecked(false);
  Click(d.GroupBox1, QPoint(30, 5));
  EXPECT_TRUE(d.FirstChecks[1]->isChecked()) << "a press right of the mark";
  Click(d.GroupBox1, QPoint(4, 5));
  EXPECT_FALSE(d.FirstChecks[1]->isChecked());
  EXPECT_FALSE(d.FirstChecks[3]->isChecked());
  EXPECT_TRUE(d.GroupBox1->title().startsWith("[ ]"));
  Click(d.GroupBox1, QPoint(4, 5));
  EXPECT_TRUE(d.FirstChecks[1]->isChecked());
  EXPECT_FALSE(d.FirstChecks[2]->isChecked()) << "an empty line stays off";
  EXPECT_TRUE(d.FirstChecks[3]->isChecked());
  EXPECT_TRUE(d.GroupBox1->title().startsWith("[X]"));
  EXPECT_TRUE(d.SecondChecks[1]->isChecked()) << "the other group keeps its lines";
  d.FirstEdits[1]->setFocus();
  d.FirstEdits[1]->clear();
  d.FirstEdits[3]->setFocus();
  QApplication::processEvents();
  emit d.FirstEdits[1]->editingFinished();
  EXPECT_FALSE(d.FirstChecks[1]->isChecked());
}

// A value that is no number keeps the dialog open on that edit; nothing is
// made or remembered.
TEST_F(PropPlotDialogTest, RefusedValueKeepsTheDialogOpen) {
  TPropPlotDlg d(frame);
  d.FormActivate();
  Choose(d, "Steam");
  d.show();
  OnlyLines(d, {"100", "1e3x"}, {});
  d.OKBtn->click();
  EXPECT_EQ(d.result(), 0);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(kov::Plots.Count(), 0);
  EXPECT_EQ(QApplication::focusWidget() == d.FirstEdits[2] || d.FirstEdits[2]->hasSelectedText(), true);
  EXPECT_EQ(kov::PropPlotMemory.Substance, -1);
  EXPECT_TRUE(recorded.empty());
}

// The dialog's T-s diagram of R134a and the PROPPLOT line it records draw
// the same plot; the next use of the dialog shows the choices of the last.
TEST_F(PropPlotDialogTest, DialogAndRecordedPropPlotDrawTheSamePlot) {
  {
    TPropPlotDlg d(frame);
    d.FormActivate();
    Choose(d, "R134a");
    d.TypeButtons[kov::PropPlotTS]->click();
    OnlyLines(d, {"100", "", "1000"}, {"0.05"});
    d.doQualityB->setChecked(true);
    d.Form.SetQualityLines(true);
    d.OKBtn->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.MadePlot, 1);
  }
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0], "PropPlot R134a TS 2 100 1000 1 0.05 DoQLines");
  ASSERT_EQ(kov::Plots.Count(), 1);
  const kov::TPlotRec* p = kov::Plots.Plot(1);
  EXPECT_EQ(p->PlotName, "T-s: R134a");
  int isobars = 0, quality = 0;
  for (const kov::TPlotCurveRec& c : p->Settings.Curves) {
    isobars += c.TableKind == -13;
    quality += c.TableKind == -14;
  }
  EXPECT_EQ(isobars, 2);
  EXPECT_EQ(quality, 4);

  RunStatement(kov::UpperCase1252(recorded[0]));
  ASSERT_EQ(kov::Plots.Count(), 2);
  ExpectSamePlot(*kov::Plots.Plot(1), *kov::Plots.Plot(2));

  TPropPlotDlg again(frame);
  again.FormActivate();
  EXPECT_EQ(again.ListBox1->currentItem()->text(), "R134a");
  EXPECT_TRUE(again.TypeButtons[kov::PropPlotTS]->isChecked());
  // The macro's lines fill the first boxes of each group in order.
  EXPECT_EQ(again.FirstEdits[2]->text(), "1000");
  EXPECT_FALSE(again.FirstChecks[3]->isChecked());
  EXPECT_TRUE(again.FirstEdits[3]->text().isEmpty());
  EXPECT_TRUE(again.doQualityB->isChecked());
}

// A psychrometric chart in the Mollier format through the dialog, and the
// same chart from its PROPPLOT line.
TEST_F(PropPlotDialogTest, PsychrometricChartThroughTheDialog) {
  kov::Settings.UnitSystem.TempScale = 0;  // C
  {
    TPropPlotDlg d(frame);
    d.FormActivate();
    Choose(d, "AirH2O");
    OnlyLines(d, {"10", "20"}, {"0.85", "0.9"});
    d.PressureV->setText("101.3");
    d.TLowEB->setText("0");
    d.THighEB->setText("40");
    d.MollierCB->setChecked(true);
    d.OKBtn->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0], "PropPlot AirH2O PSY 2 10 20 2 0.85 0.9  P=101.3 Mollier");
  const kov::TPlotRec* p = kov::Plots.Plot(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->PlotName, "Psychrometric Plot");
  ASSERT_FALSE(p->Settings.Curves.empty());
  EXPECT_EQ(p->Settings.Curves.front().TableKind, kov::PropCodeMollierSaturation);
  // Mollier: the temperature on the y axis, exactly the range asked for.
  EXPECT_EQ(p->Settings.Curves.front().ScaleMin[kov::AxisY], 0);
  EXPECT_EQ(p->Settings.Curves.front().ScaleMax[kov::AxisY], 40);
  int wetBulb = 0, volume = 0, humidity = 0;
  for (const kov::TPlotCurveRec& c : p->Settings.Curves) {
    wetBulb += c.TableKind == -53;
    volume += c.TableKind == -56;
    humidity += c.TableKind == -52;
  }
  EXPECT_EQ(wetBulb, 2);
  EXPECT_EQ(volume, 2);
  EXPECT_EQ(humidity, 4);
}

// SAVEPLOT with the windows' picture writer: each kind by its header bytes;
// an extension that names no picture stops the run with its message.
TEST_F(PropPlotDialogTest, SavePlotWritesPictures) {
  kov::InstallPlotPictureServices();
  TTempFolder folder("prop_plot_pictures");
  RunStatement("PROPPLOT STEAM TS 1 1000 0 DOQLINES");
  struct TCase {
    std::string Name, Start;
  };
  const TCase cases[] = {{"a.png", std::string("\x89PNG", 4)},
                         {"a.bmp", "BM"},
                         {"a.tif", std::string("II*\0", 4)},
                         {"a.pdf", "%PDF-"}};
  for (const TCase& c : cases) {
    RunStatement("SAVEPLOT 1 '" + folder.Dir() + c.Name + "'");
    std::ifstream in(folder.Dir() + c.Name, std::ios::binary);
    std::string head(c.Start.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, c.Start) << c.Name;
  }
  bool matched = false;
  kov::Run.ErrorCode = 0;
  kov::ExecuteMacroStatement("SAVEPLOT 1 '" + folder.Dir() + "a.xyz'", matched, false);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgPictureFormatUnknown);
  kov::Run.ErrorCode = 0;
  kov::SetPlotPictureWriter(nullptr);
}

}  // namespace
}  // namespace kovtest
