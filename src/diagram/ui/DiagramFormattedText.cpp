/*
 * Edits and draws the diagram's formatted text objects, whose text is stored as rich text that may
 * hold references to variables. The same editor widget serves in two places: over the selected
 * object on the surface, where every change is written back at once, and in a dialog, which writes
 * back when it is accepted. The in-place editor follows selection, mode and scrolling only when
 * Sync is called. Painting takes the stored text through a cache of parsed texts, with references
 * replaced outside edit mode, and lays it out anew for each drawing. Both ways of editing take the
 * model's backup before they change an object.
 */
#include "diagram/ui/DiagramFormattedText.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/Records.h"
#include "core/RichText.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "core/ui/Drawing.h"
#include "core/ui/TestSeams.h"
#include "diagram/DiagramEditing.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramRichText.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramTestSeams.h"
#include "platform/TextCodec.h"
#include "views/ui/InsertVarDlg.h"
#include "views/ui/ReportRichText.h"
#include "views/ui/SetTabsDlg.h"
#include "core/Rounding.h"
#include "core/StateRegistry.h"

namespace kov {

// ---- The editor

TFormattedTextEdit::TFormattedTextEdit(QWidget* parent) : TOLEEdit(parent) {
  setObjectName(QStringLiteral("aRichEdit"));
  setAcceptRichText(true);
  setLineWrapMode(QTextEdit::WidgetWidth);
}

void TFormattedTextEdit::LoadTemplate(const std::string& rtf) {
  TRichText r;
  // Text that does not parse as rich text is taken as plain text, so the editor still shows it.
  if (!ParseRichText(rtf, r)) r = PlainToRichText(rtf);
  LoadRichText(document(), r);
  // Undo takes back what the user did, never the loading of the text.
  document()->clearUndoRedoStacks();
  // Loading counts as a change to the document; with the flag cleared, Modified() answers for the
  // user's edits alone.
  document()->setModified(false);
}

// The rich text is written anew from the document, so it need not match the loaded string even
// when nothing was edited. Ask Modified() to learn whether there was an edit.
std::string TFormattedTextEdit::Template() const { return WriteRichText(RichTextOfDocument(document())); }

bool TFormattedTextEdit::Modified() const { return document()->isModified(); }

// The reference goes in as ordinary characters at the cursor, in place of a selection if there is
// one, and Undo can take it back.
void TFormattedTextEdit::InsertReference(int kind, const std::string& name) {
  insertPlainText(FromEngineText(VariableReference(kind, name)));
}

void TFormattedTextEdit::InsertVariableClick() {
  TInsertVarintoRTFDlg d(this);
  // An accepted dialog with kind 0 has nothing to insert and leaves the text as it is.
  if (ExecDialog(DiagramTestSeams().ExecInsertVariable, d) != QDialog::Accepted || d.Kind() == 0) return;
  const TProblemRec* m = Workspace.MainProblem;
  const TVariableRec* v = m ? m->Var(d.VarIndex()) : nullptr;
  // Without a main problem, or with an index that yields no variable, there is no name to refer
  // to.
  if (!v) {
    ThrottledBeep();
    return;
  }
  InsertReference(d.Kind(), v->Name);
}

void TFormattedTextEdit::ToggleScript(bool superscript) {
  const auto wanted = superscript ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript;
  QTextCharFormat f;
  // A lowered or raised selection goes back to the line, whichever command
  // is chosen; a selection on the line is lowered or raised.
  const auto now = textCursor().charFormat().verticalAlignment();
  // The cursor's format is that of one character next to it, so a selection of mixed text is
  // judged by that character and then changed as a whole. Superscript chosen on lowered text
  // therefore gives normal text, and a second choice raises it.
  const bool shifted = now == QTextCharFormat::AlignSubScript || now == QTextCharFormat::AlignSuperScript;
  f.setVerticalAlignment(shifted ? QTextCharFormat::AlignNormal : wanted);
  mergeCurrentCharFormat(f);
}

// Builds the menu for the cursor's format at this moment: ticks, toggles and the smaller and
// larger sizes all work from that snapshot. The menu has to be made anew for each opening, or its
// toggles would act on an outdated state.
QMenu* TFormattedTextEdit::MakeMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  const bool selection = textCursor().hasSelection();
  // The entry appears only where an owner has set the callback, as Sync does for the in-place
  // editor.
  if (Properties) menu->addAction(QStringLiteral("Properties"), this, [this] { Properties(); });
  menu->addAction(QStringLiteral("Insert Variable"), this, [this] { InsertVariableClick(); });
  menu->addSeparator();
  menu->addAction(QStringLiteral("Cut"), this, &QTextEdit::cut)->setEnabled(selection);
  menu->addAction(QStringLiteral("Copy"), this, &QTextEdit::copy)->setEnabled(selection);
  menu->addAction(QStringLiteral("Paste"), this, &QTextEdit::paste);
  menu->addAction(QStringLiteral("Undo"), this, &QTextEdit::undo)->setEnabled(document()->isUndoAvailable());
  menu->addSeparator();
  const QTextCharFormat now = textCursor().charFormat();
  QMenu* font = menu->addMenu(QStringLiteral("Font"));
  const char* faces[] = {"Default", "MS Sans Serif", "Arial", "Times New Roman", "Courier New",
                         "MS LineDraw", "Century SchoolBk", "Bookman Old Style", "Symbol"};
  for (const char* face : faces) {
    const QString name = QString::fromLatin1(face);
    QAction* a = font->addAction(name, this, [this, name] {
      QTextCharFormat f;
      const std::string shown = name == QLatin1String("Default") ? ToEngineText(document()->defaultFont().family())
                                                                  : PlatformFaceOf(ToEngineText(name));
      // The text keeps the chosen face's name; the installed face that
      // stands in for it draws it.
      QStringList families{FromEngineText(shown)};
      if (name != QLatin1String("Default") && shown != ToEngineText(name)) families.prepend(name);
      f.setFontFamilies(families);
      mergeCurrentCharFormat(f);
    });
    a->setCheckable(true);
    // Default is never ticked; the other faces are compared without regard to case.
    const QStringList families = now.fontFamilies().toStringList();
    a->setChecked(name != QLatin1String("Default") && !families.isEmpty() &&
                  families.front().toUpper() == name.toUpper());
  }
  QMenu* style = menu->addMenu(QStringLiteral("Style"));
  QAction* bold = style->addAction(QStringLiteral("Bold"), this, [this, now] {
    QTextCharFormat f;
    f.setFontWeight(now.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    mergeCurrentCharFormat(f);
  });
  bold->setCheckable(true);
  bold->setChecked(now.fontWeight() >= QFont::Bold);
  QAction* italic = style->addAction(QStringLiteral("Italic"), this, [this, now] {
    QTextCharFormat f;
    f.setFontItalic(!now.fontItalic());
    mergeCurrentCharFormat(f);
  });
  italic->setCheckable(true);
  italic->setChecked(now.fontItalic());
  QAction* underline = style->addAction(QStringLiteral("Underline"), this, [this, now] {
    QTextCharFormat f;
    f.setFontUnderline(!now.fontUnderline());
    mergeCurrentCharFormat(f);
  });
  underline->setCheckable(true);
  underline->setChecked(now.fontUnderline());
  style->addAction(QStringLiteral("Subscript"), this, [this] { ToggleScript(false); });
  style->addAction(QStringLiteral("Superscript"), this, [this] { ToggleScript(true); });
  QMenu* size = menu->addMenu(QStringLiteral("Size"));
  // A format without a size of its own reports 0, and the document's default size then counts as
  // the current one.
  const double points = now.fontPointSize() > 0 ? now.fontPointSize() : document()->defaultFont().pointSizeF();
  auto setSize = [this](double p) {
    QTextCharFormat f;
    // Keeps "smaller" from reaching zero: at 1 point it asks for 0 and gets 1 again.
    f.setFontPointSize(std::max(1.0, p));
    mergeCurrentCharFormat(f);
  };
  for (int p : {8, 10, 12, 14, 16, 18}) {
    // setSize is copied into the action, because the action runs after MakeMenu has returned.
    QAction* a = size->addAction(QString::number(p), this, [setSize, p] { setSize(p); });
    a->setCheckable(true);
    // Sizes are rounded for the tick, so text of 11.6 points ticks 12, while "larger" still starts
    // from the exact value and gives 12.6.
    a->setChecked(qRound(points) == p);
  }
  size->addAction(QStringLiteral("smaller"), this, [setSize, points] { setSize(points - 1); });
  size->addAction(QStringLiteral("larger"), this, [setSize, points] { setSize(points + 1); });
  QMenu* colour = menu->addMenu(QStringLiteral("Color"));
  const std::pair<const char*, int> colours[] = {{"Black", 0}, {"Red", 2},   {"Green", 3}, {"Blue", 1},
                                                 {"Gray", 10}, {"Teal", 13}, {"White", 16}};
  // The init capture copies the index out of the loop's structured binding, so each action keeps
  // its own colour.
  for (const auto& [name, index] : colours)
    colour->addAction(QString::fromLatin1(name), this, [this, index = index] {
      QTextCharFormat f;
      f.setForeground(index == 0 ? QColor(Qt::black) : ColorOfIndex(index));
      mergeCurrentCharFormat(f);
    });
  // The tab positions of the paragraph, as the report window sets them.
  menu->addAction(QStringLiteral("Tabs"), this, [this] {
    TSetTabsDlg d(this, this);
    d.exec();
  });
  return menu;
}

void TFormattedTextEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = MakeMenu(this);
  // popup() returns at once, so the menu must outlive this call; it deletes itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

// Called when the editor first appears under a click. The click that selected the object may be
// the first half of a double click whose second half lands here.
void TFormattedTextEdit::ArmDoubleClick() {
  armedAt_ = QDateTime::currentMSecsSinceEpoch();
}

// Tells whether a click completes the double click, and disarms in either case, so one arming
// serves one click at most. With an interval of 400 ms, a click after 250 ms opens the properties
// and one after 600 ms just places the cursor. A negative armedAt_ means not armed.
bool TFormattedTextEdit::ArmedClick() {
  const bool armed = armedAt_ >= 0 && Properties &&
                     QDateTime::currentMSecsSinceEpoch() - armedAt_ <= QApplication::doubleClickInterval();
  armedAt_ = -1;
  return armed;
}

// The second click of a double click may come as a press or as a double
// click: it went to the surface first, and now lands on this editor.
void TFormattedTextEdit::mousePressEvent(QMouseEvent* event) {
  // The button is tested first, so a right press does not use up the arming.
  if (event->button() == Qt::LeftButton && ArmedClick()) {
    Properties();
    return;
  }
  TOLEEdit::mousePressEvent(event);
}

void TFormattedTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && ArmedClick()) {
    Properties();
    return;
  }
  TOLEEdit::mouseDoubleClickEvent(event);
}

