// Child-window base class, window table, dialog base class and the minimal
// main frame, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QWhatsThis>

#include "app/ui/MainFrame.h"
#include "core/Globals.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WindowTable.h"
#include "core/ui/DialogForm.h"
#include "core/ui/ChildForm.h"
#include "core/ui/ColourDialog.h"
#include "core/ui/TestSeams.h"

using namespace kov;

namespace {

// Drives child forms, their window table, the dialog base and the shared colour dialog through
// real Qt widgets, and compares geometry, visibility and lifetime with fixed numbers. The fixture
// shows a frame whose client area is exactly 800 x 600, so limits such as 528 and 704 can stand as
// literals. Much of the state is global (window table, monitor count hook, distributable flag,
// help handler, custom colours), so it is reset or put back around the tests that change it. Tests
// pump the event queue, deferred deletes included, before checking results that arrive through it.
void Flush() {
  QCoreApplication::processEvents();
  // Outside a running event loop, processEvents does not deliver deferred deletes, so objects
  // given to deleteLater would stay alive without this explicit call.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Sizes the frame so that its client area is exactly w x h.
void SetClientSize(TMainFrame* frame, int w, int h) {
  // Corrects the frame by the difference still missing: a viewport of 880 x 640 with 800 x 600
  // wanted shrinks the frame by 80 and 40. A new layout may shift the difference, hence up to
  // three rounds. Nothing is reported if the size is still wrong, so callers that depend on it
  // assert it themselves.
  for (int i = 0; i < 3; ++i) {
    Flush();
    const QSize now = frame->ClientArea()->viewport()->size();
    if (now == QSize(w, h)) return;
    frame->resize(frame->size() + (QSize(w, h) - now));
  }
  Flush();
}

// Icons and pixmaps have no comparison by content; images in one common format do.
QImage ImageOf(const QIcon& icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); }
QImage ImageOf(const QPixmap& pm) { return pm.toImage().convertToFormat(QImage::Format_ARGB32); }

class GFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table and the hooks outlive a test, so they are put in a known state before the frame is
    // built.
    ClearWindowTable();
    TestSeams().MonitorCount = nullptr;
    kov::Run.DistributableMode = false;
    frame = new TMainFrame;
    frame->resize(900, 700);
    frame->show();
    SetClientSize(frame, 800, 600);
    // A failed assertion in SetUp skips the test body, so no test runs against limits computed for
    // another size.
    ASSERT_EQ(frame->ClientWidth(), 800);
    ASSERT_EQ(frame->ClientHeight(), 600);
  }
  void TearDown() override {
    // Takes along the forms a test leaves inside the client area, as they are children of it. The
    // flush then finishes pending deletes before the table is cleared.
    delete frame;
    Flush();
    ClearWindowTable();
    TestSeams().MonitorCount = nullptr;
    kov::Run.DistributableMode = false;
  }
  TGForm* NewForm() { return new TGForm(frame->ClientArea()); }

  TMainFrame* frame = nullptr;
};

}  // namespace

// ---- Placement ---------------------------------------------------------------

// Client area 800 x 600: a shown child's top is at most 600 - 72 = 528, its
// left at most 800 - 96 = 704. Only the bottom and right edges are bounds.
TEST_F(GFormTest, ShowPullsAChildBackInsideTheClientArea) {
  struct Case { const char* why; int left, top, wantLeft, wantTop; };
  const Case cases[] = {
      {"top 900 below the bottom limit", 10, 900, 10, 528},
      {"left beyond the right edge", 1000, 10, 704, 10},
      {"beyond both edges", 2000, 2000, 704, 528},
      {"exactly at both limits stays", 704, 528, 704, 528},
      {"one pixel past both limits", 705, 529, 704, 528},
      {"well inside stays", 100, 200, 100, 200},
      {"origin stays", 0, 0, 0, 0},
      {"above and left of the area is not a bound", -50, -20, -50, -20},
  };
  for (const Case& c : cases) {
    TGForm* form = NewForm();
    form->SetLeft(c.left);
    form->SetTop(c.top);
    form->Show();
    EXPECT_EQ(form->Left(), c.wantLeft) << c.why;
    EXPECT_EQ(form->Top(), c.wantTop) << c.why;
    EXPECT_TRUE(form->SubWindow()->isVisible()) << c.why;
    // Each case starts with an empty client area, so no earlier child can influence the placement.
    delete form;
  }
}

