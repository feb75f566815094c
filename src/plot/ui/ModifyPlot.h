// The Modify Plot dialog: how the curves of the plot on show are drawn (line,
// symbol, colour, size, spacing, smoothing, axes, automatic update, error
// bars, time-sequence frame) and how the plot looks (title, border, grid,
// ticks, size, background, exchange of X and Y); curves are deleted,
// reordered by a right-button drag and copied into lookup tables. It works on
// the plot window's working copy: Apply shows a change at once, OK keeps it
// and Cancel puts the plot back as it was at opening.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ui/DialogForm.h"
#include "plot/PlotModify.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPoint;
class QString;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace kov {

class TPlotForm;
class TErrorBarDlg;
class THotWirePropDlg;

class TModPlot : public TDlgForm {
  Q_OBJECT

 public:
  explicit TModPlot(TPlotForm& form, QWidget* parent = nullptr);
  ~TModPlot() override;

  // ---- Controls
  QLineEdit* TitleEdit = nullptr;
  QListWidget* PlotListBox = nullptr;
  QLabel* Reordered = nullptr;
  QPushButton *Apply = nullptr, *Delete = nullptr, *DumpDataBtn = nullptr;
  QGroupBox* GroupBox3 = nullptr;  // "Plot Options"
  QComboBox* LineBox = nullptr;
  QComboBox* ColorBox = nullptr;
  QComboBox* SymbolBox = nullptr;
  QSlider* SizeTrack = nullptr;
  QSpinBox* SpinShow = nullptr;  // "Show every" n "points"
  QCheckBox* SmoothChkBox = nullptr;
  QComboBox* SplineBox = nullptr;
  QSlider* SmoothPts = nullptr;
  QCheckBox* AutoUpdate = nullptr;
  QPushButton* HotWirePropsB = nullptr;
  QGroupBox *GroupBox4 = nullptr, *GroupBox5 = nullptr;  // "X-axis", "Y-axis"
  QRadioButton *X1RB = nullptr, *X2RB = nullptr, *Y1RB = nullptr, *Y2RB = nullptr;
  QGroupBox* ErrorBarGB = nullptr;
  QCheckBox *ErrorBarsXCB = nullptr, *ErrorBarsYCB = nullptr;
  QComboBox* BorderLineBox = nullptr;
  QComboBox* BorderColorBox = nullptr;
  QLineEdit *Width = nullptr, *Height = nullptr;
  QPushButton* WidthUnits = nullptr;
  QLabel* HeightLabel = nullptr;
  QComboBox* GridLineBox = nullptr;
  QComboBox* GridColorBox = nullptr;
  QSpinBox *MajorTickSpin = nullptr, *MinorTickSpin = nullptr;
  QCheckBox *XChange = nullptr, *WhiteBG = nullptr;
  QGroupBox* AnimationGroup = nullptr;
  QComboBox* EqualGreaterCB = nullptr;
  QSpinBox* SpinFrame = nullptr;
  QCheckBox *BandedLegendBox = nullptr, *FullSpectrumCB = nullptr, *GradientCB = nullptr;
  QPushButton* BandedUpdateButton = nullptr;
  QGroupBox* GradientBox = nullptr;
  QSlider *DensitySB = nullptr, *LengthSB = nullptr, *ArrowHeadSB = nullptr;
  // The pictures of the gradient options: a row of arrows spaced as the
  // density sets them apart, and one arrow of the length and head size set.
  QWidget *DensitySample = nullptr, *LengthSample = nullptr;
  QCheckBox* SuperimposeCB = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

  // ---- State
  int ShownCurve = -1;  // 0-based place of the curve the controls show
  int SelectedCount = 0;
  bool HasX2 = false, HasY2 = false;
  int ExchangeCount = 0;
  bool ExchangeState = false;
  bool SubDialogsAllowed = true;
  bool Closing = false;
  bool Filling = false;
  // What the line and symbol lists showed of the shown curve when filled, and
  // the curve's own codes: a list left on that entry keeps the code, so that a
  // code the list has no entry of (a symbol kind above 21, a hidden curve's
  // negative code) is not replaced by the entry that stood in for it.
  int FilledLineIndex = -1, FilledSymbolIndex = -1;
  int16_t FilledLineType = 0, FilledSymbol = 0;
  std::vector<TPendingSource> PendingSources;
  TCurveChain DeletedCurves;
  // The macro line OK recorded ("" when none).
  std::string MacroLine;

  // ---- Operations
  void FormActivate();
  void SetPlotLineInfo();
  void PlotListBoxClick();
  // Returns false when a size entry was refused or a data source could not
  // be read again.
  bool ApplyChanges(bool final);
  void ApplyClick() { ApplyChanges(false); }
  void OKBtnClick();
  void CancelBtnClick();
  void DeleteClick();
  void DumpDataBtnClick();
  void HotWirePropsBClick();
  void ErrorBarsClick(int axis, bool checked);
  void WidthUnitsClick();
  void FillCurveList();
  // Each line names its curve as it now stands (its axes among others).
  void RefreshLineLabels();
  // Moves list line From to To (0-based) as the right-button drag does.
  void MoveLine(int from, int to);
  void reject() override;

  // ---- Sub-dialogs (tests replace them): the error-bar dialog, the data
  // source dialog, the lookup-table name of Get Data (false: cancelled).
  std::function<int(TErrorBarDlg&)> ExecErrorBarDlg;
  std::function<int(THotWirePropDlg&)> ExecHotWireDlg;
  std::function<bool(std::string& name)> AskLookupName;

  TPlotForm& Form() { return form_; }
  TPlotWorkingCopy& Plot();
  TPlotCurveRec* Shown();
  // The unit the size fields show ("in" or "cm").
  const std::string& Unit() const { return unit_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  void LoadXYZOptions();
  void ShowSize();
  bool HasTableWindow(const TPlotCurveRec& c) const;
  // The curves (1-based places in the plot) of the selected lines, in order.
  std::vector<int> SelectedPlaces() const;
  // The 0-based place of the curve a list line shows (-1 none), and back.
  int CurveOfLine(int line) const;
  int LineOfCurve(int place) const;
  void SetErrorBox(QCheckBox* box, bool checked, bool enabled);
  void Refuse(QLineEdit* box);
  void Repaint();
  QString tabTextOf() const;
  TPlotForm& form_;
  TPlotWorkingCopy open_;  // the plot at opening (Cancel)
  std::string unit_;
  QHBoxLayout* buttonRow_ = nullptr;  // OK and Cancel
  bool draggingArmed_ = false;
  int dragFrom_ = -1;
  QPoint* pressPoint_ = nullptr;
};

// The main frame's "Modify Plot" and the plot window's double click: the
// dialog on the plot on show. Refused (error 58) while a calculation runs.
void OpenModifyPlot();

// The unit of the size fields: "cm" when the unit system at start-up is SI,
// else "in"; OK keeps the unit last shown.
std::string& PlotLengthUnit();

}  // namespace kov
