// What a document keeps when it is saved and opened again through the frame's
// File commands, on the offscreen platform: the solution's values, the
// equations excluded from the units check, the windows' sizes and what they
// show, and the document's name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <deque>
#include <fstream>
#include <string>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "app/DocumentFile.h"
#include "app/ui/MainFrame.h"
#include "core/EquationEditor.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/ChildForm.h"
#include "diagram/DiagramModel.h"
#include "diagram/ui/DiagramAnimation.h"
#include "diagram/ui/DiagramForm.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "views/ResidualsReport.h"
#include "views/ui/FormattedForm.h"
#include "views/ui/ResidualsForm.h"

using namespace kov;

namespace {

using kovtest::FlushEvents;

// Counts the paint events of the widget it watches.
class TPaintCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Count;
    return QObject::eventFilter(watched, e);
  }
  int Count = 0;
};

class DocumentRoundTrip : public kovtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame->ChooseFiles = [this](const TFileRequest&) {
      QStringList out;
      if (!chooser.empty()) out << QString::fromStdString(chooser.front()), chooser.pop_front();
      return out;
    };
    frame->resize(900, 640);  // within the offscreen screen
    frame->show();
    FlushEvents();
  }
  TGForm* Form(int slot) { return dynamic_cast<TGForm*>(WindowInSlot(slot)); }
  QMdiSubWindow* Sub(int slot) { return Form(slot) ? Form(slot)->SubWindow() : nullptr; }
  TVariableRec* Var(const std::string& name) {
    const int n = VarNo(name);
    return n > 0 ? Workspace.MainProblem->Var(n) : nullptr;
  }
  TEquationRec* Equation(const std::string& text) {
    for (TEquationRec* e = Workspace.MainProblem->Model.EquationList; e; e = e->Next)
      if (e->Text == text) return e;
    return nullptr;
  }
  // File > Save As and File > Open, with the file dialog answered.
  void SaveAs(const std::string& name) {
    chooser.push_back(name);
    Trigger("SaveAs1");
  }
  void Open(const std::string& name) {
    chooser.push_back(name);
    Trigger("Open1");
  }

  std::deque<std::string> chooser;
  kovtest::TTempFolder dir{"roundtrip"};
};

}  // namespace

// The Solution window of a document opened again shows the values the
// document kept, also those of a block of equations and of the array elements
// that depend on it (which the check compile of the opening cannot work out).
TEST_F(DocumentRoundTrip, OpenedSolutionShowsTheValuesTheDocumentKept) {
  Type("DUPLICATE i=1,5\n  Y[i] = 4*i^2 + 7 + 0*Z\nEND\nZ + W = 3\nZ - W = 1\n");
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  Trigger("Solution1");
  Trigger("Arrays1");
  const auto doc = (dir / "ARRAYS.KOV").string();
  SaveAs(doc);
  ASSERT_TRUE(Workspace.DocumentSaved);

  Trigger("New1");
  Open(doc);
  ASSERT_TRUE(Workspace.SolutionAvailable);
  Trigger("Solution1");
  EXPECT_TRUE(Form(wsSolution)->IsShown());
  // Z + W = 3 and Z - W = 1; Y[i] = 4 i^2 + 7.
  const struct {
    const char* Name;
    double Value;
  } expected[] = {{"Z", 2}, {"W", 1}, {"Y[1]", 11}, {"Y[2]", 23}, {"Y[3]", 43}, {"Y[4]", 71}, {"Y[5]", 107}};
  for (const auto& e : expected) {
    TVariableRec* v = Var(e.Name);
    ASSERT_NE(v, nullptr) << e.Name;
    EXPECT_DOUBLE_EQ(static_cast<double>(v->Value), e.Value) << e.Name;
  }
}

