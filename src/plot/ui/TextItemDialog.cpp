#include "plot/ui/TextItemDialog.h"

#include <QEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/DrawingCodes.h"
#include "core/Messages.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "core/ui/Drawing.h"
#include "core/ui/TestSeams.h"
#include "core/ui/UnkeptText.h"
#include "plot/PlotAutoUpdate.h"
#include "plot/PlotCurves.h"
#include "plot/PlotEditing.h"
#include "plot/ui/PlotDialogParts.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/PlotPens.h"
#include "plot/ui/PlotTestSeams.h"
#include "plot/ui/PlotText.h"
#include "platform/TextPositions.h"

namespace kov {

namespace {

constexpr int HelpTextItem = 73;
constexpr int32_t msgSelectTextFirst = 498;

const char LowerGreek[] = "abgdezhqiklmnxoprstufcyw";
const char UpperGreek[] = "ABGDEZHQIKLMNXOPRSTUFCYW";
const unsigned char Signs[] = {177, 165, 213, 229, 242, 168, 176, 182, 183, 185, 187, 163,
                               171, 172, 173, 174, 175, 179, 219, 222, 208, 'C', 'C', 'C'};

QString SymbolGlyph(unsigned char c) {
  const char32_t u = SymbolCharToUnicode(c);
  return QString::fromUcs4(&u, 1);
}

}  // namespace

// ---- Symbol grid ---------------------------------------------------------------------------

TSymbolGrid::TSymbolGrid(TPlotTextDlg* dialog) : QWidget(dialog), dialog_(dialog) {
  setMouseTracking(true);
  setFixedSize(6 * CellSize() + 2, 4 * CellSize() + 2);
  hide();
}

int TSymbolGrid::CellSize() const { return std::max(18, 18 * logicalDpiX() / 96); }

unsigned char TSymbolGrid::CellChar(int cell) const {
  if (cell < 1 || cell > 24) return 0;
  if (Kind == 1) return static_cast<unsigned char>(LowerGreek[cell - 1]);
  if (Kind == 2) return static_cast<unsigned char>(UpperGreek[cell - 1]);
  return Signs[cell - 1];
}

int TSymbolGrid::CellAt(QPoint p) const {
  if (p.x() < 1 || p.y() < 1) return 0;
  const int col = (p.x() - 1) / CellSize(), row = (p.y() - 1) / CellSize();
  if (col > 5 || row > 3) return 0;
  return col + 6 * row + 1;
}

void TSymbolGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
  const int s = CellSize();
  QFont f = font();
  f.setPointSize(10);
  p.setFont(f);
  for (int cell = 1; cell <= 24; ++cell) {
    const QRect r(1 + ((cell - 1) % 6) * s, 1 + ((cell - 1) / 6) * s, s, s);
    p.setPen(Qt::gray);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, SymbolGlyph(CellChar(cell)));
    if (Kind == 3 && cell >= 22) {
      // The accent cells: a dot, a bar and a hat over a "C".
      const int cx = r.center().x(), y = r.top() + 3;
      if (cell == 22) p.drawPoint(cx, y);
      if (cell == 23) p.drawLine(cx - 3, y, cx + 3, y);
      if (cell == 24) {
        p.drawLine(cx - 3, y + 2, cx, y);
        p.drawLine(cx, y, cx + 3, y + 2);
      }
    }
    if (cell == highlight_) p.drawRect(r.adjusted(1, 1, -2, -2));
  }
}

void TSymbolGrid::mouseMoveEvent(QMouseEvent* e) {
  const int cell = CellAt(e->position().toPoint());
  if (cell != highlight_) {
    highlight_ = cell;
    update();
  }
}

void TSymbolGrid::mouseReleaseEvent(QMouseEvent* e) {
  const int cell = CellAt(e->position().toPoint());
  hide();
  highlight_ = 0;
  if (cell > 0) dialog_->SymbolCell(Kind, cell);
}

// ---- Preview -------------------------------------------------------------------------------

TTextPreview::TTextPreview(TPlotTextDlg* dialog) : QWidget(dialog), dialog_(dialog) { setMinimumHeight(70); }

void TTextPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
  TPlotTextRec item = dialog_->PreviewItem();
  const TCurveChain& curves = dialog_->Host().WorkingPlot().Settings.Curves;
  const TPlotCanvas canvas = PlotCanvasOf(p, 1);
  TPlotTextPlace place;
  item.TextRect = {5, 5, 999, 999};
  RenderTextMarkup(canvas, false, item, place);
  const int w = item.TextRect.Right - item.TextRect.Left, h = std::abs(item.TextRect.Bottom - item.TextRect.Top);
  const int left = std::max(5, (width() - w) / 2), top = std::max(5, (height() - h) / 2);
  item.TextRect = {static_cast<int16_t>(left), static_cast<int16_t>(top), 999, 999};
  DrawTextItem(canvas, item, curves, place);
}

void TTextPreview::mousePressEvent(QMouseEvent*) { setFocus(); }

// ---- The dialog ----------------------------------------------------------------------------

TPlotTextDlg::TPlotTextDlg(TPlotHost& host, QWidget* parent) : TDlgForm(parent), host_(host) {
  setWindowTitle(QStringLiteral("Format Text Item"));
  HelpContext = HelpTextItem;
  Build();
}

std::vector<TPlotTextRec>& TPlotTextDlg::Texts() { return host_.WorkingPlot().TextItems; }

