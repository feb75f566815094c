#include "app/ui/DistributableStart.h"
#include "app/ui/MetafilePicture.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fstream>

#include "app/CommandState.h"
#include "app/Distributable.h"
#include "app/DistributableOptions.h"
#include "app/StartUp.h"
#include "app/Workspace.h"
#include "app/ui/MainFrame.h"
#include "views/ui/PassWordDlg.h"
#include "app/ui/StandAloneDlg.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/ui/AddHelpDlg.h"
#include "core/ui/ChildForm.h"
#include "macro/MacroLoadProgram.h"
#include "platform/TextCodec.h"
#include "core/WindowTable.h"
#include "views/ui/EquationForm.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

QString ProgramCaption() {
  const std::string& f = Distributable().ProgramFile;
  // The program file's name is the file system's (UTF-8), not the program's text.
  return FromFileName(f.substr(f.find_last_of('/') + 1));
}

// Marks the items this file adds to the Help menu (removed before adding).
const char* const AddedItem = "DistributableHelpItem";

// Hides a window the packaged program does not allow as soon as it is shown,
// however it came to be shown (an error shown in the equations, a table
// made by a calculation); the hiding waits for the showing to end.
class TRefusedWindowGuard : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && Run.DistributableMode &&
        (qobject_cast<QMdiSubWindow*>(watched) || dynamic_cast<TGForm*>(watched)))
      QMetaObject::invokeMethod(this, [] { HideRefusedWindows(false); }, Qt::QueuedConnection);
    return false;
  }
};

void InstallRefusedWindowGuard() {
  static QPointer<TRefusedWindowGuard> guard;
  if (guard || !qApp) return;
  guard = new TRefusedWindowGuard(qApp);
  qApp->installEventFilter(guard);
}

}  // namespace

bool CheckDistributableStart(const std::vector<std::string>& args, TStartOptions& options, int& code) {
  const TBundleCheck c = CheckProgramBundle(RunningProgramFile());
  if (c.State == TBundleState::Ordinary) return true;
  if (c.State == TBundleState::Damaged) {
    SetMessageParam(1, c.Problem);
    const std::string text = MessageText(msgDistributableDamaged);
    std::fprintf(stderr, "Error %d: %s\n", static_cast<int>(msgDistributableDamaged),
                 TextToUtf8(text).c_str());
    if (!options.BatchMode && !options.HideMode) {
      QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), FromEngineText(text), QMessageBox::Ok);
      box.exec();
    }
    code = 1;
    return false;
  }
  // A distributable program: its own switches count, and a document named
  // on the command line is never opened.
  options = ParseCommandLine(args, true);
  options.StartDocumentName.clear();
  if (c.Info.HasPassword() && !AskStartupPassword(c.Info.Password)) {
    code = 0;
    return false;
  }
  return true;
}

void RunDistributableStart(TMainFrame& frame, const std::vector<std::string>& args,
                           const TStartOptions& options) {
  TDistributableState& d = Distributable();
  if (d.Info.ForceUS) ApplyLocaleDecimalSeparator('.');
  d.ProgramNo = SelectProgramNumber(args);
  if (!options.BatchMode && !options.HideMode) ShowDistributableStartup(&frame);
  frame.Menu("Options1")->menuAction()->setEnabled(false);
  AddDistributableProgramsMenu(frame);
  // A macro's LOAD #n opens packaged program n.
  QPointer<TMainFrame> f(&frame);
  SetPackagedProgramOpener([f](int programNo) { return f && OpenPackagedProgram(*f, programNo); });
  OpenPackagedProgram(frame, d.ProgramNo);
}

bool OpenPackagedProgram(TMainFrame& frame, int programNo) {
  TDistributableState& d = Distributable();
  if (programNo < 1 || programNo > DistributableSlotCount) return false;
  d.ProgramNo = programNo;
  const bool read = frame.ReadaFile(d.ProgramFile);
  if (read && !(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
    CheckOpenedEquations(true);
  }
  ApplyPackagedProgramOptions(frame);
  frame.setCaption();
  return read;
}

void ApplyPackagedProgramOptions(TMainFrame& frame) {
  // Every item the program's flags govern, menus included, whether or not a
  // child window is active (the idle pass then keeps them so).
  TItemStates states;
  ApplyProgramFlags(states, RunningProgramFlags());
  frame.ApplyStates(states);
  InstallRefusedWindowGuard();
  HideRefusedWindows(false);
  if (auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations))) eq->ShowProtection();
  AddDistributableHelpMenu(frame);
}

