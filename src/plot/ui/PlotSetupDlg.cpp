/*
 * Runs the modal dialog that makes a new plot or adds curves to one. OpenPlotSetup sets the modes,
 * FormActivate picks or creates the plot record and fills the lists, and the handlers keep limits
 * and formats in step with the chosen columns. MinMax proposes limits from the data, while
 * ShowMemory shows the locked scale of an existing axis. OKBtnClick copies the boxes into
 * CurveTemplate and builds one curve for each chosen Y column. A new plot's record exists from
 * opening on, so a refused OK restores a snapshot and Cancel disposes of the record.
 */
#include "plot/ui/PlotDialogParts.h"
#include "plot/ui/PlotSetupDlg.h"
#include "plot/ui/FormatStyleBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/FrameCommands.h"
#include "compiler/VarTable.h"
#include "core/CheckedMath.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/NameDisplay.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/ui/ChildForm.h"
#include "core/ui/TestSeams.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "core/ui/Drawing.h"
#include "platform/TextCodec.h"
#include "app/CommandState.h"
#include "plot/PlotModel.h"
#include "plot/PlotTextMeasure.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotPens.h"
#include "plot/ui/PlotSampleIcons.h"
#include "plot/ui/PlotTestSeams.h"
#include "plot/ui/SmallPlotDialogs.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "core/Rounding.h"
#include "core/ui/UnkeptText.h"

namespace kov {

namespace {

// A caption shown and hidden with the box it names.
class TCaptionFollows : public QObject {
 public:
  // The filter is a child of the caption and is destroyed with it, so caption_ stays valid as long
  // as the filter lives. The box is asked isHidden and not isVisible, because before the dialog is
  // on screen isVisible is false for every box.
  TCaptionFollows(QWidget* caption, QWidget* box) : QObject(caption), caption_(caption) {
    caption_->setVisible(!box->isHidden());
  }

 protected:
  // Qt sends these two events when the box itself is shown or hidden, even while the dialog is not
  // on screen yet. Returning false lets the event go on to the box.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ShowToParent) caption_->show();
    if (event->type() == QEvent::HideToParent) caption_->hide();
    return false;
  }

 private:
  QWidget* caption_;
};

// The font boxes of a text X column stand in place of the number format and
// scale boxes, which mean nothing for it: while the group is shown they are
// hidden, and they come back with it hidden (the interval only on a linear
// axis).
class TStandsInPlaceOf : public QObject {
 public:
  // Stores the widgets and changes nothing until the group is next shown or hidden. It therefore
  // has to be installed while the group is hidden and the boxes are shown, as Build does.
  TStandsInPlaceOf(QWidget* group, std::vector<QWidget*> boxes, QWidget* interval, const QRadioButton* linear)
      : QObject(group), boxes_(std::move(boxes)), interval_(interval), linear_(linear) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const bool shown = event->type() == QEvent::ShowToParent;
    if (!shown && event->type() != QEvent::HideToParent) return false;
    // Hiding a box here sends it HideToParent in turn, which takes its caption along where a
    // TCaptionFollows is installed on it.
    for (QWidget* w : boxes_) w->setVisible(!shown);
    interval_->setVisible(!shown && linear_->isChecked());
    return false;
  }

 private:
  std::vector<QWidget*> boxes_;
  QWidget* interval_;
  const QRadioButton* linear_;
};

constexpr int HelpNewPlot = 225, HelpBarPlot = 226, HelpOverlay = 65;
// The "Auto" row of the symbol and colour lists carries this as its data.
constexpr int AutoRowData = -1;

// Gives -1 when the list has no Auto row at the moment, which callers test before removing or
// adding it.
int AutoRowOf(const QComboBox* box) { return box->findData(AutoRowData); }
// Ordinary rows carry no data and read as 0, so -1 singles out the Auto row.
bool AutoChosen(const QComboBox* box) { return box->currentData().toInt() == AutoRowData && box->currentIndex() >= 0; }

QString Text(const std::string& s) { return FromEngineText(s); }
std::string Engine(const QString& s) { return ToEngineText(s); }

// The plot's format byte of a style box (rows Automatic 3, Fixed decimal 1, Exponential 0).
uint8_t FormatOfStyle(const QComboBox* box) {
  // Row 0, and also -1 for no row at all, gives the automatic format.
  const int row = box->currentIndex();
  return row == 2 ? LabelExponential : row == 1 ? LabelFixed : LabelAutomatic;
}

// The way back from FormatOfStyle; a format byte of neither other kind is shown as Automatic.
int StyleRowOfFormat(int format) { return format == LabelExponential ? 2 : format == LabelFixed ? 1 : 0; }

// Makes the record FormatNumberPlain takes. Its Kind has a numbering of its own (exponential 0,
// fixed 1, automatic 3) that must not be mixed up with the list rows (2, 1, 0).
TDisplayFormat BoxFormat(int format, int digits) {
  TDisplayFormat f;
  f.Kind = static_cast<uint8_t>(format == LabelExponential ? 0 : format == LabelFixed ? 1 : 3);
  f.Digits = static_cast<int16_t>(digits);
  return f;
}

}  // namespace

// Builds the widgets only: the modes have to be set and FormActivate called before the dialog is
// shown, as OpenPlotSetup does. The global DialogActive flag stays set for the life of the object
// and is cleared by the destructor, however the dialog ends.
TPlotSetup::TPlotSetup(QWidget* parent) : TDlgForm(parent) {
  Build();
  CurveTemplate = DefaultSetupTemplate();
  Commands.Frame.DialogActive = true;
}

TPlotSetup::~TPlotSetup() { Commands.Frame.DialogActive = false; }

