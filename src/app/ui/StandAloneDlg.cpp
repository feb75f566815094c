/*
 * Collects what a distributable program is made of and starts its build. The record info_ is the
 * state all three pages share: the slot boxes show one file of it at a time, GetFileInfo writes
 * them back and SetFileInfo shows another slot, so a commit has to come before each change of
 * slot. The first page goes into the record only through FillRecordHead, when an information file
 * is saved or the program is built. OK checks the entries, lets the library notice copy files
 * beside the target, builds the program and, if asked, zips it with those files.
 */
#include "app/ui/StandAloneDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <memory>

#include "app/Distributable.h"
#include "app/ZipLibrary.h"
#include "core/QuotedParam.h"
#include "core/SaveNames.h"
#include "core/BinaryIO.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace fs = std::filesystem;

namespace {

// Q and E convert between window strings and the program's own text, which is what the record
// holds. A name that goes to the file system takes ToFileName instead, because the program's text
// cannot hold every file name.
QString Q(const std::string& s) { return FromEngineText(s); }
std::string E(const QString& s) { return ToEngineText(s); }

// The order is the order of the flags: caption i belongs to CB[i] and to Flags[i] of a slot, so a
// caption moved here changes the meaning of a stored flag. The first six go into the left column
// of the file page, the other seven into the right one.
const char* const CheckCaptions[13] = {
    "Equations Window visible",
    "Equations Window read-only",
    "Formatted Equations Window visible",
    "Diagram Window foremost at startup",
    "Maximize windows",
    "Adjust Diagram Windows to Fit Screen",
    "Allow access to Calculate menu",
    "Allow access to Table menu",
    "Allow access to Plot menu",
    "Allow access to Solution and Residuals windows",
    "Allow access to Arrays and Integral tables",
    "Allow access to Lookup tables",
    "Allow access to Report window",
};

// This is the opening content of the message box and not a mere hint: if the user chooses the
// message without editing it, FillRecordHead stores this very text.
const char* const MemoText =
    "Place your startup message here using up to 1024 characters. \n"
    "Alternatively, if you check the Display Figure in file checkbox,\n"
    "the figure that is stored in the specified file will be displayed at \n"
    "startup.  The file can be a .jpg, .wmf, or .bmp file.prepared in \n"
    "any graphical software package such as Paint or PowerPoint.\n"
    "\n"
    "Press F1 to access help information.\n";

// The line breaks are part of the text, since the box that shows it does not wrap.
const char* const NoticeText =
    "The subdirectory names appearing in the list below exist in the KOV\\UserLib subdirectory.  It may be\n"
    "necessary to include the files in one or more of these subdirectories with the Distributable program.\n"
    "External libary files that are used by the KOV file(s) in the Distributable program must be included\n"
    "in a ..\\UserLib subdirectory within the same folder as the Distributable program so that they\n"
    "can be automatically loaded when the Distributable program is started.  If any of the subdirectories\n"
    "listed below are checked, a ..\\UserLib subdirectory will be created in the folder selected for the \n"
    "Distributable program and the checked subdirectories will be copied to that subdirectory.  Additional\n"
    "files can be included in the ..UserLib directory by clicking the Include button and selecting the files.";

// What the empty password box says while it keeps the password of an
// information file (the file holds only its hash: neither the password nor
// its length is known, and no marks stand in for it).
const char* const KeptPassword = "(kept)";

}  // namespace

// ---- Library notice --------------------------------------------------------------

