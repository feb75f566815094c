/*
 * Runs the Equations window: a plain-text editor with its own undo ring, syntax colours, links,
 * context menu, protection and printing. The memo control turns keys, mouse and clipboard into
 * calls on the form, and text changes come back through TextEdited, which refreshes the lines_
 * copy and marks the document unsaved and uncompiled. Searching, printing, snapshots and range
 * clamping read lines_, so its offsets must match document positions. A snapshot has to be taken
 * before an edit for Undo to bring the earlier text back.
 */
#include "windows/ui/EquationForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>

#include "app/DocumentFile.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/Settings.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "windows/EditorText.h"
#include "windows/Hyperlink.h"
#include "windows/ui/FormatSolnDlg.h"

namespace kov {

namespace {

// The lowest byte is red: 0x0000FF gives pure red and 0xFF0000 pure blue. ToBgr packs the same
// way, so colours survive a trip through a snapshot.
QColor FromBgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
uint32_t ToBgr(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

// Comment colours by preference index: black, green, blue, red, teal,
// maroon, navy, purple, grey.
QColor CommentColour(int index) {
  static const uint32_t kColours[] = {0x000000, 0x008000, 0xFF0000, 0x0000FF, 0x808000,
                                      0x000080, 0x800000, 0x800080, 0x808080};
  if (index < 0 || index >= static_cast<int>(std::size(kColours))) index = 1;
  return FromBgr(kColours[index]);
}

void ApplyCommentStyle(QTextCharFormat& f, int style) {
  switch (style) {
    // Style 0 switches all three attributes off, while 1 to 3 set one and leave the others unset.
    // Merging changes only what a format sets, so unset attributes stay as the text had them.
    case 0: f.setFontItalic(false); f.setFontWeight(QFont::Normal); f.setFontUnderline(false); break;
    case 1: f.setFontItalic(true); break;
    case 2: f.setFontWeight(QFont::Bold); break;
    case 3: f.setFontUnderline(true); break;
    default: break;
  }
}

// The format a colour range gets while typing and on paper.
QTextCharFormat RangeFormat(int kind) {
  QTextCharFormat f;
  switch (kind) {
    case ckComment:
      f.setForeground(CommentColour(Settings.Preferences.CommentColour1));
      ApplyCommentStyle(f, Settings.Preferences.CommentStyle1);
      break;
    case ckBangComment:
      f.setForeground(CommentColour(Settings.Preferences.CommentColour2));
      ApplyCommentStyle(f, Settings.Preferences.CommentStyle2);
      break;
    case ckDirective: f.setForeground(FromBgr(0x808000)); break;
    case ckSkippedText: f.setForeground(FromBgr(0xC0C0C0)); break;
    case ckString: f.setForeground(FromBgr(0x000080)); break;
    case ckUnits: f.setForeground(FromBgr(0x800080)); break;
    default: break;
  }
  return f;
}

// Colours comments, strings, units and directives as they are typed; the
// block state carries an open comment into the next line.
class TEquationHighlighter : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;

 protected:
  void highlightBlock(const QString& text) override {
    TColourState s;
    const int prev = previousBlockState();
    // Unpacks what the line above left: bit 0 is an open bang comment, bit 1 an open quote
    // comment, the higher bits the brace depth. State 8 means depth 2 and neither flag. Qt reports
    // -1 when there is no earlier state, and then s keeps its defaults.
    if (prev > 0) {
      s.BangComment = prev & 1;
      s.InQuoteComment = (prev & 2) != 0;
      s.BraceDepth = prev >> 2;
    }
    // First and Last are both inclusive, so 3 to 7 covers 5 characters. These formats live in the
    // text layout, not in the document, so undo snapshots do not contain them.
    for (const TColourRange& r : LineColourRanges(ToEngineText(text), s))
      setFormat(r.First, r.Last - r.First + 1, RangeFormat(r.Kind));
    // Depth 1 with an open bang comment packs to 5. The cap keeps the shift well inside an int.
    // When the stored state changes, Qt highlights the next line too, which carries an opened or
    // closed comment down the text.
    setCurrentBlockState((std::min(s.BraceDepth, 1 << 20) << 2) | (s.InQuoteComment ? 2 : 0) |
                         (s.BangComment ? 1 : 0));
  }
};

int VirtualKey(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_Return: case Qt::Key_Enter: return vkReturn;
    case Qt::Key_Backspace: return vkBack;
    case Qt::Key_Delete: return vkDelete;
    case Qt::Key_Clear: return vkClear;
    default: return e->key() & 0xFFFF;
  }
}

// The equations window a merged document goes into.
TEquationForm* liveForm = nullptr;

// Serves as the document hook, which passes only the text, so the window is found through
// liveForm. With no live window the text is dropped. The snapshot comes first so that Undo can
// remove the merged text.
void InsertAtCaret(const std::string& text) {
  if (!liveForm) return;
  liveForm->SaveUndoSnapshot();
  liveForm->Memo()->textCursor().insertText(FromEngineText(text));
}

}  // namespace

