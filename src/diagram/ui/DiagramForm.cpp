#include "diagram/ui/DiagramForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/DistributableOptions.h"
#include "core/ui/FrameAccess.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "core/ui/Drawing.h"
#include "core/ui/TestSeams.h"
#include "diagram/DiagramDocument.h"
#include "diagram/DiagramValues.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramAnimation.h"
#include "diagram/ui/DiagramControls.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramHotAreas.h"
#include "diagram/ui/DiagramInputEditor.h"
#include "diagram/ui/DiagramTestSeams.h"
#include "diagram/ui/DiagramTextPaint.h"
#include "diagram/ui/DiagramToolBar.h"
#include "platform/TextCodec.h"
#include "core/StateRegistry.h"
#include "core/ui/UnkeptText.h"

namespace kov {

// The scrolled drawing surface: it hands its events to the window.
class TDiagramSurface : public QWidget {
 public:
  explicit TDiagramSurface(TDiagramForm& form) : form_(form) {
    setMouseTracking(true);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    form_.SurfacePaint(painter, event->rect());
  }
  void mousePressEvent(QMouseEvent* e) override { form_.SurfaceMousePress(e); }
  void mouseMoveEvent(QMouseEvent* e) override { form_.SurfaceMouseMove(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { form_.SurfaceMouseRelease(e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { form_.SurfaceMouseDoubleClick(e); }
  void contextMenuEvent(QContextMenuEvent* e) override { form_.SurfaceContextMenu(e); }
  // A click leaves the focus here, inside the scroll area, which would take
  // the arrow keys for scrolling: the window's keys are tried first.
  void keyPressEvent(QKeyEvent* e) override { form_.SurfaceKeyPress(e); }

 private:
  TDiagramForm& form_;
};

namespace {

TDiagramForm* mainDiagram = nullptr;
// Every diagram window (the main one and the child windows), for the repaint
// of all of them after values change.
std::vector<TDiagramForm*>& AllForms() {
  static std::vector<TDiagramForm*> forms;
  return forms;
}
TStatePartRegistration diagramWindowsPart{
    StateStartValues("LiveWindows", "", TStateKind::Singleton, slDiagramUi, 0, mainDiagram, AllForms())};

void ReplacedHook() { TDiagramForm::DiagramReplaced(); }

// The diagram's inputs feed the compiler while a diagram window is shown.
void NoteDiagramShown() {
  bool shown = false;
  for (TDiagramForm* f : AllForms()) shown = shown || f->IsShown();
  Diagram().Shown = shown;
}

// The tables, plot and report windows ask their questions about the diagram
// windows through the bottom layer; the answers are given once a diagram
// window exists.
void AnswerDiagramWindowQueries() {
  TDiagramWindowQueries& q = DiagramWindowQueries();
  q.MainHasInput = [] { return DiagramForm() && DiagramForm()->HasInput(); };
  q.RepaintAll = [] { TDiagramForm::InvalidateAllWindows(); };
  q.WriteMainPicture = [](const std::string& path, int quality) {
    TDiagramForm* form = DiagramForm();
    return form && DiagramMakeJPG(*form, path, quality);
  };
}

}  // namespace

TDiagramForm* DiagramForm() { return mainDiagram; }

TDiagramForm* CreateDiagramForm(QMdiArea* area) {
  if (!mainDiagram) mainDiagram = new TDiagramForm(area, 0);
  return mainDiagram;
}

namespace {

// The input box of a level button's new caption; false on Cancel.
bool AskCaption(const QString& title, const QString& prompt, QString& text) {
  bool ok = false;
  const QString answer = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, text, &ok);
  if (ok) text = answer;
  return ok;
}

}  // namespace

TDiagramForm::TDiagramForm(QMdiArea* area, int level) : TGForm(area), WindowLevel(level) {
  setWindowTitle(level == 0 ? QStringLiteral("Diagram Window") : FromEngineText(MessageText(442)));
  AnswerDiagramWindowQueries();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  scroll_ = new QScrollArea(this);
  surface_ = new TDiagramSurface(*this);
  surface_->resize(500, 250);
  scroll_->setWidget(surface_);
  // The client size changes with the status bar too, not only with the window.
  scroll_->viewport()->installEventFilter(this);
  // The surface fills the window and grows past it to hold what is drawn.
  scroll_->setWidgetResizable(true);
  // A level button nobody placed stays in the corner of what is seen.
  for (QScrollBar* bar : {scroll_->horizontalScrollBar(), scroll_->verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      if (WindowLevel > 0 && !levelDrag_) PlaceLevelButtons();
    });
  layout->addWidget(scroll_);
  statusBar_ = new QStatusBar(this);
  statusBar_->setSizeGripEnabled(false);
  cursorPanel_ = new QLabel(statusBar_);
  cursorPanel_->setMinimumWidth(130);
  statusBar_->addWidget(cursorPanel_);
  levelPanel_ = new QLabel(statusBar_);
  levelPanel_->setMinimumWidth(110);
  statusBar_->addWidget(levelPanel_);
  panel2_ = new QLabel(statusBar_);
  statusBar_->addWidget(panel2_);
  panel3_ = new QLabel(statusBar_);
  panel3_->setObjectName(QStringLiteral("StatusPanel3"));
  statusBar_->addWidget(panel3_, 1);
  hintLabel_ = new QLabel(QStringLiteral("    "), statusBar_);
  hintLabel_->setObjectName(QStringLiteral("HintLabel"));
  statusBar_->addPermanentWidget(hintLabel_);
  statusBar_->hide();
  layout->addWidget(statusBar_);
  gotoBtn_ = new QPushButton(QStringLiteral("Main"), surface_);
  gotoBtn_->setObjectName(QStringLiteral("GotoDBtn"));
  upBtn_ = new QPushButton(QStringLiteral("Up"), surface_);
  upBtn_->setObjectName(QStringLiteral("UpaLevelBtn"));
  gotoBtn_->hide();
  upBtn_->hide();
  gotoBtn_->installEventFilter(this);
  upBtn_->installEventFilter(this);
  connect(gotoBtn_, &QPushButton::clicked, this, [this] { GotoDBtnClick(); });
  connect(upBtn_, &QPushButton::clicked, this, [this] { UpaLevelBtnClick(); });
  editor_ = std::make_unique<TDiagramEditor>(*this);
  controls_ = std::make_unique<TDiagramControls>(*this);
  animation_ = std::make_unique<TDiagramAnimation>(*this);
  // A movie button pressed in run mode plays its file.
  controls_->MoviePressed = [this](int index) { animation_->PlayMovie(index); };
  inputs_ = std::make_unique<TDiagramInputs>(*this);
  background_ = std::make_unique<TDiagramBackgroundPicture>();
  // A diagram read before its window was made shows its animation bar.
  animation_->SyncBar();
  // The client area is 500 by 250 pixels.
  resize(520, 300);
  AllForms().push_back(this);
  fitPending_ = level == 0;
  if (level == 0) {
    RegisterWindow(this, wsDiagram);
    SetDiagramReplacedHook(&ReplacedHook);
    SetDiagramPictureSizeHook(&MeasureDiagramPicture);
  } else {
    Tag = wsDiagram + 1;
  }
  if (area) {
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
      const bool mine = sub && sub == SubWindow();
      if (mine && !active_) {
        active_ = true;
        FormActivate();
      } else if (!mine && active_) {
        active_ = false;
        FormDeactivate();
      }
    });
  }
}

TDiagramForm::~TDiagramForm() {
  std::erase(AllForms(), this);
  NoteDiagramShown();
  if (mainDiagram == this) {
    mainDiagram = nullptr;
    SetDiagramReplacedHook(nullptr);
    SetDiagramPictureSizeHook(nullptr);
    ForgetHotAreaWindows();
  }
  UnregisterWindow(this);
}

QWidget* TDiagramForm::Surface() const { return surface_; }

void TDiagramForm::Show() {
  TGForm::Show();
  NoteDiagramShown();
}

void TDiagramForm::Hide() {
  TGForm::Hide();
  NoteDiagramShown();
}

QPoint TDiagramForm::ScrollPosition() const {
  return {scroll_->horizontalScrollBar()->value(), scroll_->verticalScrollBar()->value()};
}

TDiagramWindowState* TDiagramForm::WindowState() const {
  if (WindowLevel == 0) return &Model().Main;
  return WindowLevel > 0 ? Model().WindowOfLevel(WindowLevel) : nullptr;
}

void TDiagramForm::SetEditMode(bool on) {
  if (editMode_ == on) return;
  inputs_->UnloadHide();
  editMode_ = on;
  // The window grows by what edit mode takes: the status bar below, and
  // room for the whole tool bar (which stays inside the client area), so
  // that the tool bar is placed in the client it will have.
  if (on) FitEditMode();
  editor_->ModeChanged(on);
  statusBar_->setVisible(on);
  if (!on && editGrowth_ > 0) {
    QWidget* frame = SubWindow() ? static_cast<QWidget*>(SubWindow()) : static_cast<QWidget*>(this);
    if (!frame->isMaximized()) frame->resize(frame->width(), std::max(frame->minimumHeight(), frame->height() - editGrowth_));
  }
  if (!on) editGrowth_ = 0;
  inputs_->EnableDropDowns();
  surface_->update();
}

void TDiagramForm::FitEditMode() {
  editGrowth_ = 0;
  QWidget* frame = SubWindow() ? static_cast<QWidget*>(SubWindow()) : static_cast<QWidget*>(this);
  const int status = statusBar_->isHidden() ? statusBar_->sizeHint().height() : 0;
  statusBar_->show();
  if (frame->isMaximized()) return;
  const int client = scroll_->viewport()->height() - status;
  const int grow = status + std::max(0, editor_->EditToolBar()->sizeHint().height() - client);
  if (grow <= 0) return;
  frame->resize(frame->width(), frame->height() + grow);
  editGrowth_ = grow;
  if (layout()) layout()->activate();
}

void TDiagramForm::WidenItemBounds(const QRect& r) {
  QRect n = r.normalized();
  // Left and top never go below 0.
  n.setLeft(std::max(0, n.left()));
  n.setTop(std::max(0, n.top()));
  itemBounds_ = itemBounds_.isNull() ? n : itemBounds_.united(n);
}

// ---- Life of the window

void TDiagramForm::FormActivate() {
  NoteClientSize();
  levelPanel_->setText(WindowLevel == 0 ? QStringLiteral(" Main") : QStringLiteral(" Child %1").arg(WindowLevel));
  statusBar_->setVisible(editMode_);
  inputs_->CurrentInput = -1;
  Model().UnselectAll(static_cast<int16_t>(WindowLevel));
  inputs_->EnableDropDowns();
  // Inputs whose variable went with the equations disappear; the others
  // show their variables' values.
  if (RefreshInputs(Model(), WindowLevel) > 0) inputs_->Reset();
  upBtn_->setVisible(WindowLevel != 0 && ParentLevel != 0);
  PlaceLevelButtons();
  // Embedded plots show the plot windows as they are now.
  UpdateDiagPlots();
  surface_->update();
}

void TDiagramForm::FormDeactivate() { inputs_->UnloadHide(); }

void TDiagramForm::DiagramReplaced() {
  ForgetHotAreaWindows();
  for (TDiagramForm* f : AllForms()) {
    f->inputs_->Reset();
    f->controls_->Reset();
    f->background_->Forget();
    // A document read anew may ask to be fitted into the window.
    f->fitPending_ = f->WindowLevel == 0;
    f->animation_->SyncBar();
    f->surface_->update();
  }
}

// ---- Inputs

bool TDiagramForm::UnloadHide() { return inputs_->UnloadHide(); }

bool TDiagramForm::CommitAllInputs() {
  bool ok = true;
  for (TDiagramForm* f : std::vector<TDiagramForm*>(AllForms())) ok = f->inputs_->UnloadHide() && ok;
  return ok;
}
void TDiagramForm::LoadShow(int index) { inputs_->LoadShow(index); }
void TDiagramForm::RespondtoTabKey() { inputs_->RespondtoTabKey(); }
void TDiagramForm::EnableDropDowns() { inputs_->EnableDropDowns(); }

void TDiagramForm::UpdateInputs() {
  inputs_->UnloadHide();
  kov::UpdateInputs(Model());
  inputs_->Reset();
  InvalidateAllWindows();
}

void TDiagramForm::doCalcButtonSolve(int kind, int /*table*/, bool quiet) {
  Run.ErrorCode = 0;
  Run.AnimationRunning = DiagramForm() && DiagramForm()->Animation().Bar() && DiagramForm()->Animation().Bar()->isVisible();
  TFrameAccess* frame = RunningFrame();
  if (editMode_ || !frame) return;
  static const char* const commands[] = {"Solve1",  "SolveTable1", "MinMax1", "MinMaxTable1", "UncertaintyPropagation1",
                                         "UncertaintyPropagationTable1"};
  if (kind < 0 || kind > 5) return;
  QAction* command = frame->Item(commands[kind]);
  if (!command) return;
  // Table runs without a dialog (the button's flag) are left to the table
  // commands: their dialogs open.
  const bool tableKind = kind == 1 || kind == 3 || kind == 5;
  Run.QuietCalculation = quiet && !tableKind;
  command->trigger();
  Run.QuietCalculation = false;
  TGForm* active = frame->ActiveChild();
  if (active && active->Tag == wsResiduals + 1) return;
  if (Run.ShowWindowAfterSolve == 0) {
    Show();
    if (QMdiSubWindow* sub = SubWindow())
      if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    raise();
    InvalidateAllWindows();
  } else if (Run.ShowWindowAfterSolve > 0 && tableKind) {
    if (auto* w = dynamic_cast<TGForm*>(WindowInSlot(Run.ShowWindowAfterSolve - 1))) {
      w->Show();
      w->raise();
    }
  }
}

bool TDiagramForm::HasInput() const { return IsShown() && Model().HasInputItem(); }
bool TDiagramForm::HasInputorOutput() const { return IsShown() && Model().HasInputOrOutputItem(); }

// ---- Painting

void TDiagramForm::PaintEmptyDiagram(QPainter& painter) {
  painter.setPen(Qt::black);
  painter.setFont(font());
  const int ascent = QFontMetrics(font()).ascent();
  for (int k = 0; k < 3; ++k)
    painter.drawText(QPoint(5, 20 * k + ascent), FromEngineText(MessageText(439 + k)));
}

void TDiagramForm::PaintDiagram(QPainter& painter, const TDiagramPaintContext& context) {
  TDiagramModel& m = Model();
  const bool screen = !context.Printing && !context.ToPicture;
  if (WindowLevel == 0 && m.Empty) {
    if (!m.Texts.empty() || !m.Objects().empty() || !m.CheckBoxes.empty() || !m.RadioGroups.empty() ||
        !m.Buttons.empty())
      m.Empty = false;
    else {
      itemBounds_ = QRect();
      if (!Run.DistributableMode) PaintEmptyDiagram(painter);
      return;
    }
  }
  lastItemBounds_ = itemBounds_;
  itemBounds_ = QRect();
  if (screen) inputs_->SyncDropDowns();

  // The background picture at its origin.
  if (TDiagramWindowState* w = WindowState(); w && w->Background.Present) {
    if (background_->Load(w->Background)) {
      const QSize size = background_->SizeFor(w->Background, scroll_->viewport()->size(), context.Scale);
      // A picture without a size keeps the size it is first drawn at, in its
      // record: a zoom then scales it with the items drawn over it, and it
      // counts in the diagram's extent.
      if (w->Background.ExtentX == 0 && w->Background.ExtentY == 0 && !size.isEmpty() && context.Scale > 0) {
        const double x = std::round(size.width() / context.Scale * 25.4);
        const double y = std::round(size.height() / context.Scale * 25.4);
        if (x <= 32767 && y <= 32767) {
          w->Background.ExtentX = static_cast<int16_t>(x);
          w->Background.ExtentY = static_cast<int16_t>(y);
        }
      }
      const QRect target(QPoint(static_cast<int>(w->Background.OriginX * context.Scale),
                                static_cast<int>(w->Background.OriginY * context.Scale)) - context.Scroll,
                         size);
      background_->Draw(painter, target);
      if (screen) WidenItemBounds(target);
    } else if (!m.BackgroundReported) {
      // Reported once; the picture stays in the document as it came.
      m.BackgroundReported = true;
      QTimer::singleShot(0, [] { DisplayMessage(MessageText(msgDiagramBackgroundUnreadable), 1, false); });
    }
  }

  PaintDiagramObjects(*this, painter, context);
  if (screen) controls_->Sync();
  else controls_->Paint(painter, context);
  for (size_t i = 0; i < m.Texts.size(); ++i)
    if (m.Texts[i].Level == WindowLevel) DrawTextItem(*this, painter, static_cast<int>(i), context);
  if (screen) {
    // A level button in the corner follows the window and is no part of the drawing.
    for (QPushButton* b : {gotoBtn_, upBtn_})
      if (b->isVisible() && b->property("placed").toBool()) WidenItemBounds(b->geometry());
    if (QWidget* bar = animation_->Bar(); bar && bar->isVisible()) WidenItemBounds(bar->geometry());
    // The keys as they are held now: a platform may report the modifiers of
    // the last key event as they were before that key went down.
    if (QGuiApplication::queryKeyboardModifiers() == (Qt::ControlModifier | Qt::ShiftModifier))
      PaintHotAreaOutlines(painter);
  }
  editor_->PaintOverlay(painter, context);
  if (screen && editMode_) PaintGrid(painter, painter.clipBoundingRect().toAlignedRect());
  if (screen && levelDrag_ && !levelOutline_.isNull()) {
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(levelOutline_.adjusted(0, 0, -1, -1));
    painter.restore();
  }
  if (screen && itemBounds_.bottomRight() != lastItemBounds_.bottomRight()) SetScrolls();
  if (screen && fitPending_) FitFirstPaint();
}

void TDiagramForm::FitFirstPaint() {
  if (!Run.DistributableMode) return;
  if (!ProgramFlag(dfFitDiagram)) {
    fitPending_ = false;
    return;
  }
  // The maximised, active main window, once something has been drawn.
  QMdiSubWindow* sub = SubWindow();
  if (itemBounds_.isEmpty() || !sub || !sub->isMaximized() || !sub->mdiArea() ||
      sub->mdiArea()->currentSubWindow() != sub)
    return;
  fitPending_ = false;
  // Not inside the paint: the zoom changes the items and the widgets.
  QTimer::singleShot(0, this, [this] { DiagramZoomWindow(*this, -1.0); });
}

void TDiagramForm::PaintHotAreaOutlines(QPainter& painter) {
  painter.save();
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  for (const TDiagramHotArea& a : Model().HotAreas) {
    if (a.Level != WindowLevel) continue;
    const TIntRect r = HotAreaRect(a);
    const QRect q = QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)).normalized();
    painter.drawRect(q);
    WidenItemBounds(q);
  }
  painter.restore();
}

