// Edit mode of the diagram window: the tool bar from the Options menu, new
// items from the tool bar, selecting with the mouse and the rubber band,
// moving by dragging, resizing with a handle, the arrow keys, undo and redo
// of a move from the Edit menu, alignment, ordering, grouping, pictures,
// the grid and the painting of objects with their handles.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>

#include <memory>

#include "core/RichText.h"
#include "DialogWaits.h"
#include "FrameTest.h"
#include "TypedText.h"
#include "app/CommandState.h"
#include "app/Distributable.h"
#include "app/DistributableInfo.h"
#include "core/BinaryIO.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramClip.h"
#include "diagram/DiagramDocument.h"
#include "diagram/DiagramEditing.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramZoom.h"
#include "core/ui/Drawing.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramAnimation.h"
#include "diagram/ui/DiagramButtonDlgs.h"
#include "diagram/ui/DiagramAlignDlg.h"
#include "diagram/ui/DiagramControls.h"
#include "diagram/ui/DiagramFormattedText.h"
#include "diagram/ui/DiagramHotAreas.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramTestSeams.h"
#include "diagram/ui/DiagramToolBar.h"
#include "diagram/ui/DiagramZoomDlg.h"
#include "diagram/ui/DiagramTextDlg.h"
#include "core/ui/CompilingDialogs.h"
#include "plot/ui/ObjectDialogs.h"
#include "plot/ui/PlotTestSeams.h"

namespace kovtest {
namespace {

using kov::TDiagramEditor;
using kov::TDiagramForm;
using kov::DiagramTestSeams;
using kov::PlotTestSeams;

class DiagramEditTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    kov::Diagram().Clear();
    savedDelay_ = DiagramTestSeams().DiagramDragDelayMs;
    DiagramTestSeams().DiagramDragDelayMs = [] { return 0; };
    savedText_ = DiagramTestSeams().DiagramTextItemDialog;
    savedMenu_ = DiagramTestSeams().ExecDiagramMenu;
    savedAlign_ = DiagramTestSeams().DiagramAlignDialog;
    savedGrid_ = DiagramTestSeams().DiagramGridDialog;
    form = kov::DiagramForm();
    ASSERT_NE(form, nullptr);
    Trigger("DiagramWindow1");
    form->SubWindow()->setGeometry(0, 0, 700, 500);
    FlushEvents();
  }
  void TearDown() override {
    DiagramTestSeams().DiagramDragDelayMs = savedDelay_;
    DiagramTestSeams().DiagramTextItemDialog = savedText_;
    DiagramTestSeams().ExecDiagramMenu = savedMenu_;
    DiagramTestSeams().DiagramAlignDialog = savedAlign_;
    DiagramTestSeams().DiagramGridDialog = savedGrid_;
    if (form && form->EditMode()) form->SetEditMode(false);
    kov::Diagram().Clear();
    FrameTest::TearDown();
  }
  void EditMode() {
    if (!form->EditMode()) Trigger("ShowDiagramToolBar");
    ASSERT_TRUE(form->EditMode());
  }
  kov::TDiagramModel& M() { return kov::Diagram(); }
  TDiagramEditor& Editor() { return form->Editor(); }
  QToolButton* Tool(const char* name) { return Editor().EditToolBar()->Button(name); }

  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* s = form->Surface();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(p), QPointF(s->mapToGlobal(p)), button, held, mods);
    QApplication::sendEvent(s, &e);
  }
  void Press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, mods);
  }
  void MoveTo(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(QEvent::MouseMove, p, Qt::LeftButton, mods);
  }
  void Release(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, mods);
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Press(from, mods);
    MoveTo((from + to) / 2, mods);
    MoveTo(to, mods);
    Release(to, mods);
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(form, &e);
  }
  // Where a text item stands (a paint measures its size from its text).
  static QPoint TopLeft(const kov::TSmallRect& r) { return {r.Left, r.Top}; }
  // A text item with measured bounds, made as the text item dialog's OK does.
  int AddText(const std::string& text, QRect r, uint8_t kind = kov::dkText) {
    kov::TDiagramTextRec values;
    values.Text = text;
    values.Kind = kind;
    values.Bounds = {static_cast<int16_t>(r.left()), static_cast<int16_t>(r.top()),
                     static_cast<int16_t>(r.left() + r.width()), static_cast<int16_t>(r.top() + r.height())};
    return Editor().AddTextItem(values, r.topLeft());
  }
  QImage Picture() {
    QImage image(form->Surface()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    kov::TDiagramPaintContext context;
    form->PaintDiagram(p, context);
    return image;
  }

  TDiagramForm* form = nullptr;

 private:
  std::function<int()> savedDelay_;
  std::function<bool(TDiagramForm&, int, QPoint)> savedText_;
  std::function<QAction*(QMenu&, QPoint)> savedMenu_;
  std::function<bool(int, int&, int&)> savedAlign_;
  std::function<bool(int&, int&, int&)> savedGrid_;
};

kov::TSmallRect R(int l, int t, int r, int b) {
  return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

TEST_F(DiagramEditTest, TheOptionsItemSwitchesEditModeAndItsCaption) {
  EXPECT_FALSE(form->EditMode());
  Trigger("ShowDiagramToolBar");
  EXPECT_TRUE(form->EditMode());
  EXPECT_TRUE(Editor().ToolBar()->isVisible());
  // The caption is set when the Options menu opens.
  Q_EMIT frame->Menu("Options1")->aboutToShow();
  QAction* item = frame->Item("ShowDiagramToolBar");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), kov::MessageText(535));
  // The close picture of the panel returns to run mode.
  Editor().EditToolBar()->CloseToolBar->click();
  FlushEvents();
  EXPECT_FALSE(form->EditMode());
  EXPECT_FALSE(Editor().ToolBar()->isVisible());
  Q_EMIT frame->Menu("Options1")->aboutToShow();
  EXPECT_EQ(item->text().toStdString(), kov::MessageText(534));
}

TEST_F(DiagramEditTest, TheToolBarMakesTextsAndShapes) {
  EditMode();
  // "Add text" opens the text item dialog on a new item; its OK is played
  // here by the function that takes the new item's values.
  int dialogIndex = 99;
  DiagramTestSeams().DiagramTextItemDialog = [&](TDiagramForm& f, int index, QPoint at) {
    dialogIndex = index;
    kov::TDiagramTextRec values;
    values.Text = "Pressure";
    values.Kind = kov::dkInput;
    f.Editor().AddTextItem(values, at);
    return true;
  };
  Tool("TextButton")->click();
  EXPECT_EQ(dialogIndex, -1) << "a new item";
  ASSERT_EQ(M().Texts.size(), 1u);
  EXPECT_EQ(M().Texts[0].Text, "Pressure");
  EXPECT_EQ(M().Texts[0].Kind, kov::dkInput);

  Tool("lineButton")->click();
  EXPECT_EQ(Editor().PendingShapeTool(), kov::doLine);
  Drag({50, 50}, {150, 100});
  ASSERT_EQ(M().Objects().size(), 1u);
  EXPECT_EQ(M().Objects()[0].Rec.Kind, kov::doLine);
  EXPECT_EQ(M().Objects()[0].Rec.ObjRect, R(50, 50, 150, 100));
  EXPECT_EQ(Editor().PendingShapeTool(), 255) << "one shape per click of the button";

  // Shift draws a circle; a box drawn from bottom right to top left is kept so.
  Tool("CircleButton")->click();
  Drag({300, 200}, {240, 180}, Qt::ShiftModifier);
  ASSERT_EQ(M().Objects().size(), 2u);
  EXPECT_EQ(M().Objects()[1].Rec.Kind, kov::doEllipse);
  EXPECT_EQ(M().Objects()[1].Rec.ObjRect, R(300, 200, 280, 180));

  // Esc while the tool waits leaves the objects as they were.
  Tool("BoxButton")->click();
  Key(Qt::Key_Escape);
  Press({400, 300});
  Release({400, 300});
  EXPECT_EQ(M().Objects().size(), 2u);
  EXPECT_FALSE(kov::Workspace.DocumentSaved);
}

// The click that closes an item's dialog does nothing more; once edit mode is
// switched off and on again, the next click is a click of its own and selects.
TEST_F(DiagramEditTest, AfterEditModeIsSwitchedTheFirstClickSelects) {
  EditMode();
  const int t = AddText("Flow", QRect(40, 40, 80, 20));
  int opened = 0;
  DiagramTestSeams().DiagramTextItemDialog = [&](TDiagramForm&, int, QPoint) {
    ++opened;
    return false;
  };
  Press({50, 50});
  Release({50, 50});
  Mouse(QEvent::MouseButtonDblClick, {50, 50}, Qt::LeftButton);
  FlushEvents();
  ASSERT_EQ(opened, 1) << "the double click opens the item's dialog";
  Trigger("ShowDiagramToolBar");
  ASSERT_FALSE(form->EditMode());
  Trigger("ShowDiagramToolBar");
  ASSERT_TRUE(form->EditMode());
  EXPECT_FALSE(M().Texts[static_cast<size_t>(t)].Selected) << "the switch unselects";
  Press({50, 50});
  Release({50, 50});
  EXPECT_TRUE(M().Texts[static_cast<size_t>(t)].Selected) << "the first click after the switch selects";
}

