#include "core/ui/ChildForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/utsname.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/Globals.h"
#include "core/RunState.h"
#include "core/ui/TestSeams.h"
#include "core/StateRegistry.h"

namespace kov {

// The sub-window that carries a child inside the frame. It tells its form
// when it goes, so the form never reaches a host that is being destroyed.
class TGFormHost : public QMdiSubWindow {
 public:
  explicit TGFormHost(TGForm* form) : form_(form) {}
  ~TGFormHost() override {
    if (form_) form_->host_ = nullptr;
  }
  TGForm* form_;
};

// The free-standing window: a window of its own over the frame, on top.
class TGFormFloat : public QWidget {
 public:
  TGFormFloat(TGForm* form, QWidget* frame)
      : QWidget(frame, Qt::Window | Qt::WindowStaysOnTopHint), form_(form) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  ~TGFormFloat() override {
    if (form_) form_->float_ = nullptr;
  }
  TGForm* form_;

 protected:
  // Closing the free-standing window hides the child, as closing it inside
  // the frame does.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (form_) form_->Hide();
  }
};

namespace {

QPointer<QMdiArea> g_clientArea;
TGForm* g_floating = nullptr;  // the one child that is free-standing now
TStatePartRegistration g_clientAreaPart{
    StateStartValues("LiveWindows", "", TStateKind::Singleton, slCoreUi, 0, g_clientArea, g_floating)};

// Sets a flag for the lifetime of the guard and restores its old value.
class TFlagGuard {
 public:
  explicit TFlagGuard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~TFlagGuard() { flag_ = old_; }

 private:
  bool& flag_;
  bool old_;
};

// Glyph of the caption button: a small window with an arrow leaving it (to
// float) or entering it (to return into the frame).
QPixmap MakeGlyph(bool intoBox) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(1, 5, 9, 9);
  p.fillRect(2, 6, 8, 2, Qt::darkBlue);
  p.setPen(QPen(Qt::black, 2));
  if (intoBox) {
    p.drawLine(14, 2, 7, 9);
    p.drawLine(7, 9, 7, 5);
    p.drawLine(7, 9, 11, 9);
  } else {
    p.drawLine(7, 9, 14, 2);
    p.drawLine(14, 2, 10, 2);
    p.drawLine(14, 2, 14, 6);
  }
  return pm;
}

// The strip along the top of a free-standing window, above the form, that
// holds the caption button (0: none).
void SetFloatStrip(QWidget* floatWindow, int height) {
  if (!floatWindow || !floatWindow->layout()) return;
  if (floatWindow->layout()->contentsMargins().top() != height)
    floatWindow->layout()->setContentsMargins(0, height, 0, 0);
}

// Size of the client area. While the frame has never been shown its layout
// has not run and the viewport has no size yet: the layout is run now and
// the area's inside is taken, which is what the viewport will get.
QSize ClientAreaSize(QMdiArea* area) {
  if (!area) return {};
  if (area->isVisible()) return area->viewport()->size();
  if (QWidget* frame = area->window())
    if (QLayout* layout = frame->layout()) layout->activate();
  return area->contentsRect().size();
}

}  // namespace

void SetFrameClientArea(QMdiArea* area) { g_clientArea = area; }
QMdiArea* FrameClientArea() { return g_clientArea.data(); }

int MonitorCount() {
  if (const auto& seam = TestSeams().MonitorCount) return seam();
  return static_cast<int>(QGuiApplication::screens().size());
}

bool IsWow64() {
  if (sizeof(void*) != 4) return false;
  utsname u{};
  if (uname(&u) != 0) return false;
  return std::strcmp(u.machine, "x86_64") == 0 || std::strcmp(u.machine, "aarch64") == 0;
}

int TGForm::PlatformId() {
  utsname u{};
  return uname(&u) == 0 ? 2 : 0;
}

