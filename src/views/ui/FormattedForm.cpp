/*
 * Shows the compiled equations in a scrollable window where they can be selected, dragged, copied,
 * printed or used to jump to the editor. Painting and layout are one operation: DrawFormatEqns
 * runs a TFormattedPass that draws and also refreshes View, whose items, sizes and bookmark
 * positions the other methods read. Code that needs current items therefore calls LayOutAll first,
 * which runs the same pass on a scratch image. The canvas widget forwards paint and mouse events
 * to the form, and selection and drag offsets live in View by object key, so they outlast a
 * rebuild of the items. ShowFormattedEquations compiles when needed, then opens or reuses the
 * window.
 */
#include "views/ui/FormattedForm.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/ui/PrintDevice.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "core/CheckedMath.h"
#include "core/EquationEditor.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/ui/FrameAccess.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "solver/EquationError.h"
#include "views/LatexReport.h"
#include "views/MathTypeTranslate.h"
#include "views/ui/FormattedCanvas.h"

namespace kov {

// The drawing surface inside the scroll area, in document coordinates.
class TFormattedCanvasWidget : public QWidget {
 public:
  // The form is kept in its own pointer because QScrollArea::setWidget later gives the canvas
  // another parent. Mouse positions arrive relative to this widget, which the scroll area moves as
  // a whole, so they are already document coordinates.
  explicit TFormattedCanvasWidget(TFormattedForm* form) : QWidget(form), form_(form) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setMouseTracking(false);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    form_->PaintCanvas(p);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) form_->MousePress(e->position().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) form_->MouseMove(e->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) form_->MouseRelease(e->position().toPoint());
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    // Must run before the menu opens: it sets the jump target, the enabled and checked states and
    // the bookmark entries for the clicked point.
    form_->PreparePopup(e->pos());
    form_->PopupMenu()->popup(e->globalPos());
  }

 private:
  TFormattedForm* form_;
};

TFormattedForm::TFormattedForm(QMdiArea* area) : TGForm(area) {
  setWindowTitle(QStringLiteral("Formatted Equations"));
  RegisterWindow(this, wsFormatted);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setBackgroundRole(QPalette::Base);
  canvas_ = new TFormattedCanvasWidget(this);
  canvas_->resize(600, 400);
  scroll_->setWidget(canvas_);
  layout->addWidget(scroll_);
  setFocusPolicy(Qt::StrongFocus);

  // PreparePopup relies on the number of entries added here: six actions and two separators, at
  // positions 0 to 7. A fixed entry added or removed here needs the same change to the start index
  // there.
  popup_ = new QMenu(this);
  jump_ = popup_->addAction(QStringLiteral("Jump to Equation Window"));
  jump_->setObjectName(QStringLiteral("JumptoEquationWindow1"));
  popup_->addSeparator();
  constUnits_ = popup_->addAction(QStringLiteral("Display Units for Constants"));
  constUnits_->setCheckable(true);
  varUnits_ = popup_->addAction(QStringLiteral("Display Units for Variables"));
  varUnits_->setCheckable(true);
  popup_->addSeparator();
  copyPic_ = popup_->addAction(QStringLiteral("Copy as KOV picture"));
  copyLatex_ = popup_->addAction(QStringLiteral("Copy as LaTeX"));
  copyMathType_ = popup_->addAction(QStringLiteral("Copy as MathType"));
  // The member is read when the action fires, so the jump goes to the target set by the latest
  // PreparePopup.
  connect(jump_, &QAction::triggered, this, [this] { doJumptoEquation(jumpTarget_); });
  connect(constUnits_, &QAction::triggered, this, [this] {
    View.ShowConstantUnits = !View.ShowConstantUnits;
    Refresh();
  });
  connect(varUnits_, &QAction::triggered, this, [this] {
    View.ShowVariableUnits = !View.ShowVariableUnits;
    Refresh();
  });
  connect(copyPic_, &QAction::triggered, this, [this] { CopyPicClick(); });
  connect(copyLatex_, &QAction::triggered, this, [this] { CopyasLaTeX1Click(); });
  connect(copyMathType_, &QAction::triggered, this, [this] { CopyasMathType1Click(); });
  // Inside the frame the window becomes the active child through its
  // sub-window, which gives the form no activation event of its own; the
  // sub-window turns active before the press that activated it arrives.
  if (QMdiSubWindow* sub = SubWindow())
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates now) {
      // Reacts to the change into the active state alone. Other state changes of an already active
      // window, such as maximizing, do not restart the click guard.
      if ((now & Qt::WindowActive) && !(was & Qt::WindowActive)) FormActivate();
    });
  resize(640, 420);
}

