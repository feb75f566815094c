// The print dialog's decisions without the dialog: preselection of the boxes,
// the print order and the spacing between window kinds, the recorded macro
// line and the choice of a printer by its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandState.h"
#include "app/Distributable.h"
#include "app/DistributableOptions.h"
#include "app/DocumentFile.h"
#include "app/PrintDialogModel.h"
#include "app/PrintJob.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"

using namespace kov;

namespace {

// A page of 1300 pixels with lines of 48 pixels: 27 lines per page (the
// normal font is 40 pixels high without leading; single spacing x 1.2).
class TCountingDevice : public TPrintDevice {
 public:
  int Pages = 0;
  bool BeginDocument(const std::string&, int) override { return true; }
  TPrintDeviceSize PageSize() override { return {1000, 1300, 100, 130}; }
  TPrintFontMetrics CreateFonts(const TPrintFontSet&) override { return {40, 0, 20}; }
  int TextWidth(const std::string& t) override { return 10 * static_cast<int>(t.size()); }
  void DrawText(int, int, const std::string&) override {}
  void StartPage(bool) override { ++Pages; }
  void EndDocument() override {}
  std::string DateTimeText() override { return "d t"; }
};

// What a registered window printer saw: kind, member, and the page and line
// it began on.
struct TCall {
  int Kind, Member, Page, Line;
  bool operator==(const TCall&) const = default;
};

class PrintDialogModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Commands.Print.Job = TPrintJobState{};
    Commands.Print.Flags.Reset();
    kov::Run.ErrorCode = 0;
    Settings.Preferences.PrintFontSize = 2;
    Settings.Preferences.PrintSpacing = 0;
    for (int k = 1; k <= pkLastKind; ++k) {
      SetPrintKindSource(k, nullptr);
      SetWindowPrinter(k, [this, k](int member) {
        calls.push_back({k, member, Commands.Print.Job.PrintPageNo, Commands.Print.Job.PrintLine});
        for (int i = 0; i < linesPerWindow; ++i) AdvancePrintLine(1);
      });
    }
  }
  void TearDown() override {
    for (int k = 1; k <= pkLastKind; ++k) {
      SetPrintKindSource(k, nullptr);
      SetWindowPrinter(k, nullptr);
    }
    Program.Printing = false;
  }
  void Begin() {
    Program.Printing = true;
    ASSERT_TRUE(BeginPrintJob("doc", 1, device));
    ASSERT_EQ(Commands.Print.Job.LinesPerPage, 27);
  }
  static TPrintBox Box(int kind, int state) {
    TPrintBox b;
    b.Kind = kind;
    b.State = state;
    return b;
  }

  TCountingDevice device;
  std::vector<TCall> calls;
  int linesPerWindow = 2;
};

TPrintKindInfo Info(bool exists, bool shown, std::vector<std::string> members = {}, int shownMember = 0) {
  TPrintKindInfo i;
  i.Exists = exists;
  i.Shown = shown;
  i.Members = std::move(members);
  i.ShownMember = shownMember;
  return i;
}

