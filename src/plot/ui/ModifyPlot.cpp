/*
 * Edits the form's working plot in place while the dialog is open. FormActivate copies the plot
 * into open_ and fills the curve list; SetPlotLineInfo loads the shown curve into the controls,
 * and ApplyChanges writes the controls back and carries the change to the other selected curves.
 * OK runs ApplyChanges a last time and then finishes the plot, while Cancel assigns open_ back.
 * Filling marks changes the code itself makes to the controls, so their signals do not apply or
 * repaint. PendingSources holds data-source choices that wait for the next ApplyChanges.
 */
#include "plot/ui/ModifyPlot.h"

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
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QAbstractItemView>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/ui/ChildForm.h"
#include "core/ui/Drawing.h"
#include "core/ui/TestSeams.h"
#include "platform/TextCodec.h"
#include "plot/PlotCurves.h"
#include "plot/PlotStyles.h"
#include "plot/ui/ContourSetup.h"
#include "plot/ui/CurveDataDialogs.h"
#include "plot/ui/PlotDialogParts.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotSampleIcons.h"
#include "plot/ui/PlotTestSeams.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "core/Rounding.h"
#include "core/ui/UnkeptText.h"

namespace kov {

namespace {
std::string StartingLengthUnit() { return Settings.UnitSystem.System == 0 ? "cm" : "in"; }
}  // namespace

// The unit is made on the first call from the unit system in Settings: system 0 gives "cm",
// another one "in". OKBtnClick stores the dialog's unit here, so the next dialog opens in it; the
// reset function registered below goes back to the unit of the settings.
std::string& PlotLengthUnit() {
  static std::string unit = StartingLengthUnit();
  return unit;
}
static TStateRegistration plotLengthUnitEntry{{"PlotLengthUnit", "plot/ui/ModifyPlot.h", TStateKind::Singleton,
                                               slPlotUi, 1, [] { PlotLengthUnit() = StartingLengthUnit(); }, {},
                                               {SpanOf(PlotLengthUnit())}}};

namespace {

constexpr int HelpModifyPlot = 66;
constexpr const char GreyCaption[] = "QGroupBox { color: #808080; }";

QString Text(const std::string& s) { return FromEngineText(s); }
std::string Engine(const QString& s) { return ToEngineText(s); }

// "Show every n points" takes up to three digits as they are typed; a count
// beyond what the curve allows becomes that largest count instead of losing
// the keystroke (which would leave 5 standing when 50 was meant).
class TEveryPointsSpin : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  // Intermediate lets a number above the maximum stand while it is typed. With a maximum of 20,
  // "50" passes here and fixup turns it into 20 once the entry is interpreted. An empty text, a
  // fourth digit or another character is left to the base class to judge.
  QValidator::State validate(QString& text, int& pos) const override {
    bool digits = !text.isEmpty() && text.size() <= 3;
    for (QChar c : text) digits = digits && c.isDigit();
    if (digits && text.toInt() > maximum()) return QValidator::Intermediate;
    return QSpinBox::validate(text, pos);
  }
  void fixup(QString& text) const override {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok && n > maximum()) text = QString::number(maximum());
    else QSpinBox::fixup(text);
  }
};

// The index of an entry is the colour number itself, which ApplyChanges stores as it stands.
// Curves and grid lines offer 16 colours, the border 17.
QComboBox* ColorList(QWidget* parent, int count) {
  auto* box = new QComboBox(parent);
  for (int i = 0; i < count; ++i) box->addItem(ColorIcon(i), QString());
  box->setIconSize(QSize(40, 16));
  return box;
}

// The symbol list drops down as a list of a fixed number of rows (the
// style's menu-like popup would show every entry whatever the rows asked
// for) and opens on FirstRow: the symbols from "None", or the bars.
class TSymbolListStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

class TSymbolList : public QComboBox {
 public:
  using QComboBox::QComboBox;
  int FirstRow = 0;

  // A bar opens the list on the six bars alone, anything else on sixteen
  // rows from "None".
  void OpenOn(int symbol) {
    // Entries 16 to 21 are the six bars. Symbol 15 still opens the list at "None" with 16 rows;
    // symbol 16 opens it on row 16 with 6 rows, so the bars fill the popup exactly. This takes
    // effect at the next showPopup.
    setMaxVisibleItems(symbol > 15 ? 6 : 16);
    FirstRow = symbol > 15 ? 16 : 0;
  }

  void showPopup() override {
    // The base class scrolls the popup to the current entry when it opens, so the scrolling to
    // FirstRow has to come after this call.
    QComboBox::showPopup();
    if (FirstRow > 0 && FirstRow < count())
      view()->scrollTo(model()->index(FirstRow, modelColumn()), QAbstractItemView::PositionAtTop);
    else
      view()->scrollToTop();
  }
};

