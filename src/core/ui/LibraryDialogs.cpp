/*
 * Two of the dialogs here tie list rows by index to records read from a file, so a row number
 * leads from a click back to its record. Their constructors read the file, fill the list and set
 * the first selection before connecting the list's signals, so they call the click handlers
 * directly where the buttons must match that selection. Ticks in the library list go back into the
 * records and to disk on OK. The problem index writes nothing and leaves its choice in public
 * fields for the caller, and the textbook choice just reports its current row. Help from either of
 * the first two goes through ShowHelpDocument.
 */
#include "core/ui/LibraryDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/ui/AddHelpDlg.h"
#include "core/NotedFileNames.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {

// Name and caption are read as Latin-1, so other characters would come out wrong. An ampersand in
// the caption marks the shortcut letter.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

// The file kind is checked before the viewer is called. Without an item the title drops just the
// last extension: "pump.v2.txt" gives "pump.v2".
void ShowHelpDocument(const QString& path, const QString& item) {
  if (!IsViewableHelpFile(ToFileName(path))) {
    ThrottledBeep();
    return;
  }
  ShowHelpFile(ToFileName(path), ToEngineText(item.isEmpty() ? QFileInfo(path).completeBaseName() : item));
}

// ---- Library manager -------------------------------------------------------------------

TLibMangDlg::TLibMangDlg(const QString& path, QWidget* parent, const QString& defaultPath)
    : TDlgForm(parent),
      path_(path),
      libraryFolder_(QFileInfo(defaultPath.isEmpty() ? path : defaultPath).absolutePath()) {
  setObjectName(QStringLiteral("LibMangDlg"));
  setWindowTitle(QStringLiteral("Select Library Files that Load when KOV Starts"));
  HelpContext = 378;
  setSizeGripEnabled(true);
  setMinimumSize(740, 174);
  resize(740, 590);
  auto* v = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListBox"));
  v->addWidget(list_);
  auto* row = new QHBoxLayout;
  QPushButton* all = Button(this, "AllButton", "All");
  QPushButton* none = Button(this, "NoneButton", "None");
  help_ = Button(this, "HelpBtn", "&Help");
  QPushButton* ok = Button(this, "OKBtn", "OK");
  QPushButton* cancel = Button(this, "CancelBtn", "Cancel");
  for (QPushButton* b : {all, none, help_}) row->addWidget(b);
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  v->addLayout(row);

  // The user's list is read when it exists or when there is no default to fall back on; otherwise
  // the default fills the dialog. OK writes to path_ in both cases, so a first save from the
  // installation's list creates the user's own file.
  const bool own = defaultPath.isEmpty() || QFileInfo::exists(path_);
  entries_ = ReadLibraryManagerFile(ToFileName(own ? path_ : defaultPath));
  // One row is added for each entry in the same order, and OKBtnClick relies on this to pair row i
  // with entries_[i]. Sorting or filtering the list would put ticks on the wrong libraries.
  for (const TLibraryEntry& e : entries_) {
    // A line names a file as the file system writes it: shown as the name
    // reads, and read back by LibraryPath through ToFileName.
    auto* item = new QListWidgetItem(FromFileName(e.Name), list_);
    // A system library is shown ticked even when its line says not to load; with its row disabled
    // the user cannot untick it, and OK then stores Load as true.
    item->setCheckState(e.Load || e.System ? Qt::Checked : Qt::Unchecked);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    if (e.System) flags &= ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setFlags(flags);
  }
  if (list_->count() > 0) list_->setCurrentRow(0);
  // Called by hand because the signal is connected below, after the first row was selected. With
  // an empty list it disables Help.
  ListBoxClick();
  connect(list_, &QListWidget::currentRowChanged, this, [this] { ListBoxClick(); });
  connect(all, &QPushButton::clicked, this, &TLibMangDlg::AllButtonClick);
  connect(none, &QPushButton::clicked, this, &TLibMangDlg::NoneButtonClick);
  // The dialog closes only after a successful write; on failure it stays open with the ticks
  // intact.
  connect(ok, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help_, &QPushButton::clicked, this, [this] {
    const int r = list_->currentRow();
    if (r < 0) return;
    const std::string file = LibraryHelpFile(ToFileName(LibraryPath(r)));
    if (!file.empty()) ShowHelpDocument(FromFileName(file));
  });
}

