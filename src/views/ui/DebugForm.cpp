/*
 * Draws a page of text items for one of four modes and turns clicks on it into jumps, menus and
 * dialogs. Analyse sets the mode and problem and calls Refresh, which builds page_ and sizes the
 * canvas; the canvas paints from page_ and hands clicks back to ClickLine. ClickLine stores the
 * chosen equation, routine and problem, and the pop-up commands work from these fields. Refresh
 * clears them, so a command that needs the equation afterwards must copy it first.
 */
#include "views/ui/DebugForm.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "core/EquationEditor.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Services.h"
#include "core/StatementPlace.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "compiler/EquationRecords.h"
#include "core/ui/DialogForm.h"
#include "platform/TextCodec.h"
#include "views/ResidualsReport.h"
#include "views/ui/FuncProcUnits.h"
#include "views/ui/ResidualsForm.h"
#include "views/ui/VarInfoDlg.h"

namespace kov {

namespace {

// The font comes by value, so bold or underline set for one item does not leak into the next. Pen
// and font are set for the default style too, which undoes the item before.
void StyleOf(int style, QPainter& p, QFont font) {
  QColor colour = Qt::black;
  switch (style) {
    case dsTitle: colour = Qt::red; font.setUnderline(true); break;
    case dsNote: colour = Qt::blue; break;
    case dsLink: colour = QColor(0, 128, 0); break;
    case dsBold: font.setBold(true); break;
    case dsGrey: colour = Qt::gray; break;
    case dsUnderlined: font.setUnderline(true); break;
    case dsItalicNote: colour = Qt::blue; font.setItalic(true); break;
    default: break;
  }
  p.setPen(colour);
  p.setFont(font);
}

// Selects Name (whole word, any case) from editor line Line on, or the line.
void ShowVariableOrLine(const std::string& name, int line) {
  BringWindowToFront(wsEquations);
  TEquationEditor& ed = EquationEditor();
  if (line < 1) line = 1;
  // A negative start would turn into a huge offset in the cast below, and the search would find
  // nothing.
  const int p = std::max(0, ed.LineStart(line - 1));
  // Offsets found in this copy are used as editor positions, so upper-casing has to keep the
  // text's length.
  const std::string text = UpperAscii(ed.Text());
  if (!name.empty()) {
    const std::string n = UpperAscii(name);
    // The search runs on to the end of the text, not just of the line. Looking for T in "T1=T+2"
    // passes over offset 0, where a 1 follows, and selects offset 3.
    for (size_t at = text.find(n, static_cast<size_t>(p)); at != std::string::npos; at = text.find(n, at + 1)) {
      const bool before = at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
      const size_t e = at + n.size();
      const bool after = e >= text.size() || !(std::isalnum(static_cast<unsigned char>(text[e])) || text[e] == '_');
      if (before && after) {
        ed.ShowRange(static_cast<int>(at), static_cast<int>(e), line - 1);
        return;
      }
    }
  }
  const int end = std::min<int>(ed.LineStart(line), static_cast<int>(ed.Text().size()));
  ed.ShowRange(p, end, line - 1);
}

}  // namespace

// An empty slot, or one whose window is not a TGForm, is passed over in silence. The sub-window is
// made active through its area because raise() changes only the stacking order.
void BringWindowToFront(int slot) {
  auto* f = dynamic_cast<TGForm*>(WindowInSlot(slot));
  if (!f) return;
  f->Show();
  if (QMdiSubWindow* sub = f->SubWindow())
    if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
  f->raise();
}

// The scroll area takes the canvas over as its own child later, so parent() stops being the form;
// form_ keeps the way back.
TDebugCanvas::TDebugCanvas(TDebugForm* form) : QWidget(form), form_(form) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

void TDebugCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int lh = form_->LineHeight(), cw = form_->CharWidth();
  int x = 0, lastLine = -1, widest = 50;
  for (size_t i = 0; i < form_->page_.Items.size(); ++i) {
    const TDebugItem& item = form_->page_.Items[i];
    // A negative Column continues where the previous item ended, but only on the same line; at the
    // start of a line it means 0. With cw 8, Column 3 starts at x = 24 and a following -1 item
    // right behind its text.
    if (item.Column >= 0 || item.Line != lastLine) x = std::max(0, item.Column) * cw;
    lastLine = item.Line;
    StyleOf(item.Style, p, font());
    const QString text = FromEngineText(item.Text);
    const int y = item.Line * lh;
    // drawText places the baseline, so the ascent is added to keep y the top of the line.
    p.drawText(QPoint(x, y + QFontMetrics(p.font()).ascent()), text);
    const int w = QFontMetrics(p.font()).horizontalAdvance(text);
    // The link's place is known only once it is painted; Refresh empties the rectangle, so until
    // then no click can hit the old place.
    if (static_cast<int>(i) == form_->page_.ResidualsLinkItem) form_->ResidualsLinkRect = QRect(x, y, w, lh);
    x += w;
    widest = std::max(widest, x + 5);
  }
  // The titles of the units page are underlined across the page.
  p.setPen(Qt::black);
  for (int line : form_->page_.RuleLines) {
    const int y = (line + 1) * lh - 3;
    p.drawLine(5, y, 500, y);
  }
  const QSize want(std::max(widest + 10, 510), lh * (form_->page_.LastLine + 3));
  // Widths here come from each item's own font, italics included, whereas Refresh tells only bold
  // from plain, so its size may need this correction.
  if (size() != want) resize(want);
}

