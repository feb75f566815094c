// The "Linear Regression" dialog and its "Linear Regression Coefficients"
// window. The dialog chooses a table window and its table, the dependent
// column, up to nine independent columns, the order, cross terms and the
// rows, draws the equation in which single terms can be clicked and left out,
// fills a TLinearRegression with these choices and runs its DoFit; then it
// shows the equation with numbers, copies it, plots measured against
// predicted values through the plot model and opens the statistics window.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "analysis/Regression.h"
#include "core/ui/DialogForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;

namespace kov {

class TLinearRegressionDlg;

// The picture of the equation; a click selects a term before a fit.
class TRegressionEquationView : public QWidget {
  Q_OBJECT
 public:
  explicit TRegressionEquationView(TLinearRegressionDlg& dialog, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TLinearRegressionDlg& dialog_;
};

struct TTermBox {
  int Left = -1, Top = -1, Right = -1, Bottom = -1;
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
};

class TLinearRegressionDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TLinearRegressionDlg(QWidget* parent = nullptr);

  // ---- Controls
  QListWidget* ListBox1 = nullptr;  // dependent column
  QListWidget* ListBox2 = nullptr;  // independent columns
  QComboBox* WhichTableBox = nullptr;
  QComboBox* TableIDBox = nullptr;
  QSpinBox* SpinFirst = nullptr;
  QSpinBox* SpinLast = nullptr;
  QSpinBox* SpinDIG = nullptr;
  QCheckBox* CrossTermsBox = nullptr;
  QScrollArea* ScrollBox = nullptr;
  TRegressionEquationView* Image = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* StatsBtn = nullptr;
  QPushButton* ExcludeBtn = nullptr;
  QPushButton* Cancel = nullptr;

  // ---- Fields
  TLinearRegression Reg;  // the choices and results of the fit
  std::string EquationText;
  bool Fitted = false;
  std::array<TTermBox, MaxRegressionTerm + 1> TermBox{};
  int SelectedTerm = -1;
  std::array<int, 5> TabChoice{};
  int RegressionPlot = -1;
  QImage EquationBitmap;
  // The column names of the chosen table, in list order.
  std::vector<std::string> ColumnNames;

  // ---- Handlers
  void FormActivate();
  void WhichTableBoxChange();
  void TableIDBoxChange();
  void TableIDFill();
  void SetLists();
  void SetRows();
  void ListBox1Click();
  void ListBox2Click();
  void SpinDIGChange(int order);
  void CrossTermsBoxClick();
  void ImageMouseDown(int x, int y);
  void ExcludeBtnClick();
  void OKBtnClick();
  void StatsBtnClick();

  void MakeEqn(bool numbers);
  void DrawEqn();
  void DoPlot();

 protected:
  // The picture follows the width the equation has on the screen.
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Build();
  void CrossTermRule();
  void Rebuild();  // names equation rebuilt and drawn
  void BeforeFit();
  std::vector<int32_t> SelectedIndependents() const;
  bool busy_ = false;
};

// "Linear Regression Coefficients".
class TLinRegressStatsDlg : public TDlgForm {
  Q_OBJECT
 public:
  TLinRegressStatsDlg(TLinearRegression& fit, QWidget* parent = nullptr);
  QTableWidget* Grid = nullptr;
  QLabel* NoPts = nullptr;
  QLabel* rms = nullptr;
  QLabel* bias = nullptr;
  QLabel* R2 = nullptr;
  QCheckBox* Clipbox = nullptr;
  QPushButton* OKBtn = nullptr;
  void FormActivate();
  void CopytoClip();
  void OKBtnClick();

 private:
  TLinearRegression& fit_;
};

// The main frame's Linear Regression command: refused (error 58) while a
// calculation or an animation runs.
void OpenLinearRegressionDialog();

}  // namespace kov
