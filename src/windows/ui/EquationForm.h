// The equations window: the editor of the equations text. The engine reads
// and writes the text, the selection and the line positions through
// TEquationEditor; this window is that editor while it lives.
#pragma once

#include "core/EquationEditor.h"
#include "core/ui/ChildForm.h"

class QPlainTextEdit;

namespace kov {

class TEquationForm : public TGForm, public TEquationEditor {
  Q_OBJECT

 public:
  // Created hidden in the frame's client area; becomes the engine's editor
  // and enters the window table (Tag 1).
  explicit TEquationForm(QMdiArea* area = FrameClientArea());
  ~TEquationForm() override;

  QPlainTextEdit* Memo() const { return memo_; }

  // ---- TEquationEditor
  const std::string& Text() const override { return lines_.Text(); }
  void SetText(const std::string& text) override;
  int LineFromChar(int pos) const override { return lines_.LineFromChar(pos); }
  int LineCount() const override { return lines_.LineCount(); }
  int LineStart(int line) const override { return lines_.LineStart(line); }
  std::string GetLine(int line) const override { return lines_.GetLine(line); }
  void PutLine(int line, const std::string& text) override;
  int SelStart() const override;
  int SelLength() const override;
  void SetSelection(int start, int length) override;
  void ShowRange(int first, int last, int line) override;
  void ColorText(int first, int last, int kind) override {}
  void ClearTextStyle(int first, int last) override {}
  std::vector<int32_t>& LinePositions() override { return lines_.LinePositions(); }
  void ResetForNewDocument() override;

  bool CanUndo() const;
  bool CanRedo() const;
  // Clears the undo history (after a document was read or solved).
  void RestartUndo();

 private:
  void TextEdited();
  QPlainTextEdit* memo_ = nullptr;
  // The engine's copy of the text with its line index.
  THeadlessEditor lines_;
  bool settingText_ = false;
};

}  // namespace kov