TPlotTextRec* TPlotTextDlg::Item() {
  auto& t = Texts();
  return ItemIndex >= 0 && ItemIndex < static_cast<int>(t.size()) ? &t[static_cast<size_t>(ItemIndex)] : nullptr;
}

void TPlotTextDlg::Build() {
  auto* top = new QVBoxLayout(this);
  PaintText = new TTextPreview(this);
  top->addWidget(PaintText);

  TextInputBox = new QGroupBox(this);
  {
    auto* g = new QGridLayout(TextInputBox);
    g->addWidget(new QLabel(QStringLiteral("Text"), TextInputBox), 0, 0);
    TextEdit = new QLineEdit(QStringLiteral("New Text"), TextInputBox);
    TextEdit->setMaxLength(240);
    TellUnkeptCharacters(TextEdit, "plot texts");
    TextEdit->installEventFilter(this);
    g->addWidget(TextEdit, 0, 1, 1, 3);
    TextRB = new QRadioButton(QStringLiteral("Text item"), TextInputBox);
    KOVVarRB = new QRadioButton(QStringLiteral("KOV variable"), TextInputBox);
    IntegralRB = new QRadioButton(QStringLiteral("Integral"), TextInputBox);
    TextRB->setChecked(true);
    g->addWidget(TextRB, 1, 1);
    g->addWidget(KOVVarRB, 1, 2);
    g->addWidget(IntegralRB, 1, 3);
    VarInfoPanel = new QWidget(TextInputBox);
    auto* v = new QHBoxLayout(VarInfoPanel);
    v->setContentsMargins(0, 0, 0, 0);
    VariableBox = new QComboBox(VarInfoPanel);
    VariableBox->setMinimumWidth(210);
    ShowVarNameCB = new QCheckBox(QStringLiteral("Show  name"), VarInfoPanel);
    ShowVarUnitsCB = new QCheckBox(QStringLiteral("Show units"), VarInfoPanel);
    AutoUpdateCB = new QCheckBox(QStringLiteral("Auto Update"), VarInfoPanel);
    v->addWidget(VariableBox);
    v->addWidget(ShowVarNameCB);
    v->addWidget(ShowVarUnitsCB);
    v->addWidget(AutoUpdateCB);
    g->addWidget(VarInfoPanel, 2, 0, 1, 4);
    VarInfoPanel->hide();
    for (QRadioButton* b : {TextRB, KOVVarRB, IntegralRB})
      connect(b, &QRadioButton::clicked, this, [this, b] {
        if (b == KOVVarRB) {
          ShowVarNameCB->show();
          ShowVarUnitsCB->show();
          AutoUpdateCB->show();
          if (Item()) Item()->Text = "~";
        } else if (b == IntegralRB) {
          ShowVarNameCB->hide();
          ShowVarUnitsCB->hide();
        }
        HandleTextVar();
        FreshApplyItem = false;
        PaintText->update();
      });
    connect(VariableBox, &QComboBox::activated, this, [this] { VariableBoxChange(); });
    for (QCheckBox* c : {ShowVarNameCB, ShowVarUnitsCB, AutoUpdateCB})
      connect(c, &QCheckBox::clicked, PaintText, [this] { PaintText->update(); });
    connect(TextEdit, &QLineEdit::textEdited, this, [this] { TextChanged(); });
  }
  top->addWidget(TextInputBox);

  GroupBox3 = new QGroupBox(this);
  {
    auto* g = new QGridLayout(GroupBox3);
    g->addWidget(new QLabel(QStringLiteral("Font"), GroupBox3), 0, 0);
    SFontBox = new QComboBox(GroupBox3);
    SFontBox->addItems(PlotFontNames());
    g->addWidget(SFontBox, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Size"), GroupBox3), 0, 2);
    SizeV = new QLineEdit(GroupBox3);
    SizeV->setMaximumWidth(50);
    g->addWidget(SizeV, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Color"), GroupBox3), 1, 0);
    ColorBox = NewPaletteBox(GroupBox3);
    g->addWidget(ColorBox, 1, 1);
    LegendLabel = new QLabel(QStringLiteral("Legend symbol"), GroupBox3);
    g->addWidget(LegendLabel, 1, 2);
    LegendBox = new QComboBox(GroupBox3);
    LegendBox->setIconSize(QSize(48, 14));
    g->addWidget(LegendBox, 1, 3);
    OpaqueBox = new QCheckBox(QStringLiteral("Opaque background"), GroupBox3);
    FrameBox = new QCheckBox(QStringLiteral("Frame text"), GroupBox3);
    g->addWidget(OpaqueBox, 2, 0, 1, 2);
    g->addWidget(FrameBox, 2, 2, 1, 2);
    auto* styles = new QHBoxLayout;
    auto tool = [&](const QString& text, const QString& hint) {
      auto* b = new QToolButton(GroupBox3);
      b->setText(text);
      b->setToolTip(hint);
      styles->addWidget(b);
      return b;
    };
    BoldButton = tool(QStringLiteral("B"), QStringLiteral("bold"));
    ItalicButton = tool(QStringLiteral("I"), QStringLiteral("italic"));
    UnderlineButton = tool(QStringLiteral("U"), QStringLiteral("underline"));
    SuperscriptB = tool(QStringLiteral("x\u00B2"), QStringLiteral("superscript"));
    SubscriptB = tool(QStringLiteral("x\u2082"), QStringLiteral("subscript"));
    NewLineB = tool(QStringLiteral("\u21B5"), QStringLiteral("new line"));
    {
      QFont b = BoldButton->font();
      b.setBold(true);
      BoldButton->setFont(b);
      QFont i = ItalicButton->font();
      i.setItalic(true);
      ItalicButton->setFont(i);
      QFont u = UnderlineButton->font();
      u.setUnderline(true);
      UnderlineButton->setFont(u);
    }
    Symbol1B = tool(QStringLiteral("\u03B4 \u03C9 \u03B8"), QStringLiteral("lowercase Greek letters"));
    Symbol2B = tool(QStringLiteral("\u0394 \u03A9 \u0398"), QStringLiteral("uppercase Greek letters"));
    Symbol3B = tool(QString(), QStringLiteral("useful symbols"));
    styles->addStretch();
    BoldCB = new QCheckBox(QStringLiteral("Bold"), GroupBox3);
    ItalicCB = new QCheckBox(QStringLiteral("Italic"), GroupBox3);
    UnderlineCB = new QCheckBox(QStringLiteral("Underline"), GroupBox3);
    for (QCheckBox* c : {BoldCB, ItalicCB, UnderlineCB}) {
      styles->addWidget(c);
      c->hide();
    }
    g->addLayout(styles, 3, 0, 1, 4);
    auto* orient = new QGroupBox(GroupBox3);
    auto* o = new QHBoxLayout(orient);
    HorizontalBox = new QRadioButton(QStringLiteral("Horizontal"), orient);
    VerticalBox = new QRadioButton(QStringLiteral("Vertical"), orient);
    AngleRB = new QRadioButton(orient);
    OrientationEdit = new QSpinBox(orient);
    OrientationEdit->setRange(-90, 90);
    HorizontalBox->setChecked(true);
    o->addWidget(HorizontalBox);
    o->addWidget(VerticalBox);
    o->addWidget(AngleRB);
    o->addWidget(OrientationEdit);
    o->addWidget(new QLabel(QStringLiteral("deg"), orient));
    o->addStretch();
    g->addWidget(orient, 4, 0, 1, 4);
    connect(BoldButton, &QToolButton::clicked, this, [this] { StyleButton("\\b", BoldFlag); });
    connect(ItalicButton, &QToolButton::clicked, this, [this] { StyleButton("\\i", ItalicFlag); });
    connect(UnderlineButton, &QToolButton::clicked, this, [this] { StyleButton("\\-", UnderlineFlag); });
    connect(SuperscriptB, &QToolButton::clicked, this, [this] { ScriptButton(true); });
    connect(SubscriptB, &QToolButton::clicked, this, [this] { ScriptButton(false); });
    connect(NewLineB, &QToolButton::clicked, this, [this] { NewLineButton(); });
    const std::pair<QToolButton*, int> grids[] = {{Symbol1B, 1}, {Symbol2B, 2}, {Symbol3B, 3}};
    for (const auto& [b, kind] : grids) {
      QToolButton* button = b;
      const int k = kind;
      connect(button, &QToolButton::clicked, this, [this, button, k] {
        Grid1->Kind = k;
        Grid1->move(button->mapTo(this, QPoint(0, button->height())));
        Grid1->raise();
        Grid1->show();
        Grid1->setFocus();
      });
    }
    connect(SFontBox, &QComboBox::activated, this, [this] { FontChange(); });
    connect(LegendBox, &QComboBox::activated, this, [this] { FontChange(); });
    connect(ColorBox, &QComboBox::activated, this, [this] { ColorChange(); });
    connect(SizeV, &QLineEdit::editingFinished, this, [this] { SizeExit(); });
    for (QAbstractButton* w : {static_cast<QAbstractButton*>(OpaqueBox), static_cast<QAbstractButton*>(FrameBox),
                               static_cast<QAbstractButton*>(HorizontalBox),
                               static_cast<QAbstractButton*>(VerticalBox), static_cast<QAbstractButton*>(AngleRB),
                               static_cast<QAbstractButton*>(BoldCB), static_cast<QAbstractButton*>(ItalicCB),
                               static_cast<QAbstractButton*>(UnderlineCB)})
      connect(w, &QAbstractButton::clicked, PaintText, [this] { PaintText->update(); });
  }
  top->addWidget(GroupBox3);
  Grid1 = new TSymbolGrid(this);

  PointIndexGroup = new QGroupBox(QStringLiteral("Link Text to Data Point in Plot"), this);
  {
    auto* g = new QHBoxLayout(PointIndexGroup);
    PlotListBox = new QComboBox(PointIndexGroup);
    PlotListBox->setMinimumWidth(160);
    SpinIndex = new QSpinBox(PointIndexGroup);
    SpinIndex->setRange(0, 9999999);
    SpinX = new QSpinBox(PointIndexGroup);
    SpinY = new QSpinBox(PointIndexGroup);
    SpinX->setRange(-9999, 9999);
    SpinY->setRange(-9999, 9999);
    g->addWidget(PlotListBox, 1);
    g->addWidget(new QLabel(QStringLiteral("Point No:"), PointIndexGroup));
    g->addWidget(SpinIndex);
    g->addWidget(new QLabel(QStringLiteral("Offset   X: "), PointIndexGroup));
    g->addWidget(SpinX);
    g->addWidget(new QLabel(QStringLiteral("Y:"), PointIndexGroup));
    g->addWidget(SpinY);
    connect(PlotListBox, &QComboBox::activated, this, [this] { PlotListBoxChange(); });
  }
  top->addWidget(PointIndexGroup);

  AnimationGroup = new QGroupBox(QStringLiteral("Time Series Display"), this);
  {
    auto* g = new QHBoxLayout(AnimationGroup);
    g->addWidget(new QLabel(QStringLiteral("Display if frame #"), AnimationGroup));
    EqualGreaterCB = new QComboBox(AnimationGroup);
    EqualGreaterCB->addItems({QStringLiteral(" ="), QStringLiteral(">=")});
    SpinFrame = new QSpinBox(AnimationGroup);
    SpinFrame->setRange(0, 100000);
    g->addWidget(EqualGreaterCB);
    g->addWidget(SpinFrame);
    g->addStretch();
  }
  top->addWidget(AnimationGroup);
  AnimationGroup->hide();

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  DeleteBtn = new QPushButton(QStringLiteral("Delete"), this);
  ApplyBtn = new QPushButton(QStringLiteral("Apply"), this);
  OKBtn->setDefault(true);
  buttons->addWidget(OKBtn);
  buttons->addWidget(ApplyBtn);
  buttons->addStretch();
  buttons->addWidget(DeleteBtn);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &TPlotTextDlg::OKBtnClick);
  connect(ApplyBtn, &QPushButton::clicked, this, &TPlotTextDlg::ApplyBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TPlotTextDlg::CancelBtnClick);
  connect(DeleteBtn, &QPushButton::clicked, this, &TPlotTextDlg::DeleteBtnClick);
}

// ---- Activation ----------------------------------------------------------------------------

void TPlotTextDlg::FormActivate() {
  if (host_.WorkingPlotNumber() == 0) return;
  loading_ = true;
  host_.Store();
  Symbol3B->setText(SymbolGlyph(165) + QLatin1Char(' ') + SymbolGlyph(182) + QLatin1Char(' ') + SymbolGlyph(171));
  FreshApplyItem = false;
  TextEdit->setEnabled(true);
  TPlotWorkingCopy& plot = host_.WorkingPlot();
  PlotListBox->clear();
  PlotListBox->addItem(QStringLiteral("not linked"));
  int number = 0;
  for (TPlotCurveRec& c : plot.Settings.Curves) {
    c.CurveNumber = static_cast<int16_t>(++number);
    PlotListBox->addItem(DialogText(CurveLabel(c)));
  }
  PointIndexGroup->show();
  AnimationGroup->setVisible(plot.Settings.TimeSequence != 0);
  if (NewItem) {
    SelectedItems = 0;
    const int16_t font = Settings.Preferences.PlotTextSettings[8 + AxisBottom];
    ItemIndex = AddNewTextItem(plot.TextItems, &plot.Settings.PlotRect, font);
    DeleteBtn->hide();
    ApplyBtn->show();
    SpinFrame->setValue(0);
    EqualGreaterCB->setCurrentIndex(1);
    PlotListBox->setCurrentIndex(0);
    PlotListBoxChange();
  } else {
    SelectedItems = NTextItemsSelected(plot);
    DeleteBtn->show();
    ApplyBtn->hide();
    const TPlotTextRec* it = Item();
    if (it && it->PointNumber >= 1 && std::abs(it->LegendCurve) >= 1 &&
        std::abs(it->LegendCurve) < PlotListBox->count()) {
      PlotListBox->setCurrentIndex(std::abs(it->LegendCurve));
      SpinIndex->setValue(it->PointNumber);
      PlotListBoxChange();
      SpinIndex->setValue(it->PointNumber);
      SpinX->setValue(it->PointOffsetX);
      SpinY->setValue(it->PointOffsetY);
    } else {
      PlotListBox->setCurrentIndex(0);
      PlotListBoxChange();
    }
  }
  FirstNewIndex = ItemIndex;
  LegendBox->clear();
  LegendBox->addItem(QStringLiteral("None"));
  for (const TPlotCurveRec& c : plot.Settings.Curves) {
    QPixmap pm(48, 14);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(ColorOfIndex(c.Color), 1));
    DrawLineStyleSample(p, c.LineType, QRect(0, 0, 48, 14), 0, false);
    if (c.Symbol > 0) DrawPlotSymbol(PlotCanvasOf(p, 1), 24, 7, c.Symbol, c.Color, c.SymbolSize, -1, {0, 0, 48, 14}, 14);
    LegendBox->addItem(QIcon(pm), QString::number(c.CurveNumber));
  }
  if (SelectedItems > 0 && plot.SelectedText >= 0 && plot.SelectedText < static_cast<int>(plot.TextItems.size()))
    ItemIndex = plot.SelectedText;
  TPlotTextRec* it = Item();
  if (!it) {
    loading_ = false;
    return;
  }
  SavedItem = *it;
  WholeFont = it->TextFont;
  WholeSize = it->TextSize;
  WholeColor = it->TextColor;
  UnpackStyleBits(it->TextStyle, BoldFlag, ItalicFlag, UnderlineFlag);
  if (SelectedItems > 1) {
    for (QWidget* w : {static_cast<QWidget*>(PointIndexGroup), static_cast<QWidget*>(TextInputBox),
                       static_cast<QWidget*>(BoldButton), static_cast<QWidget*>(ItalicButton),
                       static_cast<QWidget*>(UnderlineButton), static_cast<QWidget*>(SuperscriptB),
                       static_cast<QWidget*>(SubscriptB), static_cast<QWidget*>(NewLineB),
                       static_cast<QWidget*>(Symbol1B), static_cast<QWidget*>(Symbol2B),
                       static_cast<QWidget*>(Symbol3B), static_cast<QWidget*>(LegendLabel),
                       static_cast<QWidget*>(LegendBox), static_cast<QWidget*>(DeleteBtn),
                       static_cast<QWidget*>(ApplyBtn), static_cast<QWidget*>(PaintText)})
      w->hide();
    TextEdit->clear();
    TextEdit->setEnabled(false);
    for (QCheckBox* c : {BoldCB, ItalicCB, UnderlineCB}) c->show();
    setWindowTitle(QStringLiteral("Format Selected Text Items"));
  } else {
    for (QCheckBox* c : {BoldCB, ItalicCB, UnderlineCB}) c->hide();
    TextEdit->setEnabled(true);
    if (it->VariableIndex == 0) {
      // The item's style goes into codes, which the text box shows.
      it->Text = StyleIntoCodes(it->Text, it->TextStyle);
      it->TextStyle = 0;
    }
    TextEdit->setText(DialogText(it->Text));
  }
  if (it->VariableIndex == 0) {
    TextRB->setChecked(true);
  } else if (it->VariableIndex < 0) {
    IntegralRB->setChecked(true);
    ShowVarNameCB->hide();
    ShowVarUnitsCB->hide();
  } else {
    KOVVarRB->setChecked(true);
    ShowVarNameCB->setChecked(it->ShowVarName != 0);
    ShowVarUnitsCB->setChecked(it->ShowVarUnits != 0);
  }
  HandleTextVar();
  SFontBox->setCurrentIndex(std::clamp<int>(it->TextFont, 0, SFontBox->count() - 1));
  ColorBox->setCurrentIndex(std::clamp<int>(it->TextColor, 0, ColorBox->count() - 1));
  SizeV->setText(QString::number(it->TextSize));
  if (it->Orientation == 1) VerticalBox->setChecked(true);
  else if (it->Orientation == 2) AngleRB->setChecked(true);
  else HorizontalBox->setChecked(true);
  OrientationEdit->setValue(std::abs(it->Angle) > 90 ? 0 : it->Angle);
  if (AnimationGroup->isVisibleTo(this)) {
    SpinFrame->setValue(std::abs(it->FrameNumber));
    EqualGreaterCB->setCurrentIndex(it->FrameNumber < 1 ? 1 : 0);
  }
  OpaqueBox->setChecked(it->Opaque != 0);
  FrameBox->setChecked(it->Framed != 0);
  LegendBox->setCurrentIndex(it->LegendCurve < 0 || it->LegendCurve >= LegendBox->count() ? 0 : it->LegendCurve);
  CheckInclined();
  if (SelectedItems > 1) {
    BoldCB->setChecked(it->Text.find("\\b") != std::string::npos || BoldFlag);
    ItalicCB->setChecked(it->Text.find("\\i") != std::string::npos || ItalicFlag);
    UnderlineCB->setChecked(it->Text.find("\\-") != std::string::npos || UnderlineFlag);
  } else if (TextRB->isChecked()) {
    TextEdit->setFocus();
  } else {
    VariableBox->setFocus();
  }
  loading_ = false;
  PaintText->update();
}

