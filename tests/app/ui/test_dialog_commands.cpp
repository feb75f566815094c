// The frame's Search menu and the constants dialog's Paste reach the
// equations window's editor, on the offscreen platform.
#include <gtest/gtest.h>

#include <QLabel>

#include "FrameTest.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QRadioButton>
#include <QMdiSubWindow>
#include <QTextEdit>
#include <QWindow>

#include "app/ui/DialogCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "core/ui/ChildForm.h"
#include "core/ui/FindReplace.h"
#include "units/ui/ConstantsDialog.h"
#include "views/ui/EquationForm.h"
#include "views/ui/ResidualsForm.h"

using namespace kov;

namespace {

void Flush() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

class DialogCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::Run.BatchMode = false;
    TProgramStart start;
    start.Interactive = false;
    start.Options.ShowSplash = false;
    frame = StartProgram(start);
    Flush();
    eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
    ASSERT_NE(eq, nullptr);
    ASSERT_TRUE(kovtest::RunItem(frame, "Equations1"));
    eq->Memo()->setPlainText("T1 = 300\nT2 = T1 + 5");
    Flush();
  }
  void TearDown() override {
    FindDialog().hide();
    FindDialog().SetTarget(nullptr);
    ReplaceDialog().SetTarget(nullptr);
    Workspace.DocumentSaved = true;
    delete frame;
    Flush();
    ClearWindowTable();
  }
  // Edit > Replace, from the top, every "T1" by "Tin"; the dialog stays for
  // the test to read.
  TReplaceDialog& ReplaceAllT1ByTin() {
    QAction* replace = frame->findChild<QAction*>("Replace1");
    EXPECT_NE(replace, nullptr);
    replace->setEnabled(true);
    replace->trigger();
    Flush();
    TReplaceDialog& r = ReplaceDialog();
    r.FindWhat->setText("T1");
    r.ReplaceWith->setText("Tin");
    r.TopRB->setChecked(true);
    r.TopRBClick();
    r.ReplaceAllClick();
    return r;
  }
  // The residuals window, shown and made the frame's active window.
  TResidualsForm* ActivateResiduals() {
    auto* r = dynamic_cast<TResidualsForm*>(WindowInSlot(wsResiduals));
    if (!r) {
      r = new TResidualsForm(FrameClientArea());
      RegisterWindow(r, wsResiduals);
    }
    r->Show();
    Flush();
    r->Display()->setPlainText("T1 = 300  T1b = 1");
    FrameClientArea()->setActiveSubWindow(r->SubWindow());
    Flush();
    return r;
  }
  TMainFrame* frame = nullptr;
  TEquationForm* eq = nullptr;
};

}  // namespace

TEST_F(DialogCommandsTest, FindSearchesTheEquationsEditor) {
  EXPECT_EQ(ActiveTextEditor(*frame), eq->Memo());
  QAction* find = frame->findChild<QAction*>("Find1");
  ASSERT_NE(find, nullptr);
  // Whether the item is offered is the frame's business; here it is.
  find->setEnabled(true);
  find->trigger();
  Flush();
  TFindDialog& f = FindDialog();
  EXPECT_TRUE(f.isVisible());
  // Owned by the frame: an open Find dialog does not outlive it.
  ASSERT_NE(f.windowHandle(), nullptr);
  EXPECT_EQ(f.windowHandle()->transientParent(), frame->windowHandle());
  ASSERT_NE(f.Target(), nullptr);
  f.FindWhat->setText("T1");
  f.FindNextClick();
  f.FindNextClick();
  // The second T1 stands after "T1 = 300\nT2 = ": position 14.
  EXPECT_EQ(eq->Memo()->textCursor().selectionStart(), 14);
}

TEST_F(DialogCommandsTest, ConstantsPasteGoesIntoTheEditorAtItsCaret) {
  ASSERT_TRUE(TConstantDlg::PasteIntoEquations);
  QTextCursor c = eq->Memo()->textCursor();
  c.setPosition(0);
  eq->Memo()->setTextCursor(c);
  QApplication::clipboard()->setText("g#");
  TConstantDlg::PasteIntoEquations();
  EXPECT_TRUE(eq->Memo()->toPlainText().startsWith("g#T1 = 300"));
}

TEST_F(DialogCommandsTest, ReplaceWorksOnTheEquationsWhicheverWindowIsActive) {
  TResidualsForm* residuals = ActivateResiduals();
  ASSERT_EQ(ActiveTextEditor(*frame), residuals->Display());
  TReplaceDialog& r = ReplaceAllT1ByTin();
  EXPECT_EQ(eq->Memo()->toPlainText(), "Tin = 300\nT2 = Tin + 5");
  EXPECT_EQ(r.LastReplaceCount, 2);
  // A change of the equations hides the residuals window and drops its
  // report; what it never does is take the replacement.
  const QString shown = residuals->Display()->toPlainText();
  EXPECT_TRUE(shown.isEmpty() || shown == "T1 = 300  T1b = 1") << "the read-only residuals display is never edited";
  // The replacement went through the window's undo.
  ASSERT_TRUE(eq->Undo());
  EXPECT_EQ(eq->Memo()->toPlainText(), "T1 = 300\nT2 = T1 + 5");
  r.hide();
}

