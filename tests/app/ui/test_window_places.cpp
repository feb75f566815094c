// Where the child windows stand, kept by the document and restored when it is
// read, and where the Residuals window's text stands when the window is left
// and entered again; on the offscreen platform, which honours the geometry
// of the frame's sub-windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <deque>
#include <string>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "app/DocumentFile.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/ChildForm.h"
#include "plot/ui/PlotForm.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "views/ui/EquationForm.h"
#include "views/ui/ResidualsForm.h"

using namespace kov;

namespace {

using kovtest::FlushEvents;

class WindowPlacesTest : public kovtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame->ChooseFiles = [this](const TFileRequest&) {
      QStringList out;
      if (!chooser.empty()) out << QString::fromStdString(chooser.front()), chooser.pop_front();
      return out;
    };
    frame->resize(760, 560);  // within the offscreen screen
    frame->show();
    FlushEvents();
  }
  TGForm* Form(int slot) { return dynamic_cast<TGForm*>(WindowInSlot(slot)); }
  QMdiSubWindow* Sub(int slot) { return Form(slot) ? Form(slot)->SubWindow() : nullptr; }
  QRect Client() const { return frame->ClientArea()->viewport()->rect(); }

  std::deque<std::string> chooser;
  kovtest::TTempFolder dir{"places"};
};

}  // namespace

// The user moves and sizes the windows, saves, and finds them where they were
// when the document is read again, whatever happened to them in between. A
// window maximised at the save keeps the rectangle it had before.
TEST_F(WindowPlacesTest, SavedWindowsComeBackWhereTheyStood) {
  Type("x = 2\ny = x*3 + 1\n");
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  Trigger("Solution1");
  ASSERT_TRUE(Form(wsSolution)->IsShown());
  const QRect solutionAt(37, 29, 333, 222), equationsAt(5, 6, 250, 180);
  Sub(wsSolution)->setGeometry(solutionAt);
  Sub(wsEquations)->setGeometry(equationsAt);
  const auto doc = dir / "PLACES.KOV";
  chooser.push_back(doc.string());
  Trigger("SaveAs1");
  ASSERT_TRUE(Workspace.DocumentSaved);

  Trigger("New1");
  // The text before the read is long and scrolled to its end.
  std::string longText;
  for (int i = 1; i <= 60; ++i) longText += "z" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  Type(longText);
  Equations()->Memo()->moveCursor(QTextCursor::End);
  Equations()->Memo()->verticalScrollBar()->setValue(Equations()->Memo()->verticalScrollBar()->maximum());
  ASSERT_GT(Equations()->Memo()->verticalScrollBar()->value(), 0);
  Workspace.DocumentSaved = true;
  Sub(wsSolution)->setGeometry(200, 150, 260, 160);
  Sub(wsEquations)->setGeometry(300, 200, 240, 170);
  ASSERT_TRUE(frame->OpenFileName(doc.string()));
  FlushEvents();
  EXPECT_EQ(Sub(wsSolution)->geometry(), solutionAt);
  EXPECT_EQ(Sub(wsEquations)->geometry(), equationsAt);
  // The equations of the document read are shown from their start.
  EXPECT_EQ(Equations()->Memo()->textCursor().position(), 0);
  EXPECT_EQ(Equations()->Memo()->verticalScrollBar()->value(), 0);

  // Moved, then saved while maximised: the equations window comes back
  // maximised, and restored it stands where it was moved to.
  const QRect equationsLater(15, 12, 260, 190);
  Sub(wsEquations)->setGeometry(equationsLater);
  frame->ClientArea()->setActiveSubWindow(Sub(wsEquations));
  Sub(wsEquations)->showMaximized();
  FlushEvents();
  chooser.push_back(doc.string());
  Trigger("SaveAs1");
  ASSERT_TRUE(Workspace.DocumentSaved);
  Sub(wsEquations)->showNormal();
  Sub(wsEquations)->setGeometry(300, 200, 240, 170);
  ASSERT_TRUE(frame->OpenFileName(doc.string()));
  FlushEvents();
  EXPECT_TRUE(Sub(wsEquations)->isMaximized());
  Sub(wsEquations)->showNormal();
  FlushEvents();
  EXPECT_EQ(Sub(wsEquations)->geometry(), equationsLater);
}