// Help is enabled only if a help file is found for the current row, so this must run whenever the
// current row changes.
void TLibMangDlg::ListBoxClick() {
  const int r = list_->currentRow();
  bool hasHelp = false;
  if (r >= 0) hasHelp = !LibraryHelpFile(ToFileName(LibraryPath(r))).empty();
  help_->setEnabled(hasHelp);
}

// The row must exist, as item(r) is used unchecked; callers test for -1 first. A relative name is
// joined to the library folder, so "a.lib" in "/kov" gives "/kov/a.lib", while an absolute name
// comes back unchanged.
QString TLibMangDlg::LibraryPath(int r) const { return QDir(libraryFolder_).filePath(list_->item(r)->text()); }

void TLibMangDlg::AllButtonClick() {
  for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(Qt::Checked);
}

// Disabled rows are the system libraries, and they keep their ticks. AllButtonClick needs no such
// test, since those rows are ticked already.
void TLibMangDlg::NoneButtonClick() {
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->flags() & Qt::ItemIsEnabled) list_->item(i)->setCheckState(Qt::Unchecked);
}

bool TLibMangDlg::OKBtnClick() {
  for (int i = 0; i < list_->count() && i < static_cast<int>(entries_.size()); ++i)
    entries_[i].Load = list_->item(i)->checkState() == Qt::Checked;
  return WriteLibraryManagerFile(ToFileName(path_), entries_);
}

// ---- Problem index -------------------------------------------------------------------------

TIndexDlg::TIndexDlg(const QString& textbookFile, int entryNumber, const QString& programDir,
                     QWidget* parent)
    : TDlgForm(parent), programDir_(programDir) {
  setObjectName(QStringLiteral("IndexDlg"));
  setWindowTitle(QStringLiteral("Select File"));
  HelpContext = 192;
  // absolutePath drops the file name and the slash after it, so the slash is put back:
  // "/books/heat.txb" gives "/books/".
  folder_ = QFileInfo(textbookFile).absolutePath() + QLatin1Char('/');
  auto* v = new QVBoxLayout(this);
  index_ = ReadTextbookIndex(ToFileName(textbookFile), entryNumber);
  for (int i = 0; i < 3; ++i) {
    headings_[i] = new QLabel(FromEngineText(index_.Headings[i]), this);
    v->addWidget(headings_[i]);
  }
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("theList"));
  v->addWidget(list_);
  auto* row = new QHBoxLayout;
  ok_ = Button(this, "OKBtn", "OK");
  QPushButton* cancel = Button(this, "CancelBtn", "Cancel");
  help_ = Button(this, "HelpBtn", "&Help");
  help_->hide();
  row->addWidget(help_);
  row->addStretch(1);
  row->addWidget(ok_);
  row->addWidget(cancel);
  v->addLayout(row);
  // Headings get a row too, which keeps row r equal to index_.Problems[r] for the handlers below.
  for (const TTextbookProblem& p : index_.Problems) list_->addItem(FromEngineText(p.Title));
  // An error in the file is reported but does not stop the dialog: the problems that were read
  // stay listed. The name in the message is cut to 120 characters.
  if (index_.Error) {
    Run.MessageParams[1] = NotedFileName(ToFileName(textbookFile.left(120)));
    DisplayMessage(MessageText(msgErrorInFile), 0, true);
  }
  ok_->setEnabled(false);
  // A sole line is chosen for the user. setCurrentRow does not emit itemClicked, so theListClick
  // is called here to enable OK and look for the help file.
  if (list_->count() == 1) {
    list_->setCurrentRow(0);
    theListClick();
  }
  connect(list_, &QListWidget::itemClicked, this, [this] { theListClick(); });
  // The results are filled in before accept(), so they are ready when the caller sees the dialog
  // close.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(ok_, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help_, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
}