TGForm::TGForm(QMdiArea* area) : QWidget(nullptr), area_(area) {
  setWindowTitle(QStringLiteral("GForm"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  setFont(font);
  FreeIt = MakeGlyph(false);
  BoxIt = MakeGlyph(true);

  if (area_) {
    host_ = new TGFormHost(this);
    host_->setWidget(this);
    area_->addSubWindow(host_);
    host_->hide();  // children are created hidden and shown through Show
    host_->resize(435, 300);
    host_->installEventFilter(this);
  } else {
    resize(435, 300);
  }
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this] { PaintCaptionButton(); });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { PaintCaptionButton(); });
  if (!Run.DistributableMode) CreateCaptionButton();
}

TGForm::~TGForm() {
  UnregisterWindow(this);
  if (g_floating == this) g_floating = nullptr;
  delete captionButton_.data();
  TGFormHost* host = host_;
  TGFormFloat* floating = float_;
  host_ = nullptr;
  float_ = nullptr;
  // The window that holds the form now is in the middle of deleting it or
  // must outlive this destructor: it goes later. The other one goes now.
  if (host) {
    host->form_ = nullptr;
    host->removeEventFilter(this);
    if (parentWidget() == host) host->deleteLater(); else delete host;
  }
  if (floating) {
    floating->form_ = nullptr;
    if (parentWidget() == floating) floating->deleteLater(); else delete floating;
  }
}

QWidget* TGForm::HostWindow() const {
  if (floating_ && float_) return float_;
  if (host_) return host_;
  return const_cast<TGForm*>(this);
}

QMdiSubWindow* TGForm::SubWindow() const { return host_; }

void TGForm::Show() {
  TFlagGuard guard(changing_);
  QWidget* host = HostWindow();
  if (host->isMinimized())
    host->showNormal();
  else if (!Shown || !host->isVisible())
    host->show();
  // Someone may have hidden the form itself inside its host.
  if (host != this && isHidden() && !host->isMinimized()) setVisible(true);
  Shown = 1;
  ClampIntoClientArea();
  PaintCaptionButton();
  update();
}

void TGForm::BringToFront() {
  Show();
  if (host_) {
    if (QMdiArea* area = host_->mdiArea()) area->setActiveSubWindow(host_);
    // Making the active window active again does not move it: a window
    // brought forward without the keys (a link's window word) may cover it.
    host_->raise();
  }
  raise();
}

void TGForm::Hide() {
  TFlagGuard guard(changing_);
  HostWindow()->hide();
  Shown = 0;
}

void TGForm::ClampIntoClientArea() {
  // A free-standing window may sit on another monitor: the frame does not
  // bound it.
  if (floating_ || !host_ || !area_) return;
  const QSize client = ClientAreaSize(area_);
  const int maxTop = client.height() - BottomReach;
  const int maxLeft = client.width() - RightReach;
  int top = host_->y();
  int left = host_->x();
  // In a client area smaller than the reach itself the caption stays at the
  // top or left edge rather than above or left of the area.
  if (top > maxTop) top = std::max(maxTop, 0);
  if (left > maxLeft) left = std::max(maxLeft, 0);
  if (top != host_->y() || left != host_->x()) host_->move(left, top);
}

void TGForm::Release() {
  Hide();
  UnregisterWindow(this);
  if (floating_ && float_)
    float_->deleteLater();
  else if (host_)
    host_->deleteLater();
  else
    deleteLater();
}

void TGForm::CaptionButtonClick() {
  if (!HasCaptionButton()) return;
  if (floating_) {
    ReturnIntoFrame();
    HostWindow()->raise();
  } else {
    MakeFreeStanding();
  }
}