// ---- TOwnerDrawMemo -----------------------------------------------------------

TOwnerDrawMemo::TOwnerDrawMemo(TEquationForm* form, QWidget* parent)
    : QPlainTextEdit(parent), form_(form) {}

void TOwnerDrawMemo::keyPressEvent(QKeyEvent* e) {
  // The window's own undo ring replaces the control's.
  if (e->matches(QKeySequence::Undo)) {
    form_->Undo();
    return;
  }
  if (e->matches(QKeySequence::Redo)) {
    form_->Redo();
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void TOwnerDrawMemo::keyReleaseEvent(QKeyEvent* e) {
  QPlainTextEdit::keyReleaseEvent(e);
  // Auto-repeat releases are ignored except for the space bar, so holding another key down is
  // judged once, on its real release.
  if (e->isAutoRepeat() && e->key() != Qt::Key_Space) return;
  const int key = VirtualKey(e);
  const int selStart = textCursor().selectionStart();
  // The decision needs the key and caret of the previous release, so LastKey and LastCaret may be
  // overwritten only after it.
  if (KeyUpTakesSnapshot(key, LastKey, selStart, LastCaret)) form_->SaveUndoSnapshot();
  const QString t = e->text();
  if (t == QStringLiteral("(") || t == QStringLiteral(")") || e->key() == Qt::Key_Backspace)
    form_->MarkBrackets();
  LastKey = key;
  LastCaret = selStart & 0xFFFF;
}

void TOwnerDrawMemo::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QPlainTextEdit::mouseDoubleClickEvent(e);
    return;
  }
  const int p = cursorForPosition(e->position().toPoint()).position();
  int first = 0, end = 0;
  WordAt(form_->Text(), p, first, end);
  form_->SetSelection(first, end - first);
}

void TOwnerDrawMemo::mousePressEvent(QMouseEvent* e) {
  pressPos_ = e->button() == Qt::LeftButton ? cursorForPosition(e->position().toPoint()).position() : -1;
  QPlainTextEdit::mousePressEvent(e);
}

void TOwnerDrawMemo::mouseReleaseEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseReleaseEvent(e);
  // A link is followed only by a plain click: left button, no selection, and release on the same
  // text position as the press. Dragging across a link selects text without opening anything.
  if (e->button() != Qt::LeftButton || pressPos_ < 0 || textCursor().hasSelection()) return;
  const int p = cursorForPosition(e->position().toPoint()).position();
  if (p != pressPos_) return;
  int first = 0, end = 0;
  const std::string link = LinkAt(form_->Text(), p, first, end);
  if (link.empty() || !OnURLClick) return;
  form_->SetSelection(first, end - first);
  OnURLClick(link.substr(0, 255));
}

void TOwnerDrawMemo::contextMenuEvent(QContextMenuEvent* e) {
  form_->PreparePopupMenu()->exec(e->globalPos());
}

QMimeData* TOwnerDrawMemo::createMimeDataFromSelection() const {
  // Copy and Cut: the state before them can be restored.
  form_->SaveUndoSnapshot();
  QTextCursor c = textCursor();
  // A selection ending in a line break leaves the break out of the clipboard.
  QString text = c.selection().toPlainText();
  // Only texts longer than two characters lose the break: "ab" plus a break becomes "ab", while
  // "a" plus a break is kept whole. At most one break goes.
  if (text.size() > 2 && text.endsWith(QLatin1Char('\n'))) text.chop(1);
  auto* data = new QMimeData;
  data->setText(text);
  return data;
}

void TOwnerDrawMemo::insertFromMimeData(const QMimeData* source) {
  // Paste and drop both arrive here. Content without text is refused before the snapshot, so it
  // leaves no entry in the undo ring.
  if (!source || !source->hasText()) return;
  form_->SaveUndoSnapshot();
  // Pasted text comes in plain: the colouring is the editor's own.
  textCursor().insertText(source->text());
}

// ---- TEquationForm ------------------------------------------------------------

TEquationForm::TEquationForm(QMdiArea* area) : TGForm(area) {
  setObjectName(QStringLiteral("EquationForm"));
  setWindowTitle(QStringLiteral("Equations Window"));
  memo_ = new TOwnerDrawMemo(this, this);
  memo_->setObjectName(QStringLiteral("Memo"));
  memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setUndoRedoEnabled(false);
  memo_->OnURLClick = [this](const std::string& u) { RichEditUrlClick(u); };
  highlighter_ = new TEquationHighlighter(memo_->document());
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
  // The editor and liveForm are cleared only while they still point here, so a window that closes
  // after a newer one opened does not detach the newer one.
  if (&EquationEditor() == this) SetEquationEditor(nullptr);
  if (liveForm == this) {
    liveForm = nullptr;
    DocumentHooks().InsertTextAtCaret = nullptr;
  }
  UnregisterWindow(this);
}