void TPlotTextDlg::HandleTextVar() {
  TPlotTextRec* it = Item();
  VariableBox->clear();
  curveOfIntegralEntry_.clear();
  const bool value = KOVVarRB->isChecked(), integral = IntegralRB->isChecked();
  VarInfoPanel->setVisible(value || integral);
  for (QToolButton* b : {Symbol1B, Symbol2B, Symbol3B}) b->setVisible(!(value || integral) && SelectedItems <= 1);
  for (QToolButton* b : {SuperscriptB, SubscriptB, NewLineB}) b->setEnabled(!(value || integral));
  if (!it) return;
  if (value) {
    VariableBox->setMinimumWidth(210);
    const TProblemRec* m = Workspace.MainProblem;
    int chosen = -1;
    if (m)
      for (int i = 1; i <= m->Model.VariableCount; ++i)
        if (const TVariableRec* v = m->Var(i)) {
          VariableBox->addItem(DialogText(v->Name), i);
          if (i == it->VariableIndex) chosen = VariableBox->count() - 1;
        }
    if (chosen >= 0) {
      VariableBox->setCurrentIndex(chosen);
      ShowVarNameCB->setChecked(it->ShowVarName != 0);
      ShowVarUnitsCB->setChecked(it->ShowVarUnits != 0);
      AutoUpdateCB->setChecked(it->AutoUpdateValue != 0);
    } else if (VariableBox->count() > 0) {
      VariableBox->setCurrentIndex(0);
      it->Text = "~";
      ShowVarNameCB->setChecked(true);
      ShowVarUnitsCB->setChecked(true);
      AutoUpdateCB->setChecked(false);
      it->VariableIndex = static_cast<int16_t>(VariableBox->itemData(0).toInt());
    }
  } else if (integral) {
    VariableBox->setMinimumWidth(325);
    const TCurveChain& curves = host_.WorkingPlot().Settings.Curves;
    for (size_t k = 0; k < curves.size(); ++k) {
      VariableBox->addItem(DialogText(CurveLabel(curves[k])));
      curveOfIntegralEntry_.push_back(static_cast<int>(k));
    }
    const int entry = it->VariableIndex < 0 ? -it->VariableIndex - 1 : -1;
    if (entry >= 0 && entry < VariableBox->count()) {
      VariableBox->setCurrentIndex(entry);
      AutoUpdateCB->setChecked(it->AutoUpdateValue != 0);
    } else if (VariableBox->count() > 0) {
      VariableBox->setCurrentIndex(0);
      AutoUpdateCB->setChecked(false);
      VariableBoxChange();
      AutoUpdateCB->setChecked(false);
    }
  }
}