// Creates the widgets and connects their signals. The modes are not known yet, so the boxes of
// line plots and of bar plots are both made, and FormActivate hides those a mode does not use.
void TPlotSetup::Build() {
  setWindowTitle(Text(MessageText(msgNewPlotSetupCaption)));
  auto* top = new QVBoxLayout(this);

  auto* head = new QGridLayout;
  TitleEdit = new QLineEdit(this);
  TitleEdit->setMaxLength(80);
  DescriptionEdit = new QLineEdit(this);
  DescriptionEdit->setMaxLength(255);
  TellUnkeptCharacters(TitleEdit, "plot texts");
  TellUnkeptCharacters(DescriptionEdit, "plot texts");
  doPrintCB = new QCheckBox(QStringLiteral("Print Description with plot"), this);
  WhichTableBox = new QComboBox(this);
  WhichTableBox->setMaxVisibleItems(4);
  TableIDBox = new QComboBox(this);
  SpinFirst = new QSpinBox(this);
  // Holds only until SetRows puts in the run range of the chosen table.
  SpinFirst->setRange(1, 99999);
  SpinLast = new QSpinBox(this);
  SpinLast->setRange(1, 32766);
  head->addWidget(new QLabel(QStringLiteral("Tab Name:"), this), 0, 0);
  head->addWidget(TitleEdit, 0, 1, 1, 3);
  head->addWidget(doPrintCB, 0, 4, 1, 2);
  head->addWidget(new QLabel(QStringLiteral("Description:"), this), 1, 0);
  head->addWidget(DescriptionEdit, 1, 1, 1, 5);
  head->addWidget(WhichTableBox, 2, 0, 1, 2);
  head->addWidget(TableIDBox, 2, 2, 1, 2);
  head->addWidget(new QLabel(QStringLiteral("First Run"), this), 3, 0);
  head->addWidget(SpinFirst, 3, 1);
  head->addWidget(new QLabel(QStringLiteral("Last Run"), this), 3, 2);
  head->addWidget(SpinLast, 3, 3);
  top->addLayout(head);

  // One axis group: its list, side box, format, scale boxes and kind.
  auto axisGroup = [this](const QString& title, QListWidget*& list, QComboBox*& side, QComboBox*& style,
                          QComboBox*& digits, QLineEdit*& lo, QLineEdit*& hi, QLineEdit*& step,
                          QRadioButton*& lin, QRadioButton*& log, QCheckBox*& grid) {
    // The parameters refer to the dialog's member pointers, so this lambda both creates the
    // widgets and sets the members. Both axes get the same grid; the caller adds the rows of the
    // side box.
    auto* g = new QGroupBox(title, this);
    auto* l = new QGridLayout(g);
    list = new QListWidget(g);
    side = new QComboBox(g);
    style = new TFormatStyleBox(g);
    digits = new QComboBox(g);
    for (int d = 0; d <= 9; ++d) digits->addItem(QString::number(d));
    lo = new QLineEdit(g);
    hi = new QLineEdit(g);
    step = new QLineEdit(QStringLiteral("5"), g);
    // Both buttons have this group box as parent, so Qt makes them exclusive within one axis, and
    // the choice for X leaves that for Y alone.
    lin = new QRadioButton(QStringLiteral("Linear"), g);
    log = new QRadioButton(QStringLiteral("Log"), g);
    lin->setChecked(true);
    grid = new QCheckBox(QStringLiteral("Grid lines"), g);
    l->addWidget(list, 0, 0, 7, 1);
    l->addWidget(side, 0, 1, 1, 3);
    auto* formatLabel = new QLabel(QStringLiteral("Format"), g);
    l->addWidget(formatLabel, 1, 1);
    l->addWidget(style, 1, 2);
    l->addWidget(digits, 1, 3);
    auto* loLabel = new QLabel(QStringLiteral("Minimum"), g);
    l->addWidget(loLabel, 2, 1);
    l->addWidget(lo, 2, 2, 1, 2);
    auto* hiLabel = new QLabel(QStringLiteral("Maximum"), g);
    l->addWidget(hiLabel, 3, 1);
    l->addWidget(hi, 3, 2, 1, 2);
    style->installEventFilter(new TCaptionFollows(formatLabel, style));
    lo->installEventFilter(new TCaptionFollows(loLabel, lo));
    hi->installEventFilter(new TCaptionFollows(hiLabel, hi));
    auto* stepLabel = new QLabel(QStringLiteral("Interval"), g);
    l->addWidget(stepLabel, 4, 1);
    l->addWidget(step, 4, 2, 1, 2);
    // A log axis has no interval: its box and caption go, and the rows
    // below keep their places.
    for (QWidget* w : {static_cast<QWidget*>(stepLabel), static_cast<QWidget*>(step)}) {
      QSizePolicy policy = w->sizePolicy();
      policy.setRetainSizeWhenHidden(true);
      w->setSizePolicy(policy);
    }
    step->installEventFilter(new TCaptionFollows(stepLabel, step));
    l->addWidget(lin, 5, 1);
    l->addWidget(log, 5, 2);
    l->addWidget(grid, 6, 1, 1, 3);
    return g;
  };
  auto* axes = new QHBoxLayout;
  QGroupBox* xg = axisGroup(QStringLiteral("X-Axis"), ListBoxX, XScaleBox, XStylebox, XDigitBox, MinXV, MaxXV,
                            IntervalVX, LinearX, LogX, GridX);
  XScaleBox->addItems({QStringLiteral(" X1 (lower X-scale)"), QStringLiteral(" X2 (upper X-scale)")});
  AxisLabelsBoxX = new QGroupBox(QStringLiteral("Axis Labels"), xg);
  {
    auto* l = new QGridLayout(AxisLabelsBoxX);
    SFontBoxX = new QComboBox(AxisLabelsBoxX);
    // The row number goes into the label texts as their font number, so the order of this list
    // must not change. The style and orientation lists below are used by row in the same way.
    SFontBoxX->addItems({QStringLiteral("Default"), QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                         QStringLiteral("Courier New"), QStringLiteral("Symbol"), QStringLiteral("Century SchoolBk"),
                         QStringLiteral("Bookman Old Style"), QStringLiteral("MS Sans Serif")});
    SizeVX = new QSpinBox(AxisLabelsBoxX);
    SizeVX->setRange(6, 24);
    SizeVX->setValue(12);
    StyleBoxX = new QComboBox(AxisLabelsBoxX);
    StyleBoxX->addItems({QStringLiteral("Plain"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                         QStringLiteral("Bold Italic"), QStringLiteral("Underline")});
    OrientationBoxX = new QComboBox(AxisLabelsBoxX);
    OrientationBoxX->addItems({QStringLiteral("Horz"), QStringLiteral("Vert"), QString::fromUtf8("45°")});
    // As narrow as the scale boxes it stands in for.
    for (QComboBox* box : {SFontBoxX, StyleBoxX}) {
      box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      box->setMinimumContentsLength(8);
    }
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(SFontBoxX, 0, 0, 1, 2);
    l->addWidget(SizeVX, 1, 0);
    l->addWidget(OrientationBoxX, 1, 1);
    l->addWidget(StyleBoxX, 2, 0, 1, 2);
  }
  // The cast holds because axisGroup gives its group box a grid layout. Row 7 is the first one
  // below the column list, which spans rows 0 to 6.
  static_cast<QGridLayout*>(xg->layout())->addWidget(AxisLabelsBoxX, 7, 0, 1, 4);
  AxisLabelsBoxX->hide();
  AxisLabelsBoxX->installEventFilter(new TStandsInPlaceOf(
      AxisLabelsBoxX, {XStylebox, XDigitBox, MinXV, MaxXV, LinearX, LogX}, IntervalVX, LinearX));
  QGroupBox* yg = axisGroup(QStringLiteral("Y-Axis"), ListBoxY, YScaleBox, YStyleBox, YDigitBox, MinYV, MaxYV,
                            IntervalVY, LinearY, LogY, GridY);
  YScaleBox->addItems({QStringLiteral(" Y1 (left Y-scale)"), QStringLiteral(" Y2 (right Y-scale)")});
  // Several Y columns may be chosen at once and each becomes a curve of its own; the X list keeps
  // a single current row.
  ListBoxY->setSelectionMode(QAbstractItemView::MultiSelection);
  axes->addWidget(xg);
  axes->addWidget(yg);
  top->addLayout(axes);

  auto* look = new QGridLayout;
  SmoothingBox = new QCheckBox(QStringLiteral("Spline fit"), this);
  AutoUpdate = new QCheckBox(QStringLiteral("Automatic update"), this);
  LegendBox = new QCheckBox(QStringLiteral("Add legend item"), this);
  LabelPointCB = new QCheckBox(QStringLiteral("Show array indices"), this);
  ErrorBarsCB = new QCheckBox(QStringLiteral("Show error bars"), this);
  LineBox = new QComboBox(this);
  LineBox->setIconSize(QSize(64, 16));
  // The row is the line style code itself: OK stores it as LineType without any mapping.
  for (int i = 0; i <= 8; ++i) LineBox->addItem(LineIcon(i), i == 0 ? Text(MessageText(msgNoneChoice)) : QString());
  SymbolLabel = new QLabel(QStringLiteral("Symbol"), this);
  SymbolBox = new QComboBox(this);
  SymbolBox->setIconSize(QSize(40, 16));
  // Rows are symbol codes as well. Rows 16 to 21 are bars, which FormActivate takes out again for
  // a new plot that is not a bar plot.
  for (int i = 0; i <= 21; ++i) SymbolBox->addItem(SymbolIcon(i), i == 0 ? Text(MessageText(msgNoneChoice)) : QString());
  BarBox = new QComboBox(this);
  BarBox->setIconSize(QSize(40, 16));
  // Row 0 stands for bar kind 16 and row 5 for 21; OK adds the 16 back.
  for (int i = 0; i <= 5; ++i) BarBox->addItem(SymbolIcon(16 + i), QString());
  BarBox->hide();
  ColorBox = new QComboBox(this);
  ColorBox->setIconSize(QSize(40, 16));
  for (int i = 0; i <= 15; ++i) ColorBox->addItem(ColorIcon(i), QString());
  look->addWidget(SmoothingBox, 0, 0);
  look->addWidget(AutoUpdate, 0, 1);
  look->addWidget(LegendBox, 0, 2);
  look->addWidget(LabelPointCB, 1, 0);
  look->addWidget(ErrorBarsCB, 1, 1);
  LineLabel = new QLabel(QStringLiteral("Line"), this);
  look->addWidget(LineLabel, 2, 0);
  look->addWidget(LineBox, 3, 0);
  look->addWidget(SymbolLabel, 2, 1);
  look->addWidget(SymbolBox, 3, 1);
  // Shares the grid cell of SymbolBox, which works because only one of the two is shown at a time.
  look->addWidget(BarBox, 3, 1);
  look->addWidget(new QLabel(QStringLiteral("Color"), this), 2, 2);
  look->addWidget(ColorBox, 3, 2);
  top->addLayout(look);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);

  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  // The activated signal, like itemClicked and clicked below, comes from the user's action and not
  // from setCurrentIndex or setChecked. The handlers may thus set each other's boxes without
  // calling one another; where a handler has to run after such a change, it is called by name.
  connect(WhichTableBox, QOverload<int>::of(&QComboBox::activated), this, [this] { WhichTableBoxChange(); });
  connect(TableIDBox, QOverload<int>::of(&QComboBox::activated), this, [this] { TableIDBoxChange(); });
  connect(ListBoxX, &QListWidget::itemClicked, this, [this] { ListBoxXClick(); });
  connect(ListBoxY, &QListWidget::itemClicked, this, [this] { ListBoxYClick(); });
  connect(XScaleBox, QOverload<int>::of(&QComboBox::activated), this, [this] { XScaleBoxChange(); });
  connect(YScaleBox, QOverload<int>::of(&QComboBox::activated), this, [this] { YScaleBoxChange(); });
  connect(LinearX, &QRadioButton::clicked, this, [this] { LinearXClick(); });
  connect(LogX, &QRadioButton::clicked, this, [this] { LogXClick(); });
  connect(LinearY, &QRadioButton::clicked, this, [this] { LinearYClick(); });
  connect(LogY, &QRadioButton::clicked, this, [this] { LogYClick(); });
  connect(XStylebox, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
    if (row == 0) AutoXClick(); else XDigitBox->setEnabled(true);
  });
  connect(YStyleBox, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
    if (row == 0) AutoYClick(); else YDigitBox->setEnabled(true);
  });
  connect(SymbolBox, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
    // A bar type draws no line.
    if (row >= 16 && row <= 21) LineBox->setCurrentIndex(0);
  });
}

// ---- Helpers ---------------------------------------------------------------------------

bool TPlotSetup::CtrlHeld() const { return IsCtrlDown(); }

// Gives -1 when no row is current. The rows of both lists match columns_ one for one, so any other
// result indexes columns_ directly.
int TPlotSetup::SelectedX() const { return ListBoxX->currentRow(); }

