/*
 * Runs the modal dialog that edits one axis of the working plot at a time. OpenAxisDialog picks
 * the axis and calls FormActivate, which takes the undo copy and a backup and fills the controls
 * through SetDefaults. Entry gathers the controls into a TAxisEntry, and Apply writes that
 * straight into the working plot's settings, both on OK and whenever another axis is selected.
 * Cancelling therefore has to put the backup back, while OK carries the change through, records a
 * macro line and stores the plot. SelectedAxis, Opening and TickMode hold the state these steps
 * share.
 */
#include "plot/ui/AxisDialog.h"
#include "core/MessageNumbers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/FrameCommands.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "core/ui/ChildForm.h"
#include "core/ui/TestSeams.h"
#include "plot/PlotModel.h"
#include "plot/PlotTextMeasure.h"
#include "plot/PlotCurves.h"
#include "plot/ui/PlotDialogParts.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/PlotTestSeams.h"

namespace kov {

namespace {

constexpr int HelpModifyAxis = 67;

}  // namespace

TModAxisDlg::TModAxisDlg(TPlotHost& host, TPlotUndoStore* undo, QWidget* parent)
    : TDlgForm(parent), host_(host), undo_(undo) {
  setWindowTitle(QStringLiteral("Modify Axis:"));
  HelpContext = HelpModifyAxis;
  QFont f = font();
  f.setBold(true);
  setFont(f);
  Build();
}

// Creates the controls and wires them, but loads no plot values; SetDefaults does that later. Most
// handlers hang on clicked, which Qt emits for user action and not for setChecked, so filling the
// controls from code does not run them.
void TModAxisDlg::Build() {
  auto* top = new QVBoxLayout(this);
  auto* upper = new QHBoxLayout;
  top->addLayout(upper);

  // The axis and its direction.
  AxisScaleBox = new QGroupBox(QStringLiteral("Scale"), this);
  {
    auto* l = new QVBoxLayout(AxisScaleBox);
    // Radio buttons exclude each other among siblings of one parent. The four axes share this box
    // and Linear/Log share another, so choosing a scale kind never unchecks the axis.
    Xaxis = new QRadioButton(QStringLiteral("X-Axis (lower)"), AxisScaleBox);
    YAxis1 = new QRadioButton(QStringLiteral("Y-Axis (left)"), AxisScaleBox);
    XAxis2 = new QRadioButton(QStringLiteral("X-axis (upper)"), AxisScaleBox);
    YAxis2 = new QRadioButton(QStringLiteral("Y-Axis (right)"), AxisScaleBox);
    ReverseCB = new QCheckBox(QStringLiteral("right to left"), AxisScaleBox);
    for (QWidget* w : {static_cast<QWidget*>(Xaxis), static_cast<QWidget*>(YAxis1), static_cast<QWidget*>(XAxis2),
                       static_cast<QWidget*>(YAxis2), static_cast<QWidget*>(ReverseCB)})
      l->addWidget(w);
    const std::pair<QRadioButton*, int> buttons[] = {
        {Xaxis, AxisBottom}, {YAxis1, AxisLeft}, {XAxis2, AxisTop}, {YAxis2, AxisRight}};
    for (const auto& [b, axis] : buttons) {
      // A plain copy for the lambda to hold by value: a structured binding cannot be captured
      // before C++20, and the handler runs long after this loop has ended.
      const int a = axis;
      connect(b, &QRadioButton::clicked, this, [this, a] { SelectAxis(a); });
    }
  }
  upper->addWidget(AxisScaleBox);

  // Limits, scale kind, grid and minor marks.
  auto* limits = new QGroupBox(this);
  {
    auto* g = new QGridLayout(limits);
    AutoRescaleCB = new QCheckBox(QStringLiteral("Automatic scaling"), limits);
    g->addWidget(AutoRescaleCB, 0, 0, 1, 2);
    MinVE = new QLineEdit(limits);
    MaxVE = new QLineEdit(limits);
    IntervalV = new QLineEdit(limits);
    IntervalL = new QLabel(QStringLiteral("Interval"), limits);
    g->addWidget(new QLabel(QStringLiteral("Minimum"), limits), 1, 0);
    g->addWidget(MinVE, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Maximum"), limits), 2, 0);
    g->addWidget(MaxVE, 2, 1);
    g->addWidget(IntervalL, 3, 0);
    g->addWidget(IntervalV, 3, 1);
    LinearBox = new QRadioButton(QStringLiteral("Linear"), limits);
    LogBox = new QRadioButton(QStringLiteral("Log"), limits);
    g->addWidget(LinearBox, 0, 2);
    g->addWidget(LogBox, 0, 3);
    LogTicks = new QCheckBox(QStringLiteral("Show ticks at 2,3..9"), limits);
    g->addWidget(LogTicks, 1, 2, 1, 2);
    GridBox = new QCheckBox(QStringLiteral("Grid lines"), limits);
    ZeroBox = new QCheckBox(QStringLiteral("Zero line"), limits);
    g->addWidget(GridBox, 2, 2);
    g->addWidget(ZeroBox, 2, 3);
    GridsorTicksC = new QPushButton(QStringLiteral("# Ticks/Division"), limits);
    // Flat, so it reads like the label of the count box beside it, yet a click switches the count
    // between ticks and grid lines.
    GridsorTicksC->setFlat(true);
    MinorTicksV = new QLineEdit(limits);
    MinorTicksV->setMaximumWidth(50);
    g->addWidget(GridsorTicksC, 3, 2);
    g->addWidget(MinorTicksV, 3, 3);
    connect(AutoRescaleCB, &QCheckBox::clicked, this, &TModAxisDlg::AutoRescaleCBClick);
    connect(LinearBox, &QRadioButton::clicked, this, &TModAxisDlg::LinearBoxClick);
    connect(LogBox, &QRadioButton::clicked, this, &TModAxisDlg::LogBoxClick);
    connect(GridBox, &QCheckBox::clicked, this, &TModAxisDlg::GridBoxClick);
    connect(GridsorTicksC, &QPushButton::clicked, this, &TModAxisDlg::GridsorTicksCClick);
  }
  upper->addWidget(limits, 1);

  // The numbers along the axis.
  ShowScaleBox = new QCheckBox(QStringLiteral("Show scale"), this);
  top->addWidget(ShowScaleBox);
  connect(ShowScaleBox, &QCheckBox::clicked, this, &TModAxisDlg::ShowScaleBoxClick);
  DisplayBox = new QGroupBox(QStringLiteral("Display"), this);
  {
    auto* g = new QGridLayout(DisplayBox);
    Stylebox = new QPushButton(QStringLiteral("A"), DisplayBox);
    DigitBox = new QPushButton(QStringLiteral("3"), DisplayBox);
    Stylebox->setFixedWidth(36);
    DigitBox->setFixedWidth(36);
    StylePopUp = new QMenu(this);
    // The menu texts are also the keys by which the Stylebox handler below finds the entry to
    // tick, so a changed wording must be changed in both places.
    for (const auto& [text, letter] : {std::pair{"Automatic", 'A'}, std::pair{"Fixed decimal", 'F'},
                                       std::pair{"Exponential", 'E'}}) {
      QAction* a = StylePopUp->addAction(QString::fromLatin1(text));
      a->setCheckable(true);
      const char l = letter;
      connect(a, &QAction::triggered, this, [this, l] { SetFormatLetter(l); });
    }
    DigitPopUp = new QMenu(this);
    for (int d = 0; d <= 9; ++d) {
      QAction* a = DigitPopUp->addAction(QString::number(d));
      a->setCheckable(true);
      // The chosen digit count lives only in the button's text; Entry reads it back from there as
      // a number.
      connect(a, &QAction::triggered, this, [this, d] { DigitBox->setText(QString::number(d)); });
    }
    connect(Stylebox, &QPushButton::clicked, this, [this] {
      // The check marks are set afresh just before the menu opens, because the letter can also
      // change outside the menu, for instance when Log or automatic scaling forces A.
      for (QAction* a : StylePopUp->actions())
        a->setChecked((a->text() == QLatin1String("Fixed decimal") && Stylebox->text() == QLatin1String("F")) ||
                      (a->text() == QLatin1String("Automatic") && Stylebox->text() == QLatin1String("A")) ||
                      (a->text() == QLatin1String("Exponential") && Stylebox->text() == QLatin1String("E")));
      StylePopUp->popup(Stylebox->mapToGlobal(QPoint(0, Stylebox->height())));
    });
    connect(DigitBox, &QPushButton::clicked, this, [this] {
      for (QAction* a : DigitPopUp->actions()) a->setChecked(a->text() == DigitBox->text());
      DigitPopUp->popup(DigitBox->mapToGlobal(QPoint(0, DigitBox->height())));
    });
    SFontBox = new QComboBox(DisplayBox);
    SFontBox->addItems(PlotFontNames());
    SizeV = new QLineEdit(DisplayBox);
    SizeV->setMaximumWidth(50);
    ColorBox = NewPaletteBox(DisplayBox);
    BoldBox = new QCheckBox(QStringLiteral("Bold"), DisplayBox);
    ItalicBox = new QCheckBox(QStringLiteral("Italic"), DisplayBox);
    OrientationEdit = new QSpinBox(DisplayBox);
    // The spin box holds any value set later to this range: an angle of 120 would show as 90.
    OrientationEdit->setRange(-90, 90);
    OrientationEdit->setValue(45);
    SameFontCB = new QCheckBox(QStringLiteral("Same font for all axes"), DisplayBox);
    g->addWidget(new QLabel(QStringLiteral("Format"), DisplayBox), 0, 0);
    g->addWidget(Stylebox, 0, 1);
    g->addWidget(DigitBox, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Font"), DisplayBox), 0, 3);
    g->addWidget(SFontBox, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("Size"), DisplayBox), 0, 5);
    g->addWidget(SizeV, 0, 6);
    g->addWidget(new QLabel(QStringLiteral("Color"), DisplayBox), 1, 0);
    g->addWidget(ColorBox, 1, 1, 1, 2);
    g->addWidget(BoldBox, 1, 3);
    g->addWidget(ItalicBox, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Angle"), DisplayBox), 1, 5);
    g->addWidget(OrientationEdit, 1, 6);
    g->addWidget(SameFontCB, 2, 0, 1, 5);
  }
  top->addWidget(DisplayBox);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  OKBtn->setDefault(true);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &TModAxisDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TModAxisDlg::CancelBtnClick);
}

// Gives a reference into the working plot, so whatever is written through it takes effect there at
// once, before OK.
TPlotSettingsRec& TModAxisDlg::Settings() { return host_.WorkingPlot().Settings; }

// Prepares the dialog for the current plot and must run after SelectedAxis is set, since
// SetDefaults loads that axis. Without a plot it returns early and activated_ stays false, which
// tells reject that there is no backup to restore.
void TModAxisDlg::FormActivate() {
  if (Plots.Plot(Plots.CurrentPlot) == nullptr || host_.WorkingPlotNumber() == 0) return;
  host_.Store();
  if (undo_) {
    // The previous undo content is dropped first, so the store then holds the plot as it was
    // before this dialog touched it.
    ClearUndo(host_.WorkingPlot(), *undo_);
    MakeUndo(host_.WorkingPlot(), *undo_, UndoTexts | UndoObjects | UndoSettingsAndCurves);
  }
  setWindowTitle(QStringLiteral("Modify Axis for ") + DialogText(host_.WorkingPlot().PlotName));
  // Backup and Opening are both taken once, before any box can be applied. However often the user
  // switches axes, cancelling returns to this state and later changes are measured against this
  // same opening state.
  backup_ = MakeAxisBackup(Settings());
  Opening = OpenAxisChange(Settings());
  YAxis2->setEnabled(Opening.HasRightAxis);
  XAxis2->setEnabled(Opening.HasTopAxis);
  SetDefaults();
  OrientationEdit->setEnabled(true);
  activated_ = true;
  OKBtn->setFocus();
}

// Loads the selected axis from the settings into the controls. loading_ is set for the duration so
// that SelectAxis ignores anything arriving meanwhile; each way out has to clear it again.
void TModAxisDlg::SetDefaults() {
  loading_ = true;
  TAxisEntry e;
  // The entry starts with the box's present state, so a load that does not set LogTicks leaves the
  // box as it is.
  e.LogTicks = LogTicks->isChecked();
  const bool loaded = LoadAxisEntry(Settings(), SelectedAxis, e);
  const bool xAxis = SelectedAxis == AxisBottom || SelectedAxis == AxisTop;
  ReverseCB->setText(xAxis ? QStringLiteral("right to left") : QStringLiteral("top to bottom"));
  // Direction and automatic flag come directly from the settings, ahead of the check on loaded, so
  // they are right even for an axis that has no entry to show.
  ReverseCB->setChecked(Settings().AxisReversed[static_cast<size_t>(SelectedAxis)] != 0);
  AutoRescaleCB->setChecked(Settings().AutoScale[static_cast<size_t>(SelectedAxis)] != 0);
  if (!loaded) {
    ThrottledBeep();
    // Without this reset the early return would leave SelectAxis ignoring every later click on an
    // axis.
    loading_ = false;
    return;
  }
  AutoRescaleCB->setChecked(e.AutoScale);
  // A limit that comes from a variable rules out switching automatic scaling here.
  AutoRescaleCB->setEnabled(!e.LimitFromVariable);
  LogTicks->setChecked(e.LogTicks);
  MinVE->setText(DialogText(e.MinText));
  MaxVE->setText(DialogText(e.MaxText));
  IntervalV->setText(DialogText(e.IntervalText));
  // Entry reports a limit as edited from this flag, so text filled in by the program must not
  // count as typed.
  MinVE->setModified(false);
  MaxVE->setModified(false);
  if (e.Log) {
    LogBox->setChecked(true);
  } else {
    LinearBox->setChecked(true);
  }
  // Has to precede the colour-band case below, which hides some of these widgets again whatever
  // the scale kind.
  for (QWidget* w : {static_cast<QWidget*>(ZeroBox), static_cast<QWidget*>(IntervalV),
                     static_cast<QWidget*>(IntervalL), static_cast<QWidget*>(GridsorTicksC),
                     static_cast<QWidget*>(MinorTicksV)})
    w->setVisible(!e.Log);
  LogTicks->setVisible(e.Log);
  GridBox->setChecked(e.Grid);
  GridsorTicksC->setEnabled(e.Grid);
  // TickMode true means the count box gives minor ticks, false grid lines; the button's caption is
  // its only visible sign.
  TickMode = e.MinorTicks;
  GridsorTicksC->setText(TickMode ? QStringLiteral("# Ticks/Division") : QStringLiteral("# Grids/Division"));
  ZeroBox->setChecked(e.ZeroLine);
  MinorTicksV->setText(DialogText(e.CountText));
  ShowScaleBox->setChecked(e.ShowScale);
  DisplayBox->setVisible(e.ShowScale);
  SetFormatLetter(e.Format);
  DigitBox->setText(QString::number(e.Digits));
  // An index outside the list is pulled to its nearest end: with 5 fonts, 9 selects the last one
  // (4) and -1 the first (0). The colour below is treated alike.
  SFontBox->setCurrentIndex(std::clamp(e.Font, 0, SFontBox->count() - 1));
  SizeV->setText(DialogText(e.SizeText));
  BoldBox->setChecked(e.Bold);
  ItalicBox->setChecked(e.Italic);
  ColorBox->setCurrentIndex(std::clamp(e.Color, 0, ColorBox->count() - 1));
  OrientationEdit->setValue(e.Angle);
  const std::pair<QRadioButton*, int> buttons[] = {
      {Xaxis, AxisBottom}, {YAxis1, AxisLeft}, {XAxis2, AxisTop}, {YAxis2, AxisRight}};
  for (const auto& [b, axis] : buttons)
    if (axis == SelectedAxis) b->setChecked(true);
  // A colour-band plot has no scale kind, grid or minor marks to choose.
  if (e.ColorBands)
    for (QWidget* w : {static_cast<QWidget*>(LinearBox), static_cast<QWidget*>(LogBox),
                       static_cast<QWidget*>(GridBox), static_cast<QWidget*>(ZeroBox),
                       static_cast<QWidget*>(GridsorTicksC), static_cast<QWidget*>(MinorTicksV)})
      w->hide();
  const bool free = !AutoRescaleCB->isChecked();
  MinVE->setEnabled(free);
  MaxVE->setEnabled(free);
  IntervalV->setEnabled(free);
  // Must follow SetFormatLetter, which enables the digit button for F and E; under automatic
  // scaling both buttons stay off whatever the letter.
  if (AutoRescaleCB->isChecked()) {
    Stylebox->setEnabled(false);
    DigitBox->setEnabled(false);
  }
  loading_ = false;
}

// Takes the controls as they stand, without checking them; number boxes are passed on as text, and
// ApplyAxisEntry decides whether to refuse one.
TAxisEntry TModAxisDlg::Entry() const {
  TAxisEntry e;
  e.Axis = SelectedAxis;
  e.AutoScale = AutoRescaleCB->isChecked();
  e.Reverse = ReverseCB->isChecked();
  e.MinText = EngineText(MinVE->text());
  e.MaxText = EngineText(MaxVE->text());
  e.IntervalText = EngineText(IntervalV->text());
  // True only if the user typed in the box since it was last loaded or successfully applied.
  e.MinEdited = MinVE->isModified();
  e.MaxEdited = MaxVE->isModified();
  e.Log = LogBox->isChecked();
  e.LogTicks = LogTicks->isChecked();
  e.Grid = GridBox->isChecked();
  e.ZeroLine = ZeroBox->isChecked();
  e.MinorTicks = TickMode;
  e.CountText = EngineText(MinorTicksV->text());
  e.ShowScale = ShowScaleBox->isChecked();
  const QString letter = Stylebox->text();
  e.Format = letter.isEmpty() ? 'A' : static_cast<char>(letter.at(0).toLatin1());
  e.Digits = DigitBox->text().toInt();
  e.Font = SFontBox->currentIndex();
  e.SizeText = EngineText(SizeV->text());
  e.Bold = BoldBox->isChecked();
  e.Italic = ItalicBox->isChecked();
  e.Color = ColorBox->currentIndex();
  e.Angle = OrientationEdit->value();
  e.SameFont = SameFontCB->isChecked();
  return e;
}

// Focuses the refused box with its text selected, ready to be overtyped. A hidden box, such as the
// interval of a log axis, is passed over because the user could not see the focus.
void TModAxisDlg::RejectBox(QWidget* box) {
  if (box && box->isVisible()) {
    box->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
  }
}

// Writes the controls into the settings and returns false if a box was refused. An axis without a
// curve has nothing to write and counts as success, so the user can still leave it or press OK.
bool TModAxisDlg::Apply() {
  int index = 0;
  if (!AxisCurve(Settings(), SelectedAxis, index)) return true;
  const TAxisBox refused = ApplyAxisEntry(Settings(), Entry(), Opening);
  if (refused == AxisBoxNone) {
    // The limits are in: the boxes are no longer "typed in".
    MinVE->setModified(false);
    MaxVE->setModified(false);
    return true;
  }
  // Indexed by the TAxisBox value, so the order here must match that enumeration; a new kind of
  // refusal needs its place in this array.
  QWidget* boxes[] = {nullptr, MinVE, MaxVE, IntervalV, MinorTicksV, SizeV};
  RejectBox(boxes[refused]);
  return false;
}

void TModAxisDlg::OKBtnClick() {
  // Read before Apply, which clears the modified marks on success. Read afterwards, MinEdited and
  // MaxEdited would be false and the macro line would be built from an entry that no longer knows
  // which limits were typed.
  const TAxisEntry entry = Entry();
  int index = 0;
  const bool hasCurve = AxisCurve(Settings(), SelectedAxis, index) != nullptr;
  // A refusal keeps the dialog open with the box focused; nothing is recorded or stored.
  if (!Apply()) return;
  TPlotWorkingCopy& plot = host_.WorkingPlot();
  FollowAxisChange(plot, SelectedAxis, Opening);
  // An axis without a curve yields an empty line, and then no macro line is recorded.
  MacroLine = hasCurve ? ModifyAxisMacroLine(plot.Settings, entry, host_.WorkingPlotNumber()) : std::string();
  if (!MacroLine.empty()) RecordMacroLine(MacroLine);
  host_.RequestRepaint();
  host_.Store();
  accept();
}

void TModAxisDlg::CancelBtnClick() { reject(); }

// Also reached by Escape and by closing the window, since Qt routes both here; the restore belongs
// in this override and not in the button's handler.
void TModAxisDlg::reject() {
  if (activated_) {
    // Needed even if OK was never pressed, because each successful change of axis has already
    // written to the working plot. With the old state back there is nothing to undo, so the undo
    // copy goes too.
    RestoreAxisBackup(Settings(), backup_);
    if (undo_) ClearUndo(host_.WorkingPlot(), *undo_);
    host_.RequestRepaint();
    // Keeps a second call from restoring the backup again.
    activated_ = false;
  }
  TDlgForm::reject();
}

// Applies the axis being left before loading the new one, so edits to several axes add up in one
// session. SelectedAxis may change only after Apply, which uses it to know where the controls
// belong.
void TModAxisDlg::SelectAxis(int axis) {
  if (loading_) return;
  if (Apply()) {
    SelectedAxis = axis;
    SetDefaults();
  } else {
    // The old axis stays with the refused box focused.
    const std::pair<QRadioButton*, int> buttons[] = {
        {Xaxis, AxisBottom}, {YAxis1, AxisLeft}, {XAxis2, AxisTop}, {YAxis2, AxisRight}};
    // The click has already checked the new button, so the old one is checked again to match
    // SelectedAxis.
    for (const auto& [b, a] : buttons)
      if (a == SelectedAxis) b->setChecked(true);
  }
  host_.RequestRepaint();
}

// ---- Control handlers ----------------------------------------------------------------------

void TModAxisDlg::LinearBoxClick() {
  for (QWidget* w : {static_cast<QWidget*>(ZeroBox), static_cast<QWidget*>(IntervalL),
                     static_cast<QWidget*>(IntervalV), static_cast<QWidget*>(GridsorTicksC),
                     static_cast<QWidget*>(MinorTicksV)})
    w->show();
  LogTicks->hide();
}

void TModAxisDlg::LogBoxClick() {
  for (QWidget* w : {static_cast<QWidget*>(ZeroBox), static_cast<QWidget*>(IntervalL),
                     static_cast<QWidget*>(IntervalV), static_cast<QWidget*>(GridsorTicksC),
                     static_cast<QWidget*>(MinorTicksV)})
    w->hide();
  // A log axis starts with the automatic format, which also disables the digit button. Going back
  // to Linear does not bring the former letter back.
  SetFormatLetter('A');
  LogTicks->show();
}

// Turning the scale on sets the format to F, replacing whatever letter was there; turning it off
// only hides the group, and its values are still read by Entry.
void TModAxisDlg::ShowScaleBoxClick() {
  DisplayBox->setVisible(ShowScaleBox->isChecked());
  if (ShowScaleBox->isChecked()) SetFormatLetter('F');
}

void TModAxisDlg::GridBoxClick() {
  GridsorTicksC->setEnabled(GridBox->isChecked());
  // Without grid lines there is nothing for a grid count to divide, so the count falls back to
  // ticks. The button is disabled as well, so it cannot be switched back until the grid is on.
  if (!GridBox->isChecked()) {
    TickMode = true;
    GridsorTicksC->setText(QStringLiteral("# Ticks/Division"));
  }
}

void TModAxisDlg::GridsorTicksCClick() {
  TickMode = !TickMode;
  GridsorTicksC->setText(TickMode ? QStringLiteral("# Ticks/Division") : QStringLiteral("# Grids/Division"));
}

void TModAxisDlg::AutoRescaleCBClick() {
  const bool automatic = AutoRescaleCB->isChecked();
  MinVE->setEnabled(!automatic);
  MaxVE->setEnabled(!automatic);
  IntervalV->setEnabled(!automatic);
  // Comes before the last line, which looks at the letter. Example: F with automatic switched on
  // becomes A; switched off again, the style button is enabled but the digit button stays disabled
  // until F or E is chosen.
  if (automatic) SetFormatLetter('A');
  Stylebox->setEnabled(!automatic);
  DigitBox->setEnabled(!automatic && Stylebox->text() != QLatin1String("A"));
}

// Sets the letter and the digit button together, since the automatic format takes no digit count;
// setting the Stylebox text directly would let the two drift apart.
void TModAxisDlg::SetFormatLetter(char letter) {
  Stylebox->setText(QString(QLatin1Char(letter)));
  DigitBox->setEnabled(letter != 'A');
}

// ---- The command ---------------------------------------------------------------------------

void OpenAxisDialog(int axis) {
  if (Run.Calculating || Run.AnimationRunning) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  TPlotForm* form = PlotWindow();
  if (!form || Plots.Count() == 0) return;
  TPlotFormEditing& editing = PlotEditingOf(*form);
  TModAxisDlg d(editing, &editing.Controller().UndoStore(), form);
  // Must be set before FormActivate, which loads the controls for this axis.
  d.SelectedAxis = axis;
  d.FormActivate();
  // The hot wire is checked only after OK, but the area is redrawn either way, because cancelling
  // may have taken back changes already shown.
  if (ExecDialog(PlotTestSeams().ExecAxisDialog, d) == QDialog::Accepted) form->CheckHotWire();
  form->Area()->update();
}

// A double click on an axis of the plot window.
void TPlotFormEditing::EditAxis(int axis) {
  OpenAxisDialog(axis);
  // Wider numbers may have moved the plot, and its tool bar with it.
  PlaceToolBar();
}

}  // namespace kov
