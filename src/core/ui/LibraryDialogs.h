// The dialogs of user libraries and textbooks: the list of libraries that
// load at start-up (TLibMangDlg), the problem index of a textbook menu
// entry (TIndexDlg) and the choice of the textbook to load (TSelTXB). What
// they read and write is app/LibraryManager.h.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "app/LibraryManager.h"
#include "core/ui/DialogForm.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace kov {

// Shows a help document in the help window (a text file) or with its
// outside viewer (compiled help, PDF, HTML); any other kind of file is
// refused with a beep, so a program named as help is never started. The
// window is titled "Help for " and Item (the file's base name when empty).
void ShowHelpDocument(const QString& path, const QString& item = QString());

class TLibMangDlg : public TDlgForm {
  Q_OBJECT

 public:
  // Path: the list file the user keeps (app/UserLibraryFolder.h:
  // UserLibraryListFile); DefaultPath: the installation's list, shown while
  // the user has none of their own. A library named without a folder lies
  // in the folder of DefaultPath (of Path when there is none).
  explicit TLibMangDlg(const QString& path, QWidget* parent = nullptr,
                       const QString& defaultPath = QString());
  QListWidget* List() const { return list_; }
  void AllButtonClick();
  void NoneButtonClick();
  // OK: writes the list file from the ticks; false, with the failure shown,
  // when it cannot be written.
  bool OKBtnClick();

 private:
  void ListBoxClick();
  // The full name of the library of row R.
  QString LibraryPath(int r) const;
  QString path_;
  QString libraryFolder_;
  std::vector<TLibraryEntry> entries_;
  QListWidget* list_ = nullptr;
  QPushButton* help_ = nullptr;
};

class TIndexDlg : public TDlgForm {
  Q_OBJECT

 public:
  TIndexDlg(const QString& textbookFile, int entryNumber, const QString& programDir,
            QWidget* parent = nullptr);
  QListWidget* List() const { return list_; }
  void theListClick();
  // The selected line: its title, document and help file become the
  // results, and its help is shown when the file is found.
  void OKBtnClick();
  // The selected line's help in the help window, "Help for " its title.
  void HelpBtnClick();
  // The results: the document and help file as paths ("-" opens nothing).
  QString ProblemFile, ProblemHelpFile, ProblemTitle;

 private:
  TTextbookIndex index_;
  QString folder_, programDir_;
  QLabel* headings_[3] = {};
  QListWidget* list_ = nullptr;
  QPushButton *ok_ = nullptr, *help_ = nullptr;
};

class TSelTXB : public TDlgForm {
  Q_OBJECT

 public:
  // Names: the textbook files without their extension; the last is selected.
  explicit TSelTXB(const QStringList& names, QWidget* parent = nullptr);
  QString Chosen() const;
  // The row of the chosen name (-1 none): names of two folders may be alike.
  int ChosenRow() const;

 private:
  QListWidget* list_ = nullptr;
};

}  // namespace kov
