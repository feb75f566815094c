// The unit designations dialog: pick a designation from the list offered for
// the current unit system, and edit that list (add, merge the units of the
// variables, remove, clear, load from a file, save to one).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/DialogForm.h"

class QListWidget;
class QPushButton;

class QLineEdit;

namespace kov {

// Where the dialog finds the designation list it edits and its file.
struct TUnitDesignationsAccess {
  std::vector<std::string>* Designations = nullptr;
  std::string* FileName = nullptr;      // DefaultUnitsFileName
  bool* ListChanged = nullptr;          // UnitsListChanged
  bool* DefaultListInUse = nullptr;     // DefaultUnitsListInUse
};
// The program's list, in the settings.
TUnitDesignationsAccess& ProgramUnitDesignations();

// The dialog's Exit and Save end with this result (neither OK nor Cancel).
constexpr int UnitsDialogIgnore = 5;

class TSelUnitsDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TSelUnitsDlg(QWidget* parent = nullptr,
                        TUnitDesignationsAccess access = ProgramUnitDesignations());

  void FormActivate();
  void PasteBClick();
  void IncludeBtnClick();
  void MergeBClick();
  void ExcludeBtnClick();
  void ClearBClick();
  void LoadClick();
  void SaveBClick();
  // The file parts of Load and Save; false when the file cannot be read or
  // written (the message was shown).
  bool LoadFromFile(const std::string& path);
  bool SaveToFile(const std::string& path);

  // The list box's items (engine text), in order.
  std::vector<std::string> Items() const;

  std::string SelectedUnits;

  QListWidget* ListBox1 = nullptr;
  QPushButton* PasteB = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* Load = nullptr;
  QPushButton* SaveB = nullptr;
  QPushButton* IncludeBtn = nullptr;
  QPushButton* MergeB = nullptr;
  QPushButton* ExcludeBtn = nullptr;
  QPushButton* ClearB = nullptr;
  QPushButton* ExitB = nullptr;

 public slots:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetItems(const std::vector<std::string>& items);
  void Edited();
  TUnitDesignationsAccess access_;
  // As they were at activation: Cancel goes back to them.
  std::string savedFileName_;
  bool savedChanged_ = false;
  bool savedInUse_ = false;
};

// The pop-up menu of a units edit: "Units List" (which runs unitsList),
// then the edit's own Undo, Cut, Copy, Paste and Select All. A double click
// in the edit runs unitsList as well.
void AttachUnitsEditMenu(QLineEdit* edit, std::function<void()> unitsList);

}  // namespace kov