TEST_F(PrintDialogModelTest, PreselectionOfTheBoxes) {
  struct Case {
    int kind;
    TPrintKindInfo info;
    int16_t n;                     // the kind's selection entry
    std::vector<bool> flagsBefore;  // member flags ({} = none yet)
    bool enabled;
    int state;
    std::vector<bool> flagsAfter;
    const char* why;
  } cases[] = {
      {pkEquations, Info(true, true), -1, {}, true, bsChecked, {}, "shown after a reset: checked"},
      {pkEquations, Info(true, false), -1, {}, true, bsUnchecked, {}, "hidden after a reset: unchecked"},
      {pkEquations, Info(true, true), 0, {}, true, bsUnchecked, {}, "shown, but not printed last time"},
      {pkEquations, Info(true, false), 1, {}, true, bsChecked, {}, "hidden, but printed last time"},
      {pkFormatted, Info(false, false), 1, {}, false, bsUnchecked, {}, "no window: disabled"},
      {pkPlots, Info(true, false, {"P1", "P2", "P3"}, 1), -1, {}, true, bsGrey, {false, true, false},
       "after a reset the plot shown is chosen, even with the window hidden"},
      {pkPlots, Info(true, true, {"P1", "P2"}, 1), 1, {true, true}, true, bsChecked, {true, true},
       "after a print: what was printed"},
      {pkPlots, Info(true, true, {}, 0), -1, {}, false, bsUnchecked, {}, "no plot: disabled"},
      {pkParametric, Info(true, false, {"T1", "T2"}, 0), -1, {}, true, bsUnchecked, {false, false},
       "a hidden table window preselects nothing"},
      {pkParametric, Info(true, true, {"T1", "T2"}, 0), -1, {}, true, bsGrey, {true, false},
       "the table shown is chosen"},
      {pkLookup, Info(true, true, {"L1"}, 0), -1, {}, true, bsChecked, {true}, "one table shown: checked"},
      {pkSolution, Info(true, true, {"Main", "Pump"}), -1, {}, true, bsChecked, {true, false},
       "without tabs shown only tab 1 prints, flagged by default"},
      {pkSolution, Info(true, true, {"Main", "Pump"}), -1, {true, true}, true, bsChecked, {true, false},
       "without tabs shown the later tabs' flags are cleared"},
      {pkDiagram, Info(true, true, {"Main", "Child"}), -1, {}, true, bsGrey, {true, false},
       "main diagram shown, child not flagged: grey"},
      {pkDiagram, Info(true, false, {"Main"}), -1, {}, true, bsUnchecked, {false}, "hidden diagram: unchecked"},
      {pkIntegral, Info(true, false), -1, {}, true, bsChecked, {}, "an integral table is checked"},
      {pkIntegral, Info(true, false), 0, {}, true, bsUnchecked, {}, "unless it was not printed last time"},
      {pkResiduals, Info(true, true), -1, {}, true, bsChecked, {}, "residuals shown"},
  };
  for (const Case& c : cases) {
    Commands.Print.Flags.Reset();
    Commands.Print.Flags.Selection[static_cast<size_t>(c.kind)] = c.n;
    if (!c.flagsBefore.empty()) Commands.Print.Flags.Members[static_cast<size_t>(c.kind)] = c.flagsBefore;
    TPrintBox b = PreselectBox(c.kind, c.info, bsChecked);
    EXPECT_EQ(b.Enabled, c.enabled) << c.why;
    EXPECT_EQ(b.State, c.state) << c.why;
    EXPECT_EQ(Commands.Print.Flags.Members[static_cast<size_t>(c.kind)], c.flagsAfter) << c.why;
  }
  // Solution with its tabs shown: the state comes from the tab flags.
  Commands.Print.Flags.Reset();
  TPrintKindInfo tabs = Info(true, true, {"Main", "Pump"});
  tabs.ShowsTabs = true;
  EXPECT_EQ(PreselectBox(pkSolution, tabs, 0).State, bsGrey);
  EXPECT_TRUE(HasSeveralMembers(pkSolution, tabs));
  // The report keeps its box as the form has it, unless it is empty.
  TPrintKindInfo report = Info(true, false);
  EXPECT_EQ(PreselectBox(pkReport, report, bsChecked).State, bsChecked);
  report.Empty = true;
  EXPECT_FALSE(PreselectBox(pkReport, report, bsChecked).Enabled);
}

// The Report box goes by the text the report window holds when the dialog
// opens, stored or not, and a packaged program whose options leave out the
// report window does not offer it.
TEST_F(PrintDialogModelTest, ReportBoxFollowsTheWindowsTextAndTheProgramsOption) {
  // Stands for the report window: the text it holds now.
  static std::string windowText;
  DocumentHooks().StoreReportText = [] { Workspace.Document.ReportText = windowText; };
  SetPrintKindSource(pkReport, [] { return ReportPrintInfo(Info(true, false)); });
  struct Case {
    const char* stored;  // the report as the document last stored it
    const char* window;  // what the window holds now
    bool packaged;       // a distributable program ...
    bool reportAllowed;  // ... whose options show the report window
    bool enabled;
    const char* why;
  } cases[] = {
      {"", "Typed since", false, false, true, "a report typed since the last save prints"},
      {"{report}", "", false, false, false, "a report cleared since the last save is empty"},
      {"{report}", "{report}", false, false, true, "a report: the box as the form has it"},
      {"{report}", "{report}", true, true, true, "a packaged program that shows the report"},
      {"{report}", "{report}", true, false, false, "a packaged program without the report window"},
  };
  for (const Case& c : cases) {
    Workspace.Document.ReportText = c.stored;
    windowText = c.window;
    Distributable() = TDistributableState();
    Distributable().Info.Slot(1).DocumentOffset = 1;
    for (int cb = 1; cb <= 13; ++cb) Distributable().Info.Slot(1).SetFlag(cb, true);
    Distributable().Info.Slot(1).SetFlag(dfReportWindow, c.reportAllowed);
    kov::Run.DistributableMode = c.packaged;
    const TPrintBox b = PreselectBox(pkReport, PrintKindInfoOf(pkReport), bsChecked);
    EXPECT_EQ(b.Enabled, c.enabled) << c.why;
    EXPECT_EQ(b.State, c.enabled ? bsChecked : bsUnchecked) << c.why;
  }
  kov::Run.DistributableMode = false;
  Distributable() = TDistributableState();
  DocumentHooks().StoreReportText = nullptr;
  Workspace.Document.ReportText.clear();
}