// A picture of the gradient options, drawn with a black pen on the
// button-face colour.
class TArrowSample : public QWidget {
 public:
  // The paint function reads the sliders each time it runs, so a slider's handler has to do no
  // more than call update() on the sample.
  TArrowSample(QSize size, std::function<void(QPainter&)> paint, QWidget* parent)
      : QWidget(parent), paint_(std::move(paint)) {
    setFixedSize(size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(QPen(Qt::black, 1));
    paint_(painter);
  }

 private:
  std::function<void(QPainter&)> paint_;
};

// The heads of the density sample's arrows: small enough that the heads of
// the densest row (8 pixels apart) stay apart.
constexpr int16_t DensitySampleHead = 3;

QSlider* Slider(Qt::Orientation o, int lo, int hi, int value, QWidget* parent) {
  auto* s = new QSlider(o, parent);
  // The range comes before the value, because a QSlider clamps a value to the range it has at that
  // moment.
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

void SetGroupEnabled(QGroupBox* g, bool on) {
  g->setEnabled(on);
  g->setStyleSheet(on ? QString() : QString::fromLatin1(GreyCaption));
}

// One decimal in centimetres, two in inches. The text can therefore be coarser than the stored
// size, which is why WidthUnitsClick formats its results itself.
std::string SizeText(Extended v, bool cm) {
  TDisplayFormat f;
  f.Kind = fkFixed;
  f.Digits = cm ? 1 : 2;
  return FormatNumberPlain(v, f);
}

}  // namespace

// Build makes and connects the controls but reads nothing from the plot, so FormActivate has to be
// called before the dialog is run. The three functions set here are members, and a caller can
// replace them to run the dialog without the real prompts.
TModPlot::TModPlot(TPlotForm& form, QWidget* parent) : TDlgForm(parent), form_(form) {
  Build();
  Commands.Frame.DialogActive = true;
  unit_ = PlotLengthUnit();
  pressPoint_ = new QPoint;
  AskLookupName = [this](std::string& name) {
    bool ok = false;
    const QString s = QInputDialog::getText(this, QStringLiteral("Lookup Table name for the plot data"),
                                            QStringLiteral("Lookup Table Name: "), QLineEdit::Normal, QString(), &ok);
    if (ok) TellUnkeptText(s, "table names");
    // The name is written even when the prompt was cancelled; the result alone tells whether it
    // counts. DumpDataBtnClick skips a curve on false.
    name = Engine(s);
    return ok;
  };
  ExecErrorBarDlg = [](TErrorBarDlg& d) { return d.exec(); };
  ExecHotWireDlg = [](THotWirePropDlg& d) { return d.exec(); };
}

TModPlot::~TModPlot() {
  delete pressPoint_;
  Commands.Frame.DialogActive = false;
}

// This is the form's own working plot and not a copy, so a change made through it is live before
// OK. Cancel depends on open_ for that reason.
TPlotWorkingCopy& TModPlot::Plot() { return form_.WorkingPlot(); }

// Null when no curve is shown (ShownCurve is -1) or the index lies past the end. Ask again rather
// than keep the pointer across a call that can replace or reorder curves; ApplyChanges does so
// after FixHotWireUpdate.
TPlotCurveRec* TModPlot::Shown() {
  TCurveChain& c = Plot().Settings.Curves;
  return ShownCurve >= 0 && ShownCurve < static_cast<int>(c.size()) ? &c[static_cast<size_t>(ShownCurve)] : nullptr;
}

void TModPlot::Build() {
  setObjectName(QStringLiteral("ModPlot"));
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  HelpContext = HelpModifyPlot;
  auto* top = new QGridLayout(this);

  // ---- Left: title, curve list and its buttons
  auto* left = new QVBoxLayout;
  auto* titleRow = new QHBoxLayout;
  TitleEdit = new QLineEdit(this);
  TitleEdit->setMaxLength(80);
  TellUnkeptCharacters(TitleEdit, "plot texts");
  titleRow->addWidget(new QLabel(QStringLiteral("Title:"), this));
  titleRow->addWidget(TitleEdit);
  left->addLayout(titleRow);
  PlotListBox = new QListWidget(this);
  PlotListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  PlotListBox->setMinimumSize(260, 110);
  // A list widget receives its mouse events on the viewport, so the filter for dragging lines has
  // to sit there and not on the list.
  PlotListBox->viewport()->installEventFilter(this);
  left->addWidget(PlotListBox);
  auto* listButtons = new QHBoxLayout;
  Reordered = new QLabel(QStringLiteral("reordered"), this);
  Reordered->setStyleSheet(QStringLiteral("color: red;"));
  Reordered->hide();
  Apply = new QPushButton(QStringLiteral("Apply"), this);
  Delete = new QPushButton(QStringLiteral("Delete"), this);
  DumpDataBtn = new QPushButton(QStringLiteral("Get Data"), this);
  listButtons->addWidget(Reordered);
  listButtons->addStretch();
  listButtons->addWidget(Apply);
  listButtons->addWidget(Delete);
  listButtons->addWidget(DumpDataBtn);
  left->addLayout(listButtons);

  // ---- Per-curve options
  GroupBox3 = new QGroupBox(QStringLiteral("Plot Options"), this);
  auto* po = new QGridLayout(GroupBox3);
  auto* lineGroup = new QGroupBox(QStringLiteral("Line"), GroupBox3);
  auto* lg = new QVBoxLayout(lineGroup);
  LineBox = new QComboBox(lineGroup);
  LineBox->setIconSize(QSize(64, 16));
  static const char* const lineNames[] = {"None",        "Solid",       "Thick",   "Dotted",      "Dashed",
                                          "ThickDotted", "ThickDashed", "DashDot", "ThickDashDot"};
  // The index is the line type, 0 to 8. SetPlotLineInfo and ApplyChanges use the index directly,
  // so an entry added or moved here would change what existing curves show.
  for (int i = 0; i <= 8; ++i) LineBox->addItem(LineIcon(i), i == 0 ? QStringLiteral("None") : QString(), i);
  LineBox->setAccessibleDescription(QString::fromLatin1(lineNames[0]));
  ColorBox = ColorList(lineGroup, 16);
  lg->addWidget(LineBox);
  lg->addWidget(ColorBox);
  auto* symbolGroup = new QGroupBox(QStringLiteral("Symbol"), GroupBox3);
  auto* sg = new QGridLayout(symbolGroup);
  // SetPlotLineInfo and the symbol handler cast SymbolBox to TSymbolList without a check, so it
  // has to stay an object of that class.
  SymbolBox = new TSymbolList(symbolGroup);
  // The style lives as long as the dialog, longer than the list.
  auto* symbolStyle = new TSymbolListStyle;
  symbolStyle->setParent(this);
  SymbolBox->setStyle(symbolStyle);
  SymbolBox->setIconSize(QSize(40, 16));
  SymbolBox->setMaxVisibleItems(16);
  for (int i = 0; i <= 21; ++i) SymbolBox->addItem(SymbolIcon(i), i == 0 ? QStringLiteral("None") : QString(), i);
  SizeTrack = Slider(Qt::Horizontal, 4, 18, 6, symbolGroup);
  SpinShow = new TEveryPointsSpin(symbolGroup);
  SpinShow->setRange(1, 999);
  SpinShow->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  sg->addWidget(SymbolBox, 0, 0, 1, 3);
  sg->addWidget(new QLabel(QStringLiteral("Size"), symbolGroup), 1, 0);
  sg->addWidget(SizeTrack, 1, 1, 1, 2);
  sg->addWidget(new QLabel(QStringLiteral("Show every"), symbolGroup), 2, 0);
  sg->addWidget(SpinShow, 2, 1);
  sg->addWidget(new QLabel(QStringLiteral("points"), symbolGroup), 2, 2);
  auto* smoothGroup = new QGroupBox(QStringLiteral("Smoothing"), GroupBox3);
  auto* smg = new QVBoxLayout(smoothGroup);
  SmoothChkBox = new QCheckBox(QStringLiteral("Smooth"), smoothGroup);
  SplineBox = new QComboBox(smoothGroup);
  SplineBox->addItems({QStringLiteral("Cubic spline"), QStringLiteral("Poly fit"), QStringLiteral("Moving Avg")});
  SmoothPts = Slider(Qt::Horizontal, 1, 8, 1, smoothGroup);
  smg->addWidget(SmoothChkBox);
  smg->addWidget(SplineBox);
  smg->addWidget(SmoothPts);
  AutoUpdate = new QCheckBox(QStringLiteral("Automatic update"), GroupBox3);
  HotWirePropsB = new QPushButton(QStringLiteral("Data"), GroupBox3);
  GroupBox4 = new QGroupBox(QStringLiteral("X-axis"), GroupBox3);
  X1RB = new QRadioButton(QStringLiteral("X1"), GroupBox4);
  X2RB = new QRadioButton(QStringLiteral("X2"), GroupBox4);
  auto* xa = new QHBoxLayout(GroupBox4);
  xa->addWidget(X1RB);
  xa->addWidget(X2RB);
  GroupBox5 = new QGroupBox(QStringLiteral("Y-axis"), GroupBox3);
  Y1RB = new QRadioButton(QStringLiteral("Y1"), GroupBox5);
  Y2RB = new QRadioButton(QStringLiteral("Y2"), GroupBox5);
  auto* ya = new QHBoxLayout(GroupBox5);
  ya->addWidget(Y1RB);
  ya->addWidget(Y2RB);
  ErrorBarGB = new QGroupBox(QStringLiteral("Error bars"), GroupBox3);
  ErrorBarsXCB = new QCheckBox(QStringLiteral("X-axis"), ErrorBarGB);
  ErrorBarsYCB = new QCheckBox(QStringLiteral("Y-axis"), ErrorBarGB);
  auto* eb = new QHBoxLayout(ErrorBarGB);
  eb->addWidget(ErrorBarsXCB);
  eb->addWidget(ErrorBarsYCB);
  po->addWidget(lineGroup, 0, 0);
  po->addWidget(symbolGroup, 0, 1, 2, 1);
  po->addWidget(smoothGroup, 1, 0, 2, 1);
  auto* update = new QHBoxLayout;
  update->addWidget(AutoUpdate);
  update->addWidget(HotWirePropsB);
  po->addLayout(update, 2, 1);
  auto* axes = new QHBoxLayout;
  axes->addWidget(GroupBox4);
  axes->addWidget(GroupBox5);
  axes->addWidget(ErrorBarGB);
  po->addLayout(axes, 3, 0, 1, 2);

  // ---- X-Y-Z options (in place of the per-curve options)
  auto* xyz = new QHBoxLayout;
  BandedLegendBox = new QCheckBox(QStringLiteral("Legend"), this);
  FullSpectrumCB = new QCheckBox(QStringLiteral("Full spectrum"), this);
  GradientCB = new QCheckBox(QStringLiteral("Gradient plot"), this);
  BandedUpdateButton = new QPushButton(QStringLiteral("Update Contours"), this);
  xyz->addWidget(BandedLegendBox);
  xyz->addWidget(FullSpectrumCB);
  xyz->addWidget(GradientCB);
  xyz->addWidget(BandedUpdateButton);
  GradientBox = new QGroupBox(QStringLiteral("Gradient options"), this);
  auto* gb = new QGridLayout(GradientBox);
  DensitySB = Slider(Qt::Horizontal, 1, 10, 8, GradientBox);
  LengthSB = Slider(Qt::Horizontal, 10, 140, 10, GradientBox);
  ArrowHeadSB = Slider(Qt::Vertical, 2, 5, 5, GradientBox);
  SuperimposeCB = new QCheckBox(QStringLiteral("Show contours"), GradientBox);
  // Density d (the slider at Max - d + 1) puts an arrow into every d-th
  // cell: the sample's arrows stand 8 d pixels apart, the first at x = 2.
  DensitySample = new TArrowSample(
      QSize(150, 28),
      [this](QPainter& painter) {
        const int max = DensitySB->maximum(), p = DensitySB->value();
        // With the slider at 8 of 10 the spacing is 2 * 8 + 8 = 24 and the first x is 64 - 80 - 6
        // + 24 = 2, so arrows stand at 2, 26, 50 and on. At 10 the spacing is 8 and the start is
        // again 2: the slider's part cancels out of the start.
        const int spacing = (max - p) * 8 + 8;
        const int bottom = DensitySample->height() - 5;
        for (int x = p * 8 - max * 8 - 6 + spacing; x < DensitySample->width(); x += spacing) {
          painter.drawLine(x, bottom, x, 0);
          DrawArrowHead(painter, QPoint(x, bottom), QPoint(x, 0), 1.0, 1, Qt::black, DensitySampleHead);
        }
      },
      GradientBox);
  DensitySample->setObjectName(QStringLiteral("DensitySample"));
  // One arrow as long as the plot's arrows, with their head (filled, as the
  // plot draws it).
  LengthSample = new TArrowSample(
      QSize(150, 17),
      [this](QPainter& painter) {
        const int length = LengthSB->value();
        painter.drawLine(0, 8, length, 8);
        DrawArrowHead(painter, QPoint(0, 8), QPoint(length, 8), 1.0, 1, Qt::black,
                      static_cast<int16_t>(ArrowHeadSB->value()));
      },
      GradientBox);
  LengthSample->setObjectName(QStringLiteral("LengthSample"));
  gb->addWidget(new QLabel(QStringLiteral("Arrow Density"), GradientBox), 0, 0);
  gb->addWidget(DensitySB, 0, 1);
  gb->addWidget(DensitySample, 0, 2);
  gb->addWidget(new QLabel(QStringLiteral(" Arrow Dimensions"), GradientBox), 1, 0);
  gb->addWidget(LengthSB, 1, 1);
  gb->addWidget(LengthSample, 1, 2);
  gb->addWidget(ArrowHeadSB, 0, 3, 2, 1);
  gb->addWidget(SuperimposeCB, 2, 0, 1, 3);
  left->addWidget(GroupBox3);
  left->addLayout(xyz);
  left->addWidget(GradientBox);
  top->addLayout(left, 0, 0);

  // ---- Right: the plot's look
  auto* right = new QVBoxLayout;
  auto* border = new QGroupBox(QStringLiteral("Border"), this);
  auto* bl = new QGridLayout(border);
  BorderLineBox = new QComboBox(border);
  BorderLineBox->addItem(LineIcon(1), QStringLiteral("Normal"));
  BorderLineBox->addItem(LineIcon(3), QStringLiteral("Thick"));
  BorderLineBox->setIconSize(QSize(64, 16));
  BorderColorBox = ColorList(border, 17);
  Width = new QLineEdit(border);
  Height = new QLineEdit(border);
  Width->setMinimumWidth(80);
  Height->setMinimumWidth(80);
  WidthUnits = new QPushButton(QStringLiteral("in"), border);
  WidthUnits->setFlat(true);
  WidthUnits->setToolTip(QStringLiteral("Click to change the unit"));
  HeightLabel = new QLabel(QStringLiteral("in"), border);
  bl->addWidget(BorderLineBox, 0, 0, 1, 3);
  bl->addWidget(BorderColorBox, 1, 0, 1, 3);
  bl->addWidget(new QLabel(QStringLiteral("Width"), border), 2, 0);
  bl->addWidget(Width, 2, 1);
  bl->addWidget(WidthUnits, 2, 2);
  bl->addWidget(new QLabel(QStringLiteral("Height"), border), 3, 0);
  bl->addWidget(Height, 3, 1);
  bl->addWidget(HeightLabel, 3, 2);
  right->addWidget(border);
  auto* grid = new QGroupBox(QStringLiteral("Grid lines"), this);
  auto* gl = new QVBoxLayout(grid);
  GridLineBox = new QComboBox(grid);
  GridLineBox->setIconSize(QSize(64, 16));
  GridLineBox->addItem(LineIcon(1), QString());
  GridLineBox->addItem(LineIcon(2), QString());
  GridColorBox = ColorList(grid, 16);
  gl->addWidget(GridLineBox);
  gl->addWidget(GridColorBox);
  right->addWidget(grid);
  auto* ticks = new QGroupBox(QStringLiteral("Tick Size"), this);
  auto* tl = new QGridLayout(ticks);
  MajorTickSpin = new QSpinBox(ticks);
  MinorTickSpin = new QSpinBox(ticks);
  MajorTickSpin->setRange(-50, 50);
  MinorTickSpin->setRange(-50, 50);
  tl->addWidget(new QLabel(QStringLiteral("Major"), ticks), 0, 0);
  tl->addWidget(MajorTickSpin, 0, 1);
  tl->addWidget(new QLabel(QStringLiteral("Minor"), ticks), 1, 0);
  tl->addWidget(MinorTickSpin, 1, 1);
  right->addWidget(ticks);
  XChange = new QCheckBox(QStringLiteral("Exchange X and Y"), this);
  WhiteBG = new QCheckBox(QStringLiteral("White background"), this);
  right->addWidget(XChange);
  right->addWidget(WhiteBG);
  AnimationGroup = new QGroupBox(QStringLiteral("Time Sequence Display"), this);
  auto* al = new QHBoxLayout(AnimationGroup);
  EqualGreaterCB = new QComboBox(AnimationGroup);
  EqualGreaterCB->addItems({QStringLiteral(" ="), QStringLiteral(">=")});
  SpinFrame = new QSpinBox(AnimationGroup);
  SpinFrame->setRange(0, 100000);
  al->addWidget(new QLabel(QStringLiteral("Display if frame #"), AnimationGroup));
  al->addWidget(EqualGreaterCB);
  al->addWidget(SpinFrame);
  right->addWidget(AnimationGroup);
  right->addStretch();
  auto* buttons = buttonRow_ = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  OKBtn->setDefault(true);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  right->addLayout(buttons);
  top->addLayout(right, 0, 1);

  // ---- Reactions
  // The current line changes after the selection when a line is clicked.
  connect(PlotListBox, &QListWidget::itemSelectionChanged, this, [this] {
    // Without the check, rebuilding the list or moving a line would run PlotListBoxClick, which
    // discards the waiting source changes and reloads the controls halfway through.
    if (!Filling) PlotListBoxClick();
  });
  connect(PlotListBox, &QListWidget::currentRowChanged, this, [this] {
    if (!Filling) PlotListBoxClick();
  });
  connect(Apply, &QPushButton::clicked, this, &TModPlot::ApplyClick);
  connect(Delete, &QPushButton::clicked, this, &TModPlot::DeleteClick);
  connect(DumpDataBtn, &QPushButton::clicked, this, &TModPlot::DumpDataBtnClick);
  connect(OKBtn, &QPushButton::clicked, this, &TModPlot::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TModPlot::reject);
  connect(SymbolBox, &QComboBox::currentIndexChanged, this, [this](int i) {
    const bool symbol = i > 0;
    SizeTrack->setEnabled(symbol);
    SpinShow->setEnabled(symbol);
    // The line goes off before ApplyChanges runs, so one pass stores the symbol and the missing
    // line together.
    if (i > 15) LineBox->setCurrentIndex(0);  // bars draw no line
    if (!Filling) ApplyChanges(false);
    // The list opens next on what the shown curve draws now.
    if (const TPlotCurveRec* c = Shown()) static_cast<TSymbolList*>(SymbolBox)->OpenOn(c->Symbol);
  });
  connect(SmoothChkBox, &QCheckBox::toggled, this, [this](bool on) {
    // The tick changes which smoothing controls can be used and does not touch the curve; the
    // choice is stored with the next ApplyChanges. The points slider shows for the methods after
    // the cubic spline, which is entry 0.
    SplineBox->setEnabled(on);
    SmoothPts->setVisible(on && SplineBox->currentIndex() > 0);
  });
  connect(SplineBox, &QComboBox::currentIndexChanged, this, [this](int i) {
    SmoothPts->setVisible(i > 0 && SmoothChkBox->isChecked());
    if (!Filling) ApplyChanges(false);
  });
  connect(SmoothPts, &QSlider::valueChanged, this, [this] {
    if (!Filling) ApplyChanges(false);
  });
  connect(AutoUpdate, &QCheckBox::toggled, HotWirePropsB, &QWidget::setEnabled);
  connect(HotWirePropsB, &QPushButton::clicked, this, &TModPlot::HotWirePropsBClick);
  connect(ErrorBarsXCB, &QCheckBox::toggled, this, [this](bool on) { ErrorBarsClick(AxisX, on); });
  connect(ErrorBarsYCB, &QCheckBox::toggled, this, [this](bool on) { ErrorBarsClick(AxisY, on); });
  connect(WidthUnits, &QPushButton::clicked, this, &TModPlot::WidthUnitsClick);
  // X-Y-Z options write the curve at once.
  auto element = [this](int k) -> Extended* {
    // The number k counts from 1 and YValues from 0, so element(7) is YValues[6]. A curve with
    // fewer values gives null, and the handlers then store nothing instead of writing past the
    // end.
    TPlotCurveRec* c = Shown();
    return c && static_cast<int>(c->YValues.size()) >= k ? &c->YValues[static_cast<size_t>(k - 1)] : nullptr;
  };
  auto firstElement = [this](int k) -> Extended* {
    TCurveChain& cs = Plot().Settings.Curves;
    return !cs.empty() && static_cast<int>(cs[0].YValues.size()) >= k ? &cs[0].YValues[static_cast<size_t>(k - 1)]
                                                                     : nullptr;
  };
  connect(FullSpectrumCB, &QCheckBox::toggled, this, [this, element](bool on) {
    // In the X-Y-Z handlers Filling holds back the repaint and not the storing, so setting one of
    // these controls from code also writes the value to the plot.
    if (Extended* e = element(7)) *e = on ? 1 : 0;
    if (!Filling) Repaint();
  });
  connect(BandedLegendBox, &QCheckBox::toggled, this, [this](bool on) {
    Plot().Settings.ColorBandLegend = on ? 1 : 0;
    if (!Filling) Repaint();
  });
  connect(GradientCB, &QCheckBox::toggled, this, [this, element](bool on) {
    GradientBox->setVisible(on);
    // The sign says whether the gradient is drawn and the size keeps the density. A density of 3
    // becomes -3 when the box is cleared and 3 again when it is ticked, so the setting survives
    // being switched off.
    if (Extended* e = element(12)) *e = on ? std::fabs(*e) : -std::fabs(*e);
    if (on) LoadXYZOptions();
    if (!Filling) Repaint();
  });
  connect(DensitySB, &QSlider::valueChanged, this, [this, firstElement](int p) {
    DensitySample->update();
    // The slider runs against the stored density: 8 of 10 stores 3, an arrow in every third cell,
    // and 10 stores 1, the densest. LoadXYZOptions turns it back the same way.
    if (Extended* e = firstElement(12)) *e = DensitySB->maximum() - p + 1;
    if (!Filling) Repaint();
  });
  connect(LengthSB, &QSlider::valueChanged, this, [this, firstElement](int p) {
    LengthSample->update();
    if (Extended* e = firstElement(14)) *e = p;
    if (!Filling) Repaint();
  });
  connect(ArrowHeadSB, &QSlider::valueChanged, this, [this, element](int p) {
    LengthSample->update();
    if (Extended* e = element(15)) *e = p;
    if (!Filling) Repaint();
  });
  connect(SuperimposeCB, &QCheckBox::toggled, this, [this, element](bool on) {
    if (Extended* e = element(16)) *e = on ? 1 : 0;
    if (!Filling) Repaint();
  });
  connect(BandedUpdateButton, &QPushButton::clicked, this, [this] {
    if (ShownCurve < 0) return;
    // The place is kept in a local variable because the set-up may exchange the curve itself; the
    // place still finds its line afterwards.
    const int place = ShownCurve;
    // "Update Contours": the X-Y-Z set-up in its update mode on the curve.
    if (const auto& seam = PlotTestSeams().UpdateContours) seam(*this, place);
    else OpenContourUpdate(Plot(), place, BandedLegendBox->isChecked(), this);
    // The set-up may have renamed the plot, changed the legend and put a new
    // curve in the place of the shown one.
    TitleEdit->setText(Text(Plot().PlotName));
    {
      // Blocked, the box does not write the legend setting back or ask for a repaint of its own;
      // one repaint follows at the end.
      const QSignalBlocker block(BandedLegendBox);
      BandedLegendBox->setChecked(Plot().Settings.ColorBandLegend != 0);
    }
    if (TPlotCurveRec* c = Shown()) {
      // Dragged lines can stand away from their curve's place, so the line is looked up. When none
      // is found, LineOfCurve gives -1 and item(-1) is null, which the condition catches.
      if (QListWidgetItem* item = PlotListBox->item(LineOfCurve(place))) item->setText(Text(CurveLabel(*c)));
      // Y values 11 (gradient arrows when positive) and 6 (full spectrum),
      // counted from 0: what the boxes' own reactions write.
      if (c->YValues.size() >= 12) {
        GradientCB->setChecked(c->YValues[11] > 0);
        FullSpectrumCB->setChecked(c->YValues[6] > 0);
      }
    }
    Repaint();
  });
}

void TModPlot::Repaint() { form_.RequestRepaint(); }

// The kind is tested before it is used as an index, so kinds outside 1 to 4 do not reach
// TableForms. Automatic update is offered where this is true.
bool TModPlot::HasTableWindow(const TPlotCurveRec& c) const {
  return c.TableKind >= 1 && c.TableKind <= 4 && Tables.TableForms[static_cast<size_t>(c.TableKind)];
}

// Has to run after construction and before the dialog is run. The order matters: the working plot
// is freshened first, HasX2 and HasY2 are found before FillCurveList because the axis buttons
// depend on them, and open_ is taken before the list renumbers the curves. A plot number out of
// range leaves the controls unfilled.
void TModPlot::FormActivate() {
  SubDialogsAllowed = true;
  draggingArmed_ = false;
  WidthUnits->setText(Text(unit_));
  HeightLabel->setText(Text(unit_));
  const int n = form_.WorkingPlotNumber();
  if (n < 1 || n > Plots.Count()) return;
  form_.MPRFreshen(n);
  TPlotWorkingCopy& p = Plot();
  // The old frame corner is set before the copy into open_, so a cancelled dialog brings back this
  // corner along with the rest of the plot.
  p.OldFrameRight = p.Settings.PlotRect.Right;
  p.OldFrameBottom = p.Settings.PlotRect.Bottom;
  MajorTickSpin->setValue(p.Settings.MajorTickSize);
  MinorTickSpin->setValue(p.Settings.MinorTickSize);
  AnimationGroup->setVisible(p.Settings.TimeSequence != 0);
  // Under the time-sequence group the buttons stand wider apart; OK stays at
  // the left edge of "White background".
  buttonRow_->setSpacing(p.Settings.TimeSequence != 0 ? 15 : -1);
  HasX2 = HasY2 = false;
  for (const TPlotCurveRec& c : p.Settings.Curves) {
    HasX2 = HasX2 || c.XSide == 2;
    HasY2 = HasY2 || c.YSide == 2;
  }
  // Cancel puts back the plot as it is now.
  open_ = p;
  DeletedCurves.clear();
  FillCurveList();
  // A plot that opens with a curve on a second axis cannot have X and Y exchanged: ApplyChanges
  // leaves ExchangeXY out while this box is disabled.
  if (HasX2 || HasY2) {
    XChange->setChecked(false);
    XChange->setEnabled(false);
  }
  TitleEdit->setText(tabTextOf());
  SetMessageParam(1, std::to_string(n));
  setWindowTitle(Text(MessageText(msgModifyPlotCaption) + ": " + Engine(TitleEdit->text())));
  SelectedCount = 1;
}

QString TModPlot::tabTextOf() const {
  const int n = form_.WorkingPlotNumber();
  return n >= 1 && n <= form_.TabBar()->count() ? form_.TabBar()->tabText(n - 1) : QString();
}

// Builds the lines anew in the order of the curves, without stored numbers, and shows and selects
// the last curve. With no curves left ShownCurve becomes -1, SetPlotLineInfo returns at once, and
// the controls keep what they showed before.
void TModPlot::FillCurveList() {
  Filling = true;
  PlotListBox->clear();
  TCurveChain& curves = Plot().Settings.Curves;
  RenumberCurves(curves);
  for (const TPlotCurveRec& c : curves) PlotListBox->addItem(Text(CurveLabel(c)));
  XChange->setVisible(ExchangeOffered(curves));
  XChange->setChecked(false);
  ShownCurve = static_cast<int>(curves.size()) - 1;
  SetPlotLineInfo();
  if (PlotListBox->count() > 0) {
    PlotListBox->setCurrentRow(PlotListBox->count() - 1);
    PlotListBox->item(PlotListBox->count() - 1)->setSelected(true);
  }
  SelectedCount = PlotListBox->selectedItems().size();
  Filling = false;
}

// The blocked signal keeps ErrorBarsClick from running, which would change the curve's bars and
// could open the error-bar dialog although the user ticked nothing.
void TModPlot::SetErrorBox(QCheckBox* box, bool checked, bool enabled) {
  const QSignalBlocker b(box);
  box->setChecked(checked);
  box->setEnabled(enabled);
}

void TModPlot::LoadXYZOptions() {
  TPlotCurveRec* c = Shown();
  // The last value read below is YValues[15], so a curve with fewer than 16 values is left alone.
  if (!c || c->YValues.size() < 16) return;
  const bool filling = Filling;
  Filling = true;
  // The reverse of the slider's handler: a stored 3 gives 10 - 3 + 1 = 8. The absolute value is
  // taken because a negative density stands for a gradient that is switched off.
  DensitySB->setValue(DensitySB->maximum() - RoundHalfAwayToInt(std::fabs(static_cast<double>(c->YValues[11]))) + 1);
  LengthSB->setValue(RoundHalfAwayToInt(static_cast<double>(c->YValues[13])));
  ArrowHeadSB->setValue(RoundHalfAwayToInt(static_cast<double>(c->YValues[14])));
  SuperimposeCB->setChecked(RoundHalfAwayToLong(static_cast<double>(c->YValues[15])) != 0);
  Filling = filling;
}

void TModPlot::SetPlotLineInfo() {
  TPlotCurveRec* c = Shown();
  if (!c) return;
  // The old state is put back at the end instead of false, so a call from inside FillCurveList
  // does not end the filling that is still going on there.
  const bool filling = Filling;
  Filling = true;
  // The record of exchanges starts afresh with the curve shown: an unticked box now means the axes
  // as they stand, even if they were exchanged earlier in this dialog.
  ExchangeCount = 0;
  XChange->setChecked(false);
  ExchangeState = false;
  // isVisibleTo is asked because this also runs before the dialog is on the screen, when isVisible
  // would be false for the group in either case.
  if (AnimationGroup->isVisibleTo(this)) {
    SpinFrame->setValue(std::abs(c->FrameNumber));
    // The sign carries the comparison: 12 shows as "=" with 12, -12 as ">=" with 12, and 0 as ">="
    // with 0. ApplyChanges stores the same signs again.
    EqualGreaterCB->setCurrentIndex(SpinFrame->value() > 0 && c->FrameNumber > 0 ? 0 : 1);
  }
  // Three cases follow. A band curve swaps the per-curve group for the X-Y-Z options; a curve
  // whose table has no window gets locked axis buttons and no automatic update; a curve with a
  // table window can change both.
  const bool xyz = c->CurveKind == CurveKindBands;
  GroupBox3->setVisible(!xyz);
  for (QWidget* w : {static_cast<QWidget*>(BandedLegendBox), static_cast<QWidget*>(GradientCB),
                     static_cast<QWidget*>(BandedUpdateButton), static_cast<QWidget*>(FullSpectrumCB)})
    w->setVisible(xyz);
  BandedUpdateButton->setEnabled(xyz);
  GradientBox->setVisible(false);
  if (xyz) {
    XChange->setVisible(false);
    FullSpectrumCB->setChecked(c->YValues.size() >= 7 && c->YValues[6] > 0);
    BandedLegendBox->setChecked(Plot().Settings.ColorBandLegend != 0);
    GradientCB->setChecked(c->YValues.size() >= 12 && c->YValues[11] > 0);
    GradientBox->setVisible(GradientCB->isChecked());
    if (GradientCB->isChecked()) LoadXYZOptions();
    AutoUpdate->setChecked(false);
    AutoUpdate->setEnabled(false);
    HotWirePropsB->setEnabled(false);
  } else if (!HasTableWindow(*c)) {
    AutoUpdate->setChecked(false);
    AutoUpdate->setEnabled(false);
    HotWirePropsB->setEnabled(false);
    const bool table = c->TableKind >= 1 && c->TableKind <= 4;
    (c->XSide == 2 && !table ? X2RB : X1RB)->setChecked(true);
    (c->YSide == 2 && !table ? Y2RB : Y1RB)->setChecked(true);
    for (QRadioButton* rb : {X1RB, X2RB, Y1RB, Y2RB}) rb->setEnabled(false);
  } else {
    AutoUpdate->setEnabled(true);
    AutoUpdate->setChecked(c->HotWire != 0);
    HotWirePropsB->setEnabled(c->HotWire != 0);
    X1RB->setEnabled(true);
    X2RB->setEnabled(HasX2);
    (c->XSide == 1 ? X1RB : X2RB)->setChecked(true);
    Y1RB->setEnabled(true);
    // The right axis can be created here, given a second curve to stay on the left one. X2 has no
    // such way in: its button opens only when a curve already uses that axis, because ApplyChanges
    // has steps for a new Y2 axis and none for a new X2.
    Y2RB->setEnabled(HasY2 || Plot().Settings.Curves.size() > 1);
    (c->YSide == 1 ? Y1RB : Y2RB)->setChecked(true);
  }
  LineBox->setCurrentIndex(std::clamp<int>(c->LineType, 0, 8));
  // The index shown and the stored type are remembered together. A line type of 12 is clamped to
  // entry 8; if the entry is still 8 on applying, ApplyChanges writes 12 back and not 8.
  // FilledSymbolIndex and FilledSymbol do the same for symbols beyond the list.
  FilledLineIndex = LineBox->currentIndex();
  FilledLineType = c->LineType;
  ColorBox->setCurrentIndex(std::clamp<int>(c->Color, 0, 15));
  SizeTrack->setValue(c->SymbolSize);
  // A curve of 50 points allows 1 to 49; one with a single point or none still gets 1, so the
  // range cannot turn around. The range is set before the value, which would otherwise be cut to
  // the range of the curve shown before.
  SpinShow->setRange(1, std::max(1, c->PointTotal() - 1));
  SpinShow->setValue(std::max<int>(1, c->SymbolEvery));
  const TSmoothChoice s = SmoothingOfCode(c->Smoothing);
  SmoothChkBox->setChecked(s.On);
  // An unknown smoothing code leaves the method and points of the curve shown before in their
  // controls.
  if (s.Known) {
    SplineBox->setCurrentIndex(s.Method);
    SplineBox->setEnabled(s.On);
    SmoothPts->setVisible(s.On && s.Method != SmoothCubicSpline);
    if (s.Method != SmoothCubicSpline) SmoothPts->setValue(s.Points);
  }
  // A kind above 21 draws as the kind it reduces to, and the list shows that.
  const int listed = NormalPlotSymbolKind(c->Symbol);
  SymbolBox->setCurrentIndex(listed >= 0 && listed <= 21 ? listed : 0);
  static_cast<TSymbolList*>(SymbolBox)->OpenOn(c->Symbol);
  FilledSymbolIndex = SymbolBox->currentIndex();
  FilledSymbol = c->Symbol;
  // Set here as well as in the list's handler, because a combo box sends no signal when the new
  // index equals the old one.
  SizeTrack->setEnabled(c->Symbol > 0);
  SpinShow->setEnabled(c->Symbol > 0);
  // The error-bar boxes follow the curve without opening their dialog.
  SubDialogsAllowed = false;
  const bool table = c->TableKind >= 1 && c->TableKind <= 4;
  SetErrorBox(ErrorBarsXCB, table && (c->ErrorBars[AxisX] || c->PlusErrorKind[AxisX] > 0), table);
  SetErrorBox(ErrorBarsYCB, table && (c->ErrorBars[AxisY] || c->PlusErrorKind[AxisY] > 0), table);
  SubDialogsAllowed = true;
  ShowSize();
  // These settings belong to the whole plot but are loaded again with each curve shown, as is the
  // size above. An edit to them that was not applied is lost when another line is selected; the
  // tick sizes, filled in FormActivate, stay as typed.
  const TPlotSettingsRec& st = Plot().Settings;
  BorderColorBox->setCurrentIndex(std::clamp<int>(st.BorderColor, 0, 16));
  WhiteBG->setChecked(st.BackgroundWhite == 1);
  GridColorBox->setCurrentIndex(std::clamp<int>(st.GridColor, 0, 15));
  GridLineBox->setCurrentIndex(st.GridLineType == 1 ? 1 : 0);
  BorderLineBox->setCurrentIndex(st.BorderThick ? 1 : 0);
  Filling = filling;
}

void TModPlot::ShowSize() {
  const bool cm = unit_ == "cm";
  const TPlotFrameLook l = PlotLookOf(Plot(), cm, PlotPixelsPerInch(Plot().Settings, true), PlotPixelsPerInch(Plot().Settings, false));
  Width->setText(Text(SizeText(l.Width, cm)));
  Height->setText(Text(SizeText(l.Height, cm)));
}

// Stored numbers count from 1 and the result from 0: a line that carries 3 gives 2. A line without
// a number stands at its curve's own place. -1 means there is no such line.
int TModPlot::CurveOfLine(int line) const {
  if (line < 0 || line >= PlotListBox->count()) return -1;
  // A line dragged to another place keeps the number of its curve until
  // Apply puts the curves in the list's order.
  const QVariant moved = PlotListBox->item(line)->data(Qt::UserRole);
  return moved.isValid() ? moved.toInt() - 1 : line;
}

int TModPlot::LineOfCurve(int place) const {
  for (int line = 0; line < PlotListBox->count(); ++line)
    if (CurveOfLine(line) == place) return line;
  return -1;
}

// Gives curve numbers counted from 1, not line numbers. Sorting is needed after a drag: if the
// lines stand for curves 3, 1 and 2 and the first two are selected, the result is 1, 3.
std::vector<int> TModPlot::SelectedPlaces() const {
  std::vector<int> places;
  for (int i = 0; i < PlotListBox->count(); ++i)
    if (PlotListBox->item(i)->isSelected()) places.push_back(CurveOfLine(i) + 1);
  std::sort(places.begin(), places.end());
  return places;
}

// A source chosen with the Data button but not yet applied is dropped as soon as the selection or
// the current line changes. This happens before ShownCurve moves on, so the choice cannot end up
// on another curve. With nothing selected OK is disabled, which leaves Cancel as the way out.
void TModPlot::PlotListBoxClick() {
  DiscardPendingSources(PendingSources, Plot().Settings.Curves);
  const int place = CurveOfLine(PlotListBox->currentRow());
  TCurveChain& curves = Plot().Settings.Curves;
  ShownCurve = place >= 0 && place < static_cast<int>(curves.size()) ? place : -1;
  SetPlotLineInfo();
  SelectedCount = static_cast<int>(SelectedPlaces().size());
  const bool any = SelectedCount > 0;
  OKBtn->setEnabled(any);
  Delete->setEnabled(any);
  DumpDataBtn->setEnabled(any);
  for (QGroupBox* g : {GroupBox4, GroupBox5, ErrorBarGB}) SetGroupEnabled(g, SelectedCount <= 1);
}

void TModPlot::Refuse(QLineEdit* box) {
  box->setFocus();
  box->selectAll();
  ThrottledBeep();
}

// Works in a fixed order: the dragged list order, the axis sides, the look of the shown curve, its
// data source, its error bars, the look of the plot, the exchange of axes, and last the other
// selected curves. It returns false when a size is refused or the source data is not found, and OK
// then keeps the dialog open. Steps already done stay done, so false does not mean an unchanged
// plot. With no curve shown it returns true and leaves the plot's look alone.
bool TModPlot::ApplyChanges(bool final) {
  TPlotWorkingCopy& p = Plot();
  TCurveChain& curves = p.Settings.Curves;
  if (Reordered->isVisibleTo(this)) {
    // The list's order (each line keeps its curve number as data).
    std::vector<int> order;
    for (int i = 0; i < PlotListBox->count(); ++i) order.push_back(PlotListBox->item(i)->data(Qt::UserRole).toInt());
    // The number is saved before the curves move. With the order 3, 1, 2 and curve 3 shown, the
    // match is at index 0, so ShownCurve goes from 2 to 0 and still means the same curve.
    const int shownNumber = ShownCurve + 1;
    if (ReorderCurves(curves, order)) {
      for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == shownNumber) ShownCurve = static_cast<int>(i);
      // A source change waiting for Apply belongs to its curve, not to the
      // place the curve had when it was chosen.
      for (TPendingSource& pending : PendingSources)
        for (size_t i = 0; i < order.size(); ++i)
          if (order[i] == pending.Place) {
            pending.Place = static_cast<int>(i + 1);
            // Place has just been overwritten, so searching on would compare the new number. With
            // the order 2, 3, 1 a change waiting for curve 2 moves to place 1; without the break
            // the 1 at the end would match too and send it on to place 3.
            break;
          }
      for (int i = 0; i < PlotListBox->count(); ++i) {
        PlotListBox->item(i)->setText(Text(CurveLabel(curves[static_cast<size_t>(i)])));
        // Line and curve agree again, so the number is removed and CurveOfLine goes back to using
        // the line itself.
        PlotListBox->item(i)->setData(Qt::UserRole, QVariant());
      }
    }
    Reordered->hide();
  }
  TPlotCurveRec* c = Shown();
  if (!c) return true;
  // Taken before the curve's look is written: the carrying step at the end compares it with the
  // new look to tell what this pass changed.
  const TCurveLook before = CurveLookOf(*c);
  if (HasX2) c->XSide = X1RB->isChecked() ? 1 : 2;
  if (HasY2) {
    c->YSide = Y1RB->isChecked() ? 1 : 2;
  } else if (Y2RB->isChecked() && c->YSide != 2) {
    // The first curve sent to the right axis has to bring that axis into being: it borrows the
    // number format of its X axis and gets a title, automatic scaling and a first scale. HasY2 is
    // set at the end, so later passes take the plain branch above.
    c->YSide = 2;
    c->LabelFormat[AxisY] = c->LabelFormat[AxisX];
    AddY2AxisTitle(p, *c);
    p.Settings.AutoScale[AxisRight] = 1;
    ScaleNewRightAxis(*c);
    if (const int dx = KeepToolBarClearOfRightAxis(p); dx > 0) {
      // The window grows by the width the right axis took, so the plot keeps its room. A maximized
      // or minimized window is left at its size.
      if (QMdiSubWindow* sub = form_.SubWindow(); sub && !sub->isMaximized() && !sub->isMinimized())
        sub->resize(sub->width() + dx, sub->height());
      if (form_.PlotLoaded) form_.PlotLoaded();  // the tool bar goes to its new place
    }
    HasY2 = true;
  }
  if (HasX2 || HasY2) {
    // A curve on a second axis takes that axis's scale from a curve already on it.
    for (const TPlotCurveRec& o : curves) {
      if (&o == c) continue;
      // Sides are compared, not just the second axis: a curve moved back to side 1 takes over the
      // scale used there. Where several curves match, the last one in the chain decides.
      if (HasX2 && o.XSide == c->XSide) {
        c->ScaleMin[AxisX] = o.ScaleMin[AxisX];
        c->ScaleMax[AxisX] = o.ScaleMax[AxisX];
        c->ScaleInterval[AxisX] = o.ScaleInterval[AxisX];
        c->LabelDigits[AxisX] = o.LabelDigits[AxisX];
        c->LabelFormat[AxisX] = o.LabelFormat[AxisX];
      }
      if (HasY2 && o.YSide == c->YSide) {
        c->ScaleMin[AxisY] = o.ScaleMin[AxisY];
        c->ScaleMax[AxisY] = o.ScaleMax[AxisY];
        c->ScaleInterval[AxisY] = o.ScaleInterval[AxisY];
        c->LabelDigits[AxisY] = o.LabelDigits[AxisY];
        c->LabelFormat[AxisY] = o.LabelFormat[AxisY];
      }
    }
  }
  // Also called at the end, but a refused size returns before that, and the labels should follow
  // the new axis sides in that case too.
  RefreshLineLabels();
  TCurveLook look = before;
  look.LineType = LineBox->currentIndex() == FilledLineIndex ? FilledLineType
                                                             : static_cast<int16_t>(LineBox->currentIndex());
  look.Symbol = SymbolBox->currentIndex() == FilledSymbolIndex ? FilledSymbol
                                                               : static_cast<int16_t>(SymbolBox->currentIndex());
  look.Color = static_cast<int16_t>(ColorBox->currentIndex());
  look.SymbolSize = static_cast<int16_t>(SizeTrack->value());
  // Digits still being typed are taken over now, and a number that is too large is brought down by
  // fixup, so value() matches what the user sees.
  SpinShow->interpretText();
  look.SymbolEvery = static_cast<int16_t>(SpinShow->value());
  TSmoothChoice s;
  s.On = SmoothChkBox->isChecked();
  s.Method = SplineBox->currentIndex() < 0 ? -1 : SplineBox->currentIndex();
  s.Points = SmoothPts->value();
  look.Smoothing = SmoothingCode(s, c->Smoothing);
  look.HotWire = AutoUpdate->isChecked() ? 1 : 0;
  if (AnimationGroup->isVisibleTo(this))
    look.FrameNumber = static_cast<int16_t>(EqualGreaterCB->currentIndex() == 1 ? -SpinFrame->value() : SpinFrame->value());
  // A band curve keeps its options in its Y values, which their handlers write directly; the
  // hidden line and symbol controls must not overwrite its look.
  if (c->CurveKind != CurveKindBands) SetCurveLook(*c, look);
  const int place = ShownCurve + 1;
  // Noted before the source is updated, because that update can drop the error values and the
  // boxes have to follow afterwards.
  TAxisPair<bool> hadBars{};
  for (int axis : {AxisX, AxisY}) hadBars[static_cast<size_t>(axis)] = !c->PlusErrors[static_cast<size_t>(axis)].empty();
  bool sourceOk = true;
  // A source that cannot be read turns automatic update off and makes the result false, but the
  // remaining steps still run. The curve is asked for again afterwards because the update may have
  // put another one in its place.
  if (!FixHotWireUpdate(PendingSources, curves, place)) {
    DisplayMessage(MessageText(msgPlotDataNotFound), 4, true);
    c = Shown();
    AutoUpdate->setChecked(false);
    sourceOk = false;
  }
  c = Shown();
  // A new row range drops the curve's error bars: the boxes say so at once,
  // without opening the error-bar dialog.
  for (int axis : {AxisX, AxisY})
    if (hadBars[static_cast<size_t>(axis)] && c->PlusErrors[static_cast<size_t>(axis)].empty()) {
      QCheckBox* box = axis == AxisX ? ErrorBarsXCB : ErrorBarsYCB;
      SetErrorBox(box, false, box->isEnabled());
    }
  // Clearing the box takes away the flag and keeps the values, so ticking it again brings the bars
  // back; OKBtnClick drops them for good. A ticked box without values leaves the flag as it was.
  if (!ErrorBarsXCB->isChecked()) c->ErrorBars[AxisX] = 0;
  else if (!c->PlusErrors[AxisX].empty()) c->ErrorBars[AxisX] = 1;
  if (!ErrorBarsYCB->isChecked()) c->ErrorBars[AxisY] = 0;
  else if (!c->PlusErrors[AxisY].empty()) c->ErrorBars[AxisY] = 1;
  // The plot's look; a refused size ends here.
  const bool cm = unit_ == "cm";
  TPlotFrameLook l;
  l.Centimetres = cm;
  l.BackgroundWhite = WhiteBG->isChecked() ? 1 : 0;
  l.BorderColor = static_cast<int16_t>(BorderColorBox->currentIndex());
  l.GridColor = static_cast<int16_t>(GridColorBox->currentIndex());
  l.GridLineType = static_cast<int16_t>(std::max(0, GridLineBox->currentIndex()));
  l.BorderThick = BorderLineBox->currentIndex() == 1 ? 1 : 0;
  l.MajorTickSize = static_cast<int16_t>(MajorTickSpin->value());
  l.MinorTickSize = static_cast<int16_t>(MinorTickSpin->value());
  bool widthOk = TryParseNumber(Engine(Width->text()), l.Width);
  bool heightOk = TryParseNumber(Engine(Height->text()), l.Height);
  // Text that is not a number goes on as -1, which leaves the verdict on both sizes to
  // ApplyPlotLook and its result.
  if (!widthOk) l.Width = -1;
  if (!heightOk) l.Height = -1;
  const TLookRefusal r = ApplyPlotLook(p, l, PlotPixelsPerInch(Plot().Settings, true), PlotPixelsPerInch(Plot().Settings, false));
  // The focus goes to the box at fault. The curve changes made above stay and are repainted, while
  // the exchange and the other selected curves are not reached.
  if (r == LookBadWidth || r == LookBadHeight) {
    Refuse(r == LookBadWidth ? Width : Height);
    Repaint();
    return false;
  }
  // ExchangeState is the tick as last acted upon. Ticking and applying exchanges once; a second
  // Apply with the box still ticked finds both equal and does nothing, where exchanging again
  // would undo the first.
  if (XChange->isEnabled() && XChange->isVisibleTo(this) && XChange->isChecked() != ExchangeState) {
    if (!(final && ExchangeCount > 0)) ExchangeXY(p, Program.ScreenCharWidth, Program.ScreenLineHeight);
    ++ExchangeCount;
    ExchangeState = XChange->isChecked();
  }
  if (SelectedCount >= 2) {
    const TCurveLook shown = CurveLookOf(*c);
    const bool frames = AnimationGroup->isVisibleTo(this);
    for (int k : SelectedPlaces()) {
      // Selected numbers count from 1, the shown curve has its changes already, and a number past
      // the end of the chain is passed over.
      if (k - 1 == ShownCurve || k > static_cast<int>(curves.size())) continue;
      TPlotCurveRec& t = curves[static_cast<size_t>(k - 1)];
      CarryCurveChange(before, shown, t, HasTableWindow(t), frames);
    }
  }
  RefreshLineLabels();
  Repaint();
  return sourceOk;
}