// The rows come in ascending order, which is also the order in which OK makes the curves and joins
// the names for the Y title.
std::vector<int> TPlotSetup::SelectedY() const {
  std::vector<int> rows;
  for (int i = 0; i < ListBoxY->count(); ++i)
    if (ListBoxY->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

// Marks the OK as failed and takes the user to the box, but cannot stop the caller, which has to
// return after it. A box that is not on screen gets no focus, yet the OK still counts as failed.
void TPlotSetup::RejectBox(QWidget* box) {
  okFailed_ = true;
  if (box->isVisible()) {
    box->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(box)) e->selectAll();
    if (auto* s = qobject_cast<QSpinBox*>(box)) s->selectAll();
  }
  ThrottledBeep();
}

// Under Automatic (row 0) the digits stay switched off even when the format itself may be chosen.
void TPlotSetup::FixXFormatFields(bool enable) {
  XStylebox->setEnabled(enable);
  XDigitBox->setEnabled(enable && XStylebox->currentIndex() != 0);
}

void TPlotSetup::FixYFormatFields(bool enable) {
  YStyleBox->setEnabled(enable);
  YDigitBox->setEnabled(enable && YStyleBox->currentIndex() != 0);
}

void TPlotSetup::AutoXClick() {
  XStylebox->setCurrentIndex(0);
  XDigitBox->setEnabled(false);
}

void TPlotSetup::AutoYClick() {
  YStyleBox->setCurrentIndex(0);
  YDigitBox->setEnabled(false);
}

// Shows an axis the plot already has and locks its boxes, since a curve put on that axis has to
// share its scale. XScaleBoxChange and YScaleBoxChange open the boxes again when an axis still to
// be made is chosen.
void TPlotSetup::ShowMemory(int axis, const TScaleMemory& m) {
  const bool x = axis == 1;
  QLineEdit *lo = x ? MinXV : MinYV, *hi = x ? MaxXV : MaxYV, *step = x ? IntervalVX : IntervalVY;
  const TDisplayFormat f = BoxFormat(m.Format, m.Digits);
  // These texts are rounded to the label format. That does not reach the curve: for an existing
  // axis OK takes the limits from ScaleMemory or from a curve of the plot.
  lo->setText(Text(FormatNumberPlain(m.Min, f)));
  hi->setText(Text(FormatNumberPlain(m.Max, f)));
  step->setText(Text(FormatNumberPlain(m.Interval, f)));
  for (QLineEdit* e : {lo, hi, step}) e->setEnabled(false);
  QComboBox* style = x ? XStylebox : YStyleBox;
  QComboBox* digits = x ? XDigitBox : YDigitBox;
  style->setCurrentIndex(StyleRowOfFormat(m.Format));
  digits->setCurrentIndex(std::clamp<int>(m.Digits, 0, 9));
  if (x) FixXFormatFields(false); else FixYFormatFields(false);
  QRadioButton* lin = x ? LinearX : LinearY;
  QRadioButton* log = x ? LogX : LogY;
  (m.Log == 1 ? log : lin)->setChecked(true);
  lin->setEnabled(false);
  log->setEnabled(false);
  // A text X column keeps its font boxes in place of the interval.
  step->setVisible(m.Log != 1 && !(x && !AxisLabelsBoxX->isHidden()));
}

// ---- Opening ----------------------------------------------------------------------------

void TPlotSetup::FormActivate() {
  AskMissingData = true;
  // Kept for DiscardNewPlot, which makes this plot current again after a Cancel; 0 means there was
  // none.
  PlotNumberAtOpen = Plots.Count() == 0 ? 0 : Plots.CurrentPlot;
  TabPerKind.fill(0);
  if (BarMode) {
    SymbolLabel->setText(QStringLiteral("Bar type"));
    LineBox->hide();
    LineLabel->hide();
    SymbolBox->hide();
    BarBox->show();
    SmoothingBox->hide();
    SmoothingBox->setChecked(false);
    ErrorBarsCB->setChecked(false);
    ErrorBarsCB->setEnabled(false);
  }
  SFontBoxX->setCurrentIndex(0);
  SizeVX->setValue(std::clamp<int>(Settings.Preferences.PlotTextSettings[12 + AxisBottom], 6, 24));
  OrientationBoxX->setCurrentIndex(0);
  StyleBoxX->setCurrentIndex(0);
  // The window's working copy goes into its record before the records change.
  TPlotForm* window = PlotWindow();
  // Without this, changes made in the window since its last store would be absent from the record
  // that is scanned and extended below.
  if (window) window->Store();
  PlotRecord = nullptr;
  if (OverlayMode) {
    // Tabs count from 0 and plots from 1, so the tab at index 2 is plot 3. Without a window or a
    // chosen tab the current plot is taken; when that gives no record either, the dialog goes on
    // as the setup of a new plot.
    PlotNumber = window && window->TabBar()->currentIndex() >= 0 ? window->TabBar()->currentIndex() + 1
                                                                  : Plots.CurrentPlot;
    PlotRecord = Plots.Plot(PlotNumber);
  }
  if (!PlotRecord) {
    OverlayMode = 0;
    TPlotWindowPlace place;
    place.TabStripHeight = NewPlotTabStripHeight();
    PlotRecord = &CreateMPRPtr(place);
    // The new record is the last of the plots, so the count is its number. DiscardNewPlot checks
    // the same before it removes the plot.
    PlotNumber = Plots.Count();
    TitleEdit->setText(Text(PlotRecord->PlotName));
    XScaleBox->hide();
    if (!BarMode)
      while (SymbolBox->count() > 16) SymbolBox->removeItem(SymbolBox->count() - 1);
  } else {
    TitleEdit->setText(Text(PlotRecord->PlotName));
    XScaleBox->show();
    XScaleBox->setCurrentIndex(0);
  }
  // Kept apart from OverlayMode, which OK sets to 1 after its first curve; this one still tells
  // then that the plot itself is new.
  NewPlotAtOpen = OverlayMode ? 0 : 1;
  Plots.CurrentPlot = PlotNumber;
  const TOverlayScan scan = ScanOverlayPlot(*PlotRecord);
  HasX2 = scan.HasX2;
  HasY2 = scan.HasY2;
  ScaleMemory = scan.Memory;
  NextCurveNumber = scan.NextCurveNumber;
  SourceTableKind = scan.SourceTableKind;
  YScaleBox->setCurrentIndex(0);

  WhichTableBox->clear();
  int chosen = -1;
  for (int k = 1; k <= 4; ++k) {
    if (!Tables.TableForms[static_cast<size_t>(k)]) continue;
    std::string caption;
    GetTableKindCaption(k, caption);
    // The table kind goes along as the row's data, because row and kind differ as soon as one of
    // the four kinds has no window: with only kinds 2 and 4 open, row 1 is kind 4.
    WhichTableBox->addItem(Text(caption), k);
    if (k == SourceTableKind) chosen = WhichTableBox->count() - 1;
  }
  if (WhichTableBox->count() == 0) {
    // No table is open. TableIDFill and MinMax test for a kind below 1, and OK refuses it.
    SourceTableKind = -1;
  } else {
    if (chosen < 0) chosen = 0;
    WhichTableBox->setCurrentIndex(chosen);
    SourceTableKind = WhichTableBox->itemData(chosen).toInt();
  }
  LabelPointCB->setChecked(false);
  LabelPointCB->setEnabled(SourceTableKind == tkArrays);
  // The order counts: TableIDFill may bring another tab of the table forward, SetXList then reads
  // the columns into columns_, and SetYList lists what columns_ holds.
  TableIDFill();
  SetXList();
  SetYList();
  SetRows();
  SmoothingBox->setEnabled(SelectedX() >= 0 && OkToSmooth(SourceTableKind, columns_[static_cast<size_t>(SelectedX())].Column, BarMode));
  LinearY->show();
  LogY->show();

  const TCurveChain& curves = PlotRecord->Settings.Curves;
  if (OverlayMode && !curves.empty()) {
    // The plot's last curve is the pattern for the new one: its X column, label formats and line
    // style are preset from it, and the symbol and colour from the ones that follow its own.
    const TPlotCurveRec& L = curves.back();
    HelpContext = HelpOverlay;
    Run.MessageParams[1] = PlotRecord->PlotName;
    DescriptionEdit->setText(Text(PlotRecord->Settings.Description));
    doPrintCB->setChecked(PlotRecord->Settings.PrintDescription != 0);
    setWindowTitle(Text(MessageText(msgOverlaySetupCaption)));
    for (size_t i = 0; i < columns_.size(); ++i)
      if (columns_[i].SourceColumn == L.SourceColumn[AxisX]) ListBoxX->setCurrentRow(static_cast<int>(i));
    SetErrorBarCB();
    if (SelectedX() >= 0) {
      const TSetupColumn& xc = columns_[static_cast<size_t>(SelectedX())];
      SmoothingBox->setEnabled(OkToSmooth(SourceTableKind, xc.Column, BarMode));
      AxisLabelsBoxX->setVisible(xc.IsString);
    }
    TScaleMemory xm;
    xm.Min = L.ScaleMin[AxisX];
    xm.Max = L.ScaleMax[AxisX];
    xm.Interval = L.ScaleInterval[AxisX];
    xm.Log = L.LogScale[AxisX];
    xm.Format = L.LabelFormat[AxisX];
    xm.Digits = L.LabelDigits[AxisX];
    ShowMemory(1, xm);
    XScaleBox->setCurrentIndex(L.XSide == 2 ? 1 : 0);
    GridX->hide();
    YStyleBox->setCurrentIndex(StyleRowOfFormat(L.LabelFormat[AxisY]));
    if (HasY2) {
      YScaleBox->show();
      // A plot with a right axis offers that axis first, with its scale locked.
      YScaleBox->setCurrentIndex(1);
      ShowMemory(2, ScaleMemory[MemY2]);
      GridY->hide();
    } else {
      TScaleMemory ym;
      ym.Min = L.ScaleMin[AxisY];
      ym.Max = L.ScaleMax[AxisY];
      // Worked out from the range and the divisions, where fewer than 1 division count as 5:
      // limits 0 to 100 with 4 divisions give 25, with 0 divisions 20.
      ym.Interval = (L.ScaleMax[AxisY] - L.ScaleMin[AxisY]) / (L.Divisions[AxisY] < 1 ? 5 : L.Divisions[AxisY]);
      ym.Log = L.LogScale[AxisY];
      ym.Format = L.LabelFormat[AxisY];
      ym.Digits = L.LabelDigits[AxisY];
      ShowMemory(2, ym);
      YScaleBox->show();
      YScaleBox->setCurrentIndex(0);
      GridY->show();
    }
    LineBox->setCurrentIndex(std::clamp<int>(L.LineType, 0, 8));
    // Steps on from the last curve's symbol: 3 gives 4, 13 gives 14, and 14 goes back to row 0,
    // while 15 and the bar kinds stay as they are. The clamp keeps the result within the rows the
    // list has.
    const int symbol = L.Symbol < 14 ? L.Symbol + 1 : L.Symbol == 14 ? 0 : L.Symbol;
    SymbolBox->setCurrentIndex(std::clamp(symbol, 0, SymbolBox->count() - 1));
    // Colours step on likewise: 14 gives 15, and after 15 they start again at 0.
    ColorBox->setCurrentIndex(L.Color >= 15 ? 0 : L.Color + 1);
    ListBoxXClick();
  } else {
    HelpContext = BarMode ? HelpBarPlot : HelpNewPlot;
    setWindowTitle(Text(MessageText(msgNewPlotSetupCaption)));
    YScaleBox->hide();
    YScaleBox->setCurrentIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*>{MinXV, MaxXV, IntervalVX, MinYV, MaxYV, IntervalVY, LinearX,
                                                      LogX, LinearY, LogY, XStylebox, YStyleBox})
      w->setEnabled(true);
    HasY2 = false;
    LineBox->setCurrentIndex(BarMode ? 0 : 1);
    BarBox->setCurrentIndex(0);
    SymbolBox->setCurrentIndex(0);
    ColorBox->setCurrentIndex(0);
    SmoothingBox->setChecked(false);
    IntervalVX->clear();
    IntervalVY->clear();
    if (ListBoxX->count() > 0) ListBoxX->setCurrentRow(0);
    SetErrorBarCB();
    if (SelectedX() >= 0)
      SmoothingBox->setEnabled(OkToSmooth(SourceTableKind, columns_[static_cast<size_t>(SelectedX())].Column, BarMode));
    // Linear scales and automatic formats have to stand before MinMax runs, since it reads the Log
    // button for its proposal and the format row for the digits.
    LinearX->setChecked(true);
    LinearY->setChecked(true);
    AutoXClick();
    AutoYClick();
    MinMax(1);
    const bool grid = Settings.Preferences.GridStyle >= 0;
    GridX->setChecked(grid);
    GridY->setChecked(grid);
    ListBoxXClick();
    DescriptionEdit->clear();
    doPrintCB->setChecked(false);
  }
  // SetYList has just cleared the selection, so OK stays off until a Y column is clicked.
  OKBtn->setEnabled(SelectedYCount > 0);
}

