// The frame's Search menu and the constants dialog's Paste reach the
// equations window's editor, on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>

#include "app/ui/DialogCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/FindReplace.h"
#include "units/ui/ConstantsDialog.h"
#include "windows/ui/EquationForm.h"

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
    frame->findChild<QAction*>("Equations1")->trigger();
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
  TKOV_D* frame = nullptr;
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
