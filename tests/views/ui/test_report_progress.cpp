// The report window's value fields after a Solve, the progress window's
// Continue and Abort, and the auto-save notice, on the offscreen platform.
#include <gtest/gtest.h>

#include "FrameTest.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/VarNames.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "solver/SolveDriver.h"
#include "views/ui/AutoSaveDlg.h"
#include "views/ui/EquationForm.h"
#include "views/ui/ProgressDlg.h"
#include "views/ui/ReportForm.h"

using namespace kov;

namespace {

// Qt holds a deleteLater() back from a plain processEvents() call, so the deferred deletions are
// sent by hand between two passes. The first pass runs work that may request deletions, the last
// one handles what the deletions posted.
void Flush() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// SetUp builds a whole frame for each test. The report is made just by the test that needs it, so
// it may still be null in TearDown, where delete accepts that.
class ReportProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserInterface(&ui);
    kov::Run.BatchMode = false;
    TProgramStart start;
    start.Interactive = false;
    start.Options.ShowSplash = false;
    frame = StartProgram(start);
    Flush();
    eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
  }
  // The report sits on the frame's client area and is deleted before the frame, which could
  // otherwise take it along and leave a second delete. The interface stays installed until Flush
  // has run the deferred deletions, as code run by them may still ask for it.
  void TearDown() override {
    ProgressWindow() = TProgressWindow{};
    Workspace.DocumentSaved = true;
    delete report;
    delete frame;
    Flush();
    SetUserInterface(nullptr);
    ClearWindowTable();
  }
  // A failed ASSERT here leaves this helper, not the test that called it, which goes on with the
  // state of the last solve.
  void Solve(const std::string& text) {
    eq->SetText(text);
    ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  }
  // Variables are numbered from 1, so 0 can stand for "not found" and for a missing main problem.
  int VarNumber(const std::string& name) {
    TProblemRec* p = Workspace.MainProblem;
    for (int i = 1; p && i <= p->Model.VariableCount; ++i)
      if (p->Var(i) && p->Var(i)->Name == name) return i;
    return 0;
  }

  THeadlessInterface ui;
  TMainFrame* frame = nullptr;
  TEquationForm* eq = nullptr;
  TReportForm* report = nullptr;
};

TEST_F(ReportProgressTest, ValueFieldFollowsTheSolution) {
  Solve("T_1 = 2 * 150\ny = 5");
  const int t = VarNumber("T_1");
  ASSERT_GT(t, 0);
  report = new TReportForm(frame->ClientArea());
  TReportEdit* edit = report->ReportEdit();
  edit->setPlainText(QStringLiteral("Result: "));
  edit->moveCursor(QTextCursor::End);
  // The last argument puts two blanks after the field. The underscore of T_1 becomes a subscript
  // and is not a character of the text, hence "T1=300  ".
  edit->InsertValueField(rfNameValueUnits, t, true);
  EXPECT_EQ(edit->ExportText(), "Result: T1=300  ");
  // The 1 of T_1 is a subscript.
  QTextCursor c(edit->document());
  // A cursor's charFormat() is that of the character before it. "Result: " fills positions 0 to 7,
  // T is at 8 and the 1 at 9, so 10 asks about the 1.
  c.setPosition(10);
  EXPECT_EQ(c.charFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);

  Solve("T_1 = 2 * 200\ny = 5");
  // A solve leaves the text of the field alone; activating the form is what brings it up to date.
  report->FormActivate();
  EXPECT_EQ(edit->ExportText(), "Result: T1=400  ") << "the field follows the new value";
  EXPECT_EQ(edit->HoverText(9), " T_1 = 400");

  // A text loaded whole keeps its fields: the records are rebuilt from it.
  edit->RebuildValueFields();
  ASSERT_EQ(edit->ValueFields.size(), 1u);
  EXPECT_EQ(edit->ValueFields[0].Value, -9999) << "re-formatted at the next refresh";
  Solve("y = 5\nT_1 = 7");
  report->FormActivate();
  // 8 characters of "Result: ", 4 of "T1=7" and one blank make 13, so what follows the first blank
  // is not compared.
  EXPECT_EQ(edit->ExportText().substr(0, 13), "Result: T1=7 ");
}

