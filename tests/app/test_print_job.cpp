// The print-job service on a recording device: line and page arithmetic,
// header texts, page ranges and the preview's answers, all worked by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandState.h"
#include "app/Distributable.h"
#include "app/PrintJob.h"
#include "app/Workspace.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"

using namespace kov;

namespace {

// A page of 1000 x 1300 pixels, 100 x 130 mm (254 pixels per inch), whose
// normal font is 40 pixels high without leading: single spacing gives lines of
// 48 pixels and 1300 div 48 = 27 lines per page.
class TRecordingDevice : public TPrintDevice {
 public:
  struct TText {
    int Page;  // number of the page begun last (1-based)
    bool Kept;
    int X, Y;
    std::string Text;
  };
  TPrintDeviceSize Size{1000, 1300, 100, 130};
  TPrintFontMetrics Metrics{40, 0, 20};
  bool Preview = false;
  bool Alt = false;
  bool FailToBegin = false;
  std::vector<int> Answers;  // ShowPage answers in turn; Next when used up
  std::vector<bool> Pages;   // StartPage calls: kept or not
  std::vector<int> Shown;    // pages shown in preview
  std::vector<TText> Texts;
  TPrintFontSet Fonts{};
  bool Ended = false;

  bool BeginDocument(const std::string&, int) override { return !FailToBegin; }
  TPrintDeviceSize PageSize() override { return Size; }
  TPrintFontMetrics CreateFonts(const TPrintFontSet& f) override {
    Fonts = f;
    return Metrics;
  }
  int TextWidth(const std::string& t) override { return 10 * static_cast<int>(t.size()); }
  void DrawText(int x, int y, const std::string& t) override {
    Texts.push_back({static_cast<int>(Pages.size()), !Pages.empty() && Pages.back(), x, y, t});
  }
  // A file's name is drawn as it is given (UTF-8), as a window draws it.
  void DrawFileText(int x, int y, const std::string& t) override { DrawText(x, y, t); }
  void StartPage(bool kept) override { Pages.push_back(kept); }
  void EndDocument() override { Ended = true; }
  int ShowPage(int pageNo) override {
    Shown.push_back(pageNo);
    if (Answers.empty()) return pcNext;
    int a = Answers.front();
    Answers.erase(Answers.begin());
    return a;
  }
  bool IsPreview() const override { return Preview; }
  bool AltDown() override { return Alt; }
  std::string DateTimeText() override { return "14.12.2026 03:00:00"; }

  // The content lines ("Ln") kept on each page: page -> line numbers.
  std::vector<std::string> KeptContent(int page) const {
    std::vector<std::string> out;
    for (const TText& t : Texts)
      if (t.Page == page && t.Kept && t.Text[0] == 'L') out.push_back(t.Text);
    return out;
  }
};

class PrintJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Commands.Print.Job = TPrintJobState{};
    kov::Run.ErrorCode = 0;
    Settings.Preferences.PrintFont = 1;
    Settings.Preferences.PrintFontSize = 2;
    Settings.Preferences.PrintSpacing = 0;
    Program.Printing = true;
    Program.PrintPreview = false;
  }
  void TearDown() override { Program.Printing = false; }

  // A window printing Count numbered lines the way every window does: one
  // advance, then the line at PrintLine; the page and line of each are noted.
  struct TPlaced {
    int Page, Line;
  };
  std::vector<TPlaced> PrintLines(TRecordingDevice& d, int count) {
    std::vector<TPlaced> placed;
    for (int i = 1; i <= count && Commands.Print.Job.PreviewCommand < pcDone; ++i) {
      AdvancePrintLine(1);
      placed.push_back({Commands.Print.Job.PrintPageNo, Commands.Print.Job.PrintLine});
      d.DrawText(Commands.Print.Job.PrintLeftMargin, Commands.Print.Job.PrintLine * Commands.Print.Job.PrintLineHeight,
                 "L" + std::to_string(i));
    }
    return placed;
  }
};

TEST(PrintLayout, LineHeightBySpacing) {
  struct Case {
    TPrintFontMetrics m;
    int spacing, previous, expected;
    const char* why;
  } cases[] = {
      {{40, 2, 0}, 0, 7, 50, "single: (40 + 2) x 1.2 = 50.4"},
      {{40, 0, 0}, 0, 7, 48, "single without leading"},
      {{41, 2, 0}, 1, 7, 61, "one and a half: 41 + 41 div 2, leading ignored"},
      {{40, 2, 0}, 2, 7, 80, "double: twice the height"},
      {{40, 2, 0}, 5, 7, 7, "another spacing keeps the previous height"},
  };
  for (const Case& c : cases) EXPECT_EQ(LineHeightForSpacing(c.m, c.spacing, c.previous), c.expected) << c.why;
}