void TDebugCanvas::mousePressEvent(QMouseEvent* event) {
  if (!form_->ClickMayAct()) return;
  const QPoint pos = event->position().toPoint();
  if (form_->DebugMode <= 1 && form_->ResidualsLinkRect.contains(pos)) {
    Services().ShowResidualsWindow();
    BringWindowToFront(wsResiduals);
    return;
  }
  form_->ClickLine(pos.y() / form_->LineHeight(), pos.x(), event->globalPosition().toPoint());
}

TDebugForm::TDebugForm(QMdiArea* area) : TGForm(area) {
  Tag = wsDebug + 1;
  setWindowTitle(QStringLiteral("Debug"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  canvas_ = new TDebugCanvas(this);
  scroll_->setWidget(canvas_);
  scroll_->setBackgroundRole(QPalette::Base);
  layout->addWidget(scroll_);
  canvas_->setFont(PageFont());
  // Both widgets are watched, so the scrolling keys reach ScrollKey whichever of the two has the
  // focus.
  scroll_->installEventFilter(this);
  canvas_->installEventFilter(this);
  resize(732, 300);
  // A child window of the frame is activated by its sub-window, which the
  // page itself never hears of.
  if (QMdiSubWindow* sub = SubWindow())
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates now) {
      if ((now & Qt::WindowActive) && !(was & Qt::WindowActive)) NoteActivation();
    });
  // A width or height of 0 means no usable placement is stored. The fit then waits for Analyse, as
  // there is no page to measure yet.
  const auto& at = Run.DebugWindowPlacement;
  if (at.Width > 0 && at.Height > 0)
    SetBounds(at.Left, at.Top, at.Width, at.Height);
  else
    fitPending_ = true;
}