TEST_F(ReportProgressTest, ProgressWindowWaitsForContinueAndAborts) {
  InstallProgressWindow();
  std::string summary;
  QTimer clicker;
  // Solve does not return until Continue is pressed, so the press has to come from a timer that
  // fires while the solve waits. The window is looked up at each tick because it need not exist
  // yet, and its summary is read before the click that lets it go.
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    TProgressDlg* d = ProgressDlg();
    if (d && d->Continue->isVisible()) {
      summary = d->Summary->text().toStdString();
      d->Continue->click();
    }
  });
  clicker.start(20);
  Solve("x + y = 10\nx - y = 2");
  clicker.stop();
  EXPECT_EQ(frame->LastOutcome.Status, TSolveStatus::Solved) << frame->LastOutcome.MessageText;
  // Each equation holds both unknowns, so neither can be solved alone and the two form one block
  // (x = 6, y = 4). The blank at the end belongs to the text.
  EXPECT_EQ(summary, "2 equations in 1 block ");
  Flush();
  EXPECT_EQ(ProgressDlg(), nullptr) << "released after the solve";

  TProgressDlg d;
  d.Activate();
  kov::Run.StopRequested = false;
  d.Abort->click();
  EXPECT_TRUE(kov::Run.StopRequested);
  EXPECT_FALSE(d.isVisible());
  // Run is shared by the whole program: a stop request left set would reach the wait below and
  // later tests.
  kov::Run.StopRequested = false;
  d.WaitLimit = 50;
  d.Activate();
  d.WaitEvent();  // no Continue: ends after the limit
  EXPECT_TRUE(d.Continue->isVisible() || !d.isVisible());
}

TEST(AutoSaveNotice, ButtonsCloseWithTheirResults) {
  TAutoSaveDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Message from  AutoSave"));
  auto* save = dlg.findChild<QPushButton*>("BitBtn2");
  auto* disable = dlg.findChild<QPushButton*>("BitBtn1");
  ASSERT_TRUE(save && disable);
  EXPECT_EQ(save->text(), QStringLiteral("Save File As..."));
  // exec() blocks until the dialog closes, so the click is queued first and runs inside the
  // dialog's own event loop.
  QTimer::singleShot(0, save, &QPushButton::click);
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  QTimer::singleShot(0, disable, &QPushButton::click);
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}

}  // namespace

#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>

#include "views/ui/SetTabsDlg.h"

