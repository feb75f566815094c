#include "views/ui/ReportForm.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QAbstractTextDocumentLayout>
#include <QActionGroup>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QSyntaxHighlighter>
#include <QFontDialog>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/CommandState.h"
#include "app/DocumentFile.h"
#include "app/PrintJob.h"
#include "core/QuotedParam.h"
#include "core/ui/QuietFileDialogs.h"
#include "core/ui/UnkeptText.h"
#include "core/ui/WindowPrint.h"
#include "core/FileReplace.h"
#include "core/ui/CompilingDialogs.h"
#include "core/Messages.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "platform/KeyboardState.h"
#include "platform/TextCodec.h"
#include "platform/TextPositions.h"
#include "views/Hyperlink.h"
#include "views/NameTypesetting.h"
#include "views/ui/EquationForm.h"
#include "views/ui/InsertVarDlg.h"
#include "views/ui/LinkLook.h"
#include "views/ui/ReportRichText.h"
#include "views/ui/SetTabsDlg.h"
#include "core/Rounding.h"
#include "core/StateRegistry.h"
#include "core/BinaryIO.h"

namespace kov {

namespace {

// The one character of a field whose text is empty (a zero-width space): it
// carries the field in the text and is left out of exported text.
constexpr char16_t FieldPlaceholder = u'\u200B';

// The report's font size box. What is typed is judged when the user is done
// (Enter, or leaving the box), not keystroke by keystroke, so that typing 14
// does not first make the text 1 point high. A size that is no whole number
// ("14,5", "14.5", "x") is refused with a message and the text keeps its
// size; a comma or point is never taken as a grouping character, which made
// "14,5" a size of 145 points.
class TFontSizeBox final : public QSpinBox {
 public:
  explicit TFontSizeBox(QWidget* parent) : QSpinBox(parent) {
    setKeyboardTracking(false);
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    setLocale(plain);
  }

 protected:
  // Only plain digits are a size (the spin box's own reading would drop a
  // comma or point as a grouping character); anything else may stand in the
  // box while the user types and is refused at Enter.
  QValidator::State validate(QString& input, int&) const override {
    bool whole = false;
    const int v = input.trimmed().toInt(&whole);
    return whole && v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
  }
  int valueFromText(const QString& text) const override {
    bool whole = false;
    const int v = text.trimmed().toInt(&whole);
    return whole ? v : value();
  }
  QString textFromValue(int v) const override { return QString::number(v); }
  void fixup(QString& input) const override {
    const QString typed = input.trimmed();
    bool whole = false;
    typed.toInt(&whole);
    if (whole || typed.isEmpty() || typed == told_) return;
    // Said once for what was typed: the box asks again when it loses the
    // focus after Enter.
    told_ = typed;
    const std::string message = "'" + ToEngineText(typed) + "' is not a valid integer value.";
    QTimer::singleShot(0, [message] { DisplayMessage(message, 0, true); });
  }
  void focusInEvent(QFocusEvent* e) override {
    told_.clear();
    QSpinBox::focusInEvent(e);
  }

 private:
  mutable QString told_;
};


// The report window whose text travels with the document.
TReportForm* DocumentReport = nullptr;
TStatePartRegistration documentReportPart{
    StateStartValues("LiveWindows", "", TStateKind::Singleton, slViewsUi, 0, DocumentReport)};

// Pixels between the edge of the text control and its text.
constexpr int TextInset = 6;

}  // namespace

TReportVariable ReportVariable(int varIndex) {
  TReportVariable v;
  TProblemRec* p = Workspace.MainProblem;
  if (!p) return v;
  if (TVariableRec* var = p->Var(varIndex)) {
    v.Name = var->Name;
    v.Value = var->Value;
    v.Units = var->Units;
    v.Format = var->Format;
    v.FirstUse = var->FirstUse;
  }
  return v;
}

// ---------------------------------------------------------------------------
// The text control

TReportEdit::TReportEdit(QWidget* parent) : TOLEEdit(parent) {
  setObjectName(QStringLiteral("ReportEdit"));
  setAcceptRichText(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setTabChangesFocus(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  document()->setDocumentMargin(TextInset);
  new TLinkLookHighlighter(document());  // links look like links; the look is not part of the text
}

void TReportEdit::InsertFieldText(QTextCursor& c, int kind, int varIndex) {
  const TReportFieldText f = ReportFieldText(kind, ReportVariable(varIndex));
  QTextCharFormat base = c.charFormat();
  base.setVerticalAlignment(QTextCharFormat::AlignNormal);
  base.clearProperty(ReportHiddenProperty);
  base.setProperty(ReportFieldProperty, QString::fromStdString(FieldStartMarker(kind, varIndex) + "#" +
                                                               std::to_string(NextFieldNumber())));
  const int start = c.position();
  QString text = FromEngineText(f.Text);
  // A field with nothing to show yet (the units of a variable without units)
  // still needs a character to carry it, or the units given later would
  // have no place to appear.
  if (text.isEmpty()) text = QString(QChar(FieldPlaceholder));
  // The runs count the engine text's characters; the document its units.
  const TTextPositionMap at(text);
  for (const TReportRun& r : f.Runs)
    if (r.Kind == TReportRunKind::Symbol && r.Start >= 0 && r.Start < static_cast<int>(f.Text.size()) &&
        at.ToEditor(r.Start) < text.size())
      text[at.ToEditor(r.Start)] =
          QChar(static_cast<char16_t>(SymbolCharToUnicode(static_cast<unsigned char>(f.Text[r.Start]))));
  c.insertText(text, base);
  for (const TReportRun& r : f.Runs) {
    if (r.Kind == TReportRunKind::Symbol) continue;
    int from = 0, length = 0;
    at.RangeToEditor(r.Start, r.Length, from, length);
    QTextCursor s(document());
    s.setPosition(start + from);
    s.setPosition(start + from + length, QTextCursor::KeepAnchor);
    QTextCharFormat sub;
    sub.setVerticalAlignment(r.Kind == TReportRunKind::Subscript ? QTextCharFormat::AlignSubScript
                                                                 : QTextCharFormat::AlignSuperScript);
    s.mergeCharFormat(sub);
  }
}

void TReportEdit::InsertValueField(int kind, int varIndex, bool addBlanks) {
  QTextCursor c = textCursor();
  c.beginEditBlock();
  c.removeSelectedText();
  InsertFieldText(c, kind, varIndex);
  // Typing after the field is ordinary text again.
  QTextCharFormat plain = c.charFormat();
  plain.clearProperty(ReportFieldProperty);
  plain.setVerticalAlignment(QTextCharFormat::AlignNormal);
  if (addBlanks) c.insertText(QStringLiteral("  "), plain);
  c.setCharFormat(plain);
  c.endEditBlock();
  setTextCursor(c);
  setCurrentCharFormat(plain);
  const bool known = std::any_of(ValueFields.begin(), ValueFields.end(),
                                 [&](const TValueFieldRec& r) { return r.VarIndex == varIndex; });
  if (!known) {
    TValueFieldRec rec;
    rec.VarIndex = varIndex;
    ValueFields.push_back(rec);
  }
}

std::vector<TReportEdit::TFieldSpan> TReportEdit::FindFields() const {
  std::vector<TFieldSpan> out;
  QString previous;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid()) continue;
      const QString field = f.charFormat().property(ReportFieldProperty).toString();
      if (field.isEmpty()) {
        previous.clear();
        continue;
      }
      int kind = 0, var = 0;
      if (!ParseFieldStart(MarkerOfField(field.toStdString()), kind, var)) continue;
      // Sub- and superscript runs split one field into several fragments.
      if (!out.empty() && out.back().End == f.position() && field == previous) {
        out.back().End = f.position() + f.length();
      } else {
        out.push_back({f.position(), f.position() + f.length(), kind, var});
      }
      previous = field;
      if (out.size() > 2001) return out;
    }
    previous.clear();
  }
  return out;
}