// Disable Unit Checking in the Residuals window lasts: the next Solve and
// every units check leave the equation alone, and so does the document read
// again.
TEST_F(DocumentRoundTrip, AnEquationExcludedFromTheUnitsCheckStaysExcluded) {
  Type("c = a + b\na = 2\nb = 3\n");
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  Var("a")->Units = "m";
  Var("b")->Units = "s";
  Var("c")->Units = "m";
  TResidualsForm residuals(nullptr);
  residuals.UnitsColumn = true;
  residuals.ShowMenus = false;
  auto unitsFieldOf = [&](const std::string& text) {
    residuals.SetupDisplay();
    for (size_t i = 0; i < residuals.Report().Lines.size(); ++i) {
      const TEquationRec* e = residuals.Report().Lines[i].Equation;
      if (!e || e->Text != text) continue;
      const QStringList f =
          residuals.Display()->document()->findBlockByNumber(static_cast<int>(i)).text().split(QLatin1Char('\t'));
      return f.size() > 3 ? f[3] : QString();
    }
    return QStringLiteral("(no line)");
  };
  ASSERT_EQ(unitsFieldOf("c=a+b"), QStringLiteral(" ? "));
  int line = -1;
  for (size_t i = 0; i < residuals.Report().Lines.size(); ++i)
    if (residuals.Report().Lines[i].Equation && residuals.Report().Lines[i].Equation->Text == "c=a+b")
      line = static_cast<int>(i);
  ASSERT_GE(line, 0);
  residuals.PressLine(line);
  residuals.ToggleUnitCheckingClick();
  ASSERT_EQ(unitsFieldOf("c=a+b"), QStringLiteral(" X "));

  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  ASSERT_NE(Equation("c=a+b"), nullptr);
  EXPECT_EQ(Equation("c=a+b")->CheckUnits, 0);
  EXPECT_EQ(unitsFieldOf("c=a+b"), QStringLiteral(" X "));
  EXPECT_EQ(unitsFieldOf("a=2"), QStringLiteral(" OK "));

  const auto doc = (dir / "UNITS.KOV").string();
  SaveAs(doc);
  ASSERT_TRUE(Workspace.DocumentSaved);
  Trigger("New1");
  Open(doc);
  EXPECT_EQ(Workspace.Document.NoUnitCheckList, std::vector<std::string>{"c=a+b"});
  ASSERT_NE(Equation("c=a+b"), nullptr);
  EXPECT_EQ(Equation("c=a+b")->CheckUnits, 0);
  EXPECT_EQ(Var("a")->Units, "m");
  EXPECT_EQ(Var("b")->Units, "s");
  Trigger("Solve1");
  EXPECT_EQ(unitsFieldOf("c=a+b"), QStringLiteral(" X "));
  // Enabled again, the equation is checked and its problem shows.
  residuals.SetupDisplay();
  residuals.PressLine(line);
  residuals.ToggleUnitCheckingClick();
  EXPECT_TRUE(Workspace.Document.NoUnitCheckList.empty());
  Trigger("Solve1");
  EXPECT_EQ(unitsFieldOf("c=a+b"), QStringLiteral(" ? "));
}

// A Save As that writes nothing (the target cannot be written) leaves the
// document its name: the caption, the Save item and the recent files stay.
TEST_F(DocumentRoundTrip, AFailedSaveAsKeepsTheDocumentsName) {
  Type("x = 1\n");
  const auto doc = (dir / "NAMED.KOV").string();
  SaveAs(doc);
  ASSERT_TRUE(Workspace.DocumentSaved);
  const QString caption = frame->windowTitle();
  const std::vector<std::string> recent = Settings.RecentFileList;
  Type("x = 2\n");
  ASSERT_FALSE(Workspace.DocumentSaved);

  const auto pipe = (dir / "PIPE.KOV").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  SaveAs(pipe);
  EXPECT_FALSE(Workspace.DocumentSaved);
  EXPECT_EQ(Commands.Document.DocumentFileName, doc);
  FlushEvents();
  frame->Idle();
  EXPECT_EQ(frame->windowTitle(), caption);
  EXPECT_EQ(Settings.RecentFileList, recent);
  // Save writes to the document's own file.
  Trigger("Save1");
  EXPECT_TRUE(Workspace.DocumentSaved);
  Trigger("New1");
  Open(doc);
  EXPECT_EQ(EquationEditor().Text().substr(0, 5), "x = 2");
}

