// A menu item's key asks whether the item is available now, in the window
// that has the keyboard, as the menu does when it opens: what an earlier
// opening of the menu over another window (or another selection) showed
// does not count. A greyed item's key does nothing: it runs no command and
// does not reach the window as typing. The tool bar's Cut, Copy and Paste
// are the Edit menu's items.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>

#include "FrameTest.h"
#include "app/MenuStates.h"
#include "app/ui/MainFrame.h"
#include "core/TextUtil.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramForm.h"
#include "macro/ui/CalculatorForm.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "views/ui/EquationForm.h"

// The window system's report of a key, as the toolkit's own tests send it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace kovtest {
namespace {

using namespace kov;

class ShortcutStatesTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Any dialog a key brings up is counted and closed.
    dialogs_ = new QTimer;
    dialogs_->setInterval(5);
    QObject::connect(dialogs_, &QTimer::timeout, [this] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ++dialogsShown;
        d->reject();
      }
    });
    dialogs_->start();
  }
  void TearDown() override {
    delete dialogs_;
    FrameTest::TearDown();
  }
  // Counts the runs of the frame's item Name.
  int* Count(const char* name) {
    auto counter = std::make_shared<int>(0);
    QObject::connect(frame->Item(name), &QAction::triggered, frame, [counter] { ++*counter; });
    counters_.push_back(counter);
    return counter.get();
  }
  void Press(int key, Qt::KeyboardModifiers mods, const QString& text = QString()) {
    QApplication::setActiveWindow(frame);
    FlushEvents();
    qt_handleKeyEvent(frame->windowHandle(), QEvent::KeyPress, key, mods, text);
    qt_handleKeyEvent(frame->windowHandle(), QEvent::KeyRelease, key, mods, text);
    FlushEvents();
  }
  // The equations with their first line selected, and the Edit menu opened
  // over them (Escape closes it): its items are all offered.
  void EditMenuOverASelection() {
    Type("x = 1\ny = 2*x\n");
    Trigger("Equations1");
    FlushEvents();
    QPlainTextEdit* memo = Equations()->Memo();
    QTextCursor c = memo->textCursor();
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    frame->MenuOpening(TMenuKind::Edit);
    ASSERT_TRUE(frame->Item("InsertModifyArray1")->isEnabled());
    ASSERT_TRUE(frame->Item("Cut1")->isEnabled());
  }
  TTableWindow* ParametricTable() {
    Type("y = 2*x\n");
    Trigger("CheckFormat1");
    if (!MakeParametricTable({VarNo("x"), VarNo("y")}, 3, "Table 1")) return nullptr;
    return ShowTableWindow(tkParametric);
  }
  int dialogsShown = 0;

 private:
  QTimer* dialogs_ = nullptr;
  std::vector<std::shared_ptr<int>> counters_;
};

// Insert/Modify Array is offered over the equations only: from a table its
// key adds nothing to the equations, whatever the menu last showed.
TEST_F(ShortcutStatesTest, InsertArrayKeyDoesNothingOutsideTheEquations) {
  EditMenuOverASelection();
  const QString before = Equations()->Memo()->toPlainText();
  int* runs = Count("InsertModifyArray1");
  TTableWindow* table = ParametricTable();
  ASSERT_NE(table, nullptr);
  const QString text = Equations()->Memo()->toPlainText();
  table->Grid()->setFocus();
  Press(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("a"));
  EXPECT_EQ(*runs, 0);
  EXPECT_EQ(dialogsShown, 0);
  EXPECT_EQ(Equations()->Memo()->toPlainText(), text);
  EXPECT_FALSE(frame->Item("InsertModifyArray1")->isEnabled());
  (void)before;
}