TFormattedForm::~TFormattedForm() { UnregisterWindow(this); }

QWidget* TFormattedForm::Canvas() const { return canvas_; }

void TFormattedForm::Refresh() { canvas_->update(); }

// The drag flags go together with the view, since the remembered item index and comment key belong
// to the old document. A hidden window stops there, because showEvent lays out again when it
// appears.
void TFormattedForm::DocumentReplaced() {
  View.Clear();
  dragging_ = draggingComment_ = false;
  if (!IsShown()) return;
  LayOutAll();
  ApplyContentSize();
  Refresh();
}

// Runs a full drawing pass for its effect on View; the pixels are discarded. The tiny image does
// not narrow the layout, as the page width comes from the scroll area's viewport.
void TFormattedForm::LayOutAll() {
  QImage scratch(8, 8, QImage::Format_RGB32);
  QPainter p(&scratch);
  DrawFormatEqns(p);
}

// The canvas gets the painter through a callback that refers to the caller's painter, so canvas
// and pass must not outlive this call. Metrics are taken from the painter's own device.
void TFormattedForm::DrawFormatEqns(QPainter& painter, bool copyingPicture) {
  TQtFormatMetrics metrics(1.0, painter.device());
  TQtFormatCanvas canvas([&painter]() -> QPainter& { return painter; }, 1.0);
  TFormatPassOptions opt;
  opt.SizeCode = SizeCode;
  opt.CopyingPicture = copyingPicture;
  // The floor of 200 keeps the page width usable while the viewport is still tiny or the window is
  // squeezed.
  opt.PageWidth = std::max(200, scroll_->viewport()->width());
  TFormattedPass pass(metrics, canvas, View, opt);
  pass.Run();
  // This may run inside a paint event, where hiding the window or opening a message would re-enter
  // painting. The work is therefore queued to the event loop, and closing_ stays set until it has
  // run, so further passes meeting the same error do not queue it again.
  if (pass.ErrorCode > 0 && !closing_) {
    // The equation that cannot be shown is pointed out in the Equations window.
    closing_ = true;
    TEquationRec* e = pass.ErrorEquation;
    const int code = pass.ErrorCode;
    QMetaObject::invokeMethod(this, [this, e, code] {
      Hide();
      if (e) ShowStatementError(code, e);
      Run.ErrorCode = 0;
      if (TWindowHandle* w = WindowInSlot(wsEquations)) w->Show();
      closing_ = false;
    }, Qt::QueuedConnection);
  }
}

void TFormattedForm::PaintCanvas(QPainter& painter) {
  // CopytoClip sets this flag while it works through View; a pass started by a repaint would
  // change the view under it.
  if (suppressPaint_) return;
  DrawFormatEqns(painter);
  if (dragging_ || draggingComment_) {
    // The outline of the object being dragged, at the mouse.
    TFormatBox b{};
    if (dragging_ && dragItem_ >= 0 && dragItem_ < static_cast<int>(View.Items.size())) {
      const TFormatObjectState& s = View.State(TFormattedView::KeyOf(View.Items[dragItem_]));
      b = View.Items[dragItem_].Box;
      b.Left += s.DX; b.Right += s.DX; b.Top += s.DY; b.Bottom += s.DY;
    } else if (draggingComment_) {
      const TFormatObjectState& s = View.State(dragComment_);
      b = s.Box;
      b.Left += s.DX; b.Right += s.DX; b.Top += s.DY; b.Bottom += s.DY;
    }
    // The stored offset is already in the box, and the current mouse travel is added on top. With
    // Left 100, DX 20 and a drag of 15 pixels the outline starts at 135. The travel enters DX and
    // DY on release.
    const QPoint d = dragPoint_ - dragStart_;
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(b.Left + d.x(), b.Top + d.y(), b.Right - b.Left, b.Bottom - b.Top));
  }
  // Comes after drawing because the pass has just updated MaxX and ContentHeight.
  ApplyContentSize();
  // The jump needs the item positions this pass produced, so it waits for the first paint after
  // the request. Queuing it moves the scrolling out of the paint event, and clearing the flag
  // first makes it happen once per request.
  if (JumpPending) {
    JumpPending = false;
    QMetaObject::invokeMethod(this, [this] { doJumptoFMTEquation(); }, Qt::QueuedConnection);
  }
}

