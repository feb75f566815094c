#include "macro/ui/MacroWindow.h"

#include <QPointer>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/FrameCommands.h"
#include "app/CommandState.h"
#include "app/MacroHooks.h"
#include "core/QuotedParam.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/CoreHooks.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/ui/DialogForm.h"
#include "macro/MacroRunner.h"
#include "macro/ui/MacroTestSeams.h"
#include "platform/TextCodec.h"
#include "core/StateRegistry.h"
#include "core/BinaryIO.h"
#include "core/ui/UnkeptText.h"
#include "platform/RunInputGate.h"

namespace kov {

TMacroWindow* MacroWindow = nullptr;
static TStatePartRegistration macroWindowPart{
    StateStartValues("LiveWindows", "", TStateKind::Singleton, slMacroUi, 0, MacroWindow)};

namespace {

constexpr const char* LockLine = "//LOCKED";

// The lock button's two glyphs: an open and a closed padlock.
QIcon PadlockIcon(bool closed) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor(60, 60, 60), 1.6);
  p.setPen(pen);
  QPainterPath shackle;
  if (closed) {
    shackle.moveTo(4.5, 8);
    shackle.lineTo(4.5, 5);
    shackle.arcTo(4.5, 1.5, 7, 7, 180, -180);
    shackle.lineTo(11.5, 8);
  } else {
    shackle.moveTo(4.5, 8);
    shackle.lineTo(4.5, 4);
    shackle.arcTo(4.5, 0.5, 7, 7, 180, -180);
    shackle.lineTo(11.5, 5);
  }
  p.drawPath(shackle);
  p.setBrush(closed ? QColor(200, 160, 40) : QColor(120, 180, 90));
  p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
  return QIcon(pm);
}

QToolButton* SpeedButton(QWidget* parent, const QString& name, const QString& hint, const QIcon& icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setIcon(icon);
  b->setAutoRaise(true);
  b->setFixedSize(22, 22);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

TMacroWindow::TMacroWindow(QMdiArea* area) : TGForm(area) {
  Tag = MacroWindowTag;
  setObjectName(QStringLiteral("MacroWindow"));
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("MacroMemo"));
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->installEventFilter(this);
  // Typed or pasted lines are Windows-1252 too; a file read is told below.
  TellUnkeptCharacters(memo_, "macros");
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("Panel1"));
  panel_->setFixedWidth(PanelWidth);
  QStyle* st = style();
  play_ = SpeedButton(panel_, "PlayB", "Play Macro", st->standardIcon(QStyle::SP_MediaPlay));
  pause_ = SpeedButton(panel_, "PauseB", "Pause", st->standardIcon(QStyle::SP_MediaPause));
  stop_ = SpeedButton(panel_, "StopB", "Stop", st->standardIcon(QStyle::SP_MediaStop));
  // Pause and Stop act on a running macro; the rest of the program waits.
  MarkRunControl(pause_);
  MarkRunControl(stop_);
  save_ = SpeedButton(panel_, "SaveB", "Save Macro File", st->standardIcon(QStyle::SP_DialogSaveButton));
  lock_ = SpeedButton(panel_, "LockB", "Lock/Unlock Macro Window", PadlockIcon(false));
  help_ = SpeedButton(panel_, "HelpB", "Show Macro Commands", st->standardIcon(QStyle::SP_DialogHelpButton));
  // Play, Pause and Stop form one group: at most one is down, all may be up.
  for (QToolButton* b : {play_, pause_, stop_}) b->setCheckable(true);
  auto* grid = new QGridLayout(panel_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(1);
  grid->addWidget(play_, 0, 0);
  grid->addWidget(pause_, 0, 1);
  grid->addWidget(stop_, 0, 2);
  grid->addWidget(save_, 1, 0);
  grid->addWidget(lock_, 1, 1);
  grid->addWidget(help_, 1, 2);
  grid->setRowStretch(2, 1);
  connect(play_, &QToolButton::clicked, this, [this] { PlayBClick(); });
  connect(pause_, &QToolButton::clicked, this, [this] { PauseBClick(); });
  connect(stop_, &QToolButton::clicked, this, [this] { StopBClick(); });
  connect(save_, &QToolButton::clicked, this, [this] { SaveBClick(); });
  connect(lock_, &QToolButton::clicked, this, [this] { LockBClick(); });
  connect(help_, &QToolButton::clicked, this, [this] { HelpButtonClick(); });
  resize(773, 86);
  SetLockGlyph();
}

TMacroWindow::~TMacroWindow() {
  if (MacroWindow == this) {
    MacroWindow = nullptr;
    Commands.Frame.MacroRecording = false;
    Commands.Frame.RecordMacroLine = nullptr;
    CoreHooks().RecordMacroLine = nullptr;
  }
}

void TMacroWindow::MacroMemoAdd(const std::string& line) {
  if (Locked()) return;
  memo_->appendPlainText(FromEngineText(line));
}

