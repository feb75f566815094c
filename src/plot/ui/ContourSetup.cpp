/*
 * Builds and runs the X-Y-Z plot setup dialog, whose choices live in the settings record S. The
 * modes and, for an update, its plot are set first, then FormActivate fills S and the controls.
 * The click handlers change S, have the ranges worked out in it and copy the resulting texts back
 * to the boxes through ShowAxis; on OK, ReadControls goes the other way and S passes to
 * MakeContourPlot or UpdateContourPlot. ColorMode lends the Z list and its limit boxes to the
 * colour variable, so code that touches them has to check it. The outcome decides whether the
 * dialog closes or stays open on the refused box.
 */
#include "plot/ui/ContourSetup.h"
#include "plot/ui/FormatStyleBox.h"
#include "core/MessageNumbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/CheckedMath.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/ui/ChildForm.h"
#include "core/ui/TestSeams.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotDialogParts.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotTestSeams.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "platform/RunInputGate.h"

namespace kov {

namespace {

constexpr int HelpContourSetup = 227;
// ShowType swaps the caption of the one legend check box between these two: label contours for
// isometric lines, include legend for the other types.
constexpr int32_t msgIncludeLegend = 434, msgLabelContours = 435;

QString Text(const std::string& s) { return FromEngineText(s); }
// Blanks at both ends are dropped before the conversion: " 10 " typed as a limit reaches S as
// "10", and titles and descriptions read through here lose theirs too.
std::string Engine(const QString& s) { return ToEngineText(s.trimmed()); }

// The rows are 0 automatic, 1 fixed and 2 exponential; no selection (-1) counts as automatic.
// styleRow in ActivateForUpdate is the inverse, so a change in the row order has to be made in
// both.
uint8_t FormatOfStyle(const QComboBox* box) {
  const int row = box->currentIndex();
  return row == 2 ? LabelExponential : row == 1 ? LabelFixed : LabelAutomatic;
}
// Null for a kind outside 1 to 4, which covers the -1 that FillTableBox returns when there is no
// table, and also when the slot of a valid kind holds no form. Callers test the result.
TTableForm* TableFormOf(int kind) {
  return kind >= 1 && kind <= 4 ? Tables.TableForms[static_cast<size_t>(kind)].get() : nullptr;
}
}  // namespace

TContourSetup::TContourSetup(QWidget* parent) : TDlgForm(parent) {
  Build();
  HelpContext = HelpContourSetup;
  // Raised for the life of the object, not just while it is on show; the destructor lowers it
  // again.
  Commands.Frame.DialogActive = true;
}

TContourSetup::~TContourSetup() { Commands.Frame.DialogActive = false; }

// Creates the controls and connects them. Each gets a parent here, so Qt deletes them with the
// dialog. The initial states set here and in FormActivate run no handlers, because the signals
// connected below answer the user and not setChecked or setCurrentIndex; FormActivate therefore
// calls the handlers it needs itself.
void TContourSetup::Build() {
  setWindowTitle(QStringLiteral("X-Y-Z Plot Setup"));
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  auto* top = new QVBoxLayout(this);

  auto* head = new QGridLayout;
  TitleEdit = new QLineEdit(this);
  TitleEdit->setMaxLength(80);
  DescriptionEdit = new QLineEdit(this);
  DescriptionEdit->setMaxLength(255);
  TellUnkeptCharacters(TitleEdit, "plot texts");
  TellUnkeptCharacters(DescriptionEdit, "plot texts");
  doPrintCB = new QCheckBox(QStringLiteral("Print Description with plot"), this);
  head->addWidget(new QLabel(QStringLiteral("Tab Name:"), this), 0, 0);
  head->addWidget(TitleEdit, 0, 1);
  head->addWidget(doPrintCB, 0, 2);
  head->addWidget(new QLabel(QStringLiteral("Description:"), this), 1, 0);
  head->addWidget(DescriptionEdit, 1, 1, 1, 2);
  head->setColumnStretch(1, 1);
  top->addLayout(head);

  // An axis group: list, format, range, interval, scale kind and grid.
  auto axisGroup = [this](const QString& title, QListWidget*& list, QComboBox*& style, QComboBox*& digits,
                          QLabel*& formatLabel, QLineEdit*& lo, QLineEdit*& hi, QLineEdit*& step, QLabel*& stepLabel,
                          QRadioButton*& lin, QRadioButton*& log, QCheckBox*& grid, QWidget*& block,
                          QLineEdit*& blockFirst, QLineEdit*& blockLast, const QString& blockTitle) {
    // The control parameters are references to the member pointers, so one call fills in the whole
    // set of controls for its axis.
    auto* g = new QGroupBox(title, this);
    auto* l = new QGridLayout(g);
    list = new QListWidget(g);
    list->setMinimumWidth(110);
    style = new TFormatStyleBox(g);
    digits = new QComboBox(g);
    for (int d = 0; d <= 9; ++d) digits->addItem(QString::number(d));
    lo = new QLineEdit(g);
    hi = new QLineEdit(g);
    step = new QLineEdit(g);
    // Room for a signed number with its decimals.
    for (QLineEdit* e : {lo, hi, step}) e->setMinimumWidth(90);
    formatLabel = new QLabel(QStringLiteral("Format"), g);
    stepLabel = new QLabel(QStringLiteral("Interval"), g);
    lin = new QRadioButton(QStringLiteral("Linear"), g);
    log = new QRadioButton(QStringLiteral("Log"), g);
    // Radio buttons exclude each other within one parent widget. The group box as parent keeps the
    // X pair, the Y pair, the layout pair and the plot types independent of one another.
    lin->setChecked(true);
    grid = new QCheckBox(QStringLiteral("Grid lines"), g);
    block = new QWidget(g);
    auto* bl = new QHBoxLayout(block);
    bl->setContentsMargins(0, 0, 0, 0);
    blockFirst = new QLineEdit(block);
    blockLast = new QLineEdit(block);
    bl->addWidget(new QLabel(blockTitle, block));
    bl->addWidget(blockFirst);
    bl->addWidget(new QLabel(QStringLiteral("to"), block));
    bl->addWidget(blockLast);
    block->hide();
    l->addWidget(list, 0, 0, 6, 1);
    // The first and last boxes share the top left grid cell with the list. LayoutClick shows one
    // of the two at a time: the list for 3-column data, the block for 2-D table data.
    l->addWidget(block, 0, 0, 1, 1, Qt::AlignTop);
    l->addWidget(formatLabel, 0, 1);
    l->addWidget(style, 0, 2);
    l->addWidget(digits, 0, 3);
    l->addWidget(new QLabel(QStringLiteral("Minimum"), g), 1, 1);
    l->addWidget(lo, 1, 2, 1, 2);
    l->addWidget(new QLabel(QStringLiteral("Maximum"), g), 2, 1);
    l->addWidget(hi, 2, 2, 1, 2);
    l->addWidget(stepLabel, 3, 1);
    l->addWidget(step, 3, 2, 1, 2);
    l->addWidget(lin, 4, 1);
    l->addWidget(log, 4, 2, 1, 2);
    l->addWidget(grid, 5, 1, 1, 3);
    return g;
  };
  auto* axes = new QHBoxLayout;
  GroupBox1 = axisGroup(QStringLiteral("X-Axis"), ListBoxX, XStylebox, XDigitBox, FormatLX, MinXV, MaxXV, IntervalVX,
                        IntervalLX, LinearX, LogX, GridX, ColBox2D, FirstCol2D, LastCol2D, QStringLiteral("Columns"));
  GroupBox2 = axisGroup(QStringLiteral("Y-Axis"), ListBoxY, YStyleBox, YDigitBox, FormatLY, MinYV, MaxYV, IntervalVY,
                        IntervalLY, LinearY, LogY, GridY, RowBox2D, FirstRow2D, LastRow2D, QStringLiteral("Rows"));
  GroupBox3 = new QGroupBox(QStringLiteral("Contour Variable"), this);
  {
    auto* l = new QGridLayout(GroupBox3);
    ListBoxZ = new QListWidget(GroupBox3);
    ListBoxZ->setMinimumWidth(110);
    MinZV = new QLineEdit(GroupBox3);
    MaxZV = new QLineEdit(GroupBox3);
    IntervalVZ = new QLineEdit(GroupBox3);
    for (QLineEdit* e : {MinZV, MaxZV, IntervalVZ}) e->setMinimumWidth(90);
    IntervalLZ = new QLabel(QStringLiteral("Interval"), GroupBox3);
    LegendBox = new QCheckBox(Text(MessageText(msgLabelContours)), GroupBox3);
    ColorVariableCB = new QCheckBox(QStringLiteral("Color Variable"), GroupBox3);
    // Stays hidden until ShowType finds a 3-D plot of 3-column data, the one case that offers a
    // colour variable.
    ColorVariableCB->hide();
    l->addWidget(ListBoxZ, 0, 0, 6, 1);
    l->addWidget(new QLabel(QStringLiteral("Minimum"), GroupBox3), 0, 1);
    l->addWidget(MinZV, 0, 2);
    l->addWidget(new QLabel(QStringLiteral("Maximum"), GroupBox3), 1, 1);
    l->addWidget(MaxZV, 1, 2);
    l->addWidget(IntervalLZ, 2, 1);
    l->addWidget(IntervalVZ, 2, 2);
    l->addWidget(LegendBox, 3, 1, 1, 2);
    l->addWidget(ColorVariableCB, 4, 1, 1, 2);
  }
  axes->addWidget(GroupBox1);
  axes->addWidget(GroupBox2);
  axes->addWidget(GroupBox3);
  top->addLayout(axes);

  auto* lower = new QHBoxLayout;
  auto* tableBox = new QGroupBox(QStringLiteral("Table"), this);
  {
    auto* l = new QVBoxLayout(tableBox);
    WhichTableBox = new QComboBox(tableBox);
    TableIDBox = new QComboBox(tableBox);
    l->addWidget(WhichTableBox);
    l->addWidget(TableIDBox);
  }
  auto* layoutBox = new QGroupBox(QStringLiteral("Type"), this);
  {
    auto* l = new QVBoxLayout(layoutBox);
    ColumnsRB = new QRadioButton(QStringLiteral("3-column data"), layoutBox);
    TableRB = new QRadioButton(QStringLiteral("2-D table data"), layoutBox);
    ColumnsRB->setChecked(true);
    l->addWidget(ColumnsRB);
    l->addWidget(TableRB);
  }
  GroupRowBox = new QGroupBox(QStringLiteral("Rows"), this);
  {
    auto* l = new QGridLayout(GroupRowBox);
    SpinFirst = new QSpinBox(GroupRowBox);
    SpinLast = new QSpinBox(GroupRowBox);
    // A provisional range; SetRows narrows both boxes to the rows of the chosen table.
    SpinFirst->setRange(1, 99999);
    SpinLast->setRange(1, 99999);
    l->addWidget(new QLabel(QStringLiteral("First"), GroupRowBox), 0, 0);
    l->addWidget(SpinFirst, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("Last"), GroupRowBox), 1, 0);
    l->addWidget(SpinLast, 1, 1);
  }
  GroupBox6 = new QGroupBox(QStringLiteral("Plot type"), this);
  {
    auto* l = new QGridLayout(GroupBox6);
    LinesB = new QRadioButton(QStringLiteral("Isometric Lines"), GroupBox6);
    BandsB = new QRadioButton(QStringLiteral("Color Bands"), GroupBox6);
    GradientRB = new QRadioButton(QStringLiteral("Gradient Plot"), GroupBox6);
    Plot3DRB = new QRadioButton(QStringLiteral("3-D Plot"), GroupBox6);
    LinesB->setChecked(true);
    l->addWidget(LinesB, 0, 0);
    l->addWidget(BandsB, 1, 0);
    l->addWidget(GradientRB, 0, 1);
    l->addWidget(Plot3DRB, 1, 1);
  }
  lower->addWidget(tableBox);
  lower->addWidget(layoutBox);
  lower->addWidget(GroupRowBox);
  lower->addWidget(GroupBox6);
  top->addLayout(lower);

