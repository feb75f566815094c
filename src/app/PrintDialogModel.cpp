/*
 * Keeps the print choices between prints and turns them into box states and into one pass of
 * printing. Window data comes through the functions stored by SetPrintKindSource and is asked for
 * anew by PrintKindInfoOf. PreselectBox fits the kept member flags to the window's present members
 * and derives the box state; RunPrintPass reads the same flags and hands the chosen members to
 * PrintWindowKind. The pass also records in Selection which kinds were chosen, and that steers the
 * next preselection. Flags and job both live in the global Commands.Print, so a job must be begun
 * before a pass if its pages are to break.
 */
#include "app/PrintDialogModel.h"
#include "app/CommandState.h"
#include "app/DistributableOptions.h"
#include "app/DocumentFile.h"

#include <algorithm>
#include <utility>

#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {

// Built on the first call, so the registration object further down can use it during static
// initialisation.
std::array<TPrintKindSource, pkLastKind + 1>& Sources() {
  static std::array<TPrintKindSource, pkLastKind + 1> sources;
  return sources;
}

bool ValidKind(int kind) { return kind >= 1 && kind <= pkLastKind; }

// Does no range check: the kind must have passed ValidKind or come from PrintOrder.
size_t Index(int kind) { return static_cast<size_t>(kind); }

// The job still draws: neither Done nor Back has been pressed in the preview.
bool JobDraws() { return Commands.Print.Job.PreviewCommand <= pcNext; }

}  // namespace

void SetPrintKindSource(int kind, TPrintKindSource source) {
  if (ValidKind(kind)) Sources()[Index(kind)] = std::move(source);
}

TPrintKindInfo PrintKindInfoOf(int kind) {
  // An empty function counts as no source; calling it would throw, so this test comes before the
  // call below.
  if (!ValidKind(kind) || !Sources()[Index(kind)]) return {};
  // A packaged program does not offer the windows it does not allow.
  if (!ProgramAllowsPrinting(kind)) return {};
  return Sources()[Index(kind)]();
}

void TPrintFlags::Reset() {
  // The array's own initialiser gives 0, which would mean "not printed by the last print"; -1 lets
  // PreselectBox go by what is on screen.
  Selection.fill(-1);
  // Emptied rather than set to false: MembersOf gives the first Solution tab its default only when
  // the list was empty before.
  for (auto& m : Members) m.clear();
  for (auto& m : ReportMembers) m.clear();
  ReportDiagram = true;
  PageBreaks = false;
}

// The reference is to the kept flags themselves, so callers change them by writing to it. A
// smaller count drops the flags at the end for good: {1,1,1} fitted to 2 and then to 3 gives
// {1,1,0}.
std::vector<bool>& TPrintFlags::MembersOf(int kind, size_t count) {
  // No kind is 0: its place holds the empty flags of a kind that is none.
  if (!ValidKind(kind)) return Members[0] = {};
  std::vector<bool>& flags = Members[Index(kind)];
  const size_t old = flags.size();
  flags.resize(count, false);
  // Only a list that was empty gets the default. Once the user has cleared the first tab, growing
  // from 2 to 3 tabs leaves it cleared.
  if (kind == pkSolution && old == 0 && count > 0) flags[0] = true;
  return flags;
}

// ---- The boxes -----------------------------------------------------------------

std::span<const int> PrintOrder() {
  // Static storage keeps the returned span valid after the call.
  static constexpr int order[] = {pkDiagram, pkEquations, pkFormatted, pkSolution, pkArrays,   pkResiduals,
                                  pkParametric, pkLookup, pkPlots,     pkReport,   pkIntegral};
  return order;
}

std::string PrintBoxCaption(int kind) {
  switch (kind) {
    case pkDiagram: return "Diagram";
    case pkEquations: return "Equations";
    case pkFormatted: return "Formatted Equations";
    case pkSolution: return "Solution";
    case pkArrays: return "Arrays";
    case pkResiduals: return "Residuals";
    case pkParametric: return "Parametric Tables";
    case pkLookup: return "Lookup Tables";
    case pkPlots: return "Plots";
    case pkReport: return "Report";
    case pkIntegral: return "Integral Tables";
    default: return "";
  }
}

bool IsThreeStateKind(int kind) {
  return kind == pkDiagram || kind == pkSolution || kind == pkParametric || kind == pkLookup ||
         kind == pkPlots;
}

int SelectListMode(int kind) {
  // The list's modes are the window kinds' numbers.
  return IsThreeStateKind(kind) || kind == pkIntegral ? kind : 0;
}

