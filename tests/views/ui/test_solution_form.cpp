// The Solution window and the Format Selected Variables dialog on a solved
// problem, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QPainter>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QTimer>
#include <QMouseEvent>
#include <QThread>
#include <QToolButton>

#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "PdfText.h"
#include "HeldClock.h"
#include "e2e/E2eSupport.h"
#include "views/SolutionState.h"
#include "views/ui/FormatSolnDlg.h"
#include "views/ui/SolutionForm.h"
#include "units/ui/UnitDesignationsDialog.h"

using namespace kov;

namespace {

void Flush() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TVariableRec* Var(const std::string& name) {
  TProblemRec* m = Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i) && m->Var(i)->Name == name) return m->Var(i);
  return nullptr;
}

int VarNo(const std::string& name) {
  TProblemRec* m = Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i) && m->Var(i)->Name == name) return i;
  return 0;
}

const TSolutionItem* Item(const TSolutionForm& form, const std::string& name) {
  for (const TSolutionList& l : form.Page().Lists)
    for (const TSolutionItem& i : l.Items)
      if (i.Name == name) return &i;
  return nullptr;
}

// Pixels of the canvas that are not white.
int InkPixels(QWidget* w) {
  const QImage image = w->grab().toImage();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != QColor(Qt::white)) ++ink;
  return ink;
}

class SolutionFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SolutionView.Reset();
    const TBatchResult r = kovtest::SolveFresh("A = 3.5\nT_1 = A*100\nalpha = 2*A\n");
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    kov::Run.BatchMode = false;
    Var("A")->Format = MakeFormat(fkFixed, 3);
    Var("A")->Units = "m";
    Var("T_1")->Format = MakeFormat(fkFixed, 1);
    Var("alpha")->Units = "m^2/s";
  }
  void TearDown() override { SolutionView.Reset(); }
};

TEST_F(SolutionFormTest, ShowsValuesInTheirFormatsAndDraws) {
  TSolutionForm form(nullptr);
  form.resize(600, 300);
  form.ShowSolution();
  Flush();
  ASSERT_NE(Item(form, "A"), nullptr);
  EXPECT_EQ(Item(form, "A")->Value, " = 3.500 ");
  EXPECT_EQ(Item(form, "T_1")->Value, " = 350.0 ");
  EXPECT_EQ(form.Tabs().front().Caption, "Main");
  EXPECT_GT(InkPixels(form.Canvas()), 200) << "the values are drawn";
  // Every shown variable has a rectangle on the canvas for the mouse.
  EXPECT_EQ(form.Hits().size(), 3u);
}

