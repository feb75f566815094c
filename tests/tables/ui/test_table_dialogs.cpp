// The table dialogs driven through the frame's commands, as a user works:
// a new table of three variables and ten runs, a column filled by Alter
// Values, Solve Table, and the results read from the table; Cancel of Alter
// Values and of Insert/Delete Variables puts the tables back.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>

#include <functional>
#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>

#include "FrameTest.h"
#include "app/ui/TableMenuCommands.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/AlterValues.h"
#include "tables/ColumnFormat.h"
#include "tables/ui/AlterValuesDlg.h"
#include "tables/ui/FormatTableDlg.h"
#include "tables/ui/TableChgDlg.h"
#include "tables/ui/TabInfoDlg.h"
#include "tables/LookupFiles.h"
#include "tables/PlotTemplate.h"
#include "tables/ui/NewTableDlg.h"
#include "tables/ui/SolveTableDlg.h"
#include "tables/ui/TableChooserBox.h"
#include "tables/ui/TableWindow.h"
#include "units/ui/UnitDesignationsDialog.h"

namespace kovtest {
namespace {

using kov::Tables;


void SelectNamed(QListWidget* list, const QString& name) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == name) list->item(i)->setSelected(true);
}

class TableDialogsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Tables.Reset();
    Type("y = x^2 + 1\nz = 2*y\n");
  }
  void TearDown() override {
    Tables.Reset();
    FrameTest::TearDown();
  }
  static kov::TTableForm* Form() { return Tables.TableForms[kov::tkParametric].get(); }
  // Table 0 is the current table.
  static kov::Extended Cell(int row, int col, int table = 0) {
    std::string text;
    uint8_t input = 0;
    return Form()->GetMyCell(table, row, col, text, input, 2);
  }
  // A new table "Table 1" of the variables x, y, z and Runs runs, made
  // through the New Parametric Table command.
  void MakeTable(int runs) {
    WhenShown<kov::TNewTableDlg>([runs](kov::TNewTableDlg* d) {
      for (const char* n : {"x", "y", "z"}) SelectNamed(d->VarList(), QString::fromLatin1(n));
      d->IncludeBtnClick();
      d->SpinRuns()->setValue(runs);
      d->OKBtn()->click();
    });
    Trigger("NewParametricTable1");
  }
  // Fills column x with 1, 2, ... through Alter Values (OK).
  void FillX(const char* first, const char* increment) {
    WhenShown<kov::TAlterValuesDlg>([first, increment](kov::TAlterValuesDlg* d) {
      d->ListBox()->setCurrentRow(0);
      d->SetValues()->setChecked(true);
      d->FirstValue()->setText(QString::fromLatin1(first));
      d->IncorLast()->setText(QString::fromLatin1(increment));
      d->SpinFirst()->setValue(1);
      d->SpinLast()->setValue(99);
      d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    Trigger("AlterValues1");
  }
};

TEST_F(TableDialogsTest, NewTableAlterValuesAndSolveTableGiveEveryRunsResults) {
  MakeTable(10);
  ASSERT_NE(Form(), nullptr);
  EXPECT_EQ(Tables.TableRows[kov::tkParametric], 10);
  EXPECT_EQ(Tables.TableCols[kov::tkParametric], 3);
  EXPECT_EQ(Form()->TableName, "Table 1");
  FillX("1", "1");
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(Cell(r, 1), r);

  WhenShown<kov::TSolveTableDlg>([](kov::TSolveTableDlg* d) {
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("SolveTable1");
  for (int r = 1; r <= 10; ++r) {
    EXPECT_NEAR(static_cast<double>(Cell(r, 2)), r * r + 1.0, 1e-9) << r;
    EXPECT_NEAR(static_cast<double>(Cell(r, 3)), 2.0 * (r * r + 1), 1e-9) << r;
  }
  EXPECT_FALSE(kov::Run.Calculating);
}

// New Table and Alter Values are given from the Equations window, which has
// the keyboard; afterwards the table window is the active window and takes
// the keys, so that what was made or changed stays on top when the frame is
// active again (the window with the keys is brought to the front then).
TEST_F(TableDialogsTest, NewTableAndAlterValuesBringTheTableWindowToTheFront) {
  QMdiArea* area = kov::FrameClientArea();
  frame->show();
  auto fromTheEquations = [&] {
    area->setActiveSubWindow(Equations()->SubWindow());
    frame->activateWindow();
    Equations()->Memo()->setFocus();
    FlushEvents();
    ASSERT_EQ(area->activeSubWindow(), Equations()->SubWindow());
  };
  auto tableOnTop = [&](const char* after) {
    FlushEvents();
    kov::TTableWindow* w = kov::TableWindowOfKind(kov::tkParametric);
    ASSERT_NE(w, nullptr) << after;
    EXPECT_EQ(area->activeSubWindow(), w->SubWindow()) << after;
    // The widget that takes the keys whenever the frame is active.
    EXPECT_TRUE(w->isAncestorOf(frame->focusWidget())) << after;
  };
  fromTheEquations();
  MakeTable(3);
  tableOnTop("New Table");
  fromTheEquations();
  FillX("1", "1");
  tableOnTop("Alter Values");
}

// A user who presses Esc as the chosen run begins.
class TStoppingUI : public kov::THeadlessInterface {
 public:
  std::string StopAt;  // "Run 4"
  void ProgressStatus(const std::string& text) override { pending_ = pending_ || text == StopAt; }
  bool PollUserBreak() override { return std::exchange(pending_, false); }
  // Every poll is far enough from the last one to be made.
  uint32_t TickCount() override { return clock_ += 1000; }

 private:
  bool pending_ = false;
  uint32_t clock_ = 0;
};

class StoppedSolveTableTest : public TableDialogsTest {
 protected:
  kov::THeadlessInterface& Interface() override { return ui_; }
  TStoppingUI ui_;
};

// A stopped Solve Table shows no message and keeps the runs solved before
// the stop; the frame's status line says that it was cancelled, and the next
// Solve Table that runs to its end clears that again.
TEST_F(StoppedSolveTableTest, TheStatusLineSaysTheTableWasCancelled) {
  MakeTable(6);
  FillX("1", "1");
  auto* status = frame->statusBar()->findChild<QLabel*>();
  ASSERT_NE(status, nullptr);
  auto solveTable = [this] {
    WhenShown<kov::TSolveTableDlg>([](kov::TSolveTableDlg* d) {
      d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    Trigger("SolveTable1");
  };
  ui_.StopAt = "Run 4";
  solveTable();
  EXPECT_EQ(status->text(), QStringLiteral("Cancelled"));
  EXPECT_TRUE(ui_.Shown.empty());
  for (int r = 1; r <= 3; ++r) EXPECT_NEAR(static_cast<double>(Cell(r, 2)), r * r + 1.0, 1e-9) << r;
  for (int r = 4; r <= 6; ++r) EXPECT_EQ(Cell(r, 2), kov::BlankValue) << r;
  ui_.StopAt.clear();
  solveTable();
  EXPECT_EQ(status->text(), QString());
  EXPECT_NEAR(static_cast<double>(Cell(6, 2)), 37.0, 1e-9);
}

// While the runs are under way the line says nothing of an earlier command:
// the Cancelled of a stopped table is gone as soon as the next one starts.
TEST_F(StoppedSolveTableTest, TheStatusLineIsClearedWhenTheRunsStart) {
  MakeTable(3);
  FillX("1", "1");
  auto* status = frame->statusBar()->findChild<QLabel*>();
  ASSERT_NE(status, nullptr);
  frame->ShowStatusText("Cancelled");
  QString inDialog = QStringLiteral("(dialog not shown)");
  WhenShown<kov::TSolveTableDlg>([&](kov::TSolveTableDlg* d) {
    inDialog = status->text();
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("SolveTable1");
  EXPECT_EQ(inDialog, QString());
}

TEST_F(TableDialogsTest, SolveTableOverARangeLeavesTheOtherRunsBlank) {
  MakeTable(6);
  FillX("2", "2");
  WhenShown<kov::TSolveTableDlg>([](kov::TSolveTableDlg* d) {
    d->SpinFirst()->setValue(5);
    d->SpinLast()->setValue(2);  // below the first: the single run 5
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("SolveTable1");
  EXPECT_NEAR(static_cast<double>(Cell(5, 2)), 101.0, 1e-9);  // x = 10
  for (int r : {1, 2, 3, 4, 6}) EXPECT_EQ(Cell(r, 2), kov::BlankValue) << r;
  EXPECT_EQ(Form()->FirstRun, 5);
  EXPECT_EQ(Form()->LastRun, 5);
}

TEST_F(TableDialogsTest, CancelOfAlterValuesPutsTheColumnBack) {
  MakeTable(4);
  FillX("1", "1");
  WhenShown<kov::TAlterValuesDlg>([](kov::TAlterValuesDlg* d) {
    d->ClearValues()->setChecked(true);
    d->findChild<QPushButton*>(QStringLiteral("Apply"))->click();
    EXPECT_EQ(Cell(2, 1), kov::BlankValue);  // applied at once
    d->reject();
  });
  Trigger("AlterValues1");
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(Cell(r, 1), r);
}

// Counts the paint events a widget gets.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

// Apply of both Alter Values dialogs shows the values in the grid at once,
// not only after OK.
TEST_F(TableDialogsTest, ApplyOfAlterValuesRepaintsTheGrid) {
  MakeTable(4);
  FillX("1", "1");
  kov::TTableWindow* w = kov::ShowTableWindow(kov::tkParametric);
  ASSERT_NE(w, nullptr);
  TPaintCounter counter;
  w->Grid()->viewport()->installEventFilter(&counter);
  QApplication::processEvents();
  counter.Paints = 0;
  WhenShown<kov::TAlterValuesDlg>([&counter](kov::TAlterValuesDlg* d) {
    d->ListBox()->setCurrentRow(0);
    d->SetValues()->setChecked(true);
    d->FirstValue()->setText(QStringLiteral("5"));
    d->IncorLast()->setText(QStringLiteral("1"));
    d->findChild<QPushButton*>(QStringLiteral("Apply"))->click();
    QApplication::processEvents();
    EXPECT_EQ(Cell(1, 1), 5);
    EXPECT_GE(counter.Paints, 1) << "the grid was not repainted after Apply";
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("AlterValues1");
  QApplication::processEvents();
  counter.Paints = 0;
  {
    kov::TTableChgDlg d(kov::tkParametric, 1, "", kov::TGridRect{1, 1, 1, 4});
    d.ClearValues()->setChecked(true);
    d.findChild<QPushButton*>(QStringLiteral("Apply"))->click();
    QApplication::processEvents();
    EXPECT_EQ(Cell(2, 1), kov::BlankValue);
    EXPECT_GE(counter.Paints, 1) << "the grid was not repainted after the column's Apply";
  }
  w->Grid()->viewport()->removeEventFilter(&counter);
}

// Apply of Insert/Delete Variables shows the new columns in the window at
// once, and Cancel shows the table as it was, not only after OK.
TEST_F(TableDialogsTest, ApplyOfInsertDeleteVariablesShowsTheColumnsAtOnce) {
  MakeTable(3);
  kov::TTableWindow* w = kov::ShowTableWindow(kov::tkParametric);
  ASSERT_NE(w, nullptr);
  TPaintCounter counter;
  w->Grid()->viewport()->installEventFilter(&counter);
  QApplication::processEvents();
  int afterApply = 0;
  WhenShown<kov::TNewTableDlg>([&counter, &afterApply](kov::TNewTableDlg* d) {
    counter.Paints = 0;
    SelectNamed(d->TableList(), QStringLiteral("y"));
    d->ExcludeBtnClick();
    d->findChild<QPushButton*>(QStringLiteral("Apply"))->click();
    QApplication::processEvents();
    afterApply = counter.Paints;
    counter.Paints = 0;
    d->reject();
  });
  Trigger("InsertDeleteVars1");
  QApplication::processEvents();
  EXPECT_GE(afterApply, 1) << "the grid was not repainted after Apply";
  EXPECT_GE(counter.Paints, 1) << "the grid was not repainted after Cancel";
  w->Grid()->viewport()->removeEventFilter(&counter);
}

TEST_F(TableDialogsTest, InsertDeleteVariablesAppliesAndCancelRestores) {
  MakeTable(3);
  FillX("1", "1");
  WhenShown<kov::TNewTableDlg>([](kov::TNewTableDlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Insert/Delete Variables"));
    ASSERT_EQ(d->TableList()->count(), 3);
    SelectNamed(d->TableList(), QStringLiteral("y"));
    d->ExcludeBtnClick();
    d->MoveTableEntry(1, 0);  // z before x
    d->findChild<QPushButton*>(QStringLiteral("Apply"))->click();
    EXPECT_EQ(Tables.TableCols[kov::tkParametric], 2);
    EXPECT_EQ(Cell(3, 2), 3);  // x kept its values in its new place
    d->reject();
  });
  Trigger("InsertDeleteVars1");
  EXPECT_EQ(Tables.TableCols[kov::tkParametric], 3);
  std::string name;
  kov::GetColumnHeaderName(Form()->theDataLink(2), name);
  EXPECT_EQ(name, "y");
  EXPECT_EQ(Cell(3, 1), 3);

  WhenShown<kov::TNewTableDlg>([](kov::TNewTableDlg* d) {
    SelectNamed(d->TableList(), QStringLiteral("y"));
    d->ExcludeBtnClick();
    d->OKBtn()->click();
  });
  Trigger("InsertDeleteVars1");
  EXPECT_EQ(Tables.TableCols[kov::tkParametric], 2);
  kov::GetColumnHeaderName(Form()->theDataLink(2), name);
  EXPECT_EQ(name, "z");
}

// Insert/Delete Variables over all tables goes through each of them; the
// window then still shows the table it showed, on its tab and in its grid,
// and a typed cell goes into that table.
TEST_F(TableDialogsTest, InsertDeleteVariablesOverAllTablesLeavesTabGridAndEditsOnOneTable) {
  MakeTable(3);
  MakeTable(5);
  kov::TTableWindow* w = kov::ShowTableWindow(kov::tkParametric);
  ASSERT_NE(w, nullptr);
  auto* tabs = w->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(0);
  ASSERT_EQ(Form()->TableNo, 1);
  WhenShown<kov::TNewTableDlg>([](kov::TNewTableDlg* d) {
    d->TableIDBox()->ClickItem(0, false);  // All Parametric Tables
    SelectNamed(d->TableList(), QStringLiteral("y"));
    d->ExcludeBtnClick();
    d->OKBtn()->click();
  });
  Trigger("InsertDeleteVars1");
  QCoreApplication::processEvents();
  EXPECT_EQ(Form()->TableNo, 1);
  EXPECT_EQ(tabs->currentIndex(), Form()->TableNo - 1);
  EXPECT_EQ(Tables.TableRows[kov::tkParametric], 3);  // the grid's rows are Table 1's
  for (int table = 1; table <= 2; ++table) {
    int cols = 0;
    for (const kov::TTableColumn* c = Form()->TableColumns(table); c; c = c->Next.get()) ++cols;
    EXPECT_EQ(cols, 2) << table;
  }
  // A value typed into the grid's run 2 lands in the table the tab shows.
  Form()->SetmyCell(0, 1, 99, 2, 1, 1);
  EXPECT_EQ(Cell(2, 1, 1), 99);
  EXPECT_NE(Cell(2, 1, 2), 99);
}

// The column menu of the parametric window inserts variables through the
// Insert/Delete Vars dialog, right or left of the column clicked.
TEST_F(TableDialogsTest, ParametricColumnMenuInsertsVariablesBesideTheColumn) {
  const struct {
    const char* item;
    std::vector<std::string> columns;
  } cases[] = {{"InsertColumn1", {"x", "y", "z"}}, {"InsertColumntotheLeft1", {"y", "x", "z"}}};
  for (const auto& c : cases) {
    WhenShown<kov::TNewTableDlg>([](kov::TNewTableDlg* d) {
      for (const char* n : {"x", "z"}) SelectNamed(d->VarList(), QString::fromLatin1(n));
      d->IncludeBtnClick();
      d->SpinRuns()->setValue(2);
      d->OKBtn()->click();
    });
    Trigger("NewParametricTable1");
    kov::TTableWindow* w = kov::ShowTableWindow(kov::tkParametric);
    ASSERT_NE(w, nullptr);
    QMenu* menu = w->PrepareContextMenu(1, 0);
    ASSERT_NE(menu, nullptr);
    QAction* insert = menu->findChild<QAction*>(QString::fromLatin1(c.item));
    ASSERT_NE(insert, nullptr);
    ASSERT_TRUE(insert->isEnabled()) << c.item;
    WhenShown<kov::TNewTableDlg>([](kov::TNewTableDlg* d) {
      SelectNamed(d->VarList(), QStringLiteral("y"));
      d->IncludeBtnClick();
      d->OKBtn()->click();
    });
    insert->trigger();
    std::vector<std::string> names;
    for (kov::TTableColumn* col = Form()->Columns.get(); col; col = col->Next.get()) {
      std::string name;
      kov::GetColumnHeaderName(col, name);
      names.push_back(name);
    }
    EXPECT_EQ(names, c.columns) << c.item;
  }
}

TEST_F(TableDialogsTest, ANewTableWithoutANameStaysOpenAndANameInUseGetsCopy) {
  MakeTable(2);
  WhenShown<kov::TNewTableDlg>([](kov::TNewTableDlg* d) {
    EXPECT_EQ(d->TableNameEdit()->text(), QStringLiteral("Table 2"));
    SelectNamed(d->VarList(), QStringLiteral("x"));
    d->IncludeBtnClick();
    d->TableNameEdit()->setText(QStringLiteral("   "));
    EXPECT_FALSE(d->OKBtnClick());
    d->TableNameEdit()->setText(QStringLiteral("TABLE 1"));
    d->OKBtn()->click();
  });
  Trigger("NewParametricTable1");
  ASSERT_EQ(Tables.TableLists[kov::tkParametric].size(), 2u);
  EXPECT_EQ(Form()->TableName, "TABLE 1(copy)");
  EXPECT_EQ(Tables.TableCols[kov::tkParametric], 1);
}

TEST_F(TableDialogsTest, TheTableBoxSolvesEveryChosenTable) {
  MakeTable(3);
  FillX("1", "1");
  MakeTable(2);
  FillX("5", "1");
  WhenShown<kov::TSolveTableDlg>([](kov::TSolveTableDlg* d) {
    d->TableIDBox()->ClickItem(0, false);
    EXPECT_EQ(d->TableIDBox()->Chooser().FieldText(), "All (2) tables selected");
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("SolveTable1");
  EXPECT_EQ(Cell(2, 2, 1), 5);
  EXPECT_EQ(Cell(2, 2, 2), 37);
}

// Releasing Shift opens the table list when it is closed and closes it when
// it is open (the open list holds the keyboard).
TEST_F(TableDialogsTest, ReleasingShiftOpensAndClosesTheTableList) {
  MakeTable(3);
  MakeTable(2);
  bool opened = false, closed = false;
  WhenShown<kov::TSolveTableDlg>([&](kov::TSolveTableDlg* d) {
    kov::TTableChooserBox* box = d->TableIDBox();
    auto release = [](QWidget* w) {
      QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
      QApplication::sendEvent(w, &up);
      QApplication::processEvents();
    };
    ASSERT_FALSE(box->view()->isVisible());
    release(box);
    opened = box->view()->isVisible();
    release(box->view());
    closed = !box->view()->isVisible();
    d->reject();
  });
  Trigger("SolveTable1");
  EXPECT_TRUE(opened) << "released in the closed box";
  EXPECT_TRUE(closed) << "released in the open list";
}

}  // namespace
}  // namespace kovtest

namespace kovtest {
namespace {

// The column dialogs the table window opens, on a lookup table of 6 rows
// and 3 columns made through the engine.
class ColumnDialogsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Tables.Reset();
    Tables.NewTableKind = kov::tkLookup;
    Tables.TableRows[kov::tkLookup] = 6;
    Tables.TableCols[kov::tkLookup] = 3;
    form = kov::CreateTableForm();
    form->TableName = "L";
    form->MultipleTableRefresh();
    for (int r = 1; r <= 6; ++r) form->SetmyCell(0, 0, r, r, 1, 0);
  }
  void TearDown() override {
    Tables.Reset();
    FrameTest::TearDown();
  }
  kov::Extended Cell(int row, int col) {
    std::string text;
    uint8_t input = 0;
    return form->GetMyCell(0, row, col, text, input, 2);
  }
  kov::TTableForm* form = nullptr;
};

TEST_F(ColumnDialogsTest, ColumnAlterValuesFillsTheSelectedRowsWithAPatternAndRemembersIt) {
  kov::TGridRect sel{2, 2, 2, 6};  // rows 2..6 of column 2
  {
    kov::TTableChgDlg d(kov::tkLookup, 2, "m", sel);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Column2:  Column 2"));
    EXPECT_EQ(d.FirstRunV()->value(), 2);
    EXPECT_EQ(d.LastRunV()->value(), 6);
    d.SetValues()->setChecked(true);
    d.FirstValue()->setText(QStringLiteral("0"));
    d.LastIncBox()->setCurrentIndex(kov::amIncrement);
    d.IncorLast()->setText(QStringLiteral("1"));
    d.RepeatApplyCB()->setChecked(true);
    d.RepeatApplyBox()->setCurrentIndex(kov::pkApplyEvery);
    d.RepeatApplyRowsEdit()->setValue(2);
    ASSERT_TRUE(d.OKBtnClick());
  }
  const kov::Extended want[] = {kov::BlankValue, 0, 0, 1, 1, 2};
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(Cell(r, 2), want[r - 1]) << r;
  kov::TTableColumn* c = form->theDataLink(2);
  EXPECT_EQ(c->PatternOn, 1);
  EXPECT_EQ(c->PatternKind, kov::pkApplyEvery);
  EXPECT_EQ(c->PatternRows, 2);
  EXPECT_FALSE(c->HasSaved);  // the copy for Cancel goes with the dialog

  // The next dialog shows the stored pattern; an unreadable entry is refused.
  kov::TTableChgDlg again(kov::tkLookup, 2, "m", kov::TGridRect{1, 1, 1, 1});
  EXPECT_TRUE(again.RepeatApplyCB()->isChecked());
  EXPECT_EQ(again.RepeatApplyRowsEdit()->value(), 2);
  again.IncorLast()->setText(QStringLiteral("two"));
  EXPECT_FALSE(again.OKBtnClick());
  EXPECT_EQ(Cell(4, 2), 1);
}

// The entries are proposed from the column's first row and last row, and
// only when the first row holds a value.
TEST_F(ColumnDialogsTest, ColumnAlterValuesProposesEntriesOnlyFromAFilledFirstRow) {
  form->SetmyCell(0, 0, 5, 6, 2, 0);  // column 2: blank but for its last row
  const struct {
    int col;
    const char* first;
    const char* second;
  } cases[] = {{1, "1", "6"}, {2, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.col);
    form->theDataLink(c.col)->AlterMode = kov::amLastValue;
    kov::TTableChgDlg d(kov::tkLookup, c.col, "", kov::TGridRect{});
    EXPECT_EQ(d.FirstValue()->text(), QString::fromLatin1(c.first));
    EXPECT_EQ(d.IncorLast()->text(), QString::fromLatin1(c.second));
  }
}

TEST_F(ColumnDialogsTest, ColumnAlterValuesCancelPutsBackEveryApply) {
  kov::TTableChgDlg d(kov::tkLookup, 1, "", kov::TGridRect{});
  d.ClearValues()->setChecked(true);
  ASSERT_TRUE(d.OKBtnClick());  // as Apply does
  EXPECT_EQ(Cell(3, 1), kov::BlankValue);
  d.reject();
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(Cell(r, 1), r) << r;
}

TEST_F(ColumnDialogsTest, FormatDialogShowsTheColumnsStatisticsAndTheTypedPosition) {
  kov::TFormatTableDlg d;
  d.Kind = kov::tkLookup;
  d.ColumnNo = 1;
  d.TitleText = "Column1";
  d.ColumnFormat = kov::MakeFormat(kov::fkFixed, 2);
  d.GridColCount = 4;
  d.Activate();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Format Lookup Table Column 1"));
  EXPECT_EQ(d.SumEdit()->text(), QStringLiteral("21.00"));  // 1 + ... + 6
  EXPECT_EQ(d.AvgEdit()->text(), QStringLiteral("3.50"));
  EXPECT_EQ(d.StdDevEdit()->text(), QStringLiteral("1.87"));  // sqrt(17.5 / 5)
  EXPECT_EQ(d.MaxEdit()->text(), QStringLiteral("6.00"));
  d.ChooseDigits(0);  // the statistics follow the digits chosen
  EXPECT_EQ(d.AvgEdit()->text(), QStringLiteral("4"));
  EXPECT_EQ(d.FormatGroup()->title(), QStringLiteral("Format: 988"));
  d.ColEditChange(QStringLiteral("0"));
  EXPECT_EQ(d.TargetColumn(), 1);
  d.ColEditChange(QStringLiteral("9"));
  EXPECT_EQ(d.TargetColumn(), 3);
  ASSERT_TRUE(d.OKBtnClick());
  EXPECT_EQ(d.ColumnNo, 3);

  kov::TFormatTableDlg range;
  range.Kind = kov::tkLookup;
  range.SelectionRect = kov::TGridRect{2, 1, 4, 6};
  range.Activate();
  EXPECT_EQ(range.windowTitle(), QStringLiteral("Format Columns 2 to 4"));
  EXPECT_FALSE(range.DeleteBtn()->isVisibleTo(&range));
}

// Each entry of the colour list is its colour, framed in white, under its
// name.
TEST_F(ColumnDialogsTest, FormatDialogColourEntriesAreFilledWithTheirColour) {
  kov::TFormatTableDlg d;
  d.Activate();
  auto* box = d.findChild<QComboBox*>(QStringLiteral("ColorBox"));
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->count(), kov::ColumnColourCount);
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 120, 18);
  option.font = box->font();
  option.state = QStyle::State_Enabled;
  for (int i = 0; i < box->count(); ++i) {
    const kov::TColumnColour& c = kov::ColumnColour(i);
    QImage image(120, 18, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter p(&image);
    box->view()->itemDelegate()->paint(&p, option, box->model()->index(i, 0));
    p.end();
    EXPECT_EQ(image.pixelColor(110, 9), QColor(c.R, c.G, c.B)) << c.Name;
    EXPECT_EQ(image.pixelColor(60, 0), QColor(Qt::white)) << c.Name;
  }
}

TEST_F(ColumnDialogsTest, FormatDialogStylesKeepTheDigitsAndHiddenHidesWhatItDoesNotUse) {
  kov::TFormatTableDlg d;
  d.Kind = kov::tkArrays;
  d.ColumnFormat = kov::MakeFormat(kov::fkAutomatic, 3);
  d.Activate();
  // Through Time and on to Fixed the column keeps its 3 digits.
  d.ChooseStyle(kov::fkTime);
  EXPECT_EQ(d.DigitBox()->text(), QStringLiteral("S"));
  d.ChooseStyle(kov::fkFixed);
  EXPECT_EQ(d.ColumnFormat.Digits, 3);
  EXPECT_EQ(d.DigitBox()->text(), QStringLiteral("3"));

  // Hidden leaves the style and the restore note; every other control of
  // the format group goes, its label with it.
  d.ChooseStyle(kov::fkHidden);
  EXPECT_EQ(d.FormatGroup()->title(), QStringLiteral("Delete Column"));
  for (QLabel* label : d.FormatGroup()->findChildren<QLabel*>()) {
    const bool style = label->text() == QStringLiteral("Style:");
    EXPECT_EQ(label->isVisibleTo(&d), style) << label->text().toStdString();
  }
  auto* note = d.FormatGroup()->findChild<QWidget*>(QStringLiteral("Memo1"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisibleTo(&d));
}

TEST_F(ColumnDialogsTest, FormatDialogUnitsListFillsTheUnitsOnADoubleClick) {
  kov::TFormatTableDlg d;
  d.Kind = kov::tkParametric;
  d.UnitsText = "m";
  d.Activate();
  for (const bool paste : {false, true}) {
    QTimer::singleShot(0, [paste] {
      auto* list = qobject_cast<kov::TSelUnitsDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(list, nullptr);
      if (!paste) return list->reject();
      list->ListBox1->addItem(QStringLiteral("kPa"));
      list->ListBox1->setCurrentRow(list->ListBox1->count() - 1);
      list->PasteBClick();
    });
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d.Units(), &click);
    EXPECT_EQ(d.Units()->text(), paste ? QStringLiteral("kPa") : QStringLiteral("m"));
  }
  ASSERT_TRUE(d.OKBtnClick());
  EXPECT_EQ(d.UnitsText, "kPa");
}

}  // namespace
}  // namespace kovtest

namespace kovtest {
namespace {

class TabInfoTest : public ColumnDialogsTest {};

// Save Table proposes the title as the file's name letter for letter, as the
// file system writes it: a title whose Windows-1252 bytes look like UTF-8
// and one beyond Windows-1252 alike.
TEST_F(TabInfoTest, SaveTableProposesTheTitleAsTheFileSystemWritesIt) {
  for (const QString& title : {QStringLiteral("\u00C3\u00A9 Ma\u00DF\u00B2"), QStringLiteral("Messung \u00DC\u00B0C"),
                               QStringLiteral("\u041F\u0440\u043E\u0435\u043A\u0442")}) {
    kov::TTabInfoDlg d;
    d.TableKind = kov::tkLookup;
    d.TitleEdit()->setText(title);
    std::string proposedName;
    d.ChooseFile = [&](bool, const std::string&, const std::string&, const std::string& proposed, int&) {
      proposedName = proposed;
      return std::string();
    };
    d.Activate();
    EXPECT_FALSE(d.SaveTable());
    EXPECT_EQ(proposedName, title.toStdString()) << title.toStdString();
  }
}

TEST_F(TabInfoTest, SavedTablesReadBackAsLookupTables) {
  for (int r = 1; r <= 6; ++r) form->SetmyCell(0, 0, 10.0L * r, r, 2, 0);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A name typed without an extension takes that of the filter chosen.
  struct Case { const char* file; int filter; const char* written; } cases[] = {
      {"ByText.txt", 3, "ByText.txt"}, {"ByBinary.lkt", 4, "ByBinary.lkt"}, {"Plain", 4, "Plain.lkt"}};
  for (const Case& c : cases) {
    kov::TTabInfoDlg d;
    d.TableKind = kov::tkLookup;
    d.TitleEdit()->setText(QStringLiteral("L"));
    const std::string path = dir.filePath(QString::fromLatin1(c.file)).toStdString();
    d.ChooseFile = [&](bool save, const std::string&, const std::string&, const std::string& proposed,
                       int& filter) {
      EXPECT_TRUE(save);
      EXPECT_EQ(proposed, "L");
      filter = c.filter;
      return path;
    };
    d.Activate();
    ASSERT_TRUE(d.SaveTable()) << c.file;
    const std::string written = dir.filePath(QString::fromLatin1(c.written)).toStdString();
    EXPECT_EQ(d.TabFileName, written);
    EXPECT_EQ(kov::LastTableSaveFilterIndex(), c.filter);
    ASSERT_EQ(kov::ReadLookupFile(written, "", true), 0) << c.file;
    // The file became a new tab of the lookup window, named after it.
    EXPECT_EQ(form->TableName, std::string(c.written).substr(0, std::string(c.written).find('.')));
    EXPECT_EQ(Tables.TableRows[kov::tkLookup], 6);
    EXPECT_EQ(Cell(4, 1), 4);
    EXPECT_EQ(Cell(6, 2), 60);
    form->TabIndex = 0;
    form->TabControl1Change();
  }
}

// The description holds 255 characters: what is typed beyond them is refused
// where it is typed, at the end or in the middle, and the text already there
// stays as it was with the cursor where the typing left it.
TEST_F(TabInfoTest, TypingPastTheDescriptionsLimitLeavesItsTextAlone) {
  const QString full = QString(254, QLatin1Char('a')) + QLatin1Char('Z');
  struct Case { const char* where; int at; } cases[] = {{"at the end", 255}, {"in the middle", 10}};
  for (const Case& c : cases) {
    kov::TTabInfoDlg d;
    d.IsPlotInfo = true;
    d.Activate();
    auto* edit = d.findChild<QPlainTextEdit*>(QStringLiteral("DescriptionEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setPlainText(full);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(c.at);
    edit->setTextCursor(cursor);
    for (const QChar ch : QStringLiteral("xy")) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_X + (ch.unicode() - 'x'), Qt::NoModifier, QString(ch));
      QApplication::sendEvent(edit, &key);
    }
    EXPECT_EQ(edit->toPlainText().toStdString(), full.toStdString()) << c.where;
    EXPECT_EQ(edit->textCursor().position(), c.at) << c.where;
  }
}

// With the time-sequence display off, moving the speed switches it on.
TEST_F(TabInfoTest, TheSpeedSwitchesTheTimeSequenceDisplayOn) {
  kov::TTabInfoDlg d;
  d.IsPlotInfo = true;
  d.TimeSequenceMode = 0;
  d.TimeSequenceInterval = 20;
  d.Activate();
  auto* group = d.findChild<QGroupBox*>(QStringLiteral("Animation"));
  auto* speed = d.findChild<QSlider*>(QStringLiteral("AnimationInterval"));
  ASSERT_TRUE(group && speed);
  EXPECT_EQ(group->title(), QStringLiteral("[ ] Time Sequence Display"));
  ASSERT_TRUE(speed->isEnabled());
  speed->setValue(50);
  EXPECT_EQ(d.TimeSequenceMode, 1);
  EXPECT_EQ(d.TimeSequenceInterval, 50);
  EXPECT_EQ(group->title(), QStringLiteral("[X] Time Sequence Display"));
  // A click on the group switches it off again; the speed stays usable.
  QMouseEvent click(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(group, &click);
  EXPECT_EQ(d.TimeSequenceMode, 0);
  EXPECT_EQ(group->title(), QStringLiteral("[ ] Time Sequence Display"));
  EXPECT_TRUE(speed->isEnabled());
}

TEST_F(TabInfoTest, CancelUndoesEveryTemplateAppliedWhileTheDialogWasOpen) {
  QTemporaryDir dir;
  kov::TPlotLook plot;
  plot.WindowWidth = 500;
  plot.BorderColor = 3;
  plot.Curves = {{0, 1, 2, 6}};
  kov::TPlotLook other = plot;
  other.WindowWidth = 800;
  other.BorderColor = 9;
  other.Curves = {{5, 5, 5, 10}};
  const std::string a = dir.filePath(QStringLiteral("a.kpt")).toStdString();
  const std::string b = dir.filePath(QStringLiteral("b.kpt")).toStdString();
  ASSERT_TRUE(kov::SavePlotTemplate(a, other, {}));
  other.BorderColor = 12;
  ASSERT_TRUE(kov::SavePlotTemplate(b, other, {}));
  {
    kov::TTabInfoDlg d;
    d.IsPlotInfo = true;
    d.CurrentLook = [&] { return plot; };
    d.SetLook = [&](const kov::TPlotLook& l) { plot = l; };
    std::string next = a;
    d.ChooseFile = [&](bool, const std::string&, const std::string&, const std::string&, int&) {
      return next;
    };
    d.Activate();
    EXPECT_TRUE(d.PlotTemplateBox()->isVisibleTo(&d));
    ASSERT_TRUE(d.LoadTemplateClick());
    EXPECT_EQ(plot.WindowWidth, 800);
    next = b;
    ASSERT_TRUE(d.LoadTemplateClick());
    EXPECT_EQ(plot.BorderColor, 12);
    EXPECT_EQ(plot.Curves[0].Symbol, 5);
    d.reject();
  }
  EXPECT_EQ(plot.WindowWidth, 500);
  EXPECT_EQ(plot.BorderColor, 3);
  EXPECT_EQ(plot.Curves[0].Symbol, 1);
}

// Cancel gives the plot back its look exactly, also where a template file
// cannot hold it: axes of different fonts and sizes, a positive axis size
// (which a template writes negated, asking for centred labels) and text
// items in their own places.
TEST_F(TabInfoTest, CancelGivesBackTheLookATemplateCannotHold) {
  QTemporaryDir dir;
  kov::TPlotLook plot;
  plot.WindowWidth = 600;
  plot.WindowHeight = 400;
  plot.PlotLeft = 80;
  plot.PlotTop = 40;
  plot.PlotRight = 500;
  plot.PlotBottom = 330;
  plot.AxisFont = {1, 2, 3, 0};
  plot.AxisSize = {14, 12, 10, 8};
  plot.AxisColor = {0, 2, 4, 6};
  plot.Curves = {{0, 1, 2, 6}};
  kov::TLookText label;
  label.Left = 150;
  label.Top = 360;
  label.Right = 250;
  label.Bottom = 380;
  label.Text = "\\bx\\b";
  kov::TLookText axis = label;
  axis.Left = 10;
  axis.Top = 100;
  axis.Right = 30;
  axis.Bottom = 200;
  axis.Orientation = 1;
  axis.Text = "\\by\\b";
  plot.Texts = {label, axis};
  kov::TPlotLook other = plot;
  other.AxisSize = {-16, -16, -16, -16};
  other.AxisColor = {9, 9, 9, 9};
  const std::string a = dir.filePath(QStringLiteral("a.kpt")).toStdString();
  ASSERT_TRUE(kov::SavePlotTemplate(a, other, {}));
  const kov::TPlotLook before = plot;
  {
    kov::TTabInfoDlg d;
    d.IsPlotInfo = true;
    d.CurrentLook = [&] { return plot; };
    d.SetLook = [&](const kov::TPlotLook& l) { plot = l; };
    d.ChooseFile = [&](bool, const std::string&, const std::string&, const std::string&, int&) { return a; };
    d.Activate();
    ASSERT_TRUE(d.LoadTemplateClick());
    EXPECT_EQ(plot.AxisColor[1], 9);
    d.reject();
  }
  EXPECT_EQ(plot.AxisFont, before.AxisFont);
  EXPECT_EQ(plot.AxisSize, before.AxisSize);
  EXPECT_EQ(plot.AxisColor, before.AxisColor);
  ASSERT_EQ(plot.Texts.size(), before.Texts.size());
  for (size_t i = 0; i < plot.Texts.size(); ++i) {
    EXPECT_EQ(plot.Texts[i].Left, before.Texts[i].Left) << i;
    EXPECT_EQ(plot.Texts[i].Top, before.Texts[i].Top) << i;
    EXPECT_EQ(plot.Texts[i].Text, before.Texts[i].Text) << i;
    EXPECT_EQ(plot.Texts[i].Size, before.Texts[i].Size) << i;
  }
}

// A template chosen that cannot be read (gone, a folder, a pipe) is told,
// and the plot keeps its look; Cancel then has nothing to undo.
TEST_F(TabInfoTest, ATemplateThatCannotBeReadIsTold) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string fifo = dir.filePath(QStringLiteral("pipe.KPT")).toStdString();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string names[] = {dir.filePath(QStringLiteral("gone.KPT")).toStdString(),
                               dir.path().toStdString(), fifo};
  for (const std::string& name : names) {
    kov::TPlotLook plot;
    plot.WindowWidth = 500;
    plot.BorderColor = 3;
    Interface().Shown.clear();
    kov::TTabInfoDlg d;
    d.IsPlotInfo = true;
    d.CurrentLook = [&] { return plot; };
    d.SetLook = [&](const kov::TPlotLook& l) { plot = l; };
    d.ChooseFile = [&](bool, const std::string&, const std::string&, const std::string&, int&) { return name; };
    d.Activate();
    EXPECT_FALSE(d.LoadTemplateClick()) << name;
    ASSERT_EQ(Interface().Shown.size(), 1u) << name;
    EXPECT_EQ(Interface().Shown[0], kov::MessageText(656)) << name;
    EXPECT_EQ(plot.WindowWidth, 500) << name;
    EXPECT_EQ(plot.BorderColor, 3) << name;
  }
}

// The file boxes of the tab's dialog list the files they are for: the
// templates to apply, the templates and tables to save over. Each box is
// the real one, looked at while it is open; its patterns are read as Qt
// reads them, from the last parentheses of the chosen filter.
TEST_F(TabInfoTest, TheFileBoxesListTheFilesTheyAreFor) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QStringList templates = {QStringLiteral("Vorlage é.KPT"), QStringLiteral("plain.kpt")};
  for (const QString& f : templates) {
    QFile file(dir.filePath(f));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  auto listed = [](const QString& filter, const QString& name) {
    static const QRegularExpression last(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    const QRegularExpressionMatch m = last.match(filter);
    if (!m.hasMatch()) return false;
    for (const QString& pattern : m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts))
      if (QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive).match(name).hasMatch()) return true;
    return false;
  };
  struct Case {
    const char* what;
    std::function<void(kov::TTabInfoDlg&)> click;
    QStringList names;
  } cases[] = {
      {"Apply Template", [](kov::TTabInfoDlg& d) { d.LoadTemplateClick(); }, templates},
      {"Save Template", [](kov::TTabInfoDlg& d) { d.SaveTemplateClick(); }, templates},
      {"Save Table", [](kov::TTabInfoDlg& d) { d.SaveTable(); }, {QStringLiteral("t.txt"), QStringLiteral("T.TXT")}},
  };
  kov::TPlotLook plot;
  for (const Case& c : cases) {
    kov::TTabInfoDlg d;
    d.IsPlotInfo = std::string(c.what) != "Save Table";
    d.CurrentLook = [&] { return plot; };
    d.SetLook = [&](const kov::TPlotLook& l) { plot = l; };
    d.TitleEdit()->setText(QStringLiteral("t"));
    d.Activate();
    QString filter;
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!chooser) return;
      seen = true;
      filter = chooser->selectedNameFilter();
      chooser->reject();
    });
    c.click(d);
    ASSERT_TRUE(seen) << c.what;
    for (const QString& name : c.names)
      EXPECT_TRUE(listed(filter, name)) << c.what << ": " << filter.toStdString() << " " << name.toStdString();
  }
}

}  // namespace

namespace {

// The pixels of the selection's text colour below the baseline of Item's
// row: only the "_" of a name without descenders puts any there.
int MarksBelowTheBaseline(QListWidget* list, QListWidgetItem* item) {
  list->clearSelection();
  list->setCurrentItem(item);
  item->setSelected(true);
  QCoreApplication::processEvents();
  const QRect row = list->visualItemRect(item);
  const QImage image = list->viewport()->grab().toImage();
  const QFontMetrics fm(list->font());
  const int baseline = row.top() + (row.height() - fm.height()) / 2 + fm.ascent();
  int marks = 0;
  for (int y = baseline + 1; y <= row.bottom(); ++y)
    for (int x = row.left(); x <= row.right(); ++x)
      if (QColor(image.pixel(x, y)).lightness() > 200) ++marks;
  return marks;
}

}  // namespace

// A selected variable name shows its "_" in the lists of New Parametric
// Table and Alter Values ("a_b", not "a b").
TEST_F(TableDialogsTest, SelectedNamesKeepTheirUnderscores) {
  Type("a_b = 2\nc = a_b + 1\n");
  int inNewTable = -1, inAlterValues = -1;
  WhenShown<kov::TNewTableDlg>([&inNewTable](kov::TNewTableDlg* d) {
    const QList<QListWidgetItem*> found = d->VarList()->findItems(QStringLiteral("a_b"), Qt::MatchExactly);
    if (found.size() == 1) inNewTable = MarksBelowTheBaseline(d->VarList(), found.front());
    d->IncludeBtnClick();
    d->OKBtn()->click();
  });
  Trigger("NewParametricTable1");
  EXPECT_GT(inNewTable, 0) << "New Parametric Table";
  ASSERT_NE(Form(), nullptr);
  WhenShown<kov::TAlterValuesDlg>([&inAlterValues](kov::TAlterValuesDlg* d) {
    const QList<QListWidgetItem*> found = d->ListBox()->findItems(QStringLiteral("a_b"), Qt::MatchExactly);
    if (found.size() == 1) inAlterValues = MarksBelowTheBaseline(d->ListBox(), found.front());
    d->reject();
  });
  Trigger("AlterValues1");
  EXPECT_GT(inAlterValues, 0) << "Alter Values";
}

namespace {

// Clicks an item of a list as the mouse does, with the given keys held.
void ClickItem(QListWidget* list, int row, Qt::KeyboardModifiers keys) {
  const QPoint at = list->visualItemRect(list->item(row)).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(at), QPointF(list->viewport()->mapToGlobal(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, keys);
    QCoreApplication::sendEvent(list->viewport(), &e);
  }
}

}  // namespace

// A click toggles one variable; with Shift it also selects the variables
// between it and the nearest selected one above it (or else below it).
TEST_F(TableDialogsTest, AShiftClickInTheVariablesSelectsThoseBetween) {
  Type("a = 1\nb = 2\nc = 3\nd = 4\ne = 5\n");
  std::vector<std::vector<bool>> seen;
  WhenShown<kov::TNewTableDlg>([&seen](kov::TNewTableDlg* d) {
    QListWidget* l = d->VarList();
    auto selected = [l] {
      std::vector<bool> s;
      for (int i = 0; i < l->count(); ++i) s.push_back(l->item(i)->isSelected());
      return s;
    };
    if (l->count() != 5) return d->reject();
    ClickItem(l, 1, Qt::NoModifier);
    ClickItem(l, 3, Qt::ShiftModifier);
    seen.push_back(selected());
    for (int row : {1, 2, 3, 4}) ClickItem(l, row, Qt::NoModifier);
    seen.push_back(selected());
    ClickItem(l, 0, Qt::ShiftModifier);  // none above: down to the nearest below
    seen.push_back(selected());
    d->reject();
  });
  Trigger("NewParametricTable1");
  ASSERT_EQ(seen.size(), 3u) << "the five variables are offered";
  EXPECT_EQ(seen[0], (std::vector<bool>{false, true, true, true, false}));
  EXPECT_EQ(seen[1], (std::vector<bool>{false, false, false, false, true})) << "a plain click only toggles";
  EXPECT_EQ(seen[2], (std::vector<bool>{true, true, true, true, true}));
}

}  // namespace kovtest