  auto* gridding = new QGridLayout;
  MethodBox = new QComboBox(this);
  MethodBox->addItems({QStringLiteral("Radial basis function"), QStringLiteral("Bi-quadratic polynomial")});
  ResolutionInd = new QSlider(Qt::Horizontal, this);
  ResolutionInd->setRange(0, ContourResolutionMax);
  SmoothLabel = new QLabel(QStringLiteral("Smoothing"), this);
  SmoothIndic = new QSlider(Qt::Horizontal, this);
  SmoothIndic->setRange(0, 5);
  SmoothIndic->setTickPosition(QSlider::TicksBelow);
  gridding->addWidget(new QLabel(QStringLiteral("Method"), this), 0, 0);
  gridding->addWidget(MethodBox, 0, 1);
  gridding->addWidget(new QLabel(QStringLiteral("Resolution"), this), 0, 2);
  gridding->addWidget(ResolutionInd, 0, 3);
  gridding->addWidget(SmoothLabel, 0, 4);
  gridding->addWidget(SmoothIndic, 0, 5);
  top->addLayout(gridding);

  ProgressPanel = new QWidget(this);
  {
    auto* l = new QHBoxLayout(ProgressPanel);
    l->setContentsMargins(0, 0, 0, 0);
    ProgressBar1 = new QProgressBar(ProgressPanel);
    ProgressBar1->setRange(0, 100);
    AbortBtn = new QPushButton(QStringLiteral("Abort"), ProgressPanel);
    l->addWidget(new QLabel(QStringLiteral("Calculations in progress...."), ProgressPanel));
    l->addWidget(ProgressBar1, 1);
    l->addWidget(new QLabel(QStringLiteral("% Completed"), ProgressPanel));
    l->addWidget(AbortBtn);
  }
  // The progress callback in OKBtnClick shows the panel at its first call, so a calculation that
  // never reports leaves it hidden.
  ProgressPanel->hide();
  top->addWidget(ProgressPanel);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);

  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  // Lets Abort act while the progress callback has events processed during a calculation, when the
  // other controls wait.
  MarkRunControl(AbortBtn);
  connect(AbortBtn, &QPushButton::clicked, this, [this] { AbortBtnClick(); });
  // The activated signal also comes when the user picks the entry already shown, which is why
  // WhichTableBoxChange compares the kind before it does anything.
  connect(WhichTableBox, QOverload<int>::of(&QComboBox::activated), this, [this] { WhichTableBoxChange(); });
  connect(TableIDBox, QOverload<int>::of(&QComboBox::activated), this, [this] { TableIDBoxChange(); });
  connect(ListBoxX, &QListWidget::itemClicked, this, [this] { ListBoxXClick(); });
  connect(ListBoxY, &QListWidget::itemClicked, this, [this] { ListBoxYClick(); });
  connect(ListBoxZ, &QListWidget::itemClicked, this, [this] { ListBoxZClick(); });
  for (QRadioButton* b : {LinearX, LogX}) connect(b, &QRadioButton::clicked, this, [this] { ScaleClick(1); });
  for (QRadioButton* b : {LinearY, LogY}) connect(b, &QRadioButton::clicked, this, [this] { ScaleClick(2); });
  for (QRadioButton* b : {LinesB, BandsB, GradientRB, Plot3DRB})
    connect(b, &QRadioButton::clicked, this, [this] { TypeClick(); });
  for (QRadioButton* b : {ColumnsRB, TableRB}) connect(b, &QRadioButton::clicked, this, [this] { LayoutClick(); });
  connect(ColorVariableCB, &QCheckBox::clicked, this, [this] { ColorVariableClick(); });
  connect(MethodBox, QOverload<int>::of(&QComboBox::activated), this, [this] { MethodBoxChange(); });
  for (QComboBox* b : {XStylebox, YStyleBox})
    connect(b, QOverload<int>::of(&QComboBox::activated), this, [this] {
      // The number of digits matters for fixed and exponential labels only, so style row 0 turns
      // the digit box off. Both axes are refreshed whichever style box was used.
      XDigitBox->setEnabled(XStylebox->currentIndex() != 0);
      YDigitBox->setEnabled(YStyleBox->currentIndex() != 0);
    });
}