TEST_F(SolutionFormTest, ClickSelectsAndFormatDialogChangesFormat) {
  TSolutionForm form(nullptr);
  form.resize(600, 300);
  form.ShowSolution();
  Flush();
  QThread::msleep(120);  // presses right after activation are ignored
  const TSolutionForm::THit* hit = nullptr;
  for (const auto& h : form.Hits())
    if (h.Item.Name == "A") hit = &h;
  ASSERT_NE(hit, nullptr);
  const QPointF at = hit->Rect.center();
  QMouseEvent press(QEvent::MouseButtonPress, at, form.Canvas()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(form.Canvas(), &press);
  EXPECT_LT(Var("A")->DisplayStyle, 0) << "a press selects the variable under it";

  TFormatSolnDlg dlg;
  ASSERT_TRUE(dlg.OpenVariable(0, VarNo("A"), "Main"));
  EXPECT_EQ(dlg.StyleBox()->text(), QStringLiteral("Fixed decimal"));
  EXPECT_EQ(dlg.DigitBox()->text(), QStringLiteral("3"));
  dlg.SetKind(fkExponential);
  dlg.SetDigits(2);
  dlg.SetColours(2, 1);
  dlg.accept();
  EXPECT_EQ(Var("A")->Format.Kind, fkExponential);
  EXPECT_EQ(Var("A")->Format.Digits, 2);
  EXPECT_EQ(Var("A")->DisplayStyle, 211) << "red on yellow, normal";
  form.FormActivate();
  ASSERT_NE(Item(form, "A"), nullptr);
  EXPECT_NE(Item(form, "A")->Value.find('E'), std::string::npos) << Item(form, "A")->Value;
  EXPECT_EQ(Item(form, "A")->Style.TextColor, 2);
  // Hidden with the dialog: the variable leaves the window.
  TFormatSolnDlg hide;
  ASSERT_TRUE(hide.OpenVariable(0, VarNo("T_1"), "Main"));
  hide.SetHighlight(0);
  EXPECT_FALSE(hide.DigitBox()->isEnabled());
  hide.accept();
  form.FormActivate();
  EXPECT_EQ(Item(form, "T_1"), nullptr);
}

TEST_F(SolutionFormTest, UnitsListOfTheFormatDialogFillsTheUnitsEdit) {
  TFormatSolnDlg dlg;
  ASSERT_TRUE(dlg.OpenVariable(0, VarNo("A"), "Main"));
  dlg.SetUnits("m");
  // Cancel keeps the text; Paste puts the chosen designation in its place.
  for (const bool paste : {false, true}) {
    QTimer::singleShot(0, [paste] {
      auto* list = qobject_cast<TSelUnitsDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(list, nullptr);
      if (!paste) return list->reject();
      list->ListBox1->addItem(QStringLiteral("kJ/kg-K"));
      list->ListBox1->setCurrentRow(list->ListBox1->count() - 1);
      list->PasteBClick();
    });
    dlg.UnitsListClick();
    EXPECT_EQ(dlg.UnitsEdit()->text(), paste ? QStringLiteral("kJ/kg-K") : QStringLiteral("m"));
  }
  EXPECT_EQ(dlg.State().Units, "kJ/kg-K");
}

TEST_F(SolutionFormTest, CopyPutsTextAndPictureAndUnselects) {
  TSolutionForm form(nullptr);
  form.resize(600, 300);
  form.ShowSolution();
  Flush();
  Var("A")->DisplayStyle = -1;
  form.CopytoClip();
  // Only the selected variable, no heading.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("A=3.500 [m]\r\n"));
  EXPECT_FALSE(QApplication::clipboard()->image().isNull()) << "and the picture of the tab";
  EXPECT_GT(Var("A")->DisplayStyle, 0) << "copy ends the selection";
}

// The copied picture is as high as its lines, (last line + 1) x line height,
// plus 4 pixels; the lines start 5 pixels from the top. The picture leaves
// out the unit settings and the notes below the variables, so the three
// variables are all it shows: side by side in a wide window (one line, the
// last one numbered 0), one under the other in a narrow one (last line 2).
TEST_F(SolutionFormTest, CopiedPictureHeightFollowsItsLines) {
  struct Case {
    int width;
    int lastLine;
  } cases[] = {{1200, 0}, {100, 2}};
  for (const Case& c : cases) {
    TSolutionForm form(nullptr);
    form.resize(c.width, 400);
    form.ShowSolution();
    Flush();
    const int lineHeight = form.LineHeight();
    form.CopytoClip();
    const QImage image = QApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull()) << c.width;
    EXPECT_EQ(image.height(), (c.lastLine + 1) * lineHeight + 4) << c.width;
    // Something is drawn, and nothing above the margin.
    int firstInk = -1;
    for (int y = 0; y < image.height() && firstInk < 0; ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) != QColor(Qt::white)) {
          firstInk = y;
          break;
        }
    EXPECT_GE(firstInk, TSolutionForm::CopyTopMargin - 1) << c.width;
    EXPECT_EQ(form.TopMargin, TSolutionForm::ScreenTopMargin) << "the screen keeps its margin";
  }
}

// An exponent after a subscript stands over it: m_a^2 takes the room of
// m_2 (the small "2" replaces the small "a" in the width). m_a2 reads the
// same (a number ending the units after a letter is an exponent).
TEST_F(SolutionFormTest, ExponentOverASubscriptTakesNoExtraRoom) {
  const uint8_t subscripts = Settings.Preferences.Subscripts;
  Settings.Preferences.Subscripts = 1;
  auto widthWith = [](const char* units) {
    Var("A")->Units = units;
    TSolutionForm form(nullptr);
    form.resize(1200, 400);
    form.ShowSolution();
    Flush();
    for (const auto& h : form.Hits())
      if (h.Item.Name == "A") return h.Rect.width();
    return -1;
  };
  const int over = widthWith("m_a^2");
  EXPECT_GT(over, 0);
  EXPECT_EQ(over, widthWith("m_2"));
  EXPECT_EQ(over, widthWith("m_a2"));
  Var("A")->Units = "m";
  Settings.Preferences.Subscripts = subscripts;
}