void TReportEdit::RefreshValueFields() {
  if (document()->isEmpty()) return;
  QTextCursor saved = textCursor();
  const bool modified = document()->isModified();
  setUpdatesEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool quiet = Quiet;
  Quiet = true;
  std::vector<TFieldSpan> fields = FindFields();
  // From the end, so that earlier positions stay valid.
  for (auto f = fields.rbegin(); f != fields.rend(); ++f) {
    auto rec = std::find_if(ValueFields.begin(), ValueFields.end(),
                            [&](const TValueFieldRec& r) { return r.VarIndex == f->VarIndex; });
    if (rec == ValueFields.end()) continue;
    rec->FieldStart = f->Start;
    rec->FieldEnd = f->End;
    if (!FieldChanged(f->Kind, *rec, ReportVariable(f->VarIndex))) continue;
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    QTextCursor c(document());
    c.setPosition(f->Start);
    c.setPosition(f->End, QTextCursor::KeepAnchor);
    // A caret at the field's start stays before the new text (an insertion
    // at a cursor's place would carry it past the field).
    const bool caretAtStart = !saved.hasSelection() && saved.position() == f->Start;
    c.beginEditBlock();
    c.removeSelectedText();
    InsertFieldText(c, f->Kind, f->VarIndex);
    c.endEditBlock();
    if (caretAtStart) saved.setPosition(f->Start);
    setReadOnly(readOnly);
  }
  for (TValueFieldRec& rec : ValueFields) RefreshFieldRec(rec, ReportVariable(rec.VarIndex));
  setTextCursor(saved);
  // A refresh is no change of the user's.
  document()->setModified(modified);
  Quiet = quiet;
  setUpdatesEnabled(true);
  QApplication::restoreOverrideCursor();
}

void TReportEdit::RebuildValueFields() {
  ValueFields.clear();
  const int count = Workspace.MainProblem ? Workspace.MainProblem->Model.VariableCount : 0;
  for (const TFieldSpan& f : FindFields()) {
    if (f.VarIndex < 1 || f.VarIndex > count) continue;
    if (std::any_of(ValueFields.begin(), ValueFields.end(),
                    [&](const TValueFieldRec& r) { return r.VarIndex == f.VarIndex; }))
      continue;
    TValueFieldRec rec;
    rec.VarIndex = f.VarIndex;
    const TReportVariable v = ReportVariable(f.VarIndex);
    rec.Name = v.Name;
    rec.Format = v.Format;
    ValueFields.push_back(rec);
  }
  QTextCursor c(document());
  setTextCursor(c);
}

std::string TReportEdit::HoverText(int p) {
  for (const TFieldSpan& f : FindFields())
    if (p >= f.Start && p <= f.End) return FieldHoverText(ReportVariable(f.VarIndex));
  return std::string();
}

std::string TReportEdit::ExportText() const { return ToEngineText(toPlainText().remove(FieldPlaceholder)); }

TRichText TReportEdit::RichText() const { return RichTextOfDocument(document()); }

void TReportEdit::SetRichText(const TRichText& r) {
  const bool quiet = Quiet;
  Quiet = true;
  LoadRichText(document(), r);
  RebuildValueFields();
  Quiet = quiet;
}

void TReportEdit::mousePressEvent(QMouseEvent* e) {
  pressPos_ = e->button() == Qt::LeftButton ? cursorForPosition(e->position().toPoint()).position() : -1;
  TOLEEdit::mousePressEvent(e);
}

void TReportEdit::mouseReleaseEvent(QMouseEvent* e) {
  TOLEEdit::mouseReleaseEvent(e);
  if (e->button() != Qt::LeftButton || pressPos_ < 0 || textCursor().hasSelection()) return;
  const int p = cursorForPosition(e->position().toPoint()).position();
  if (p != pressPos_ || !OnURLClick) return;
  int first = 0, end = 0;
  const QString plain = toPlainText();
  const TTextPositionMap at(plain);
  const std::string link = LinkAt(ToEngineText(plain), at.ToEngine(p), first, end);
  if (link.empty()) return;
  QTextCursor c(document());
  c.setPosition(at.ToEditor(first));
  c.setPosition(at.ToEditorEnd(end), QTextCursor::KeepAnchor);
  setTextCursor(c);
  OnURLClick(link.substr(0, 255));
}

void TReportEdit::KeepOutOfFields(int from, int to) {
  QTextCursor c(document());
  bool joined = false;
  for (int p = from; p < to; ++p) {
    c.setPosition(p + 1);
    QTextCharFormat f = c.charFormat();  // of the character at p
    if (!f.hasProperty(ReportFieldProperty)) continue;
    f.clearProperty(ReportFieldProperty);
    if (!joined) {
      // One undo step with the typing.
      c.joinPreviousEditBlock();
      joined = true;
    }
    c.setPosition(p);
    c.setPosition(p + 1, QTextCursor::KeepAnchor);
    c.setCharFormat(f);
    c.clearSelection();
  }
  if (joined) c.endEditBlock();
}

void TReportEdit::KeepFieldWhole() {
  QTextCursor c = textCursor();
  int from = c.selectionStart(), to = c.selectionEnd();
  const bool selection = c.hasSelection();
  for (const TFieldSpan& f : FindFields()) {
    if (!selection) {
      // A field is one unit: typing inside it goes after it.
      if (from > f.Start && from < f.End) from = to = f.End;
      continue;
    }
    // A selection that takes part of a field takes all of it.
    if (from > f.Start && from < f.End) from = f.Start;
    if (to > f.Start && to < f.End) to = f.End;
  }
  if (from == c.selectionStart() && to == c.selectionEnd()) return;
  c.setPosition(from);
  c.setPosition(to, QTextCursor::KeepAnchor);
  setTextCursor(c);
}

