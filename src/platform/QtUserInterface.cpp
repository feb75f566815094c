#include "platform/QtUserInterface.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <QKeyEvent>

#include <cfenv>
#include <vector>

#include "core/FileReplace.h"
#include "core/Globals.h"

#include "core/Messages.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/ui/TracebackAlert.h"
#include "core/ui/DialogForm.h"
#include "platform/RunInputGate.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {

// A progress notice that stays on top of every window (the "Compiling
// line" notice is centred on the screen) would cover the middle of a
// message or question shown during its work: the question could not be
// read. Such a notice (marked with StepsAsideProperty) is hidden while the
// box is up and shown again after it.
class TProgressAside {
 public:
  TProgressAside() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->property(StepsAsideProperty).toBool()) {
        hidden_.push_back(w);
        w->hide();
      }
  }
  ~TProgressAside() {
    for (const QPointer<QWidget>& w : hidden_)
      if (w) w->show();
  }
  TProgressAside(const TProgressAside&) = delete;
  TProgressAside& operator=(const TProgressAside&) = delete;

 private:
  std::vector<QPointer<QWidget>> hidden_;
};

// The engine reads the floating-point fault flags after each equation (the
// evaluator does not trap). A box, a question or the events let through
// while an equation is evaluated (a PRINT or $EXPORT that asks before it
// writes, a poll for Esc) run window code, whose painting and layout may
// leave a flag of its own: the equation would be blamed for it. The flags
// the engine had are put back as they were when the window code returns.
class TEngineFaultFlagsKept {
 public:
  TEngineFaultFlagsKept() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
  ~TEngineFaultFlagsKept() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
  TEngineFaultFlagsKept(const TEngineFaultFlagsKept&) = delete;
  TEngineFaultFlagsKept& operator=(const TEngineFaultFlagsKept&) = delete;

 private:
  std::fexcept_t saved_;
};

// The window a box is centred on: the given owner, else the active window;
// a window that stepped aside (or is hidden) gives way to a shown main window.
QWidget* BoxOwner(QWidget* owner) {
  if (!owner) owner = QApplication::activeWindow();
  if (owner && owner->isVisible()) return owner;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->inherits("QMainWindow")) return w;
  return nullptr;
}

QMessageBox::Icon IconOfKind(int kind) {
  switch (MessageKindIcon(kind)) {
    case miError: return QMessageBox::Critical;
    case miWarning: return QMessageBox::Warning;
    default: return QMessageBox::Information;
  }
}

QMessageBox::StandardButtons ButtonsOfKind(int kind) {
  switch (kind) {
    case 2: return QMessageBox::Ok | QMessageBox::Cancel;
    case 3: case 5: case 6: return QMessageBox::Yes | QMessageBox::No;
    case 7: return QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll;
    case 8: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

int ModalResultOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok: return mrOK;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::YesToAll: return mrAll;
    default: return mrCancel;
  }
}

// Sees every key press of the application; Esc during a calculation becomes
// a stop request. The key is not consumed.
class TEscapeWatch : public QObject {
 public:
  explicit TEscapeWatch(bool* flag) : flag_(flag) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Esc stops a calculation, and a run of the macro window's lines (its
    // PAUSE waits for it). Esc that answers a box or a dialog (a question
    // of the run, the dialog a command asks its problem in) only closes
    // that box: it is no stop request for what follows. An Esc meant for a
    // dialog the calculation was started from is the gate's
    // (RunInputGate.h), which stops the calculation.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (Run.Calculating || Run.MacroPlaying) && !QApplication::activeModalWidget())
      *flag_ = true;
    return QObject::eventFilter(watched, event);
  }

 private:
  bool* flag_;
};

}  // namespace

TQtUserInterface::TQtUserInterface() { WatchEscape(); }

TQtUserInterface::~TQtUserInterface() {
  if (escapeWatch_ && QCoreApplication::instance()) SetRunEscapeHandler(nullptr);
  delete escapeWatch_;
}

void TQtUserInterface::WatchEscape() {
  if (escapeWatch_ || !QCoreApplication::instance()) return;
  escapeWatch_ = new TEscapeWatch(&stopRequested_);
  QCoreApplication::instance()->installEventFilter(escapeWatch_);
  // An Esc that the closed gate consumes (it was meant for another window)
  // is noted for the poll as the watch notes one.
  SetRunEscapeHandler([this] {
    if (Run.Calculating || Run.MacroPlaying || Run.AnimationRunning) stopRequested_ = true;
  });
}

int TQtUserInterface::ShowMessageBox(const std::string& text, int kind, int helpContext,
                                     bool offerTraceback) {
  const TEngineFaultFlagsKept flags;
  const TProgressAside aside;
  QWidget* owner = BoxOwner(Owner);
  if (offerTraceback) {
    TAlert2 box(owner);
    box.SetText(text);
    box.HelpContext = helpContext;
    box.HelpBtn->setVisible(helpContext > 0);
    int result = box.Execute();
    if (result == mrYes && OnShowTraceback) OnShowTraceback();
    return result;
  }

  std::string label;
  MessageKindLabel(MessageKindIcon(kind), label);
  QMessageBox box(IconOfKind(kind), FromEngineText(label), FromEngineText(text),
                  ButtonsOfKind(kind), owner);
  if (kind == 7) box.button(QMessageBox::YesToAll)->setText("All");
  QPushButton* help = helpContext > 0 ? box.addButton(QMessageBox::Help) : nullptr;
  for (;;) {
    box.exec();
    // Help shows the topic and leaves the question standing.
    if (help && box.clickedButton() == help) {
      ApplicationHelpContext(helpContext);
      continue;
    }
    return ModalResultOf(box.standardButton(box.clickedButton()));
  }
}