TStdAloneMsgDlg::TStdAloneMsgDlg(const std::string& targetName, const std::string& exeDir, QWidget* parent)
    : TDlgForm(parent), target_(targetName), exeDir_(exeDir) {
  setObjectName(QStringLiteral("StdAloneMsgDlg"));
  setWindowTitle(QStringLiteral("Notice!"));
  HelpContext = 187;
  auto* v = new QVBoxLayout(this);
  auto* memo = new QPlainTextEdit(this);
  memo->setObjectName(QStringLiteral("Memo1"));
  memo->setReadOnly(true);
  memo->setPlainText(QString::fromLatin1(NoticeText));
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setMinimumSize(640, 150);
  v->addWidget(memo);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("FileList"));
  v->addWidget(list_, 1);
  // The names are joined straight onto exeDir_, here and in OKClick, so it has to end in a slash.
  for (const std::string& name : LibrarySubfolders(exeDir_ + "USERLIB")) {
    // A folder's name as the file system has it, shown as it reads.
    auto* item = new QListWidgetItem(FromFileName(name), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // Marks where the subfolders end. Included files are appended later, and OKClick tells the two
  // kinds apart by row alone: with 3 subfolders, rows 0 to 2 are folders and row 3 is the first
  // included file. The list must therefore not be sorted or have rows put in front.
  LibraryFolderCount = list_->count();
  auto* row = new QHBoxLayout;
  auto* include = new QPushButton(QStringLiteral("Include"), this);
  include->setObjectName(QStringLiteral("IncludeBtn"));
  row->addWidget(include);
  row->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("OK"));
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  row->addWidget(ok_);
  row->addWidget(cancel);
  v->addLayout(row);
  connect(include, &QPushButton::clicked, this, [this] {
    IncludeFiles(QFileDialog::getOpenFileNames(this, QStringLiteral("Include File in UserLib folder")));
  });
  // The copying is done before accept, so CopiedFiles and CreatedFolders are complete when exec
  // returns. A copy that fails is reported but does not keep the notice open.
  connect(ok_, &QPushButton::clicked, this, [this] {
    OKClick();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Adds the files below the subfolders, already ticked because the user has just picked them. The
// full path is the text of the row, and OKClick reads it back from there as the source of the
// copy.
void TStdAloneMsgDlg::IncludeFiles(const QStringList& files) {
  for (const QString& f : files) {
    auto* item = new QListWidgetItem(f, list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
}

// Copies the ticked rows into the library folder beside the target program and notes what it
// added. With no row ticked it returns before it creates any folder. A failed copy shows its error
// and the loop goes on with the next row.
void TStdAloneMsgDlg::OKClick() {
  bool any = false;
  for (int i = 0; i < list_->count(); ++i) any = any || list_->item(i)->checkState() == Qt::Checked;
  if (!any) return;
  std::error_code ec;
  // The program's name and the lines are names of files and folders as the
  // file system has them.
  const fs::path t = fs::absolute(fs::path(target_), ec).parent_path();
  // The folder of the program itself is not noted in CreatedFolders, even when it is made here: it
  // has to outlast the zip step. Only its last level is made, so the folder above it must exist.
  if (!fs::exists(t, ec)) fs::create_directory(t, ec);
  // The library folder beside the program, named as the start-up's library
  // scan looks for it (file names are case-sensitive here).
  const fs::path u = t / "USERLIB";
  // Noted only when this call made it. A library folder that was there before belongs to the user
  // and stays out of the list.
  if (!fs::exists(u, ec) && fs::create_directory(u, ec)) CreatedFolders.push_back(u.string());
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->checkState() != Qt::Checked) continue;
    const std::string line = ToFileName(list_->item(i)->text());
    if (i < LibraryFolderCount) {
      if (!CopyDirectory(exeDir_ + "USERLIB/" + line, (u / line).string(), CopiedFiles, CreatedFolders))
        ShowIOError(5);
      continue;
    }
    // Included files go into the same library folder as the subfolders.
    const fs::path dest = u / fs::path(line).filename();
    // Only a file this notice put there is listed: the zip step deletes what
    // is listed, and a file of that name already beside the program when
    // the copy failed is the user's own.
    if (fs::copy_file(line, dest, fs::copy_options::overwrite_existing, ec)) CopiedFiles.push_back(dest.string());
    else ShowIOError(ec.value() == ENOENT ? 2 : 5);
  }
}

// ---- Set-up dialog ----------------------------------------------------------------

TStandAloneDlg::TStandAloneDlg(const std::string& documentName, QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("StandAloneDlg"));
  setWindowTitle(QStringLiteral("Distributable Program Setup"));
  HelpContext = 187;
  ProgramFile = RunningProgramFile();
  // Keeps the closing slash that parent_path drops; the zip step is given this folder.
  ExeDir = fs::path(ProgramFile).parent_path().string() + "/";
  // The file questions of this dialog go through this one function. An empty list means that the
  // user cancelled, and save takes precedence over multiple.
  ChooseFiles = [this](const QString& title, const QString& filter, bool multiple, bool save) -> QStringList {
    if (save) {
      const QString f = QFileDialog::getSaveFileName(this, title, QString(), filter);
      return f.isEmpty() ? QStringList() : QStringList{f};
    }
    if (multiple) return QFileDialog::getOpenFileNames(this, title, QString(), filter);
    const QString f = QFileDialog::getOpenFileName(this, title, QString(), filter);
    return f.isEmpty() ? QStringList() : QStringList{f};
  };
  // Returns false when the notice is cancelled, which ends OKBtnClick before anything is built.
  // The two lists are filled only on OK and are handed on to the zip step.
  Notice = [this](const std::string& target, std::vector<std::string>& copied,
                  std::vector<std::string>& created) {
    // The user library is the one the program loads its libraries from.
    TStdAloneMsgDlg notice(target, Program.ProgramDir, this);
    if (notice.exec() != QDialog::Accepted) return false;
    copied = notice.CopiedFiles;
    created = notice.CreatedFolders;
    return true;
  };

  auto* v = new QVBoxLayout(this);
  pages_ = new QStackedWidget(this);
  auto* startup = new QWidget(pages_);
  auto* files = new QWidget(pages_);
  auto* reorder = new QWidget(pages_);
  BuildStartupPage(startup);
  BuildFilePage(files);
  BuildReorderPage(reorder);
  pages_->addWidget(startup);
  pages_->addWidget(files);
  pages_->addWidget(reorder);
  v->addWidget(pages_, 1);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("TabSet"));
  tabs_->setShape(QTabBar::RoundedSouth);
  for (const char* t : {"Startup", "File Information", "View and Reorder Files"}) tabs_->addTab(QString::fromLatin1(t));
  // The page tabs under the pages, the whole width; the buttons below them.
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(false);
  v->addWidget(tabs_);
  auto* row = new QHBoxLayout;
  auto* open = new QToolButton(this);
  open->setObjectName(QStringLiteral("OpenVarInfoFile"));
  open->setText(QStringLiteral("Load..."));
  open->setToolTip(QStringLiteral("Load Make Distributable Information (.MDI) file"));
  auto* save = new QToolButton(this);
  save->setObjectName(QStringLiteral("SaveMDIFile"));
  save->setText(QStringLiteral("Save..."));
  save->setToolTip(QStringLiteral("Save Make Distributable Information (.MDI) file"));
  row->addWidget(open);
  row->addWidget(save);
  row->addStretch(1);
  Browse = new QPushButton(QStringLiteral("Browse"), this);
  Browse->setObjectName(QStringLiteral("Browse"));
  Browse->setEnabled(false);
  // Without a focus of its own, a click on Browse leaves the cursor in the box that the chosen
  // name is meant for.
  Browse->setFocusPolicy(Qt::NoFocus);
  DeleteBtn = new QPushButton(QStringLiteral("&Delete"), this);
  DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
  DeleteBtn->setEnabled(false);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  for (QPushButton* b : {Browse, DeleteBtn, OKBtn, cancel}) row->addWidget(b);
  v->addLayout(row);

  // Connected only now that the tabs are in: adding the first tab already emits currentChanged,
  // and TabSetChange would commit boxes that nothing has filled yet.
  connect(tabs_, &QTabBar::currentChanged, this, &TStandAloneDlg::TabSetChange);
  connect(Browse, &QPushButton::clicked, this, &TStandAloneDlg::BrowseClick);
  // Deleting the item takes its row out of the list, but the record does not change yet. DoReorder
  // passes on the slots that are left when the user leaves the page.
  connect(DeleteBtn, &QPushButton::clicked, this, [this] {
    if (QListWidgetItem* item = ListBox->currentItem()) delete item;
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(open, &QToolButton::clicked, this, [this] {
    const QStringList f = ChooseFiles(QStringLiteral("Load Make Distributable Information File."),
                                      QStringLiteral("Make Distributable Information File(.MDI) (*.MDI *.mdi)"),
                                      false, false);
    if (!f.isEmpty()) LoadMdiFile(ToFileName(f.front()));
  });
  connect(save, &QToolButton::clicked, this, [this] {
    // Leaving the third page applies its new order to the record. On the first page the call emits
    // no signal and so commits nothing, which is why GetFileInfo follows.
    SelectPage(0);
    GetFileInfo();
    QStringList f = ChooseFiles(QStringLiteral("Save Make Distributable Information File"),
                                QStringLiteral("Make Distributable Info (.MDI) (*.MDI *.mdi)"), false, true);
    if (f.isEmpty()) return;
    // File names as the file system holds them, not the program's
    // Windows-1252 text, which would name another file.
    std::string name = ToFileName(f.front());
    if (fs::path(name).extension().empty()) name += ".MDI";
    // The file dialog could ask about overwriting only for the name as it was chosen. With the
    // extension added, "setup" becomes "setup.MDI", which may be another file that exists, so both
    // names are handed over for the check.
    if (!MayWriteSaveName(ToFileName(f.front()), name)) return;
    SaveMdiFile(name);
  });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusMoved(now); });

  // The opening values for the document.
  ClearStandAlone(info_);
  const TSetupOpening o = SetupOpening(documentName);
  EXEName->setText(Q(o.ExeName));
  TXBMenuName->setText(QString::fromLatin1(DefaultDistributableMenuName));
  if (o.CompressedWarning) DisplayMessage(MessageText(691), 4, false);
  ForceUSCB->setChecked(false);
  // The choice is open only where the decimal separator is a point; ControlsFromRecord applies the
  // same rule to a loaded file.
  ForceUSCB->setEnabled(Settings.DecimalSeparator == '.');
  if (!documentName.empty()) {
    // Starts from what the slot shows now, so that only the file name and the menu text are
    // replaced and its flags stay. The commit has to come before SetFileInfo(1), which fills the
    // boxes from the record.
    TSlotBoxes b = ShowSlot(info_, 1);
    b.FileName = o.FileName;
    b.MenuText = o.MenuText;
    CommitSlot(info_, 1, b);
  }
  SetFileInfo(1);
  TellUnkeptCharactersInBoxes(this, "the distributable's texts");
}

void TStandAloneDlg::BuildStartupPage(QWidget* page) {
  auto* g = new QGridLayout(page);
  g->addWidget(new QLabel(QStringLiteral("EXE Name"), page), 0, 0);
  EXEName = new QLineEdit(page);
  EXEName->setObjectName(QStringLiteral("EXEName"));
  HoldsFileName(EXEName);
  EXEName->setMinimumWidth(420);
  g->addWidget(EXEName, 0, 1, 1, 3);

  auto* splash = new QGroupBox(QStringLiteral("Splash screen message"), page);
  auto* sv = new QVBoxLayout(splash);
  const char* lines[3] = {"This is a special purpose version of KOV",
                          "that has been developed to run specific problems.",
                          "This program may be freely distributed."};
  for (int i = 0; i < 3; ++i) {
    Splash[static_cast<size_t>(i)] = new QLineEdit(QString::fromLatin1(lines[i]), splash);
    Splash[static_cast<size_t>(i)]->setObjectName(QStringLiteral("Splash%1").arg(i + 1));
    Splash[static_cast<size_t>(i)]->setMaxLength(255);
    sv->addWidget(Splash[static_cast<size_t>(i)]);
  }
  g->addWidget(splash, 1, 0, 1, 4);

  auto* message = new QGroupBox(QStringLiteral("Startup message"), page);
  auto* mv = new QVBoxLayout(message);
  NoMessageCB = new QRadioButton(QStringLiteral("None"), message);
  NoMessageCB->setObjectName(QStringLiteral("NoMessageCB"));
  NoMessageCB->setChecked(true);
  ShowFigureCB = new QRadioButton(QStringLiteral("Display figure in file  (click Browse to select file)"), message);
  ShowFigureCB->setObjectName(QStringLiteral("ShowFigureCB"));
  ShowMessageCB = new QRadioButton(QStringLiteral("Show following message"), message);
  ShowMessageCB->setObjectName(QStringLiteral("ShowMessageCB"));
  FigureNameEdit = new QLineEdit(message);
  FigureNameEdit->setObjectName(QStringLiteral("FigureNameEdit"));
  HoldsFileName(FigureNameEdit);
  FigureNameEdit->setVisible(false);
  StartupMessage = new QPlainTextEdit(QString::fromLatin1(MemoText), message);
  StartupMessage->setObjectName(QStringLiteral("StartupMessage"));
  StartupMessage->setVisible(false);
  StartupMessage->setMinimumHeight(120);
  for (QWidget* w : std::initializer_list<QWidget*>{NoMessageCB, ShowFigureCB, FigureNameEdit, ShowMessageCB, StartupMessage})
    mv->addWidget(w);
  g->addWidget(message, 2, 0, 1, 4);

  ForceUSCB = new QCheckBox(QStringLiteral("Force US setting"), page);
  ForceUSCB->setObjectName(QStringLiteral("ForceUSCB"));
  g->addWidget(ForceUSCB, 3, 0, 1, 2);
  doZipCB = new QCheckBox(QStringLiteral("Create Zip file"), page);
  doZipCB->setObjectName(QStringLiteral("doZipCB"));
  // A hidden box can still be ticked by a loaded information file, so OKBtnClick asks ZipAvailable
  // again before it zips.
  doZipCB->setVisible(ZipAvailable());
  g->addWidget(doZipCB, 3, 2, 1, 2);
  PassWDCB = new QCheckBox(QStringLiteral("Passwd:"), page);
  PassWDCB->setObjectName(QStringLiteral("PassWDCB"));
  g->addWidget(PassWDCB, 4, 0);
  PasswordEdit = new QLineEdit(page);
  PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
  PasswordEdit->setMaxLength(10);
  PasswordEdit->setEchoMode(QLineEdit::Password);
  PasswordEdit->setVisible(false);
  PasswordEdit->setMaximumWidth(160);
  g->addWidget(PasswordEdit, 4, 1, Qt::AlignLeft);
  g->addWidget(new QLabel(QStringLiteral("Menu name"), page), 5, 0);
  TXBMenuName = new QLineEdit(page);
  TXBMenuName->setObjectName(QStringLiteral("TXBMenuName"));
  TXBMenuName->setMaxLength(75);
  g->addWidget(TXBMenuName, 5, 1, 1, 3);
  g->setRowStretch(6, 1);

  // One click toggles two of the buttons, so StartupKindChanged runs twice. It works only from the
  // present state of the buttons, and both runs end in the same result.
  connect(NoMessageCB, &QRadioButton::toggled, this, [this] { StartupKindChanged(); });
  connect(ShowFigureCB, &QRadioButton::toggled, this, [this] { StartupKindChanged(); });
  connect(ShowMessageCB, &QRadioButton::toggled, this, [this] { StartupKindChanged(); });
  // Typing a message also chooses it. The guard is for ControlsFromRecord: when that clears the
  // message of a record with a figure, the change of text would otherwise switch the choice from
  // the figure to the message.
  connect(StartupMessage, &QPlainTextEdit::textChanged, this, [this] {
    if (!filling_) ShowMessageCB->setChecked(true);
  });
  connect(PassWDCB, &QCheckBox::toggled, this, [this](bool on) { PasswordEdit->setVisible(on); });
}

void TStandAloneDlg::BuildFilePage(QWidget* page) {
  auto* v = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  FileSpin = new QSpinBox(page);
  FileSpin->setObjectName(QStringLiteral("FileSpin"));
  FileSpin->setRange(1, DistributableSlotCount);
  FileSpin->setMaximumWidth(80);
  form->addRow(QStringLiteral("Information for file"), FileSpin);
  FN1 = new QLineEdit(page);
  FN1->setObjectName(QStringLiteral("FN1"));
  FN1->setMinimumWidth(420);
  FH1 = new QLineEdit(page);
  FH1->setObjectName(QStringLiteral("FH1"));
  MN1 = new QLineEdit(page);
  MN1->setObjectName(QStringLiteral("MN1"));
  form->addRow(QStringLiteral("File name"), FN1);
  form->addRow(QStringLiteral("Help file"), FH1);
  form->addRow(QStringLiteral("Menu text"), MN1);
  v->addLayout(form);
  auto* grid = new QGridLayout;
  for (int i = 0; i < 13; ++i) {
    CB[static_cast<size_t>(i)] = new QCheckBox(QString::fromLatin1(CheckCaptions[i]), page);
    CB[static_cast<size_t>(i)]->setObjectName(QStringLiteral("CB%1").arg(i + 1));
    // The windows' settings on the left, the access to menus and windows on
    // the right.
    if (i < 6) grid->addWidget(CB[static_cast<size_t>(i)], i, 0);
    else grid->addWidget(CB[static_cast<size_t>(i)], i - 6, 1);
  }
  v->addLayout(grid);
  v->addStretch(1);
  // The flag numbers count from 1 and the boxes from 0, hence the - 1. Fitting the diagram depends
  // on maximized windows; the tick is removed as well as the box disabled, because GetFileInfo
  // reads disabled boxes too.
  connect(CB[dfMaximize - 1], &QCheckBox::toggled, this, [this](bool on) {
    CB[dfFitDiagram - 1]->setEnabled(on);
    if (!on) CB[dfFitDiagram - 1]->setChecked(false);
  });
  // The boxes still hold the file of the previous number here, and shownSlot_ still names it, so
  // they are committed first and only then filled for the new slot.
  connect(FileSpin, &QSpinBox::valueChanged, this, [this](int slot) {
    if (filling_) return;
    GetFileInfo();
    SetFileInfo(slot);
  });
}

void TStandAloneDlg::BuildReorderPage(QWidget* page) {
  auto* v = new QVBoxLayout(page);
  MenuName = new QLabel(page);
  MenuName->setObjectName(QStringLiteral("MenuName"));
  v->addWidget(MenuName);
  ListBox = new QListWidget(page);
  ListBox->setObjectName(QStringLiteral("ListBox"));
  // A dragged row keeps the slot number stored with it, so the order of the rows is all that
  // DoReorder needs.
  ListBox->setDragDropMode(QAbstractItemView::InternalMove);
  ListBox->setDefaultDropAction(Qt::MoveAction);
  v->addWidget(ListBox, 1);
  auto* row = new QHBoxLayout;
  ShowFileNamesB = new QPushButton(QStringLiteral("Show file names"), page);
  ShowFileNamesB->setObjectName(QStringLiteral("ShowFileNamesB"));
  ShowMenuNamesB = new QPushButton(QStringLiteral("Show menu names"), page);
  ShowMenuNamesB->setObjectName(QStringLiteral("ShowMenuNamesB"));
  row->addWidget(ShowFileNamesB);
  row->addWidget(ShowMenuNamesB);
  row->addStretch(1);
  v->addLayout(row);
  connect(ShowFileNamesB, &QPushButton::clicked, this, [this] { FillReorderList(true); });
  connect(ShowMenuNamesB, &QPushButton::clicked, this, [this] { FillReorderList(false); });
}

// Only moves the tab; the signal of the tab bar runs TabSetChange, which commits the boxes and
// turns the page. If the page is already the current one, no signal comes and nothing is
// committed.
void TStandAloneDlg::SelectPage(int page) { tabs_->setCurrentIndex(page); }
int TStandAloneDlg::Page() const { return tabs_->currentIndex(); }

// Shows a slot in the boxes without committing what they held, so a caller that wants to keep
// edits calls GetFileInfo first.
void TStandAloneDlg::SetFileInfo(int slot) {
  // Keeps the number box from answering the setValue below. Going from file 1 to file 3, its
  // handler would find shownSlot_ at 3 while the boxes still hold file 1, and would write file 1
  // over slot 3.
  filling_ = true;
  shownSlot_ = slot;
  FileSpin->setValue(slot);
  const TSlotBoxes b = ShowSlot(info_, slot);
  FN1->setText(Q(b.FileName));
  FH1->setText(Q(b.HelpFile));
  MN1->setText(Q(b.MenuText));
  for (int i = 0; i < 13; ++i) CB[static_cast<size_t>(i)]->setChecked(b.Flags[static_cast<size_t>(i)]);
  // Set after the ticks, because the handler of the maximize box enables or disables this one
  // while the loop runs.
  CB[dfFitDiagram - 1]->setEnabled(b.FlagsEnabled6);
  filling_ = false;
}

// Writes the boxes into the slot they were filled from. It uses shownSlot_ and not the number box,
// which has already moved on when its handler calls this.
void TStandAloneDlg::GetFileInfo() {
  TSlotBoxes b;
  b.FileName = E(FN1->text());
  b.HelpFile = E(FH1->text());
  b.MenuText = E(MN1->text());
  for (int i = 0; i < 13; ++i) b.Flags[static_cast<size_t>(i)] = CB[static_cast<size_t>(i)]->isChecked();
  CommitSlot(info_, shownSlot_, b);
}

// Puts the chosen files into slots, beginning with the one shown. The flags and the help file in
// the boxes are offered for them, so settings made before browsing carry over. FillSlotsFromFiles
// returns the slot to show afterwards.
void TStandAloneDlg::ChooseDocuments(const std::vector<std::string>& files) {
  GetFileInfo();
  TSlotBoxes offered = ShowSlot(info_, shownSlot_);
  for (int i = 0; i < 13; ++i) offered.Flags[static_cast<size_t>(i)] = CB[static_cast<size_t>(i)]->isChecked();
  offered.HelpFile = E(FH1->text());
  SetFileInfo(FillSlotsFromFiles(info_, shownSlot_, files, offered));
}

// Runs at each change of tab. The boxes are committed first, so that the list on the third page
// and the reordering start from a current record. Entering that page builds the list anew; leaving
// it applies the order.
void TStandAloneDlg::TabSetChange(int page) {
  GetFileInfo();
  if (page == 2) {
    ListBox->clear();
    FillReorderList(false);
    if (ListBox->count() > 0) ListBox->setCurrentRow(0);
    Browse->setEnabled(false);
    DeleteBtn->setEnabled(true);
  } else if (previousTab_ == 2) {
    DoReorder();
    DeleteBtn->setEnabled(false);
  }
  previousTab_ = page;
  pages_->setCurrentIndex(page);
}

// Fills an empty list, or changes the texts of a filled one between file names and menu names. A
// caller that needs the rows in record order has to clear the list first, as TabSetChange does.
void TStandAloneDlg::FillReorderList(bool fileNames) {
  MenuName->setText(TXBMenuName->text());
  const std::vector<TReorderLine> lines = ReorderLines(info_, fileNames);
  if (ListBox->count() == 0) {
    for (const TReorderLine& l : lines) {
      auto* item = new QListWidgetItem(Q(l.Text), ListBox);
      // The slot number ties the row to the record: the text changes with the two buttons and the
      // row with dragging, but this stays.
      item->setData(Qt::UserRole, l.Slot);
    }
  } else {
    // Lines already moved keep their places; only their texts change.
    for (int i = 0; i < ListBox->count(); ++i)
      for (const TReorderLine& l : lines)
        if (l.Slot == ListBox->item(i)->data(Qt::UserRole).toInt()) ListBox->item(i)->setText(Q(l.Text));
  }
  // The button for the kind of name already shown is the one disabled.
  ShowMenuNamesB->setEnabled(fileNames);
  ShowFileNamesB->setEnabled(!fileNames);
}

// Rows that carry the slots 2, 3 and 1 give the order {2, 3, 1}: the file of slot 2 is to come
// first. A deleted row is missing from it.
void TStandAloneDlg::DoReorder() {
  std::vector<int> order;
  for (int i = 0; i < ListBox->count(); ++i) order.push_back(ListBox->item(i)->data(Qt::UserRole).toInt());
  ApplyReorder(info_, order);
  // The stored slot numbers are out of date once the record is reordered, so the rows are dropped.
  // The boxes are out of date as well: unless they were filled again, the next GetFileInfo would
  // write the old file over the new slot.
  ListBox->clear();
  SetFileInfo(1);
}

void TStandAloneDlg::StartupKindChanged() {
  StartupMessage->setVisible(ShowMessageCB->isChecked());
  FigureNameEdit->setVisible(ShowFigureCB->isChecked());
  if (ShowFigureCB->isChecked()) {
    browseTarget_ = FigureNameEdit;
    Browse->setEnabled(true);
  } else {
    Browse->setEnabled(false);
  }
}

// Decides which box Browse fills: the last of the three file name boxes to have the focus.
void TStandAloneDlg::FocusMoved(QWidget* now) {
  // No change when the focus leaves the program, goes to Browse or goes to another window. While
  // the file dialog is open its own widgets take the focus, and BrowseClick still needs the target
  // when it returns.
  if (!now || now == Browse || !isAncestorOf(now)) return;
  if (now == FN1 || now == FH1 || now == FigureNameEdit) {
    browseTarget_ = now;
    Browse->setEnabled(true);
  } else if (now != OKBtn) {
    browseTarget_ = nullptr;
    Browse->setEnabled(false);
  }
  // Commits the file shown before the user starts to change its number.
  if (now == FileSpin) GetFileInfo();
}

void TStandAloneDlg::BrowseClick() {
  if (!browseTarget_) return;
  if (browseTarget_ == FN1) {
    const QStringList f = ChooseFiles(QStringLiteral("Open"), QStringLiteral("KOV files (.KOV) (*.KOV *.kov)"), true, false);
    std::vector<std::string> files;
    // The slots hold the program's text (the boxes, the record); the search
    // folder is the file system's name.
    for (const QString& s : f) files.push_back(E(s));
    if (!files.empty()) {
      // The folder of the first file stands for the whole choice.
      AddSearchDirectory(ToFileName(QFileInfo(f.front()).absolutePath()));
      ChooseDocuments(files);
    }
  } else if (browseTarget_ == FH1) {
    const QStringList f = ChooseFiles(QStringLiteral("Open"),
                                      QStringLiteral("Help files (.HLP) (*.HLP *.hlp);;Text files (.TXT) (*.TXT *.txt);;"
                                                     "HTML files (.HTM) (*.HTM *.htm *.html)"),
                                      false, false);
    if (!f.isEmpty()) FH1->setText(Q(RelativeHelpFileName(E(f.front()))));
  } else if (browseTarget_ == FigureNameEdit) {
    const QStringList f = ChooseFiles(QStringLiteral("Open"),
                                      QStringLiteral("Bitmap files (.BMP) (*.BMP *.bmp);;JPEG files (.JPG) (*.JPG *.jpg);;"
                                                     "Window metafiles (.WMF) (*.WMF *.wmf)"),
                                      false, false);
    if (!f.isEmpty()) FigureNameEdit->setText(f.front());
  }
}

// Copies the first page into the record. The slots are not touched, so GetFileInfo has to run as
// well before the record is saved or built.
void TStandAloneDlg::FillRecordHead() {
  TDistributableInfo& d = info_;
  d.Version = DistributableInfoVersion;
  if (ShowFigureCB->isChecked()) {
    // The kinds 0 and 1 mean no message and a text. A figure of unknown type gives 0 and would be
    // read back as no message, so it is raised to 2; a kind of 3 stays 3.
    d.StartupKind = static_cast<uint8_t>(std::max(FigureKind(E(FigureNameEdit->text())), 2));
    d.StartupText = E(FigureNameEdit->text());
  } else {
    d.StartupKind = ShowMessageCB->isChecked() ? 1 : 0;
    d.StartupText = E(StartupMessage->toPlainText()).substr(0, DistributableStartupTextSize - 1);
  }
  d.ForceUS = ForceUSCB->isChecked() ? 1 : 0;
  d.CreateZip = doZipCB->isChecked() ? 1 : 0;
  for (size_t i = 0; i < 3; ++i) d.SplashLines[i] = E(Splash[i]->text()).substr(0, 255);
  d.MenuName = E(TXBMenuName->text()).substr(0, 75);
  // Below, an unticked box clears the password, and a ticked box with nothing typed leaves the
  // stored hash as it is.
  d.SlotCount = DistributableSlotCount;
  // A password typed now replaces one kept from an information file.
  if (!PassWDCB->isChecked()) d.Password = TPasswordHash();
  else if (!PasswordEdit->text().isEmpty())
    d.Password = MakePasswordHash(E(PasswordEdit->text()));
}

// Shows a loaded record on all pages. The order matters for the startup choice: the message is set
// first, the button next, and for a figure the message is cleared, since the one stored text is
// then the name of the figure file.
void TStandAloneDlg::ControlsFromRecord() {
  filling_ = true;
  const TDistributableInfo& d = info_;
  StartupMessage->setPlainText(Q(d.StartupText));
  if (d.StartupKind == 0) NoMessageCB->setChecked(true);
  else if (d.StartupKind == 1) ShowMessageCB->setChecked(true);
  else {
    ShowFigureCB->setChecked(true);
    FigureNameEdit->setText(Q(d.StartupText));
    StartupMessage->clear();
  }
  for (size_t i = 0; i < 3; ++i) Splash[i]->setText(Q(d.SplashLines[i]));
  ForceUSCB->setChecked(d.ForceUS != 0);
  doZipCB->setChecked(d.CreateZip != 0);
  // Overrules the value from the file, which may have been saved under a setting with a decimal
  // point.
  if (Settings.DecimalSeparator != '.') {
    ForceUSCB->setChecked(false);
    ForceUSCB->setEnabled(false);
  }
  // The password itself is not in the file, only its hash: the box stays
  // empty and says so, and what the user types replaces the password.
  PassWDCB->setChecked(d.HasPassword());
  PasswordEdit->clear();
  PasswordEdit->setPlaceholderText(d.HasPassword() ? QString::fromLatin1(KeptPassword) : QString());
  PasswordEdit->setVisible(d.HasPassword());
  TXBMenuName->setText(Q(d.MenuName));
  filling_ = false;
  // Called outright, because a button that was already in the wanted state emits no signal, and
  // the two boxes and Browse have to match the record in any case.
  StartupKindChanged();
  SetFileInfo(1);
}

// Brings the record up to date from every page and writes it. The result is that of the write,
// whose failure has then been shown.
bool TStandAloneDlg::SaveMdiFile(const std::string& name) {
  SelectPage(0);
  GetFileInfo();
  FillRecordHead();
  AddSearchDirectory(fs::path(name).parent_path().string());
  return WriteFileOrShowFailure(name, MdiFileBytes(E(EXEName->text()), info_, ZipAvailable()));
}

bool TStandAloneDlg::LoadMdiFile(const std::string& name) {
  // Leaves the third page before the record is replaced. Left later, it would apply the order of
  // the old list to the files just loaded.
  SelectPage(0);
  std::vector<uint8_t> bytes;
  int io = 0;
  if (!ReadFileBytes(name, bytes, io)) {
    ShowIOError(io);
    return false;
  }
  AddSearchDirectory(fs::path(name).parent_path().string());
  // Read beside the dialog's record: a file that is not an information file
  // (or is cut short) leaves the record as the boxes show it.
  auto read = std::make_unique<TDistributableInfo>(info_);
  ClearStandAlone(*read);
  std::string exe;
  if (!ReadMdiBytes(bytes, exe, *read)) {
    SetMessageParam(1, NotedFileName(name));
    DisplayMessage(MessageText(msgMdiFileUnreadable), 0, true);
    return false;
  }
  // Only a file read in full gets here. The controls have to follow at once: with the old boxes
  // still showing, the next commit would write them over a loaded slot.
  info_ = *read;
  EXEName->setText(Q(exe));
  ControlsFromRecord();
  return true;
}

bool TStandAloneDlg::OKBtnClick() {
  // From another page, OK only returns to the first one, which commits the boxes and applies a
  // changed order. It takes a second click to build.
  if (Page() != 0) {
    SelectPage(0);
    return false;
  }
  Run.ErrorCode = 0;
  std::string target;
  // The program file is named as the box shows it, the file system's name:
  // made into the program's text, a name the text cannot hold would make
  // another file.
  const int named = DistributableTargetName(ToFileName(EXEName->text()), target);
  if (named == 1) {
    DisplayMessage(MessageText(420), 0, true);
    return false;
  }
  if (named == 2) {
    QApplication::beep();
    EXEName->setFocus();
    EXEName->selectAll();
    return false;
  }
  // An unknown type is refused here, because FillRecordHead would record it as kind 2 without a
  // word.
  if (ShowFigureCB->isChecked() && FigureKind(E(FigureNameEdit->text())) == 0) {
    FigureNameEdit->setFocus();
    FigureNameEdit->selectAll();
    QApplication::beep();
    return false;
  }
  const std::string typed = E(PasswordEdit->text());
  if (PassWDCB->isChecked() && !PasswordAllowed(typed)) {
    DisplayMessage(MessageText(731), 4, true);
    PasswordEdit->setFocus();
    return false;
  }
  GetFileInfo();
  // Nothing to package (a plain-text document offers its .KOV name, which
  // may not exist): say so before the notice copies any library file, and
  // show the page where the document is entered.
  if (!HasPackagedDocument(info_)) {
    DisplayFileMessage(FileMessageText(msgDistributableWithoutDocument, 1, target), 0, true);
    SelectPage(1);
    FN1->setFocus();
    return false;
  }
  std::vector<std::string> copied, created;
  if (Notice && !Notice(target, copied, created)) return false;
  FillRecordHead();
  // The wait cursor has to be taken back on every path, so no return may come between here and the
  // restore. The restore also comes before the error message, which the user has to answer.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TBuildRequest request;
  request.ProgramFile = ProgramFile;
  request.TargetName = target;
  request.FigureFile = ToFileName(FigureNameEdit->text());  // read from disk: the file system's name
  request.KeepPassword = true;  // FillRecordHead has put the hash in place
  // Lets the windows repaint while the build runs.
  request.Poll = [] { QApplication::processEvents(); };
  std::string message;
  // The build works on a copy, so a failed one leaves the record as it was and the user can
  // correct the entries and try again.
  TDistributableInfo built = info_;
  const bool ok = BuildDistributable(request, built, message);
  QApplication::restoreOverrideCursor();
  if (!ok) {
    DisplayMessage(message, 0, true);
    return false;
  }
  info_ = built;
  // The program is already written at this point. A failed zip is therefore reported, but the
  // dialog still closes as accepted.
  if (doZipCB->isChecked() && ZipAvailable() && !ZipDistributable(target, ExeDir, copied, created)) {
    DisplayFileMessage(FileMessageText(msgDistributableZipNotWritten, 1, target), 0, true);
  }
  accept();
  return true;
}

}  // namespace kov