// Lists the tabs of the source table, or hides the box when there is nothing to choose: no table,
// the arrays, or an integral table whose columns do not hold one copy per run.
void TPlotSetup::TableIDFill() {
  TableIDBox->clear();
  TTableForm* form = SourceTableKind >= 1 ? Tables.TableForms[static_cast<size_t>(SourceTableKind)].get() : nullptr;
  if (!form || SourceTableKind == tkArrays) {
    TableIDBox->hide();
    return;
  }
  if (SourceTableKind == tkIntegral) {
    // Runs as tabs only when the window keeps one table per run (every
    // column holds a copy of each run of the last Solve Table).
    const std::vector<std::string>& runs = Commands.SolveTable.IntegralRunTabs;
    bool asTabs = form->Columns && !runs.empty();
    for (const TTableColumn* c = form->Columns.get(); c && asTabs; c = c->Next.get())
      asTabs = c->RunData.size() == runs.size();
    if (!asTabs) {
      TableIDBox->hide();
      return;
    }
    for (const std::string& caption : runs) TableIDBox->addItem(Text(caption));
    // The run of the plot's last curve when it came from this table, else the first.
    int tab = 0;
    const TCurveChain& curves = PlotRecord->Settings.Curves;
    if (!curves.empty() && curves.back().TableKind == tkIntegral) {
      // A curve from this table carries a run number, while rows count from 0: with a first run of
      // 3, tab number 5 is row 2. A run no longer in the list leaves row 0.
      const int last = curves.back().TabNumber - form->RunTabsFirstRun;
      if (last >= 0 && last < TableIDBox->count()) tab = last;
    }
    TableIDBox->setCurrentIndex(tab);
    TableIDBox->show();
    // Setting the row in code sends no activated signal, so the switch of the table's tab is
    // carried out by hand.
    TableIDBoxChange();
    return;
  }
  for (const std::string& caption : form->TabCaptions()) TableIDBox->addItem(Text(caption));
  // The inner max keeps the upper bound at 0 for an empty list, where count - 1 would be below the
  // lower bound, which std::clamp does not allow.
  TableIDBox->setCurrentIndex(std::clamp(form->TabIndex, 0, std::max(0, TableIDBox->count() - 1)));
  TabPerKind[static_cast<size_t>(SourceTableKind)] = TableIDBox->currentIndex();
  TableIDBox->show();
}

// Turns the table's own window to the chosen tab, because the columns and the run range are read
// from the tab in front. Then both lists are filled again, keeping the X row and the Y rows that
// still fit.
void TPlotSetup::TableIDBoxChange() {
  TTableForm* form = SourceTableKind >= 1 ? Tables.TableForms[static_cast<size_t>(SourceTableKind)].get() : nullptr;
  if (form && !TableIDBox->isHidden() && TableIDBox->currentIndex() >= 0 &&
      TableIDBox->currentIndex() != form->TabIndex) {
    form->RegisterEdit();
    form->TabIndex = TableIDBox->currentIndex();
    form->TabControl1Change();
  }
  // Without a table the kind is -1, which the max turns into slot 0 so that the index stays valid.
  TabPerKind[static_cast<size_t>(std::max(0, SourceTableKind))] = TableIDBox->currentIndex();
  SetRows();
  // Taken before SetXList, which clears the list and its current row.
  const int x = SelectedX();
  SetXList();
  if (x >= 0 && x < ListBoxX->count()) ListBoxX->setCurrentRow(x);
  if (SelectedX() < 0 || !columns_[static_cast<size_t>(SelectedX())].IsString) AxisLabelsBoxX->hide();
  // Holding Ctrl keeps the limits now in the boxes, so that other columns can be plotted on the
  // same scale; the handlers of the lists and scale boxes follow the same rule.
  if (!CtrlHeld()) MinMax(1);
  // Taken before SetYList clears the selection. columns_ already describes the new tab by then, so
  // a row that is gone or now holds text is not selected again.
  const std::vector<int> ys = SelectedY();
  SetYList();
  for (int r : ys)
    if (r < ListBoxY->count() && !columns_[static_cast<size_t>(r)].IsString) ListBoxY->item(r)->setSelected(true);
  SelectedYCount = static_cast<int>(SelectedY().size());
  OKBtn->setEnabled(SelectedYCount > 0);
  if (!CtrlHeld()) MinMax(2);
}

void TPlotSetup::WhichTableBoxChange() {
  // Stored under the old kind, so it has to come before SourceTableKind changes in the next step.
  if (SourceTableKind >= 1) TabPerKind[static_cast<size_t>(SourceTableKind)] = TableIDBox->currentIndex();
  SourceTableKind = WhichTableBox->currentData().toInt();
  LabelPointCB->setEnabled(SourceTableKind == tkArrays);
  if (SourceTableKind != tkArrays) LabelPointCB->setChecked(false);
  TableIDFill();
  SetRows();
  SetXList();
  if (!CtrlHeld()) MinMax(1);
  SetYList();
  if (!CtrlHeld()) MinMax(2);
  OKBtn->setEnabled(SelectedYCount > 0);
}

// Renews columns_, which both lists index by row, so SetYList has to follow before the Y list is
// used again. If no row is current after filling, the first is chosen and ListBoxXClick brings the
// dependent boxes in line.
void TPlotSetup::SetXList() {
  columns_ = SetupColumns(SourceTableKind);
  ListBoxX->clear();
  for (const TSetupColumn& c : columns_) ListBoxX->addItem(Text(c.Name));
  if (ListBoxX->count() > 0 && SelectedX() < 0) {
    ListBoxX->setCurrentRow(0);
    ListBoxXClick();
  }
}

// Text columns are listed too, although they cannot be plotted as Y, so that the rows keep
// matching columns_; ListBoxYClick refuses them. The selection is lost, and a caller that wants it
// back has to restore it.
void TPlotSetup::SetYList() {
  ListBoxY->clear();
  for (const TSetupColumn& c : columns_) ListBoxY->addItem(Text(c.Name));
  ListBoxY->clearSelection();
  SelectedYCount = 0;
}

void TPlotSetup::SetRows() {
  const TRunRange r = SetupRunRange(SourceTableKind);
  // The ranges are set before the values because a spin box cuts a value to the range in force.
  // The max keeps the range valid when Hi lies below Lo.
  SpinFirst->setRange(r.Lo, std::max(r.Lo, r.Hi));
  SpinLast->setRange(r.Lo, std::max(r.Lo, r.Hi));
  SpinFirst->setValue(r.First);
  SpinLast->setValue(r.Last);
}

// Decides anew on each call and so overrides what the user had set. Bars are offered only for a
// parametric table outside bar mode, when the X column or the first chosen Y column has
// uncertainties.
void TPlotSetup::SetErrorBarCB() {
  ErrorBarsCB->setChecked(false);
  ErrorBarsCB->setEnabled(false);
  if (SourceTableKind != tkParametric || BarMode) return;
  const std::vector<int> ys = SelectedY();
  if (ys.empty()) return;
  const TSetupColumn& y = columns_[static_cast<size_t>(ys.front())];
  const bool xHas = SelectedX() >= 0 && columns_[static_cast<size_t>(SelectedX())].HasUncertainty;
  if (y.SourceColumn > 0 && (xHas || y.HasUncertainty)) {
    ErrorBarsCB->setChecked(true);
    ErrorBarsCB->setEnabled(true);
  }
}

void TPlotSetup::ListBoxXClick() {
  if (ListBoxX->count() == 0) return;
  if (SelectedX() < 0) ListBoxX->setCurrentRow(0);
  const TSetupColumn& c = columns_[static_cast<size_t>(SelectedX())];
  if (c.IsString) {
    AxisLabelsBoxX->show();
    // On an overlay the labels of the bottom axis are there already, so the font boxes are live
    // only for a top axis still to be made. OK adds string labels only while this group is
    // enabled.
    AxisLabelsBoxX->setEnabled(!OverlayMode || (XScaleBox->currentIndex() == 1 && !HasX2));
  } else {
    AxisLabelsBoxX->hide();
    if (!CtrlHeld()) MinMax(1);
  }
  SmoothingBox->setEnabled(OkToSmooth(SourceTableKind, c.Column, BarMode));
  // OK looks at the check mark alone, so a box that is switched off must not stay checked.
  if (!SmoothingBox->isEnabled()) SmoothingBox->setChecked(false);
  SetErrorBarCB();
}

