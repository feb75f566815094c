// The file dialogs learn what a file is from its name only. Qt's own icon
// provider reads a file whose name says nothing, to tell its type; in /proc
// such a read may never end (/proc/kmsg waits for the next kernel message),
// and a name typed into a dialog's name box lists that folder.
#pragma once

#include <QAbstractFileIconProvider>
#include <QStringList>

namespace kov {

// Icons and type names by the file's kind and name: no file is opened.
class TQuietFileIconProvider : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType type) const override;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

// From now on every file dialog of the program, shown by whatever window,
// takes the quiet provider before it lists a folder the user names. Once
// per application; the filter is a child of the application.
void InstallQuietFileDialogs();

// The provider the installed filter gives (null before InstallQuietFileDialogs).
const QAbstractFileIconProvider* QuietFileIconProvider();

// A box that chooses a file to read: True when File is a regular file or
// names nothing (the reader says that). A named pipe, a device, a socket, a
// folder or a kernel file (/proc) would hold the reader or give it nothing
// to read: the user is told what it is and False is returned, nothing opened.
bool ReadableChoice(const QString& file);
// The files of Files that ReadableChoice keeps (each refusal told).
QStringList ReadableChoices(const QStringList& files);

}  // namespace kov
