// The print selection list: OK writes the checks, Cancel keeps the flags,
// a click on a line (box or text) toggles it once.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/ProgramState.h"
#include "core/ui/DialogForm.h"
#include "core/ui/PrintSelectDlg.h"

using namespace kov;

namespace {

void ClickAt(QWidget* w, QPoint at) {
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(t, at, w->mapToGlobal(at), Qt::LeftButton,
                  t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
}

std::vector<TPrintMember> ThreePlots() { return {{"Plot 1", true}, {"Pressure", false}, {"Plot 3", true}}; }

TEST(PrintSelectDlg, OkWritesChecksCancelKeepsFlags) {
  {
    TPrintSelectDlg dlg(psmPlots, ThreePlots());
    EXPECT_EQ(dlg.windowTitle(), "Select Plots to print");
    ASSERT_EQ(dlg.ListBox()->count(), 3);
    EXPECT_EQ(dlg.CheckedCount(), 0);  // not counted for plots
    dlg.NoneButton()->click();
    dlg.ListBox()->item(1)->setCheckState(Qt::Checked);
    dlg.OKBtn()->click();
    EXPECT_EQ(dlg.Result(), 2);
    EXPECT_FALSE(dlg.Members()[0].Flag);
    EXPECT_TRUE(dlg.Members()[1].Flag);
  }
  {
    TPrintSelectDlg dlg(psmSolution, ThreePlots());
    EXPECT_EQ(dlg.CheckedCount(), 2);
    dlg.AllButton()->click();
    dlg.OKBtn()->click();
    EXPECT_EQ(dlg.Result(), 1);
  }
  {
    TPrintSelectDlg dlg(psmSolution, ThreePlots());
    dlg.AllButton()->click();
    dlg.CancelBtn()->click();
    EXPECT_EQ(dlg.Result(), 2);  // the flags as they were: two of three
    EXPECT_FALSE(dlg.Members()[1].Flag);
  }
}

// Escape and the close box are Cancel too: the flags stay as they were and
// the result describes them, so the caller's box keeps its state.
TEST(PrintSelectDlg, EscapeAndCloseBoxCancel) {
  const struct {
    const char* how;
    std::vector<TPrintMember> members;
    int result;
  } cases[] = {
      {"escape", {{"a", true}, {"b", true}, {"c", true}}, 1},
      {"close", {{"a", true}, {"b", true}, {"c", true}}, 1},
      {"escape", ThreePlots(), 2},
      {"close", {{"a", false}, {"b", false}}, 0},
  };
  for (const auto& c : cases) {
    TPrintSelectDlg dlg(psmParametric, c.members);
    dlg.show();
    dlg.AllButton()->click();
    if (c.members.front().Flag) dlg.NoneButton()->click();
    if (std::string(c.how) == "escape") {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&dlg, &press);
    } else {
      dlg.close();
    }
    EXPECT_FALSE(dlg.isVisible()) << c.how;
    EXPECT_EQ(dlg.Result(), c.result) << c.how;
    for (size_t i = 0; i < c.members.size(); ++i) EXPECT_EQ(dlg.Members()[i].Flag, c.members[i].Flag) << c.how;
  }
}

TEST(PrintSelectDlg, ClickOnLineOrBoxTogglesOnce) {
  TPrintSelectDlg dlg(psmPlots, ThreePlots());
  dlg.show();
  QListWidget* list = dlg.ListBox();
  const QRect line = list->visualItemRect(list->item(1));
  // On the text of the line.
  ClickAt(list->viewport(), QPoint(line.right() - 10, line.center().y()));
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
  // On the box at the line's left end.
  ClickAt(list->viewport(), QPoint(line.left() + 10, line.center().y()));
  EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
}

}  // namespace

// The list opens at its smallest size, 508 by 174 at 96 pixels per inch
// (scaled by the screen's), and can be made larger but not smaller.
TEST(PrintSelectDlg, OpensAtItsSmallestSize) {
  const int ppi = kov::Program.ScreenPixelsPerInch;
  for (int mode : {psmPlots, psmSolution, psmIntegral}) {
    TPrintSelectDlg dlg(mode, ThreePlots());
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.size(), QSize(508 * ppi / 96, 174 * ppi / 96)) << mode;
    EXPECT_EQ(dlg.minimumSize(), QSize(508 * ppi / 96, 174 * ppi / 96)) << mode;
    dlg.resize(700, 400);
    EXPECT_EQ(dlg.size(), QSize(700, 400)) << mode;
    dlg.resize(100, 100);
    EXPECT_EQ(dlg.size(), dlg.minimumSize()) << mode;
  }
}

// F1 opens the help topic of the list of lookup tables; the other lists
// have none and F1 does nothing there.
TEST(PrintSelectDlg, F1OpensTheLookupListsHelpTopic) {
  std::vector<int> opened;
  const THelpHandler before = SetApplicationHelpHandler([&opened](int topic) { opened.push_back(topic); });
  for (const int mode : {psmLookup, psmPlots}) {
    TPrintSelectDlg dlg(mode, {{"Plot 1", true}, {"Pressure", false}});
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &f1);
  }
  SetApplicationHelpHandler(before);
  EXPECT_EQ(opened, std::vector<int>{174});
}
