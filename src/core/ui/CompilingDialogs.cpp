#include "core/ui/CompilingDialogs.h"

#include <QApplication>

#include <algorithm>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "core/HelpText.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/StateRegistry.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "platform/QtUserInterface.h"
#include "platform/TextCodec.h"
#include "platform/RunInputGate.h"

namespace kov {

// ---- Compiling ----------------------------------------------------------------

TCompiling::TCompiling(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Compiling"));
  setWindowTitle(QStringLiteral("Compiling"));
  // On top of everything, in the middle of the screen: a question asked
  // during the compile (a file the document writes, a list it changes)
  // would lie under it, so the notice steps aside while one is up.
  setProperty(StepsAsideProperty, true);
  MarkRunControl(this);
  auto* outer = new QVBoxLayout(this);
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::Panel);
  bevel->setFrameShadow(QFrame::Raised);
  auto* row = new QHBoxLayout(bevel);
  label1 = new QLabel(QStringLiteral("Compiling line "), bevel);
  label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LineL = new QLabel(QStringLiteral("0"), bevel);
  LineL->setObjectName(QStringLiteral("LineL"));
  row->addWidget(label1, 1);
  row->addWidget(LineL, 1);
  outer->addWidget(bevel);
  OKBtn = new QPushButton(QStringLiteral("Abort"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  outer->addWidget(OKBtn, 0, Qt::AlignHCenter);
  resize(219, 88);
  connect(OKBtn, &QPushButton::clicked, this, [this] { AskStop(); });
  // A line passed over by the throttle is shown once its time has come, at
  // the next chance the window gets to run (a slow statement lets it run
  // while it checks for Esc), and not only when a later line comes.
  lateLine_ = new QTimer(this);
  lateLine_->setSingleShot(true);
  connect(lateLine_, &QTimer::timeout, this, [this] {
    if (isVisible()) ShowLine(pendingLine_, UI().TickCount());
  });
}

void TCompiling::ShowLine(int line, uint32_t now) {
  lateLine_->stop();
  LineL->setText(QString::number(line));
  shownLine_ = line;
  labelTime_ = now;
}

void TCompiling::showEvent(QShowEvent* event) {
  // Centred on the screen, and active so that a key press reaches it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
  QWidget::showEvent(event);
  activateWindow();
  // The window manager need not give the notice the keyboard: while it is
  // shown, a key typed in any window of the program is the notice's.
  qApp->installEventFilter(this);
  ShownFlag = 1;
  stopAsked_ = false;
  FormActivate();
}

void TCompiling::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  ShownFlag = 0;
  lateLine_->stop();
  QWidget::hideEvent(event);
}

void TCompiling::FormActivate() {
  if (Run.BatchMode || Run.DDEControlled) return;
  label1->repaint();
  LineL->repaint();
}

void TCompiling::AskStop() {
  stopAsked_ = true;
  // A statement that runs long (a Function called with constant arguments
  // is evaluated as it compiles) lets the window run while it polls for a
  // user break: the request is the compilation's at once, so that the poll
  // sees it, and not only at the next statement, which may never come.
  if (isVisible() && Run.ErrorCode <= 0) Run.StopRequested = true;
}

void TCompiling::keyPressEvent(QKeyEvent* event) {
  if (KeyStopsCompiling(event->key() == Qt::Key_Shift)) AskStop();
  event->accept();
}

bool TCompiling::eventFilter(QObject* watched, QEvent* event) {
  // A message box shown meanwhile takes its keys as usual.
  if (!isVisible() || QApplication::activeModalWidget()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // No shortcut of another window runs: the key arrives as a key press.
      event->accept();
      return true;
    case QEvent::KeyPress:
      // The key stops the compilation and never reaches the text being
      // compiled.
      if (KeyStopsCompiling(static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift)) AskStop();
      return true;
    case QEvent::KeyRelease:
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void TCompiling::Update(int line) {
  if (Program.HideMode) return;
  const uint32_t now = UI().TickCount();
  // The shown notice follows the lines a few times a second: painting it
  // after every statement of a long text would cost more than the compile.
  const uint32_t shownFor = now - labelTime_;
  if (!isVisible() || shownFor >= 50u) {
    ShowLine(line, now);
  } else {
    pendingLine_ = line;
    if (line == shownLine_) lateLine_->stop();
    else if (!lateLine_->isActive()) lateLine_->start(static_cast<int>(50u - shownFor));
  }
  Run.LastProgressTime = now;
  if (RunInProgress())
    ProcessRunEvents();
  else
    QCoreApplication::processEvents();
  if (Run.ErrorCode <= 0 && stopAsked_) Run.StopRequested = true;
  stopAsked_ = false;
  if (Run.StopRequested) {
    Run.ErrorCode = msgCancelledByUser;
    if (Workspace.CurrentProblem) Workspace.CurrentProblem->Model.ProblemEquation = nullptr;
  }
}

namespace {
QPointer<TCompiling> theCompiling;
TStateRegistration compilingEntry{StateWindow("Compiling", "core/ui/CompilingDialogs.h", slCoreUi, theCompiling)};
}  // namespace

TCompiling& Compiling() {
  if (!theCompiling) theCompiling = new TCompiling();
  return *theCompiling;
}

// ---- Paste special ----------------------------------------------------------------

std::vector<int> ClipboardFormatNumbers(bool htmlAsRichText) {
  std::vector<int> formats;
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return formats;
  for (const QString& f : data->formats()) {
    int code = 0;
    if (f == QLatin1String("text/plain")) code = cfText;
    else if (f == QLatin1String("application/x-qt-image") || f == QLatin1String("image/bmp") ||
             f == QLatin1String("image/png"))
      code = cfBitmap;
    else if (f == QLatin1String("image/x-wmf")) code = cfMetafilePicture;
    // The program's own drawings (a copied diagram or plot) travel as SVG.
    else if (f == QLatin1String("image/x-emf") || f == QLatin1String("image/svg+xml")) code = cfEnhancedMetafile;
    else if (f == QLatin1String("text/rtf") || f == QLatin1String("text/richtext")) code = cfRichText;
    else if (htmlAsRichText && f == QLatin1String("text/html")) code = cfRichText;
    else if (f == QLatin1String("application/x-kov-text")) code = cfKovText;
    else if (f == QLatin1String("text/uri-list")) code = cfLinkedObject;
    // One kind counts once: Qt offers the same picture or text under several names.
    const bool once = code == cfBitmap || code == cfEnhancedMetafile || code == cfRichText;
    if (once && std::find(formats.begin(), formats.end(), code) != formats.end()) continue;
    formats.push_back(code);
  }
  return formats;
}

int ChoosePasteFormat(QWidget* parent, const std::vector<int>& formats, const std::function<bool(int)>& takes,
                      bool allowEnhancedMetafile) {
  // What the window cannot take is left out; it still counts as a position.
  std::vector<int> offered = formats;
  for (int& f : offered)
    if (!takes(f)) f = 0;
  if (PasteSpecialItems(offered, allowEnhancedMetafile).empty()) return 0;
  TPasteSpecialDlg d(parent);
  d.Formats = offered;
  d.AllowEnhancedMetafile = allowEnhancedMetafile ? 1 : 0;
  if (d.exec() != QDialog::Accepted || d.SelectedFormat < 0 || d.SelectedFormat >= static_cast<int>(offered.size()))
    return 0;
  return offered[static_cast<size_t>(d.SelectedFormat)];
}

TPasteSpecialDlg::TPasteSpecialDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("PasteSpecialDlg"));
  setWindowTitle(QStringLiteral("Select clipboard format to paste"));
  HelpContext = 396;
  auto* layout = new QVBoxLayout(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  layout->addWidget(ListBox1, 1);
  auto* buttons = new QHBoxLayout;
  BitBtn1 = new QPushButton(QStringLiteral("Paste"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  layout->addLayout(buttons);
  resize(380, 240);  // wide enough for its caption
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { BitBtn1Click(); });
}

void TPasteSpecialDlg::showEvent(QShowEvent* event) {
  TDlgForm::showEvent(event);
  FormActivate();
}

void TPasteSpecialDlg::FormActivate() {
  ListBox1->clear();
  std::vector<int> formats = Formats.empty() ? ClipboardFormatNumbers() : Formats;
  for (const auto& [line, position] : PasteSpecialItems(formats, AllowEnhancedMetafile != 0)) {
    auto* item = new QListWidgetItem(FromEngineText(line), ListBox1);
    item->setData(Qt::UserRole, position);
  }
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

void TPasteSpecialDlg::BitBtn1Click() {
  QListWidgetItem* item = ListBox1->currentItem();
  // Nothing to choose: nothing is pasted.
  if (!item) {
    reject();
    return;
  }
  SelectedFormat = item->data(Qt::UserRole).toInt();
  accept();
}

}  // namespace kov