// ---- Opening and the lists ------------------------------------------------------------

bool TContourSetup::StringColumn(int Row) const {
  // A row of -1 or one past the end gives false, so false alone does not mean that a column is
  // picked; the list handlers test the current rows as well.
  return Row >= 0 && Row < static_cast<int>(columns_.size()) && columns_[static_cast<size_t>(Row)].IsString;
}

// Sets the dialog up before it is shown. The table kind comes first because it selects the
// defaults in S; the lists, rows and buttons are then filled from S, and the handlers at the end
// read those buttons. Running them earlier would put the state of the bare controls into S.
void TContourSetup::FormActivate() {
  if (UpdateMode) {
    ActivateForUpdate();
    return;
  }
  // An overlay is drawn as isometric lines, so the choice of type is locked. S gets the same type
  // below, after ContourDefaults has replaced the whole record.
  if (OverlayMode) {
    LinesB->setChecked(true);
    GroupBox6->setEnabled(false);
  }
  // No entry carries the kind -1, so this picks the first table there is.
  const int kind = FillTableBox(-1);
  S = ContourDefaults(kind);
  S.Overlay = OverlayMode != 0;
  if (S.Overlay) S.Type = TContourType::Isometric;
  FillLists();
  SetRows();
  TableRB->setChecked(S.TableData);
  ColumnsRB->setChecked(!S.TableData);
  MethodBox->setCurrentIndex(S.Method);
  ResolutionInd->setValue(S.ResolutionPosition);
  LegendBox->setChecked(S.Legend);
  LinearX->setChecked(true);
  LinearY->setChecked(true);
  GridX->setChecked(S.X.Grid);
  GridY->setChecked(S.Y.Grid);
  XStylebox->setCurrentIndex(0);
  YStyleBox->setCurrentIndex(0);
  XDigitBox->setCurrentIndex(3);
  YDigitBox->setCurrentIndex(3);
  // Off because both style boxes have just been put on automatic.
  XDigitBox->setEnabled(false);
  YDigitBox->setEnabled(false);
  (S.Type == TContourType::Surface      ? Plot3DRB
   : S.Type == TContourType::ColorBands ? BandsB
                                        : LinesB)
      ->setChecked(true);
  TitleEdit->setText(Text(S.Title));
  DescriptionEdit->clear();
  doPrintCB->setChecked(false);
  // Works out the X and Y ranges only; the Z range follows from LayoutClick.
  MinMax(1);
  MinMax(2);
  // The layout buttons already agree with S, so LayoutClick sees no change: for 3-column data it
  // shows the X and Y texts again without working them out, then finds the Z range unless Ctrl is
  // down.
  LayoutClick();
  TypeClick();
  MethodBoxChange();
}