void TModPlot::RefreshLineLabels() {
  const TCurveChain& curves = Plot().Settings.Curves;
  // Lines dragged to another place name their curves until Apply reorders them.
  if (Reordered->isVisibleTo(this) || PlotListBox->count() != static_cast<int>(curves.size())) return;
  for (int i = 0; i < PlotListBox->count(); ++i) {
    const QString label = Text(CurveLabel(curves[static_cast<size_t>(i)]));
    if (PlotListBox->item(i)->text() != label) PlotListBox->item(i)->setText(label);
  }
}

// The dialog works on the shown curve by reference, so its result is not looked at and the plot is
// repainted however it closes. It opens when the user ticks the box, not when the box is cleared.
void TModPlot::ErrorBarsClick(int axis, bool checked) {
  TPlotCurveRec* c = Shown();
  if (!c) return;
  ShowErrorBars(*c, axis, checked);
  if (!checked || !SubDialogsAllowed) return;
  TErrorBarDlg d(*c, axis, this);
  d.FormActivate();
  ExecErrorBarDlg(d);
  Repaint();
}

void TModPlot::HotWirePropsBClick() {
  TPlotCurveRec* c = Shown();
  if (!c) return;
  TSourceChoice start;
  start.Kind = c->TableKind;
  const int off = c->TableKind == tkArrays ? Tables.ArraysFirstRow - 1 : 0;
  start.FirstRow = c->FirstRow + off;
  start.LastRow = c->LastRow + off;
  start.AllRows = c->AllRows != 0;
  start.Tab = c->TabNumber;
  start.Table = c->TableRec;
  start.XColumn = c->SourceColumn[AxisX];
  start.YColumn = c->SourceColumn[AxisY];
  start.XName = c->AxisName[AxisX];
  start.YName = c->AxisName[AxisY];
  // The dialog speaks in the rows the table window shows.
  start.FirstRow -= off;
  start.LastRow -= off;
  THotWirePropDlg d(start, SelectedCount, this);
  d.FormActivate();
  if (ExecHotWireDlg(d) != QDialog::Accepted) return;
  TCurveChain& curves = Plot().Settings.Curves;
  const int place = ShownCurve + 1;
  // The old source is copied before anything is recorded, because the loop below compares the
  // other curves with what the shown curve read until now.
  const int16_t kind = c->TableKind;
  TTableRec* table = c->TableRec;
  // For the shown curve the choice just waits in PendingSources until Apply or OK, and selecting
  // another line discards it. The other selected curves are updated at once in the loop below.
  RecordSourceChange(PendingSources, curves, place, d.Choice, true);
  if (SelectedCount > 1)
    for (int k : SelectedPlaces()) {
      if (k == place || k > static_cast<int>(curves.size())) continue;
      const TPlotCurveRec& o = curves[static_cast<size_t>(k - 1)];
      // Curves that read another table or another kind of table keep their source, even when they
      // are selected.
      if (o.TableKind != kind || o.TableRec != table) continue;
      RecordSourceChange(PendingSources, curves, k, d.Choice, false);
      if (!FixHotWireUpdate(PendingSources, curves, k)) DisplayMessage(MessageText(msgPlotDataNotFound), 4, true);
    }
  Repaint();
}

