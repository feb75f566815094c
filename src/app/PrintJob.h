// The print-job service that every window prints through: it measures the
// device, makes the printer fonts, counts lines, breaks pages, prints the page
// header, skips the pages outside the requested range and, in preview, hands
// each finished page to the preview and takes the user's answer.
//
// The service knows the output only through TPrintDevice, so the line and page
// arithmetic, the header texts and the page ranges are tested without Qt; the
// window layer supplies a device on a QPrinter (which also writes PDF files)
// or on the page bitmap of the preview.
//
// Calling order of a job:
//   1. PreviewCommand := 0, Program.PrintPreview := 0 or 1, Program.Printing := true;
//   2. BeginPrintJob(title, copies, device); on false set Program.Printing := false, stop;
//   3. per line: AdvancePrintLine(1), draw at y = PrintLine * PrintLineHeight,
//      x from PrintLeftMargin; stop early when PreviewCommand >= 2;
//   4. EndPrintJob(); Program.Printing := false.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/TextUtil.h"

namespace kov {

// ---- What the service needs of the output ---------------------------------------

struct TPrintDeviceSize {
  int WidthPixels = 0;  // printable page size in device pixels
  int HeightPixels = 0;
  double WidthMM = 0;   // the same in millimetres
  double HeightMM = 0;
};

// One printer font. Height < 0 is a character height, > 0 a cell height
// (both in device pixels).
struct TPrintFontSpec {
  std::string Face;
  int Height = 0;
  bool Bold = false;
  bool Italic = false;
  bool operator==(const TPrintFontSpec&) const = default;
};

// Entries: 0 normal, 1 bold, 2 italic, 3 small (sub- and superscripts),
// 4 Symbol, 5 small Symbol.
using TPrintFontSet = std::array<TPrintFontSpec, 6>;
enum TPrintFontIndex { pfNormal = 0, pfBold, pfItalic, pfSmall, pfSymbol, pfSmallSymbol };

struct TPrintFontMetrics {
  int Height = 0;            // ascent + descent
  int ExternalLeading = 0;
  int AveCharWidth = 0;
};

// The preview's answers, and the stop state of a job.
enum TPreviewCommand : int32_t { pcNone = 0, pcNext = 1, pcDone = 2, pcBack = 99 };

class TPrintDevice {
 public:
  virtual ~TPrintDevice() = default;
  // Starts the document; false when the output cannot be opened.
  virtual bool BeginDocument(const std::string& title, int copies) = 0;
  virtual TPrintDeviceSize PageSize() = 0;
  // Makes the six fonts and selects the normal one; returns its metrics.
  virtual TPrintFontMetrics CreateFonts(const TPrintFontSet& fonts) = 0;
  virtual int TextWidth(const std::string& text) = 0;
  // Draws one line of text in the normal font with its top at y.
  virtual void DrawText(int x, int y, const std::string& text) = 0;
  // The same for a UTF-8 text that names a file (the header's job title):
  // a device that can shows every character; the default draws the
  // program's text.
  virtual void DrawFileText(int x, int y, const std::string& utf8Text) { DrawText(x, y, FileNameText(utf8Text)); }
  // A page begins. Kept is false for a page outside the requested range: it
  // is drawn in full (so that the pages after it break where they do in a full
  // print) but its output is discarded. A printer moves to a new sheet only
  // when a kept page follows another kept page, so a discarded page never
  // leaves a blank sheet.
  virtual void StartPage(bool kept) = 0;
  virtual void EndDocument() = 0;
  // An aborted job: nothing of it may stand as if it were finished (a
  // printer drops the job, a PDF file is left as it was before).
  virtual void AbandonDocument() { EndDocument(); }
  // Preview only: shows the finished page and waits for the user; returns a
  // TPreviewCommand (Next, Done or Back).
  virtual int ShowPage(int pageNo) {
    (void)pageNo;
    return pcNext;
  }
  virtual bool IsPreview() const { return false; }
  // Alt held while a page begins: the header stays blank.
  virtual bool AltDown() { return false; }
  // The current date and time in the user's format (short date, blank, long time).
  virtual std::string DateTimeText() = 0;
};

// ---- Arithmetic of the layout ---------------------------------------------------

// Points of the small font by print size code (0..6); 0 for another code,
// which leaves the small font equal to the normal one.
int SmallFontPoints(int sizeCode);
// The six printer fonts for a face, a size code and a resolution.
TPrintFontSet MakePrintFonts(const std::string& face, int sizeCode, int pixelsPerInch);
// Device pixels per inch: the longer side of the page in pixels over its length.
int PixelsPerInchOf(const TPrintDeviceSize& size);
// The height of one printed line for a line spacing (0 single, 1 one and a
// half, 2 double); another spacing keeps Previous.
int LineHeightForSpacing(const TPrintFontMetrics& m, int spacing, int previous);
// The fewest lines a page holds: the header (lines 1 to 4), a continuation
// page's first line of content (line 6, after the line the page break adds)
// and the three empty lines at the foot. A smaller count would break pages
// inside the header, without end.
inline constexpr int MinLinesPerPage = 9;
// Longest header text; a longer one is cut.
inline constexpr size_t MaxHeaderChars = 200;
// The header's first line, left part: "File:" and the job title (UTF-8,
// see PrintJobTitleOf), cut whole characters at a time.
std::string HeaderFileText(const std::string& title);
// The same in a distributable program: "File: ", the program's own file and
// the number of the packaged program in use in brackets.
std::string HeaderProgramFileText(const std::string& programFile, int programNo);
// The header's first line, right part: date and time, "  Page " and the number.
std::string HeaderPageText(const std::string& dateTime, int pageNo);
// The header's second line: "KOV Ver. " and the version.
std::string HeaderVersionText(const std::string& version);

// ---- Page ranges -----------------------------------------------------------------

// True when Page lies in RangeText: items separated by blanks, commas or
// semicolons, each a page number n or a range a-b. An empty text (or "All")
// holds every page. A bad text gives false and ErrorCode 376 naming the
// offending character, ErrorText holding the composed message.
bool PageInRangeText(int32_t page, const std::string& rangeText);

// ---- The job ---------------------------------------------------------------------

struct TPrintJobState {
  bool PrintJobActive = false;
  std::string PrintJobTitle;
  int32_t PrintPixelsPerInch = 0;
  int32_t PrintPageWidth = 0;
  int32_t PrintPageHeight = 0;
  int32_t PrintLeftMargin = 0;
  int32_t PrintRightMargin = 0;
  int32_t PrintLineHeight = 0;
  int32_t PrintTextHeight = 0;
  int32_t PrintCharWidth = 0;
  int32_t PrintCharsPerLine = 0;
  int32_t LinesPerPage = 0;
  int32_t PrintLine = 0;
  int32_t PrintPageNo = 0;
  bool PrintThisPage = true;
  bool AllPages = true;
  std::string PageRangeText;
  int32_t PrintCopies = 1;
  int32_t PreviewCommand = pcNone;
  int32_t PreviewTargetPage = 0;
  bool PreviewZoomAgain = false;
  TPrintFontSet PrintFonts{};
  TPrintDevice* Device = nullptr;  // the output of the running job
  // The windows printed into the running job (PrintWindowKind): a job that
  // printed none holds nothing but its page header.
  int32_t WindowsPrinted = 0;
  // The window being printed is the last thing of the job: nothing follows
  // it, so it forces no page break after itself.
  bool LastItem = false;

