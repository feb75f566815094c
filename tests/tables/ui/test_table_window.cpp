// The table windows under the offscreen platform: a parametric table solved
// from its window and read in its grid, copy and paste between tables with
// undo, in-place editing, the grid's menus, tabs, saving and printing.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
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

#include <QDialogButtonBox>
#include <QMdiArea>
#include <QStyle>
#include <QWheelEvent>

#include <deque>

#include "FrameTest.h"
#include "PdfText.h"
#include "app/CommandState.h"
#include "core/CoreHooks.h"
#include "core/Settings.h"
#include "core/WindowTable.h"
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
#include "tables/ui/InsertColsDlg.h"
#include "tables/ui/SortForm.h"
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

// Undo of a paste gives the cells back and leaves the window as it was: it
// keeps its size and every column in view.
TEST_F(TableWindowTest, UndoOfAPasteKeepsTheWindowsSize) {
  kov::Tables.NewTableKind = kov::tkLookup;
  kov::Tables.TableRows[2] = 3;
  kov::Tables.TableCols[2] = 2;
  TTableForm* l = kov::CreateTableForm();
  l->TableName = "plain";
  l->MultipleTableRefresh();
  for (int r = 1; r <= 3; ++r) {
    l->SetmyCell(0, 0, r * 10, r, 1, 1);
    l->SetmyCell(0, 0, 1000 - r, r, 2, 1);
  }
  // Columns narrower than the default, as a file read gives them, one
  // with a colour.
  l->theDataLink(1)->Width = 60;
  l->theDataLink(2)->Width = 70;
  l->theDataLink(2)->BackColor = 3;
  TTableWindow* lw = kov::ShowTableWindow(kov::tkLookup);
  ASSERT_NE(lw, nullptr);
  FlushEvents();
  QMdiSubWindow* sub = lw->SubWindow();
  const QSize before = sub->size();
  kov::TTableGrid* g = lw->Grid();
  ASSERT_EQ(g->horizontalScrollBar()->maximum(), 0);
  l->Row = 1;
  l->Col = 1;
  l->Selection = TGridRect{1, 1, 1, 1};
  ui_.SetClipboardText("1.5\t2.5\r\n");
  lw->Paste();
  FlushEvents();
  EXPECT_EQ(Text(l, 1, 2), "2.5");
  EXPECT_EQ(sub->size(), before);
  for (int turn = 0; turn < 2; ++turn) {
    Trigger("Undo1");
    FlushEvents();
    EXPECT_EQ(Text(l, 1, 2), turn == 0 ? "999" : "2.5") << turn;
    EXPECT_EQ(sub->size(), before) << turn;
    EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "every column in view, turn " << turn;
    EXPECT_EQ(l->theDataLink(1)->Width, 60) << turn;
    EXPECT_EQ(l->theDataLink(2)->Width, 70) << turn;
    EXPECT_EQ(l->theDataLink(2)->BackColor, 3) << turn;
  }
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
  w->ChoosePrinter = [pdf](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  };
  w->Model()->Selection = TGridRect{1, 3, 2, 7};
  w->PrintSelection();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(4) == "%PDF");
  // Runs 3 to 7 of the columns x and y only (z = 0.5 is left out), below
  // the job's page header.
  if (HavePdfToText()) {
    const std::string text = WithoutBlanks(PdfText(pdf));
    EXPECT_NE(text.find("Page1"), std::string::npos) << text;
    EXPECT_NE(text.find("ParametricTable:Table1"), std::string::npos) << text;
    EXPECT_NE(text.find("Run33"), std::string::npos) << text;
    EXPECT_NE(text.find("Run77"), std::string::npos) << text;
    EXPECT_EQ(text.find("Run22"), std::string::npos) << text;
    EXPECT_EQ(text.find("Run88"), std::string::npos) << text;
    EXPECT_EQ(text.find("0.5"), std::string::npos) << text;
  }
  // Entered and calculated values print in their colours only while "Print
  // in color" is chosen; the colour preference of picture copies has no say.
  if (!QFile::exists(QStringLiteral("/usr/bin/pdftoppm"))) return;
  const kov::TPreferencesRec saved = kov::Settings.Preferences;
  kov::Settings.Preferences.ColourOutput = 1;
  kov::Settings.Preferences.EnteredTableColour = 2;
  kov::Settings.Preferences.CalculatedTableColour = 1;
  for (const bool colour : {true, false}) {
    kov::Settings.Preferences.PlotOption1 = colour ? 1 : 0;
    QFile::remove(pdf);
    w->PrintSelection();
    const QString page = QDir(dir.path()).filePath(colour ? "colour" : "black");
    QProcess::execute(QStringLiteral("/usr/bin/pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                       QStringLiteral("-singlefile"), pdf, page});
    const QImage image(page + ".png");
    ASSERT_FALSE(image.isNull()) << colour;
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - c.blue()) > 60 || std::abs(c.green() - c.blue()) > 60) ++coloured;
      }
    EXPECT_EQ(coloured > 0, colour) << coloured << " coloured pixels";
  }
  kov::Settings.Preferences = saved;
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
  // The folder the dialog proposes may have any name (a non-ASCII one too).
  const QString folder = QDir(dir.path()).filePath(QString::fromUtf8("Mes Donn\xC3\xA9" "es/Projekt A"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString file = QDir(folder).filePath(QString::fromUtf8("W\xC3\xA4rme.lkt"));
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
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QString::fromUtf8("W\xC3\xA4rme.lkt")});
  // Another window and back: the table chosen before comes back.
  dlg.WhichTableBox->setCurrentIndex(0);
  dlg.WhichTableBoxChange();
  EXPECT_EQ(dlg.SaveKind, kov::tkParametric);
  dlg.WhichTableBox->setCurrentIndex(1);
  dlg.WhichTableBoxChange();
  EXPECT_EQ(dlg.TableIDBox->currentText(), QStringLiteral("Steam"));
}