TEST_F(GFormTest, EveryShowAppliesTheLimitsAgain) {
  TGForm* form = NewForm();
  form->Show();
  form->SetTop(900);   // moved while shown (e.g. placement restored)
  form->SetLeft(950);
  form->Show();
  EXPECT_EQ(form->Top(), 528);
  EXPECT_EQ(form->Left(), 704);
  // After the frame shrinks, the next Show uses the new client area.
  SetClientSize(frame, 500, 400);
  // The form was last placed at 528 and 704, which lies beyond the new limits of 328 and 404, so
  // this Show has to move it on both axes.
  form->Show();
  EXPECT_EQ(form->Top(), 400 - 72);
  EXPECT_EQ(form->Left(), 500 - 96);
}

TEST_F(GFormTest, AClientAreaLowerThanTheReachKeepsTheCaptionAtTheTop) {
  // An explicit minimum replaces the area's own size hint, which could otherwise keep the frame
  // from shrinking to a height of 50.
  frame->ClientArea()->setMinimumSize(1, 1);
  SetClientSize(frame, 200, 50);
  ASSERT_EQ(frame->ClientHeight(), 50);
  ASSERT_EQ(frame->ClientWidth(), 200);
  TGForm* form = NewForm();
  form->SetLeft(150);
  // The top starts inside the area at 30, yet the bottom limit is 50 - 72 = -22. Applying that
  // alone would hide the caption, so the result stops at 0. The left limit, 200 - 96 = 104, is
  // still positive and applies as usual.
  form->SetTop(30);
  form->Show();
  EXPECT_EQ(form->Top(), 0) << "50 - 72 would put the caption above the area";
  EXPECT_EQ(form->Left(), 200 - 96);
}

// At start-up children are shown before the frame: the limits come from the
// size the client area will have, not from a viewport that was never laid out.
TEST(GFormStartUp, ShowBeforeTheFrameIsShownUsesTheFramesClientArea) {
  // Does without the fixture, because that shows its frame before a form exists.
  ClearWindowTable();
  auto* frame = new TMainFrame;
  frame->resize(700, 500);
  TGForm* form = new TGForm(frame->ClientArea());
  form->SetTop(2000);
  form->SetLeft(2000);
  form->Show();
  // Read before the frame is shown, so that a later layout or a second placement cannot cover up a
  // wrong first one.
  const int top = form->Top(), left = form->Left();
  frame->show();
  Flush();
  EXPECT_EQ(top, frame->ClientHeight() - 72);
  EXPECT_EQ(left, frame->ClientWidth() - 96);
  // Guards the two comparisons above: they would also agree if the client area had collapsed to
  // some tiny size.
  EXPECT_GT(frame->ClientHeight(), 300);
  delete frame;
  Flush();
}

// ---- Show and Hide -------------------------------------------------------------

TEST_F(GFormTest, HideAndShowGoThroughTheHostAndLeaveTheFormsOwnFlag) {
  TGForm* form = NewForm();
  QMdiSubWindow* host = form->SubWindow();
  ASSERT_NE(host, nullptr);
  EXPECT_FALSE(host->isVisible()) << "children are created hidden";
  EXPECT_FALSE(form->IsShown());
  // Qt's isHidden reports only the widget's own hide flag, while isVisible also needs its parents
  // to be shown. A form in a hidden host is therefore neither visible nor hidden.
  EXPECT_FALSE(form->isHidden());

  form->Show();
  EXPECT_TRUE(form->IsShown());
  EXPECT_TRUE(host->isVisible());
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isHidden());

  form->Hide();
  EXPECT_FALSE(form->IsShown());
  EXPECT_FALSE(host->isVisible());
  EXPECT_FALSE(form->isHidden()) << "the form's own visibility flag is not used";
  // Asks whether the form would appear if its host were shown, which confirms that hiding touched
  // the host alone.
  EXPECT_TRUE(form->isVisibleTo(host));

  form->Show();
  EXPECT_TRUE(form->IsShown());
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isHidden());
}