void TReportEdit::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
    setOverwriteMode(!overwriteMode());
  } else if (e->matches(QKeySequence::Paste) && OnPaste && !isReadOnly()) {
    OnPaste();
  } else {
    // Text typed beside or inside a field takes the format of the character
    // before it, field and all; it must stay the user's text, which the next
    // refresh would otherwise replace with the field.
    const QString typed = e->text();
    const bool typing = !isReadOnly() && !typed.isEmpty() && typed.at(0).isPrint();
    if (typing) KeepFieldWhole();
    const int from = textCursor().selectionStart();
    TOLEEdit::keyPressEvent(e);
    if (typing) KeepOutOfFields(from, textCursor().position());
  }
  if (OnKeyDown) OnKeyDown();
}

namespace {

// The width in screen pixels that the report's text has on a printed page:
// from half an inch in on the left to a quarter inch from the right edge (as
// Print lays it out), on the printer's page when one is chosen, else on a
// Letter page.
double ReportPageTextWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double screenPpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
  const auto& job = Commands.Print.Job;
  if (job.PrintPixelsPerInch > 0 && job.PrintPageWidth > 0)
    return (job.PrintPageWidth - job.PrintPixelsPerInch * 0.75) * screenPpi / job.PrintPixelsPerInch;
  return (8.5 - 0.75) * screenPpi;
}

// Pictures in From..To wider than Page are shown at that width, their
// proportions kept; the picture itself keeps all its pixels (a print is as
// sharp as the copy was).
void FitPicturesToWidth(QTextDocument* doc, int from, int to, double page) {
  if (page <= 0 || to <= from) return;
  for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (frag.position() + frag.length() <= from || frag.position() >= to) continue;
      if (!frag.charFormat().isImageFormat()) continue;
      QTextImageFormat f = frag.charFormat().toImageFormat();
      double w = f.width(), h = f.height();
      if (w <= 0 || h <= 0) {
        const QImage image = qvariant_cast<QImage>(doc->resource(QTextDocument::ImageResource, QUrl(f.name())));
        w = image.width();
        h = image.height();
      }
      if (w <= page || h <= 0) continue;
      f.setWidth(page);
      f.setHeight(h * page / w);
      QTextCursor c(doc);
      c.setPosition(frag.position());
      c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
      c.setCharFormat(f);
    }
  }
}

}  // namespace

void TReportEdit::insertFromMimeData(const QMimeData* source) {
  const int from = textCursor().selectionStart();
  TOLEEdit::insertFromMimeData(source);
  // A picture comes in as wide as the printed page's text at most, and no
  // wider than the window shows it (the report scrolls only up and down).
  double width = ReportPageTextWidth();
  const double shown = viewport()->width() - 2 * document()->documentMargin();
  if (shown >= 50) width = std::min(width, shown);
  FitPicturesToWidth(document(), from, textCursor().position(), width);
  KeepOutOfFields(from, textCursor().position());
}

namespace {
QString FirstDroppedFile(const QMimeData* m) {
  if (!m || !m->hasUrls()) return QString();
  for (const QUrl& u : m->urls())
    if (u.isLocalFile()) return u.toLocalFile();
  return QString();
}
}  // namespace

void TReportEdit::dragEnterEvent(QDragEnterEvent* e) {
  if (!FirstDroppedFile(e->mimeData()).isEmpty()) {
    e->acceptProposedAction();
    return;
  }
  TOLEEdit::dragEnterEvent(e);
}

void TReportEdit::dragMoveEvent(QDragMoveEvent* e) {
  if (!FirstDroppedFile(e->mimeData()).isEmpty()) {
    // A file goes in at the caret, as an import does: the pointer moving
    // over the text leaves the caret where the user put it.
    e->acceptProposedAction();
    return;
  }
  TOLEEdit::dragMoveEvent(e);
}

bool TReportEdit::DropFiles(const QMimeData* data) {
  const QString file = FirstDroppedFile(data);
  if (file.isEmpty() || !OnFileDropped) return false;
  OnFileDropped(file);
  return true;
}

void TReportEdit::dropEvent(QDropEvent* e) {
  if (DropFiles(e->mimeData())) {
    e->acceptProposedAction();
    return;
  }
  TOLEEdit::dropEvent(e);
}

// ---------------------------------------------------------------------------
// The ruler

TReportRuler::TReportRuler(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Ruler"));
  setFixedHeight(26);
  setFont(QFont(QStringLiteral("Arial"), 7));
  setMouseTracking(false);
}

void TReportRuler::ShowLayout(const TParagraphLayout& layout) {
  Marks = RulerMarks(layout, width());
  update();
}

void TReportRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const int baseY = height() - 9;
  p.setPen(palette().color(QPalette::Mid));
  p.drawLine(0, baseY, width(), baseY);
  p.setPen(palette().color(QPalette::WindowText));
  // A mark every eighth of an inch from the text's left edge, a number each inch.
  for (int i = 0;; ++i) {
    const int x = TextInset + i * 12;
    if (x > width()) break;
    const int len = i % 8 == 0 ? 6 : i % 4 == 0 ? 4 : 2;
    p.drawLine(x, baseY - len, x, baseY);
    if (i % 8 == 0 && i > 0) p.drawText(x + 2, baseY - 6, QString::number(i / 8));
  }
  auto marker = [&](TMarker kind, int left, bool down) {
    if (dragging_ == kind && kind != TMarker::Tab) left = dragLeft_;
    const int c = left + MarkerHalf;
    QPolygon tri;
    if (down) tri << QPoint(c - MarkerHalf, 0) << QPoint(c + MarkerHalf, 0) << QPoint(c, 7);
    else tri << QPoint(c - MarkerHalf, height() - 1) << QPoint(c + MarkerHalf, height() - 1) << QPoint(c, height() - 8);
    p.setBrush(palette().color(QPalette::Button));
    p.drawPolygon(tri);
  };
  marker(TMarker::First, Marks.FirstInd, true);
  marker(TMarker::Left, Marks.LeftInd, false);
  marker(TMarker::Right, Marks.RightInd, false);
  for (size_t i = 0; i < Marks.Tabs.size(); ++i) {
    int x = Marks.Tabs[i];
    if (dragging_ == TMarker::Tab && dragIndex_ == static_cast<int>(i)) x = dragLeft_;
    p.drawLine(x + MarkerHalf, baseY - 1, x + MarkerHalf, baseY + 6);
    p.drawLine(x + MarkerHalf, baseY + 6, x + MarkerHalf + 5, baseY + 6);
  }
}