// After a Solve Table the Integral table has one copy per run: Save Table
// offers its run tabs, and the run chosen is the one written.
TEST_F(TableWindowTest, SaveTableOffersTheRunsOfTheIntegralTable) {
  kov::Tables.NewTableKind = kov::tkIntegral;
  kov::Tables.TableRows[kov::tkIntegral] = 2;
  kov::Tables.TableCols[kov::tkIntegral] = 1;
  TTableForm* g = kov::CreateTableForm();
  ASSERT_NE(g, nullptr);
  kov::TTableColumn* c = g->Columns.get();
  ASSERT_NE(c, nullptr);
  c->Header = "t";
  // Run 1 holds 1, 2; run 2 holds 10, 20 (index 0 unused, the rows, the sum cell).
  for (const kov::Extended k : {1.0L, 10.0L})
    c->RunData.push_back({std::to_string(c->ValuesSize), {kov::BlankValue, k, 2 * k, kov::BlankValue}});
  kov::Commands.SolveTable.IntegralRunTabs = {"Run 1", "Run 2"};
  g->TabIndex = 1;
  g->TabControl1Change();
  kov::TSaveTableDlg dlg;
  const int item = dlg.WhichTableBox->findData(kov::tkIntegral);
  ASSERT_GE(item, 0);
  dlg.WhichTableBox->setCurrentIndex(item);
  dlg.WhichTableBoxChange();
  ASSERT_FALSE(dlg.TableIDBox->isHidden()) << "the run tabs are offered";
  ASSERT_EQ(dlg.TableIDBox->count(), 2);
  EXPECT_EQ(dlg.TableIDBox->currentText(), QStringLiteral("Run 2"));
  dlg.TableIDBox->setCurrentIndex(0);
  dlg.TableIDBoxChange();
  QTemporaryDir dir;
  const QString file = QDir(dir.path()).filePath("runs.txt");
  QString title;
  dlg.ChooseFile = [&](const QString& t, const QString&, int) {
    title = t;
    return file;
  };
  EXPECT_TRUE(dlg.OKBtnClick());
  EXPECT_EQ(title, QStringLiteral("Save Integral Table:Run 1"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(f.readAll()), QStringLiteral("1\r\n2\r\n"));
  kov::Commands.SolveTable.IntegralRunTabs.clear();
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
  // An emoji before the caret is one character of the column.
  const QString text = dlg.REdit->toPlainText();
  dlg.REdit->setPlainText(text + QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80 w"));
  c = dlg.REdit->textCursor();
  c.movePosition(QTextCursor::End);
  dlg.REdit->setTextCursor(c);
  EXPECT_EQ(dlg.Label3->text(), QStringLiteral("Line:4   Col:5"));
  dlg.SpinRows->setValue(2);
  dlg.DelimBox->setCurrentIndex(2);
  kov::TFileProblemAnswer a = dlg.Answer();
  EXPECT_EQ(a.LinesToSkip, 2) << "changing the count checks the box";
  EXPECT_EQ(a.Separator, 2) << "comma";
}

// The caption names the file after the dialog's own blank; OK without the
// skip box keeps the count the reader proposed (a file read again after a
// skip is not read from its first line once more); going into the
// separator list checks the conversion box.
TEST_F(TableWindowTest, FileProblemDialogNamesTheFileAndKeepsTheProposedSkip) {
  QTemporaryDir dir;
  const QString name = QDir(dir.path()).filePath("bad.txt");
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("title\nx y\n1 2\n");
  f.close();
  kov::TFileProblemAnswer proposed;
  proposed.LinesToSkip = 1;
  kov::TFileErrDlg dlg(name.toStdString(), proposed);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Correct Problem with Lookup File  ") + name);
  EXPECT_EQ(dlg.Answer().LinesToSkip, 1);
  EXPECT_FALSE(dlg.StringCB->isChecked());
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(dlg.DelimBox, &in);
  EXPECT_TRUE(dlg.StringCB->isChecked());
}

// A name typed without an extension gets the one of the file type chosen in
// the save dialog, and the table is written in that form.
TEST_F(TableWindowTest, SaveTableAddsTheExtensionOfTheChosenFileType) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  FlushEvents();
  QTemporaryDir dir;
  struct Case {
    const char* filter;
    const char* written;
  } cases[] = {{"Comma-separated values (*.csv)", "t1.csv"}, {"KOV Lookup table (*.lkt)", "t2.lkt"}};
  int n = 0;
  for (const Case& c : cases) {
    const QString typed = QDir(dir.path()).filePath(QStringLiteral("t%1").arg(++n));
    kov::TSaveTableDlg dlg;
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!chooser) return;
      chooser->selectNameFilter(QString::fromLatin1(c.filter));
      emit chooser->filterSelected(QString::fromLatin1(c.filter));
      chooser->selectFile(typed);
      QMetaObject::invokeMethod(chooser, "accept", Qt::DirectConnection);
    });
    EXPECT_TRUE(dlg.OKBtnClick()) << c.filter;
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QString::fromLatin1(c.written)))) << c.filter;
    EXPECT_FALSE(QFile::exists(typed)) << c.filter;
  }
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
  {
    kov::TInsertRunsDlg dlg(kov::tkLookup);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert or Delete Lookup Table Rows"));
    EXPECT_EQ(dlg.TableIDBox->itemText(0), QStringLiteral("All Lookup Tables"));
    EXPECT_EQ(dlg.ChosenTables(), std::vector<int32_t>{1}) << "the current table";
    // A table chosen is shown in the window; with none chosen there is no OK.
    dlg.TableIDBox->ClickItem(2, false);
    EXPECT_EQ(kov::Tables.TableForms[2]->TableNo, 2);
    EXPECT_EQ(dlg.TableIDBox->Chooser().FieldText(), "B");
    dlg.TableIDBox->ClickItem(2, true);
    EXPECT_EQ(dlg.TableIDBox->Chooser().FieldText(), "none of the tables is selected");
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    dlg.TableIDBox->ClickItem(0, false);
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
    EXPECT_EQ(dlg.TableIDBox->Chooser().FieldText(), "All (2) tables selected");
    EXPECT_EQ(dlg.ChosenTables(), (std::vector<int32_t>{1, 2}));
    dlg.DeleteButton->setChecked(true);
    EXPECT_EQ(dlg.Attop->text(), QStringLiteral("From the top"));
    dlg.RowsEdit->setValue(3);
    dlg.OKBtnClick();
  }
  EXPECT_EQ(kov::Tables.TableLists[2][0]->Rows, 1);
  EXPECT_EQ(kov::Tables.TableLists[2][1]->Rows, 1);
  EXPECT_EQ(kov::Tables.TableForms[2]->TableNo, 1) << "the table the dialog opened on";
  {
    // Cancelled after showing another table: the first is current again.
    kov::TInsertRunsDlg dlg(kov::tkLookup);
    dlg.TableIDBox->ClickItem(2, false);
    EXPECT_EQ(kov::Tables.TableForms[2]->TableNo, 2);
  }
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