void TDiagramForm::PaintGrid(QPainter& painter, const QRect& area) {
  const TDiagramWindowState* w = WindowState();
  if (!w || !w->ShowGrid) return;
  painter.save();
  painter.setPen(ColorOfIndex(w->GridColor));
  const QRect r = area.isNull() ? surface_->rect() : area;
  if (w->GridX >= 1)
    for (int x = (r.left() / w->GridX) * w->GridX; x <= r.right(); x += w->GridX) painter.drawLine(x, r.top(), x, r.bottom());
  if (w->GridY >= 1)
    for (int y = (r.top() / w->GridY) * w->GridY; y <= r.bottom(); y += w->GridY) painter.drawLine(r.left(), y, r.right(), y);
  painter.restore();
}

void TDiagramForm::SetScrolls() {
  // The surface covers everything drawn, and at least the visible area.
  const QSize want(itemBounds_.right() + 10, itemBounds_.bottom() + 10);
  if (surface_->minimumSize() != want) surface_->setMinimumSize(want);
}


void TDiagramForm::NoteClientSize() {
  Model().ClientWidth = scroll_->viewport()->width();
  Model().ClientHeight = scroll_->viewport()->height();
  Model().ClientLevel = WindowLevel;
}

void TDiagramForm::SetClientSize(int width, int height) {
  const QSize delta = QSize(width, height) - scroll_->viewport()->size();
  if (delta.isNull()) return;
  QWidget* frame = SubWindow() ? static_cast<QWidget*>(SubWindow()) : static_cast<QWidget*>(this);
  frame->resize(frame->size() + delta);
}