void HideRefusedWindows(bool afterCalculation) {
  if (!Run.DistributableMode) return;
  for (int slot = 0; slot < WindowTableSize; ++slot) {
    TWindowHandle* w = WindowInSlot(slot);
    if (!w) continue;
    const bool refused = !ProgramAllowsWindow(slot + 1) ||
                         (afterCalculation && slot == wsParametricTable && !ProgramFlag(dfTablesMenu));
    if (refused) w->Hide();
  }
}

void AddDistributableProgramsMenu(TMainFrame& frame) {
  const TDistributableInfo& info = Distributable().Info;
  if (QMenu* old = frame.menuBar()->findChild<QMenu*>(QStringLiteral("DistributableFiles1"))) {
    frame.menuBar()->removeAction(old->menuAction());
    old->deleteLater();
    old->setObjectName(QString());
  }
  const int count = std::clamp<int>(info.SlotCount, 0, DistributableSlotCount);
  int named = 0;
  for (int i = 1; i <= count; ++i)
    if (!info.Slot(i).FileName.empty()) ++named;
  if (named <= 1) return;
  const std::string caption = info.MenuName.empty() ? DefaultDistributableMenuName : info.MenuName;
  auto* menu = new QMenu(FromEngineText(caption), frame.menuBar());
  menu->setObjectName(QStringLiteral("DistributableFiles1"));
  QPointer<TMainFrame> f(&frame);
  for (int i = 1; i <= count; ++i) {
    const TDistributableSlot& slot = info.Slot(i);
    if (slot.FileName.empty()) continue;
    if (slot.FileName == "-") {
      menu->addSeparator();
      continue;
    }
    QString text = FromEngineText(slot.MenuText.empty() ? slot.FileName : slot.MenuText);
    text.replace('&', QStringLiteral("&&"));
    QAction* a = menu->addAction(text);
    a->setObjectName(QStringLiteral("DistributableFile%1").arg(i));
    a->setData(i - 1);
    QObject::connect(a, &QAction::triggered, &frame, [f, i] {
      if (f) f->OpenFileItem(i - 1);
    });
  }
  frame.menuBar()->addMenu(menu);
}

int RunDistributableAutoRun(TMainFrame& frame, int autoRunMode) {
  Run.ErrorCode = 0;
  if (autoRunMode == 1) frame.Solve1Click();
  else frame.SolveTable1Click();
  const int code = Run.ErrorCode > 0 ? 1 : 0;
  frame.Exit1Click();
  return code;
}

// ---- Start-up message and picture ----------------------------------------------

TSAStartup::TSAStartup(const QImage& picture, const QString& caption, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("SAStartup"));
  setWindowTitle(caption);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  image_ = new QLabel(this);
  image_->setObjectName(QStringLiteral("Image1"));
  image_->setPixmap(QPixmap::fromImage(picture));
  image_->setFixedSize(picture.size());
  v->addWidget(image_);
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFixedHeight(41);
  auto* row = new QHBoxLayout(panel);
  ok_ = new QPushButton(QStringLiteral("OK"), panel);
  ok_->setObjectName(QStringLiteral("OKBtn"));
  ok_->setDefault(true);
  row->addStretch(1);
  row->addWidget(ok_);
  row->addStretch(1);
  v->addWidget(panel);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  // The picture's size plus the panel, centred, at least 48 pixels down.
  setFixedSize(picture.width(), picture.height() + 41);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->availableGeometry();
    move(std::max(0, (s.width() - width()) / 2), std::max(48, (s.height() - height() - 48) / 2));
  }
}

QImage DistributableStartupPicture() {
  const TDistributableState& d = Distributable();
  const TDistributableInfo& info = d.Info;
  if (info.StartupKind < 2 || info.StartupKind > 4 || info.FigureOffset <= 0) return QImage();
  // The figure block ends where the first document or the defaults begin.
  int64_t end = info.DefaultsOffset;
  for (const TDistributableSlot& s : info.Slots)
    if (s.DocumentOffset > info.FigureOffset && s.DocumentOffset < end) end = s.DocumentOffset;
  const int64_t count = end - info.FigureOffset;
  if (count <= 4) return QImage();
  QByteArray bytes(static_cast<qsizetype>(count), '\0');
  std::ifstream in(d.ProgramFile, std::ios::binary);
  in.seekg(info.FigureOffset);
  if (!in.read(bytes.data(), count)) return QImage();
  if (info.StartupKind == 3) return MetafileImage(bytes);
  return QImage::fromData(bytes, info.StartupKind == 2 ? "BMP" : "JPG");
}

