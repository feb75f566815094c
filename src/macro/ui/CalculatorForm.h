// The calculator: a small window that stays above the main frame and
// evaluates the line typed into it when Enter is pressed ("?2*3" shows 6.
// below the line, "Z=2*3" defines Z, CLEAR, EXIT and SOLVE are commands).
// The lines are interpreted by macro/Calculator; closing the window only
// hides it and removes the variables it defined since it was activated.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

class QTextEdit;

namespace kov {

class TCalculator : public QWidget {
  Q_OBJECT

 public:
  explicit TCalculator(QWidget* parent = nullptr);
  ~TCalculator() override;

  // Interprets one line (the caret's line when Enter is pressed): a value
  // goes in blue bold below line CurrentLine.
  void Evaluate(const std::string& line);
  // Enter in the editor: the caret's line is evaluated and a new line follows.
  void EnterPressed();
  // What activation and closing do (also called by the window events).
  void FormActivate();

  QTextEdit* Editor() const { return editor_; }
  // The editor's lines, as plain text.
  QStringList Lines() const;

  int32_t CurrentLine = 0;
  int32_t VariableCountAtActivation = 0;

  static constexpr int Tag = 98;
  static constexpr int HelpTopic = 419;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void InsertValueLine(const QString& text);
  QTextEdit* editor_ = nullptr;
};

// The one calculator (nullptr until first shown).
extern TCalculator* Calculator;
// True while the calculator is the active window.
extern bool CalculatorActive;
// How many times the calculator was made in this run: only the first one
// keeps the text that explains it.
int& CalculatorCreationCount();
// Creates the calculator when there is none, shows it and raises it.
TCalculator* ShowCalculator(QWidget* parent);

}  // namespace kov