QStringList TMacroWindow::Lines() const {
  QStringList lines;
  for (QTextBlock b = memo_->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  // An empty text is no line, not one empty line.
  if (lines.size() == 1 && lines[0].isEmpty()) lines.clear();
  return lines;
}

bool TMacroWindow::Locked() const { return !memo_->isEnabled(); }
bool TMacroWindow::Modified() const { return memo_->document()->isModified(); }

void TMacroWindow::LoadMacroFile(const std::string& name) {
  if (!FileExistsOnPath(name)) return;  // a new macro: created by the first save
  QFile f(FromFileName(name));
  // Only whether it is there: loading the macro's text moves no folder.
  if (LocatedFilePath(name).empty() || !NonRegularFileKind(name).empty() || !f.open(QIODevice::ReadOnly)) return;
  std::u32string lost;
  std::vector<std::string> lines = SplitTextLines(Utf8ToText(f.readAll().toStdString(), lost));
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  bool locked = false;
  if (!lines.empty() && lines.front() == LockLine) {
    lines.erase(lines.begin());
    locked = true;
  }
  QStringList text;
  for (const std::string& l : lines) text << FromEngineText(l);
  memo_->setPlainText(text.join('\n'));
  memo_->document()->setModified(false);
  if (locked) LockBClick();
  // A macro holds Windows-1252 only: a character of the file that has no
  // place there shows as "?", and the window's Save writes "?" over it.
  if (!lost.empty())
    DisplayFileMessage("Some characters of " + name + " (" + CodePointList(lost) +
                           ") cannot be kept: a macro holds only Western European (Windows-1252) characters.  "
                           "Each of them is shown, and saved, as \"?\".",
                       4, false);
}

void TMacroWindow::SelectLine(int index) {
  const QTextBlock b = memo_->document()->findBlockByNumber(index);
  if (!b.isValid()) return;
  QTextCursor c(b);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  memo_->setTextCursor(c);
}

void TMacroWindow::PlayBClick() {
  // The calculation that runs now (a table's runs let the window's clicks
  // in) is left alone: a macro started inside it would solve inside it.
  if (Run.Calculating) {
    play_->setChecked(false);
    return;
  }
  Macro.Stopped = false;
  stop_->setChecked(false);
  pause_->setChecked(false);
  play_->setChecked(true);
  Commands.Frame.MacroRecording = false;
  Run.MacroPlaying = true;
  // A Stop pressed before (or left from an earlier run) does not end this one.
  Run.ErrorCode = 0;
  Run.StopRequested = false;
  const std::string file = Commands.Frame.MacroFileName;
  std::error_code ec;
  // The run takes place in the macro's folder; afterwards the folder that
  // was current is current again.
  const TCurrentFolderKept kept;
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  if (!folder.empty()) std::filesystem::current_path(folder, ec);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  RunMacro(MacroWindowName);
  QApplication::restoreOverrideCursor();
  // An Esc the run did not wait for is not left to stop the next calculation.
  UI().PollUserBreak();
  Run.MacroPlaying = false;
  if (MacroWindow == this) {
    Commands.Frame.MacroRecording = true;
    play_->setChecked(false);
  }
}

void TMacroWindow::ShowRunFailure() {
  // A failed or stopped run shows the line after the last one played and
  // the message (in a run without a user, such as an outside PLAY, the
  // message goes to the run log); an OPEN or NEW that kept the user's
  // unsaved work shows its own line, the user's Cancel being answer enough.
  SelectLine(Macro.KeptUsersWork ? std::max(Macro.LineIndex - 1, 0) : Macro.LineIndex);
  if (!(Macro.KeptUsersWork && Macro.ErrorNumber == msgCancelledByUser))
    DisplayMessage(Macro.ErrorText, 0, true);
}

void TMacroWindow::StopBClick() {
  Run.ErrorCode = msgCancelledByUser;
  Run.StopRequested = true;
  if (stop_->isChecked()) {
    play_->setChecked(false);
    pause_->setChecked(false);
  }
  Macro.Stopped = stop_->isChecked();
}

void TMacroWindow::PauseBClick() {
  if (pause_->isChecked()) {
    play_->setChecked(false);
    stop_->setChecked(false);
  }
  // The run waits here, the window's buttons and Esc still acting, until the
  // button is released, Stop is pressed or an error stands.
  QEventLoop loop;
  std::optional<TRunInputScope> gate;
  if (Run.MacroPlaying) gate.emplace();
  while (pause_->isChecked() && !Macro.Stopped && Run.ErrorCode < 1 && MacroWindow == this) {
    loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    // During a run the gate takes Esc wherever it was pressed, for the poll.
    if (gate && UI().PollUserBreak()) {
      Run.StopRequested = true;
      Run.ErrorCode = msgCancelledByUser;
    }
  }
}

bool TMacroWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && pause_->isChecked() &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    Run.StopRequested = true;
    Run.ErrorCode = msgCancelledByUser;
    return true;
  }
  return TGForm::eventFilter(watched, event);
}

