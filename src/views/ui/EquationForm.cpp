#include "views/ui/EquationForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/DistributableOptions.h"
#include "app/DocumentEquations.h"
#include "app/CommandState.h"
#include "app/DocumentFile.h"
#include "app/FrameCommands.h"
#include "app/PrintJob.h"
#include "core/ui/CompilingDialogs.h"
#include "core/ui/WindowPrint.h"
#include "compiler/CompileState.h"
#include "compiler/Routines.h"
#include "compiler/VarTable.h"
#include "core/DrawingCodes.h"
#include "core/HelpText.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WindowTable.h"
#include "core/RichText.h"
#include "core/WorkspaceState.h"
#include "core/ui/CompilingDialogs.h"
#include "platform/TextCodec.h"
#include "platform/TextPositions.h"
#include "views/EditorText.h"
#include "views/Hyperlink.h"
#include "plot/ui/PlotForm.h"
#include "tables/TableModel.h"
#include "tables/ui/TableWindow.h"
#include "views/ui/EquationPrint.h"
#include "views/ui/FormatSolnDlg.h"
#include "views/ui/SolutionForm.h"
#include "views/ui/LinkLook.h"
#include "views/ui/PassWordDlg.h"
#include "units/ui/UnitDesignationsDialog.h"
#include "core/StateRegistry.h"

namespace kov {

namespace {

// The panes refuse typing: the user's protection, or a packaged program
// whose equations are read-only (only the user's protection shows in colour).
bool EquationsLocked() {
  return Workspace.Document.Protected || ProgramFlag(dfEquationsReadOnly);
}

}  // namespace


namespace {

QColor FromBgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
uint32_t ToBgr(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

// Comment colours by preference index: the program's palette, as the
// preferences offer it.
QColor CommentColour(int index) {
  const uint32_t rgb = ColorOfIndexRGB(index);
  return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

// The protected text's background ($D9F4FF).
const QColor kProtectedColour(0xFF, 0xF4, 0xD9);

void ApplyCommentStyle(QTextCharFormat& f, int style) {
  switch (style) {
    case 0: f.setFontItalic(false); f.setFontWeight(QFont::Normal); f.setFontUnderline(false); break;
    case 1: f.setFontItalic(true); break;
    case 2: f.setFontWeight(QFont::Bold); break;
    case 3: f.setFontUnderline(true); break;
    default: break;
  }
}

// The length of the longest line of Text (in characters).
template <typename Text>
int LongestLine(const Text& text) {
  int longest = 0, length = 0;
  for (const auto c : text) {
    if (c == '\n' || c == '\r' || c == QChar::ParagraphSeparator) {
      longest = std::max(longest, length);
      length = 0;
    } else {
      ++length;
    }
  }
  return std::max(longest, length);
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
// block state carries an open comment into the next line. Links are drawn
// as links over those colours.
class TEquationHighlighter : public TLinkLookHighlighter {
 public:
  using TLinkLookHighlighter::TLinkLookHighlighter;

 protected:
  void highlightBlock(const QString& text) override {
    TColourState s;
    const int prev = previousBlockState();
    if (prev > 0) {
      s.BangComment = prev & 1;
      s.InQuoteComment = (prev & 2) != 0;
      s.BraceDepth = prev >> 2;
    }
    // The ranges count the line's engine characters; the block its units.
    const TTextPositionMap at(text);
    for (const TColourRange& r : LineColourRanges(ToEngineText(text), s)) {
      const int from = at.ToEditor(r.First);
      setFormat(from, at.ToEditorEnd(r.Last + 1) - from, RangeFormat(r.Kind));
    }
    MarkLinks(text);
    setCurrentBlockState((std::min(s.BraceDepth, 1 << 20) << 2) | (s.InQuoteComment ? 2 : 0) |
                         (s.BangComment ? 1 : 0));
  }
};

// The key's code as the snapshot rule counts keys: the word-boundary keys
// have their own codes, letters and digits their character; every other key
// gets a code of its own that is none of the boundary codes (the low bits of
// Shift's key code, say, are those of a blank, and of the period those of
// Delete).
int VirtualKey(const QKeyEvent* e) {
  const int key = e->key();
  switch (key) {
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_Return: case Qt::Key_Enter: return vkReturn;
    case Qt::Key_Backspace: return vkBack;
    case Qt::Key_Delete: return vkDelete;
    case Qt::Key_Clear: return vkClear;
    default: break;
  }
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
  return 0x10000 | (key & 0xFFFF) | (key >= 0x01000000 ? 0x20000 : 0);
}

// The equations window a merged document goes into.
TEquationForm* liveForm = nullptr;
TStatePartRegistration liveFormPart{
    StateStartValues("LiveWindows", "", TStateKind::Singleton, slViewsUi, 0, liveForm)};

void InsertAtCaret(const std::string& text) {
  if (liveForm) liveForm->PasteText(FromEngineText(text));
}

// The colour Highlight puts behind a word.
const QColor HighlightColour(255, 255, 0);

bool IsHighlighted(const QTextCharFormat& f) {
  return f.background().style() != Qt::NoBrush && f.background().color() == HighlightColour;
}

// The document keeps the window's highlighting as its styles (the writer
// stores the text as rich text when there is any), paragraphs ended by CR LF
// as the stored text's lines are.
void StoreHighlighting() {
  if (!liveForm) return;
  TDocumentData& d = Workspace.Document;
  TRichText styles = PlainToRichText(std::string());
  styles.Colours.push_back(0xFFFF00);
  TRichAttributes marked;
  marked.Highlight = static_cast<int32_t>(styles.Colours.size() - 1);
  bool any = false;
  const QTextDocument* doc = liveForm->Memo()->document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid()) continue;
      const bool on = IsHighlighted(f.charFormat());
      any = any || on;
      styles.Append(ToEngineText(f.text()), on ? marked : TRichAttributes{});
    }
    if (b.next().isValid()) styles.Append("\r\n", TRichAttributes{});
  }
  d.HasStyles = any;
  d.EquationStyles = any ? styles : TRichText{};
}

// A document was read: its text starts plain (not in the marks the caret
// carried over from the text before), and its highlighting is shown.
void ShowHighlighting() {
  const TDocumentData& d = Workspace.Document;
  if (!liveForm) return;
  liveForm->ClearTextStyle(0, -1);
  if (!d.HasStyles) return;
  QTextDocument* doc = liveForm->Memo()->document();
  int pos = 0;
  for (const TRichRun& run : d.EquationStyles.Runs) {
    const int start = pos;
    for (size_t i = 0; i < run.Text.size(); ++i)
      if (!(run.Text[i] == '\r' && i + 1 < run.Text.size() && run.Text[i + 1] == '\n')) ++pos;
    const int32_t h = run.Attr.Highlight;
    if (h <= 0 || h >= static_cast<int32_t>(d.EquationStyles.Colours.size()) || pos == start) continue;
    // Every highlight shows in the editor's one highlight colour. The runs
    // count engine characters.
    const TTextPositionMap& at = liveForm->Positions();
    QTextCursor c(doc);
    c.setPosition(std::min(at.ToEditor(start), doc->characterCount() - 1));
    c.setPosition(std::min(at.ToEditorEnd(pos), doc->characterCount() - 1), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setBackground(HighlightColour);
    c.mergeCharFormat(f);
  }
}

}  // namespace

// ---- TOwnerDrawMemo -----------------------------------------------------------

namespace {

// The strip left of a pane: white (light yellow while the text is
// protected), with a grey mark beside every row that continues a wrapped line.
class TGutter : public QWidget {
 public:
  explicit TGutter(TOwnerDrawMemo* pane) : QWidget(pane), pane_(pane) {
    setObjectName(pane->Tag == 2 ? QStringLiteral("UpperGutter") : QStringLiteral("MainGutter"));
  }

 protected:
  void paintEvent(QPaintEvent* e) override { pane_->PaintGutter(e); }