// The table windows are made when a table is first shown. A document read
// in a run that has not made them yet (the first one after start-up) still
// puts them where the document keeps them, and the window that was active
// at the save is active again.
TEST_F(WindowPlacesTest, TableWindowsNotYetMadeComeBackWhereTheyStood) {
  Type("x = 2\ny = x*3 + 1\n");
  Trigger("CheckFormat1");
  ASSERT_NE(MakeParametricTable({VarNo("x"), VarNo("y")}, 4, "Table 1"), nullptr);
  ASSERT_NE(NewLookupTable("Lookup 1", 3, 2), nullptr);
  ASSERT_NE(ShowTableWindow(tkParametric), nullptr);
  ASSERT_NE(ShowTableWindow(tkLookup), nullptr);
  FlushEvents();
  Sub(wsParametricTable)->setGeometry(12, 230, 300, 180);
  Sub(wsLookupTable)->setGeometry(330, 240, 280, 170);
  frame->ClientArea()->setActiveSubWindow(Sub(wsParametricTable));
  FlushEvents();
  // A table window fits itself to whole columns and rows.
  const QRect parametricAt = Sub(wsParametricTable)->geometry(), lookupAt = Sub(wsLookupTable)->geometry();
  ASSERT_EQ(parametricAt.topLeft(), QPoint(12, 230));
  ASSERT_EQ(lookupAt.topLeft(), QPoint(330, 240));
  const auto doc = dir / "TABLES.KOV";
  chooser.push_back(doc.string());
  Trigger("SaveAs1");
  ASSERT_TRUE(Workspace.DocumentSaved);

  // As after a new start: the table windows are not made yet.
  ReleaseWindowSlot(wsParametricTable);
  ReleaseWindowSlot(wsLookupTable);
  FlushEvents();
  ASSERT_EQ(WindowInSlot(wsParametricTable), nullptr);
  ASSERT_EQ(WindowInSlot(wsLookupTable), nullptr);
  ASSERT_TRUE(frame->OpenFileName(doc.string()));
  FlushEvents();
  ASSERT_NE(Sub(wsParametricTable), nullptr);
  ASSERT_NE(Sub(wsLookupTable), nullptr);
  EXPECT_TRUE(Sub(wsParametricTable)->isVisible());
  EXPECT_TRUE(Sub(wsLookupTable)->isVisible());
  EXPECT_EQ(Sub(wsParametricTable)->geometry().topLeft(), parametricAt.topLeft());
  EXPECT_EQ(Sub(wsLookupTable)->geometry().topLeft(), lookupAt.topLeft());
  EXPECT_EQ(Sub(wsParametricTable)->geometry().height(), parametricAt.height());
  EXPECT_EQ(Sub(wsLookupTable)->geometry().height(), lookupAt.height());
  EXPECT_EQ(frame->ActiveChild(), Form(wsParametricTable));
  // Read again with the windows made: the same places.
  const QRect parametricFirst = Sub(wsParametricTable)->geometry(), lookupFirst = Sub(wsLookupTable)->geometry();
  Sub(wsParametricTable)->setGeometry(100, 10, 250, 150);
  Sub(wsLookupTable)->setGeometry(120, 30, 250, 150);
  FlushEvents();
  ASSERT_TRUE(frame->OpenFileName(doc.string()));
  FlushEvents();
  EXPECT_EQ(Sub(wsParametricTable)->geometry(), parametricFirst);
  EXPECT_EQ(Sub(wsLookupTable)->geometry(), lookupFirst);
  EXPECT_EQ(frame->ActiveChild(), Form(wsParametricTable));
}