TEST_F(SolutionFormTest, PrintDrawsTheTabWithoutTouchingTheScreen) {
  TSolutionForm form(nullptr);
  form.resize(600, 300);
  form.ShowSolution();
  Flush();
  const size_t hits = form.Hits().size();
  const std::string tab = form.TabCaption();
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("solution.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  int pages = 0;
  ASSERT_TRUE(form.Print(printer, 0, &pages));
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(kovtest::PdfPages(pdf), 1);
  if (kovtest::HavePdfToText()) {
    const std::string text = kovtest::PdfText(pdf);
    EXPECT_NE(text.find("SOLUTION"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
  }
  EXPECT_EQ(form.Hits().size(), hits) << "the screen's rectangles stay";
  EXPECT_EQ(form.TabCaption(), tab) << "the tab shown stays";
  EXPECT_FALSE(Program.Printing);
}

// A printout is in colour by "Print in color" (the print dialog's choice);
// the colour preference of copied pictures has no say.
TEST_F(SolutionFormTest, PrintInColourFollowsThePrintChoice) {
  TSolutionForm form(nullptr);
  form.resize(600, 300);
  form.ShowSolution();
  Flush();
  const TPreferencesRec saved = Settings.Preferences;
  QTemporaryDir dir;
  for (const bool colour : {true, false}) {
    Settings.Preferences.PlotOption1 = colour ? 1 : 0;
    Settings.Preferences.ColourOutput = colour ? 0 : 1;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(colour ? QStringLiteral("colour.pdf") : QStringLiteral("black.pdf")));
    ASSERT_TRUE(form.Print(printer, 0, nullptr));
    EXPECT_EQ(form.UseColours, colour);
  }
  Settings.Preferences = saved;
}

// Activation rebuilds the tabs from the solution as it is now; closing
// hides the window, ends the selection and makes the main program current.
TEST_F(SolutionFormTest, ActivationRebuildsAndClosingUnselects) {
  TSolutionForm form(nullptr);
  form.resize(600, 300);
  form.ShowSolution();
  Flush();
  auto hasKeyTab = [&form] {
    for (const TSolutionTab& t : form.Tabs())
      if (t.Number == KeyVariablesTab) return true;
    return false;
  };
  EXPECT_FALSE(hasKeyTab());
  Var("A")->KeyVariable = 1;
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&form, &activate);
  EXPECT_TRUE(hasKeyTab()) << "the key variable made at the last calculation gets its tab";
  EXPECT_EQ(Workspace.KeyVariableCount, 1);

  Var("T_1")->DisplayStyle = -1;
  const TCurrentProblemScope noProblem(nullptr);
  form.close();
  EXPECT_EQ(Workspace.CurrentProblem, Workspace.MainProblem);
  EXPECT_GT(Var("T_1")->DisplayStyle, 0);
  Var("A")->KeyVariable = 0;
}

// Inside the frame the window turns active through its sub-window: that
// activation rebuilds it (a key variable made meanwhile gets its tab), and
// the press that activated it, within 100 ms, selects nothing. The program's
// clock is held, so the test says when each press comes.
TEST_F(SolutionFormTest, ActivationThroughTheFrameRebuildsAndIgnoresItsPress) {
  kovtest::THeldClock clock;
  QMdiArea area;
  area.resize(900, 600);
  area.show();
  TSolutionForm form(&area);
  form.ShowSolution();
  QMdiSubWindow* other = area.addSubWindow(new QWidget);
  other->show();
  area.setActiveSubWindow(other);
  Flush();
  ASSERT_EQ(area.activeSubWindow(), other);
  clock.Now += 1000;
  Var("A")->KeyVariable = 1;
  area.setActiveSubWindow(form.SubWindow());
  bool keyTab = false;
  for (const TSolutionTab& t : form.Tabs()) keyTab = keyTab || t.Number == KeyVariablesTab;
  EXPECT_TRUE(keyTab);
  const TSolutionForm::THit* hit = nullptr;
  for (const auto& h : form.Hits())
    if (h.Item.Name == "T_1") hit = &h;
  ASSERT_NE(hit, nullptr);
  const QPointF at = hit->Rect.center();
  QMouseEvent press(QEvent::MouseButtonPress, at, form.Canvas()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(form.Canvas(), &press);
  EXPECT_GT(Var("T_1")->DisplayStyle, 0) << "the activating press is ignored";
  clock.Now += 99;
  QApplication::sendEvent(form.Canvas(), &press);
  EXPECT_GT(Var("T_1")->DisplayStyle, 0) << "a press 99 ms after the activation too";
  clock.Now += 1;
  QApplication::sendEvent(form.Canvas(), &press);
  EXPECT_LT(Var("T_1")->DisplayStyle, 0) << "a press 100 ms after it selects";
  Var("A")->KeyVariable = 0;
}

// A right click opens the format dialog once, however the platform follows
// the press with a context-menu event.
TEST_F(SolutionFormTest, RightClickOpensTheDialogOnce) {
  TSolutionForm form(nullptr);
  form.resize(600, 300);
  form.ShowSolution();
  Flush();
  QThread::msleep(120);
  const TSolutionForm::THit* hit = nullptr;
  for (const auto& h : form.Hits())
    if (h.Item.Name == "A") hit = &h;
  ASSERT_NE(hit, nullptr);
  const QPoint at = hit->Rect.center();
  int opened = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&opened] {
    if (auto* dlg = qobject_cast<TFormatSolnDlg*>(QApplication::activeModalWidget())) {
      ++opened;
      dlg->reject();
    }
  });
  closer.start(10);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), form.Canvas()->mapToGlobal(QPointF(at)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(form.Canvas(), &press);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, form.Canvas()->mapToGlobal(at));
  QApplication::sendEvent(form.Canvas(), &menu);
  Flush();
  closer.stop();
  EXPECT_EQ(opened, 1);
}

