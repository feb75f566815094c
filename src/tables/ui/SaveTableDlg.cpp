/*
 * Lets the user pick a table window and one of its tables, then a file, and writes that table out.
 * The constructor builds the controls and ends with FormActivate, which lists the windows and
 * starts from the active one. Picking a window or table runs the change handlers, which also
 * switch the table window itself to the picked table. SaveKind holds the chosen window kind, 1 to
 * 4, or 0 for none, and TabOfKind remembers the table picked for a kind while the dialog is open.
 */
#include "tables/ui/SaveTableDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CommandState.h"
#include "app/SolveTable.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/ui/ChildForm.h"
#include "platform/TextCodec.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"

namespace kov {

namespace {

// Finds the kind whose window is the active subwindow. Returns 0 when there is no client area, no
// active subwindow or the active one is not a table window; FormActivate then picks a window
// itself.
int ActiveTableKind() {
  QMdiArea* area = FrameClientArea();
  QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
  for (int kind = 1; kind <= 4; ++kind)
    if (TTableWindow* w = TableWindowOfKind(kind); w && sub && w->SubWindow() == sub) return kind;
  return 0;
}

// The tables of a kind's window the box offers: the tabs of the parametric
// and lookup windows, the run tabs of the integral window after a Solve
// Table (each column then keeps one copy per run), none otherwise.
std::vector<std::string> TablesOfKind(int kind) {
  const TTableForm* f = kind >= 1 && kind <= 4 ? Tables.TableForms[kind].get() : nullptr;
  if (!f) return {};
  if (kind == tkParametric || kind == tkLookup) return f->TabCaptions();
  if (kind != tkIntegral || !f->Columns) return {};
  const std::vector<std::string>& runs = Commands.SolveTable.IntegralRunTabs;
  // Run tabs need one copy per run in every column: with 3 runs, a single column holding 2 copies
  // makes the list empty, and the table box is then hidden.
  for (const TTableColumn* c = f->Columns.get(); c; c = c->Next.get())
    if (c->RunData.size() != runs.size()) return {};
  return runs;
}

// The 0-based table of a kind's window shown now.
int CurrentTableOfKind(int kind) {
  const TTableForm* f = kind >= 1 && kind <= 4 ? Tables.TableForms[kind].get() : nullptr;
  if (!f) return 0;
  // TabIndex already counts from 0, while TableNo counts from 1: TableNo 3 gives 2.
  return kind == tkIntegral ? f->TabIndex : f->TableNo - 1;
}

}  // namespace

TSaveTableDlg::TSaveTableDlg(QWidget* parent) : QDialog(parent) {
  // Shared program state, lowered again in the destructor: it stays up until the dialog object is
  // destroyed, not merely closed.
  Commands.Frame.DialogActive = true;
  setWindowTitle(QStringLiteral("Save Table"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Table"), this);
  auto* form = new QVBoxLayout(group);
  WhichTableBox = new QComboBox(group);
  WhichTableBox->setMaxVisibleItems(4);
  TableIDBox = new QComboBox(group);
  form->addWidget(WhichTableBox);
  form->addWidget(TableIDBox);
  layout->addWidget(group);
  IncludeHeadersCB = new QCheckBox(QStringLiteral("Include column header information"), this);
  LookupTextFormatCB = new QCheckBox(QStringLiteral("Use KOV Lookup file text format"), this);
  TransposeCB = new QCheckBox(QStringLiteral("Transpose rows and columns"), this);
  layout->addWidget(IncludeHeadersCB);
  layout->addWidget(LookupTextFormatCB);
  layout->addWidget(TransposeCB);
  connect(LookupTextFormatCB, &QCheckBox::toggled, this, [this](bool on) { TransposeCB->setVisible(!on); });
  auto* buttons = new QDialogButtonBox(this);
  OKBtn = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The activated signal fires for a user's pick but not for setCurrentIndex, so filling the boxes
  // in code does not run these handlers. TableIDFill calls TableIDBoxChange itself for that
  // reason.
  connect(WhichTableBox, qOverload<int>(&QComboBox::activated), this, [this](int) { WhichTableBoxChange(); });
  connect(TableIDBox, qOverload<int>(&QComboBox::activated), this, [this](int) { TableIDBoxChange(); });
  ChooseFile = [this](const QString& title, const QString& name, int filter) {
    const QStringList filters = {QStringLiteral("Text file (*.txt)"), QStringLiteral("Comma-separated values (*.csv)"),
                                 QStringLiteral("KOV Lookup table (*.lkt)")};
    // A name typed without its extension gets the one of the file type
    // chosen: the extension decides what is written.
    const QStringList extensions = {QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("lkt")};
    QFileDialog dialog(this, title);
    dialog.setObjectName(QStringLiteral("SaveTableFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // The filter number counts from 1 and the lists from 0: filter 3 picks the lookup type and the
    // lkt suffix.
    dialog.selectNameFilter(filters[filter - 1]);
    dialog.setDefaultSuffix(extensions[filter - 1]);
    // The suffix follows the type picked in the chooser. The captured local lists stay valid
    // because exec runs inside this function and the connection ends with the dialog. A filter
    // that is not found gives -1, which max turns into 0, the txt suffix.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
      dialog.setDefaultSuffix(extensions[std::max<qsizetype>(0, filters.indexOf(chosen))]);
    });
    if (!name.isEmpty()) dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
  };
  FormActivate();
}

TSaveTableDlg::~TSaveTableDlg() { Commands.Frame.DialogActive = false; }

void TSaveTableDlg::FormActivate() {
  SaveKind = ActiveTableKind();
  TabOfKind.fill(0);
  WhichTableBox->clear();
  int select = -1;
  // Kinds without a form are skipped, so a row number is not a kind, and the kind is kept as item
  // data. With forms for kinds 2 and 4 alone, they are rows 0 and 1, and an active kind 4 sets
  // select to 1.
  for (int kind = 1; kind <= 4; ++kind) {
    if (!Tables.TableForms[kind]) continue;
    std::string caption;
    GetTableKindCaption(kind, caption);
    WhichTableBox->addItem(FromEngineText(caption), kind);
    if (kind == SaveKind) select = WhichTableBox->count() - 1;
  }
  // When the active window is not a listed table window, the first listed one is taken. An empty
  // list leaves the index at -1.
  if (select < 0 && WhichTableBox->count() > 0) {
    select = 0;
    SaveKind = WhichTableBox->itemData(0).toInt();
  }
  WhichTableBox->setCurrentIndex(select);
  // The table shown now becomes the remembered one, so opening the dialog does not switch the
  // window to another table.
  if (SaveKind >= 1 && SaveKind <= 4) TabOfKind[SaveKind] = CurrentTableOfKind(SaveKind);
  TableIDFill();
  OKBtn->setEnabled(SaveKind > 0);
}

void TSaveTableDlg::TableIDFill() {
  const std::vector<std::string> tables = TablesOfKind(SaveKind);
  const bool tabbed = !tables.empty();
  TableIDBox->setVisible(tabbed);
  if (!tabbed) return;
  TableIDBox->clear();
  for (const std::string& c : tables) TableIDBox->addItem(FromEngineText(c));
  TableIDBox->setCurrentIndex(TabOfKind[SaveKind]);
  TableIDBoxChange();
}

void TSaveTableDlg::TableIDBoxChange() {
  TTableForm* f = SaveKind >= 1 && SaveKind <= 4 ? Tables.TableForms[SaveKind].get() : nullptr;
  // The window is switched just when the pick differs from the table shown. A form without a
  // window gets its TabIndex set and its change handler called directly. SaveTableFile receives
  // the kind but no table number, so the switch has to come before the save.
  if (f && TableIDBox->currentIndex() >= 0 && TableIDBox->currentIndex() != CurrentTableOfKind(SaveKind)) {
    if (TTableWindow* w = TableWindowOfKind(SaveKind)) w->SelectTab(TableIDBox->currentIndex());
    else {
      f->TabIndex = TableIDBox->currentIndex();
      f->TabControl1Change();
    }
  }
  OKBtn->setEnabled(true);
}

void TSaveTableDlg::WhichTableBoxChange() {
  // The pick is stored under the old kind before SaveKind changes, so coming back to that window
  // selects the same table. isHidden reports an explicit hide even while the dialog is not on
  // screen, which isVisible would not.
  if (SaveKind > 0 && !TableIDBox->isHidden()) TabOfKind[SaveKind] = TableIDBox->currentIndex();
  SaveKind = WhichTableBox->currentData().toInt();
  TableIDFill();
  OKBtn->setEnabled(true);
}

bool TSaveTableDlg::OKBtnClick() {
  if (SaveKind < 1 || SaveKind > 4 || !Tables.TableForms[SaveKind]) return false;
  std::string kindCaption;
  GetTableKindCaption(SaveKind, kindCaption);
  const bool tabbed = !TableIDBox->isHidden();
  QString title = QStringLiteral("Save ") + FromEngineText(kindCaption);
  if (tabbed) title += QStringLiteral(":") + TableIDBox->currentText();
  const QString name = tabbed ? TableIDBox->currentText() : FromEngineText(kindCaption);
  // Proposes the lookup type for the lookup window and plain text for the others. An empty name
  // means the chooser was cancelled, and nothing is written.
  const QString file = ChooseFile(title, name, SaveKind == tkLookup ? 3 : 1);
  if (file.isEmpty()) return false;
  TSaveTableOptions o;
  o.IncludeHeaders = IncludeHeadersCB->isChecked();
  o.LookupTextFormat = LookupTextFormatCB->isChecked();
  o.Transpose = TransposeCB->isChecked();
  const std::string fileName = ToFileName(file);
  const bool written = SaveTableFile(fileName, SaveKind, o);
  AddSearchDirectory(ToFileName(QFileInfo(file).absolutePath()) + "/");
  return written;
}

}  // namespace kov
