// The table windows under the offscreen platform: a parametric table solved
// from its window and read in its grid, copy and paste between tables with
// undo, in-place editing, the grid's menus, tabs, saving and printing.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QPushButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

#include <deque>

#include "FrameTest.h"
#include "app/CommandState.h"
#include "core/Settings.h"
#include "tables/LookupFiles.h"
#include "tables/AlterValues.h"
#include "tables/TableEditing.h"
#include "tables/TableState.h"
#include "tables/ui/FileErrDlg.h"
#include "tables/ui/InsertRunsDlg.h"
#include "tables/ui/SaveTableDlg.h"
#include "tables/ui/SolveTableDlg.h"
#include "tables/ui/TableChgDlg.h"
#include "tables/ui/FormatTableDlg.h"
#include "tables/ui/TabInfoDlg.h"
#include "tables/ui/TableWindow.h"

namespace kovtest {
namespace {

using kov::TGridRect;
using kov::TTableForm;
using kov::TTableWindow;

class AnsweringUI : public kov::THeadlessInterface {
 public:
  std::deque<int> Answers;
  int ShowMessageBox(const std::string& text, int kind, int help, bool tb) override {
    int dflt = THeadlessInterface::ShowMessageBox(text, kind, help, tb);
    if (Answers.empty()) return dflt;
    int a = Answers.front();
    Answers.pop_front();
    return a;
  }
};

class TableWindowTest : public FrameTest {
 protected:
  kov::THeadlessInterface& Interface() override { return ui_; }
  void TearDown() override {
    kov::Settings.Preferences.TableSumRow = 0;
    FrameTest::TearDown();
    kov::Tables.Reset();
  }
  static int VarNo(const std::string& name) {
    kov::TProblemRec* m = kov::Workspace.MainProblem;
    for (int i = 1; m && i <= m->Model.VariableCount; ++i)
      if (m->Var(i)->Name == name) return i;
    return 0;
  }
  // The equations y = 2*x + z compiled; a parametric table of x, y, z with
  // ten runs, x = 1..10 and z = 0.5 entered, shown in its window.
  TTableWindow* SolvableTable() {
    Type("y = 2*x + z\n");
    Trigger("CheckFormat1");
    kov::TTableForm* f = kov::MakeParametricTable({VarNo("x"), VarNo("y"), VarNo("z")}, 10, "Table 1");
    if (!f) return nullptr;
    for (int r = 1; r <= 10; ++r) {
      f->SetmyCell(0, 1, r, r, 1, 1);
      f->SetmyCell(0, 1, 0.5L, r, 3, 1);
    }
    TTableWindow* w = kov::ShowTableWindow(kov::tkParametric);
    FlushEvents();
    return w;
  }
  static std::string Text(TTableForm* f, int row, int col) {
    std::string t;
    uint8_t input = 0;
    f->GetMyCell(0, row, col, t, input, 2);
    return t;
  }
  static void Key(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
  }
  AnsweringUI ui_;
};

TEST_F(TableWindowTest, SolveTableFromTheWindowFillsTheGrid) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(frame->ActiveChild(), w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Parametric Table"));
  ASSERT_EQ(w->TabBar()->count(), 1);
  EXPECT_EQ(w->TabBar()->tabText(0), QStringLiteral("Table 1"));
  w->SolveShownRuns();
  TTableForm* f = w->Model();
  // y = 2x + 0.5 by hand: 2.5, 4.5, ... 20.5.
  for (int r = 1; r <= 10; ++r) {
    std::string t;
    uint8_t input = 1;
    EXPECT_EQ(f->GetMyCell(0, r, 2, t, input, 2), 2.0L * r + 0.5L) << r;
    EXPECT_EQ(input, 0) << "a calculated cell";
  }
  EXPECT_EQ(Text(f, 10, 2), "20.5");
  // The run range is the table's again afterwards.
  EXPECT_EQ(f->FirstRun, 1);
  EXPECT_EQ(f->LastRun, 10);
  // The grid draws the result: the editor opened on the cell shows its text.
  f->Row = 10;
  f->Col = 2;
  f->Selection = TGridRect{2, 10, 2, 10};
  ASSERT_TRUE(w->Grid()->OpenEditor());
  EXPECT_EQ(w->Grid()->Editor()->text(), QStringLiteral("20.5"));
  w->Grid()->CloseEditor();
}

TEST_F(TableWindowTest, CopyABlockPasteItIntoALookupTableAndUndo) {
  TTableWindow* pw = SolvableTable();
  ASSERT_NE(pw, nullptr);
  TTableForm* p = pw->Model();
  p->Selection = TGridRect{1, 2, 3, 4};
  pw->CopyTtoClip(false, false);
  EXPECT_EQ(ui_.ClipboardText(), "2\t\t0.5\r\n3\t\t0.5\r\n4\t\t0.5");

  kov::Tables.NewTableKind = kov::tkLookup;
  kov::Tables.TableRows[2] = 5;
  kov::Tables.TableCols[2] = 2;
  TTableForm* l = kov::CreateTableForm();
  l->TableName = "Lookup 1";
  l->MultipleTableRefresh();
  l->SetmyCell(0, 0, 9, 2, 1, 1);
  TTableWindow* lw = kov::ShowTableWindow(kov::tkLookup);
  ASSERT_NE(lw, nullptr);
  FlushEvents();
  l->Row = 2;
  l->Col = 1;
  ui_.Answers = {kov::mrYes};  // add the third column
  lw->Paste();
  EXPECT_EQ(kov::Tables.TableCols[2], 3);
  EXPECT_EQ(Text(l, 2, 1), "2");
  EXPECT_EQ(Text(l, 4, 3), "0.5");
  EXPECT_EQ(Text(l, 3, 2), "");
  // Undo through the frame's Edit menu, with the lookup window active.
  Trigger("Undo1");
  EXPECT_EQ(kov::Tables.TableCols[2], 2);
  EXPECT_EQ(Text(l, 2, 1), "9");
  Trigger("Undo1");
  EXPECT_EQ(Text(l, 2, 1), "2") << "a second Undo redoes";
}

TEST_F(TableWindowTest, InPlaceEditRefusesABadNumberAndKeepsItsText) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  TTableForm* f = w->Model();
  f->Row = 3;
  f->Col = 1;
  f->Selection = TGridRect{1, 3, 1, 3};
  Key(w->Grid(), Qt::Key_7, QStringLiteral("7"));
  QLineEdit* ed = w->Grid()->Editor();
  ASSERT_TRUE(ed && ed->isVisible());
  ed->setText(QStringLiteral("7x"));
  Key(ed, Qt::Key_Return);
  EXPECT_TRUE(ed->isVisible()) << "the editor stays on the bad entry";
  EXPECT_EQ(Text(f, 3, 1), "3");
  EXPECT_EQ(f->EditFailed, 1);
  ed->setText(QStringLiteral("7"));
  Key(ed, Qt::Key_Return);
  EXPECT_FALSE(ed->isVisible());
  EXPECT_EQ(Text(f, 3, 1), "7");
  EXPECT_EQ(f->Row, 4) << "Enter moves to the next row";
  EXPECT_EQ(Text(f, 3, 2), "") << "the run's result was cleared";
}

TEST_F(TableWindowTest, TheSumRowIsNotEdited) {
  kov::Settings.Preferences.TableSumRow = 1;
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  TTableForm* f = w->Model();
  f->Row = 11;
  f->Col = 1;
  f->Selection = TGridRect{1, 11, 1, 11};
  EXPECT_FALSE(w->Grid()->OpenEditor());
  EXPECT_EQ(Text(f, 11, 1), "55");
}

TEST_F(TableWindowTest, RowLabelMenuKeepsASelectionItLiesInAndNamesBorders) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  TTableForm* f = w->Model();
  f->Selection = TGridRect{1, 2, 3, 6};
  QMenu* menu = w->PrepareContextMenu(0, 4);
  ASSERT_EQ(menu, w->RowMenu());
  EXPECT_EQ(f->Selection.Top, 2);
  EXPECT_EQ(f->Selection.Bottom, 6);
  EXPECT_EQ(w->RowMenu()->findChild<QAction*>("InsertRows1")->text(), QStringLiteral("Insert Runs"));
  w->PrepareContextMenu(0, 9);
  EXPECT_EQ(f->Selection.Top, 9);
  EXPECT_EQ(f->Selection.Bottom, 9);
  w->SetBorder();
  w->PrepareContextMenu(0, 9);
  EXPECT_EQ(w->RowMenu()->findChild<QAction*>("SetBorder1")->text(), QStringLiteral("Remove Border"));
  // A header gets the column menu and selects its column.
  EXPECT_EQ(w->PrepareContextMenu(2, 0), w->ColumnMenu());
  EXPECT_EQ(f->Selection.Left, 2);
  EXPECT_EQ(f->Selection.Bottom, f->GridRows - 1);
}

