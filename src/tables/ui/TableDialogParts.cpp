#include "tables/ui/TableDialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QStyledItemDelegate>

#include <algorithm>

#include "core/ui/FileFilters.h"
#include "platform/TextCodec.h"

namespace kov {

QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

namespace {

// A row as high as a line of its font puts the "_" on the row below it (the
// glyph reaches below the font's descent), where the next row's background
// covers it under a selection: two more pixels each side keep it in its row.
class TRowsWithRoom : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), QFontMetrics(option.font).height()) + 4);
    return size;
  }
};

}  // namespace

QListWidget* NamedList(QWidget* parent, const char* name) {
  auto* l = new QListWidget(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setItemDelegate(new TRowsWithRoom(l));
  return l;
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
  return FileDialogFilters(filter).join(QStringLiteral(";;"));
}

}  // namespace kov
