/*
 * Passes the format switch to the caller through a bool written on each toggle, while a separate
 * test on the file name tells which files the switch concerns.
 */
#include "app/ui/OpenLookupDialog.h"

#include <QCheckBox>
#include <QGridLayout>

#include "core/TextUtil.h"

namespace kov {

TMyOpenLookupDialog::TMyOpenLookupDialog(bool& readWithFormat, const QString& title, const QString& filter,
                                         QWidget* parent)
    : QFileDialog(parent, title) {
  setObjectName(QStringLiteral("OpenLookupDialog"));
  // The switch sits in the dialog's own layout.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFiles);
  setNameFilters(filter.split(QStringLiteral(";;")));
  // Cleared here because toggled fires only on a change: a box left alone writes nothing.
  readWithFormat = false;
  format_ = new QCheckBox(QString::fromLatin1(ReadWithFormatCaption), this);
  format_->setObjectName(QStringLiteral("ReadWithFormatCB"));
  // The reference is kept, so the caller's bool must outlive the dialog.
  connect(format_, &QCheckBox::toggled, this, [&readWithFormat](bool on) { readWithFormat = on; });
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(format_, grid->rowCount(), 0, 1, grid->columnCount());
}

bool TakesFormatFile(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of('/');
  // A dot before the last slash belongs to a folder: "/a.lkt/b" has dot 2, slash 6, so true.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return true;
  return UpperCase1252(fileName.substr(dot, 4)) != ".LKT";
}

}  // namespace kov
