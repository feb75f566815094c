#include "app/ui/DVarInfoDlg.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/CommandState.h"
#include "app/DefaultVarInfo.h"
#include "app/FrameCommands.h"
#include "app/PreferencesEdit.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "units/PreferencesFile.h"

namespace kov {

TDVarInfoDlg::TDVarInfoDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("DVarInfoDlg"));
  setWindowTitle(QStringLiteral("Default Variable Information"));
  HelpContext = 39;
  Commands.Frame.DialogActive = true;
  cancelCopy_ = Settings.DefaultVarInfo;

  auto* v = new QVBoxLayout(this);
  grid_ = new QTableWidget(DefaultVarLetters, DefaultVarColumns, this);
  grid_->setObjectName(QStringLiteral("Grid"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("First Letter"), QStringLiteral("Guess"),
                                    QStringLiteral("Lower"), QStringLiteral("Upper"),
                                    QStringLiteral("Display"), QString(), QStringLiteral("Units")});
  grid_->verticalHeader()->hide();
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->horizontalHeader()->setStretchLastSection(true);
  v->addWidget(grid_);
  auto* buttons = new QHBoxLayout;
  auto add = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    buttons->addWidget(b);
    return b;
  };
  QPushButton* store = add("Store", "Store");
  QPushButton* load = add("LoadBTN", "Load");
  buttons->addStretch(1);
  QPushButton* ok = add("OKBtn", "OK");
  QPushButton* cancel = add("CancelBtn", "Cancel");
  v->addLayout(buttons);
  resize(620, 560);

  Refresh();
  connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!refreshing_) GridSetEditText(item->row(), item->column(), item->text());
  });
  connect(grid_, &QTableWidget::cellPressed, this, &TDVarInfoDlg::CellPressed);
  connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(store, &QPushButton::clicked, this, [this] {
    Apply();
    const QString name = QFileDialog::getSaveFileName(
        this, QStringLiteral("Store Default Variable Information"),
        FromEngineText(Settings.DefaultDviFileName),
        QStringLiteral("Default Var Info (*.dvi);;KOV Preference Files (*.prf)"));
    if (!name.isEmpty()) StoreTo(QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".DVI") : name);
  });
  connect(load, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getOpenFileName(
        this, QStringLiteral("Load Default Variable Information"),
        FromEngineText(Settings.DefaultDviFileName), QStringLiteral("Default Var Info (*.dvi)"));
    if (!name.isEmpty()) LoadFrom(name);
  });
}

TDVarInfoDlg::~TDVarInfoDlg() { Commands.Frame.DialogActive = false; }

void TDVarInfoDlg::Refresh() {
  refreshing_ = true;
  for (int r = 0; r < DefaultVarLetters; ++r) {
    for (int c = 0; c < DefaultVarColumns; ++c) {
      auto* item = new QTableWidgetItem(FromEngineText(DefaultVarCellText(Settings.DefaultVarInfo, r, c)));
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      if (DefaultVarCellEditable(c)) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      if (c >= dvGuess && c <= dvUpper) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (c == dvLetter) item->setTextAlignment(Qt::AlignCenter);
      // The digits of an automatic format mean nothing: grey.
      if (c == dvDigits && Settings.DefaultVarInfo[r].Format.Kind == 3) item->setForeground(QColor(128, 128, 128));
      grid_->setItem(r, c, item);
    }
  }
  refreshing_ = false;
}

void TDVarInfoDlg::GridSetEditText(int row, int column, const QString& text) {
  if (SetDefaultVarCell(Settings.DefaultVarInfo, row, column, ToEngineText(text))) {
    if (badRow_ == row && badColumn_ == column) badRow_ = badColumn_ = -1;
  } else if (column >= dvGuess && column <= dvUpper) {
    badRow_ = row;
    badColumn_ = column;
  }
}

