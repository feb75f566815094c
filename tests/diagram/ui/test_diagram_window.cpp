// The diagram window as a user meets it: a front end drawn in edit mode over
// a background picture (an input, an output, a drop-down list, a radio group
// and a calculate button), then used in run mode: a typed value, a chosen
// string and a chosen radio button reach the solution through the button,
// and the output shows the value worked out by hand.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "FrameTest.h"
#include "core/Numbers.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramValues.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramButtonDlgs.h"
#include "diagram/ui/DiagramControls.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramInputEditor.h"

using namespace kov;
using kovtest::FlushEvents;

namespace {

class DiagramWindowTest : public kovtest::FrameTest {
 protected:
  void TearDown() override {
    Diagram().Clear();
    kovtest::FrameTest::TearDown();
  }
  static void Click(TDiagramForm* form, QPoint p) {
    const QPointF local(p);
    const QPointF global(form->Surface()->mapToGlobal(p));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->Surface(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->Surface(), &release);
    FlushEvents();
  }
  static QPoint ValueBox(int index) {
    const TDiagramTextRec& item = Diagram().Texts[static_cast<size_t>(index)];
    return {item.Bounds.Left + item.ValueOffset + 3, item.Bounds.Top + 5};
  }
  static TDiagramTextRec Item(uint8_t kind, int var) {
    TDiagramTextRec t;
    t.Kind = kind;
    t.VarIndex = static_cast<int16_t>(var);
    t.ShowUnits = 0;
    if (kind == dkInput) {
      t.Value = 1;
      t.Text = "1";
    }
    return t;
  }
  static std::string Shown(int index) { return ComposeTextItem(Diagram().Texts[static_cast<size_t>(index)], true).Text(); }
};

}  // namespace

TEST_F(DiagramWindowTest, AFrontEndDrawnInEditModeSolvesInRunMode) {
  Type("y = k*x + 1\nt$ = s$\n");
  Trigger("CheckFormat1");
  const int x = VarNo("x"), y = VarNo("y"), s = VarNo("s$"), t = VarNo("t$");
  ASSERT_TRUE(x > 0 && y > 0 && s > 0 && t > 0);
  Workspace.MainProblem->Var(y)->Format = MakeFormat(fkFixed, 1);
  Trigger("DiagramWindow1");
  TDiagramForm* form = DiagramForm();
  ASSERT_NE(form, nullptr);

  // The background: a blue picture the size of the window.
  QImage blue(600, 400, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  blue.save(&buffer, "PNG");
  TDiagramBackground& b = Diagram().Main.Background;
  b.Present = true;
  b.Bits.assign(png.begin(), png.end());

  // Edit mode: the items are placed through the editor and the dialogs.
  form->SetEditMode(true);
  ASSERT_TRUE(form->EditMode());
  const int in = form->Editor().AddTextItem(Item(dkInput, x), {20, 150});
  const int out = form->Editor().AddTextItem(Item(dkOutput, y), {20, 190});
  TDiagramTextRec list = Item(dkInput, s);
  list.ShowUnits = 1;  // a string input shown as a drop-down list
  list.HasDropDown = true;
  list.DropDownStrings = {"Water", "Air", "Steam"};
  list.Value = 1;
  list.Text = "";
  const int drop = form->Editor().AddTextItem(list, {20, 230});
  const int fluid = form->Editor().AddTextItem(Item(dkOutput, t), {20, 270});
  ASSERT_EQ(Diagram().Texts.size(), 4u);
  kovtest::WhenShown<TRadioDlg>([](TRadioDlg* d) {
    d->GroupCaption->setText(QStringLiteral("Slope"));
    d->SpinButtons->setValue(2);
    d->PickButton(0);
    d->Memo1->setPlainText(QStringLiteral("k = 2"));
    d->PickButton(1);
    d->ButtonCaption->setText(QStringLiteral("steep"));
    Q_EMIT d->ButtonCaption->textEdited(QStringLiteral("steep"));
    d->Memo1->setPlainText(QStringLiteral("k = 5"));
    d->PickButton(0);
    d->OKBtn->click();
  });
  ASSERT_TRUE(ExecRadioGroupDialog(*form, -1, QPoint(250, 20)));
  ASSERT_EQ(Diagram().RadioGroups.size(), 1u);
  EXPECT_EQ(Diagram().RadioGroups[0].ButtonTexts, (std::vector<std::string>{"k = 2", "k = 5"}));
  ASSERT_TRUE(ExecButtonDialog(*form, -1, dbCalculate, QPoint()));
  ASSERT_EQ(Diagram().Buttons.size(), 1u);
  form->Surface()->grab();
  // While editing, a click on an input selects it instead of opening it.
  Click(form, ValueBox(in));
  EXPECT_FALSE(form->Inputs().Editor()->isVisible());

  // Run mode: type x = 4 and choose "Air", then press the button.
  form->SetEditMode(false);
  Diagram().UnselectAll(0);
  QImage shot = form->Surface()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(590, 390), QColor(Qt::blue)) << "the background lies under the items";
  Click(form, ValueBox(in));
  QLineEdit* edit = form->Inputs().Editor();
  ASSERT_TRUE(edit->isVisible()) << "run mode opens the input for typing";
  edit->setText(QStringLiteral("4"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(edit, &enter);
  FlushEvents();
  ASSERT_NE(form->Inputs().DropDownOf(drop), nullptr);
  form->Inputs().DropDownOf(drop)->setCurrentIndex(1);
  FlushEvents();
  form->Controls().Sync();
  QAbstractButton* calculate = form->Controls().ButtonWidget(0);
  ASSERT_NE(calculate, nullptr);
  calculate->click();
  FlushEvents();
  ASSERT_TRUE(Workspace.SolutionAvailable);
  EXPECT_EQ(Shown(out), "y = 9.0") << "the first radio button: k = 2, y = 2*4 + 1";
  EXPECT_EQ(ComposeTextItem(Diagram().Texts[static_cast<size_t>(fluid)], true).Value, "Air");

  // The other radio button, then the button again: y = 5*4 + 1.
  QRadioButton* steep = nullptr;
  for (QRadioButton* r : form->Controls().RadioGroupWidget(0)->findChildren<QRadioButton*>())
    if (r->text() == QStringLiteral("steep")) steep = r;
  ASSERT_NE(steep, nullptr);
  steep->click();
  FlushEvents();
  EXPECT_EQ(Diagram().RadioGroups[0].Chosen, 1);
  form->Controls().ButtonWidget(0)->click();
  FlushEvents();
  EXPECT_EQ(Shown(out), "y = 21.0");
}
