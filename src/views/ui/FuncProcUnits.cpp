#include "views/ui/FuncProcUnits.h"

#include <algorithm>

#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/WorkspaceState.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "units/ui/UnitDesignationsDialog.h"

namespace kov {

TFuncProcUnits::TFuncProcUnits(const std::string& caption, TRoutineRec* routine,
                               std::vector<TRoutineUnitsEntry> entries, QWidget* parent)
    : QDialog(parent), routine_(routine), entries_(std::move(entries)) {
  setObjectName(QStringLiteral("FuncProcUnits"));
  setWindowTitle(caption.empty() ? QStringLiteral("Enter units for the following variables")
                                 : FromEngineText(caption));
  // The grid and its buttons are in the bold dialog font.
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  Grid = new QTableWidget(static_cast<int>(entries_.size()), 2, this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setHorizontalHeaderLabels({QStringLiteral("VARIABLE"), QStringLiteral("UNITS")});
  Grid->verticalHeader()->hide();
  Grid->setColumnWidth(0, 128);
  Grid->setColumnWidth(1, 206);
  if (routine_) {
    const auto rows = RoutineUnitsRows(entries_, *routine_, Workspace.MainProblem);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      // Names and units are drawn centred, near the top of their cells.
      auto* name = new QTableWidgetItem(FromEngineText(rows[i].Name));
      name->setFlags(Qt::ItemIsEnabled);  // only the units are edited
      name->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
      Grid->setItem(i, 0, name);
      auto* units = new QTableWidgetItem(FromEngineText(rows[i].Units));
      units->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
      Grid->setItem(i, 1, units);
    }
  }
  // Rows of 24 pixels, header included, columns 128 and 206 wide. With
  // fewer than five rows the grid shrinks to show them all and drops its
  // scroll bar; from five rows on it keeps five rows and scrolls vertically.
  // Its size is fixed so the layout cannot squeeze it into scrolling.
  constexpr int kRowHeight = 24;
  const int dataRows = static_cast<int>(entries_.size());
  Grid->horizontalHeader()->setFixedHeight(kRowHeight);
  Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  for (int i = 0; i < dataRows; ++i) Grid->setRowHeight(i, kRowHeight);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const bool scrolls = dataRows + 1 >= 5;
  Grid->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  const int frame = 2 * Grid->frameWidth();
  const int shownRows = std::min(dataRows, 4);
  const int scrollBar = scrolls ? Grid->verticalScrollBar()->sizeHint().width() : 0;
  Grid->setFixedSize(128 + 206 + frame + scrollBar, kRowHeight * (shownRows + 1) + frame);
  // The first units cell is current, so typing goes straight into units.
  if (!entries_.empty()) Grid->setCurrentCell(0, 1);
  // A right click on a units cell, or a double click in the units column,
  // offers the list of units.
  Grid->viewport()->installEventFilter(this);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* h = new QHBoxLayout(this);
  h->addWidget(Grid);
  h->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  h->setSizeConstraint(QLayout::SetFixedSize);
  TellUnkeptCharactersInBoxes(this, "the units");
}

void TFuncProcUnits::OKBtnClick() {
  if (!routine_) return;
  std::vector<std::string> units;
  for (int i = 0; i < Grid->rowCount(); ++i)
    units.push_back(Grid->item(i, 1) ? ToEngineText(Grid->item(i, 1)->text()) : std::string());
  if (ApplyRoutineUnits(entries_, units, *routine_, Workspace.MainProblem))
    Workspace.DocumentSaved = false;
}

void TFuncProcUnits::UnitsListClick() {
  TSelUnitsDlg list(this);
  // At the dialog's right edge, a little above it; when that leaves the
  // screen, to the left of the units column instead.
  const QRect frame = frameGeometry();
  QPoint at(frame.right() + 1, frame.top() - 36);
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen && at.x() + list.frameGeometry().width() > screen->availableGeometry().right())
    at.rx() -= list.frameGeometry().width() + 160 + 10;
  list.move(at);
  if (list.exec() != QDialog::Accepted || list.SelectedUnits.empty()) return;
  const int row = Grid->currentRow();
  if (row < 0) return;
  if (QTableWidgetItem* cell = Grid->item(row, 1)) cell->setText(FromEngineText(list.SelectedUnits));
  else Grid->setItem(row, 1, new QTableWidgetItem(FromEngineText(list.SelectedUnits)));
  Grid->viewport()->update();
}

bool TFuncProcUnits::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Grid->viewport()) {
    auto* m = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && m->button() == Qt::RightButton) {
      const QModelIndex at = Grid->indexAt(m->position().toPoint());
      if (at.isValid() && at.column() == 1) {
        Grid->setCurrentCell(at.row(), 1);
        UnitsListClick();
      }
      return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && Grid->currentColumn() == 1) {
      UnitsListClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFuncProcUnits::mouseDoubleClickEvent(QMouseEvent* event) {
  if (Grid->currentColumn() == 1) UnitsListClick();
  else QDialog::mouseDoubleClickEvent(event);
}

int TFuncProcUnits::exec() {
  if (entries_.empty() || !routine_) return QDialog::Rejected;
  return QDialog::exec();
}

}  // namespace kov
