#include "windows/ui/EquationForm.h"

#include <QFontDatabase>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/DocumentFile.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {

// The equations window a merged document goes into.
TEquationForm* liveForm = nullptr;

void InsertAtCaret(const std::string& text) {
  if (!liveForm) return;
  liveForm->Memo()->textCursor().insertText(FromEngineText(text));
}

}  // namespace

TEquationForm::TEquationForm(QMdiArea* area) : TGForm(area) {
  setObjectName(QStringLiteral("EquationForm"));
  setWindowTitle(QStringLiteral("Equations Window"));
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo"));
  memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo_);
  connect(memo_, &QPlainTextEdit::textChanged, this, &TEquationForm::TextEdited);
  RegisterWindow(this, wsEquations);
  SetEquationEditor(this);
  liveForm = this;
  DocumentHooks().InsertTextAtCaret = &InsertAtCaret;
  resize(560, 360);
}

TEquationForm::~TEquationForm() {
  if (&EquationEditor() == this) SetEquationEditor(nullptr);
  if (liveForm == this) {
    liveForm = nullptr;
    DocumentHooks().InsertTextAtCaret = nullptr;
  }
  UnregisterWindow(this);
}

void TEquationForm::TextEdited() {
  lines_.SetText(ToEngineText(memo_->toPlainText()));
  if (!settingText_) {
    Workspace.DocumentSaved = false;
    Workspace.Compiled = false;
  }
}

void TEquationForm::SetText(const std::string& text) {
  settingText_ = true;
  memo_->setPlainText(FromEngineText(text));
  settingText_ = false;
  lines_.SetText(ToEngineText(memo_->toPlainText()));
}

void TEquationForm::PutLine(int line, const std::string& text) {
  QTextBlock block = memo_->document()->findBlockByNumber(line);
  if (!block.isValid()) return;
  QTextCursor c(block);
  c.select(QTextCursor::BlockUnderCursor);
  c.movePosition(QTextCursor::StartOfBlock);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  c.insertText(FromEngineText(text));
}

int TEquationForm::SelStart() const { return memo_->textCursor().selectionStart(); }

int TEquationForm::SelLength() const {
  const QTextCursor c = memo_->textCursor();
  return c.selectionEnd() - c.selectionStart();
}

void TEquationForm::SetSelection(int start, int length) {
  const int size = static_cast<int>(lines_.Text().size());
  start = std::clamp(start, 0, size);
  length = std::clamp(length, 0, size - start);
  QTextCursor c = memo_->textCursor();
  c.setPosition(start);
  c.setPosition(start + length, QTextCursor::KeepAnchor);
  memo_->setTextCursor(c);
}

void TEquationForm::ShowRange(int first, int last, int line) {
  SetSelection(first, last - first);
  memo_->verticalScrollBar()->setValue(line);
}

void TEquationForm::ResetForNewDocument() {
  SetText(std::string());
  SetSelection(0, 0);
  RestartUndo();
}

bool TEquationForm::CanUndo() const { return memo_->document()->isUndoAvailable(); }
bool TEquationForm::CanRedo() const { return memo_->document()->isRedoAvailable(); }
void TEquationForm::RestartUndo() { memo_->document()->clearUndoRedoStacks(); }

}  // namespace kov