QLabel* TDiagramForm::StatusPanel(int n) const {
  switch (n) {
    case 0: return cursorPanel_;
    case 1: return levelPanel_;
    case 2: return panel2_;
    case 3: return panel3_;
    default: return nullptr;
  }
}

void TDiagramForm::SurfacePaint(QPainter& painter, const QRect&) {
  TDiagramPaintContext context;
  PaintDiagram(painter, context);
}

void TDiagramForm::InvalidateAllWindows() {
  for (TDiagramForm* f : AllForms()) f->surface_->update();
}

void TDiagramForm::myInvalidate(const QRect& r) { surface_->update(r.normalized().adjusted(-1, -1, 1, 1)); }

// ---- Levels

void TDiagramForm::PlaceLevelButtons() {
  if (WindowLevel <= 0) {
    gotoBtn_->hide();
    upBtn_->hide();
    return;
  }
  const int owner = FirstHotAreaOfLevel(WindowLevel);
  const TDiagramHotArea* a = owner >= 0 ? &Model().HotAreas[static_cast<size_t>(owner)] : nullptr;
  // A button the user has not placed sits in the bottom right corner of the
  // client area: home in the corner, up a level just left of it.
  const QPoint corner = ScrollPosition() + QPoint(scroll_->viewport()->width(), scroll_->viewport()->height());
  auto place = [](QPushButton* b, const TSmallRect& r, const std::string& caption) {
    if (!caption.empty()) b->setText(FromEngineText(caption));
    b->adjustSize();
    const bool placed = r.Right > r.Left && r.Bottom > r.Top;
    b->setProperty("placed", placed);
    if (placed) b->setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  };
  place(gotoBtn_, a ? a->GotoBounds : TSmallRect{}, a ? a->GotoCaption : std::string());
  place(upBtn_, a ? a->UpBounds : TSmallRect{}, a ? a->UpCaption : std::string());
  if (!gotoBtn_->property("placed").toBool())
    gotoBtn_->move(corner - QPoint(gotoBtn_->width(), gotoBtn_->height()));
  if (!upBtn_->property("placed").toBool())
    upBtn_->move(corner - QPoint(gotoBtn_->width() + upBtn_->width(), upBtn_->height()));
  gotoBtn_->setVisible(!(a && a->GotoHidden));
  upBtn_->setVisible(ParentLevel != 0 && !(a && a->GotoHidden));
}

