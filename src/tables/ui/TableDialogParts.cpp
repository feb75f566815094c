#include "tables/ui/TableDialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QStringList>

#include "platform/TextCodec.h"

namespace kov {

QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

void UseBoldFont(QWidget* dialog) {
  QFont bold = dialog->font();
  bold.setBold(true);
  dialog->setFont(bold);
}

QPushButton* AddDialogButtons(QWidget* dialog, QBoxLayout* layout, bool withApply) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* ok = NamedButton(dialog, "OKBtn", "OK");
  ok->setDefault(true);
  row->addWidget(ok);
  if (withApply) row->addWidget(NamedButton(dialog, "Apply", "Apply"));
  QPushButton* cancel = NamedButton(dialog, "CancelBtn", "Cancel");
  row->addWidget(cancel);
  layout->addLayout(row);
  if (auto* d = qobject_cast<QDialog*>(dialog)) QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  return ok;
}

QString QtFilter(const std::string& filter) {
  QStringList names;
  const QStringList parts = FromEngineText(filter).split(QLatin1Char('|'), Qt::SkipEmptyParts);
  for (int i = 0; i + 1 < parts.size(); i += 2) names << parts[i];
  return names.join(QStringLiteral(";;"));
}

}  // namespace kov
