/*
 * Lets the user pick a unit designation and edit the list it comes from. ListBox1 is the working
 * copy: FormActivate fills it from access_, the buttons change it, and done writes it back for any
 * result but Rejected. The file name and the two flags behind access_ are instead changed at once
 * by editing, loading and saving, so FormActivate remembers them and a cancel restores them. A
 * pasted choice is left in SelectedUnits for the caller. AttachUnitsEditMenu gives a line edit two
 * ways to run a units list callback.
 */
#include "units/ui/UnitDesignationsDialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/FileReplace.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/ui/TestSeams.h"
#include "platform/TextCodec.h"
#include "units/UnitDesignationEdits.h"
#include "units/ui/UnitsTestSeams.h"
#include "core/BinaryIO.h"
#include "core/ui/UnkeptText.h"

namespace kov {

namespace {
const char* const UnitFileFilter =
    "KOV units files (*.unt);;Text files (*.txt);;All files (*)";
}  // namespace

// The struct holds pointers into Settings. The dialog keeps its own copy of the struct, yet writes
// through it still land in Settings.
TUnitDesignationsAccess& ProgramUnitDesignations() {
  static TUnitDesignationsAccess access{&Settings.UnitDesignations, &Settings.DefaultUnitsFileName,
                                        &Settings.UnitsListChanged, &Settings.DefaultUnitsListInUse};
  return access;
}

namespace {

// How Add New asks for a designation; false: cancelled.
bool AskDesignation(QWidget* parent, std::string& text) {
  bool ok = false;
  QString answer = QInputDialog::getText(parent, QStringLiteral("New Unit String"),
                                         QStringLiteral("Enter a unit designation"), QLineEdit::Normal, QString(), &ok);
  if (ok) TellUnkeptText(answer, "the units");
  // After a cancel getText gives an empty string, so text is emptied too; callers must go by the
  // result, not by the text.
  text = ToEngineText(answer);
  return ok;
}

// The file dialogs of Load and Save; "" when cancelled. What they give and
// take is a file's name (UTF-8 on the file system), not the program's
// Windows-1252 text, which would put "?" in place of a character beyond it
// and so name another file.
std::string AskOpenFile(QWidget* parent, const std::string& start) {
  QString f = QFileDialog::getOpenFileName(parent, QStringLiteral("Open Units List File"), FromFileName(start),
                                           QString::fromLatin1(UnitFileFilter));
  return ToFileName(f);
}

std::string AskSaveFile(QWidget* parent, const std::string& start) {
  QFileDialog dlg(parent, QStringLiteral("Save Units List File as"), FromFileName(start),
                  QString::fromLatin1(UnitFileFilter));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension gets this one: "pipes" becomes "pipes.unt".
  dlg.setDefaultSuffix(QStringLiteral("unt"));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::string();
  return ToFileName(dlg.selectedFiles().first());
}

}  // namespace

TSelUnitsDlg::TSelUnitsDlg(QWidget* parent, TUnitDesignationsAccess access)
    : TDlgForm(parent), access_(access) {
  setObjectName(QStringLiteral("SelUnitsDlg"));
  HelpContext = 429;
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  left->addWidget(ListBox1, 1);
  auto* row = new QHBoxLayout;
  PasteB = new QPushButton(QStringLiteral("Paste"), this);
  PasteB->setObjectName(QStringLiteral("PasteB"));
  PasteB->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  row->addWidget(PasteB);
  row->addWidget(CancelBtn);
  left->addLayout(row);
  layout->addLayout(left, 1);

  auto* group = new QGroupBox(this);
  auto* gl = new QVBoxLayout(group);
  // Takes the member pointer by reference because it stores the new button there; the order of the
  // calls below is the order on screen.
  auto button = [&](QPushButton*& b, const char* name, const char* caption, const char* hint) {
    b = new QPushButton(QString::fromLatin1(caption), group);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(hint));
    gl->addWidget(b);
  };
  button(Load, "Load", "Load", "Load unit file");
  button(SaveB, "SaveB", "Save ", "Save unit file");
  button(IncludeBtn, "IncludeBtn", "Add New", "Add a new unit");
  button(MergeB, "MergeB", "Merge", "Merge variables in current file");
  button(ExcludeBtn, "ExcludeBtn", "Remove", "Remove unit from list");
  button(ClearB, "ClearB", "Clear All", "Remove all units from list");
  button(ExitB, "ExitB", "Exit", "Save changes and exit without pasting");
  gl->addStretch();
  layout->addWidget(group);
  resize(329, 278);