void TDebugForm::FitToPage() {
  QWidget* host = HostWindow();
  QRect room;
  if (QMdiArea* area = SubWindow() ? SubWindow()->mdiArea() : nullptr) {
    // Sub-window positions count from the viewport's corner, so the contents rectangle used for an
    // area not yet visible is moved to the origin as well.
    room = area->isVisible() ? area->viewport()->rect() : area->contentsRect().translated(-area->contentsRect().topLeft());
  } else if (QScreen* screen = host->screen()) {
    room = screen->availableGeometry();
  }
  // The page's inside, at least the window's first size; the sub-window's
  // frame and caption come on top.
  const int border = 2 * scroll_->frameWidth();
  QSize want = QSize(canvas_->width() + border, canvas_->height() + border).expandedTo(QSize(732, 172));
  if (host != this) want += host->sizeHint() - sizeHint();
  if (!room.isEmpty()) {
    // A side cut short scrolls: its bar takes room from the other side.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    // Both bars are added before the size is cut to the room. For a wanted 800 x 700 in a room of
    // 1000 x 600 with a bar of 17, the result is 817 x 600.
    if (want.height() > room.height()) want.rwidth() += bar;
    if (want.width() > room.width()) want.rheight() += bar;
    want = want.boundedTo(room.size());
  }
  QPoint at = host->pos();
  if (!room.isEmpty()) {
    // std::clamp needs its low bound not above its high one, which the cut to the room's size
    // ensures. QRect::right() is the last pixel inside, hence the + 1: in a room 1000 wide, a
    // window of 732 may start at 268 at most.
    at.setX(std::clamp(at.x(), room.left(), room.right() + 1 - want.width()));
    at.setY(std::clamp(at.y(), room.top(), room.bottom() + 1 - want.height()));
  }
  host->setGeometry(QRect(at, want));
}

void TDebugForm::Hide() {
  if (!releasing_) {
    const QWidget* host = HostWindow();
    // Stops at the ends of the 16-bit range instead of wrapping: 40000 becomes 32767, not -25536.
    auto clamp16 = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    Run.DebugWindowPlacement = {clamp16(Left()), clamp16(Top()), clamp16(host->width()), clamp16(host->height())};
  }
  TGForm::Hide();
}

void TDebugForm::Release() {
  // Set first, so that a Hide from here on leaves the stored placement as it is.
  releasing_ = true;
  if (DebugMode != 2 && !Program.ProgramExiting) {
    // The Residuals and formatted-equations windows show the equation records
    // that go now: they close first.
    if (TWindowHandle* r = WindowInSlot(wsResiduals)) r->Hide();
    Services().CloseFormattedWindow();
    ClearSolution(1);
  }
  TGForm::Release();
}

TDebugForm::~TDebugForm() = default;

// The click that makes the window the active one, and any click in the
// first 100 ms after that, only activates it: the page under the mouse may
// not be the one the user saw before.
bool TDebugForm::ClickMayAct() const {
  QMdiSubWindow* sub = SubWindow();
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  const bool active = area ? area->activeSubWindow() == sub : HostWindow()->isActiveWindow();
  // activatedAt_ counts only once activated_ is set. After an activation at tick 5000, a click at
  // 5099 is ignored and one at 5100 acts.
  return active && activated_ && UI().TickCount() - activatedAt_ >= 100;
}

// Reached by two routes: the sub-window's state signal inside the frame, and the WindowActivate
// event of the window itself.
void TDebugForm::NoteActivation() {
  activated_ = true;
  activatedAt_ = UI().TickCount();
}

bool TDebugForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) NoteActivation();
  return TGForm::event(e);
}

void TDebugForm::closeEvent(QCloseEvent* e) { TGForm::closeEvent(e); }

// Painting, page size and click positions all use these two measures of the canvas font; a
// different measure in one of them would make clicks land on the wrong line.
int TDebugForm::LineHeight() const { return QFontMetrics(canvas_->font()).height(); }
int TDebugForm::CharWidth() const { return QFontMetrics(canvas_->font()).averageCharWidth(); }

QFont TDebugForm::PageFont() const {
  const TDebugPageFont f = DebugPageFont(Settings.Preferences.ScreenFont, Settings.Preferences.ScreenFontSize);
  QFont font(QString::fromLatin1(f.Face.c_str()));
  // Sized as on a 96-pixels-per-inch page, whatever the screen's resolution.
  font.setPixelSize(std::max(1, (f.Points * 96 + 36) / 72));
  return font;
}