TEST_F(PrintDialogModelTest, ThePassPrintsInFormOrderAndRecordsTheWords) {
  Begin();
  Commands.Print.Flags.Members[pkPlots] = {false, true};
  Commands.Print.Flags.Members[pkSolution] = {true, false, true};
  SetPrintKindSource(pkPlots, [] { return Info(true, true, {"a", "b"}); });
  SetPrintKindSource(pkSolution, [] { return Info(true, true, {"Main", "M1", "M2"}); });
  // The boxes come in any order; the pass follows the print order.
  std::vector<TPrintBox> boxes = {Box(pkPlots, bsGrey), Box(pkEquations, bsChecked), Box(pkResiduals, bsUnchecked),
                                  Box(pkSolution, bsGrey), Box(pkReport, bsChecked)};
  TPrintPassResult r = RunPrintPass(boxes, nullptr);
  EndPrintJob();
  EXPECT_EQ(r.MacroLine, "PRINT  Equ Sol Sol PLOT2") << "the report adds no word";
  std::vector<int> kinds;
  for (const TCall& c : calls) kinds.push_back(c.Kind * 100 + c.Member);
  EXPECT_EQ(kinds, (std::vector<int>{100, 200, 202, 902, 1200}));
  EXPECT_EQ(Commands.Print.Flags.Selection[pkEquations], 1);
  EXPECT_EQ(Commands.Print.Flags.Selection[pkResiduals], 0);
  EXPECT_EQ(Commands.Print.Flags.Selection[pkDiagram], 0);
  EXPECT_FALSE(r.Aborted);
}

TEST_F(PrintDialogModelTest, TheMacroLineOfEquationsAndTheSecondPlot) {
  Begin();
  Commands.Print.Flags.Members[pkPlots] = {false, true};
  SetPrintKindSource(pkPlots, [] { return Info(true, true, {"a", "b"}); });
  TPrintPassResult r = RunPrintPass({Box(pkEquations, bsChecked), Box(pkPlots, bsGrey)}, nullptr);
  EndPrintJob();
  EXPECT_EQ(r.MacroLine, "PRINT  Equ PLOT2");
}

TEST_F(PrintDialogModelTest, PageBreaksStartEveryKindAfterTheFirstOnANewPage) {
  Begin();
  Commands.Print.Flags.PageBreaks = true;
  RunPrintPass({Box(pkEquations, bsChecked), Box(pkResiduals, bsChecked), Box(pkFormatted, bsChecked)}, nullptr);
  EndPrintJob();
  // Page 1 from line 4: the equations; each later kind on a page of its own,
  // its first line 5 (after the header and the line the break adds).
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], (TCall{pkEquations, 0, 1, 4}));
  EXPECT_EQ(calls[1], (TCall{pkFormatted, 0, 2, 5}));
  EXPECT_EQ(calls[2], (TCall{pkResiduals, 0, 3, 5}));
}

TEST_F(PrintDialogModelTest, TablesAndArraysDoNotBeginAtTheFootOfAPage) {
  // 27 lines a page: a parametric table moves on when the line after its
  // blank line is 20 (27 - 7) or more, the arrays table when the line is 21
  // (27 - 6) or more. Worked by hand: the equations end at line 4 + n; then
  // the blank line before a table.
  struct Case {
    int kind, equationLines, page, line;
    const char* why;
  } cases[] = {
      {pkParametric, 14, 1, 19, "4 + 14 = 18, blank line 19 < 20: stays"},
      {pkParametric, 15, 2, 6, "4 + 15 = 19, blank line 20 >= 20: on to the next page, where the advance that broke it lands on line 5 + 1"},
      {pkArrays, 16, 1, 20, "4 + 16 = 20 < 21: stays (no blank line before arrays)"},
      {pkArrays, 17, 2, 6, "4 + 17 = 21 >= 21: the next page, line 5 + 1"},
  };
  for (const Case& c : cases) {
    calls.clear();
    Commands.Print.Job = TPrintJobState{};
    Commands.Print.Flags.Reset();
    Commands.Print.Flags.Members[pkParametric] = {true};
    SetPrintKindSource(pkParametric, [] { return Info(true, true, {"T1"}); });
    Begin();
    linesPerWindow = c.equationLines - 1;  // the equations add one line after printing
    RunPrintPass({Box(pkEquations, bsChecked), Box(c.kind, bsChecked)}, nullptr);
    EndPrintJob();
    ASSERT_EQ(calls.size(), 2u) << c.why;
    EXPECT_EQ(calls[1].Page, c.page) << c.why;
    EXPECT_EQ(calls[1].Line, c.line) << c.why;
    linesPerWindow = 2;
  }
}