void TPlotTextDlg::VariableBoxChange() {
  TPlotTextRec* it = Item();
  const int index = VariableBox->currentIndex();
  if (!it || index < 0) return;
  if (KOVVarRB->isChecked()) {
    it->VariableIndex = static_cast<int16_t>(VariableBox->currentData().toInt());
  } else if (IntegralRB->isChecked()) {
    it->VariableIndex = static_cast<int16_t>(-(index + 1));
    it->AutoUpdateValue = 1;
    AutoUpdateCB->setChecked(true);
    if (index < static_cast<int>(curveOfIntegralEntry_.size())) {
      const TPlotCurveRec& c =
          host_.WorkingPlot().Settings.Curves[static_cast<size_t>(curveOfIntegralEntry_[static_cast<size_t>(index)])];
      it->Text = IntegralItemText(c.AxisName[AxisY], c.AxisName[AxisX], CurveIntegralText(c));
    }
  }
  FreshApplyItem = false;
  PaintText->update();
}

// ---- The text and its codes ------------------------------------------------------------------

bool TPlotTextDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TextEdit) {
    // Seen before the box handles the event: on leaving, the selection it is
    // about to drop is kept for the font, size and colour boxes.
    if (event->type() == QEvent::FocusOut) {
      leftSelStart_ = TextEdit->hasSelectedText() ? TextEdit->selectionStart() : TextEdit->cursorPosition();
      leftSelLength_ = TextEdit->hasSelectedText() ? static_cast<int>(TextEdit->selectedText().size()) : 0;
    } else if (event->type() == QEvent::FocusIn) {
      leftSelStart_ = -1;
      leftSelLength_ = 0;
    }
  }
  return TDlgForm::eventFilter(watched, event);
}