void TEquationForm::TextEdited() {
  // Runs synchronously on the control's textChanged signal, so code that edits through a cursor
  // finds lines_ up to date as soon as the edit, or its edit block, ends.
  const std::string text = ToEngineText(memo_->toPlainText());
  // A change of styles only (colouring, bracket marks) is no edit.
  if (text == lines_.Text()) return;
  const bool lengthChanged = text.size() != lines_.Text().size();
  lines_.SetText(text);
  if (!settingText_) {
    // Resetting ChangeNoted lets EquationsChanged act on this edit. An edit that keeps the length,
    // such as x=1 to x=2 in one replacement, marks the document unsaved and uncompiled but leaves
    // the result windows alone.
    ChangeNoted = false;
    Workspace.DocumentSaved = false;
    Workspace.Compiled = false;
    if (lengthChanged) EquationsChanged();
  }
}

void TEquationForm::EquationsChanged() {
  if (ChangeNoted) return;
  ChangeNoted = true;
  // The Debug window goes in any case, since its click targets hold editor line numbers that an
  // edit can shift. The results are dropped and their windows hidden only with the HideSolution
  // preference.
  if (WindowInSlot(wsDebug)) ReleaseWindowSlot(wsDebug);
  if (!Settings.Preferences.HideSolution) return;
  Workspace.SolutionAvailable = false;
  Workspace.ResidualsAvailable = false;
  Workspace.IterationValuesAvailable = false;
  for (int slot : {wsSolution, wsResiduals, wsArrays, wsFormatted})
    if (TWindowHandle* w = WindowInSlot(slot); w && w->IsShown()) w->Hide();
}

void TEquationForm::SetText(const std::string& text) {
  // The flag tells TextEdited that this is no user edit, so the saved and compiled marks and the
  // result windows stay as they are. Reading the text back afterwards keeps lines_ equal to what
  // the control really holds.
  settingText_ = true;
  memo_->setPlainText(FromEngineText(text));
  settingText_ = false;
  lines_.SetText(ToEngineText(memo_->toPlainText()));
}

void TEquationForm::PutLine(int line, const std::string& text) {
  QTextBlock block = memo_->document()->findBlockByNumber(line);
  if (!block.isValid()) return;
  QTextCursor c(block);
  c.movePosition(QTextCursor::StartOfBlock);
  // Selects the line without its break, so the neighbouring lines stay separate. Lines count from
  // 0, and a number beyond the text changes nothing.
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
  // The start is clamped first and the length then to what remains: in a text of 10, start 8 and
  // length 5 select 2 characters. QTextCursor refuses positions outside the document.
  start = std::clamp(start, 0, size);
  length = std::clamp(length, 0, size - start);
  QTextCursor c = memo_->textCursor();
  c.setPosition(start);
  c.setPosition(start + length, QTextCursor::KeepAnchor);
  memo_->setTextCursor(c);
}

void TEquationForm::ShowRange(int first, int last, int line) {
  // The line number serves only as a switch: a negative value cancels the call. The scroll
  // position comes from first, and since lines are not wrapped, the scroll bar counts in lines.
  if (line < 0) return;
  SetSelection(first, last - first);
  memo_->verticalScrollBar()->setValue(LineFromChar(std::max(first, 0)));
}

void TEquationForm::ColorText(int first, int last, int kind) {
  if (first < 0 || last < 0) return;
  const int size = static_cast<int>(lines_.Text().size());
  // Here first is the character after the opening mark and last the closing mark itself. For {ab}
  // at 4 to 7 the call passes 5 and 7, and the range becomes 4 up to but not including 8, so both
  // marks are coloured.
  const int from = std::clamp(first - 1, 0, size);
  const int to = std::clamp(last + 1, from, size);
  QTextCursor c(memo_->document());
  c.setPosition(from);
  c.setPosition(to, QTextCursor::KeepAnchor);
  QTextCharFormat black;
  black.setForeground(Qt::black);
  // Black goes on first so that a kind without a colour of its own ends up black instead of
  // keeping the old colour.
  c.mergeCharFormat(black);
  c.mergeCharFormat(RangeFormat(kind));
}

void TEquationForm::ClearTextStyle(int first, int last) {
  const int size = static_cast<int>(lines_.Text().size());
  QTextCursor c(memo_->document());
  // The end is inclusive, and a negative one means the whole document.
  if (last < 0) {
    c.select(QTextCursor::Document);
  } else {
    c.setPosition(std::clamp(first, 0, size));
    c.setPosition(std::clamp(last + 1, 0, size), QTextCursor::KeepAnchor);
  }
  QTextCharFormat plain;
  plain.setForeground(Qt::black);
  plain.setBackground(Qt::white);
  plain.setFontWeight(QFont::Normal);
  plain.setFontItalic(false);
  plain.setFontUnderline(false);
  c.mergeCharFormat(plain);
}