// The canvas is at least as large as the viewport, so clicks on empty space still reach it. A
// content height of 960 gives 960 * 100 / 96 = 1000 pixels, a little room below the last line.
// Resizing only on a difference matters because a resize causes another paint, which comes back
// here.
void TFormattedForm::ApplyContentSize() {
  const int w = std::max(View.MaxX + 25, scroll_->viewport()->width());
  const int h = std::max(View.ContentHeight * 100 / 96, scroll_->viewport()->height());
  if (canvas_->width() != w || canvas_->height() != h) canvas_->resize(w, h);
}

void TFormattedForm::showEvent(QShowEvent* event) {
  TGForm::showEvent(event);
  // Lay out once so that the scroll range and the items are known.
  LayOutAll();
  ApplyContentSize();
}

void TFormattedForm::closeEvent(QCloseEvent* event) { TGForm::closeEvent(event); }

bool TFormattedForm::event(QEvent* event) {
  // A free-standing window is activated as a window of its own.
  if (event->type() == QEvent::WindowActivate && IsFreeStanding()) FormActivate();
  return TGForm::event(event);
}

// Records the time of activation so that MousePress can ignore the click that merely brought the
// window to the front. Activation during printing leaves the old time in place.
void TFormattedForm::FormActivate() {
  if (Program.Printing) return;
  activatedAt_ = UI().TickCount();
}

void TFormattedForm::keyPressEvent(QKeyEvent* event) {
  QScrollBar* v = scroll_->verticalScrollBar();
  QScrollBar* h = scroll_->horizontalScrollBar();
  const int page = scroll_->viewport()->height();
  const int line = 16;
  switch (event->key()) {
    // Paging keeps one line of overlap: a viewport of 400 moves by 384. No range checks are
    // needed, as QScrollBar clamps the value.
    case Qt::Key_PageUp: v->setValue(v->value() - page + line); break;
    case Qt::Key_PageDown: v->setValue(v->value() + page - line); break;
    case Qt::Key_End: v->setValue(v->maximum()); break;
    case Qt::Key_Home: v->setValue(0); h->setValue(0); break;
    case Qt::Key_Up: v->setValue(v->value() - line); break;
    case Qt::Key_Down: v->setValue(v->value() + line); break;
    case Qt::Key_Left: h->setValue(h->value() - 8); break;
    case Qt::Key_Right: h->setValue(h->value() + 8); break;
    default: TGForm::keyPressEvent(event); return;
  }
}

// ---- Selection and dragging ---------------------------------------------------------

void TFormattedForm::MousePress(QPoint p) {
  // Dropped here, before the early returns, so that an ignored press cannot leave an older drag
  // running for the next move or release.
  dragging_ = draggingComment_ = false;
  TFrameAccess* frame = RunningFrame();
  if (frame && frame->ActiveChild() != this) return;
  if (UI().TickCount() - activatedAt_ < ClickGuardMs) return;
  // Items are tried before comments, so an item wins where the two overlap. A press on neither
  // clears the selection.
  dragItem_ = View.ItemAt(p.x(), p.y());
  if (dragItem_ >= 0) {
    dragging_ = true;
  } else if (const TFormatObjectKey* c = View.CommentAt(p.x(), p.y())) {
    dragComment_ = *c;
    draggingComment_ = true;
  } else {
    UnselectAll();
  }
  dragStart_ = dragPoint_ = p;
}

