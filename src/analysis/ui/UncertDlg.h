// "Determine Propagation of Uncertainty", the dialog of Uncertainty
// Propagation and Uncertainty Propagation Table: the calculated variables
// (results) and the measured ones (inputs with uncertainties), the move of a
// directly computed variable to the measured list, the uncertainty grid and
// (table mode) the table and its runs. It drives the engine's
// TUncertaintyPropagation, as the macro command UNCERTAINTY does: OK selects
// the chosen variables and propagates.
#pragma once

#include <string>

#include "core/ui/DialogForm.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace kov {

class TUncertaintyPropagation;

class TUncert : public TDlgForm {
  Q_OBJECT

 public:
  // Propagation: begun (compiled, lists filled) by the caller.
  TUncert(TUncertaintyPropagation& propagation, bool tableMode, QWidget* parent = nullptr);
  ~TUncert() override;

  QListWidget* ListBox1() const { return list1_; }
  QListWidget* ListBox2() const { return list2_; }
  QPushButton* SetUncertB() const { return setUncert_; }
  QPushButton* IncludeBtn() const { return include_; }
  QPushButton* OKButton() const { return ok_; }
  QLabel* MoveLabel1() const { return move1_; }
  QSpinBox* SpinFirst() const { return spinFirst_; }
  QSpinBox* SpinLast() const { return spinLast_; }
  QComboBox* TableIDBox() const { return tableId_; }

  // Selects the item of a list whose text is Name (as a click does).
  void Choose(QListWidget* list, const QString& name, bool selected = true);

  void ListBox1Click();
  void ListBox2Click();
  void IncludeBtnClick();
  // A drag of the calculated list's current item over and onto the measured
  // list: accepted only where the include button would act.
  bool ListBox2DragOver() const;
  void ListBox2DragDrop();
  void SetUncertBClick();
  void TableIDBoxChange(int index);
  void SetOKEnabled();
  // Selects and propagates; false when the dialog stays open.
  bool OKClick();
  // The macro line of the last successful OK.
  std::string MacroLine() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Moves the calculated list's current item to the measured list.
  bool MoveCurrent();
  void FillCalculated();
  void FillMeasured();
  void UpdateMoveLabels();

  TUncertaintyPropagation& u_;
  bool tableMode_;
  QListWidget *list1_ = nullptr, *list2_ = nullptr;
  QPushButton *setUncert_ = nullptr, *include_ = nullptr, *ok_ = nullptr;
  QLabel *move1_ = nullptr, *move2_ = nullptr;
  QComboBox* tableId_ = nullptr;
  QLabel *firstL_ = nullptr, *lastL_ = nullptr;
  QSpinBox *spinFirst_ = nullptr, *spinLast_ = nullptr;
};

}  // namespace kov
