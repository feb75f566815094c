// The equations window: the editor of the equations text. The engine reads
// and writes the text, the selection and the line positions through
// TEquationEditor; this window is that editor while it lives. It keeps its
// own undo ring of styled snapshots, colours comments, strings, units and
// directives as they are typed, marks the bracket that is left open, opens
// links, and prints.
#pragma once

#include <QPlainTextEdit>

#include <functional>
#include <map>

#include "core/EquationEditor.h"
#include "core/ui/ChildForm.h"
#include "platform/TextPositions.h"
#include "views/EquationLayout.h"
#include "views/UndoRing.h"
#include "views/ui/EditorColouring.h"

class QMenu;
class QSplitter;
class QPrinter;
class QSyntaxHighlighter;

namespace kov {

class TEquationForm;

// One editor pane: the main pane (Tag 1) or the upper split pane (Tag 2),
// with its gutter at the left edge.
class TOwnerDrawMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TOwnerDrawMemo(TEquationForm* form, QWidget* parent, int tag = 1);

  // Called when the user clicks a link in the text.
  std::function<void(const std::string&)> OnURLClick;
  int LastKey = 32767;
  int LastCaret = 32768;
  int Tag = 1;
  static constexpr int GutterWidth = 10;

  QWidget* Gutter() const { return gutter_; }
  // The y of each continuation mark the gutter draws now.
  std::vector<int> GutterMarks() const;
  void PaintGutter(QPaintEvent* e);
  // Scrolls so that 0-based logical Line is the first visible one.
  void ScrollToLine(int line);
  // The visual line at the top (counts wrapped rows).
  int TopLine() const;
  void SetTopLine(int visualLine);
  // The hourglass over the pane while the compile notice shows, else the
  // pane's own cursor; the pane is not painted while it shows.
  void ShowCompileCursor(bool busy);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  // The pointing hand over a link, else the text cursor.
  void mouseMoveEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;
  void focusInEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  // A selection of just a line break becomes the caret at the end the user moved.
  void CollapseLineBreakSelection();
  // True when the character under the viewport point At belongs to a link.
  bool LinkUnder(const QPoint& at) const;
  TEquationForm* form_;
  QWidget* gutter_ = nullptr;
  int pressPos_ = -1;
  // While a drop inserts: its undo step was taken before the dragged text moved.
  bool dropping_ = false;
  bool compileCursor_ = false;
  Qt::CursorShape ownCursor_ = Qt::IBeamCursor;
};

class TEquationForm : public TGForm, public TEquationEditor {
  Q_OBJECT

 public:
  // Created hidden in the frame's client area; becomes the engine's editor
  // and enters the window table (Tag 1).
  explicit TEquationForm(QMdiArea* area = FrameClientArea());
  // A text with a line longer than this is laid out unwrapped: wrapping a
  // line of hundreds of thousands of characters (a single token, whose rows
  // each look for a word boundary to its end) takes seconds per edit.
  static constexpr int LongestWrappedLine = 4000;
  ~TEquationForm() override;

  // The pane the user works in (the Edit menu's target).
  QPlainTextEdit* Memo() const { return ActiveMemo(); }
  TOwnerDrawMemo* MainMemo() const { return memo_; }
  // The upper split pane (it shows the same text); nullptr in a distributable program.
  TOwnerDrawMemo* UpperMemo() const { return upperMemo_; }
  // The upper pane when it exists and was the last to have the focus, else the main pane.
  TOwnerDrawMemo* ActiveMemo() const;
  QSplitter* Splitter() const { return splitter_; }

  // ---- Split view
  // Open while the upper pane is more than 1 pixel high.
  bool SplitOpen() const { return splitOpen_; }
  // Gives the upper pane Height pixels (1 closes the split view).
  void SetSplitHeight(int height);
  // After the splitter moved: the split view opens or closes.
  void SplitterMoved();
  void UpdateEditor2() override;

  // ---- Editor settings
  // Applies the editor preferences to both panes: word wrap, font, tab stops.
  void SetFontInfo() override;
  // Unwraps the panes when Longest (the longest line's length) passes
  // LongestWrappedLine; with MayWrap, wraps them again as the preference
  // says when it no longer does.
  void FitWrapToLines(int longest, bool mayWrap);
  // True while a line too long to wrap keeps the panes unwrapped.
  bool LongLineUnwrapped() const { return longLine_; }
  // Forces the next SetFontInfo to set the tab stops again.
  void ForgetAppliedTabs() { tabs_.Applied = {}; }
  const std::array<int, 15>& EditorTabs() const { return tabs_.Tabs; }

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
  void BeginColourPass() override;
  void EndColourPass() override;
  std::vector<int32_t>& LinePositions() override { return lines_.LinePositions(); }
  void ResetForNewDocument() override;

  // ---- Positions
  // The engine counts characters of Text(); the panes count UTF-16 units (an
  // emoji is two). Every position that passes between them goes through this
  // map of the present text; TEquationEditor's positions are the engine's.
  const TTextPositionMap& Positions() const;
  int ToEnginePos(int editorPos) const { return Positions().ToEngine(editorPos); }
  int ToEditorPos(int enginePos) const { return Positions().ToEditor(enginePos); }
  // The engine selection of Pane (the main pane when none).
  int PaneSelStart(const QPlainTextEdit* pane = nullptr) const;
  int PaneSelLength(const QPlainTextEdit* pane = nullptr) const;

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
  // The lock travels with the document (Workspace.Document).
  bool Protected() const;
  void SetProtected(bool on, const std::string& password = std::string());
  const std::string& ProtectPassword() const;
  void ShowProtection() override;