// The variable a right click opens the dialog for shows selected while
// its dialog is open.
TEST_F(SolutionFormTest, TheVariableShowsSelectedWhileItsDialogIsOpen) {
  TSolutionForm form(nullptr);
  form.resize(600, 300);
  form.ShowSolution();
  Flush();
  QThread::msleep(120);
  const TSolutionForm::THit* hit = nullptr;
  for (const auto& h : form.Hits())
    if (h.Item.Name == "A") hit = &h;
  ASSERT_NE(hit, nullptr);
  ASSERT_FALSE(hit->Item.Selected);
  const QPoint at = hit->Rect.center();
  int opened = 0;
  bool shownSelected = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* dlg = qobject_cast<TFormatSolnDlg*>(QApplication::activeModalWidget())) {
      ++opened;
      for (const TSolutionList& list : form.Page().Lists)
        for (const TSolutionItem& item : list.Items)
          if (item.Name == "A") shownSelected = item.Selected;
      dlg->reject();
    }
  });
  closer.start(10);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), form.Canvas()->mapToGlobal(QPointF(at)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(form.Canvas(), &press);
  Flush();
  closer.stop();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(shownSelected);
}

// A right-button press on empty space opens no dialog and ends the
// selection, as a dialog would have.
TEST_F(SolutionFormTest, RightClickOnNothingUnselects) {
  TSolutionForm form(nullptr);
  form.resize(600, 300);
  form.ShowSolution();
  Flush();
  QThread::msleep(120);
  QPoint at;
  for (const auto& h : form.Hits())
    if (h.Item.Name == "A") at = h.Rect.center();
  auto press = [&form](const QPoint& p, Qt::MouseButton b) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), form.Canvas()->mapToGlobal(QPointF(p)), b, b, Qt::NoModifier);
    QApplication::sendEvent(form.Canvas(), &e);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(p), form.Canvas()->mapToGlobal(QPointF(p)), b, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(form.Canvas(), &up);
    Flush();
  };
  press(at, Qt::LeftButton);
  ASSERT_LT(Var("A")->DisplayStyle, 0) << "selected by the press";
  SolutionView.LastSelectedVar = 0;  // nothing for the fallback to open
  const QPoint empty(form.Canvas()->width() - 5, form.Canvas()->height() - 5);
  bool hitsNothing = true;
  for (const auto& h : form.Hits()) hitsNothing = hitsNothing && !h.Rect.contains(empty);
  ASSERT_TRUE(hitsNothing);
  press(empty, Qt::RightButton);
  EXPECT_GT(Var("A")->DisplayStyle, 0);
}