TTextSelection TPlotTextDlg::Selection() const {
  TTextSelection t;
  const QString shown = TextEdit->text();
  t.Text = EngineText(shown);
  // The edit counts UTF-16 units (an emoji is two); the selection is the
  // engine text's.
  int start = TextEdit->hasSelectedText() ? TextEdit->selectionStart() : TextEdit->cursorPosition();
  int length = TextEdit->hasSelectedText() ? static_cast<int>(TextEdit->selectedText().size()) : 0;
  if (!TextEdit->hasSelectedText() && !TextEdit->hasFocus() && leftSelStart_ >= 0 &&
      leftSelStart_ + leftSelLength_ <= static_cast<int>(shown.size())) {
    start = leftSelStart_;
    length = leftSelLength_;
  }
  TTextPositionMap(shown).RangeToEngine(start, length, t.SelStart, t.SelLength);
  return t;
}

void TPlotTextDlg::SetSelection(const TTextSelection& t) {
  const QString shown = DialogText(t.Text);
  TextEdit->setText(shown);
  int start = 0, length = 0;
  TTextPositionMap(shown).RangeToEditor(t.SelStart, t.SelLength, start, length);
  if (length > 0) TextEdit->setSelection(start, length);
  else TextEdit->setCursorPosition(start);
  // Kept in the edit's units, as the focus-out handler keeps them.
  if (!TextEdit->hasFocus()) {
    leftSelStart_ = start;
    leftSelLength_ = length;
  }
  TextChanged();
}