// ---- The editor in the diagram window

TFormattedTextInPlace::TFormattedTextInPlace(TDiagramForm& form) : form_(form) {}

TFormattedTextInPlace::~TFormattedTextInPlace() = default;

// Made at the first need, as a child of the surface, so its geometry is in the surface's
// coordinates and the surface deletes it.
TFormattedTextEdit* TFormattedTextInPlace::Editor() {
  if (!editor_) {
    editor_ = new TFormattedTextEdit(form_.Surface());
    editor_->setObjectName(QStringLiteral("InPlaceRichEdit"));
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->hide();
    // The signal comes for loaded text as well as for typing; TextChanged tells them apart by
    // loading_.
    QObject::connect(editor_, &QTextEdit::textChanged, editor_, [this] { TextChanged(); });
  }
  return editor_;
}

// Brings the in-place editor into line with the model: it shows when exactly one object of this
// window's level is selected and that object is a formatted text, in edit mode and not while
// printing. Calling it again with nothing changed leaves text, cursor and place alone.
void TFormattedTextInPlace::Sync(bool focus) {
  TDiagramModel& m = form_.Model();
  const auto& objects = m.Objects();
  int target = -1, selected = 0;
  if (form_.EditMode() && !Program.Printing)
    for (size_t i = 0; i < objects.size(); ++i) {
      const TDiagramObject& o = objects[i];
      if (o.Level() != form_.WindowLevel || !o.Rec.Selected) continue;
      ++selected;
      if (o.Rec.Kind == doFormattedText) target = static_cast<int>(i);
    }
  // A formatted text selected together with another object gives a count of 2, and neither is
  // edited in place.
  if (selected != 1) target = -1;
  if (target < 0) {
    // From here TextChanged ignores the editor, and the next object shown is loaded afresh even if
    // it has the same index.
    shown_ = -1;
    if (editor_ && editor_->isVisible()) {
      // Read before hiding, since a hidden widget loses the focus. The surface takes it over so
      // that keys keep reaching the diagram.
      const bool hadFocus = editor_->hasFocus();
      editor_->hide();
      if (hadFocus) form_.Surface()->setFocus();
    }
    return;
  }
  TFormattedTextEdit* e = Editor();
  const TDiagramObject& o = objects[static_cast<size_t>(target)];
  // Another object, or this one's text changed elsewhere (its dialog, Undo).
  if (target != shown_ || o.RichText != loaded_) {
    // Without this flag the loading would pass for typing: TextChanged would take a backup and
    // mark the document as unsaved.
    loading_ = true;
    e->LoadTemplate(o.RichText);
    loading_ = false;
    loaded_ = o.RichText;
    shown_ = target;
    // The next change starts a new run of typing with a backup of its own.
    backupTaken_ = false;
  }
  const int index = target;
  e->Properties = [this, index] {
    // The callback keeps the index it was made for and does nothing once the editor has moved to
    // another object.
    if (shown_ == index) form_.Editor().ObjectProperties(index);
  };
  QRect r(QPoint(o.Rec.ObjRect.Left, o.Rec.ObjRect.Top), QPoint(o.Rec.ObjRect.Right, o.Rec.ObjRect.Bottom));
  // From diagram to surface coordinates, then 5 pixels in on each side, as the painted text has at
  // scale 1. A rectangle from 10,20 to 210,120 scrolled down by 50 puts the editor from 15,-25 to
  // 205,65.
  r = r.normalized().translated(-form_.ScrollPosition()).adjusted(5, 5, -5, -5);
  if (e->geometry() != r) e->setGeometry(r);
  if (!e->isVisible()) {
    e->show();
    // Only when the editor has just appeared: in an editor already open, a double click selects a
    // word as usual.
    if (focus) e->ArmDoubleClick();
  }
  if (focus) e->setFocus();
}

