#include "macro/ui/CalculatorForm.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "core/ui/FrameAccess.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/ui/UnkeptText.h"
#include "macro/Calculator.h"
#include "platform/TextCodec.h"

namespace kov {

TCalculator* Calculator = nullptr;
bool CalculatorActive = false;
static TStatePartRegistration calculatorPart{
    StateStartValues("LiveWindows", "", TStateKind::Singleton, slMacroUi, 0, Calculator, CalculatorActive)};

int& CalculatorCreationCount() {
  static int count = 0;
  return count;
}

namespace {

TStateRegistration calculatorCreationEntry{StateValue("CalculatorCreationCount", "macro/ui/CalculatorForm.h",
                                                      TStateKind::Singleton, slMacroUi,
                                                      CalculatorCreationCount())};

const char* const IntroLines[] = {
    "{This window evaluates simple one-line expressions.  The expressions can contain constants ",
    "and/or KOV variables that have been defined in the Equations window.  All  built-in functions ",
    "can be accessed.  Each line must be less than 255 characters.   New variables can be defined",
    "using an equal sign e.g.,     NewVar=x+y",
    "To evaluate an expression, enter ? as the first character,  e.g.,      ?(X+Y)/2 ",
    "Press the ENTER key after entering each line.",
    "}"};

QTextCharFormat PlainFormat() {
  QTextCharFormat f;
  f.setForeground(Qt::black);
  f.setFontWeight(QFont::Normal);
  return f;
}

}  // namespace

TCalculator::TCalculator(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Calculator"));
  setWindowTitle(QStringLiteral("Calculator"));
  editor_ = new QTextEdit(this);
  editor_->setObjectName(QStringLiteral("Editor"));
  editor_->setAcceptRichText(false);
  editor_->setLineWrapMode(QTextEdit::NoWrap);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(editor_);
  resize(560, 260);
  VariableCountAtActivation = 0;
  if (++CalculatorCreationCount() == 1) {
    QStringList lines;
    for (const char* l : IntroLines) lines << QString::fromLatin1(l);
    editor_->setPlainText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    editor_->moveCursor(QTextCursor::End);
  } else {
    editor_->clear();
  }
  TellUnkeptCharactersInBoxes(this, "the calculator's lines");
}

TCalculator::~TCalculator() {
  if (Calculator == this) Calculator = nullptr;
  CalculatorActive = false;
}

QStringList TCalculator::Lines() const { return editor_->toPlainText().split(QLatin1Char('\n')); }

void TCalculator::FormActivate() {
  CalculatorActive = true;
  VariableCountAtActivation = MainVariableCount();
  editor_->setCurrentCharFormat(PlainFormat());
  static const char* const faces[] = {"MS Sans Serif",      "Arial",             "Times New Roman",
                                      "Courier New",        "MS Sans Serif",     "Century SchoolBook",
                                      "Bookman Old Style",  "System"};
  static const int sizes[] = {10, 8, 10, 12, 14, 18, 24};
  QFont f = editor_->font();
  const int face = Settings.Preferences.ScreenFont, size = Settings.Preferences.ScreenFontSize;
  if (face >= 0 && face < 8) f.setFamily(QString::fromLatin1(faces[face]));
  if (size >= 0 && size < 7) f.setPointSize(sizes[size]);
  editor_->setFont(f);
}

void TCalculator::InsertValueLine(const QString& text) {
  QTextBlock block = editor_->document()->findBlockByNumber(CurrentLine);
  QTextCursor c(editor_->document());
  if (block.isValid()) {
    c.setPosition(block.position() + block.length() - 1);
  } else {
    c.movePosition(QTextCursor::End);
  }
  c.insertBlock();
  QTextCharFormat value;
  value.setForeground(Qt::blue);
  value.setFontWeight(QFont::Bold);
  c.insertText(text, value);
  editor_->setTextCursor(c);
  editor_->setCurrentCharFormat(PlainFormat());
}

void TCalculator::Evaluate(const std::string& line) {
  const TCalculatorResult r = EvaluateCalculatorLine(line);
  switch (r.Action) {
    case TCalculatorAction::ShowValue: InsertValueLine(FromEngineText(r.ValueText)); break;
    case TCalculatorAction::Clear:
      editor_->clear();
      editor_->ensureCursorVisible();
      break;
    case TCalculatorAction::Exit: close(); break;
    case TCalculatorAction::Solve:
      if (TFrameAccess* frame = RunningFrame()) frame->Solve1Click();
      // The variables the solve made are the equations': closing the
      // calculator must not take them away with its own.
      VariableCountAtActivation = std::max(VariableCountAtActivation, MainVariableCount());
      editor_->setFocus();
      break;
    default: break;
  }
  if (!r.CompileFailed) editor_->viewport()->setCursor(Qt::IBeamCursor);
}

void TCalculator::EnterPressed() {
  CurrentLine = editor_->textCursor().blockNumber();
  const QString text = editor_->document()->findBlockByNumber(CurrentLine).text();
  Evaluate(ToEngineText(text));
  if (editor_->document()->isEmpty()) return;
  // A new line after the caret's line (the value's line, when one was shown);
  // after EXIT too, so that the line typed when the window is shown again
  // does not run on from the command.
  QTextCursor c = editor_->textCursor();
  c.movePosition(QTextCursor::EndOfBlock);
  c.insertBlock(QTextBlockFormat(), PlainFormat());
  editor_->setTextCursor(c);
}

bool TCalculator::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      EnterPressed();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TCalculator::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) FormActivate();
    else CalculatorActive = false;
  }
  QWidget::changeEvent(event);
}

void TCalculator::closeEvent(QCloseEvent* event) {
  // Closing hides the window; it lives until the program ends.
  ForgetCalculatorVariables(VariableCountAtActivation);
  CalculatorActive = false;
  event->accept();
}

TCalculator* ShowCalculator(QWidget* parent) {
  if (!Calculator) Calculator = new TCalculator(parent);
  Calculator->show();
  Calculator->raise();
  Calculator->activateWindow();
  Calculator->FormActivate();
  return Calculator;
}

}  // namespace kov
