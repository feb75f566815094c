// What the print dialog and the PRINT macro command decide, without the
// windows: which window kinds and members are preselected, the state of the
// three-state boxes, the order in which the kinds print, the spacing and
// page breaks between them, and the macro line that repeats a print.
//
// The windows are seen through a source per window kind (TPrintKindInfo),
// which the window layer installs; the members' print flags are kept in
// Commands.Print.Flags, so that they outlive the dialog and steer the next print.
// One routine (PrintWindowKind) prints a kind into the running job for the
// dialog and for the macro command alike.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/PrintJob.h"

namespace kov {

// What the dialog needs to know of one window kind.
struct TPrintKindInfo {
  bool Exists = false;  // the window (or the table window) exists
  bool Shown = false;   // it is shown now
  // Nothing to print: an empty diagram or report, no solution and no
  // last-iteration values (Solution, Residuals).
  bool Empty = false;
  // The members' captions: Solution tabs, tables of the kind, plots, the
  // main diagram and then its child windows. Empty for a kind of one member.
  std::vector<std::string> Members;
  int ShownMember = 0;         // 0-based member on screen
  bool ShowsTabs = false;      // Solution: the window shows its tab control
  std::string Caption;         // a caption in place of the box's own ("" keeps it)
};

using TPrintKindSource = std::function<TPrintKindInfo()>;
void SetPrintKindSource(int kind, TPrintKindSource source);
// The kind's information; a kind without a source does not exist.
TPrintKindInfo PrintKindInfoOf(int kind);

// ---- The selection that outlives the dialog ----------------------------------

struct TPrintFlags {
  // Per kind: -1 nothing printed since the workspace was reset, 0 the kind
  // was not printed by the last print, 1 it was.
  std::array<int16_t, pkLastKind + 1> Selection{};
  // Per kind the members' print flags (1-based member i at [i-1]).
  std::array<std::vector<bool>, pkLastKind + 1> Members;
  // The choice of the last LaTeX report: per kind the members it took (the
  // saved copies of the flags; empty before a report chose) and whether it
  // took the diagram. The report dialog opens with them.
  std::array<std::vector<bool>, pkLastKind + 1> ReportMembers;
  bool ReportDiagram = true;
  bool PageBreaks = false;
  TPrintFlags() { Reset(); }
  void Reset();
  // The flags of a kind, fitted to Count members (new members unflagged,
  // except the first Solution tab, which prints by default).
  std::vector<bool>& MembersOf(int kind, size_t count);
};

// ---- The boxes -----------------------------------------------------------------

// Box states: 0 unchecked, 1 checked, 2 grey (some members chosen).
enum TBoxState : int { bsUnchecked = 0, bsChecked = 1, bsGrey = 2 };

struct TPrintBox {
  int Kind = 0;
  std::string Caption;
  bool ThreeState = false;
  bool Enabled = true;
  int State = bsUnchecked;
};

// The kinds in print order (the order of the dialog's boxes).
std::span<const int> PrintOrder();
// The box's own caption ("Parametric Tables" ...).
std::string PrintBoxCaption(int kind);
bool IsThreeStateKind(int kind);
// The state of a box from its members' flags: unchecked when none is
// flagged, checked when all are, grey otherwise.
int StateFromFlags(const std::vector<bool>& flags);
// The box of a kind when the dialog is activated afresh: Info describes the
// window, Current is the box's state in the form (the Report box keeps it).
// May set member flags (the member shown is preselected after a reset).
TPrintBox PreselectBox(int kind, const TPrintKindInfo& info, int current);
// The Report box's information from that of its window: the report counts
// as empty by the text the window holds now, which is stored into the
// document first (a report typed since the last save is not empty, one
// cleared since is).
TPrintKindInfo ReportPrintInfo(TPrintKindInfo window);
// Whether a click on the kind's box opens the selection list (several
// members) rather than toggling its one member.
bool HasSeveralMembers(int kind, const TPrintKindInfo& info);
// A click on a box of one member toggles its flag; the new state.
int ToggleOneMember(int kind);
// The selection-list mode of a kind (Part of the print selection list).
int SelectListMode(int kind);

// ---- Printing ------------------------------------------------------------------

// Prints member Member of a kind into the running job with the spacing the
// kind takes (the blank lines before tables, the guard at the foot of a
// page). Member: Solution tab (0-based), table or plot (1-based), diagram
// window (0 main); 0 for a kind of one member. A kind whose window layer has
// no printer is passed over. The macro word of what was printed ("" none).
std::string PrintWindowKind(int kind, int member);

// One pass of the dialog over the chosen boxes, in print order.
struct TPrintPassResult {
  std::string MacroLine;  // "PRINT " and the words of what was printed
  bool Aborted = false;
};
// Boxes: the dialog's boxes (a kind counts when its box is not unchecked).
// Aborted is polled before each kind and between members. Sets
// Commands.Print.Flags.Selection; the member flags say which members print.
TPrintPassResult RunPrintPass(const std::vector<TPrintBox>& boxes, const std::function<bool()>& aborted);

// The job's title from the document's file name: the full name, only the
// file name when the full one is longer than 72 characters, "(Untitled)"
// when there is none; at most 72 characters.
std::string PrintDialogTitle(const std::string& documentFileName);

// ---- The output of a job without the dialog ----------------------------------

// The printer settings of PRINTSETUP and the print dialog.
struct TPrinterChoice {
  std::string Printer;  // "" the default printer
  std::string PdfFile;  // the file of the PDF entry ("" chosen when printing)
  bool Landscape = false;
  int Copies = 1;
  bool Colour = true;  // "Print in color"
};
// The name of the printer entry that writes a PDF file.
inline constexpr const char* PdfPrinterName = "PDF file";
// The help topic of printing: F1 in the print dialog and in its preview.
inline constexpr int PrintHelpContext = 18;

struct TPrintOutputHooks {
  // The installed printers' names (the PDF entry last).
  std::function<std::vector<std::string>()> PrinterNames;
  // Opens the output of a job on Commands.Print.Printer; PdfFallback is the PDF file
  // to write when there is no printer or the PDF entry is chosen. Null when
  // there is no output.
  std::function<std::unique_ptr<TPrintDevice>(const std::string& pdfFallback)> OpenOutput;
  // True when a job on Commands.Print.Printer goes into a PDF file rather
  // than to a printer. Unset: it goes into a file (a run without windows).
  std::function<bool()> WritesFile;
};
TPrintOutputHooks& PrintOutputHooks();

// PRINTSETUP's printer text: the part before " ON " names the printer; for
// the PDF entry the part after it names the file. The last installed printer
// whose upper-cased name equals it is chosen; no match is the default ("").
void ChoosePrinterByText(const std::string& text, const std::vector<std::string>& printers,
                         TPrinterChoice& choice);

// What printing keeps between jobs: the running job, the choices of the last
// print and the printer it went to.
struct TPrintState {
  TPrintJobState Job;
  TPrintFlags Flags;
  TPrinterChoice Printer;
};

}  // namespace kov