void TPlotSetup::ListBoxYClick() {
  // SelectedY returns a list of its own, so taking rows out of the selection does not upset the
  // loop.
  for (int r : SelectedY())
    if (columns_[static_cast<size_t>(r)].IsString) {
      ListBoxY->item(r)->setSelected(false);
      ThrottledBeep();
    }
  SelectedYCount = static_cast<int>(SelectedY().size());
  OKBtn->setEnabled(SelectedYCount > 0);
  if (SelectedYCount <= 1 || BarMode) {
    // Back at one Y column, the Auto row goes and the row chosen before it came is restored. With
    // two or more columns the branch below adds Auto and selects it, so that OK gives the curves
    // different symbols and colours.
    if (const int row = AutoRowOf(SymbolBox); row >= 0) {
      SymbolBox->removeItem(row);
      SymbolBox->setCurrentIndex(SavedSymbolIndex);
    }
    if (const int row = AutoRowOf(ColorBox); row >= 0) {
      ColorBox->removeItem(row);
      ColorBox->setCurrentIndex(SavedColorIndex);
    }
  } else {
    if (AutoRowOf(SymbolBox) < 0) {
      // Saved only when the Auto row is being added; otherwise a third Y column would overwrite
      // the user's own choice with the Auto row.
      SavedSymbolIndex = SymbolBox->currentIndex();
      SymbolBox->addItem(Text(MessageText(msgAutoChoice)), AutoRowData);
      SymbolBox->setCurrentIndex(SymbolBox->count() - 1);
    }
    if (AutoRowOf(ColorBox) < 0) {
      SavedColorIndex = ColorBox->currentIndex();
      ColorBox->addItem(Text(MessageText(msgAutoChoice)), AutoRowData);
      ColorBox->setCurrentIndex(ColorBox->count() - 1);
    }
  }
  if (!CtrlHeld()) MinMax(2);
  SetErrorBarCB();
}

void TPlotSetup::XScaleBoxChange() {
  // A text column has no numeric limits to show; its font boxes only need to be switched on or off
  // for the chosen axis.
  if (SelectedX() >= 0 && columns_[static_cast<size_t>(SelectedX())].IsString) {
    ListBoxXClick();
    return;
  }
  // The lower axis and an upper axis already in the plot have fixed scales. Only an upper axis
  // still to be made goes on to the open boxes below.
  if (XScaleBox->currentIndex() == 0 || HasX2) {
    ShowMemory(1, ScaleMemory[XScaleBox->currentIndex() == 0 ? MemX1 : MemX2]);
    return;
  }
  for (QWidget* w : std::initializer_list<QWidget*>{MinXV, MaxXV, IntervalVX, LinearX, LogX}) w->setEnabled(true);
  FixXFormatFields(true);
  // A new axis starts linear, so the interval, which ShowMemory hides for a log axis, has to be
  // shown again.
  LinearX->setChecked(true);
  IntervalVX->show();
  if (!CtrlHeld()) MinMax(1);
}

void TPlotSetup::YScaleBoxChange() {
  // Follows the rule of the X side: the left axis or a right axis already present is shown locked,
  // and a right axis still to be made gets open boxes and a proposal.
  if (YScaleBox->currentIndex() == 0 || HasY2) {
    ShowMemory(2, ScaleMemory[YScaleBox->currentIndex() == 0 ? MemY1 : MemY2]);
    return;
  }
  for (QWidget* w : std::initializer_list<QWidget*>{MinYV, MaxYV, IntervalVY, LinearY, LogY}) w->setEnabled(true);
  FixYFormatFields(true);
  LinearY->setChecked(true);
  IntervalVY->show();
  if (!CtrlHeld()) MinMax(2);
}

void TPlotSetup::LinearXClick() {
  IntervalVX->show();
  MinMax(1);
}

void TPlotSetup::LogXClick() {
  // A log axis has no interval, and OK leaves out the interval of a hidden box.
  IntervalVX->hide();
  MinMax(1);
  AutoXClick();
  // The row is set although Automatic switches the box off, because OK stores it as LabelDigits
  // whatever the format.
  XDigitBox->setCurrentIndex(3);
}

void TPlotSetup::LinearYClick() {
  IntervalVY->show();
  MinMax(2);
}

void TPlotSetup::LogYClick() {
  IntervalVY->hide();
  MinMax(2);
  AutoYClick();
  YDigitBox->setCurrentIndex(3);
}

// ---- Automatic scaling -------------------------------------------------------------------

void TPlotSetup::MinMax(int axis) {
  // Fills the limit and interval boxes of one axis (1 for X, 2 for Y) with a scale proposed from
  // the chosen columns, and keeps the proposal in the Auto fields. It overwrites what was typed,
  // so most handlers skip it while Ctrl is held.
  const bool x = axis == 1;
  const size_t a = static_cast<size_t>(axis);
  const int side = (x ? XScaleBox : YScaleBox)->currentIndex() + 1;
  const bool has2 = x ? HasX2 : HasY2;
  // Axes already in the plot are not scaled anew. On an overlay side 1 exists, and has2 says that
  // side 2 does as well; only an overlay's still missing second axis and the axes of a new plot
  // get a proposal.
  if ((OverlayMode && side == 1) || has2) {
    ShowMemory(axis, ScaleMemory[x ? (side == 1 ? MemX1 : MemX2) : (side == 1 ? MemY1 : MemY2)]);
    return;
  }
  std::vector<const TSetupColumn*> chosen;
  if (Run.BatchMode || Run.MacroPlaying) {
    // A macro names its columns in the template.
    for (const TSetupColumn& c : columns_)
      if (c.SourceColumn == CurveTemplate.SourceColumn[a]) {
        chosen.push_back(&c);
        break;
      }
    // If the template names no listed column, a parametric table gives its first column for X and
    // its second for Y.
    if (chosen.empty() && SourceTableKind == tkParametric && columns_.size() >= a)
      chosen.push_back(&columns_[a - 1]);
  } else if (x) {
    if (SelectedX() >= 0) chosen.push_back(&columns_[static_cast<size_t>(SelectedX())]);
  } else {
    for (int r : SelectedY()) chosen.push_back(&columns_[static_cast<size_t>(r)]);
  }
  const bool log = (x ? LogX : LogY)->isChecked();
  TAxisProposal p;
  if (SourceTableKind < 1) {
    // No table: the last limits again.
    p = ProposeAxisScale(log, AutoMin[a], AutoMax[a], TDisplayFormat{});
  } else {
    p = ProposeColumnsScale(SourceTableKind, chosen, log);
  }
  QLineEdit *lo = x ? MinXV : MinYV, *hi = x ? MaxXV : MaxYV, *step = x ? IntervalVX : IntervalVY;
  // Kept even when there is no data, for a later call without a table, which proposes from these
  // limits.
  AutoMin[a] = p.Min;
  AutoMax[a] = p.Max;
  if (p.NoData) {
    lo->setText(Text(MessageText(msgNoDataPointsToPlot)));
    hi->clear();
    step->clear();
    return;
  }
  QComboBox* style = x ? XStylebox : YStyleBox;
  QComboBox* digits = x ? XDigitBox : YDigitBox;
  if (style->currentIndex() == 0) {
    if (x) AutoXClick(); else AutoYClick();
  } else {
    // A format the user chose is kept, and only its number of digits follows the proposal.
    digits->setEnabled(true);
    digits->setCurrentIndex(std::clamp(p.Digits, 0, 9));
  }
  lo->setText(Text(FormatNumberPlain(p.Min, p.Format)));
  hi->setText(Text(FormatNumberPlain(p.Max, p.Format)));
  AutoDivisions = p.Divisions;
  AutoInterval[a] = p.Interval();
  step->setText(Text(FormatNumberPlain(AutoInterval[a], p.Format)));
  update();
}

// ---- OK -----------------------------------------------------------------------------------

bool TPlotSetup::ReadScaleBox(QLineEdit* box, int slot, const char* word, Extended& value) {
  // Reads one scale box as a number or as the name of a variable. The slot counts three boxes per
  // axis code, minimum, maximum and interval: code 2 has slots 7, 8 and 9. False means that the
  // box was refused and the OK has to stop.
  const std::string text = Engine(box->text().trimmed());
  value = 0;
  if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.front()))) {
    // A variable name: the variable's value is the limit whenever the plot is drawn.
    const std::string name = text.substr(0, 30);
    TProblemRec* main = Workspace.MainProblem;
    int index = 0;
    if (main)
      for (int i = 1; i <= main->Model.VariableCount; ++i)
        if (const TVariableRec* v = main->Var(i); v && UpperAscii(v->Name) == UpperAscii(name)) index = i;
    bool use = index > 0;
    if (!use) {
      Run.MessageParams[1] = name;
      Run.MessageParams[2] = word;
      // Any answer but Yes leaves use false, and the text then goes on to be read as a number.
      use = DisplayMessage(MessageText(msgScaleVariableMissing), 6, true) == mrYes;
      if (use) {
        Run.ErrorCode = 0;
        index = FindOrAddVariable(name, 0, 0);
        use = index > 0;
      }
    }
    if (use) {
      // The index is stored in the plot's record during the OK; the snapshot taken there removes
      // it again if the OK is refused later.
      PlotRecord->Settings.ScaleVariables[static_cast<size_t>(slot)] = static_cast<int16_t>(index);
      TVariableRec* v = main ? main->Var(index) : nullptr;
      if (v && v->Value >= CellValueLimit) v->Value = -9999;
      // A value of -9999, which the line above also sets for values from CellValueLimit up, is not
      // used as a limit. 0.01 takes its place and, being above zero, also passes the test for log
      // axes.
      value = v && v->Value != -9999 ? v->Value : 0.01L;
      return true;
    }
  }
  bool ok = false;
  ReadEditNumber(text, value, ok, 0, 0, 0);
  if (!ok) RejectBox(box);
  return ok;
}