int StateFromFlags(const std::vector<bool>& flags) {
  const auto on = std::count(flags.begin(), flags.end(), true);
  // Tested before the comparison with the size, so that an empty list is unchecked and not "all
  // flagged". Two flags of three give grey, three of three checked.
  if (on == 0) return bsUnchecked;
  return on == static_cast<long>(flags.size()) ? bsChecked : bsGrey;
}

namespace {

// Equations, Formatted Equations, Arrays, Residuals: checked when shown,
// then as the last print left it.
int ShownOrLastPrint(const TPrintKindInfo& info, int16_t n) {
  // The window's state decides only while n is -1. A window on screen that the last print left out
  // (n = 0) starts unchecked.
  int state = info.Shown ? bsChecked : bsUnchecked;
  if (n == 0) state = bsUnchecked;
  if (n == 1) state = bsChecked;
  return state;
}

}  // namespace

// Works from three inputs: the window's information, the kind's Selection value n, and the kept
// member flags. For kinds with members, preselecting writes into those flags, so the result
// already applies to the next RunPrintPass.
TPrintBox PreselectBox(int kind, const TPrintKindInfo& info, int current) {
  TPrintBox box;
  box.Kind = kind;
  box.Caption = info.Caption.empty() ? PrintBoxCaption(kind) : info.Caption;
  box.ThreeState = IsThreeStateKind(kind);
  // A kind out of range must not index the array; it gets -1 and ends in the default branch as a
  // disabled box.
  const int16_t n = ValidKind(kind) ? Commands.Print.Flags.Selection[Index(kind)] : -1;
  // Only the box is changed. The member flags stay as they are, so a window that is missing now
  // does not lose its choice.
  auto disabled = [&box] {
    box.Enabled = false;
    box.State = bsUnchecked;
    return box;
  };
  switch (kind) {
    case pkDiagram: {
      if (!info.Exists || info.Empty) return disabled();
      // At least one flag, because the main diagram's f[0] is used below even when the window
      // names no members.
      std::vector<bool>& f = Commands.Print.Flags.MembersOf(kind, std::max<size_t>(1, info.Members.size()));
      if (n < 0 && info.Shown) f[0] = true;
      // The main diagram alone decides between checked and unchecked; the child windows only turn
      // checked into grey. With no children all_of is true, so {1} is checked and {1,0} is grey.
      const bool childrenAll = std::all_of(f.begin() + 1, f.end(), [](bool b) { return b; });
      box.State = !f[0] ? bsUnchecked : childrenAll ? bsChecked : bsGrey;
      return box;
    }
    case pkIntegral:
      if (!info.Exists) return disabled();
      box.State = n == 0 ? bsUnchecked : bsChecked;
      return box;
    case pkPlots:
    case pkParametric:
    case pkLookup: {
      if (!info.Exists || info.Members.empty()) return disabled();
      std::vector<bool>& f = Commands.Print.Flags.MembersOf(kind, info.Members.size());
      // Plots are preselected after a reset even when their window is not on screen; tables only
      // when it is.
      const bool preselect = kind == pkPlots ? n < 0 : n < 0 && info.Shown;
      // Members is not empty here, so the upper bound is at least 0. A ShownMember of 5 with three
      // members becomes index 2.
      const size_t shown = static_cast<size_t>(std::clamp(info.ShownMember, 0, static_cast<int>(f.size()) - 1));
      if (preselect) f[shown] = true;
      box.State = StateFromFlags(f);
      return box;
    }
    case pkReport:
      if (info.Empty || !info.Exists) return disabled();
      box.State = current;
      return box;
    case pkSolution:
    case pkResiduals: {
      // A window on screen keeps its box enabled even when it counts as empty.
      if (!info.Exists || (info.Empty && !info.Shown)) return disabled();
      if (kind == pkResiduals) {
        box.State = ShownOrLastPrint(info, n);
        return box;
      }
      std::vector<bool>& f = Commands.Print.Flags.MembersOf(kind, std::max<size_t>(1, info.Members.size()));
      if (info.ShowsTabs) {
        box.State = StateFromFlags(f);
      } else {
        // Without the tab control only the first member can be chosen. Flags left from a time with
        // tabs are cleared, as RunPrintPass would otherwise print those tabs too.
        std::fill(f.begin() + 1, f.end(), false);
        box.State = f[0] ? bsChecked : bsUnchecked;
      }
      return box;
    }
    case pkEquations:
    case pkFormatted:
    case pkArrays:
      if (!info.Exists) return disabled();
      box.State = ShownOrLastPrint(info, n);
      return box;
    default: return disabled();
  }
}