TEST(PrintLayout, PixelsPerInchAndFonts) {
  EXPECT_EQ(PixelsPerInchOf({4960, 7016, 210, 297}), 600) << "A4 at 600 dpi";
  EXPECT_EQ(PixelsPerInchOf({6600, 5100, 279.4, 215.9}), 600) << "Letter landscape";
  EXPECT_EQ(PixelsPerInchOf({0, 0, 0, 0}), 0) << "no size: no resolution";

  // 9 points at 600 dpi = 75 pixels (character height, negative); the small
  // font of size code 2 is 7 points = 58.3 -> 58 pixels cell height.
  TPrintFontSet f = MakePrintFonts("Arial", 2, 600);
  EXPECT_EQ(f[pfNormal], (TPrintFontSpec{"Arial", -75, false, false}));
  EXPECT_EQ(f[pfBold], (TPrintFontSpec{"Arial", -75, true, false}));
  EXPECT_EQ(f[pfItalic], (TPrintFontSpec{"Arial", -75, false, true}));
  EXPECT_EQ(f[pfSmall], (TPrintFontSpec{"Arial", 58, false, false}));
  EXPECT_EQ(f[pfSymbol], (TPrintFontSpec{"Symbol", -75, false, false}));
  EXPECT_EQ(f[pfSmallSymbol], (TPrintFontSpec{"Symbol", 58, false, false}));
  // Size code 6: 14 points = 116.7 -> -117; small 12 points = 100.
  TPrintFontSet g = MakePrintFonts("Times New Roman", 6, 600);
  EXPECT_EQ(g[pfNormal].Height, -117);
  EXPECT_EQ(g[pfSmall].Height, 100);
  // An unknown size code leaves the small font equal to the normal one.
  EXPECT_EQ(MakePrintFonts("Arial", 9, 600)[pfSmall].Height, MakePrintFonts("Arial", 9, 600)[pfNormal].Height);
}