  // ---- Commands
  // Comment toggles of the right-button menu: Open "{" Close "}" or both '"'.
  void ToggleComment(char open, char close);
  void ToggleHighlight();
  // Hides the selection of both panes (it stays, only undrawn) or shows it
  // again.
  void SetSelectionHidden(bool hidden);
  bool SelectionHidden() const { return selectionHidden_; }
  // What a click on the link U does (see views/Hyperlink.h).
  void RichEditUrlClick(const std::string& u);
  // The question asked before a link is handed to the desktop; tests replace
  // it (the default shows a message box).
  std::function<bool(const std::string& question)> AskToOpenLink;
  // Scrolls to 1-based Line and puts the caret at its start.
  void GoToLine(int line);
  // Variable Info: the format of the selected variable of the program,
  // Module, Subprogram or routine at the caret, else Variable Information.
  void VariableInfo1Click();
  // Units List: the chosen units go in at the caret.
  void EnterUnits1Click();
  // How Units List asks for the units (tests replace it); false: cancelled.
  std::function<bool(std::string& units)> AskUnits;
  // Copy of the active pane's selection (recorded while a macro is recorded).
  void Copy1Click();
  // The pop-up menu's Paste: over the selection, keeping the highlight and
  // bold marks of formatted text on the clipboard (the colours of comments
  // and units stay the editor's own); plain text pastes as Edit > Paste.
  void Paste2Click();
  // Puts Text in over the selection of Pane (the active pane when none), as
  // a paste: one step that one Undo takes back whole, in the plain style,
  // the rest of the text keeping its look. Refused (false) while the text is
  // locked, and with a beep when it would pass the editor's limit.
  bool PasteText(const QString& text, TOwnerDrawMemo* pane = nullptr);
  // Replaces the whole text by Text as one step of the undo ring; only the
  // characters that differ change, so the rest keeps its look.
  void ReplaceTextAsEdit(const std::string& text);
  // True when replacing the selection of C by Added characters keeps the
  // text within the editor's limit.
  bool FitsTextLimit(const QTextCursor& c, qsizetype added) const;

  // ---- Find and replace
  // Options: bit 0 whole word, bit 1 match case.
  enum : int { soWholeWord = 1, soMatchCase = 2 };
  // Searches from the selection's start; selects the match or beeps.
  bool Find(const std::string& what, int options);
  // Replaces the selection when it is the find text, then finds the next
  // match; with All, every match to the end of the text.
  void Replace(const std::string& what, const std::string& with, int options, bool all);

  // ---- Printing
  // The whole text of the main pane, wrapped and styled, into the running
  // print job, from its current line on.
  void Print();
  // The selection of the active pane, character by character, into the
  // running print job.
  void PrintSelectionIntoJob();
  // The whole text as a job of its own on Printer; false when the printer
  // could not begin. Pages counts the pages.
  bool Print(QPrinter& printer, int* pages = nullptr);
  // The selection as a job of its own.
  bool PrintSelection(QPrinter& printer, int* pages = nullptr);
  // Prints the whole text (or the selection) into a PDF file; false when it
  // could not be written.
  bool PrintToPdf(const QString& fileName, bool selectionOnly = false, int* pages = nullptr);
  // Print Selection of the right-button menu: the print dialog, then the job.
  void Printselection1Click();

  // The right-button menu, prepared for the present selection.
  QMenu* PreparePopupMenu();

 protected:
  // Follows the compile notice: shown, the panes show the hourglass.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  friend class TOwnerDrawMemo;
  friend class TEquationSplitter;
  void TextEdited();
  // Follows the document's changes: TextTouched when its characters changed.
  void NoteContentsChange(int position, int removed, int added);
  void MarkBrackets(TOwnerDrawMemo* pane);
  // Selects engine range [Start, Start + Length) in Pane.
  void SetPaneSelection(TOwnerDrawMemo* pane, int start, int length);
  // Editor range [From, To) of engine range [First, Last) clamped to the text.
  void EditorRange(int first, int last, int& from, int& to) const;
  void ApplyTabStops();
  void ApplyWrapMode();
  void ApplyRuns(const std::vector<TStyleRun>& runs);
  void RestoreSnapshot(const TEditorSnapshot& s);
  bool InsertAsStep(TOwnerDrawMemo* pane, const QString& text, bool takeSnapshot);
  TOwnerDrawMemo* memo_ = nullptr;
  TOwnerDrawMemo* upperMemo_ = nullptr;
  TOwnerDrawMemo* activePane_ = nullptr;
  bool selectionHidden_ = false;
  QSplitter* splitter_ = nullptr;
  bool splitOpen_ = false;
  TEditorTabState tabs_;
  QSyntaxHighlighter* highlighter_ = nullptr;
  QMenu* popup_ = nullptr;
  // The engine's copy of the text with its line index.
  THeadlessEditor lines_;
  bool settingText_ = false;
  // The document's characters changed since the engine's copy was taken.
  bool textTouched_ = false;
  // The user was told that characters typed or pasted cannot be kept (once
  // for each text put in, not for each key).
  bool unkeptTold_ = false;
  bool longLine_ = false;
  // The position map of the document's text, made again after a change of
  // its characters.
  mutable TTextPositionMap positions_;
  mutable bool positionsStale_ = true;
  TUndoRing ring_{8};
  // The colouring of a compile pass, shown when the pass ends.
  TEditorColouring colouring_;
  int colourPassDepth_ = 0;
  // The format of each kind of range, made once a pass: a pass colours
  // every comment of the text, and the preferences do not change during it.
  std::map<int, QTextCharFormat> passFormats_;
};

}  // namespace kov
