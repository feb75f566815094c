// The units of the variables of one equation of a Function or Procedure:
// a grid of names and units; OK stores the units typed.
#pragma once

#include <QDialog>

#include <vector>

#include "views/RoutineUnits.h"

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
  // The units list beside the dialog; the units chosen there replace the
  // current cell.
  void UnitsListClick();

  QTableWidget* Grid = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TRoutineRec* routine_;
  std::vector<TRoutineUnitsEntry> entries_;
};

}  // namespace kov