 private:
  TOwnerDrawMemo* pane_;
};

}  // namespace

TOwnerDrawMemo::TOwnerDrawMemo(TEquationForm* form, QWidget* parent, int tag)
    : QPlainTextEdit(parent), Tag(tag), form_(form) {
  gutter_ = new TGutter(this);
  setViewportMargins(GutterWidth, 0, 0, 0);
  connect(this, &QPlainTextEdit::updateRequest, gutter_, [this](const QRect&, int) { gutter_->update(); });
  connect(this, &QPlainTextEdit::selectionChanged, this, &TOwnerDrawMemo::CollapseLineBreakSelection);
  // The cursor follows the mouse over links without a button held.
  viewport()->setMouseTracking(true);
}

void TOwnerDrawMemo::mouseMoveEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseMoveEvent(e);
  if (compileCursor_) return;
  const Qt::CursorShape shape =
      e->buttons() == Qt::NoButton && LinkUnder(e->position().toPoint()) ? Qt::PointingHandCursor
                                                                        : Qt::IBeamCursor;
  if (viewport()->cursor().shape() != shape) viewport()->setCursor(shape);
}

bool TOwnerDrawMemo::LinkUnder(const QPoint& at) const {
  // The nearest caret position lies after the character when the point is
  // on that character's right half.
  const QTextCursor c = cursorForPosition(at);
  int p = c.position();
  if (p > 0 && at.x() < cursorRect(c).x()) --p;
  int first = 0, end = 0;
  return !LinkAt(form_->Text(), form_->ToEnginePos(p), first, end).empty();
}

void TOwnerDrawMemo::CollapseLineBreakSelection() {
  QTextCursor c = textCursor();
  if (!c.hasSelection() || !SelectionIsLineBreak(ToEngineText(c.selection().toPlainText()))) return;
  // The caret stays where the user moved it, so that Shift+arrow keys and a
  // drag go on across the break instead of sticking at it.
  c.clearSelection();
  setTextCursor(c);
}

void TOwnerDrawMemo::wheelEvent(QWheelEvent* e) {
  QPlainTextEdit::wheelEvent(e);
  const bool left = (e->buttons() & Qt::LeftButton) != 0;
  const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
  if (!left && !shift) return;
  const QPoint at = e->position().toPoint();
  const int target =
      form_->ToEnginePos(cursorForPosition(QPoint(at.x(), WheelTargetY(at.y(), e->angleDelta().y()))).position());
  const int start = form_->PaneSelStart(this);
  int length = 0;
  if (WheelExtendsSelection(left, shift, start, target, length)) form_->SetPaneSelection(this, start, length);
}

void TOwnerDrawMemo::ShowCompileCursor(bool busy) {
  if (busy == compileCursor_) return;
  compileCursor_ = busy;
  // The compile colours the comments one by one and lets the notice take
  // its events after every statement: the pane is painted once, after it.
  setUpdatesEnabled(!busy);
  if (busy) {
    ownCursor_ = viewport()->cursor().shape();
    viewport()->setCursor(Qt::WaitCursor);
  } else {
    viewport()->setCursor(ownCursor_);
  }
}

void TOwnerDrawMemo::resizeEvent(QResizeEvent* e) {
  QPlainTextEdit::resizeEvent(e);
  const QRect r = contentsRect();
  gutter_->setGeometry(QRect(r.left(), r.top(), GutterWidth, r.height()));
}

void TOwnerDrawMemo::focusInEvent(QFocusEvent* e) {
  form_->activePane_ = this;
  QPlainTextEdit::focusInEvent(e);
}

std::vector<int> TOwnerDrawMemo::GutterMarks() const {
  std::vector<int> rows;
  QTextBlock block = firstVisibleBlock();
  const int top = block.isValid()
                      ? qRound(blockBoundingGeometry(block).translated(contentOffset()).top())
                      : 0;
  qreal rowHeight = fontMetrics().lineSpacing();
  if (block.isValid() && block.layout() && block.layout()->lineCount() > 0)
    rowHeight = std::max<qreal>(1, block.layout()->lineAt(0).height());
  const int height = viewport()->height();
  int y = top;
  for (; block.isValid() && y < height; block = block.next()) {
    if (!block.isVisible()) continue;
    // The gutter may paint before the text: lay the block out first.
    document()->documentLayout()->blockBoundingRect(block);
    const int count = block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    rows.push_back(count);
    y += qRound(count * rowHeight);
  }
  return ContinuationMarkYs(rows, top, rowHeight, height,
                            lineWrapMode() != QPlainTextEdit::NoWrap,
                            Settings.Preferences.ShowLineBreaks != 0, document()->blockCount());
}

void TOwnerDrawMemo::PaintGutter(QPaintEvent* e) {
  QPainter p(gutter_);
  p.fillRect(e->rect(), form_->Protected() ? kProtectedColour : QColor(Qt::white));
  const std::vector<int> marks = GutterMarks();
  if (marks.empty()) return;
  QFont f = font();
  f.setPixelSize(8);
  p.setFont(f);
  p.setPen(QColor(0x80, 0x80, 0x80));
  const int rowHeight = fontMetrics().lineSpacing();
  // The viewport starts below the frame's top edge.
  const int dy = viewport()->geometry().top() - contentsRect().top();
  for (int y : marks)
    p.drawText(QRect(2, y + dy, GutterWidth - 2, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QString(QChar(0x2026)));
}

int TOwnerDrawMemo::TopLine() const { return verticalScrollBar()->value(); }

void TOwnerDrawMemo::SetTopLine(int visualLine) { verticalScrollBar()->setValue(visualLine); }

void TOwnerDrawMemo::ScrollToLine(int line) {
  // The scroll bar counts visual rows: add up the rows of the lines above.
  int rows = 0;
  QTextBlock b = document()->begin();
  for (int i = 0; i < line && b.isValid(); ++i, b = b.next()) {
    if (lineWrapMode() == QPlainTextEdit::NoWrap || !b.layout()) {
      ++rows;
      continue;
    }
    document()->documentLayout()->blockBoundingRect(b);  // lays the block out
    rows += std::max(1, b.layout()->lineCount());
  }
  verticalScrollBar()->setValue(rows);
}

void TOwnerDrawMemo::keyPressEvent(QKeyEvent* e) {
  form_->activePane_ = this;
  // The window's own undo ring replaces the control's.
  if (e->matches(QKeySequence::Undo)) {
    form_->Undo();
    return;
  }
  if (e->matches(QKeySequence::Redo)) {
    form_->Redo();
    return;
  }
  // The copy key is the Edit menu's Copy: a final line break stays out of
  // the clipboard.
  if (e->matches(QKeySequence::Copy)) {
    form_->Copy1Click();
    return;
  }
  // The text has a limit of its own: a key that would add characters past
  // it is refused, as a paste is.
  if (!isReadOnly() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    const QString typed = e->text();
    const bool adds = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab ||
                      (!typed.isEmpty() && typed.at(0).isPrint());
    if (adds && !form_->FitsTextLimit(textCursor(), std::max<qsizetype>(1, typed.size()))) {
      ThrottledBeep();
      return;
    }
  }
  // Ctrl+arrows move by the editor's own words: x[3], T_1 and 1.5E3 are one
  // word each, operators and brackets words of their own.
  const bool select = e->matches(QKeySequence::SelectNextWord) || e->matches(QKeySequence::SelectPreviousWord);
  const bool right = e->matches(QKeySequence::MoveToNextWord) || e->matches(QKeySequence::SelectNextWord);
  if (right || e->matches(QKeySequence::MoveToPreviousWord) || e->matches(QKeySequence::SelectPreviousWord)) {
    QTextCursor c = textCursor();
    const int to = EditorWordBreak(form_->Text(), form_->ToEnginePos(c.position()),
                                   right ? wbMoveWordRight : wbMoveWordLeft, true);
    c.setPosition(form_->ToEditorPos(to), select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(c);
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void TOwnerDrawMemo::keyReleaseEvent(QKeyEvent* e) {
  QPlainTextEdit::keyReleaseEvent(e);
  if (e->isAutoRepeat() && e->key() != Qt::Key_Space) return;
  form_->activePane_ = this;
  const int key = VirtualKey(e);
  const int selStart = form_->PaneSelStart(this);
  if (KeyUpTakesSnapshot(key, LastKey, selStart, LastCaret)) form_->SaveUndoSnapshot();
  const QString t = e->text();
  if (t == QStringLiteral("(") || t == QStringLiteral(")") || e->key() == Qt::Key_Backspace)
    form_->MarkBrackets(this);
  LastKey = key;
  LastCaret = selStart & 0xFFFF;
}

void TOwnerDrawMemo::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QPlainTextEdit::mouseDoubleClickEvent(e);
    return;
  }
  form_->activePane_ = this;
  const int p = form_->ToEnginePos(cursorForPosition(e->position().toPoint()).position());
  int first = 0, end = 0;
  WordAt(form_->Text(), p, first, end);
  form_->SetPaneSelection(this, first, end - first);
}

void TOwnerDrawMemo::mousePressEvent(QMouseEvent* e) {
  form_->activePane_ = this;
  pressPos_ = e->button() == Qt::LeftButton ? cursorForPosition(e->position().toPoint()).position() : -1;
  QPlainTextEdit::mousePressEvent(e);
}

void TOwnerDrawMemo::mouseReleaseEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseReleaseEvent(e);
  if (e->button() != Qt::LeftButton || pressPos_ < 0 || textCursor().hasSelection()) return;
  const int p = cursorForPosition(e->position().toPoint()).position();
  if (p != pressPos_) return;
  int first = 0, end = 0;
  const std::string link = LinkAt(form_->Text(), form_->ToEnginePos(p), first, end);
  if (link.empty() || !OnURLClick) return;
  form_->SetPaneSelection(this, first, end - first);
  OnURLClick(link.substr(0, 255));
}

void TOwnerDrawMemo::contextMenuEvent(QContextMenuEvent* e) {
  form_->activePane_ = this;
  form_->PreparePopupMenu()->exec(e->globalPos());
}

QMimeData* TOwnerDrawMemo::createMimeDataFromSelection() const {
  // Copy and Cut: the state before them can be restored.
  form_->SaveUndoSnapshot();
  // The selection goes whole: Cut and a drag that moves text must not lose a
  // final line break (Copy1Click shortens its own selection first).
  auto* data = new QMimeData;
  data->setText(textCursor().selection().toPlainText());
  return data;
}

void TOwnerDrawMemo::dropEvent(QDropEvent* e) {
  // A drag out of either pane took its undo step when it started, before the
  // dragged text left its place; text dropped from elsewhere takes one now.
  // Either way the drop is one step back, the moved text at its old place.
  const auto* from = qobject_cast<QWidget*>(e->source());
  const bool fromPane = from && (from == form_->memo_->viewport() ||
                                 (form_->upperMemo_ && from == form_->upperMemo_->viewport()));
  if (!fromPane && !isReadOnly() && !Workspace.Document.Protected) form_->SaveUndoSnapshot();
  dropping_ = true;
  QPlainTextEdit::dropEvent(e);
  dropping_ = false;
}

void TOwnerDrawMemo::insertFromMimeData(const QMimeData* source) {
  // Edit > Paste reaches here even while the text is protected.
  if (!source || !source->hasText() || isReadOnly() || Workspace.Document.Protected) return;
  form_->InsertAsStep(this, source->text(), !dropping_);
}

// ---- Splitter -------------------------------------------------------------------

// The bar between the panes: white and flat while the split view is closed,
// bevelled while it is open, with a red box at its right end to grip.
class TEquationSplitterHandle : public QSplitterHandle {
 public:
  TEquationSplitterHandle(Qt::Orientation o, QSplitter* parent, TEquationForm* form)
      : QSplitterHandle(o, parent), form_(form) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect r = rect();
    if (form_->SplitOpen()) {
      p.fillRect(r, palette().color(QPalette::Button));
      p.setPen(palette().color(QPalette::Light));
      p.drawLine(r.topLeft(), r.topRight());
      p.setPen(palette().color(QPalette::Dark));
      p.drawLine(r.bottomLeft(), r.bottomRight());
    } else {
      p.fillRect(r, Qt::white);
    }
    const QRect box(r.right() - 16, r.top() + 1, 16, std::max(1, r.height() - 3));
    p.fillRect(box, Qt::red);
    p.setPen(Qt::black);
    p.drawRect(box.adjusted(0, 0, -1, -1));
  }

 private:
  TEquationForm* form_;
};

class TEquationSplitter : public QSplitter {
 public:
  TEquationSplitter(TEquationForm* form, QWidget* parent) : QSplitter(Qt::Vertical, parent), form_(form) {}

