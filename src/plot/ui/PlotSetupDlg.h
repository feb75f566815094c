// The X-Y plot set-up dialog: a new plot, a bar plot or an overlay of more
// curves on the plot on show, made from the columns of a table. The user
// picks the table and tab, one X column and one or more Y columns, the run
// range, the scales (proposed automatically), number formats, axis sides and
// the look of the new curves; OK makes one curve per Y column with the curve
// builder, records a macro line per curve and shows the plot.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/ui/DialogForm.h"
#include "plot/PlotCurves.h"
#include "plot/PlotSetup.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kov {

class TSkipStrLabelDlg;

class TPlotSetup : public TDlgForm {
  Q_OBJECT

 public:
  explicit TPlotSetup(QWidget* parent = nullptr);
  ~TPlotSetup() override;

  // ---- Controls
  QLineEdit* TitleEdit = nullptr;
  QCheckBox* doPrintCB = nullptr;
  QLineEdit* DescriptionEdit = nullptr;
  QComboBox* WhichTableBox = nullptr;  // one row per table window; the kind as data
  QComboBox* TableIDBox = nullptr;
  QSpinBox* SpinFirst = nullptr;
  QSpinBox* SpinLast = nullptr;
  QListWidget* ListBoxX = nullptr;
  QComboBox* XScaleBox = nullptr;
  QComboBox* XStylebox = nullptr;  // menu Automatic, Fixed decimal, Exponential; shows A, F or E
  QComboBox* XDigitBox = nullptr;  // "0".."9"
  QLineEdit* MinXV = nullptr;
  QLineEdit* MaxXV = nullptr;
  QLineEdit* IntervalVX = nullptr;
  QRadioButton* LinearX = nullptr;
  QRadioButton* LogX = nullptr;
  QCheckBox* GridX = nullptr;
  QGroupBox* AxisLabelsBoxX = nullptr;
  QComboBox* SFontBoxX = nullptr;
  QSpinBox* SizeVX = nullptr;
  QComboBox* StyleBoxX = nullptr;
  QComboBox* OrientationBoxX = nullptr;
  QListWidget* ListBoxY = nullptr;
  QComboBox* YScaleBox = nullptr;
  QComboBox* YStyleBox = nullptr;
  QComboBox* YDigitBox = nullptr;
  QLineEdit* MinYV = nullptr;
  QLineEdit* MaxYV = nullptr;
  QLineEdit* IntervalVY = nullptr;
  QRadioButton* LinearY = nullptr;
  QRadioButton* LogY = nullptr;
  QCheckBox* GridY = nullptr;
  QCheckBox* SmoothingBox = nullptr;
  QCheckBox* AutoUpdate = nullptr;
  QCheckBox* LegendBox = nullptr;
  QCheckBox* LabelPointCB = nullptr;
  QCheckBox* ErrorBarsCB = nullptr;
  QLabel* LineLabel = nullptr;
  QComboBox* LineBox = nullptr;
  QLabel* SymbolLabel = nullptr;
  QComboBox* SymbolBox = nullptr;
  QComboBox* BarBox = nullptr;
  QComboBox* ColorBox = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // ---- Fields
  TPlotCurveRec CurveTemplate;
  int OverlayMode = 0, BarMode = 0;
  int NewPlotAtOpen = 0;
  int SourceTableKind = -1;
  std::array<int, 5> TabPerKind{};
  int PlotNumberAtOpen = 0;
  TPlotRec* PlotRecord = nullptr;
  int PlotNumber = 0;  // CurrentPlot of this set-up
  bool HasX2 = false, HasY2 = false;
  bool FirstY1Curve = false;
  std::array<TScaleMemory, 4> ScaleMemory{};
  int NextCurveNumber = 1;
  int SelectedYCount = 0;
  int SavedSymbolIndex = 0, SavedColorIndex = 0;
  bool AskMissingData = true;
  int RowOffset = 0;
  std::string XUnitsText, YUnitsText;
  TCurveBuildResult LastBuild;
  std::array<Extended, 3> AutoMin{}, AutoMax{}, AutoInterval{};
  int AutoDivisions = 5;
  // The macro lines OK recorded (also handed to the macro recorder).
  std::vector<std::string> MacroLines;

  // ---- Opening and the lists
  void FormActivate();
  void WhichTableBoxChange();
  void TableIDFill();
  void TableIDBoxChange();
  void SetXList();
  void SetYList();
  void SetRows();
  void SetErrorBarCB();
  void ListBoxXClick();
  void ListBoxYClick();
  void XScaleBoxChange();
  void YScaleBoxChange();
  void LinearXClick();
  void LogXClick();
  void LinearYClick();
  void LogYClick();
  void AutoXClick();
  void AutoYClick();
  void FixXFormatFields(bool enable);
  void FixYFormatFields(bool enable);
  // The automatic scale of axis 1 (X) or 2 (Y) into its boxes (or the
  // remembered scale of an axis the plot already has).
  void MinMax(int axis);
  // The columns listed for the chosen table.
  const std::vector<TSetupColumn>& Columns() const { return columns_; }

  // ---- OK and Cancel
  void OKBtnClick();
  void CancelBtnClick();
  // Cancel, Escape and the close button: a new plot made on opening goes.
  void reject() override;
  void DiscardNewPlot();
  // Asks the Y-axis label of a plot of several Y columns (default: an input
  // box); false when cancelled.
  std::function<bool(std::string& text)> AskYAxisLabel;
  // Runs the label skip dialog of a crowded string X axis (default: exec).
  std::function<int(TSkipStrLabelDlg& dialog)> AskLabelSkip;

 private:
  void Build();
  void ShowMemory(int axis, const TScaleMemory& m);
  bool ReadScaleBox(QLineEdit* box, int slot, const char* word, Extended& value);
  void RejectBox(QWidget* box);
  void AddLegendItem(int curveNumber);
  // The texts of a string X column under (or over) the axis, every
  // (skip+1)-th one; false when the skip dialog was cancelled.
  bool AddStringLabels();
  // "Show array indices": each point of the last curve labelled with its index.
  void AddArrayIndexLabels();
  int LabelWidth(const std::string& text, int font, int size, int style) const;
  int SelectedX() const;
  std::vector<int> SelectedY() const;
  bool CtrlHeld() const;
  std::vector<TSetupColumn> columns_;
  bool okFailed_ = false;
};

// The main frame's commands: a new X-Y plot (Bar: a bar plot) or an overlay
// on the plot on show. Refused (error 58) while a calculation runs.
void OpenPlotSetup(bool overlay, bool bar);

}  // namespace kov
