/*
 * Builds the property dialogs for drawn lines and boxes, fills them from the working plot and
 * writes the accepted values back into it. Control runs in a fixed order: the constructor creates
 * the widgets, FormActivate finds the selected object and loads it, and then OK or Delete changes
 * the object list and ends in Finish. Both dialogs work on the host's own object list, reached
 * through Objects(), and remember their object as the index Item. On OK, Choice() gathers the
 * widgets into a plain record and a store function accepts it or reports the box at fault, which
 * keeps the dialog open. The sample pictures read the widgets while painting, so a change needs
 * only an update() call.
 */
#include "plot/ui/ObjectDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "core/Messages.h"
#include "core/WorkspaceState.h"
#include "core/ui/ColourDialog.h"
#include "core/ui/Drawing.h"
#include "core/ui/TestSeams.h"
#include "plot/PlotEditing.h"
#include "plot/ui/PlotDialogParts.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/PlotTestSeams.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {

constexpr int HelpLine = 69, HelpBox = 238, HelpEllipse = 239;

// Goes from the stored colour value to Qt's colour; PickColor makes the opposite trip with
// RGBToColorValue. Colours shown on screen have to pass through here, because the dialogs keep the
// stored form.
QColor FromValue(uint32_t value) { return QColor::fromRgb(ColorValueToRGB(value)); }

// The hatch of a fill style (0 none, 1 solid, then the six hatchings).
Qt::BrushStyle HatchOf(int style) {
  // The position in this table is the FillStyle number and also the row in FillStyleBox, so the
  // order must match the names in FillFillList.
  static const Qt::BrushStyle styles[] = {Qt::NoBrush,  Qt::SolidPattern,     Qt::BDiagPattern, Qt::FDiagPattern,
                                          Qt::CrossPattern, Qt::DiagCrossPattern, Qt::VerPattern,   Qt::HorPattern};
  // The clamp covers a combo box without a current row: index -1 becomes 0 and draws no brush,
  // while a style of 9 becomes 7.
  return styles[std::clamp(style, 0, 7)];
}

QString Number(int v) { return QString::number(v); }

}  // namespace

// ---- Sample picture ------------------------------------------------------------------------

TObjectSample::TObjectSample(QWidget* parent, std::function<void(QPainter&)> paint, QSize size)
    : QWidget(parent), paint_(std::move(paint)) {
  // The fixed size lets the paint and press callbacks work with constant coordinates, such as the
  // 22-pixel rows of the arrow sample.
  setFixedSize(size);
}

void TObjectSample::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The callback runs again at every repaint and looks up the current widget values, so nothing
  // about the sample is cached.
  paint_(p);
}

void TObjectSample::mousePressEvent(QMouseEvent* e) {
  // The handler is optional; the position is in the sample's own coordinates, with 0,0 at its top
  // left corner.
  if (Pressed) Pressed(e->position().toPoint());
}

// ---- Shared parts --------------------------------------------------------------------------

TObjectDlgBase::TObjectDlgBase(TPlotHost& host, QWidget* parent) : TDlgForm(parent), host_(host) {
  // Without a primary screen, Screen keeps its default value. The size is handed to the store
  // functions together with the typed positions.
  if (const QScreen* s = QGuiApplication::primaryScreen()) Screen = {s->geometry().width(), s->geometry().height()};
  // Returns false and leaves value untouched when the colour that comes back is not valid, so a
  // ColorButton then keeps its icon and skips its callback.
  PickColor = [this](uint32_t& value) {
    const QColor c = ChooseColour(FromValue(value), this);
    if (!c.isValid()) return false;
    // QColor::rgb() carries the alpha in its top byte; the mask drops it, so opaque red 0xFFFF0000
    // is converted as 0xFF0000.
    value = RGBToColorValue(static_cast<uint32_t>(c.rgb() & 0xFFFFFF));
    return true;
  };
}

// This is a reference into the host's working plot, so a write through it changes the plot at
// once. Adding or removing objects can invalidate references to single elements, which is why the
// dialogs keep an index between calls.
std::vector<TDrawObjectRec>& TObjectDlgBase::Objects() { return host_.WorkingPlot().Objects; }

void TObjectDlgBase::SetColorButton(QPushButton* button, uint32_t value) {
  button->setIcon(ColorValueIcon(value));
  button->setIconSize(QSize(40, 16));
}

QPushButton* TObjectDlgBase::ColorButton(QWidget* parent, uint32_t& value, std::function<void()> changed) {
  auto* b = new QPushButton(parent);
  SetColorButton(b, value);
  // The button keeps a reference to value, not a copy, so the variable must live as long as the
  // button; the dialogs pass their own members. PickColor is looked up at the click, so one
  // assigned after construction is used. The new icon is set before changed runs.
  connect(b, &QPushButton::clicked, this, [this, b, &value, changed] {
    if (PickColor && PickColor(value)) {
      SetColorButton(b, value);
      if (changed) changed();
    }
  });
  return b;
}