TEST_F(DiagramEditTest, DraggingMovesTheSelectionAndUndoRedoesIt) {
  EditMode();
  const int t = AddText("Flow", QRect(40, 40, 80, 20));
  M().DisposeBackup();
  Press({50, 50});
  EXPECT_TRUE(M().Texts[static_cast<size_t>(t)].Selected) << "a click selects";
  EXPECT_EQ(Editor().SelectedTextItem(), t);
  MoveTo({60, 60});
  MoveTo({80, 70});
  Release({80, 70});
  EXPECT_EQ(TopLeft(M().Texts[0].Bounds), QPoint(70, 60));
  ASSERT_TRUE(RefreshedItem(frame, "Undo1")->isEnabled());
  Trigger("Undo1");
  EXPECT_EQ(TopLeft(M().Texts[0].Bounds), QPoint(40, 40)) << "undo";
  Trigger("Undo1");
  EXPECT_EQ(TopLeft(M().Texts[0].Bounds), QPoint(70, 60)) << "a second undo redoes";

  // A drag that ends before the drag delay moves nothing.
  DiagramTestSeams().DiagramDragDelayMs = [] { return 1000000; };
  Drag({80, 70}, {200, 200});
  EXPECT_EQ(TopLeft(M().Texts[0].Bounds), QPoint(70, 60));
}

TEST_F(DiagramEditTest, HandlesResizeAndArrowKeysNudge) {
  EditMode();
  kov::TDiagramObject box = kov::NewDrawingObject(M(), kov::doRectangle, 0);
  box.Rec.ObjRect = R(100, 100, 200, 150);
  kov::TDiagramObject locked = box;
  locked.Rec.ObjRect = R(300, 100, 350, 150);
  locked.Rec.Locked = 1;
  M().Objects() = {box, locked};
  Press({150, 125});
  Release({150, 125});
  ASSERT_TRUE(M().Objects()[0].Rec.Selected);
  Drag({200, 150}, {250, 200});
  EXPECT_EQ(M().Objects()[0].Rec.ObjRect, R(100, 100, 250, 200)) << "the bottom-right handle";
  // Shift+click adds the locked box; the arrow keys move only the unlocked one.
  Press({320, 120}, Qt::ShiftModifier);
  Release({320, 120}, Qt::ShiftModifier);
  ASSERT_TRUE(M().Objects()[0].Rec.Selected);
  ASSERT_TRUE(M().Objects()[1].Rec.Selected);
  Key(Qt::Key_Right);
  Key(Qt::Key_Down);
  EXPECT_EQ(M().Objects()[0].Rec.ObjRect, R(101, 101, 251, 201));
  EXPECT_EQ(M().Objects()[1].Rec.ObjRect, R(300, 100, 350, 150));
  // Ctrl+click on a selected object deselects it.
  Press({120, 120}, Qt::ControlModifier);
  Release({120, 120}, Qt::ControlModifier);
  EXPECT_FALSE(M().Objects()[0].Rec.Selected);
}

// A click gives the drawing surface the keyboard focus, so that the keys
// reach it there, inside its scroll area: the arrows move the selection
// instead of scrolling, Shift pressed while Ctrl is held outlines the hot
// areas even where the platform reports the state before the key.
TEST_F(DiagramEditTest, KeysPressedOnTheSurfaceMoveTheSelectionAndShowTheHotAreas) {
  EditMode();
  kov::TDiagramObject box = kov::NewDrawingObject(M(), kov::doRectangle, 0);
  box.Rec.ObjRect = R(100, 100, 200, 150);
  M().Objects() = {box};
  Press({150, 125});
  Release({150, 125});
  ASSERT_TRUE(M().Objects()[0].Rec.Selected);
  QWidget* surface = form->Surface();
  for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(surface, &e);
  }
  EXPECT_EQ(M().Objects()[0].Rec.ObjRect, R(102, 101, 202, 151));
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
  QApplication::sendEvent(surface, &shift);
  EXPECT_TRUE(Editor().ShowHotAreas());
  QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::ShiftModifier);
  QApplication::sendEvent(surface, &ctrlUp);
  EXPECT_FALSE(Editor().ShowHotAreas());
  QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  QApplication::sendEvent(surface, &shiftUp);
}

