/*
 * Runs a print job page by page on a TPrintDevice and works out fonts, line heights and page
 * ranges for it. BeginPrintJob opens the document, measures the page and draws the first header;
 * AdvancePrintLine then moves down and calls NewPrintPage at the foot, which shows the finished
 * page in a preview and starts the next header. EndPrintJob or AbandonPrintJob closes the job and
 * drops the device pointer. All of it shares Commands.Print.Job, so there is one job at a time,
 * and the device must live until the job is closed.
 */
#include "app/CommandState.h"
#include "app/Distributable.h"
#include "app/PrintJob.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/DrawingCodes.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/ProgramState.h"
#include "core/Rounding.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"

namespace kov {


// Resets the page choice only; device, counters and measurements are set by BeginPrintJob.
void TPrintJobState::Reset() {
  PageRangeText.clear();
  AllPages = true;
  PrintThisPage = true;
}

// ---- Arithmetic of the layout ---------------------------------------------------

int SmallFontPoints(int sizeCode) {
  static constexpr int points[] = {7, 6, 7, 8, 9, 10, 12};
  // A code outside 0 to 6 gives 0, which MakePrintFonts takes as "keep the normal height".
  return sizeCode >= 0 && sizeCode <= 6 ? points[sizeCode] : 0;
}

TPrintFontSet MakePrintFonts(const std::string& face, int sizeCode, int pixelsPerInch) {
  TPrintFontSpec normal{face, FontHeightOfSize(sizeCode, pixelsPerInch), false, false};
  TPrintFontSpec small = normal;
  // A point is 1/72 inch: size code 3 means 8 points, and at 600 pixels per inch 600 * 8 / 72 =
  // 66.67 gives a height of 67.
  if (int p = SmallFontPoints(sizeCode); p > 0) small.Height = RoundHalfEvenToInt<double>(pixelsPerInch * p / 72.0);
  TPrintFontSet set;
  set[pfNormal] = normal;
  set[pfBold] = normal;
  set[pfBold].Bold = true;
  set[pfItalic] = normal;
  set[pfItalic].Italic = true;
  set[pfSmall] = small;
  set[pfSymbol] = normal;
  set[pfSymbol].Face = "Symbol";
  set[pfSmallSymbol] = small;
  set[pfSmallSymbol].Face = "Symbol";
  return set;
}

int PixelsPerInchOf(const TPrintDeviceSize& size) {
  // Larger side over larger side, so portrait and landscape give the same result. For 297 mm and
  // 7016 pixels it is 7016 / 11.69, rounded to 600.
  double inches = std::max(size.WidthMM, size.HeightMM) / 25.4;
  // A device that reports no size gives 0, and SetupPrintMetrics then keeps the resolution it had.
  if (inches <= 0) return 0;
  return RoundHalfEvenToInt<double>(std::max(size.WidthPixels, size.HeightPixels) / inches);
}

int LineHeightForSpacing(const TPrintFontMetrics& m, int spacing, int previous) {
  // For a height of 20 and a leading of 1 the results are 25 (21 * 1.2 = 25.2), 30 and 40. Only
  // the first case counts the leading; an unknown spacing leaves the line height unchanged.
  switch (spacing) {
    case 0: return RoundHalfEvenToInt<double>((m.Height + m.ExternalLeading) * 1.2);
    case 1: return m.Height + m.Height / 2;
    case 2: return m.Height * 2;
    default: return previous;
  }
}

std::string HeaderFileText(const std::string& title) { return Utf8Prefix("File:" + title, MaxHeaderChars); }

std::string HeaderProgramFileText(const std::string& programFile, int programNo) {
  std::string text = "File: " + programFile + " (" + std::to_string(programNo) + ")";
  if (text.size() > MaxHeaderChars) text.resize(MaxHeaderChars);
  return text;
}

std::string HeaderPageText(const std::string& dateTime, int pageNo) {
  return dateTime + "  Page " + std::to_string(pageNo);
}

std::string HeaderVersionText(const std::string& version) { return "KOV Ver. " + version; }

std::string PrintJobTitleOf(const std::string& documentFileName) {
  // The whole name is kept here, whatever its length; PrintDialogTitle is the one that shortens.
  return documentFileName.empty() ? "(Untitled)" : documentFileName;
}

// ---- Page ranges -----------------------------------------------------------------

namespace {

bool IsRangeSeparator(char c) { return c == ' ' || c == ',' || c == ';'; }
// A blank is not listed: PageInRangeText cuts the text at blanks, so an item does not contain one.
bool IsRangeChar(char c) { return (c >= '0' && c <= '9') || c == ',' || c == ';' || c == '-'; }

void ReportBadRangeChar(char c) {
  // The error code is also how PageInRangeText tells a bad item from one that merely does not hold
  // the page, since both return false.
  Run.ErrorCode = msgIllegalCharacter;
  Run.MessageParams[1] = std::string(1, c);
  Run.MessageParams[2] = MessageText(msgPageRangeHint);
  Run.ErrorText = MessageText(msgIllegalCharacter);
}

// The number of a page-number text of digits; a number too large for a page
// stays above every page.
int64_t PageNumberOf(const std::string& digits) {
  int64_t v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    // Checked after every digit, so v cannot overflow 64 bits however long the text is. The value
    // returned, 2147483648, is larger than any int32_t page.
    if (v > INT32_MAX) return int64_t{INT32_MAX} + 1;
  }
  return v;
}

// Whether one item holds Page; ErrorCode 376 when it is bad.
bool PageInRangeItem(int32_t page, std::string item) {
  while (!item.empty() && (item.front() == ',' || item.front() == ';')) item.erase(0, 1);
  // "1, 3" is cut at the comma and at the blank, which leaves an empty item between them. It holds
  // no page and is no error.
  if (item.empty()) return false;
  size_t hyphen = std::string::npos;
  for (size_t i = 0; i < item.size(); ++i) {
    char c = item[i];
    // A second hyphen is reported like a wrong character, so "1-2-3" is refused.
    if (!IsRangeChar(c) || (c == '-' && hyphen != std::string::npos)) {
      ReportBadRangeChar(c);
      return false;
    }
    if (c == '-') hyphen = i;
  }
  if (hyphen == std::string::npos) return PageNumberOf(item) == page;
  std::string from = item.substr(0, hyphen), to = item.substr(hyphen + 1);
  // A range with an empty side (3- or -5) has no number there to compare.
  if (from.empty() || to.empty()) {
    ReportBadRangeChar('-');
    return false;
  }
  // Both ends belong to the range. A reversed range such as 5-3 holds no page and raises no error.
  return PageNumberOf(from) <= page && page <= PageNumberOf(to);
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

// An empty text or "all" in any case selects every page. Otherwise items are tried from left to
// right: for page 7 in "1-3,7" the item 1-3 fails and 7 matches.
bool PageInRangeText(int32_t page, const std::string& rangeText) {
  std::string s = Trimmed(rangeText);
  if (s.empty()) return true;
  if (s.size() == 3 && std::tolower(static_cast<unsigned char>(s[0])) == 'a' &&
      std::tolower(static_cast<unsigned char>(s[1])) == 'l' &&
      std::tolower(static_cast<unsigned char>(s[2])) == 'l')
    return true;
  while (!s.empty()) {
    size_t cut = 0;
    while (cut < s.size() && !IsRangeSeparator(s[cut])) ++cut;
    std::string item = s.substr(0, cut);
    // Takes the separator away with the item, so each round shortens the text and the loop ends.
    s.erase(0, std::min(cut + 1, s.size()));
    bool holds = PageInRangeItem(page, item);
    // The code is read here but not cleared, so callers must come in without this error already
    // set.
    if (Run.ErrorCode == msgIllegalCharacter) return false;
    // The first match ends the search. In "2,x" page 2 is found before x is looked at, while page
    // 1 gets as far as the error.
    if (holds) return true;
  }
  return false;
}

// ---- The job ---------------------------------------------------------------------

bool IsPageSelected(int32_t page) {
  // Left true even when the answer is no; PrintPageHeader stores the answer over it.
  Commands.Print.Job.PrintThisPage = true;
  if (Commands.Print.Job.AllPages) return true;
  return PageInRangeText(page, Commands.Print.Job.PageRangeText);
}

// Needs a device in the job. The resolution comes first because the fonts and margins are computed
// from it, and the fonts must be created before their metrics can give the line height.
void SetupPrintMetrics() {
  TPrintJobState& j = Commands.Print.Job;
  TPrintDevice& d = *j.Device;
  TPrintDeviceSize size = d.PageSize();
  if (int ppi = PixelsPerInchOf(size); ppi > 0) j.PrintPixelsPerInch = ppi;
  Program.PrintPixelsPerInch = j.PrintPixelsPerInch;
  std::string face = "Arial";
  FontNameOfCode(Settings.Preferences.PrintFont, face);
  j.PrintFonts = MakePrintFonts(face, Settings.Preferences.PrintFontSize, j.PrintPixelsPerInch);
  TPrintFontMetrics m = d.CreateFonts(j.PrintFonts);
  // Read before LinesPerPage is set below. BeginPrintJob puts 0 there to mark a new job; a later
  // call within the job renews the fonts and spacing but keeps the page size and margins.
  bool first = j.LinesPerPage < 1;
  if (first) {
    j.PrintPageWidth = size.WidthPixels;
    j.PrintPageHeight = size.HeightPixels;
    // Half an inch on each side, 300 pixels at 600 pixels per inch.
    j.PrintLeftMargin = j.PrintRightMargin = RoundHalfEvenToInt<double>(j.PrintPixelsPerInch * 0.5);
  }
  j.PrintLineHeight = LineHeightForSpacing(m, Settings.Preferences.PrintSpacing, j.PrintLineHeight);
  j.PrintTextHeight = m.Height + m.ExternalLeading;
  j.PrintCharWidth = m.AveCharWidth;
  if (first && j.PrintCharWidth > 0) j.PrintCharsPerLine = j.PrintPageWidth / j.PrintCharWidth;
  // The next line divides by the line height, so it must be at least 1.
  if (j.PrintLineHeight < 1) j.PrintLineHeight = std::max(1, static_cast<int>(Program.ScreenLineHeight));
  j.LinesPerPage = std::max(MinLinesPerPage, j.PrintPageHeight / j.PrintLineHeight);
  j.PrintLine = 1;
}

// The device is borrowed, not owned. Returns false with the job inactive when the device cannot
// begin the document.
bool BeginPrintJob(const std::string& title, int copies, TPrintDevice& device) {
  TPrintJobState& j = Commands.Print.Job;
  j.PrintJobTitle = title;
  // Makes SetupPrintMetrics measure the page afresh instead of keeping the size of the last job's
  // device.
  j.LinesPerPage = 0;
  j.PreviewCommand = pcNone;
  j.PrintCopies = copies;
  j.Device = &device;
  if (!device.BeginDocument(title, copies)) {
    j.Device = nullptr;
    j.PrintJobActive = false;
    Program.Printing = false;
    return false;
  }
  j.PrintJobActive = true;
  j.WindowsPrinted = 0;
  SetupPrintMetrics();
  // PrintPageHeader adds 1 before it draws, so the first page is number 1.
  j.PrintPageNo = 0;
  PrintPageHeader();
  return true;
}

void AdvancePrintLine(int32_t n) {
  TPrintJobState& j = Commands.Print.Job;
  j.PrintLine += n;
  if (j.PrintJobActive && j.PrintLine > j.LinesPerPage - 3) {
    NewPrintPage();
    j.PrintLine += n;  // the line that did not fit is counted on the new page
  }
}

namespace {

// In preview a finished page of the range is shown and waited for (unless
// the user asked for another page after Back).
void ShowFinishedPage() {
  TPrintJobState& j = Commands.Print.Job;
  // Callers have checked that there is a device. Pages outside the range were discarded and are
  // not shown.
  if (!j.Device->IsPreview() || !j.PrintThisPage) return;
  // A target of 0 means no particular page was asked for. With a target of 3, pages 1 and 2 pass
  // without stopping; page 3 is shown and the target is cleared.
  if (j.PreviewTargetPage == 0 || j.PreviewTargetPage == j.PrintPageNo) {
    j.PreviewCommand = j.Device->ShowPage(j.PrintPageNo);
    j.PreviewTargetPage = 0;
  }
}

}  // namespace

void NewPrintPage() {
  TPrintJobState& j = Commands.Print.Job;
  if (j.PreviewCommand >= pcDone) {
    j.PrintLine = 0;  // the rest of the job is drawn nowhere
    return;
  }
  // Forgets the answer given for the page before, so that only a new answer from ShowFinishedPage
  // counts below.
  j.PreviewCommand = pcNone;
  if (!j.PrintJobActive || !j.Device) return;
  ShowFinishedPage();
  // Asked again because showing the page may just have brought Done or Back; then no further page
  // is started.
  if (j.PreviewCommand >= pcDone) {
    j.PrintLine = 0;
    return;
  }
  j.PrintLine = 1;
  PrintPageHeader();
  // A discarded page takes the same lines as a printed one, so that a page
  // of a range holds what it holds in a full print.
  AdvancePrintLine(1);
}

void PrintPageHeader() {
  TPrintJobState& j = Commands.Print.Job;
  // Raised first, since the range test below is about the new page.
  j.PrintPageNo += 1;
  j.PrintThisPage = j.AllPages ? true : IsPageSelected(j.PrintPageNo);
  if (j.Device) j.Device->StartPage(j.PrintThisPage);
  // A page outside the range is drawn and discarded; it still counts its
  // header lines so that every page breaks where it does in a full print.
  if (!j.PrintThisPage || !j.Device || j.Device->AltDown()) {
    // The same three lines that the drawn header takes in its three steps below.
    AdvancePrintLine(3);
    return;
  }
  TPrintDevice& d = *j.Device;
  AdvancePrintLine(1);
  int y = j.PrintLineHeight * j.PrintLine;
  // A distributable program names itself and the packaged program in use:
  // its documents have no file of their own.
  if (Run.DistributableMode)
    d.DrawText(j.PrintLeftMargin, y, HeaderProgramFileText(Distributable().ProgramFile, Distributable().ProgramNo));
  else
    d.DrawFileText(j.PrintLeftMargin, y, HeaderFileText(j.PrintJobTitle));
  std::string page = HeaderPageText(d.DateTimeText(), j.PrintPageNo);
  // Right-aligned: on a page 4960 wide with a margin of 300, a text 900 wide starts at 3760.
  d.DrawText(j.PrintPageWidth - j.PrintRightMargin - d.TextWidth(page), y, page);
  AdvancePrintLine(1);
  std::string version = HeaderVersionText(Program.ProgramVersion);
  int w = d.TextWidth(version);
  // Centred between the margins: with 4960, margins of 300 and a width of 700, it starts at 300 +
  // 3660 / 2 = 2130.
  d.DrawText(j.PrintLeftMargin + (j.PrintPageWidth - j.PrintLeftMargin - j.PrintRightMargin - w) / 2,
             j.PrintLineHeight * j.PrintLine, version);
  AdvancePrintLine(1);
}

void EndPrintJob() {
  TPrintJobState& j = Commands.Print.Job;
  if (j.PrintJobActive && j.Device) {
    // The last page has no NewPrintPage after it, so it is shown here, unless the user has already
    // left the preview.
    if (j.PreviewCommand < pcDone) ShowFinishedPage();
    j.Device->EndDocument();
  }
  j.PrintJobActive = false;
  j.Device = nullptr;
  Program.PrintPreview = false;
}

bool EndPrintJobOfWindows() {
  TPrintJobState& j = Commands.Print.Job;
  // A job on a printer in which PrintWindowKind counted no window would put out a page with only a
  // header, so it is abandoned. A preview is ended in the normal way.
  if (j.PrintJobActive && j.Device && !j.Device->IsPreview() && j.WindowsPrinted == 0) {
    AbandonPrintJob();
    return false;
  }
  EndPrintJob();
  return true;
}

// Unlike EndPrintJob it shows no last page. A second call finds no device and changes nothing
// more.
void AbandonPrintJob() {
  TPrintJobState& j = Commands.Print.Job;
  if (j.PrintJobActive && j.Device) j.Device->AbandonDocument();
  j.PrintJobActive = false;
  j.Device = nullptr;
  Program.PrintPreview = false;
}

namespace {
// Built on first use, because the registration below already asks for it during static
// initialisation.
std::array<TWindowPrinter, pkLastKind + 1>& WindowPrinters() {
  static std::array<TWindowPrinter, pkLastKind + 1> printers;
  return printers;
}
TStatePartRegistration windowPrintersPart{StateHookSet("PrintOutputHooks", "", slApp, 0, WindowPrinters())};
}  // namespace

void SetWindowPrinter(int kind, TWindowPrinter printer) {
  // A kind out of range is ignored; a second printer for the same kind replaces the first.
  if (kind >= 1 && kind <= pkLastKind) WindowPrinters()[static_cast<size_t>(kind)] = std::move(printer);
}

// Returns a copy. It is an empty function when the kind is out of range or has no printer, so
// callers must test it before calling, as PrintWindowKind does.
TWindowPrinter WindowPrinter(int kind) {
  if (kind < 1 || kind > pkLastKind) return {};
  return WindowPrinters()[static_cast<size_t>(kind)];
}

}  // namespace kov