// Converts the text in the boxes, applied or not, and leaves the plot alone. Both numbers are read
// before anything changes, so a bad entry leaves unit and texts as they were. The new unit
// outlives the dialog only through OK.
void TModPlot::WidthUnitsClick() {
  Extended w = 0, h = 0;
  if (!TryParseNumber(Engine(Width->text()), w)) return Refuse(Width);
  if (!TryParseNumber(Engine(Height->text()), h)) return Refuse(Height);
  const bool toCm = unit_ == "in";
  const Extended k = toCm ? 2.54L : 1 / 2.54L;
  unit_ = toCm ? "cm" : "in";
  TDisplayFormat f;
  f.Kind = fkFixed;
  // Two decimals in both units keep the way back exact enough: 4.00 in becomes 10.16 cm and 4.00
  // in again. With one decimal it would be 10.2 cm and then 4.02 in.
  f.Digits = 2;
  Width->setText(Text(FormatNumberPlain(w * k, f)));
  Height->setText(Text(FormatNumberPlain(h * k, f)));
  WidthUnits->setText(Text(unit_));
  HeightLabel->setText(Text(unit_));
}

void TModPlot::DeleteClick() {
  if (PlotListBox->count() == 0) return;
  // Waiting source changes refer to curves by place, and deleting shifts the places, so they go
  // first.
  DiscardPendingSources(PendingSources, Plot().Settings.Curves);
  DeleteCurves(Plot(), SelectedPlaces(), &DeletedCurves);
  // An order that was dragged but not applied is given up here, since FillCurveList makes the
  // lines anew in the curves' order. The deletion itself still hits the right curves, because
  // SelectedPlaces reads the numbers stored in the lines.
  Reordered->hide();
  FillCurveList();
  Repaint();
}