// Lists the tables that exist, with the kind stored as item data because the row is not the kind:
// with forms for kinds 2 and 4 alone, row 0 is kind 2 and row 1 is kind 4. Returns the kind
// selected, or -1 when there is no table.
int TContourSetup::FillTableBox(int Wanted) {
  WhichTableBox->clear();
  for (int k = 1; k <= 4; ++k) {
    if (!TableFormOf(k)) continue;
    std::string caption;
    GetTableKindCaption(k, caption);
    WhichTableBox->addItem(Text(caption), k);
  }
  const int at = WhichTableBox->findData(Wanted);
  // Falls back to the first entry when Wanted is not listed, and to no selection when the box is
  // empty.
  WhichTableBox->setCurrentIndex(at >= 0 ? at : WhichTableBox->count() > 0 ? 0 : -1);
  return WhichTableBox->count() > 0 ? WhichTableBox->currentData().toInt() : -1;
}

// Filled from the curve being updated: its table and columns, its ranges as
// they stand, its type (colour bands or gradient; the other types would not
// give one curve to put in its place).
void TContourSetup::ActivateForUpdate() {
  // Has to be set before LayoutClick below, whose MinMax(3) would otherwise replace the range of
  // the curve with that of the data.
  activating_ = true;
  // The legend box already holds the caller's choice: OpenContourUpdate sets it before
  // FormActivate, and it is read here before S exists.
  S = ContourUpdateSettings(*UpdatePlot, UpdatePlace, LegendBox->isChecked());
  FillTableBox(S.Kind);
  FillLists();
  SetRows();
  TableRB->setChecked(S.TableData);
  ColumnsRB->setChecked(!S.TableData);
  MethodBox->setCurrentIndex(S.Method);
  ResolutionInd->setValue(S.ResolutionPosition);
  SmoothIndic->setValue(S.SmoothingPosition);
  LegendBox->setChecked(S.Legend);
  // The inverse of FormatOfStyle; any other format shows as automatic.
  const auto styleRow = [](uint8_t f) { return f == LabelExponential ? 2 : f == LabelFixed ? 1 : 0; };
  (S.X.Log ? LogX : LinearX)->setChecked(true);
  (S.Y.Log ? LogY : LinearY)->setChecked(true);
  GridX->setChecked(S.X.Grid);
  GridY->setChecked(S.Y.Grid);
  XStylebox->setCurrentIndex(styleRow(S.X.Format));
  YStyleBox->setCurrentIndex(styleRow(S.Y.Format));
  // The digit boxes have rows 0 to 9, so a stored 12 shows as 9 and a negative count as 0.
  XDigitBox->setCurrentIndex(std::clamp<int>(S.X.Digits, 0, 9));
  YDigitBox->setCurrentIndex(std::clamp<int>(S.Y.Digits, 0, 9));
  XDigitBox->setEnabled(S.X.Format != LabelAutomatic);
  YDigitBox->setEnabled(S.Y.Format != LabelAutomatic);
  (S.Type == TContourType::Gradient ? GradientRB : BandsB)->setChecked(true);
  LinesB->setEnabled(false);
  Plot3DRB->setEnabled(false);
  TitleEdit->setText(Text(S.Title));
  DescriptionEdit->setText(Text(S.Description));
  doPrintCB->setChecked(S.PrintDescription);
  for (int axis = 1; axis <= 3; ++axis) ShowAxis(axis);
  for (int axis = 1; axis <= 2; ++axis) {
    // A logarithmic axis has no interval, so its box and label are hidden as ScaleClick does it.
    const bool log = (axis == 1 ? S.X : S.Y).Log;
    (axis == 1 ? IntervalVX : IntervalVY)->setVisible(!log);
    (axis == 1 ? IntervalLX : IntervalLY)->setVisible(!log);
  }
  LayoutClick();
  TypeClick();
  MethodBoxChange();
  // From here on a click works out ranges from the data again.
  activating_ = false;
}

// Refills the tab box and the three column lists for S.Kind and selects the columns S names. S
// must hold the new kind and indices before the call.
void TContourSetup::FillLists() {
  columns_ = SetupColumns(S.Kind);
  TTableForm* form = TableFormOf(S.Kind);
  TableIDBox->clear();
  // The integral table offers its runs as tabs when it keeps one table per
  // run (every column holds a copy of each run of the last Solve Table) and
  // there are at least two.
  const std::vector<std::string>& runs = Commands.SolveTable.IntegralRunTabs;
  // The loop stops at the first column whose number of copies differs from the number of runs:
  // with 3 runs and a column holding 2 copies, runTabs turns false and the integral table shows no
  // tab box.
  bool runTabs = form && S.Kind == tkIntegral && form->Columns && runs.size() >= 2;
  for (const TTableColumn* c = runTabs ? form->Columns.get() : nullptr; c && runTabs; c = c->Next.get())
    runTabs = c->RunData.size() == runs.size();
  if (form && (S.Kind == tkParametric || S.Kind == tkLookup || runTabs)) {
    for (const std::string& caption : runTabs ? runs : form->TabCaptions()) TableIDBox->addItem(Text(caption));
    // std::clamp needs an upper bound not below the lower one; the inner max keeps it at 0 when
    // the box is empty and count() - 1 is -1.
    TableIDBox->setCurrentIndex(std::clamp(form->TabIndex, 0, std::max(0, TableIDBox->count() - 1)));
    TableIDBox->show();
  } else {
    TableIDBox->hide();
  }
  for (QListWidget* list : {ListBoxX, ListBoxY, ListBoxZ}) {
    list->clear();
    for (const TSetupColumn& c : columns_) list->addItem(Text(c.Name));
  }
  const int n = static_cast<int>(columns_.size());
  // An index outside the columns clears the selection instead of pointing at a row that is not
  // there.
  const auto pick = [n](QListWidget* list, int row) { list->setCurrentRow(row >= 0 && row < n ? row : -1); };
  pick(ListBoxX, S.XIndex);
  pick(ListBoxY, S.YIndex);
  // While the colour variable is shown, the Z list marks its column and not the Z column.
  pick(ListBoxZ, ColorMode ? S.ColorIndex : S.ZIndex);
  OKBtn->setEnabled(n > 0 && !StringColumn(S.XIndex) && !StringColumn(S.YIndex) && !StringColumn(S.ZIndex));
}