void TDiagramForm::GotoDBtnClick() {
  if (TDiagramForm* main = DiagramForm()) {
    main->Show();
    if (QMdiSubWindow* sub = main->SubWindow())
      if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    main->raise();
  }
  if (WindowLevel != 0) Hide();
}

void TDiagramForm::UpaLevelBtnClick() {
  TDiagramForm* target = nullptr;
  const int owner = FirstHotAreaOfLevel(WindowLevel);
  if (owner >= 0) {
    const int from = Model().HotAreas[static_cast<size_t>(owner)].Level;
    if (from != 0)
      for (size_t i = 0; i < Model().HotAreas.size() && !target; ++i)
        if (TDiagramForm* w = HotAreaWindow(static_cast<int>(i)); w && w->WindowLevel == from) target = w;
  }
  if (!target) target = DiagramForm();
  if (target) {
    target->Show();
    if (QMdiSubWindow* sub = target->SubWindow())
      if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    target->raise();
  }
  if (target != this) Hide();
}

// ---- The level buttons in edit mode

bool TDiagramForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == gotoBtn_ || watched == upBtn_) return LevelButtonEvent(static_cast<QPushButton*>(watched), event);
  if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize) {
    if (active_ || (WindowLevel == 0 && Model().ClientLevel == 0)) NoteClientSize();
    if (WindowLevel > 0 && !levelDrag_) PlaceLevelButtons();
  }
  return TGForm::eventFilter(watched, event);
}

