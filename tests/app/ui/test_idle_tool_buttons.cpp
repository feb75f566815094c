// The tool bar's buttons follow the document at every idle moment, whether or
// not the windows behind them are on show.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiSubWindow>

#include <filesystem>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "app/DocumentFile.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "app/MenuStates.h"
#include "app/ui/MainFrame.h"
#include "core/WindowTable.h"
#include "core/ui/ChildForm.h"
#include "diagram/DiagramModel.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramForm.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "views/ui/EquationForm.h"

using namespace kov;

namespace {

using kovtest::FlushEvents;

class IdleToolButtonsTest : public kovtest::FrameTest {
 protected:
  kovtest::TTempFolder dir{"idlebuttons"};
};

bool Shown(int slot) {
  auto* f = dynamic_cast<TGForm*>(WindowInSlot(slot));
  return f && f->IsShown();
}

// A document with a parametric table: the table and plot buttons are
// available as soon as it is read, before the table window has been shown,
// and go grey with a new document, though the hidden window stays made.
TEST_F(IdleToolButtonsTest, TableAndPlotButtonsFollowADocumentJustRead) {
  // The example saved again with its table windows closed.
  ASSERT_TRUE(frame->OpenFileName(std::string(KOV_EXAMPLES_DIR) + "/table_tour.KOV"));
  FlushEvents();
  for (int slot : {wsParametricTable, wsLookupTable})
    if (auto* f = dynamic_cast<TGForm*>(WindowInSlot(slot))) f->SubWindow()->close();
  FlushEvents();
  const std::string doc = (dir / "TABLE.KOV").string();
  SaveDocument(doc, false, false, false);
  Workspace.DocumentSaved = true;
  frame->New1Click();
  FlushEvents();
  frame->Idle();
  EXPECT_FALSE(frame->Item("SolveTableButton1")->isEnabled());
  EXPECT_FALSE(frame->Item("NewPlotButton1")->isEnabled());
  ASSERT_TRUE(frame->OpenFileName(doc));
  FlushEvents();
  ASSERT_NE(Tables.TableForms[tkParametric], nullptr);
  ASSERT_FALSE(Shown(wsParametricTable));
  frame->Idle();
  EXPECT_TRUE(frame->Item("SolveTableButton1")->isEnabled());
  EXPECT_TRUE(frame->Item("NewPlotButton1")->isEnabled());
  // A new document has no table: the buttons go grey again.
  Workspace.DocumentSaved = true;
  frame->New1Click();
  FlushEvents();
  frame->Idle();
  EXPECT_FALSE(frame->Item("SolveTableButton1")->isEnabled());
  EXPECT_FALSE(frame->Item("NewPlotButton1")->isEnabled());
}

// Over a table the Cut and Copy buttons take the grid's selection, one
// cell included, and the Cut button cuts the table's cells as Edit > Cut
// does.
TEST_F(IdleToolButtonsTest, CutAndCopyButtonsOfATableFollowItsSelection) {
  ASSERT_TRUE(frame->OpenFileName(std::string(KOV_EXAMPLES_DIR) + "/table_tour.KOV"));
  FlushEvents();
  Trigger("ParametricTable1");
  auto* window = dynamic_cast<TTableWindow*>(WindowInSlot(wsParametricTable));
  ASSERT_NE(window, nullptr);
  frame->Idle();
  ASSERT_EQ(kov::Run.ActiveChildForm, static_cast<void*>(static_cast<TGForm*>(window)));
  TTableForm* f = Tables.TableForms[tkParametric].get();
  ASSERT_NE(f, nullptr);
  f->Selection = TGridRect{1, 3, 1, 3};
  frame->Idle();
  EXPECT_TRUE(frame->Item("Cutbutton1")->isEnabled());
  EXPECT_TRUE(frame->Item("CopyButton1")->isEnabled());
  // Run 3, every column.
  f->Selection = TGridRect{1, 3, f->GridCols - 1, 3};
  frame->Idle();
  ASSERT_TRUE(frame->Item("Cutbutton1")->isEnabled());
  EXPECT_TRUE(frame->Item("CopyButton1")->isEnabled());
  Interface().SetClipboardText("");
  frame->Item("Cutbutton1")->trigger();
  FlushEvents();
  // velocity 0.75 of run 3 went to the clipboard (a cut copies in the
  // exponential format) and left its cell.
  EXPECT_EQ(Interface().ClipboardText().substr(0, 18), "7.50000000000E-01\t") << Interface().ClipboardText();
  std::string text;
  uint8_t input = 0;
  EXPECT_EQ(f->GetMyCell(f->TableNo, 3, 1, text, input, 0), BlankValue);
}

// With every window closed no window is active: the buttons keep the state
// they had, and the Cut button left on takes nothing from the closed
// Equations window.
TEST_F(IdleToolButtonsTest, WithEveryWindowClosedTheButtonsActOnNoWindow) {
  TEquationForm* eq = Equations();
  ASSERT_NE(eq, nullptr);
  Trigger("Equations1");
  FlushEvents();
  Type("x = 3");
  eq->SetSelection(0, 5);
  frame->Idle();
  ASSERT_TRUE(frame->Item("Cutbutton1")->isEnabled());
  for (QMdiSubWindow* sub : frame->findChildren<QMdiSubWindow*>())
    if (sub->isVisible()) sub->close();
  FlushEvents();
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  frame->Idle();
  EXPECT_EQ(kov::Run.ActiveChildForm, nullptr);
  EXPECT_TRUE(frame->Item("Cutbutton1")->isEnabled()) << "left as it was";
  frame->Item("Cutbutton1")->trigger();
  FlushEvents();
  EXPECT_EQ(eq->Text(), "x = 3");
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

// An edit in the diagram makes Undo (and so its Ctrl+Z) available at the next
// idle moment, though the Edit menu last opened with nothing to undo; Ctrl+Z
// then undoes the edit.
TEST_F(IdleToolButtonsTest, UndoOfTheDiagramFollowsItsEditsAtOnce) {
  Diagram().Clear();
  TDiagramForm* form = DiagramForm();
  ASSERT_NE(form, nullptr);
  Trigger("DiagramWindow1");
  Trigger("ShowDiagramToolBar");
  FlushEvents();
  ASSERT_EQ(frame->ActiveChild(), form);
  Diagram().DisposeBackup();
  frame->MenuOpening(TMenuKind::Edit);
  QAction* undo = frame->Item("Undo1");
  ASSERT_FALSE(undo->isEnabled());
  TDiagramTextRec values;
  values.Text = "Flow";
  values.Kind = dkText;
  values.Bounds = {40, 40, 120, 60};
  form->Editor().AddTextItem(values, QPoint(40, 40));
  ASSERT_EQ(Diagram().Texts.size(), 1u);
  frame->Idle();
  ASSERT_TRUE(undo->isEnabled());
  undo->trigger();
  EXPECT_TRUE(Diagram().Texts.empty());
  // No undo copy left: the idle pass takes Undo away again.
  Diagram().DisposeBackup();
  frame->Idle();
  EXPECT_FALSE(undo->isEnabled());
  form->SetEditMode(false);
  Diagram().Clear();
}

}  // namespace