void TContourSetup::SetRows() {
  const TRunRange r = SetupRunRange(S.Kind);
  // The ranges go in before the values because a spin box forces a value into the range it has at
  // that moment. An empty run range such as 1 to 0 becomes 1 to 1.
  SpinFirst->setRange(r.Lo, std::max(r.Lo, r.Hi));
  SpinLast->setRange(r.Lo, std::max(r.Lo, r.Hi));
  SpinFirst->setValue(S.FirstRow);
  SpinLast->setValue(S.LastRow);
  // The boxes of both layouts are filled, whichever is on show, so a switch of layout finds rows
  // in place.
  FirstRow2D->setText(QString::number(S.FirstRow));
  LastRow2D->setText(QString::number(S.LastRow));
  FirstCol2D->setText(QString::number(S.FirstColumn));
  LastCol2D->setText(QString::number(S.LastColumn));
}

void TContourSetup::WhichTableBoxChange() {
  const int kind = WhichTableBox->currentData().toInt();
  if (kind == S.Kind) return;
  // Brings what was typed into S before the defaults replace it, so that the title and the
  // logarithmic switches can be carried over from the copy.
  ReadControls();
  const TContourSettings old = S;
  S = ContourDefaults(kind);
  // What is not copied here starts from the defaults of the new table. The method, resolution and
  // legend controls are left as they are, and ReadControls takes their values again on OK.
  S.Type = old.Type;
  S.TableData = old.TableData;
  S.Overlay = old.Overlay;
  S.X.Log = old.X.Log;
  S.Y.Log = old.Y.Log;
  S.Title = old.Title;
  FillLists();
  SetRows();
  if (S.TableData) ContourTableDataAxes(S);
  for (int axis = 1; axis <= 3; ++axis) MinMax(axis);
}

void TContourSetup::TableIDBoxChange() {
  TTableForm* form = TableFormOf(S.Kind);
  if (!form || TableIDBox->isHidden() || TableIDBox->currentIndex() < 0) return;
  if (TableIDBox->currentIndex() != form->TabIndex) {
    // RegisterEdit runs while TabIndex still names the old tab and TabControl1Change once it names
    // the new one; the order of the three lines matters.
    form->RegisterEdit();
    form->TabIndex = TableIDBox->currentIndex();
    form->TabControl1Change();
  }
  const TRunRange r = SetupRunRange(S.Kind);
  S.FirstRow = r.First;
  S.LastRow = r.Last;
  S.LastColumn = Tables.TableCols[static_cast<size_t>(S.Kind)];
  ReadControls();
  FillLists();
  SetRows();
  if (S.TableData) ContourTableDataAxes(S);
  if (!IsCtrlDown())
    for (int axis = 1; axis <= 3; ++axis) MinMax(axis);
}

void TContourSetup::ListBoxXClick() {
  const int row = ListBoxX->currentRow();
  if (StringColumn(row)) {
    // Texts cannot be plotted.
    ThrottledBeep();
    // S.XIndex keeps the earlier column although the list now shows none, so OK is turned off to
    // keep that hidden choice from being plotted.
    ListBoxX->setCurrentRow(-1);
    OKBtn->setEnabled(false);
    return;
  }
  S.XIndex = row;
  OKBtn->setEnabled(ListBoxX->currentRow() >= 0 && ListBoxY->currentRow() >= 0 && ListBoxZ->currentRow() >= 0);
  // Holding Ctrl while choosing a column keeps the range on show; otherwise the limits are worked
  // out anew for the column. The Y and Z lists do the same.
  if (!IsCtrlDown()) MinMax(1);
}

void TContourSetup::ListBoxYClick() {
  const int row = ListBoxY->currentRow();
  if (StringColumn(row)) {
    ThrottledBeep();
    ListBoxY->setCurrentRow(-1);
    OKBtn->setEnabled(false);
    return;
  }
  // Reached for plottable columns only, so a refused click never alters S.
  S.YIndex = row;
  OKBtn->setEnabled(ListBoxX->currentRow() >= 0 && ListBoxY->currentRow() >= 0 && ListBoxZ->currentRow() >= 0);
  if (!IsCtrlDown()) MinMax(2);
}

void TContourSetup::ListBoxZClick() {
  const int row = ListBoxZ->currentRow();
  if (StringColumn(row)) {
    ThrottledBeep();
    ListBoxZ->setCurrentRow(-1);
    OKBtn->setEnabled(false);
    return;
  }
  OKBtn->setEnabled(ListBoxX->currentRow() >= 0 && ListBoxY->currentRow() >= 0 && ListBoxZ->currentRow() >= 0);
  // In this mode the click chooses the colour column: ColorIndex and range 4 change, while the Z
  // variable and its limits stay as they were.
  if (ColorMode) {
    S.ColorIndex = row;
    if (!IsCtrlDown()) MinMax(4);
    return;
  }
  S.ZIndex = row;
  if (!IsCtrlDown()) MinMax(3);
}