void TReportRuler::mousePressEvent(QMouseEvent* e) {
  const int x = static_cast<int>(e->position().x());
  const int y = static_cast<int>(e->position().y());
  auto near = [&](int left) { return std::abs(x - (left + MarkerHalf)) <= MarkerHalf + 1; };
  dragging_ = TMarker::None;
  if (y < height() / 2 && near(Marks.FirstInd)) dragging_ = TMarker::First;
  else if (y >= height() / 2 && near(Marks.LeftInd)) dragging_ = TMarker::Left;
  else if (y >= height() / 2 && near(Marks.RightInd)) dragging_ = TMarker::Right;
  else
    for (size_t i = 0; i < Marks.Tabs.size(); ++i)
      if (near(Marks.Tabs[i])) {
        dragging_ = TMarker::Tab;
        dragIndex_ = static_cast<int>(i);
        break;
      }
  // The marker's centre moves to the mouse.
  dragLeft_ = x - MarkerHalf;
  update();
}

void TReportRuler::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_ == TMarker::None) return;
  dragLeft_ = static_cast<int>(e->position().x()) - MarkerHalf;
  update();
}

void TReportRuler::mouseReleaseEvent(QMouseEvent*) {
  const TMarker m = dragging_;
  dragging_ = TMarker::None;
  if (m != TMarker::None && OnDrop) OnDrop(m, dragIndex_, dragLeft_);
  update();
}

// ---------------------------------------------------------------------------
// The window

TReportForm::TReportForm(QMdiArea* area) : TGForm(area) {
  setObjectName(QStringLiteral("ReportForm"));
  setWindowTitle(QStringLiteral("Report Window"));
  edit_ = new TReportEdit(this);
  // What is typed or pasted is kept in Windows-1252 (a Greek letter in the
  // Symbol font): anything else becomes "?", said once for the window.
  connect(edit_, &QTextEdit::textChanged, this, [this] {
    if (UnkeptCharactersTold(edit_)) return;
    TellUnkeptText(WithSymbolLettersKept(edit_->toPlainText()), "report texts", edit_);
  });
  Ruler = new TReportRuler(this);
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  const int widths[4] = {120, 80, 70, 50};
  for (int i = 0; i < 4; ++i) {
    Panels[i] = new QLabel(this);
    Panels[i]->setMinimumWidth(widths[i]);
    if (i == 1 || i == 2) Panels[i]->setAlignment(Qt::AlignCenter);
    StatusBar->addWidget(Panels[i], i == 3 ? 1 : 0);
  }
  BuildToolBar();
  BuildPopup();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(StandardToolBar);
  layout->addWidget(FormatToolBar);
  layout->addWidget(Ruler);
  layout->addWidget(edit_, 1);
  layout->addWidget(StatusBar);
  RegisterWindow(this, wsReport);

  // The first paragraph's stops at 24 and 100 points; the typing attributes
  // are the editor's font.
  {
    StartParagraph();
    QFont f(FromEngineText(EquationFontFace(Settings.Preferences.ScreenFont)));
    f.setPointSize(std::max(6, EquationFontPoints(Settings.Preferences.ScreenFontSize)));
    edit_->document()->setDefaultFont(f);
    edit_->document()->setModified(false);
  }
  connect(edit_, &QTextEdit::cursorPositionChanged, this, &TReportForm::SelectionChange);
  connect(edit_, &QTextEdit::selectionChanged, this, &TReportForm::UpdateActions);
  connect(edit_, &QTextEdit::undoAvailable, this, &TReportForm::UpdateActions);
  connect(edit_, &QTextEdit::currentCharFormatChanged, this, [this] { SelectionChange(); });
  connect(edit_->document(), &QTextDocument::contentsChanged, this, [this] {
    // RichEditChange: the user's changes, not a refresh or a load.
    if (!edit_->Quiet && edit_->document()->isModified()) Workspace.DocumentSaved = false;
  });
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TReportForm::UpdateActions);
  edit_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(edit_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ReportPopUp->popup(edit_->viewport()->mapToGlobal(at)); });
  edit_->OnURLClick = [this](const std::string& link) { RichEditUrlClick(link); };
  edit_->OnFileDropped = [this](const QString& file) { ImportFile(file); };
  edit_->OnKeyDown = [this] { ShowKeyStates(); };
  edit_->OnPaste = [this] { EditPaste(); };
  Ruler->OnDrop = [this](TReportRuler::TMarker m, int index, int left) { RulerDrop(m, index, left); };

  DocumentReport = this;
  DocumentHooks().StoreReportText = [] {
    if (DocumentReport) DocumentReport->StoreText();
  };
  DocumentHooks().ReportTextReplaced = [] {
    if (DocumentReport) DocumentReport->LoadText();
  };
  if (QMdiSubWindow* sub = SubWindow()) {
    sub->setGeometry(20, 40, 745, 420);
    // A child of the frame gets no activation event of its own when the
    // user moves between the frame's windows: its sub-window says so.
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates now) {
      if ((now & Qt::WindowActive) && !(was & Qt::WindowActive)) FormActivate();
    });
  } else {
    resize(745, 420);
  }
  SelectionChange();
  UpdateActions();
}

TReportForm::~TReportForm() {
  if (DocumentReport == this) {
    DocumentReport = nullptr;
    DocumentHooks().StoreReportText = nullptr;
    DocumentHooks().ReportTextReplaced = nullptr;
  }
  UnregisterWindow(this);
}

