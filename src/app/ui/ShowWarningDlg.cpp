/*
 * Asks after a calculation whether the warnings should be shown. AskToShowWarnings runs the
 * dialog, opens the warnings on Yes and hands the state of the check box back to its caller, which
 * has to remember it: nothing is stored here.
 */
#include "app/ui/ShowWarningDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "core/ui/AddHelpDlg.h"

namespace kov {

TShowWarningDlg::TShowWarningDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("ShowWarningDlg"));
  setWindowTitle(QStringLiteral("Warnings"));
  auto* v = new QVBoxLayout(this);
  QStringList lines;
  // Each piece ends in blanks that would show once the pieces stand on lines of their own, so they
  // are trimmed before the join.
  for (const char* line :
       {"One or more warnings were generated during the calculations.  The list of warnings can be ",
        "reviewed by selecting the Warnings menu item from the Windows menu.  ",
        "Would you like to see the list of warnings now?"})
    lines << QString::fromLatin1(line).trimmed();
  v->addWidget(new QLabel(lines.join(QLatin1Char('\n')), this));
  auto* row = new QHBoxLayout;
  yes_ = new QPushButton(QStringLiteral("Yes"), this);
  yes_->setObjectName(QStringLiteral("YesBtn"));
  yes_->setDefault(true);
  no_ = new QPushButton(QStringLiteral("No"), this);
  no_->setObjectName(QStringLiteral("NoBtn"));
  row->addStretch(1);
  row->addWidget(yes_);
  row->addWidget(no_);
  row->addStretch(1);
  v->addLayout(row);
  notAgain_ = new QCheckBox(QStringLiteral("Do not show this message again during this session"), this);
  notAgain_->setObjectName(QStringLiteral("notagainCB"));
  v->addWidget(notAgain_);
  v->setSizeConstraint(QLayout::SetFixedSize);
  connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
  connect(no_, &QPushButton::clicked, this, &QDialog::reject);
}

bool AskToShowWarnings(QWidget* parent) {
  TShowWarningDlg dlg(parent);
  if (dlg.exec() == QDialog::Accepted) ShowPendingWarnings();
  // Read after either answer: a tick stops later questions with No or a closed dialog as well as
  // with Yes.
  return !dlg.NotAgain()->isChecked();
}

}  // namespace kov