// In edit mode a double click on a button opens its properties (not the
// window's own double click); the Add Calculate Button command on the main
// window asks first for a calculate button or the animation bar.
TEST_F(DiagramEditTest, DoubleClickOnAButtonAndTheCalculateButtonChoice) {
  EditMode();
  const auto savedAsk = DiagramTestSeams().AskCalculateButtonType;
  const auto savedZoom = DiagramTestSeams().ExecDiagramZoom;
  int asked = 0, answer = 1, zooms = 0;
  DiagramTestSeams().AskCalculateButtonType = [&] {
    ++asked;
    return answer;
  };
  DiagramTestSeams().ExecDiagramZoom = [&](kov::TDiagZoomDlg&) {
    ++zooms;
    return static_cast<int>(QDialog::Rejected);
  };
  struct Case { int Answer; size_t Buttons; bool BarShown; };
  const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 1, true}};
  for (const Case& c : cases) {
    answer = c.Answer;
    Tool("MakeCalcButton")->click();
    EXPECT_EQ(M().Buttons.size(), c.Buttons) << "answer " << c.Answer;
    EXPECT_EQ(M().Main.AnimationBarHidden == 0, c.BarShown) << "answer " << c.Answer;
  }
  EXPECT_EQ(asked, 3);
  // With the bar shown the command makes a button at once.
  Tool("MakeCalcButton")->click();
  EXPECT_EQ(asked, 3);
  ASSERT_EQ(M().Buttons.size(), 2u);
  // A double click on the second button (lying over the first) opens the
  // calculate dialog.
  bool opened = false;
  kovtest::WhenShown<kov::TButtonDlg>([&opened](kov::TButtonDlg* d) {
    opened = d->Edit1->text() == QStringLiteral("Calculate");
    d->Edit1->setText(QStringLiteral("Run"));
    d->OKBtn->click();
  });
  const kov::TSmallRect b = M().Buttons[1].Bounds;
  const QPoint inside((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
  Press(inside);
  Release(inside);
  Mouse(QEvent::MouseButtonDblClick, inside, Qt::LeftButton);
  EXPECT_TRUE(opened);
  EXPECT_EQ(M().Buttons[1].Caption, "Run");
  EXPECT_EQ(M().Buttons[0].Caption, "Calculate");
  EXPECT_EQ(zooms, 0) << "not the window's Resize";
  DiagramTestSeams().AskCalculateButtonType = savedAsk;
  DiagramTestSeams().ExecDiagramZoom = savedZoom;
}

// A double click on a line opens the line dialog on the diagram's objects:
// its OK recolours the line, its Delete removes it; a box keeps its place.
TEST_F(DiagramEditTest, DoubleClickOpensTheObjectDialogs) {
  EditMode();
  kov::TDiagramObject line = kov::NewDrawingObject(M(), kov::doLine, 0);
  line.Rec.ObjRect = R(50, 60, 250, 60);
  kov::TDiagramObject box = kov::NewDrawingObject(M(), kov::doRectangle, 0);
  box.Rec.ObjRect = R(300, 300, 360, 340);
  M().Objects() = {box, line};
  const auto savedLine = kov::PlotTestSeams().ExecLineDialog;
  int opened = 0;
  kov::PlotTestSeams().ExecLineDialog = [&](kov::TPlotLineDlg& d) {
    ++opened;
    d.LineColor = 0x00FF00;
    d.OKBtnClick();
    return d.result();
  };
  Mouse(QEvent::MouseButtonDblClick, {150, 60}, Qt::LeftButton);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(M().Objects()[1].Rec.LineColor, 0x00FF00u);
  EXPECT_EQ(M().Objects()[1].Rec.ObjRect, R(50, 60, 250, 60));
  EXPECT_EQ(M().Objects()[1].Level(), 0);
  Press({10, 10});  // the press after a dialog only ends the dialog's click
  kov::PlotTestSeams().ExecLineDialog = [&](kov::TPlotLineDlg& d) {
    d.DeleteClick();
    return d.result();
  };
  Mouse(QEvent::MouseButtonDblClick, {150, 60}, Qt::LeftButton);
  kov::PlotTestSeams().ExecLineDialog = savedLine;
  ASSERT_EQ(M().Objects().size(), 1u);
  EXPECT_EQ(M().Objects()[0].Rec.Kind, kov::doRectangle);
}

// In the diagram the line dialog's name binds the line to new variables of
// the main program (a name with "." is refused and makes none); the box
// dialog's angle keeps within one turn and refuses a text not starting with
// a sign or a digit.
TEST_F(DiagramEditTest, ObjectDialogsNameTheLineAndTurnTheBox) {
  Type("y = 1\n");
  Trigger("CheckFormat1");
  ASSERT_GT(VarNo("y"), 0);
  EditMode();
  kov::TDiagramObject line = kov::NewDrawingObject(M(), kov::doLine, 0);
  line.Rec.ObjRect = R(50, 60, 250, 60);
  line.Rec.LineColor = 0x0000FF;
  kov::TDiagramObject box = kov::NewDrawingObject(M(), kov::doRectangle, 0);
  box.Rec.ObjRect = R(300, 300, 360, 340);
  M().Objects() = {box, line};
  const auto savedLine = PlotTestSeams().ExecLineDialog;
  const auto savedBox = PlotTestSeams().ExecBoxDialog;
  bool dottedRefused = false;
  QString shownName;
  PlotTestSeams().ExecLineDialog = [&](kov::TPlotLineDlg& d) {
    EXPECT_TRUE(d.HideB->isVisibleTo(&d));
    EXPECT_TRUE(d.ObjectNameGroup->isVisibleTo(&d));
    shownName = d.NameEdit->text();
    d.NameEdit->setText(QStringLiteral("P.1"));
    d.OKBtnClick();
    dottedRefused = d.result() != QDialog::Accepted;
    d.NameEdit->setText(QStringLiteral("P1"));
    d.OKBtnClick();
    return d.result();
  };
  Mouse(QEvent::MouseButtonDblClick, {150, 60}, Qt::LeftButton);
  Press({10, 10});
  EXPECT_TRUE(dottedRefused);
  EXPECT_EQ(VarNo("P.1.X1"), 0);
  struct Bound {
    const char* Name;
    double Guess;
  } bound[] = {{"P1.X1", 50}, {"P1.Y1", 60}, {"P1.X2", 250}, {"P1.Y2", 60}, {"P1.Color", 0x0000FF}, {"P1.Hide", 0}};
  for (const Bound& b : bound) {
    const int n = VarNo(b.Name);
    ASSERT_GT(n, 0) << b.Name;
    EXPECT_EQ(static_cast<double>(kov::Workspace.MainProblem->Var(n)->Guess), b.Guess) << b.Name;
  }
  EXPECT_EQ(M().Objects()[1].Rec.PosVariables[1], VarNo("P1.X1"));
  EXPECT_EQ(M().Objects()[1].Rec.HideVariable, VarNo("P1.Hide"));
  // Opened again, the dialog shows the name.
  Mouse(QEvent::MouseButtonDblClick, {150, 60}, Qt::LeftButton);
  Press({10, 10});
  EXPECT_EQ(shownName, QStringLiteral("P1"));

  struct Angle {
    const char* Text;
    bool Accepted;
    int Stored;
  } angles[] = {{"400", true, 40}, {"-30", true, -30}, {"720", true, 360}, {"", true, 0}, {"a5", false, 0}};
  for (const Angle& a : angles) {
    bool accepted = false;
    M().Objects()[0].Rec.RotationAngle = 0;
    PlotTestSeams().ExecBoxDialog = [&](kov::TPlotBoxDlg& d) {
      EXPECT_TRUE(d.AngleGroup->isVisibleTo(&d));
      d.AngleEdit->setText(QString::fromLatin1(a.Text));
      d.OKBtnClick();
      accepted = d.result() == QDialog::Accepted;
      return accepted ? d.result() : 0;
    };
    Mouse(QEvent::MouseButtonDblClick, {330, 320}, Qt::LeftButton);
    Press({10, 10});
    EXPECT_EQ(accepted, a.Accepted) << a.Text;
    EXPECT_EQ(M().Objects()[0].Rec.RotationAngle, a.Stored) << a.Text;
  }
  PlotTestSeams().ExecLineDialog = savedLine;
  PlotTestSeams().ExecBoxDialog = savedBox;
}

TEST_F(DiagramEditTest, RubberBandAlignmentAndOrder) {
  EditMode();
  AddText("a", QRect(50, 40, 60, 20));
  AddText("b", QRect(90, 100, 80, 20));
  AddText("c", QRect(400, 300, 80, 20));
  Press({20, 20});
  MoveTo({100, 200});
  MoveTo({300, 200});
  Release({300, 200});
  EXPECT_TRUE(M().Texts[0].Selected);
  EXPECT_TRUE(M().Texts[1].Selected);
  EXPECT_FALSE(M().Texts[2].Selected);
  ASSERT_TRUE(Tool("AlignButton")->isEnabled());
  EXPECT_TRUE(Tool("GroupBtn")->isEnabled());
  int offered = 0;
  DiagramTestSeams().DiagramAlignDialog = [&](int count, int& h, int& v) {
    offered = count;
    h = kov::alHighSide;  // right sides
    v = kov::alNone;
    return true;
  };
  Tool("AlignButton")->click();
  EXPECT_EQ(offered, 2);
  // The first selected item ("a", right 110) is the reference.
  EXPECT_EQ(M().Texts[1].Bounds, R(30, 100, 110, 120));
  EXPECT_EQ(M().Texts[0].Bounds, R(50, 40, 110, 60));
  EXPECT_FALSE(M().Texts[1].Selected) << "the selection is cleared";
  Trigger("Undo1");
  EXPECT_EQ(TopLeft(M().Texts[1].Bounds), QPoint(90, 100));

  // The context menu of one item: Move to Back.
  DiagramTestSeams().ExecDiagramMenu = [](QMenu& menu, QPoint) -> QAction* {
    for (QAction* a : menu.actions())
      if (a->text() == "Move to Back") return a;
    return nullptr;
  };
  const kov::TSmallRect& c = M().Texts[2].Bounds;
  Editor().ContextMenu({c.Left + 2, c.Top + 2}, {});
  EXPECT_EQ(M().Texts[0].Text, "c");
}

TEST_F(DiagramEditTest, GroupAndUngroupFromTheToolBar) {
  EditMode();
  kov::TDiagramObject a = kov::NewDrawingObject(M(), kov::doRectangle, 0);
  a.Rec.ObjRect = R(100, 100, 160, 140);
  a.Rec.FillStyle = 1;
  a.Rec.FillColor = 0x0000FF;  // red (blue-green-red order)
  kov::TDiagramObject b = kov::NewDrawingObject(M(), kov::doEllipse, 0);
  b.Rec.ObjRect = R(180, 120, 240, 170);
  M().Objects() = {a, b};
  AddText("label", QRect(100, 180, 60, 20));
  AddText("input", QRect(300, 300, 60, 20), kov::dkInput);
  M().DisposeBackup();
  Drag({90, 90}, {260, 210});
  ASSERT_EQ(M().SelectedObjectCount(0) + M().SelectedTextCount(0), 3);
  ASSERT_TRUE(Tool("GroupBtn")->isEnabled());
  Tool("GroupBtn")->click();
  ASSERT_EQ(M().Objects().size(), 1u);
  const kov::TDiagramObject& group = M().Objects()[0];
  ASSERT_TRUE(group.IsGroup());
  EXPECT_EQ(group.Rec.ObjRect, R(100, 100, 240, 200));
  EXPECT_FALSE(group.Rec.Picture.empty()) << "the group's picture of its members";
  EXPECT_EQ(M().Texts.size(), 1u) << "the label went into the group";
  EXPECT_TRUE(Tool("UnGroupBtn")->isEnabled()) << "the new group is selected";
  // The group's picture shows its members: the red box's inside.
  const QImage image = Picture();
  EXPECT_EQ(image.pixelColor(130, 120), QColor(255, 0, 0));
  // Dragging the group moves its members.
  Drag({130, 120}, {150, 130});
  EXPECT_EQ(M().Objects()[0].Rec.ObjRect, R(120, 110, 260, 210));
  Tool("UnGroupBtn")->click();
  ASSERT_EQ(M().Objects().size(), 2u);
  EXPECT_EQ(M().Objects()[0].Rec.ObjRect, R(120, 110, 180, 150));
  ASSERT_EQ(M().Texts.size(), 2u);
  EXPECT_EQ(M().Texts[1].Text, "label") << "members return at the end of their lists";
  EXPECT_EQ(M().Texts[1].Bounds, R(120, 190, 180, 210));

  // An input among the selection: no group.
  Drag({90, 90}, {400, 400});
  EXPECT_FALSE(Tool("GroupBtn")->isEnabled());
}

TEST_F(DiagramEditTest, ObjectsPaintWithHandlesAndHideInRunMode) {
  kov::TDiagramObject box = kov::NewDrawingObject(M(), kov::doRectangle, 0);
  box.Rec.ObjRect = R(100, 100, 200, 150);
  box.Rec.LineColor = 0x0000FF;
  box.Rec.LineType = 1;
  box.Rec.Selected = 1;
  kov::TDiagramObject hidden = box;
  hidden.Rec.ObjRect = R(300, 100, 350, 150);
  hidden.Rec.Hidden = 1;
  hidden.Rec.Selected = 0;
  M().Objects() = {box, hidden};
  QImage run = Picture();
  EXPECT_EQ(run.pixelColor(150, 100), QColor(255, 0, 0)) << "the top edge in its line colour";
  EXPECT_EQ(run.pixelColor(300, 125), QColor(Qt::white)) << "hidden in run mode";
  EXPECT_EQ(run.pixelColor(97, 97), QColor(Qt::white)) << "no handles in run mode";
  EditMode();
  M().Objects()[0].Rec.Selected = 1;
  QImage edit = Picture();
  EXPECT_EQ(edit.pixelColor(300, 125), QColor(255, 0, 0)) << "hidden objects show in edit mode";
  EXPECT_EQ(edit.pixelColor(97, 97), QColor(Qt::black)) << "the top-left handle";
  EXPECT_EQ(edit.pixelColor(203, 153), QColor(Qt::black)) << "the bottom-right handle";
}

TEST_F(DiagramEditTest, PicturesFromFilesAndTheGrid) {
  EditMode();
  QTemporaryDir dir;
  const QString png = dir.filePath("p.png");
  QImage source(40, 30, QImage::Format_RGB32);
  source.fill(QColor(0, 128, 0));
  ASSERT_TRUE(source.save(png));
  ASSERT_TRUE(Editor().AddPictureFile(png.toStdString(), {20, 30}));
  ASSERT_EQ(M().Objects().size(), 1u);
  EXPECT_EQ(M().Objects()[0].Rec.Kind, kov::doPicture);
  EXPECT_EQ(M().Objects()[0].Rec.ObjRect, R(20, 30, 60, 60));
  EXPECT_EQ(Picture().pixelColor(40, 45), QColor(0, 128, 0));
  const QString text = dir.filePath("notes.png");
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  f.close();
  EXPECT_FALSE(Editor().AddPictureFile(text.toStdString(), {0, 0}));
  EXPECT_EQ(M().Objects().size(), 1u);

  int x = 0, y = 0, color = -1;
  DiagramTestSeams().DiagramGridDialog = [&](int& sx, int& sy, int& c) {
    x = sx;
    y = sy;
    color = c;
    sx = 10;
    return true;
  };
  Tool("DrawGridB")->click();
  EXPECT_EQ(x, 24);
  EXPECT_EQ(y, 24);
  EXPECT_EQ(color, 9);
  EXPECT_EQ(M().Main.ShowGrid, 1);
  EXPECT_EQ(M().Main.GridX, 10);
  Tool("DrawGridB")->click();
  EXPECT_EQ(M().Main.ShowGrid, 0);
}

// The grid colour list shows each colour number in its own colour, from
// black (0) to orange (15), and the grid is drawn in the number chosen.
TEST_F(DiagramEditTest, TheGridIsDrawnInTheColourItsListShows) {
  EditMode();
  AddText("x", QRect(400, 300, 20, 15));
  kov::TDGridDlg dialog(24, 24, 15);
  // The dialog is as high as its three rows and buttons, without an empty
  // area under them.
  EXPECT_LE(dialog.height(), dialog.sizeHint().height());
  ASSERT_EQ(dialog.GridColorBox->count(), 16);
  EXPECT_EQ(dialog.GridColorBox->currentIndex(), 15);
  for (int k = 0; k < 16; ++k) {
    const QImage swatch = dialog.GridColorBox->itemIcon(k).pixmap(QSize(48, 14)).toImage();
    EXPECT_EQ(swatch.pixelColor(24, 7), kov::ColorOfIndex(k)) << k;
  }
  struct Case { int Number; QColor Drawn; };
  for (const Case& k : {Case{15, QColor(0xFF, 0x80, 0x40)}, Case{2, QColor(0xFF, 0, 0)}, Case{9, QColor(0, 0xFF, 0xFF)}}) {
    DiagramTestSeams().DiagramGridDialog = [&](int&, int&, int& c) {
      c = k.Number;
      return true;
    };
    Tool("DrawGridB")->click();
    ASSERT_EQ(M().Main.ShowGrid, 1);
    EXPECT_EQ(M().Main.GridColor, k.Number);
    EXPECT_EQ(Picture().pixelColor(48, 10), k.Drawn) << k.Number;
    Tool("DrawGridB")->click();
  }
}

// At the window's first size (a client area of 500 by 250) edit mode shows
// the whole tool bar above the status bar; run mode gives the size back.
TEST_F(DiagramEditTest, EditModeMakesRoomForTheWholeToolBar) {
  form->SetClientSize(500, 250);
  FlushEvents();
  QWidget* client = form->ScrollArea()->viewport();
  ASSERT_EQ(client->height(), 250);
  const QSize frameSize = form->SubWindow()->size();
  EditMode();
  FlushEvents();
  kov::TDiagramToolBar* bar = Editor().EditToolBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_GE(bar->geometry().top(), 0);
  EXPECT_LE(bar->geometry().bottom(), client->height() - 1);
  EXPECT_GE(client->height(), 250);
  Trigger("ShowDiagramToolBar");
  FlushEvents();
  ASSERT_FALSE(form->EditMode());
  EXPECT_EQ(form->SubWindow()->size(), frameSize);
  EXPECT_EQ(client->height(), 250);
}

// ---- Level buttons, controls in edit mode, the status bar, the size on
// undo, the tool bars of every window and the fit of a distributable program

namespace {

void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, mods);
  QApplication::sendEvent(w, &e);
}