void TEquationForm::ResetForNewDocument() {
  SetText(std::string());
  SetSelection(0, 0);
  // Restarting the ring drops the earlier document's states, so Undo cannot bring its text into
  // the new one.
  RestartUndo();
}

void TEquationForm::MarkBrackets() {
  const QTextCursor caret = memo_->textCursor();
  QTextBlock block = caret.block();
  const std::string line = ToEngineText(block.text());
  QTextCursor c(block);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  QTextCharFormat plain;
  plain.setFontWeight(QFont::Normal);
  plain.setFontItalic(false);
  plain.setFontUnderline(false);
  // Wipes the mark of an earlier call from the whole line, along with other bold, italic or
  // underlined text there; colours stay.
  c.mergeCharFormat(plain);
  const int mark = UnbalancedBracket(line);
  if (mark >= 0) {
    QTextCursor m(block);
    m.setPosition(block.position() + mark);
    m.setPosition(block.position() + mark + 1, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    m.mergeCharFormat(bold);
  }
  // Typing goes on in the plain style.
  QTextCursor typing = memo_->textCursor();
  QTextCharFormat f = typing.charFormat();
  f.setFontWeight(QFont::Normal);
  typing.setCharFormat(f);
  memo_->setCurrentCharFormat(f);
}

// ---- Undo ring ----------------------------------------------------------------

TEditorSnapshot TEquationForm::TakeSnapshot() const {
  TEditorSnapshot s;
  s.Text = lines_.Text();
  // Walks the fragments, Qt's stretches of uniform format, and keeps only those that differ from
  // plain black on white. Highlighter colours are not among them; they are worked out again when
  // the text is set.
  for (QTextBlock b = memo_->document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid()) continue;
      const QTextCharFormat cf = f.charFormat();
      TStyleRun r;
      r.Start = f.position();
      r.Length = f.length();
      r.Colour = cf.foreground().style() == Qt::NoBrush ? 0 : ToBgr(cf.foreground().color());
      r.Background = cf.background().style() == Qt::NoBrush ? 0xFFFFFF : ToBgr(cf.background().color());
      // Bit 1 is bold, 2 italic, 4 underlined, so bold underlined text has style 5. ApplyRuns
      // reads the same bits.
      r.Style = (cf.fontWeight() >= QFont::Bold ? 1 : 0) | (cf.fontItalic() ? 2 : 0) |
                (cf.fontUnderline() ? 4 : 0);
      if (r.Colour != 0 || r.Background != 0xFFFFFF || r.Style != 0) s.Runs.push_back(r);
    }
  }
  s.TopLine = memo_->verticalScrollBar()->value();
  s.SelStart = SelStart();
  s.SelLength = SelLength();
  return s;
}