// Moves the line and not the curve. Dragging the first of three lines to the end leaves lines that
// carry 2, 3 and 1, and ApplyChanges later hands that order to ReorderCurves. A target beyond
// either end is brought back to the nearest line, and an unknown starting line is ignored.
void TModPlot::MoveLine(int from, int to) {
  const int last = PlotListBox->count() - 1;
  if (from < 0 || from > last) return;
  to = std::clamp(to, 0, last);
  if (to == from) return;
  // Lines remember the number of the curve they show until Apply.
  for (int i = 0; i <= last; ++i)
    if (!PlotListBox->item(i)->data(Qt::UserRole).isValid()) PlotListBox->item(i)->setData(Qt::UserRole, i + 1);
  const bool filling = Filling;
  // Taking out and inserting a line changes the current row and the selection; handled as clicks,
  // these would discard waiting source changes and load another curve on the way.
  Filling = true;
  QListWidgetItem* item = PlotListBox->takeItem(from);
  // The target counts in the list without the taken line, so the line ends up exactly at row "to",
  // whether it moved up or down.
  PlotListBox->insertItem(to, item);
  PlotListBox->clearSelection();
  PlotListBox->setCurrentRow(to);
  item->setSelected(true);
  Filling = filling;
  Reordered->show();
}

// The right button drags lines, while events of the left one go on to the list for normal
// selection. Handled right-button events return true, so the list does not act on them as well.
bool TModPlot::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PlotListBox->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      *pressPoint_ = e->position().toPoint();
      if (e->button() == Qt::RightButton) {
        draggingArmed_ = true;
        dragFrom_ = PlotListBox->indexAt(*pressPoint_).row();
        if (dragFrom_ >= 0) {
          PlotListBox->clearSelection();
          // The pressed line becomes the selected and shown curve through the list's own signals,
          // so a drag moves the curve whose options are on view.
          PlotListBox->setCurrentRow(dragFrom_);
        }
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonRelease) {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::RightButton && draggingArmed_) {
        draggingArmed_ = false;
        const QPoint d = e->position().toPoint() - *pressPoint_;
        // Let go outside the list, the drag moves nothing; below its last
        // line, the line goes to the end.
        const QPoint at = e->position().toPoint();
        // A release counts as a drag when the two distances add up to more than 5 pixels: 3 across
        // and 2 down is still a click, 3 and 3 is a drag.
        if (std::abs(d.x()) + std::abs(d.y()) > 5 && dragFrom_ >= 0 && PlotListBox->viewport()->rect().contains(at)) {
          int to = PlotListBox->indexAt(at).row();
          if (to < 0) to = PlotListBox->count() - 1;
          MoveLine(dragFrom_, to);
        }
        return true;
      }
    }
  }
  return TDlgForm::eventFilter(watched, event);
}