 protected:
  QSplitterHandle* createHandle() override {
    return new TEquationSplitterHandle(orientation(), this, form_);
  }

 private:
  TEquationForm* form_;
};

// ---- TEquationForm ------------------------------------------------------------

TEquationForm::TEquationForm(QMdiArea* area) : TGForm(area) {
  setObjectName(QStringLiteral("EquationForm"));
  setWindowTitle(QStringLiteral("Equations Window"));
  memo_ = new TOwnerDrawMemo(this, this, 1);
  memo_->setObjectName(QStringLiteral("Memo"));
  memo_->setUndoRedoEnabled(false);
  memo_->OnURLClick = [this](const std::string& u) { RichEditUrlClick(u); };
  highlighter_ = new TEquationHighlighter(memo_->document());
  activePane_ = memo_;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (!Run.DistributableMode) {
    // The upper pane shows the same document as the main pane, so that two
    // places of a long text can be seen at once.
    splitter_ = new TEquationSplitter(this, this);
    splitter_->setObjectName(QStringLiteral("Splitter"));
    splitter_->setHandleWidth(8);
    splitter_->setChildrenCollapsible(false);
    upperMemo_ = new TOwnerDrawMemo(this, splitter_, 2);
    upperMemo_->setObjectName(QStringLiteral("UpperMemo"));
    upperMemo_->setDocument(memo_->document());
    upperMemo_->setMinimumHeight(1);
    upperMemo_->OnURLClick = [this](const std::string& u) { RichEditUrlClick(u); };
    memo_->setParent(splitter_);
    splitter_->addWidget(upperMemo_);
    splitter_->addWidget(memo_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({1, 10000});
    connect(splitter_, &QSplitter::splitterMoved, this, [this](int, int) { SplitterMoved(); });
    layout->addWidget(splitter_);
    connect(upperMemo_, &QPlainTextEdit::textChanged, this, [this] { memo_->Gutter()->update(); });
  } else {
    layout->addWidget(memo_);
  }
  // Colouring comments, marking brackets and highlighting change only the
  // styles of the document; only a change of its characters is an edit.
  // Telling them apart here keeps each style change from converting the
  // whole text again (a compile colours every comment of a long text).
  connect(memo_->document(), &QTextDocument::contentsChange, this,
          [this](int position, int removed, int added) { NoteContentsChange(position, removed, added); });
  connect(memo_, &QPlainTextEdit::textChanged, this, &TEquationForm::TextEdited);
  RegisterWindow(this, wsEquations);
  SetEquationEditor(this);
  liveForm = this;
  DocumentHooks().InsertTextAtCaret = &InsertAtCaret;
  DocumentHooks().StoreEquationStyles = &StoreHighlighting;
  DocumentHooks().EquationStylesReplaced = &ShowHighlighting;
  resize(560, 360);
  SetFontInfo();
  SplitterMoved();
  Compiling().installEventFilter(this);
}

bool TEquationForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == &Compiling() && (e->type() == QEvent::Show || e->type() == QEvent::Hide)) {
    const bool busy = e->type() == QEvent::Show;
    memo_->ShowCompileCursor(busy);
    if (upperMemo_) upperMemo_->ShowCompileCursor(busy);
  }
  return TGForm::eventFilter(watched, e);
}

TEquationForm::~TEquationForm() {
  if (&EquationEditor() == this) SetEquationEditor(nullptr);
  if (liveForm == this) {
    liveForm = nullptr;
    DocumentHooks().InsertTextAtCaret = nullptr;
    DocumentHooks().StoreEquationStyles = nullptr;
    DocumentHooks().EquationStylesReplaced = nullptr;
  }
  // The upper pane shows the main pane's document: it goes first.
  delete upperMemo_;
  upperMemo_ = nullptr;
  activePane_ = memo_;
  UnregisterWindow(this);
}