// The scroll bars hold values within their range, so no bounds are checked here. A key counts as
// handled even when the page cannot move further.
bool TDebugForm::ScrollKey(int key) {
  QScrollBar* v = scroll_->verticalScrollBar();
  QScrollBar* h = scroll_->horizontalScrollBar();
  const int lh = LineHeight();
  switch (key) {
    // At least one pixel, so that a window lower than one line still moves.
    case Qt::Key_PageUp: v->setValue(v->value() - std::max(1, scroll_->viewport()->height() - lh)); return true;
    case Qt::Key_PageDown: v->setValue(v->value() + std::max(1, scroll_->viewport()->height() - lh)); return true;
    case Qt::Key_Home:
      v->setValue(0);
      h->setValue(0);
      return true;
    case Qt::Key_End: v->setValue(v->maximum()); return true;
    case Qt::Key_Up: v->setValue(v->value() - lh); return true;
    case Qt::Key_Down: v->setValue(v->value() + lh); return true;
    case Qt::Key_Left: h->setValue(h->value() - CharWidth()); return true;
    case Qt::Key_Right: h->setValue(h->value() + CharWidth()); return true;
    default: return false;
  }
}

bool TDebugForm::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == scroll_ || watched == canvas_) && event->type() == QEvent::KeyPress &&
      ScrollKey(static_cast<QKeyEvent*>(event)->key()))
    return true;
  return TGForm::eventFilter(watched, event);
}

void TDebugForm::keyPressEvent(QKeyEvent* event) {
  if (!ScrollKey(event->key())) TGForm::keyPressEvent(event);
}

void TDebugForm::Analyse(int mode, TProblemRec* problem) {
  // The clamped mode also indexes the four captions below.
  DebugMode = std::clamp(mode, 0, 3);
  problem_ = problem ? problem : Workspace.MainProblem;
  // The fallback for the commands when a clicked target names no problem of its own.
  Workspace.DebugProblem = problem_;
  static const char* const captions[] = {"Debug", "Constrained Variable Information", "Check Units",
                                         "Traceback Information"};
  setWindowTitle(QString::fromLatin1(captions[DebugMode]));
  Refresh();
  // A window opened afresh shows its page whole where the frame has room;
  // one the user placed keeps its size.
  if (fitPending_) {
    // Cleared so that the fit happens once; later analyses in the same window leave its size
    // alone.
    fitPending_ = false;
    FitToPage();
  }
}

void TDebugForm::Refresh() {
  if (canvas_->font() != PageFont()) canvas_->setFont(PageFont());
  // The selection belongs to the page about to be replaced.
  SelectedEquation = nullptr;
  SelectedRoutine = 0;
  SelectedProblem = nullptr;
  switch (DebugMode) {
    case 0: page_ = DiagnoseEquationCount(problem_); break;
    case 1: page_ = ConstrainedPage(); break;
    case 2: page_ = UnitChecksPage(FixUnitsMode); break;
    default: page_ = TracebackPage(); break;
  }
  ResidualsLinkRect = QRect();
  // The page's size sets the scroll ranges before the first paint (a canvas
  // of no size is never painted).
  const int lh = LineHeight(), cw = CharWidth();
  // Follows the same column rule as paintEvent; a change to one has to be made in the other, or
  // the scroll ranges will not match the drawing.
  QFont bold = canvas_->font();
  bold.setBold(true);
  const QFontMetrics plain(canvas_->font()), heavy(bold);
  int x = 0, lastLine = -1, widest = 50;
  for (const TDebugItem& item : page_.Items) {
    if (item.Column >= 0 || item.Line != lastLine) x = std::max(0, item.Column) * cw;
    lastLine = item.Line;
    x += (item.Style == dsBold ? heavy : plain).horizontalAdvance(FromEngineText(item.Text));
    widest = std::max(widest, x + 5);
  }
  // Lines count from 0, so + 3 leaves two blank lines below the last: LastLine 9 at a height of 16
  // gives 192 pixels. The minimum of 510 keeps room for the rules, which end at x = 500.
  canvas_->resize(std::max(widest + 10, 510), lh * (page_.LastLine + 3));
  scroll_->verticalScrollBar()->setSingleStep(std::max(1, lh));
  scroll_->horizontalScrollBar()->setSingleStep(std::max(1, cw));
  canvas_->update();
}

