// The Default Variable Information dialog: the 26 first-letter defaults in a
// grid (guess, limits and units typed in place; style and digits from their
// menus), pushed into the existing variables on OK, stored to and loaded
// from ".dvi" files. What it decides is app/DefaultVarInfo.h.
#pragma once

#include <QString>

#include <vector>

#include "core/Settings.h"
#include "core/ui/DialogForm.h"

class QTableWidget;
class QTableWidgetItem;
class QLabel;

namespace kov {

class TDVarInfoDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TDVarInfoDlg(QWidget* parent = nullptr);
  ~TDVarInfoDlg() override;

  QTableWidget* Grid() const { return grid_; }
  // A typed cell, as the grid's editor delivers it.
  void GridSetEditText(int row, int column, const QString& text);
  // The style (0..3) or digits (0..9) of a row, as the menus set them.
  void SetRowStyle(int row, int style);
  void SetRowDigits(int row, int digits);
  // OK: false (the dialog stays open) while a typed number does not read.
  bool OKBtnClick();
  void CancelBtnClick();
  // Store and Load with the file already chosen.
  bool StoreTo(const QString& fileName);
  bool LoadFrom(const QString& fileName);

 protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Apply();
  void Refresh();
  void CellPressed(int row, int column);
  // The heading labels over their columns.
  void PlaceHeadings();

  QTableWidget* grid_ = nullptr;
  TDefaultVarTable cancelCopy_;
  int badRow_ = -1, badColumn_ = -1;
  bool badCellShown_ = false;  // the click back to the bad cell was made
  bool refreshing_ = false;
  struct THeading {
    QLabel* Label;
    int Column, Span;
  };
  std::vector<THeading> headingColumns_;
};

}  // namespace kov