void TPlotTextDlg::TextChanged() {
  if (loading_) return;
  FreshApplyItem = false;
  CheckInclined();
  PaintText->update();
}

void TPlotTextDlg::CheckInclined() {
  const bool plain = TextAllowsAngle(EngineText(TextEdit->text()));
  AngleRB->setEnabled(plain);
  OrientationEdit->setEnabled(plain);
  if (!plain && AngleRB->isChecked()) VerticalBox->setChecked(true);
}

void TPlotTextDlg::StyleButton(const std::string& code, bool& flag) {
  if (!TextRB->isChecked()) {
    flag = !flag;
    PaintText->update();
    return;
  }
  TTextSelection t = Selection();
  ToggleStyleCode(t, code);
  SetSelection(t);
  TextEdit->setFocus();
}

void TPlotTextDlg::ScriptButton(bool superscript) {
  TTextSelection t = Selection();
  if (WrapScript(t, superscript)) SetSelection(t);
  TextEdit->setFocus();
}

void TPlotTextDlg::NewLineButton() {
  TTextSelection t = Selection();
  InsertLineBreak(t);
  SetSelection(t);
  TextEdit->setFocus();
}

void TPlotTextDlg::SymbolCell(int kind, int cell) {
  TTextSelection t = Selection();
  if (kind == 3 && cell >= 22) {
    const char accents[] = {'.', '_', '^'};
    const char* words[] = {"dot", "bar", "hat"};
    if (!AddAccent(t, accents[cell - 22])) {
      SetMessageParam(1, words[cell - 22]);
      DisplayMessage(MessageText(msgSelectTextFirst), 0, true);
      return;
    }
  } else if (kind == 3 && cell == 7) {
    InsertDegree(t);
  } else {
    Grid1->Kind = kind;
    InsertSymbol(t, Grid1->CellChar(cell));
  }
  SetSelection(t);
  TextEdit->setFocus();
}

