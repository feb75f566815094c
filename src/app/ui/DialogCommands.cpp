#include "app/ui/DialogCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <memory>

#include "app/ui/MainFrame.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Warnings.h"
#include "core/ui/AddHelpDlg.h"
#include "core/ui/FindReplace.h"
#include "units/ui/ConstantsDialog.h"
#include "units/ui/ConversionInfoDialog.h"

namespace kov {

namespace {

void OnAction(QWidget& frame, const char* name, std::function<void()> handler) {
  // The main frame's own wiring also makes the item available and lets its
  // enable rules turn it on again after they turned it off.
  if (auto* main = qobject_cast<TKOV_D*>(&frame)) {
    main->On(name, std::move(handler));
    return;
  }
  QAction* a = frame.findChild<QAction*>(QString::fromLatin1(name));
  if (!a) return;
  QObject::connect(a, &QAction::triggered, &frame, [handler] { handler(); });
}

// Find and Replace keep one target: the editor of the active window when
// the command was given.
std::unique_ptr<TTextEditSearchTarget>& CurrentTarget() {
  static std::unique_ptr<TTextEditSearchTarget> target;
  return target;
}

bool AimAtActiveEditor(QWidget& frame) {
  QWidget* editor = ActiveTextEditor(frame);
  auto& target = CurrentTarget();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
    target = std::make_unique<TTextEditSearchTarget>(plain);
  else if (auto* rich = qobject_cast<QTextEdit*>(editor))
    target = std::make_unique<TTextEditSearchTarget>(rich);
  else
    target.reset();
  FindDialog().SetTarget(target.get());
  ReplaceDialog().SetTarget(target.get());
  return target != nullptr;
}

void ShowModeless(QDialog& d) {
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
    if (!AimAtActiveEditor(*owner)) return;
    ShowModeless(FindDialog());
  });
  OnAction(frame, "Replace1", [owner] {
    if (!AimAtActiveEditor(*owner)) return;
    ShowModeless(ReplaceDialog());
  });
  OnAction(frame, "Warnings1", [] {
    TAddHelpDlg& d = AddHelpDlg();
    d.SetupForWarnings();
    d.ShowWarningLines();
    d.exec();
  });
  // The constants dialog's Paste goes into the editor of the active window.
  TConstantDlg::PasteIntoEquations = [owner] {
    QWidget* editor = ActiveTextEditor(*owner);
    const QString text = QApplication::clipboard()->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) plain->insertPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(editor)) rich->insertPlainText(text);
  };
}

}  // namespace kov
