// "Uncertainties of Measured Variables": a grid of the measured variables
// with their values, units and uncertainties over the engine's
// TMeasuredUncertaintyGrid. Typing goes to the variables at once; a click in
// the other uncertainty column switches a row between absolute and
// relative; OK insists on an uncertainty for every row; Cancel restores.
#pragma once

#include "analysis/MeasuredUncertainties.h"
#include "core/ui/DialogForm.h"

class QLabel;
class QTableWidget;

namespace kov {

class TMeasuredUncertainties : public TDlgForm {
  Q_OBJECT

 public:
  TMeasuredUncertainties(bool tableMode, QWidget* parent = nullptr);

  QTableWidget* Grid() const { return grid_; }
  TMeasuredUncertaintyGrid& Model() { return model_; }

  // An entry typed into a cell (as the grid's editor commits it); ToLastRow
  // is Ctrl+Shift held.
  void TypeIntoCell(int row, int col, const QString& text, bool toLastRow = false);
  // A click on a data cell.
  void ClickCell(int row, int col);
  // False when the dialog stays open.
  bool OKClick();
  void CancelClick();
  // Redraws every cell from the model.
  void Refresh();
  // Cancel, Esc and the close box: the uncertainties of the opening return.
  void reject() override;

 private:
  TMeasuredUncertaintyGrid model_;
  QTableWidget* grid_ = nullptr;
  bool filling_ = false;
};

}  // namespace kov
