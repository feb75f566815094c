/*
 * Shows the document's plots one at a time, each behind a coloured tab, with scrolling, a 3-D
 * view, animation, printing and a properties dialog. Edits go into working_, a copy of one plot
 * record; MPRFreshen writes it back, and PlotTabControlChange stores the old copy before loading
 * another. The copy must therefore be stored or discarded before the plot list changes, and
 * syncingTabs_ keeps tab changes made by code from starting a load. Flat plots are painted by the
 * drawing area, 3-D plots by the viewer with texts and objects laid over it. Hooks installed at
 * the end connect solving and document changes to the window.
 */
#include "plot/ui/PlotDialogParts.h"
#include "plot/ui/PlotForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionTab>
#include <QTimer>
#include <QLabel>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "app/SolveTable.h"
#include "core/ui/TestSeams.h"
#include "core/ui/WindowPrint.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/Drawing.h"
#include "core/ui/FrameAccess.h"
#include "core/ui/UnkeptText.h"
#include "diagram/DiagramButtons.h"
#include "plot/PlotAutoUpdate.h"
#include "plot/PlotCurveGeometry.h"
#include "plot/PlotDocument.h"
#include "plot/PlotEditing.h"
#include "plot/PlotWindowRules.h"
#include "plot/ui/Plot3DPanel.h"
#include "plot/ui/Plot3DView.h"
#include "plot/ui/PlotObjects.h"
#include "plot/ui/PlotExport.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/PlotPens.h"
#include "plot/ui/PlotPrint.h"
#include "plot/ui/PlotTestSeams.h"
#include "plot/ui/PlotText.h"
#include "plot/PlotTextMeasure.h"
#include "platform/TextCodec.h"
#include "tables/TabInfo.h"
#include "plot/ui/PlotSaveDialog.h"
#include "tables/ui/TabInfoDlg.h"

