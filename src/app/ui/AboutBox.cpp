#include "app/ui/AboutBox.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/Distributable.h"
#include "app/StartOptions.h"
#include "app/StartUp.h"
#include "app/ui/AppTestSeams.h"
#include "app/ui/OptionAndHelpCommands.h"
#include "core/Settings.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/ui/TestSeams.h"
#include "platform/TextCodec.h"
#include "core/StateRegistry.h"

namespace kov {

std::function<void(QWidget*)> TAboutBox::OpenPreferences;
// The start-up sets it while the splash shows; a reset empties it.
static TStateRegistration openPreferencesEntry{StateStartValues(
    "OpenPreferences", "app/ui/AboutBox.h", TStateKind::HookRegistry, slAppUi, 2, TAboutBox::OpenPreferences)};

namespace {

QLabel* Centred(QWidget* parent, const QString& text, const char* name) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setAlignment(Qt::AlignHCenter);
  return l;
}

std::string UserName() {
  for (const char* var : {"USER", "LOGNAME", "USERNAME"})
    if (const char* v = std::getenv(var); v && *v) return v;
  // A program started without a login environment still has a user: the
  // account it runs under.
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  return std::string();
}

// The folder that would hold the file Name can be written: the nearest folder
// of its path that exists is writable (the missing ones are made on writing).
bool FolderOfWritable(const std::string& name) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(name).parent_path();
  while (!folder.empty() && !std::filesystem::exists(folder, ec)) {
    const auto up = folder.parent_path();
    if (up == folder) break;
    folder = up;
  }
  if (folder.empty()) folder = ".";
  return ::access(folder.c_str(), W_OK) == 0;
}

// The maker's mark: a small square with the program's initial.
QPixmap MakerLogo() {
  QPixmap logo(40, 40);
  logo.fill(QColor(0, 64, 128));
  QPainter p(&logo);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(26);
  p.setFont(f);
  p.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, QStringLiteral("K"));
  return logo;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral(" "));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(470, 259);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  auto* layout = new QVBoxLayout(this);
  QLabel* name = Centred(this, QStringLiteral("Kovrix"), "KOVLbl");
  QFont big = name->font();
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  name->setFont(big);
  layout->addWidget(name);
  version_ = Centred(this,
                     FromEngineText(SplashVersionLine(Program.ProgramVersion, Program.BuildDateText,
                                                      Run.DistributableMode)),
                     "VersionStr");
  layout->addWidget(version_);
  // A distributable program shows its builder's three splash lines here.
  const char* const ids[] = {"ID1", "ID2", "ID3"};
  for (size_t i = 0; i < 3; ++i)
    layout->addWidget(Centred(
        this, Run.DistributableMode ? FromEngineText(Distributable().Info.SplashLines[i]) : QString(), ids[i]));
  loading_ = new QLabel(QStringLiteral("Loading files ... "), this);
  loading_->setObjectName(QStringLiteral("Loading"));
  loading_->hide();
  layout->addWidget(loading_);
  Program.NetworkUserName = UserName().substr(0, 128);
  layout->addWidget(
      Centred(this, FromEngineText(SplashUserLine(Program.NetworkUserName)), "MemoryStr"));
  layout->addWidget(Centred(this,
                            QString::fromStdString(OSVersionLine(
                                QSysInfo::kernelType().toStdString(),
                                QSysInfo::kernelVersion().toStdString(),
                                QSysInfo::prettyProductName().toStdString())),
                            "OS"));
  auto* buttons = new QHBoxLayout;
  prefButton_ = new QPushButton(QStringLiteral("  &Preferences"), this);
  prefButton_->setObjectName(QStringLiteral("SETUPPRFButton"));
  okButton_ = new QPushButton(QStringLiteral("&Continue"), this);
  okButton_->setObjectName(QStringLiteral("OKButton"));
  okButton_->setToolTip(QStringLiteral("Start KOV with default settings"));
  okButton_->hide();
  buttons->addStretch();
  buttons->addWidget(prefButton_);
  buttons->addWidget(okButton_);
  buttons->addStretch();
  layout->addLayout(buttons);
  // The logo and the maker line lead to the maker's web page.
  auto* bottom = new QHBoxLayout;
  logo_ = new QLabel(this);
  logo_->setObjectName(QStringLiteral("Logo"));
  logo_->setPixmap(MakerLogo());
  logo_->setFixedSize(40, 40);
  maker_ = new QLabel(QStringLiteral("Quorlan Software   kov@quorlan.example   www.quorlan.example"),
                      this);
  maker_->setObjectName(QStringLiteral("Maker"));
  maker_->setWordWrap(true);
  maker_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  for (QLabel* spot : {logo_, maker_}) {
    spot->setCursor(Qt::UpArrowCursor);
    spot->installEventFilter(this);
  }
  bottom->addWidget(logo_, 0, Qt::AlignLeft | Qt::AlignBottom);
  bottom->addWidget(maker_, 1, Qt::AlignBottom);
  layout->addLayout(bottom);
  setCursor(Qt::ArrowCursor);
  // The Preferences button is offered to a new user: no preferences file yet
  // (or a folder where none can be written), outside a distributable program.
  const std::string preferences = Settings.PreferencesFileName.empty()
                                      ? DefaultPreferencesFileName()
                                      : Settings.PreferencesFileName;
  std::error_code ec;
  const bool hasPreferences = std::filesystem::exists(preferences, ec);
  if (!OpenPreferences ||
      !SplashOffersPreferences(Run.DistributableMode, FolderOfWritable(preferences), hasPreferences))
    prefButton_->hide();
  connect(okButton_, &QPushButton::clicked, this, &TAboutBox::EndWait);
  connect(prefButton_, &QPushButton::clicked, this, &TAboutBox::OpenStartupPreferences);
}

void TAboutBox::ShowLoading(bool on) { loading_->setVisible(on); }

void TAboutBox::ShowAtStart() {
  setWindowModality(Qt::WindowModal);
  // In the middle of the screen: centred on the main window it would stand
  // wherever that window happens to be before it is placed.
  QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
  if (QScreen* s = over ? over->screen() : screen())
    move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  show();
  raise();
  activateWindow();
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == logo_ || watched == maker_) && event->type() == QEvent::MouseButtonRelease) {
    // The page opens in the desktop's browser; the wait goes on.
    CallSeam(AppTestSeams().OpenWebPage, OpenMakerWebSite);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutBox::EndWait() {
  endedByUser_ = true;
  if (loop_) loop_->quit();
}

void TAboutBox::OpenStartupPreferences() {
  hide();
  preferencesOpened_ = true;
  if (OpenPreferences) OpenPreferences(parentWidget());
  EndWait();
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) return;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_C:
      EndWait();
      return;
    case Qt::Key_P:
      if (OpenPreferences && !Run.DistributableMode) OpenStartupPreferences();
      return;
    default:
      return;
  }
}

void TAboutBox::WaitEvent(int timeoutMs) {
  loading_->hide();
  okButton_->show();
  okButton_->setDefault(true);
  okButton_->setFocus();
  // The keyboard is the window's while it waits (the library scan may have
  // let another window take it).
  if (isVisible()) activateWindow();
  endedByUser_ = false;
  QEventLoop loop;
  loop_ = &loop;
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  loop_ = nullptr;
}

}  // namespace kov
