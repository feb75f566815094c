// The Function Information dialog: the catalogue of everything an equation
// can call, in six categories (macro/FunctionCatalogue), with the example
// line of the selected item that Paste puts into the equations window. The
// dialog is made once and keeps the last selection of every category.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/DialogForm.h"
#include "macro/FunctionCatalogue.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kov {

class TFuncInfoDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TFuncInfoDlg(QWidget* parent = nullptr);
  ~TFuncInfoDlg() override;

  // The category handlers (1..6).
  void MathfunctionsClick();
  void ThermoFunctionsClick();
  void UserlibraryClick();
  void ExternalfunctionsClick();
  void SolidLiquidRBClick();
  void PicLibRBClick();
  // Switches to Category as its radio button does.
  void SelectCategory(int category);

  void ListBox1Click();
  void ListBox2Click();
  void Outline1Click();
  void IPBoxChange(int box);
  void SetExample();
  void PasteClick();
  void HelpBtnClick();
  // View Code: the library's text with the routine selected.
  void ViewClick();
  void PicLibBoxChange();
  void PicLibSectionChange();
  void PicLibScrollChange();
  void GridListClick(int row);
  // Auto Load: the library manager's choice applied at once.
  void AutoLoadBtnClick();
  // The buttons of a picture library's entry: its help ("Info"), its help
  // file's first topic ("Index") and its routine's source ("View"); the
  // value table's "&Help"; a click on the fourth identification line.
  void PicHelpClick(bool index);
  void ViewPicLibClick();
  void ListFuncHelpClick();
  void ID4Click();

  // What every showing does first (FormActivate).
  void Activate();

  QString ExampleText() const;

  int32_t CurrentCategory = 0;
  std::array<int32_t, 7> RememberedIndex{};
  int32_t RememberedFluid = 0;
  int32_t RememberedMaterial = 0;
  std::string CodeFileName;
  bool AutoLoadAvailable = false;

  QRadioButton* Radio(int category) const { return radio_[static_cast<size_t>(category)]; }
  QListWidget* ListBox1 = nullptr;
  QListWidget* ListBox2 = nullptr;
  QTreeWidget* Outline1 = nullptr;
  QGroupBox* IndependentPropBox = nullptr;
  QComboBox* IPBox1 = nullptr;
  QComboBox* IPBox2 = nullptr;
  QLineEdit* IndexEdit = nullptr;
  QLabel* IndexLabel = nullptr;
  QComboBox* SolidLiqIndex = nullptr;
  QLineEdit* Example = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;
  QPushButton* View = nullptr;
  QPushButton* FluidInfo = nullptr;
  QPushButton* AutoLoadBtn = nullptr;
  QComboBox* PicLibBox = nullptr;
  QGroupBox* PicGroup = nullptr;
  QLabel* PicLibImage = nullptr;
  std::array<QLabel*, 4> Ids{};
  QScrollBar* PicLibScroll = nullptr;
  QComboBox* PicLibSubMenuBox = nullptr;
  QPushButton* HelpPicLib = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* IndexBtn = nullptr;
  QGroupBox* GridGroup = nullptr;
  QTableWidget* GridList = nullptr;
  QPushButton* ListFuncHelp = nullptr;
  // The help file of the solid and liquid data (".CHM", else ".htm").
  std::string SolidLiquidHelpFile() const;

  static constexpr int HelpTopic = 36;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowControls(int category);
  void FillSubstances();
  void UpdateIndependentProperties();
  void FillMaterials();
  void LoadPicLib();
  void ShowPictureEntry();
  void FillTree(const std::vector<TCatalogueTreeItem>& items);
  int32_t TreeData() const;

  std::array<QRadioButton*, 7> radio_{};
  TIndependentChoice choice_;
  std::vector<TPicLib> picLibs_;
  TPictureLibrary picLib_;
  TValueTable valueTable_;
  std::string solidFolder_;
  bool updating_ = false;
};

// The one dialog, made on first use.
TFuncInfoDlg& FuncInfoDlg(QWidget* parent = nullptr);
// The Function Info command: refused (error 58 left pending) while a
// calculation or an animation runs; otherwise the dialog is shown.
void ShowFunctionInfo(QWidget* parent);

}  // namespace kov
