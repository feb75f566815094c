// The units of the variables of one equation of a Function or Procedure:
// a grid of names and units; OK stores the units typed.
#pragma once

#include <QDialog>

#include <vector>

#include "windows/RoutineUnits.h"

class QTableWidget;

namespace kov {

class TFuncProcUnits : public QDialog {
  Q_OBJECT

 public:
  // Caption: the equation's text. Routine: the routine of the equation.
  TFuncProcUnits(const std::string& caption, TRoutineRec* routine,
                 std::vector<TRoutineUnitsEntry> entries, QWidget* parent = nullptr);
  // Stores the units of the grid (OK).
  void OKBtnClick();
  // Nothing to edit: exec() returns Rejected at once.
  int exec() override;

  QTableWidget* Grid = nullptr;

 private:
  TRoutineRec* routine_;
  std::vector<TRoutineUnitsEntry> entries_;
};

}  // namespace kov
