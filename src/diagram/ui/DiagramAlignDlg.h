// The small dialogs of the diagram's edit tool bar: "Alignment" (how the
// selected items line up) and "Diagram Grid Information" (grid spacing and
// colour).
#pragma once

#include "core/ui/DialogForm.h"

class QButtonGroup;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace kov {

class TAllignDlg : public TDlgForm {
  Q_OBJECT

 public:
  // Count: the number of selected items (fewer than three: no equal spacing).
  explicit TAllignDlg(int count, QWidget* parent = nullptr);
  QButtonGroup* Horizontal = nullptr;
  QButtonGroup* Vertical = nullptr;
  QRadioButton *NC_H = nullptr, *SpaceHEqual = nullptr, *CenterXRB = nullptr;
  QRadioButton *NC_V = nullptr, *SpaceVEqual = nullptr, *CenterYRB = nullptr;
  // The choices OK stored (0 no change .. 5 centre on the axis).
  int AlignHorizontal = 0, AlignVertical = 0;

 private:
  void OKClick();
};

class TDGridDlg : public TDlgForm {
  Q_OBJECT

 public:
  TDGridDlg(int spacingX, int spacingY, int colorNumber, QWidget* parent = nullptr);
  QSpinBox* SpinX = nullptr;
  QSpinBox* SpinY = nullptr;
  QComboBox* GridColorBox = nullptr;  // colours 0 to 15
};

}  // namespace kov
