// What the table commands ask of the windows through the engine's hooks:
// Solve Table puts the Lookup table window aside for its runs and shows it
// again; the frame's Alter Values proposes the step of a column that runs
// in even steps; a lookup column's "Enter Equation" reaches the evaluator
// that the program installs.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>

#include <string>

#include "FrameTest.h"
#include "app/TableCommands.h"
#include "app/ui/ShowWarningDlg.h"
#include "core/Services.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/AlterValuesDlg.h"
#include "tables/ui/NewTableDlg.h"
#include "tables/ui/SolveTableDlg.h"
#include "tables/ui/TableChgDlg.h"
#include "tables/ui/TableWindow.h"

namespace kovtest {
namespace {

using kov::Tables;

class TableHooksTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Tables.Reset();
  }
  void TearDown() override {
    Tables.Reset();
    FrameTest::TearDown();
  }
  static kov::Extended Cell(int row, int col) {
    std::string text;
    uint8_t input = 0;
    return Tables.TableForms[kov::tkParametric]->GetMyCell(0, row, col, text, input, 2);
  }
  // "Table 1" of x and y with Runs runs, x = First, First + Step, ...
  void MakeTable(int runs, const char* first, const char* step) {
    WhenShown<kov::TNewTableDlg>([runs](kov::TNewTableDlg* d) {
      // x first, then y: the columns in that order.
      for (const char* name : {"x", "y"}) {
        d->VarList()->clearSelection();
        for (int i = 0; i < d->VarList()->count(); ++i)
          if (d->VarList()->item(i)->text() == QString::fromLatin1(name))
            d->VarList()->item(i)->setSelected(true);
        d->IncludeBtnClick();
      }
      d->SpinRuns()->setValue(runs);
      d->OKBtn()->click();
    });
    Trigger("NewParametricTable1");
    ASSERT_NE(Tables.TableForms[kov::tkParametric], nullptr);
    WhenShown<kov::TAlterValuesDlg>([first, step](kov::TAlterValuesDlg* d) {
      d->ListBox()->setCurrentRow(0);
      d->FirstValue()->setText(QString::fromLatin1(first));
      d->IncorLast()->setText(QString::fromLatin1(step));
      d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    Trigger("AlterValues1");
  }
};

TEST_F(TableHooksTest, SolveTableHidesTheLookupWindowForItsRunsAndShowsItAgain) {
  Type("y = x * Lookup('L', 1, 1)\n");
  Tables.NewTableKind = kov::tkLookup;
  Tables.TableRows[kov::tkLookup] = 2;
  Tables.TableCols[kov::tkLookup] = 1;
  kov::TTableForm* look = kov::CreateTableForm();
  look->TableName = "L";
  look->MultipleTableRefresh();
  look->SetmyCell(0, 0, 10, 1, 1, 1);
  MakeTable(3, "1", "1");
  kov::TTableWindow* w = kov::ShowTableWindow(kov::tkLookup);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->IsShown());
  // The frame's hook, watched: the window is hidden once it has run.
  auto close = kov::TableCommandHooks().CloseLookupWindow;
  ASSERT_TRUE(close);
  int hiddenAfterClose = -1;
  kov::TableCommandHooks().CloseLookupWindow = [&] {
    const bool shown = close();
    hiddenAfterClose = kov::TableWindowOfKind(kov::tkLookup)->IsShown() ? 0 : 1;
    return shown;
  };
  WhenShown<kov::TSolveTableDlg>([](kov::TSolveTableDlg* d) {
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("SolveTable1");
  kov::TableCommandHooks().CloseLookupWindow = close;
  EXPECT_EQ(hiddenAfterClose, 1);
  EXPECT_EQ(Cell(3, 2), 30);
  ASSERT_EQ(kov::TableWindowOfKind(kov::tkLookup), w);
  EXPECT_TRUE(w->IsShown());
}

// Solve Table over runs 3..5 in reverse order keeps the integral table of
// every run: its window has the tabs "Run 5", "Run 4", "Run 3", the last
// chosen, and each tab shows its run's table (y = x t, so y at t = 1 is x).
TEST_F(TableHooksTest, TheIntegralTableWindowHasATabPerRunSolved) {
  Type("$INTEGRALTABLE t: 0.5, y\ny = INTEGRAL(x, t, 0, 1)\n");
  MakeTable(6, "1", "1");
  WhenShown<kov::TSolveTableDlg>([](kov::TSolveTableDlg* d) {
    d->SpinFirst()->setValue(3);
    d->SpinLast()->setValue(5);
    d->findChild<QCheckBox*>(QStringLiteral("BackwardsCB"))->setChecked(true);
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("SolveTable1");
  kov::TTableWindow* w = kov::ShowTableWindow(kov::tkIntegral);
  ASSERT_NE(w, nullptr);
  QTabBar* tabs = w->TabBar();
  ASSERT_NE(tabs, nullptr);
  EXPECT_TRUE(tabs->isVisibleTo(w));
  ASSERT_EQ(tabs->count(), 3);
  const char* captions[] = {"Run 5", "Run 4", "Run 3"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tabs->tabText(i), QString::fromLatin1(captions[i])) << i;
  EXPECT_EQ(tabs->currentIndex(), 2);
  auto yAtEnd = [] {
    std::string text;
    uint8_t input = 0;
    return Tables.TableForms[kov::tkIntegral]->GetMyCell(0, 3, 2, text, input, 2);
  };
  EXPECT_NEAR(static_cast<double>(yAtEnd()), 3, 1e-6);
  tabs->setCurrentIndex(0);
  EXPECT_NEAR(static_cast<double>(yAtEnd()), 5, 1e-6);
}

TEST_F(TableHooksTest, AlterValuesProposesTheStepOfAColumnInEvenSteps) {
  Type("y = 2 * x\n");
  MakeTable(5, "0.25", "0.25");  // x = 0.25, 0.5, ..., 1.25
  ASSERT_EQ(Cell(5, 1), 1.25L);
  QString increment, last, multiplier;
  WhenShown<kov::TAlterValuesDlg>([&](kov::TAlterValuesDlg* d) {
    d->ListBox()->setCurrentRow(0);
    increment = d->IncorLast()->text();
    auto* mode = d->findChild<QComboBox*>(QStringLiteral("LastIncBox"));
    mode->setCurrentIndex(0);
    emit mode->activated(0);
    last = d->IncorLast()->text();
    mode->setCurrentIndex(2);
    emit mode->activated(2);
    multiplier = d->IncorLast()->text();
    d->reject();
  });
  Trigger("AlterValues1");
  EXPECT_EQ(increment, QStringLiteral("0.25"));
  EXPECT_EQ(last, QStringLiteral("1.25"));
  EXPECT_EQ(multiplier, QStringLiteral("2"));  // 0.5 / 0.25
}

TEST_F(TableHooksTest, TheColumnDialogFillsALookupColumnFromItsFormula) {
  Type("k = 4\n");
  Trigger("Solve1");
  Tables.NewTableKind = kov::tkLookup;
  Tables.TableRows[kov::tkLookup] = 3;
  Tables.TableCols[kov::tkLookup] = 2;
  kov::TTableForm* look = kov::CreateTableForm();
  look->TableName = "L";
  look->MultipleTableRefresh();
  for (int r = 1; r <= 3; ++r) look->SetmyCell(0, 0, r, r, 1, 1);
  {
    kov::TTableChgDlg d(kov::tkLookup, 2, "", kov::TGridRect{});
    ASSERT_TRUE(d.SetEquation()->isEnabled());
    d.SetEquation()->setChecked(true);
    d.EquationEdit()->setText(QStringLiteral("k*#1 + 1"));
    ASSERT_TRUE(d.OKBtnClick());
  }
  std::string text;
  uint8_t input = 0;
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(look->GetMyCell(0, r, 2, text, input, 2), 4 * r + 1) << r;
  // The next dialog shows the formula of the column.
  kov::TTableChgDlg again(kov::tkLookup, 2, "", kov::TGridRect{});
  EXPECT_TRUE(again.SetEquation()->isChecked());
  EXPECT_EQ(again.EquationEdit()->text(), QStringLiteral("k*#1 + 1"));
}

TEST_F(TableHooksTest, TheWarningsQuestionAsksOnlyWhenSomeoneIsThere) {
  // Headless, nobody answers: the warnings stay in the Windows menu and the
  // question comes again next time.
  EXPECT_TRUE(kov::Services().OfferWarnings());
  // "Do not show this message again during this session" and No.
  WhenShown<kov::TShowWarningDlg>([](kov::TShowWarningDlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Warnings"));
    d->NotAgain()->setChecked(true);
    d->NoButton()->click();
  });
  EXPECT_FALSE(kov::AskToShowWarnings(frame));
  WhenShown<kov::TShowWarningDlg>([](kov::TShowWarningDlg* d) { d->NoButton()->click(); });
  EXPECT_TRUE(kov::AskToShowWarnings(frame));
}

}  // namespace
}  // namespace kovtest
