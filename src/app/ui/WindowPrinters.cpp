#include "app/ui/WindowPrinters.h"

#include "app/CommandState.h"
#include "app/PrintDialogModel.h"
#include "app/PrintJob.h"
#include "core/Settings.h"
#include "core/WindowTable.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramPrint.h"
#include "plot/ui/PlotForm.h"
#include "tables/TableState.h"
#include "tables/ui/TablePrint.h"
#include "views/ui/EquationForm.h"
#include "views/ui/ReportForm.h"
#include "views/ui/ResidualsForm.h"
#include "views/ui/ResidualsPrint.h"
#include "views/ui/SolutionForm.h"

namespace kov {

namespace {

template <class TForm>
TForm* FormInSlot(int slot) {
  return dynamic_cast<TForm*>(WindowInSlot(slot));
}

}  // namespace

void RegisterWindowPrinters() {
  SetWindowPrinter(pkEquations, [](int) {
    if (auto* f = FormInSlot<TEquationForm>(wsEquations)) f->Print();
  });
  SetWindowPrinter(pkSolution, [](int tab) {
    if (auto* f = FormInSlot<TSolutionForm>(wsSolution)) f->Print(tab);
  });
  SetWindowPrinter(pkResiduals, [](int) {
    // Until the window is first opened it does not exist: the report of the
    // current solution prints all the same, as the window would show it.
    if (auto* f = FormInSlot<TResidualsForm>(wsResiduals)) f->Print();
    else PrintResidualsReport(BuildResidualsReport(Settings.Preferences.ResidualUnits != 0));
  });
  SetWindowPrinter(pkParametric, [](int n) { PrintTableOfKind(tkParametric, n); });
  SetWindowPrinter(pkLookup, [](int n) { PrintTableOfKind(tkLookup, n); });
  SetWindowPrinter(pkArrays, [](int) { PrintTableOfKind(tkArrays, 0); });
  SetWindowPrinter(pkIntegral, [](int) { PrintTableOfKind(tkIntegral, 0); });
  SetWindowPrinter(pkPlots, [](int n) {
    if (TPlotForm* f = PlotWindow()) f->PrintPlot(n);
  });
  // The diagram: member 0 the main window, n the n-th child window.
  SetWindowPrinter(pkDiagram, [](int member) {
    const auto& children = Diagram().ChildWindows;
    if (member == 0) PrintDiagramLevel(0, Commands.Print.Job.LastItem);
    else if (member >= 1 && member <= static_cast<int>(children.size()))
      PrintDiagramLevel(children[static_cast<size_t>(member - 1)].Level, false);
  });
  SetPrintKindSource(pkDiagram, [] {
    TPrintKindInfo i;
    TDiagramForm* d = DiagramForm();
    i.Exists = d != nullptr;
    i.Shown = d && d->IsShown();
    i.Empty = Diagram().IsEmpty();
    i.Members.push_back("Main Diagram Window");
    for (const TDiagramWindowState& w : Diagram().ChildWindows)
      i.Members.push_back(w.Caption.empty() ? "Level " + std::to_string(w.Level) : w.Caption);
    return i;
  });
  SetWindowPrinter(pkReport, [](int) {
    // The fields follow the last solve when the window is activated; a solve
    // since then has not reached a window left in the back, and the printout
    // shows what the window would show.
    if (auto* f = FormInSlot<TReportForm>(wsReport)) {
      f->ReportEdit()->RefreshValueFields();
      f->Print();
    }
  });
}

}  // namespace kov