void TGForm::MakeFreeStanding() {
  if (floating_ || !host_ || !area_) return;
  // Only one child floats at a time.
  ReturnAllWindowsIntoFrame();
  if (g_floating && g_floating != this) g_floating->ReturnIntoFrame();

  TFlagGuard guard(changing_);
  const int top = host_->y();
  // The form keeps the size it has inside the sub-window.
  const QSize inner = host_->contentsRect().size().isEmpty() ? size() : host_->contentsRect().size();
  host_->setWidget(nullptr);
  host_->hide();
  if (!float_) {
    float_ = new TGFormFloat(this, area_->window());
    float_->installEventFilter(this);
  }
  float_->layout()->addWidget(this);
  setVisible(true);  // the move leaves the form's own flag as it was
  floating_ = true;
  g_floating = this;
  UpdateFloatTitle();
  AttachCaptionButton();
  PaintCaptionButton();
  // The form keeps its size below the caption button's strip.
  const QMargins strip = float_->layout()->contentsMargins();
  float_->resize(inner.width() + strip.left() + strip.right(), inner.height() + strip.top() + strip.bottom());
  float_->move(80, Tag == MacroWindowTag ? top : 70);
  if (Shown) {
    float_->show();
    float_->raise();
    float_->activateWindow();
  }
}

void TGForm::ReturnIntoFrame() {
  if (!floating_) return;
  {
    TFlagGuard guard(changing_);
    const QSize inner = float_ ? float_->size().shrunkBy(float_->layout()->contentsMargins()) : size();
    if (float_) {
      float_->layout()->removeWidget(this);
      float_->hide();
    }
    floating_ = false;
    if (g_floating == this) g_floating = nullptr;
    if (host_) {
      // The sub-window's frame and caption around the form stay as they were.
      const QMargins frame = host_->contentsMargins();
      host_->setWidget(this);
      setVisible(true);
      host_->setWindowState(Qt::WindowNoState);
      host_->resize(inner.width() + frame.left() + frame.right(),
                    inner.height() + frame.top() + frame.bottom());
      host_->move(10, 10);
      if (Shown && Tag != MacroWindowTag) host_->show();
    }
    AttachCaptionButton();
    PaintCaptionButton();
  }
  if (Tag == MacroWindowTag) DockMacroWindow();
}

// The macro window returns to its place along the bottom of the client area.
void TGForm::DockMacroWindow() {
  if (!host_ || !area_) return;
  const QSize client = ClientAreaSize(area_);
  const int height = 86;
  host_->resize(std::max(client.width() - 4, 0), height);
  host_->move(0, std::max(client.height() - height, 0));
  Show();
  host_->raise();
}

void TGForm::SetLeft(int left) {
  QWidget* host = HostWindow();
  host->move(left, host->y());
}

void TGForm::SetTop(int top) {
  QWidget* host = HostWindow();
  host->move(host->x(), top);
}

int TGForm::Left() const { return HostWindow()->x(); }
int TGForm::Top() const { return HostWindow()->y(); }

void TGForm::SetBounds(int left, int top, int width, int height) {
  QWidget* host = HostWindow();
  host->move(left, top);
  host->resize(width, height);
}

void TGForm::CreateCaptionButton() {
  if (Run.DistributableMode || captionButton_) return;
  auto* button = new QToolButton;
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setIconSize(QSize(16, 16));
  button->setCursor(Qt::ArrowCursor);
  connect(button, &QToolButton::clicked, this, &TGForm::CaptionButtonClick);
  captionButton_ = button;
  AttachCaptionButton();
  PaintCaptionButton();
}

QToolButton* TGForm::CaptionButton() const { return captionButton_.data(); }

void TGForm::FreeCaptionButton() {
  delete captionButton_.data();
  captionButton_.clear();
  CaptionRect = QRect();
}

void TGForm::AttachCaptionButton() {
  if (!captionButton_) return;
  QWidget* host = HostWindow();
  if (captionButton_->parentWidget() != host) captionButton_->setParent(host);
}

