#include "app/ui/AboutBox.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>

#include "app/StartOptions.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "platform/TextCodec.h"

namespace kov {

std::function<void(QWidget*)> TAboutBox::OpenPreferences;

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
  return std::string();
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
  for (const char* id : {"ID1", "ID2", "ID3"}) layout->addWidget(Centred(this, QString(), id));
  loading_ = new QLabel(QStringLiteral("Loading files ... "), this);
  loading_->setObjectName(QStringLiteral("Loading"));
  loading_->hide();
  layout->addWidget(loading_);
  Program.NetworkUserName = UserName().substr(0, 128);
  layout->addWidget(
      Centred(this, FromEngineText(SplashUserLine(Program.NetworkUserName)), "MemoryStr"));
  layout->addWidget(Centred(this, QSysInfo::prettyProductName(), "OS"));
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
  layout->addWidget(Centred(this, QStringLiteral("Kovrix - equations for engineers"), "Maker"));
  // The Preferences button is offered to a new user: no preferences file yet
  // (or a folder where none can be written), outside a distributable program.
  std::error_code ec;
  const bool hasPreferences = std::filesystem::exists(Program.ProgramDir + "KOV.PRF", ec);
  if (Run.DistributableMode || !OpenPreferences || (Program.ProgramDirWritable && hasPreferences))
    prefButton_->hide();
  connect(okButton_, &QPushButton::clicked, this, &TAboutBox::EndWait);
  connect(prefButton_, &QPushButton::clicked, this, &TAboutBox::OpenStartupPreferences);
}

void TAboutBox::ShowLoading(bool on) { loading_->setVisible(on); }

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
  endedByUser_ = false;
  QEventLoop loop;
  loop_ = &loop;
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  loop_ = nullptr;
}

}  // namespace kov
