// The Format Selected Variables dialog: format kind and digits, emphasis,
// text and background colours, complex form, units and key-variable status
// of one variable, carried by OK to every other selected variable (the
// engine's FormatDialogModel does the work).
#pragma once

#include "core/ui/DialogForm.h"
#include "views/FormatDialogModel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kov {

class TFormatSolnDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TFormatSolnDlg(QWidget* parent = nullptr);

  // Entry: a problem variable (the caption replaced when Caption is not
  // empty) or a routine local. False when there is no such variable.
  bool OpenVariable(int problemIndex, int varNo, const std::string& tabCaption, const std::string& caption = {});
  bool OpenLocal(int routine, int index);
  // Hides the emphasis and colour boxes (the equations window's form).
  void SetCompactLayout(bool compact);

  // The choices, as the boxes and menus set them.
  void SetKind(int kind);
  void SetDigits(int digits);
  void SetHighlight(int highlight);
  void SetComplexStyle(int style);
  void SetColours(int text, int back);
  void SetUnits(const std::string& units);
  const TFormatDialogState& State() const { return state_; }

  QToolButton* StyleBox() const { return styleBox_; }
  QToolButton* DigitBox() const { return digitBox_; }
  QCheckBox* KeyVariableBox() const { return keyBox_; }
  QPlainTextEdit* KeyVariableMemo() const { return memo_; }

  void accept() override;  // OK: Apply
  // The units edit's "Units List" (also a double click in the edit): the
  // units list dialog; its chosen units replace the edit's text.
  void UnitsListClick();
  QLineEdit* UnitsEdit() const { return unitsEdit_; }

 private:
  void Update();       // captions by kind
  void ShowExample();  // enable states by highlight
  void FitHeight();    // the height of the rows shown

  TFormatDialogState state_;
  QGroupBox* group_ = nullptr;
  QLabel* formatLabel_ = nullptr;
  QToolButton* styleBox_ = nullptr;
  QToolButton* digitBox_ = nullptr;
  QToolButton* complexBox_ = nullptr;
  QLabel* hiliteLabel_ = nullptr;
  QToolButton* hiliteBox_ = nullptr;
  QLabel* fgLabel_ = nullptr;
  QLabel* bgLabel_ = nullptr;
  QComboBox* fgBox_ = nullptr;
  QComboBox* bgBox_ = nullptr;
  QLineEdit* unitsEdit_ = nullptr;
  QCheckBox* keyBox_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
};

}  // namespace kov
