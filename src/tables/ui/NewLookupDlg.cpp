/*
 * Asks for the size and title of a new lookup table and makes it through NewLookupTable. The
 * constructor takes an undo copy of the current lookup table, if there is one, and proposes a
 * title. OK checks the title before making the table and leaves the dialog open when either step
 * fails; Cancel drops the undo copy.
 */
#include "tables/ui/NewLookupDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

TNewLookupDlg::TNewLookupDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("NewLookupDlg"));
  setWindowTitle(QStringLiteral("New Lookup Table"));
  HelpContext = 57;
  auto* grid = new QGridLayout;
  RowsEdit = new QSpinBox(this);
  RowsEdit->setObjectName(QStringLiteral("RowsEdit"));
  RowsEdit->setRange(1, 9000);
  RowsEdit->setValue(20);
  ColumnsEdit = new QSpinBox(this);
  ColumnsEdit->setObjectName(QStringLiteral("ColumnsEdit"));
  ColumnsEdit->setRange(1, 1000);
  ColumnsEdit->setValue(2);
  TitleEdit = new QLineEdit(this);
  TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
  TitleEdit->setMinimumWidth(160);
  grid->addWidget(new QLabel(QStringLiteral("No. of Rows"), this), 0, 0);
  grid->addWidget(RowsEdit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("No. of Columns"), this), 1, 0);
  grid->addWidget(ColumnsEdit, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Title"), this), 2, 0);
  grid->addWidget(TitleEdit, 2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] {
    CancelBtnClick();
    reject();
  });
  // The title proposed: the next number after the tables there are; the
  // current table keeps an undo copy while the dialog is open.
  TTableForm* f = Tables.TableForms[tkLookup].get();
  if (f) f->MakeUndo();
  // Without a lookup form the count is 0 and the title "Lookup 1"; with two tables it is "Lookup
  // 3". This is only a proposal, and OKBtnClick still checks it against the existing titles.
  const size_t count = f ? Tables.TableLists[tkLookup].size() : 0;
  TitleEdit->setText(QStringLiteral("Lookup %1").arg(count + 1));
  TitleEdit->selectAll();
  TellUnkeptCharactersInBoxes(this, "table texts");
}

TNewLookupDlg::~TNewLookupDlg() = default;

bool TNewLookupDlg::OKBtnClick() {
  // Trimmed first, so a title of blanks counts as empty.
  const std::string title = TrimText(ToEngineText(TitleEdit->text()));
  TTableForm* f = Tables.TableForms[tkLookup].get();
  // Filled by ExistingName; only its true or false answer matters here.
  int32_t tab = 0;
  if (title.empty() || (f && f->ExistingName(title, tab))) {
    SetMessageParam(1, "Lookup Table");
    DisplayMessage(MessageText(641), 0, true);
    TitleEdit->setFocus();
    TitleEdit->selectAll();
    return false;
  }
  if (f) f->MultipleTableRefresh();
  // A null result means no table was made, and the false returned keeps the dialog open with its
  // entries.
  return NewLookupTable(title, RowsEdit->value(), ColumnsEdit->value()) != nullptr;
}

void TNewLookupDlg::CancelBtnClick() {
  if (TTableForm* f = Tables.TableForms[tkLookup].get()) f->DisposeUndo();
}

}  // namespace kov