// Formatting several parametric columns at once shows in every one of them:
// a parametric cell is drawn in its variable's format, so the variables of
// the selected columns take the format chosen.
TEST_F(TableWindowTest, AFormatGivenToSeveralParametricColumnsShowsInEach) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  TTableForm* f = w->Model();
  f->Selection = kov::TGridRect{1, 1, 3, f->GridRows - 1};
  WhenShown<kov::TFormatTableDlg>([](kov::TFormatTableDlg* d) {
    d->ColumnFormat = kov::MakeFormat(kov::fkFixed, 3);
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  w->OnFormatColumn(*w, 1);
  FlushEvents();
  for (const char* name : {"x", "z"}) {
    const kov::TDisplayFormat fmt = kov::Workspace.MainProblem->Var(VarNo(name))->Format;
    EXPECT_EQ(fmt.Kind, kov::fkFixed) << name;
    EXPECT_EQ(fmt.Digits, 3) << name;
  }
  EXPECT_EQ(Text(f, 2, 1), "2.000");
  EXPECT_EQ(Text(f, 2, 3), "0.500");
}

}  // namespace
}  // namespace kovtest

namespace kovtest {
namespace {

// A lookup table named Name with Rows rows and Cols columns; cell (r, c)
// holds 10 c + r. Made current in the lookup window.
TTableForm* LookupTable(const std::string& name, int rows, int cols) {
  kov::Tables.NewTableKind = kov::tkLookup;
  kov::Tables.TableRows[2] = rows;
  kov::Tables.TableCols[2] = cols;
  TTableForm* l = kov::CreateTableForm();
  l->TableName = name;
  for (int c = 1; c <= cols; ++c) {
    l->theDataLink(c)->Header = name + std::to_string(c);
    for (int r = 1; r <= rows; ++r) l->SetmyCell(0, 0, 10 * c + r, r, c, 1);
  }
  l->MultipleTableRefresh();
  return l;
}

uint8_t InputFlagOf(TTableForm* f, int row, int col) {
  std::string t;
  uint8_t input = 9;
  f->GetMyCell(0, row, col, t, input, 2);
  return input;
}

void WaitOutActivation(TTableWindow* w) {
  while (w->JustActivated()) {
    QThread::msleep(20);
    FlushEvents();
  }
}

void Mouse(QWidget* on, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(at), QPointF(on->mapToGlobal(at)), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(on, &e);
}

// The column menu's Sort opens the Sort dialog for the column; descending
// with every column carried along, each run keeps its cells (and their
// entered or calculated state) together.
TEST_F(TableWindowTest, SortDialogSortsAColumnDescendingCarryingTheOthers) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  TTableForm* f = w->Model();
  // x = 7, 3, 10, 6, 2, 9, 5, 1, 8, 4 (7r mod 11) and z = r, so that z names
  // the run a value came from.
  for (int r = 1; r <= 10; ++r) {
    f->SetmyCell(0, 1, (7 * r) % 11, r, 1, 1);
    f->SetmyCell(0, 1, r, r, 3, 1);
  }
  w->SolveShownRuns();
  ASSERT_EQ(Text(f, 1, 2), "15") << "y = 2*7 + 1";
  QString caption;
  int bottom = 0;
  WhenShown<kov::TSortForm>([&](kov::TSortForm* d) {
    caption = d->windowTitle();
    bottom = d->BotSpin->value();
    EXPECT_TRUE(d->AllColumns->isChecked());
    d->Descending->setChecked(true);
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  ASSERT_EQ(w->PrepareContextMenu(1, 0), w->ColumnMenu());
  QAction* sort = w->ColumnMenu()->findChild<QAction*>(QStringLiteral("Sort1"));
  ASSERT_NE(sort, nullptr) << "Sort is an item of the column menu";
  sort->trigger();
  FlushEvents();
  EXPECT_EQ(caption, QStringLiteral("Sort x in Table 1"));
  EXPECT_EQ(bottom, 10);
  // By hand: x descending 10..1 came from runs 3, 6, 9, 1, 4, 7, 10, 2, 5, 8;
  // y = 2x + z of that run.
  const int from[11] = {0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8};
  for (int r = 1; r <= 10; ++r) {
    const int x = 11 - r;
    std::string t;
    uint8_t input = 0;
    EXPECT_EQ(f->GetMyCell(0, r, 1, t, input, 2), x) << r;
    EXPECT_EQ(input, 1) << r;
    EXPECT_EQ(f->GetMyCell(0, r, 3, t, input, 2), from[r]) << r;
    EXPECT_EQ(f->GetMyCell(0, r, 2, t, input, 2), 2 * x + from[r]) << r;
    EXPECT_EQ(input, 0) << "a calculated cell stays calculated, run " << r;
  }
}

// A lookup column given another name or units: equations that read the
// table by column name are compiled again, so the solution goes.
TEST_F(TableWindowTest, RenamingALookupColumnClearsTheSolution) {
  LookupTable("Water", 4, 3);
  TTableWindow* w = kov::ShowTableWindow(kov::tkLookup);
  ASSERT_NE(w, nullptr);
  FlushEvents();
  kov::Workspace.Compiled = true;
  WhenShown<kov::TFormatTableDlg>([](kov::TFormatTableDlg* d) {
    d->Title()->setText(QStringLiteral("Temp"));
    d->Units()->setText(QStringLiteral("C"));
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  w->OnFormatColumn(*w, 1);
  FlushEvents();
  EXPECT_EQ(w->Model()->theDataLink(1)->Header, "Temp\r[C]");
  EXPECT_FALSE(kov::Workspace.Compiled);
}

// Tables > Insert/Delete Lookup Cols: two new columns after column 1; the
// old columns 2 and 3 keep their cells as columns 4 and 5.
TEST_F(TableWindowTest, InsertColsDialogInsertsTwoColumnsAfterColumnOne) {
  LookupTable("Water", 4, 3);
  TTableWindow* w = kov::ShowTableWindow(kov::tkLookup);
  ASSERT_NE(w, nullptr);
  FlushEvents();
  bool shown = false;
  WhenShown<kov::TInsertColsDlg>([&shown](kov::TInsertColsDlg* d) {
    shown = true;
    EXPECT_EQ(d->TableIDBox->currentText(), QStringLiteral("Water"));
    d->AfterColEdit->setValue(1);
    EXPECT_TRUE(d->AfterRow->isChecked()) << "a column number chooses After column";
    d->ColsEdit->setValue(2);
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  Trigger("InsertDeleteLookupCols1");
  ASSERT_TRUE(shown);
  TTableForm* f = w->Model();
  ASSERT_EQ(kov::Tables.TableCols[2], 5);
  EXPECT_EQ(f->GridCols, 6);
  EXPECT_EQ(f->theDataLink(1)->Header, "Water1");
  EXPECT_EQ(f->theDataLink(2)->Header, "New 2");
  EXPECT_EQ(f->theDataLink(3)->Header, "New 3");
  EXPECT_EQ(f->theDataLink(4)->Header, "Water2");
  EXPECT_EQ(f->theDataLink(5)->Header, "Water3");
  EXPECT_EQ(Text(f, 3, 1), "13");
  EXPECT_EQ(Text(f, 3, 2), "");
  EXPECT_EQ(Text(f, 3, 4), "23");
  EXPECT_EQ(Text(f, 4, 5), "34");
  EXPECT_FALSE(kov::Workspace.DocumentSaved);

  // Deleting every column deletes the table; with its only tab gone the
  // window goes too.
  WhenShown<kov::TInsertColsDlg>([](kov::TInsertColsDlg* d) {
    d->DeleteButton->setChecked(true);
    d->ColsEdit->setValue(9);
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  ui_.Answers = {kov::mrOK};  // "This action will delete the table."
  Trigger("InsertDeleteLookupCols1");
  FlushEvents();
  EXPECT_EQ(kov::Tables.TableForms[kov::tkLookup], nullptr);
  EXPECT_EQ(kov::TableWindowOfKind(kov::tkLookup), nullptr);
}

// Dragging the right border of a header sizes its column: the column keeps
// the width (as it is stored with the table), the window fits itself again,
// and the header was neither selected nor moved.
TEST_F(TableWindowTest, DraggingAColumnBorderSetsItsWidth) {
  LookupTable("Water", 4, 3);
  TTableWindow* w = kov::ShowTableWindow(kov::tkLookup);
  ASSERT_NE(w, nullptr);
  FlushEvents();
  WaitOutActivation(w);
  // A new window shows its whole small table, and no more.
  EXPECT_EQ(w->Grid()->viewport()->width(), w->Grid()->ContentWidth());
  EXPECT_EQ(w->Grid()->viewport()->height(), w->Grid()->ContentHeight());
  TTableForm* f = w->Model();
  f->Selection = TGridRect{1, 2, 1, 2};
  QWidget* vp = w->Grid()->viewport();
  const int before = w->Grid()->ColumnWidth(2);
  const QRect header = w->Grid()->CellRect(2, 0);
  const QPoint border(header.right() + 1, header.center().y());
  ASSERT_EQ(w->Grid()->ColumnBorderAt(border), 2);
  Mouse(vp, QEvent::MouseButtonPress, border, Qt::LeftButton);
  Mouse(vp, QEvent::MouseMove, border + QPoint(37, 0), Qt::LeftButton);
  Mouse(vp, QEvent::MouseButtonRelease, border + QPoint(37, 0), Qt::NoButton);
  FlushEvents();
  EXPECT_EQ(f->theDataLink(2)->Width, before + 37);
  EXPECT_EQ(w->Grid()->ColumnWidth(2), before + 37);
  EXPECT_EQ(f->theDataLink(1)->Width, w->Grid()->ColumnWidth(1)) << "columns left of it keep what they show";
  EXPECT_EQ(f->theDataLink(2)->Header, "Water2") << "not moved";
  EXPECT_EQ(f->Selection.Top, 2) << "not selected";
  // The width goes with the table: another tab and back.
  f->MultipleTableRefresh();
  EXPECT_EQ(kov::Tables.TableLists[2][0]->Columns->Next->Width, before + 37);
  // Far past the limit, the column stops at the widest width.
  const QPoint moved(w->Grid()->CellRect(2, 0).right() + 1, border.y());
  Mouse(vp, QEvent::MouseButtonPress, moved, Qt::LeftButton);
  Mouse(vp, QEvent::MouseMove, moved + QPoint(900, 0), Qt::LeftButton);
  Mouse(vp, QEvent::MouseButtonRelease, moved + QPoint(900, 0), Qt::NoButton);
  EXPECT_EQ(f->theDataLink(2)->Width, kov::TTableGrid::MaxColumnWidth);
}

// The window fits itself to its grid: a small size shows whole columns and
// whole rows with scroll bars, a large one no more than the whole table.
TEST_F(TableWindowTest, WindowSizesItselfToItsGrid) {
  LookupTable("Water", 30, 6);
  TTableWindow* w = kov::ShowTableWindow(kov::tkLookup);
  ASSERT_NE(w, nullptr);
  QMdiSubWindow* sub = w->SubWindow();
  sub->move(0, 0);
  FlushEvents();
  kov::TTableGrid* g = w->Grid();
  const int bar = g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
  const int chromeW = sub->width() - sub->contentsRect().width();
  const int frameW = 2 * g->frameWidth();
  // Small: the label column and the whole columns 1 and 2 (each with its
  // line), with room for a scroll bar and 40 pixels of column 3.
  const int twoColumns = g->LabelWidth() + 1 + g->ColumnWidth(1) + 1 + g->ColumnWidth(2) + 1;
  sub->resize(chromeW + frameW + twoColumns + bar + 40, 260);
  FlushEvents();
  EXPECT_EQ(sub->width(), chromeW + frameW + twoColumns + bar);
  EXPECT_EQ(g->viewport()->width(), twoColumns);
  EXPECT_EQ((g->viewport()->height() - g->HeaderHeight() - 1) % (g->RowHeight() + 1), 0) << "whole rows";
  EXPECT_GT(g->verticalScrollBar()->maximum(), 0);
  EXPECT_GT(g->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(w->FitSize(sub->size()), sub->size()) << "a fitted size stays";
  EXPECT_EQ(w->Model()->Width, sub->width()) << "the table keeps its window's size";
  // Large: the whole table and no more, no scroll bars. The frame is made
  // tall enough for it.
  frame->resize(1600, 1400);
  FlushEvents();
  sub->resize(1500, 1200);
  FlushEvents();
  EXPECT_EQ(g->viewport()->width(), g->ContentWidth());
  EXPECT_EQ(g->viewport()->height(), g->ContentHeight());
  EXPECT_EQ(g->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0);
  // Deleting rows shrinks the window with the table.
  const int height = sub->height();
  w->Model()->Selection = TGridRect{1, 21, 6, 30};
  w->DeleteRows();
  EXPECT_EQ(sub->height(), height - 10 * (g->RowHeight() + 1));
}

// Show Sum adds a row to a window that shows the whole table: the window
// keeps its height, so the rows need a scroll bar, and it grows by the bar's
// width so that every column stays in view.
TEST_F(TableWindowTest, ShowSumKeepsEveryColumnInView) {
  frame->resize(1600, 1400);
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  QMdiSubWindow* sub = w->SubWindow();
  sub->move(0, 0);
  sub->resize(1500, 1200);
  FlushEvents();
  kov::TTableGrid* g = w->Grid();
  ASSERT_EQ(g->viewport()->width(), g->ContentWidth());
  ASSERT_EQ(g->horizontalScrollBar()->maximum(), 0);
  const int height = sub->height(), width = sub->width();
  const int bar = g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
  w->ShowSum();
  FlushEvents();
  ASSERT_EQ(w->Model()->SumRows, 1);
  EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "no column out of view";
  EXPECT_GE(g->viewport()->width(), g->ContentWidth());
  EXPECT_EQ(sub->width(), width + bar);
  EXPECT_EQ(sub->height(), height);
  EXPECT_GT(g->verticalScrollBar()->maximum(), 0) << "the sum row lies below";
}

// A window whose size a document gave keeps it while it is read; Show Sum
// is the user's own change, so the window fits itself to the grid with its
// new row then too and no column goes under the scroll bar.
TEST_F(TableWindowTest, ShowSumFitsAWindowAtTheDocumentsSize) {
  frame->resize(1600, 1400);
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  QMdiSubWindow* sub = w->SubWindow();
  sub->move(0, 0);
  sub->resize(1500, 1200);
  FlushEvents();
  kov::TTableGrid* g = w->Grid();
  ASSERT_EQ(g->horizontalScrollBar()->maximum(), 0);
  const int height = sub->height(), width = sub->width();
  const int bar = g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
  w->KeepDocumentSize();  // as after the document is read
  for (int turn = 0; turn < 2; ++turn) {
    w->ShowSum();
    FlushEvents();
    ASSERT_EQ(w->Model()->SumRows, 1);
    EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "no column out of view, turn " << turn;
    EXPECT_EQ(sub->width(), width + bar) << turn;
    EXPECT_EQ(sub->height(), height) << turn;
    w->ShowSum();
    FlushEvents();
    ASSERT_EQ(w->Model()->SumRows, 0);
    EXPECT_EQ(sub->width(), width) << "hidden again, the bar's room goes, turn " << turn;
  }
}

// The information dialog moves a tab: table 3 to position 1 becomes table
// 1, the others follow in their order and are renumbered.
TEST_F(TableWindowTest, TabInformationMovesATab) {
  for (const char* name : {"A", "B", "C"}) LookupTable(name, 2, 1);
  TTableWindow* w = kov::ShowTableWindow(kov::tkLookup, 3);
  ASSERT_NE(w, nullptr);
  FlushEvents();
  bool enabled = false;
  QString caption;
  WhenShown<kov::TTabInfoDlg>([&enabled, &caption](kov::TTabInfoDlg* d) {
    enabled = d->SpinPos()->isEnabled();
    caption = d->windowTitle();
    EXPECT_EQ(d->SpinPos()->maximum(), 3);
    d->SpinPos()->setValue(1);
    d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  });
  w->OnTabInformation(*w, 2);
  FlushEvents();
  EXPECT_TRUE(enabled);
  EXPECT_EQ(caption, QStringLiteral("Information for Lookup Table 3"));
  ASSERT_EQ(w->TabBar()->count(), 3);
  EXPECT_EQ(w->TabBar()->tabText(0), QStringLiteral("C"));
  EXPECT_EQ(w->TabBar()->tabText(1), QStringLiteral("A"));
  EXPECT_EQ(w->TabBar()->tabText(2), QStringLiteral("B"));
  EXPECT_EQ(w->TabBar()->currentIndex(), 0);
  const auto& list = kov::Tables.TableLists[2];
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list[static_cast<size_t>(i)]->TableNo, i + 1);
  TTableForm* f = w->Model();
  EXPECT_EQ(f->TableNo, 1);
  EXPECT_EQ(f->theDataLink(1)->Header, "C1") << "the moved table is the current one";
  // Its cells went with it; the other tables are reached at their new tabs.
  w->SelectTab(2);
  EXPECT_EQ(f->TableName, "B");
  EXPECT_EQ(f->theDataLink(1)->Header, "B1");

  // Save writes the table and takes nothing else over: the title and
  // position typed before it stay unapplied.
  WhenShown<kov::TTabInfoDlg>([](kov::TTabInfoDlg* d) {
    d->TitleEdit()->setText(QStringLiteral("Renamed"));
    d->SpinPos()->setValue(1);
    d->done(kov::TTabInfoDlg::ResultSave);
  });
  w->OnTabInformation(*w, 2);
  FlushEvents();
  EXPECT_EQ(w->TabBar()->tabText(2), QStringLiteral("B"));
  EXPECT_EQ(kov::Tables.TableLists[2][2]->Name, "B");
}

// A solve brings the Arrays window up when array variables go there; with
// the preference off it stays out of sight.
TEST_F(TableWindowTest, SolvingArraysBringsUpTheArraysWindow) {
  const struct {
    uint8_t preference;
    bool shown;
  } cases[] = {{1, true}, {0, false}};
  for (const auto& c : cases) {
    kov::Settings.Preferences.UseArrayWindow = c.preference;
    Type("duplicate i=1,3\n  T[i] = i*2\nend\n");
    Trigger("Solve1");
    FlushEvents();
    kov::TWindowHandle* arrays = kov::WindowInSlot(kov::wsArrays);
    EXPECT_EQ(arrays != nullptr && arrays->IsShown(), c.shown) << int(c.preference);
    if (arrays) arrays->Hide();
  }
  kov::Settings.Preferences.UseArrayWindow = 1;
}

// A right press on a header of the Arrays window opens the format dialog at
// once: for the selected columns when the column lies among them, else for
// that column alone.
TEST_F(TableWindowTest, ArraysHeaderRightPressFormatsTheSelectedColumns) {
  Type("duplicate i=1,3\n  T[i] = i\n  U[i] = 2*i\n  V[i] = 3*i\nend\n");
  Trigger("Solve1");
  FlushEvents();
  TTableWindow* w = kov::ShowTableWindow(kov::tkArrays);
  ASSERT_NE(w, nullptr);
  FlushEvents();
  QThread::msleep(120);  // presses just after the activation are ignored
  TTableForm* f = w->Model();
  const struct {
    int col, left, right;
  } cases[] = {{2, 1, 2}, {3, 3, 3}};
  for (const auto& c : cases) {
    f->Selection = TGridRect{1, 1, 2, f->GridRows - 1};
    TGridRect dialogRect{-1, -1, -1, -1};
    WhenShown<kov::TFormatTableDlg>([&dialogRect](kov::TFormatTableDlg* d) {
      dialogRect = d->SelectionRect;
      d->reject();
    });
    const QPointF at = w->Grid()->CellRect(c.col, 0).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, w->Grid()->viewport()->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->Grid()->viewport(), &press);
    FlushEvents();
    EXPECT_EQ(dialogRect.Left, c.left) << "column " << c.col;
    EXPECT_EQ(dialogRect.Right, c.right) << "column " << c.col;
  }
}

// The "Hidden" style of an Arrays column takes its array out of the
// display: its elements leave the Solution window (display code 0) and the
// Arrays table is built again without the column; hiding the last array
// closes the window.
TEST_F(TableWindowTest, HidingAnArraysColumnTakesItsArrayOutOfTheTable) {
  Type("duplicate i=1,3\n  T[i] = i\n  U[i] = 2*i\nend\n");
  Trigger("Solve1");
  FlushEvents();
  TTableWindow* w = kov::ShowTableWindow(kov::tkArrays);
  ASSERT_NE(w, nullptr);
  auto columnOf = [](const char* stem) {
    const TTableForm* f = kov::Tables.TableForms[kov::tkArrays].get();
    for (const kov::TTableColumn* c = f ? f->Columns.get() : nullptr; c; c = c->Next.get())
      if (c->Header.rfind(stem, 0) == 0) return c->ColNo;
    return 0;
  };
  auto hide = [&](int col) {
    WhenShown<kov::TFormatTableDlg>([](kov::TFormatTableDlg* d) {
      d->ColumnFormat = kov::MakeFormat(kov::fkHidden, 3);
      d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    w->OnFormatColumn(*w, col);
    FlushEvents();
  };
  ASSERT_EQ(kov::Tables.TableCols[kov::tkArrays], 2);
  hide(columnOf("U[i"));
  ASSERT_NE(kov::Tables.TableForms[kov::tkArrays], nullptr);
  EXPECT_EQ(kov::Tables.TableCols[kov::tkArrays], 1);
  EXPECT_GT(columnOf("T[i"), 0);
  EXPECT_EQ(columnOf("U[i"), 0);
  for (const char* name : {"U[1]", "U[2]", "U[3]"})
    EXPECT_EQ(kov::Workspace.MainProblem->Var(VarNo(name))->DisplayStyle, 0) << name;
  EXPECT_EQ(kov::Workspace.MainProblem->Var(VarNo("T[2]"))->DisplayStyle, 1);
  // The last array hidden: no Arrays table, and its window goes.
  hide(columnOf("T[i"));
  EXPECT_EQ(kov::Tables.TableForms[kov::tkArrays], nullptr);
  EXPECT_EQ(kov::WindowInSlot(kov::wsArrays), nullptr);
}

// Holding Shift over a selection of runs 2..4 shows them in the corner cell
// as the runs to solve; letting it go shows the table's range 1..10 again.
TEST_F(TableWindowTest, ShiftShowsTheSelectedRunsUntilItIsLetGo) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  TTableForm* f = w->Model();
  f->FirstRun = 1;
  f->LastRun = 10;
  f->Selection = TGridRect{1, 2, 3, 4};
  // The grid follows its own Shift key events, painted at once (the
  // keyboard state the system reports can lag behind them).
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  QCoreApplication::sendEvent(w->Grid(), &press);
  EXPECT_EQ(f->ShownFirstRun, 2);
  EXPECT_EQ(f->ShownLastRun, 4);
  (void)w->Grid()->viewport()->grab();
  EXPECT_EQ(f->ShownFirstRun, 2);
  EXPECT_EQ(f->ShownLastRun, 4);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  QCoreApplication::sendEvent(w->Grid(), &release);
  EXPECT_EQ(f->ShownFirstRun, 1);
  EXPECT_EQ(f->ShownLastRun, 10);
  (void)w->Grid()->viewport()->grab();
  EXPECT_EQ(f->ShownFirstRun, 1);
  EXPECT_EQ(f->ShownLastRun, 10);
}

// The tab information dialog is captioned with the kind and number of its
// table; deleting a lookup table there is recorded as a macro line (the
// parametric window records nothing for it).
TEST_F(TableWindowTest, TabInformationCaptionAndTheRecordedDeletion) {
  static std::vector<std::string> recorded;
  kov::CoreHooks().RecordMacroLine = [](const std::string& line) { recorded.push_back(line); };
  struct TCase {
    int kind;
    const char* caption;
    std::vector<std::string> lines;
  };
  const TCase cases[] = {{kov::tkLookup, "Information for Lookup Table 2", {"DELETELOOKUP 'B'"}},
                         {kov::tkParametric, "Information for Parametric Table 2", {}}};
  for (const TCase& c : cases) {
    if (c.kind == kov::tkLookup) {
      for (const char* name : {"A", "B", "C"}) LookupTable(name, 2, 1);
    } else {
      ASSERT_NE(SolvableTable(), nullptr);
      ASSERT_NE(kov::MakeParametricTable({VarNo("x")}, 3, "Second"), nullptr);
    }
    TTableWindow* w = kov::ShowTableWindow(c.kind, 2);
    ASSERT_NE(w, nullptr);
    FlushEvents();
    std::string caption;
    recorded.clear();
    WhenShown<kov::TTabInfoDlg>([&caption](kov::TTabInfoDlg* d) {
      caption = d->windowTitle().toStdString();
      d->findChild<QPushButton*>(QStringLiteral("Delete"))->click();
    });
    w->OnTabInformation(*w, 1);
    FlushEvents();
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(recorded, c.lines) << c.caption;
  }
  kov::CoreHooks().RecordMacroLine = nullptr;
}

// Tables > Insert/Delete Runs opens the runs dialog; two runs inserted at
// the bottom of the ten are blank calculated cells (input flag 0).
TEST_F(TableWindowTest, FrameInsertDeleteRunsOpensTheRunsDialog) {
  TTableWindow* w = SolvableTable();
  ASSERT_NE(w, nullptr);
  bool shown = false;
  WhenShown<kov::TInsertRunsDlg>([&shown](kov::TInsertRunsDlg* d) {
    shown = true;
    d->Atbottom->setChecked(true);
    d->RowsEdit->setValue(2);
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  Trigger("InsertDeleteRuns1");
  ASSERT_TRUE(shown);
  TTableForm* f = w->Model();
  EXPECT_EQ(kov::Tables.TableRows[1], 12);
  EXPECT_EQ(f->GridRows, 13);
  EXPECT_EQ(Text(f, 10, 1), "10");
  EXPECT_EQ(Text(f, 11, 1), "");
  EXPECT_EQ(InputFlagOf(f, 12, 1), 0);
}

// A tab is filled with its table's colour.
TEST_F(TableWindowTest, TabsArePaintedInTheirColours) {
  LookupTable("A", 2, 1);
  LookupTable("B", 2, 1);
  kov::Tables.TableLists[2][1]->TabColor = static_cast<int32_t>(QColor(255, 255, 0).rgb() & 0xFFFFFF);
  TTableWindow* w = kov::ShowTableWindow(kov::tkLookup, 1);
  ASSERT_NE(w, nullptr);
  FlushEvents();
  const QImage img = w->TabBar()->grab().toImage();
  const QRect coloured = w->TabBar()->tabRect(1), plain = w->TabBar()->tabRect(0);
  EXPECT_EQ(img.pixelColor(coloured.left() + 5, coloured.center().y()), QColor(255, 255, 0));
  EXPECT_NE(img.pixelColor(plain.left() + 5, plain.center().y()), QColor(255, 255, 0));
}

// The wheel over the row labels moves a whole-row selection one row a step;
// a step within 2 ms of the last one handled is a bounce and is ignored.
TEST_F(TableWindowTest, WheelOverRowLabelsIgnoresBounces) {
  LookupTable("A", 10, 2);
  TTableWindow* w = kov::ShowTableWindow(kov::tkLookup);
  ASSERT_NE(w, nullptr);
  FlushEvents();
  TTableForm* f = w->Model();
  f->Row = 1;
  f->Selection = TGridRect{1, 1, 2, 1};
  QWidget* vp = w->Grid()->viewport();
  const QPoint label = w->Grid()->CellRect(0, 3).center();
  auto wheel = [&](quint64 time) {
    QWheelEvent e(QPointF(label), QPointF(vp->mapToGlobal(label)), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    e.setTimestamp(time);
    QCoreApplication::sendEvent(vp, &e);
    return f->Row;
  };
  EXPECT_EQ(wheel(1000), 2);
  EXPECT_EQ(wheel(1001), 2) << "1 ms later: the same step";
  EXPECT_EQ(wheel(1003), 3);
  EXPECT_EQ(f->Selection.Top, 3);
  EXPECT_EQ(f->Selection.Bottom, 3);
  EXPECT_EQ(f->Selection.Right, 2) << "the whole row";
}


// The row menu's Delete Row(s) and Insert Row(s) open the runs dialog for
// this table alone, preset from the selected rows and offering only the
// one action; its OK changes the table as the dialog from the Tables menu
// does, its Cancel leaves the table as it was.
TEST_F(TableWindowTest, RowMenuOpensTheRunsDialogPresetFromTheSelection) {
  LookupTable("A", 10, 1);  // column 1 holds 11..20
  LookupTable("B", 4, 1);
  TTableWindow* w = kov::ShowTableWindow(kov::tkLookup, 1);
  ASSERT_NE(w, nullptr);
  FlushEvents();
  TTableForm* f = w->Model();
  struct Shown {
    bool seen = false, insertOffered = false, deleteOffered = false, deleting = false, tablesOffered = false;
    bool top = false, bottom = false, after = false;
    int afterRow = 0, rows = 0;
  };
  auto watch = [](Shown& shown, std::function<void(kov::TInsertRunsDlg*)> answer) {
    WhenShown<kov::TInsertRunsDlg>([&shown, answer](kov::TInsertRunsDlg* d) {
      shown.seen = true;
      shown.insertOffered = d->InsertButton->isEnabled();
      shown.deleteOffered = d->DeleteButton->isEnabled();
      shown.deleting = d->DeleteButton->isChecked();
      shown.tablesOffered = d->TableIDBox->isEnabled();
      shown.top = d->Attop->isChecked();
      shown.bottom = d->Atbottom->isChecked();
      shown.after = d->AfterRow->isChecked();
      shown.afterRow = d->AfterRowEdit->value();
      shown.rows = d->RowsEdit->value();
      answer(d);
    });
  };
  auto ok = [](kov::TInsertRunsDlg* d) { d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); };
  auto run = [&](int first, int last, const char* item) {
    f->Selection = TGridRect{1, first, 1, last};
    QMenu* menu = w->PrepareContextMenu(0, first);
    ASSERT_EQ(menu, w->RowMenu());
    QAction* a = menu->findChild<QAction*>(QString::fromLatin1(item));
    ASSERT_TRUE(a && a->isEnabled());
    a->trigger();
    FlushEvents();
  };

  // Rows 3..5 selected: delete after row 2, three rows; 13..15 go.
  Shown del;
  watch(del, ok);
  run(3, 5, "DeleteRows1");
  ASSERT_TRUE(del.seen);
  EXPECT_TRUE(del.deleting);
  EXPECT_FALSE(del.insertOffered);
  EXPECT_FALSE(del.tablesOffered) << "this table only";
  EXPECT_TRUE(del.after);
  EXPECT_EQ(del.afterRow, 2);
  EXPECT_EQ(del.rows, 3);
  EXPECT_EQ(kov::Tables.TableRows[2], 7);
  std::vector<std::string> column;
  for (int r = 1; r <= 7; ++r) column.push_back(Text(f, r, 1));
  EXPECT_EQ(column, (std::vector<std::string>{"11", "12", "16", "17", "18", "19", "20"}));
  EXPECT_EQ(kov::Tables.TableLists[2][1]->Rows, 4) << "the other table keeps its rows";

  // Rows 6..7 (the last two) selected: two blank rows inserted at the bottom.
  Shown ins;
  watch(ins, ok);
  run(6, 7, "InsertRows1");
  ASSERT_TRUE(ins.seen);
  EXPECT_FALSE(ins.deleting);
  EXPECT_FALSE(ins.deleteOffered);
  EXPECT_TRUE(ins.bottom);
  EXPECT_EQ(ins.rows, 2);
  EXPECT_EQ(kov::Tables.TableRows[2], 9);
  EXPECT_EQ(f->GridRows, 10);
  EXPECT_EQ(Text(f, 7, 1), "20");
  EXPECT_EQ(Text(f, 8, 1), "");
  EXPECT_EQ(InputFlagOf(f, 9, 1), 1) << "lookup rows are entered";

  // Row 1 alone, inserting: at the top, one row; Cancel changes nothing.
  Shown cancelled;
  watch(cancelled, [](kov::TInsertRunsDlg* d) {
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  run(1, 1, "InsertRows1");
  ASSERT_TRUE(cancelled.seen);
  EXPECT_TRUE(cancelled.top);
  EXPECT_EQ(cancelled.rows, 1);
  EXPECT_EQ(kov::Tables.TableRows[2], 9);
  EXPECT_EQ(Text(f, 1, 1), "11");
}

// The runs dialog's help (F1 or the caption's help button) opens its own
// topic: 54 for parametric runs, 60 for lookup rows.
TEST_F(TableWindowTest, RunsDialogOpensItsHelpTopic) {
  std::vector<int> opened;
  kov::SetApplicationHelpHandler([&opened](int context) { opened.push_back(context); });
  for (int32_t kind : {kov::tkParametric, kov::tkLookup}) {
    kov::TInsertRunsDlg dlg(kind);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &f1);
  }
  kov::SetApplicationHelpHandler(nullptr);
  EXPECT_EQ(opened, (std::vector<int>{54, 60}));
}

}  // namespace
}  // namespace kovtest