void TReportForm::BuildToolBar() {
  StandardToolBar = new QToolBar(this);
  StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
  StandardToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  StandardToolBar->setIconSize(QSize(16, 16));
  QToolBar* bar = StandardToolBar;
  auto add = [this, &bar](const char* name, const QString& text, const QString& hint, auto slot,
                          bool checkable = false) {
    QAction* a = bar->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    a->setCheckable(checkable);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  ImportButton = add("ImportButton", QStringLiteral("Import"), QStringLiteral("Import an existing file"),
                     [this] { FileOpen(); });
  ImportButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  ExportButton = add("ExportButton", QStringLiteral("Export"), QStringLiteral("Export report"), [this] { FileExport(); });
  PrintButton = add("PrintButton", QStringLiteral("Print"), QStringLiteral("Print"), [this] { FilePrint(); });
  PrintButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  StandardToolBar->addSeparator();
  CutButton = add("CutButton", QStringLiteral("Cut"), QStringLiteral("Cut"), [this] { EditCut(); });
  CopyButton = add("CopyButton", QStringLiteral("Copy"), QStringLiteral("Copy"), [this] { EditCopy(); });
  PasteButton = add("PasteButton", QStringLiteral("Paste"), QStringLiteral("Paste"), [this] { EditPaste(); });
  UndoButton = add("UndoButton", QStringLiteral("Undo"), QStringLiteral("Undo"), [this] { EditUndo(); });
  for (QAction* a : {ImportButton, PrintButton}) a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(ImportButton);
  addAction(PrintButton);
  {
    // Ctrl+N empties the report.
    auto* n = new QAction(this);
    n->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    n->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(n, &QAction::triggered, this, &TReportForm::FileNew);
    addAction(n);
  }
  StandardToolBar->addSeparator();
  InsertKOVVarBtn = add("InsertKOVVarBtn", QStringLiteral("Var"), QStringLiteral("Insert KOV variable"),
                        [this] { InsertKOVVarBtnClick(); });
  ShowHideHiddenBtn = add("ShowHideHiddenBtn", QStringLiteral("Hidden"), QStringLiteral("Show hidden text"),
                          [this] { ToggleHiddenText(); }, true);
  // The text's formatting on a second row, so that a narrow window shows it all.
  FormatToolBar = new QToolBar(this);
  FormatToolBar->setObjectName(QStringLiteral("FormatToolBar"));
  FormatToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar = FormatToolBar;
  FontName = new QComboBox(FormatToolBar);
  FontName->setObjectName(QStringLiteral("FontName"));
  {
    std::vector<std::string> faces;
    for (const QString& f : QFontDatabase::families()) faces.push_back(ToEngineText(f));
    for (const std::string& f : ReportFontList(faces)) FontName->addItem(FromEngineText(f));
  }
  FontName->setMaximumWidth(160);
  FormatToolBar->addWidget(FontName);
  connect(FontName, &QComboBox::textActivated, this, &TReportForm::FontNameChange);
  FontSize = new TFontSizeBox(FormatToolBar);
  FontSize->setObjectName(QStringLiteral("FontSize"));
  FontSize->setRange(1, 1638);
  FormatToolBar->addWidget(FontSize);
  connect(FontSize, &QSpinBox::valueChanged, this, &TReportForm::FontSizeChange);
  ColorBox = new QComboBox(FormatToolBar);
  ColorBox->setObjectName(QStringLiteral("ColorBox"));
  for (int i = 0; i < 15; ++i) {
    QPixmap swatch(14, 14);
    const uint32_t c = ReportColourOfItem(i);
    swatch.fill(QColor((c >> 16) & 255, (c >> 8) & 255, c & 255));
    ColorBox->addItem(QIcon(swatch), QString::fromLatin1(ReportColourNames[i]));
  }
  FormatToolBar->addWidget(ColorBox);
  connect(ColorBox, &QComboBox::activated, this, &TReportForm::ColorBoxChange);
  FormatToolBar->addSeparator();
  auto style = [this](bool on, auto set) {
    if (updating_) return;
    QTextCharFormat f;
    set(f, on);
    edit_->mergeCurrentCharFormat(f);
  };
  BoldButton = add("BoldButton", QStringLiteral("B"), QStringLiteral("Bold"), [style](bool on) {
    style(on, [](QTextCharFormat& f, bool b) { f.setFontWeight(b ? QFont::Bold : QFont::Normal); });
  }, true);
  ItalicButton = add("ItalicButton", QStringLiteral("I"), QStringLiteral("Italic"), [style](bool on) {
    style(on, [](QTextCharFormat& f, bool b) { f.setFontItalic(b); });
  }, true);
  UnderlineButton = add("UnderlineButton", QStringLiteral("U"), QStringLiteral("Underline"), [style](bool on) {
    style(on, [](QTextCharFormat& f, bool b) { f.setFontUnderline(b); });
  }, true);
  add("FontButton", QStringLiteral("Font..."), QStringLiteral("Font"), [this] { SelectFont(); });
  Hilite = add("Hilite", QStringLiteral("Hi"), QStringLiteral("Hilight"), [this] { HiliteClick(); });
  SubScriptBtn = add("SubScriptBtn", QStringLiteral("x\u2082"), QStringLiteral("Subscript"),
                     [this] { SubScriptBtnClick(); }, true);
  SuperscriptBtn = add("SuperscriptBtn", QStringLiteral("x\u00B2"), QStringLiteral("Superscript"),
                       [this] { SuperscriptBtnClick(); }, true);
  FormatToolBar->addSeparator();
  LeftAlign = add("LeftAlign", QStringLiteral("Left"), QStringLiteral("Align left"), [this] { AlignButtonClick(0); }, true);
  CenterAlign = add("CenterAlign", QStringLiteral("Center"), QStringLiteral("Center"), [this] { AlignButtonClick(2); }, true);
  RightAlign = add("RightAlign", QStringLiteral("Right"), QStringLiteral("Align right"), [this] { AlignButtonClick(1); }, true);
  auto* group = new QActionGroup(this);
  for (QAction* a : {LeftAlign, CenterAlign, RightAlign}) group->addAction(a);
}

void TReportForm::BuildPopup() {
  ReportPopUp = new QMenu(this);
  ReportPopUp->setObjectName(QStringLiteral("ReportPopUp"));
  ReportPopUp->addAction(QStringLiteral("Insert Variable"), this, &TReportForm::InsertKOVVarBtnClick);
  ReportPopUp->addSeparator();
  ReportPopUp->addAction(QStringLiteral("Cut"), this, &TReportForm::EditCut);
  ReportPopUp->addAction(QStringLiteral("Copy"), this, &TReportForm::EditCopy);
  ReportPopUp->addAction(QStringLiteral("Paste"), this, &TReportForm::EditPaste);
  ReportPopUp->addAction(QStringLiteral("Undo"), this, &TReportForm::EditUndo);
  ReportPopUp->addSeparator();
  ReportPopUp->addAction(QStringLiteral("Select All"), this, &TReportForm::SelectAll);
  ReportPopUp->addAction(QStringLiteral("Tabs"), this, &TReportForm::Tabs1Click);
}

// ---- Following the selection

TParagraphLayout TReportForm::CurrentLayout() const {
  return LayoutOfParagraph(ParagraphOfBlock(edit_->textCursor().blockFormat()));
}

void TReportForm::ApplyLayout(const TParagraphLayout& l) {
  QTextCursor c = edit_->textCursor();
  const TRichParagraph now = ParagraphOfBlock(c.blockFormat());
  ApplyParagraph(c, ParagraphOfLayout(l, now.Align));
}

void TReportForm::SelectionChange() {
  updating_ = true;
  const QTextCursor c = edit_->textCursor();
  Ruler->ShowLayout(CurrentLayout());
  const QTextCharFormat f = edit_->currentCharFormat();
  TSelectionFacts facts;
  facts.Bold = f.fontWeight() >= QFont::Bold;
  facts.Italic = f.fontItalic();
  facts.Underline = f.fontUnderline();
  facts.HasSelection = c.hasSelection();
  facts.Script = f.verticalAlignment() == QTextCharFormat::AlignSubScript     ? -1
                 : f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
                                                                              : 0;
  facts.Align = ParagraphOfBlock(c.blockFormat()).Align;
  facts.Colour = f.hasProperty(QTextFormat::ForegroundBrush) ? (f.foreground().color().rgb() & 0xFFFFFF) : 0;
  const TReportButtons b = ButtonsForSelection(facts);
  BoldButton->setChecked(b.Bold);
  ItalicButton->setChecked(b.Italic);
  UnderlineButton->setChecked(b.Underline);
  SubScriptBtn->setChecked(b.Subscript);
  SuperscriptBtn->setChecked(b.Superscript);
  LeftAlign->setChecked(b.LeftAlign);
  RightAlign->setChecked(b.RightAlign);
  CenterAlign->setChecked(b.CenterAlign);
  ColorBox->setCurrentIndex(b.ColourIndex);
  const qreal size = f.fontPointSize() > 0 ? f.fontPointSize() : edit_->document()->defaultFont().pointSizeF();
  FontSize->setValue(static_cast<int>(size + 0.5));
  QString face = f.fontFamilies().toStringList().value(0);
  if (face.isEmpty()) face = edit_->document()->defaultFont().family();
  const int at = FontName->findText(face);
  if (at >= 0) FontName->setCurrentIndex(at);
  else FontName->setEditText(face);
  const int line = c.blockNumber();
  Panels[0]->setText(
      FromEngineText(CursorPanelText(line, TTextPositionMap(c.block().text()).ToEngine(c.positionInBlock()))));
  Panels[1]->setText(FromEngineText(InsertPanelText(!edit_->overwriteMode())));
  Panels[3]->setText(f.hasProperty(ReportFieldProperty) ? FromEngineText(edit_->HoverText(c.position()))
                                                        : QString());
  updating_ = false;
  UpdateActions();
}

void TReportForm::UpdateActions() {
  const TReportActions a = ReportActionStates(edit_->textCursor().hasSelection(),
                                              edit_->document()->isUndoAvailable(), edit_->canPaste());
  CutButton->setEnabled(a.Cut);
  CopyButton->setEnabled(a.Copy);
  PasteButton->setEnabled(a.Paste);
  UndoButton->setEnabled(a.Undo);
  ExportButton->setEnabled(a.Export);
}

// ---- Formatting

void TReportForm::FontNameChange(const QString& face) {
  if (updating_) return;
  if (IsFontSeparator(ToEngineText(face))) {
    UI().Beep();
    SelectionChange();
    return;
  }
  QTextCharFormat f;
  f.setFontFamilies({face});
  edit_->mergeCurrentCharFormat(f);
}

void TReportForm::SelectFont() {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, edit_->currentCharFormat().font(), this);
  if (!ok) return;
  QTextCharFormat f;
  f.setFont(chosen, QTextCharFormat::FontPropertiesSpecifiedOnly);
  edit_->mergeCurrentCharFormat(f);
  SelectionChange();
  edit_->setFocus();
}