  // What ResetWorkspace sets.
  void Reset();
};


// Starts a job on Device (the printer, a PDF file or the preview); true when
// it runs, with the first page header printed and PrintLine 4.
bool BeginPrintJob(const std::string& title, int copies, TPrintDevice& device);
// Moves PrintLine on by n lines; starts a new page when the page is full.
void AdvancePrintLine(int32_t n);
// Ends the current page and starts the next one with its header.
void NewPrintPage();
// Ends the job; harmless without one; always clears Program.PrintPreview.
void EndPrintJob();
// Ends an aborted job: its output is abandoned (AbandonDocument).
void AbandonPrintJob();
// Ends a job whose windows were printed with PrintWindowKind: as EndPrintJob,
// but when no window was printed into it (nothing chosen, or nothing of what
// was chosen exists) the job is abandoned: a page holding only its header is
// no print, and no printer sheet or PDF file is made of it. False then; the
// caller says that nothing was printed. A preview always ends normally.
bool EndPrintJobOfWindows();
// Called by BeginPrintJob and NewPrintPage only.
void PrintPageHeader();
// True when the page is to be printed (AllPages, or PageRangeText holds it).
bool IsPageSelected(int32_t page);
// Measures the device and makes the printer fonts; called by BeginPrintJob.
void SetupPrintMetrics();
// The title of a job: the document's file name, or "(Untitled)". A job's
// title is UTF-8, the file's name as the file system gives it: the page
// header and the output's title show every character of it.
std::string PrintJobTitleOf(const std::string& documentFileName);

// ---- The windows a job prints --------------------------------------------------

// The window kinds of the print dialog, in the numbering its check boxes carry
// and the selection (TPrintSelection) keeps; the dialog prints them in the
// order Diagram, Equations, Formatted Equations, Solution, Arrays, Residuals,
// Parametric Tables, Lookup Tables, Plots, Report, Integral Tables.
enum TPrintKind : int {
  pkEquations = 1,
  pkSolution = 2,
  pkResiduals = 3,
  pkParametric = 4,
  pkFormatted = 5,
  pkLookup = 6,
  pkDiagram = 7,
  pkArrays = 8,
  pkPlots = 9,
  pkIntegral = 10,
  pkDebug = 11,
  pkReport = 12,
  pkLastKind = 13,
};

// How one window kind prints into the running job: it draws on the job's
// device from Commands.Print.Job.PrintLine on and moves PrintLine with AdvancePrintLine.
// Member picks one of several: the Solution tab (0-based), the table or the
// plot (1-based); 0 where the kind has one member. Each window layer registers
// its printer, so the print dialog and the PRINT macro command reach every
// window without depending on it.
using TWindowPrinter = std::function<void(int member)>;
void SetWindowPrinter(int kind, TWindowPrinter printer);
// The printer of a kind; an empty function when none is registered.
TWindowPrinter WindowPrinter(int kind);

}  // namespace kov
