// The units dialog of a Function's or Procedure's equation and its units
// list, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimer>

#include "core/RoutineRecords.h"
#include "units/ui/UnitDesignationsDialog.h"
#include "views/ui/FuncProcUnits.h"

using namespace kov;

namespace {
// The units list opens on a right click on a units cell or a double click
// in the units column; what is picked there replaces the cell.
TEST(FuncProcUnits, UnitsListFillsTheCell) {
  TRoutineRec r;
  TLocalVarRec x;
  x.Name = "x";
  x.Key = "X";
  x.Units = "m";
  TLocalVarRec t;
  t.Name = "t";
  t.Key = "T";
  t.Units = "s";
  r.Locals = {x, t};
  TFuncProcUnits dlg("y = f(x, t)", &r, {{"T", 2}, {"X", 1}});
  ASSERT_EQ(dlg.Grid->rowCount(), 2);
  int opened = 0;
  const char* pick = nullptr;  // nullptr: cancel the list
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* list = qobject_cast<TSelUnitsDlg*>(QApplication::activeModalWidget());
    if (!list) return;
    ++opened;
    if (!pick) return list->reject();
    list->ListBox1->addItem(QString::fromLatin1(pick));
    list->ListBox1->setCurrentRow(list->ListBox1->count() - 1);
    list->PasteBClick();
  });
  answer.start(10);
  auto click = [&](int row, int column, QEvent::Type type, Qt::MouseButton button) {
    const QPoint at = dlg.Grid->visualItemRect(dlg.Grid->item(row, column)).center();
    QMouseEvent e(type, QPointF(at), dlg.Grid->viewport()->mapToGlobal(QPointF(at)), button, button, Qt::NoModifier);
    QApplication::sendEvent(dlg.Grid->viewport(), &e);
  };
  const int row = dlg.Grid->item(0, 0)->text() == QStringLiteral("x") ? 0 : 1;
  pick = "km";
  click(row, 1, QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(dlg.Grid->item(row, 1)->text(), QStringLiteral("km"));
  EXPECT_EQ(dlg.Grid->currentRow(), row) << "the clicked cell becomes current";
  click(1 - row, 0, QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_EQ(opened, 1) << "names take no units list";
  pick = nullptr;
  click(row, 1, QEvent::MouseButtonDblClick, Qt::LeftButton);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(dlg.Grid->item(row, 1)->text(), QStringLiteral("km")) << "a cancelled list changes nothing";
  answer.stop();
  dlg.OKBtnClick();
  EXPECT_EQ(r.Locals[0].Units, "km");
  EXPECT_EQ(r.Locals[1].Units, "s");
}


}  // namespace
