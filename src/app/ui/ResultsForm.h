// A plain list of the solved variables (name, value, units) in the solution
// window's place, for as long as the program has no solution window of its
// own: it is filled after each Solve from the main program's records.
#pragma once

#include "core/ui/ChildForm.h"

class QStandardItemModel;
class QTableView;

namespace kov {

class TResultsForm : public TGForm {
  Q_OBJECT

 public:
  // Created hidden; enters the window table as the solution window (Tag 2).
  explicit TResultsForm(QMdiArea* area = FrameClientArea());
  ~TResultsForm() override;

  // Fills the list from the main program's displayed variables.
  void Refresh();
  void Clear();
  QStandardItemModel* Model() const { return model_; }

 private:
  QTableView* view_ = nullptr;
  QStandardItemModel* model_ = nullptr;
};

}  // namespace kov