QString BreakableText(const QString& text, int longestRun) {
  QString out;
  out.reserve(text.size() * 2);
  int run = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text.at(i);
    run = ch.isSpace() ? 0 : run + 1;
    out += ch;
    // Past LongestRun characters without a blank, a zero-width space after
    // each character lets the line break anywhere in the word.
    if (run >= longestRun && i + 1 < text.size() && !text.at(i + 1).isSpace()) out += QChar(0x200B);
  }
  return out;
}

void ShowDistributableStartup(QWidget* parent) {
  const TDistributableInfo& info = Distributable().Info;
  if (info.StartupKind == 1) {
    // The message is the author's text: a word longer than the box is wide
    // (a long address, a row of signs) is broken rather than cut at the edge.
    QMessageBox box(QMessageBox::NoIcon, ProgramCaption(), BreakableText(FromEngineText(info.StartupText), 40),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("StartupMessage"));
    box.exec();
    return;
  }
  if (info.StartupKind < 2 || info.StartupKind > 4 || info.FigureOffset <= 0) return;
  const QImage picture = DistributableStartupPicture();
  if (picture.isNull()) {
    QApplication::beep();
    return;
  }
  TSAStartup form(picture, ProgramCaption(), parent);
  form.exec();
}

void AddDistributableHelpMenu(TMainFrame& frame) {
  QMenu* help = frame.Menu("Help1");
  if (!help) return;
  // The packaged program keeps the first six items of the Help menu; the
  // items after them (the maker's web site, update and About) are taken
  // off. They are only taken off the menu, not destroyed: the frame still
  // knows them by name. The items this adds are replaced on each call.
  const QList<QAction*> items = help->actions();
  for (int i = static_cast<int>(items.size()) - 1; i >= DistributableHelpMenuKept; --i) {
    help->removeAction(items[i]);
    if (items[i]->property(AddedItem).toBool()) items[i]->deleteLater();
  }
  const TDistributableState& d = Distributable();
  const TDistributableSlot& slot = d.Info.Slot(RunningProgramSlot());
  auto add = [&](const QString& caption, const char* name, std::function<void()> run) {
    auto* a = new QAction(caption, help);
    a->setObjectName(QString::fromLatin1(name));
    a->setProperty(AddedItem, true);
    help->addAction(a);
    QObject::connect(a, &QAction::triggered, help, [run] { run(); });
  };
  if (!slot.HelpFile.empty()) {
    std::string menu = slot.MenuText;
    const size_t cut = menu.find_last_of("\\:");
    if (cut != std::string::npos) menu.erase(0, cut + 1);
    add(FromEngineText("Help for " + menu), "DistributableHelp1", [] { ShowDistributableHelp(); });
  }
  if (d.Info.StartupKind != 0)
    add(QStringLiteral("View startup message"), "ViewStartupMessage1",
        [&frame] { ShowDistributableStartup(&frame); });
}

bool DistributableHasHelp() {
  return Run.DistributableMode && !Distributable().Info.Slot(RunningProgramSlot()).HelpFile.empty();
}

void ShowDistributableHelp() {
  const TDistributableState& d = Distributable();
  const TDistributableSlot& slot = d.Info.Slot(RunningProgramSlot());
  // The record holds the help file's name as the program's text; it is
  // joined to the program's folder (the file system's name) as one.
  const std::string name = ResolveHelpFileName(TextFileName(slot.HelpFile), d.ProgramFolder);
  if (FileExistsOnPath(name)) {
    ShowHelpFile(name, slot.FileName);
    return;
  }
  SetMessageParam(1, NotedFileName(name));
  DisplayMessage(MessageText(374), 4, true);
}

void ConnectDistributableCommands(TMainFrame& frame) {
  frame.On("StandAlone1", [&frame] {
    TStandAloneDlg dlg(Commands.Document.DocumentFileName, &frame);
    dlg.exec();
  });
}

}  // namespace kov