// Replace All from the Replace dialog while the Solution window is in front:
// Edit > Undo, given as the user gives it, takes the replacement back.
TEST_F(DialogCommandsTest, EditUndoAfterReplaceAllTakesTheReplacementBack) {
  // The solution stays shown while the equations change.
  const uint8_t hide = Settings.Preferences.HideSolution;
  Settings.Preferences.HideSolution = 0;
  struct TRestore {
    uint8_t value;
    ~TRestore() { Settings.Preferences.HideSolution = value; }
  } restore{hide};
  ASSERT_TRUE(kovtest::RunItem(frame, "Solve1"));
  ASSERT_TRUE(Workspace.SolutionAvailable);
  TGForm* solution = dynamic_cast<TGForm*>(WindowInSlot(wsSolution));
  ASSERT_NE(solution, nullptr);
  ASSERT_EQ(frame->ActiveChild(), solution) << "the solution is in front after the Solve";
  TReplaceDialog& r = ReplaceAllT1ByTin();
  r.hide();
  Flush();
  ASSERT_EQ(eq->Memo()->toPlainText(), "Tin = 300\nT2 = Tin + 5");
  frame->activateWindow();
  Flush();
  ASSERT_TRUE(kovtest::RunItem(frame, "Undo1"));
  EXPECT_EQ(eq->Memo()->toPlainText(), "T1 = 300\nT2 = T1 + 5");
}

// The Replace dialog's two text fields stand one above the other, starting
// at the same place after their labels, and neither label is cut.
TEST_F(DialogCommandsTest, ReplaceDialogFieldsAreAligned) {
  TReplaceDialog& r = ReplaceDialog();
  r.show();
  Flush();
  EXPECT_EQ(r.FindWhat->x(), r.ReplaceWith->x());
  EXPECT_EQ(r.FindWhat->width(), r.ReplaceWith->width());
  EXPECT_GT(r.ReplaceWith->y(), r.FindWhat->y());
  for (QLabel* label : r.findChildren<QLabel*>()) {
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_GE(label->width(), label->sizeHint().width());
    EXPECT_LE(label->geometry().right(), r.FindWhat->x());
  }
  for (QWidget* w : r.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isVisible()) {
      EXPECT_TRUE(r.rect().contains(w->geometry())) << w->objectName().toStdString();
    }
  }
  r.hide();
}

TEST_F(DialogCommandsTest, ReplaceLeavesProtectedEquationsAlone) {
  eq->SetProtected(true);
  TReplaceDialog& r = ReplaceAllT1ByTin();
  EXPECT_EQ(eq->Memo()->toPlainText(), "T1 = 300\nT2 = T1 + 5");
  EXPECT_EQ(r.LastReplaceCount, 0);
  r.hide();
  eq->SetProtected(false);
}

TEST_F(DialogCommandsTest, FindInTheResidualsWindowLooksForWholeWordsFromTheTop) {
  TResidualsForm* residuals = ActivateResiduals();
  QAction* find = frame->findChild<QAction*>("Find1");
  find->setEnabled(true);
  find->trigger();
  Flush();
  TFindDialog& f = FindDialog();
  ASSERT_NE(f.Target(), nullptr);
  EXPECT_EQ(f.Target()->Kind(), ResidualsSearchKind);
  EXPECT_TRUE(f.WholeWord->isChecked());
  // The caret stands after the first T1; the first search still starts at
  // the top, and whole words pass over T1b.
  QTextCursor c = residuals->Display()->textCursor();
  c.setPosition(5);
  residuals->Display()->setTextCursor(c);
  f.FindWhat->setText("T1");
  f.FindNextClick();
  EXPECT_EQ(residuals->Display()->textCursor().selectionStart(), 0);
  f.FindNextClick();
  EXPECT_FALSE(residuals->Display()->textCursor().hasSelection()) << "T1b is not a whole T1";
  EXPECT_EQ(eq->Memo()->textCursor().selectionStart(), eq->Memo()->textCursor().selectionEnd())
      << "the equations are not searched";
}

TEST_F(DialogCommandsTest, ConstantsPasteGoesIntoTheEquationsWhicheverWindowIsActive) {
  TResidualsForm* residuals = ActivateResiduals();
  QTextCursor c = eq->Memo()->textCursor();
  c.setPosition(0);
  eq->Memo()->setTextCursor(c);
  QApplication::clipboard()->setText("g#");
  TConstantDlg::PasteIntoEquations();
  EXPECT_TRUE(eq->Memo()->toPlainText().startsWith("g#T1 = 300"));
  const QString shown = residuals->Display()->toPlainText();
  EXPECT_TRUE(shown.isEmpty() || shown == "T1 = 300  T1b = 1") << "the residuals display never takes the paste";
}

TEST_F(DialogCommandsTest, FindFromAWindowWithoutTextSearchesTheEquations) {
  // A child window with no text of its own, made the active one.
  auto* plot = new TGForm(FrameClientArea());
  plot->Show();
  Flush();
  FrameClientArea()->setActiveSubWindow(plot->SubWindow());
  Flush();
  ASSERT_EQ(ActiveTextEditor(*frame), nullptr);
  QAction* find = frame->findChild<QAction*>("Find1");
  find->setEnabled(true);
  find->trigger();
  Flush();
  TFindDialog& f = FindDialog();
  ASSERT_NE(f.Target(), nullptr);
  EXPECT_EQ(f.Target()->Kind(), 0);
  f.FindWhat->setText("T2");
  f.TopRB->setChecked(true);
  f.TopRBClick();
  f.FindNextClick();
  // "T1 = 300\n" is nine characters: T2 starts at 9.
  EXPECT_EQ(eq->Memo()->textCursor().selectionStart(), 9);
  EXPECT_EQ(eq->Memo()->textCursor().selectedText(), "T2");
  plot->Release();
  Flush();
}