void TReportForm::FontSizeChange(int points) {
  if (updating_) return;
  QTextCharFormat f;
  f.setFontPointSize(points);
  edit_->mergeCurrentCharFormat(f);
}

void TReportForm::ColorBoxChange(int item) {
  if (updating_) return;
  const uint32_t c = ReportColourOfItem(item);
  QTextCharFormat f;
  f.setForeground(QColor((c >> 16) & 255, (c >> 8) & 255, c & 255));
  edit_->mergeCurrentCharFormat(f);
}

void TReportForm::AlignButtonClick(int align) {
  if (updating_) return;
  QTextCursor c = edit_->textCursor();
  TRichParagraph p = ParagraphOfBlock(c.blockFormat());
  p.Align = static_cast<int8_t>(align);
  ApplyParagraph(c, p);
  SelectionChange();
}

void TReportForm::HiliteClick() {
  QTextCursor c = edit_->textCursor();
  const QTextCharFormat now = c.charFormat();
  const bool lit = now.hasProperty(QTextFormat::BackgroundBrush) && now.background().style() != Qt::NoBrush &&
                   (now.background().color().rgb() & 0xFFFFFF) == 0xFFFF00;
  QTextCharFormat f;
  if (lit) f.setBackground(Qt::white);
  else f.setBackground(QColor(0xFF, 0xFF, 0x00));
  c.mergeCharFormat(f);
  c.clearSelection();
  edit_->setTextCursor(c);
}

void TReportForm::ToggleScript(int script) {
  if (updating_) return;
  const QTextCharFormat now = edit_->currentCharFormat();
  QTextCharFormat f;
  // A raised or lowered selection goes back to the base line.
  if (now.verticalAlignment() != QTextCharFormat::AlignNormal) f.setVerticalAlignment(QTextCharFormat::AlignNormal);
  else f.setVerticalAlignment(script < 0 ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignSuperScript);
  edit_->mergeCurrentCharFormat(f);
  SelectionChange();
}

void TReportForm::SubScriptBtnClick() { ToggleScript(-1); }
void TReportForm::SuperscriptBtnClick() { ToggleScript(1); }

void TReportForm::RulerDrop(TReportRuler::TMarker m, int index, int left) {
  TParagraphLayout l = CurrentLayout();
  const int half = TReportRuler::MarkerHalf;
  switch (m) {
    case TReportRuler::TMarker::First: l = DropFirstIndent(l, left, half); break;
    case TReportRuler::TMarker::Left: l = DropLeftIndent(l, left, half); break;
    case TReportRuler::TMarker::Right: l = DropRightIndent(l, left, half, Ruler->width()); break;
    case TReportRuler::TMarker::Tab: l = DropTab(l, index, left); break;
    case TReportRuler::TMarker::None: return;
  }
  ApplyLayout(l);
  SelectionChange();
}

// ---- Commands

// An empty report starts with stops at 24 and 100 points, at start-up and
// whenever its text is emptied again.
void TReportForm::StartParagraph() {
  QTextDocument* doc = edit_->document();
  // Not an edit the user could undo.
  const bool undo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);
  QTextCursor c(doc);
  TRichParagraph p;
  p.Tabs = {24 * 20, 100 * 20};
  ApplyParagraph(c, p);
  doc->setUndoRedoEnabled(undo);
}

void TReportForm::FileNew() {
  const bool quiet = edit_->Quiet;
  edit_->Quiet = true;
  edit_->Clear();
  StartParagraph();
  edit_->Quiet = quiet;
  edit_->ValueFields.clear();
  edit_->document()->setModified(false);
}

