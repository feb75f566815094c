// The equations window: the editor of the equations text. The engine reads
// and writes the text, the selection and the line positions through
// TEquationEditor; this window is that editor while it lives. It keeps its
// own undo ring of styled snapshots, colours comments, strings, units and
// directives as they are typed, marks the bracket that is left open, opens
// links, and prints.
#pragma once

#include <QPlainTextEdit>

#include <functional>

#include "core/EquationEditor.h"
#include "core/ui/ChildForm.h"
#include "windows/UndoRing.h"

class QMenu;
class QPrinter;
class QSyntaxHighlighter;

namespace kov {

class TEquationForm;

// One editor pane.
class TOwnerDrawMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TOwnerDrawMemo(TEquationForm* form, QWidget* parent);

  // Called when the user clicks a link in the text.
  std::function<void(const std::string&)> OnURLClick;
  int LastKey = 32767;
  int LastCaret = 32768;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  TEquationForm* form_;
  int pressPos_ = -1;
};

class TEquationForm : public TGForm, public TEquationEditor {
  Q_OBJECT

 public:
  // Created hidden in the frame's client area; becomes the engine's editor
  // and enters the window table (Tag 1).
  explicit TEquationForm(QMdiArea* area = FrameClientArea());
  ~TEquationForm() override;

  QPlainTextEdit* Memo() const { return memo_; }
  TOwnerDrawMemo* MainMemo() const { return memo_; }
  TOwnerDrawMemo* ActiveMemo() const { return memo_; }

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
  void ColorText(int first, int last, int kind) override;
  void ClearTextStyle(int first, int last) override;
  std::vector<int32_t>& LinePositions() override { return lines_.LinePositions(); }
  void ResetForNewDocument() override;

  // After a change of the text: the debug window goes and, when the
  // preferences say so, the results are no longer offered.
  void EquationsChanged();
  bool ChangeNoted = false;

  // ---- Undo ring
  bool CanUndo() const;
  bool CanRedo();
  bool Undo();
  bool Redo();
  // Empties the undo ring (after a calculation, at File/New).
  void RestartUndo();
  bool SaveUndoSnapshot();
  const TUndoRing& Ring() const { return ring_; }
  // The pane's present state as a snapshot (text, styles, top line, selection).
  TEditorSnapshot TakeSnapshot() const;

  // ---- Protection
  bool Protected() const { return protected_; }
  void SetProtected(bool on, const std::string& password = std::string());
  const std::string& ProtectPassword() const { return password_; }
  void ShowProtection();

  // ---- Commands
  // Comment toggles of the right-button menu: Open "{" Close "}" or both '"'.
  void ToggleComment(char open, char close);
  void ToggleHighlight();
  // What a click on the link U does (see windows/Hyperlink.h).
  void RichEditUrlClick(const std::string& u);
  // The question asked before a link is handed to the desktop; tests replace
  // it (the default shows a message box).
  std::function<bool(const std::string& question)> AskToOpenLink;
  // Scrolls to 1-based Line and puts the caret at its start.
  void GoToLine(int line);

  // ---- Find and replace
  // Options: bit 0 whole word, bit 1 match case.
  enum : int { soWholeWord = 1, soMatchCase = 2 };
  // Searches from the selection's start; selects the match or beeps.
  bool Find(const std::string& what, int options);
  // Replaces the selection when it is the find text, then finds the next
  // match; with All, every match to the end of the text.
  void Replace(const std::string& what, const std::string& with, int options, bool all);

  // ---- Printing
  void Print(QPrinter& printer);
  void PrintSelection(QPrinter& printer);
  // Prints the whole text into a PDF file; false when it could not be written.
  bool PrintToPdf(const QString& fileName);

  // The right-button menu, prepared for the present selection.
  QMenu* PreparePopupMenu();

 private:
  friend class TOwnerDrawMemo;
  void TextEdited();
  void MarkBrackets();
  void ApplyRuns(const std::vector<TStyleRun>& runs);
  void RestoreSnapshot(const TEditorSnapshot& s);
  TOwnerDrawMemo* memo_ = nullptr;
  QSyntaxHighlighter* highlighter_ = nullptr;
  QMenu* popup_ = nullptr;
  // The engine's copy of the text with its line index.
  THeadlessEditor lines_;
  bool settingText_ = false;
  TUndoRing ring_{8};
  bool protected_ = false;
  std::string password_;
};

}  // namespace kov
