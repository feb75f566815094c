// The "Constants" dialog: the named constants with description, value and
// units in the current unit system; sorting by a header click, pasting a
// name into the equations window, adding constants and storing the list.
#pragma once

#include <functional>
#include <memory>

#include "core/ui/DialogForm.h"
#include "units/ConstantsTable.h"

class QPushButton;
class QTableWidget;

namespace kov {

class TConstantDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TConstantDlg(QWidget* parent = nullptr);
  ~TConstantDlg() override;

  void FillGrid();
  void PasteBtnClick();
  void AddBtnClick();
  void CancelBtnClick();
  void StoreBtnClick();
  void GridMouseDown(int column);  // a click on header Column

  QTableWidget* Grid = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* AddBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* StoreBtn = nullptr;

  int SortColumn() const { return session_.SortColumn; }

  // Pastes the clipboard's text into the equations window's editor at its
  // caret (installed by the main frame; unset: the name stays on the clipboard).
  static std::function<void()> PasteIntoEquations;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void SaveSize();
  TConstantsSession session_;
  bool closedByBox_ = false;
};

// The main frame's Constants command.
void ShowConstantsDialog(QWidget* parent);

// What the constants dialog keeps for its next opening in this run.
struct TConstantDlgMemory {
  bool FirstOpening = true;
  int Width = 640, Height = 304;
  int ColumnWidths[3] = {100, 280, 95};
};
TConstantDlgMemory& ConstantDlgMemory();

}  // namespace kov
