// The equations editor as the engine sees it: the text, line positions, the
// selection, the colouring of comments and directives, and the per-line table
// of next-statement positions that the compile pass writes. The equations
// window implements the same interface; batch runs and tests use
// THeadlessEditor, which records every call so that it can be inspected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

// Colouring kinds of ColorText.
enum TColorKind : int {
  ckComment = 0,         // plain comment
  ckBangComment = 1,     // comment whose first character is "!"
  ckDirective = 8,       // a directive
  ckSkippedText = 9,     // text not compiled because of a false $IF
};

class TEquationEditor {
 public:
  virtual ~TEquationEditor() = default;

  // The whole text (single-byte). Lines end with CR LF, LF or CR.
  virtual const std::string& Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
  // 0-based line holding character position pos (a position past the end
  // gives the last line).
  virtual int LineFromChar(int pos) const = 0;
  virtual int LineCount() const = 0;
  // Character position where 0-based line starts (the text length beyond).
  virtual int LineStart(int line) const = 0;
  // Line i without its line break; Put replaces it.
  virtual std::string GetLine(int line) const = 0;
  virtual void PutLine(int line, const std::string& text) = 0;

  virtual int SelStart() const = 0;
  virtual int SelLength() const = 0;
  virtual void SetSelection(int start, int length) = 0;
  // Scrolls so that Line is the top line and selects First..Last (inclusive
  // start, exclusive end as a caret range: length Last - First).
  virtual void ShowRange(int first, int last, int line) = 0;

  // Colours First..Last (character positions) by kind, keeping the selection.
  virtual void ColorText(int first, int last, int kind) = 0;
  // Black plain text for First..Last, or the whole text when Last < 0.
  virtual void ClearTextStyle(int first, int last) = 0;
  // The compile pass colours the whole text anew between these two calls;
  // an editor may gather the colouring and show it at the end, changing
  // only the characters whose look differs from what it shows already.
  virtual void BeginColourPass() {}
  virtual void EndColourPass() {}

  // The per-line next-statement positions: one entry per line, written by the
  // compile pass. Resized to LineCount() + 1 by the pass.
  virtual std::vector<int32_t>& LinePositions() = 0;

  // Copies the main pane into the upper split pane (a window concern).
  virtual void UpdateEditor2() {}
  // Applies the editor preferences (word wrap, font, tab stops) to the
  // window after they changed (a window concern).
  virtual void SetFontInfo() {}
  // Shows the document's protection (read-only, light yellow) after it was
  // read or changed (a window concern).
  virtual void ShowProtection() {}
  // File/New: empty text, caret at 0, no selection, colouring cleared.
  virtual void ResetForNewDocument() = 0;
};

// One recorded ColorText call.
struct TColorCall {
  int First = 0, Last = 0, Kind = 0;
};

class THeadlessEditor : public TEquationEditor {
 public:
  const std::string& Text() const override { return text_; }
  void SetText(const std::string& text) override;
  int LineFromChar(int pos) const override;
  int LineCount() const override { return static_cast<int>(lineStarts_.size()); }
  int LineStart(int line) const override;
  std::string GetLine(int line) const override;
  void PutLine(int line, const std::string& text) override;

  int SelStart() const override { return selStart_; }
  int SelLength() const override { return selLength_; }
  void SetSelection(int start, int length) override;
  void ShowRange(int first, int last, int line) override;

  void ColorText(int first, int last, int kind) override;
  void ClearTextStyle(int first, int last) override;
  std::vector<int32_t>& LinePositions() override { return linePositions_; }
  void ResetForNewDocument() override;

  // Inspection.
  std::vector<TColorCall> ColorCalls;  // since the last ClearTextStyle of the whole text
  int TopLine = 0;                      // set by ShowRange
  std::string SelectedText() const;

 private:
  void IndexLines();
  std::string text_;
  std::vector<int> lineStarts_{0};
  std::vector<int32_t> linePositions_;
  int selStart_ = 0, selLength_ = 0;
};

// The editor in use: a THeadlessEditor until the equations window installs itself.
TEquationEditor& EquationEditor();
void SetEquationEditor(TEquationEditor* editor);  // nullptr restores the headless one
THeadlessEditor& HeadlessEditor();

}  // namespace kov
