#include "app/ui/HelpMenuItems.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

namespace kov {

namespace {

// A caption as the manual shows it: without the "&" of the access key and
// the "..." that says a dialog follows.
std::string Plain(QString caption) {
  caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
  if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
  return caption.trimmed().toStdString();
}

void AddItems(const QMenu& menu, const std::string& top, std::vector<THelpMenuItem>& out) {
  for (QAction* a : menu.actions()) {
    if (a->isSeparator()) continue;
    if (QMenu* sub = a->menu()) {
      AddItems(*sub, top, out);
      continue;
    }
    if (a->objectName().isEmpty()) continue;
    out.push_back({top, Plain(a->text()), a->shortcut().toString(QKeySequence::NativeText).toStdString(),
                   a->objectName().toStdString()});
  }
}

}  // namespace

std::vector<THelpMenuItem> HelpMenuItems(const QMenuBar& bar) {
  std::vector<THelpMenuItem> out;
  for (QAction* a : bar.actions())
    if (QMenu* menu = a->menu()) AddItems(*menu, Plain(a->text()), out);
  return out;
}

}  // namespace kov
