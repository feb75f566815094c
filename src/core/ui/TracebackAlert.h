// The error box that offers the call traceback: the message in a memo, OK,
// an optional Help button and Traceback (which answers Yes).
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kov {

class TAlert2 : public QDialog {
  Q_OBJECT

 public:
  explicit TAlert2(QWidget* parent = nullptr);

  QPlainTextEdit* AlertMemo;
  QPushButton* OKBtn;
  QPushButton* HelpBtn;       // hidden unless a help topic is offered
  QPushButton* TracebackBtn;  // answers mrYes

  int HelpContext = 0;  // topic of HelpBtn

  void SetText(const std::string& engineText);
  // Shows the box modally; returns mrOK or mrYes (Traceback).
  int Execute();

  static constexpr int ClientWidth = 571;
  static constexpr int ClientHeight = 108;

 protected:
  void reject() override;  // Esc acknowledges the message like OK
  void showEvent(QShowEvent* event) override;
};

}  // namespace kov