bool TMacroWindow::WriteMacroFile(bool withLockLine) {
  QStringList lines = Lines();
  if (withLockLine) lines.prepend(QString::fromLatin1(LockLine));
  std::string bytes;
  for (const QString& l : lines) bytes += TextToUtf8(ToEngineText(l)) + "\r\n";
  const std::string& file = Commands.Frame.MacroFileName;
  int io = 0;
  if (WriteFileReplacing(file, bytes, io)) return true;
  if (io == IONotRegularFile) {
    ShowWriteFailure(file, io);
  } else {
    DisplayFileMessage(FileMessageText(msgMacroFileNotWritten, 1, file), 0, true);
  }
  return false;
}

bool TMacroWindow::SaveBClick() {
  if (!WriteMacroFile(Locked())) return false;
  memo_->document()->setModified(false);
  return true;
}

void TMacroWindow::LockBClick() {
  memo_->setEnabled(!memo_->isEnabled());
  SetLockGlyph();
}

void TMacroWindow::SetLockGlyph() {
  lock_->setIcon(PadlockIcon(Locked()));
}

void TMacroWindow::HelpButtonClick() { ApplicationHelpContext(HelpTopic); }

void TMacroWindow::resizeEvent(QResizeEvent* event) {
  TGForm::resizeEvent(event);
  panel_->setGeometry(width() - PanelWidth - 1, 1, PanelWidth, height() - 2);
  memo_->setGeometry(0, 0, std::max(width() - PanelWidth - 2, 0), height());
}

void TMacroWindow::closeEvent(QCloseEvent* event) {
  // Closing frees the window: the same path as the menu item, which keeps
  // the window when its lines were to be saved and could not be.
  event->ignore();
  if (closing_) return;
  closing_ = true;
  QPointer<TMacroWindow> self(this);
  QMetaObject::invokeMethod(
      qApp,
      [self] {
        if (!CloseMacroWindow() && self) self->closing_ = false;
      },
      Qt::QueuedConnection);
}

// ---- Creation and closing -------------------------------------------------------------

TMacroWindow* OpenMacroWindowOn(const std::string& name) {
  // The window open now goes first; its lines stay when they could not be
  // saved, and so does the file they belong to.
  if (MacroWindow && !CloseMacroWindow()) return MacroWindow;
  const std::filesystem::path folder = std::filesystem::path(name).parent_path();
  if (!folder.empty()) {
    AddSearchDirectory(folder.string() + "/");
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
  }
  Commands.Frame.MacroFileName = name;
  return CreateMacroWindow();
}

TMacroWindow* CreateMacroWindow() {
  if (MacroWindow && !CloseMacroWindow()) return MacroWindow;
  auto* w = new TMacroWindow(FrameClientArea());
  MacroWindow = w;
  // The caption names the file as the file system gives it.
  w->setWindowTitle(QString::fromStdString(FileMessageText(538, 1, Commands.Frame.MacroFileName)));
  if (QWidget* host = w->HostWindow()) host->setWindowTitle(w->windowTitle());
  if (QMdiArea* area = FrameClientArea()) {
    // Along the bottom of the client area, the full width less 4 pixels.
    // The sub-window's caption and borders are its contents margins.
    int frameHeight = 0;
    if (QMdiSubWindow* sub = w->SubWindow()) frameHeight = sub->contentsMargins().top() + sub->contentsMargins().bottom();
    const QSize client = area->viewport()->size();
    const int height = 86 + std::max(frameHeight, 0);
    const int top = std::max(client.height() - height, 0);
    w->SetBounds(0, top, std::max(client.width() - 4, 0), height);
    // The Equations window ends where the macro window begins.
    if (auto* eq = dynamic_cast<TGForm*>(WindowInSlot(wsEquations))) {
      QWidget* eh = eq->HostWindow();
      if (eh && eh->y() + eh->height() > top && top > eh->y()) eh->resize(eh->width(), top - eh->y());
    }
  }
  w->Show();
  if (QWidget* host = w->HostWindow()) host->raise();
  Commands.Frame.RecordMacroLine = [](const std::string& line) {
    if (MacroWindow) MacroWindow->MacroMemoAdd(line);
  };
  CoreHooks().RecordMacroLine = &RecordMacroLine;
  w->LoadMacroFile(Commands.Frame.MacroFileName);
  Commands.Frame.MacroRecording = true;
  return w;
}

bool CloseMacroWindow() {
  TMacroWindow* w = MacroWindow;
  if (!w) return true;
  if (w->Modified()) {
    // UTF-8: the question names the file as the file system gives it.
    const std::string question = "Save macro in file " + Commands.Frame.MacroFileName + "?";
    const auto& ask = MacroTestSeams().AskMacroSave;
    const bool yes = ask ? ask(question) : DisplayFileMessage(question, 5, false) == mrYes;
    // Written as the text stands, without a lock line. Lines that could not
    // be written stay in the window (the failure has been said).
    if (yes && !w->WriteMacroFile(false)) return false;
  }
  MacroWindow = nullptr;
  Commands.Frame.MacroRecording = false;
  Commands.Frame.RecordMacroLine = nullptr;
  CoreHooks().RecordMacroLine = nullptr;
  Run.MacroSetVariables.clear();
  w->Release();
  return true;
}

}  // namespace kov