bool TReportForm::ImportFile(const QString& name) {
  QFile f(name);
  // A pipe, a device or a kernel file (/proc) would hold the program.
  if (!NonRegularFileKind(ToFileName(name)).empty() || !f.open(QIODevice::ReadOnly)) {
    DisplayFileMessage(FileMessageText(515, 1, Utf8Prefix(ToFileName(name), 120)), 4, true);
    return false;
  }
  const QByteArray bytes = f.readAll();
  const TRichText r = ReportImportText(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
  QTextCursor c = edit_->textCursor();
  c.beginEditBlock();
  c.removeSelectedText();
  InsertRichText(c, r);
  c.endEditBlock();
  edit_->setTextCursor(c);
  edit_->document()->setModified(true);
  Workspace.DocumentSaved = false;
  edit_->RebuildValueFields();
  edit_->setTextCursor(c);
  return true;
}

bool TReportForm::ExportFile(const QString& name) {
  const TRichText r = edit_->RichText();
  const bool rtf = UpperAscii(ToEngineText(QFileInfo(name).suffix())) == "RTF";
  const std::string bytes = rtf ? ReportRtfForExport(r) : TextToUtf8(ReportPlainForExport(r));
  return WriteFileOrShowFailure(ToFileName(name), bytes);
}

void TReportForm::FileOpen() {
  QString name;
  if (ChooseFile) name = ChooseFile(false);
  else
    name = QFileDialog::getOpenFileName(this, QStringLiteral("Import file into Report Window"), QString(),
                                        QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)"));
  // A named pipe, a device or a kernel file is told for what it is, not read.
  if (!name.isEmpty() && ReadableChoice(name)) ImportFile(name);
}

void TReportForm::FileExport() {
  QString name;
  if (ChooseFile) {
    name = ChooseFile(true);
  } else {
    QFileDialog d(this, QStringLiteral("Export Report Window to file"), QString(),
                  QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(QStringLiteral("rtf"));
    if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()) name = d.selectedFiles().first();
  }
  if (!name.isEmpty()) ExportFile(name);
}

namespace {

// The bottoms of the text lines of a laid-out document, in its own units,
// sorted: a page is cut only between lines.
std::vector<double> LineBottoms(QTextDocument& doc) {
  std::vector<double> bottoms;
  QAbstractTextDocumentLayout* layout = doc.documentLayout();
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QRectF box = layout->blockBoundingRect(b);
    const QTextLayout* lines = b.layout();
    if (!lines || lines->lineCount() == 0) {
      bottoms.push_back(box.bottom());
      continue;
    }
    for (int i = 0; i < lines->lineCount(); ++i) {
      const QTextLine line = lines->lineAt(i);
      bottoms.push_back(box.top() + line.y() + line.height());
    }
  }
  // Frames (tables, the document's own) end below their last line.
  bottoms.push_back(layout->documentSize().height());
  std::sort(bottoms.begin(), bottoms.end());
  return bottoms;
}

}  // namespace

int TReportForm::Print() {
  if (!JobDevice()) return -1;
  std::unique_ptr<QTextDocument> copy(edit_->document()->clone());
  copy->setDocumentMargin(0);
  // The report is laid out at the screen's resolution and drawn scaled to
  // the printer's; the text runs from half an inch in on the left to a
  // quarter inch from the right edge and from the bottom.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double screenPpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
  const double scale = Commands.Print.Job.PrintPixelsPerInch / screenPpi;
  const int left = RoundHalfAwayToInt(Commands.Print.Job.PrintPixelsPerInch * 0.5);
  const int inset = RoundHalfAwayToInt(Commands.Print.Job.PrintPixelsPerInch * 0.25);
  const double width = (Commands.Print.Job.PrintPageWidth - left - inset) / scale;
  if (width <= 0) return -1;
  copy->setTextWidth(width);
  const std::vector<double> bottoms = LineBottoms(*copy);
  const double end = bottoms.empty() ? 0 : bottoms.back();
  const double foot = Commands.Print.Job.PrintPageHeight - inset;
  double from = 0;  // what is printed of the document, in its units
  int top = JobLineTop();
  bool freshPage = false;  // nothing of the report above Top on this page
  int ended = -1;
  while (from < end && !JobStopped()) {
    // The lines that fit between Top and the foot of the page; at least
    // one on a page that has nothing else above it.
    const double room = (foot - top) / scale;
    double to = from;
    for (double b : bottoms)
      if (b > from && b - from <= room) to = b;
    if (to <= from) {
      if (freshPage) {
        // A line taller than a page: cut where the page ends.
        to = std::min(end, from + std::max(1.0, room));
      } else {
        NewPrintPage();
        top = JobLineTop();
        freshPage = true;
        continue;
      }
    }
    QPainter& p = JobCanvas();
    p.save();
    p.translate(left, top);
    p.scale(scale, scale);
    p.translate(0, -from);
    const QRectF slice(0, from, width, to - from);
    p.setClipRect(slice);
    copy->drawContents(&p, slice);
    p.restore();
    const double bottom = top + (to - from) * scale;
    from = to;
    if (from < end) {
      // Before each further part a new page.
      NewPrintPage();
      top = JobLineTop();
      freshPage = true;
    } else {
      // The job goes on from the line the report ended in: what prints next
      // moves on a line before it draws (a part line counted whole would
      // push that move onto a page of its own).
      Commands.Print.Job.PrintLine = static_cast<int32_t>(std::floor(bottom / std::max(1, static_cast<int>(Commands.Print.Job.PrintLineHeight))));
      ended = static_cast<int>(std::floor(bottom));
    }
  }
  return ended;
}

bool TReportForm::PrintTo(QPrinter& printer, int* pages) {
  return PrintAlone(printer, [this] {
    NextJobLine();
    Print();
  }, pages, "KOV Report Window");
}

void TReportForm::FilePrint() {
  QPrinter printer(QPrinter::HighResolution);
  if (ChoosePrinter) {
    if (!ChoosePrinter(printer)) return;
  } else {
    QPrintDialog d(&printer, this);
    if (d.exec() != QDialog::Accepted) return;
  }
  PrintTo(printer);
}

void TReportForm::EditUndo() { edit_->undo(); }
void TReportForm::EditCut() { edit_->cut(); }
void TReportForm::EditCopy() { edit_->copy(); }
void TReportForm::EditPaste() {
  const std::vector<int> formats = ClipboardFormatNumbers();
  TPasteSpecialDlg d(this);
  // Nothing the user could choose (an empty clipboard, or only data of a kind
  // the report does not take): the editor's own paste, which takes nothing
  // it cannot read, instead of a question with no answer in it.
  if (PasteSpecialItems(formats, d.AllowEnhancedMetafile != 0).empty()) {
    edit_->paste();
    return;
  }
  // The user chooses what of the clipboard goes in.
  d.Formats = formats;
  if (d.exec() != QDialog::Accepted || d.SelectedFormat < 0 ||
      d.SelectedFormat >= static_cast<int>(formats.size()))
    return;
  PasteClipboardFormat(edit_, formats[static_cast<size_t>(d.SelectedFormat)]);
}

