/*
 * Keeps the equations text in memory with a table of line starts, and hands the engine whichever
 * editor is installed. IndexLines rebuilds the table after each change of the text, and the line
 * methods read it, so lines and positions agree. Colouring is only noted in ColorCalls. The
 * headless editor serves until SetEquationEditor installs another.
 */
#include "core/EquationEditor.h"

#include <algorithm>
#include "core/StateRegistry.h"

namespace kov {

void THeadlessEditor::IndexLines() {
  lineStarts_.assign(1, 0);
  const int n = static_cast<int>(text_.size());
  for (int i = 0; i < n; ++i) {
    if (text_[i] == '\r') {
      if (i + 1 < n && text_[i + 1] == '\n') ++i;
      lineStarts_.push_back(i + 1);
    } else if (text_[i] == '\n') {
      lineStarts_.push_back(i + 1);
    }
  }
}

void THeadlessEditor::SetText(const std::string& text) {
  text_ = text;
  IndexLines();
  selStart_ = std::min<int>(selStart_, static_cast<int>(text_.size()));
  selLength_ = 0;
  ColorCalls.clear();
}

int THeadlessEditor::LineFromChar(int pos) const {
  if (pos <= 0) return 0;
  auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos);
  return static_cast<int>(it - lineStarts_.begin()) - 1;
}

int THeadlessEditor::LineStart(int line) const {
  if (line < 0) return 0;
  if (line >= LineCount()) return static_cast<int>(text_.size());
  return lineStarts_[line];
}

std::string THeadlessEditor::GetLine(int line) const {
  if (line < 0 || line >= LineCount()) return std::string();
  int a = lineStarts_[line];
  int b = line + 1 < LineCount() ? lineStarts_[line + 1] : static_cast<int>(text_.size());
  while (b > a && (text_[b - 1] == '\n' || text_[b - 1] == '\r')) --b;
  return text_.substr(a, b - a);
}

void THeadlessEditor::PutLine(int line, const std::string& text) {
  if (line < 0 || line >= LineCount()) return;
  int a = lineStarts_[line];
  // GetLine leaves out the break, so the replaced line keeps its own.
  int b = a + static_cast<int>(GetLine(line).size());
  text_.replace(a, b - a, text);
  IndexLines();
}

void THeadlessEditor::SetSelection(int start, int length) {
  const int n = static_cast<int>(text_.size());
  selStart_ = std::clamp(start, 0, n);
  selLength_ = std::clamp(length, 0, n - selStart_);
}

void THeadlessEditor::ShowRange(int first, int last, int line) {
  TopLine = std::max(0, line);
  SetSelection(first, last - first);
}

void THeadlessEditor::ColorText(int first, int last, int kind) {
  ColorCalls.push_back({first, last, kind});
}

void THeadlessEditor::ClearTextStyle(int first, int last) {
  if (last < 0) {
    ColorCalls.clear();
    return;
  }
  ColorCalls.erase(std::remove_if(ColorCalls.begin(), ColorCalls.end(),
                                  [&](const TColorCall& c) {
                                    return c.First >= first && c.Last <= last;
                                  }),
                   ColorCalls.end());
}

void THeadlessEditor::ResetForNewDocument() {
  text_.clear();
  IndexLines();
  linePositions_.clear();
  selStart_ = selLength_ = 0;
  TopLine = 0;
  ColorCalls.clear();
}

std::string THeadlessEditor::SelectedText() const {
  // PutLine can shorten the text without moving the selection, and substr throws for a start
  // beyond the end.
  return text_.substr(std::min<size_t>(selStart_, text_.size()), selLength_);
}

namespace {
THeadlessEditor headlessEditor;
TEquationEditor* currentEditor = &headlessEditor;
TStatePartRegistration installedEditorPart{
    StateStartValues("InstalledInterfaces", "", TStateKind::Object, slCore, 0, currentEditor)};
}  // namespace

TEquationEditor& EquationEditor() { return *currentEditor; }
// The pointer is not owned and never null, so EquationEditor can return a reference.
void SetEquationEditor(TEquationEditor* editor) {
  currentEditor = editor ? editor : &headlessEditor;
}
THeadlessEditor& HeadlessEditor() { return headlessEditor; }

}  // namespace kov