TEST_F(PrintDialogModelTest, AbortSkipsTheRemainingKinds) {
  Begin();
  int polls = 0;
  // Aborted once the equations have printed.
  TPrintPassResult r = RunPrintPass({Box(pkEquations, bsChecked), Box(pkResiduals, bsChecked)},
                                    [&] { return ++polls > 1 && !calls.empty(); });
  EndPrintJob();
  EXPECT_TRUE(r.Aborted);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Kind, pkEquations);
  EXPECT_EQ(r.MacroLine, "PRINT  Equ");
}

TEST_F(PrintDialogModelTest, DoneInThePreviewStopsTheDrawing) {
  Begin();
  Commands.Print.Job.PreviewCommand = pcDone;
  RunPrintPass({Box(pkEquations, bsChecked)}, nullptr);
  EndPrintJob();
  EXPECT_TRUE(calls.empty());
}

TEST_F(PrintDialogModelTest, AKindWithoutAPrinterIsPassedOver) {
  SetWindowPrinter(pkEquations, nullptr);
  Begin();
  TPrintPassResult r = RunPrintPass({Box(pkEquations, bsChecked), Box(pkResiduals, bsChecked)}, nullptr);
  EndPrintJob();
  EXPECT_EQ(r.MacroLine, "PRINT  Res");
  EXPECT_EQ(Commands.Print.Flags.Selection[pkEquations], 1) << "chosen, so preselected next time";
}

TEST(PrintDialogTitle, LongNamesKeepTheFileName) {
  const std::string longDir = "/home/engineer/" + std::string(70, 'd') + "/pump.kov";
  struct Case {
    std::string name, title;
  } cases[] = {
      {"", "(Untitled)"},
      {"/home/e/pump.kov", "/home/e/pump.kov"},
      {longDir, "pump.kov"},
      {"/" + std::string(80, 'f'), std::string(72, 'f')},
      // A name as the system gives it (UTF-8) stays so, which the page
      // header and the job's title show: no "?" for an emoji, counted and
      // cut by whole characters.
      {"/home/Mes Donn\xC3\xA9" "es/W\xC3\xA4rme.kov", "/home/Mes Donn\xC3\xA9" "es/W\xC3\xA4rme.kov"},
      {"/tmp/d\xC3\xA9\xF0\x9F\x98\x80 mo/long.txt", "/tmp/d\xC3\xA9\xF0\x9F\x98\x80 mo/long.txt"},
      {"/" + std::string(70, 'f') + "\xC3\xA4\xC3\xA4\xC3\xA4", std::string(70, 'f') + "\xC3\xA4\xC3\xA4"},
      // A real file whose name is not UTF-8 is named by its own bytes.
      {"/home/W\xE4rme.kov", "/home/W\xE4rme.kov"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintDialogTitle(c.name), c.title) << c.name;
}

TEST(PrinterChoiceText, NamesArePickedWhateverTheirCase) {
  const std::vector<std::string> printers = {"HP LaserJet", "Office", "office", PdfPrinterName};
  struct Case {
    std::string text, printer, pdf;
  } cases[] = {
      {"hp laserjet ON LPT1:", "HP LaserJet", ""},
      {"OFFICE", "office", ""},  // the last equal name
      {"nowhere", "", ""},       // the default printer
      {"pdf file ON /tmp/out.pdf", PdfPrinterName, "/tmp/out.pdf"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    TPrinterChoice choice;
    ChoosePrinterByText(c.text, printers, choice);
    EXPECT_EQ(choice.Printer, c.printer) << c.text;
    EXPECT_EQ(choice.PdfFile, c.pdf) << c.text;
  }
}

}  // namespace

namespace {

// The shortest page the service allows (9 lines): a table after the
// equations must not skip lines for ever looking for room at the foot.
class TShortPageDevice : public TCountingDevice {
 public:
  TPrintDeviceSize PageSize() override { return {1000, 100, 100, 10}; }
};

TEST_F(PrintDialogModelTest, ATableOnTheShortestPageStillPrints) {
  TShortPageDevice shortPage;
  Program.Printing = true;
  ASSERT_TRUE(BeginPrintJob("doc", 1, shortPage));
  ASSERT_EQ(Commands.Print.Job.LinesPerPage, MinLinesPerPage);
  Commands.Print.Flags.Members[pkParametric] = {true};
  SetPrintKindSource(pkParametric, [] { return Info(true, true, {"T1"}); });
  RunPrintPass({Box(pkEquations, bsChecked), Box(pkParametric, bsChecked), Box(pkArrays, bsChecked)}, nullptr);
  EndPrintJob();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].Kind, pkArrays);  // the print order: arrays before tables
  EXPECT_EQ(calls[2].Kind, pkParametric);
  EXPECT_LE(Commands.Print.Job.PrintPageNo, 10) << "a page or two for each window, not pages without end";
}

}  // namespace