TEST_F(GFormTest, ShowRestoresAMinimisedChild) {
  TGForm* form = NewForm();
  form->Show();
  // Minimising goes straight to the sub-window, so the form's shown state must not be derived from
  // whether its contents can be seen.
  form->SubWindow()->showMinimized();
  Flush();
  ASSERT_TRUE(form->SubWindow()->isMinimized());
  EXPECT_TRUE(form->IsShown()) << "minimising is not hiding";
  form->Show();
  Flush();
  EXPECT_FALSE(form->SubWindow()->isMinimized());
  EXPECT_TRUE(form->IsShown());
  EXPECT_TRUE(form->isVisible());
}

TEST_F(GFormTest, ShowingOrHidingTheHostDirectlyGoesThroughShowAndHide) {
  TGForm* form = NewForm();
  form->SetTop(900);
  // Callers may use plain Qt calls on the host. The show handler must then do the same work as
  // Show, which the move from 900 to 528 proves.
  form->SubWindow()->show();  // not through Show
  EXPECT_TRUE(form->IsShown());
  EXPECT_EQ(form->Top(), 528) << "the on-show handler runs Show";
  form->SubWindow()->hide();
  Flush();
  EXPECT_FALSE(form->IsShown()) << "the on-hide handler runs Hide";
  form->Show();
  // This sets the form's own hide flag, which Hide leaves alone. The Show further down has to
  // clear it again, or the host would come up empty.
  form->hide();  // the form itself hidden inside its host
  Flush();
  EXPECT_FALSE(form->IsShown());
  EXPECT_FALSE(form->SubWindow()->isVisible()) << "no empty sub-window is left";
  form->Show();
  EXPECT_TRUE(form->isVisible());
}

TEST_F(GFormTest, HidingTheFrameLeavesItsChildrenShown) {
  TGForm* form = NewForm();
  form->Show();
  // Qt also sends hide events to the visible children of a window being hidden. The handler that
  // turns a host's hide into Hide has to tell the two apart, or every child would be gone when the
  // frame returns.
  frame->hide();
  Flush();
  EXPECT_TRUE(form->IsShown());
  frame->show();
  Flush();
  EXPECT_TRUE(form->IsShown());
  EXPECT_TRUE(form->isVisible());
}

TEST_F(GFormTest, ClosingAChildHidesItAndKeepsIt) {
  // The guarded pointer turns null if closing destroys the form, so the assertion below fails
  // cleanly instead of touching freed memory.
  QPointer<TGForm> form = NewForm();
  form->Show();
  form->SubWindow()->close();
  Flush();
  ASSERT_FALSE(form.isNull());
  EXPECT_FALSE(form->IsShown());
  EXPECT_FALSE(form->SubWindow()->isVisible());
  form->Show();
  EXPECT_TRUE(form->isVisible());
}

TEST_F(GFormTest, FormResource) {
  TGForm* form = NewForm();
  EXPECT_EQ(form->windowTitle(), "GForm");
  // This is the outer size of the sub-window, caption and borders included, not that of the form
  // inside.
  EXPECT_EQ(form->SubWindow()->size(), QSize(435, 300));
  EXPECT_EQ(form->font().family(), "Arial");
  EXPECT_EQ(form->font().pixelSize(), 13);
  EXPECT_EQ(form->FreeIt.size(), QSize(16, 16));
  EXPECT_EQ(form->BoxIt.size(), QSize(16, 16));
  EXPECT_NE(ImageOf(form->FreeIt), ImageOf(form->BoxIt));
}

// ---- Caption button and free-standing windows -------------------------------