void TFormattedForm::MouseMove(QPoint p) {
  if (!dragging_ && !draggingComment_) return;
  dragPoint_ = p;
  canvas_->update();
}

void TFormattedForm::MouseRelease(QPoint p) {
  const QPoint d = p - dragStart_;
  const bool moved = std::abs(d.x()) > 1 || std::abs(d.y()) > 1;
  if (draggingComment_) {
    TFormatObjectState& s = View.State(dragComment_);
    s.DX += d.x();
    s.DY += d.y();
    if (std::abs(d.x()) <= 1) s.Selected = !s.Selected;
  } else if (dragging_ && dragItem_ >= 0 && dragItem_ < static_cast<int>(View.Items.size())) {
    TFormatObjectState& s = View.State(TFormattedView::KeyOf(View.Items[dragItem_]));
    // Movement of at most one pixel on both axes counts as a click and toggles the selection: (1,
    // -1) toggles, (2, 0) moves the item.
    if (moved) {
      s.DX += d.x();
      s.DY += d.y();
    } else {
      s.Selected = !s.Selected;
    }
  }
  dragging_ = draggingComment_ = false;
  dragItem_ = -1;
  canvas_->update();
}

void TFormattedForm::SelectAll() {
  // Selection works on the items of the last pass, so they are brought up to date first.
  LayOutAll();
  View.SelectAllItems();
  scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum());
  canvas_->update();
}

void TFormattedForm::UnselectAll() {
  View.UnselectAll();
  canvas_->update();
}

// ---- Pop-up menu and jumps --------------------------------------------------------------

void TFormattedForm::PreparePopup(QPoint p) {
  // Bookmark items follow the fixed items.
  const QList<QAction*> items = popup_->actions();
  // Positions 0 to 7 are the fixed entries from the constructor. Everything from 8 on, including
  // the separator before the bookmarks, was added by the previous call and is rebuilt. Since
  // removeAction only detaches an action, each is also deleted.
  for (int i = 8; i < items.size(); ++i) {
    popup_->removeAction(items[i]);
    items[i]->deleteLater();
  }
  const bool selected = IsSelected(true);
  copyPic_->setEnabled(selected);
  copyLatex_->setEnabled(selected);
  copyMathType_->setEnabled(selected);
  const auto& marks = Compilation.Bookmarks;
  if (!marks.empty()) {
    // Sorts indices and leaves the bookmark table alone, because doBookmark expects the original
    // index. For names "b", "a" the order is 1, 0, so the menu lists "a" first and its action
    // still passes 1. The stable sort keeps equal names in table order.
    std::vector<int> order(marks.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return marks[a].Name < marks[b].Name; });
    popup_->addSeparator();
    for (int i : order) {
      QAction* a = popup_->addAction(FromEngineText(marks[static_cast<size_t>(i)].Name));
      connect(a, &QAction::triggered, this, [this, i] { doBookmark(i); });
    }
  }
  // A click beside every item, or on one without an equation, leaves the target null and the jump
  // disabled.
  const int item = View.ItemAt(p.x(), p.y());
  jumpTarget_ = item >= 0 ? View.Items[static_cast<size_t>(item)].Equation : nullptr;
  jump_->setEnabled(jumpTarget_ != nullptr);
  constUnits_->setChecked(View.ShowConstantUnits);
  varUnits_->setChecked(View.ShowVariableUnits);
}

