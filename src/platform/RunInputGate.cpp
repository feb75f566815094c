#include "platform/RunInputGate.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <functional>
#include <utility>

#include "core/RunState.h"

namespace kov {

namespace {

// One per application, a child of it (so it goes with it): found by name.
const char* const GateName = "kovRunInputGate";

class TRunInputGate : public QObject {
 public:
  explicit TRunInputGate(QObject* app) : QObject(app) { setObjectName(QString::fromLatin1(GateName)); }

  void Enter() {
    if (depth_++ == 0) {
      // A dialog that was up when the calculation started (the one it was
      // started from) is no window of the calculation: its controls wait.
      entryModal_ = QApplication::activeModalWidget();
      // Asked first, before the windows' own filters see a key or a click.
      QCoreApplication::instance()->installEventFilter(this);
    }
  }
  void Leave() {
    if (depth_ > 0 && --depth_ == 0) entryModal_ = nullptr;
  }
  bool Closed() const { return depth_ > 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (depth_ == 0 || !IsUserInput(*event)) return false;
    QWidget* w = TargetWidget(watched);
    // Events to the window system's windows reach their widgets next and
    // are judged there.
    if (!w) return event->type() == QEvent::Shortcut;
    if (Acts(w)) return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      StopByEscape();
    if (event->type() == QEvent::ShortcutOverride) {
      // Taken by the "focus widget": no shortcut is looked up for the key,
      // whose press is consumed next.
      event->accept();
      return true;
    }
    if (event->type() == QEvent::Close) event->ignore();
    return true;
  }

 private:
  static bool IsUserInput(const QEvent& e) {
    switch (e.type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::InputMethod:
        return true;
      case QEvent::MouseMove:
        // A move with a button held drags; a plain move only hovers.
        return static_cast<const QMouseEvent&>(e).buttons() != Qt::NoButton;
      case QEvent::Close:
        // The window manager's close button of a window of the program.
        return e.spontaneous();
      default:
        return false;
    }
  }

  // The widget an event is meant for; a shortcut's is the widget that owns
  // the action or the shortcut.
  static QWidget* TargetWidget(QObject* watched) {
    if (auto* w = qobject_cast<QWidget*>(watched)) return w;
    if (auto* s = qobject_cast<QShortcut*>(watched)) return qobject_cast<QWidget*>(s->parent());
    if (auto* a = qobject_cast<QAction*>(watched)) return qobject_cast<QWidget*>(a->parent());
    return nullptr;
  }

  bool Acts(const QWidget* w) const {
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == entryModal_) modal = nullptr;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
      if (p->property(RunControlProperty).toBool()) return true;
      // A window the calculation brought up (a box, a question) and what
      // opens from it.
      if (p == modal) return true;
    }
    return false;
  }

  // Esc stops the calculation whichever window has the keyboard; the key
  // goes no further.
  void StopByEscape() const {
    if (OnEscape) OnEscape();
    if (Run.Calculating || Run.AnimationRunning) Run.StopRequested = true;
  }

 public:
  std::function<void()> OnEscape;

 private:
  int depth_ = 0;
  QPointer<QWidget> entryModal_;
};

TRunInputGate* Gate() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return nullptr;
  auto* gate = app->findChild<TRunInputGate*>(QString::fromLatin1(GateName), Qt::FindDirectChildrenOnly);
  return gate ? gate : new TRunInputGate(app);
}

}  // namespace

void MarkRunControl(QWidget* w) {
  if (w) w->setProperty(RunControlProperty, true);
}

bool RunInProgress() {
  return Run.Calculating || Run.CheckCompile || Run.AnimationRunning || Run.MacroPlaying;
}

TRunInputScope::TRunInputScope() {
  if (TRunInputGate* g = Gate()) g->Enter();
}

TRunInputScope::~TRunInputScope() {
  if (QCoreApplication::instance())
    if (TRunInputGate* g = Gate()) g->Leave();
}

void ProcessRunEvents(QEventLoop::ProcessEventsFlags flags, int maxMs) {
  const TRunInputScope gate;
  if (maxMs >= 0)
    QCoreApplication::processEvents(flags, maxMs);
  else
    QCoreApplication::processEvents(flags);
}

void SetRunEscapeHandler(std::function<void()> handler) {
  if (TRunInputGate* g = Gate()) g->OnEscape = std::move(handler);
}

bool RunInputGateClosed() {
  TRunInputGate* g = QCoreApplication::instance() ? Gate() : nullptr;
  return g && g->Closed();
}

}  // namespace kov