void TEquationForm::ApplyRuns(const std::vector<TStyleRun>& runs) {
  const int size = static_cast<int>(lines_.Text().size());
  for (const TStyleRun& r : runs) {
    QTextCursor c(memo_->document());
    c.setPosition(std::clamp(r.Start, 0, size));
    c.setPosition(std::clamp(r.Start + r.Length, 0, size), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(FromBgr(r.Colour));
    if (r.Background != 0xFFFFFF) f.setBackground(FromBgr(r.Background));
    f.setFontWeight(r.Style & 1 ? QFont::Bold : QFont::Normal);
    f.setFontItalic(r.Style & 2);
    f.setFontUnderline(r.Style & 4);
    c.mergeCharFormat(f);
  }
}

void TEquationForm::RestoreSnapshot(const TEditorSnapshot& s) {
  // The restored text is an edit of the document like any other.
  memo_->setUpdatesEnabled(false);
  // TextEdited runs inside this call and refreshes lines_, which ApplyRuns and SetSelection clamp
  // against, so the text has to come before both.
  memo_->setPlainText(FromEngineText(s.Text));
  ApplyRuns(s.Runs);
  SetSelection(s.SelStart, s.SelLength);
  // Set after the selection, because placing the cursor can scroll the view by itself.
  memo_->verticalScrollBar()->setValue(s.TopLine);
  memo_->setUpdatesEnabled(true);
  memo_->LastCaret = s.SelStart & 0xFFFF;
}

bool TEquationForm::SaveUndoSnapshot() { return ring_.SaveUndoSnapshot(TakeSnapshot()); }

bool TEquationForm::CanUndo() const { return ring_.CanUndo(); }
bool TEquationForm::CanRedo() { return ring_.CanRedo(); }

// Returns false only for protected text; having nothing to undo still gives true. The ring gets a
// function for the present state, so a snapshot is made only when it asks. RestoreSnapshot works
// on a copy and does not depend on the ring's entry while it runs.
bool TEquationForm::Undo() {
  if (protected_) return false;
  if (const TEditorSnapshot* s = ring_.RestoreUndoSnapshot(true, [this] { return TakeSnapshot(); }))
    RestoreSnapshot(TEditorSnapshot(*s));
  return true;
}

bool TEquationForm::Redo() {
  if (protected_) return false;
  if (const TEditorSnapshot* s = ring_.RestoreUndoSnapshot(false, [this] { return TakeSnapshot(); }))
    RestoreSnapshot(TEditorSnapshot(*s));
  return true;
}

void TEquationForm::RestartUndo() {
  ring_.FreeUndoRing();
  ring_.InitUndoRing(8);
}

// ---- Protection ---------------------------------------------------------------

void TEquationForm::SetProtected(bool on, const std::string& password) {
  protected_ = on;
  // Typed passwords are cut to 30 characters too, so long ones still compare equal. An empty
  // password leaves the stored one in place, and so does switching protection off.
  if (on && !password.empty()) password_ = password.substr(0, 30);
  ShowProtection();
}

void TEquationForm::ShowProtection() {
  // Read-only blocks typing, but not changes made through a QTextCursor. That is why
  // ToggleComment, Replace, Undo and Redo test protected_ themselves.
  memo_->setReadOnly(protected_);
  QPalette p = memo_->palette();
  p.setColor(QPalette::Base, protected_ ? FromBgr(0xD9F4FF) : QApplication::palette().color(QPalette::Base));
  memo_->setPalette(p);
}

// ---- Commands -----------------------------------------------------------------

void TEquationForm::ToggleComment(char open, char close) {
  if (protected_) return;
  int s = SelStart();
  int e = s + SelLength();
  const std::string& text = lines_.Text();
  // The selection loses its trailing line breaks and control characters.
  while (e > s && static_cast<unsigned char>(text[e - 1]) < 14) --e;
  // Left before the snapshot, so a selection of nothing but breaks adds no undo entry.
  if (e <= s) return;
  SaveUndoSnapshot();
  QTextCursor c(memo_->document());
  // The length test stops a lone quote from counting as both its opening and its closing mark; it
  // gets wrapped instead.
  if (text[s] == open && text[e - 1] == close && e - s >= 2) {
    // Deletes from the end backwards so that s stays valid. The edit block lets both deletions
    // reach TextEdited as one change.
    c.beginEditBlock();
    c.setPosition(e - 1);
    c.deleteChar();
    c.setPosition(s);
    c.deleteChar();
    c.endEditBlock();
    // Two characters are gone: {ab} at 4 to 7 has e = 8, and ab now sits at 4 and 5, which is s to
    // e - 3 inclusive.
    ClearTextStyle(s, e - 3);
    SetSelection(s, e - s - 2);
  } else {
    c.beginEditBlock();
    // The closing mark goes in first, because inserting at s would shift e. With ab at 4 and 5, e
    // is 6 and the marks end up at 4 and 7.
    c.setPosition(e);
    c.insertText(QString(QChar::fromLatin1(close)));
    c.setPosition(s);
    c.insertText(QString(QChar::fromLatin1(open)));
    c.endEditBlock();
    ColorText(s + 1, e + 1, ckComment);
    SetSelection(s, e - s + 2);
  }
}

void TEquationForm::ToggleHighlight() {
  QTextCursor c = memo_->textCursor();
  if (!c.hasSelection()) return;
  SaveUndoSnapshot();
  // The format at the cursor decides for the whole selection, so a partly highlighted one becomes
  // uniform. The brush test is needed because a missing background also reports a colour.
  const bool yellow = c.charFormat().background().color() == QColor(255, 255, 0) &&
                      c.charFormat().background().style() != Qt::NoBrush;
  QTextCharFormat f;
  // Removal paints white instead of clearing the background; TakeSnapshot treats white as none.
  f.setBackground(yellow ? QColor(Qt::white) : QColor(255, 255, 0));
  c.mergeCharFormat(f);
  c.clearSelection();
  memo_->setTextCursor(c);
}

void TEquationForm::GoToLine(int line) {
  // Callers count lines from 1, LineStart and the scroll bar from 0. A number outside the text is
  // ignored.
  if (line < 1 || line > LineCount()) return;
  const int p = LineStart(line - 1);
  SetSelection(p, 0);
  memo_->verticalScrollBar()->setValue(line - 1);
}

namespace {

QAction* FrameItem(const QWidget* from, const char* name) {
  // Finds an action by object name in whichever top-level window has it, so links and the context
  // menu trigger existing actions instead of repeating their work. Callers have to test for null.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* a = w->findChild<QAction*>(QString::fromLatin1(name))) return a;
  (void)from;
  return nullptr;
}

void BringUp(int slot) {
  if (TWindowHandle* h = WindowInSlot(slot)) {
    h->Show();
    if (auto* w = dynamic_cast<QWidget*>(h)) {
      w->raise();
      // Inside an MDI area the widget sits in a QMdiSubWindow, and it is this frame that must rise
      // above the other windows.
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->raise();
    }
  }
}

}  // namespace

void TEquationForm::RichEditUrlClick(const std::string& u) {
  // Only the presence of a window in its slot counts, hidden or not. DecideLink gets these flags
  // with the link, and the switch below acts on its answer.
  TLinkSituation s;
  s.Parametric = WindowInSlot(wsParametricTable) != nullptr;
  s.Lookup = WindowInSlot(wsLookupTable) != nullptr;
  s.Arrays = WindowInSlot(wsArrays) != nullptr;
  s.Integral = WindowInSlot(wsIntegralTable) != nullptr;
  s.Formatted = WindowInSlot(wsFormatted) != nullptr;
  s.Solution = WindowInSlot(wsSolution) != nullptr;
  s.Report = WindowInSlot(wsReport) != nullptr;
  s.Plot = WindowInSlot(wsPlot) != nullptr;
  s.Diagram = WindowInSlot(wsDiagram) != nullptr;
  const TLinkDecision d = DecideLink(u, s);
  switch (d.Kind) {
    case TLinkKind::ProgramCommand: {
      switch (d.Window) {
        case TLinkWindow::Parametric: BringUp(wsParametricTable); break;
        case TLinkWindow::Lookup: BringUp(wsLookupTable); break;
        case TLinkWindow::Arrays: BringUp(wsArrays); break;
        case TLinkWindow::Integral: BringUp(wsIntegralTable); break;
        case TLinkWindow::Formatted: BringUp(wsFormatted); break;
        case TLinkWindow::Solution: BringUp(wsSolution); break;
        case TLinkWindow::Report: BringUp(wsReport); break;
        case TLinkWindow::Plot: BringUp(wsPlot); break;
        case TLinkWindow::Diagram: BringUp(wsDiagram); break;
        case TLinkWindow::Calculator:
          if (QAction* a = FrameItem(this, "Calculator1")) a->trigger();
          break;
        case TLinkWindow::None: break;
      }
      // A decision can name both a window and a command; the window comes up first, then the
      // command is triggered.
      const char* item = nullptr;
      switch (d.Command) {
        case TLinkCommand::SolveTable: item = "SolveTable1"; break;
        case TLinkCommand::Solve: item = "Solve1"; break;
        case TLinkCommand::MinMaxTable: item = "MinMaxTable1"; break;
        case TLinkCommand::MinMax: item = "MinMax1"; break;
        case TLinkCommand::None: break;
      }
      if (item)
        if (QAction* a = FrameItem(this, item)) a->trigger();
      break;
    }
    case TLinkKind::LocalFile: {
      // A relative name is looked for in the current folder.
      const QFileInfo info(QDir::current(), FromEngineText(d.Path));
      // A file that cannot be found does nothing; a program is never run.
      if (!info.exists() || !info.isFile() || info.isExecutable()) break;
      const std::string question = "Open " + ToEngineText(info.absoluteFilePath()) + " ?";
      // When set, AskToOpenLink answers in place of the message box; the address branch does the
      // same. Without a yes nothing is opened.
      const bool yes = AskToOpenLink ? AskToOpenLink(question)
                                     : QMessageBox::question(this, QStringLiteral("KOV"),
                                                             FromEngineText(question)) ==
                                           QMessageBox::Yes;
      if (yes) QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
      break;
    }
    case TLinkKind::Address: {
      const std::string question = "Open " + d.Path + " ?";
      const bool yes = AskToOpenLink ? AskToOpenLink(question)
                                     : QMessageBox::question(this, QStringLiteral("KOV"),
                                                             FromEngineText(question)) ==
                                           QMessageBox::Yes;
      if (yes) QDesktopServices::openUrl(QUrl(FromEngineText(d.Path)));
      break;
    }
    case TLinkKind::Refused: break;
  }
  // Undoes the selection that the mouse release put on the link, whatever the decision was, and
  // leaves the caret at its start.
  SetSelection(SelStart(), 0);
}

// ---- Find and replace ----------------------------------------------------------

bool TEquationForm::Find(const std::string& what, int options) {
  const int at = FindInText(lines_.Text(), what, SelStart(), options & soWholeWord, options & soMatchCase);
  if (at < 0) {
    ThrottledBeep();
    return false;
  }
  memo_->setFocus();
  SetSelection(at, static_cast<int>(what.size()));
  return true;
}

void TEquationForm::Replace(const std::string& what, const std::string& with, int options,
                            bool all) {
  if (protected_ || what.empty()) return;
  // Taken once before the first change, so the snapshot holds the text as it was before a whole
  // Replace all.
  SaveUndoSnapshot();
  // The selected text alone must equal the search text: found at 0 and of the same length. Word
  // limits are not tested here, as the cut-out selection has no neighbours.
  auto selectionIsMatch = [&] {
    const std::string sel = lines_.Text().substr(SelStart(), SelLength());
    return FindInText(sel, what, 0, false, options & soMatchCase) == 0 && sel.size() == what.size();
  };
  auto replaceSelection = [&] {
    QTextCursor c = memo_->textCursor();
    c.insertText(FromEngineText(with));
    memo_->setTextCursor(c);
  };
  // A match selected by an earlier call is replaced first and the next one is then selected, so
  // repeated calls step through the text one match at a time.
  if (selectionIsMatch()) replaceSelection();
  for (;;) {
    // The caret stands behind the inserted text, so replacements are not searched again. Replacing
    // x by xx in x+x goes on at 2, finds the second x at 3 and then searches from 5. A Replace all
    // ends with the beep even when it replaced something.
    const int at = FindInText(lines_.Text(), what, SelStart() + SelLength(), options & soWholeWord,
                              options & soMatchCase);
    if (at < 0) {
      ThrottledBeep();
      return;
    }
    SetSelection(at, static_cast<int>(what.size()));
    if (!all) return;
    replaceSelection();
  }
}

// ---- Right-button menu ----------------------------------------------------------

QMenu* TEquationForm::PreparePopupMenu() {
  // The menu is built once and owned by the form; later calls only refresh captions and states.
  // The loop at the end goes by the object names, so a renamed entry would no longer be updated.
  if (!popup_) {
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](const char* name, const QString& caption, std::function<void()> f) {
      QAction* a = popup_->addAction(caption);
      a->setObjectName(QString::fromLatin1(name));
      connect(a, &QAction::triggered, this, f);
      return a;
    };
    add("Comment1", QStringLiteral("Comment {  }"), [this] { ToggleComment('{', '}'); });
    add("Comment2", QStringLiteral("Comment \"  \""), [this] { ToggleComment('"', '"'); });
    popup_->addSeparator()->setObjectName(QStringLiteral("N4"));
    add("Hilite1", QStringLiteral("Highlight"), [this] { ToggleHighlight(); });
    add("EnterUnits1", QStringLiteral("Units List"), [this] {
      if (QAction* a = FrameItem(this, "UnitsList1")) a->trigger();
    });
    popup_->addSeparator()->setObjectName(QStringLiteral("N1"));
    add("Cut1", QStringLiteral("Cut"), [this] { memo_->cut(); });
    add("Copy1", QStringLiteral("Copy"), [this] { memo_->copy(); });
    add("Paste1", QStringLiteral("Paste"), [this] {
      QTextCursor c = memo_->textCursor();
      if (c.hasSelection()) c.removeSelectedText();
      memo_->setTextCursor(c);
      memo_->paste();
    });
    popup_->addSeparator()->setObjectName(QStringLiteral("N2"));
    add("VariableInfo1", QStringLiteral("Variable Info"), [this] {
      // The selected name's own format dialog when the main program has it,
      // else the Variable Information window of every variable.
      const std::string sel = ToEngineText(memo_->textCursor().selectedText());
      std::string key = VariableNameInSelection(sel);
      // Upper-cased to compare with Key. Variable numbers start at 1, so found = 0 means no match,
      // and the loop stops at the first hit.
      for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      int found = 0;
      if (TProblemRec* p = Workspace.MainProblem; p && !key.empty())
        for (int i = 1; i <= p->Model.VariableCount && !found; ++i)
          if (p->Var(i) && p->Var(i)->Key == key) found = i;
      if (found) {
        TFormatSolnDlg dlg(this);
        dlg.SetCompactLayout(true);
        if (dlg.OpenVariable(0, found, std::string(), sel)) {
          dlg.exec();
          return;
        }
      }
      if (QAction* a = FrameItem(this, "VariableInformation1")) a->trigger();
    });
    popup_->addSeparator()->setObjectName(QStringLiteral("N3"));
    add("Printselection1", QStringLiteral("Print Selection"), [this] {
      QPrinter printer;
      PrintSelection(printer);
    });
    popup_->addSeparator()->setObjectName(QStringLiteral("N5"));
    QAction* protect = add("ProtectIt", QStringLiteral("Protected"), [this] {
      // Protection set without a password cannot be lifted from the menu.
      if (protected_ && password_.empty()) return;
      for (;;) {
        bool ok = false;
        const QString pw = QInputDialog::getText(
            this, QStringLiteral("Password"),
            protected_ ? QStringLiteral("Password:") : QStringLiteral("Set a password:"),
            QLineEdit::Password, QString(), &ok);
        if (!ok) return;
        const std::string typed = ToEngineText(pw).substr(0, 30);
        // Without protection the typed text becomes the new password at once; with it, the text
        // must match the stored one. Both breaks lead to the toggle below, while the returns leave
        // everything as it was.
        if (!protected_) {
          password_ = typed;
          break;
        }
        if (typed == password_) break;
        if (QMessageBox::critical(this, QStringLiteral("KOV"),
                                  QStringLiteral("The password is not correct.  Do you wish to reenter it?"),
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
          return;
      }
      protected_ = !protected_;
      ShowProtection();
      Workspace.DocumentSaved = false;
    });
    protect->setCheckable(true);
  }
  const std::string sel = ToEngineText(memo_->textCursor().selection().toPlainText());
  const TEditorMenuState st = EditorMenuState(sel, QApplication::clipboard()->mimeData() &&
                                                       QApplication::clipboard()->mimeData()->hasText());
  auto item = [this](const char* name) { return popup_->findChild<QAction*>(QString::fromLatin1(name)); };
  const QTextCharFormat cf = memo_->textCursor().charFormat();
  // The same test as in ToggleHighlight, so the caption tells what the click will do.
  const bool yellow = cf.background().style() != Qt::NoBrush && cf.background().color() == QColor(255, 255, 0);
  for (QAction* a : popup_->actions()) {
    const QString n = a->objectName();
    if (n == QLatin1String("Comment1")) { a->setText(FromEngineText(st.BraceCaption)); a->setEnabled(st.HasSelection); }
    if (n == QLatin1String("Comment2")) { a->setText(FromEngineText(st.QuoteCaption)); a->setEnabled(st.HasSelection); }
    if (n == QLatin1String("Hilite1")) {
      a->setEnabled(st.HasSelection);
      a->setText(st.HasSelection && yellow ? QStringLiteral("Remove highlight") : QStringLiteral("Highlight"));
    }
    if (n == QLatin1String("EnterUnits1")) a->setEnabled(!st.HasSelection);
    if (n == QLatin1String("Cut1") || n == QLatin1String("Copy1") || n == QLatin1String("Printselection1"))
      a->setEnabled(st.HasSelection);
    if (n == QLatin1String("Paste1")) a->setEnabled(st.PasteEnabled);
    // A click flips the mark of a checkable action even when the password dialog is cancelled;
    // setting it from protected_ on each opening corrects that.
    if (n == QLatin1String("ProtectIt")) a->setChecked(protected_);
  }
  (void)item;
  return popup_;
}

// ---- Printing -----------------------------------------------------------------

namespace {

// A document with the text in the editor font, tabs as the editor shows
// them, comments and directives in their colours, and long lines wrapped.
void FillPrintDocument(QTextDocument& doc, const std::string& text, const QFont& font) {
  doc.setDefaultFont(font);
  QTextOption option = doc.defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * 8);
  doc.setDefaultTextOption(option);
  doc.setPlainText(FromEngineText(text));
  // This document has no highlighter, so the colours are merged into the text itself. The end is
  // inclusive, hence the + 1: a range from 0 to 4 sets positions 0 and 5.
  for (const TColourRange& r : TextColourRanges(text)) {
    QTextCursor c(&doc);
    c.setPosition(r.First);
    c.setPosition(r.Last + 1, QTextCursor::KeepAnchor);
    QTextCharFormat f = RangeFormat(r.Kind);
    if (r.Kind == ckComment || r.Kind == ckBangComment) {
      // Comments take their printed style.
      QTextCharFormat p;
      // Only the colour is taken over from the typing format; a fresh format keeps the on-screen
      // italic, bold or underline out of the print.
      p.setForeground(f.foreground());
      ApplyCommentStyle(p, r.Kind == ckComment ? Settings.Preferences.PrintComment1
                                                : Settings.Preferences.PrintComment2);
      f = p;
    }
    c.mergeCharFormat(f);
  }
}

}  // namespace

void TEquationForm::Print(QPrinter& printer) {
  QTextDocument doc;
  FillPrintDocument(doc, lines_.Text(), memo_->font());
  doc.print(&printer);
}

void TEquationForm::PrintSelection(QPrinter& printer) {
  const int s = SelStart();
  const std::string sel = lines_.Text().substr(s, SelLength());
  QTextDocument doc;
  // Colour ranges are worked out on the selection alone, so their offsets count from its first
  // character. The font is fixed here, while Print uses the editor's.
  FillPrintDocument(doc, sel, QFont(QStringLiteral("Courier New"), 10));
  doc.print(&printer);
}

bool TEquationForm::PrintToPdf(const QString& fileName) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(fileName);
  Print(printer);
  // A missing file has size 0, so failure to write one also gives false.
  return QFileInfo(fileName).size() > 0;
}

}  // namespace kov
