/*
 * Shows an error text in a fixed-size modal box and reports which button ended it. The caller
 * fills the memo with SetText and then runs Execute; OK, Traceback and Escape end in done(), with
 * mrYes for Traceback and mrOK for the other two. Help leaves the box open.
 */
#include "core/ui/TracebackAlert.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "core/UserInterface.h"
#include "core/ui/DialogForm.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 74;
}  // namespace

TAlert2::TAlert2(QWidget* parent) : QDialog(parent) {
  setObjectName("Alert2");
  setWindowTitle("Error");
  // A dialog frame with a caption but no border icons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(ClientWidth, ClientHeight);
  setModal(true);

  AlertMemo = new QPlainTextEdit(this);
  AlertMemo->setObjectName("AlertMemo");
  AlertMemo->setGeometry(10, 6, 551, 57);
  AlertMemo->setFrameShape(QFrame::NoFrame);
  AlertMemo->setReadOnly(true);
  AlertMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // With no focus on the memo, the keyboard stays with the buttons.
  AlertMemo->setFocusPolicy(Qt::NoFocus);
  QPalette pal = AlertMemo->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  pal.setColor(QPalette::Text, pal.color(QPalette::ButtonText));
  AlertMemo->setPalette(pal);

  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setGeometry(158, kButtonTop, kButtonWidth, kButtonHeight);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOK); });

  HelpBtn = new QPushButton("&Help", this);
  HelpBtn->setObjectName("HelpBtn");
  HelpBtn->setGeometry(248, kButtonTop, kButtonWidth, kButtonHeight);
  // Enter therefore goes to the default OK button even while this one has the focus.
  HelpBtn->setAutoDefault(false);
  HelpBtn->hide();
  // HelpContext is read at the click, so it may be set after construction.
  connect(HelpBtn, &QPushButton::clicked, this, [this] { ApplicationHelpContext(HelpContext); });

  TracebackBtn = new QPushButton("Traceback", this);
  TracebackBtn->setObjectName("TracebackBtn");
  TracebackBtn->setGeometry(338, kButtonTop, kButtonWidth, kButtonHeight);
  TracebackBtn->setAutoDefault(false);
  connect(TracebackBtn, &QPushButton::clicked, this, [this] { done(mrYes); });
}

void TAlert2::SetText(const std::string& engineText) {
  // Engine texts break lines with CR LF or LF; the memo wants plain LF.
  QString text = FromEngineText(engineText);
  text.replace("\r\n", "\n");
  AlertMemo->setPlainText(text);
}

int TAlert2::Execute() {
  int result = exec();
  return result == mrYes ? mrYes : mrOK;
}

// Calls done() itself because the base reject() would end with QDialog::Rejected.
void TAlert2::reject() { done(mrOK); }

void TAlert2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen, whatever the owner.
  if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    // Half the box's size is taken off the centre to get its corner: with the centre at (959,
    // 539), a 571 by 108 box moves to (674, 485).
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

}  // namespace kov