// Adds the rows shared by both dialogs at the bottom of the layout. DiagramMode must be set before
// the call, since it decides here whether the Hide box and the name group are visible. Only Cancel
// is connected; each dialog connects OK and Delete to its own handlers.
void TObjectDlgBase::BuildCommon(QVBoxLayout* top) {
  auto* marks = new QHBoxLayout;
  LockedB = new QCheckBox(QStringLiteral("Locked"), this);
  HideB = new QCheckBox(QStringLiteral("Hide"), this);
  HideB->setVisible(DiagramMode);
  marks->addWidget(LockedB);
  marks->addWidget(HideB);
  marks->addStretch();
  top->addLayout(marks);
  ObjectNameGroup = new QGroupBox(QStringLiteral("Name"), this);
  auto* n = new QHBoxLayout(ObjectNameGroup);
  NameEdit = new QLineEdit(ObjectNameGroup);
  NameEdit->setMaxLength(20);
  n->addWidget(NameEdit);
  ObjectNameGroup->setVisible(DiagramMode);
  AnimationGroup = new QGroupBox(QStringLiteral("Time Sequence Display"), this);
  auto* a = new QHBoxLayout(AnimationGroup);
  a->addWidget(new QLabel(QStringLiteral("Display if frame #"), AnimationGroup));
  EqualGreaterCB = new QComboBox(AnimationGroup);
  // Row 0 means exactly this frame and row 1 this frame or later; LoadFrame and both Choice
  // methods depend on that order.
  EqualGreaterCB->addItems({QStringLiteral(" ="), QStringLiteral(">=")});
  SpinFrame = new QSpinBox(AnimationGroup);
  SpinFrame->setRange(0, 100000);
  a->addWidget(EqualGreaterCB);
  a->addWidget(SpinFrame);
  a->addStretch();
  top->addWidget(AnimationGroup);
  top->addWidget(ObjectNameGroup);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  Delete = new QPushButton(QStringLiteral("Delete"), this);
  OKBtn->setDefault(true);
  buttons->addWidget(OKBtn);
  buttons->addStretch();
  buttons->addWidget(Delete);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TObjectDlgBase::LoadFrame(const TDrawObjectRec& o) {
  // The frame boxes appear only when the plot has a time sequence. Otherwise they are left
  // unfilled, and Choice reports FrameShown as false.
  const bool shown = host_.WorkingPlot().Settings.TimeSequence != 0;
  AnimationGroup->setVisible(shown);
  if (shown) {
    SpinFrame->setValue(std::abs(o.FrameNumber));
    // The sign of FrameNumber holds the comparison and its size the frame: 12 shows as "=" 12, -12
    // as ">=" 12, and 0 as ">=" 0.
    EqualGreaterCB->setCurrentIndex(o.FrameNumber <= 0 ? 1 : 0);
  }
  LockedB->setChecked(o.Locked != 0);
  Delete->show();
}

void TObjectDlgBase::LoadDiagramFields(const TDrawObjectRec& o, bool nameShown, bool nameEnabled) {
  HideB->setVisible(DiagramMode);
  ObjectNameGroup->setVisible(DiagramMode && nameShown);
  // Outside the diagram window the Hide box and the name group have just been hidden, and the
  // remaining fields are not loaded.
  if (!DiagramMode) return;
  // Undoes what LoadFrame may have shown, so this method has to be called after it. With the group
  // hidden, Choice sets FrameShown to false for diagram objects.
  AnimationGroup->hide();
  HideB->setChecked(o.Hidden != 0);
  ObjectNameGroup->setEnabled(nameEnabled);
  // A disabled name box is emptied, so that the name of the first object is not taken for the name
  // of the whole selection.
  NameEdit->setText(nameEnabled ? FromEngineText(DiagramObjectName(o)) : QString());
}

void TObjectDlgBase::StoreHidden() {
  if (!DiagramMode) return;
  // Goes by the selection alone, not by Kind: a selected box is hidden from the line dialog too,
  // and the other way round.
  for (TDrawObjectRec& o : Objects())
    if (o.Selected) o.Hidden = HideB->isChecked() ? 1 : 0;
}

bool TObjectDlgBase::StoreName() {
  // Returns true when there is no name to store, so that OK goes on. isVisibleTo asks whether the
  // group would show along with the dialog, and so does not depend on the dialog itself being on
  // screen.
  if (!DiagramMode || !ObjectNameGroup->isVisibleTo(this) || !ObjectNameGroup->isEnabled()) return true;
  if (Item < 0 || Item >= static_cast<int>(Objects().size())) return true;
  if (BindDiagramObjectName(Objects()[static_cast<size_t>(Item)], EngineText(NameEdit->text()))) return true;
  ThrottledBeep();
  Refuse(NameEdit);
  return false;
}

void TObjectDlgBase::Refuse(QLineEdit* box) {
  // Focus and selection are set only on a box that is really on screen. The caller must return
  // without calling Finish, which keeps the dialog open for a correction.
  if (box->isVisible()) {
    box->setFocus();
    box->selectAll();
  }
}

void TObjectDlgBase::Finish(bool deleted) {
  // Every successful OK or Delete ends here, once the object list has been changed: the document
  // is marked unsaved before the host repaints and stores.
  Workspace.DocumentSaved = false;
  host_.RequestRepaint();
  host_.Store();
  // DeleteResult is 3, distinct from QDialog's Rejected (0) and Accepted (1), so the caller can
  // tell a deletion from an OK.
  if (deleted) done(DeleteResult);
  else accept();
}

// ---- Line dialog ---------------------------------------------------------------------------

TPlotLineDlg::TPlotLineDlg(TPlotHost& host, QWidget* parent, bool diagram) : TObjectDlgBase(host, parent) {
  setWindowTitle(diagram ? QStringLiteral("Diagram Line Characteristics") : QStringLiteral("Plot Line Characteristics"));
  HelpContext = HelpLine;
  auto* top = new QVBoxLayout(this);
  auto* upper = new QHBoxLayout;
  top->addLayout(upper);
  GroupBox1 = new QGroupBox(QStringLiteral("Arrow type"), this);
  {
    auto* g = new QGridLayout(GroupBox1);
    PlainB = new QRadioButton(GroupBox1);
    FilledB = new QRadioButton(GroupBox1);
    OpenB = new QRadioButton(GroupBox1);
    SimpleB = new QRadioButton(GroupBox1);
    StickB = new QRadioButton(GroupBox1);
    // The row k is the ArrowStyle number, from 0 for plain to 4 for stick. The same order is used
    // by the sample's rows, its press handler, FormActivate and ArrowStyle(), so a new style has
    // to be added to all of them.
    const QRadioButton* rows[] = {PlainB, FilledB, OpenB, SimpleB, StickB};
    for (int k = 0; k < 5; ++k) g->addWidget(const_cast<QRadioButton*>(rows[k]), k, 0);
    SolidArrowImage = new TObjectSample(
        GroupBox1,
        [this](QPainter& p) {
          p.fillRect(QRect(0, 0, 80, 110), QColor(192, 192, 192));
          // The sample is created before the slider and the check box, so both pointers are
          // tested; until they exist it draws size 3, the slider's starting value, with single
          // heads.
          const int size = SizeBar ? SizeBar->value() : 3;
          const bool both = DoubleArrowB && DoubleArrowB->isChecked();
          p.setRenderHint(QPainter::Antialiasing);
          for (int k = 0; k < 5; ++k) {
            // Row centres lie 22 pixels apart, at 10, 32, 54, 76 and 98, which fits five rows into
            // the height of 110.
            const int y = 10 + 22 * k;
            QPoint from(2, y), to(80 - 4, y);
            p.setPen(QPen(Qt::black, 1));
            // The simple head is drawn a size short of the line's end.
            const QPoint end = k == 3 ? QPoint(to.x() - size, y) : to;
            p.drawLine(from, to);
            // Row 0 is the plain line, which gets no head at either end.
            if (k == 0) continue;
            DrawArrowHead(p, from, end, 1, static_cast<uint8_t>(k), Qt::black, static_cast<int16_t>(size));
            if (both) DrawArrowHead(p, to, k == 3 ? QPoint(from.x() + size, y) : from, 1, static_cast<uint8_t>(k),
                                    Qt::black, static_cast<int16_t>(size));
          }
        },
        QSize(80, 110));
    SolidArrowImage->Pressed = [this](QPoint p) {
      QRadioButton* rows2[] = {PlainB, FilledB, OpenB, SimpleB, StickB};
      // Each 22-pixel band picks its button: a press at y = 50 gives 50 / 22 = 2, the open arrow.
      // The buttons share one parent, so checking one clears the others. The clamp keeps the index
      // inside the array.
      rows2[std::clamp(p.y() / 22, 0, 4)]->setChecked(true);
    };
    g->addWidget(SolidArrowImage, 0, 1, 5, 1);
    g->addWidget(new QLabel(QStringLiteral("Arrow Size"), GroupBox1), 5, 0, 1, 2);
    SizeBar = new QSlider(Qt::Horizontal, GroupBox1);
    SizeBar->setRange(1, 10);
    SizeBar->setValue(3);
    g->addWidget(SizeBar, 6, 0, 1, 2);
    DoubleArrowB = new QCheckBox(QStringLiteral("Double arrow"), GroupBox1);
    g->addWidget(DoubleArrowB, 7, 0, 1, 2);
    connect(SizeBar, &QSlider::valueChanged, SolidArrowImage, [this] { SolidArrowImage->update(); });
    connect(DoubleArrowB, &QCheckBox::clicked, SolidArrowImage, [this] { SolidArrowImage->update(); });
  }
  upper->addWidget(GroupBox1);
  auto* right = new QVBoxLayout;
  upper->addLayout(right);
  auto* lineG = new QGroupBox(QStringLiteral("Line"), this);
  {
    auto* g = new QGridLayout(lineG);
    LineBox = new QComboBox(lineG);
    LineBox->setIconSize(QSize(64, 14));
    const char* names[] = {"Normal", "Thick", "Dotted", "Dashed", "ThickDotted", "ThickDashed", "DashDot",
                           "ThickDashDot"};
    // The plot line style drawing each type: a line's "Thick" is style 3
    // and its "Dotted" style 2 of the curves' styles.
    const int styles[] = {1, 3, 2, 4, 5, 6, 7, 8};
    // Row k of the list stands for LineType k + 1. The styles table only chooses how the icon is
    // drawn and has no part in what is stored.
    for (int k = 0; k < 8; ++k) {
      QPixmap pm(64, 14);
      pm.fill(Qt::white);
      QPainter p(&pm);
      DrawLineStyleSample(p, styles[k], QRect(0, 0, 64, 14), 0, false);
      LineBox->addItem(QIcon(pm), QString::fromLatin1(names[k]));
    }
    // No callback is needed here, because the arrow sample is drawn in black whatever the line
    // colour is.
    LineColorBox = ColorButton(lineG, LineColor, nullptr);
    g->addWidget(new QLabel(QStringLiteral("Type"), lineG), 0, 0);
    g->addWidget(LineBox, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Color"), lineG), 1, 0);
    g->addWidget(LineColorBox, 1, 1);
  }
  right->addWidget(lineG);
  // Makes a group of two number boxes and hands them back through the pointer references, so the
  // dialog's members are set by the call.
  auto edits = [&](const QString& title, const QString& a, const QString& b, QLineEdit*& ea, QLineEdit*& eb) {
    auto* box = new QGroupBox(title, this);
    auto* g = new QHBoxLayout(box);
    ea = new QLineEdit(box);
    eb = new QLineEdit(box);
    for (QLineEdit* e : {ea, eb}) {
      // Four characters allow numbers from -999 to 9999.
      e->setMaxLength(4);
      e->setMaximumWidth(60);
    }
    g->addWidget(new QLabel(a, box));
    g->addWidget(ea);
    g->addWidget(new QLabel(b, box));
    g->addWidget(eb);
    right->addWidget(box);
  };
  edits(QStringLiteral("Start (pixels)"), QStringLiteral("X1"), QStringLiteral("Y1"), StartXE, StartYE);
  edits(QStringLiteral("End (Pixels)"), QStringLiteral("X2"), QStringLiteral("Y2"), EndXE, EndYE);
  // Must come before BuildCommon, which reads it to show or hide the diagram controls.
  DiagramMode = diagram;
  BuildCommon(top);
  connect(OKBtn, &QPushButton::clicked, this, &TPlotLineDlg::OKBtnClick);
  connect(Delete, &QPushButton::clicked, this, &TPlotLineDlg::DeleteClick);
}

void TPlotLineDlg::FormActivate() {
  // The argument true asks for a line; the box dialog passes false. The result is negative when
  // there is none, and the widgets then keep the values from the constructor.
  Item = FirstSelectedObject(Objects(), true);
  SelectedObjects = NObjectItemsSelected(host_.WorkingPlot());
  if (Item < 0) return;
  const TDrawObjectRec& o = Objects()[static_cast<size_t>(Item)];
  LoadFrame(o);
  // For a line, Corner holds the size of the arrow head. A stored 0 is raised to 1, the slider's
  // lowest value, and the slider itself limits anything above 10.
  SizeBar->setValue(std::max<int>(1, o.Corner));
  // The flag is stored the other way round from the check box: SingleArrow 0 means heads at both
  // ends.
  DoubleArrowB->setChecked(o.SingleArrow == 0);
  QRadioButton* rows[] = {PlainB, FilledB, OpenB, SimpleB, StickB};
  // Styles above 4 select the last button, which keeps the index inside the array.
  rows[std::min<int>(o.ArrowStyle, 4)]->setChecked(true);
  LineColor = o.LineColor;
  SetColorButton(LineColorBox, LineColor);
  // Types count from 1 and rows from 0: type 3 selects row 2, a type below 1 the first row and one
  // above 8 the last.
  LineBox->setCurrentIndex(std::clamp<int>(o.LineType < 1 ? 1 : o.LineType, 1, 8) - 1);
  // For a line, Left and Top are the start point and Right and Bottom the end point, so the order
  // of the corners carries its direction.
  StartXE->setText(Number(o.ObjRect.Left));
  StartYE->setText(Number(o.ObjRect.Top));
  EndXE->setText(Number(o.ObjRect.Right));
  EndYE->setText(Number(o.ObjRect.Bottom));
  // Positions belong to a single object, so with several selected the boxes still show the first
  // line's ends but cannot be edited.
  for (QLineEdit* e : {StartXE, StartYE, EndXE, EndYE}) e->setEnabled(SelectedObjects <= 1);
  LoadDiagramFields(o, SelectedObjects == 1, SelectedObjects == 1);
}

int TPlotLineDlg::ArrowStyle() const {
  const QRadioButton* rows[] = {PlainB, FilledB, OpenB, SimpleB, StickB};
  for (int k = 0; k < 5; ++k)
    if (rows[k]->isChecked()) return k;
  return 0;
}

// Only collects the state of the widgets. The positions go out as the text typed, and checking
// them is left to StoreLineObject.
TLineChoice TPlotLineDlg::Choice() const {
  TLineChoice c;
  c.ArrowStyle = static_cast<uint8_t>(ArrowStyle());
  c.LineColor = LineColor;
  c.ArrowSize = SizeBar->value();
  c.DoubleArrow = DoubleArrowB->isChecked();
  c.LineTypeIndex = LineBox->currentIndex();
  c.Locked = LockedB->isChecked();
  // The order start X, start Y, end X, end Y must match boxes in OKBtnClick, where a refusal is
  // looked up by position.
  c.Position = {EngineText(StartXE->text()), EngineText(StartYE->text()), EngineText(EndXE->text()),
                EngineText(EndYE->text())};
  c.FrameShown = AnimationGroup->isVisibleTo(this);
  c.Frame = SpinFrame->value();
  c.AtLeast = EqualGreaterCB->currentIndex() == 1;
  return c;
}

void TPlotLineDlg::OKBtnClick() {
  // Returns FieldAccepted or the number of the refused box; 2, for example, puts the focus on
  // EndXE.
  const int refused = StoreLineObject(Objects(), Item, Choice(), Screen);
  if (refused != FieldAccepted) {
    QLineEdit* boxes[] = {StartXE, StartYE, EndXE, EndYE};
    Refuse(boxes[refused]);
    return;
  }
  if (!StoreName()) return;
  // Hide is taken only once every box was accepted, like the rest.
  StoreHidden();
  Finish(false);
}

void TPlotLineDlg::DeleteClick() {
  DeleteSelectedObjects(Objects(), true);
  Finish(true);
}

// ---- Box dialog ----------------------------------------------------------------------------

TPlotBoxDlg::TPlotBoxDlg(TPlotHost& host, QWidget* parent, bool diagram) : TObjectDlgBase(host, parent) {
  setWindowTitle(diagram ? QStringLiteral("Diagram Object Characteristics")
                         : QStringLiteral("Plot Object Characteristics"));
  HelpContext = HelpBox;
  auto* top = new QVBoxLayout(this);
  auto* upper = new QHBoxLayout;
  top->addLayout(upper);
  GroupBox1 = new QGroupBox(QStringLiteral("Type"), this);
  {
    auto* g = new QVBoxLayout(GroupBox1);
    Image2 = new TObjectSample(GroupBox1, [this](QPainter& p) { PaintSample(p); }, QSize(69, 69));
    CurveBar = new QSlider(Qt::Horizontal, GroupBox1);
    CurveBar->setRange(0, 100);
    CurveBar->setValue(2);
    g->addWidget(Image2, 0, Qt::AlignHCenter);
    g->addWidget(CurveBar);
    connect(CurveBar, &QSlider::valueChanged, Image2, [this] { Image2->update(); });
  }
  GroupBox1->setMaximumWidth(180);
  upper->addWidget(GroupBox1);
  auto* middle = new QVBoxLayout;
  upper->addLayout(middle);
  GridLineBox = new QGroupBox(QStringLiteral("Line"), this);
  {
    auto* g = new QGridLayout(GridLineBox);
    LineBox = new QComboBox(GridLineBox);
    LineBox->setIconSize(QSize(48, 14));
    const char* names[] = {"Normal", "Thick", "Dotted", "None"};
    for (int k = 0; k < 4; ++k) {
      QPixmap pm(48, 14);
      pm.fill(Qt::white);
      // The fourth row, None, keeps a blank white icon.
      if (k < 3) {
        QPainter p(&pm);
        p.setPen(QPen(Qt::black, k == 1 ? 2 : 1, k == 2 ? Qt::DotLine : Qt::SolidLine));
        p.drawLine(5, 7, 43, 7);
      }
      LineBox->addItem(QIcon(pm), QString::fromLatin1(names[k]));
    }
    LineColorBox = ColorButton(GridLineBox, LineColor, [this] { Image2->update(); });
    g->addWidget(new QLabel(QStringLiteral("Type"), GridLineBox), 0, 0);
    g->addWidget(LineBox, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Color"), GridLineBox), 1, 0);
    g->addWidget(LineColorBox, 1, 1);
    // The sample uses this row for its pen, so it is redrawn when the user picks another one.
    connect(LineBox, &QComboBox::activated, Image2, [this] { Image2->update(); });
  }
  middle->addWidget(GridLineBox);
  FillBox = new QGroupBox(QStringLiteral("Fill"), this);
  {
    auto* g = new QGridLayout(FillBox);
    FillStyleBox = new QComboBox(FillBox);
    FillStyleBox->setIconSize(QSize(48, 14));
    FillColorBox = ColorButton(FillBox, FillColor, [this] { FillColorChange(); });
    TransparentCB = new QCheckBox(QStringLiteral("Transparent"), FillBox);
    g->addWidget(new QLabel(QStringLiteral("Type"), FillBox), 0, 0);
    g->addWidget(FillStyleBox, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Color"), FillBox), 1, 0);
    g->addWidget(FillColorBox, 1, 1);
    g->addWidget(TransparentCB, 2, 0, 1, 2);
    FillFillList();
    // The activated signal comes only from a choice by the user. FillFillList clears and refills
    // this same box, so a signal that also reports changes made by code would call FillStyleChange
    // again from within itself.
    connect(FillStyleBox, &QComboBox::activated, this, [this] { FillStyleChange(); });
  }
  middle->addWidget(FillBox);
  auto* placeRow = new QHBoxLayout;
  top->addLayout(placeRow);
  // Works like the helper in the line dialog but stacks the two boxes, and returns the grid so
  // that the size group can take the aspect box as a third row.
  auto pair = [&](QGroupBox*& box, const QString& title, const QString& a, const QString& b, QLineEdit*& ea,
                  QLineEdit*& eb) {
    box = new QGroupBox(title, this);
    auto* g = new QGridLayout(box);
    ea = new QLineEdit(box);
    eb = new QLineEdit(box);
    for (QLineEdit* e : {ea, eb}) {
      e->setMaxLength(4);
      e->setMaximumWidth(60);
    }
    g->addWidget(new QLabel(a, box), 0, 0);
    g->addWidget(ea, 0, 1);
    g->addWidget(new QLabel(b, box), 1, 0);
    g->addWidget(eb, 1, 1);
    placeRow->addWidget(box);
    return g;
  };
  pair(BoundsG, QStringLiteral("Location (pixels)"), QStringLiteral("Left"), QStringLiteral("Top"), LeftE, TopE);
  QGridLayout* sizeGrid =
      pair(SizeG, QStringLiteral("Size (pixels)"), QStringLiteral("Width"), QStringLiteral("Height"), WidthE, HeightE);
  AspectCB = new QCheckBox(QStringLiteral("Fix aspect ratio"), SizeG);
  AspectCB->setChecked(true);
  sizeGrid->addWidget(AspectCB, 2, 0, 1, 2);
  AngleGroup = new QGroupBox(QStringLiteral("Angle (deg)"), this);
  {
    auto* g = new QHBoxLayout(AngleGroup);
    AngleEdit = new QLineEdit(AngleGroup);
    AngleEdit->setMaxLength(5);  // a sign and four digits
    AngleEdit->setMaximumWidth(60);
    g->addWidget(AngleEdit);
  }
  AngleGroup->setVisible(diagram);
  placeRow->addWidget(AngleGroup);
  // textEdited is sent for typing and not for setText, so writing the partner box in SizeEdited
  // does not set off an adjustment in return.
  connect(WidthE, &QLineEdit::textEdited, this, [this] { SizeEdited(true); });
  connect(HeightE, &QLineEdit::textEdited, this, [this] { SizeEdited(false); });
  PMetaTransparent = new QCheckBox(QStringLiteral("Transparent"), this);
  // Stays hidden until FormActivate meets a picture, whose fill group, with the other Transparent
  // box, is hidden.
  PMetaTransparent->hide();
  top->addWidget(PMetaTransparent);
  DiagramMode = diagram;
  BuildCommon(top);
  connect(OKBtn, &QPushButton::clicked, this, &TPlotBoxDlg::OKBtnClick);
  connect(Delete, &QPushButton::clicked, this, &TPlotBoxDlg::DeleteClick);
}

void TPlotBoxDlg::FillFillList() {
  // clear() loses the current row, so it is remembered and set again at the end. On the first call
  // the box is empty and reports -1, which becomes 0.
  const int current = std::max(0, FillStyleBox->currentIndex());
  FillStyleBox->clear();
  const char* names[] = {"None", "Solid", "BDiagonal", "FDiagonal", "Cross", "DiagCross", "Vertical", "Horizontal"};
  for (int k = 0; k < 8; ++k) {
    QPixmap pm(48, 14);
    pm.fill(Qt::white);
    if (k >= 1) {
      QPainter p(&pm);
      p.setPen(Qt::NoPen);
      // The icons are painted in the current fill colour, so the list has to be rebuilt whenever
      // FillColor changes.
      p.setBrush(QBrush(FromValue(FillColor), HatchOf(k)));
      p.drawRect(QRect(1, 1, 46, 12));
    }
    // A solid fill in white (0xFFFFFF) is listed as "Opaque"; in another colour the same row reads
    // "Solid".
    FillStyleBox->addItem(QIcon(pm), QString::fromLatin1(k == 1 && FillColor == 0xFFFFFF ? "Opaque" : names[k]));
  }
  FillStyleBox->setCurrentIndex(current);
}

void TPlotBoxDlg::PaintSample(QPainter& p) {
  p.fillRect(rect(), palette().button());
  // The sample widget is created before the boxes it reads, so each pointer is tested and a
  // missing one counts as row 0.
  const int type = LineBox ? LineBox->currentIndex() : 0;
  if (type == 3) p.setPen(Qt::NoPen);
  else p.setPen(QPen(FromValue(LineColor), type == 1 ? 2 : 1, type == 2 ? Qt::DotLine : Qt::SolidLine));
  const int style = FillStyleBox ? FillStyleBox->currentIndex() : 0;
  p.setBrush(QBrush(FromValue(FillColor), HatchOf(style)));
  // Item is -1 until FormActivate has found an object, so the index is checked before Kind is
  // read; without an object the rectangle is drawn.
  const bool ellipse = Item >= 0 && Item < static_cast<int>(Objects().size()) &&
                       Objects()[static_cast<size_t>(Item)].Kind == ObjectEllipse;
  if (ellipse) {
    const TSmallRect r = NormalRect(Objects()[static_cast<size_t>(Item)].ObjRect);
    // A side of at least 1 prevents a division by zero for an object without width or height.
    const int w = std::max(1, r.Right - r.Left), h = std::max(1, r.Bottom - r.Top);
    // The longer side gets 60 pixels and the other is scaled to it: an object of 200 by 100 gives
    // 60 by 30, centred in the square with its top at 5 + 15 = 20.
    const int ew = w >= h ? 60 : 60 * w / h, eh = h >= w ? 60 : 60 * h / w;
    p.drawEllipse(QRect(5 + (60 - ew) / 2, 5 + (60 - eh) / 2, ew, eh));
  } else {
    const int radius = CurveBar ? CurveBar->value() : 0;
    p.drawRoundedRect(QRect(5, 10, 59, 30), radius, radius);
  }
}

void TPlotBoxDlg::FormActivate() {
  Item = FirstSelectedObject(Objects(), false);
  SelectedObjects = NObjectItemsSelected(host_.WorkingPlot());
  if (Item < 0) return;
  TDrawObjectRec& o = Objects()[static_cast<size_t>(Item)];
  LoadFrame(o);
  const bool one = SelectedObjects < 2;
  for (QLineEdit* e : {LeftE, TopE, WidthE, HeightE}) {
    e->setEnabled(one);
    // With several objects the numbers are the first object's only: they are
    // drawn in the button-face colour so that they cannot be read for all.
    QPalette pal = QApplication::palette(e);
    // The text takes the disabled button colour only in the disabled state, so a single object's
    // numbers keep their normal colour.
    if (!one) pal.setColor(QPalette::Disabled, QPalette::Text, pal.color(QPalette::Disabled, QPalette::Button));
    e->setPalette(pal);
  }
  BoundsG->setEnabled(one);
  SizeG->setEnabled(one);
  if (!o.Picture.empty() || o.Kind == ObjectPicture) {
    // A picture has no line or fill to choose, which leaves its place, size and transparency.
    // These groups are not shown again below, which fits a dialog made for one object, as in
    // EditObject.
    GroupBox1->hide();
    GridLineBox->hide();
    FillBox->hide();
    PMetaTransparent->show();
    PMetaTransparent->setChecked(o.Transparent() != 0);
  }
  // Called before the size boxes are filled, since a width taken as Right minus Left is negative
  // while the corners are swapped.
  PutBoxInOrder(o);
  const int variables = Workspace.MainProblem ? Workspace.MainProblem->Model.VariableCount : 0;
  for (int16_t& v : o.PosVariables)
    if (v < 0 || v > variables) v = 0;
  // An object with an embedded plot gets no angle box, and OKBtnClick then leaves its
  // RotationAngle alone.
  AngleGroup->setVisible(DiagramMode && o.EmbeddedPlot == 0);
  AngleGroup->setEnabled(one);
  // An angle outside -360 to 360 is shown as 0.
  AngleEdit->setText(o.RotationAngle >= -360 && o.RotationAngle <= 360 ? Number(o.RotationAngle) : QStringLiteral("0"));
  LoadDiagramFields(o, true, one);
  LeftE->setText(Number(o.ObjRect.Left));
  TopE->setText(Number(o.ObjRect.Top));
  AspectAdjusting = true;
  WidthE->setText(Number(o.ObjRect.Right - o.ObjRect.Left));
  HeightE->setText(Number(o.ObjRect.Bottom - o.ObjRect.Top));
  AspectAdjusting = false;
  // Keeps the sizes as text at opening; SizeEdited passes them to AspectPartner as the pair to
  // which the typed number is compared.
  EnteredWidth = EngineText(WidthE->text());
  EnteredHeight = EngineText(HeightE->text());
  LineColor = o.LineColor;
  SetColorButton(LineColorBox, LineColor);
  // Types 1 to 4 select rows 0 to 3. Anything else falls back to the first row, so a 7 shows as
  // Normal and not as None.
  LineBox->setCurrentIndex((o.LineType < 1 || o.LineType > 4 ? 1 : o.LineType) - 1);
  FillColor = o.FillColor;
  SetColorButton(FillColorBox, FillColor);
  // FillColor must already be set, because the icons are drawn with it. The row is chosen
  // afterwards, as the rebuild restores the one selected before.
  FillFillList();
  FillStyleBox->setCurrentIndex(std::clamp<int>(o.FillStyle, 0, 7));
  TransparentCB->setChecked(o.Transparent() != 0);
  const bool rectangle = o.Kind == ObjectRectangle;
  CurveBar->setVisible(rectangle);
  // Corner is a corner radius only for rectangles; the slider is hidden and left alone for the
  // other kinds.
  if (rectangle) CurveBar->setValue(o.Corner);
  if (o.Kind == ObjectEllipse) {
    HelpContext = HelpEllipse;
    Image2->setFixedSize(69, 69);
  } else {
    Image2->setFixedSize(69, 45);
  }
  Image2->update();
}

void TPlotBoxDlg::FillStyleChange() {
  // Picking a style may call for another colour, so the colour is settled first and the button,
  // the list and the sample then follow it.
  FillColor = FillColorForStyle(FillStyleBox->currentIndex(), FillColor);
  SetColorButton(FillColorBox, FillColor);
  FillFillList();
  Image2->update();
}

void TPlotBoxDlg::FillColorChange() {
  // The counterpart of FillStyleChange: ColorButton has already changed FillColor and its icon, so
  // only the matching style has to be found and the list rebuilt.
  const int style = FillStyleForColor(FillStyleBox->currentIndex(), FillColor);
  FillFillList();
  FillStyleBox->setCurrentIndex(style);
  Image2->update();
}

void TPlotBoxDlg::SizeEdited(bool width) {
  if (AspectAdjusting || !AspectCB->isChecked()) return;
  int other = 0;
  const std::string now = EngineText((width ? WidthE : HeightE)->text());
  // Original and partner sizes swap places according to the box being typed in. When no partner
  // can be worked out, the other box keeps its text.
  if (!AspectPartner(width ? EnteredWidth : EnteredHeight, width ? EnteredHeight : EnteredWidth, now, other)) return;
  AspectAdjusting = true;
  (width ? HeightE : WidthE)->setText(Number(other));
  AspectAdjusting = false;
}

TBoxChoice TPlotBoxDlg::Choice() const {
  TBoxChoice c;
  c.LineTypeIndex = LineBox->currentIndex();
  c.LineColor = LineColor;
  c.FillColor = FillColor;
  c.FillStyle = FillStyleBox->currentIndex();
  // Two boxes stand for the same property; the one for pictures counts only when FormActivate has
  // shown it.
  c.Transparent = PMetaTransparent->isVisibleTo(this) ? PMetaTransparent->isChecked() : TransparentCB->isChecked();
  c.Corner = CurveBar->value();
  c.Locked = LockedB->isChecked();
  // Left, top, width, height: the same order as boxes in OKBtnClick, so that a refusal leads to
  // the right box.
  c.Place = {EngineText(LeftE->text()), EngineText(TopE->text()), EngineText(WidthE->text()),
             EngineText(HeightE->text())};
  c.FrameShown = AnimationGroup->isVisibleTo(this);
  c.Frame = SpinFrame->value();
  c.AtLeast = EqualGreaterCB->currentIndex() == 1;
  return c;
}

void TPlotBoxDlg::OKBtnClick() {
  const int refused = StoreBoxObject(Objects(), Item, Choice(), Screen);
  if (refused != FieldAccepted) {
    QLineEdit* boxes[] = {LeftE, TopE, WidthE, HeightE};
    Refuse(boxes[refused]);
    return;
  }
  // The angle is read only if its group is shown and enabled, which limits it to a single diagram
  // object. Item must be valid, since the result is written by index.
  if (DiagramMode && Item >= 0 && AngleGroup->isVisibleTo(this) && AngleGroup->isEnabled()) {
    int16_t angle = 0;
    if (!ReadRotationAngle(EngineText(AngleEdit->text()), angle)) {
      ThrottledBeep();
      Refuse(AngleEdit);
      return;
    }
    Objects()[static_cast<size_t>(Item)].RotationAngle = angle;
  }
  if (!StoreName()) return;
  // Hide is taken only once every box was accepted, like the rest.
  StoreHidden();
  Finish(false);
}

void TPlotBoxDlg::DeleteClick() {
  DeleteSelectedObjects(Objects(), false);
  Finish(true);
}

// ---- The plot window's Properties of an object ------------------------------------------

void TPlotFormEditing::EditObject(int index) {
  auto& objects = WorkingPlot().Objects;
  if (index < 0 || index >= static_cast<int>(objects.size())) return;
  QWidget* parent = PlotWindow();
  // The index only decides which dialog opens. The dialog finds its object through the selection,
  // so the object must be selected before this call.
  if (objects[static_cast<size_t>(index)].Kind == ObjectLine) {
    TPlotLineDlg d(*this, parent);
    // Has to run before the dialog is executed, because the constructor leaves the fields unfilled
    // and Item at -1.
    d.FormActivate();
    ExecDialog(PlotTestSeams().ExecLineDialog, d);
  } else {
    TPlotBoxDlg d(*this, parent);
    d.FormActivate();
    ExecDialog(PlotTestSeams().ExecBoxDialog, d);
  }
  // Finish repaints for OK and Delete; this call also covers a dialog closed with Cancel.
  RequestRepaint();
}

}  // namespace kov