TPrintKindInfo ReportPrintInfo(TPrintKindInfo window) {
  window.Empty = ReportTextAsShown().empty();
  return window;
}

// Must agree with PreselectBox: a Solution window without tabs uses just its first flag, so its
// box toggles however many members it names.
bool HasSeveralMembers(int kind, const TPrintKindInfo& info) {
  const size_t m = info.Members.size();
  switch (kind) {
    case pkParametric:
    case pkLookup:
    case pkPlots: return m >= 2;
    case pkDiagram: return m >= 2;  // the main diagram and a child window
    case pkSolution: return info.ShowsTabs && m >= 2;
    default: return false;
  }
}

int ToggleOneMember(int kind) {
  // Fits the list to one flag, so this is for kinds where HasSeveralMembers is false; further
  // flags would be lost. The list comes back empty only for a kind out of range.
  std::vector<bool>& f = Commands.Print.Flags.MembersOf(kind, 1);
  if (f.empty()) return bsUnchecked;
  f[0] = !f[0];
  return f[0] ? bsChecked : bsUnchecked;
}

// ---- Printing ------------------------------------------------------------------

std::string PrintWindowKind(int kind, int member) {
  const TWindowPrinter& print = WindowPrinter(kind);
  // Leaves before the window is counted, so a kind without a printer does not make the job look as
  // if it had content.
  if (!print || !JobDraws()) return "";
  TPrintJobState& j = Commands.Print.Job;
  // EndPrintJobOfWindows reads this count and abandons a job on a printer when it is still 0.
  ++j.WindowsPrinted;
  // Near the foot of a page the lines left are skipped, up to one new page:
  // on a page too short for the reserve the skip would otherwise go on for
  // ever, and without a job no page ever begins.
  auto skipNearFoot = [&j](int reserve) {
    const int32_t page = j.PrintPageNo;
    while (j.PrintJobActive && j.PrintPageNo == page && j.PrintLine > 0 && j.PrintLine >= j.LinesPerPage - reserve)
      AdvancePrintLine(1);
  };
  switch (kind) {
    case pkEquations: print(0); AdvancePrintLine(1); return " Equ";
    case pkSolution: print(member); return " Sol";
    case pkResiduals: print(0); AdvancePrintLine(1); return " Res";
    case pkParametric:
    case pkLookup:
      // A table starts on a new page rather than with a few rows at the foot.
      AdvancePrintLine(1);
      skipNearFoot(7);
      print(member);
      // The word carries the 1-based number, as in " PAR2" for the second parametric table.
      return (kind == pkParametric ? " PAR" : " LOOK") + std::to_string(member);
    case pkFormatted: print(0); AdvancePrintLine(1); return " For";
    case pkDiagram:
      print(member);
      if (member == 0) AdvancePrintLine(1);
      return " Diag";
    case pkArrays:
    case pkIntegral:
      skipNearFoot(6);
      print(0);
      return kind == pkArrays ? " Arr" : " Int";
    case pkPlots: print(member); AdvancePrintLine(1); return " PLOT" + std::to_string(member);
    // The report is printed but adds no word to the macro line.
    case pkReport: AdvancePrintLine(1); print(0); return "";
    default: return "";
  }
}