void TFormattedForm::doJumptoEquation(TEquationRec* e) {
  // The target must still be a drawn statement (the equations may have been
  // compiled again since the menu was prepared): the items are made afresh.
  LayOutAll();
  bool known = false;
  // The pointer is compared and not followed, as it may belong to a compilation that is gone. It
  // is dereferenced further down only if a current item still holds it; otherwise the Equations
  // window just comes forward without a range being shown.
  for (const TFormatItemRec& item : View.Items) known = known || (e && item.Equation == e);
  Workspace.CurrentEquation = known ? e : nullptr;
  TWindowHandle* h = WindowInSlot(wsEquations);
  if (!h) return;
  h->Show();
  if (auto* f = dynamic_cast<TGForm*>(h)) {
    if (QMdiSubWindow* sub = f->SubWindow())
      if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    f->raise();
  }
  if (known && e->StartPos >= 0)
    EquationEditor().ShowRange(e->StartPos, std::max(e->StartPos, e->EndPos), e->LineNumber);
}

// Scrolls to the last listed item that starts before the editor's caret, looking only at items
// with problem and routine number 0. With starts at 0, 40 and 90 and the caret at 60, the item
// starting at 40 goes to the top. If none qualifies, the view goes to the beginning.
void TFormattedForm::doJumptoFMTEquation() {
  const int caret = EquationEditor().SelStart();
  int top = 0;
  for (const TFormatItemRec& item : View.Items)
    if (item.Equation && item.Problem == 0 && item.Routine == 0 && item.Equation->StartPos < caret)
      top = item.Box.Top;
  scroll_->verticalScrollBar()->setValue(top);
}

void TFormattedForm::doBookmark(int index) {
  if (index < 0 || index >= static_cast<int>(View.BookmarkTop.size())) return;
  // A negative entry is not a position that can be scrolled to, so the view stays where it is.
  if (View.BookmarkTop[static_cast<size_t>(index)] < 0) return;
  scroll_->verticalScrollBar()->setValue(View.BookmarkTop[static_cast<size_t>(index)]);
  canvas_->update();
}

// ---- Printing -------------------------------------------------------------------------

void TFormattedForm::Print() { PrintFormattedEquations(View); }

void RegisterFormattedPrinter() {
  SetWindowPrinter(pkFormatted, [](int) {
    // The window's switches of units apply when it exists.
    auto* form = dynamic_cast<TFormattedForm*>(WindowInSlot(wsFormatted));
    // Without a window a default-made view is printed, so printing does not require the window to
    // have been opened.
    PrintFormattedEquations(form ? form->View : TFormattedView{});
  });
}

// ---- Copies -------------------------------------------------------------------------

QImage TFormattedForm::EquationPicture(TEquationRec* e, int routine, int problem, QByteArray* svg,
                                       int indentLevel, int pendingElseMarker) {
  // Held in an optional so that the problem's scope can be ended by hand once formatting is done,
  // before any drawing. An unmatched problem number leaves the scope unswitched.
  std::optional<TCurrentProblemScope> inProblem(std::in_place);
  if (problem > 0)
    for (TProblemRec* p : Workspace.ProblemList)
      if (p && p->Model.ProblemNumber == problem) inProblem->Switch(p);
  QImage probe(8, 8, QImage::Format_RGB32);
  TQtFormatMetrics metrics(1.0, &probe);
  TFormulaTypesetter t(metrics);
  t.BaseSize = 13;
  // Measured from a capital and a descender at the base size; the painter below is given the same
  // size and height, so drawing agrees with the layout.
  t.LineHeight = t.NewFormatRec("Hg", 13, fsPlain).Height;
  t.ShowConstantUnits = View.ShowConstantUnits;
  t.ShowVariableUnits = View.ShowVariableUnits;
  t.ListSeparator = Settings.ListSeparator;
  t.Sources = WorkspaceFormatSources();
  if (routine > 0 && routine < static_cast<int>(Workspace.RoutineTable.size()) &&
      Workspace.RoutineTable[static_cast<size_t>(routine)]) {
    const TRoutineRec* r = Workspace.RoutineTable[static_cast<size_t>(routine)].get();
    // Inside a routine, numbers refer to that routine's locals, so the name lookup is replaced.
    // The lambda keeps a plain pointer to the routine, which must stay alive while the typesetter
    // is used; a number out of range shows as "?".
    t.Sources.LocalName = [r](int32_t n) {
      return n >= 0 && n < static_cast<int32_t>(r->Locals.size())
                 ? r->Locals[static_cast<size_t>(n)].Name : std::string("?");
    };
  }
  // Within a block IF an Else or an EndIf is one only in the block it closes.
  t.IndentLevel = indentLevel;
  t.PendingElseMarker = pendingElseMarker;
  TFormatList list = t.FormatEquation(*e, 0, routine);
  inProblem.reset();
  if (list.empty()) return {};
  // Moves the first record's corner to (0, 0), after which its Bottom equals its height. A box 100
  // wide and 30 high gives a picture of 120 by 40, and drawing at (5, 5) leaves a margin on each
  // side.
  ShiftV(list, -list.front().Box.Top);
  ShiftH(list, -list.front().Box.Left);
  const TFormatBox box = list.front().Box;
  const int w = box.Right - box.Left + 20, h = box.Bottom + 10;
  auto draw = [&](QPainter& p) {
    TQtFormatCanvas canvas([&p]() -> QPainter& { return p; }, 1.0);
    TFormatPainter painter(canvas);
    painter.BaseSize = 13;
    painter.LineHeight = t.LineHeight;
    painter.Subscripts = Settings.Preferences.Subscripts != 0;
    painter.ListSeparator = Settings.ListSeparator;
    int depth = 0;
    painter.DrawFormattedEqn(list, 5, 5, depth);
  };
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is returned, since an image should not be
    // handed on with a painter still active on it.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p);
  }
  if (svg) {
    QBuffer buffer(svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator gen;
    gen.setOutputDevice(&buffer);
    gen.setSize(QSize(w, h));
    gen.setViewBox(QRect(0, 0, w, h));
    gen.setTitle(QStringLiteral("Formatted equation"));
    // Declared last so that it is destroyed first: the painter finishes the SVG while generator
    // and buffer still exist.
    QPainter p(&gen);
    draw(p);
  }
  return image;
}