bool TDiagramForm::LevelButtonEvent(QPushButton* button, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return false;
  // Outside edit mode a press only clicks.
  if (!editMode_ && !levelDrag_) return false;
  auto* e = static_cast<QMouseEvent*>(event);
  const QPoint p = button->mapToParent(e->position().toPoint());
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (e->button() == Qt::RightButton) {
        RenameLevelButton(button);
      } else if (e->button() == Qt::LeftButton || e->button() == Qt::MiddleButton) {
        levelDrag_ = button;
        levelPress_ = p;
        levelOutline_ = button->geometry();
        surface_->update();
      }
      return true;
    case QEvent::MouseMove:
      if (levelDrag_ == button) {
        // The outline follows the pointer; the button stays until the release.
        const QRect old = levelOutline_;
        levelOutline_ = button->geometry().translated(p - levelPress_);
        surface_->update(old.united(levelOutline_).adjusted(-2, -2, 2, 2));
      }
      return true;
    case QEvent::MouseButtonRelease:
      if (levelDrag_ == button) {
        const QPoint moved = p - levelPress_;
        levelDrag_ = nullptr;
        levelOutline_ = QRect();
        surface_->update();
        // Released where it was pressed: a click, which the button does in
        // edit mode too; only a real drag moves it.
        if (moved.manhattanLength() < QApplication::startDragDistance()) {
          // The scroll bars may have come or gone while it was held.
          PlaceLevelButtons();
          if (e->button() == Qt::LeftButton) QTimer::singleShot(0, button, [button] { button->click(); });
          return true;
        }
        button->move(button->pos() + moved);
        StoreLevelButton(button);
      }
      return true;
    default: return false;
  }
}