void TDebugForm::ClickLine(int line, int x, const QPoint& globalPos) {
  LastPopup = TDebugPopupItems{};
  // Clicks far to the right of the text do nothing: with characters 8 pixels wide, mode 1 ignores
  // x above 600.
  if (line < 0 || x > (DebugMode == 1 ? 75 : 255) * CharWidth()) return;
  const TDebugTarget* t = DebugTargetAt(page_, DebugMode, line);
  if (!t) return;
  // Modes 0 and 3 jump to the editor at once and return; modes 1 and 2 go on to the selection and
  // its menu.
  switch (DebugMode) {
    case 0:
      if (t->Equation) {
        // A library text's statement stands in no window.
        if (InEquationsWindow(t->Equation)) ShowVariableOrLine("", t->EditorLine);
      } else if (const TVariableRec* v = (t->Problem ? t->Problem : problem_)->Var(t->Variable)) {
        ShowVariableOrLine(v->Name, t->EditorLine);
      }
      return;
    case 3:
      // A library text's call stands in no window.
      if (t->EditorPos >= 0) ShowVariableOrLine("", EquationEditor().LineFromChar(t->EditorPos) + 1);
      return;
    default:
      break;
  }
  // In mode 1 a target without an equation stands for a constrained variable, which gets the
  // dialog instead of a menu.
  if (!t->Equation) {
    if (DebugMode == 1) ConstrainedVariableInfo(*t);
    return;
  }
  // Stored before the menu opens, because its commands read these fields and not the target.
  SelectedEquation = t->Equation;
  SelectedRoutine = t->Routine;
  SelectedProblem = t->Problem;
  LastPopup = DebugPopupFor(DebugMode, t);
  OpenPopup(globalPos);
}

void TDebugForm::OpenPopup(const QPoint& globalPos) {
  if (!ShowMenus || LastPopup.Menu == TDebugPopup::None) return;
  QMenu menu(this);
  const TDebugPopupItems items = LastPopup;
  menu.addAction(QStringLiteral("Jump to Equations Window"), this, &TDebugForm::JumptoEquationsWindowClick)
      ->setEnabled(items.Jump);
  menu.addAction(QStringLiteral("Set Variable Units"), this, &TDebugForm::SetVariableUnitsClick)->setEnabled(items.SetUnits);
  if (items.Menu == TDebugPopup::UnitCheck) {
    menu.addAction(QStringLiteral("Disable Unit Checking"), this, &TDebugForm::DontCheckThisEquationClick)
        ->setEnabled(items.DisableChecking);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Help"), this, &TDebugForm::HelpClick)->setEnabled(items.Help);
  } else {
    menu.addAction(QStringLiteral("Jump to Residuals Window"), this, &TDebugForm::JumptoResidualsWindowClick)
        ->setEnabled(items.JumpToResiduals);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Cancel"));
  }
  // exec runs its own event loop, and the chosen command finishes inside it, dialogs included,
  // before this call returns. Cancel has no command and merely closes the menu.
  menu.exec(globalPos);
}

void TDebugForm::JumptoEquationsWindowClick() {
  // A library text's statement stands in no window.
  if (!InEquationsWindow(SelectedEquation)) return;
  BringWindowToFront(wsEquations);
  TEquationEditor& ed = EquationEditor();
  ed.ShowRange(SelectedEquation->StartPos, SelectedEquation->EndPos,
               ed.LineFromChar(SelectedEquation->StartPos));
}