// Axis is 1 for X and 2 for Y. S gets the new scale kind before MinMax, so that the range is
// worked out for that kind.
void TContourSetup::ScaleClick(int Axis) {
  const bool x = Axis == 1;
  const bool log = (x ? LogX : LogY)->isChecked();
  (x ? S.X : S.Y).Log = log;
  (x ? IntervalVX : IntervalVY)->setVisible(!log);
  (x ? IntervalLX : IntervalLY)->setVisible(!log);
  // A logarithmic axis starts with automatic labels. This comes before MinMax, which reads the
  // style box back into S.
  if (log) {
    (x ? XStylebox : YStyleBox)->setCurrentIndex(0);
    (x ? XDigitBox : YDigitBox)->setEnabled(false);
  }
  MinMax(Axis);
}

// ---- Type and layout ---------------------------------------------------------------------

void TContourSetup::TypeClick() {
  // Kept because leaving the 3-D plot has to be noticed after S.Type has changed.
  const TContourType before = S.Type;
  S.Type = Plot3DRB->isChecked()     ? TContourType::Surface
           : GradientRB->isChecked() ? TContourType::Gradient
           : BandsB->isChecked()     ? TContourType::ColorBands
                                     : TContourType::Isometric;
  // The type buttons keep the remembered type current at once.
  ContourOptions.ThreeD = S.Type == TContourType::Surface ? 1 : 0;
  // Colour bands and gradient share this flag, so the two remembered flags alone cannot tell one
  // from the other.
  ContourOptions.ColorBands = S.Type == TContourType::ColorBands || S.Type == TContourType::Gradient ? 1 : 0;
  // Gives the Z list and boxes back to the Z variable before ShowType hides the check box; the
  // user would otherwise be left in colour mode with no control to leave it.
  if (before == TContourType::Surface && S.Type != TContourType::Surface && ColorMode) ColorVariableClick();
  ShowType();
}

// Shows and hides controls from S.Type, S.TableData and the two Log flags, so callers update these
// first. It reads S and not the buttons.
void TContourSetup::ShowType() {
  const bool surface = S.Type == TContourType::Surface;
  LegendBox->setText(Text(MessageText(S.Type == TContourType::Isometric ? msgLabelContours : msgIncludeLegend)));
  LegendBox->setVisible(!(surface && S.TableData));
  for (QWidget* w :
       std::initializer_list<QWidget*>{GridX, GridY, FormatLX, XStylebox, XDigitBox, FormatLY, YStyleBox, YDigitBox})
    w->setVisible(!surface);
  // Two conditions hide an interval: the 3-D plot has none, and neither has a logarithmic axis.
  // Going from 3-D back to bands with X logarithmic thus shows the Y interval but not the X one.
  for (QWidget* w : std::initializer_list<QWidget*>{IntervalVX, IntervalLX})
    w->setVisible(!surface && !S.X.Log);
  for (QWidget* w : std::initializer_list<QWidget*>{IntervalVY, IntervalLY})
    w->setVisible(!surface && !S.Y.Log);
  IntervalVZ->setVisible(!surface);
  IntervalLZ->setVisible(!surface);
  ColorVariableCB->setVisible(surface && !S.TableData);
  // -1 stands for no colour variable; choosing another type than 3-D drops the one picked.
  if (!surface) S.ColorIndex = -1;
  ShowZGroupTitle();
  MethodBoxChange();
}

void TContourSetup::ShowZGroupTitle() {
  const bool surface = S.Type == TContourType::Surface;
  // The order of the tests counts: table data has no named Z column, so its title wins, and colour
  // mode comes before the plain 3-D title because it occurs within a 3-D plot.
  GroupBox3->setTitle(S.TableData  ? QStringLiteral("Z-Axis")
                      : ColorMode  ? QStringLiteral("[ Color Variable ]")
                      : surface    ? QStringLiteral("[ Z-Axis Variable ]")
                                   : QStringLiteral("Contour Variable"));
}

void TContourSetup::LayoutClick() {
  const bool table = TableRB->isChecked();
  // Has to be compared before the next line overwrites S.TableData. It tells a real switch from a
  // repeated click or the call made at opening.
  const bool changed = table != S.TableData;
  S.TableData = table;
  ContourOptions.TableData = table ? 1 : 0;
  for (QListWidget* l : {ListBoxX, ListBoxY, ListBoxZ}) l->setVisible(!table);
  ColBox2D->setVisible(table);
  RowBox2D->setVisible(table);
  GroupRowBox->setVisible(!table);
  if (table) {
    // Table data offers no colour variable, so colour mode ends while the Z texts can still be put
    // back.
    if (ColorMode) ColorVariableClick();
    // The rows chosen for 3-column data carry over: First 1 and Last 10 appear as "1" and "10" in
    // the table boxes.
    FirstRow2D->setText(QString::number(SpinFirst->value()));
    LastRow2D->setText(QString::number(SpinLast->value()));
    ContourTableDataAxes(S);
    for (int axis = 1; axis <= 2; ++axis) ShowAxis(axis);
    // The hidden lists play no part here, so OK needs just a table with columns.
    OKBtn->setEnabled(!columns_.empty());
  } else if (changed) {
    // After table data the X and Y texts describe the table's axes and not the chosen columns, so
    // both ranges are worked out again.
    MinMax(1);
    MinMax(2);
  } else {
    ShowAxis(1);
    ShowAxis(2);
  }
  if (!IsCtrlDown()) MinMax(3);
  ShowType();
}