namespace kov {

namespace {

// A null record gives white, so the tab strip can still paint while it has a tab with no record
// behind it.
QColor TabColorOf(const TPlotRec* p) {
  if (!p) return QColor(Qt::white);
  return QColor::fromRgb(static_cast<QRgb>(ColorValueToRGB(p->Settings.TabColor)));
}

// The look a plot template carries, taken from the plot being edited.
TPlotLook LookOfPlot(const TPlotWorkingCopy& w) {
  // The frame is read from Settings.PlotRect, and texts and curves are listed in the plot's own
  // order, because SetLookOfPlot later matches them by position.
  const TPlotSettingsRec& s = w.Settings;
  TPlotLook l;
  l.WindowWidth = s.WindowWidth;
  l.WindowHeight = s.WindowHeight;
  l.PlotLeft = s.PlotRect.Left;
  l.PlotTop = s.PlotRect.Top;
  l.PlotRight = s.PlotRect.Right;
  l.PlotBottom = s.PlotRect.Bottom;
  for (size_t i = 0; i < 4; ++i) {
    l.AutoScale[i] = s.AutoScale[i];
    l.AxisFont[i] = s.AxisFont[i];
    l.AxisSize[i] = s.AxisSize[i];
    l.AxisStyle[i] = s.AxisStyle[i];
    l.AxisColor[i] = s.AxisColor[i];
    l.AxisTextAngle[i] = s.AxisTextAngle[i];
    l.AxisShift[i] = s.AxisShift[i];
  }
  l.BorderThick = s.BorderThick;
  l.BorderColor = s.BorderColor;
  l.BackgroundWhite = s.BackgroundWhite;
  l.GridLineType = s.GridLineType;
  l.GridColor = s.GridColor;
  l.MajorTickSize = s.MajorTickSize;
  l.MinorTickSize = s.MinorTickSize;
  for (const TPlotTextRec& t : w.TextItems) {
    TLookText x;
    x.Left = t.TextRect.Left;
    x.Top = t.TextRect.Top;
    x.Right = t.TextRect.Right;
    x.Bottom = t.TextRect.Bottom;
    x.Orientation = t.Orientation;
    x.Font = t.TextFont;
    x.Size = t.TextSize;
    x.Style = t.TextStyle;
    x.Color = t.TextColor;
    x.Text = t.Text;
    l.Texts.push_back(x);
  }
  for (const TPlotCurveRec& c : s.Curves)
    l.Curves.push_back(TLookCurve{c.LineType, c.Symbol, c.Color, c.SymbolSize});
  return l;
}

// Puts a template's look back into the plot being edited; items the look
// does not know (more texts or curves than it holds) stay as they are.
void SetLookOfPlot(TPlotWorkingCopy& w, const TPlotLook& l) {
  TPlotSettingsRec& s = w.Settings;
  // The record keeps these values in 16 bits, so each number of the look is narrowed without a
  // range check; it must already lie between -32768 and 32767.
  auto i16 = [](int32_t v) { return static_cast<int16_t>(v); };
  s.WindowWidth = i16(l.WindowWidth);
  s.WindowHeight = i16(l.WindowHeight);
  s.PlotRect.Left = i16(l.PlotLeft);
  s.PlotRect.Top = i16(l.PlotTop);
  s.PlotRect.Right = i16(l.PlotRight);
  s.PlotRect.Bottom = i16(l.PlotBottom);
  // The frame is the plot rectangle the window draws and exports.
  w.FrameLeft = s.PlotRect.Left;
  // Both rectangles must agree after a look is applied: code that reads the Frame fields would
  // otherwise still see the old position while Settings.PlotRect holds the new one.
  w.FrameTop = s.PlotRect.Top;
  w.FrameRight = s.PlotRect.Right;
  w.FrameBottom = s.PlotRect.Bottom;
  for (size_t i = 0; i < 4; ++i) {
    s.AutoScale[i] = static_cast<uint8_t>(l.AutoScale[i]);
    s.AxisFont[i] = i16(l.AxisFont[i]);
    s.AxisSize[i] = i16(l.AxisSize[i]);
    s.AxisStyle[i] = i16(l.AxisStyle[i]);
    s.AxisColor[i] = i16(l.AxisColor[i]);
    s.AxisTextAngle[i] = i16(l.AxisTextAngle[i]);
    s.AxisShift[i] = i16(l.AxisShift[i]);
  }
  s.BorderThick = static_cast<uint8_t>(l.BorderThick);
  s.BorderColor = i16(l.BorderColor);
  s.BackgroundWhite = i16(l.BackgroundWhite);
  s.GridLineType = i16(l.GridLineType);
  s.GridColor = i16(l.GridColor);
  s.MajorTickSize = i16(l.MajorTickSize);
  s.MinorTickSize = i16(l.MinorTickSize);
  // Texts are paired by index up to the shorter list: a look with three texts applied to a plot
  // with five changes items 0 to 2. Position, font, size, style and colour are taken over; the
  // wording in x.Text is not, so a template leaves the plot's titles as they read.
  for (size_t i = 0; i < l.Texts.size() && i < w.TextItems.size(); ++i) {
    const TLookText& x = l.Texts[i];
    TPlotTextRec& t = w.TextItems[i];
    t.TextRect.Left = i16(x.Left);
    t.TextRect.Top = i16(x.Top);
    t.TextRect.Right = i16(x.Right);
    t.TextRect.Bottom = i16(x.Bottom);
    t.Orientation = static_cast<uint8_t>(x.Orientation);
    t.TextFont = i16(x.Font);
    t.TextSize = i16(x.Size);
    t.TextStyle = i16(x.Style);
    t.TextColor = i16(x.Color);
  }
  // Curves are also paired by index, and no curve is added or removed. Just the line type, symbol,
  // colour and symbol size change; the data behind the curve is untouched.
  for (size_t i = 0; i < l.Curves.size() && i < s.Curves.size(); ++i) {
    TPlotCurveRec& c = s.Curves[i];
    c.LineType = i16(l.Curves[i].LineType);
    c.Symbol = i16(l.Curves[i].Symbol);
    c.Color = i16(l.Curves[i].Color);
    c.SymbolSize = i16(l.Curves[i].SymbolSize);
  }
}

}  // namespace

// ---- The drawing area -----------------------------------------------------------------

TPlotArea::TPlotArea(TPlotForm* form) : QWidget(form), form_(form) {
  setObjectName(QStringLiteral("PlotArea"));
  // Without mouse tracking, move events would arrive only while a button is held; strong focus
  // lets the area take keys after a click or by Tab.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void TPlotArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  form_->PaintArea(painter);
}

bool TPlotArea::event(QEvent* event) {
  // The AreaEvent hook sees events before the widget does and ends their handling by returning
  // true. Paint events bypass it, so a hook cannot stop the plot from being drawn.
  if (form_->AreaEvent && event->type() != QEvent::Paint && form_->AreaEvent(*this, event)) return true;
  if (event->type() == QEvent::Wheel) {
    form_->WheelScroll(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return true;
  }
  return QWidget::event(event);
}

// ---- The tab strip --------------------------------------------------------------------

TPlotTabBar::TPlotTabBar(TPlotForm* form) : QTabBar(form), form_(form) {
  setObjectName(QStringLiteral("PlotTabControl"));
  setDrawBase(false);
  setExpanding(false);
  setMouseTracking(true);
}

void TPlotTabBar::paintEvent(QPaintEvent*) {
  // Each tab filled in its plot's colour, its caption centred.
  QPainter painter(this);
  // Tabs count from 0 and plots from 1, so tab i shows the colour of plot i + 1.
  for (int i = 0; i < count(); ++i) {
    QRect r = tabRect(i);
    if (r.height() > 20) r.setBottom(r.bottom() - 1);
    painter.fillRect(r, TabColorOf(Plots.Plot(i + 1)));
    painter.setPen(QColor(Qt::gray));
    painter.drawRect(r.adjusted(0, 0, -1, 0));
    QFont f = font();
    // The bold flag is set before the caption is measured; centring with the plain font's width
    // would shift the current tab's caption to the right.
    f.setBold(i == currentIndex());
    painter.setFont(f);
    painter.setPen(Qt::black);
    const QFontMetrics fm(f);
    const QString caption = tabText(i);
    painter.drawText(r.left() + (r.width() - fm.horizontalAdvance(caption)) / 2, r.top() + 3 + fm.ascent(),
                     caption);
  }
}

// Every tab as tall as the strip the plots leave room for, whatever the font.
QSize TPlotTabBar::tabSizeHint(int index) const {
  QSize size = QTabBar::tabSizeHint(index);
  size.setHeight(PlotTabStripHeight);
  return size;
}

void TPlotTabBar::mousePressEvent(QMouseEvent* event) {
  // A right click on a tab is consumed here, because TabInformation selects the tab itself. The
  // dialog may delete or move the tab, so nothing of the bar is used afterwards. A click beside
  // the tabs gives index -1 and goes to the base class.
  if (event->button() == Qt::RightButton) {
    const int index = tabAt(event->position().toPoint());
    if (index >= 0) {
      form_->TabInformation(index);
      return;
    }
  }
  QTabBar::mousePressEvent(event);
}

// ---- The window ----------------------------------------------------------------------

TPlotForm::TPlotForm(QMdiArea* area) : TGForm(area) {
  setObjectName(QStringLiteral("PlotWindow"));
  // The viewer must exist before the panel, whose constructor takes it, and all the child widgets
  // must exist before the LayOut call at the end of this constructor.
  area_ = new TPlotArea(this);
  tabs_ = new TPlotTabBar(this);
  viewer_ = new TPlot3DViewer(this);
  viewer_->hide();
  panel3D_ = new TPlot3DPanel(viewer_, this);
  panel3D_->hide();
  // The loop runs over the addresses of the two member pointers, so one body creates both bars and
  // can tell them apart by address.
  for (QScrollBar** bar : {&hScroll_, &vScroll_}) {
    *bar = new QScrollBar(bar == &hScroll_ ? Qt::Horizontal : Qt::Vertical, this);
    (*bar)->setObjectName(bar == &hScroll_ ? QStringLiteral("PlotHorzScrollBar") : QStringLiteral("PlotVertScrollBar"));
    (*bar)->setRange(0, 0);
    (*bar)->hide();
    // Scrolling moves no widget: it asks for a repaint, and PaintArea shifts the painter by the
    // bars' values.
    connect(*bar, &QScrollBar::valueChanged, this, [this] { area_->update(); });
  }
  connect(viewer_, &TPlot3DViewer::ViewChanged, this, [this] {
    Workspace.DocumentSaved = false;
    panel3D_->FollowFocalLength();
  });
  // The text items and objects of a 3-D plot lie over the surface.
  viewer_->Hooks.Overlay = [this](QPainter& painter) {
    painter.save();
    // Items are stored in the window's coordinates, but this painter starts at the viewer's
    // corner. With the viewer at y = 30, an item at y = 80 has to be drawn at the viewer's y = 50.
    painter.translate(-viewer_->pos());
    const TPlotCanvas canvas = PlotCanvasOf(painter, 1);
    const TSmallRect& r = working_.Settings.PlotRect;
    DrawPlotObjects(canvas, working_.Objects, QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top),
                    sequenceRunning_);
    TPlotTextPlace place;
    place.TabStripHeight = TabStripHeight();
    place.TimeSequenceRunning = sequenceRunning_;
    DrawPlotTexts(canvas, working_.TextItems, working_.Settings.Curves, place);
    // The editing marks (selection frames, a new object under way) lie over
    // the items as on a flat plot.
    if (Overlay) Overlay(painter);
    painter.restore();
  };
  connect(panel3D_, &TPlot3DPanel::Changed, this, [] { Workspace.DocumentSaved = false; });
  BuildAnimatePanel();
  returnB_ = new QToolButton(this);
  returnB_->setObjectName(QStringLiteral("ReturntoDiagramBtn"));
  returnB_->setText(QStringLiteral("Return to Diagram"));
  returnB_->setToolTip(QStringLiteral("Close the plot window and show the diagram"));
  returnB_->hide();
  connect(returnB_, &QToolButton::clicked, this, &TPlotForm::ReturntoDiagramBtnClick);
  // Qt also sends currentChanged when code adds, removes or selects tabs. While syncingTabs_ is
  // set the signal is ignored, since the list and the tabs may not match at that moment.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int) {
    if (syncingTabs_) return;
    PlotTabControlChange();
  });
  // A frame is a picture of the plot like any other: of the file's kind, at
  // the picture resolution and in the colours the preferences ask for.
  SaveFrame = [this](const std::string& file, const std::string& extension) {
    // JPEG frames are written at quality 99 instead of the usual 90. The picture kind itself comes
    // from the file name, not from the extension argument.
    return SavePlotPicture(PlotEditingOf(*this), FromFileName(file), extension == ".jpg" ? 99 : 90);
  };
  SetCaption("");
  const int w = 600, h = 450;
  resize(w, h);
  if (QMdiSubWindow* sub = SubWindow()) {
    sub->resize(w, h);
    // The signal also reports maximizing and minimizing, so the old and new states are compared
    // and the handlers run just when the active flag changes.
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
      if ((now & Qt::WindowActive) && !(before & Qt::WindowActive)) FormActivate();
      if (!(now & Qt::WindowActive) && (before & Qt::WindowActive)) FormDeactivate();
    });
  }
  LayOut();
}