// A parametric and a lookup table window keep the size the document gives
// them when File > Open makes them, as they do when the program starts with
// the document: saving again writes the same sizes.
TEST_F(DocumentRoundTrip, TableWindowsKeepTheirSizesThroughOpenAndSave) {
  Type("x = 2\ny = x*3 + 1\n");
  Trigger("CheckFormat1");
  ASSERT_NE(MakeParametricTable({VarNo("x"), VarNo("y")}, 4, "Table 1"), nullptr);
  ASSERT_NE(NewLookupTable("Lookup 1", 3, 2), nullptr);
  ASSERT_NE(ShowTableWindow(tkParametric), nullptr);
  ASSERT_NE(ShowTableWindow(tkLookup), nullptr);
  FlushEvents();
  // Sizes that are not whole columns and rows, as another run (or a window
  // opened with the document from the command line) may have saved them:
  // saved before the window fits itself to its grid.
  const QSize parametricSize(430, 290), lookupSize(410, 250);
  Sub(wsParametricTable)->setGeometry(QRect(QPoint(10, 10), parametricSize));
  Sub(wsLookupTable)->setGeometry(QRect(QPoint(450, 20), lookupSize));
  const auto doc = (dir / "TABLES.KOV").string();
  SaveAs(doc);
  ASSERT_TRUE(Workspace.DocumentSaved);
  const TWindowLayout& L = Workspace.WindowLayout;
  ASSERT_EQ(L.Windows[wsParametricTable + 1].Rect.Right - L.Windows[wsParametricTable + 1].Rect.Left, 430);

  for (int cycle = 1; cycle <= 3; ++cycle) {
    // As in a run that has not made the table windows yet.
    ReleaseWindowSlot(wsParametricTable);
    ReleaseWindowSlot(wsLookupTable);
    FlushEvents();
    Open(doc);
    FlushEvents();
    ASSERT_NE(Sub(wsParametricTable), nullptr);
    ASSERT_NE(Sub(wsLookupTable), nullptr);
    EXPECT_EQ(Sub(wsParametricTable)->size(), parametricSize) << "cycle " << cycle;
    EXPECT_EQ(Sub(wsLookupTable)->size(), lookupSize) << "cycle " << cycle;
    Workspace.DocumentSaved = false;
    Trigger("Save1");
    ASSERT_TRUE(Workspace.DocumentSaved);
  }
}

// After File > Open of a document that does not say which windows it had,
// the Formatted Equations window that stays open shows the new equations.
TEST_F(DocumentRoundTrip, FormattedEquationsShowTheDocumentOpened) {
  Type("a = 2\nb = 3\nc = a + b\n");
  Trigger("Solve1");
  Trigger("FormattedEquations1");
  auto* formatted = dynamic_cast<TFormattedForm*>(WindowInSlot(wsFormatted));
  ASSERT_NE(formatted, nullptr);
  ASSERT_TRUE(formatted->IsShown());
  FlushEvents();
  auto drawn = [&] {
    std::vector<std::string> texts;
    for (const TFormatItemRec& item : formatted->View.Items)
      if (item.Equation) texts.push_back(item.Equation->Text);
    return texts;
  };
  formatted->LayOutAll();
  ASSERT_EQ(drawn(), (std::vector<std::string>{"a=2", "b=3", "c=a+b"}));
  Workspace.DocumentSaved = true;

  const auto text = dir / "OTHER.TXT";
  {
    std::ofstream out(text);
    out << "p = 7\nq = p + 1\n";
  }
  TPaintCounter painted;
  formatted->Canvas()->installEventFilter(&painted);
  Open(text.string());
  ASSERT_TRUE(formatted->IsShown());
  FlushEvents();
  // The window was painted again (what it laid out before points into the
  // equations that went), with the new equations.
  ASSERT_GT(painted.Count, 0);
  EXPECT_EQ(drawn(), (std::vector<std::string>{"p=7", "q=p+1"}));
}

// A document saved with its diagram's animation bar shown shows the bar again
// when it is opened, at the place it was saved at.
TEST_F(DocumentRoundTrip, OpenedDiagramShowsItsAnimationBar) {
  Type("x = 1\n");
  Trigger("DiagramWindow1");
  TDiagramForm* form = DiagramForm();
  ASSERT_NE(form, nullptr);
  form->Animation().ShowBar(QPoint(40, 60));
  FlushEvents();
  const auto doc = (dir / "ANIM.KOV").string();
  SaveAs(doc);
  ASSERT_TRUE(Workspace.DocumentSaved);

  Trigger("New1");
  FlushEvents();
  Open(doc);
  Trigger("DiagramWindow1");
  FlushEvents();
  form = DiagramForm();
  ASSERT_NE(form, nullptr);
  // Looked up without asking the window for it (which would make it).
  const QWidget* bar = form->findChild<QWidget*>(QStringLiteral("AnimationBar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(Diagram().Main.AnimationBarLeft, 40);
  EXPECT_EQ(Diagram().Main.AnimationBarTop, 60);
}