void TPlotSetup::AddLegendItem(int curveNumber) {
  // Takes the name from CurveTemplate, so it has to run before the next pass puts in another Y
  // column.
  NewLegendEntry(PlotNumber, FixedVarName(CurveTemplate.AxisName[AxisY]), static_cast<int16_t>(curveNumber));
}

namespace {

// Pixel of Value on axis a of Curve over the plot rectangle R: linear or
// by common logarithms, rounded, kept within +-32600.
int DataToPixel(const TPlotCurveRec& Curve, int a, Extended Value, const TSmallRect& R) {
  const size_t i = static_cast<size_t>(a);
  Extended lo = Curve.ScaleMin[i], hi = Curve.ScaleMax[i], v = Value;
  if (Curve.LogScale[i] == 1) {
    // A value without a logarithm gets a pixel far outside the plot instead of an undefined one;
    // an empty range and a result that is not finite end the same way.
    if (lo <= 0 || hi <= 0 || v <= 0) return 32600;
    lo = std::log10(lo);
    hi = std::log10(hi);
    v = std::log10(v);
  }
  if (hi == lo) return 32600;
  const Extended f = (v - lo) / (hi - lo);
  // Pixel rows grow downwards, so Y is measured up from the bottom: with Top 100, Bottom 500 and
  // an axis from 0 to 10, the value 2.5 lands at 500 - 0.25 * 400 = 400.
  const Extended p = a == AxisX ? R.Left + f * (R.Right - R.Left) : R.Bottom - f * (R.Bottom - R.Top);
  if (!std::isfinite(static_cast<double>(p))) return 32600;
  // The bound of 32600 keeps the result within the 16-bit coordinates of the text rectangles.
  return static_cast<int>(std::clamp<Extended>(std::round(p), -32600, 32600));
}

}  // namespace

int TPlotSetup::LabelWidth(const std::string& text, int font, int size, int style) const {
  TPlotTextRec item;
  item.Text = text;
  item.TextFont = static_cast<int16_t>(font);
  item.TextSize = static_cast<int16_t>(size);
  item.TextStyle = static_cast<int16_t>(style);
  // Takes nine tenths of the measured width in whole pixels: 57 gives 51.
  return DrawnTextExtent(item, PlotTextMeasure()).Width * 9 / 10;
}

// Sets the texts of a text X column along the axis, leaving some out when they would collide.
// Works on the plot's last curve and on LastBuild, so it has to follow the build directly. False
// means the user declined the spacing, and OK then takes the plot back; a column without texts
// gives true.
bool TPlotSetup::AddStringLabels() {
  if (!PlotRecord || PlotRecord->Settings.Curves.empty()) return true;
  TPlotCurveRec& c = PlotRecord->Settings.Curves.back();
  c.XSide = 1;
  c.YSide = 1;
  const TTableColumn* col = LastBuild.StringColumn[AxisX];
  if (!col) return true;
  const int font = std::max(0, SFontBoxX->currentIndex());
  const int size = SizeVX->value();
  const int style = std::max(0, StyleBoxX->currentIndex());
  const int orientation = std::max(0, OrientationBoxX->currentIndex());
  // The texts of the range's rows, by their place 1, 2, .. in the range:
  // the same numbering as the curve's X values and its scale.
  std::vector<std::string> texts;
  for (int r = c.FirstRow; r <= c.LastRow; ++r) {
    // A cell holds the number of a string constant. A blank cell or a row beyond the column gives
    // an empty text and is not left out, so that the places still match the rows.
    const Extended v = r >= 0 && static_cast<size_t>(r) < col->Values.size() ? col->Values[static_cast<size_t>(r)] : BlankValue;
    texts.push_back(v == BlankValue ? std::string() : GetStringConstant(static_cast<int>(std::llround(v))));
  }
  const int places = static_cast<int>(texts.size());
  const TSmallRect& R = PlotRecord->Settings.PlotRect;
  const int width = std::max(1, R.Right - R.Left);
  const int charWidth = Program.ScreenCharWidth, lineHeight = Program.ScreenLineHeight;
  // Labels closer than their own width collide: propose every (k+1)-th.
  int widest = 0;
  for (const std::string& t : texts) widest = std::max(widest, LabelWidth(t, font, size, style));
  const int need = widest + (orientation == 0 ? charWidth : charWidth * 3 / 2);
  // The number of labels to skip between two shown. If the widest needs 68 pixels, 20 places over
  // 600 pixels give 68 * 20 / 600 = 2; a result of 0 means all fit, and nothing is asked.
  int k = need * places / width;
  if (k >= 1) {
    TSkipStrLabelDlg skip(this);
    skip.SkipCount = k;
    skip.FormActivate();
    const int answer = AskLabelSkip ? AskLabelSkip(skip) : skip.exec();
    if (answer != QDialog::Accepted) return false;
    k = std::max(0, skip.SkipCount);
  }
  // The ticks follow the labels: with k = 2 the interval is 3 places with 2 minor ticks in
  // between.
  c.Divisions[AxisX] = static_cast<int16_t>(k + 1);
  c.ScaleInterval[AxisX] = k + 1;
  c.MinorCount[AxisX] = static_cast<int16_t>(k);
  // OK has set OverlayMode by now even for a new plot, so NewPlotAtOpen has to be asked as well.
  // Only an existing plot gets the labels above its rectangle.
  const bool upper = OverlayMode != 0 && !NewPlotAtOpen;
  // Stays at this value unless vertical or slanted labels below the plot raise it, so horizontal
  // labels leave the axis title where it is.
  int lowest = -32600;
  // With k = 2 and 10 places, places 3, 6 and 9 are labelled.
  for (int place = k + 1; place <= places; place += k + 1) {
    const std::string& text = texts[static_cast<size_t>(place - 1)];
    if (text.empty()) continue;
    TPlotTextRec* t = NewText(PlotNumber, text, static_cast<uint8_t>(orientation), 0, static_cast<int16_t>(font),
                              static_cast<int16_t>(size), static_cast<int16_t>(style), 0, 0);
    if (!t) continue;
    const int w = LabelWidth(text, font, size, style);
    // Each place is a band of equal width with its label at the middle: with 5 places over 500
    // pixels, place 2 lies 1.5 * 100 = 150 pixels from the left edge.
    int x = static_cast<int>(std::lround(static_cast<double>(R.Right - R.Left) * (place - 0.5) / places)) + R.Left;
    int top;
    if (orientation == 2) {
      t->Angle = 45;
      // At 45 degrees a text 100 pixels wide spans 71 each way, so it starts that far to the left
      // and, below the axis, that far down as well.
      x -= static_cast<int>(std::lround(std::sin(M_PI / 4) * w));
    } else {
      x -= orientation == 0 ? w / 2 : charWidth / 2;
    }
    if (upper) {
      top = R.Top - (3 * lineHeight) / 4 - (orientation == 1 ? charWidth / 2 : 0);
    } else {
      top = R.Bottom + lineHeight / 5;
      if (orientation == 1) {
        top += lineHeight / 4;
        lowest = std::max(lowest, top + w + 6);
      } else if (orientation == 2) {
        top += static_cast<int>(std::lround(std::sin(M_PI / 4) * w));
        lowest = std::max(lowest, top + 6);
      }
    }
    t->TextRect = {static_cast<int16_t>(x), static_cast<int16_t>(top), 999, 999};
    t->HomeRect = t->TextRect;
  }
  // The X axis title moves below the lowest label.
  const int title = LastBuild.LastLabel;
  if (!upper && title >= 0 && static_cast<size_t>(title) < PlotRecord->TextItems.size()) {
    TPlotTextRec& x = PlotRecord->TextItems[static_cast<size_t>(title)];
    if (x.TextRect.Top < lowest) {
      x.TextRect.Top = static_cast<int16_t>(lowest);
      x.TextRect.Right = x.TextRect.Bottom = 999;
    }
  }
  return true;
}

void TPlotSetup::AddArrayIndexLabels() {
  // Writes the array index beside each point of the plot's last curve. It reads LastBuild, so it
  // has to run while that still describes this curve.
  if (!PlotRecord || PlotRecord->Settings.Curves.empty()) return;
  const TPlotCurveRec& c = PlotRecord->Settings.Curves.back();
  const TSmallRect& R = PlotRecord->Settings.PlotRect;
  const TPlotSettingsRec& s = PlotRecord->Settings;
  const int n = c.PointTotal();
  for (int u = 1; u <= n; ++u) {
    // The index comes from the build where it left one for the point. Otherwise the points count
    // as consecutive rows: with a first array row of 0, the third point is index 2.
    const int32_t index = static_cast<size_t>(u - 1) < LastBuild.PointIndex.size()
                              ? LastBuild.PointIndex[static_cast<size_t>(u - 1)]
                              : Tables.ArraysFirstRow + u - 1;
    TPlotTextRec* t = NewText(PlotNumber, std::to_string(index), 0, static_cast<int16_t>(-c.CurveNumber),
                              s.AxisFont[AxisBottom], static_cast<int16_t>(s.AxisSize[AxisBottom] * 3 / 4), 0, 0, 1);
    if (!t) continue;
    const int x = DataToPixel(c, AxisX, c.XValues[static_cast<size_t>(u - 1)], R) + 6;
    const int y = DataToPixel(c, AxisY, c.YValues[static_cast<size_t>(u - 1)], R) - 10;
    t->TextRect = {static_cast<int16_t>(std::clamp(x, -32600, 32600)), static_cast<int16_t>(std::clamp(y, -32600, 32600)),
                   999, 999};
    t->HomeRect = t->TextRect;
    t->PointNumber = static_cast<int16_t>(u);
  }
}