TPlotForm::~TPlotForm() {
  // Animate may still be waiting in its nested event loop further up the call stack. Quitting the
  // loop lets it return, and its guarded pointer then tells it that the window is gone.
  sequenceRunning_ = false;
  if (waitLoop_) waitLoop_->quit();
}

int TPlotForm::TabStripHeight() const { return PlotTabStripHeight; }

namespace {

// While the 3-D view is shown the window is never narrower than its control
// panel needs (640 pixels): the form and whatever window carries it.
void KeepViewerWidth(TPlotForm& form, bool keep) {
  // The carrying window needs the form's width plus its own margins: with 4 pixels on either side
  // the minimum is 648. When keep is false both minimums drop to 0, so a flat plot can be made
  // narrow again.
  constexpr int Viewer3DMinWidth = 640;
  const int width = keep ? Viewer3DMinWidth : 0;
  form.setMinimumWidth(width);
  if (QWidget* host = form.HostWindow(); host && host != &form) {
    const QMargins frame = host->contentsMargins();
    host->setMinimumWidth(keep ? width + frame.left() + frame.right() : 0);
  }
}

}  // namespace

// Places all children by hand. Visibility is asked with isVisibleTo(this), which is also right
// while the window itself is hidden; isVisible would then report false and the bars would get no
// room.
void TPlotForm::LayOut() {
  tabs_->setGeometry(0, 0, width(), TabStripHeight());
  tabs_->raise();
  // The bars take their room from the drawing area.
  const int barH = hScroll_->isVisibleTo(this) ? hScroll_->sizeHint().height() : 0;
  const int barW = vScroll_->isVisibleTo(this) ? vScroll_->sizeHint().width() : 0;
  // The drawing area starts at the window's top edge and runs under the tab strip, so plot
  // coordinates include the strip's height and the strip has to be raised above the area.
  area_->setGeometry(0, 0, width() - barW, height() - barH);
  hScroll_->setGeometry(0, height() - barH, width() - barW, barH);
  vScroll_->setGeometry(width() - barW, TabStripHeight(), barW, height() - barH - TabStripHeight());
  hScroll_->raise();
  vScroll_->raise();
  if (Is3DPlot()) {
    const int top = TabStripHeight();
    const int panelHeight = working_.Settings.ToolBarVisible ? panel3D_->sizeHint().height() : 0;
    // The viewer gets what the strip and the control panel leave, but at least one pixel, so a
    // very low window cannot give it a zero or negative height.
    viewer_->setGeometry(0, top, width(), std::max(1, height() - top - panelHeight));
    panel3D_->setGeometry(0, height() - panelHeight, width(), panelHeight);
  }
  if (returnB_ && !returnB_->isHidden()) {
    const QSize size = returnB_->sizeHint();
    // The button sits 2 pixels from the lower right corner of the area inside the scroll bars, so
    // it must be placed after the bars' room is known.
    returnB_->setGeometry(width() - barW - size.width() - 2, height() - barH - size.height() - 2, size.width(),
                          size.height());
    returnB_->raise();
  }
}

void TPlotForm::SetReturnToForm(TGForm* diagram) {
  // The pointer decides whether the button shows: null hides it. LayOut is needed because a hidden
  // button is not placed.
  returnTo_ = diagram;
  returnB_->setVisible(diagram != nullptr);
  LayOut();
}

void TPlotForm::ReturntoDiagramBtnClick() {
  // The target is copied first, as SetReturnToForm(nullptr) clears the member. The copy is
  // guarded, so a diagram closed in the meantime reads as null; the button then just disappears
  // and the plot window stays open.
  const QPointer<TGForm> diagram = returnTo_;
  SetReturnToForm(nullptr);
  if (!diagram) return;
  Hide();
  diagram->Show();
  if (QMdiSubWindow* sub = diagram->SubWindow())
    if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
  diagram->raise();
}

void TPlotForm::FollowToolBar() {
  // A flat plot has no 3-D panel, so the setting has no effect there. LayOut follows because the
  // viewer takes over or gives up the panel's height.
  if (!Is3DPlot()) return;
  panel3D_->setVisible(working_.Settings.ToolBarVisible != 0);
  LayOut();
}

void TPlotForm::resizeEvent(QResizeEvent* event) {
  TGForm::resizeEvent(event);
  LayOut();
  UpdateScrollRange();
}

QPoint TPlotForm::ScrollPosition() const { return {hScroll_->value(), vScroll_->value()}; }

void TPlotForm::UpdateScrollRange() {
  // What was drawn, and a margin beyond its right and bottom edges, can be
  // scrolled into view; nothing scrolls while nothing is drawn or a 3-D
  // view fills the window.
  const bool none = working_.PlotNumber < 1 || Is3DPlot() || drawnExtent_.Right <= drawnExtent_.Left;
  const int right = none ? 0 : drawnExtent_.Right + 10, bottom = none ? 0 : drawnExtent_.Bottom + 10;
  // Each bar takes room from the other direction: decided together.
  const int barW = vScroll_->sizeHint().width(), barH = hScroll_->sizeHint().height();
  // A bar needed in one direction can make the other necessary. In a 600 by 450 window with
  // 16-pixel bars, right 620 and bottom 440 need the horizontal bar; that leaves 434 in height, so
  // the vertical one appears too. The ranges become 620 - 584 = 36 and 440 - 434 = 6.
  bool needH = right > width(), needV = bottom > height();
  if (needH && !needV) needV = bottom > height() - barH;
  if (needV && !needH) needH = right > width() - barW;
  const int viewW = width() - (needV ? barW : 0), viewH = height() - (needH ? barH : 0);
  hScroll_->setRange(0, needH ? right - viewW : 0);
  vScroll_->setRange(0, needV ? bottom - viewH : 0);
  hScroll_->setPageStep(std::max(1, viewW));
  // The tab strip covers the top of the drawing area, so a page is shorter by its height;
  // otherwise a page step would skip lines hidden under the strip.
  vScroll_->setPageStep(std::max(1, viewH - TabStripHeight()));
  hScroll_->setSingleStep(20);
  vScroll_->setSingleStep(20);
  // The layout is redone only when a bar appears or disappears; a changed range alone moves no
  // widget.
  if (needH != hScroll_->isVisibleTo(this) || needV != vScroll_->isVisibleTo(this)) {
    hScroll_->setVisible(needH);
    vScroll_->setVisible(needV);
    LayOut();
  }
}