// Dragging a key variable: a rectangle follows the pointer; moving down
// leaves only the dragged variable selected; moving up keeps the others.
TEST_F(SolutionFormTest, DraggedKeyVariableIsFollowedByARectangle) {
  Settings.Preferences.ShowArraysFlag = 1;
  Var("A")->KeyVariable = 1;
  Var("T_1")->KeyVariable = 2;
  Var("alpha")->KeyVariable = 3;
  for (const int dy : {10, -10}) {
    TSolutionForm form(nullptr);
    form.resize(600, 300);
    form.ShowSolution();
    int keyTab = -1;
    for (size_t i = 0; i < form.Tabs().size(); ++i)
      if (form.Tabs()[i].Number == KeyVariablesTab) keyTab = static_cast<int>(i);
    ASSERT_GE(keyTab, 0);
    form.SelectTab(keyTab);
    Flush();
    QThread::msleep(120);
    Var("alpha")->DisplayStyle = -1;
    const TSolutionForm::THit* hit = nullptr;
    for (const auto& h : form.Hits())
      if (h.Item.Name == "T_1") hit = &h;
    ASSERT_NE(hit, nullptr);
    const QRect pressed = hit->Rect;
    const QPoint at = pressed.center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), form.Canvas()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Canvas(), &press);
    EXPECT_TRUE(form.DragRect().isNull()) << "no drag before the pointer moves";
    const QPointF to(at.x(), at.y() + dy);
    QMouseEvent move(QEvent::MouseMove, to, form.Canvas()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form.Canvas(), &move);
    EXPECT_EQ(form.DragRect(), pressed.translated(0, dy)) << dy;
    EXPECT_EQ(Var("alpha")->DisplayStyle < 0, dy < 0) << "only a downward move unselects the others";
    EXPECT_LT(Var("T_1")->DisplayStyle, 0) << "the dragged variable stays selected while it moves";
    QMouseEvent release(QEvent::MouseButtonRelease, to, form.Canvas()->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.Canvas(), &release);
    EXPECT_TRUE(form.DragRect().isNull()) << "the rectangle goes with the release";
    Unselect();
  }
  for (const char* n : {"A", "T_1", "alpha"}) Var(n)->KeyVariable = 0;
  Settings.Preferences.ShowArraysFlag = 0;
}

}  // namespace

#include "app/ui/MainFrame.h"
#include "app/ui/ProgramStart.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "views/ui/EquationForm.h"

namespace {

// Units set automatically are purple only where units are typeset; the
// plain bracketed form is blue like any units.
TEST_F(SolutionFormTest, SuggestedUnitsPurpleOnlyWhenTypeset) {
  const uint8_t saved = Settings.Preferences.Subscripts;
  Var("A")->AutoUnits = 1;
  auto count = [](QWidget* w, const QColor& c) {
    const QImage image = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == c) ++n;
    return n;
  };
  for (const uint8_t typeset : {uint8_t{1}, uint8_t{0}}) {
    Settings.Preferences.Subscripts = typeset;
    TSolutionForm form(nullptr);
    form.resize(600, 300);
    form.ShowSolution();
    Flush();
    EXPECT_EQ(count(form.Canvas(), QColor(128, 0, 128)) > 0, typeset == 1) << int(typeset);
  }
  Settings.Preferences.Subscripts = saved;
  Var("A")->AutoUnits = 0;
}

// A calculated variable of the Uncertainty Results table with a background
// colour has its box filled, as in the other lists.
TEST_F(SolutionFormTest, UncertaintyTableFillsABackgroundColour) {
  const int a = VarNo("A"), t = VarNo("T_1");
  Var("T_1")->Uncertainty = 0.5;
  Var("A")->Uncertainty = 0.1;
  const QColor yellow(255, 255, 0);
  auto count = [](QWidget* w, const QColor& c) {
    const QImage image = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == c) ++n;
    return n;
  };
  for (const int back : {0, 1}) {
    SolutionView.Uncertainty = {{t}, {a}, {0}, {{100}}};
    Var("T_1")->DisplayStyle = static_cast<int16_t>(ComposeDisplayStyle(0, back, hlNormal, 0));
    kov::Run.UncertaintyMode = true;
    TSolutionForm form(nullptr);
    form.resize(600, 300);
    form.ShowSolution();
    Flush();
    ASSERT_EQ(form.TabNumber(), UncertaintyResultsTab);
    EXPECT_EQ(count(form.Canvas(), yellow) > 100, back == 1) << back;
    kov::Run.UncertaintyMode = false;
  }
}

