// The units dialog of a Function's or Procedure's equation and its units
// list, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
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

// Few entries: the grid shows every row in full, with no scroll bar, the
// names unscrolled in a 128-pixel column beside a 206-pixel units column,
// and the first entry's units cell current.
TEST(FuncProcUnits, FewEntriesShowWithoutScrolling) {
  TRoutineRec r;
  TLocalVarRec a;
  a.Name = "Area";
  a.Key = "AREA";
  a.Units = "m^2";
  TLocalVarRec l;
  l.Name = "Length";
  l.Key = "LENGTH";
  l.Units = "m";
  r.Locals = {a, l};
  TFuncProcUnits dlg("y = f(Area, Length)", &r, {{"AREA", 1}, {"LENGTH", 2}});
  dlg.show();
  QApplication::processEvents();
  QTableWidget* g = dlg.Grid;
  ASSERT_EQ(g->rowCount(), 2);
  EXPECT_EQ(g->columnWidth(0), 128);
  EXPECT_EQ(g->columnWidth(1), 206);
  EXPECT_FALSE(g->verticalScrollBar()->isVisible());
  EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
  EXPECT_EQ(g->horizontalScrollBar()->value(), 0) << "the names are not scrolled";
  EXPECT_EQ(g->horizontalHeader()->height(), 24);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(g->rowHeight(row), 24);
    const QRect cell = g->visualItemRect(g->item(row, 0)).united(g->visualItemRect(g->item(row, 1)));
    EXPECT_TRUE(g->viewport()->rect().contains(cell)) << "row " << row << " is cut off";
  }
  // Header and two rows of 24 pixels, no more: not the five rows of a
  // longer list.
  EXPECT_EQ(g->viewport()->height(), 2 * 24);
  EXPECT_EQ(g->viewport()->width(), 128 + 206);
  EXPECT_EQ(g->currentRow(), 0);
  EXPECT_EQ(g->currentColumn(), 1);
  // The grid's text is bold and each cell's text centred across the cell.
  EXPECT_TRUE(g->font().bold());
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column)
      EXPECT_TRUE(g->item(row, column)->textAlignment() & Qt::AlignHCenter) << row << "," << column;
}

}  // namespace
