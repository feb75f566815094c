/*
 * Fits a chosen curve of the plot window with a polynomial, a two-coefficient form or a typed
 * equation, then adds the result to the plot. The main dialog is a two-step machine: its default
 * button first fits and, once a fit has succeeded, plots; a change of curve, form, name or
 * equation puts it back to the first step. The choices live in CurveFitSettings and the axis names
 * in globals, both outlasting the dialog, while the coefficients live in the dialog's Fit. The
 * guess and statistics dialogs hold a reference to the main one and work on that same Fit. Each
 * dialog's FormActivate must run before exec, since it fills the controls.
 */
#include "analysis/ui/CurveFitDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "analysis/ui/AnalysisTestSeams.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/ui/ChildForm.h"
#include "core/ui/TestSeams.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "plot/CurveFitPlot.h"
#include "plot/PlotCurves.h"
#include "plot/PlotModel.h"
#include "plot/RegressionPlot.h"
#include "plot/ui/PlotForm.h"

namespace kov {

namespace {

// Q turns engine text into Qt text and E turns it back; strings cross between the two sides
// through them.
QString Q(const std::string& s) { return FromEngineText(s); }
std::string E(const QString& s) { return ToEngineText(s); }

constexpr int HelpCurveFit = 72, HelpGuess = 76, HelpStats = 75;

// Variable numbers start at 1; 0, a number past the count or the lack of a main problem gives
// nullptr, which callers take as "no such coefficient".
TVariableRec* MainVar(int index) {
  TProblemRec* m = Workspace.MainProblem;
  return m && index > 0 && index <= m->Model.VariableCount ? m->Var(index) : nullptr;
}

// The item has no owner until the caller hands it to setItem, whose table then deletes it.
QTableWidgetItem* Cell(const std::string& text, bool editable) {
  auto* item = new QTableWidgetItem(Q(text));
  if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// A cell that was never given an item reads as empty text.
std::string CellText(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? E(item->text()) : std::string();
}

std::string GuessText(Extended x, int digits) {
  std::string s;
  FloatToText(s, MakeFormat(fkExponential, static_cast<int16_t>(digits)), x);
  return s;
}

}  // namespace

// ---- The equation box -------------------------------------------------------------------

TFitEquationBox::TFitEquationBox(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(48);
  setAutoFillBackground(false);
}

void TFitEquationBox::SetEquation(const std::string& text, const QColor& color) {
  text_ = text;
  color_ = color;
  update();
}

void TFitEquationBox::Clear() {
  text_.clear();
  update();
}

void TFitEquationBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (text_.empty()) return;
  QFont font(QStringLiteral("Arial"));
  auto size = [&](int points) {
    font.setPointSize(points);
    p.setFont(font);
  };
  size(10);
  p.setPen(color_);
  // Measured once, in the 10 point font. The shifts out and back are computed from this same h, so
  // they cancel exactly: with h = 15 a superscript goes up 2 + 5 = 7 and comes down 7.
  const int h = p.fontMetrics().height();
  int x = 4, y = 9;
  bool raised = false, lowered = false;
  for (size_t i = 0; i < text_.size(); ++i) {
    const char c = text_[i];
    if (c == '\\' && i + 1 < text_.size() && (text_[i + 1] == 'u' || text_[i + 1] == 'd')) {
      if (text_[i + 1] == 'u') {
        y -= 2 + h / 3;
        size(8);
        raised = true;
      } else {
        // A subscript inside a superscript drops less and is smaller still: h / 4 and 7 points
        // instead of h / 3 and 8. With h = 15 that is 3 instead of 5.
        y += raised ? h / 4 : h / 3;
        size(raised ? 7 : 8);
        lowered = true;
      }
      // Steps over the letter u or d; the loop's own increment then moves on to the next
      // character.
      ++i;
      continue;
    }
    if (c == '\\') {
      // The subscript is closed before the superscript, so a subscript has to be nested inside the
      // superscript, not the other way round, for the shifts to cancel. A closing backslash with
      // nothing open draws nothing.
      if (lowered) {
        y -= raised ? h / 4 : h / 3;
        size(raised ? 8 : 10);
        lowered = false;
      } else if (raised) {
        size(10);
        y += 2 + h / 3;
        raised = false;
      }
      continue;
    }
    // A minus is drawn as a dash.
    const QString glyph = c == '-' ? QString(QChar(0x2013)) : Q(std::string(1, c));
    const int w = p.fontMetrics().horizontalAdvance(glyph);
    // Wraps between any two characters, keeping 10 pixels free at the right. In a box 300 wide
    // with x = 285 and a glyph of 8, 15 is less than 18, so the glyph starts the next line at x =
    // 15. Moving y by a relative amount keeps a raised or lowered state across the break.
    if (width() - x < 10 + w) {
      y += h + 2;
      x = 15;
    }
    p.drawText(x, y + p.fontMetrics().ascent() + (raised ? 0 : 0), glyph);
    x += w;
  }
}

// ---- The dialog ---------------------------------------------------------------------------

TCurveFitDlg::TCurveFitDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("CurveFitDlg"));
  setWindowTitle(QStringLiteral("Curve Fit Plotted Data"));
  HelpContext = HelpCurveFit;
  Build();
  TellUnkeptCharactersInBoxes(this, "the curve fit's texts");
}