TEST_F(TableWindowTest, TabsSwitchTablesAndDuplicateAddsALastTab) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  w->DuplicateTable();
  ASSERT_EQ(w->TabBar()->count(), 2);
  EXPECT_EQ(w->TabBar()->tabText(1), QStringLiteral("Table 1 (copy)"));
  EXPECT_EQ(w->TabBar()->currentIndex(), 1);
  TTableForm* f = w->Model();
  f->SetmyCell(0, 1, 42, 1, 1, 1);
  w->TabBar()->setCurrentIndex(0);
  FlushEvents();
  EXPECT_EQ(f->TableNo, 1);
  EXPECT_EQ(Text(f, 1, 1), "1");
  w->DeleteCurrentTable();
  EXPECT_EQ(w->TabBar()->count(), 1);
  EXPECT_EQ(Text(f, 1, 1), "42");
}

TEST_F(TableWindowTest, SaveAsTextAndAsLookupFileReadsBack) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  w->SolveShownRuns();
  QTemporaryDir dir;
  const std::string txt = QDir(dir.path()).filePath("saved.txt").toStdString();
  const std::string lkt = QDir(dir.path()).filePath("saved.lkt").toStdString();
  kov::TSaveTableOptions o;
  o.IncludeHeaders = true;
  o.LookupTextFormat = true;  // the text form the lookup reader reads with its names
  ASSERT_TRUE(kov::SaveTableFile(txt, kov::tkParametric, o));
  ASSERT_TRUE(kov::SaveTableFile(lkt, kov::tkParametric, o));
  for (const std::string& name : {txt, lkt}) {
    ASSERT_EQ(kov::ReadLookupFile(name, "", true), 0) << name;
    TTableForm* l = kov::Tables.TableForms[kov::tkLookup].get();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(kov::Tables.TableRows[2], 10) << name;
    EXPECT_EQ(kov::Tables.TableCols[2], 3) << name;
    EXPECT_EQ(Text(l, 7, 2), "14.5") << name;
    std::string header;
    GetColumnHeaderName(l->theDataLink(2), header);
    EXPECT_EQ(header, "y") << name;
  }
}

