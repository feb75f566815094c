/*
 * Decides the icons and type names in file dialogs from a file's name and kind, and turns away
 * choices that are not regular files. An event filter on the application spots a QFileDialog as it
 * is polished or shown and hands it the filter's own provider. Apart from that, ReadableChoice
 * tests a chosen name and shows a message when it refuses one.
 */
#include "core/ui/QuietFileDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>

#include <string>

#include "core/BinaryIO.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/NotedFileNames.h"
#include "platform/TextCodec.h"

namespace kov {

// Overriding one icon overload hides the other inherited one, so both are declared; this one
// passes on to the base and serves the fallbacks below.
QIcon TQuietFileIconProvider::icon(IconType type) const { return QAbstractFileIconProvider::icon(type); }

QIcon TQuietFileIconProvider::icon(const QFileInfo& info) const {
  if (info.isRoot()) return icon(Drive);
  if (info.isDir()) return icon(Folder);
  // The bare name with MatchExtension makes the lookup go by suffix, so the contents are not read.
  const QString name = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).iconName();
  const QIcon themed = QIcon::fromTheme(name);
  return themed.isNull() ? icon(File) : themed;
}

QString TQuietFileIconProvider::type(const QFileInfo& info) const {
  if (info.isRoot()) return QStringLiteral("Drive");
  if (info.isDir()) return QStringLiteral("Folder");
  // exists() follows the link, so this catches a link whose target is gone.
  if (info.isSymLink() && !info.exists()) return QStringLiteral("Link");
  return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).comment();
}

namespace {

class TQuietFileDialogs : public QObject {
 public:
  explicit TQuietFileDialogs(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("QuietFileDialogs")); }
  // A dialog does not own its icon provider, so it lives in the filter, itself a child of the
  // application.
  TQuietFileIconProvider Provider;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Polish comes before the dialog is shown, Show in any case.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
      if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog && dialog->iconProvider() != &Provider)
        dialog->setIconProvider(&Provider);
    return QObject::eventFilter(watched, event);
  }
};

TQuietFileDialogs* Installed() {
  return qApp ? qApp->findChild<TQuietFileDialogs*>(QStringLiteral("QuietFileDialogs"), Qt::FindDirectChildrenOnly)
              : nullptr;
}

}  // namespace

void InstallQuietFileDialogs() {
  if (!qApp || Installed()) return;
  qApp->installEventFilter(new TQuietFileDialogs(qApp));
}

const QAbstractFileIconProvider* QuietFileIconProvider() {
  TQuietFileDialogs* f = Installed();
  return f ? &f->Provider : nullptr;
}

bool ReadableChoice(const QString& file) {
  if (file.isEmpty()) return true;
  const std::string kind = NonRegularFileKind(QFile::encodeName(file).toStdString());
  if (kind.empty()) return true;
  SetMessageParam(1, NotedFileName(ToFileName(file)));
  SetMessageParam(2, kind);
  DisplayMessage(MessageText(msgNotRegularFile), 0, true);
  return false;
}

QStringList ReadableChoices(const QStringList& files) {
  QStringList kept;
  for (const QString& f : files)
    if (ReadableChoice(f)) kept.push_back(f);
  return kept;
}

}  // namespace kov