void TReportForm::SelectAll() { edit_->selectAll(); }

void TReportForm::InsertKOVVarBtnClick() {
  TInsertVarintoRTFDlg d(this);
  if (d.exec() != QDialog::Accepted || d.Kind() == 0 || d.VarIndex() < 1) return;
  edit_->InsertValueField(d.Kind(), d.VarIndex(), true);
}

void TReportForm::Tabs1Click() {
  TSetTabsDlg d(edit_, this);
  d.exec();
  SelectionChange();
}

void TReportForm::ToggleHiddenText() {
  TRichText r = edit_->RichText();
  const bool shown = kov::ToggleHiddenText(r, hiddenShown_);
  hiddenShown_ = shown;
  ShowHideHiddenBtn->setChecked(shown);
  const bool modified = edit_->document()->isModified();
  edit_->setUpdatesEnabled(false);
  edit_->SetRichText(r);
  edit_->document()->setModified(modified);
  edit_->setUpdatesEnabled(true);
}

namespace {

void BringUpSlot(int slot) {
  if (TWindowHandle* h = WindowInSlot(slot)) {
    h->Show();
    if (auto* w = dynamic_cast<QWidget*>(h)) {
      w->raise();
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->raise();
    }
  }
}

void TriggerFrameItem(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* a = w->findChild<QAction*>(QString::fromLatin1(name))) {
      a->trigger();
      return;
    }
}

}  // namespace

void TReportForm::RichEditUrlClick(const std::string& link) {
  const TLinkSituation s = CurrentLinkSituation();
  bool equations = false;
  const TLinkDecision d = DecideReportLink(link, s, equations);
  if (d.Kind != TLinkKind::ProgramCommand) {
    // Outside documents are handled (and asked about) as in the equations text.
    if (auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations))) eq->RichEditUrlClick(link);
    return;
  }
  if (equations) BringUpSlot(wsEquations);
  switch (d.Window) {
    case TLinkWindow::Parametric: BringUpSlot(wsParametricTable); break;
    case TLinkWindow::Lookup: BringUpSlot(wsLookupTable); break;
    case TLinkWindow::Arrays: BringUpSlot(wsArrays); break;
    case TLinkWindow::Integral: BringUpSlot(wsIntegralTable); break;
    case TLinkWindow::Formatted: BringUpSlot(wsFormatted); break;
    case TLinkWindow::Solution: BringUpSlot(wsSolution); break;
    case TLinkWindow::Plot: BringUpSlot(wsPlot); break;
    case TLinkWindow::Diagram: BringUpSlot(wsDiagram); break;
    case TLinkWindow::Calculator: TriggerFrameItem("Calculator1"); break;
    case TLinkWindow::Report:
    case TLinkWindow::None: break;
  }
  switch (d.Command) {
    case TLinkCommand::SolveTable: TriggerFrameItem("SolveTable1"); break;
    case TLinkCommand::Solve: TriggerFrameItem("Solve1"); break;
    case TLinkCommand::MinMaxTable: TriggerFrameItem("MinMaxTable1"); break;
    case TLinkCommand::MinMax: TriggerFrameItem("MinMax1"); break;
    case TLinkCommand::None: break;
  }
}

void TReportForm::StoreText() {
  if (edit_->document()->isEmpty()) Workspace.Document.ReportText.clear();
  else Workspace.Document.ReportText = WriteRichText(edit_->RichText());
}

void TReportForm::LoadText() {
  const std::string& text = Workspace.Document.ReportText;
  const bool saved = Workspace.DocumentSaved;
  if (text.empty()) {
    FileNew();
  } else {
    edit_->SetRichText(ReportImportText(text));
  }
  ShowHideHiddenBtn->setChecked(false);
  hiddenShown_ = false;
  edit_->document()->setModified(false);
  Workspace.DocumentSaved = saved;
}

void TReportForm::FormActivate() {
  edit_->setReadOnly(Run.DistributableMode);
  edit_->RefreshValueFields();
  ShowKeyStates();
}

void TReportForm::ShowKeyStates() {
  Panels[1]->setText(FromEngineText(InsertPanelText(!edit_->overwriteMode())));
  Panels[2]->setText(FromEngineText(CapsPanelText(CapsLockIsOn())));
  // The LED follows the Caps Lock key a moment after the key is reported.
  QTimer::singleShot(100, this, [this] { Panels[2]->setText(FromEngineText(CapsPanelText(CapsLockIsOn()))); });
}

void TReportForm::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  FormActivate();
  SelectionChange();
  edit_->setFocus();
}

void TReportForm::resizeEvent(QResizeEvent* e) {
  TGForm::resizeEvent(e);
  // The right indent's marker stands at its distance from the ruler's end
  // (once the controls are made).
  if (RightAlign) SelectionChange();
}

namespace {
// The window's own keys (empty, import, print), which win over the frame's
// keys of the same letters while the focus is in the report.
enum class TReportKey { None, New, Open, Print };
TReportKey ReportKeyOf(const QKeyEvent* e) {
  if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return TReportKey::None;
  switch (e->key()) {
    case Qt::Key_N: return TReportKey::New;
    case Qt::Key_O: return TReportKey::Open;
    case Qt::Key_P: return TReportKey::Print;
    default: return TReportKey::None;
  }
}
}  // namespace

void TReportForm::keyPressEvent(QKeyEvent* e) {
  switch (ReportKeyOf(e)) {
    case TReportKey::New: FileNew(); break;
    case TReportKey::Open: FileOpen(); break;
    case TReportKey::Print: FilePrint(); break;
    case TReportKey::None: TGForm::keyPressEvent(e); return;
  }
  e->accept();
}

bool TReportForm::event(QEvent* e) {
  // The window becomes the active one among the frame's windows; the frame
  // itself taking the keyboard back (after a dialog or the compile notice)
  // reaches every shown child and is not the report's activation.
  if (e->type() == QEvent::WindowActivate &&
      (!SubWindow() || !SubWindow()->mdiArea() || SubWindow()->mdiArea()->activeSubWindow() == SubWindow()))
    FormActivate();
  if (e->type() == QEvent::ShortcutOverride && ReportKeyOf(static_cast<QKeyEvent*>(e)) != TReportKey::None) {
    // The key comes to the report as a key press instead of being a shortcut
    // (the frame's and the report's alike, which would cancel each other).
    e->accept();
    return true;
  }
  if (e->type() == QEvent::StatusTip) {
    // A hint shows across the status bar; none brings the panels back.
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    if (tip.isEmpty()) StatusBar->clearMessage();
    else StatusBar->showMessage(tip);
    return true;
  }
  return TGForm::event(e);
}

}  // namespace kov