void TPlotTextDlg::FontChange() {
  if (loading_) return;
  TTextSelection t = Selection();
  if (t.Partial() && TextRB->isChecked()) {
    SetPartFont(t, SFontBox->currentIndex(), WholeFont);
    SFontBox->setCurrentIndex(WholeFont);
    SetSelection(t);
  } else {
    WholeFont = SFontBox->currentIndex();
  }
  PlotListBox->setCurrentIndex(0);
  PlotListBoxChange();
  if (TPlotTextRec* it = Item()) it->PointNumber = 0;
  PaintText->update();
}

void TPlotTextDlg::ColorChange() {
  if (loading_) return;
  TTextSelection t = Selection();
  if (t.Partial() && TextRB->isChecked()) {
    SetPartColor(t, ColorBox->currentIndex(), WholeColor);
    ColorBox->setCurrentIndex(WholeColor);
    SetSelection(t);
  } else {
    WholeColor = ColorBox->currentIndex();
  }
  PaintText->update();
}

void TPlotTextDlg::SizeExit() {
  if (loading_) return;
  bool ok = false;
  const int size = SizeV->text().trimmed().toInt(&ok);
  if (!ok) return;
  TTextSelection t = Selection();
  if (t.Partial() && TextRB->isChecked()) {
    SetPartSize(t, size, WholeSize);
    SizeV->setText(QString::number(WholeSize));
    SetSelection(t);
  } else {
    WholeSize = size;
  }
  PaintText->update();
}

void TPlotTextDlg::PlotListBoxChange() {
  const int curve = PlotListBox->currentIndex();
  if (curve <= 0) {
    SpinIndex->setRange(0, 9999999);
    SpinIndex->setValue(0);
    SpinX->setValue(0);
    SpinY->setValue(0);
    for (QSpinBox* s : {SpinIndex, SpinX, SpinY}) s->setEnabled(false);
    return;
  }
  const TCurveChain& curves = host_.WorkingPlot().Settings.Curves;
  const int points = curve - 1 < static_cast<int>(curves.size()) ? curves[static_cast<size_t>(curve - 1)].PointTotal() : 1;
  SpinIndex->setRange(1, std::max(1, points));
  SpinX->setValue(0);
  SpinY->setValue(0);
  for (QSpinBox* s : {SpinIndex, SpinX, SpinY}) s->setEnabled(true);
  LegendBox->setCurrentIndex(0);
}

// ---- Storing --------------------------------------------------------------------------------

TTextItemChoice TPlotTextDlg::Choice() const {
  TTextItemChoice c;
  c.Kind = KOVVarRB->isChecked() ? 1 : IntegralRB->isChecked() ? 2 : 0;
  c.Text = EngineText(TextEdit->text());
  c.Variable = VariableBox->currentData().toInt();
  c.IntegralEntry = std::max(0, VariableBox->currentIndex());
  c.ShowName = ShowVarNameCB->isChecked();
  c.ShowUnits = ShowVarUnitsCB->isChecked();
  c.AutoUpdate = AutoUpdateCB->isChecked();
  c.Color = ColorBox->currentIndex();
  c.SizeText = EngineText(SizeV->text());
  c.Font = SFontBox->currentIndex();
  c.FrameShown = AnimationGroup->isVisibleTo(this);
  c.Frame = SpinFrame->value();
  c.AtLeast = EqualGreaterCB->currentIndex() == 1;
  c.Orientation = HorizontalBox->isChecked() ? 0 : VerticalBox->isChecked() ? 1 : 2;
  c.Angle = OrientationEdit->value();
  c.Opaque = OpaqueBox->isChecked();
  c.Framed = FrameBox->isChecked();
  c.Legend = std::max(0, LegendBox->currentIndex());
  c.Several = SelectedItems > 1;
  if (c.Several) {
    c.Bold = BoldCB->isChecked();
    c.Italic = ItalicCB->isChecked();
    c.Underline = UnderlineCB->isChecked();
  } else {
    c.Bold = BoldFlag;
    c.Italic = ItalicFlag;
    c.Underline = UnderlineFlag;
  }
  if (PointIndexGroup->isVisibleTo(this) && PlotListBox->currentIndex() > 0) {
    c.LinkCurve = PlotListBox->currentIndex();
    c.PointNumber = SpinIndex->value();
    c.OffsetX = SpinX->value();
    c.OffsetY = SpinY->value();
  }
  return c;
}

TPlotTextRec TPlotTextDlg::PreviewItem() const {
  TPlotTextRec t;
  auto* self = const_cast<TPlotTextDlg*>(this);
  if (const TPlotTextRec* it = self->Item()) t = *it;
  TTextItemChoice c = Choice();
  c.LinkCurve = 0;
  bool ok = false;
  const int size = SizeV->text().trimmed().toInt(&ok);
  c.SizeText = ok && size >= 5 ? std::to_string(size) : "12";
  c.FrameShown = false;
  StoreTextItem(t, c);
  if (c.Kind != 0 && SelectedItems <= 1) t.Text = self->Item() ? self->Item()->Text : t.Text;
  t.Selected = 0;
  return t;
}