// Walks PrintOrder rather than the boxes, so the order of the boxes passed in has no effect, and a
// kind without a box counts as not chosen.
TPrintPassResult RunPrintPass(const std::vector<TPrintBox>& boxes, const std::function<bool()>& aborted) {
  TPrintPassResult r;
  r.MacroLine = "PRINT ";
  // Once true, the answer is kept and the callback is not asked again. An empty callback means the
  // pass cannot be aborted from outside.
  auto poll = [&] {
    if (!r.Aborted && aborted && aborted()) r.Aborted = true;
    return r.Aborted;
  };
  bool handled = false;
  for (int kind : PrintOrder()) {
    if (poll()) break;
    // Set to 0 first and to 1 only when the box is chosen. Kinds after an abort are not reached
    // and keep the value of the print before.
    Commands.Print.Flags.Selection[Index(kind)] = 0;
    auto box = std::find_if(boxes.begin(), boxes.end(), [kind](const TPrintBox& b) { return b.Kind == kind; });
    if (box == boxes.end() || !box->Enabled || box->State == bsUnchecked) continue;
    Commands.Print.Flags.Selection[Index(kind)] = 1;
    // The break comes before the second and later chosen kinds, so the first one does not leave an
    // empty page ahead of it.
    if (handled && Commands.Print.Flags.PageBreaks) NewPrintPage();
    handled = true;
    // After Done or Back the loop goes on without drawing, so that Selection still records the
    // remaining choices.
    if (!JobDraws()) continue;
    const TPrintKindInfo info = PrintKindInfoOf(kind);
    // A copy, so the loops below keep their size and values if the kept flags change during
    // printing. Diagram and Solution get at least one flag; a table or plot kind without members
    // gets none and prints nothing.
    const std::vector<bool> flags =
        Commands.Print.Flags.MembersOf(kind, std::max<size_t>(kind == pkDiagram || kind == pkSolution ? 1 : 0,
                                                    info.Members.size()));
    switch (kind) {
      case pkSolution:
        for (size_t i = 0; i < flags.size(); ++i)
          if (flags[i]) r.MacroLine += PrintWindowKind(kind, static_cast<int>(i));
        break;
      case pkParametric:
      case pkLookup:
      case pkPlots:
        // Tables and plots are numbered from 1, so flag 0 prints member 1; Solution tabs above
        // pass the index itself.
        for (size_t i = 0; i < flags.size() && !poll(); ++i)
          if (flags[i]) r.MacroLine += PrintWindowKind(kind, static_cast<int>(i + 1));
        break;
      case pkDiagram: {
        bool printed = false;
        std::string word;
        if (flags[0]) {
          // The diagram alone (no other kind chosen, no child window
          // flagged) is the last thing of the job: a tall one leaves no
          // empty page after it.
          const bool others = std::any_of(boxes.begin(), boxes.end(), [](const TPrintBox& b) {
            return b.Kind != pkDiagram && b.Enabled && b.State != bsUnchecked;
          });
          const bool children = std::find(flags.begin() + 1, flags.end(), true) != flags.end();
          // Set only around the main diagram's printing and cleared right after, so later windows
          // are not taken for the last item.
          Commands.Print.Job.LastItem = !others && !children;
          word = PrintWindowKind(kind, 0);
          Commands.Print.Job.LastItem = false;
          printed = true;
        }
        for (size_t i = 1; i < flags.size() && !poll(); ++i) {
          if (!flags[i]) continue;
          // Each diagram window after the first printed one starts its own page. This call can
          // show the finished page and bring back Done, hence the test that follows.
          if (printed) NewPrintPage();
          if (!JobDraws()) r.Aborted = true;  // Done in the preview
          if (r.Aborted) break;
          // Assigned, not appended: however many diagram windows print, the macro line gets their
          // word once.
          word = PrintWindowKind(kind, static_cast<int>(i));
          printed = true;
        }
        r.MacroLine += word;
        break;
      }
      default: r.MacroLine += PrintWindowKind(kind, 0); break;
    }
  }
  return r;
}

std::string PrintDialogTitle(const std::string& documentFileName) {
  if (documentFileName.empty()) return "(Untitled)";
  // The job's title and the page header show the name as the file system
  // gives it (UTF-8), shortened whole characters at a time.
  std::string title = documentFileName;
  // The length is counted in characters, not bytes. Only a name that is too long loses its
  // folders, and what remains is still cut to 72 below.
  if (Utf8Length(title) > 72) {
    const size_t slash = title.find_last_of("/\\");
    if (slash != std::string::npos) title = title.substr(slash + 1);
  }
  return Utf8Chars(title, 72);
}

// ---- The output of a job without the dialog ----------------------------------

TPrintOutputHooks& PrintOutputHooks() {
  static TPrintOutputHooks hooks;
  return hooks;
}
static TStateRegistration printOutputHooksEntry{
    StateHookSet("PrintOutputHooks", "app/PrintDialogModel.h", slApp, 0, PrintOutputHooks(), Sources())};

void ChoosePrinterByText(const std::string& text, const std::vector<std::string>& printers,
                         TPrinterChoice& choice) {
  std::string name = text, port;
  const std::string upper = UpperCase1252(text);
  // Positions found in the upper-cased copy are used on the original text, so upper-casing must
  // keep the length. "PDF file on out.pdf" gives the name "PDF file" and the port "out.pdf".
  if (const size_t on = upper.find(" ON "); on != std::string::npos) {
    name = text.substr(0, on);
    port = text.substr(on + 4);
  }
  const std::string wanted = UpperCase1252(name);
  // Cleared first so that an unknown name falls back to the default printer instead of keeping the
  // earlier one.
  choice.Printer.clear();
  for (const std::string& p : printers)
    if (UpperCase1252(p) == wanted) choice.Printer = p;
  // Without an " ON " part the port is empty, and that clears an earlier file name. For other
  // printers PdfFile is left alone.
  if (choice.Printer == PdfPrinterName) choice.PdfFile = port;
}

}  // namespace kov
