// The diagram window in the program's frame on the offscreen platform: a
// value typed into an input feeds the solution and the output shows the
// result; a refused value keeps the editor open; a hot area opens its child
// window; a document keeps its diagram through a save and a reopening; the
// background picture is shown or, when unreadable, reported once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>


#include "FrameTest.h"
#include "TypedText.h"
#include "app/DocumentFile.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/BinaryIO.h"
#include "diagram/DiagramDocument.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramValues.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramHotAreas.h"
#include "diagram/ui/DiagramInputEditor.h"

using namespace kov;
using kovtest::FlushEvents;

namespace {

std::vector<char> FileBytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The diagram's two sections as a document stores them.
std::vector<uint8_t> DiagramSections() {
  TByteWriter w;
  WriteDocumentDiagram(w, false, Diagram());
  WriteDiagramObjectsSection(w, false, Diagram(), Workspace.Document.ReportText);
  return w.Data;
}

class DiagramFormTest : public kovtest::FrameTest {
 protected:
  void TearDown() override {
    Diagram().Clear();
    kovtest::FrameTest::TearDown();
  }
  // y = 2*x + 1 checked, with x an input and y an output of the diagram.
  TDiagramForm* InputOutputDiagram() {
    Type("y = 2*x + 1\n");
    Trigger("CheckFormat1");
    x = VarNo("x");
    y = VarNo("y");
    if (x <= 0 || y <= 0) return nullptr;
    Workspace.MainProblem->Var(y)->Format = MakeFormat(fkFixed, 1);
    TDiagramTextRec& in = Diagram().NewText("", dkInput, 0);
    in.VarIndex = static_cast<int16_t>(x);
    in.Value = 1;
    in.Text = "1";
    in.ShowUnits = 0;
    TDiagramTextRec& out = Diagram().NewText("", dkOutput, 0);
    out.VarIndex = static_cast<int16_t>(y);
    out.ShowUnits = 0;
    Trigger("DiagramWindow1");
    TDiagramForm* form = DiagramForm();
    if (!form) return nullptr;
    form->Surface()->grab();  // a paint measures the items
    return form;
  }
  // A left click at P of the window's surface.
  static void Click(TDiagramForm* form, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF local(p);
    const QPointF global(form->Surface()->mapToGlobal(p));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(form->Surface(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(form->Surface(), &release);
    FlushEvents();
  }
  // Clicks into the value box of text item Index and types Text, then Enter.
  static void TypeInto(TDiagramForm* form, int index, const QString& text) {
    const TDiagramTextRec& item = Diagram().Texts[static_cast<size_t>(index)];
    Click(form, QPoint(item.Bounds.Left + item.ValueOffset + 3, item.Bounds.Top + 5));
    QLineEdit* edit = form->Inputs().Editor();
    ASSERT_TRUE(edit->isVisible()) << "the click opened the editor";
    edit->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    FlushEvents();
  }
  int x = 0, y = 0;
};

}  // namespace

// A string typed into a diagram input with a character the diagram cannot
// keep (an emoji; its texts are Windows-1252) is stored with "?" and the user
// is told so once the input holds it; accents and the euro sign get no word.
TEST_F(DiagramFormTest, ATypedStringInputTellsWhatItCannotKeep) {
  Type("y$ = x$\n");
  Trigger("CheckFormat1");
  const int xs = VarNo("x$");
  ASSERT_GT(xs, 0);
  TDiagramTextRec& in = Diagram().NewText("", dkInput, 0);
  in.VarIndex = static_cast<int16_t>(xs);
  in.Text = "a";
  in.ShowUnits = 0;
  Trigger("DiagramWindow1");
  TDiagramForm* form = DiagramForm();
  ASSERT_NE(form, nullptr);
  form->Surface()->grab();
  struct {
    QString typed;
    std::string kept;
    size_t told;
  } cases[] = {
      {QString::fromUtf8("W\xC3\xA4rme \xE2\x82\xAC"), "W\xE4rme \x80", 0},
      {QStringLiteral("W") + kovtest::Emoji(), "W?", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    const size_t before = Interface().Shown.size();
    TypeInto(form, 0, c.typed);
    EXPECT_FALSE(form->Inputs().Editor()->isVisible()) << "Enter committed the text";
    EXPECT_EQ(Diagram().Texts[0].Text, c.kept);
    const std::vector<std::string> said = kovtest::UnkeptWarnings(Interface().Shown, before);
    ASSERT_EQ(said.size(), c.told);
    if (c.told) {
      EXPECT_NE(said[0].find("U+1F600"), std::string::npos) << said[0];
    }
  }
}

TEST_F(DiagramFormTest, TypedInputSolvesAndTheOutputShowsTheResult) {
  TDiagramForm* form = InputOutputDiagram();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(frame->ActiveChild(), form);
  EXPECT_FALSE(form->EditMode());
  EXPECT_TRUE(form->HasInput());
  TypeInto(form, 0, QStringLiteral("4"));
  EXPECT_FALSE(form->Inputs().Editor()->isVisible()) << "Enter committed the value";
  EXPECT_EQ(Diagram().Texts[0].Value, 4);
  EXPECT_EQ(Diagram().Texts[0].Text, "4");
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  // y = 2 * 4 + 1 = 9 by hand; shown in y's format (fixed, one decimal).
  EXPECT_EQ(Workspace.MainProblem->Var(y)->Value, 9);
  EXPECT_EQ(ComposeTextItem(Diagram().Texts[1], true).Text(), "y = 9.0");
  EXPECT_EQ(frame->ActiveChild(), form) << "the active diagram shows the results instead of the Solution window";
  form->Surface()->grab();
  EXPECT_NE(Diagram().Texts[1].Bounds.Right, 9999) << "the output was drawn and measured";
  // A changed input makes the shown values those of an earlier solution.
  TypeInto(form, 0, QStringLiteral("5"));
  EXPECT_FALSE(Workspace.SolutionAvailable);
  EXPECT_EQ(ComposeTextItem(Diagram().Texts[1], true).Value, std::string("\x01") + "9.0" + "\x01");
  Trigger("Solve1");
  EXPECT_EQ(ComposeTextItem(Diagram().Texts[1], true).Text(), "y = 11.0");
}

TEST_F(DiagramFormTest, RefusedValueKeepsTheEditorOpenWithOneMessage) {
  TDiagramForm* form = InputOutputDiagram();
  ASSERT_NE(form, nullptr);
  ForgetReportedMessage();
  TypeInto(form, 0, QStringLiteral("abc"));
  EXPECT_NE(LastReportedMessage().find("Illegal input for x."), std::string::npos) << LastReportedMessage();
  EXPECT_TRUE(form->Inputs().Editor()->isVisible());
  EXPECT_TRUE(form->Inputs().InputErrorPending);
  EXPECT_EQ(Diagram().Texts[0].Value, 1) << "the item keeps its value";
  // Tried again within the second: refused without a second message.
  ForgetReportedMessage();
  EXPECT_FALSE(form->UnloadHide());
  EXPECT_EQ(LastReportedMessage(), "");
  // A value out of the limits names them.
  Workspace.MainProblem->Var(x)->Lower = 0;
  Workspace.MainProblem->Var(x)->Upper = 10;
  form->Inputs().LastInputMessageTick = -1000000;
  form->Inputs().Editor()->setText(QStringLiteral("50"));
  EXPECT_FALSE(form->UnloadHide());
  EXPECT_NE(LastReportedMessage().find("must be between"), std::string::npos) << LastReportedMessage();
  // The Solve command goes no further while the value is refused.
  Trigger("Solve1");
  EXPECT_FALSE(Workspace.SolutionAvailable);
  form->Inputs().Editor()->setText(QStringLiteral("2"));
  Trigger("Solve1");
  EXPECT_EQ(Workspace.MainProblem->Var(y)->Value, 5);
}

TEST_F(DiagramFormTest, HotAreaOpensItsChildWindowAndTheButtonsLeadBack) {
  TDiagramForm* form = InputOutputDiagram();
  ASSERT_NE(form, nullptr);
  Diagram().AddHotArea("Pump", {300, 10, 360, 60}, 0);
  Diagram().NewText("Inside the pump", dkText, 1);
  form->Surface()->grab();
  Click(form, QPoint(320, 30));
  TDiagramForm* child = HotAreaWindow(0);
  ASSERT_NE(child, nullptr) << "the click opened the child window";
  EXPECT_TRUE(child->IsShown());
  EXPECT_EQ(child->WindowLevel, 1);
  EXPECT_EQ(child->ParentLevel, 0);
  EXPECT_EQ(child->windowTitle(), QStringLiteral("Pump"));
  EXPECT_EQ(frame->ActiveChild(), child);
  EXPECT_FALSE(child->GotoDBtn()->isHidden()) << "a child window has its home button";
  EXPECT_TRUE(child->UpaLevelBtn()->isHidden()) << "opened from the main window: no up button";
  // A second hot area of the same name (other letter case) opens the same window.
  Diagram().AddHotArea("PUMP", {300, 100, 360, 150}, 0);
  EXPECT_EQ(OpenHotAreaWindow(1), child);
  // A disabled hot area opens only with Ctrl and Shift held.
  child->GotoDBtn()->click();
  FlushEvents();
  EXPECT_FALSE(child->IsShown());
  EXPECT_EQ(frame->ActiveChild(), form);
  Diagram().HotAreas[0].Enabled = 0;
  Click(form, QPoint(320, 30));
  EXPECT_FALSE(child->IsShown());
  Click(form, QPoint(320, 30), Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(child->IsShown());
  // File/New frees the child windows with the diagram.
  Workspace.DocumentSaved = true;
  Trigger("New1");
  FlushEvents();
  EXPECT_EQ(HotAreaWindow(0), nullptr);
  EXPECT_TRUE(Diagram().Texts.empty());
}

TEST_F(DiagramFormTest, DocumentKeepsItsDiagramThroughSaveAndReopen) {
  TDiagramForm* form = InputOutputDiagram();
  ASSERT_NE(form, nullptr);
  TypeInto(form, 0, QStringLiteral("4"));
  Diagram().AddHotArea("Pump", {300, 10, 360, 60}, 0);
  Trigger("Solve1");
  QTemporaryDir dir;
  auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  SaveDocument(path("first.KOV").toStdString(), false, false, false);
  ASSERT_TRUE(Workspace.DocumentSaved);
  const std::vector<uint8_t> sections = DiagramSections();
  Trigger("New1");
  ASSERT_TRUE(Diagram().Texts.empty());
  ASSERT_TRUE(frame->OpenFileName(path("first.KOV").toStdString()));
  FlushEvents();
  ASSERT_EQ(Diagram().Texts.size(), 2u);
  EXPECT_EQ(Diagram().Texts[0].Text, "4");
  ASSERT_EQ(Diagram().HotAreas.size(), 1u);
  form = DiagramForm();
  ASSERT_NE(form, nullptr);
  frame->Item("DiagramWindow1")->trigger();
  FlushEvents();
  form->Surface()->grab();
  EXPECT_NE(Diagram().Texts[1].Bounds.Right, 9999) << "the reopened diagram is drawn";
  TDiagramForm* child = OpenHotAreaWindow(0);
  EXPECT_NE(child, nullptr) << "its hot area opens a child window again";
  if (child) child->Hide();
  // Solved again as it was before the save: the diagram writes the same
  // bytes as it did then.
  frame->Item("DiagramWindow1")->trigger();
  FlushEvents();
  Trigger("Solve1");
  EXPECT_EQ(ComposeTextItem(Diagram().Texts[1], true).Text(), "y = 9.0");
  EXPECT_EQ(DiagramSections(), sections);
  // Saved, reopened, solved and saved again: the same file.
  SaveDocument(path("second.KOV").toStdString(), false, false, false);
  Trigger("New1");
  ASSERT_TRUE(frame->OpenFileName(path("second.KOV").toStdString()));
  frame->Item("DiagramWindow1")->trigger();
  FlushEvents();
  DiagramForm()->Surface()->grab();
  Trigger("Solve1");
  DiagramForm()->Surface()->grab();
  SaveDocument(path("third.KOV").toStdString(), false, false, false);
  const std::vector<char> a = FileBytes(path("second.KOV")), b = FileBytes(path("third.KOV"));
  ASSERT_FALSE(a.empty());
  size_t differ = 0;
  while (differ < a.size() && differ < b.size() && a[differ] == b[differ]) ++differ;
  EXPECT_EQ(differ, a.size()) << "the second save is byte for byte the first";
  EXPECT_EQ(a.size(), b.size());
}

TEST_F(DiagramFormTest, BackgroundPictureShownOrReportedOnce) {
  TDiagramForm* form = InputOutputDiagram();
  ASSERT_NE(form, nullptr);
  QImage red(40, 30, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  TDiagramBackground& b = Diagram().Main.Background;
  b.Present = true;
  b.Bits.assign(png.begin(), png.end());
  b.OriginX = 200;
  b.OriginY = 100;
  QImage shot = form->Surface()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(210, 110), QColor(Qt::red)) << "the picture lies at its origin";
  EXPECT_EQ(shot.pixelColor(250, 110), QColor(Qt::white)) << "at its own size";
  // Bytes no reader knows: reported once, kept as they are.
  ForgetReportedMessage();
  b.Bits = {0xDE, 0xAD, 0xBE, 0xEF};
  form->Surface()->grab();
  FlushEvents();
  EXPECT_NE(LastReportedMessage().find("background picture"), std::string::npos) << LastReportedMessage();
  EXPECT_TRUE(Diagram().BackgroundReported);
  ForgetReportedMessage();
  form->Surface()->grab();
  FlushEvents();
  EXPECT_EQ(LastReportedMessage(), "");
  EXPECT_EQ(b.Bits, (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
}

TEST_F(DiagramFormTest, EmptyDiagramShowsItsThreeLinesAndEditModeItsStatusBar) {
  Trigger("DiagramWindow1");
  TDiagramForm* form = DiagramForm();
  ASSERT_NE(form, nullptr);
  const QImage shot = form->Surface()->grab().toImage();
  int dark = 0;
  for (int yy = 0; yy < 60; ++yy)
    for (int xx = 0; xx < 200; ++xx) dark += shot.pixelColor(xx, yy).lightness() < 128;
  EXPECT_GT(dark, 50) << "the three help lines";
  form->SetEditMode(true);
  form->FormActivate();
  EXPECT_FALSE(form->StatusBar()->isHidden());
  form->SetEditMode(false);
  EXPECT_TRUE(form->StatusBar()->isHidden());
}

TEST_F(DiagramFormTest, DropDownListFeedsItsStringToTheSolution) {
  Type("t$ = s$\n");
  Trigger("CheckFormat1");
  const int s = VarNo("s$"), t = VarNo("t$");
  ASSERT_GT(s, 0);
  ASSERT_GT(t, 0);
  TDiagramTextRec& in = Diagram().NewText("", dkInput, 0);
  in.VarIndex = static_cast<int16_t>(s);
  in.HasDropDown = true;
  in.DropDownStrings = {"Water", "Air", "Steam"};
  in.DropDownIndex = 0;
  TDiagramTextRec& out = Diagram().NewText("", dkOutput, 0);
  out.VarIndex = static_cast<int16_t>(t);
  Trigger("DiagramWindow1");
  TDiagramForm* form = DiagramForm();
  ASSERT_NE(form, nullptr);
  form->Surface()->grab();
  TDropDown* list = form->Inputs().DropDownOf(0);
  ASSERT_NE(list, nullptr) << "the string input shows a drop-down list";
  EXPECT_EQ(list->count(), 3);
  EXPECT_TRUE(list->isEnabled()) << "enabled in run mode";
  EXPECT_EQ(list->x(), Diagram().Texts[0].Bounds.Left + Diagram().Texts[0].ValueOffset) << "after the name";
  list->setCurrentIndex(2);
  FlushEvents();
  EXPECT_EQ(Diagram().Texts[0].DropDownIndex, 2);
  EXPECT_EQ(GetStringConstant(static_cast<int>(Workspace.MainProblem->Var(s)->Value)), "Steam");
  Trigger("Solve1");
  ASSERT_TRUE(Workspace.SolutionAvailable);
  EXPECT_EQ(ComposeTextItem(Diagram().Texts[1], true).Value, "Steam");
  // Edit mode disables the list.
  form->SetEditMode(true);
  EXPECT_FALSE(list->isEnabled());
}

TEST_F(DiagramFormTest, CalculateButtonSolvesAndTheDiagramShowsTheResult) {
  TDiagramForm* form = InputOutputDiagram();
  ASSERT_NE(form, nullptr);
  TypeInto(form, 0, QStringLiteral("3"));
  // In edit mode a calculate button does nothing.
  form->SetEditMode(true);
  form->doCalcButtonSolve(0, 0, true);
  EXPECT_FALSE(Workspace.SolutionAvailable);
  form->SetEditMode(false);
  form->doCalcButtonSolve(0, 0, true);
  FlushEvents();
  ASSERT_TRUE(Workspace.SolutionAvailable);
  EXPECT_FALSE(kov::Run.QuietCalculation);
  EXPECT_EQ(ComposeTextItem(Diagram().Texts[1], true).Text(), "y = 7.0");  // 2 * 3 + 1
  EXPECT_EQ(frame->ActiveChild(), form);
}

TEST_F(DiagramFormTest, ReleasingCtrlOrShiftInTheInputEditorEndsTheHotAreaOutlines) {
  TDiagramForm* form = InputOutputDiagram();
  ASSERT_NE(form, nullptr);
  const TSmallRect b = Diagram().Texts[0].Bounds;
  Click(form, QPoint(b.Right - 5, (b.Top + b.Bottom) / 2));
  QWidget* editor = form->Inputs().Editor();
  ASSERT_TRUE(editor->isVisible());
  // Keys go to the editor, which holds the focus; what it leaves goes on to the window.
  QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QApplication::sendEvent(editor, &ctrl);
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
  QApplication::sendEvent(editor, &shift);
  ASSERT_TRUE(form->Editor().ShowHotAreas());
  QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::sendEvent(editor, &shiftUp);
  EXPECT_FALSE(form->Editor().ShowHotAreas());
  QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
  QApplication::sendEvent(editor, &ctrlUp);
}

// The in-place editor knows its input by its place in the list; Undo brings
// back a list in another order. What was typed must reach the input it was
// typed into, never the one that takes that place after the Undo.
TEST_F(DiagramFormTest, UndoWhileTypingKeepsTheTypedValueWithItsOwnInput) {
  Type("y = 2*x + z\n");
  Trigger("CheckFormat1");
  const int xv = VarNo("x"), zv = VarNo("z");
  ASSERT_GT(xv, 0);
  ASSERT_GT(zv, 0);
  for (int v : {zv, xv}) {
    TDiagramTextRec& in = Diagram().NewText("1", dkInput, 0);
    in.VarIndex = static_cast<int16_t>(v);
    in.Value = 1;
    in.ShowUnits = 0;
  }
  Workspace.MainProblem->Var(xv)->Value = 1;
  Workspace.MainProblem->Var(zv)->Value = 1;
  // Undo copies taken with z first; then x is brought to the front.
  Diagram().MakeBackup();
  std::swap(Diagram().Texts[0], Diagram().Texts[1]);
  Trigger("DiagramWindow1");
  TDiagramForm* form = DiagramForm();
  ASSERT_NE(form, nullptr);
  form->Surface()->grab();
  ASSERT_FALSE(form->EditMode());
  ASSERT_EQ(Diagram().Texts[0].VarIndex, xv);
  form->LoadShow(0);
  ASSERT_TRUE(form->Inputs().Editor()->isVisible());
  form->Inputs().Editor()->setText(QStringLiteral("7"));
  form->Editor().Undo();
  EXPECT_EQ(Diagram().Texts[0].VarIndex, zv) << "Undo restored the old order";
  EXPECT_TRUE(TDiagramForm::CommitAllInputs());
  EXPECT_EQ(Workspace.MainProblem->Var(xv)->Value, 7) << "the value typed for x";
  EXPECT_EQ(Workspace.MainProblem->Var(zv)->Value, 1) << "z was not typed into";
  EXPECT_EQ(Diagram().Texts[0].Value, 1) << "z's input keeps its value";
}

// Removing items shifts the inputs behind them in the list; the value being
// typed still belongs to the input it was typed into.
TEST_F(DiagramFormTest, DeletingItemsWhileTypingKeepsTheTypedValueWithItsOwnInput) {
  Type("y = 2*x + z\n");
  Trigger("CheckFormat1");
  const int xv = VarNo("x"), zv = VarNo("z");
  ASSERT_GT(xv, 0);
  ASSERT_GT(zv, 0);
  Diagram().NewText("Inputs", dkText, 0);
  for (int v : {xv, zv}) {
    TDiagramTextRec& in = Diagram().NewText("1", dkInput, 0);
    in.VarIndex = static_cast<int16_t>(v);
    in.Value = 1;
    in.ShowUnits = 0;
  }
  Workspace.MainProblem->Var(xv)->Value = 1;
  Workspace.MainProblem->Var(zv)->Value = 1;
  Trigger("DiagramWindow1");
  TDiagramForm* form = DiagramForm();
  ASSERT_NE(form, nullptr);
  form->Surface()->grab();
  ASSERT_FALSE(form->EditMode());
  form->LoadShow(1);
  ASSERT_TRUE(form->Inputs().Editor()->isVisible());
  form->Inputs().Editor()->setText(QStringLiteral("7"));
  Diagram().Texts[0].Selected = 1;  // the heading goes
  form->Editor().DeleteSelection();
  ASSERT_EQ(Diagram().Texts.size(), 2u);
  EXPECT_TRUE(TDiagramForm::CommitAllInputs());
  EXPECT_EQ(Workspace.MainProblem->Var(xv)->Value, 7) << "the value typed for x";
  EXPECT_EQ(Workspace.MainProblem->Var(zv)->Value, 1) << "z was not typed into";
}