void TCurveFitDlg::Build() {
  auto* grid = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* plot = new QVBoxLayout;
  plot->addWidget(new QLabel(QStringLiteral("Plot"), this));
  ListBox = new QListWidget(this);
  ListBox->setMinimumWidth(260);
  plot->addWidget(ListBox, 1);
  top->addLayout(plot, 1);

  GroupBox1 = new QGroupBox(QStringLiteral("Equation form"), this);
  auto* form = new QGridLayout(GroupBox1);
  PolyB = new QRadioButton(QStringLiteral("Polynomial order"), GroupBox1);
  SpinDIG = new QSpinBox(GroupBox1);
  // Order 6 is the highest because it needs the seven coefficients a0 to a6, which is also what
  // the grids have rows for. With wrapping, a step up from 6 gives 0.
  SpinDIG->setRange(0, 6);
  SpinDIG->setWrapping(true);
  ExpoB = new QRadioButton(QStringLiteral("Exponential"), GroupBox1);
  PowerB = new QRadioButton(QStringLiteral("Power"), GroupBox1);
  LogB = new QRadioButton(QStringLiteral("Logarithmic"), GroupBox1);
  UserB = new QRadioButton(QStringLiteral("Enter/edit equation"), GroupBox1);
  form->addWidget(PolyB, 0, 0);
  form->addWidget(SpinDIG, 0, 1);
  form->addWidget(ExpoB, 1, 0, 1, 2);
  form->addWidget(PowerB, 2, 0, 1, 2);
  form->addWidget(LogB, 3, 0, 1, 2);
  form->addWidget(UserB, 4, 0, 1, 2);
  top->addWidget(GroupBox1, 0, Qt::AlignTop);

  auto* names = new QGridLayout;
  XName = new QLineEdit(this);
  YName = new QLineEdit(this);
  names->addWidget(new QLabel(QStringLiteral("X-Name"), this), 0, 0);
  names->addWidget(XName, 0, 1);
  names->addWidget(new QLabel(QStringLiteral("Y-Name"), this), 1, 0);
  names->addWidget(YName, 1, 1);
  LegendBox = new QCheckBox(QStringLiteral("Place equation on plot"), this);
  CopyBox = new QCheckBox(QStringLiteral("Copy equation to Clipboard"), this);
  names->addWidget(LegendBox, 2, 0, 1, 2);
  names->addWidget(CopyBox, 3, 0, 1, 2);
  names->setRowStretch(4, 1);
  top->addLayout(names);
  grid->addLayout(top, 1);

  // The drawn equation and the memo share one place.
  auto* equation = new QGridLayout;
  PaintEqn = new TFitEquationBox(this);
  UserEqn = new QPlainTextEdit(this);
  UserEqn->setFixedHeight(56);
  PaintEqn->setFixedHeight(56);
  UserEqn->setPlainText(QStringLiteral(
      "Enter your equation here in the form of Y=f(X).  The coefficients which \n"
      "are to be determined must be represented as a0, a1, a2, ... a6."));
  UserEqn->hide();
  equation->addWidget(PaintEqn, 0, 0);
  equation->addWidget(UserEqn, 0, 0);
  grid->addLayout(equation);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("Fit"), this);
  StatsBtn = new QPushButton(QStringLiteral("Stats"), this);
  CancelBtn = new QPushButton(QStringLiteral("Exit"), this);
  RetryBtn = new QPushButton(QStringLiteral("Retry"), this);
  OKBtn->setDefault(true);
  buttons->addStretch(1);
  for (QPushButton* b : {OKBtn, StatsBtn, RetryBtn, CancelBtn}) buttons->addWidget(b);
  buttons->addStretch(1);
  grid->addLayout(buttons);
  RetryBtn->hide();

  // This signal also comes when the code fills the list or sets its row, so busy_ must be set
  // around such changes. The same holds for the spin box's valueChanged and the memo's textChanged
  // below.
  connect(ListBox, &QListWidget::currentRowChanged, this, [this] {
    if (!busy_) ListBoxClick();
  });
  const std::pair<QRadioButton*, int> kinds[] = {
      {PolyB, fitPolynomial}, {ExpoB, fitExponential}, {PowerB, fitPower}, {LogB, fitLogarithmic}};
  // The signal clicked comes from the person only, not from setChecked, so CheckMyButton can mark
  // a button without running its handler again.
  for (const auto& [button, kind] : kinds)
    connect(button, &QRadioButton::clicked, this, [this, kind = kind] { FormButtonClick(kind); });
  connect(UserB, &QRadioButton::clicked, this, [this] { UserBClick(); });
  connect(SpinDIG, &QSpinBox::valueChanged, this, [this](int v) {
    if (!busy_) SpinDIGChange(v);
  });
  // textEdited stays silent on setText, so filling the name boxes from a curve does not count as
  // renaming an axis.
  connect(XName, &QLineEdit::textEdited, this, [this] { NameChange(); });
  connect(YName, &QLineEdit::textEdited, this, [this] { NameChange(); });
  connect(UserEqn, &QPlainTextEdit::textChanged, this, [this] {
    if (!busy_) UserEqnChange();
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(StatsBtn, &QPushButton::clicked, this, [this] { StatsBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(RetryBtn, &QPushButton::clicked, this, [this] { RetryBtnClick(); });
}

// Looks the curve up by its index on each call instead of keeping a pointer, since plotting the
// fit changes the chain. Returns nullptr without a window, without a selection or when the index
// is past the end.
const TPlotCurveRec* TCurveFitDlg::Curve() const {
  if (!Window || SelectedCurve < 0) return nullptr;
  const TCurveChain& curves = Window->WorkingPlot().Settings.Curves;
  return SelectedCurve < static_cast<int>(curves.size()) ? &curves[static_cast<size_t>(SelectedCurve)] : nullptr;
}

// Back to the first step. Each handler that changes what would be fitted calls this, so that a
// result belonging to earlier choices can no longer be plotted, copied or shown in the statistics.
void TCurveFitDlg::SetFit() {
  PlotStep = 0;
  OKBtn->setText(QStringLiteral("Fit"));
  LegendBox->setEnabled(false);
  CopyBox->setEnabled(false);
  StatsBtn->setEnabled(false);
}

// The second step, entered only from OKBtnClick after a fit without error. The options enabled
// here all need fitted coefficients.
void TCurveFitDlg::SetPlot() {
  PlotStep = 1;
  OKBtn->setText(QStringLiteral("Plot"));
  LegendBox->setEnabled(true);
  CopyBox->setEnabled(true);
  StatsBtn->setEnabled(true);
}

// Any kind other than the four built-in forms marks the button of the typed equation.
void TCurveFitDlg::CheckMyButton(int kind) {
  QRadioButton* b = kind == fitPolynomial    ? PolyB
                    : kind == fitExponential ? ExpoB
                    : kind == fitPower       ? PowerB
                    : kind == fitLogarithmic ? LogB
                                             : UserB;
  b->setChecked(true);
}

// A list row serves directly as the curve's index, because FormActivate adds one row per curve in
// chain order. Without a valid row the selection stays at -1 and Curve() gives nullptr.
void TCurveFitDlg::GetSelectedPlotPtr() {
  SelectedCurve = -1;
  const int row = ListBox->currentRow();
  if (Window && row >= 0 && row < static_cast<int>(Window->WorkingPlot().Settings.Curves.size()))
    SelectedCurve = row;
  else
    ThrottledBeep();
}

// Only fills the two boxes; the global names follow when MakeEqn reads the boxes, so callers run
// MakeEqn afterwards. Without a selected curve the boxes keep their text.
void TCurveFitDlg::GetAxisNames() {
  const TPlotCurveRec* c = Curve();
  if (!c) return;
  std::string x, y;
  FitAxisNames(*c, Window->WorkingPlot().TextItems, x, y);
  busy_ = true;
  XName->setText(Q(x));
  YName->setText(Q(y));
  busy_ = false;
}

void TCurveFitDlg::FormActivate() {
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  // The spin box and the list are changed by code from here on. Without the flag their handlers
  // would run on half-filled controls, and setting the order would itself choose the polynomial
  // form.
  busy_ = true;
  XName->setText(Q(XAxisName));
  YName->setText(Q(YAxisName));
  PaintEqn->Clear();
  PaintEqn->show();
  SelectedCurve = -1;
  SpinDIG->setValue(std::clamp<int>(CurveFitSettings.PolyOrder, 0, 6));
  ListBox->clear();
  // A window set by the caller is kept; otherwise the current plot window is taken. With neither,
  // the list stays empty.
  if (!Window) Window = PlotWindow();
  if (Window)
    for (const TPlotCurveRec& c : Window->WorkingPlot().Settings.Curves) ListBox->addItem(Q(CurveLabel(c)));
  if (ListBox->count() > 0) ListBox->setCurrentRow(0);
  busy_ = false;
  // The clamp brings a stored kind outside the known range to its nearest end, here and for the
  // order above: a stored order of 9 becomes 6.
  const int kind = std::clamp<int>(CurveFitSettings.FitKind, fitPolynomial, fitUserEquation);
  CheckMyButton(kind);
  if (kind != fitUserEquation) FormButtonClick(kind);
  LegendBox->setChecked(CurveFitSettings.PlaceLegend != 0);
  CopyBox->setChecked(CurveFitSettings.CopyEquation != 0);
  SetFit();
  // The row was set while busy_ held ListBoxClick back, so its steps are done here by hand: index,
  // then names, then equation text.
  GetSelectedPlotPtr();
  GetAxisNames();
  MakeEqn(false);
  RetryBtn->hide();
  // Comes last because UserBClick swaps the drawn box for the memo, which the steps above leave
  // hidden. A stored equation then replaces the prompt; if none is stored, the memo keeps the text
  // it has.
  if (kind == fitUserEquation) {
    UserBClick();
    if (!CurveFitSettings.UserEquation.empty()) {
      busy_ = true;
      UserEqn->setPlainText(Q(CurveFitSettings.UserEquation));
      busy_ = false;
    }
  }
}

// The order matters: the names come from the newly selected curve, and MakeEqn reads them from the
// boxes.
void TCurveFitDlg::ListBoxClick() {
  SetFit();
  GetSelectedPlotPtr();
  GetAxisNames();
  MakeEqn(false);
}

// Records the choice in the settings first, since MakeEqn takes the form and order from there. The
// memo is hidden before that call because MakeEqn does not redraw the symbolic equation while the
// memo is open.
void TCurveFitDlg::FormButtonClick(int kind) {
  CurveFitSettings.FitKind = kind;
  if (kind == fitPolynomial) CurveFitSettings.PolyOrder = SpinDIG->value();
  SetFit();
  CheckMyButton(kind);
  UserEqn->hide();
  PaintEqn->show();
  MakeEqn(false);
  OKBtn->setEnabled(true);
}

// Selects the whole memo so that typing replaces the prompt or the former equation at once.
void TCurveFitDlg::UserBClick() {
  CurveFitSettings.FitKind = fitUserEquation;
  OKBtn->setEnabled(true);
  SetFit();
  CheckMyButton(fitUserEquation);
  PaintEqn->hide();
  UserEqn->show();
  UserEqn->selectAll();
  UserEqn->setFocus();
}

// Turning the order also chooses the polynomial form, whichever form was selected before.
void TCurveFitDlg::SpinDIGChange(int order) {
  CurveFitSettings.FitKind = fitPolynomial;
  CurveFitSettings.PolyOrder = order;
  SetFit();
  CheckMyButton(fitPolynomial);
  UserEqn->hide();
  PaintEqn->show();
  MakeEqn(false);
  OKBtn->setEnabled(true);
}

// Puts the prompt with the new names into the memo in place of its text; with X-Name T and Y-Name
// P it contains "P = f(T)". The flag keeps UserEqnChange quiet, as the two calls at the end do its
// work.
void TCurveFitDlg::NameChange() {
  XAxisName = E(XName->text());
  YAxisName = E(YName->text());
  busy_ = true;
  UserEqn->setPlainText(Q(PromptHead + YAxisName + " = f(" + XAxisName + ").  " + PromptTail));
  busy_ = false;
  SetFit();
  MakeEqn(false);
}

void TCurveFitDlg::UserEqnChange() {
  SetFit();
  MakeEqn(false);
}

// Builds the equation text, with the coefficients' names when numbers is false and with their
// fitted values when it is true. Also copies the names from the boxes to the globals, so it must
// run after the boxes change.
void TCurveFitDlg::MakeEqn(bool numbers) {
  XAxisName = E(XName->text());
  YAxisName = E(YName->text());
  Fit.FitKind = CurveFitSettings.FitKind;
  // Only the symbolic text takes order and count from the settings; with numbers, Fit keeps those
  // of the finished fit. Order 2 gives three coefficients, the other built-in forms have two, and
  // a typed equation's count is left alone.
  if (Fit.FitKind == fitPolynomial && !numbers) Fit.PolyOrder = CurveFitSettings.PolyOrder;
  if (!numbers && Fit.FitKind != fitUserEquation) Fit.CoefCount = Fit.FitKind == fitPolynomial ? Fit.PolyOrder + 1 : 2;
  EquationText = FitEquationText(Fit, XAxisName, YAxisName, numbers, false);
  // EquationText is already updated here, but the box keeps its former drawing until an axis name
  // has been chosen.
  if (XAxisName == UnchosenAxisName) return;
  // isHidden follows the show and hide calls made on the memo, even while the dialog itself is not
  // yet on screen; isVisible would be false then.
  if (!UserEqn->isHidden() && !numbers) return;
  // Red marks fitted numbers, blue the bare form.
  PaintEqn->SetEquation(EquationText, numbers ? Qt::red : Qt::blue);
}

// Serves both steps. In the plot step it adds the curve, marks the document as changed, copies the
// equation if asked and closes; in the fit step the dialog stays open, whatever the outcome.
void TCurveFitDlg::OKBtnClick() {
  Run.StopRequested = false;
  if (PlotStep == 1) {
    MakePlot();
    Workspace.DocumentSaved = false;
    CopytoClip();
    accept();
    return;
  }
  GetSelectedPlotPtr();
  const TPlotCurveRec* c = Curve();
  if (!c) return;
  if (CurveFitSettings.FitKind == fitPolynomial) {
    // Checked for polynomials only; a non-empty text is the reason for refusing, and it is shown
    // before Fit receives any data.
    const std::string refusal = TooFewPointsText(CurveFitSettings.PolyOrder, c->PointTotal());
    if (!refusal.empty()) {
      DisplayMessage(refusal, 4, true);
      return;
    }
  }
  // Fit works on its own copy of the first PointTotal() values, so both arrays of the curve must
  // hold at least that many.
  Fit.XData.assign(c->XValues.begin(), c->XValues.begin() + c->PointTotal());
  Fit.YData.assign(c->YValues.begin(), c->YValues.begin() + c->PointTotal());
  Fit.XAxisName = E(XName->text());
  Fit.YAxisName = E(YName->text());
  if (CurveFitSettings.FitKind == fitUserEquation) {
    // Shown before the checks, so Retry is there however this attempt ends; after a fit has hidden
    // the memo it is the way back to editing.
    RetryBtn->show();
    // The stored equation is limited to 255 characters; a longer text is cut, a shorter one is
    // kept whole.
    CurveFitSettings.UserEquation = E(UserEqn->toPlainText()).substr(0, 255);
    if (!Fit.CheckUserEqn()) {
      UserEqn->selectAll();
      UserEqn->setFocus();
      return;
    }
    // The guess dialog edits the variables behind the coefficients. Cancelling it leaves the fit
    // step and the memo as they were.
    TcfGuessDlg guess(*this, this);
    guess.FormActivate();
    if (ExecDialog(AnalysisTestSeams().ExecCurveFitGuess, guess) != QDialog::Accepted) return;
  }
  // Qt stacks override cursors, so this must be paired with exactly one restore; a return added in
  // between would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Fit.DoCurveFit();
  const bool fitted = Run.ErrorCode == 0;
  if (fitted) {
    if (CurveFitSettings.FitKind == fitUserEquation) {
      UserEqn->hide();
      PaintEqn->show();
    }
    // Must follow the fit, whose coefficients it prints, and comes with SetPlot, which turns the
    // button into Plot.
    MakeEqn(true);
    SetPlot();
  } else {
    // Nothing was fitted: the box keeps the form with the coefficients'
    // names (and a user equation stays open for editing).
    MakeEqn(false);
  }
  QApplication::restoreOverrideCursor();
}

void TCurveFitDlg::StatsBtnClick() {
  TCFStatsDlg d(*this, this);
  d.FormActivate();
  ExecDialog(AnalysisTestSeams().ExecCurveFitStats, d);
}

void TCurveFitDlg::CancelBtnClick() {
  // The copy box is enabled only while a fit is at hand, so leaving before a fit copies nothing
  // even when the box is ticked.
  if (CopyBox->isEnabled() && CopyBox->isChecked()) CopytoClip();
  // The class name is needed: a plain reject() would call the override below, which calls this
  // method again without end.
  QDialog::reject();
}

void TCurveFitDlg::reject() {
  // Escape and the title bar's close button end as Exit does.
  CancelBtnClick();
}

// Returns from the drawn result to the typed equation, whose text is still in the memo, and to the
// fit step.
void TCurveFitDlg::RetryBtnClick() {
  PaintEqn->hide();
  UserEqn->show();
  RetryBtn->hide();
  SetFit();
}

void TCurveFitDlg::CopytoClip() {
  // The choice is kept in the settings either way, so the next opening of the dialog starts with
  // it.
  if (!CopyBox->isChecked()) {
    CurveFitSettings.CopyEquation = 0;
    return;
  }
  CurveFitSettings.CopyEquation = 1;
  const std::string text = FitEquationText(Fit, E(XName->text()), E(YName->text()), true, true);
  // An empty equation text leaves the clipboard as it is.
  if (!text.empty()) CopyTextToClipboard(text);
}

void TCurveFitDlg::MakePlot() {
  if (!Window || !Curve()) return;
  TPlotWorkingCopy& w = Window->WorkingPlot();
  // Passes the curve's index, not a pointer, because the chain itself is changed by the call. On
  // failure nothing is stored and no legend is placed.
  if (!AddFitCurve(w.Settings.Curves, static_cast<size_t>(SelectedCurve), Fit)) {
    ThrottledBeep();
    return;
  }
  if (!LegendBox->isChecked()) {
    CurveFitSettings.PlaceLegend = 0;
  } else {
    CurveFitSettings.PlaceLegend = 1;
    const std::string legend = FitEquationText(Fit, E(XName->text()), E(YName->text()), true, false);
    // Runs after the curve was added: the legend is given the number of the chain's last curve.
    PlaceFitLegend(w.TextItems, w.Settings.PlotRect, legend, w.Settings.Curves.back().CurveNumber);
  }
  // The changes so far are in the window's working copy; they are stored before the repaint is
  // asked for.
  Window->Store();
  Window->RequestRepaint();
}

// ---- Guess values -------------------------------------------------------------------------

TcfGuessDlg::TcfGuessDlg(TCurveFitDlg& fit, QWidget* parent) : TDlgForm(parent), fit_(fit) {
  setObjectName(QStringLiteral("cfGuessDlg"));
  HelpContext = HelpGuess;
  auto* v = new QVBoxLayout(this);
  // Row 0 holds the headings and rows 1 to 7 the coefficients a0 to a6, so the coefficient number
  // is the row minus 1.
  Grid = new QTableWidget(8, 4, this);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setColumnWidth(0, 50);
  for (int c = 1; c <= 3; ++c) Grid->setColumnWidth(c, 107);
  for (int r = 0; r < 8; ++r) Grid->setRowHeight(r, 20);
  // The scroll bars are off, so the fixed size has to hold all cells: 50 + 3 * 107 + 4 = 375 wide
  // and 8 * 20 + 4 = 164 high. Change it together with the column widths or row heights.
  Grid->setFixedSize(50 + 3 * 107 + 4, 8 * 20 + 4);
  v->addWidget(Grid);
  auto* edits = new QGridLayout;
  MaxIt = new QLineEdit(QStringLiteral("100"), this);
  tol = new QLineEdit(QStringLiteral("0.001"), this);
  edits->addWidget(new QLabel(QStringLiteral("Maximum Iterations = "), this), 0, 0);
  edits->addWidget(MaxIt, 0, 1);
  edits->addWidget(new QLabel(QStringLiteral("Stopping tolerance ="), this), 1, 0);
  edits->addWidget(tol, 1, 1);
  v->addLayout(edits);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  OKBtn->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch(1);
  v->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  TellUnkeptCharactersInBoxes(this, "the curve fit's texts");
}

void TcfGuessDlg::FormActivate() {
  HelpContext = HelpGuess;
  const char* heads[] = {"", "         Guess", "         Lower", "         Upper"};
  for (int c = 0; c < 4; ++c) Grid->setItem(0, c, Cell(heads[c], false));
  for (int r = 1; r <= 7; ++r) {
    Grid->setItem(r, 0, Cell("    a" + std::to_string(r - 1), false));
    for (int c = 1; c <= 3; ++c) Grid->setItem(r, c, Cell("", true));
    // A coefficient without a variable in the main problem gives nullptr; its row stays blank here
    // and is passed over by OKBtnClick.
    const TVariableRec* v = MainVar(fit_.Fit.CoefVariable[static_cast<size_t>(r - 1)]);
    if (!v) continue;
    Grid->item(r, 1)->setText(Q("  " + GuessText(v->Guess, 4)));
    Grid->item(r, 2)->setText(Q("  " + GuessText(v->Lower, 4)));
    Grid->item(r, 3)->setText(Q("  " + GuessText(v->Upper, 4)));
  }
  MaxIt->setText(QString::number(CurveFitSettings.MaxIterations));
  tol->setText(Q(GuessText(CurveFitSettings.StopTolerance, 3)));
  CurveFitSettings.UserEquation = TrimText(CurveFitSettings.UserEquation);
  setWindowTitle(Q(CurveFitSettings.UserEquation));
}

// Takes the column first, while setCurrentCell takes the row first. Clearing ok_ is what keeps the
// dialog open; the caller's loop goes on, so with several bad cells the last one ends up selected.
void TcfGuessDlg::SelectBadCell(int column, int row) {
  ThrottledBeep();
  ok_ = false;
  Grid->setCurrentCell(row, column);
  Grid->setFocus();
}

// Reads the grid back into the variables row by row. Each value is stored as soon as it parses,
// even if a later cell keeps the dialog open.
void TcfGuessDlg::OKBtnClick() {
  ok_ = true;
  for (int r = 1; r <= 7; ++r) {
    TVariableRec* v = MainVar(fit_.Fit.CoefVariable[static_cast<size_t>(r - 1)]);
    if (!v) continue;
    bool good = false;
    const Extended guess = TextToValue(TrimText(CellText(Grid, r, 1)), good);
    if (!good) {
      SelectBadCell(1, r);
      continue;
    }
    v->Guess = guess;
    const Extended lower = TextToValue(TrimText(CellText(Grid, r, 2)), good);
    if (!good) {
      SelectBadCell(2, r);
      continue;
    }
    v->Lower = lower;
    const Extended upper = TextToValue(TrimText(CellText(Grid, r, 3)), good);
    if (!good) {
      SelectBadCell(3, r);
      continue;
    }
    v->Upper = upper;
    // The limits themselves are allowed: with 0 and 2 a guess of 2 passes and 5 is refused.
    // Testing ok_ first means that at most one message appears per click, and none after an
    // unreadable cell.
    if (ok_ && (guess < lower || guess > upper)) {
      SelectBadCell(1, r);
      SetMessageParam(1, v->Name.substr(0, 2));
      // The cells' texts are quoted as typed, less the blanks that indent them in the grid.
      SetMessageParam(2, TrimLeftText(CellText(Grid, r, 1)));
      SetMessageParam(3, TrimLeftText(CellText(Grid, r, 2)));
      SetMessageParam(4, TrimLeftText(CellText(Grid, r, 3)));
      DisplayMessage(MessageText(msgFitGuessOutsideLimits), 0, true);
    }
  }
  // The two boxes are read only when the whole grid was accepted, so the focus stays on a bad
  // cell.
  if (ok_) {
    int n = 0;
    bool good = false;
    TextToInteger(TrimText(E(MaxIt->text())), n, good);
    // At least 2 iterations are required; 1 is refused like unreadable text. The count is stored
    // before the tolerance is examined.
    if (good && n >= 2) {
      CurveFitSettings.MaxIterations = n;
      const Extended t = TextToValue(TrimText(E(tol->text())), good);
      if (good) {
        CurveFitSettings.StopTolerance = t;
      } else {
        tol->setFocus();
        tol->selectAll();
        ThrottledBeep();
        ok_ = false;
      }
    } else {
      MaxIt->setFocus();
      MaxIt->selectAll();
      ThrottledBeep();
      ok_ = false;
    }
  }
  if (ok_) accept();
}

// ---- Statistics ---------------------------------------------------------------------------

TCFStatsDlg::TCFStatsDlg(TCurveFitDlg& fit, QWidget* parent) : TDlgForm(parent), fit_(fit) {
  setObjectName(QStringLiteral("CFStatsDlg"));
  setWindowTitle(QStringLiteral("Curve Fit Statistics"));
  HelpContext = HelpStats;
  auto* h = new QHBoxLayout(this);
  Grid = new QTableWidget(8, 3, this);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Allows a single rectangle of cells only, which is why SelectionText can work with the first
  // range alone.
  Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setColumnWidth(0, 52);
  Grid->setColumnWidth(1, 108);
  Grid->setColumnWidth(2, 108);
  for (int r = 0; r < 8; ++r) Grid->setRowHeight(r, 20);
  Grid->setFixedSize(52 + 2 * 108 + 4, 8 * 20 + 4);
  h->addWidget(Grid);
  auto* side = new QVBoxLayout;
  NoPts = new QLabel(this);
  rms = new QLabel(this);
  bias = new QLabel(this);
  R2 = new QLabel(this);
  for (QLabel* l : {NoPts, rms, bias, R2}) side->addWidget(l);
  Clipbox = new QCheckBox(QStringLiteral("Copy to Clipboard"), this);
  side->addWidget(Clipbox);
  side->addStretch(1);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setDefault(true);
  side->addWidget(OKBtn);
  h->addLayout(side);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(Grid, &QTableWidget::itemSelectionChanged, this, [this] { GridMouseUp(); });
}

void TCFStatsDlg::FormActivate() {
  HelpContext = HelpStats;
  const TCurveFit& f = fit_.Fit;
  NoPts->setText(Q("No. points = " + std::to_string(f.PointCount)));
  // An undefined rms is passed on as BlankValue instead of the number in the record.
  rms->setText(Q("rms = " + StatisticText(f.Statistics.RmsDefined ? f.Statistics.Rms : BlankValue, 5)));
  bias->setText(Q("bias = " + StatisticText(f.Statistics.Bias, 5)));
  // One label serves two purposes: R^2 when it is defined and above 0, otherwise the number of
  // iterations. R^2 is printed unscaled before the percent sign, so the record must hold it in
  // percent.
  if (f.Statistics.RSquared > 0 && f.Statistics.RSquaredDefined)
    R2->setText(Q("R^2 = " + FormatNumberPlain(f.Statistics.RSquared, MakeFormat(fkFixed, 2)) + "%"));
  else
    R2->setText(Q("No. iterations = " + std::to_string(CurveFitSettings.IterationsUsed)));
  const char* heads[] = {"", "         Value", "     Std. Error"};
  for (int c = 0; c < 3; ++c) Grid->setItem(0, c, Cell(heads[c], false));
  for (int r = 1; r <= 7; ++r) {
    Grid->setItem(r, 0, Cell("    a" + std::to_string(r - 1), false));
    Grid->setItem(r, 1, Cell("", false));
    Grid->setItem(r, 2, Cell("", false));
  }
  for (int i = 0; i < f.CoefCount && i < MaxUserCoefficients; ++i) {
    // A typed equation may skip coefficients, so its values are placed by number: if CoefNumber[1]
    // is 3, Coef[1] goes to row 4, that of a3. In the built-in forms position and number agree,
    // and Coef[1] goes to row 2.
    const int k = f.FitKind == fitUserEquation ? f.CoefNumber[static_cast<size_t>(i)] : i;
    if (k < 0 || k > 6) continue;
    Grid->item(k + 1, 1)->setText(Q("  " + StatisticText(f.Coef[static_cast<size_t>(i)], 7)));
    Grid->item(k + 1, 2)->setText(Q("  " + StatisticText(f.StdError[static_cast<size_t>(i)], 7)));
  }
  // The header row and the names column are fixed: not selectable.
  for (int c = 0; c < 3; ++c) Grid->item(0, c)->setFlags(Qt::ItemIsEnabled);
  for (int r = 1; r <= 7; ++r) Grid->item(r, 0)->setFlags(Qt::ItemIsEnabled);
}

void TCFStatsDlg::GridMouseUp() {
  // A selection of several cells is taken as a wish to copy and ticks the box; a click on one cell
  // does not.
  if (Grid->selectedItems().size() > 1) Clipbox->setChecked(true);
}

// Joins the selected cells with a tab between columns and a carriage return between rows. Leaving
// aside the cells' leading blanks, rows with 1.5 and 0.1, then 2.5 and 0.2, give 1.5, tab, 0.1,
// return, 2.5, tab, 0.2, return. Rows without a value are left out, and the result is cut to 255
// characters.
std::string TCFStatsDlg::SelectionText() const {
  const QList<QTableWidgetSelectionRange> ranges = Grid->selectedRanges();
  if (ranges.isEmpty()) return {};
  const QTableWidgetSelectionRange& s = ranges.front();
  std::string text;
  for (int r = 1; r <= 7; ++r) {
    if (CellText(Grid, r, 1).empty()) continue;
    // A tab still at the end means that only the value column is selected: it becomes the row
    // break. For 1.5 and 2.5 alone this gives 1.5, return, 2.5, the last tab being dropped after
    // the loop.
    if (!text.empty() && text.back() == '\t') text.back() = '\r';
    if (r < s.topRow() || r > s.bottomRow()) continue;
    if (s.leftColumn() == 1) text += CellText(Grid, r, 1) + "\t";
    if (s.rightColumn() == 2) text += CellText(Grid, r, 2) + "\r";
  }
  if (!text.empty() && text.back() == '\t') text.pop_back();
  return text.substr(0, 255);
}

void TCFStatsDlg::OKBtnClick() {
  if (Clipbox->isChecked()) CopyTextToClipboard(SelectionText());
  accept();
}

// ---- The command --------------------------------------------------------------------------

void OpenCurveFitDialog() {
  // While a calculation or an animation runs, the command opens nothing and reports itself as
  // cancelled through Run.ErrorCode.
  if (Run.Calculating || Run.AnimationRunning) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  TPlotForm* window = ShowPlotWindow();
  if (!window) return;
  TCurveFitDlg d(FrameClientArea());
  // Set before FormActivate, which fills the curve list from this window.
  d.Window = window;
  d.FormActivate();
  if (ExecDialog(AnalysisTestSeams().ExecCurveFit, d) == QDialog::Accepted) {
    // Asks for the plot window again after the modal run instead of reusing the earlier pointer,
    // and does nothing if there is none.
    if (TPlotForm* w = ShowPlotWindow()) {
      w->raise();
      w->RequestRepaint();
    }
  }
}

}  // namespace kov
