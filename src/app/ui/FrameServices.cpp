#include "app/ui/FrameServices.h"

#include <QApplication>
#include <QCursor>
#include <QMdiArea>

#include "analysis/ui/AnalysisCommands.h"
#include "app/ui/ShowWarningDlg.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/ui/ChildForm.h"
#include "core/ui/CompilingDialogs.h"
#include "diagram/DiagramInputs.h"
#include "tables/TableModel.h"
#include "tables/ui/TableWindow.h"
#include "views/ui/DebugForm.h"
#include "views/ui/ResidualsForm.h"

namespace kov {

void TFrameServices::CompilingShow() { Compiling().show(); }

void TFrameServices::CompilingUpdate(int32_t line) { Compiling().Update(line); }

void TFrameServices::CompilingHide() { Compiling().hide(); }

void TFrameServices::CompileDiagramInputs() { kov::CompileDiagramInputs(Diagram()); }

void TFrameServices::SetBusyCursor(bool busy) {
  if (busy) {
    if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }
}

void TFrameServices::CloseFormattedWindow() {
  if (TWindowHandle* w = WindowInSlot(wsFormatted)) w->Hide();
}

void TFrameServices::BuildArraysTable(bool) {
  // Array elements are left to the Arrays window only while it exists: made
  // with its table, it leaves the Solution window the same after the first
  // solve as after later ones, whether or not the user has shown it yet.
  MakeTableWindow(tkArrays);
}

void TFrameServices::ShowResidualsWindow() {
  auto* form = dynamic_cast<TResidualsForm*>(WindowInSlot(wsResiduals));
  if (!form) {
    form = new TResidualsForm(FrameClientArea());
    RegisterWindow(form, wsResiduals);
  }
  form->SetupDisplay();
  form->Show();
}

void TFrameServices::ShowDebugWindow(int mode, TProblemRec* problem) {
  auto* form = dynamic_cast<TDebugForm*>(WindowInSlot(wsDebug));
  if (!form) {
    form = new TDebugForm(FrameClientArea());
    RegisterWindow(form, wsDebug);
  }
  form->Analyse(mode, problem);
  BringWindowToFront(wsDebug);
}

bool TFrameServices::OfferWarnings() {
  // Nobody sees a headless run's dialogs: the warnings stay in the View menu.
  if (!UI().CanAskUser()) return true;
  QMdiArea* area = FrameClientArea();
  return AskToShowWarnings(area ? area->window() : nullptr);
}

bool TFrameServices::ShowMinMaxDialog() {
  QMdiArea* area = FrameClientArea();
  return AskMinMaxProblem(area ? area->window() : nullptr);
}

void InstallFrameServices() {
  static TFrameServices services;
  SetServices(&services);
}

}  // namespace kov