TEST_F(GFormTest, WithOneMonitorNoCaptionButtonIsShown) {
  // The hook replaces the real monitor count, so the result does not depend on the machine running
  // the test.
  TestSeams().MonitorCount = [] { return 1; };
  TGForm* form = NewForm();
  form->Show();
  // With one monitor the button exists but stays invisible; only distributable mode leaves it out
  // altogether.
  ASSERT_TRUE(form->HasCaptionButton());
  EXPECT_FALSE(form->CaptionButton()->isVisible());
}

TEST_F(GFormTest, WithTwoMonitorsTheButtonSitsInTheCaption) {
  TestSeams().MonitorCount = [] { return 2; };
  TGForm* form = NewForm();
  form->Show();
  Flush();
  QToolButton* button = form->CaptionButton();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isVisible());
  // The button is a child of the sub-window, not of the form, so CaptionRect and the bounds below
  // are in sub-window coordinates.
  EXPECT_EQ(button->parentWidget(), form->SubWindow());
  const QRect r = form->CaptionRect;
  EXPECT_EQ(button->geometry(), r);
  EXPECT_GE(r.left(), 0);
  EXPECT_LE(r.right(), form->SubWindow()->width());
  EXPECT_GE(r.top(), 0);
  EXPECT_LE(r.bottom(), form->geometry().top()) << "in the caption, above the form";
  EXPECT_EQ(ImageOf(button->icon()), ImageOf(form->FreeIt));
}

