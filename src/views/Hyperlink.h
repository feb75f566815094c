// What a click on a link in the equations text does. A link with the
// program's own prefix (two backslashes and KOV_) names windows to bring up
// and a calculation to run; any other link is an outside document, which is
// only handed to the desktop after the user agreed, and never run as a
// program.
#pragma once

#include <string>
#include <vector>

namespace kov {

enum class TLinkWindow {
  None, Parametric, Lookup, Arrays, Integral, Formatted, Solution, Report, Calculator, Plot,
  Diagram,
};
enum class TLinkCommand { None, SolveTable, Solve, MinMaxTable, MinMax };
enum class TLinkKind {
  ProgramCommand,  // the program's own link: Window and Command
  LocalFile,       // "FILE:" + a name: Path
  Address,         // a web or mail address: Path (the link unchanged)
  Refused,         // not something the desktop should be asked to open
};

// The windows that exist when the link is clicked (a link to a missing window
// does nothing; Solve Table and Min/Max Table need the parametric table).
struct TLinkSituation {
  bool Parametric = false, Lookup = false, Arrays = false, Integral = false;
  bool Formatted = false, Solution = false, Report = false, Plot = false, Diagram = false;
  int PlotTabCount = 0;
};

// Which of those windows exist now, or exist in the document without a
// window yet (its tables and plots), and how many plot tabs there are.
TLinkSituation CurrentLinkSituation();

struct TLinkDecision {
  TLinkKind Kind = TLinkKind::Refused;
  TLinkWindow Window = TLinkWindow::None;
  int PlotTab = 0;  // 1-based plot tab to select first; 0 keeps the current one
  TLinkCommand Command = TLinkCommand::None;
  std::string Path;  // the file name (after "FILE:") or the address
};

// Decides what the link text U does.
TLinkDecision DecideLink(const std::string& u, const TLinkSituation& s);

// True for a file name the desktop would run rather than show (programs,
// scripts, shortcuts): such a link is refused.
bool IsRunnableFileName(const std::string& name);

// The link that covers character position p of text, with its range
// [first, end): the program's own links and addresses (http, https, ftp,
// mailto, www., file:). Empty when there is none.
std::string LinkAt(const std::string& text, int p, int& first, int& end);
// True when characters [First, End) of Text hold the start of a link (a
// quick test before LinkAt is asked position by position).
bool HoldsLinkStart(const std::string& text, int first, int end);

}  // namespace kov