TOwnerDrawMemo* TEquationForm::ActiveMemo() const {
  return upperMemo_ && activePane_ == upperMemo_ ? upperMemo_ : memo_;
}

void TEquationForm::SetSplitHeight(int height) {
  if (!splitter_) return;
  const QList<int> sizes = splitter_->sizes();
  const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : height + 100;
  height = std::clamp(height, 1, std::max(1, total - 1));
  splitter_->setSizes({height, std::max(1, total - height)});
  SplitterMoved();
}

void TEquationForm::SplitterMoved() {
  if (!splitter_) return;
  const QList<int> sizes = splitter_->sizes();
  const int upper = sizes.isEmpty() ? 1 : sizes[0];
  const bool open = upper > 1;
  if (open && !splitOpen_) {
    // Opening: the upper pane starts at the main pane's top line.
    splitOpen_ = true;
    UpdateEditor2();
    upperMemo_->SetTopLine(memo_->TopLine());
  }
  if (!open && splitOpen_) {
    splitOpen_ = false;
    // Closed, the upper pane cannot be the one typed in.
    if (activePane_ == upperMemo_) activePane_ = memo_;
  }
  // Nor can the focus pass to it when the main pane loses it (the window
  // hidden while it had the keyboard).
  upperMemo_->setFocusPolicy(open ? Qt::StrongFocus : Qt::NoFocus);
  if (splitter_->count() > 1 && splitter_->handle(1)) splitter_->handle(1)->update();
  upperMemo_->update();
}

void TEquationForm::UpdateEditor2() {
  // Both panes show one document: only the upper pane's picture is renewed.
  if (!upperMemo_) return;
  upperMemo_->viewport()->update();
  upperMemo_->Gutter()->update();
}

void TEquationForm::SetPaneSelection(TOwnerDrawMemo* pane, int start, int length) {
  if (!pane || pane == memo_) {
    SetSelection(start, length);
    return;
  }
  int from = 0, to = 0;
  EditorRange(start, start + std::max(0, length), from, to);
  QTextCursor c = pane->textCursor();
  c.setPosition(from);
  c.setPosition(to, QTextCursor::KeepAnchor);
  pane->setTextCursor(c);
}

// ---- Editor settings ------------------------------------------------------------

void TEquationForm::ApplyWrapMode() {
  // A text with a very long line is shown unwrapped whatever the
  // preference, so that editing it stays quick.
  const bool wrap = Settings.Preferences.WordWrap != 0 && !longLine_;
  for (TOwnerDrawMemo* pane : {memo_, upperMemo_}) {
    if (!pane) continue;
    const QPlainTextEdit::LineWrapMode mode = wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
    if (pane->lineWrapMode() != mode) pane->setLineWrapMode(mode);
    pane->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  }
}

void TEquationForm::FitWrapToLines(int longest, bool mayWrap) {
  const bool longLine = longest > LongestWrappedLine;
  if (longLine == longLine_ || (!longLine && !mayWrap)) return;
  longLine_ = longLine;
  ApplyWrapMode();
}

void TEquationForm::SetFontInfo() {
  if (Workspace.LoadingLibrary) return;
  ApplyWrapMode();
  QFont font(QString::fromStdString(EquationFontFace(Settings.Preferences.ScreenFont)));
  font.setPointSize(EquationFontPoints(Settings.Preferences.ScreenFontSize));
  font.setStyleHint(QFont::SansSerif);
  for (TOwnerDrawMemo* pane : {memo_, upperMemo_}) {
    if (!pane) continue;
    // The text keeps its colours and styles; only the face and size change.
    if (pane->font() != font) pane->setFont(font);
    pane->Gutter()->update();
  }
  // One document: its default font carries the size to both panes.
  if (memo_->document()->defaultFont() != font) memo_->document()->setDefaultFont(font);
  ApplyTabStops();
  setFont(font);
}

void TEquationForm::ApplyTabStops() {
  const std::array<int, 5> prefs{Settings.Preferences.EquationLayout[0], Settings.Preferences.EquationLayout[1],
                                 Settings.Preferences.EquationLayout[2], Settings.Preferences.EquationLayout[3],
                                 Settings.Preferences.EquationLayout[4]};
  if (ApplyTabPreferences(tabs_, prefs)) {
    const int dpi = memo_->logicalDpiX() > 0 ? memo_->logicalDpiX() : 96;
    const std::array<int, 15> points = EditorTabStopPoints(tabs_.Tabs, dpi);
    QList<QTextOption::Tab> stops;
    for (int pt : points) stops.append(QTextOption::Tab(pt * dpi / 72.0, QTextOption::LeftTab));
    QTextDocument* doc = memo_->document();
    QTextOption option = doc->defaultTextOption();
    option.setTabs(stops);
    doc->setDefaultTextOption(option);
  }
  memo_->viewport()->update();
  if (upperMemo_) upperMemo_->viewport()->update();
}

void TEquationForm::NoteContentsChange(int position, int removed, int added) {
  if (textTouched_) return;
  if (removed != added) {
    textTouched_ = positionsStale_ = true;
    return;
  }
  // A change of styles replaces the range with the same characters. The map
  // is still that of the text before the change: a range over characters
  // that count differently on the two sides is taken as an edit.
  const QTextDocument* doc = memo_->document();
  const int end = std::min(position + added, doc->characterCount() - 1);
  const std::string& text = lines_.Text();
  if (position < 0 || positionsStale_ || !positions_.Uniform(position, end)) {
    textTouched_ = positionsStale_ = true;
    return;
  }
  const int engine = positions_.ToEngine(position);
  if (engine + (end - position) > static_cast<int>(text.size())) {
    textTouched_ = positionsStale_ = true;
    return;
  }
  for (int i = position; i < end && !textTouched_; ++i) {
    const QChar c = doc->characterAt(i);
    const char16_t u = c == QChar::ParagraphSeparator ? u'\n' : c.unicode();
    textTouched_ = QChar::isSurrogate(u) || u >= 0x80 ||
                   UnicodeToEngineChar(u) != text[static_cast<size_t>(engine + (i - position))];
  }
  if (textTouched_) positionsStale_ = true;
}

const TTextPositionMap& TEquationForm::Positions() const {
  if (positionsStale_) {
    positions_ = TTextPositionMap(memo_->toPlainText());
    positionsStale_ = false;
  }
  return positions_;
}

int TEquationForm::PaneSelStart(const QPlainTextEdit* pane) const {
  return ToEnginePos((pane ? pane : memo_)->textCursor().selectionStart());
}

int TEquationForm::PaneSelLength(const QPlainTextEdit* pane) const {
  const QTextCursor c = (pane ? pane : memo_)->textCursor();
  int start = 0, length = 0;
  Positions().RangeToEngine(c.selectionStart(), c.selectionEnd() - c.selectionStart(), start, length);
  return length;
}

void TEquationForm::EditorRange(int first, int last, int& from, int& to) const {
  const TTextPositionMap& at = Positions();
  first = std::clamp(first, 0, at.EngineLength());
  last = std::clamp(last, first, at.EngineLength());
  from = at.ToEditor(first);
  to = std::max(from, at.ToEditorEnd(last));
}

void TEquationForm::TextEdited() {
  if (!textTouched_) return;
  textTouched_ = false;
  const QString plain = memo_->toPlainText();
  std::u32string lost;
  const std::string text = ToEngineText(plain, lost);
  positions_ = TTextPositionMap(plain);
  positionsStale_ = false;
  // A change of styles only (colouring, bracket marks) is no edit.
  if (text == lines_.Text()) return;
  // What cannot be kept is said before anyone saves the text believing it
  // holds what was typed.
  if (!lost.empty() && !settingText_ && !unkeptTold_) {
    unkeptTold_ = true;
    DisplayMessage(UnkeptCharactersMessage(lost, "the equations"), 4, true);
  }
  const bool lengthChanged = text.size() != lines_.Text().size();
  lines_.SetText(text);
  FitWrapToLines(LongestLine(text), true);
  if (!settingText_) {
    ChangeNoted = false;
    Workspace.DocumentSaved = false;
    Workspace.Compiled = false;
    if (lengthChanged) EquationsChanged();
  }
}

