// The text item dialog of the diagram window: makes and changes text items
// (plain text, an input bound to a variable, an output showing one) and
// makes formatted-text objects. With several text items selected it changes
// their common look only.
//
// The dialog works on the live list of text items: a new item is in the
// list (hidden) from the start, Cancel brings the list back as it was when
// the dialog opened. What OK writes into an item is TTextItemFields
// (diagram/DiagramTextItem.h); the dialog only shows and reads the fields.
#pragma once

#include <QPoint>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/DialogForm.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramTextItem.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace kov {

class TDiagramForm;
class TFormattedTextEdit;
class TGetDiagramStrings;

class TDiagTextDlg : public TDlgForm {
  Q_OBJECT

 public:
  // Index: the text item to change; -1 makes a new item (placed at At when
  // At has no negative coordinate, else below the last item).
  TDiagTextDlg(TDiagramForm& owner, int index, QPoint at = QPoint(-1, -1));
  ~TDiagTextDlg() override;

  // ---- Controls
  QRadioButton *TextRB = nullptr, *FormattedTextRB = nullptr, *InputRB = nullptr, *OutputRB = nullptr;
  QLabel* textL = nullptr;
  QLineEdit* TextEdit = nullptr;
  TFormattedTextEdit* aRichEdit = nullptr;
  QGroupBox* VariableList = nullptr;
  QListWidget* ListBox1 = nullptr;
  QCheckBox* HideArrayVarsCB = nullptr;
  QCheckBox *ShowVarNameB = nullptr, *ShowUnitsB = nullptr, *DrawSubsB = nullptr;
  QPushButton* EditButton = nullptr;
  QLabel* TabLabel = nullptr;
  QSpinBox* TabEdit = nullptr;
  QGroupBox* FontGroup = nullptr;
  QComboBox* SFontBox = nullptr;
  QLineEdit* SizeV = nullptr;
  QPushButton *TextColorBox = nullptr, *FillColorBox = nullptr;
  QCheckBox *OpaqueBox = nullptr, *FrameBox = nullptr, *HideB = nullptr, *MovableB = nullptr;
  QCheckBox *BoldBox = nullptr, *ItalicBox = nullptr, *UnderlineBox = nullptr;
  QGroupBox* Orientation = nullptr;
  QRadioButton *HorizontalB = nullptr, *VerticalB = nullptr;
  QGroupBox* PositionBox = nullptr;
  QLineEdit *LeftEdit = nullptr, *TopEdit = nullptr;
  QGroupBox* ObjectNameGroup = nullptr;
  QLineEdit* NameEdit = nullptr;
  QLabel *LeftNameL = nullptr, *TopNameL = nullptr, *ColorNameL = nullptr, *HideNameL = nullptr;
  QGroupBox* TextFormatBox = nullptr;
  QToolButton *SubscriptB = nullptr, *SuperscriptB = nullptr;
  QToolButton *Symbol1B = nullptr, *Symbol2B = nullptr, *Symbol3B = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *DeleteBtn = nullptr, *Apply = nullptr;

  // ---- State
  bool MultiEdit = false;
  bool IsNewItem = false;
  bool ApplyAllowed = false;
  bool UnchangedSinceApply = false;
  int SavedTabPosition = -1;
  // The item being edited (index into the model's text items); -1 none.
  int EditedIndex() const { return edited_; }
  TDiagramTextRec* EditedItem();
  // The dialog's fields as the controls show them.
  TTextItemFields Fields() const;
  // The colour panels (0x00RRGGBB).
  uint32_t TextColorValue() const { return textColor_; }
  uint32_t FillColorValue() const { return fillColor_; }
  void SetTextColor(uint32_t rgb);
  void SetFillColor(uint32_t rgb);

  // ---- Handlers
  void OKBtnClick();
  // OK's work without closing (Apply uses it); false when refused.
  bool Commit();
  void ApplyClick();
  void DeleteBtnClick();
  void CancelBtnClick();
  void TextRBClick();
  void FormattedTextRBClick();
  void InputRBClick();
  void OutputRBClick();
  void ListBox1Click();
  void HideArrayVarsCBClick();
  void ShowUnitsBClick();
  void EditButtonClick();
  void SizeVExit();
  void OpaqueBoxClick();
  void NameEditChange();
  void TextColorBoxClick();
  void FillColorBoxClick();
  void SubscriptBClick();
  void SuperscriptBClick();
  // A cell (1..24) of symbol page (1..3) chosen: its markup at the caret.
  void InsertSymbol(int page, int cell);
  void FillList();
  void SetStringList();
  void EditStrings();

  // What the dialog did: the diagram changed (OK, Delete).
  bool Changed() const { return changed_; }

 private:
  void BuildControls();
  void Activate(QPoint at);
  void LoadItem();
  void ShowKind(int kind);
  void SelectEntry(int varIndex);
  // The tab place the box shows: the item's among the inputs of its window,
  // or after them when it is not an input yet.
  int InputTabPosition() const;
  void Refuse(QWidget* box, bool beep = true);
  TDiagramModel& Model() const;

  TDiagramForm& owner_;
  int level_ = 0;
  int edited_ = -1;
  int kind_ = dkText;
  int firstAppliedKind_ = -1;
  bool changed_ = false;
  bool hideArraysDisabled_ = false;
  uint32_t textColor_ = 0, fillColor_ = 0xFFFFFF;
  std::vector<TDiagramTextRec> textBackup_;
  TTextItemFields loaded_;
};

// The pictures kovshot takes of the dialogs: "DiagramTextDialog" (a new
// input item on the main diagram window) and "DiagramFormattedTextDialog"
// (a new formatted text with a reference inserted), and
// "DiagramFormattedTextInPlace" (the diagram window in edit mode with a new
// formatted text selected and typed into); empty for other names.
std::function<void()> DiagramShotItem(const std::string& name);

}  // namespace kov
