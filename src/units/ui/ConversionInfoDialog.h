// The "Unit Conversion Information" dialog: the dimensions of the units list,
// the units of the chosen dimension, and the factors between two selected
// units in both directions.
#pragma once

#include <string>

#include "core/ui/DialogForm.h"
#include "units/ConversionInfo.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kov {

class TConvertInfoDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TConvertInfoDlg(QWidget* parent = nullptr);

  // Refuses to open (message 666) when the units list is empty.
  int exec() override;

  void FormActivate();
  void FillDimensionBox();
  void FillUnitsBox(const std::string& dimension);
  void AddDerivedUnits(const std::string& dimension);
  void DimensionBoxClick();
  void UnitsBoxClick(QListWidgetItem* item);

  QLabel* DLabel = nullptr;
  QLabel* ConvValue = nullptr;
  QLabel* ConInvValue = nullptr;
  QListWidget* DimensionBox = nullptr;
  QListWidget* UnitsBox = nullptr;
  QPushButton* OKBtn = nullptr;

  std::string CurrentDimension;
  TClickHistory Clicks;

  // The index in DimensionBox of the dimension last chosen (kept for the run).
  static int LastConvertDimension;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool filling_ = false;   // the boxes are being filled: not the user's choice
  bool inSpace_ = false;   // a Space key is being passed on to the units box
};

// The main frame's Unit Conversion Info command.
void ShowConversionInfoDialog(QWidget* parent);

}  // namespace kov
