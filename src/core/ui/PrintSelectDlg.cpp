/*
 * Shows a check list of members and turns the ticked boxes into flags and a result code. The
 * constructor copies the starting flags into savedFlags_ and adds one row per member in order, so
 * row i, members_[i] and savedFlags_[i] belong together. OK reads the rows through Checks() and
 * lets ApplyPrintSelection work out the result; leaving in another way goes through reject(),
 * which puts savedFlags_ back. Both paths set result_ before the dialog closes.
 */
#include "core/ui/PrintSelectDlg.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ProgramState.h"
#include "core/ui/DialogForm.h"
#include "platform/TextCodec.h"

namespace kov {

TPrintSelectDlg::TPrintSelectDlg(int mode, std::vector<TPrintMember> members, QWidget* parent)
    : QDialog(parent), mode_(mode), members_(std::move(members)) {
  setWindowTitle(FromEngineText(PrintSelectCaption(mode)));
  setSizeGripEnabled(true);
  const int ppi = Program.ScreenPixelsPerInch;
  // Multiplying before dividing keeps the integer scaling from losing its fraction early: at 144
  // pixels per inch the minimum is 762 by 261.
  setMinimumSize(508 * ppi / 96, 174 * ppi / 96);

  list_ = new QListWidget(this);
  list_->setObjectName("ListBox");
  savedFlags_ = FlagsOf(members_);
  for (const TPrintMember& m : members_) {
    auto* item = new QListWidgetItem(FromEngineText(m.Caption), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(m.Flag ? Qt::Checked : Qt::Unchecked);
  }
  // A click anywhere on a line toggles it, not only on its box; a click on
  // the box has toggled it already (the change comes before the click).
  connect(list_, &QListWidget::itemChanged, this, [this] { boxToggled_ = true; });
  // A press starts afresh, since the space key or the All and None buttons may have set the flag
  // after the last click.
  connect(list_, &QListWidget::itemPressed, this, [this] { boxToggled_ = false; });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (!boxToggled_) item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    // The setCheckState above raises itemChanged itself, which sets the flag again, so it is
    // cleared last.
    boxToggled_ = false;
  });
  // In the two modes excluded here the count stays at 0.
  if (mode != psmDiagram && mode != psmPlots)
    checkedCount_ = static_cast<int>(std::count(savedFlags_.begin(), savedFlags_.end(), true));

  auto make = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    return b;
  };
  ok_ = make("OKBtn", "OK");
  cancel_ = make("CancelBtn", "Cancel");
  all_ = make("AllButton", "All");
  none_ = make("NoneButton", "None");
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(all_, &QPushButton::clicked, this, [this] { SetAllChecks(true); });
  connect(none_, &QPushButton::clicked, this, [this] { SetAllChecks(false); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(all_);
  buttons->addWidget(none_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  // It opens at its smallest size, not at the taller size its list asks for.
  resize(minimumSize());
}

std::vector<bool> TPrintSelectDlg::Checks() const {
  std::vector<bool> checks;
  for (int i = 0; i < list_->count(); ++i) checks.push_back(list_->item(i)->checkState() == Qt::Checked);
  return checks;
}

void TPrintSelectDlg::SetAllChecks(bool on) {
  for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TPrintSelectDlg::OKBtnClick() {
  const std::vector<bool> checks = Checks();
  result_ = ApplyPrintSelection(mode_, members_, checks);
  // The integral mode recounts from the boxes, and rows past the first MaxIntegralPrintFlags do
  // not count; other modes keep the count taken at opening.
  if (mode_ == psmIntegral) {
    checkedCount_ = 0;
    for (size_t i = 0; i < checks.size() && i < MaxIntegralPrintFlags; ++i) checkedCount_ += checks[i] ? 1 : 0;
  }
  accept();
}

void TPrintSelectDlg::CancelBtnClick() { reject(); }

void TPrintSelectDlg::keyPressEvent(QKeyEvent* event) {
  const int topic = PrintSelectHelpContext(mode_);
  // F1 with a modifier, or in a mode without a positive topic, goes on to QDialog, which also
  // handles Escape and Enter.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && topic > 0) {
    ApplicationHelpContext(topic);
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TPrintSelectDlg::reject() {
  // However the list is left without OK, the caller's box shows the flags
  // as they were, not "none".
  for (size_t i = 0; i < members_.size(); ++i) members_[i].Flag = savedFlags_[i];
  // Set before the base call, which closes the dialog and signals its listeners.
  result_ = SelectionResult(savedFlags_);
  QDialog::reject();
}

}  // namespace kov
