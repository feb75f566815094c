// "Distributable Program Setup": the target name, the splash lines, the
// start-up message or picture, the password, the number setting, the zip
// option, the programs menu's name and up to 100 packaged documents with
// their help files, menu texts and option flags; saved and loaded as ".MDI"
// information files; OK builds the distributable program. And the library
// notice shown before a build ("Notice!").
#pragma once

#include <QStringList>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/DistributableInfo.h"
#include "app/DistributableSetup.h"
#include "core/ui/DialogForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace kov {

class TStdAloneMsgDlg : public TDlgForm {
  Q_OBJECT
 public:
  TStdAloneMsgDlg(const std::string& targetName, const std::string& exeDir, QWidget* parent = nullptr);
  QListWidget* FileList() const { return list_; }
  QPushButton* OKBtn() const { return ok_; }
  // Adds files to the list, checked (the Include button's choice).
  void IncludeFiles(const QStringList& files);
  // The OK button: copies the checked folders and files beside the target.
  void OKClick();
  std::vector<std::string> CopiedFiles;
  std::vector<std::string> CreatedFolders;
  int LibraryFolderCount = 0;

 private:
  std::string target_, exeDir_;
  QListWidget* list_ = nullptr;
  QPushButton* ok_ = nullptr;
};

class TStandAloneDlg : public TDlgForm {
  Q_OBJECT
 public:
  // DocumentName: the open document's full name (the dialog opens for it).
  explicit TStandAloneDlg(const std::string& documentName, QWidget* parent = nullptr);

  TDistributableInfo& Info() { return info_; }
  // Pages: 0 Startup, 1 File Information, 2 View and Reorder Files.
  void SelectPage(int page);
  int Page() const;
  // FileSpin's slot: commits the shown one and shows Slot.
  // Commits the boxes of the shown slot (GetFileInfo).
  void GetFileInfo();
  // The File-name box's Browse choice: fills slots from the shown one.
  void ChooseDocuments(const std::vector<std::string>& files);
  // Information files.
  bool SaveMdiFile(const std::string& name);
  bool LoadMdiFile(const std::string& name);
  // The OK button; true when the program was built (the dialog then closes).
  bool OKBtnClick();

  // File choices (tests and the picture tool replace it): title, filter,
  // several files, save. An empty list means cancelled.
  std::function<QStringList(const QString& title, const QString& filter, bool multiple, bool save)> ChooseFiles;
  // The library notice before a build (tests replace it): true to go on,
  // with the files copied and the folders made.
  std::function<bool(const std::string& target, std::vector<std::string>& copied,
                     std::vector<std::string>& created)> Notice;
  // The executable copied (the running program by default).
  std::string ProgramFile;
  std::string ExeDir;

  QLineEdit* EXEName = nullptr;
  std::array<QLineEdit*, 3> Splash{};
  QCheckBox* ForceUSCB = nullptr;
  QRadioButton* NoMessageCB = nullptr;
  QRadioButton* ShowFigureCB = nullptr;
  QRadioButton* ShowMessageCB = nullptr;
  QPlainTextEdit* StartupMessage = nullptr;
  QLineEdit* FigureNameEdit = nullptr;
  QCheckBox* PassWDCB = nullptr;
  QLineEdit* PasswordEdit = nullptr;
  QCheckBox* doZipCB = nullptr;
  QLineEdit* TXBMenuName = nullptr;
  QSpinBox* FileSpin = nullptr;
  QLineEdit* FN1 = nullptr;
  QLineEdit* FH1 = nullptr;
  QLineEdit* MN1 = nullptr;
  std::array<QCheckBox*, 13> CB{};
  QLabel* MenuName = nullptr;
  QListWidget* ListBox = nullptr;
  QPushButton* ShowFileNamesB = nullptr;
  QPushButton* ShowMenuNamesB = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* DeleteBtn = nullptr;
  QPushButton* Browse = nullptr;

 private:
  void BuildStartupPage(QWidget* page);
  void BuildFilePage(QWidget* page);
  void BuildReorderPage(QWidget* page);
  void SetFileInfo(int slot);
  void TabSetChange(int page);
  void FillReorderList(bool fileNames);
  void DoReorder();
  void StartupKindChanged();
  void BrowseClick();
  void FocusMoved(QWidget* now);
  // The record's head from the controls (step 10 of the build).
  void FillRecordHead();
  void ControlsFromRecord();

  TDistributableInfo info_;
  QTabBar* tabs_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* browseTarget_ = nullptr;
  int shownSlot_ = 1;
  int previousTab_ = 0;
  bool filling_ = false;
};

}  // namespace kov