void TDiagramForm::RenameLevelButton(QPushButton* button) {
  QString caption = button->text();
  const int title = button == gotoBtn_ ? 637 : 638;
  if (!CallSeam(DiagramTestSeams().AskDiagramCaption, AskCaption, FromEngineText(MessageText(title)),
                FromEngineText(MessageText(631)), caption))
    return;
  // The button shows the caption as the diagram keeps it, and the user is
  // told what it could not keep.
  TellUnkeptText(caption, "the diagram's texts");
  caption = FromEngineText(ToEngineText(caption));
  // Widened to what the caption needs, never narrowed.
  const int width = SizeButtonCaption(ToEngineText(caption), true);
  button->setText(caption);
  if (width > button->width()) button->resize(width, button->height());
  StoreLevelButton(button);
  surface_->update();
}

void TDiagramForm::StoreLevelButton(QPushButton* button) {
  const int owner = FirstHotAreaOfLevel(WindowLevel);
  if (owner < 0) return;
  TDiagramHotArea& a = Model().HotAreas[static_cast<size_t>(owner)];
  const QRect g = button->geometry();
  const TSmallRect r{static_cast<int16_t>(g.left()), static_cast<int16_t>(g.top()),
                     static_cast<int16_t>(g.left() + g.width()), static_cast<int16_t>(g.top() + g.height())};
  button->setProperty("placed", true);
  if (button == gotoBtn_) {
    a.GotoBounds = r;
    a.GotoCaption = ToEngineText(button->text());
  } else {
    a.UpBounds = r;
    a.UpCaption = ToEngineText(button->text());
  }
  Workspace.DocumentSaved = false;
}