void TDVarInfoDlg::SetRowStyle(int row, int style) {
  if (row < 0 || row >= DefaultVarLetters) return;
  Settings.DefaultVarInfo[row].Format.Kind = static_cast<uint8_t>(std::clamp(style, 0, 3));
  Refresh();
}

void TDVarInfoDlg::SetRowDigits(int row, int digits) {
  if (row < 0 || row >= DefaultVarLetters) return;
  Settings.DefaultVarInfo[row].Format.Digits = static_cast<int16_t>(std::clamp(digits, 0, 9));
  Refresh();
}

void TDVarInfoDlg::CellPressed(int row, int column) {
  if (badRow_ >= 0) {
    // Back to the number that does not read, once.
    ThrottledBeep();
    grid_->setCurrentCell(badRow_, badColumn_);
    badRow_ = badColumn_ = -1;
    return;
  }
  if (column != dvStyle && column != dvDigits) return;
  const TDisplayFormat fmt = Settings.DefaultVarInfo[row].Format;
  if (column == dvDigits && fmt.Kind == 3) return;
  QMenu menu(this);
  if (column == dvStyle) {
    const std::pair<const char*, int> items[] = {{"&Auto", 3}, {"&Fixed decimal", 1}, {"&Exponential", 0}, {"&Hidden", 2}};
    for (const auto& [caption, style] : items) {
      QAction* a = menu.addAction(QString::fromLatin1(caption));
      a->setCheckable(true);
      a->setChecked(fmt.Kind == style);
      connect(a, &QAction::triggered, this, [this, row, style = style] { SetRowStyle(row, style); });
    }
  } else {
    for (int d = 0; d <= 9; ++d) {
      QAction* a = menu.addAction(QString::number(d));
      a->setCheckable(true);
      a->setChecked(fmt.Digits == d);
      connect(a, &QAction::triggered, this, [this, row, d] { SetRowDigits(row, d); });
    }
  }
  menu.exec(grid_->viewport()->mapToGlobal(grid_->visualRect(grid_->model()->index(row, column)).topLeft()));
}

bool TDVarInfoDlg::Apply() {
  if (badRow_ >= 0) {
    ThrottledBeep();
    grid_->setCurrentCell(badRow_, badColumn_);
    return false;
  }
  ApplyDefaultVarChanges(cancelCopy_, Settings.DefaultVarInfo);
  for (const std::string& line : DefaultVarMacroLines(cancelCopy_, Settings.DefaultVarInfo)) RecordMacroLine(line);
  return true;
}

bool TDVarInfoDlg::OKBtnClick() {
  if (!Apply()) return false;
  Workspace.DocumentSaved = false;
  accept();
  return true;
}

void TDVarInfoDlg::CancelBtnClick() { Settings.DefaultVarInfo = cancelCopy_; }

void TDVarInfoDlg::reject() {
  CancelBtnClick();
  TDlgForm::reject();
}

bool TDVarInfoDlg::StoreTo(const QString& fileName) {
  const std::string name = ToEngineText(fileName);
  if (UpperAscii(ToEngineText(QFileInfo(fileName).suffix())) == "PRF") {
    // The whole preferences file, which holds the table too; the dialog stays.
    return WritePreferencesFile(name);
  }
  Settings.DefaultDviFileName = name.substr(0, 128);
  AddSearchDirectory(ToEngineText(QFileInfo(fileName).absolutePath()) + "/");
  if (!StoreDefaultVarInfoFile(name, Settings.DefaultVarInfo)) return false;
  Workspace.DocumentSaved = false;
  accept();
  return true;
}

bool TDVarInfoDlg::LoadFrom(const QString& fileName) {
  const std::string name = ToEngineText(fileName);
  Settings.DefaultDviFileName = name.substr(0, 128);
  AddSearchDirectory(ToEngineText(QFileInfo(fileName).absolutePath()) + "/");
  if (!LoadDefaultVarInfoFile(name, Settings.DefaultVarInfo)) return false;
  Refresh();
  return true;
}

}  // namespace kov
