#include "core/ui/DialogForm.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QWhatsThis>
#include <utility>

#include "core/StateRegistry.h"

namespace kov {

namespace {
THelpHandler& HelpHandler() {
  static THelpHandler handler;
  return handler;
}
TStateRegistration helpHandlerEntry{StateHooks("HelpHandler", "core/ui/DialogForm.h", slCoreUi, HelpHandler())};
}  // namespace

THelpHandler SetApplicationHelpHandler(THelpHandler handler) {
  return std::exchange(HelpHandler(), std::move(handler));
}

bool ApplicationHelpContext(int helpContext) {
  if (!HelpHandler()) return false;
  HelpHandler()(helpContext);
  return true;
}

TDlgForm::TDlgForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setSizeGripEnabled(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);
  resize(552, 227);
}

TDlgForm::~TDlgForm() = default;

void TDlgForm::HelpButtonClick() { ApplicationHelpContext(HelpContext); }

bool TDlgForm::event(QEvent* event) {
  // The window system's help button asks for what's-this mode; the dialog
  // answers with its own topic instead.
  if (event->type() == QEvent::EnterWhatsThisMode) {
    if (QWhatsThis::inWhatsThisMode()) QWhatsThis::leaveWhatsThisMode();
    HelpButtonClick();
    return true;
  }
  return QDialog::event(event);
}

// What's-this mode is announced to the application, not to the window whose
// help button was pressed: while the dialog is up it listens there and ends
// the mode at once when it is the active window.
bool TDlgForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::EnterWhatsThisMode && watched == qApp && isActiveWindow()) {
    QWhatsThis::leaveWhatsThisMode();
    HelpButtonClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TDlgForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    HelpButtonClick();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TDlgForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  qApp->installEventFilter(this);
}

void TDlgForm::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  QDialog::hideEvent(event);
}

int CaptionRoomWidth(const QWidget& dialog, const QString& caption) {
  return QFontMetrics(dialog.font()).horizontalAdvance(caption) * 3 / 2 + 120;
}

}  // namespace kov