// Writes each edit straight into the object, so there is no commit step when the editor closes.
// The index and kind are checked because the object list may have changed since Sync.
void TFormattedTextInPlace::TextChanged() {
  TDiagramModel& m = form_.Model();
  if (loading_ || !editor_ || shown_ < 0 || shown_ >= static_cast<int>(m.Objects().size()) ||
      m.Objects()[static_cast<size_t>(shown_)].Rec.Kind != doFormattedText)
    return;
  // One backup per run of typing, taken before the object is touched: Undo in the diagram returns
  // to the text before the first keystroke, not letter by letter.
  if (!backupTaken_) {
    m.MakeBackup();
    backupTaken_ = true;
  }
  TDiagramObject& o = m.Objects()[static_cast<size_t>(shown_)];
  o.RichText = editor_->Template();
  // Remembers the editor's own output; otherwise the next Sync would take it for a change from
  // elsewhere and reload, losing the cursor and the undo steps.
  loaded_ = o.RichText;
  m.Empty = false;
  Workspace.DocumentSaved = false;
}

// ---- The object's dialog

TFormattedTextDlg::TFormattedTextDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("FormattedTextDlg"));
  setWindowTitle(QStringLiteral("Formatted Text"));
  HelpContext = 396;
  Editor = new TFormattedTextEdit(this);
  Editor->setMinimumSize(460, 220);
  InsertVarB = new QPushButton(QStringLiteral("Insert Variable"), this);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  DeleteBtn = new QPushButton(QStringLiteral("Delete"), this);
  OKBtn->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(InsertVarB);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(DeleteBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Editor);
  layout->addLayout(buttons);
  connect(InsertVarB, &QPushButton::clicked, Editor, &TFormattedTextEdit::InsertVariableClick);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(DeleteBtn, &QPushButton::clicked, this, [this] {
    // Delete closes the dialog as accepted, so the caller has to test DeleteChosen before it takes
    // the text.
    DeleteChosen = true;
    accept();
  });
}