// Keys of the Search and Calculate menus ask too: Replace (F11) works only
// in the equations, Find (F10) not in a table, Update Guesses (Ctrl+G) only
// with a solution.
TEST_F(ShortcutStatesTest, SearchAndCalculateKeysAskTheWindowWithTheKeyboard) {
  TTableWindow* table = ParametricTable();
  ASSERT_NE(table, nullptr);
  table->Grid()->setFocus();
  int* replace = Count("Replace1");
  int* find = Count("Find1");
  int* guesses = Count("UpdateGuesses1");
  Press(Qt::Key_F11, Qt::NoModifier);
  Press(Qt::Key_F10, Qt::NoModifier);
  Press(Qt::Key_G, Qt::ControlModifier, QStringLiteral("\x07"));
  EXPECT_EQ(*replace, 0);
  EXPECT_EQ(*find, 0);
  EXPECT_EQ(*guesses, 0);
  EXPECT_EQ(dialogsShown, 0);
}

// A greyed item's key is not typing: Ctrl+Alt+1 (Plot Windows, without a
// plot) leaves the equations and the document as they were.
TEST_F(ShortcutStatesTest, AGreyedItemsKeyDoesNotType) {
  Type("x = 1\n");
  Trigger("Equations1");
  FlushEvents();
  frame->MenuOpening(TMenuKind::Windows);
  ASSERT_FALSE(frame->Item("PlotWindows1")->isEnabled());
  QPlainTextEdit* memo = Equations()->Memo();
  memo->setFocus();
  memo->moveCursor(QTextCursor::End);
  Workspace.DocumentSaved = true;
  Press(Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("1"));
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("x = 1\n"));
  EXPECT_TRUE(Workspace.DocumentSaved);
}