// A key variable's long comment wraps at blanks inside the window: the
// variable's lines (its rectangle) grow, and a narrower window needs more.
TEST_F(SolutionFormTest, LongCommentsWrapInsideTheWindow) {
  Settings.Preferences.ShowArraysFlag = 1;
  Var("A")->KeyVariable = 1;
  const int a = VarNo("A");
  if (Workspace.VariableComments.size() <= static_cast<size_t>(a)) Workspace.VariableComments.resize(a + 1);
  std::string comment;
  for (int i = 0; i < 30; ++i) comment += "word ";
  Workspace.VariableComments[a] = comment;
  int previous = 0;
  for (const int width : {1200, 600, 400}) {
    TSolutionForm form(nullptr);
    form.resize(width, 300);
    form.ShowSolution();
    for (size_t i = 0; i < form.Tabs().size(); ++i)
      if (form.Tabs()[i].Number == KeyVariablesTab) form.SelectTab(static_cast<int>(i));
    Flush();
    const TSolutionForm::THit* hit = nullptr;
    for (const auto& h : form.Hits())
      if (h.Item.Name == "A") hit = &h;
    ASSERT_NE(hit, nullptr);
    const int lines = (hit->Rect.height() + form.LineHeight() / 2) / form.LineHeight();
    EXPECT_GT(lines, previous) << width;
    previous = lines;
  }
  EXPECT_GT(previous, 1);
  Workspace.VariableComments[a].clear();
  Var("A")->KeyVariable = 0;
  Settings.Preferences.ShowArraysFlag = 0;
}

// After Solve the frame shows the Solution window only when it has
// something to show: here the one variable is hidden by its first-letter
// default (the N format).
// Opened on a Function's local, as on a variable, the dialog gives the
// units edit the focus: what the user types goes into the units.
TEST(FormatDialogOnALocal, UnitsEditHasTheFocus) {
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh("FUNCTION f(x)\n  f := 2*x\nEND\nz = f(3)\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  TFormatSolnDlg dlg;
  ASSERT_TRUE(dlg.OpenLocal(1, 1));
  dlg.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg.focusWidget(), dlg.UnitsEdit());
  dlg.reject();
  SolutionView.Reset();
}

TEST(SolutionAfterSolve, ShownOnlyWithSomethingToShow) {
  THeadlessInterface ui;
  SetUserInterface(&ui);
  kov::Run.BatchMode = false;
  TProgramStart start;
  start.Interactive = false;
  start.Options.ShowSplash = false;
  TMainFrame* frame = StartProgram(start);
  Flush();
  const TDefaultVarRec savedH = Settings.DefaultVarInfo['H' - 'A'];
  Settings.DefaultVarInfo['H' - 'A'].Format.Kind = fkHidden;
  kov::Run.ShowWindowAfterSolve = 0;
  struct Case {
    const char* equations;
    bool shown;
  } cases[] = {{"h = 1\n", false}, {"k = 1\n", true}};
  for (const Case& c : cases) {
    auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
    ASSERT_NE(eq, nullptr);
    eq->Memo()->setPlainText(QString::fromLatin1(c.equations));
    frame->Solve1Click();
    Flush();
    ASSERT_TRUE(Workspace.SolutionAvailable) << c.equations;
    auto* solution = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution));
    ASSERT_NE(solution, nullptr);
    EXPECT_EQ(solution->Shown != 0, c.shown) << c.equations;
  }
  Settings.DefaultVarInfo['H' - 'A'] = savedH;
  Workspace.DocumentSaved = true;
  delete frame;
  Flush();
  SetUserInterface(nullptr);
  SetServices(nullptr);
  ClearWindowTable();
}

}  // namespace

// Ctrl+A, Ctrl+C in complex mode: the window shows Z = 3+4i and b = 4i, and
// the clipboard carries both parts of each, as shown.
TEST(SolutionFormComplex, SelectAllAndCopyCarryBothParts) {
  SolutionView.Reset();
  const TBatchResult r = kovtest::SolveFresh("$COMPLEX ON i\nZ = 3 + 4*i\nb = 4*i\n");
  ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
  kov::Run.BatchMode = false;
  TSolutionForm form(nullptr);
  form.resize(600, 300);
  form.ShowSolution();
  Flush();
  QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  QApplication::sendEvent(&form, &selectAll);
  form.CopytoClip();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b=4 i \r\nZ=3 + 4 i \r\n"));
  SolutionView.Reset();
}