// Switches between the Z and the colour variable. It flips ColorMode itself and then sets the
// check box to match, so other methods can call it to leave the mode; they test ColorMode first,
// since a call outside the mode would enter it.
void TContourSetup::ColorVariableClick() {
  ColorMode = !ColorMode;
  ColorVariableCB->setChecked(ColorMode);
  if (ColorMode) {
    // The Z boxes show the colour column's range meanwhile: what was typed
    // in them comes back with the Z variable.
    S.ZMinText = Engine(MinZV->text());
    S.ZMaxText = Engine(MaxZV->text());
    S.ZIntervalText = Engine(IntervalVZ->text());
    ListBoxZ->setStyleSheet(QStringLiteral("QListWidget { background: #ffff80; }"));
    // With no colour column chosen yet the Z column is proposed: ColorIndex -1 and ZIndex 3 select
    // row 3, which the next line stores as the colour column.
    ListBoxZ->setCurrentRow(S.ColorIndex >= 0 ? S.ColorIndex : S.ZIndex);
    S.ColorIndex = ListBoxZ->currentRow();
    MinMax(4);
  } else {
    ListBoxZ->setStyleSheet(QString());
    ListBoxZ->setCurrentRow(S.ZIndex);
    // Works because ColorMode is already false; ShowAxis(3) does nothing while it is true.
    ShowAxis(3);
  }
  ShowZGroupTitle();
  // The limits of the colour column are for display and cannot be typed; ReadControls does not
  // read them either.
  MinZV->setEnabled(!ColorMode);
  MaxZV->setEnabled(!ColorMode);
}

void TContourSetup::MethodBoxChange() {
  // The smoothing slider belongs to row 0, the radial basis function, and disappears for the
  // polynomial. No selection counts as row 0.
  S.Method = std::max(0, MethodBox->currentIndex());
  SmoothLabel->setVisible(S.Method == 0);
  SmoothIndic->setVisible(S.Method == 0);
}

// ---- Ranges ----------------------------------------------------------------------------

void TContourSetup::MinMax(int Axis) {
  // An update opens on the ranges of its curve, not on the data's.
  if (UpdateMode && activating_) {
    if (Axis <= 3) ShowAxis(Axis);
    return;
  }
  if (Axis <= 2) {
    TContourAxis& a = Axis == 1 ? S.X : S.Y;
    // The label format goes into S first, so that ContourMinMax works with the style and digits
    // now on show.
    a.Format = FormatOfStyle(Axis == 1 ? XStylebox : YStyleBox);
    a.Digits = static_cast<int16_t>((Axis == 1 ? XDigitBox : YDigitBox)->currentIndex());
  }
  // ContourMinMax works on S alone; ShowAxis then brings the texts to the boxes.
  ContourMinMax(S, Axis);
  ShowAxis(Axis);
}

// Copies the range texts from S to the boxes. Axis is 1 for X, 2 for Y, 3 for Z and 4 for the
// colour variable, which borrows the Z limit boxes and has no interval of its own.
void TContourSetup::ShowAxis(int Axis) {
  if (Axis == 4) {
    MinZV->setText(Text(S.ColorMinText));
    MaxZV->setText(Text(S.ColorMaxText));
    return;
  }
  if (Axis == 3) {
    // Shown again when the list returns to the Z variable.
    if (ColorMode) return;
    MinZV->setText(Text(S.ZMinText));
    MaxZV->setText(Text(S.ZMaxText));
    IntervalVZ->setText(Text(S.ZIntervalText));
    return;
  }
  const TContourAxis& a = Axis == 1 ? S.X : S.Y;
  (Axis == 1 ? MinXV : MinYV)->setText(Text(a.MinText));
  (Axis == 1 ? MaxXV : MaxYV)->setText(Text(a.MaxText));
  (Axis == 1 ? IntervalVX : IntervalVY)->setText(Text(a.IntervalText));
  // With automatic labels the digit box keeps its number, ready for a later change to fixed or
  // exponential.
  if (a.Format != LabelAutomatic) (Axis == 1 ? XDigitBox : YDigitBox)->setCurrentIndex(std::clamp<int>(a.Digits, 0, 9));
}

// ---- OK ----------------------------------------------------------------------------------

void TContourSetup::ReadControls() {
  // Limits and intervals go into S as text and are not judged here; a refused one comes back from
  // the plot call as LastOutcome.Rejected.
  S.X.MinText = Engine(MinXV->text());
  S.X.MaxText = Engine(MaxXV->text());
  S.X.IntervalText = Engine(IntervalVX->text());
  S.Y.MinText = Engine(MinYV->text());
  S.Y.MaxText = Engine(MaxYV->text());
  S.Y.IntervalText = Engine(IntervalVY->text());
  for (int axis = 1; axis <= 2; ++axis) {
    TContourAxis& a = axis == 1 ? S.X : S.Y;
    a.Log = (axis == 1 ? LogX : LogY)->isChecked();
    a.Grid = (axis == 1 ? GridX : GridY)->isChecked();
    a.Format = FormatOfStyle(axis == 1 ? XStylebox : YStyleBox);
    a.Digits = static_cast<int16_t>((axis == 1 ? XDigitBox : YDigitBox)->currentIndex());
  }
  // In colour mode the two boxes show the colour column's limits, and reading them would overwrite
  // the Z limits that ColorVariableClick put aside in S.
  if (!ColorMode) {
    S.ZMinText = Engine(MinZV->text());
    S.ZMaxText = Engine(MaxZV->text());
  }
  S.ZIntervalText = Engine(IntervalVZ->text());
  if (S.TableData) {
    bool ok = false;
    S.FirstColumn = ParseInteger(Engine(FirstCol2D->text()), ok);
    S.LastColumn = ParseInteger(Engine(LastCol2D->text()), ok);
    S.FirstRow = ParseInteger(Engine(FirstRow2D->text()), ok);
    S.LastRow = ParseInteger(Engine(LastRow2D->text()), ok);
  } else {
    S.FirstRow = SpinFirst->value();
    S.LastRow = SpinLast->value();
  }
  S.Legend = LegendBox->isChecked();
  S.ResolutionPosition = ResolutionInd->value();
  S.Method = std::max(0, MethodBox->currentIndex());
  S.SmoothingPosition = SmoothIndic->value();
  S.Title = Engine(TitleEdit->text());
  S.Description = Engine(DescriptionEdit->text());
  S.PrintDescription = doPrintCB->isChecked();
}