// ---- What an object shows

namespace {

// One cached text together with what it was built from; a difference in any of these makes it out
// of date.
struct TShownText {
  std::string Template;
  std::string Replaced;  // the template with its references replaced: what was built
  bool EditMode = false;
  TRichText Text;
};

// By object: a moved object (its list grew) is simply built again.
std::map<const TDiagramObject*, TShownText>& ShownTexts() {
  static std::map<const TDiagramObject*, TShownText> shown;
  return shown;
}

// Counts how often a text was really built, which shows whether the cache is reused.
int buildCount = 0;
// Keyed by the objects' addresses: a new diagram's objects may stand where
// the old ones stood, so the texts go with the diagram.
TStatePartRegistration shownTextsPart{
    StateStartValues("Diagram", "", TStateKind::Singleton, slDiagram, 0, ShownTexts(), buildCount)};

}  // namespace

// Returns the parsed text to draw, building it only when its source changed. The reference points
// into the cache and can end with a later call, so use it at once and do not keep it.
const TRichText& FormattedTextShown(const TDiagramObject& object, bool editMode) {
  auto& all = ShownTexts();
  // Entries of objects that moved or were deleted stay behind under their old addresses. Past 256
  // entries the whole cache is dropped, and texts still in use are built again when next drawn.
  if (all.size() > 256) all.clear();
  TShownText& s = all[&object];
  const std::string& templ = object.RichText;
  if (editMode) {
    // In edit mode the references themselves are shown, so the template is its own source.
    if (!s.EditMode || s.Template != templ || s.Replaced != templ) {
      ++buildCount;
      s = TShownText{templ, templ, true, {}};
      if (!ParseRichText(templ, s.Text)) s.Text = PlainToRichText(templ);
    }
    return s.Text;
  }
  // The references are replaced on every call, since that is how a changed variable is noticed;
  // the costlier building follows only if the resulting string differs.
  const TReplacedReferences replaced = ReplaceReferences(templ, MainProgramVariables(), Settings.ListSeparator);
  const std::string& source = replaced.Replaced ? replaced.Rtf : templ;
  // A new entry has an empty template and would match an object with empty text, so a text without
  // runs counts as not built.
  if (s.EditMode || s.Template != templ || s.Replaced != source || s.Text.Runs.empty()) {
    ++buildCount;
    s = TShownText{templ, source, false, {}};
    s.Text = ShownFormattedText(templ, MainProgramVariables(), Settings.ListSeparator);
  }
  return s.Text;
}

