// The property plot dialog: a substance, a diagram type (T-s, T-v, P-v, P-h,
// h-s, T-h, or the psychrometric chart of moist air) and up to six lines of
// each of two constant properties, with lines of constant quality. The
// dialog shows a TPropPlotForm and hands every choice to it; OK makes the
// plot through the form, as the PROPPLOT macro command does.
#pragma once

#include <array>
#include <functional>

#include "core/ui/DialogForm.h"
#include "plot/PropertyPlotForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kov {

class TPropPlotDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TPropPlotDlg(QWidget* parent = nullptr);

  // ---- Controls
  QListWidget* ListBox1 = nullptr;
  QPushButton* FluidInfo = nullptr;
  QGroupBox* PlotTypeGB = nullptr;
  // T-s, T-v, P-v, P-h, (none for the chart), h-s, T-h by PlotKind.
  std::array<QRadioButton*, 7> TypeButtons{};
  QGroupBox* GroupBox1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  // [1..6]: the lines of each group (tags 1..6 and 11..16).
  std::array<QCheckBox*, 7> FirstChecks{}, SecondChecks{};
  std::array<QLineEdit*, 7> FirstEdits{}, SecondEdits{};
  std::array<QLabel*, 7> FirstUnits{}, SecondUnits{};
  QCheckBox* doQualityB = nullptr;
  QGroupBox* PressureGB = nullptr;
  QLineEdit* PressureV = nullptr;
  QLabel* PressureUnits = nullptr;
  QGroupBox* TemperatureGB = nullptr;
  QLineEdit* TLowEB = nullptr;
  QLineEdit* THighEB = nullptr;
  QLabel* TempUnits1 = nullptr;
  QLabel* TempUnits2 = nullptr;
  QCheckBox* MollierCB = nullptr;
  QGroupBox* ReferenceBox = nullptr;
  QComboBox* ReferenceList = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  TPropPlotForm Form;
  // The plot made by OK (0 while none).
  int MadePlot = 0;

  // Fills the list from the remembered settings (FormActivate).
  void FormActivate();
  void ListBox1Click();
  void TypeClick(int Kind);
  void OKBtnClick();
  void FluidInfoClick();
  void ReferenceListChange();
  // The edit of line Tag (1..6, 11..16); null for other tags.
  QLineEdit* EditOfTag(int Tag) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The form into the controls, and what the user typed back into the form.
  void ShowForm();
  void ReadControls();
  bool showing_ = false;
};

// Plots > Property Plot: refused (error 58) while a calculation runs.
void OpenPropertyPlot();

}  // namespace kov
