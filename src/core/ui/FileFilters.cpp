/*
 * Rewrites the program's bar-separated filter list into the strings Qt's file dialogs read.
 */
#include "core/ui/FileFilters.h"

#include "platform/TextCodec.h"

namespace kov {

QStringList FileDialogFilters(const std::string& list) {
  const QStringList parts = FromEngineText(list).split(QLatin1Char('|'));
  QStringList filters;
  // Takes name and pattern in pairs; a last part without a partner, as after a closing bar, is
  // dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i].trimmed();
    const int open = name.lastIndexOf(QLatin1Char('('));
    // A name that is only a parenthesised part is kept, not emptied.
    if (open > 0 && name.endsWith(QLatin1Char(')'))) name = name.left(open).trimmed();
    QStringList patterns;
    for (const QString& one : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString p = one.trimmed();
      if (p.isEmpty()) continue;
      if (p == QStringLiteral("*.*") || p == QStringLiteral("*")) {
        patterns = QStringList{QStringLiteral("*")};
        break;
      }
      // A pattern without letters, such as "*.1", is listed once.
      for (const QString& c : {p.toUpper(), p.toLower()})
        if (!patterns.contains(c)) patterns << c;
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    filters << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

}  // namespace kov
