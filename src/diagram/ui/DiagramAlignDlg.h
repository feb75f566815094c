// The grid dialog of the diagram's edit tool bar, "Diagram Grid Information"
// (grid spacing and colour); its "Alignment" is the plot window's dialog.
#pragma once

#include "core/ui/DialogForm.h"
#include "plot/ui/SmallPlotDialogs.h"

class QComboBox;
class QSpinBox;

namespace kov {

class TDGridDlg : public TDlgForm {
  Q_OBJECT

 public:
  TDGridDlg(int spacingX, int spacingY, int colorNumber, QWidget* parent = nullptr);
  QSpinBox* SpinX = nullptr;
  QSpinBox* SpinY = nullptr;
  QComboBox* GridColorBox = nullptr;  // colours 0 to 15
};

}  // namespace kov