void TEquationForm::EquationsChanged() {
  if (ChangeNoted) return;
  ChangeNoted = true;
  if (WindowInSlot(wsDebug)) ReleaseWindowSlot(wsDebug);
  if (!Settings.Preferences.HideSolution) return;
  Workspace.SolutionAvailable = false;
  Workspace.ResidualsAvailable = false;
  Workspace.IterationValuesAvailable = false;
  for (int slot : {wsSolution, wsResiduals, wsArrays, wsFormatted})
    if (TWindowHandle* w = WindowInSlot(slot); w && w->IsShown()) w->Hide();
}

void TEquationForm::SetText(const std::string& text) {
  // Unwrapped before the document lays the long line out.
  FitWrapToLines(LongestLine(text), false);
  settingText_ = true;
  // A new text is put in with the look at the caret: the old text's look
  // there (a comment's, say) would colour everything typed next.
  for (TOwnerDrawMemo* pane : {memo_, upperMemo_})
    if (pane) pane->setCurrentCharFormat(QTextCharFormat());
  memo_->setPlainText(FromEngineText(text));
  settingText_ = false;
  positionsStale_ = true;
  unkeptTold_ = false;
  lines_.SetText(ToEngineText(memo_->toPlainText()));
  // A document read in brings its own lock (or none).
  if (memo_->isReadOnly() != EquationsLocked()) ShowProtection();
}

void TEquationForm::PutLine(int line, const std::string& text) {
  QTextBlock block = memo_->document()->findBlockByNumber(line);
  if (!block.isValid()) return;
  QTextCursor c(block);
  c.movePosition(QTextCursor::StartOfBlock);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  c.insertText(FromEngineText(text));
}

int TEquationForm::SelStart() const { return PaneSelStart(memo_); }

int TEquationForm::SelLength() const { return PaneSelLength(memo_); }

void TEquationForm::SetSelection(int start, int length) {
  int from = 0, to = 0;
  EditorRange(start, start + std::max(0, length), from, to);
  QTextCursor c = memo_->textCursor();
  c.setPosition(from);
  c.setPosition(to, QTextCursor::KeepAnchor);
  memo_->setTextCursor(c);
}

void TEquationForm::ShowRange(int first, int last, int line) {
  if (line < 0) return;
  SetSelection(first, last - first);
  memo_->ScrollToLine(LineFromChar(std::max(first, 0)));
}

void TEquationForm::ColorText(int first, int last, int kind) {
  if (first < 0 || last < 0) return;
  int from = 0, to = 0;
  EditorRange(first - 1, last + 1, from, to);
  auto make = [kind] {
    QTextCharFormat f;
    f.setForeground(Qt::black);
    f.merge(RangeFormat(kind));
    return f;
  };
  if (colourPassDepth_ > 0) {
    auto known = passFormats_.find(kind);
    if (known == passFormats_.end()) known = passFormats_.emplace(kind, make()).first;
    colouring_.Merge(from, to, known->second);
    return;
  }
  const QTextCharFormat f = make();
  QTextCursor c(memo_->document());
  // One change of the document, which lays the line out once.
  c.beginEditBlock();
  c.setPosition(from);
  c.setPosition(to, QTextCursor::KeepAnchor);
  c.mergeCharFormat(f);
  c.endEditBlock();
}

void TEquationForm::ClearTextStyle(int first, int last) {
  int from = 0, to = 0;
  if (last >= 0) EditorRange(first, last + 1, from, to);
  if (colourPassDepth_ > 0) {
    if (last < 0) colouring_.Clear(0, memo_->document()->characterCount());
    else colouring_.Clear(from, to);
    return;
  }
  QTextCursor c(memo_->document());
  if (last < 0) {
    c.select(QTextCursor::Document);
  } else {
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
  }
  c.mergeCharFormat(TEditorColouring::Plain());
}

void TEquationForm::BeginColourPass() {
  if (colourPassDepth_++ == 0) {
    passFormats_.clear();
    colouring_.Begin(memo_->document()->characterCount());
  }
}

void TEquationForm::EndColourPass() {
  if (colourPassDepth_ <= 0 || --colourPassDepth_ > 0) return;
  colouring_.Apply(memo_->document());
}

void TEquationForm::ResetForNewDocument() {
  SetText(std::string());
  SetSelection(0, 0);
  // A new document: unlocked, one pane, the saved tab stops laid out anew.
  Workspace.Document.Protected = false;
  Workspace.Document.ProtectPassword.clear();
  ShowProtection();
  SetSplitHeight(1);
  Settings.Preferences.EquationLayout = Settings.SavedPreferences.EquationLayout;
  ForgetAppliedTabs();
  SetFontInfo();
  RestartUndo();
}

void TEquationForm::MarkBrackets(TOwnerDrawMemo* pane) {
  const QTextCursor caret = pane->textCursor();
  QTextBlock block = caret.block();
  const std::string line = ToEngineText(block.text());
  QTextCursor c(block);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  QTextCharFormat plain;
  plain.setFontWeight(QFont::Normal);
  plain.setFontItalic(false);
  plain.setFontUnderline(false);
  c.mergeCharFormat(plain);
  const int mark = UnbalancedBracket(line);
  if (mark >= 0) {
    // The mark counts the line's engine characters.
    const TTextPositionMap at(block.text());
    QTextCursor m(block);
    m.setPosition(block.position() + at.ToEditor(mark));
    m.setPosition(block.position() + at.ToEditorEnd(mark + 1), QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    m.mergeCharFormat(bold);
  }
  // Typing goes on in the plain style.
  QTextCursor typing = pane->textCursor();
  QTextCharFormat f = typing.charFormat();
  f.setFontWeight(QFont::Normal);
  typing.setCharFormat(f);
  pane->setCurrentCharFormat(f);
}

// ---- Undo ring ----------------------------------------------------------------

TEditorSnapshot TEquationForm::TakeSnapshot() const {
  TEditorSnapshot s;
  s.Text = lines_.Text();
  for (QTextBlock b = memo_->document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid()) continue;
      const QTextCharFormat cf = f.charFormat();
      TStyleRun r;
      // The snapshot holds the engine's text, so its positions are the engine's.
      Positions().RangeToEngine(f.position(), f.length(), r.Start, r.Length);
      r.Colour = cf.foreground().style() == Qt::NoBrush ? 0 : ToBgr(cf.foreground().color());
      r.Background = cf.background().style() == Qt::NoBrush ? 0xFFFFFF : ToBgr(cf.background().color());
      r.Style = (cf.fontWeight() >= QFont::Bold ? 1 : 0) | (cf.fontItalic() ? 2 : 0) |
                (cf.fontUnderline() ? 4 : 0);
      if (r.Colour != 0 || r.Background != 0xFFFFFF || r.Style != 0) s.Runs.push_back(r);
    }
  }
  // The pane the user works in: its top line and selection.
  const TOwnerDrawMemo* pane = ActiveMemo();
  const QTextCursor c = pane->textCursor();
  s.TopLine = pane->TopLine();
  Positions().RangeToEngine(c.selectionStart(), c.selectionEnd() - c.selectionStart(), s.SelStart, s.SelLength);
  return s;
}

