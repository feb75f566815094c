#include "app/ui/HelpWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/StateRegistry.h"
#include "core/ui/ChildForm.h"
#include "core/ui/DesktopOpener.h"
#include "platform/TextCodec.h"

namespace kov {

QString HelpHtmlWithAnchorNames(const QString& html) {
  static const QRegularExpression tag(QStringLiteral(R"re(<([A-Za-z][A-Za-z0-9]*)([^<>]*?)\sid="([^"<>]*)"([^<>]*)>)re"));
  QString out;
  qsizetype from = 0;
  auto it = tag.globalMatch(html);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    out += html.mid(from, m.capturedStart() - from);
    const QString name = m.captured(1), id = m.captured(3);
    const QString rest = m.captured(2) + m.captured(4);
    if (name.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0)
      out += QStringLiteral("<a name=\"%1\"%2>").arg(id, rest);
    else
      out += QStringLiteral("<%1%2><a name=\"%3\"></a>").arg(name, rest, id);
    from = m.capturedEnd();
  }
  return out + html.mid(from);
}

QString HelpWindowCaption(const QString& pageTitle, const QString& fileName) {
  if (QFileInfo(fileName).completeBaseName().compare(QLatin1String("NewFeatures"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("KOV New Features List");
  // The pages' titles end in the manual's name, which the caption leaves out.
  const QLatin1String manual(" - KOV help");
  QString topic = pageTitle.trimmed();
  if (topic.endsWith(manual, Qt::CaseInsensitive)) topic.chop(manual.size());
  topic = topic.trimmed();
  if (topic.isEmpty() || topic.compare(QLatin1String("KOV help"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("Help");
  return QStringLiteral("Help for ") + topic;
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  QVariant v = QTextBrowser::loadResource(type, name);
  if (type != QTextDocument::HtmlResource || !v.isValid()) return v;
  const QString html = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
  return HelpHtmlWithAnchorNames(html);
}

namespace {

// The main frame: the window that holds the child windows' client area.
QWidget* FrameWindow() {
  QMdiArea* area = FrameClientArea();
  return area ? area->window() : nullptr;
}

QPointer<THelpWindow>& TheWindow() {
  static QPointer<THelpWindow> window;
  return window;
}
TStateRegistration helpWindowEntry{StateWindow("HelpWindow", "app/ui/HelpWindow.h", slAppUi, TheWindow())};

}  // namespace

// A dialog-kind window (without modality) over the window it belongs to:
// the window manager keeps it above that window, never behind it.
constexpr Qt::WindowFlags HelpWindowFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, HelpWindowFlags) {
  setWindowTitle(QStringLiteral("Help"));
  setAttribute(Qt::WA_DeleteOnClose);
  browser_ = new THelpBrowser(this);
  // Pages of the manual open here; a web address in the desktop's browser.
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (url.isRelative() || url.isLocalFile())
      browser_->setSource(browser_->source().resolved(url));
    else
      OpenOnDesktop(url.toString(QUrl::FullyEncoded).toStdString(), "A web browser");
  });
  auto* contents = new QPushButton(QStringLiteral("Contents"), this);
  back_ = new QPushButton(QStringLiteral("Back"), this);
  forward_ = new QPushButton(QStringLiteral("Forward"), this);
  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
  connect(contents, &QPushButton::clicked, this,
          [this] { browser_->setSource(browser_->source().resolved(QUrl(QStringLiteral("index.htm")))); });
  // The page now shown is the one the signal names: while it is emitted the
  // browser may still answer source() with the page before.
  connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& shown) {
    setWindowTitle(HelpWindowCaption(browser_->documentTitle(), shown.toLocalFile()));
  });
  // Esc and Ctrl+W close the window: from the text here, from the buttons
  // by the keys they pass on to the window.
  browser_->installEventFilter(this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(back_);
  buttons->addWidget(forward_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser_, 1);
  resize(760, 640);
}

namespace {

bool ClosesTheWindow(const QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  return (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) ||
         (e->key() == Qt::Key_W && mods == Qt::ControlModifier);
}

}  // namespace

bool THelpWindow::eventFilter(QObject* watched, QEvent* event) {
  // The dialog the help belongs to closes: the help stays open, now the
  // frame's (a dialog takes the windows it owns with it when it goes).
  if (watched == parentWidget() && event->type() == QEvent::Hide && watched != FrameWindow()) {
    BelongTo(FrameWindow());
    return false;
  }
  if (watched == browser_ && event->type() == QEvent::KeyPress && ClosesTheWindow(static_cast<QKeyEvent*>(event))) {
    close();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void THelpWindow::keyPressEvent(QKeyEvent* event) {
  if (ClosesTheWindow(event)) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

THelpWindow* THelpWindow::Instance() { return TheWindow().data(); }

void THelpWindow::BelongTo(QWidget* owner) {
  if (owner == parentWidget()) return;
  if (QWidget* old = parentWidget()) old->removeEventFilter(this);
  const bool shown = isVisible();
  const QRect place = geometry();
  const bool placed = testAttribute(Qt::WA_Moved);
  setParent(owner, HelpWindowFlags);
  if (placed) setGeometry(place);
  if (owner && owner != FrameWindow()) owner->installEventFilter(this);
  if (shown) show();
}

THelpWindow* THelpWindow::ShowPage(const std::string& path) {
  const QString whole = FromFileName(path);  // the file system's name (with a "#place")
  const qsizetype hash = whole.indexOf(QLatin1Char('#'));
  QUrl url = QUrl::fromLocalFile(hash < 0 ? whole : whole.left(hash));
  if (hash >= 0) url.setFragment(whole.mid(hash + 1));
  THelpWindow* w = TheWindow().data();
  if (!w) TheWindow() = w = new THelpWindow;
  // The help comes up over the window the user works in and stays above it
  // under a window manager: the modal dialog open now (F1 in a dialog, a
  // dialog's Help button), whose help must be reachable while the dialog
  // blocks every other window, or else the main frame.
  QWidget* modal = QApplication::activeModalWidget();
  w->BelongTo(modal && modal != w ? modal : FrameWindow());
  w->browser_->setSource(url);
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

}  // namespace kov