TEST_F(GFormTest, TheCaptionButtonFloatsTheChildAndReturnsIt) {
  TestSeams().MonitorCount = [] { return 2; };
  TGForm* form = NewForm();
  form->setWindowTitle("Solution");
  form->SetBounds(200, 150, 400, 250);
  form->Show();
  Flush();
  // Taken from the form rather than the host: the two hosts have different borders, and it is the
  // form's size that must survive both moves.
  const QSize formSize = form->size();

  form->CaptionButton()->click();
  Flush();
  ASSERT_TRUE(form->IsFreeStanding());
  QWidget* floatWin = form->HostWindow();
  EXPECT_TRUE(floatWin->isWindow());
  EXPECT_TRUE(floatWin->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(floatWin->isVisible());
  // The place is fixed and does not follow from the earlier 200, 150.
  EXPECT_EQ(floatWin->pos(), QPoint(80, 70));
  EXPECT_EQ(floatWin->windowTitle(), "Solution");
  EXPECT_EQ(form->size(), formSize);
  EXPECT_FALSE(form->SubWindow()->isVisible());
  EXPECT_TRUE(form->IsShown());
  EXPECT_FALSE(form->isHidden());
  EXPECT_EQ(form->CaptionButton()->parentWidget(), floatWin);
  EXPECT_EQ(ImageOf(form->CaptionButton()->icon()), ImageOf(form->BoxIt));

  form->CaptionButton()->click();
  Flush();
  EXPECT_FALSE(form->IsFreeStanding());
  // HostWindow names whichever window holds the form at the moment: the floating one before this
  // click, the sub-window after it.
  EXPECT_EQ(form->HostWindow(), form->SubWindow());
  EXPECT_TRUE(form->SubWindow()->isVisible());
  // Still reads the floating window after a flush that ran deferred deletes, so returning a form
  // has to hide that window and not destroy it.
  EXPECT_FALSE(floatWin->isVisible());
  // The return does not restore the 200, 150 from before floating; an ordinary child comes back at
  // 10, 10.
  EXPECT_EQ(form->Left(), 10);
  EXPECT_EQ(form->Top(), 10);
  EXPECT_EQ(form->size(), formSize) << "the size is kept";
  EXPECT_EQ(form->SubWindow()->windowTitle(), "Solution");
  EXPECT_EQ(form->CaptionButton()->parentWidget(), form->SubWindow());
  EXPECT_EQ(ImageOf(form->CaptionButton()->icon()), ImageOf(form->FreeIt));
}

// A free-standing window's caption belongs to the window system, so the
// button sits inside the window: above the form, never over it. The macro
// window keeps its Stop button in its top right corner, where a button laid
// over the form would take the click.
TEST_F(GFormTest, TheCaptionButtonOfAFreeStandingWindowCoversNothingOfTheForm) {
  TestSeams().MonitorCount = [] { return 2; };
  // Covers both kinds of window, because the macro window is placed by rules of its own when it
  // floats and returns.
  for (int tag : {0, MacroWindowTag}) {
    TGForm* form = NewForm();
    form->Tag = tag;
    auto* corner = new QToolButton(form);  // what the form shows at its top right
    form->SetBounds(0, 300, 600, 120);
    form->Show();
    Flush();
    corner->setGeometry(form->width() - 30, 0, 30, 30);
    form->CaptionButtonClick();
    Flush();
    ASSERT_TRUE(form->IsFreeStanding());
    // Placed again after the change of host, in case the form's width is no longer the one used
    // above.
    corner->move(form->width() - 30, 0);
    QWidget* host = form->HostWindow();
    const QRect button = form->CaptionButton()->geometry();
    EXPECT_FALSE(button.intersects(form->geometry())) << "tag " << tag;
    // Translated into host coordinates, since childAt looks from the host down and returns the
    // topmost widget at that point. A caption button laid over the corner would be found instead.
    const QPoint middle = corner->mapTo(host, corner->rect().center());
    EXPECT_EQ(host->childAt(middle), corner) << "tag " << tag << ": the form's own button takes the click";
    form->CaptionButtonClick();
    Flush();
    ASSERT_FALSE(form->IsFreeStanding());
    delete form;
    Flush();
  }
}

TEST_F(GFormTest, AFreeStandingWindowIsNotBoundByTheFrame) {
  TestSeams().MonitorCount = [] { return 2; };
  TGForm* form = NewForm();
  form->Show();
  form->MakeFreeStanding();
  // Inside the frame the next Show would pull this back to 704; a free-standing window has to keep
  // it.
  form->SetLeft(3000);  // on the second monitor
  form->Show();
  EXPECT_EQ(form->Left(), 3000);
  form->Hide();
  EXPECT_FALSE(form->HostWindow()->isVisible());
  EXPECT_TRUE(form->IsFreeStanding());
  form->Show();
  EXPECT_TRUE(form->HostWindow()->isVisible());
  // The window system's close box must count as Hide, or the program would go on treating the
  // window as shown.
  form->HostWindow()->close();  // its own close box
  EXPECT_FALSE(form->IsShown());
}

// Whether the first floating child is in the window table or not, floating a
// second one returns it into the frame: only one floats.
TEST_F(GFormTest, FloatingASecondChildReturnsTheFirst) {
  TestSeams().MonitorCount = [] { return 2; };
  // The second round leaves both forms out of the table, so the floating one has to be found by
  // some other means than its slot.
  for (bool inTable : {true, false}) {
    ClearWindowTable();
    TGForm* first = NewForm();
    TGForm* second = NewForm();
    if (inTable) {
      RegisterWindow(first, wsSolution);
      RegisterWindow(second, wsResiduals);
    }
    first->Show();
    second->Show();
    first->CaptionButtonClick();
    ASSERT_TRUE(first->IsFreeStanding());
    second->CaptionButtonClick();
    EXPECT_TRUE(second->IsFreeStanding()) << "in table: " << inTable;
    EXPECT_FALSE(first->IsFreeStanding()) << "in table: " << inTable;
    EXPECT_TRUE(first->SubWindow()->isVisible()) << "in table: " << inTable;
    delete first;
    delete second;
    Flush();
  }
}

TEST_F(GFormTest, TheMacroWindowReturnsDockedAtTheBottom) {
  TestSeams().MonitorCount = [] { return 2; };
  TGForm* macro = NewForm();
  macro->Tag = MacroWindowTag;
  macro->SetBounds(0, 300, 600, 120);
  macro->Show();
  macro->CaptionButtonClick();
  ASSERT_TRUE(macro->IsFreeStanding());
  // Only the left edge takes the usual floating place of 80, 70.
  EXPECT_EQ(macro->Left(), 80);
  EXPECT_EQ(macro->Top(), 300) << "the macro window keeps its top";
  // On the way back the macro window takes neither 10, 10 nor its former bounds of 0, 300, 600,
  // 120: it is docked with its top at 600 - 86 = 514.
  macro->CaptionButtonClick();
  ASSERT_FALSE(macro->IsFreeStanding());
  // Client area 800 x 600: width 800 - 4, height 86, bottom on the bottom edge.
  EXPECT_EQ(macro->SubWindow()->geometry(), QRect(0, 600 - 86, 796, 86));
  EXPECT_TRUE(macro->IsShown());
  EXPECT_TRUE(macro->SubWindow()->isVisible());
}

TEST_F(GFormTest, ADistributableProgramHasNoCaptionButton) {
  TestSeams().MonitorCount = [] { return 2; };
  // Set before the form is created, and with two monitors reported, so that only this flag can
  // account for the missing button.
  kov::Run.DistributableMode = true;
  TGForm* form = NewForm();
  form->Show();
  EXPECT_FALSE(form->HasCaptionButton());
  form->CaptionButtonClick();
  EXPECT_FALSE(form->IsFreeStanding());
}

TEST_F(GFormTest, FreeingTheCaptionButtonRemovesIt) {
  TestSeams().MonitorCount = [] { return 2; };
  TGForm* form = NewForm();
  form->Show();
  // From here on the button is gone while the form lives, so painting and clicking both have to
  // cope without it.
  form->FreeCaptionButton();
  EXPECT_FALSE(form->HasCaptionButton());
  form->PaintCaptionButton();  // nothing to paint, no crash
  form->CaptionButtonClick();
  EXPECT_FALSE(form->IsFreeStanding());
}

// ---- Window table --------------------------------------------------------------

TEST_F(GFormTest, RegisteringGivesTheTagAndRejectsSlotsOutOfRange) {
  TGForm* form = NewForm();
  struct Case { int slot; bool ok; int tag; };
  // The tag is the slot plus one, so slot 11 gives 12. One form runs through all four cases: the
  // refused slots 12 and -1 must leave the 12 from the step before untouched.
  for (Case c : {Case{0, true, 1}, Case{11, true, 12}, Case{12, false, 12}, Case{-1, false, 12}}) {
    EXPECT_EQ(RegisterWindow(form, c.slot), c.ok) << c.slot;
    EXPECT_EQ(form->Tag, c.tag) << c.slot;
  }
  EXPECT_EQ(WindowInSlot(11), form);
  EXPECT_EQ(WindowInSlot(12), nullptr);
  EXPECT_EQ(WindowInSlot(-1), nullptr);
}

TEST_F(GFormTest, AWindowThatGoesLeavesTheTable) {
  TGForm* a = NewForm();
  RegisterWindow(a, wsSolution);
  RegisterWindow(a, wsReport);  // listed twice by mistake: both entries go
  // The tag holds only the last slot given, so clearing the slot it names would leave a dangling
  // pointer in the other one. The whole table has to be searched.
  delete a;
  EXPECT_EQ(Program.WindowTable[wsSolution], nullptr);
  EXPECT_EQ(Program.WindowTable[wsReport], nullptr);
}

TEST_F(GFormTest, ReleasingTheDebugSlotFreesTheWindow) {
  QPointer<TGForm> debug = NewForm();
  RegisterWindow(debug, wsDebug);
  debug->Show();
  // Takes effect in two stages: the slot is emptied and the form hidden at once, while the object
  // itself lives until the event queue is processed.
  ReleaseWindowSlot(wsDebug);
  EXPECT_EQ(Program.WindowTable[wsDebug], nullptr);
  ASSERT_FALSE(debug.isNull()) << "freed only once its events are done";
  EXPECT_FALSE(debug->IsShown());
  Flush();
  EXPECT_TRUE(debug.isNull());
  ReleaseWindowSlot(wsDebug);  // empty slot: nothing happens
}

TEST_F(GFormTest, ReleasingAFreeStandingWindowFreesBothHosts) {
  TestSeams().MonitorCount = [] { return 2; };
  QPointer<TGForm> form = NewForm();
  form->Show();
  form->MakeFreeStanding();
  QPointer<QWidget> floatWin = form->HostWindow();
  // A floating form still owns an empty sub-window in the frame. Release has to free both along
  // with the form, or the frame would keep listing the leftover.
  QPointer<QMdiSubWindow> sub = form->SubWindow();
  form->Release();
  Flush();
  EXPECT_TRUE(form.isNull());
  EXPECT_TRUE(floatWin.isNull());
  EXPECT_TRUE(sub.isNull());
  EXPECT_TRUE(frame->ClientArea()->subWindowList().isEmpty());
}

TEST_F(GFormTest, DeletingAFormDirectlyLeavesNoEmptySubWindow) {
  TGForm* form = NewForm();
  form->Show();
  QPointer<QMdiSubWindow> sub = form->SubWindow();
  delete form;
  // The sub-window may go through a deferred delete, so it is checked only after the queue has
  // run.
  Flush();
  EXPECT_TRUE(sub.isNull());
}

TEST_F(GFormTest, ClearAndReturnAllIntoTheFrame) {
  TestSeams().MonitorCount = [] { return 2; };
  TGForm* form = NewForm();
  RegisterWindow(form, wsPlot);
  form->Show();
  form->MakeFreeStanding();
  ReturnAllWindowsIntoFrame();  // what the workspace reset does
  EXPECT_FALSE(form->IsFreeStanding());
  // Lowered first, so that the flag found raised below can come only from ClearWindowTable.
  Program.WindowTableReset = false;
  ClearWindowTable();
  EXPECT_TRUE(Program.WindowTableReset);
  for (TWindowHandle* w : Program.WindowTable) EXPECT_EQ(w, nullptr);
}

TEST(GFormSystem, PlatformQueries) {
  EXPECT_EQ(TGForm::PlatformId(), 2);
  EXPECT_EQ(IsWow64(), false) << "a 64-bit build is never a 32-bit process";
}

// ---- Dialog base -----------------------------------------------------------------

class DlgFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler captures the fixture, so TearDown must remove it before the fixture is
    // destroyed; a later help call would otherwise write into freed memory.
    SetApplicationHelpHandler([this](int ctx) { opened.push_back(ctx); });
  }
  void TearDown() override { SetApplicationHelpHandler(nullptr); }
  std::vector<int> opened;
};