// A table's Copy takes the selection whatever its size: one selected cell
// is copied by the key, and the item and the tool button are offered.
TEST_F(ShortcutStatesTest, CopyOfALoneTableCellCopiesIt) {
  EditMenuOverASelection();
  TTableWindow* table = ParametricTable();
  ASSERT_NE(table, nullptr);
  TTableForm* model = table->Model();
  ASSERT_NE(model, nullptr);
  model->SetmyCell(0, 0, 7.25L, 2, 1, 0);
  model->Selection.Left = model->Selection.Right = 1;
  model->Selection.Top = model->Selection.Bottom = 2;
  table->Refresh();
  table->Grid()->setFocus();
  FlushEvents();
  // The tables write the clipboard through the program's interface.
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  Interface().SetClipboardText("kept");
  frame->MenuOpening(TMenuKind::Edit);
  EXPECT_TRUE(frame->Item("Copy1")->isEnabled());
  EXPECT_TRUE(frame->Item("Cut1")->isEnabled());
  EXPECT_TRUE(frame->Item("CopyWHeaders")->isEnabled());
  frame->Idle();
  EXPECT_TRUE(frame->Item("CopyButton1")->isEnabled());
  EXPECT_TRUE(frame->Item("Cutbutton1")->isEnabled());
  Press(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
  EXPECT_EQ(TrimText(Interface().ClipboardText()), "7.25");
}

// The diagram in run mode: Cut, Select All and Paste are not offered, and
// neither is the search; their keys do nothing, whatever the Edit menu showed
// over the equations.
TEST_F(ShortcutStatesTest, DiagramKeysInRunModeDoNothing) {
  EditMenuOverASelection();
  frame->MenuOpening(TMenuKind::Search);
  Trigger("DiagramWindow1");
  TDiagramForm* diagram = DiagramForm();
  ASSERT_NE(diagram, nullptr);
  ASSERT_FALSE(diagram->EditMode());
  ASSERT_EQ(frame->ActiveChild(), diagram);
  diagram->setFocus();
  int* cut = Count("Cut1");
  int* all = Count("SelectAll1");
  int* find = Count("Find1");
  int* next = Count("Next1");
  Press(Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"));
  Press(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
  Press(Qt::Key_F10, Qt::NoModifier);
  Press(Qt::Key_F12, Qt::NoModifier);
  EXPECT_EQ(*cut, 0);
  EXPECT_EQ(*all, 0);
  EXPECT_EQ(*find, 0);
  EXPECT_EQ(*next, 0);
  EXPECT_EQ(dialogsShown, 0);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

// The formatted equations with nothing selected offer no copy as MathType:
// its key Ctrl+H shows no warning, whatever the Edit menu showed over a table.
TEST_F(ShortcutStatesTest, CopyAsMathTypeKeyNeedsASelection) {
  TTableWindow* table = ParametricTable();
  ASSERT_NE(table, nullptr);
  frame->MenuOpening(TMenuKind::Edit);
  Trigger("FormattedEquations1");
  ASSERT_EQ(frame->ActiveChild()->Tag, wsFormatted + 1);
  frame->ActiveChild()->setFocus();
  int* runs = Count("CopyWHeaders");
  Press(Qt::Key_H, Qt::ControlModifier, QStringLiteral("\x08"));
  EXPECT_EQ(*runs, 0);
  EXPECT_EQ(dialogsShown, 0);
}

// The diagram's Cut takes its selected items: with none, however it is
// reached, the clipboard keeps what the user put there.
TEST_F(ShortcutStatesTest, TheDiagramsCutWithNothingSelectedKeepsTheClipboard) {
  Trigger("DiagramWindow1");
  TDiagramForm* diagram = DiagramForm();
  ASSERT_NE(diagram, nullptr);
  ASSERT_EQ(frame->ActiveChild(), diagram);
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  for (const bool edited : {false, true}) {
    if (diagram->EditMode() != edited) Trigger("ShowDiagramToolBar");
    ASSERT_EQ(diagram->EditMode(), edited);
    diagram->Editor().Cut();
    FlushEvents();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept")) << edited;
  }
  diagram->SetEditMode(false);
}

// An available item's key still runs it: Ctrl+X cuts the selected line.
TEST_F(ShortcutStatesTest, AnAvailableItemsKeyRunsIt) {
  EditMenuOverASelection();
  Equations()->Memo()->setFocus();
  frame->MenuOpening(TMenuKind::Windows);
  Press(Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x = 1"));
  EXPECT_EQ(Equations()->Memo()->toPlainText(), QStringLiteral("\ny = 2*x\n"));
}

// A window with keys of its own meets the same states for the same keys as
// the frame's windows: the Calculator (a tool window over the frame, which
// passes the frame's keys on) over the formatted equations, where Find,
// Replace and Next are not offered, whatever the Search menu showed over the
// equations before. Replace (F11) from the Calculator would rewrite the
// equations.
TEST_F(ShortcutStatesTest, KeysInTheCalculatorMeetTheStatesOfTheActiveWindow) {
  Type("rho = 1\nx = rho\n");
  Trigger("Equations1");
  FlushEvents();
  frame->MenuOpening(TMenuKind::Search);
  ASSERT_TRUE(frame->Item("Replace1")->isEnabled());
  Trigger("FormattedEquations1");
  ASSERT_EQ(frame->ActiveChild()->Tag, wsFormatted + 1);
  Trigger("Calculator1");
  FlushEvents();
  ASSERT_NE(Calculator, nullptr);
  ASSERT_TRUE(Calculator->isVisible());
  int* replace = Count("Replace1");
  int* find = Count("Find1");
  int* next = Count("Next1");
  const QString before = Equations()->Memo()->toPlainText();
  for (const int key : {Qt::Key_F11, Qt::Key_F10, Qt::Key_F12}) {
    QApplication::setActiveWindow(Calculator);
    Calculator->setFocus();
    FlushEvents();
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget()->window() : Calculator;
    ASSERT_EQ(keys, Calculator) << "the keyboard is in the Calculator";
    qt_handleKeyEvent(Calculator->windowHandle(), QEvent::KeyPress, key, Qt::NoModifier);
    qt_handleKeyEvent(Calculator->windowHandle(), QEvent::KeyRelease, key, Qt::NoModifier);
    FlushEvents();
  }
  EXPECT_EQ(*replace, 0);
  EXPECT_EQ(*find, 0);
  EXPECT_EQ(*next, 0);
  EXPECT_EQ(dialogsShown, 0);
  EXPECT_EQ(Equations()->Memo()->toPlainText(), before);
  Calculator->close();
}

}  // namespace
}  // namespace kovtest
