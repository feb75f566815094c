// The grid "Uncertainties of Measured Variables" without the window: one row
// per measured variable of UncertaintySettings (MeasVars 1..MeasCount) with
// its name, value, units and its uncertainty, absolute or relative, given as
// a number or as the name of another variable whose value is the
// uncertainty. Entries go straight into the variables and UncertSource;
// Cancel gives back the uncertainties and relative flags of the opening.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

struct TVariableRec;

class TMeasuredUncertaintyGrid {
 public:
  // Columns of the grid.
  enum : int { ColName = 0, ColValue = 1, ColUnits = 2, ColAbsolute = 3, ColRelative = 4 };

  explicit TMeasuredUncertaintyGrid(bool tableMode);

  int Rows() const;                  // data rows, 1..Rows()
  TVariableRec* Var(int row) const;  // the measured variable of a data row
  // The column that holds the row's uncertainty (3 absolute, 4 relative).
  int UncertaintyColumn(int row) const;
  // What a cell shows; a source variable's present value becomes the
  // measured variable's uncertainty on the way.
  std::string CellText(int row, int col);
  // What an edit of the cell starts with.
  std::string EditText(int row, int col) const;
  // A typed entry: units (column 2) or an uncertainty (3, 4), to its row or,
  // with ToLastRow (Ctrl+Shift), to every row from it to the last.
  void SetEditText(int row, int col, const std::string& text, bool toLastRow = false);
  // The pending uncertainty entry: false after showing why it is refused
  // (the dialog selects PendingRow, PendingCol again).
  bool CheckEntry();
  // A click in the other uncertainty column switches the row between
  // absolute and relative, converting a set uncertainty by the value.
  void ClickColumn(int row, int col);
  // The first row whose uncertainty is not set; 0 when every row has one.
  int UnsetRow() const;
  // Cancel: the uncertainties and relative flags of the opening come back.
  void Restore();

  int PendingRow = 0, PendingCol = 0;
  std::string PendingText;
  bool Refused = false;

 private:
  bool tableMode_;
  std::vector<Extended> savedUncertainty_;
  std::vector<uint8_t> savedRelative_;
};

}  // namespace kov