kov::TDiagramButton LinkButton() {
  kov::TDiagramButton b;
  b.Kind = kov::dbLink;
  b.Setting = 1;  // start an outside program
  b.Caption = "Pump data";
  b.Target = "pumpdata.txt";
  b.Icon = 2;
  b.NoIcon = 0;
  b.SkipConfirmations = 1;
  b.Bounds = R(50, 60, 130, 85);
  return b;
}

}  // namespace

TEST_F(DiagramEditTest, LevelButtonsAreDraggedAndRenamedInEditModeAndKeptInTheDocument) {
  M().AddHotArea("Pump", R(300, 10, 360, 60), 0);
  M().NewText("Inside the pump", kov::dkText, 1);
  TDiagramForm* child = kov::OpenHotAreaWindow(0);
  ASSERT_NE(child, nullptr);
  child->SubWindow()->setGeometry(0, 0, 600, 400);
  child->SetEditMode(true);
  FlushEvents();
  QPushButton* home = child->GotoDBtn();
  ASSERT_TRUE(home->isVisible());
  const QSize client = child->ScrollArea()->viewport()->size();
  EXPECT_EQ(home->geometry().bottomRight() + QPoint(1, 1), QPoint(client.width(), client.height()))
      << "a button nobody placed sits in the bottom right corner";
  const QPoint start = home->pos();

  // A left press drags the button; it lands where the outline was released.
  SendMouse(home, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  SendMouse(home, QEvent::MouseMove, {25, 15}, Qt::LeftButton);
  SendMouse(home, QEvent::MouseMove, {45, 35}, Qt::LeftButton);
  EXPECT_EQ(home->pos(), start) << "only the outline moves while dragging";
  SendMouse(home, QEvent::MouseButtonRelease, {45, 35}, Qt::LeftButton);
  EXPECT_EQ(home->pos(), start + QPoint(40, 30));
  EXPECT_TRUE(child->IsShown()) << "a press in edit mode does not click";
  EXPECT_EQ(M().HotAreas[0].GotoBounds.Left, start.x() + 40);
  EXPECT_EQ(M().HotAreas[0].GotoBounds.Top, start.y() + 30);
  // The middle button drags too.
  SendMouse(home, QEvent::MouseButtonPress, {5, 5}, Qt::MiddleButton);
  SendMouse(home, QEvent::MouseMove, {15, 5}, Qt::MiddleButton);
  SendMouse(home, QEvent::MouseButtonRelease, {15, 5}, Qt::MiddleButton);
  EXPECT_EQ(home->pos(), start + QPoint(50, 30));

  // A right press asks for the caption; a longer one widens the button,
  // a shorter one never narrows it.
  QString title, prompt, offered;
  QString answer = QStringLiteral("Back to the main diagram of the plant");
  auto saved = DiagramTestSeams().AskDiagramCaption;
  DiagramTestSeams().AskDiagramCaption = [&](const QString& t, const QString& p, QString& text) {
    title = t;
    prompt = p;
    offered = text;
    text = answer;
    return true;
  };
  const int before = home->width();
  const QString oldCaption = home->text();
  SendMouse(home, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
  SendMouse(home, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton);
  EXPECT_EQ(title.toStdString(), kov::MessageText(637));
  EXPECT_EQ(prompt.toStdString(), kov::MessageText(631));
  EXPECT_EQ(offered, oldCaption) << "the current caption is offered";
  EXPECT_EQ(home->text(), answer);
  const int wide = kov::SizeButtonCaption(answer.toStdString(), true);
  ASSERT_GT(wide, before);
  EXPECT_EQ(home->width(), wide);
  answer = QStringLiteral("M");
  SendMouse(home, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
  EXPECT_EQ(home->text(), QStringLiteral("M"));
  EXPECT_EQ(home->width(), wide) << "never narrower";
  EXPECT_EQ(M().HotAreas[0].GotoCaption, "M");
  EXPECT_EQ(M().HotAreas[0].GotoBounds.Right - M().HotAreas[0].GotoBounds.Left, wide);
  // A caption with a character the diagram cannot keep is said, and the
  // button shows what is kept.
  answer = QString::fromUtf8("Zur\xC3\xBC" "ck ") + kovtest::Emoji();
  const size_t told = Interface().Shown.size();
  SendMouse(home, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
  EXPECT_EQ(home->text(), QString::fromUtf8("Zur\xC3\xBC" "ck ?"));
  EXPECT_EQ(M().HotAreas[0].GotoCaption, "Zur\xFC" "ck ?");
  EXPECT_EQ(kovtest::UnkeptWarnings(Interface().Shown, told).size(), 1u);
  answer = QStringLiteral("M");
  SendMouse(home, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
  // The up button asks with its own caption message.
  M().AddHotArea("Valve", R(10, 10, 60, 60), 1);
  TDiagramForm* grandChild = kov::OpenHotAreaWindow(1);
  ASSERT_NE(grandChild, nullptr);
  grandChild->SetEditMode(true);
  ASSERT_TRUE(grandChild->UpaLevelBtn()->isVisible());
  SendMouse(grandChild->UpaLevelBtn(), QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
  EXPECT_EQ(title.toStdString(), kov::MessageText(638));
  EXPECT_EQ(M().HotAreas[1].UpCaption, "M");
  grandChild->SetEditMode(false);
  grandChild->Hide();
  DiagramTestSeams().AskDiagramCaption = saved;

  // Place and caption survive the document's diagram section.
  kov::TByteWriter w;
  kov::WriteDocumentDiagram(w, false, M());
  kov::TDiagramModel back;
  kov::TByteReader r(w.Data);
  ASSERT_TRUE(kov::ReadDocumentDiagram(r, 10.0L, back));
  ASSERT_EQ(back.HotAreas.size(), 2u);
  EXPECT_EQ(back.HotAreas[0].GotoBounds, M().HotAreas[0].GotoBounds);
  EXPECT_EQ(back.HotAreas[0].GotoCaption, "M");

  // Outside edit mode a press is a click: home shows the main window.
  child->SetEditMode(false);
  SendMouse(home, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  SendMouse(home, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
  FlushEvents();
  EXPECT_FALSE(child->IsShown());
  EXPECT_EQ(home->pos(), start + QPoint(50, 30));
}

TEST_F(DiagramEditTest, ButtonsAreSelectedCopiedPastedAndCut) {
  EditMode();
  M().Buttons.push_back(LinkButton());
  const int text = AddText("Flow", QRect(200, 200, 60, 20));
  M().Empty = false;
  Picture();
  form->Controls().Sync();
  // A click selects the button, Ctrl toggles it, a click on empty space
  // clears the selection.
  Press({60, 70});
  Release({60, 70});
  EXPECT_TRUE(M().Buttons[0].Selected);
  EXPECT_EQ(Editor().NButtonsSelected(), 1);
  Press({60, 70}, Qt::ControlModifier);
  Release({60, 70}, Qt::ControlModifier);
  EXPECT_FALSE(M().Buttons[0].Selected);
  // The rubber band takes what lies wholly inside it.
  Drag({40, 50}, {150, 100});
  EXPECT_TRUE(M().Buttons[0].Selected);
  EXPECT_FALSE(M().Texts[static_cast<size_t>(text)].Selected);
  // The selection frame is drawn around the selected button.
  const QImage shot = Picture();
  int red = 0;
  for (int x = 46; x < 134; ++x) red += shot.pixelColor(x, 58) == QColor(255, 0, 0);
  EXPECT_GT(red, 10) << "a red dotted frame 2 pixels outside the button";
  Editor().UnselectAll();
  Editor().SelectAll();
  EXPECT_TRUE(M().Buttons[0].Selected);
  EXPECT_TRUE(M().Texts[static_cast<size_t>(text)].Selected);

  // Copy and paste: the button comes back 10 pixels right and down with
  // its kind, caption, target and settings, selected.
  Editor().UnselectAll();
  Press({60, 70});
  Release({60, 70});
  Editor().Copy();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(QString::fromLatin1(kov::DiagramClipMimeType)));
  EXPECT_FALSE(M().Buttons[0].Selected) << "a copy leaves nothing selected";
  Editor().Paste();
  ASSERT_EQ(M().Buttons.size(), 2u);
  const kov::TDiagramButton& a = M().Buttons[0];
  const kov::TDiagramButton& b = M().Buttons[1];
  EXPECT_EQ(b.Bounds, R(60, 70, 140, 95));
  EXPECT_EQ(b.Kind, a.Kind);
  EXPECT_EQ(b.Caption, a.Caption);
  EXPECT_EQ(b.Target, a.Target);
  EXPECT_EQ(b.Setting, a.Setting);
  EXPECT_EQ(b.Icon, a.Icon);
  EXPECT_EQ(b.SkipConfirmations, a.SkipConfirmations);
  EXPECT_EQ(b.Level, 0);
  EXPECT_TRUE(b.Selected);
  EXPECT_FALSE(a.Selected);

  // Cut removes the selected button with the selected text item; Undo
  // brings the text item back (buttons are not in the undo copies).
  M().Texts[static_cast<size_t>(text)].Selected = 1;
  Editor().Cut();
  ASSERT_EQ(M().Buttons.size(), 1u);
  EXPECT_EQ(M().Buttons[0].Bounds, R(50, 60, 130, 85)) << "the copied one stays";
  EXPECT_TRUE(M().Texts.empty());
  Trigger("Undo1");
  ASSERT_EQ(M().Texts.size(), 1u);
  EXPECT_EQ(M().Texts[0].Text, "Flow");
  // Delete removes the selection and leaves the clipboard as it was.
  Editor().Paste();
  ASSERT_EQ(M().Buttons.size(), 2u);
  const QByteArray clip = QApplication::clipboard()->mimeData()->data(QString::fromLatin1(kov::DiagramClipMimeType));
  Key(Qt::Key_Delete);
  EXPECT_EQ(M().Buttons.size(), 1u);
  EXPECT_EQ(QApplication::clipboard()->mimeData()->data(QString::fromLatin1(kov::DiagramClipMimeType)), clip);
}

TEST_F(DiagramEditTest, SelectedFormattedTextIsCopiedAsItsRichText) {
  EditMode();
  const std::string rtf = "{\\rtf1\\ansi {\\b Pump} curve\\par}";
  M().Objects().push_back(kov::NewFormattedObject(0, QPoint(20, 20), 500, 250, rtf));
  const int text = AddText("Flow", QRect(300, 200, 60, 20));
  M().Objects()[0].Rec.Selected = 1;
  M().Texts[static_cast<size_t>(text)].Selected = 1;
  M().DisposeBackup();
  QApplication::clipboard()->clear();
  Editor().Copy();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasHtml());
  EXPECT_EQ(data->text().trimmed(), QStringLiteral("Pump curve"));
  EXPECT_TRUE(data->html().contains(QStringLiteral("font-weight:700")) ||
              data->html().contains(QStringLiteral("font-weight:600")))
      << data->html().toStdString();
  EXPECT_FALSE(data->hasFormat(QString::fromLatin1(kov::DiagramClipMimeType))) << "only the rich text";
  ASSERT_EQ(M().Objects().size(), 1u);

  // A cut takes the formatted text away (and only it); Undo brings it back.
  M().Objects()[0].Rec.Selected = 1;
  M().Texts[static_cast<size_t>(text)].Selected = 1;
  Editor().Cut();
  EXPECT_TRUE(M().Objects().empty());
  EXPECT_EQ(M().Texts.size(), 1u);
  EXPECT_EQ(QApplication::clipboard()->mimeData()->text().trimmed(), QStringLiteral("Pump curve"));
  Trigger("Undo1");
  ASSERT_EQ(M().Objects().size(), 1u);
  EXPECT_EQ(M().Objects()[0].RichText, rtf);
}

// A formatted text selected in edit mode shows its editor where it stands:
// the keys go into it, its right-button menu starts with Properties (the
// object's dialog), and what was typed stays when the background is clicked;
// the diagram's Undo takes the typing back.
TEST_F(DiagramEditTest, ASelectedFormattedTextTakesTypingAndOffersItsProperties) {
  EditMode();
  const std::string rtf = "{\\rtf1\\ansi Pump\\par}";
  M().Objects().push_back(kov::NewFormattedObject(0, QPoint(20, 20), 500, 250, rtf));
  M().DisposeBackup();
  FlushEvents();
  kov::TFormattedTextInPlace& inPlace = Editor().InPlaceText();
  EXPECT_EQ(inPlace.Object(), -1);
  Press(QPoint(100, 100));
  Release(QPoint(100, 100));
  FlushEvents();
  ASSERT_EQ(inPlace.Object(), 0);
  kov::TFormattedTextEdit* edit = inPlace.Editor();
  EXPECT_TRUE(edit->isVisible());
  const kov::TSmallRect& b = M().Objects()[0].Rec.ObjRect;
  EXPECT_EQ(edit->geometry(), QRect(QPoint(b.Left + 5, b.Top + 5), QPoint(b.Right - 5, b.Bottom - 5)));
  ASSERT_EQ(QApplication::focusWidget(), edit);
  edit->moveCursor(QTextCursor::Start);
  edit->moveCursor(QTextCursor::EndOfBlock);
  for (QChar c : QStringLiteral(" curve")) {
    QKeyEvent key(QEvent::KeyPress, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, QString(c));
    QApplication::sendEvent(QApplication::focusWidget(), &key);
  }
  EXPECT_EQ(kov::RichTextToPlain(M().Objects()[0].RichText).find("Pump curve"), 0u) << M().Objects()[0].RichText;

  // The right-button menu: Properties first, then the formatting.
  std::unique_ptr<QMenu> menu(edit->MakeMenu(nullptr));
  QStringList entries;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) entries << a->text();
  EXPECT_EQ(entries.join(QLatin1Char(',')).toStdString(),
            "Properties,Insert Variable,Cut,Copy,Paste,Undo,Font,Style,Size,Color,Tabs");
  bool opened = false;
  const auto savedFormatted = DiagramTestSeams().ExecFormattedText;
  DiagramTestSeams().ExecFormattedText = [&opened](kov::TFormattedTextDlg& d) {
    opened = true;
    EXPECT_EQ(d.Editor->toPlainText().trimmed(), QStringLiteral("Pump curve"));
    return int(QDialog::Rejected);
  };
  menu->actions().front()->trigger();
  DiagramTestSeams().ExecFormattedText = savedFormatted;
  EXPECT_TRUE(opened);
  FlushEvents();
  EXPECT_FALSE(edit->isVisible()) << "the dialog leaves the object unselected";

  // Selected again and left by a click on the background: the text stays.
  Press(QPoint(100, 100));
  Release(QPoint(100, 100));
  FlushEvents();
  EXPECT_TRUE(edit->isVisible());
  Press(QPoint(650, 400));
  Release(QPoint(650, 400));
  FlushEvents();
  EXPECT_FALSE(edit->isVisible());
  EXPECT_EQ(M().Objects()[0].Rec.Selected, 0);
  EXPECT_EQ(kov::RichTextToPlain(M().Objects()[0].RichText).find("Pump curve"), 0u);
  Trigger("Undo1");
  EXPECT_EQ(kov::RichTextToPlain(M().Objects()[0].RichText).find("Pump"), 0u);
  EXPECT_EQ(kov::RichTextToPlain(M().Objects()[0].RichText).find("curve"), std::string::npos);
}

// Plain text pasted into the diagram becomes a formatted-text object; with a
// formatted text selected it is added at that text's end instead, without
// a question.
TEST_F(DiagramEditTest, PastedTextBecomesOrJoinsFormattedText) {
  EditMode();
  M().DisposeBackup();
  QApplication::clipboard()->setText(QStringLiteral("Inlet\nOutlet"));
  // Asked what the clipboard becomes, the user takes the text.
  WhenShown<kov::TPasteSpecialDlg>([](kov::TPasteSpecialDlg* d) { d->BitBtn1->click(); });
  Editor().Paste();
  ASSERT_EQ(M().Objects().size(), 1u);
  kov::TDiagramObject& made = M().Objects()[0];
  EXPECT_EQ(made.Rec.Kind, kov::doFormattedText);
  kov::TRichText r;
  ASSERT_TRUE(kov::ParseRichText(made.RichText, r)) << made.RichText;
  EXPECT_EQ(r.PlainText(), "Inlet\r\nOutlet");

  made.Rec.Selected = 1;
  QApplication::clipboard()->setText(QStringLiteral(" pump"));
  Editor().Paste();
  ASSERT_EQ(M().Objects().size(), 1u) << "no second object";
  ASSERT_TRUE(kov::ParseRichText(M().Objects()[0].RichText, r));
  EXPECT_EQ(r.PlainText(), "Inlet\r\nOutlet pump");
  Trigger("Undo1");
  ASSERT_TRUE(kov::ParseRichText(M().Objects()[0].RichText, r));
  EXPECT_EQ(r.PlainText(), "Inlet\r\nOutlet");
}

// Plain text from another program holds what the diagram cannot keep (an
// emoji, 'Ω'; its texts are Windows-1252): pasted as a new formatted text or
// at a selected one's end, it is kept with "?" and the user is told at each
// paste; accents and the euro sign get no word.
TEST_F(DiagramEditTest, PastedPlainTextTellsWhatTheDiagramCannotKeep) {
  EditMode();
  M().DisposeBackup();
  struct {
    QString pasted;
    const char* plain;  // the object's text after the paste
    size_t told;
  } cases[] = {
      {QString::fromUtf8("W\xC3\xA4rme \xE2\x82\xAC"), "W\xE4rme \x80", 0},
      {QStringLiteral(" Pumpe ") + kovtest::Emoji() + kovtest::Omega(), "W\xE4rme \x80 Pumpe ??", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    const size_t before = Interface().Shown.size();
    QApplication::clipboard()->setText(c.pasted);
    if (M().Objects().empty())
      WhenShown<kov::TPasteSpecialDlg>([](kov::TPasteSpecialDlg* d) { d->BitBtn1->click(); });
    else
      M().Objects()[0].Rec.Selected = 1;
    Editor().Paste();
    ASSERT_EQ(M().Objects().size(), 1u);
    kov::TRichText r;
    ASSERT_TRUE(kov::ParseRichText(M().Objects()[0].RichText, r));
    EXPECT_EQ(r.PlainText(), c.plain);
    const std::vector<std::string> said = kovtest::UnkeptWarnings(Interface().Shown, before);
    ASSERT_EQ(said.size(), c.told);
    if (c.told) {
      EXPECT_NE(said[0].find("U+1F600, U+03A9"), std::string::npos) << said[0];
    }
  }
  // A new object made of such a text tells it too.
  M().Objects().clear();
  const size_t before = Interface().Shown.size();
  QApplication::clipboard()->setText(kovtest::OWithDoubleAcute());
  WhenShown<kov::TPasteSpecialDlg>([](kov::TPasteSpecialDlg* d) { d->BitBtn1->click(); });
  Editor().Paste();
  ASSERT_EQ(M().Objects().size(), 1u);
  const std::vector<std::string> said = kovtest::UnkeptWarnings(Interface().Shown, before);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("the diagram's texts"), std::string::npos) << said[0];
}

// Text pasted as a new formatted-text object gets a rectangle that fits it:
// from (5, 20) to 20 pixels short of the window's right edge, its editor's
// height stepped down by 25 pixels from the window's height less 40 while the
// text still fits (and above 49). Two lines end between 25 and 74 pixels;
// a text longer than the window keeps the whole height.
TEST_F(DiagramEditTest, PastedTextMakesAnObjectAsHighAsItsText) {
  EditMode();
  const int w = form->Surface()->width(), h = form->Surface()->height();
  ASSERT_GT(h, 300);
  const int line = QFontMetrics(QApplication::font()).height();
  struct Case {
    QString text;
    int lines;
  } cases[] = {{QStringLiteral("Inlet\nOutlet"), 2}, {QString(), 400}};
  for (int i = 1; i <= 400; ++i) cases[1].text += QStringLiteral("line %1\n").arg(i);
  for (const Case& c : cases) {
    M().Objects().clear();
    QApplication::clipboard()->setText(c.text);
    WhenShown<kov::TPasteSpecialDlg>([](kov::TPasteSpecialDlg* d) { d->BitBtn1->click(); });
    Editor().Paste();
    ASSERT_EQ(M().Objects().size(), 1u);
    const kov::TSmallRect b = M().Objects()[0].Rec.ObjRect;
    EXPECT_EQ(b.Left, 5);
    EXPECT_EQ(b.Top, 20);
    EXPECT_EQ(b.Right, w - 20);
    const int editor = b.Bottom - b.Top - 10;
    EXPECT_EQ((h - 40 - editor) % 25, 0) << editor << " lies on the 25-pixel steps";
    if (c.lines == 2) {
      EXPECT_GT(editor, 24);
      EXPECT_LE(editor, 74);
      EXPECT_GE(editor, 2 * line - 4) << "both lines fit";
    } else {
      EXPECT_EQ(b.Bottom, h - 10) << "a text longer than the window keeps its height";
    }
  }
}

TEST_F(DiagramEditTest, StatusBarNamesWhatLiesUnderThePointerAndKeysClearIt) {
  EditMode();
  form->FormActivate();
  EXPECT_EQ(form->StatusPanel(1)->text(), QStringLiteral(" Main"));
  M().AddHotArea("Pump", R(300, 10, 360, 60), 0);
  kov::TDiagramButton solve;
  solve.Kind = kov::dbCalculate;
  solve.Setting = 0;
  solve.Caption = "Calculate";
  solve.Bounds = R(50, 150, 130, 175);
  M().Buttons.push_back(solve);
  AddText("Flow", QRect(40, 40, 80, 20));
  kov::TDiagramObject box = kov::NewDrawingObject(M(), kov::doRectangle, 0);
  box.Rec.ObjRect = R(200, 200, 260, 240);
  M().Objects().push_back(box);
  struct Case {
    QPoint At;
    const char* Panel3;
    const char* Why;
  } cases[] = {
      {{320, 30}, " Active area for child Pump", "a hot area names its child window"},
      {{60, 160}, " Solve ", "a calculate button says what it does"},
      {{50, 50}, " Static text item name: ", "a text item without a name"},
      {{230, 220}, " Rectangle name: ", "a drawing object"},
      {{450, 300}, "", "nothing under the pointer"},
  };
  for (const Case& c : cases) {
    Mouse(QEvent::MouseMove, c.At, Qt::NoButton);
    EXPECT_EQ(form->StatusPanel(0)->text(), QStringLiteral(" Cursor: %1, %2").arg(c.At.x()).arg(c.At.y())) << c.Why;
    EXPECT_EQ(form->StatusPanel(1)->text(), QStringLiteral(" Main")) << "the level stays shown beside the pointer";
    EXPECT_EQ(form->StatusPanel(3)->text().toStdString(), c.Panel3) << c.Why;
  }
  // A child window shows its level.
  TDiagramForm* child = kov::OpenHotAreaWindow(0);
  ASSERT_NE(child, nullptr);
  child->FormActivate();
  EXPECT_EQ(child->StatusPanel(1)->text(), QStringLiteral(" Child 1"));
  child->Hide();

  // Alt held and released; Ctrl and Shift outline the hot areas until released.
  Key(Qt::Key_Alt, Qt::AltModifier);
  EXPECT_TRUE(Editor().AltDown());
  form->HintLabel()->setText(QStringLiteral("Alt hint"));
  QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QApplication::sendEvent(form, &altUp);
  EXPECT_FALSE(Editor().AltDown());
  EXPECT_EQ(form->HintLabel()->text(), QStringLiteral("    "));
  Key(Qt::Key_Shift, Qt::ControlModifier);  // Shift pressed while Ctrl is held
  EXPECT_TRUE(Editor().ShowHotAreas());
  QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::sendEvent(form, &ctrlUp);
  EXPECT_FALSE(Editor().ShowHotAreas());
  // (A modifier key's event reports the modifiers as they are after it:
  // the platform's state toggled by the key.)
  QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
  QApplication::sendEvent(form, &shiftUp);
}

TEST_F(DiagramEditTest, StatusBarTellsThatTheToolBarOrTheAnimationBarIsMoved) {
  EditMode();
  form->FormActivate();
  QWidget* animationBar = form->Animation().Bar();
  ASSERT_NE(animationBar, nullptr);
  animationBar->show();
  struct Case {
    QWidget* Bar;
    const char* Panel3;
  } cases[] = {{Editor().EditToolBar(), " Moving Toolbar"}, {animationBar, " Moving Animation Controls"}};
  for (const Case& c : cases) {
    form->StatusPanel(3)->clear();
    const QPoint grip(4, 4), global = c.Bar->mapToGlobal(grip);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(grip), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(c.Bar, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(10, 5)), QPointF(global + QPoint(10, 5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c.Bar, &move);
    EXPECT_EQ(form->StatusPanel(3)->text().toStdString(), c.Panel3);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(grip + QPoint(10, 5)), QPointF(global + QPoint(10, 5)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(c.Bar, &release);
  }
  animationBar->hide();
}

TEST_F(DiagramEditTest, ANewHotAreaNeedsFiftySquarePixelsAndAName) {
  EditMode();
  const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  struct Case {
    QPoint From, To;
    bool Asked;
    const char* Why;
  } cases[] = {
      {{100, 100}, {107, 107}, false, "7 x 7 is 49 square pixels: dropped"},
      {{200, 100}, {205, 110}, true, "5 x 10 is 50 square pixels: a name is asked"},
  };
  for (const Case& c : cases) {
    QString title, label;
    bool asked = false;
    WhenShown<QInputDialog>([&](QInputDialog* d) {
      asked = true;
      title = d->windowTitle();
      label = d->labelText();
      d->setTextValue(QStringLiteral("  Pump"));
      d->accept();
    });
    Drag(c.From, c.To, ctrlShift);
    FlushEvents();
    StopDialogWaits();
    EXPECT_EQ(asked, c.Asked) << c.Why;
    if (!asked) continue;
    EXPECT_EQ(title, QStringLiteral("Enter a name for this hot area"));
    EXPECT_EQ(label, QStringLiteral("Name: "));
    ASSERT_EQ(M().HotAreas.size(), 1u);
    EXPECT_EQ(M().HotAreas[0].Name, "Pump") << "leading blanks are removed";
    EXPECT_EQ(M().HotAreas[0].Bounds, R(200, 100, 205, 110)) << "the outline as drawn";
  }
  EXPECT_EQ(M().HotAreas.size(), 1u);
}

TEST_F(DiagramEditTest, UndoGivesTheWindowBackItsSizeOnTheLevelOfTheCopies) {
  EditMode();
  QWidget* viewport = form->ScrollArea()->viewport();
  const QSize before = viewport->size();
  AddText("Flow", QRect(40, 40, 80, 20));  // takes the undo copies
  form->SubWindow()->resize(form->SubWindow()->size() + QSize(120, 60));
  FlushEvents();
  const QSize after = viewport->size();
  ASSERT_EQ(after, before + QSize(120, 60));
  Editor().Undo();
  FlushEvents();
  EXPECT_EQ(viewport->size(), before) << "undo";
  EXPECT_TRUE(M().Texts.empty());
  Editor().Undo();
  FlushEvents();
  EXPECT_EQ(viewport->size(), after) << "a second undo redoes";
  EXPECT_EQ(M().Texts.size(), 1u);

  // Copies taken while a child window was worked on leave the main
  // window's size alone.
  M().AddHotArea("Pump", R(300, 10, 360, 60), 0);
  TDiagramForm* child = kov::OpenHotAreaWindow(0);
  ASSERT_NE(child, nullptr);
  child->NoteClientSize();
  M().MakeBackup();
  form->NoteClientSize();
  form->SubWindow()->resize(form->SubWindow()->size() - QSize(100, 50));
  FlushEvents();
  const QSize smaller = viewport->size();
  Editor().Undo();
  FlushEvents();
  EXPECT_EQ(viewport->size(), smaller);
  child->Hide();
}

TEST_F(DiagramEditTest, ToggleOfAllToolBarsReachesEveryDiagramWindow) {
  M().AddHotArea("Pump", R(300, 10, 360, 60), 0);
  TDiagramForm* child = kov::OpenHotAreaWindow(0);
  ASSERT_NE(child, nullptr);
  // The item is the hidden Windows item of Ctrl+Shift+D.
  QAction* toggle = frame->Item("ShowHideToolbars1");
  ASSERT_NE(toggle, nullptr);
  // Its shortcut fires only from a visible, enabled action of the frame
  // (an invisible one would leave Ctrl+Shift+D dead).
  EXPECT_TRUE(toggle->isVisible());
  EXPECT_TRUE(toggle->isEnabled());
  EXPECT_TRUE(frame->actions().contains(toggle));
  toggle->trigger();
  EXPECT_TRUE(form->EditMode());
  EXPECT_TRUE(child->EditMode());
  toggle->trigger();
  EXPECT_FALSE(form->EditMode());
  EXPECT_FALSE(child->EditMode());
  // A distributable program is never edited.
  kov::Run.DistributableMode = true;
  form->doToolBars(true);
  kov::Run.DistributableMode = false;
  EXPECT_FALSE(form->EditMode());
  EXPECT_FALSE(child->EditMode());
  child->Hide();
}

TEST_F(DiagramEditTest, DistributableProgramFitsItsDiagramAtTheFirstPaint) {
  // No key held (Ctrl would scale the background picture alone).
  Key(Qt::Key_A);
  QKeyEvent none(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
  QApplication::sendEvent(form, &none);
  kov::TDiagramObject box = kov::NewDrawingObject(M(), kov::doRectangle, 0);
  box.Rec.ObjRect = R(60, 40, 160, 90);
  M().Objects().push_back(box);
  M().Empty = false;
  form->SubWindow()->showMaximized();
  frame->ClientArea()->setActiveSubWindow(form->SubWindow());
  FlushEvents();
  auto paintAndWait = [&] {
    TDiagramForm::DiagramReplaced();
    for (int k = 0; k < 20; ++k) {
      form->Surface()->repaint();
      FlushEvents();
    }
  };
  // An ordinary program, and a packaged one without the option, keep the layout.
  paintAndWait();
  EXPECT_EQ(M().Objects()[0].Rec.ObjRect, R(60, 40, 160, 90));
  kov::Run.DistributableMode = true;
  kov::Distributable().Info.Slot(1).SetFlag(kov::dfMaximize, true);
  paintAndWait();
  EXPECT_EQ(M().Objects()[0].Rec.ObjRect, R(60, 40, 160, 90));
  // With "Adjust Diagram Windows to Fit Screen" the drawing fills the window
  // but 15 pixels, from its top left.
  kov::Distributable().Info.Slot(1).SetFlag(kov::dfFitDiagram, true);
  paintAndWait();
  const QSize client = form->ScrollArea()->viewport()->size();
  const kov::TSmallRect r = M().Objects()[0].Rec.ObjRect;
  // Once: later paints leave it.
  for (int k = 0; k < 5; ++k) {
    form->Surface()->repaint();
    FlushEvents();
  }
  const kov::TSmallRect later = M().Objects()[0].Rec.ObjRect;
  kov::Run.DistributableMode = false;
  kov::Distributable() = kov::TDistributableState();
  form->SubWindow()->showNormal();
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_LE(r.Right, client.width() - 15);
  EXPECT_LE(r.Bottom, client.height() - 15);
  const double filled = std::max(r.Right / (client.width() - 15.0), r.Bottom / (client.height() - 15.0));
  EXPECT_GT(filled, 0.95) << "the longer side reaches the window's edge";
  EXPECT_NEAR(double(r.Right) / r.Bottom, 2.0, 0.1) << "the drawing keeps its shape";
  EXPECT_EQ(later, r);
}


// A click on a level button of a child window in edit mode does what it does
// in run mode; only a drag moves the button.
TEST_F(DiagramEditTest, LevelButtonsClickedInEditModeLeadToTheirWindows) {
  M().AddHotArea("Pump", R(300, 10, 360, 60), 0);
  M().AddHotArea("Valve", R(10, 10, 60, 60), 1);
  TDiagramForm* child = kov::OpenHotAreaWindow(0);
  ASSERT_NE(child, nullptr);
  TDiagramForm* grandChild = kov::OpenHotAreaWindow(1);
  ASSERT_NE(grandChild, nullptr);
  grandChild->SetEditMode(true);
  FlushEvents();
  QPushButton* up = grandChild->UpaLevelBtn();
  ASSERT_TRUE(up->isVisible());
  const QPoint upAt = up->pos();
  SendMouse(up, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  SendMouse(up, QEvent::MouseButtonRelease, {6, 5}, Qt::LeftButton);
  FlushEvents();
  EXPECT_FALSE(grandChild->IsShown()) << "up a level leaves this window";
  EXPECT_TRUE(child->IsShown());
  EXPECT_EQ(up->pos(), upAt) << "a click does not move the button";

  child->SetEditMode(true);
  FlushEvents();
  QPushButton* home = child->GotoDBtn();
  ASSERT_TRUE(home->isVisible());
  SendMouse(home, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  SendMouse(home, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
  FlushEvents();
  EXPECT_FALSE(child->IsShown()) << "home leaves the child window";
  EXPECT_TRUE(form->IsShown());
  child->SetEditMode(false);
  grandChild->SetEditMode(false);
}

// A level button nobody placed stays in the bottom right corner of what is
// seen of the window: when a scroll bar comes while the button is held, and
// when the window is scrolled.
TEST_F(DiagramEditTest, AnUnplacedLevelButtonStaysInTheCornerOfWhatIsSeen) {
  M().AddHotArea("Pump", R(300, 10, 360, 60), 0);
  M().NewText("Inside the pump", kov::dkText, 1);
  TDiagramForm* child = kov::OpenHotAreaWindow(0);
  ASSERT_NE(child, nullptr);
  child->SubWindow()->setGeometry(0, 0, 400, 300);
  child->SetEditMode(true);
  FlushEvents();
  QPushButton* home = child->GotoDBtn();
  auto inCorner = [&] {
    const QSize seen = child->ScrollArea()->viewport()->size();
    return home->geometry().bottomRight() + QPoint(1, 1) == child->ScrollPosition() + QPoint(seen.width(), seen.height());
  };
  ASSERT_TRUE(home->isVisible());
  EXPECT_TRUE(inCorner());

  // Held while the drawing grows past the window's right edge.
  SendMouse(home, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  kov::TDiagramObject box = kov::NewDrawingObject(M(), kov::doRectangle, 1);
  box.Rec.ObjRect = R(20, 20, 900, 400);
  M().Objects().push_back(box);
  child->Surface()->repaint();
  FlushEvents();
  ASSERT_TRUE(child->ScrollArea()->horizontalScrollBar()->isVisible());
  SendMouse(home, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
  EXPECT_TRUE(inCorner()) << "not under the scroll bar that came";
  FlushEvents();

  // Scrolled right and down.
  child->Show();
  FlushEvents();
  child->ScrollArea()->horizontalScrollBar()->setValue(child->ScrollArea()->horizontalScrollBar()->maximum());
  child->ScrollArea()->verticalScrollBar()->setValue(child->ScrollArea()->verticalScrollBar()->maximum());
  FlushEvents();
  ASSERT_GT(child->ScrollPosition().x(), 0);
  EXPECT_TRUE(inCorner()) << "scrolled";
  child->SetEditMode(false);
  child->Hide();
}

// New items from the tool bar: text items go one under the other from
// (25, 50) instead of on top of each other; a check box, a radio group and
// the buttons made through a dialog are offered the place (10, 10), a radio
// group its height 100.
TEST_F(DiagramEditTest, NewItemsFromTheToolBarTakeTheirOwnPlaces) {
  EditMode();
  auto savedText = DiagramTestSeams().ExecDiagramText;
  DiagramTestSeams().ExecDiagramText = [](kov::TDiagTextDlg& d) {
    d.OKBtn->click();
    return d.result();
  };
  Tool("TextButton")->click();
  Tool("TextButton")->click();
  DiagramTestSeams().ExecDiagramText = savedText;
  ASSERT_EQ(M().Texts.size(), 2u);
  EXPECT_EQ(TopLeft(M().Texts[0].Bounds), QPoint(25, 50)) << "the first item of a diagram";
  EXPECT_EQ(TopLeft(M().Texts[1].Bounds), QPoint(25, 50 + 2 * M().Texts[0].FontSize)) << "a line below the first";

  struct Case {
    const char* Tool;
    QString Left, Top, Height;
  } cases[] = {{"AddCheckBox", "10", "10", ""},    {"AddRadioGroup", "10", "10", "100"},
               {"KOVLink", "10", "10", "25"},      {"AddHelpBtn", "10", "10", "25"},
               {"MakeSaveButton", "10", "10", "25"}, {"MakeLoadButton", "10", "10", "25"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tool);
    QString left, top, height;
    if (std::string(c.Tool) != "AddCheckBox" && std::string(c.Tool) != "AddRadioGroup")
      WhenShown<kov::TButtonDlg>([&](kov::TButtonDlg* d) {
        left = d->LeftE->text();
        top = d->TopE->text();
        height = d->HeightE->text();
        d->CancelBtn->click();
      });
    else if (std::string(c.Tool) == "AddCheckBox")
      WhenShown<kov::TCheckBoxDlg>([&](kov::TCheckBoxDlg* d) {
        left = d->LeftE->text();
        top = d->TopE->text();
        d->CancelBtn->click();
      });
    else
      WhenShown<kov::TRadioDlg>([&](kov::TRadioDlg* d) {
        left = d->LeftE->text();
        top = d->TopE->text();
        height = d->HeightE->text();
        d->CancelBtn->click();
      });
    Tool(c.Tool)->click();
    EXPECT_EQ(left, c.Left);
    EXPECT_EQ(top, c.Top);
    EXPECT_EQ(height, c.Height);
  }
  EXPECT_TRUE(M().CheckBoxes.empty());
  EXPECT_TRUE(M().RadioGroups.empty());
  EXPECT_TRUE(M().Buttons.empty());
}

// A radio group pressed within 4 pixels of its lower right corner is
// resized by the drag; pressed anywhere else it moves. While it is dragged
// the status bar names it.
TEST_F(DiagramEditTest, ARadioGroupPressedAtItsLowerRightCornerIsResized) {
  Type("x = 1\n");
  Trigger("CheckFormat1");
  EditMode();
  kov::TDiagramRadioGroup named;
  named.Buttons = {"slow", "fast"};
  named.ButtonTexts = {"", ""};
  {
    kov::TRadioDlg d(named, true, form);
    d.NameEdit->setText(QStringLiteral("valve"));
    ASSERT_TRUE(d.OKBtnClick());
    named = d.Item;
  }
  kov::Commands.Frame.DialogActive = false;
  named.Left = 100;
  named.Top = 80;
  named.Width = 200;
  named.Height = 100;  // lower right corner at (300, 180)
  struct Case {
    QPoint Press;
    kov::TSmallRect Expected;  // left, top, width, height after a drag by (30, 20)
    const char* Why;
  } cases[] = {
      {{299, 179}, R(100, 80, 230, 120), "the last pixel inside the corner"},
      {{296, 176}, R(100, 80, 230, 120), "4 pixels from the corner"},
      {{295, 176}, R(130, 100, 200, 100), "5 pixels left of the corner: a move"},
      {{150, 120}, R(130, 100, 200, 100), "the middle: a move"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    M().RadioGroups = {named};
    M().Empty = false;
    form->Controls().Sync();
    Drag(c.Press, c.Press + QPoint(30, 20));
    const kov::TDiagramRadioGroup& g = M().RadioGroups[0];
    EXPECT_EQ(R(g.Left, g.Top, g.Width, g.Height), c.Expected);
    EXPECT_EQ(form->StatusPanel(3)->text(), QStringLiteral(" Radio button group valve"));
  }
}

// A radio group moved or resized and then left by a click on the
// background is unselected like every other item: no red frame is left on
// it, neither drawn by the window nor by the group itself.
TEST_F(DiagramEditTest, ARadioGroupLeftByABackgroundClickLosesItsFrame) {
  EditMode();
  kov::TDiagramRadioGroup group;
  group.Buttons = {"slow", "fast"};
  group.ButtonTexts = {"", ""};
  group.Left = 100;
  group.Top = 80;
  group.Width = 200;
  group.Height = 100;
  auto redPixels = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
    return n;
  };
  const struct {
    QPoint Press;
    const char* Why;
  } cases[] = {{{150, 120}, "moved"}, {{299, 179}, "resized"}, {{0, 0}, "only selected"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    M().RadioGroups = {group};
    M().Empty = false;
    form->Controls().Sync();
    FlushEvents();
    const QPoint press = c.Press.isNull() ? QPoint(150, 120) : c.Press;
    Press(press);
    if (!c.Press.isNull()) {
      MoveTo(press + QPoint(15, 10));
      MoveTo(press + QPoint(30, 20));
    }
    Release(c.Press.isNull() ? press : press + QPoint(30, 20));
    FlushEvents();
    ASSERT_EQ(M().RadioGroups[0].Selected, 1);
    QWidget* w = form->Controls().RadioGroupWidget(0);
    ASSERT_NE(w, nullptr);
    EXPECT_GT(redPixels(w->grab().toImage()), 0) << "selected: framed";
    Press(QPoint(600, 420));
    Release(QPoint(600, 420));
    FlushEvents();
    EXPECT_EQ(M().RadioGroups[0].Selected, 0);
    EXPECT_EQ(redPixels(w->grab().toImage()), 0) << "the group's own frame";
    EXPECT_EQ(redPixels(form->Surface()->grab().toImage()), 0) << "the window's frame";
  }
}

// In edit mode a double click on a check box or a radio group opens its
// dialog, as a right press does, and not the window's Resize.
TEST_F(DiagramEditTest, DoubleClickOnACheckBoxOrRadioGroupOpensItsDialog) {
  EditMode();
  const auto savedZoom = DiagramTestSeams().ExecDiagramZoom;
  int zooms = 0;
  DiagramTestSeams().ExecDiagramZoom = [&](kov::TDiagZoomDlg&) {
    ++zooms;
    return static_cast<int>(QDialog::Rejected);
  };
  kov::TDiagramCheckBox box;
  box.Caption = "Insulated";
  box.Left = 40;
  box.Top = 40;
  kov::TDiagramRadioGroup group;
  group.Buttons = {"slow", "fast"};
  group.ButtonTexts = {"", ""};
  group.Left = 100;
  group.Top = 120;
  group.Width = 200;
  group.Height = 100;
  M().CheckBoxes = {box};
  M().RadioGroups = {group};
  M().Empty = false;
  form->Controls().Sync();
  FlushEvents();
  struct Case {
    QPoint At;
    const char* Caption;  // of the dialog that opens
  } cases[] = {{{50, 48}, "Check Box Characteristics"}, {{200, 170}, "Radio Button Characteristics"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caption);
    QString opened;
    WhenShown<QDialog>([&opened](QDialog* d) {
      opened = d->windowTitle();
      d->reject();
    });
    Press(c.At);
    Release(c.At);
    Mouse(QEvent::MouseButtonDblClick, c.At, Qt::LeftButton);
    FlushEvents();
    EXPECT_EQ(opened.toStdString(), c.Caption);
  }
  EXPECT_EQ(zooms, 0) << "not the window's Resize";
  ASSERT_EQ(M().CheckBoxes.size(), 1u);
  ASSERT_EQ(M().RadioGroups.size(), 1u);
  DiagramTestSeams().ExecDiagramZoom = savedZoom;
}

// Paste of what another window put on the clipboard asks which of its
// formats goes in: Solution > Copy leaves text and a picture, and the
// diagram's own picture copy adds its drawing.
TEST_F(DiagramEditTest, PasteAsksWhichFormatOfTheClipboardGoesIn) {
  EditMode();
  QImage blue(40, 30, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  const QByteArray svg(
      "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='50'><rect width='60' height='50'/></svg>");
  struct Case {
    QString Line;  // the line chosen; empty: Cancel
    int Kind;      // kind of the object made; -1 none
    QSize Size;
  } cases[] = {
      {QStringLiteral("BitMap"), kov::doPicture, QSize(40, 30)},
      {QStringLiteral("Enhanced metafile"), kov::doPicture, QSize(60, 50)},
      {QStringLiteral("Text"), kov::doFormattedText, QSize()},
      {QString(), -1, QSize()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line.toStdString());
    M().Objects().clear();
    auto* data = new QMimeData;
    data->setText(QStringLiteral("T = 300 K"));
    data->setImageData(blue);
    data->setData(QStringLiteral("image/svg+xml"), svg);
    QApplication::clipboard()->setMimeData(data);
    QStringList lines;
    WhenShown<kov::TPasteSpecialDlg>([&](kov::TPasteSpecialDlg* d) {
      for (int i = 0; i < d->ListBox1->count(); ++i) lines << d->ListBox1->item(i)->text();
      if (c.Line.isEmpty()) {
        d->BitBtn2->click();
        return;
      }
      d->ListBox1->setCurrentRow(static_cast<int>(lines.indexOf(c.Line)));
      d->BitBtn1->click();
    });
    Editor().Paste();
    EXPECT_EQ(lines, (QStringList{"Text", "BitMap", "Enhanced metafile"}));
    if (c.Kind < 0) {
      EXPECT_TRUE(M().Objects().empty()) << "Cancel pastes nothing";
      continue;
    }
    ASSERT_EQ(M().Objects().size(), 1u);
    const kov::TDiagramObject& o = M().Objects()[0];
    EXPECT_EQ(o.Rec.Kind, c.Kind);
    EXPECT_EQ(o.Rec.Selected, 1);
    if (c.Kind == kov::doPicture) {
      EXPECT_EQ(o.Rec.ObjRect, R(20, 20, 20 + c.Size.width(), 20 + c.Size.height()));
      const QByteArray kept(reinterpret_cast<const char*>(o.Rec.Picture.data()), static_cast<qsizetype>(o.Rec.Picture.size()));
      EXPECT_EQ(kept.contains("<svg"), c.Line == QStringLiteral("Enhanced metafile")) << "the drawing stays a drawing";
    } else {
      kov::TRichText r;
      ASSERT_TRUE(kov::ParseRichText(o.RichText, r));
      EXPECT_EQ(r.PlainText(), "T = 300 K");
    }
  }
}

}  // namespace
}  // namespace kovtest