namespace {

TEST(SetTabs, ParagraphStopsShownAddedAndApplied) {
  QTextEdit edit;
  edit.setPlainText(QStringLiteral("a\tb"));
  QTextCursor c = edit.textCursor();
  QTextBlockFormat f = c.blockFormat();
  // 36 and 72 points at 96 pixels per inch.
  f.setTabPositions({QTextOption::Tab(48, QTextOption::LeftTab), QTextOption::Tab(96, QTextOption::LeftTab)});
  c.setBlockFormat(f);
  edit.setTextCursor(c);
  // A clock that stands still: every beep after the first falls within its second.
  struct TStillClock : kov::THeadlessInterface {
    uint32_t TickCount() override { return 50000; }
  } beeper;
  kov::Run.LastBeepTick = 0;
  kov::SetUserInterface(&beeper);
  // Locals are destroyed in reverse order, so this takes the interface out before beeper dies,
  // also when an ASSERT ends the test early.
  struct TRestore {
    ~TRestore() { kov::SetUserInterface(nullptr); }
  } restore;
  TSetTabsDlg dlg(&edit);
  ASSERT_EQ(dlg.ListBox1->count(), 2);
  EXPECT_EQ(dlg.ListBox1->item(0)->text(), QStringLiteral("0.50"));
  dlg.UnitsClick();
  // The second stop is at 96 pixels, which is 1 inch or 2.54 cm. The next UnitsClick goes back to
  // inches, so that 0.75 is entered as inches.
  EXPECT_EQ(dlg.ListBox1->item(1)->text(), QStringLiteral("2.54"));
  dlg.UnitsClick();
  dlg.Edit1->setText(QStringLiteral("0.75"));
  dlg.AddButtonClick();
  // The new stop is sorted in between 0.50 and 1.00, not added at the end.
  EXPECT_EQ(dlg.ListBox1->item(1)->text(), QStringLiteral("0.75"));
  EXPECT_TRUE(dlg.Edit1->text().isEmpty());
  dlg.Edit1->setText(QStringLiteral("abc"));
  dlg.AddButtonClick();
  EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("abc")) << "not a number: kept in the box";
  // Its beep is the program's one a second: a second refusal at once is silent.
  EXPECT_EQ(beeper.BeepCount, 1);
  dlg.AddButtonClick();
  dlg.AddButtonClick();
  EXPECT_EQ(beeper.BeepCount, 1) << "no second beep within the second";
  dlg.OKBtnClick();
  const QList<QTextOption::Tab> tabs = edit.textCursor().blockFormat().tabPositions();
  ASSERT_EQ(tabs.size(), 3);
  // 0.75 inch * 96 pixels per inch = 72 pixels, the unit in which the paragraph keeps its stops.
  EXPECT_DOUBLE_EQ(tabs[1].position, 72.0) << "54 points";
}

}  // namespace

#include <QTableWidget>

#include "core/RoutineRecords.h"
#include "views/ui/FuncProcUnits.h"

namespace {

TEST(FuncProcUnits, TypedUnitsReachTheLocals) {
  TRoutineRec r;
  TLocalVarRec x;
  x.Name = "x";
  x.Key = "X";
  x.Units = "m";
  // The list holds a copy of x, so the result has to be read from r.Locals and not from x.
  r.Locals = {x};
  Workspace.DocumentSaved = true;
  // The variables are given by Key ("X"), not by the Name as written ("x").
  TFuncProcUnits dlg("y = f(x)", &r, {{"X", 1}});
  ASSERT_EQ(dlg.Grid->rowCount(), 1);
  EXPECT_EQ(dlg.Grid->item(0, 1)->text(), QStringLiteral("m"));
  EXPECT_FALSE(dlg.Grid->item(0, 0)->flags() & Qt::ItemIsEditable);
  dlg.Grid->item(0, 1)->setText(QStringLiteral("km"));
  dlg.OKBtnClick();
  EXPECT_EQ(r.Locals[0].Units, "km");
  EXPECT_FALSE(Workspace.DocumentSaved);
  Workspace.DocumentSaved = true;
  TFuncProcUnits empty("z = 1", &r, {});
  // exec() has to return by itself here, as nothing in the test would close a dialog that stayed
  // open.
  EXPECT_EQ(empty.exec(), QDialog::Rejected) << "no variables: closes at once";
}

}  // namespace

#include <QComboBox>
#include <QSpinBox>

#include "views/ui/InsertArrayDlg.h"