void TDiagramForm::doToolBars(bool visible) {
  if (!RunningFrame() || !RunningFrame()->ActiveChild()) return;
  if (Run.DistributableMode) visible = false;
  std::vector<TDiagramForm*> windows{DiagramForm()};
  for (size_t i = 0; i < Model().HotAreas.size(); ++i)
    if (TDiagramForm* w = HotAreaWindow(static_cast<int>(i)); w && std::find(windows.begin(), windows.end(), w) == windows.end())
      windows.push_back(w);
  for (TDiagramForm* w : windows)
    if (w) w->SetEditMode(visible);
}

// ---- Events

void TDiagramForm::RunModePress(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const TDiagramModel& m = Model();
  const int input = InputItemAt(m, WindowLevel, p.x(), p.y());
  if (input >= 0) {
    if (inputs_->EditItem != input && !inputs_->UnloadHide()) return;
    Run.Calculating = false;
    inputs_->LoadShow(input);
    return;
  }
  const bool ctrlShift = (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) ==
                         (Qt::ControlModifier | Qt::ShiftModifier);
  const int area = HotAreaAt(m, WindowLevel, p.x(), p.y(), ctrlShift);
  if (!inputs_->UnloadHide()) return;
  if (area >= 0) OpenHotAreaWindow(area);
}