bool TPlotTextDlg::StoreItem(int index) {
  auto& texts = Texts();
  if (index < 0 || index >= static_cast<int>(texts.size())) return true;
  TPlotTextRec& item = texts[static_cast<size_t>(index)];
  const TTextItemChoice c = Choice();
  if (!StoreTextItem(item, c)) {
    OKRefused = true;
    SizeV->setFocus();
    SizeV->selectAll();
    ThrottledBeep();
    return false;
  }
  if (c.Several) SpreadTextFormat(texts, index, SavedItem, c.FrameShown);
  Workspace.DocumentSaved = false;
  return true;
}

void TPlotTextDlg::OKBtnClick() {
  OKRefused = false;
  if (FreshApplyItem) {
    // The item Apply prepared was never touched: it goes.
    auto& texts = Texts();
    if (ItemIndex >= 0 && ItemIndex < static_cast<int>(texts.size())) texts.erase(texts.begin() + ItemIndex);
  } else if (!StoreItem(ItemIndex)) {
    return;
  }
  if (PlotWindow()) PlotWindow()->CheckHotWire();
  host_.RequestRepaint();
  host_.Store();
  Workspace.DocumentSaved = false;
  accept();
}

void TPlotTextDlg::ApplyBtnClick() {
  if (!NewItem) return;
  if (FreshApplyItem) {
    // Apply again without a change: the previous item is stored again.
    StoreItem(ItemIndex - 1);
    return;
  }
  if (!StoreItem(ItemIndex)) return;
  const TPlotTextRec stored = Texts()[static_cast<size_t>(ItemIndex)];
  TPlotWorkingCopy& plot = host_.WorkingPlot();
  ItemIndex = AddNewTextItem(plot.TextItems, &plot.Settings.PlotRect, Settings.Preferences.PlotTextSettings[8 + AxisBottom]);
  TPlotTextRec& fresh = plot.TextItems[static_cast<size_t>(ItemIndex)];
  fresh.TextRect.Top = static_cast<int16_t>(stored.TextRect.Top + 20);
  fresh.TextRect.Bottom = 999;
  fresh.TextRect.Left = stored.TextRect.Left;
  FreshApplyItem = true;
  LegendBox->setCurrentIndex(0);
  if (TextRB->isChecked()) {
    fresh.VariableIndex = 0;
  } else if (IntegralRB->isChecked()) {
    fresh.VariableIndex = static_cast<int16_t>(-(VariableBox->currentIndex() + 1));
    fresh.ShowVarName = fresh.ShowVarUnits = 0;
    fresh.AutoUpdateValue = AutoUpdateCB->isChecked() ? 1 : 0;
    fresh.Text = stored.Text;
  } else {
    fresh.Text = "~";
    fresh.VariableIndex = static_cast<int16_t>(VariableBox->currentData().toInt());
    fresh.ShowVarName = ShowVarNameCB->isChecked() ? 1 : 0;
    fresh.ShowVarUnits = ShowVarUnitsCB->isChecked() ? 1 : 0;
    fresh.AutoUpdateValue = AutoUpdateCB->isChecked() ? 1 : 0;
  }
  host_.RequestRepaint();
  PaintText->update();
  TextEdit->setFocus();
}

void TPlotTextDlg::CancelBtnClick() { reject(); }

void TPlotTextDlg::reject() {
  auto& texts = Texts();
  if (NewItem) {
    // Every item this dialog made goes again.
    if (FirstNewIndex >= 0 && FirstNewIndex < static_cast<int>(texts.size()))
      texts.erase(texts.begin() + FirstNewIndex, texts.end());
    Workspace.DocumentSaved = false;
  } else if (SelectedItems <= 1 && Item()) {
    *Item() = SavedItem;
  }
  host_.RequestRepaint();
  TDlgForm::reject();
}

void TPlotTextDlg::DeleteBtnClick() {
  auto& texts = Texts();
  if (ItemIndex >= 0 && ItemIndex < static_cast<int>(texts.size())) texts.erase(texts.begin() + ItemIndex);
  host_.WorkingPlot().SelectedText = -1;
  host_.WorkingPlot().HitText = -1;
  Workspace.DocumentSaved = false;
  host_.RequestRepaint();
  host_.Store();
  done(DeleteResult);
}

// ---- The plot window's double click, Properties and Add Text ---------------------------------

bool TPlotFormEditing::EditTextItem(int index) {
  TPlotForm* form = PlotWindow();
  TPlotTextDlg d(*this, form);
  d.NewItem = index < 0;
  d.ItemIndex = index;
  d.FormActivate();
  if (d.NewItem && d.ItemIndex >= 0 && d.ItemIndex < static_cast<int>(WorkingPlot().TextItems.size()))
    PlaceNewText(WorkingPlot().TextItems, static_cast<size_t>(d.ItemIndex), Controller().TextPlace());
  const int result = ExecDialog(PlotTestSeams().ExecTextDialog, d);
  RequestRepaint();
  // Adding: the dialog itself took back what a Cancel left, so the window
  // asks nothing more.
  return index < 0 || result == QDialog::Accepted;
}

}  // namespace kov