// Makes one curve for each chosen Y column, then the labels, the Y title and the plot's texts.
// CurveTemplate is carried from pass to pass, and after the first pass a new plot counts as an
// overlay, so the order of the steps matters. A return before undo.made is set lets the destructor
// of undo restore the plot.
void TPlotSetup::OKBtnClick() {
  const int overlayAtStart = OverlayMode;
  const int ySideRow = YScaleBox->currentIndex();
  // An OK that ends in a refusal (a scale box of a later column, the Y-axis
  // label or the label spacing cancelled) keeps the dialog open and takes
  // back what it made on the way: its curves, titles, legend and labels, and
  // the template's numbering. The next OK starts again from the same plot
  // instead of adding its curves and titles a second time.
  struct TUndoUnlessMade {
    TPlotSetup& d;
    TPlotRec plot;
    TPlotCurveRec curve;
    std::array<TScaleMemory, 4> memory;
    bool hasX2, hasY2;
    bool made = false;
    ~TUndoUnlessMade() {
      if (made) return;
      // The snapshot is assigned into the same record, so PlotRecord stays valid for the next OK.
      if (d.PlotRecord) *d.PlotRecord = plot;
      d.CurveTemplate = curve;
      d.ScaleMemory = memory;
      d.HasX2 = hasX2;
      d.HasY2 = hasY2;
    }
  } undo{*this, PlotRecord ? *PlotRecord : TPlotRec{}, CurveTemplate, ScaleMemory, HasX2, HasY2};
  // The macro lines of the curves are recorded once the plot is made.
  std::vector<std::string> lines;
  okFailed_ = false;
  Run.ErrorCode = 0;
  const int kind = SourceTableKind;
  const int rows = SetupTableRows(kind);
  TPlotCurveRec& T = CurveTemplate;
  T.TableKind = static_cast<int16_t>(kind);
  // Arrays may start at any index, while curve rows count from 1: with a first array row of 0 the
  // offset is 1, and index 0 becomes row 1.
  RowOffset = kind == tkArrays ? 1 - Tables.ArraysFirstRow : 0;
  if (kind < 1 || SelectedX() < 0 || SelectedY().empty()) {
    RejectBox(ListBoxY);
    return;
  }
  // Runs.
  if (SpinFirst->value() + RowOffset < 1 || SpinFirst->value() + RowOffset > rows) {
    RejectBox(SpinFirst);
    return;
  }
  // A difference of 32766 means 32767 points, the most a 16-bit count can hold.
  if (SpinLast->value() - SpinFirst->value() > 32766) {
    DisplayMessage(MessageText(msgTooManyPlotPoints), 0, true);
    okFailed_ = true;
    return;
  }
  if (SpinLast->value() < SpinFirst->value()) {
    RejectBox(SpinLast);
    return;
  }
  T.FirstRow = static_cast<int16_t>(SpinFirst->value() + RowOffset);
  // The last run is cut to the end of the table: 10 rows with offset 1 allow index 9, which is row
  // 10.
  T.LastRow = static_cast<int16_t>(std::min(SpinLast->value(), rows - RowOffset) + RowOffset);
  // The look of the new curves.
  if (SmoothingBox->isChecked()) T.Smoothing = 1;
  T.SmoothAllowed = SmoothingBox->isEnabled() ? 1 : 0;
  T.HotWire = AutoUpdate->isChecked() ? 1 : 0;
  T.LineType = static_cast<int16_t>(LineBox->currentIndex());
  const bool autoSymbol = !BarMode && AutoChosen(SymbolBox);
  const bool autoColor = AutoChosen(ColorBox);
  // Auto starts from the number of the next curve, with the colour one lower because colours count
  // from 0: the third curve gets symbol 3 and colour 2, and the end of each pass steps both on.
  T.Symbol = static_cast<int16_t>(BarMode ? BarBox->currentIndex() + 16 : autoSymbol ? NextCurveNumber : SymbolBox->currentIndex());
  T.Color = static_cast<int16_t>(autoColor ? NextCurveNumber - 1 : ColorBox->currentIndex());
  T.SymbolSize = BarMode ? 12 : 6;
  T.SymbolEvery = 1;
  FirstY1Curve = true;
  const TSetupColumn& xc = columns_[static_cast<size_t>(SelectedX())];
  const std::vector<int> ys = SelectedY();
  // The X boxes are read in the first pass only. Later passes reuse the limits, which keeps a
  // question about a missing variable from being asked for each curve.
  bool xRead = false;
  Extended xMin = 0, xMax = 0;
  for (int yRow : ys) {
    const TSetupColumn& yc = columns_[static_cast<size_t>(yRow)];
    T.SourceColumn[AxisX] = xc.SourceColumn;
    T.AxisName[AxisX] = xc.Name.substr(0, 30);
    T.SourceColumn[AxisY] = yc.SourceColumn;
    T.AxisName[AxisY] = yc.Name.substr(0, 30);
    XUnitsText = xc.Units;
    YUnitsText = yc.Units;
    T.LabelFormat[AxisX] = FormatOfStyle(XStylebox);
    T.LabelDigits[AxisX] = static_cast<int16_t>(XDigitBox->currentIndex());
    T.LogScale[AxisX] = !xc.IsString && LogX->isChecked() ? 1 : 0;
    if (!OverlayMode) T.GridLines[AxisX] = GridX->isChecked() ? 1 : 0;
    if (!HasY2) {
      T.GridLines[AxisY] = GridY->isChecked() ? 1 : 0;
      T.LabelFormat[AxisY] = FormatOfStyle(YStyleBox);
      T.LabelDigits[AxisY] = static_cast<int16_t>(YDigitBox->currentIndex());
      T.LogScale[AxisY] = LogY->isChecked() ? 1 : 0;
    }
    // X scale: read on a new plot or a new top axis; else the plot's own.
    const int xSide = !XScaleBox->isHidden() ? XScaleBox->currentIndex() + 1 : 1;
    if (!xc.IsString) {
      if (xRead) {
        T.ScaleMin[AxisX] = xMin;
        T.ScaleMax[AxisX] = xMax;
      } else if (!OverlayMode || (xSide == 2 && !HasX2)) {
        const int code = xSide == 2 ? AxisTop : AxisBottom;
        if (!ReadScaleBox(MinXV, 3 * code + 1, "minimum", xMin) || !ReadScaleBox(MaxXV, 3 * code + 2, "maximum", xMax))
          return;
        if (T.LogScale[AxisX] == 1 && xMin <= 0) return RejectBox(MinXV);
        if (T.LogScale[AxisX] == 1 && xMax <= 0) return RejectBox(MaxXV);
        xRead = true;
        T.ScaleMin[AxisX] = xMin;
        T.ScaleMax[AxisX] = xMax;
      } else {
        // On an axis the plot already has, its stored scale counts, including linear or log,
        // whatever the boxes say.
        const TScaleMemory& m = ScaleMemory[xSide == 2 ? MemX2 : MemX1];
        T.ScaleMin[AxisX] = m.Min;
        T.ScaleMax[AxisX] = m.Max;
        T.ScaleInterval[AxisX] = m.Interval;
        T.Divisions[AxisX] = static_cast<int16_t>(m.Divisions);
        T.LogScale[AxisX] = m.Log;
      }
    }
    // Y scale, unless the plot already has a right axis.
    if (!HasY2) {
      const int code = ySideRow == 1 ? AxisRight : AxisLeft;
      Extended lo = 0, hi = 0;
      if (!ReadScaleBox(MinYV, 3 * code + 1, "minimum", lo) || !ReadScaleBox(MaxYV, 3 * code + 2, "maximum", hi)) return;
      if (T.LogScale[AxisY] == 1 && lo <= 0) return RejectBox(MinYV);
      if (T.LogScale[AxisY] == 1 && hi <= 0) return RejectBox(MaxYV);
      T.ScaleMin[AxisY] = lo;
      T.ScaleMax[AxisY] = hi;
    }
    // Intervals.
    auto readInterval = [&](QLineEdit* box, int axis, int code) {
      const size_t i = static_cast<size_t>(axis);
      if (box->isHidden()) return true;  // shown only for linear axes
      Extended v = 0;
      const QString text = box->text().trimmed();
      const bool variable = !text.isEmpty() && text.front().isLetter();
      if (!ReadScaleBox(box, 3 * code + 3, "interval", v)) return false;
      // A variable's value is not tested, because it may change after the plot is made. A typed
      // interval has to be above zero and, in an enabled box, no larger than the range; the form
      // !(v > 0) also refuses a value that is not a number.
      if (!variable && (!(v > 0) || (box->isEnabled() && v > T.ScaleMax[i] - T.ScaleMin[i]))) {
        T.ScaleInterval[i] = 0;
        T.Divisions[i] = 5;
        RejectBox(box);
        return false;
      }
      T.ScaleInterval[i] = v;
      // Rounded to whole divisions: 0 to 100 by 30 gives 3.33 and so 3. An interval of 0, which
      // only a variable can bring here, gives 5.
      T.Divisions[i] = static_cast<int16_t>(v > 0 ? RoundHalfEven((T.ScaleMax[i] - T.ScaleMin[i]) / v) : 5);
      return true;
    };
    if (!xc.IsString && IntervalVX->isEnabled() && !readInterval(IntervalVX, AxisX, xSide == 2 ? AxisTop : AxisBottom))
      return;
    if (!HasY2 && IntervalVY->isEnabled() && !readInterval(IntervalVY, AxisY, ySideRow == 1 ? AxisRight : AxisLeft))
      return;
    for (int axis : {AxisX, AxisY}) {
      const size_t i = static_cast<size_t>(axis);
      T.MinorCount[i] = SetupMinorCount(T.Divisions[i]);
      T.LogTicks[i] = 0;
      T.ZeroLine[i] = 0;
    }
    Workspace.DocumentSaved = false;
    // Sides.
    T.YSide = 1;
    T.XSide = 1;
    T.ZColumn = 0;
    const TCurveChain& curves = PlotRecord->Settings.Curves;
    if (OverlayMode && !curves.empty()) {
      // A hidden box does not count: the further curves of a new plot stay on the left axis and
      // the lower axis set above.
      if (!YScaleBox->isHidden()) T.YSide = static_cast<int16_t>(ySideRow + 1);
      T.CurveNumber = static_cast<int16_t>(curves.size() + 1);
      if (!XScaleBox->isHidden()) T.XSide = static_cast<int16_t>(XScaleBox->currentIndex() + 1);
      const TPlotCurveRec& head = curves.front();
      auto takeY = [&](const TScaleMemory& m) {
        T.ScaleMax[AxisY] = m.Max;
        T.ScaleMin[AxisY] = m.Min;
        T.ScaleInterval[AxisY] = m.Interval;
        T.Divisions[AxisY] = static_cast<int16_t>(m.Divisions);
        T.LogScale[AxisY] = m.Log;
      };
      if (HasY2) {
        // The plot's right axis as its first right-axis curve has it.
        for (const TPlotCurveRec& c : curves)
          if (c.YSide == 2) {
            // Read again from the curves, because an earlier pass of this same OK may have made
            // the right axis, which the scan at opening could not know.
            ScaleMemory[MemY2] = {c.ScaleMin[AxisY], c.ScaleMax[AxisY], c.ScaleInterval[AxisY], c.Divisions[AxisY],
                                  c.LogScale[AxisY], c.LabelFormat[AxisY], c.LabelDigits[AxisY]};
            break;
          }
        if (ySideRow == 1) {
          T.YSide = 2;
          takeY(ScaleMemory[MemY2]);
        } else if (FirstY1Curve) {
          // Only the first pass fetches the left scale. With HasY2 set, the steps above leave the
          // Y fields of T alone, so later passes still hold it.
          T.YSide = 1;
          takeY(ScaleMemory[MemY1]);
        }
      } else if (T.YSide == 1) {
        // The left axis belongs to the plot's first curve, so its limits replace those read from
        // the boxes.
        T.ScaleMin[AxisY] = head.ScaleMin[AxisY];
        T.ScaleMax[AxisY] = head.ScaleMax[AxisY];
        T.ScaleInterval[AxisY] = head.ScaleInterval[AxisY];
        T.Divisions[AxisY] = head.Divisions[AxisY];
      }
    } else {
      T.CurveNumber = 1;
    }
    // The macro line of this curve.
    TTableForm* form = Tables.TableForms[static_cast<size_t>(kind)].get();
    // Composed before OverlayMode changes, so the first curve of a new plot gets the line of a new
    // plot and the following ones that of an overlay.
    const std::string line =
        SetupMacroLine(OverlayMode != 0, PlotNumber, SetupTableWord(kind, form ? form->TabIndex : 0), T);
    lines.push_back(line);
    // Build.
    T.ErrorBars[AxisX] = T.ErrorBars[AxisY] = ErrorBarsCB->isChecked() ? 1 : 0;
    TCurveBuildRequest q;
    q.Template = T;
    q.Overlay = OverlayMode != 0;
    q.SourceTableKind = kind;
    q.RowOffset = RowOffset;
    q.AskMissingData = AskMissingData;
    q.HasX2 = HasX2;
    q.HasY2 = HasY2;
    q.XUnitsText = XUnitsText;
    q.YUnitsText = YUnitsText;
    q.ShowArrayIndices = LabelPointCB->isChecked();
    q.TabStripHeight = NewPlotTabStripHeight();
    const bool made = NewPlotLine(*PlotRecord, q, LastBuild);
    // Handed back to the member so that what the build changed here also holds for the curves that
    // follow.
    AskMissingData = q.AskMissingData;
    if (!made) {
      okFailed_ = true;
      return;
    }
    const TPlotCurveRec& n = PlotRecord->Settings.Curves.back();
    if (FirstY1Curve && !OverlayMode) {
      // The new plot's own axes for the curves that follow in this OK.
      ScaleMemory[MemX1] = {n.ScaleMin[AxisX], n.ScaleMax[AxisX], n.ScaleInterval[AxisX], n.Divisions[AxisX],
                            n.LogScale[AxisX], n.LabelFormat[AxisX], n.LabelDigits[AxisX]};
      ScaleMemory[MemY1] = {n.ScaleMin[AxisY], n.ScaleMax[AxisY], n.ScaleInterval[AxisY], n.Divisions[AxisY],
                            n.LogScale[AxisY], n.LabelFormat[AxisY], n.LabelDigits[AxisY]};
    }
    FirstY1Curve = false;
    // The following passes add to this plot instead of starting one. The later refusals of the
    // labels and the Y title put the old mode back from overlayAtStart.
    OverlayMode = 1;
    T.CurveNumber = static_cast<int16_t>(n.CurveNumber + 1);
    T.FrameNumber = T.CurveNumber;
    if (n.XSide == 2) HasX2 = true;
    if (n.YSide == 2) HasY2 = true;
    if (autoColor) T.Color = static_cast<int16_t>(T.Color >= 15 ? 0 : T.Color + 1);
    // After 15 the symbols go on with 1 and not 0, because row 0 is no symbol; colours do start
    // again at 0.
    if (autoSymbol) T.Symbol = static_cast<int16_t>(T.Symbol >= 15 ? 1 : T.Symbol + 1);
    T.SymbolSize = 6;
    T.SymbolEvery = 1;
    if (LegendBox->isChecked()) AddLegendItem(n.CurveNumber);
  }
  // isVisibleTo asks whether the group would show within the dialog, so the test also works when
  // the dialog is not on screen. A group shown and enabled means a text X column on an axis made
  // by this OK.
  if (AxisLabelsBoxX->isVisibleTo(this) && AxisLabelsBoxX->isEnabled() && !AddStringLabels()) {
    okFailed_ = true;
    OverlayMode = overlayAtStart;
    return;
  }
  // The Y-axis title of a new plot of several columns.
  if (ys.size() > 1 && NewPlotAtOpen) {
    std::string text;
    for (size_t i = 0; i < ys.size(); ++i)
      text += (i ? ",  " : "") + columns_[static_cast<size_t>(ys[i])].Name;
    bool ok = false;
    if (AskYAxisLabel) {
      ok = AskYAxisLabel(text);
    } else {
      QInputDialog box(this);
      box.setWindowTitle(Text(MessageText(msgEnterYAxisLabel)));
      box.setLabelText(QString());
      box.setTextValue(Text(text));
      // Wide enough for its title ("Enter the Y-Axis label") to be read
      // whole beside the title bar's icon and buttons.
      box.resize(std::max(box.sizeHint().width(), box.fontMetrics().horizontalAdvance(box.windowTitle()) * 3 / 2 + 150),
                 box.sizeHint().height());
      ok = box.exec() == QDialog::Accepted;
      if (ok) TellUnkeptText(box.textValue(), "plot texts");
      text = Engine(box.textValue());
    }
    if (!ok) {
      okFailed_ = true;
      OverlayMode = overlayAtStart;
      return;
    }
    std::vector<TPlotTextRec>& items = PlotRecord->TextItems;
    if (items.size() >= 2) {
      const TSmallRect& r = PlotRecord->Settings.PlotRect;
      items[1].Text = text.substr(0, 255);
      // The title's width counts downwards here, so half of it is taken off the middle of the
      // plot's height: Top 100, Bottom 500 and a width of 80 give 260.
      items[1].TextRect.Top = static_cast<int16_t>((r.Top + r.Bottom) / 2 - NameDisplayWidth(text) / 2);
      items[1].TextRect.Right = items[1].TextRect.Bottom = 999;
    }
  }
  PlotRecord->PlotName = Engine(TitleEdit->text()).substr(0, 80);
  PlotRecord->Settings.Description = Engine(DescriptionEdit->text()).substr(0, 255);
  PlotRecord->Settings.PrintDescription = doPrintCB->isChecked() ? 1 : 0;
  if (LabelPointCB->isChecked()) AddArrayIndexLabels();
  Plots.CurrentPlot = PlotNumber;
  if (TPlotForm* w = ShowPlotWindow()) {
    w->RebuildTabs(false);
    w->SetCaption(PlotRecord->PlotName);
    if (!NewPlotAtOpen) w->CheckHotWire();
    w->Store();
    w->RequestRepaint();
  }
  Workspace.DocumentSaved = false;
  // Has to come after the last possible refusal and before the function ends, or the destructor of
  // undo would put the old plot back over the finished one.
  undo.made = true;
  for (const std::string& line : lines) {
    MacroLines.push_back(line);
    RecordMacroLine(line);
  }
  accept();
}

