// The LaTeX report dialog: what a problem without a solution offers, the
// page values' unit switch and the landscape switch.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/BatchSolve.h"
#include "windows/ui/MakeLatexDlg.h"

namespace kov {
namespace {

TEST(MakeLatexDialog, WithoutASolutionTheSolutionAndArraysAreOff) {
  LoadEquationsText("x = 1");
  TMakeLatexDlg d;
  EXPECT_EQ(d.SolutionBox->title().toStdString(), "[ ] Solution ");
  EXPECT_FALSE(d.SolutionBox->isEnabled());
  EXPECT_FALSE(d.ArraysBox->isEnabled());
  EXPECT_TRUE(d.EquationsBox->title().startsWith("[X]"));
  const TLatexDialogSettings s = d.Choices();
  EXPECT_EQ(s.SolutionTabCount, 0);
  EXPECT_FALSE(s.IncludeArrays);
}

TEST(MakeLatexDialog, PageValuesFollowTheirUnitAndLandscapeSwapsThem) {
  TMakeLatexDlg d;
  d.incmP->setText("in");
  d.TextWidthE->setText("6.5");
  d.LeftMarginE->setText("1.0");
  d.TextHeightE->setText("");
  d.incmP->click();
  EXPECT_EQ(d.incmP->text().toStdString(), "cm");
  EXPECT_EQ(d.TextWidthE->text().toStdString(), "16.51");
  EXPECT_EQ(d.LeftMarginE->text().toStdString(), "2.54");
  EXPECT_EQ(d.TextHeightE->text().toStdString(), "") << "a text that is no number stays";
  d.incmP->click();
  EXPECT_EQ(d.TextWidthE->text().toStdString(), "6.5");
  EXPECT_EQ(d.LeftMarginE->text().toStdString(), "1");
  d.TextHeightE->setText("9");
  d.LandScapeCB->setChecked(false);
  d.PageNoCB->setChecked(true);
  d.LandScapeCB->setChecked(true);
  EXPECT_FALSE(d.PageNoCB->isChecked());
  EXPECT_EQ(d.TextWidthE->text().toStdString(), "9");
  EXPECT_EQ(d.TextHeightE->text().toStdString(), "6.5");
  d.LandScapeCB->setChecked(false);
  EXPECT_EQ(d.TextWidthE->text().toStdString(), "6.5");
}

}  // namespace
}  // namespace kov
