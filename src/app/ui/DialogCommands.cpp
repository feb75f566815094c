#include "app/ui/DialogCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWindow>

#include <memory>

#include "app/ui/MainFrame.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/StateRegistry.h"
#include "core/TextSearch.h"
#include "core/Warnings.h"
#include "core/WindowTable.h"
#include "core/ui/AddHelpDlg.h"
#include "core/ui/FindReplace.h"
#include "diagram/ui/DiagramActions.h"
#include "units/ui/ConstantsDialog.h"
#include "units/ui/ConversionInfoDialog.h"
#include "views/ui/EquationForm.h"
#include "views/ui/ResidualsForm.h"

namespace kov {

// Find and Replace keep one target each: Find searches the window that was
// active when the command was given (the equations window, the residuals
// display, or another text window; the equations when the active window has
// no text); Replace always works on the equations.
std::unique_ptr<TSearchTarget>& FindTarget() {
  static std::unique_ptr<TSearchTarget> target;
  return target;
}
std::unique_ptr<TSearchTarget>& ReplaceTarget() {
  static std::unique_ptr<TSearchTarget> target;
  return target;
}
static TStateRegistration searchTargetsEntry{{"SearchTargets", "app/ui/DialogCommands.h", TStateKind::Singleton, slAppUi,
                                       1, [] {
                                         FindTarget().reset();
                                         ReplaceTarget().reset();
                                       }, {}, {SpanOf(FindTarget()), SpanOf(ReplaceTarget())}}};

namespace {

void OnAction(QWidget& frame, const char* name, std::function<void()> handler) {
  // The main frame's own wiring also makes the item available and lets its
  // enable rules turn it on again after they turned it off.
  if (auto* main = qobject_cast<TMainFrame*>(&frame)) {
    main->On(name, std::move(handler));
    return;
  }
  QAction* a = frame.findChild<QAction*>(QString::fromLatin1(name));
  if (!a) return;
  QObject::connect(a, &QAction::triggered, &frame, [handler] { handler(); });
}

// The equations window as a search target: the window's own Find and
// Replace do the work, so a protected text is never changed and every
// replacement goes through the window's undo.
class TEquationSearchTarget : public TSearchTarget {
 public:
  explicit TEquationSearchTarget(TEquationForm* form) : form_(form) {}
  int SelStart() const override { return form_ ? form_->SelStart() : 0; }
  int SelLength() const override { return form_ ? form_->SelLength() : 0; }
  void SetSelection(int start, int length) override {
    if (form_) form_->SetSelection(start, length);
  }
  bool Find(const std::string& text, int options) override {
    return form_ && form_->Find(text, options);
  }
  int Replace(const std::string& findText, const std::string& replaceText, int options,
              bool all) override {
    if (!form_) return 0;
    const std::string before = form_->Text();
    const int from = form_->SelStart();
    form_->Replace(findText, replaceText, options, all);
    if (form_->Text() == before) return 0;
    // The changed equations come to the front as the active window, so that
    // Edit > Undo (which acts on the active window) takes the replacement back.
    BringUp();
    if (!all) return 1;
    // Replace All took every occurrence from the selection to the end.
    std::string copy = before;
    return ReplaceAllInText(copy, from, findText, replaceText, options);
  }
  void Repaint() override {
    if (form_ && form_->Memo()) form_->Memo()->viewport()->update();
  }

 private:
  void BringUp() {
    form_->Show();
    if (QMdiSubWindow* sub = form_->SubWindow())
      if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    form_->raise();
  }
  QPointer<TEquationForm> form_;
};

}  // namespace

std::unique_ptr<TSearchTarget> EquationsSearchTarget(TEquationForm* form) {
  return std::make_unique<TEquationSearchTarget>(form);
}

namespace {

TEquationForm* EquationsWindow() {
  return dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations));
}

bool IsInside(const QWidget* w, const QWidget* ancestor) {
  for (; w; w = w->parentWidget())
    if (w == ancestor) return true;
  return false;
}


bool AimFindAtActiveWindow(QWidget& frame) {
  QWidget* editor = ActiveTextEditor(frame);
  auto& target = FindTarget();
  TEquationForm* eq = EquationsWindow();
  auto* residuals = dynamic_cast<TResidualsForm*>(WindowInSlot(wsResiduals));
  // A window without text of its own (a plot, a table) leaves the search to
  // the equations.
  if (eq && (!editor || IsInside(editor, eq)))
    target = std::make_unique<TEquationSearchTarget>(eq);
  else if (residuals && IsInside(editor, residuals) && residuals->Display())
    target = std::make_unique<TTextEditSearchTarget>(residuals->Display(), ResidualsSearchKind);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
    target = std::make_unique<TTextEditSearchTarget>(plain);
  else if (auto* rich = qobject_cast<QTextEdit*>(editor))
    target = std::make_unique<TTextEditSearchTarget>(rich);
  else
    target.reset();
  FindDialog().SetTarget(target.get());
  return target != nullptr;
}

bool AimReplaceAtEquations() {
  auto& target = ReplaceTarget();
  if (TEquationForm* eq = EquationsWindow())
    target = std::make_unique<TEquationSearchTarget>(eq);
  else
    target.reset();
  ReplaceDialog().SetTarget(target.get());
  return target != nullptr;
}

// The dialog is owned by the frame's window: it stays above the frame, and
// an open dialog does not keep the program running once the frame closes.
void ShowModeless(QDialog& d, QWidget& frame) {
  d.winId();
  frame.window()->winId();
  if (QWindow* w = d.windowHandle()) w->setTransientParent(frame.window()->windowHandle());
  d.show();
  d.raise();
  d.activateWindow();
}

}  // namespace

QWidget* ActiveTextEditor(QWidget& frame) {
  QMdiArea* area = frame.findChild<QMdiArea*>();
  QWidget* host = nullptr;
  if (area) {
    QMdiSubWindow* sub = area->activeSubWindow();
    if (!sub && !area->subWindowList().isEmpty()) sub = area->subWindowList().first();
    host = sub;
  }
  if (!host) host = QApplication::activeWindow();
  if (!host) return nullptr;
  if (auto* plain = host->findChild<QPlainTextEdit*>()) return plain;
  if (auto* rich = host->findChild<QTextEdit*>()) return rich;
  return nullptr;
}

void ConnectUnitAndSearchCommands(QWidget& frame) {
  QWidget* owner = &frame;
  OnAction(frame, "Constants1", [owner] { ShowConstantsDialog(owner); });
  OnAction(frame, "UnitConversionInfo1", [owner] { ShowConversionInfoDialog(owner); });
  OnAction(frame, "Find1", [owner] {
    // A diagram window finds the items that use a variable.
    if (auto* f = dynamic_cast<TMainFrame*>(owner); f && f->ActiveChild() && f->ActiveChild()->Tag == wsDiagram + 1) {
      DiagramFind();
      return;
    }
    if (!AimFindAtActiveWindow(*owner)) return;
    ShowModeless(FindDialog(), *owner);
  });
  OnAction(frame, "Replace1", [owner] {
    if (!AimReplaceAtEquations()) return;
    ShowModeless(ReplaceDialog(), *owner);
  });
  OnAction(frame, "Warnings1", [] { ShowPendingWarnings(); });
  // The constants dialog's Paste goes into the equations window's editor at
  // its caret, whichever window is active.
  TConstantDlg::PasteIntoEquations = [] {
    TEquationForm* eq = EquationsWindow();
    if (!eq || !eq->Memo() || eq->Protected()) return;
    eq->PasteText(QApplication::clipboard()->text());
  };
}

}  // namespace kov
