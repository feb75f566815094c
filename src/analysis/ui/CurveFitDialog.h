// The "Curve Fit Plotted Data" dialog and its two small dialogs. The user
// picks a curve of the plot on show and an equation form, fits it (the
// dialog fills CurveFitSettings and a TCurveFit with the curve's points and
// runs DoCurveFit), sees the fitted equation, and adds the fit curve and its
// legend to the plot through the plot model; the equation can go to the
// clipboard. "Guess values" edits the starting values and limits of the
// coefficients of a typed equation before its fit, "Curve Fit Statistics"
// shows the statistics and copies a block of them.
#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "analysis/CurveFit.h"
#include "core/ui/DialogForm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace kov {

class TPlotForm;
struct TPlotCurveRec;

// The box that draws an equation text with its raised and lowered runs
// ("\u", "\d", "\" end), as the curve fit dialog shows it.
class TFitEquationBox : public QWidget {
  Q_OBJECT
 public:
  explicit TFitEquationBox(QWidget* parent = nullptr);
  void SetEquation(const std::string& text, const QColor& color);
  void Clear();
  const std::string& Equation() const { return text_; }
  const QColor& Color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string text_;
  QColor color_;
};

class TCurveFitDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TCurveFitDlg(QWidget* parent = nullptr);

  // ---- Controls
  QListWidget* ListBox = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* PolyB = nullptr;
  QRadioButton* ExpoB = nullptr;
  QRadioButton* PowerB = nullptr;
  QRadioButton* LogB = nullptr;
  QRadioButton* UserB = nullptr;
  QSpinBox* SpinDIG = nullptr;  // the polynomial order, wrapping 6 -> 0 and 0 -> 6
  QLineEdit* XName = nullptr;
  QLineEdit* YName = nullptr;
  QCheckBox* LegendBox = nullptr;
  QCheckBox* CopyBox = nullptr;
  TFitEquationBox* PaintEqn = nullptr;
  QPlainTextEdit* UserEqn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* StatsBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* RetryBtn = nullptr;

  // ---- Fields
  TCurveFit Fit;                    // the data and results of the fit
  std::string XAxisName = "?9", YAxisName = "Y";
  int PlotStep = 0;                 // 0 Fit, 1 Plot
  int SelectedCurve = -1;           // index in the plot's working curve list
  std::string EquationText;         // the equation last built
  std::string PromptHead = "Enter your equation here in the form ";
  std::string PromptTail = " The coefficients which are to be determined must be represented as a0, a1, a2, ... a6.";
  // The plot window whose plot on show is fitted.
  TPlotForm* Window = nullptr;

  // ---- Handlers
  void FormActivate();
  void ListBoxClick();
  void FormButtonClick(int kind);   // PolyB .. LogB
  void UserBClick();
  void SpinDIGChange(int order);
  void NameChange();
  void UserEqnChange();
  void OKBtnClick();
  void StatsBtnClick();
  void CancelBtnClick();
  void RetryBtnClick();

  void SetFit();
  void SetPlot();
  void GetSelectedPlotPtr();
  void GetAxisNames();
  // The equation with names or numbers, drawn in the box.
  void MakeEqn(bool numbers);
  void CopytoClip();
  // Appends the fit curve and its legend to the plot on show.
  void MakePlot();
  // The curve being fitted, null without one.
  const TPlotCurveRec* Curve() const;

 protected:
  void reject() override;

 private:
  void Build();
  void CheckMyButton(int kind);
  bool busy_ = false;  // set while a handler changes controls
};

// "Guess values": guess, lower and upper limit of each coefficient a0..a6
// that the typed equation uses, the iteration limit and the tolerance.
class TcfGuessDlg : public TDlgForm {
  Q_OBJECT
 public:
  TcfGuessDlg(TCurveFitDlg& fit, QWidget* parent = nullptr);
  QTableWidget* Grid = nullptr;
  QLineEdit* MaxIt = nullptr;
  QLineEdit* tol = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  void FormActivate();
  // Reads everything back; accepts only when every value is valid.
  void OKBtnClick();

 private:
  void SelectBadCell(int column, int row);
  TCurveFitDlg& fit_;
  bool ok_ = true;
};

// "Curve Fit Statistics".
class TCFStatsDlg : public TDlgForm {
  Q_OBJECT
 public:
  TCFStatsDlg(TCurveFitDlg& fit, QWidget* parent = nullptr);
  QTableWidget* Grid = nullptr;
  QLabel* NoPts = nullptr;
  QLabel* rms = nullptr;
  QLabel* bias = nullptr;
  QLabel* R2 = nullptr;
  QCheckBox* Clipbox = nullptr;
  QPushButton* OKBtn = nullptr;
  void FormActivate();
  void GridMouseUp();
  // The text of the selected block (value and error columns).
  std::string SelectionText() const;
  void OKBtnClick();

 private:
  TCurveFitDlg& fit_;
};

// The main frame's Curve Fit command: refused (error 58) while a calculation
// or an animation runs; on OK the plot window comes to the front.
void OpenCurveFitDialog();

}  // namespace kov
