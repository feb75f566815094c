/*
 * Shows the residuals report in a read-only text edit in which text block n is report_.Lines[n],
 * so a mouse position, a display line and an equation convert into one another by index. Showing
 * or activating the window while it is empty builds the report; closing it or hiding it by command
 * drops the report, whose lines point to engine records. Mouse handling sets SelectedEquation and
 * SelectedProblem, and the pop-up commands work on them. A changed units field is written into
 * report_ first and the display is then redrawn from it by Render.
 */
#include "views/ui/ResidualsForm.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>

#include <algorithm>
#include <cmath>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHideEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/ui/WindowPrint.h"
#include "core/DrawingCodes.h"
#include "core/EquationEditor.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "views/DebugDiagnosis.h"
#include "views/EquationLayout.h"
#include "views/ui/DebugForm.h"
#include "views/ui/EquationForm.h"
#include "views/ui/ResidualsPrint.h"
#include "views/ui/VarInfoDlg.h"

namespace kov {

TResidualsForm::TResidualsForm(QMdiArea* area) : TGForm(area) {
  Tag = wsResiduals + 1;
  setWindowTitle(QStringLiteral("Residuals"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  display_ = new QTextEdit(this);
  display_->setReadOnly(true);
  display_->setLineWrapMode(QTextEdit::NoWrap);
  layout->addWidget(display_);
  status_ = new QLabel(this);
  status_->setFixedHeight(20);
  status_->setFrameShape(QFrame::Panel);
  status_->setFrameShadow(QFrame::Sunken);
  status_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(status_, &QLabel::customContextMenuRequested, this, [this](const QPoint& pos) {
    QMenu menu(this);
    // The menu is made anew at each request, so its caption follows the current value of
    // ShowUnitsInStatus.
    menu.addAction(ShowUnitsInStatus ? QStringLiteral("Hide Units") : QStringLiteral("Show Units"), this,
                   &TResidualsForm::ShowUnitsClick);
    menu.exec(status_->mapToGlobal(pos));
  });
  layout->addWidget(status_);
  // Without tracking, move events would arrive only while a button is held, and the status bar
  // would not follow the mouse.
  display_->viewport()->setMouseTracking(true);
  // A QTextEdit gets its mouse and context-menu events through its viewport, so the filter has to
  // sit there and not on display_.
  display_->viewport()->installEventFilter(this);
  resize(630, 400);
  SetResTextMetrics();
  if (QMdiSubWindow* sub = SubWindow())
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
      // The signal comes for any change of state, such as maximizing; active_ turns repeated calls
      // of either handler into no-ops.
      if (now & Qt::WindowActive) FormActivate();
      else FormDeactivate();
    });
}

void TResidualsForm::FormActivate() {
  if (Program.Printing || active_) return;
  active_ = true;
  TEquationEditor& ed = EquationEditor();
  // The selection is noted before it is hidden, as FormDeactivate puts back exactly these two
  // numbers.
  SavedEquationSelStart = ed.SelStart();
  SavedEquationSelLength = ed.SelLength();
  // The editor is reached through an interface; hiding the selection works just where the editor
  // really is the Equations form.
  if (auto* eq = dynamic_cast<TEquationForm*>(&ed)) eq->SetSelectionHidden(true);
  BuildWhenEmpty();
}

void TResidualsForm::FormDeactivate() {
  if (!active_) return;
  active_ = false;
  // An emptied display gives 0 here, so a report dropped before the window is left starts again at
  // the top.
  SavedFirstLine = FirstVisibleLine();
  TEquationEditor& ed = EquationEditor();
  ed.SetSelection(SavedEquationSelStart, SavedEquationSelLength);
  if (auto* eq = dynamic_cast<TEquationForm*>(&ed)) eq->SetSelectionHidden(false);
}

TResidualsForm::~TResidualsForm() = default;

// Both showEvent and FormActivate come here, in whichever order they arrive: the first call fills
// report_ and the second finds it filled. The saved line is applied last because SetupDisplay
// leaves the caret and the view at the start.
void TResidualsForm::BuildWhenEmpty() {
  if (!IsEmpty()) return;
  SetupDisplay();
  display_->moveCursor(QTextCursor::Start);
  SetFirstLine(SavedFirstLine);
}

int TResidualsForm::FirstVisibleLine() const {
  if (IsEmpty()) return 0;
  // One pixel down: the top edge itself may count as the line above.
  return std::max(0, display_->cursorForPosition(QPoint(0, 1)).blockNumber());
}

void TResidualsForm::SetFirstLine(int line) {
  QScrollBar* bar = display_->verticalScrollBar();
  // Starting from 0 means that a line of 0 or less, or one past the end of the text, leaves the
  // view at the top.
  bar->setValue(0);
  const QTextBlock b = display_->document()->findBlockByNumber(std::max(0, line));
  if (line <= 0 || !b.isValid()) return;
  // Laying the text out up to that line also gives the scroll bar its range.
  const qreal top = display_->document()->documentLayout()->blockBoundingRect(b).top();
  // Rounded up, so that no pixel row of the line above stays in view: a top of 40.3 scrolls to 41.
  // The scroll bar cuts a value beyond its range back to its maximum.
  bar->setValue(static_cast<int>(std::ceil(top)));
}

void TResidualsForm::showEvent(QShowEvent* event) {
  TGForm::showEvent(event);
  BuildWhenEmpty();
}

// Closing keeps the window (it is only hidden) but not its report; the next
// child window of the frame becomes the active one.
void TResidualsForm::closeEvent(QCloseEvent* event) {
  QMdiSubWindow* sub = SubWindow();
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  // Asked before the base class handles the close, since that may already change which child is
  // active.
  const bool wasActive = area && area->activeSubWindow() == sub;
  ClearDisplay();
  SavedFirstLine = 0;
  TGForm::closeEvent(event);
  // Another child is activated just when the close has not already done so.
  if (wasActive && (area->activeSubWindow() == sub || !area->activeSubWindow())) area->activateNextSubWindow();
}

// Hidden by a command (a new calculation hides the window before it frees the
// records the report points to): the report goes, and the next showing
// builds it from the data then current.
void TResidualsForm::hideEvent(QHideEvent* event) {
  TGForm::hideEvent(event);
  // A spontaneous hide comes from the window system, for instance when the frame is minimized; the
  // report is kept then.
  if (!event->spontaneous()) ClearDisplay();
}

bool TResidualsForm::UnitsShown() const { return UnitsColumn || Settings.Preferences.ResidualUnits != 0; }

int TResidualsForm::LineAt(const QPoint& viewportPos) const {
  const QTextCursor c = display_->cursorForPosition(viewportPos);
  // The text position nearest to the point counts, so a point below the text gives the last line.
  // An empty document still has one block, number 0, which fails the size test and gives -1.
  const int line = c.blockNumber();
  return line >= 0 && line < static_cast<int>(report_.Lines.size()) ? line : -1;
}

void TResidualsForm::MouseOverLine(int line) {
  // Leaving the lines clears the status text but keeps the selected equation, whereas a line
  // without an equation sets it to nullptr.
  if (line < 0) {
    status_->clear();
    return;
  }
  // Just the lower bound is checked above; the caller must pass a line below the report's size, as
  // LineAt does.
  const TResidualsLine& l = report_.Lines[static_cast<size_t>(line)];
  SelectedEquation = l.Equation;
  // The pop-up commands work on the problem of the line.
  SelectedProblem = l.Equation ? l.Problem : nullptr;
  status_->setText(l.Equation ? FromEngineText(EquationVariablesText(l.Problem, l.Equation, ShowUnitsInStatus))
                              : QString());
}

QString TResidualsForm::StatusText() const { return status_->text(); }

void TResidualsForm::JumpToEquation(int line) {
  BringWindowToFront(wsEquations);
  SelectEquationInEditor(LineEquation(line));
}

// Unlike MouseOverLine, a press outside the lines clears the selection, so the commands cannot act
// on an equation passed over earlier.
TResidualsPopupItems TResidualsForm::PressLine(int line) {
  const bool inside = line >= 0 && line < static_cast<int>(report_.Lines.size());
  SelectedEquation = inside ? report_.Lines[static_cast<size_t>(line)].Equation : nullptr;
  SelectedProblem = SelectedEquation ? report_.Lines[static_cast<size_t>(line)].Problem : nullptr;
  return ResidualsPopupFor(inside, SelectedEquation, display_->textCursor().hasSelection());
}

bool TResidualsForm::eventFilter(QObject* watched, QEvent* event) {
  // The frame window sends events while the form is still being built.
  if (display_ && watched == display_->viewport()) {
    // A move is not consumed: it goes on to the text edit, which needs it to extend a selection
    // with the mouse.
    if (event->type() == QEvent::MouseMove) {
      MouseOverLine(LineAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
    } else if (ResidualsHideEquations() &&
               (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::ContextMenu)) {
      // A program that hides its equations offers no way to them.
      return true;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      JumpToEquation(LineAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
      return true;
    } else if (event->type() == QEvent::ContextMenu) {
      auto* ce = static_cast<QContextMenuEvent*>(event);
      const int line = LineAt(ce->pos());
      const TResidualsPopupItems items = PressLine(line);
      // Returning true even without a menu keeps the text edit from opening its own standard menu.
      if (!items.Show || !ShowMenus) return true;
      QMenu menu(this);
      // The jump keeps the equation that was pressed, while the two unit commands read
      // SelectedEquation when they run.
      TEquationRec* e = SelectedEquation;
      menu.addAction(QStringLiteral("Jump to  Equation Window"), this, [this, e]() {
        BringWindowToFront(wsEquations);
        SelectEquationInEditor(e);
      })->setEnabled(items.Jump);
      menu.addAction(QStringLiteral("Check Units"), this, &TResidualsForm::CheckUnitsClick)->setEnabled(items.CheckUnits);
      menu.addAction(FromEngineText(items.DisableCaption), this, &TResidualsForm::ToggleUnitCheckingClick)
          ->setEnabled(items.DisableChecking);
      menu.addSeparator();
      menu.addAction(QStringLiteral("Copy"), this, &TResidualsForm::CopytoClip)->setEnabled(items.Copy);
      menu.addAction(QStringLiteral("Cancel"));
      menu.exec(ce->globalPos());
      return true;
    }
  }
  return TGForm::eventFilter(watched, event);
}

void TResidualsForm::ClearDisplay() {
  // The report and both selected pointers go together, as all of them lead to engine records that
  // may be freed next.
  report_ = TResidualsReport{};
  SelectedEquation = nullptr;
  SelectedProblem = nullptr;
  display_->clear();
  status_->clear();
}

TEquationRec* TResidualsForm::LineEquation(int line) const {
  return line >= 0 && line < static_cast<int>(report_.Lines.size()) ? report_.Lines[static_cast<size_t>(line)].Equation
                                                                     : nullptr;
}

void TResidualsForm::SetResTextMetrics() {
  // The equations editor's font, so that an equation reads the same in both
  // windows; the text sits 6 pixels in from the sides and 5 from top and
  // bottom (5 of document margin and 1 of block margin at the sides).
  QFont font(QString::fromStdString(EquationFontFace(Settings.Preferences.ScreenFont)));
  font.setPointSize(EquationFontPoints(Settings.Preferences.ScreenFontSize));
  font.setStyleHint(QFont::SansSerif);
  display_->clear();
  display_->setFont(font);
  // The widget and the document get the same font because Render measures the tab stops with the
  // widget's font.
  display_->document()->setDefaultFont(font);
  display_->document()->setDocumentMargin(TextInsetTopBottom);
}

// SetResTextMetrics empties the text but not report_, so the new report and its rendering have to
// follow at once to keep blocks and lines in step.
void TResidualsForm::SetupDisplay() {
  SetResTextMetrics();
  SelectedEquation = nullptr;
  SelectedProblem = nullptr;
  report_ = BuildResidualsReport(UnitsShown());
  Render();
  display_->moveCursor(QTextCursor::Start);
}

void TResidualsForm::Render() {
  // Clearing the text takes the view to the top, so the scroll position is noted here and set
  // again after the last line.
  const int scroll = display_->verticalScrollBar()->value();
  display_->clear();
  // Tab stops from the average character width: the block column, the two
  // residuals, units, calls, then the equation.
  const QFontMetrics fm(display_->font());
  const qreal c = fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) / 52.0;
  QList<QTextOption::Tab> tabs;
  qreal x = c * 5;
  // With an average width of 7 pixels the six stops lie at 35, 119, 203, 287, 371 and 455.
  for (int i = 0; i < 6; ++i) {
    tabs.append(QTextOption::Tab(x, QTextOption::LeftTab));
    x += c * 12;
  }
  QTextCursor cursor(display_->document());
  QTextBlockFormat block;
  block.setTabPositions(tabs);
  // One and a half lines apart.
  block.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
  block.setLeftMargin(TextInsetSides - TextInsetTopBottom);
  block.setRightMargin(TextInsetSides - TextInsetTopBottom);
  bool first = true;
  for (const TResidualsLine& line : report_.Lines) {
    // A cleared document still holds one empty block. The first line takes it over; inserting a
    // block there too would shift every block number by one against report_.Lines. For the same
    // reason a line's text must contain no line break.
    if (!first) cursor.insertBlock(block);
    else cursor.setBlockFormat(block);
    first = false;
    QTextCharFormat base;
    base.setForeground(Qt::black);
    if (line.Kind == TResidualsLineKind::Header || line.Kind == TResidualsLineKind::Note)
      base.setForeground(line.NoteInRed ? Qt::red : Qt::blue);
    if (line.Kind == TResidualsLineKind::Columns) base.setForeground(Qt::red);
    // base stays as the line's own colour for the end of a red run: in a blue header ResRedOff
    // goes back to blue, not to black.
    QTextCharFormat f = base;
    std::string run;
    auto flush = [&]() {
      if (!run.empty()) cursor.insertText(FromEngineText(run), f);
      run.clear();
    };
    for (char ch : line.Text) {
      if (ch == ResBoldOn || ch == ResBoldOff || ch == ResRedOn || ch == ResRedOff) {
        // The text gathered so far must be written before f changes, or it would take on the
        // format that begins at this marker.
        flush();
        if (ch == ResBoldOn) f.setFontWeight(QFont::Bold);
        if (ch == ResBoldOff) f.setFontWeight(QFont::Normal);
        if (ch == ResRedOn) f.setForeground(Qt::red);
        if (ch == ResRedOff) f.setForeground(base.foreground());
      } else {
        run += ch;
      }
    }
    flush();
  }
  display_->verticalScrollBar()->setValue(scroll);
}

void TResidualsForm::RewriteUnitsField(TEquationRec* e) {
  if (!UnitsShown()) return;
  // Every equation line of e is rewritten in report_, not in the display, so that a later redraw
  // keeps the new field.
  for (TResidualsLine& l : report_.Lines)
    if (l.Equation == e && l.Kind == TResidualsLineKind::Equation) l.Text = ReplaceUnitsField(l.Text, UnitsFieldText(e));
  const QTextCursor keep = display_->textCursor();
  Render();
  display_->setTextCursor(keep);
}

void TResidualsForm::CheckUnitsClick() {
  TEquationRec* e = SelectedEquation;
  if (!e || ResidualsHideEquations()) return;
  const TEquationUnitsCheck check = CheckUnitsOfEquation(SelectedProblem, e);
  // With ShowMenus off no message or question appears, yet the check, the new units field and the
  // unsaved mark below still take effect.
  if (!check.Problem) {
    if (ShowMenus) DisplayMessage(check.Text, 1, false);
  } else if (ShowMenus && DisplayMessage(check.Text, 5, false) == mrYes) {
    EditEquationVariableUnits();
  }
  RewriteUnitsField(e);
  Workspace.DocumentSaved = false;
}

void TResidualsForm::ToggleUnitCheckingClick() {
  TEquationRec* e = SelectedEquation;
  if (!e) return;
  ToggleUnitChecking(e);
  RewriteUnitsField(e);
}

void TResidualsForm::EditEquationVariableUnits() {
  TEquationRec* e = SelectedEquation;
  // The selected problem can be missing while an equation is selected; the current problem then
  // stands in.
  TProblemRec* p = SelectedProblem ? SelectedProblem : Workspace.CurrentProblem;
  if (!e || !p) return;
  TDisplayListSwap swap;
  swap.Restrict(p, e, false);
  Run.ErrorCode = 0;
  // The flag is read after Restrict has gone through the equation. Both branches run on to
  // Restore, so no early return may be added between the two calls.
  if (swap.ModuleVariable) {
    DisplayMessage(MessageText(msgEquationUsesUnitVariable), 1, false);
  } else {
    // The scope ends with this block, before the display list is restored.
    const TCurrentProblemScope inProblem(p);
    TVarInfoDlg dialog(true, this);
    if (dialog.exec() == QDialog::Accepted) ResetUnitChecks(UnitsShown());
  }
  swap.Restore();
  update();
}

void TResidualsForm::CopytoClip() {
  // Without a selection the clipboard keeps what it holds.
  if (display_->textCursor().hasSelection()) display_->copy();
}

// The text already in the status bar stays; the next mouse move over a line writes it in the new
// form.
void TResidualsForm::ShowUnitsClick() { ShowUnitsInStatus = !ShowUnitsInStatus; }

bool TResidualsForm::Find(const QString& text, QTextDocument::FindFlags options) {
  if (display_->find(text, options)) {
    display_->setFocus();
    return true;
  }
  ThrottledBeep();
  return false;
}

// The first line with the equation wins. A null e stops the loop before its first step, so it does
// not match the lines that have no equation.
bool TResidualsForm::FindEqn(const TEquationRec* e) {
  for (size_t i = 0; e && i < report_.Lines.size(); ++i) {
    if (report_.Lines[i].Equation != e) continue;
    const QTextBlock b = display_->document()->findBlockByNumber(static_cast<int>(i));
    if (!b.isValid()) return false;
    QTextCursor c(b);
    // The anchor stays at the start of the block, which selects the line without its break.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    display_->setTextCursor(c);
    display_->ensureCursorVisible();
    return true;
  }
  return false;
}

void TResidualsForm::Print() {
  if (!JobDevice()) return;
  // A window never shown prints the report of the current data.
  const TResidualsReport built = IsEmpty() ? BuildResidualsReport(UnitsShown()) : TResidualsReport{};
  const TResidualsReport& report = IsEmpty() ? built : report_;
  PrintResidualsReport(report);
}

bool TResidualsForm::Print(QPrinter& printer, int* pages) {
  // The lambda calls the overload without arguments, which draws into the job and does nothing
  // when there is no job device.
  return PrintAlone(printer, [this] { Print(); }, pages);
}

bool TResidualsForm::PrintToPdf(const QString& fileName, int* pages) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(fileName);
  if (!Print(printer, pages)) return false;
  // A missing file has size 0, so success also requires that something was written.
  return QFileInfo(fileName).size() > 0;
}

}  // namespace kov