// Puts the cursor in the box that belongs to a refused setting. The row fields exist twice, as
// text boxes for table data and as spin boxes for 3-column data, so S.TableData picks the one in
// use.
void TContourSetup::Reject(TContourField Field) {
  QWidget* box = nullptr;
  switch (Field) {
    case TContourField::Columns: box = ListBoxZ; break;
    case TContourField::FirstRow: box = S.TableData ? static_cast<QWidget*>(FirstRow2D) : SpinFirst; break;
    case TContourField::LastRow: box = S.TableData ? static_cast<QWidget*>(LastRow2D) : SpinLast; break;
    case TContourField::LastColumn: box = LastCol2D; break;
    case TContourField::XMin: box = MinXV; break;
    case TContourField::XMax: box = MaxXV; break;
    case TContourField::XInterval: box = IntervalVX; break;
    case TContourField::YMin: box = MinYV; break;
    case TContourField::YMax: box = MaxYV; break;
    case TContourField::YInterval: box = IntervalVY; break;
    case TContourField::ZMin: box = MinZV; break;
    case TContourField::ZMax: box = MaxZV; break;
    case TContourField::ZInterval: box = IntervalVZ; break;
    default: break;
  }
  // A field without a box, or one whose box is hidden in the present layout, gets no focus. The
  // text is selected so that typing replaces it.
  if (box && box->isVisible()) {
    box->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(box)) e->selectAll();
    if (auto* s = qobject_cast<QSpinBox*>(box)) s->selectAll();
  }
}

// Reads the boxes, makes or updates the plot and acts on the outcome. A refused setting leaves the
// dialog open on its box, and a plot that was made closes it.
void TContourSetup::OKBtnClick() {
  // Leaving colour mode puts the Z limits back in their boxes before ReadControls reads them.
  // S.ColorIndex keeps its column, so the choice of colour variable still reaches the plot.
  if (ColorMode) ColorVariableClick();
  ReadControls();
  TPlotForm* window = PlotWindow();
  // An update works on the plot the Modify Plot dialog holds, stored by it.
  if (window && !UpdateMode) window->Store();
  S.TabStripHeight = NewPlotTabStripHeight();
  // Clears an Abort left from an earlier OK in the same dialog, which would stop the new
  // calculation at its first report.
  AbortRequested = false;
  ProgressBar1->setValue(0);
  // Called during the calculation with the percentage done; a true result asks it to stop.
  S.Progress = [this](int position) {
    if (!ProgressPanel->isVisible()) ProgressPanel->show();
    ProgressBar1->setValue(position);
    // Abort acts; the dialog's other controls and the other windows wait.
    ProcessRunEvents();
    return AbortRequested;
  };
  // Override cursors are stacked, so each one set needs its restore; a return added between the
  // two would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (UpdateMode) {
    S.UpdatePlace = UpdatePlace;
    // Without a plot to update the outcome is a default one and no update is tried.
    LastOutcome = UpdatePlot ? UpdateContourPlot(S, *UpdatePlot) : TContourOutcome();
  } else {
    LastOutcome = MakeContourPlot(S);
  }
  QApplication::restoreOverrideCursor();
  ProgressPanel->hide();
  // Only a plot that was made is recorded: a macro played later must not
  // make the plot an Abort or a failure left out.
  if (LastOutcome.Made && !LastOutcome.MacroLine.empty()) RecordMacroLine(LastOutcome.MacroLine);
  // Handled after the panel is hidden and the cursor restored, so the user gets back a dialog
  // ready for the correction.
  if (LastOutcome.Rejected != TContourField::None) {
    Reject(LastOutcome.Rejected);
    return;
  }
  if (LastOutcome.Made && UpdateMode) {
    // An update has its curve replaced in an existing plot, so no tabs are rebuilt and no caption
    // is set.
    if (window) window->RequestRepaint();
    accept();
    return;
  }
  if (LastOutcome.Made) {
    if (TPlotForm* w = ShowPlotWindow()) {
      w->RebuildTabs(false);
      // The caption names the plot by its number and the title typed.
      if (Plots.Plot(Plots.CurrentPlot))
        w->SetCaption("Plot " + std::to_string(Plots.CurrentPlot) + ": " + ToEngineText(TitleEdit->text()));
      w->Store();
      w->RequestRepaint();
    }
    // The dialog closes even if no plot window could be shown, since the plot itself was made.
    accept();
    return;
  }
  // Nothing crossed the data: nothing to correct, the dialog closes. Any
  // other failure was shown and leaves the dialog open.
  if (LastOutcome.NothingDrawn) accept();
}

// Only raises the flag. The click arrives while the progress callback is processing events, so
// that same call then returns true and the calculation is asked to stop; OKBtnClick goes on from
// there.
void TContourSetup::AbortBtnClick() {
  ThrottledBeep();
  AbortRequested = true;
  ProgressPanel->hide();
}

// ---- The commands ------------------------------------------------------------------------

void OpenContourSetup(bool Overlay) {
  // Refused during a calculation or an animation; the caller learns of it from Run.ErrorCode
  // alone, as nothing is returned.
  if (Run.Calculating || Run.AnimationRunning) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  TContourSetup d(FrameClientArea());
  // Has to come before FormActivate, which reads the mode to lock the plot type.
  d.OverlayMode = Overlay ? 1 : 0;
  d.FormActivate();
  ExecDialog(PlotTestSeams().ExecContourSetup, d);
}

// Opens the dialog on an existing curve and returns whether the last OK remade it. The dialog
// keeps a pointer to Plot, not a copy, so the caller's plot is the one that changes.
bool OpenContourUpdate(TPlotWorkingCopy& Plot, int Place, bool Legend, QWidget* Parent) {
  if (Run.Calculating || Run.AnimationRunning) {
    Run.ErrorCode = msgCancelledByUser;
    return false;
  }
  TContourSetup d(Parent);
  d.UpdateMode = 1;
  d.UpdatePlot = &Plot;
  d.UpdatePlace = Place;
  // Set before FormActivate, because ActivateForUpdate takes the legend choice from this box.
  d.LegendBox->setChecked(Legend);
  d.FormActivate();
  ExecDialog(PlotTestSeams().ExecContourSetup, d);
  return d.LastOutcome.Made;
}

}  // namespace kov
