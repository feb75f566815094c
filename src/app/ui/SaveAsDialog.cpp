#include "app/ui/SaveAsDialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>

#include "app/DocumentCommands.h"
#include "core/Records.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

TSaveAsOptions SaveAsOptionsFor(int32_t unusedCount, bool compiled, int32_t errorCode) {
  TSaveAsOptions o;
  // Before a compile the count is not sure; error 70 (too many variables)
  // is the very case in which a purge helps.
  if (unusedCount > 100 && (compiled || errorCode == 70)) {
    o.Template = TSaveAsTemplate::PurgeVars;
    o.UnusedCount = unusedCount;
  } else {
    o.Template = TSaveAsTemplate::SaveAsOld;
  }
  return o;
}

std::string PurgeCaption(int32_t count) { return "Purge " + std::to_string(count) + " unused variables"; }

int32_t CountUnusedVariables() {
  TProblemRec* p = Workspace.MainProblem;
  if (!p) return 0;
  const int count = p->Model.VariableCount;
  // The same rule as the purging writer: a variable shown in a column of
  // any parametric table is kept, so it is not counted.
  std::vector<bool> shown(static_cast<size_t>(count) + 1, false);
  auto markColumns = [&](const TTableColumn* c) {
    for (; c; c = c->Next.get())
      if (c->VarIndex >= 1 && c->VarIndex <= count) shown[static_cast<size_t>(c->VarIndex)] = true;
  };
  if (Tables.TableForms[1]) markColumns(Tables.TableForms[1]->Columns.get());
  for (const auto& t : Tables.TableLists[1])
    if (t) markColumns(t->Columns.get());
  int32_t unused = 0;
  for (int i = 1; i <= count; ++i) {
    const TVariableRec* v = p->Var(i);
    if (v && v->FirstUse == 0 && !shown[static_cast<size_t>(i)]) ++unused;
  }
  return unused;
}

TMySaveDialog::TMySaveDialog(TSaveAsOptions& options, const QString& title, const QString& filter, QWidget* parent)
    : QFileDialog(parent, title), options_(options) {
  setObjectName(QStringLiteral("SaveAsDialog"));
  // The options sit in the dialog's own layout.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setNameFilters(filter.split(QStringLiteral(";;")));
  options_.PurgeUnused = false;
  options_.SaveAsOldFormat = false;
  if (options_.Template == TSaveAsTemplate::PurgeVars) {
    purge_ = new QCheckBox(QString::fromStdString(PurgeCaption(options_.UnusedCount)), this);
    purge_->setObjectName(QStringLiteral("PurgeCB"));
    connect(purge_, &QCheckBox::toggled, this, [this](bool on) { options_.PurgeUnused = on; });
  }
  if (options_.Template != TSaveAsTemplate::None) {
    older_ = new QCheckBox(QString::fromLatin1(OlderFormatCaption), this);
    older_->setObjectName(QStringLiteral("OldFormatCB"));
    connect(older_, &QCheckBox::toggled, this, [this](bool on) { options_.SaveAsOldFormat = on; });
  }
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    int row = grid->rowCount();
    if (older_) grid->addWidget(older_, row++, 0, 1, grid->columnCount());
    if (purge_) grid->addWidget(purge_, row, 0, 1, grid->columnCount());
  }
  // A change of type gives the name typed so far that type's extension.
  connect(this, &QFileDialog::filterSelected, this, [this] {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const int type = TypeIndex();
    if (!edit || edit->text().isEmpty() || type < 1 || type > 5) return;
    const QString typed = edit->text();
    const int dot = typed.lastIndexOf(QLatin1Char('.'));
    const int slash = typed.lastIndexOf(QLatin1Char('/'));
    const QString stem = dot > slash && dot >= 0 ? typed.left(dot) : typed;
    edit->setText(stem + QString::fromLatin1(SaveAsExtensions[type - 1]));
  });
}

int TMySaveDialog::TypeIndex() const {
  return static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1;
}

}  // namespace kov