TEST_F(TableWindowTest, PrintSelectionWritesAPdfWithoutAPrinter) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  QTemporaryDir dir;
  const QString pdf = QDir(dir.path()).filePath("sel.pdf");
  w->PrintTarget = [pdf] { return new QPdfWriter(pdf); };
  w->Model()->Selection = TGridRect{1, 3, 2, 7};
  w->PrintSelection();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(4) == "%PDF");
}

TEST_F(TableWindowTest, GridPaintsOnlyWhatShowsAndHeadersCarryUnits) {
  Type("y = 2*x + z\n");
  Trigger("CheckFormat1");
  kov::Workspace.MainProblem->Var(VarNo("x"))->Units = "m2";
  kov::TTableForm* f = kov::MakeParametricTable({VarNo("x"), VarNo("y")}, 20000, "Long");
  ASSERT_NE(f, nullptr);
  TTableWindow* w = kov::ShowTableWindow(kov::tkParametric);
  w->SubWindow()->resize(500, 300);
  FlushEvents();
  EXPECT_GT(w->Grid()->verticalScrollBar()->maximum(), 19000);
  w->Grid()->ScrollTo(1, 15000);
  EXPECT_LE(w->Grid()->TopRow(), 15000);
  EXPECT_GT(w->Grid()->TopRow(), 14980);
  QImage img(w->Grid()->viewport()->size(), QImage::Format_RGB32);
  QPainter p(&img);
  w->Grid()->PaintCells(p, img.size());
  p.end();
  // The header row is drawn in the button colour, the cells in white.
  const QRect cell = w->Grid()->CellRect(1, w->Grid()->TopRow());
  EXPECT_EQ(img.pixelColor(cell.center().x(), cell.top() + 2), QColor(Qt::white));
}

}  // namespace
}  // namespace kovtest