int FormattedTextBuildCount() { return buildCount; }

// Lays the text out at its unscaled width and lets the painter enlarge it, so lines break at the
// same words on screen and on paper. A rectangle 400 wide at scale 2 is laid out 200 wide. Text
// that is too tall is cut off at the bottom.
void DrawFormattedRichText(QPainter& painter, const TRichText& text, const QRect& r, double scale) {
  if (r.width() <= 0 || r.height() <= 0 || scale <= 0) return;
  QTextDocument doc;
  doc.setDocumentMargin(0);
  LoadRichText(&doc, text);
  doc.setTextWidth(r.width() / scale);
  painter.save();
  painter.translate(r.topLeft());
  painter.scale(scale, scale);
  const QRectF clip(0, 0, r.width() / scale, r.height() / scale);
  // Intersected, so that a clip the caller has set stays in force.
  painter.setClipRect(clip, Qt::IntersectClip);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = clip;
  // Text without a colour of its own would otherwise take the application's palette, which may be
  // light.
  context.palette.setColor(QPalette::Text, Qt::black);
  doc.documentLayout()->draw(&painter, context);
  painter.restore();
}

TDiagramObject NewFormattedObject(int level, QPoint at, int clientWidth, int clientHeight, const std::string& rtf) {
  TDiagramObject o;
  o.Rec.Kind = 5;
  o.Rec.ObjScale = 1.0f;
  o.SetLevel(static_cast<int16_t>(level));
  // A negative coordinate means no place was given; each one falls back by itself.
  const int left = at.x() >= 0 ? at.x() : 10;
  const int top = at.y() >= 0 ? at.y() : 20;
  // The height stays between 40 and 200 and the width is at least 200, even if that passes the
  // window's edge. A client area of 600 x 400 with no place given yields left 10, top 20, width
  // 570 and height 200, so the rectangle ends at 580,220.
  const int height = std::min(200, std::max(clientHeight - 40, 40));
  const int width = std::max(clientWidth - 20 - left, 200);
  o.Rec.ObjRect = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + width),
                   static_cast<int16_t>(top + height)};
  o.RichText = rtf;
  return o;
}