void TGForm::PaintCaptionButton() {
  if (!captionButton_) return;
  AttachCaptionButton();
  if (MonitorCount() <= 1) {
    captionButton_->hide();
    SetFloatStrip(float_, 0);
    return;
  }
  captionButton_->setIcon(QIcon(floating_ ? BoxIt : FreeIt));
  QWidget* host = HostWindow();
  QStyle* style = host->style();
  const int b = std::max(style->pixelMetric(QStyle::PM_TitleBarButtonSize, nullptr, host), 16);
  QRect rect;
  if (!floating_ && host == host_) {
    // In the sub-window's caption, just left of its own buttons.
    QStyleOptionTitleBar opt;
    opt.initFrom(host_);
    opt.titleBarFlags = host_->windowFlags();
    opt.titleBarState = static_cast<int>(host_->windowState());
    opt.subControls = QStyle::SC_All;
    const int titleHeight =
        std::max(style->pixelMetric(QStyle::PM_TitleBarHeight, &opt, host_), 1);
    opt.rect = QRect(0, 0, host_->width(), titleHeight);
    const int side = std::clamp(titleHeight - 2, 12, b + 2);
    int firstButton = INT_MAX;
    for (QStyle::SubControl sc :
         {QStyle::SC_TitleBarMinButton, QStyle::SC_TitleBarMaxButton,
          QStyle::SC_TitleBarCloseButton, QStyle::SC_TitleBarNormalButton,
          QStyle::SC_TitleBarShadeButton, QStyle::SC_TitleBarContextHelpButton}) {
      const QRect r = style->subControlRect(QStyle::CC_TitleBar, &opt, sc, host_);
      if (r.isValid() && r.width() > 0 && r.left() > 0) firstButton = std::min(firstButton, r.left());
    }
    int x;
    if (firstButton != INT_MAX)
      x = firstButton - side - 2;
    else  // no buttons to go by: room for as many as a caption usually has
      x = host_->width() - b * (Tag == MacroWindowTag ? 2 : 4) - b / 2 + 2;
    rect = QRect(x, std::max((titleHeight - side) / 2, 0), side, side);
  } else {
    // A free-standing window's caption belongs to the window system: the
    // button sits in a strip of its own along the top of the window, right,
    // where it covers nothing of the form (the macro window's Stop button
    // sits in the form's top right corner).
    const int side = b + 2;
    SetFloatStrip(float_, floating_ ? side + 4 : 0);
    rect = QRect(host->width() - side - 2, 2, side, side);
  }
  CaptionRect = rect;
  captionButton_->setGeometry(rect);
  captionButton_->show();
  captionButton_->raise();
}

void TGForm::UpdateFloatTitle() {
  if (float_) float_->setWindowTitle(windowTitle());
}

void TGForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Shown some other way than through Show: take it through Show.
  if (!changing_ && !Shown) Show();
}

void TGForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  QueueHiddenCheck();
}

// The sub-window hides and shows itself and the form for a moment while it
// is minimised or restored; a hidden frame hides everything in it. Only a
// hiding that is still there once the events are done is the window's own:
// that one goes through Hide.
void TGForm::QueueHiddenCheck() {
  if (changing_ || !Shown) return;
  QMetaObject::invokeMethod(this, [this] { CheckHidden(); }, Qt::QueuedConnection);
}

void TGForm::CheckHidden() {
  if (changing_ || !Shown) return;
  QWidget* host = HostWindow();
  if (host->isHidden() || (host != this && isHidden() && !host->isMinimized())) Hide();
}

void TGForm::closeEvent(QCloseEvent* event) {
  // A child window is hidden when closed, not destroyed; windows that go on
  // close say so in their own handler.
  event->ignore();
  Hide();
}

bool TGForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ || (watched == float_ && float_)) {
    switch (event->type()) {
      case QEvent::Hide:
        QueueHiddenCheck();
        break;
      case QEvent::Resize:
      case QEvent::WindowTitleChange:
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
      case QEvent::WindowStateChange:
      case QEvent::StyleChange:
        PaintCaptionButton();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TGForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowTitleChange) {
    UpdateFloatTitle();
    PaintCaptionButton();
  }
}

}  // namespace kov