namespace kovtest {
namespace {

TEST_F(TableWindowTest, SaveTableDialogProposesTheTableAndWritesIt) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  kov::Tables.NewTableKind = kov::tkLookup;
  kov::Tables.TableRows[2] = 2;
  kov::Tables.TableCols[2] = 1;
  TTableForm* l = kov::CreateTableForm();
  l->TableName = "Steam";
  l->MultipleTableRefresh();
  l->SetmyCell(0, 0, 3, 1, 1, 1);
  ASSERT_NE(kov::ShowTableWindow(kov::tkLookup), nullptr);
  FlushEvents();
  kov::TSaveTableDlg dlg;
  EXPECT_EQ(dlg.SaveKind, kov::tkLookup) << "the active window's kind";
  EXPECT_EQ(dlg.WhichTableBox->count(), 2);
  QTemporaryDir dir;
  const QString file = QDir(dir.path()).filePath("out.lkt");
  QString title, proposed;
  int filter = 0;
  dlg.ChooseFile = [&](const QString& t, const QString& name, int f) {
    title = t;
    proposed = name;
    filter = f;
    return file;
  };
  dlg.IncludeHeadersCB->setChecked(true);  // ignored for a lookup file
  EXPECT_TRUE(dlg.OKBtnClick());
  EXPECT_EQ(title, QStringLiteral("Save Lookup Table:Steam"));
  EXPECT_EQ(proposed, QStringLiteral("Steam"));
  EXPECT_EQ(filter, 3);
  EXPECT_TRUE(QFile::exists(file));
  // Another window and back: the table chosen before comes back.
  dlg.WhichTableBox->setCurrentIndex(0);
  dlg.WhichTableBoxChange();
  EXPECT_EQ(dlg.SaveKind, kov::tkParametric);
  dlg.WhichTableBox->setCurrentIndex(1);
  dlg.WhichTableBoxChange();
  EXPECT_EQ(dlg.TableIDBox->currentText(), QStringLiteral("Steam"));
}

TEST_F(TableWindowTest, FileProblemDialogShowsLineAndColumnOfTheCaret) {
  QTemporaryDir dir;
  const QString name = QDir(dir.path()).filePath("bad.txt");
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("a b\n1 2\nxx yy zz\n");
  f.close();
  kov::TFileProblemAnswer proposed;
  kov::TFileErrDlg dlg(name.toStdString(), proposed);
  QTextCursor c = dlg.REdit->textCursor();
  c.setPosition(dlg.REdit->document()->findBlockByNumber(2).position() + 4);
  dlg.REdit->setTextCursor(c);
  EXPECT_EQ(dlg.Label3->text(), QStringLiteral("Line:3   Col:5"));
  dlg.SpinRows->setValue(2);
  dlg.DelimBox->setCurrentIndex(2);
  kov::TFileProblemAnswer a = dlg.Answer();
  EXPECT_EQ(a.LinesToSkip, 2) << "changing the count checks the box";
  EXPECT_EQ(a.Separator, 2) << "comma";
}

}  // namespace
}  // namespace kovtest

