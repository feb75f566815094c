#include "windows/ui/VarInfoDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Numbers.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "windows/VarInfoFile.h"

namespace kov {

TVarInfoDlg::TVarInfoDlg(bool unitsMode, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Variable Information"));
  setModal(true);
  resize(800, 373);
  setMinimumHeight(200);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  showArrays_ = new QCheckBox(QStringLiteral("Show array variables"), this);
  showStrings_ = new QCheckBox(QStringLiteral("Show string variables"), this);
  blocks_ = new QComboBox(this);
  guessValue_ = new QComboBox(this);
  guessValue_->addItems({QStringLiteral("  Guess"), QStringLiteral("  Value")});
  auto* open = new QToolButton(this);
  open->setText(QStringLiteral("Open"));
  open->setToolTip(QStringLiteral("Open Variable Info file"));
  auto* save = new QToolButton(this);
  save->setText(QStringLiteral("Save"));
  save->setToolTip(QStringLiteral("Save Variable Info file"));
  top->addWidget(showArrays_);
  top->addWidget(showStrings_);
  top->addWidget(blocks_, 1);
  top->addWidget(guessValue_);
  top->addWidget(open);
  top->addWidget(save);
  layout->addLayout(top);
  grid_ = new QTableWidget(this);
  grid_->verticalHeader()->setVisible(false);
  grid_->verticalHeader()->setDefaultSectionSize(18);
  layout->addWidget(grid_, 1);
  auto* bottom = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* apply = new QPushButton(QStringLiteral("Apply"), this);
  auto* print = new QPushButton(QStringLiteral("Print"), this);
  update_ = new QPushButton(QStringLiteral("Update"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  for (QPushButton* b : {ok, apply, print, update_, cancel}) bottom->addWidget(b);
  layout->addLayout(bottom);

  model_.Open(unitsMode);
  for (const TVarInfoBlock& b : model_.Blocks()) blocks_->addItem(FromEngineText(b.Caption));
  blocks_->setVisible(model_.Blocks().size() > 1);
  blocks_->setCurrentIndex(model_.SelectedBlock());
  showArrays_->setChecked(model_.ShowArrays);
  showStrings_->setChecked(model_.ShowStrings);
  Refresh();

  connect(blocks_, &QComboBox::currentIndexChanged, this, [this](int i) {
    model_.SelectBlock(i);
    Refresh();
  });
  connect(showArrays_, &QCheckBox::toggled, this, [this](bool on) {
    model_.ShowArrays = on;
    model_.BuildRows();
    Refresh();
  });
  connect(showStrings_, &QCheckBox::toggled, this, [this](bool on) {
    model_.ShowStrings = on;
    model_.BuildRows();
    Refresh();
  });
  connect(guessValue_, &QComboBox::currentIndexChanged, this, [this](int i) {
    model_.ShowValues = i == 1;
    Refresh();
  });
  connect(grid_, &QTableWidget::cellChanged, this, &TVarInfoDlg::ItemChanged);
  connect(grid_, &QTableWidget::cellClicked, this, &TVarInfoDlg::CellClicked);
  connect(ok, &QPushButton::clicked, this, &TVarInfoDlg::OkClick);
  connect(apply, &QPushButton::clicked, this, &TVarInfoDlg::ApplyClick);
  connect(print, &QPushButton::clicked, this, &TVarInfoDlg::OkClick);
  connect(update_, &QPushButton::clicked, this, &TVarInfoDlg::UpdateClick);
  connect(cancel, &QPushButton::clicked, this, &TVarInfoDlg::CancelClick);
  connect(save, &QToolButton::clicked, this, &TVarInfoDlg::SaveFileClick);
  connect(open, &QToolButton::clicked, this, &TVarInfoDlg::OpenFileClick);
  if (unitsMode && grid_->rowCount() > 0) grid_->setCurrentCell(0, vcUnits);
}

TVarInfoDlg::~TVarInfoDlg() = default;

void TVarInfoDlg::Refresh() {
  filling_ = true;
  const int cols = model_.ColumnCount();
  grid_->clear();
  grid_->setColumnCount(cols);
  grid_->setRowCount(model_.RowCount());
  QStringList headings = {QStringLiteral("Variable"), model_.ShowValues ? QStringLiteral("Value") : QStringLiteral("Guess"),
                          QStringLiteral("Lower"), QStringLiteral("Upper"), QString(), QStringLiteral("Display"),
                          QString(), QStringLiteral("Units"), QStringLiteral("Key"), QStringLiteral("Comment")};
  grid_->setHorizontalHeaderLabels(headings.mid(0, cols));
  const int widths[] = {150, 94, 94, 94, 16, 16, 16, 140, 30, 200};
  for (int c = 0; c < cols; ++c) grid_->setColumnWidth(c, widths[c]);
  grid_->horizontalHeader()->setStretchLastSection(true);
  for (int r = 0; r < model_.RowCount(); ++r) {
    for (int c = 0; c < cols; ++c) {
      auto* item = new QTableWidgetItem(FromEngineText(model_.CellText(r, c)));
      Qt::ItemFlags flags = Qt::ItemIsEnabled;
      if (model_.CellSelectable(r, c)) flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
      item->setFlags(flags);
      if (c >= vcGuess && c <= vcUpper) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (c == vcName) item->setTextAlignment(Qt::AlignCenter);
      if (model_.CellGrey(r, c)) item->setForeground(QColor(128, 128, 128));
      if (model_.CellBold(r, c)) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
      }
      grid_->setItem(r, c, item);
    }
  }
  update_->setEnabled(Workspace.SolutionAvailable && model_.RowCount() > 0);
  filling_ = false;
}

void TVarInfoDlg::TypeIntoCell(int row, int col, const QString& text) {
  model_.SetEditText(row, col, ToEngineText(text));
  Refresh();
}

void TVarInfoDlg::ItemChanged(int row, int col) {
  if (filling_) return;
  const QTableWidgetItem* item = grid_->item(row, col);
  if (!item) return;
  const QString text = item->text();
  QMetaObject::invokeMethod(this, [this, row, col, text]() { TypeIntoCell(row, col, text); }, Qt::QueuedConnection);
}

void TVarInfoDlg::CellClicked(int row, int col) {
  if (row < 0 || row >= model_.RowCount()) return;
  QMenu menu(this);
  const QRect cell = grid_->visualItemRect(grid_->item(row, col));
  const QPoint at = grid_->viewport()->mapToGlobal(cell.topLeft());
  if (col == vcFormat) {
    const struct { const char* text; int kind; } items[] = {
        {"&Auto", fkAutomatic}, {"&Fixed decimal", fkFixed}, {"&Exponential", fkExponential},
        {"En&gineering", fkEngineering}, {"&Time", fkTime}};
    for (const auto& i : items)
      menu.addAction(QString::fromLatin1(i.text), this, [this, row, k = i.kind]() { model_.SetFormatKind(row, k); Refresh(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Copy to rows below"), this, [this, row]() { model_.CopyToRowsBelow(row, vcFormat); Refresh(); });
    menu.exec(at);
  } else if (col == vcDigits) {
    for (int d = 0; d <= 9; ++d)
      menu.addAction(QString::number(d), this, [this, row, d]() { model_.SetDigits(row, d); Refresh(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Copy to rows below"), this, [this, row]() { model_.CopyToRowsBelow(row, vcDigits); Refresh(); });
    menu.exec(at);
  } else if (col == vcHighlight) {
    const struct { const char* text; int h; } items[] = {{"Normal", 1}, {"Underline", 2}, {"Bold", 3}, {"Boxed", 4}, {"Hidden", 0}};
    for (const auto& i : items)
      menu.addAction(QString::fromLatin1(i.text), this, [this, row, h = i.h]() { model_.SetHighlight(row, h); Refresh(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Copy to rows below"), this, [this, row]() { model_.CopyToRowsBelow(row, vcHighlight); Refresh(); });
    menu.exec(at);
  } else if (col == vcKey) {
    model_.ToggleKey(row);
    Refresh();
  }
}

void TVarInfoDlg::OkClick() {
  if (!model_.Commit()) {
    if (model_.PendingRow >= 0) grid_->setCurrentCell(model_.PendingRow, model_.PendingCol);
    Refresh();
    return;
  }
  accept();
}

void TVarInfoDlg::ApplyClick() {
  model_.Commit();
  Refresh();
}

void TVarInfoDlg::CancelClick() { reject(); }

void TVarInfoDlg::reject() {
  model_.Restore();
  QDialog::reject();
}

void TVarInfoDlg::UpdateClick() {
  model_.UpdateGuesses();
  Refresh();
}

void TVarInfoDlg::SaveFileClick() {
  const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save Variable Information"), QString(),
                                                    QStringLiteral("Variable Info files (*.VAR);;Text files (*.TXT);;All files (*)"));
  if (name.isEmpty()) return;
  std::string file = ToEngineText(name);
  AddSearchDirectory(file.substr(0, file.find_last_of('/')));
  SaveVarInfoFile(file, model_.Shown(), DocumentFile);
}

void TVarInfoDlg::OpenFileClick() {
  const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Open Variable Info file"), QString(),
                                                    QStringLiteral("Variable Info Files (*.VAR);;Text Files (*.TXT);;All Files (*)"));
  if (name.isEmpty()) return;
  const std::string file = ToEngineText(name);
  AddSearchDirectory(file.substr(0, file.find_last_of('/')));
  Workspace.CurrentProblem = model_.Shown();
  ReadVarInfoFile(file, false, false, DocumentFile);
  Refresh();
}

}  // namespace kov