TEST(PrintLayout, HeaderTexts) {
  EXPECT_EQ(HeaderFileText("C:\\work\\pump.kov"), "File:C:\\work\\pump.kov");
  EXPECT_EQ(HeaderFileText(std::string(300, 'x')).size(), 200u) << "cut to 200 characters";
  EXPECT_EQ(HeaderPageText("1/2/2026 10:00:00", 3), "1/2/2026 10:00:00  Page 3");
  EXPECT_EQ(HeaderVersionText("8.133"), "KOV Ver. 8.133");
  EXPECT_EQ(PrintJobTitleOf(""), "(Untitled)");
  EXPECT_EQ(PrintJobTitleOf("a.kov"), "a.kov");
  // The title is the file system's name (UTF-8): the page header and the
  // PDF's title show every character of it, also beyond Windows-1252.
  for (const std::string name : {"/Mes Donn\xC3\xA9" "es/W\xC3\xA4rme.kov",
                                 "/tmp/d\xC3\xA9\xF0\x9F\x98\x80 mo/long.txt", "/h/\xD0\x9F\xD1\x80\xD0\xBE/a.kov"})
    EXPECT_EQ(PrintJobTitleOf(name), name);
  // Nothing takes a name's bytes for the letters of another encoding: not
  // the UTF-8 of Windows-1252 letters that read as UTF-8, nor a name that is
  // not UTF-8 (it was shown as the UTF-8 name of another file).
  for (const std::string name : {"/\xC3\x83\xC2\xA9.kov", "/Ma\xC3\x9F\xC2\xB2.txt", "/W\xE4rme.kov"})
    EXPECT_EQ(PrintJobTitleOf(name), name);
  // A long name is cut before a character that would not fit whole.
  const std::string cut = HeaderFileText(std::string(194, 'x') + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
  EXPECT_EQ(cut, "File:" + std::string(194, 'x')) << "200 bytes would split the emoji";
}

// The header's first line names the document as the file system does: a
// folder named with an emoji or Cyrillic letters is not printed as "?".
TEST_F(PrintJobTest, TheHeaderShowsTheFilesNameAsItIs) {
  const std::string name = "/tmp/t125/d\xC3\xA9\xF0\x9F\x98\x80 mo/\xD0\x94long.txt";
  TRecordingDevice d;
  ASSERT_TRUE(BeginPrintJob(PrintJobTitleOf(name), 1, d));
  ASSERT_FALSE(d.Texts.empty());
  EXPECT_EQ(d.Texts[0].Text, "File:" + name);
  EndPrintJob();
}

TEST(PrintPageRange, TableOfCases) {
  struct Case {
    const char* text;
    int page;
    bool expected;
    const char* badChar;  // nullptr: the text is valid
  } cases[] = {
      {"", 7, true, nullptr},          // empty: every page
      {"  ", 7, true, nullptr},        // blanks only: every page
      {"All", 4, true, nullptr},       // the word of the dialog
      {"2", 2, true, nullptr},         {"2", 1, false, nullptr},
      {"1,3,6-9", 3, true, nullptr},   // the example of the hint
      {"1,3,6-9", 7, true, nullptr},   {"1,3,6-9", 5, false, nullptr},
      {"1,3,6-9", 10, false, nullptr}, {"2 4", 4, true, nullptr},  // blank as separator
      {"5;7-8", 8, true, nullptr},     {"3-1", 2, false, nullptr},  // valid, holds no page
      {"2-3", 1, false, nullptr},      {"2-3", 2, true, nullptr},
      {"2-3", 3, true, nullptr},       {"2-3", 4, false, nullptr},
      {"1,,4", 4, true, nullptr},      // empty item holds no page
      {"99999999999", 1, false, nullptr},  // too large for any page
      {"1-2-3", 1, false, "-"},        {"1a", 1, false, "a"},
      {"3-", 3, false, "-"},           {"-5", 3, false, "-"},
      {"2, x", 2, true, nullptr},      // page 2 matched before the bad item is read
      {"2, x", 3, false, "x"},
  };
  for (const Case& c : cases) {
    kov::Run.ErrorCode = 0;
    kov::Run.ErrorText.clear();
    EXPECT_EQ(PageInRangeText(c.page, c.text), c.expected) << '"' << c.text << "\" page " << c.page;
    if (c.badChar) {
      EXPECT_EQ(kov::Run.ErrorCode, msgIllegalCharacter) << c.text;
      EXPECT_EQ(kov::Run.MessageParams[1], c.badChar) << c.text;
      EXPECT_EQ(kov::Run.ErrorText,
                std::string("Illegal character ") + c.badChar +
                    " was encountered while evaluating the page range.  Use a comma, or space to separate page "
                    "numbers and a hyphen to specify a range, e.g. 1,3,6-9.")
          << c.text;
    } else {
      EXPECT_EQ(kov::Run.ErrorCode, 0) << c.text;
    }
  }
  kov::Run.ErrorCode = 0;
}

TEST_F(PrintJobTest, MetricsAndFirstPageHeader) {
  TRecordingDevice d;
  ASSERT_TRUE(BeginPrintJob("pump.kov", 2, d));
  EXPECT_EQ(Commands.Print.Job.PrintPixelsPerInch, 254);  // 1300 px over 130 mm
  EXPECT_EQ(Program.PrintPixelsPerInch, 254);
  EXPECT_EQ(Commands.Print.Job.PrintLeftMargin, 127);
  EXPECT_EQ(Commands.Print.Job.PrintRightMargin, 127);
  EXPECT_EQ(Commands.Print.Job.PrintLineHeight, 48);
  EXPECT_EQ(Commands.Print.Job.PrintTextHeight, 40);
  EXPECT_EQ(Commands.Print.Job.PrintCharsPerLine, 50);  // 1000 div 20
  EXPECT_EQ(Commands.Print.Job.LinesPerPage, 27);
  EXPECT_EQ(Commands.Print.Job.PrintLine, 4);
  EXPECT_EQ(Commands.Print.Job.PrintCopies, 2);
  EXPECT_EQ(d.Fonts[pfNormal].Height, -32);  // 9 points at 254 dpi = 31.75
  ASSERT_EQ(d.Texts.size(), 3u);
  EXPECT_EQ(d.Texts[0].Text, "File:pump.kov");
  EXPECT_EQ(d.Texts[0].X, 127);
  EXPECT_EQ(d.Texts[0].Y, 96);  // line 2
  EXPECT_EQ(d.Texts[1].Text, "14.12.2026 03:00:00  Page 1");
  EXPECT_EQ(d.Texts[1].X, 1000 - 127 - 270);  // ends at the right margin
  EXPECT_EQ(d.Texts[1].Y, 96);
  EXPECT_EQ(d.Texts[2].Text, "KOV Ver. " + Program.ProgramVersion);
  EXPECT_EQ(d.Texts[2].Y, 144);  // line 3, centred between the margins
  EXPECT_EQ(d.Texts[2].X, 127 + (1000 - 254 - d.TextWidth(d.Texts[2].Text)) / 2);
  EndPrintJob();
  EXPECT_TRUE(d.Ended);
  EXPECT_FALSE(Commands.Print.Job.PrintJobActive);
}

// A distributable program names its own file and the packaged program in
// use in the header instead of the document; a long path is cut to 200
// characters like any header text.
TEST_F(PrintJobTest, ADistributableProgramsHeaderNamesItsFileAndProgram) {
  const TDistributableState saved = Distributable();
  const bool mode = kov::Run.DistributableMode;
  kov::Run.DistributableMode = true;
  Distributable().ProgramNo = 3;
  const struct {
    std::string file, header;
  } cases[] = {
      {"/opt/pumps/PUMPS.EXE", "File: /opt/pumps/PUMPS.EXE (3)"},
      {"/" + std::string(250, 'p'), ("File: /" + std::string(250, 'p')).substr(0, 200)},
  };
  for (const auto& c : cases) {
    Distributable().ProgramFile = c.file;
    TRecordingDevice d;
    ASSERT_TRUE(BeginPrintJob("pump.kov", 1, d));
    EndPrintJob();
    ASSERT_FALSE(d.Texts.empty());
    EXPECT_EQ(d.Texts[0].Text, c.header);
  }
  kov::Run.DistributableMode = mode;
  Distributable() = saved;
}

TEST_F(PrintJobTest, PageBreaksLeaveThreeEmptyLines) {
  TRecordingDevice d;
  ASSERT_TRUE(BeginPrintJob("t", 1, d));
  auto placed = PrintLines(d, 50);
  EndPrintJob();
  // 27 lines a page, the last three empty: page 1 holds lines 5..24 (20
  // lines), a continuation page lines 6..24 (19 lines).
  EXPECT_EQ(placed[0].Page, 1);
  EXPECT_EQ(placed[0].Line, 5);
  EXPECT_EQ(placed[19].Page, 1);
  EXPECT_EQ(placed[19].Line, 24);
  EXPECT_EQ(placed[20].Page, 2);
  EXPECT_EQ(placed[20].Line, 6);
  EXPECT_EQ(placed[38].Page, 2);
  EXPECT_EQ(placed[38].Line, 24);
  EXPECT_EQ(placed[39].Page, 3);
  EXPECT_EQ(placed[49].Line, 16);
  EXPECT_EQ(d.Pages, (std::vector<bool>{true, true, true}));
}

TEST_F(PrintJobTest, RangeKeepsOnlyItsPagesWhereAFullPrintPutsThem) {
  TRecordingDevice d;
  Commands.Print.Job.AllPages = false;
  Commands.Print.Job.PageRangeText = "2";
  ASSERT_TRUE(BeginPrintJob("t", 1, d));
  EXPECT_EQ(Commands.Print.Job.PrintLine, 4);  // a discarded page counts its header lines too
  PrintLines(d, 50);
  EndPrintJob();
  EXPECT_EQ(d.Pages, (std::vector<bool>{false, true, false}));
  // Only page 2 has a header, and it is labelled page 2.
  int headers = 0;
  for (const auto& t : d.Texts)
    if (t.Text.rfind("File:", 0) == 0) {
      ++headers;
      EXPECT_EQ(t.Page, 2);
    } else if (t.Text.find("  Page ") != std::string::npos) {
      EXPECT_NE(t.Text.find("Page 2"), std::string::npos);
    }
  EXPECT_EQ(headers, 1);
  auto kept = d.KeptContent(2);
  ASSERT_EQ(kept.size(), 19u);
  EXPECT_EQ(kept.front(), "L21");
  EXPECT_EQ(kept.back(), "L39");
  EXPECT_TRUE(d.KeptContent(1).empty());
  EXPECT_TRUE(d.KeptContent(3).empty());
}

// A later page of a range holds the lines it holds in a full print (27
// lines a page, the last three empty, a continuation page from line 6: page 3
// begins with the 40th line), however many pages before it were discarded.
TEST_F(PrintJobTest, ALaterPageOfARangeHoldsItsFullPrintLines) {
  TRecordingDevice d;
  Commands.Print.Job.AllPages = false;
  Commands.Print.Job.PageRangeText = "3";
  ASSERT_TRUE(BeginPrintJob("t", 1, d));
  PrintLines(d, 50);
  EndPrintJob();
  EXPECT_EQ(d.Pages, (std::vector<bool>{false, false, true}));
  auto kept = d.KeptContent(3);
  ASSERT_EQ(kept.size(), 11u);
  EXPECT_EQ(kept.front(), "L40");
  EXPECT_EQ(kept.back(), "L50");
}

TEST_F(PrintJobTest, AltLeavesTheHeaderBlankButKeepsItsLines) {
  TRecordingDevice d;
  d.Alt = true;
  ASSERT_TRUE(BeginPrintJob("t", 1, d));
  EXPECT_EQ(Commands.Print.Job.PrintLine, 4);
  EXPECT_TRUE(d.Texts.empty());
  EndPrintJob();
}

TEST_F(PrintJobTest, PreviewShowsEachPageAndStopsAtDone) {
  TRecordingDevice d;
  d.Preview = true;
  Program.PrintPreview = true;
  d.Answers = {pcNext, pcDone};
  ASSERT_TRUE(BeginPrintJob("t", 1, d));
  auto placed = PrintLines(d, 80);
  // Page 1 shown (Next), page 2 shown (Done): drawing stops on page 3's first line.
  EXPECT_EQ(d.Shown, (std::vector<int>{1, 2}));
  EXPECT_EQ(Commands.Print.Job.PreviewCommand, pcDone);
  EXPECT_EQ(placed.size(), 40u);
  // A window that goes on drawing only resets the line; nothing more is shown.
  for (int i = 0; i < 100; ++i) AdvancePrintLine(1);
  EndPrintJob();
  EXPECT_EQ(d.Shown, (std::vector<int>{1, 2}));
  EXPECT_FALSE(Program.PrintPreview);
}

TEST_F(PrintJobTest, PreviewBackStopsAndTargetPageSkipsToIt) {
  TRecordingDevice d;
  d.Preview = true;
  d.Answers = {pcBack};
  ASSERT_TRUE(BeginPrintJob("t", 1, d));
  PrintLines(d, 50);
  EndPrintJob();
  EXPECT_EQ(d.Shown, (std::vector<int>{1}));

  // The job run again after Back, to show page 2 first: page 1 is not shown,
  // every page after it is.
  TRecordingDevice again;
  again.Preview = true;
  Commands.Print.Job.PreviewTargetPage = 2;
  ASSERT_TRUE(BeginPrintJob("t", 1, again));
  PrintLines(again, 50);
  EndPrintJob();
  EXPECT_EQ(again.Shown, (std::vector<int>{2, 3}));
}

TEST_F(PrintJobTest, PageTooSmallForTheHeaderStillEnds) {
  // Three lines of 48 pixels: fewer than the header needs. The page is taken
  // as MinLinesPerPage lines instead of breaking forever.
  TRecordingDevice d;
  d.Size = {1000, 150, 100, 15};
  d.Metrics = {40, 0, 20};
  ASSERT_TRUE(BeginPrintJob("t", 1, d));
  EXPECT_EQ(Commands.Print.Job.LinesPerPage, MinLinesPerPage);
  auto placed = PrintLines(d, 10);
  EndPrintJob();
  EXPECT_EQ(placed[0].Line, 5);
  EXPECT_EQ(placed[1].Page, 1);
  EXPECT_EQ(placed[1].Line, 6);
  EXPECT_EQ(placed[2].Page, 2);
  EXPECT_EQ(placed[2].Line, 6);
  EXPECT_EQ(placed.back().Page, 9);  // then one content line a page
  EXPECT_EQ(d.Pages.size(), 9u);
}

TEST_F(PrintJobTest, FailedStartAndEndWithoutJob) {
  TRecordingDevice d;
  d.FailToBegin = true;
  EXPECT_FALSE(BeginPrintJob("t", 1, d));
  EXPECT_FALSE(Commands.Print.Job.PrintJobActive);
  EXPECT_FALSE(Program.Printing);
  Program.PrintPreview = true;
  EndPrintJob();  // no job: only clears the preview flag
  EXPECT_FALSE(Program.PrintPreview);
  EXPECT_FALSE(d.Ended);
}

TEST_F(PrintJobTest, NewWorkspacePrintsEveryPageAgain) {
  Commands.Print.Job.AllPages = false;
  Commands.Print.Job.PageRangeText = "3";
  Commands.Print.Job.PrintThisPage = false;
  ResetWorkspace();
  EXPECT_TRUE(Commands.Print.Job.AllPages);
  EXPECT_TRUE(Commands.Print.Job.PageRangeText.empty());
  EXPECT_TRUE(Commands.Print.Job.PrintThisPage);
}

}  // namespace
