/*
 * Builds a small fixed notice in its constructor and wires its two buttons straight to QDialog's
 * accept and reject, so the caller learns the choice from the dialog's result alone.
 */
#include "views/ui/AutoSaveDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kov {

TAutoSaveDlg::TAutoSaveDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AutoSaveDlg"));
  setWindowTitle(QStringLiteral("Message from  AutoSave"));
  // CustomizeWindowHint drops the default title-bar controls, which leaves the caption alone.
  // Escape still rejects, as in any QDialog, and so counts as Disable Autosave.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* v = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("Autosave requires that you provide a name for this new file."), this);
  label->setObjectName(QStringLiteral("Label1"));
  v->addWidget(label);
  auto* h = new QHBoxLayout;
  auto* save = new QPushButton(QStringLiteral("Save File As..."), this);
  save->setObjectName(QStringLiteral("BitBtn2"));
  auto* disable = new QPushButton(QStringLiteral("Disable Autosave"), this);
  disable->setObjectName(QStringLiteral("BitBtn1"));
  h->addWidget(save);
  h->addStretch();
  h->addWidget(disable);
  v->addLayout(h);
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  connect(disable, &QPushButton::clicked, this, &QDialog::reject);
  resize(363, 71);
}

}  // namespace kov