void TDebugForm::JumptoResidualsWindowClick() {
  Services().ShowResidualsWindow();
  BringWindowToFront(wsResiduals);
  if (auto* r = dynamic_cast<TResidualsForm*>(WindowInSlot(wsResiduals))) {
    // An empty display is filled first, so that FindEqn has rows to search.
    if (r->IsEmpty()) r->SetupDisplay();
    if (SelectedEquation) r->FindEqn(SelectedEquation);
  }
}

void TDebugForm::SetVariableUnitsClick() {
  TEquationRec* e = SelectedEquation;
  if (!e) return;
  // Routine numbers start at 1. An equation inside a routine gets that routine's own units dialog,
  // any other the variable dialog on a restricted display list.
  if (SelectedRoutine >= 1) {
    TRoutineRec* rec = SelectedRoutine <= Workspace.RoutineCount
                           ? Workspace.RoutineTable[static_cast<size_t>(SelectedRoutine)].get()
                           : nullptr;
    if (!rec) return;
    TFuncProcUnits dialog(e->Text, rec, RoutineUnitsEntriesOf(*rec, e), this);
    dialog.exec();
    Refresh();
    return;
  }
  TProblemRec* p = SelectedProblem ? SelectedProblem : Workspace.DebugProblem;
  if (!p) return;
  // Declared outside the block that holds keep, so that Restore runs while keep is still alive.
  // Both branches below must reach Restore; an early return between would skip it.
  TDisplayListSwap swap;
  swap.Restrict(p, e, true);
  {
    const TCurrentProblemScope keep;
    if (swap.ModuleVariable) {
      Run.ErrorCode = 0;
      DisplayMessage(MessageText(msgEquationUsesUnitVariable), 1, false);
    } else {
      keep.Switch(p);
      TVarInfoDlg dialog(true, this);
      dialog.exec();
    }
    swap.Restore();
  }
  Refresh();
}

void TDebugForm::DontCheckThisEquationClick() {
  TEquationRec* e = SelectedEquation;
  if (!e) return;
  // The call is a toggle, so it is made only while checking is on; choosing the command again
  // cannot switch checking back on.
  if (e->CheckUnits) ToggleUnitChecking(e);
  Refresh();
}

void TDebugForm::HelpClick() { ApplicationHelpContext(259); }

void TDebugForm::ConstrainedVariableInfo(const TDebugTarget& t) {
  TProblemRec* p = t.Problem ? t.Problem : Workspace.DebugProblem;
  const TVariableRec* v = p ? p->Var(t.Variable) : nullptr;
  if (!v) return;
  TVarInfoDlg dialog(false, this);
  TVarInfoModel& m = dialog.Model();
  // Chosen through the dialog's own selector, so that the table's width, the
  // Update button and the file buttons follow the problem shown.
  int block = 0;
  // If no block belongs to the problem, block stays 0 and the dialog shows its first one.
  for (size_t b = 0; b < m.Blocks().size(); ++b)
    if (m.Blocks()[b].Problem == p) {
      block = static_cast<int>(b);
      break;
    }
  if (block < dialog.Blocks()->count()) dialog.Blocks()->setCurrentIndex(block);
  // Comes before the row lookup, which depends on the block just chosen.
  dialog.Refresh();
  const int row = m.RowOfVariable(t.Variable);
  // A negative row leaves the dialog without a chosen cell, but it still opens. The margin of
  // 1E-99 matters only around zero: beside a value of 1 it is lost in rounding, so Lower must
  // reach the value itself.
  if (row >= 0) {
    // At its lower limit the lower-limit cell is current, else the upper.
    const int col = v->Lower >= v->Value - 1E-99L ? vcLower : vcUpper;
    dialog.Grid()->setCurrentCell(row, col);
    dialog.Grid()->scrollToItem(dialog.Grid()->item(row, col), QAbstractItemView::PositionAtTop);
  }
  // Called even when ShowMenus is off. The dialog is a local object, so the callback must not keep
  // the reference.
  if (VarInfoOpened) VarInfoOpened(dialog);
  if (ShowMenus) dialog.exec();
}

}  // namespace kov