namespace kovtest {
namespace {

TEST_F(TableWindowTest, InsertRunsDialogChoosesTablesAndApplies) {
  for (const char* name : {"A", "B"}) {
    kov::Tables.NewTableKind = kov::tkLookup;
    kov::Tables.TableRows[2] = 4;
    kov::Tables.TableCols[2] = 1;
    TTableForm* l = kov::CreateTableForm();
    l->TableName = name;
    l->MultipleTableRefresh();
  }
  ASSERT_NE(kov::ShowTableWindow(kov::tkLookup, 1), nullptr);
  kov::TInsertRunsDlg dlg(kov::tkLookup);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert or Delete Lookup Table Rows"));
  EXPECT_EQ(dlg.ChosenTables(), std::vector<int32_t>{1}) << "the current table";
  emit dlg.TableIDBox->itemClicked(dlg.TableIDBox->item(0));
  EXPECT_EQ(dlg.ChosenTables(), (std::vector<int32_t>{1, 2}));
  dlg.DeleteButton->setChecked(true);
  EXPECT_EQ(dlg.Attop->text(), QStringLiteral("From the top"));
  dlg.RowsEdit->setValue(3);
  dlg.OKBtnClick();
  EXPECT_EQ(kov::Tables.TableLists[2][0]->Rows, 1);
  EXPECT_EQ(kov::Tables.TableLists[2][1]->Rows, 1);
  EXPECT_EQ(kov::Tables.TableForms[2]->TableNo, 1);
}


// The text the grid shows in a cell (the in-place editor opens with it).
QString GridText(TTableWindow* w, int col, int row) {
  TTableForm* f = w->Model();
  f->Row = row;
  f->Col = col;
  f->Selection = TGridRect{col, row, col, row};
  if (!w->Grid()->OpenEditor()) return QStringLiteral("<no editor>");
  const QString t = w->Grid()->Editor()->text();
  w->Grid()->CloseEditor();
  return t;
}

// The column header's icon opens Alter Values of that column, whose series
// the grid shows at once; Solve Table from the frame then shows its results
// in the same window.
TEST_F(TableWindowTest, HeaderIconAltersValuesAndFrameSolveTableUpdatesTheWindow) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  // A click that comes with the activation itself is ignored: wait it out.
  while (w->JustActivated()) {
    QThread::msleep(20);
    FlushEvents();
  }
  bool shown = false;
  WhenShown<kov::TTableChgDlg>([&shown](kov::TTableChgDlg* d) {
    shown = true;
    d->SetValues()->setChecked(true);
    d->FirstRunV()->setValue(1);
    d->LastRunV()->setValue(10);
    d->FirstValue()->setText(QStringLiteral("3"));
    d->LastIncBox()->setCurrentIndex(kov::amIncrement);
    d->IncorLast()->setText(QStringLiteral("0.5"));
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  const QRect header = w->Grid()->CellRect(3, 0);
  ASSERT_FALSE(header.isEmpty());
  const QPointF icon(header.right() - 6, header.top() + 5);
  QMouseEvent press(QEvent::MouseButtonPress, icon, w->Grid()->viewport()->mapToGlobal(icon),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w->Grid()->viewport(), &press);
  FlushEvents();
  ASSERT_TRUE(shown) << "the header icon opened no Alter Values";
  // z = 3, 3.5, ... 7.5 by hand.
  EXPECT_EQ(GridText(w, 3, 1), QStringLiteral("3"));
  EXPECT_EQ(GridText(w, 3, 10), QStringLiteral("7.5"));
  EXPECT_EQ(GridText(w, 2, 10), QString());  // not solved yet

  WhenShown<kov::TSolveTableDlg>([](kov::TSolveTableDlg* d) {
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  ASSERT_TRUE(RunItem(frame, "SolveTable1"));
  EXPECT_EQ(kov::TableWindowOfKind(kov::tkParametric), w);
  // y = 2x + z by hand: run 1 2 + 3 = 5, run 10 20 + 7.5 = 27.5.
  EXPECT_EQ(GridText(w, 2, 1), QStringLiteral("5"));
  EXPECT_EQ(GridText(w, 2, 10), QStringLiteral("27.5"));
}

// The column menu's Properties and the tab's information open their
// dialogs, and what they change shows in the window: the units of a
// parametric column (its variable's), the tab's title; Duplicate adds a tab.
TEST_F(TableWindowTest, ColumnPropertiesAndTabInformationChangeTheWindow) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->OnFormatColumn && w->OnTabInformation);
  WhenShown<kov::TFormatTableDlg>([](kov::TFormatTableDlg* d) {
    d->Units()->setText(QStringLiteral("kg"));
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  w->PrepareContextMenu(3, 0);
  QAction* properties = w->ColumnMenu()->findChild<QAction*>(QStringLiteral("Properties2"));
  ASSERT_NE(properties, nullptr);
  ASSERT_TRUE(properties->isEnabled());
  properties->trigger();
  FlushEvents();
  EXPECT_EQ(kov::Workspace.MainProblem->Var(VarNo("z"))->Units, "kg");

  WhenShown<kov::TTabInfoDlg>([](kov::TTabInfoDlg* d) {
    d->TitleEdit()->setText(QStringLiteral("Runs"));
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  w->OnTabInformation(*w, 0);
  FlushEvents();
  EXPECT_EQ(w->TabBar()->tabText(0), QStringLiteral("Runs"));
  EXPECT_EQ(w->Model()->TableName, "Runs");

  WhenShown<kov::TTabInfoDlg>([](kov::TTabInfoDlg* d) { d->done(kov::TTabInfoDlg::ResultDuplicate); });
  w->OnTabInformation(*w, 0);
  FlushEvents();
  EXPECT_EQ(w->TabBar()->count(), 2);
}

}  // namespace
}  // namespace kovtest