void TEquationForm::ApplyRuns(const std::vector<TStyleRun>& runs) {
  for (const TStyleRun& r : runs) {
    int from = 0, to = 0;
    EditorRange(r.Start, r.Start + r.Length, from, to);
    QTextCursor c(memo_->document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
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
  TOwnerDrawMemo* pane = ActiveMemo();
  pane->setUpdatesEnabled(false);
  FitWrapToLines(LongestLine(s.Text), false);
  // The text is put in plain, its looks from the snapshot's runs: the look
  // at the caret now (the bold of a formatted paste, say) would else cover
  // the whole text.
  for (TOwnerDrawMemo* p : {memo_, upperMemo_})
    if (p) p->setCurrentCharFormat(QTextCharFormat());
  memo_->setPlainText(FromEngineText(s.Text));
  ApplyRuns(s.Runs);
  SetPaneSelection(pane, s.SelStart, s.SelLength);
  pane->SetTopLine(s.TopLine);
  pane->setUpdatesEnabled(true);
  pane->LastCaret = s.SelStart & 0xFFFF;
}

bool TEquationForm::SaveUndoSnapshot() { return ring_.SaveUndoSnapshot(TakeSnapshot()); }

bool TEquationForm::CanUndo() const { return ring_.CanUndo(); }
bool TEquationForm::CanRedo() { return ring_.CanRedo(); }

bool TEquationForm::Undo() {
  if (Workspace.Document.Protected) return false;
  if (const TEditorSnapshot* s = ring_.RestoreUndoSnapshot(true, [this] { return TakeSnapshot(); }))
    RestoreSnapshot(TEditorSnapshot(*s));
  return true;
}

bool TEquationForm::Redo() {
  if (Workspace.Document.Protected) return false;
  if (const TEditorSnapshot* s = ring_.RestoreUndoSnapshot(false, [this] { return TakeSnapshot(); }))
    RestoreSnapshot(TEditorSnapshot(*s));
  return true;
}

void TEquationForm::RestartUndo() {
  ring_.FreeUndoRing();
  ring_.InitUndoRing(8);
}

// ---- Protection ---------------------------------------------------------------

bool TEquationForm::Protected() const { return Workspace.Document.Protected; }

const std::string& TEquationForm::ProtectPassword() const { return Workspace.Document.ProtectPassword; }

void TEquationForm::SetProtected(bool on, const std::string& password) {
  Workspace.Document.Protected = on;
  if (on && !password.empty()) SetProtectionPassword(password);
  ShowProtection();
}

void TEquationForm::ShowProtection() {
  for (TOwnerDrawMemo* pane : {memo_, upperMemo_}) {
    if (!pane) continue;
    pane->setReadOnly(EquationsLocked());
    QPalette p = pane->palette();
    p.setColor(QPalette::Base, Workspace.Document.Protected ? kProtectedColour : QApplication::palette().color(QPalette::Base));
    pane->setPalette(p);
    pane->Gutter()->update();
  }
}

// ---- Commands -----------------------------------------------------------------

void TEquationForm::ToggleComment(char open, char close) {
  if (Workspace.Document.Protected) return;
  TOwnerDrawMemo* pane = ActiveMemo();
  int s = PaneSelStart(pane);
  int e = s + PaneSelLength(pane);
  const std::string& text = lines_.Text();
  // The selection loses its trailing line breaks and control characters.
  while (e > s && static_cast<unsigned char>(text[e - 1]) < 14) --e;
  if (e <= s) return;
  SaveUndoSnapshot();
  QTextCursor c(memo_->document());
  // The document's positions of the two ends, taken before either changes.
  const int docStart = ToEditorPos(s), docEnd = ToEditorPos(e);
  if (text[s] == open && text[e - 1] == close && e - s >= 2) {
    c.beginEditBlock();
    c.setPosition(ToEditorPos(e - 1));
    c.deleteChar();
    c.setPosition(docStart);
    c.deleteChar();
    c.endEditBlock();
    ClearTextStyle(s, e - 3);
    SetPaneSelection(pane, s, e - s - 2);
  } else {
    c.beginEditBlock();
    c.setPosition(docEnd);
    c.insertText(QString(QChar::fromLatin1(close)));
    c.setPosition(docStart);
    c.insertText(QString(QChar::fromLatin1(open)));
    c.endEditBlock();
    ColorText(s + 1, e + 1, ckComment);
    SetPaneSelection(pane, s, e - s + 2);
  }
}

void TEquationForm::ToggleHighlight() {
  TOwnerDrawMemo* pane = ActiveMemo();
  QTextCursor c = pane->textCursor();
  if (!c.hasSelection() || pane->isReadOnly() || Workspace.Document.Protected) return;
  SaveUndoSnapshot();
  const bool yellow = IsHighlighted(c.charFormat());
  QTextCharFormat f;
  f.setBackground(yellow ? QBrush(Qt::NoBrush) : QBrush(HighlightColour));
  c.mergeCharFormat(f);
  c.clearSelection();
  pane->setTextCursor(c);
}

void TEquationForm::Paste2Click() {
  TOwnerDrawMemo* pane = ActiveMemo();
  // The rich paste below writes through a cursor, which read-only does not stop.
  if (pane->isReadOnly() || Workspace.Document.Protected) return;
  const QMimeData* data = QApplication::clipboard()->mimeData();
  bool formatted = data && data->hasHtml();
  if (formatted && data->hasText()) {
    // Offered as plain and as formatted text: the user picks (Paste Special).
    const auto takes = [](int f) { return f == cfText || f == cfRichText; };
    const int format = ChoosePasteFormat(this, ClipboardFormatNumbers(true), takes, false);
    if (format == 0) return;
    formatted = format == cfRichText;
    // The dialog has run the event loop: the clipboard is read anew.
    data = QApplication::clipboard()->mimeData();
  }
  if (!data) return;
  QTextDocument rich;
  if (formatted && data->hasHtml()) rich.setHtml(data->html());
  const QString plain = rich.toPlainText();
  if (plain.isEmpty()) {
    if (data->hasText()) PasteText(data->text(), pane);
    return;
  }
  QTextCursor c = pane->textCursor();
  if (!FitsTextLimit(c, plain.size())) {
    ThrottledBeep();
    return;
  }
  // The undo step holds the selection the paste replaces.
  SaveUndoSnapshot();
  FitWrapToLines(c.block().length() - 1 + LongestLine(plain), false);
  // Only the marks the editor itself sets come in: a coloured background as
  // the highlight, and bold. Fonts, sizes and colours stay the editor's.
  c.beginEditBlock();
  c.removeSelectedText();
  bool firstBlock = true;
  for (QTextBlock b = rich.begin(); b.isValid(); b = b.next()) {
    if (!firstBlock) c.insertText(QStringLiteral("\n"), QTextCharFormat());
    firstBlock = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const QTextCharFormat from = frag.charFormat();
      QTextCharFormat f;
      if (from.background().style() != Qt::NoBrush && from.background().color() != QColor(Qt::white))
        f.setBackground(QColor(255, 255, 0));
      if (from.fontWeight() >= QFont::Bold) f.setFontWeight(QFont::Bold);
      c.insertText(frag.text(), f);
    }
  }
  c.endEditBlock();
  pane->setTextCursor(c);
}

bool TEquationForm::FitsTextLimit(const QTextCursor& c, qsizetype added) const {
  const qsizetype after = memo_->document()->characterCount() - 1 - (c.selectionEnd() - c.selectionStart()) + added;
  return after <= MaxEquationTextLength;
}

bool TEquationForm::InsertAsStep(TOwnerDrawMemo* pane, const QString& text, bool takeSnapshot) {
  QTextCursor c = pane->textCursor();
  // The text has a limit of its own: an insertion that would pass it is refused.
  if (!FitsTextLimit(c, text.size())) {
    ThrottledBeep();
    return false;
  }
  if (takeSnapshot) SaveUndoSnapshot();
  // A long line put in is unwrapped before the document lays it out.
  FitWrapToLines(c.block().length() - 1 + LongestLine(text), false);
  // It comes in plain, whatever the look beside the caret: the colouring is
  // the editor's own.
  c.insertText(text, QTextCharFormat());
  pane->setTextCursor(c);
  return true;
}

bool TEquationForm::PasteText(const QString& text, TOwnerDrawMemo* pane) {
  if (!pane) pane = ActiveMemo();
  if (text.isEmpty() || pane->isReadOnly() || Workspace.Document.Protected) return false;
  return InsertAsStep(pane, text, true);
}

void TEquationForm::ReplaceTextAsEdit(const std::string& text) {
  const std::string old = lines_.Text();
  if (text == old) return;
  size_t head = 0;
  while (head < old.size() && head < text.size() && old[head] == text[head]) ++head;
  size_t tail = 0;
  while (tail < old.size() - head && tail < text.size() - head &&
         old[old.size() - 1 - tail] == text[text.size() - 1 - tail])
    ++tail;
  SaveUndoSnapshot();
  FitWrapToLines(LongestLine(text), false);
  int from = 0, to = 0;
  EditorRange(static_cast<int>(head), static_cast<int>(old.size() - tail), from, to);
  QTextCursor c(memo_->document());
  c.setPosition(from);
  c.setPosition(to, QTextCursor::KeepAnchor);
  c.insertText(FromEngineText(text.substr(head, text.size() - head - tail)), QTextCharFormat());
}

void TEquationForm::SetSelectionHidden(bool hidden) {
  if (hidden == selectionHidden_) return;
  selectionHidden_ = hidden;
  for (TOwnerDrawMemo* pane : {memo_, upperMemo_}) {
    if (!pane) continue;
    QPalette pal = pane->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
      if (hidden) {
        pal.setColor(g, QPalette::Highlight, pal.color(g, QPalette::Base));
        pal.setColor(g, QPalette::HighlightedText, pal.color(g, QPalette::Text));
      } else {
        const QPalette plain = QApplication::palette(pane);
        pal.setColor(g, QPalette::Highlight, plain.color(g, QPalette::Highlight));
        pal.setColor(g, QPalette::HighlightedText, plain.color(g, QPalette::HighlightedText));
      }
    }
    pane->setPalette(pal);
  }
}