// Offers the bitmap and, if there is one, the SVG form together, so the receiving program can
// pick. The caller owns the result until the clipboard takes it.
QMimeData* TFormattedForm::PictureMime(const QImage& image, const QByteArray& svg) const {
  auto* mime = new QMimeData;
  mime->setImageData(image);
  if (!svg.isEmpty()) mime->setData(QStringLiteral("image/svg+xml"), svg);
  return mime;
}

// Builds HTML and plain text side by side, in item order, from header lines and the selected
// equations. Each equation's selection is cleared as it is taken.
void TFormattedForm::CopytoClip() {
  const std::string& editor = EquationEditor().Text();
  LayOutAll();
  suppressPaint_ = true;
  QString html, plain;
  int pictures = 0, lines = 0;
  QImage firstImage;
  QByteArray firstSvg;
  // Loops over a copy, so a change to View.Items during the calls that receive View cannot
  // invalidate the iteration.
  const std::vector<TFormatItemRec> items = View.Items;
  for (const TFormatItemRec& item : items) {
    if (!item.Equation) {
      const std::string line = HeaderCopyLine(View, item, editor);
      if (line.empty()) continue;
      const QString text = FromEngineText(line);
      ++lines;
      plain += text;
      html += text.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
      continue;
    }
    TFormatObjectState& s = View.State(TFormattedView::KeyOf(item));
    if (!s.Selected) continue;
    s.Selected = false;
    QByteArray svg;
    // The SVG is requested only until a first picture succeeds, because it is used only when the
    // copy consists of a single picture. The signs of routine and problem are dropped, as
    // EquationPicture looks both up by positive number.
    const QImage image = EquationPicture(item.Equation, std::abs(item.Routine), std::abs(item.Problem),
                                         pictures == 0 ? &svg : nullptr, item.IndentLevel,
                                         item.PendingElseMarker);
    if (image.isNull()) continue;
    if (pictures == 0) {
      firstImage = image;
      firstSvg = svg;
    }
    ++pictures;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    html += QStringLiteral("<img src=\"data:image/png;base64,%1\">&nbsp;&nbsp;<br>")
                .arg(QString::fromLatin1(png.toBase64()));
    // The plain text beside the pictures is the statement as the user wrote
    // it (as the LaTeX copy takes it), not its compiled form; worked out on a
    // copy of the view, so that no other item's selection is touched.
    TFormattedView probe = View;
    probe.State(TFormattedView::KeyOf(item)).Selected = true;
    bool moved = false;
    plain += FromEngineText(GetSelectedText(probe, item, editor, moved)) + QStringLiteral("\r\n");
  }
  QClipboard* clip = QGuiApplication::clipboard();
  // One equation alone goes out as a real picture. Several, or any header line, go out as HTML
  // with embedded PNG images plus plain text. With nothing collected the clipboard keeps its
  // content.
  if (pictures == 1 && lines == 0) {
    clip->setMimeData(PictureMime(firstImage, firstSvg));
  } else if (!html.isEmpty()) {
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<html><body>") + html + QStringLiteral("</body></html>"));
    mime->setText(plain);
    clip->setMimeData(mime);
  }
  View.UnselectAll();
  suppressPaint_ = false;
  canvas_->update();
}