// The plot window is made when a plot is first shown. A document saved with
// it open opens it again, on top, in a run that has not made it yet (the
// first read after start-up), and a second read does the same.
TEST_F(WindowPlacesTest, PlotWindowNotYetMadeComesBackWhereItStood) {
  Workspace.DocumentSaved = true;
  ASSERT_TRUE(frame->OpenFileName(std::string(KOV_EXAMPLES_DIR) + "/plot_tour.KOV"));
  FlushEvents();
  ASSERT_NE(ShowPlotWindow(), nullptr);
  FlushEvents();
  Sub(wsPlot)->setGeometry(40, 30, 420, 300);
  frame->ClientArea()->setActiveSubWindow(Sub(wsPlot));
  FlushEvents();
  const auto doc = dir / "PLOTOPEN.KOV";
  chooser.push_back(doc.string());
  Trigger("SaveAs1");
  ASSERT_TRUE(Workspace.DocumentSaved);

  // As after a new start: no plot window yet.
  for (int read = 1; read <= 2; ++read) {
    SCOPED_TRACE(read);
    ReleaseWindowSlot(wsPlot);
    FlushEvents();
    ASSERT_EQ(WindowInSlot(wsPlot), nullptr);
    ASSERT_TRUE(frame->OpenFileName(doc.string()));
    FlushEvents();
    ASSERT_NE(Sub(wsPlot), nullptr);
    EXPECT_TRUE(Sub(wsPlot)->isVisible());
    EXPECT_EQ(frame->ActiveChild(), Form(wsPlot));
  }
}

// The plot window not made yet when its document is read (as after a new
// start) comes back at the rectangle it was saved with, wherever in the frame
// it stood, not where the frame puts a new window.
TEST_F(WindowPlacesTest, PlotWindowNotYetMadeComesBackAtItsRectangle) {
  const QRect places[] = {QRect(40, 30, 420, 300), QRect(300, 60, 420, 300), QRect(0, 0, 300, 200)};
  for (const QRect& place : places) {
    SCOPED_TRACE(place.x());
    Workspace.DocumentSaved = true;
    ASSERT_TRUE(frame->OpenFileName(std::string(KOV_EXAMPLES_DIR) + "/plot_tour.KOV"));
    FlushEvents();
    ASSERT_NE(ShowPlotWindow(), nullptr);
    FlushEvents();
    ASSERT_TRUE(Client().contains(place));
    Sub(wsPlot)->setGeometry(place);
    frame->ClientArea()->setActiveSubWindow(Sub(wsPlot));
    FlushEvents();
    const auto doc = dir / "PLOTPLACE.KOV";
    chooser.push_back(doc.string());
    Trigger("SaveAs1");
    ASSERT_TRUE(Workspace.DocumentSaved);
    ReleaseWindowSlot(wsPlot);
    FlushEvents();
    ASSERT_TRUE(frame->OpenFileName(doc.string()));
    FlushEvents();
    ASSERT_NE(Sub(wsPlot), nullptr);
    EXPECT_EQ(Sub(wsPlot)->geometry(), place);
  }
}

// New table columns are shown at the grid's default width (from its font);
// saved and read again they keep the width they were shown at.
TEST_F(WindowPlacesTest, TableColumnsComeBackAtTheWidthsTheyWereShown) {
  // A font wide enough that the default width is not the stored default.
  struct TFontBack {
    QFont Saved = QApplication::font();
    ~TFontBack() { QApplication::setFont(Saved); }
  } fontBack;
  QFont wide = fontBack.Saved;
  wide.setPixelSize(16);
  QApplication::setFont(wide);
  ReleaseWindowSlot(wsParametricTable);
  ReleaseWindowSlot(wsLookupTable);
  Type("x = 2\ny = x*3 + 1\n");
  Trigger("CheckFormat1");
  ASSERT_NE(MakeParametricTable({VarNo("x"), VarNo("y")}, 4, "Table 1"), nullptr);
  ASSERT_NE(NewLookupTable("Lookup 1", 3, 2), nullptr);
  std::vector<int> shown[2];
  const int kinds[2] = {tkParametric, tkLookup};
  for (int k = 0; k < 2; ++k) {
    TTableWindow* w = ShowTableWindow(kinds[k]);
    ASSERT_NE(w, nullptr);
    for (int col = 1; col <= 2; ++col) shown[k].push_back(w->Grid()->ColumnWidth(col));
    ASSERT_GT(shown[k][0], 90);
  }
  FlushEvents();
  const auto doc = dir / "WIDTHS.KOV";
  chooser.push_back(doc.string());
  Trigger("SaveAs1");
  ASSERT_TRUE(Workspace.DocumentSaved);
  ReleaseWindowSlot(wsParametricTable);
  ReleaseWindowSlot(wsLookupTable);
  FlushEvents();
  ASSERT_TRUE(frame->OpenFileName(doc.string()));
  FlushEvents();
  for (int k = 0; k < 2; ++k) {
    TTableWindow* w = ShowTableWindow(kinds[k]);
    ASSERT_NE(w, nullptr);
    for (int col = 1; col <= 2; ++col) {
      EXPECT_EQ(w->Grid()->ColumnWidth(col), shown[k][static_cast<size_t>(col - 1)]) << kinds[k] << " " << col;
      EXPECT_EQ(Tables.TableForms[kinds[k]]->theDataLink(col)->Width, shown[k][static_cast<size_t>(col - 1)]);
    }
  }
}

