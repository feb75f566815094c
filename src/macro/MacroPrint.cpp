// PRINT and PRINTSETUP: windows printed by a macro through the print-job
// service, on the printer PRINTSETUP chose or, where there is none (a batch
// run, a machine without a printer), into a PDF file.
#include <memory>
#include <string>
#include <vector>

#include "app/CommandState.h"
#include "app/PrintDialogModel.h"
#include "app/PrintJob.h"
#include "compiler/Compile.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "macro/MacroCommands.h"
#include "macro/MacroRunner.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The file name with its extension replaced by ".pdf".
std::string PdfNameOf(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  const size_t stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : name.size();
  return name.substr(0, stem) + ".pdf";
}

void MissingWindow(const char* what) {
  Run.ErrorCode = msgMacroPrintMissing;
  SetMessageParam(1, what);
}

bool TableWindowExists(int tableKind) { return Tables.TableForms[static_cast<size_t>(tableKind)] != nullptr; }

// The table number after PAR or LOOK: 0 when it is no number or not a tab.
int TableNumber(const std::string& digits, int tableKind) {
  bool ok = false;
  const int n = ParseInteger(digits, ok);
  const int tabs = static_cast<int>(Tables.TableLists[static_cast<size_t>(tableKind)].size());
  return ok && n >= 1 && n <= tabs ? n : 0;
}

// Prints one item of the statement; false when the statement ends here.
bool PrintItem(const std::string& word) {
  if (StartsWith(word, "DIAG")) {
    // The diagram is drawn by its window alone: a run without windows has
    // none to print, and says so rather than leave it out of the job.
    if (!WindowPrinter(pkDiagram)) {
      MissingWindow("Diagram Window");
      return false;
    }
    MacroLogAppend(" DIAG");
    PrintWindowKind(pkDiagram, 0);
  } else if (StartsWith(word, "EQU")) {
    MacroLogAppend(" EQU");
    PrintWindowKind(pkEquations, 0);
  } else if (StartsWith(word, "FOR")) {
    if (!Workspace.SolutionAvailable) {
      CheckEquations(false);
      if (Run.ErrorCode > 0) return false;
    }
    MacroLogAppend(" FOR");
    PrintWindowKind(pkFormatted, 0);
  } else if (StartsWith(word, "SOL") || StartsWith(word, "RES")) {
    const bool solution = word[0] == 'S';
    if (!Workspace.SolutionAvailable) {
      MissingWindow(solution ? "Solution" : "Residuals");
      return false;
    }
    MacroLogAppend(solution ? " SOL" : " RES");
    PrintWindowKind(solution ? pkSolution : pkResiduals, 0);
  } else if (StartsWith(word, "PAR") || StartsWith(word, "LOOK")) {
    const bool parametric = word[0] == 'P';
    const int tableKind = parametric ? tkParametric : tkLookup;
    if (!TableWindowExists(tableKind)) {
      MissingWindow(parametric ? "Parametric Table Window" : "Lookup Table Window");
      return false;
    }
    const int n = TableNumber(word.substr(parametric ? 3 : 4), tableKind);
    if (n == 0) return false;
    MacroLogAppend((parametric ? " PAR" : " LOOK") + std::to_string(n));
    PrintWindowKind(parametric ? pkParametric : pkLookup, n);
  } else if (StartsWith(word, "ARR")) {
    if (!TableWindowExists(tkArrays)) {
      MissingWindow("Arrays Table Window");
      return false;
    }
    MacroLogAppend(" ARR");
    PrintWindowKind(pkArrays, 0);
  } else if (StartsWith(word, "PLOT")) {
    // One digit: plots 1 to 9.
    bool ok = false;
    const int d = ParseInteger(word.substr(4, 1), ok);
    if (ok && d >= 1 && d <= Plots.Count()) {
      MacroLogAppend(" PLOT" + std::to_string(d));
      PrintWindowKind(pkPlots, d);
    }
  }
  return true;
}

}  // namespace

