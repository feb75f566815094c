// The axis dialog: changes one axis of the plot on show (limits, interval,
// linear or logarithmic scale, direction, grid and zero lines, minor marks,
// label format, font, colour and angle, automatic rescaling). It fills a
// TAxisEntry from its boxes and hands it to ApplyAxisEntry, the operation
// MODIFYAX uses too; switching to another axis applies the one shown. OK
// keeps the text items and objects on the plot at their data coordinates;
// Cancel restores what the dialog changed.
#pragma once

#include <functional>

#include "core/ui/DialogForm.h"
#include "plot/AxisChange.h"
#include "plot/PlotEditing.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kov {

class TPlotHost;

class TModAxisDlg : public TDlgForm {
  Q_OBJECT

 public:
  // Host: the plot window's working plot; Undo: its undo copies (may be null).
  TModAxisDlg(TPlotHost& host, TPlotUndoStore* undo, QWidget* parent = nullptr);

  // ---- Controls
  QGroupBox* AxisScaleBox = nullptr;
  QRadioButton *Xaxis = nullptr, *YAxis1 = nullptr, *XAxis2 = nullptr, *YAxis2 = nullptr;
  QCheckBox* ReverseCB = nullptr;
  QCheckBox* AutoRescaleCB = nullptr;
  QLineEdit *MinVE = nullptr, *MaxVE = nullptr, *IntervalV = nullptr;
  QLabel* IntervalL = nullptr;
  QRadioButton *LinearBox = nullptr, *LogBox = nullptr;
  QCheckBox* LogTicks = nullptr;
  QCheckBox* GridBox = nullptr;
  QCheckBox* ZeroBox = nullptr;
  QPushButton* GridsorTicksC = nullptr;  // "# Ticks/Division" / "# Grids/Division"
  QLineEdit* MinorTicksV = nullptr;
  QCheckBox* ShowScaleBox = nullptr;
  QGroupBox* DisplayBox = nullptr;
  QPushButton* Stylebox = nullptr;  // "A", "E" or "F"; opens StylePopUp
  QPushButton* DigitBox = nullptr;  // "0".."9"; opens DigitPopUp
  QMenu* StylePopUp = nullptr;
  QMenu* DigitPopUp = nullptr;
  QComboBox* SFontBox = nullptr;
  QLineEdit* SizeV = nullptr;
  QComboBox* ColorBox = nullptr;
  QCheckBox *BoldBox = nullptr, *ItalicBox = nullptr;
  QSpinBox* OrientationEdit = nullptr;
  QCheckBox* SameFontCB = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

  // ---- Fields
  int SelectedAxis = AxisBottom;
  bool TickMode = true;  // the count means minor ticks
  TAxisOpening Opening;
  // The last macro line OK recorded (empty when none).
  std::string MacroLine;

  // Loads the dialog from the plot on show (undo copies, backup, the axis).
  void FormActivate();
  // The boxes from the selected axis.
  void SetDefaults();
  // The boxes as an entry for ApplyAxisEntry.
  TAxisEntry Entry() const;
  // Writes the boxes into the plot; false (the box focused) when refused.
  bool Apply();
  void OKBtnClick();
  void CancelBtnClick();
  void reject() override;
  // The axis radio buttons: apply the axis shown, then load Axis.
  void SelectAxis(int axis);

  // Control handlers.
  void LinearBoxClick();
  void LogBoxClick();
  void ShowScaleBoxClick();
  void GridBoxClick();
  void GridsorTicksCClick();
  void AutoRescaleCBClick();
  void SetFormatLetter(char letter);

 private:
  void Build();
  void RejectBox(QWidget* box);
  TPlotSettingsRec& Settings();
  TPlotHost& host_;
  TPlotUndoStore* undo_;
  TAxisBackup backup_;
  bool loading_ = false;
  bool activated_ = false;
};

// The axis dialog on axis Axis of the plot window's plot (the Modify Axes
// command: the lower X axis); the window rereads its automatically updated
// curves on OK. Refused while a calculation runs.
void OpenAxisDialog(int axis);

}  // namespace kov