// Makes the object for pasted text: nearly as wide as the window, then shortened in steps to suit
// the text. Text that cannot be parsed or is taller than the window keeps the full height.
TDiagramObject NewPastedFormattedObject(int level, int clientWidth, int clientHeight, const std::string& rtf) {
  TDiagramObject o = NewFormattedObject(level, QPoint(5, 20), clientWidth, clientHeight, rtf);
  TSmallRect& b = o.Rec.ObjRect;
  b.Right = static_cast<int16_t>(std::max(clientWidth - 20, b.Left + 20));
  // The text sits 5 pixels inside the rectangle, which first reaches 10
  // pixels short of the window's bottom.
  int height = std::max(clientHeight - 10 - b.Top - 10, 1);
  TRichText text;
  if (ParseRichText(rtf, text)) {
    QTextDocument doc;
    doc.setDocumentMargin(0);
    LoadRichText(&doc, text);
    // Measured at the width left by the 5 pixel inset on both sides, so the line breaks match
    // those of the drawing.
    doc.setTextWidth(std::max(b.Right - b.Left - 10, 1));
    const double needed = doc.size().height();
    // Shrunk while the text still fits; the last height it fitted is kept.
    while (needed <= height && height > 49) {
      // Stops before a step that would cut the text. In a client area 400 high the height starts
      // at 360; text needing 100 shrinks it to 110, as 85 would be too little, and the bottom
      // becomes 20 + 110 + 10 = 140.
      if (needed > height - 25) break;
      height -= 25;
    }
  }
  b.Bottom = static_cast<int16_t>(b.Top + height + 10);
  return o;
}

// ---- The commands the window's other parts call

void PaintFormattedTextObject(TDiagramForm& form, QPainter& painter, const TDiagramObject& object,
                              const TDiagramPaintContext& context) {
  // On the window, the object being typed into shows its editor instead.
  const int typed = form.Editor().InPlaceText().Object();
  if (!context.Printing && !context.ToPicture && typed >= 0 &&
      typed < static_cast<int>(form.Model().Objects().size()) &&
      &form.Model().Objects()[static_cast<size_t>(typed)] == &object)
    return;
  const TSmallRect& b = object.Rec.ObjRect;
  const double scale = context.Scale;
  // The inset grows with the drawing, 10 at scale 2, to keep the margin in proportion to the text.
  const int inset = RoundHalfAwayToInt(5 * scale);
  QRect r(QPoint(b.Left, b.Top), QPoint(b.Right, b.Bottom));
  r = r.normalized().translated(-context.Scroll).adjusted(inset, inset, -inset, -inset);
  DrawFormattedRichText(painter, FormattedTextShown(object, form.EditMode()), r, scale);
  // The inset is added back, so the bounds cover the object's whole rectangle and not just its
  // text.
  form.WidenItemBounds(r.adjusted(-inset, -inset, inset, inset));
}

// Runs the dialog for one object and returns true when the model was changed. An index outside the
// list, or of an object of another kind, means a new object, and only then does the place count.
bool ExecFormattedTextDialog(TDiagramForm& form, int index, QPoint at) {
  TDiagramModel& model = form.Model();
  auto& objects = model.Objects();
  const bool isNew = index < 0 || index >= static_cast<int>(objects.size()) ||
                     objects[static_cast<size_t>(index)].Rec.Kind != 5;
  TFormattedTextDlg d(&form);
  d.DeleteBtn->setVisible(!isNew);
  d.Editor->LoadTemplate(isNew ? NewFormattedTextTemplate() : objects[static_cast<size_t>(index)].RichText);
  if (ExecDialog(DiagramTestSeams().ExecFormattedText, d) != QDialog::Accepted) return false;
  model.MakeBackup();
  if (isNew) {
    objects.push_back(NewFormattedObject(form.WindowLevel, at, form.Surface()->width(), form.Surface()->height(),
                                         d.Editor->Template()));
  } else if (d.DeleteChosen) {
    // Later objects move down one index, so indexes held from before the call no longer fit. The
    // text cache copes, as it compares the template as well as the address.
    objects.erase(objects.begin() + index);
  } else if (d.Editor->Modified()) {
    // The stored rich text changes only when the user changed it.
    objects[static_cast<size_t>(index)].RichText = d.Editor->Template();
  } else {
    return false;
  }
  model.Empty = false;
  Workspace.DocumentSaved = false;
  form.myInvalidate(form.Surface()->rect());
  return true;
}

}  // namespace kov