// A document with rectangles no screen could hold (far off, negative, huge)
// still opens with every window of the program inside the frame.
TEST_F(WindowPlacesTest, AbsurdRectanglesOpenInsideTheFrame) {
  Type("a = 1\n");
  TWindowLayout& L = Workspace.WindowLayout;
  L = TWindowLayout();
  const TRect16 absurd[] = {
      {-5000, -3000, 32000, 30000},     // larger than any frame
      {30000, 30000, 30400, 30300},     // far beyond the right and bottom
      {-32768, -32768, -32000, -32400}, // far above and left
      {600, 500, 32767, 32767},         // inside, but reaching far out
  };
  for (int tag = 1; tag <= WindowTableSize; ++tag) L.Windows[tag].Rect = absurd[tag % 4];
  L.Windows[1].ZOrder = 1;
  Form(wsEquations)->Show();
  const auto doc = dir / "ABSURD.KOV";
  SaveDocument(doc.string(), false, false, false);
  ASSERT_TRUE(Workspace.DocumentSaved);
  ASSERT_TRUE(frame->OpenFileName(doc.string()));
  FlushEvents();
  ASSERT_TRUE(Sub(wsEquations)->isVisible());
  ASSERT_GT(Client().width(), 100);
  // The document keeps the windows of Tags 1 to 9; the others stay as made.
  for (int slot = 0; slot < 9; ++slot) {
    if (!Sub(slot)) continue;
    EXPECT_TRUE(Client().contains(Sub(slot)->geometry()))
        << "Tag " << slot + 1 << " at " << Sub(slot)->geometry().x() << "," << Sub(slot)->geometry().y() << " "
        << Sub(slot)->geometry().width() << "x" << Sub(slot)->geometry().height();
  }
}

// The Residuals window keeps its first visible line while the user works in
// another window, also when its text had to be built again meanwhile; closed
// and opened again it starts at the top.
TEST_F(WindowPlacesTest, ResidualsKeepTheirFirstLineUntilClosed) {
  TResidualsForm* residuals = OpenLongResiduals();
  ASSERT_NE(residuals, nullptr);
  ASSERT_GT(residuals->Display()->document()->blockCount(), 80);
  residuals->SetFirstLine(30);
  ASSERT_EQ(residuals->FirstVisibleLine(), 30);

  frame->ClientArea()->setActiveSubWindow(Equations()->SubWindow());
  FlushEvents();
  EXPECT_EQ(residuals->SavedFirstLine, 30);
  frame->ClientArea()->setActiveSubWindow(residuals->SubWindow());
  FlushEvents();
  EXPECT_EQ(residuals->FirstVisibleLine(), 30);

  // Left again, its text goes (as a change of the editor font does); back
  // in it, the text is built anew at the same line.
  residuals->SetFirstLine(42);
  frame->ClientArea()->setActiveSubWindow(Equations()->SubWindow());
  FlushEvents();
  residuals->ClearDisplay();
  frame->ClientArea()->setActiveSubWindow(residuals->SubWindow());
  FlushEvents();
  ASSERT_FALSE(residuals->IsEmpty());
  EXPECT_EQ(residuals->FirstVisibleLine(), 42);

  // Closed: hidden, emptied, and the next window is the active one.
  residuals->SubWindow()->close();
  FlushEvents();
  EXPECT_FALSE(residuals->IsShown());
  EXPECT_TRUE(residuals->IsEmpty());
  EXPECT_EQ(residuals->SavedFirstLine, 0);
  EXPECT_EQ(frame->ActiveChild(), Equations());
  Trigger("Residuals1");
  EXPECT_EQ(frame->ActiveChild(), residuals);
  EXPECT_EQ(residuals->FirstVisibleLine(), 0);
}