TEST_F(DlgFormTest, FormResource) {
  TDlgForm dlg;
  EXPECT_EQ(dlg.size(), QSize(552, 227));
  EXPECT_TRUE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_TRUE(dlg.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(dlg.font().pixelSize(), 11);
}

TEST_F(DlgFormTest, HelpOpensTheDialogsTopicDirectly) {
  TDlgForm dlg;
  dlg.HelpContext = 396;
  dlg.HelpButtonClick();
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  // The button, the F1 key and the What's This event each have to add one entry of 396. sendEvent
  // delivers directly, so the dialog need not be shown or the queue run.
  QApplication::sendEvent(&dlg, &f1);
  QEvent whatsThis(QEvent::EnterWhatsThisMode);
  QApplication::sendEvent(&dlg, &whatsThis);
  EXPECT_EQ(opened, (std::vector<int>{396, 396, 396}));
}

TEST_F(DlgFormTest, WhatsThisModeIsNeverEntered) {
  TDlgForm dlg;
  dlg.HelpContext = 17;
  dlg.show();
  dlg.activateWindow();
  Flush();
  // An inactive dialog would make the outcome depend on the platform, so the test is skipped
  // rather than failed.
  if (!dlg.isActiveWindow()) GTEST_SKIP() << "the platform gives no active window";
  QWhatsThis::enterWhatsThisMode();
  EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
  EXPECT_EQ(opened, (std::vector<int>{17}));
  // If the check above fails, the mode is application-wide and would disturb later tests, so it is
  // left in either case.
  QWhatsThis::leaveWhatsThisMode();
}

TEST(DlgFormNoHelp, HelpWithoutAHelpSystemDoesNothing) {
  SetApplicationHelpHandler(nullptr);
  TDlgForm dlg;
  dlg.HelpContext = 5;
  dlg.HelpButtonClick();  // no crash
  // The return value tells a caller that no help was opened.
  EXPECT_FALSE(ApplicationHelpContext(5));
}

// ---- The shared colour dialog's custom colours ------------------------------------

// A kept entry is a colour value in hex, red in its low byte: "ColorB=FF0000"
// is pure blue, "ColorC=0000FF" pure red. The program starts with sixteen
// such colours; a document's list replaces them, a letter it leaves out is
// white; whatever the user does in the dialog comes back into the list that
// documents save.
TEST(SharedColourDialog, CustomColoursGoThroughTheDialogBothWays) {
  // The list is shared by the whole program, so it is kept here and put back at the end.
  const std::vector<std::string> saved = Settings.CustomColours;
  Settings.CustomColours = DefaultCustomColours();
  LoadCustomColours();
  // The dialog numbers its two rows of eight down each column: B is the
  // second of the top row (place 2), I the first of the bottom row (place 1).
  EXPECT_EQ(CustomColourPlace(1), 2);
  EXPECT_EQ(CustomColourPlace(8), 1);
  EXPECT_EQ(QColorDialog::customColor(0), QColor(0, 0, 0));
  EXPECT_EQ(QColorDialog::customColor(2), QColor(0, 0, 255)) << "ColorB=FF0000";
  EXPECT_EQ(QColorDialog::customColor(4), QColor(255, 0, 0)) << "ColorC=0000FF";
  // Read from the high byte down, 408000 is blue 40, green 80 and red 00, so the bytes arrive in
  // QColor in reverse order.
  EXPECT_EQ(QColorDialog::customColor(6), QColor(0, 0x80, 0x40)) << "ColorD=408000";
  EXPECT_EQ(QColorDialog::customColor(1), QColor(0x80, 0x80, 0)) << "ColorI=008080";
  EXPECT_EQ(QColorDialog::customColor(15), QColor(0xFF, 0x80, 0x40)) << "ColorP=4080FF";

  // LoadCustomColours is deliberately not called again: ChooseColour itself has to hand the
  // current list to the dialog.
  Settings.CustomColours = {"ColorA=0000FF"};  // as a document holds it
  QColor seen[2];
  // ChooseColour blocks until the dialog closes, so the user's part is queued beforehand and runs
  // inside the dialog's own event loop.
  QTimer::singleShot(0, [&seen] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    // Without a dialog both seen colours stay invalid, and the comparisons below fail.
    if (!dialog) return;
    seen[0] = QColorDialog::customColor(0);
    seen[1] = QColorDialog::customColor(2);
    // The user adds green in the fourth place of the top row.
    QColorDialog::setCustomColor(6, QColor(0, 0x80, 0));
    dialog->setCurrentColor(QColor(0, 0x80, 0));
    dialog->accept();
  });
  const QColor chosen = ChooseColour(QColor(Qt::black), nullptr);
  EXPECT_EQ(chosen, QColor(0, 0x80, 0));
  EXPECT_EQ(seen[0], QColor(255, 0, 0)) << "the document's colour, in the open dialog";
  EXPECT_EQ(seen[1], QColor(Qt::white)) << "a letter the document leaves out";
  // The single entry has grown to a full list. This has to be an assertion, because the lines
  // below index up to 15.
  ASSERT_EQ(Settings.CustomColours.size(), 16u);
  EXPECT_EQ(Settings.CustomColours[0], "ColorA=0000FF");
  EXPECT_EQ(Settings.CustomColours[1], "ColorB=FFFFFF");
  EXPECT_EQ(Settings.CustomColours[3], "ColorD=008000");
  EXPECT_EQ(Settings.CustomColours[15], "ColorP=FFFFFF");
  Settings.CustomColours = saved;
}