// Help is first hidden and its path cleared, so nothing from the previous line remains if this one
// is a heading, names no help or names a file that does not exist.
void TIndexDlg::theListClick() {
  const int r = list_->currentRow();
  ok_->setEnabled(r >= 0);
  help_->setEnabled(false);
  help_->hide();
  ProblemHelpFile.clear();
  if (r < 0 || r >= static_cast<int>(index_.Problems.size())) return;
  const TTextbookProblem& p = index_.Problems[r];
  if (p.IsHeading() || p.HelpFile.empty()) return;
  const std::string help = ResolveTextbookPath(p.HelpFile, ToFileName(folder_), ToFileName(programDir_));
  if (QFileInfo::exists(FromFileName(help))) {
    ProblemHelpFile = FromFileName(help);
    help_->show();
    help_->setEnabled(true);
  }
}

// Reached from the Help button and from OKBtnClick, it shows the path already stored in
// ProblemHelpFile and takes just the title from the current row.
void TIndexDlg::HelpBtnClick() {
  const int r = list_->currentRow();
  if (ProblemHelpFile.isEmpty() || r < 0 || r >= static_cast<int>(index_.Problems.size())) return;
  // The window is titled by the problem, not by its help file's name.
  ShowHelpDocument(ProblemHelpFile, FromEngineText(index_.Problems[static_cast<size_t>(r)].Title));
}

void TIndexDlg::OKBtnClick() {
  const int r = list_->currentRow();
  if (r < 0 || r >= static_cast<int>(index_.Problems.size())) return;
  const TTextbookProblem& p = index_.Problems[r];
  ProblemTitle = FromEngineText(p.Title);
  // A heading has no document to resolve, so the marker is stored and neither path resolution nor
  // help follows. Its title has been set all the same.
  if (p.IsHeading()) {
    ProblemFile = QStringLiteral("-");
    return;
  }
  ProblemFile = FromFileName(ResolveTextbookPath(p.Document, ToFileName(folder_), ToFileName(programDir_)));
  if (p.HelpFile.empty()) return;
  // The path is stored even when the file is missing, unlike in theListClick. It must be set
  // before HelpBtnClick, which reads it; the help is thus requested before the caller's accept()
  // closes the dialog.
  ProblemHelpFile = FromFileName(ResolveTextbookPath(p.HelpFile, ToFileName(folder_), ToFileName(programDir_)));
  if (QFileInfo::exists(ProblemHelpFile)) HelpBtnClick();
}

// ---- Textbook choice -------------------------------------------------------------------------

TSelTXB::TSelTXB(const QStringList& names, QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("SelTXB"));
  setWindowTitle(QStringLiteral("Select .TXB file"));
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("The following textbook menu (.txb) files are in the USERLIB folder."), this));
  v->addWidget(new QLabel(QStringLiteral("Select the file you wish to automatically load."), this));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListBox1"));
  list_->addItems(names);
  // With three names row 2 is selected; with none the list has no current row.
  if (!names.isEmpty()) list_->setCurrentRow(names.size() - 1);
  v->addWidget(list_);
  auto* row = new QHBoxLayout;
  QPushButton* ok = Button(this, "OKBtn", "OK");
  QPushButton* cancel = Button(this, "CancelBtn", "Cancel");
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  v->addLayout(row);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// OK stays enabled over an empty list, so a caller can get -1 here and an empty string from Chosen
// even after the dialog was accepted.
int TSelTXB::ChosenRow() const { return list_->currentItem() ? list_->currentRow() : -1; }

QString TSelTXB::Chosen() const {
  return list_->currentItem() ? list_->currentItem()->text() : QString();
}

}  // namespace kov
