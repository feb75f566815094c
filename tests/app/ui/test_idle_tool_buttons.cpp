// The tool bar's buttons follow the document at every idle moment, whether or
// not the windows behind them are on show.
#include <gtest/gtest.h>

#include <QAction>

#include <filesystem>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "app/DocumentFile.h"
#include "core/WorkspaceState.h"
#include "app/ui/MainFrame.h"
#include "core/WindowTable.h"
#include "core/ui/ChildForm.h"
#include "tables/TableState.h"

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

}  // namespace
