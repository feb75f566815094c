// The Solution window and the Format Selected Variables dialog on a solved
// problem, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QMouseEvent>
#include <QThread>
#include <QToolButton>

#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "windows/SolutionState.h"
#include "windows/ui/FormatSolnDlg.h"
#include "windows/ui/SolutionForm.h"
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

TEST_F(SolutionFormTest, PrintDrawsTheTabWithoutTouchingTheScreen) {
  TSolutionForm form(nullptr);
  form.resize(600, 300);
  form.ShowSolution();
  Flush();
  const size_t hits = form.Hits().size();
  QImage page(800, 400, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    form.Print(painter, 0, 90);
  }
  int ink = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixelColor(x, y) != QColor(Qt::white)) ++ink;
  EXPECT_GT(ink, 200);
  EXPECT_EQ(form.Hits().size(), hits) << "the screen's rectangles stay";
}

}  // namespace