bool MacroPrint(const std::string& upper, bool log) {
  auto endLog = [log] {
    if (log) MacroLogEnd();
    else Macro.LogLinePending.clear();
  };
  std::string rest = TrimLeftText(upper);
  NextWord(rest);  // PRINT
  Macro.LogLinePending.clear();
  MacroLogAppend("Printing ");
  // A run without windows has no main frame: its document is the one OPEN read.
  const std::string& document =
      !Commands.Document.DocumentFileName.empty() ? Commands.Document.DocumentFileName : Workspace.Document.FileName;
  // The title names the files as the file system gives them (UTF-8), as
  // the page header draws it; a document or a macro without a file is said
  // to be so, not left as an empty name after "from".
  const std::string title = Utf8Prefix((document.empty() ? std::string("Untitled") : document) + " from " +
                                           (Macro.FileName.empty() ? std::string("the Macro window") : Macro.FileName),
                                       255);
  // Without a printer the job goes into a PDF file beside the document (or
  // beside the macro file while the document has no name).
  const std::string base = !Commands.Document.DocumentFileName.empty() ? Commands.Document.DocumentFileName
                           : !Macro.FileName.empty()                    ? Macro.FileName
                                                                        : std::string("KOVPrint");
  // The PDF file is the macro's write like any other: beside a document it
  // opened elsewhere, or wherever PRINTSETUP named it, only on the user's Yes.
  const std::string pdf = Commands.Print.Printer.PdfFile.empty() ? PdfNameOf(base) : Commands.Print.Printer.PdfFile;
  const bool toFile = !PrintOutputHooks().WritesFile || PrintOutputHooks().WritesFile();
  if (toFile && !MacroMayWriteFile(pdf)) {
    Macro.LogLinePending.clear();
    return true;
  }
  std::unique_ptr<TPrintDevice> device;
  if (PrintOutputHooks().OpenOutput) device = PrintOutputHooks().OpenOutput(PdfNameOf(base));
  Commands.Print.Job.PreviewCommand = pcNone;
  Program.PrintPreview = false;
  Program.Printing = true;
  if (!device || !BeginPrintJob(title, Commands.Print.Printer.Copies, *device)) {
    Program.Printing = false;
    endLog();
    // The output's own failure (a painter that could not be loaded) says more.
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgPrinterException;
    return true;
  }
  while (Run.ErrorCode <= 0) {
    const std::string word = NextWord(rest);
    if (word.empty() && rest.empty()) break;
    if (!PrintItem(word)) break;
  }
  endLog();
  // A PRINT that printed no window (no item, or none that exists) makes no
  // page of only a header: it says so instead.
  if (!EndPrintJobOfWindows() && log && Run.ErrorCode <= 0)
    MacroLog("Information: Nothing was printed: the PRINT command named no window that has something to print "
             "(DIAG, EQU, FOR, SOL, RES, PARn, LOOKn, ARR, PLOTd), so no output was made.");
  Program.Printing = false;
  return true;
}

bool MacroPrintSetup(const std::string& statement) {
  std::string rest = TrimLeftText(statement);
  NextWord(rest);  // PRINTSETUP
  while (!rest.empty() && Run.ErrorCode <= 0) {
    const std::string word = UpperCase1252(NextWord(rest));
    if (word == "PRINTER") {
      // 'name[ ON port]': the opening quote is dropped, the text runs to the
      // next quote; without one the text is empty.
      std::string text;
      rest = rest.empty() ? rest : rest.substr(1);
      if (const size_t quote = rest.find('\''); quote != std::string::npos) {
        text = rest.substr(0, quote);
        rest = TrimLeftText(rest.substr(quote + 1));
      } else {
        rest.clear();
      }
      const std::vector<std::string> printers =
          PrintOutputHooks().PrinterNames ? PrintOutputHooks().PrinterNames() : std::vector<std::string>{};
      ChoosePrinterByText(text, printers, Commands.Print.Printer);
      // The PDF file named after " ON " is the macro's text: the file
      // system knows it in UTF-8.
      if (Commands.Print.Printer.Printer == PdfPrinterName)
        Commands.Print.Printer.PdfFile = TextFileName(Commands.Print.Printer.PdfFile);
    } else if (word == "ORIENTATION") {
      Commands.Print.Printer.Landscape = UpperCase1252(NextWord(rest)) != "PORTRAIT";
    } else if (word == "COPIES") {
      bool ok = false;
      const int n = ParseInteger(NextWord(rest), ok);
      if (ok && n >= 1) Commands.Print.Printer.Copies = n;
    }
  }
  return true;
}

}  // namespace kov