void TPlotForm::WheelScroll(int delta) {
  // A positive delta, the wheel turned away from the user, scrolls up. The bar keeps its value
  // within the range, so no limits are checked here.
  if (vScroll_->isVisibleTo(this)) vScroll_->setValue(vScroll_->value() - delta);
}

void TPlotForm::closeEvent(QCloseEvent* event) {
  // The plot is stored before the window goes, while the tabs, the viewer and the window size it
  // records can still be read. The wait loop is then ended so that a running animation does not
  // outlive the close.
  MPRFreshen(working_.PlotNumber);
  sequenceRunning_ = false;
  if (waitLoop_) waitLoop_->quit();
  TGForm::closeEvent(event);
}

bool TPlotForm::Is3DPlot() const {
  // The first curve decides for the whole plot. A plot without curves counts as flat, and so does
  // the empty working copy used when no plot is loaded.
  return !working_.Settings.Curves.empty() && working_.Settings.Curves.front().CurveKind == CurveKind3D;
}

void TPlotForm::RequestRepaint(const QRect& area) {
  // An empty rectangle means the whole area. Otherwise it is given in plot coordinates, widened by
  // 4 pixels on all sides and moved by the scroll position: a left edge at 100 with the bar at 30
  // becomes 66.
  if (Is3DPlot()) viewer_->update();
  if (area.isEmpty()) area_->update();
  else area_->update(area.normalized().adjusted(-4, -4, 4, 4).translated(-ScrollPosition()));
}

TIntRect TPlotForm::PaintPlot(QPainter& painter, Extended scale, bool inColor) {
  // drawScale_ holds the output's scale for the length of this painting and is then put back. The
  // extent is returned and not kept in drawnExtent_, so a picture or print does not change how far
  // the window scrolls.
  const Extended before = drawScale_;
  drawScale_ = scale;
  TPlotPaintOptions o;
  o.DrawScale = scale;
  o.InColor = inColor;
  o.CopyingPicture = true;
  o.TabStripHeight = TabStripHeight();
  o.TimeSequenceRunning = sequenceRunning_;
  const TIntRect extent = kov::PaintPlot(painter, working_, o);
  drawScale_ = before;
  return extent;
}

void TPlotForm::PaintArea(QPainter& painter) {
  drawScale_ = 1;
  // The ground is filled before the early return, so a window without a plot, or one whose viewer
  // covers the area, is still painted clean.
  painter.fillRect(area_->rect(), working_.Settings.BackgroundWhite ? QColor(Qt::white)
                                                                   : palette().color(QPalette::Window));
  if (working_.PlotNumber < 1 || Is3DPlot()) return;
  TPlotPaintOptions o;
  o.TabStripHeight = TabStripHeight();
  o.TimeSequenceRunning = sequenceRunning_;
  painter.save();
  painter.translate(-ScrollPosition());
  // The extent is kept for UpdateScrollRange, which sizes the bars from what was really drawn and
  // not from the frame alone.
  drawnExtent_ = kov::PaintPlot(painter, working_, o);
  // The newest run of a live Solve Table marked on each updated curve.
  if (animateRow_ > 0) {
    const TPlotSettingsRec& s = working_.Settings;
    const TPlotCanvas canvas = PlotCanvasOf(painter, 1);
    for (const TPlotCurveRec& c : s.Curves) {
      // Rows count from 1. A curve with fewer points than the newest run has no such row yet and
      // gets no mark, and neither does one that does not follow the table.
      if (!c.IsHotWire() || c.PointTotal() < animateRow_) continue;
      const TCurveMapping map = CurveMapping(c, s);
      // The run's x (1) and y (2) values are turned into pixels with the curve's own mapping; a
      // point outside the frame is then skipped, so no mark lands on the axis labels.
      const TIntPoint p = map.Pixel(PlotValue(1, animateRow_, &c), PlotValue(2, animateRow_, &c));
      if (p.X < s.PlotRect.Left || p.X > s.PlotRect.Right || p.Y < s.PlotRect.Top || p.Y > s.PlotRect.Bottom)
        continue;
      DrawPlotSymbol(canvas, p.X, p.Y, 99, c.Color, c.SymbolSize, 0, SmallRectToRect(s.PlotRect), 0);
    }
  }
  painter.restore();
  // The overlay is drawn in client coordinates (it takes the scroll
  // position off itself).
  if (Overlay) Overlay(painter);
  // Only the window's own painting sets the scroll range (not a picture
  // drawn by a test or an export through this routine).
  if (painter.device() == area_) QTimer::singleShot(0, this, [this] { UpdateScrollRange(); });
}

// ---- Tabs ----------------------------------------------------------------------------

void TPlotForm::SetCaption(const std::string& text) {
  // An empty text falls back to "Plot Window" and the current plot's number.
  setWindowTitle(text.empty() ? QStringLiteral("Plot Window %1").arg(Plots.CurrentPlot)
                              : FromEngineText(text));
}

void TPlotForm::RebuildTabs(bool storeFirst) {
  if (storeFirst) MPRFreshen(working_.PlotNumber);
  // Forgetting the record makes IsLoaded fail, so nothing can write the old working copy into a
  // new list while the tabs are rebuilt.
  loadedRec_ = nullptr;
  syncingTabs_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
  for (int i = 1; i <= Plots.Count(); ++i) {
    const TPlotRec* p = Plots.Plot(i);
    tabs_->addTab(FromEngineText(p->PlotName));
    if (!Run.DistributableMode) tabs_->setTabToolTip(i - 1, FromEngineText(PlotTabHint(*p)));
  }
  syncingTabs_ = false;
  // With the copy emptied, its plot number is 0 and the SelectTab below loads without first
  // storing stale data under an old number.
  working_ = TPlotWorkingCopy();
  if (Plots.Count() == 0) {
    Plots.CurrentPlot = 0;
    Hide();
    return;
  }
  // The current plot may lie outside a replaced list: number 5 with three plots becomes 3, which
  // is tab 2.
  const int current = std::clamp(Plots.CurrentPlot, 1, Plots.Count());
  SelectTab(current - 1);
}

// True when the tabs and the working copy still match the plot list. Equal counts are not enough,
// since a replaced list can have the same length; the loaded record must also be the very one now
// in that place.
bool TPlotForm::InStep() const {
  if (tabs_->count() != Plots.Count()) return false;
  return working_.PlotNumber == 0 ? Plots.Count() == 0 : IsLoaded(Plots.Plot(working_.PlotNumber));
}

// A record is known by its address and its window mark, which a new record
// does not carry even at a reused address.
void TPlotForm::Remember(TPlotRec* p) {
  static int32_t serial = 0;
  loadedRec_ = p;
  if (p && p->WindowMark.Value == 0) p->WindowMark.Value = ++serial;
  loadedMark_ = p ? p->WindowMark.Value : 0;
}

bool TPlotForm::IsLoaded(const TPlotRec* p) const {
  return p && p == loadedRec_ && p->WindowMark.Value == loadedMark_;
}

// Qt sends no signal when the index is already current, and one when it changes. Blocking the
// signal and calling the handler directly loads the plot exactly once in both cases, so selecting
// the shown tab reloads it.
void TPlotForm::SelectTab(int index) {
  syncingTabs_ = true;
  tabs_->setCurrentIndex(index);
  syncingTabs_ = false;
  PlotTabControlChange();
}