// Asks for a name for each selected curve, from the highest number to the lowest. A cancelled
// prompt skips that curve and goes on to the next, and a name already taken beeps. When at least
// one table was made, the last lookup table is shown and the dialog closes.
void TModPlot::DumpDataBtnClick() {
  if (PlotListBox->count() == 0) return;
  bool named = false;
  const std::vector<int> places = SelectedPlaces();
  TCurveChain& curves = Plot().Settings.Curves;
  for (auto it = places.rbegin(); it != places.rend(); ++it) {
    if (*it > static_cast<int>(curves.size())) break;
    std::string name;
    if (!AskLookupName(name)) continue;
    const TPlotDataResult r = PlotDataToLookup(curves[static_cast<size_t>(*it - 1)], name);
    if (r == PlotDataNameTaken) ThrottledBeep();
    if (r == PlotDataMade) named = true;
  }
  if (!named) return;
  ShowTableWindow(tkLookup, static_cast<int32_t>(Tables.TableLists[tkLookup].size()));
  // What was applied stays; the dialog's own OK steps are not run.
  QDialog::accept();
}

// Ends the editing: after a last ApplyChanges the error bars that are switched off are dropped,
// the undo kinds are marked, and title, caption, unit and macro line are stored. If ApplyChanges
// refuses, nothing of this happens and the dialog stays open.
void TModPlot::OKBtnClick() {
  Closing = true;
  if (!ApplyChanges(true)) {
    Closing = false;
    return;
  }
  TPlotWorkingCopy& p = Plot();
  for (TPlotCurveRec& c : p.Settings.Curves) {
    // The boxes describe the shown curve, so the drop by their state is limited to it. The other
    // curves are judged further down by their own error kind.
    if (!ErrorBarsXCB->isChecked() || !ErrorBarsXCB->isEnabled()) {
      if (&c == Shown()) DropErrorBars(c, AxisX);
    }
    if (!ErrorBarsYCB->isChecked() || !ErrorBarsYCB->isEnabled()) {
      if (&c == Shown()) DropErrorBars(c, AxisY);
    }
  }
  DeletedCurves.clear();
  p.UndoKinds |= UndoTexts | UndoObjects | UndoSettingsAndCurves;
  Workspace.DocumentSaved = false;
  const int n = form_.WorkingPlotNumber();
  if (p.Settings.Curves.empty()) {
    // Plots count from 1, and DeletePlot is given the index from 0. The return below skips the
    // title, unit and macro steps, which would otherwise act on a plot that is gone.
    form_.DeletePlot(n - 1);
    // A plot emptied of its curves goes; the first plot is shown then.
    if (Plots.Count() > 0) form_.SelectTab(0);
    QDialog::accept();
    return;
  }
  const QString name = TitleEdit->text().left(80);
  // The tab shows the name as the plot keeps it (a character it cannot
  // hold as "?"), as it will after the document is read again.
  form_.TabBar()->setTabText(n - 1, Text(Engine(name)));
  form_.SetCaption(Engine(name));
  CheckX2Y2Scales(p);
  // Bars switched off are gone for good now.
  for (TPlotCurveRec& c : p.Settings.Curves)
    for (int axis : {AxisX, AxisY})
      if (c.PlusErrorKind[static_cast<size_t>(axis)] <= 0 && !c.PlusErrors[static_cast<size_t>(axis)].empty())
        DropErrorBars(c, axis);
  form_.MPRFreshen(n);
  // The unit becomes the program's here and nowhere else in the dialog, so a unit changed before
  // Cancel is forgotten.
  PlotLengthUnit() = unit_;
  // The macro line takes the sizes as the boxes show them, so they have to go with unit_ as it is
  // now; after a change of unit both were rewritten together.
  MacroLine = ModifyPlotMacroLine(n, Engine(Width->text()), Engine(Height->text()), unit_);
  RecordMacroLine(MacroLine);
  form_.RequestRepaint();
  QDialog::accept();
}