int TQtUserInterface::ShowCautiousQuestion(const std::string& text, int kind) {
  const TEngineFaultFlagsKept flags;
  const TProgressAside aside;
  QWidget* owner = BoxOwner(Owner);
  std::string label;
  MessageKindLabel(MessageKindIcon(kind), label);
  QMessageBox box(IconOfKind(kind), FromEngineText(label), FromEngineText(text), ButtonsOfKind(kind), owner);
  if (auto* no = qobject_cast<QPushButton*>(box.button(QMessageBox::No))) {
    box.setDefaultButton(no);
    box.setEscapeButton(no);
  }
  box.exec();
  return ModalResultOf(box.standardButton(box.clickedButton()));
}

int TQtUserInterface::ShowFileMessage(const std::string& utf8Text, int kind, bool cautious) {
  const TEngineFaultFlagsKept flags;
  const TProgressAside aside;
  QWidget* owner = BoxOwner(Owner);
  std::string label;
  MessageKindLabel(MessageKindIcon(kind), label);
  // The text names a file as the file system gives it (UTF-8).
  QMessageBox box(IconOfKind(kind), FromEngineText(label), QString::fromStdString(utf8Text), ButtonsOfKind(kind),
                  owner);
  if (kind == 7) box.button(QMessageBox::YesToAll)->setText("All");
  if (auto* no = qobject_cast<QPushButton*>(box.button(QMessageBox::No)); no && cautious) {
    box.setDefaultButton(no);
    box.setEscapeButton(no);
  }
  box.exec();
  return ModalResultOf(box.standardButton(box.clickedButton()));
}

int TQtUserInterface::AskQuestion(const std::string& text, const std::string& caption) {
  const TEngineFaultFlagsKept flags;
  const TProgressAside aside;
  QWidget* owner = BoxOwner(Owner);
  // The question names the document's file as the file system gives it.
  QMessageBox box(QMessageBox::Question, FromEngineText(caption), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
  box.exec();
  return ModalResultOf(box.standardButton(box.clickedButton()));
}

std::string TQtUserInterface::ChooseFolder(const std::string& caption, const std::string& start) {
  const TEngineFaultFlagsKept flags;
  const TProgressAside aside;
  const QString dir =
      QFileDialog::getExistingDirectory(BoxOwner(Owner), FromEngineText(caption), FromFileName(start));
  return dir.isEmpty() ? std::string() : ToFileName(dir);
}

// While a calculation runs, the user's input to other windows is consumed
// (RunInputGate.h); outside one (a box shown by a command) nothing is held.
void TQtUserInterface::ProcessPendingEvents() {
  const TEngineFaultFlagsKept flags;
  if (RunInProgress())
    ProcessRunEvents();
  else
    QCoreApplication::processEvents();
}

bool TQtUserInterface::PollUserBreak() {
  const TEngineFaultFlagsKept flags;
  WatchEscape();
  // Let a click on the stop button or an Esc key reach its handler first;
  // the clicks and keys meant for other windows are consumed.
  if (RunInProgress())
    ProcessRunEvents();
  else
    QCoreApplication::processEvents();
  bool stop = stopRequested_;
  stopRequested_ = false;
  return stop;
}

void TQtUserInterface::Beep() { QApplication::beep(); }

std::string TQtUserInterface::ClipboardText() {
  if (QClipboard* clip = QGuiApplication::clipboard()) return ToEngineText(clip->text());
  return clipboard_;
}

void TQtUserInterface::SetClipboardText(const std::string& text) {
  clipboard_ = text;
  if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(FromEngineText(text));
}

void TQtUserInterface::AppendRunLog(const std::string& line) {
  RunLog.push_back(line);
  if (RunLogPath.empty()) return;
  // The shared in-place appender: a link, a pipe or a folder put at the
  // log's name is refused, never written through or waited for. A line that
  // cannot be written stays in RunLog; the log is not worth a box per line.
  int io = 0;
  AppendToRegularFile(RunLogPath, FromEngineText(line).toUtf8().toStdString() + '\n', io);
}

void TQtUserInterface::ProgressOpen(const std::string& caption, bool visible) {
  const TEngineFaultFlagsKept flags;
  if (OnProgressOpen) OnProgressOpen(caption, visible);
}

void TQtUserInterface::ProgressStatus(const std::string& text) {
  const TEngineFaultFlagsKept flags;
  if (OnProgressStatus) OnProgressStatus(text);
}

void TQtUserInterface::ProgressClose() {
  const TEngineFaultFlagsKept flags;
  if (OnProgressClose) OnProgressClose();
}

}  // namespace kov
