// The diagram's "Change Window Size" dialog and the Resize window command
// that uses it, and the captions of the object dialogs opened from the
// diagram.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>
#include <string>

#include "FrameTest.h"
#include "diagram/DiagramEditing.h"
#include "diagram/DiagramModel.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramTestSeams.h"
#include "diagram/ui/DiagramZoomDlg.h"
#include "plot/ui/ObjectDialogs.h"
#include "plot/ui/PlotTestSeams.h"

namespace kovtest {
namespace {

TEST(DiagZoomFactor, EachChoiceGivesItsFactor) {
  struct Case {
    const char* why;
    int choice, typed, factor;
  } cases[] = {
      {"50%", kov::dzScale50, 300, 50},
      {"75%", kov::dzScale75, 300, 75},
      {"125%", kov::dzScale125, 300, 125},
      {"150%", kov::dzScale150, 300, 150},
      {"200%", kov::dzScale200, 300, 200},
      {"fit is negative whatever was typed", kov::dzFitToWindow, 300, -100},
      {"the typed value", kov::dzEnterValue, 300, 300},
      {"a typed value below the range", kov::dzEnterValue, 2, 10},
      {"a typed value above the range", kov::dzEnterValue, 5000, 1000},
      {"no choice fits", -1, 300, -100},
  };
  for (const Case& c : cases) EXPECT_EQ(kov::DiagZoomFactor(c.choice, c.typed), c.factor) << c.why;
}

TEST(DiagZoomDlg, OpensOnFitAndTypingChoosesEnterValue) {
  kov::TDiagZoomDlg d;
  EXPECT_EQ(d.windowTitle().toStdString(), "Change Window Size");
  const char* captions[] = {"50%", "75%", "125%", "150%", "200%", "Fit to Window", "Enter Value"};
  for (int i = 0; i < kov::DiagZoomChoiceCount; ++i)
    EXPECT_EQ(d.Choice(i)->text().toStdString(), captions[i]) << i;
  EXPECT_EQ(d.ChosenIndex(), kov::dzFitToWindow);
  EXPECT_EQ(d.SpinScale()->minimum(), 10);
  EXPECT_EQ(d.SpinScale()->maximum(), 1000);
  EXPECT_EQ(d.SpinScale()->value(), 100);
  EXPECT_EQ(d.Factor(), -100);
  d.Choice(kov::dzScale150)->setChecked(true);
  EXPECT_EQ(d.Factor(), 150);
  d.SpinScale()->setValue(240);
  EXPECT_EQ(d.ChosenIndex(), kov::dzEnterValue);
  EXPECT_EQ(d.Factor(), 240);
}

class DiagramZoomTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    kov::Diagram().Clear();
    form = kov::DiagramForm();
    ASSERT_NE(form, nullptr);
    Trigger("DiagramWindow1");
    form->SubWindow()->setGeometry(0, 0, 700, 500);
    FlushEvents();
  }
  void TearDown() override {
    kov::DiagramTestSeams().ExecDiagramZoom = savedZoom_;
    kov::PlotTestSeams().ExecBoxDialog = savedBox_;
    kov::PlotTestSeams().ExecLineDialog = savedLine_;
    if (form && form->EditMode()) form->SetEditMode(false);
    kov::Diagram().Clear();
    FrameTest::TearDown();
  }
  kov::TDiagramObject& AddObject(uint8_t kind, int l, int t, int r, int b) {
    kov::TDiagramObject o = kov::NewDrawingObject(kov::Diagram(), kind, 0);
    o.Rec.ObjRect = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                     static_cast<int16_t>(b)};
    kov::Diagram().Objects().push_back(o);
    return kov::Diagram().Objects().back();
  }
  void DoubleClick(QPoint p) {
    QWidget* s = form->Surface();
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(p), QPointF(s->mapToGlobal(p)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &e);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(p), QPointF(s->mapToGlobal(p)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(s, &up);
  }
  kov::TDiagramForm* form = nullptr;

 private:
  std::function<int(kov::TDiagZoomDlg&)> savedZoom_ = kov::DiagramTestSeams().ExecDiagramZoom;
  std::function<int(kov::TPlotBoxDlg&)> savedBox_ = kov::PlotTestSeams().ExecBoxDialog;
  std::function<int(kov::TPlotLineDlg&)> savedLine_ = kov::PlotTestSeams().ExecLineDialog;
};

// "200%" doubles the items; Cancel leaves them.
TEST_F(DiagramZoomTest, ResizeWindowZoomsByTheChosenFactor) {
  AddObject(kov::doRectangle, 20, 20, 120, 70);
  kov::DiagramTestSeams().ExecDiagramZoom = [](kov::TDiagZoomDlg& d) {
    d.Choice(kov::dzScale200)->setChecked(true);
    d.accept();
    return d.result();
  };
  kov::DiagramResizeWindow(*form);
  const kov::TSmallRect& r = kov::Diagram().Objects()[0].Rec.ObjRect;
  EXPECT_EQ(r.Right - r.Left, 200);
  EXPECT_EQ(r.Bottom - r.Top, 100);

  kov::DiagramTestSeams().ExecDiagramZoom = [](kov::TDiagZoomDlg& d) {
    d.Choice(kov::dzScale50)->setChecked(true);
    d.reject();
    return d.result();
  };
  kov::DiagramResizeWindow(*form);
  EXPECT_EQ(kov::Diagram().Objects()[0].Rec.ObjRect.Right - kov::Diagram().Objects()[0].Rec.ObjRect.Left, 200);
}

// The shared object dialogs say that they edit a diagram's object.
TEST_F(DiagramZoomTest, ObjectDialogsFromTheDiagramAreCaptionedForIt) {
  if (!form->EditMode()) Trigger("ShowDiagramToolBar");
  ASSERT_TRUE(form->EditMode());
  AddObject(kov::doRectangle, 300, 300, 360, 340);
  AddObject(kov::doLine, 50, 60, 250, 60);
  std::string boxTitle, lineTitle;
  kov::PlotTestSeams().ExecBoxDialog = [&boxTitle](kov::TPlotBoxDlg& d) {
    boxTitle = d.windowTitle().toStdString();
    return 0;
  };
  kov::PlotTestSeams().ExecLineDialog = [&lineTitle](kov::TPlotLineDlg& d) {
    lineTitle = d.windowTitle().toStdString();
    return 0;
  };
  DoubleClick({330, 320});
  DoubleClick({150, 60});
  EXPECT_EQ(boxTitle, "Diagram Object Characteristics");
  EXPECT_EQ(lineTitle, "Diagram Line Characteristics");
}

}  // namespace
}  // namespace kovtest