  connect(PasteB, &QPushButton::clicked, this, [this] { PasteBClick(); });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { PasteBClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(IncludeBtn, &QPushButton::clicked, this, [this] { IncludeBtnClick(); });
  connect(MergeB, &QPushButton::clicked, this, [this] { MergeBClick(); });
  connect(ExcludeBtn, &QPushButton::clicked, this, [this] { ExcludeBtnClick(); });
  connect(ClearB, &QPushButton::clicked, this, [this] { ClearBClick(); });
  connect(Load, &QPushButton::clicked, this, [this] { LoadClick(); });
  connect(SaveB, &QPushButton::clicked, this, [this] { SaveBClick(); });
  // UnitsDialogIgnore differs from Rejected, so done keeps the edits, while SelectedUnits is left
  // as it was.
  connect(ExitB, &QPushButton::clicked, this, [this] { done(UnitsDialogIgnore); });
  FormActivate();
}

// Only the focus is set here. The list is read at construction, so showing the dialog again does
// not discard what the box holds.
void TSelUnitsDlg::showEvent(QShowEvent* event) {
  TDlgForm::showEvent(event);
  ListBox1->setFocus();
}

// Loads the working copy and takes the snapshot that a cancel returns to, so it must run before
// any edit. Null pointers in access_ stand for an empty list, an empty name and false.
void TSelUnitsDlg::FormActivate() {
  SelectedUnits.clear();
  std::vector<std::string> items = access_.Designations ? *access_.Designations
                                                        : std::vector<std::string>();
  // Sorts the copy, not the stored list; the sorted order reaches the stored list when done writes
  // the box back, even if nothing else changed.
  SortUnitDesignations(items);
  SetItems(items);
  std::string file = access_.FileName ? *access_.FileName : std::string();
  savedFileName_ = file;
  savedChanged_ = access_.ListChanged ? *access_.ListChanged : false;
  savedInUse_ = access_.DefaultListInUse ? *access_.DefaultListInUse : false;
  setWindowTitle(FromFileName(file));
  // Exit starts disabled and is enabled by the edit buttons, a load or a save.
  ExitB->setEnabled(false);
}

std::vector<std::string> TSelUnitsDlg::Items() const {
  std::vector<std::string> items;
  for (int i = 0; i < ListBox1->count(); ++i) items.push_back(ToEngineText(ListBox1->item(i)->text()));
  return items;
}

// Rebuilds the box from nothing, which also drops the selection; a unit must be selected again
// before Paste or Remove acts on it.
void TSelUnitsDlg::SetItems(const std::vector<std::string>& items) {
  ListBox1->clear();
  for (const auto& s : items) ListBox1->addItem(FromEngineText(s));
}

// Raises the owner's flag at once, before the list itself is written back; done resets the flag on
// a cancel.
void TSelUnitsDlg::Edited() {
  if (access_.ListChanged) *access_.ListChanged = true;
  ExitB->setEnabled(true);
}

void TSelUnitsDlg::PasteBClick() {
  QListWidgetItem* item = ListBox1->currentItem();
  // The current row need not be selected. In that case the choice is empty, but the dialog still
  // accepts and the edited list is stored.
  SelectedUnits = item && item->isSelected() ? ToEngineText(item->text()) : std::string();
  accept();
}

void TSelUnitsDlg::IncludeBtnClick() {
  std::string text;
  if (!CallSeam(UnitsTestSeams().AskUnitDesignation, AskDesignation, this, text)) return;
  std::vector<std::string> items = Items();
  // The box is rebuilt and the list marked as changed only if AddUnitDesignation reports true;
  // Exit becomes available either way.
  if (AddUnitDesignation(items, text)) {
    SetItems(items);
    Edited();
  }
  ExitB->setEnabled(true);
}

void TSelUnitsDlg::MergeBClick() {
  std::vector<std::string> items = Items();
  // The result is taken over and marked as edited without checking whether the merge altered
  // anything.
  MergeVariableUnits(items);
  SetItems(items);
  Edited();
}

void TSelUnitsDlg::ExcludeBtnClick() {
  QListWidgetItem* item = ListBox1->currentItem();
  if (!item || !item->isSelected()) return;
  // takeItem hands ownership to the caller, so the item has to be deleted here or it would leak.
  delete ListBox1->takeItem(ListBox1->row(item));
  Edited();
}

void TSelUnitsDlg::ClearBClick() {
  ListBox1->clear();
  Edited();
}

// Replaces the box's contents with those of a file. On failure it returns before touching the box,
// the file name or the flags.
bool TSelUnitsDlg::LoadFromFile(const std::string& path) {
  std::ifstream in;
  // A pipe, a device or a kernel file (/proc) would hold the program: it is
  // not opened, and said to be no file rather than missing.
  const bool regular = NonRegularFileKind(path).empty();
  if (regular) in.open(path, std::ios::binary);
  // A file that was never opened fails the same test, so both kinds of failure end here and differ
  // only in the number passed on.
  if (!in.is_open() || !in) {
    ShowIOError(regular ? 2 : IONotARegularFile);
    return false;
  }
  std::ostringstream ss;
  // An empty file sets the fail bit of ss but leaves its text empty, so the parser simply receives
  // an empty text.
  ss << in.rdbuf();
  SetItems(ParseUnitDesignationText(Utf8ToText(ss.str())));
  if (access_.FileName) *access_.FileName = path;
  setWindowTitle(FromFileName(path));
  // The box now matches its file, so nothing counts as changed; Exit is enabled all the same,
  // since the stored list still has to take over the loaded one.
  if (access_.ListChanged) *access_.ListChanged = false;
  if (access_.DefaultListInUse) *access_.DefaultListInUse = false;
  ExitB->setEnabled(true);
  std::filesystem::path p(path);
  // A bare file name has no parent path, and then no directory is added.
  if (p.has_parent_path()) AddSearchDirectory(p.parent_path().string());
  return true;
}

bool TSelUnitsDlg::SaveToFile(const std::string& path) {
  // The name, title and flags change only after the write succeeded, so a failed save leaves the
  // list marked as it was.
  if (!WriteFileOrShowFailure(path, UnitDesignationFileText(Items()))) return false;
  if (access_.FileName) *access_.FileName = path;
  setWindowTitle(FromFileName(path));
  if (access_.ListChanged) *access_.ListChanged = false;
  if (access_.DefaultListInUse) *access_.DefaultListInUse = false;
  ExitB->setEnabled(true);
  std::filesystem::path p(path);
  if (p.has_parent_path()) AddSearchDirectory(p.parent_path().string());
  return true;
}

void TSelUnitsDlg::LoadClick() {
  std::string start = access_.FileName ? *access_.FileName : std::string();
  std::string path = CallSeam(UnitsTestSeams().AskUnitsOpenFile, AskOpenFile, this, start);
  // The result can be ignored: a failed load has shown its message and left the box alone.
  if (!path.empty()) LoadFromFile(path);
}

void TSelUnitsDlg::SaveBClick() {
  std::string name = access_.FileName ? *access_.FileName : std::string();
  // The program folder, with or without its closing separator.
  std::string start = Program.ProgramDir;
  if (!start.empty() && start.back() != '/' && start.back() != '\\') start += '/';
  // The name part, whichever separator the stored name uses.
  const size_t cut = name.find_last_of("/\\");
  // Proposes the stored name in the program folder, dropping its own folder: with "/opt/kov" and
  // "lists/si.unt", cut is 5 and start becomes "/opt/kov/si.unt".
  start += cut == std::string::npos ? name : name.substr(cut + 1);
  std::string path = CallSeam(UnitsTestSeams().AskUnitsSaveFile, AskSaveFile, this, start);
  if (path.empty()) return;
  // A successful save also closes the dialog, and done then stores the list; after a failed one
  // the dialog stays open with the edits intact.
  if (SaveToFile(path)) done(UnitsDialogIgnore);
}

// OK, Cancel, Esc, Exit and Save all end here, since accept and reject call done. The list is
// stored before the base class closes the dialog, so it is up to date when exec returns.
void TSelUnitsDlg::done(int result) {
  if (result != QDialog::Rejected) {
    if (access_.Designations) *access_.Designations = Items();
  } else {
    // Cancel leaves everything as it was at activation, the list's file
    // included: a list loaded and then cancelled must not later be written
    // over the file it came from.
    if (access_.FileName) *access_.FileName = savedFileName_;
    if (access_.ListChanged) *access_.ListChanged = savedChanged_;
    if (access_.DefaultListInUse) *access_.DefaultListInUse = savedInUse_;
  }
  TDlgForm::done(result);
}

namespace {

// Event filter that turns a double click on the watched widget into a call of the stored callback.
class TUnitsEditDoubleClick : public QObject {
 public:
  TUnitsEditDoubleClick(QObject* parent, std::function<void()> unitsList)
      : QObject(parent), unitsList_(std::move(unitsList)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) {
      unitsList_();
      // Consuming the event keeps the line edit from selecting the word under the mouse; other
      // events pass through.
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> unitsList_;
};

}  // namespace

// To be called once per edit: a second call would add another connection and another filter, so
// that the menu and the callback would run twice. Whatever unitsList refers to must live as long
// as the edit.
void AttachUnitsEditMenu(QLineEdit* edit, std::function<void()> unitsList) {
  // With this policy Qt emits the signal used below instead of showing the edit's standard menu.
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [edit, unitsList](const QPoint& at) {
    // Built anew for each request, so Undo, Cut and Copy are enabled according to the edit's state
    // at that moment.
    QMenu menu(edit);
    menu.addAction(QStringLiteral("Units List"), edit, [unitsList] { unitsList(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Undo"), edit, &QLineEdit::undo)->setEnabled(edit->isUndoAvailable());
    menu.addAction(QStringLiteral("Cut"), edit, &QLineEdit::cut)->setEnabled(edit->hasSelectedText());
    menu.addAction(QStringLiteral("Copy"), edit, &QLineEdit::copy)->setEnabled(edit->hasSelectedText());
    menu.addAction(QStringLiteral("Paste"), edit, &QLineEdit::paste);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select All"), edit, &QLineEdit::selectAll);
    // The position arrives in the edit's own coordinates, while exec expects screen coordinates.
    menu.exec(edit->mapToGlobal(at));
  });
  // The edit is the filter's parent and deletes it. The move has to come last, because the lambda
  // above needs its own copy of unitsList first.
  edit->installEventFilter(new TUnitsEditDoubleClick(edit, std::move(unitsList)));
}

}  // namespace kov