void TDiagramForm::SurfaceMousePress(QMouseEvent* e) {
  if (!editor_->MousePress(e) && !editMode_ && e->button() == Qt::LeftButton) RunModePress(e);
}
void TDiagramForm::SurfaceMouseMove(QMouseEvent* e) { editor_->MouseMove(e); }
void TDiagramForm::SurfaceMouseRelease(QMouseEvent* e) { editor_->MouseRelease(e); }
void TDiagramForm::SurfaceMouseDoubleClick(QMouseEvent* e) { editor_->MouseDoubleClick(e); }
void TDiagramForm::SurfaceContextMenu(QContextMenuEvent* e) { editor_->ContextMenu(e->pos(), e->globalPos()); }

void TDiagramForm::SurfaceKeyPress(QKeyEvent* event) {
  if (editor_->KeyPress(event)) event->accept();
  else event->ignore();  // on to the scroll area and the window
}

void TDiagramForm::keyPressEvent(QKeyEvent* event) {
  if (editor_->KeyPress(event)) return;
  if (!editMode_ && event->key() == Qt::Key_Tab) {
    RespondtoTabKey();
    return;
  }
  // Ctrl and Shift together outline the hot areas.
  if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift) surface_->update();
  TGForm::keyPressEvent(event);
}

void TDiagramForm::keyReleaseEvent(QKeyEvent* event) {
  if (!editor_->KeyRelease(event)) TGForm::keyReleaseEvent(event);
}

bool TDiagramForm::focusNextPrevChild(bool next) {
  if (!editMode_ && next) {
    RespondtoTabKey();
    return true;
  }
  return TGForm::focusNextPrevChild(next);
}

// The window never closes: it is hidden. A child window that was active
// brings the main diagram window to the front.
void TDiagramForm::closeEvent(QCloseEvent* event) {
  event->ignore();
  inputs_->UnloadHide();
  const bool wasActive = active_;
  Hide();
  if (wasActive && WindowLevel != 0) GotoDBtnClick();
}

}  // namespace kov