void TPlotForm::PlotTabControlChange() {
  if (tabs_->count() == 0) return;
  // The plot on show is stored before another is loaded.
  if (working_.PlotNumber >= 1 && working_.PlotNumber != tabs_->currentIndex() + 1) MPRFreshen(working_.PlotNumber);
  // Qt reports -1 when no tab is selected; the first tab is then taken, without letting the signal
  // start a second load.
  if (tabs_->currentIndex() < 0) {
    syncingTabs_ = true;
    tabs_->setCurrentIndex(0);
    syncingTabs_ = false;
  }
  const int n = tabs_->currentIndex() + 1;
  // When loading fails, the window stops here and the record is not remembered, so a later
  // MPRFreshen cannot take this copy for that plot's.
  if (!LoadWorkingCopy(n, working_)) return;
  Remember(Plots.Plot(n));
  TPlotSettingsRec& s = working_.Settings;
  animateRow_ = 0;
  PlaceAnimatePanel();
  // The minimum width is set before the stored size is applied, so a 3-D plot stored too narrow is
  // widened, and a flat plot is freed from the limit left by a 3-D one.
  KeepViewerWidth(*this, Is3DPlot());
  if (QMdiSubWindow* sub = SubWindow();
      sub && !sub->isMaximized() && !sub->isMinimized() && s.WindowWidth > 100 && s.WindowHeight > 100)
    sub->resize(s.WindowWidth, s.WindowHeight);
  SetCaption(working_.PlotName);
  hScroll_->setValue(0);
  vScroll_->setValue(0);
  if (Is3DPlot()) {
    hScroll_->hide();
    vScroll_->hide();
    // The viewer is filled first because the panel takes its values from it.
    viewer_->LoadPlot(s);
    panel3D_->LoadFromViewer();
    viewer_->show();
    panel3D_->setVisible(s.ToolBarVisible != 0);
  } else {
    viewer_->hide();
    panel3D_->hide();
    CheckHotWire();
  }
  LayOut();
  // The hook runs after the widgets are loaded and laid out, so whoever listens finds the new plot
  // complete.
  if (PlotLoaded) PlotLoaded();
  RequestRepaint();
}

void TPlotForm::MPRFreshen(int n) {
  // Writes the working copy back to record n, and does nothing unless n is the plot being edited
  // and still has a tab. Callers may therefore pass a working_.PlotNumber of 0.
  if (n < 1 || n > Plots.Count() || n > tabs_->count() || working_.PlotNumber != n) return;
  // Only into the record the working copy came from (the list may have been
  // replaced meanwhile by a document read or File/New).
  if (!IsLoaded(Plots.Plot(n))) return;
  TPlotWindowState w;
  w.TabCaption = ToEngineText(tabs_->tabText(n - 1));
  w.ToolBarVisible = working_.Settings.ToolBarVisible != 0;
  w.ToolBarLeft = working_.Settings.ToolBarLeft;
  w.ToolBarTop = working_.Settings.ToolBarTop;
  // The size of the carrying window is stored, not the form's, because PlotTabControlChange
  // applies it to the subwindow again. Storing the inner size would shrink the window by its frame
  // at every reload.
  const QWidget* host = HostWindow();
  w.WindowWidth = host ? host->width() : width();
  w.WindowHeight = host ? host->height() : height();
  w.AnimatePanelLeft = animatePanel_->x();
  w.AnimatePanelTop = animatePanel_->y();
  if (Is3DPlot()) {
    // The viewer's state goes into the working settings first, since the call below hands over
    // that copy.
    viewer_->StorePlot(working_.Settings);
    w.ViewerLeft = viewer_->x();
    w.ViewerTop = viewer_->y();
    w.ViewerWidth = viewer_->width();
    w.ViewerHeight = viewer_->height();
  }
  kov::MPRFreshen(n, working_, w);
}

void TPlotForm::DuplicatePlot(int index) {
  // Pending edits are stored first because the duplicate is made from the record, not from the
  // working copy.
  MPRFreshen(working_.PlotNumber);
  const TPlotRec* source = Plots.Plot(index + 1);
  if (!source) return;
  const TPlotRec& copy = MakeDuplicate(*source, false);
  syncingTabs_ = true;
  tabs_->addTab(FromEngineText(copy.PlotName));
  syncingTabs_ = false;
  Workspace.DocumentSaved = false;
  SelectTab(Plots.CurrentPlot - 1);
}

void TPlotForm::DisposePlot(int n) {
  if (n < 1 || n > Plots.Count()) return;
  // Edits of the shown plot are saved, then the copy is dropped before the record goes. Removing
  // plot 1 while plot 3 is shown moves the numbers down, and a copy still marked 3 would point at
  // another plot. No tab is loaded here, so the caller must select one.
  MPRFreshen(working_.PlotNumber);
  working_ = TPlotWorkingCopy();
  loadedRec_ = nullptr;
  kov::DisposePlot(n);
  syncingTabs_ = true;
  if (n <= tabs_->count()) tabs_->removeTab(n - 1);
  syncingTabs_ = false;
  // The diagram's buttons keep showing the plots they showed.
  RemoveDiagramPlotItems(n);
  RepaintDiagramWindows();
  Workspace.DocumentSaved = false;
}

void TPlotForm::DeletePlot(int index) {
  const int n = index + 1;
  if (n < 1 || n > Plots.Count()) return;
  DisposePlot(n);
  if (Plots.Count() == 0) {
    Plots.CurrentPlot = 0;
    Hide();
    return;
  }
  // The tab that followed the deleted one, or the new last tab.
  SelectTab(n < Plots.Count() ? n : Plots.Count() - 1);
}

