#include "windows/ui/InsertArrayDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/EquationEditor.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "platform/TextCodec.h"

namespace kov {

TInsertArrayDlg::TInsertArrayDlg(TEquationEditor& editor, QWidget* parent)
    : QDialog(parent), editor_(editor) {
  setObjectName(QStringLiteral("InsertArrayDlg"));
  setWindowTitle(QStringLiteral("Insert Array"));
  ArrayName = new QComboBox(this);
  ArrayName->setEditable(true);
  ArrayName->setObjectName(QStringLiteral("ArrayName"));
  ArrayName->addItem(QStringLiteral("-enter array name-"));
  Rows = new QSpinBox(this);
  Rows->setRange(1, 200);
  Rows->setValue(3);
  Columns = new QSpinBox(this);
  Columns->setRange(1, 200);
  Columns->setValue(1);
  Grid = new QTableWidget(3, 1, this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Array"), ArrayName);
  form->addRow(QStringLiteral("Rows"), Rows);
  form->addRow(QStringLiteral("Columns"), Columns);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addStretch();
  buttons->addWidget(cancel);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addWidget(Grid);
  v->addLayout(buttons);
  connect(Rows, &QSpinBox::valueChanged, this, [this](int n) {
    Grid->setRowCount(n);
    UpdateArrayGridHeadings();
  });
  connect(Columns, &QSpinBox::valueChanged, this, [this](int n) {
    Grid->setColumnCount(n);
    UpdateArrayGridHeadings();
  });
  connect(ArrayName, &QComboBox::currentTextChanged, this, [this] { UpdateArrayGridHeadings(); });
  connect(ok, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  UpdateArrayGridHeadings();
}

void TInsertArrayDlg::UpdateArrayGridHeadings() {
  const QString name = ArrayName->currentText();
  QStringList rows, cols;
  for (int r = 0; r < Grid->rowCount(); ++r) rows << QStringLiteral("  Row %1").arg(r + 1);
  for (int c = 0; c < Grid->columnCount(); ++c) {
    if (name.startsWith(QLatin1Char('-'))) cols << QStringLiteral("Column %1").arg(c + 1);
    else if (Grid->columnCount() == 1) cols << name + QStringLiteral("[i]");
    else cols << name + QStringLiteral("[i,%1]").arg(c + 1);
  }
  Grid->setVerticalHeaderLabels(rows);
  Grid->setHorizontalHeaderLabels(cols);
}

TCellGrid TInsertArrayDlg::Cells() const {
  TCellGrid cells(Grid->rowCount(), std::vector<std::string>(Grid->columnCount()));
  for (int r = 0; r < Grid->rowCount(); ++r)
    for (int c = 0; c < Grid->columnCount(); ++c)
      if (const QTableWidgetItem* it = Grid->item(r, c)) cells[r][c] = ToEngineText(it->text());
  return cells;
}

bool TInsertArrayDlg::OKBtnClick() {
  const std::string name = ToEngineText(ArrayName->currentText().trimmed()).substr(0, 30);
  if (const int message = ArrayNameMessage(name)) {
    DisplayMessage(MessageText(message), 1, true);
    return false;
  }
  const char separator = Settings.DecimalSeparator == ',' ? ':' : ';';
  const auto block = ArrayBlockLines(name, Cells(), separator, 80);
  std::vector<std::string> lines;
  for (int i = 0; i < editor_.LineCount(); ++i) lines.push_back(editor_.GetLine(i));
  // A last empty line is the text's final line break, not a line of its own.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (const std::string& l : PlaceArrayBlock(lines, name, block)) text += l + "\n";
  editor_.SetText(text);
  return true;
}

void TInsertArrayDlg::CopyArrayCells() {
  const QList<QTableWidgetSelectionRange> ranges = Grid->selectedRanges();
  if (ranges.isEmpty()) return;
  const QTableWidgetSelectionRange& r = ranges.first();
  UI().SetClipboardText(kov::CopyArrayCells(Cells(), r.topRow(), r.leftColumn(), r.bottomRow(),
                                            r.rightColumn()));
}

void TInsertArrayDlg::PasteArrayCells() {
  TCellGrid cells = Cells();
  const int row = std::max(Grid->currentRow(), 0), col = std::max(Grid->currentColumn(), 0);
  if (!kov::PasteArrayCells(cells, row, col, UI().ClipboardText())) ThrottledBeep();
  for (int r = 0; r < Grid->rowCount(); ++r)
    for (int c = 0; c < Grid->columnCount(); ++c)
      Grid->setItem(r, c, new QTableWidgetItem(FromEngineText(cells[r][c])));
}

void TInsertArrayDlg::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Copy)) return CopyArrayCells();
  if (e->matches(QKeySequence::Paste)) return PasteArrayCells();
  QDialog::keyPressEvent(e);
}

}  // namespace kov
