/*
 * Turns the window layout that a document read left in the workspace into a reopening plan and has
 * the installed hooks carry it out. RestoreWindowsAfterRead gathers the inputs,
 * PlanWindowReopening decides from its two arguments alone, and NextWindowToOpen hands it one tag
 * at a time. The order matters: existing windows are placed before they are measured, and the plan
 * is stored before ApplyReopenPlan runs, because that hook takes no arguments.
 */
#include "app/WindowReopening.h"

#include "app/DistributableOptions.h"
#include "app/DocumentFile.h"
#include "core/RunState.h"
#include "core/StateRegistry.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {
constexpr int32_t ReportWindowNumber = 12;
}  // namespace

// Repeated calls give the tags in falling order of their numbers. With 3 at tag 2 and 7 at tags 5
// and 9, they return 5, 9, 2 and then 0. Element 0 is not used, so best == 0 can mean "none found
// yet".
int32_t NextWindowToOpen(std::array<int32_t, 13>& OpenOrder) {
  int32_t best = 0;
  for (int32_t tag = 1; tag <= 12; ++tag)
    if (OpenOrder[tag] > 0 && (best == 0 || OpenOrder[tag] > OpenOrder[best])) best = tag;
  if (best) OpenOrder[best] = 0;
  return best;
}

TWindowReopenPlan PlanWindowReopening(TReopenState& S, const TReopenInputs& In) {
  TWindowReopenPlan plan;
  bool tooLarge = false;
  if (In.LoadingLibrary) {
    plan.ActiveWindow = S.ActiveWindow;
    return plan;
  }
  const bool document = In.Extension == ".KOV";
  if (document || In.Distributable) {
    plan.CloseAll = true;
    // When a distributable program opens on its diagram, the open order is left unconsumed and
    // tooLarge stays false.
    if (!(In.Distributable && In.Opening.ShowDiagram)) {
      for (int i = 0; i < 11; ++i) {
        const int32_t tag = NextWindowToOpen(S.OpenOrder);
        if (tag == 0) break;
        plan.ShowTags.push_back(tag);
        if (In.TooLarge[static_cast<size_t>(tag)]) tooLarge = true;
      }
    }
  }
  // One window too large for the screen cancels maximising, and the plan cascades instead. This
  // comes before the distributable settings, which may switch Maximise on again.
  if (tooLarge) S.Maximise = false;
  if (!document && !In.Distributable) {
    S.ActiveWindow = 1;
    S.Maximise = false;
    plan.ShowEquations = true;
  }
  if (In.Distributable) {
    if (In.Opening.ShowDiagram) plan.ShowDiagram = true;
    if (In.Opening.Maximise) S.Maximise = true;
    if (!In.Opening.ShowEquations) plan.CloseEquations = true;
    if (!In.Opening.ShowFormatted) plan.CloseFormatted = true;
    if (!plan.ShowDiagram && In.Opening.ShowEquations) plan.ShowEquations = true;
  }
  // Tested after the reset to window 1 above, so a file that is no document never brings up the
  // report window.
  if ((S.ActiveWindow == ReportWindowNumber || S.ActiveWindow == -ReportWindowNumber) &&
      !In.Distributable)
    plan.ActivateReport = true;
  plan.Maximise = S.Maximise;
  plan.Cascade = tooLarge;
  plan.ActiveWindow = S.ActiveWindow;
  return plan;
}

TReopenHooks& ReopenHooks() {
  static TReopenHooks hooks;
  return hooks;
}
static TStateRegistration reopenHooksEntry{StateHooks("ReopenHooks", "app/WindowReopening.h", slApp, ReopenHooks())};

void RestoreWindowsAfterRead(const std::string& Extension, bool ShowDiagram) {
  TReopenInputs in;
  in.Extension = Extension;
  in.LoadingLibrary = Workspace.LoadingLibrary;
  in.Distributable = Run.DistributableMode;
  if (in.Distributable) in.Opening = OpeningOf(RunningProgramFlags());
  TWindowLayout& L = Workspace.WindowLayout;
  // The places are consumed here: a later read that has no window section
  // must not move the windows to where an earlier document wanted them.
  auto dropPlaces = [&L] {
    for (TWindowState& w : L.Windows) w.Place = TWindowPlace();
  };
  if (in.LoadingLibrary) {
    dropPlaces();
    return;
  }
  if (ReopenHooks().PlaceWindows) ReopenHooks().PlaceWindows();
  // A window not made yet (a table window before its table was first shown
  // in this run) keeps its place until the plan below has made it.
  std::array<bool, 13> waiting{};
  for (int32_t tag = 1; tag <= 12; ++tag) {
    TWindowState& w = L.Windows[static_cast<size_t>(tag)];
    // Slots count from 0 and tags from 1: tag 5 is looked up in slot 4.
    waiting[static_cast<size_t>(tag)] = w.Place.Move && !WindowInSlot(tag - 1);
    // Clearing the places already applied makes the second PlaceWindows call below concern only
    // the windows that were waiting.
    if (!waiting[static_cast<size_t>(tag)]) w.Place = TWindowPlace();
  }
  if (ReopenHooks().WindowTooLarge)
    for (int32_t tag = 1; tag <= 12; ++tag)
      in.TooLarge[static_cast<size_t>(tag)] = ReopenHooks().WindowTooLarge(tag);
  TReopenState s;
  s.OpenOrder = L.OpenOrder;
  s.ActiveWindow = L.ReopenActive;
  s.Maximise = L.ReopenMaximised;
  Workspace.Document.ReopenPlan = PlanWindowReopening(s, in);
  if (ShowDiagram) Workspace.Document.ReopenPlan.ShowDiagram = true;
  // The consumed order goes back to the layout, so the windows listed in the plan are not opened
  // again by a later read.
  L.OpenOrder = s.OpenOrder;
  L.ReopenActive = s.ActiveWindow;
  L.ReopenMaximised = s.Maximise;
  // The window the plan maximises keeps the state it is given.
  if (s.Maximise && s.ActiveWindow != 0) {
    const int32_t active = s.ActiveWindow < 0 ? -s.ActiveWindow : s.ActiveWindow;
    if (active <= 12) L.Windows[static_cast<size_t>(active)].Place = TWindowPlace();
  }
  if (DocumentHooks().ApplyReopenPlan) DocumentHooks().ApplyReopenPlan();
  bool madeNow = false;
  // ApplyReopenPlan may have created some waiting windows; placing runs a second time only if one
  // of them now exists and still has its place.
  for (int32_t tag = 1; tag <= 12; ++tag)
    if (waiting[static_cast<size_t>(tag)] && L.Windows[static_cast<size_t>(tag)].Place.Move && WindowInSlot(tag - 1))
      madeNow = true;
  if (madeNow && ReopenHooks().PlaceWindows) ReopenHooks().PlaceWindows();
  dropPlaces();
}

}  // namespace kov