// Assigning open_ brings back everything in the working copy at once, including deleted curves and
// changes made with Apply. The waiting source changes are cleared because they belong to the
// curves being replaced.
void TModPlot::CancelBtnClick() {
  PendingSources.clear();
  TPlotWorkingCopy& p = Plot();
  p = open_;
  DeletedCurves.clear();
  form_.MPRFreshen(form_.WorkingPlotNumber());
  form_.RequestRepaint();
}

// The Cancel button and the Escape key both arrive here, so the plot is restored before the dialog
// closes whichever of them was used.
void TModPlot::reject() {
  CancelBtnClick();
  QDialog::reject();
}

void TModPlot::closeEvent(QCloseEvent* event) {
  // The caption's close button is Cancel.
  event->accept();
  TDlgForm::closeEvent(event);
}

// While a calculation or an animation runs, the dialog is refused with an error code; without a
// plot window or a working plot it returns silently. The dialog is filled before it is run, since
// its constructor leaves the controls empty.
void OpenModifyPlot() {
  if (Run.Calculating || Run.AnimationRunning) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  TPlotForm* form = PlotWindow();
  if (!form || form->WorkingPlotNumber() < 1) return;
  TModPlot d(*form, FrameClientArea());
  d.FormActivate();
  ExecDialog(PlotTestSeams().ExecModifyPlot, d);
}

}  // namespace kov