// Does nothing for an overlay, on a second call, or when the plot is not the last one, so both
// reject and OpenPlotSetup may call it.
void TPlotSetup::DiscardNewPlot() {
  // The plot made on opening goes again, and the window shows the plot it
  // showed before (or hides when there was none).
  if (!NewPlotAtOpen || !PlotRecord || PlotNumber != Plots.Count()) return;
  DisposePlot(PlotNumber);
  PlotRecord = nullptr;
  NewPlotAtOpen = 0;
  Plots.CurrentPlot = PlotNumberAtOpen;
  if (TPlotForm* w = PlotWindow()) w->RebuildTabs(false);
}

void TPlotSetup::reject() {
  // Comes before the base class closes the dialog, while PlotRecord and the number of the new plot
  // still stand.
  DiscardNewPlot();
  QDialog::reject();
}

void TPlotSetup::CancelBtnClick() { reject(); }

// ---- The commands ------------------------------------------------------------------------

void OpenPlotSetup(bool overlay, bool bar) {
  if (Run.Calculating || Run.AnimationRunning) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  TPlotSetup d(FrameClientArea());
  // The modes have to be set before FormActivate, which chooses the record and the boxes to show
  // by them.
  d.OverlayMode = overlay ? 1 : 0;
  d.BarMode = bar ? 1 : 0;
  d.FormActivate();
  // Covers an end of the dialog that did not pass through reject; after a normal Cancel the second
  // call finds nothing to do.
  if (ExecDialog(PlotTestSeams().ExecPlotSetup, d) != QDialog::Accepted) d.DiscardNewPlot();
}

}  // namespace kov