namespace {

TEST(InsertArray, WritesAndReplacesTheBlock) {
  THeadlessEditor editor;
  editor.SetText("x = 1\n");
  TInsertArrayDlg dlg(editor);
  dlg.Rows->setValue(2);
  EXPECT_FALSE(dlg.OKBtnClick()) << "no name yet: message 422, the dialog stays";
  dlg.ArrayName->setEditText(QStringLiteral("B[1]"));
  EXPECT_FALSE(dlg.OKBtnClick()) << "message 423";
  dlg.ArrayName->setEditText(QStringLiteral("B"));
  dlg.Grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
  dlg.Grid->setItem(1, 0, new QTableWidgetItem(QStringLiteral("2")));
  ASSERT_TRUE(dlg.OKBtnClick());
  // The two {Array B} lines enclose the block, and the second OK replaces what is there instead of
  // adding another block.
  EXPECT_EQ(editor.Text(), "x = 1\n{Array B}\nB[1]=1;  B[2]=2\n{Array B end}\n");
  dlg.Grid->item(1, 0)->setText(QStringLiteral("5"));
  ASSERT_TRUE(dlg.OKBtnClick());
  EXPECT_EQ(editor.Text(), "x = 1\n{Array B}\nB[1]=1;  B[2]=5\n{Array B end}\n") << "in place";

  // Spreadsheet text fills the cells; a word ends the paste.
  UI().SetClipboardText("7\r\n8\r\nword\r\n");
  dlg.Grid->setCurrentCell(0, 0);
  dlg.PasteArrayCells();
  EXPECT_EQ(dlg.Grid->item(1, 0)->text(), QStringLiteral("8"));
}

TEST(InsertArray, ListsTheArraysAndReadsTheirConstants) {
  THeadlessEditor editor;
  editor.SetText("x = 1\n");
  // The constructor reads this static name to choose its first array, so it is set before the
  // dialog is made.
  TInsertArrayDlg::LastArrayName = "B";
  TInsertArrayDlg dlg(editor, {{"A[1]", true, "3"}, {"B[1,1]", true, "1"}, {"B[1,2]", true, "2"},
                               {"B[2,1]", true, "3"}, {"B[2,2]", true, "4"}, {"B[3,1]", false, ""}});
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("setup"));
  ASSERT_EQ(dlg.ArrayName->count(), 3);
  EXPECT_EQ(dlg.ArrayName->itemText(0), QStringLiteral("-> Enter Array Name"));
  EXPECT_EQ(dlg.ArrayName->itemText(1), QStringLiteral("A"));
  // The array confirmed last is read first: a 3 x 2 grid with its constants.
  EXPECT_EQ(dlg.ArrayName->currentText(), QStringLiteral("B"));
  // The grid takes its size from the largest indices, 3 and 2. B[3,1] counts although it has no
  // constant, and B[3,2] gets a cell although it is not listed.
  ASSERT_EQ(dlg.Grid->rowCount(), 3);
  ASSERT_EQ(dlg.Grid->columnCount(), 2);
  EXPECT_EQ(dlg.Rows->value(), 3);
  EXPECT_EQ(dlg.Columns->value(), 2);
  EXPECT_EQ(dlg.Grid->item(1, 1)->text(), QStringLiteral("4"));
  EXPECT_EQ(dlg.Grid->item(2, 0), nullptr) << "an element from an equation shows no value";
  // Copy of the first two rows and paste one row down reproduces the block.
  dlg.Grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
  EXPECT_TRUE(dlg.CopyButton->isEnabled());
  dlg.CopyArrayCells();
  // Tabs part the columns and CR LF the rows, with none after the last row.
  EXPECT_EQ(UI().ClipboardText(), "1\t2\r\n3\t4");
  // Pasting from row 1 overwrites 3 and 4 with 1 and 2 and fills the last row with 3 and 4, also
  // where a cell had no item before.
  dlg.Grid->setCurrentCell(1, 0);
  dlg.PasteArrayCells();
  EXPECT_EQ(dlg.Grid->item(2, 1)->text(), QStringLiteral("4"));
  EXPECT_EQ(dlg.Grid->item(1, 0)->text(), QStringLiteral("1"));
  ASSERT_TRUE(dlg.OKBtnClick());
  const std::string text = editor.Text();
  // rfind with position 0 can match just at the start, so this checks how the text begins.
  EXPECT_EQ(text.rfind("x = 1\n{Array B}\nB[1,1]=1;  B[1,2]=2;  B[2,1]=1", 0), 0u) << text;
  EXPECT_NE(text.find("B[3,1]=3;  B[3,2]=4\n{Array B end}\n"), std::string::npos) << text;
  EXPECT_EQ(TInsertArrayDlg::LastArrayName, "B");
  // The static outlives the dialog; left set, it would choose the first array of a dialog made in
  // a later test.
  TInsertArrayDlg::LastArrayName.clear();
}

}  // namespace
