/*
 * Shows the measured variables in a five-column grid and sends typed text and clicks to the model,
 * then redraws the cells from it, so the grid is only a view. Model rows count from 1 and table
 * rows from 0; the signal lambdas and the calls that set the current cell convert between them.
 * filling_ is set while the code itself changes the grid, so that the handlers don't take those
 * changes for typing. An entry the model refuses stays pending and blocks both leaving the cell
 * and OK.
 */
#include "analysis/ui/MeasuredUncertaintiesDlg.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/Messages.h"
#include "core/WorkspaceState.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "tables/ui/TableDialogParts.h"

namespace kov {

TMeasuredUncertainties::TMeasuredUncertainties(bool tableMode, QWidget* parent)
    : TDlgForm(parent), model_(tableMode) {
  setObjectName(QStringLiteral("MeasuredUncertainties"));
  setWindowTitle(QStringLiteral("Uncertainties of Measured Variables"));
  HelpContext = tableMode ? 204 : 203;
  auto* v = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("Enter a numerical value or variable name"), this);
  label->setObjectName(QStringLiteral("Label1"));
  v->addWidget(label);
  grid_ = new QTableWidget(model_.Rows(), 5, this);
  grid_->setObjectName(QStringLiteral("Grid"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("Variable"), QStringLiteral("Value"), QStringLiteral("Units"),
                                    QStringLiteral("Absolute\nUncertainty"), QStringLiteral("Relative\nUncertainty")});
  QFont bold = grid_->horizontalHeader()->font();
  bold.setBold(true);
  grid_->horizontalHeader()->setFont(bold);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(20);
  grid_->horizontalHeader()->setDefaultSectionSize(100);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  v->addWidget(grid_);
  QPushButton* ok = AddDialogButtons(this, v, false);
  // The form fits around the grid.
  v->setSizeConstraint(QLayout::SetFixedSize);
  Refresh();
  // At most eight data rows are seen at once; more scroll.
  const int rows = std::min(model_.Rows(), 8);
  // The numbers repeat the section sizes set above. With 12 rows the data area is 8 * 20 = 160
  // pixels high, and the always visible scroll bar is counted in the width.
  grid_->setFixedSize(5 * 100 + grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth(),
                      grid_->horizontalHeader()->sizeHint().height() + rows * 20 + 2 * grid_->frameWidth());
  if (model_.Rows() >= 1) grid_->setCurrentCell(0, model_.UncertaintyColumn(1));

  connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int col) {
    // Refresh writes cell texts, which emits cellChanged again; without this test each redraw
    // would come back here as typing.
    if (filling_) return;
    // Both keys must be down: with Ctrl alone the masked value differs from the pair and only the
    // one cell is set.
    const bool all = (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) ==
                     (Qt::ControlModifier | Qt::ShiftModifier);
    TypeIntoCell(row + 1, col, grid_->item(row, col)->text(), all);
  });
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int col) { ClickCell(row + 1, col); });
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int, int, int previousRow, int previousCol) {
    if (filling_ || model_.PendingRow == 0) return;
    if (!model_.CheckEntry()) {
      // A refused entry keeps the selection on its cell.
      filling_ = true;
      grid_->setCurrentCell(model_.PendingRow - 1, model_.PendingCol);
      filling_ = false;
      Refresh();
    }
    (void)previousRow;
    (void)previousCol;
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    if (OKClick()) accept();
  });
}

void TMeasuredUncertainties::Refresh() {
  filling_ = true;
  for (int row = 1; row <= model_.Rows(); ++row)
    for (int col = 0; col < 5; ++col) {
      // Items are made on the first pass and reused afterwards; the table owns them.
      auto* item = grid_->item(row - 1, col);
      if (!item) {
        item = new QTableWidgetItem;
        grid_->setItem(row - 1, col, item);
      }
      item->setText(FromEngineText(model_.CellText(row, col)));
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      // The columns left of the units can be selected but not edited, and they get the window
      // colour to show it.
      if (col >= TMeasuredUncertaintyGrid::ColUnits) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      if (col <= TMeasuredUncertaintyGrid::ColValue) item->setBackground(palette().window());
    }
  filling_ = false;
}

void TMeasuredUncertainties::TypeIntoCell(int row, int col, const QString& text, bool toLastRow) {
  model_.SetEditText(row, col, ToEngineText(text), toLastRow);
  Refresh();
  // The typed text is passed, not the cell's, because Refresh has already replaced the cell's text
  // with what the model holds.
  TellUnkeptText(text, "the uncertainties", this);
}

void TMeasuredUncertainties::ClickCell(int row, int col) {
  model_.ClickColumn(row, col);
  Refresh();
}

bool TMeasuredUncertainties::OKClick() {
  if (!model_.CheckEntry()) {
    grid_->setCurrentCell(model_.PendingRow - 1, model_.PendingCol);
    Refresh();
    return false;
  }
  // Set before the test for a missing uncertainty, so the document counts as changed even when OK
  // is then refused.
  Workspace.DocumentSaved = false;
  if (const int row = model_.UnsetRow()) {
    ThrottledBeep();
    grid_->setCurrentCell(row - 1, model_.UncertaintyColumn(row));
    return false;
  }
  return true;
}

void TMeasuredUncertainties::CancelClick() { model_.Restore(); }

void TMeasuredUncertainties::reject() {
  CancelClick();
  TDlgForm::reject();
}

}  // namespace kov
