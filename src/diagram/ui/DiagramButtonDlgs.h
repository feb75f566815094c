// The dialogs of the diagram's buttons, check boxes and radio groups. Each
// works on a copy of the item (Item); OK (result 1) leaves the edited copy
// there for the caller to take, Delete ends with result 3, Cancel with 2.
// A name typed in a dialog binds the item to its variables when OK is
// pressed; a refused value keeps the dialog open with its box selected.
#pragma once

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "diagram/DiagramModel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QButtonGroup;

namespace kov {

// Modal result of a Delete button.
constexpr int mrDeleteItem = 3;

class TCheckBoxDlg : public QDialog {
  Q_OBJECT
 public:
  TCheckBoxDlg(const TDiagramCheckBox& item, bool newItem, QWidget* parent = nullptr);
  TDiagramCheckBox Item;

  QLineEdit *myCaption, *LeftE, *TopE, *NameEdit;
  QSpinBox* SpinSize;
  QPushButton *TextColorBox, *OKBtn, *DeleteBtn, *CancelBtn;
  QCheckBox *BoldB, *ItalicB, *HideB, *ExecuteB;
  QPlainTextEdit *Memo1, *Memo2;
  QLabel *LeftLabel, *TopLabel;

  // True when the boxes were taken into Item (the dialog then accepts).
  bool OKBtnClick();

 private:
  void NameEditChange();
  uint32_t color_ = 0;
};

class TRadioDlg : public QDialog {
  Q_OBJECT
 public:
  TRadioDlg(const TDiagramRadioGroup& item, bool newItem, QWidget* parent = nullptr);
  TDiagramRadioGroup Item;

  QLineEdit *GroupCaption, *LeftE, *TopE, *WidthE, *HeightE, *NameEdit, *ButtonCaption;
  QSpinBox *SpinButtons, *SpinColumns, *SpinSize;
  QPushButton *BackColorBox, *TextColorBox, *OKBtn, *DeleteBtn, *CancelBtn;
  QCheckBox *BoldB, *ItalicB, *HideB, *ExecuteB;
  QGroupBox *RadioGroup1, *GroupBox1;
  QPlainTextEdit* Memo1;
  // The labels a name drives (underlined while a name is typed).
  QLabel *LeftLabel, *TopLabel, *ColorLabel;

  // Picks button K (0-based) of the preview for editing.
  void PickButton(int k);
  bool OKBtnClick();

 private:
  void NameEditChange();
  void RebuildPreview();
  void ButtonsChanged();
  std::vector<std::string> captions_, texts_;
  int shown_ = -1;
  uint32_t back_ = 0xFFFFFF, text_ = 0;
  QButtonGroup* previewGroup_ = nullptr;
};

// The properties dialog of a button of any kind.
class TButtonDlg : public QDialog {
  Q_OBJECT
 public:
  TButtonDlg(const TDiagramButton& item, bool newItem, QWidget* parent = nullptr);
  TDiagramButton Item;
  bool NewItem;

  // Shared boxes.
  QLineEdit *Edit1, *LeftE, *TopE, *WidthE, *HeightE, *NameEdit;
  QComboBox* GlyphIndB;
  QCheckBox* HideB;
  QLabel* Label1;
  QPushButton *OKBtn, *DeleteBtn, *CancelBtn;
  // Calculate.
  std::array<QRadioButton*, 6> Actions{};
  QComboBox* TableIDBox = nullptr;
  QCheckBox* SkipConfirmsCB = nullptr;
  // Link.
  std::array<QRadioButton*, 6> LinkActions{};
  QLineEdit *ExternalEdit = nullptr, *OpenKOVEdit = nullptr, *MacroInfoEdit = nullptr;
  QSpinBox* DistribEdit = nullptr;
  QComboBox *ChildNameList = nullptr, *LookupFileCB = nullptr, *ImageBox = nullptr;
  // Print.
  QRadioButton *PrintNow = nullptr, *PrintDialog = nullptr;
  // Help; load and save.
  QLineEdit *Edit2 = nullptr, *FileName = nullptr;
  // Plot: a button that opens the plot window, or (offered for a new one)
  // the plot itself shown in the diagram.
  QComboBox* PlotNameList = nullptr;
  QRadioButton *showPlotRB = nullptr, *doLinkRB = nullptr;
  QGroupBox *ButtonGroupBox = nullptr, *PlotGroupBox = nullptr;
  QCheckBox* MaintainAspectCB = nullptr;
  // After OK: false when the plot is to be shown in the diagram (Item then
  // holds its plot number and rectangle, MaintainAspect the check box).
  bool ButtonMode = true;
  bool MaintainAspect = false;
  // Height / width of the plot's rectangle, kept while the aspect is maintained.
  double AspectRatio = 1;
  // An existing embedded plot: the dialog opens in that mode (which cannot
  // change) with "Maintain aspect ratio of plot rectangle" as KeepAspect.
  void ShowEmbedded(bool keepAspect);
  // The chosen plot's rectangle into the size boxes.
  void SetWidthHeight();
  void WidthEExit();
  void HeightEExit();

  // Glyph styles as the list offers them.
  enum { gsPlain = 0, gsIcon = 1, gsPicture = 2, gsTransparent = 3 };
  int GlyphStyle() const;
  void GlyphIndBChange();
  void CalcActionClick(int action);
  bool OKBtnClick();

 private:
  void FixCaption();
  void ModeChange();
  int lastStyle_ = gsIcon;
  bool activating_ = true;
};

}  // namespace kov