void TEquationForm::GoToLine(int line) {
  if (line < 1 || line > LineCount()) return;
  const int p = LineStart(line - 1);
  TOwnerDrawMemo* pane = ActiveMemo();
  SetPaneSelection(pane, p, 0);
  pane->ScrollToLine(line - 1);
}

namespace {

QAction* FrameItem(const QWidget* from, const char* name) {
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
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->raise();
    }
  }
}

}  // namespace

void TEquationForm::RichEditUrlClick(const std::string& u) {
  const TLinkSituation s = CurrentLinkSituation();
  const TLinkDecision d = DecideLink(u, s);
  switch (d.Kind) {
    case TLinkKind::ProgramCommand: {
      switch (d.Window) {
        // A table or plot of the document whose window was not shown yet
        // gets its window here.
        case TLinkWindow::Parametric: ShowTableWindow(tkParametric); break;
        case TLinkWindow::Lookup: ShowTableWindow(tkLookup); break;
        case TLinkWindow::Arrays: ShowTableWindow(tkArrays); break;
        case TLinkWindow::Integral: ShowTableWindow(tkIntegral); break;
        case TLinkWindow::Formatted: BringUp(wsFormatted); break;
        case TLinkWindow::Solution: BringUp(wsSolution); break;
        case TLinkWindow::Report: BringUp(wsReport); break;
        case TLinkWindow::Plot:
          if (TPlotForm* plot = ShowPlotWindow(); plot && d.PlotTab > 0) plot->SelectTab(d.PlotTab - 1);
          break;
        case TLinkWindow::Diagram: BringUp(wsDiagram); break;
        case TLinkWindow::Calculator:
          if (QAction* a = FrameItem(this, "Calculator1")) a->trigger();
          break;
        case TLinkWindow::None: break;
      }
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
      // A relative name is looked for in the current folder, then in the
      // search folders; LocateFile leaves the folder where it found the file
      // current, and the folder the user was in comes back afterwards.
      // The link is the equations' text: its file system name is made once.
      const std::string file = TextFileName(d.Path);
      const QString before = QDir::currentPath();
      const bool found = LocateFile(file);
      const QFileInfo info(QDir::current(), FromFileName(file));
      QDir::setCurrent(before);
      // A file that cannot be found does nothing; a program is never run.
      if (!found || !info.exists() || !info.isFile() || info.isExecutable()) break;
      // UTF-8: the question names the file as the file system gives it.
      const std::string question = "Open " + ToFileName(info.absoluteFilePath()) + " ?";
      const bool yes = AskToOpenLink ? AskToOpenLink(question)
                                     : QMessageBox::question(this, QStringLiteral("KOV"),
                                                             QString::fromStdString(question)) ==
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
  // The link's selection collapses in the pane it was clicked in.
  TOwnerDrawMemo* pane = ActiveMemo();
  SetPaneSelection(pane, PaneSelStart(pane), 0);
}

// ---- Find and replace ----------------------------------------------------------

bool TEquationForm::Find(const std::string& what, int options) {
  TOwnerDrawMemo* pane = ActiveMemo();
  const int at = FindInText(lines_.Text(), what, PaneSelStart(pane),
                            options & soWholeWord, options & soMatchCase);
  if (at < 0) {
    ThrottledBeep();
    return false;
  }
  pane->setFocus();
  SetPaneSelection(pane, at, static_cast<int>(what.size()));
  return true;
}

void TEquationForm::Replace(const std::string& what, const std::string& with, int options,
                            bool all) {
  if (Workspace.Document.Protected || what.empty()) return;
  SaveUndoSnapshot();
  auto selectionIsMatch = [&] {
    const std::string sel = lines_.Text().substr(SelStart(), SelLength());
    return FindInText(sel, what, 0, false, options & soMatchCase) == 0 && sel.size() == what.size();
  };
  auto replaceSelection = [&] {
    QTextCursor c = memo_->textCursor();
    c.insertText(FromEngineText(with));
    memo_->setTextCursor(c);
  };
  if (selectionIsMatch()) replaceSelection();
  for (;;) {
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
    add("EnterUnits1", QStringLiteral("Units List"), [this] { EnterUnits1Click(); });
    popup_->addSeparator()->setObjectName(QStringLiteral("N1"));
    add("Cut1", QStringLiteral("Cut"), [this] { ActiveMemo()->cut(); });
    add("Copy1", QStringLiteral("Copy"), [this] { Copy1Click(); });
    add("Paste1", QStringLiteral("Paste"), [this] { Paste2Click(); });
    popup_->addSeparator()->setObjectName(QStringLiteral("N2"));
    add("VariableInfo1", QStringLiteral("Variable Info"), [this] { VariableInfo1Click(); });
    popup_->addSeparator()->setObjectName(QStringLiteral("N3"));
    add("Printselection1", QStringLiteral("Print Selection"), [this] {
      Printselection1Click();
    });
    popup_->addSeparator()->setObjectName(QStringLiteral("N5"));
    QAction* protect = add("ProtectIt", QStringLiteral("Protected"), [this] {
      if (Workspace.Document.Protected && Workspace.Document.ProtectPassword.empty()) return;
      for (;;) {
        // Locking asks twice (a mistyped lock could not be undone); unlocking
        // asks once. Blanks and "}" are refused: the password is stored
        // inside a brace comment of the document.
        TPassWordDlg dlg(!Workspace.Document.Protected, this);
        if (dlg.exec() != QDialog::Accepted) return;
        const std::string typed = dlg.Entry().substr(0, MaxPasswordLength);
        if (!Workspace.Document.Protected) {
          SetProtectionPassword(typed);
          break;
        }
        if (ProtectionPasswordMatches(typed)) break;
        if (QMessageBox::critical(this, QStringLiteral("KOV"),
                                  QStringLiteral("The password is not correct.  Do you wish to reenter it?"),
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
          return;
      }
      Workspace.Document.Protected = !Workspace.Document.Protected;
      ShowProtection();
      Workspace.DocumentSaved = false;
    });
    protect->setCheckable(true);
  }
  // The selection itself loses its trailing line breaks before the captions
  // are chosen, so that the commands act on what the captions describe.
  TOwnerDrawMemo* pane = ActiveMemo();
  {
    const QTextCursor c = pane->textCursor();
    const std::string selected = ToEngineText(c.selection().toPlainText());
    size_t keep = selected.size();
    while (keep > 0 && static_cast<unsigned char>(selected[keep - 1]) < 14) --keep;
    if (c.hasSelection() && keep < selected.size())
      SetPaneSelection(pane, PaneSelStart(pane), static_cast<int>(keep));
  }
  const std::string sel = ToEngineText(pane->textCursor().selection().toPlainText());
  const bool locked = pane->isReadOnly() || Workspace.Document.Protected;
  TEditorMenuState st = EditorMenuState(sel, QApplication::clipboard()->mimeData() &&
                                                 QApplication::clipboard()->mimeData()->hasText(),
                                        Run.DistributableMode);
  // A protected text takes nothing from the clipboard.
  if (locked) st.PasteEnabled = false;
  auto item = [this](const char* name) { return popup_->findChild<QAction*>(QString::fromLatin1(name)); };
  const QTextCharFormat cf = ActiveMemo()->textCursor().charFormat();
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
    if (n == QLatin1String("Cut1")) a->setEnabled(st.HasSelection && !locked);
    if (n == QLatin1String("Copy1") || n == QLatin1String("Printselection1"))
      a->setEnabled(st.HasSelection);
    if (n == QLatin1String("Paste1")) a->setEnabled(st.PasteEnabled);
    if (n == QLatin1String("ProtectIt")) a->setChecked(Workspace.Document.Protected);
  }
  // The bookmarks of the text, by name, after the fifteen fixed items.
  const QList<QAction*> all = popup_->actions();
  for (int i = 15; i < all.size(); ++i) {
    popup_->removeAction(all[i]);
    all[i]->deleteLater();
  }
  std::vector<TCompileState::TBookmarkRec> marks = Compilation.Bookmarks;
  if (!marks.empty()) {
    std::stable_sort(marks.begin(), marks.end(),
                     [](const auto& a, const auto& b) { return a.Name < b.Name; });
    popup_->addSeparator();
    for (const auto& m : marks) {
      QAction* a = popup_->addAction(FromEngineText(m.Name));
      a->setObjectName(QStringLiteral("Bookmark"));
      a->setData(m.Line);
      const int line = m.Line;
      connect(a, &QAction::triggered, this, [this, line] { GoToLine(line); });
    }
  }
  (void)item;
  return popup_;
}

void TEquationForm::VariableInfo1Click() {
  const QTextCursor c = ActiveMemo()->textCursor();
  const std::string sel = ToEngineText(c.selectedText());
  const std::string name = VariableNameInSelection(sel);
  const int caret = PaneSelStart(ActiveMemo());
  auto runFrameCommand = [this] {
    if (QAction* a = FrameItem(this, "VariableInformation1")) a->trigger();
  };
  if (name.empty()) {
    runFrameCommand();
    return;
  }
  // The main program, or the Module or Subprogram whose text holds the caret.
  {
    const TCurrentProblemScope keep;
    for (size_t i = 0; i < Workspace.ProblemList.size(); ++i) {
      TProblemRec* p = Workspace.ProblemList[i];
      if (!p) continue;
      const bool main = p == Workspace.MainProblem;
      if (!main && (caret < p->Model.TextStart || caret > p->Model.TextEnd)) continue;
      keep.Switch(p);
      const int savedError = Run.ErrorCode;
      const int found = FindVarIndex(name);
      Run.ErrorCode = savedError;
      if (found <= 0) continue;
      TFormatSolnDlg dlg(this);
      dlg.SetCompactLayout(true);
      const std::string caption = main ? sel : p->Model.Name + ": " + sel;
      // The key-variable box and its comment come as the Solution window
      // would give them: on its Main or Key Variables tab.
      std::string tab;
      if (auto* solution = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution)))
        tab = solution->TabCaption();
      if (dlg.OpenVariable(static_cast<int>(i), found, tab, caption)) {
        dlg.exec();
        return;
      }
    }
  }
  // A Function or Procedure of the text whose body holds the caret.
  for (int r = 1; r <= Workspace.RoutineCount && r < static_cast<int>(Workspace.RoutineTable.size()); ++r) {
    const TRoutineRec* routine = Workspace.RoutineTable[r].get();
    if (!routine || routine->LibraryRoutine || routine->EndPos <= 0) continue;
    if (caret < routine->HeaderStart || caret > routine->EndPos) continue;
    int32_t kind = 0;
    Extended value = 0;
    const int32_t local = FindLocalVar(UpperAscii(name), r, kind, value);
    if (local < 0) continue;
    TFormatSolnDlg dlg(this);
    dlg.SetCompactLayout(true);
    if (dlg.OpenLocal(r, local)) {
      dlg.setWindowTitle(FromEngineText(routine->Name + ": " + sel));
      dlg.exec();
      return;
    }
  }
  runFrameCommand();
}

void TEquationForm::EnterUnits1Click() {
  std::string units;
  if (AskUnits) {
    if (!AskUnits(units)) return;
  } else {
    TSelUnitsDlg dlg(this);
    // Beside the mouse, kept on the screen.
    const QPoint at = QCursor::pos();
    QRect r(QPoint(at.x(), std::max(10, at.y() - dlg.height() / 2)), dlg.size());
    if (const QScreen* screen = QGuiApplication::screenAt(at)) {
      const QRect area = screen->geometry();
      if (r.bottom() > area.bottom()) r.moveBottom(area.bottom() - 25);
      if (r.right() > area.right()) r.moveLeft(r.left() - r.width() - 5);
    }
    dlg.move(r.topLeft());
    if (dlg.exec() != QDialog::Accepted || dlg.SelectedUnits.empty()) return;
    units = dlg.SelectedUnits;
  }
  TOwnerDrawMemo* pane = ActiveMemo();
  if (pane->isReadOnly()) return;
  QTextCursor c = pane->textCursor();
  // Bare after "(" or the list separator, else in square brackets.
  const std::string text = UnitsInsertText(lines_.Text(), PaneSelStart(pane), units, Settings.ListSeparator);
  SaveUndoSnapshot();
  c.insertText(FromEngineText(text));
  pane->setTextCursor(c);
}

void TEquationForm::Copy1Click() {
  TOwnerDrawMemo* pane = ActiveMemo();
  QTextCursor c = pane->textCursor();
  if (!c.hasSelection()) return;
  // The selection loses a final line break.
  if (c.selectionEnd() - c.selectionStart() > 2 && c.selectedText().endsWith(QChar(0x2029))) {
    const int start = c.selectionStart();
    const int end = c.selectionEnd() - 1;
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    pane->setTextCursor(c);
  }
  pane->copy();
  if (Commands.Frame.MacroRecording)
    RecordMacroLine(CopyMacroLine(lines_.Text(), PaneSelStart(pane), PaneSelStart(pane) + PaneSelLength(pane)));
}

// ---- Printing -----------------------------------------------------------------

void TEquationForm::Print() {
  const int screenPpi = memo_->logicalDpiX() > 0 ? memo_->logicalDpiX() : 96;
  PrintEquationsText(lines_.Text(), tabs_.Tabs, screenPpi);
}

void TEquationForm::PrintSelectionIntoJob() {
  if (!JobDevice()) return;
  std::array<QFont, 4> fonts;
  fonts.fill(JobFont(pfNormal));
  const QFontMetrics m(fonts[1]);
  const std::string sel = ToEngineText(ActiveMemo()->textCursor().selection().toPlainText());
  std::vector<TPrintPiece> pieces = LayoutSelectionPrint(
      sel, [&](const std::string& t) { return m.horizontalAdvance(FromEngineText(t)); }, Commands.Print.Job.PrintLeftMargin,
      Commands.Print.Job.PrintPageWidth);
  int lastLine = 0;
  for (TPrintPiece& piece : pieces) {
    piece.X -= Commands.Print.Job.PrintLeftMargin;
    lastLine = std::max(lastLine, piece.Line);
  }
  PlayPrintPieces(pieces, lastLine, fonts);
}

bool TEquationForm::Print(QPrinter& printer, int* pages) {
  return PrintAlone(printer, [this] { Print(); }, pages);
}

bool TEquationForm::PrintSelection(QPrinter& printer, int* pages) {
  return PrintAlone(printer, [this] { PrintSelectionIntoJob(); }, pages);
}

bool TEquationForm::PrintToPdf(const QString& fileName, bool selectionOnly, int* pages) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(fileName);
  if (!(selectionOnly ? PrintSelection(printer, pages) : Print(printer, pages))) return false;
  return QFileInfo(fileName).size() > 0;
}

void TEquationForm::Printselection1Click() {
  if (!ActiveMemo()->textCursor().hasSelection()) return;
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("Print Selection"));
  if (dialog.exec() != QDialog::Accepted) return;
  PrintSelection(printer);
}

}  // namespace kov
