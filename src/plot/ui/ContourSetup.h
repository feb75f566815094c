// The X-Y-Z plot set-up dialog: isometric lines, colour bands, a gradient
// plot or a 3-D surface from three columns of a table (or a fourth for the
// colour of a surface), or from a block of one table whose cells are z. The
// dialog shows and edits a TContourSettings record; the ranges it proposes
// and the plot OK makes come from the engine (plot/XYZSetup.h), which the
// macro command NEWCONTOURPLOT calls the same way.
#pragma once

#include <functional>
#include <vector>

#include "core/ui/DialogForm.h"
#include "plot/PlotSetup.h"
#include "plot/XYZSetup.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace kov {

struct TPlotWorkingCopy;

class TContourSetup : public TDlgForm {
  Q_OBJECT

 public:
  explicit TContourSetup(QWidget* parent = nullptr);
  ~TContourSetup() override;

  // ---- Controls
  QLineEdit* TitleEdit = nullptr;
  QLineEdit* DescriptionEdit = nullptr;
  QCheckBox* doPrintCB = nullptr;
  QGroupBox* GroupBox1 = nullptr;  // "X-Axis"
  QListWidget* ListBoxX = nullptr;
  QLineEdit* MinXV = nullptr;
  QLineEdit* MaxXV = nullptr;
  QLineEdit* IntervalVX = nullptr;
  QLabel* IntervalLX = nullptr;
  QRadioButton* LinearX = nullptr;
  QRadioButton* LogX = nullptr;
  QCheckBox* GridX = nullptr;
  QComboBox* XStylebox = nullptr;  // menu Automatic, Fixed decimal, Exponential; shows A, F or E
  QComboBox* XDigitBox = nullptr;  // "0".."9"
  QLabel* FormatLX = nullptr;
  QWidget* ColBox2D = nullptr;
  QLineEdit* FirstCol2D = nullptr;
  QLineEdit* LastCol2D = nullptr;
  QGroupBox* GroupBox2 = nullptr;  // "Y-Axis"
  QListWidget* ListBoxY = nullptr;
  QLineEdit* MinYV = nullptr;
  QLineEdit* MaxYV = nullptr;
  QLineEdit* IntervalVY = nullptr;
  QLabel* IntervalLY = nullptr;
  QRadioButton* LinearY = nullptr;
  QRadioButton* LogY = nullptr;
  QCheckBox* GridY = nullptr;
  QComboBox* YStyleBox = nullptr;
  QComboBox* YDigitBox = nullptr;
  QLabel* FormatLY = nullptr;
  QWidget* RowBox2D = nullptr;
  QLineEdit* FirstRow2D = nullptr;
  QLineEdit* LastRow2D = nullptr;
  QGroupBox* GroupBox3 = nullptr;  // "Contour Variable"
  QListWidget* ListBoxZ = nullptr;
  QLineEdit* MinZV = nullptr;
  QLineEdit* MaxZV = nullptr;
  QLineEdit* IntervalVZ = nullptr;
  QLabel* IntervalLZ = nullptr;
  QCheckBox* LegendBox = nullptr;
  QCheckBox* ColorVariableCB = nullptr;  // 3-D: the list picks the colour column
  QRadioButton* LinesB = nullptr;
  QRadioButton* BandsB = nullptr;
  QRadioButton* GradientRB = nullptr;
  QRadioButton* Plot3DRB = nullptr;
  QGroupBox* GroupBox6 = nullptr;  // the plot types
  QComboBox* WhichTableBox = nullptr;
  QComboBox* TableIDBox = nullptr;
  QRadioButton* ColumnsRB = nullptr;
  QRadioButton* TableRB = nullptr;
  QGroupBox* GroupRowBox = nullptr;
  QSpinBox* SpinFirst = nullptr;
  QSpinBox* SpinLast = nullptr;
  QComboBox* MethodBox = nullptr;
  QSlider* ResolutionInd = nullptr;
  QLabel* SmoothLabel = nullptr;
  QSlider* SmoothIndic = nullptr;
  QWidget* ProgressPanel = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* AbortBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // ---- State
  int OverlayMode = 0;
  // Update mode: the dialog grids curve UpdatePlace (0-based) of UpdatePlot
  // again instead of making a plot; the caller presets LegendBox.
  int UpdateMode = 0;
  TPlotWorkingCopy* UpdatePlot = nullptr;
  int UpdatePlace = -1;
  TContourSettings S;
  bool ColorMode = false;  // ListBoxZ shows the colour column of a 3-D plot
  bool AbortRequested = false;
  TContourOutcome LastOutcome;

  // ---- Operations
  void FormActivate();
  void WhichTableBoxChange();
  void TableIDBoxChange();
  void ListBoxXClick();
  void ListBoxYClick();
  void ListBoxZClick();
  void ScaleClick(int Axis);  // linear or log of X (1) or Y (2)
  void TypeClick();           // one of the type buttons
  void LayoutClick();         // "3-column data" or "2-D table data"
  void ColorVariableClick();  // toggles the colour choice of a 3-D plot
  void MethodBoxChange();
  // The automatic range of axis 1..3 into its boxes.
  void MinMax(int Axis);
  void OKBtnClick();
  void AbortBtnClick();

 private:
  void Build();
  void ActivateForUpdate();
  // The kinds of the table windows that exist; selects Wanted's item, else
  // the first, and returns the kind selected (-1: no table window).
  int FillTableBox(int Wanted);
  void FillLists();
  void SetRows();
  void ShowAxis(int Axis);
  // "Z-Axis" over a block of a table; for a 3-D plot which variable the
  // list picks; else "Contour Variable".
  void ShowZGroupTitle();
  void ShowType();
  void ReadControls();
  void Reject(TContourField Field);
  bool StringColumn(int Row) const;
  std::vector<TSetupColumn> columns_;
  bool activating_ = false;
};

// The main frame's commands "X-Y-Z Plot" and overlay of isometric lines.
// Refused (error 58) while a calculation runs.
void OpenContourSetup(bool Overlay);

// Modify Plot's "Update Contours": the set-up in its update mode on curve
// Place of Plot (a colour-band or gradient curve), its legend box preset
// to Legend. True when the curve was gridded again and replaced.
bool OpenContourUpdate(TPlotWorkingCopy& Plot, int Place, bool Legend, QWidget* Parent);

}  // namespace kov