void TPlotForm::TabInformation(int index) {
  MPRFreshen(working_.PlotNumber);
  // The dialog reads and changes the working copy, so the tab clicked must be the one loaded.
  if (index != tabs_->currentIndex()) SelectTab(index);
  TPlotRec* p = Plots.Plot(index + 1);
  if (!p) return;
  TTabInfoDlg dlg(this);
  dlg.IsPlotInfo = true;
  dlg.TableKind = 0;
  dlg.ThreeDPlot = Is3DPlot();
  dlg.TimeSequenceMode = working_.Settings.TimeSequence;
  dlg.TimeSequenceInterval = working_.Settings.AnimationSpeed;
  dlg.TabFileName = ToFileName(tabs_->tabText(index));
  dlg.setWindowTitle(FromEngineText(TabInfoCaption(0, index + 1)));
  // The record keeps line breaks as carriage return and line feed.
  dlg.DescriptionEdit()->setPlainText(
      FromEngineText(working_.Settings.Description).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  dlg.TitleEdit()->setText(FromEngineText(p->PlotName));
  TellUnkeptCharacters(dlg.TitleEdit(), "plot texts");
  TellUnkeptCharacters(dlg.DescriptionEdit(), "plot texts");
  dlg.SpinPos()->setRange(1, tabs_->count());
  dlg.SpinPos()->setValue(index + 1);
  dlg.SpinPos()->setEnabled(tabs_->count() > 1);
  dlg.DoPrintCB()->setChecked(working_.Settings.PrintDescription != 0);
  dlg.SetTabColor(TabColorOf(p));
  if (!Run.DistributableMode && !dlg.ThreeDPlot) {
    // These callbacks are given to flat plots outside distributable mode. SetLook changes the
    // working copy at once, not when the dialog is accepted.
    dlg.CurrentLook = [this] { return LookOfPlot(working_); };
    dlg.SetLook = [this](const TPlotLook& look) {
      SetLookOfPlot(working_, look);
      Workspace.DocumentSaved = false;
      area_->update();
    };
    // A template's plot rectangle moves and resizes the plot as the mouse
    // would: the text items and objects follow; the look being applied
    // takes their new places.
    dlg.Resize = [this](TPlotLook& look, int32_t left, int32_t top, int32_t right, int32_t bottom) {
      if (right <= left || bottom <= top) return;
      // r refers to the live rectangle, so after the move it holds the new place; moved is a copy
      // because ResizePlot needs the old rectangle while it changes the live one. Frame 100 to 300
      // with a target of 150 to 400 first moves to 150 to 350, then its right edge goes to 400.
      const TSmallRect& r = working_.Settings.PlotRect;
      MovePlot(working_, left - r.Left, top - r.Top);
      const TSmallRect moved = r;
      if (right != moved.Right || bottom != moved.Bottom) ResizePlot(working_, moved, right, bottom, true);
      const TPlotLook now = LookOfPlot(working_);
      look.PlotLeft = now.PlotLeft;
      look.PlotTop = now.PlotTop;
      look.PlotRight = now.PlotRight;
      look.PlotBottom = now.PlotBottom;
      for (size_t i = 0; i < look.Texts.size() && i < now.Texts.size(); ++i) {
        look.Texts[i].Left = now.Texts[i].Left;
        look.Texts[i].Top = now.Texts[i].Top;
        look.Texts[i].Right = now.Texts[i].Right;
        look.Texts[i].Bottom = now.Texts[i].Bottom;
      }
      // Resizing may also change symbol sizes, so they are carried back; otherwise applying the
      // look would undo that.
      for (size_t i = 0; i < look.Curves.size() && i < now.Curves.size(); ++i)
        look.Curves[i].SymbolSize = now.Curves[i].SymbolSize;
    };
  }
  dlg.Activate();
  const int result = ExecDialog(PlotTestSeams().ExecTabInfo, dlg);
  if (result == QDialog::Accepted) {
    Workspace.DocumentSaved = false;
    TPlotSettingsRec& s = working_.Settings;
    // The mask drops the alpha byte, leaving red, green and blue for the conversion. Colour, title
    // and description go into both the record and the working copy, so neither overwrites the
    // other with an old value.
    s.TabColor = RGBToColorValue(dlg.TabColor().rgb() & 0xFFFFFF);
    p->Settings.TabColor = s.TabColor;
    // The limits of 80 here and 255 for the description count bytes of the encoded text. In the
    // description a line break takes two of them, as it is stored as carriage return and line
    // feed.
    const std::string title = ToEngineText(dlg.TitleEdit()->text()).substr(0, 80);
    p->PlotName = title;
    working_.PlotName = title;
    s.Description =
        ToEngineText(dlg.DescriptionEdit()->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")))
            .substr(0, 255);
    p->Settings.Description = s.Description;
    SetCaption(title);
    tabs_->setTabText(index, FromEngineText(title));
    s.PrintDescription = dlg.DoPrintCB()->isChecked() ? 1 : 0;
    p->Settings.TabOption = s.TabOption;
    p->Settings.PrintDescription = s.PrintDescription;
    s.TimeSequence = static_cast<uint8_t>(dlg.TimeSequenceMode);
    s.AnimationSpeed = static_cast<int16_t>(dlg.TimeSequenceInterval);
    if (s.TimeSequence != 0) {
      // A panel at (0, 0) counts as never placed and starts at the frame's upper left corner.
      // PlaceAnimatePanel then keeps it inside the window.
      if (s.AnimatePanelLeft == 0 && s.AnimatePanelTop == 0) {
        s.AnimatePanelLeft = s.PlotRect.Left;
        s.AnimatePanelTop = s.PlotRect.Top;
      }
      PlaceAnimatePanel();
      animatePanel_->show();
      stopB_->setChecked(true);
      loopB_->setChecked(s.TimeSequence == 2);
    } else {
      animatePanel_->hide();
    }
    // Everything is stored under the old number before the plot moves; after MovePlotTab that
    // number belongs to another record.
    MPRFreshen(index + 1);
    const int to = dlg.SpinPos()->value() - 1;
    if (to != index && to >= 0 && to < tabs_->count()) {
      MovePlotTab(index + 1, to + 1);
      Plots.CurrentPlot = to + 1;
      // The copy is emptied and the tabs are rebuilt without storing, because its number no longer
      // fits. The rebuild loads the plot again at its new place.
      working_ = TPlotWorkingCopy();
      RebuildTabs(false);
      // The diagram's plot buttons follow their plots to their new places
      // (taken from the move itself: a record's stored number may be stale
      // after an earlier deletion).
      std::vector<int32_t> before(static_cast<size_t>(tabs_->count()));
      // The list holds the old number found at each new place. Moving the first of four plots to
      // third place turns 1, 2, 3, 4 into 2, 3, 1, 4.
      for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<int32_t>(i + 1);
      const int32_t moved = before[static_cast<size_t>(index)];
      before.erase(before.begin() + index);
      before.insert(before.begin() + to, moved);
      RenumberDiagramPlotButtons(before);
      RepaintDiagramWindows();
    }
    RenumberPlots();
    if (const TPlotRec* moved = Plots.Plot(tabs_->currentIndex() + 1); moved && !Run.DistributableMode)
      tabs_->setTabToolTip(tabs_->currentIndex(), FromEngineText(PlotTabHint(*moved)));
    tabs_->update();
  } else if (result == TTabInfoDlg::ResultSave) {
    // Save, Duplicate and Delete do not read the dialog's fields, so a title, colour or
    // description typed before one of them is not taken over.
    SavePlotPictureAs(*this, dlg.TabFileName);
  } else if (result == TTabInfoDlg::ResultDuplicate) {
    DuplicatePlot(index);
  } else if (result == TTabInfoDlg::ResultDelete) {
    DeletePlot(index);
  }
}

// ---- Activation and automatic update ----------------------------------------------------

void TPlotForm::FormActivate() {
  // Activating the window ends a running animation: Animate tests this flag after its wait and
  // before the next frame.
  sequenceRunning_ = false;
  if (working_.Settings.TimeSequence != 0) {
    PlaceAnimatePanel();
    animatePanel_->show();
    stopB_->setChecked(true);
    loopB_->setChecked(working_.Settings.TimeSequence == 2);
  } else {
    animatePanel_->hide();
  }
  // While printing, the working copy may belong to a plot that PrintPlot has selected for a
  // moment, so nothing is reloaded here.
  if (Program.Printing) return;
  if (!InStep()) {
    RebuildTabs();
    return;
  }
  if (Plots.Count() >= Plots.CurrentPlot && Plots.CurrentPlot >= 1) {
    const QScreen* screen = this->screen();
    // Without a screen 96 dots per inch is assumed, so the resolution is never left at zero.
    working_.Settings.PixelsPerInchX = static_cast<int16_t>(screen ? screen->logicalDotsPerInchX() : 96);
    working_.Settings.PixelsPerInchY = static_cast<int16_t>(screen ? screen->logicalDotsPerInchY() : 96);
    if (working_.PlotNumber != Plots.CurrentPlot) SelectTab(Plots.CurrentPlot - 1);
    else CheckHotWire();
  }
}

void TPlotForm::FormDeactivate() {
  // Leaving the window stores the edits, so code that reads the plot records finds them up to
  // date.
  MPRFreshen(working_.PlotNumber);
}

void TPlotForm::ClearUndo() {
  // Run after curves have been read again, because the undo steps belong to the plot as it was
  // before. All five fields are reset together, so no flag announces an undo whose data is gone.
  working_.TextUndo.clear();
  working_.ObjectUndo.clear();
  working_.UndoCurves.clear();
  working_.HasUndoCurves = false;
  working_.UndoKinds = 0;
}

void TPlotForm::CheckHotWire() {
  if (working_.PlotNumber < 1 || Is3DPlot()) return;
  // The second argument says whether printing is under way. When nothing was updated the method
  // ends, which keeps the undo steps and avoids a needless repaint.
  if (!kov::CheckHotWire(working_, Program.Printing != 0)) return;
  area_->repaint();
  ClearUndo();
  MPRFreshen(working_.PlotNumber);
}

void TPlotForm::UpdateAnimate(int row) {
  if (Program.Printing || working_.PlotNumber < 1 || Is3DPlot()) return;
  // The row is noted before the time check, so a run that is skipped here is still the one marked
  // at the next paint.
  animateRow_ = row;
  // Reading the curves again and repainting after every run would slow a
  // long table of quick runs down many times: the window follows the table
  // at most every LiveInterval milliseconds (the first run at once), and the
  // end of the table catches up with the runs left between.
  if (liveClock_.isValid() && liveClock_.elapsed() < LiveInterval) return;
  liveClock_.restart();
  if (kov::CheckHotWire(working_, false)) {
    ClearUndo();
    MPRFreshen(working_.PlotNumber);
  }
  // Painted even when no curve changed, since the mark of the newest run has to move.
  area_->repaint();
  ++liveRepaints_;
}

// ---- Printing -----------------------------------------------------------------------

void TPlotForm::Print() {
  // Draws into the print job already open, so it does nothing without a job device. The overload
  // taking a printer wraps this call in a job of its own.
  if (working_.PlotNumber < 1 || !JobDevice()) return;
  MPRFreshen(working_.PlotNumber);
  TPlotPrintScreen screen;
  if (const QScreen* sc = this->screen()) {
    screen.Width = sc->geometry().width();
    screen.Height = sc->geometry().height();
    screen.PixelsPerInch = static_cast<int>(sc->physicalDotsPerInchX());
  }
  PrintPlotCopy(working_, screen, &drawScale_);
}

void TPlotForm::PrintPlot(int n) {
  if (n < 1 || n > tabs_->count()) return;
  // Printing works on the loaded plot, so another plot is shown for the time of the printing and
  // the earlier tab is selected again afterwards. Both changes go through SelectTab, which stores
  // the plot being left.
  const int shown = tabs_->currentIndex();
  if (n - 1 != shown) SelectTab(n - 1);
  CheckHotWire();
  Print();
  if (n - 1 != shown && shown >= 0) SelectTab(shown);
}

bool TPlotForm::Print(QPrinter& printer, int* pages) {
  CheckHotWire();
  return PrintAlone(printer, [this] {
    Print();
    NextJobLine();
  }, pages);
}

void TPlotForm::PrintCommand() {
  QPrinter printer(QPrinter::HighResolution);
  // A ChoosePrinter hook replaces the system dialog; returning false cancels the printing just as
  // closing the dialog does.
  if (ChoosePrinter) {
    if (!ChoosePrinter(printer)) return;
  } else {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  Print(printer);
}

// ---- Time-sequence display ----------------------------------------------------------------

void TPlotForm::BuildAnimatePanel() {
  animatePanel_ = new QFrame(this);
  animatePanel_->setObjectName(QStringLiteral("AnimatePanel"));
  animatePanel_->setFrameShape(QFrame::Panel);
  animatePanel_->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(animatePanel_);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(1);
  // The grip drags the panel (the plot's editing installs the drag).
  animateGrip_ = new QLabel(QStringLiteral("\u2237"), animatePanel_);
  animateGrip_->setObjectName(QStringLiteral("AnimateGrip"));
  animateGrip_->setAlignment(Qt::AlignCenter);
  animateGrip_->setCursor(Qt::SizeAllCursor);
  animateGrip_->setToolTip(QStringLiteral("Move the panel"));
  row->addWidget(animateGrip_);
  // Buttons join the row in the order of the calls, to the right of the grip.
  auto button = [&](const char* name, const QString& text, const QString& tip, bool checkable) {
    auto* b = new QToolButton(animatePanel_);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(checkable);
    row->addWidget(b);
    return b;
  };
  startB_ = button("StartAnimationB", QStringLiteral("\u25B6"), QStringLiteral("Start animation"), true);
  pauseB_ = button("PauseAnimationB", QStringLiteral("\u2016"), QStringLiteral("Pause animation"), true);
  stopB_ = button("StopAnimationB", QStringLiteral("\u25A0"), QStringLiteral("Stop animation"), true);
  loopB_ = button("LoopB", QStringLiteral("\u21BB"), QStringLiteral("Loop"), true);
  closeB_ = button("AnimateX", QStringLiteral("\u2715"), QStringLiteral("Close"), false);
  // Start, Pause and Stop: exactly one is down.
  auto only = [this](QToolButton* down) {
    for (QToolButton* b : {startB_, pauseB_, stopB_}) b->setChecked(b == down);
  };
  // The clicked signal is used because setChecked does not send it; the helper can set all three
  // buttons without starting their handlers.
  connect(startB_, &QToolButton::clicked, this, [this, only] {
    only(startB_);
    // Animate returns only when the sequence is over. If one is already running, perhaps paused,
    // raising the Pause button is enough to let it go on.
    if (!sequenceRunning_) Animate(false, "", "");
  });
  connect(pauseB_, &QToolButton::clicked, this, [this, only] {
    only(pauseB_);
    // Ending the current wait makes Animate see the pressed button at once; it then keeps waiting
    // on the same frame, one interval at a time.
    if (waitLoop_) waitLoop_->quit();
  });
  connect(stopB_, &QToolButton::clicked, this, [this, only] {
    only(stopB_);
    StopAnimation();
  });
  connect(loopB_, &QToolButton::clicked, this, [this] {
    TPlotSettingsRec& s = working_.Settings;
    // 1 plays the sequence once and 2 repeats it; a running Animate reads the value at the end of
    // each pass, so the button also works during play.
    s.TimeSequence = s.TimeSequence == 1 ? 2 : 1;
    loopB_->setChecked(s.TimeSequence == 2);
  });
  connect(closeB_, &QToolButton::clicked, this, [this] {
    // The sequence is stopped before the mode is cleared, because a mode of 0 alone would not stop
    // Animate from repeating.
    StopAnimation();
    working_.Settings.TimeSequence = 0;
    animatePanel_->hide();
    Workspace.DocumentSaved = false;
  });
  stopB_->setChecked(true);
  animatePanel_->adjustSize();
  animatePanel_->hide();
}

void TPlotForm::PlaceAnimatePanel() {
  TPlotSettingsRec& s = working_.Settings;
  const QSize size = animatePanel_->sizeHint();
  // Keeps the whole panel inside the window: in a 600-pixel window a 150-pixel panel stored at 500
  // moves to 450. A panel larger than the window starts at 0. The corrected place is written back
  // to the settings.
  int left = s.AnimatePanelLeft, top = s.AnimatePanelTop;
  if (left < 0) left = 0;
  if (left + size.width() > width()) left = std::max(0, width() - size.width());
  if (top < 0) top = 0;
  if (top + size.height() > height()) top = std::max(0, height() - size.height());
  s.AnimatePanelLeft = static_cast<int16_t>(left);
  s.AnimatePanelTop = static_cast<int16_t>(top);
  animatePanel_->setGeometry(left, top, size.width(), size.height());
  animatePanel_->raise();
}

void TPlotForm::StopAnimation() {
  // Both flags are set because Animate may be between frames or in its wait; ending the wait makes
  // it notice now instead of after the full interval.
  stopRequested_ = true;
  sequenceRunning_ = false;
  if (waitLoop_) waitLoop_->quit();
}

void TPlotForm::Animate(bool saveFrames, const std::string& extension, const std::string& fileName) {
  // The wait below lets clicks through, so a second start could arrive while a sequence runs; it
  // is refused here.
  if (working_.PlotNumber < 1 || sequenceRunning_) return;
  stopRequested_ = false;
  TPlotSettingsRec& s = working_.Settings;
  const std::vector<int> frames = SequenceFrames(s.Curves, working_.Objects, working_.TextItems);
  sequenceRunning_ = true;
  const QPointer<TPlotForm> alive(this);
  bool again = true;
  while (again) {
    for (size_t k = 0; k < frames.size(); ++k) {
      // Stopping applies to a shown sequence. When frames are saved the list is written to its
      // end, without pauses, so the set of files is complete.
      if (!saveFrames && (stopRequested_ || !sequenceRunning_)) break;
      ShowSequenceFrame(s.Curves, working_.Objects, working_.TextItems, frames[k]);
      if (saveFrames) {
        // File numbers count from 1 in playing order, independent of the frame's own value.
        if (SaveFrame) SaveFrame(SequenceFrameFile(fileName, static_cast<int>(k) + 1, extension), extension);
        continue;
      }
      area_->repaint();
      if (FrameShown) FrameShown(frames[k]);
      // The pause between frames; the window stays responsive, and Pause
      // holds the frame until it is released.
      do {
        // A fresh loop is made for every wait. The timer is tied to it, so when Pause or Stop ends
        // the wait early, the leftover timer dies with the loop and cannot cut the next one short.
        QEventLoop loop;
        waitLoop_ = &loop;
        QTimer::singleShot(SequencePause(s.AnimationSpeed), &loop, &QEventLoop::quit);
        loop.exec();
        // The window can be destroyed while events are handled. From then on no member may be
        // touched, not even waitLoop_, so this test must come first.
        if (!alive) return;
        waitLoop_ = nullptr;
      } while (pauseB_->isChecked() && sequenceRunning_ && !stopRequested_);
    }
    // Another pass needs a mode other than 1 and at least one frame; with an empty list the loop
    // would otherwise spin without ever waiting.
    again = !stopRequested_ && s.TimeSequence != 1 && !saveFrames && sequenceRunning_ && !frames.empty();
  }
  stopRequested_ = false;
  EndSequence(s.Curves, working_.Objects, working_.TextItems);
  // The flag is cleared before the last repaint, so the plot is drawn as it looks at rest and not
  // as a sequence frame.
  sequenceRunning_ = false;
  stopB_->setChecked(true);
  startB_->setChecked(false);
  pauseB_->setChecked(false);
  RequestRepaint();
}

// ---- The one window ----------------------------------------------------------------------

TPlotForm* PlotWindow() { return dynamic_cast<TPlotForm*>(WindowInSlot(wsPlot)); }

int NewPlotTabStripHeight() {
  // New plots can be laid out before any plot window exists; the document hooks then supply the
  // strip's height.
  const TPlotForm* w = PlotWindow();
  return w ? w->TabStripHeight() : PlotDocumentHooks().TabStripHeight;
}

TPlotForm* ShowPlotWindow() {
  // With no plots there is nothing to show and no window is made, so callers must expect null.
  if (Plots.Count() == 0) return nullptr;
  TPlotForm* w = PlotWindow();
  const bool made = !w;
  if (!w) {
    w = new TPlotForm(FrameClientArea());
    // Registering puts the window in the slot PlotWindow looks in, so later calls find this one
    // and do not make a second.
    RegisterWindow(w, wsPlot);
    PlotEditingOf(*w);  // mouse editing, crosshairs, keys and the tool bar
  }
  if (!w->InStep()) w->RebuildTabs();
  w->BringToFront();
  // Called directly because a subwindow that is already active sends no change of state.
  w->FormActivate();
  // A new window takes the plot's size where the frame placed it: moved
  // back inside the frame's client area as far as it fits there.
  if (QMdiSubWindow* sub = w->SubWindow(); made && sub && !sub->isMaximized())
    if (QMdiArea* area = sub->mdiArea()) {
      const QSize client = area->viewport()->size();
      // With a client width of 800 and a window 600 wide, x = 300 moves to 200. A window larger
      // than the client area goes to 0, so its upper left corner stays in reach.
      const int left = std::clamp(sub->x(), 0, std::max(0, client.width() - sub->width()));
      const int top = std::clamp(sub->y(), 0, std::max(0, client.height() - sub->height()));
      if (left != sub->x() || top != sub->y()) sub->move(left, top);
    }
  return w;
}

void InstallPlotWindow() {
  // Axis titles are placed by the measure of the fonts they are drawn in.
  static const TScreenTextMetrics screenMeasure;
  // The measure is handed over by address, so it is static and outlives every later use.
  SetPlotTextMeasure(&screenMeasure);
  TSolveTableHooks& h = SolveTableHooks();
  // The hooks hold no window pointer. They look the window up at each call, so they do nothing
  // while it does not exist.
  h.RunSolved = [](int32_t run) {
    TPlotForm* w = PlotWindow();
    if (w && w->IsShown()) w->UpdateAnimate(run);
  };
  h.TableSolved = [] {
    if (TPlotForm* w = PlotWindow()) {
      // Live plotting is ended first; the curves are then read once more to bring in runs that
      // UpdateAnimate left out.
      w->EndLivePlotting();
      w->CheckHotWire();
      w->RequestRepaint();
    }
  };
  TPlotDocumentHooks& d = PlotDocumentHooks();
  d.StoreWorkingPlot = [] {
    if (TPlotForm* w = PlotWindow()) w->Store();
  };
  d.PlotsReplaced = [] {
    // Nothing is stored, because the records the working copy came from have been replaced.
    if (TPlotForm* w = PlotWindow()) w->RebuildTabs(false);
  };
}

}  // namespace kov
