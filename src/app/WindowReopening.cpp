#include "app/WindowReopening.h"

#include "app/DocumentFile.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {
constexpr int32_t ReportWindowNumber = 12;
}  // namespace

int32_t NextWindowToOpen(std::array<int32_t, 13>& OpenOrder) {
  int32_t best = 0;
  for (int32_t tag = 1; tag <= 12; ++tag)
    if (OpenOrder[tag] > 0 && (best == 0 || OpenOrder[tag] > OpenOrder[best])) best = tag;
  if (best) OpenOrder[best] = 0;
  return best;
}

TWindowReopenPlan PlanWindowReopening(TDocumentData& D, const TReopenInputs& In) {
  TWindowReopenPlan plan;
  D.TooLarge = false;
  if (In.LoadingLibrary) {
    plan.ActiveWindow = D.ActiveWindow;
    return plan;
  }
  const bool document = In.Extension == ".KOV";
  if (document || In.Distributable) {
    plan.CloseAll = true;
    if (!(In.Distributable && In.Opening.ShowDiagram)) {
      for (int i = 0; i < 11; ++i) {
        const int32_t tag = NextWindowToOpen(D.OpenOrder);
        if (tag == 0) break;
        plan.ShowTags.push_back(tag);
        if (In.TooLarge[tag]) D.TooLarge = true;
      }
    }
  }
  if (D.TooLarge) D.MaximiseChild = false;
  if (!document && !In.Distributable) {
    D.ActiveWindow = 1;
    D.MaximiseChild = false;
    plan.ShowEquations = true;
  }
  if (In.Distributable) {
    if (In.Opening.ShowDiagram) plan.ShowDiagram = true;
    if (In.Opening.Maximise) D.MaximiseChild = true;
    if (!In.Opening.ShowEquations) plan.CloseEquations = true;
    if (!In.Opening.ShowFormatted) plan.CloseFormatted = true;
    if (!plan.ShowDiagram && In.Opening.ShowEquations) plan.ShowEquations = true;
  }
  if (D.ActiveWindow == ReportWindowNumber && !In.Distributable) plan.ActivateReport = true;
  plan.Maximise = D.MaximiseChild;
  plan.Cascade = D.TooLarge;
  plan.ActiveWindow = D.ActiveWindow;
  return plan;
}

void RestoreWindowsAfterRead(const std::string& Extension) {
  TReopenInputs in;
  in.Extension = Extension;
  in.LoadingLibrary = Workspace.LoadingLibrary;
  in.Distributable = Run.DistributableMode;
  if (in.LoadingLibrary) return;
  Workspace.Document.ReopenPlan = PlanWindowReopening(Workspace.Document, in);
  if (DocumentHooks().ApplyReopenPlan) DocumentHooks().ApplyReopenPlan();
}

}  // namespace kov