void TFormattedForm::CopyPicClick() {
  // Holding Shift and Ctrl turns the command into an inspection of the text already on the
  // clipboard, which is replaced by the result; the selection is not touched.
  if (!(IsShiftDown() && IsCtrlDown())) {
    CopytoClip();
    return;
  }
  // Lines on this system's clipboard end with a line feed alone; the text
  // form of the editor's equations is read with carriage-return line feeds.
  QString text = QGuiApplication::clipboard()->text();
  // Existing pairs are first reduced to a line feed and then all are expanded. Expanding directly
  // would turn "\r\n" into "\r\r\n".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  QGuiApplication::clipboard()->setText(QString::fromLatin1(MtefInspectionText(text.toStdString())));
}

void TFormattedForm::CopyasLaTeX1Click() {
  const std::string& editor = EquationEditor().Text();
  LayOutAll();
  std::string text;
  bool readFromEditor = false;  // the editor's text is read, its selection never moved
  const std::vector<TFormatItemRec> items = View.Items;
  for (const TFormatItemRec& item : items) {
    // Unselected items are passed too; an empty result adds no line.
    const std::string line = GetSelectedText(View, item, editor, readFromEditor);
    if (!line.empty()) text += line + "\r\n";
  }
  // The generator reads the equation texts up to a double code 0.
  text.append(2, '\0');
  CopyEquationsAsLatex(text);
  View.UnselectAll();
  canvas_->update();
}

void TFormattedForm::CopyasMathType1Click() {
  // No outside equation editor can be driven on this system. Like every
  // copy, the failed one still consumes the selection.
  DisplayMessage(MessageText(msgEquationEditorMissing), 4, true);
  View.UnselectAll();
  canvas_->update();
}

// ---- The frame's command ---------------------------------------------------------------

bool ShowFormattedEquations() {
  // Both flags limit CompileAndSolve to compiling, and they are reset before the error test so
  // that a failed compilation cannot leave them set for the next command. Equations already
  // compiled skip the step.
  Run.CheckOnly = true;
  Compilation.CompileOnly = true;
  Run.ErrorCode = 0;
  if (!Workspace.Compiled) CompileAndSolve(false, false);
  Compilation.CompileOnly = false;
  Run.CheckOnly = false;
  Run.Calculating = false;
  if (Run.ErrorCode > 0) {
    // The error is cleared here, so the caller learns of the failure from the false result alone.
    Run.ErrorCode = 0;
    return false;
  }
  // The cast gives null for an empty slot, and then a window is made; its constructor registers it
  // in the slot, so the next call finds it again.
  auto* form = dynamic_cast<TFormattedForm*>(WindowInSlot(wsFormatted));
  if (!form) form = new TFormattedForm(FrameClientArea());
  // Set before Show, so that the first paint already finds the request and scrolls to the editor's
  // caret.
  form->JumpPending = true;
  form->Show();
  if (QMdiSubWindow* sub = form->SubWindow())
    if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
  form->raise();
  form->Refresh();
  return true;
}

}  // namespace kov
