/*
 * Asks how clipboard text is to be pasted into the lookup table and carries out the paste.
 * LookupPasteSpecial runs the dialog and, once it is accepted, passes the option and the start
 * column to PasteIntoLookup. That function hands them on through fields of the table model, since
 * Paste takes no arguments, and then resets the option.
 */
#include "tables/ui/LookupPasteDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "app/CommandState.h"
#include "core/ui/TestSeams.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "tables/ui/TablesTestSeams.h"

namespace kov {

TLookupTablePaste::TLookupTablePaste(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("LookupTablePaste"));
  setWindowTitle(QStringLiteral("Paste Special into Lookup Table"));
  HelpContext = 451;
  // Stays set for the life of the dialog object; the destructor clears it.
  Commands.Frame.DialogActive = true;
  auto* layout = new QVBoxLayout(this);
  auto* options = new QGroupBox(QStringLiteral("Options"), this);
  options->setObjectName(QStringLiteral("OptionsRG"));
  auto* o = new QVBoxLayout(options);
  const char* items[3] = {"Paste data starting in row 1", "Paste column names and data",
                          "Paste column names, units, and data"};
  for (int i = 0; i < 3; ++i) {
    OptionsRG[i] = new QRadioButton(QString::fromLatin1(items[i]), options);
    OptionsRG[i]->setObjectName(QStringLiteral("Option%1").arg(i));
    o->addWidget(OptionsRG[i]);
  }
  OptionsRG[0]->setChecked(true);
  layout->addWidget(options);
  auto* start = new QHBoxLayout;
  RowEdit = new QSpinBox(this);
  RowEdit->setObjectName(QStringLiteral("RowEdit"));
  RowEdit->setRange(1, 99999999);
  RowEdit->setValue(1);
  RowEdit->setMinimumWidth(110);
  auto* label = new QLabel(QStringLiteral("Start paste in column "), this);
  label->setBuddy(RowEdit);
  start->addWidget(label);
  start->addWidget(RowEdit);
  start->addStretch(1);
  layout->addLayout(start);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TLookupTablePaste::~TLookupTablePaste() { Commands.Frame.DialogActive = false; }

// The index of the checked radio is the paste option itself, so the order of the captions in the
// constructor matters.
int32_t TLookupTablePaste::Option() const {
  for (int32_t i = 0; i < 3; ++i)
    if (OptionsRG[i]->isChecked()) return i;
  return 0;
}

void PasteIntoLookup(TTableWindow& window, int32_t option, int32_t startColumn) {
  TTableForm* f = Tables.TableForms[tkLookup].get();
  if (!f) return;
  // Values out of range are pulled in: option 5 becomes 2, and column 0 becomes 1.
  f->PasteOption = std::clamp(option, 0, 2);
  f->Col = std::max(startColumn, 1);
  // "Starting in row 1" means it: a plain paste otherwise starts in the
  // current row.
  if (f->PasteOption == 0) f->Row = 1;
  // Option, column and row have to be in the model before this call.
  window.Paste();
  // The paste may have replaced the model; the option goes back on the one
  // there is now.
  if (TTableForm* m = Tables.TableForms[tkLookup].get()) m->PasteOption = 0;
}

void LookupPasteSpecial(TTableWindow& window) {
  TLookupTablePaste dlg(&window);
  // Any result but Accepted returns before the model is touched. The dialog object outlives its
  // closing, so its controls can still be read below.
  if (ExecDialog(TablesTestSeams().ExecLookupPaste, dlg) != QDialog::Accepted) return;
  PasteIntoLookup(window, dlg.Option(), dlg.RowEdit->value());
}

}  // namespace kov
