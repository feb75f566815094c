// PRINT and PRINTSETUP: the windows a PRINT names go into one job on the
// output PRINTSETUP chose, in the order of the words; a missing window stops
// the run with message 367 and the job is closed.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "MacroTestSupport.h"
#include "TestTempFolder.h"
#include "app/CommandState.h"
#include "app/PrintDialogModel.h"
#include "app/PrintJob.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/TextUtil.h"
#include "core/WindowTable.h"
#include "macro/MacroCommands.h"

using namespace kov;

namespace {

// An output that counts its pages and keeps the texts drawn on it.
class TTextDevice : public TPrintDevice {
 public:
  std::vector<std::string>* Texts;
  bool* Ended;
  TTextDevice(std::vector<std::string>& texts, bool& ended) : Texts(&texts), Ended(&ended) {}
  bool BeginDocument(const std::string& title, int) override {
    Texts->push_back("title:" + title);
    return true;
  }
  TPrintDeviceSize PageSize() override { return {1000, 1300, 100, 130}; }
  TPrintFontMetrics CreateFonts(const TPrintFontSet&) override { return {40, 0, 20}; }
  int TextWidth(const std::string& t) override { return 10 * static_cast<int>(t.size()); }
  void DrawText(int, int, const std::string& t) override { Texts->push_back(t); }
  void StartPage(bool) override {}
  void EndDocument() override { *Ended = true; }
  std::string DateTimeText() override { return "now"; }
};

class MacroPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No plot an earlier test made is there to print.
    ResetEngineState();
    Commands.Print.Printer = TPrinterChoice{};
    PrintOutputHooks().PrinterNames = [] { return std::vector<std::string>{"Office", "Lab Printer", PdfPrinterName}; };
    PrintOutputHooks().OpenOutput = [this](const std::string& pdf) -> std::unique_ptr<TPrintDevice> {
      fallback = pdf;
      ended = false;
      return std::make_unique<TTextDevice>(texts, ended);
    };
    for (int k = 1; k < pkLastKind; ++k)
      SetWindowPrinter(k, [this, k](int member) {
        printed.push_back(k * 100 + member);
        AdvancePrintLine(1);
      });
  }
  void TearDown() override {
    PrintOutputHooks() = TPrintOutputHooks{};
    for (int k = 1; k < pkLastKind; ++k) SetWindowPrinter(k, nullptr);
    Commands.Print.Printer = TPrinterChoice{};
  }
  std::vector<std::string> texts;
  std::vector<int> printed;
  std::string fallback;
  bool ended = false;
};

TEST_F(MacroPrintTest, PrintsTheNamedWindowsInOneJob) {
  kovtest::TTempFolder folder("macro_print");
  const kovtest::TMacroOutcome r = kovtest::RunMacroText({"x = 3", "SOLVE", "PRINT EQU SOL PLOT12 RES"}, folder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  // PLOT12 names plot 1, and there is no plot: passed over.
  EXPECT_EQ(printed, (std::vector<int>{100, 200, 300}));
  EXPECT_TRUE(ended);
  EXPECT_FALSE(Program.Printing);
  ASSERT_FALSE(r.Log.empty());
  EXPECT_NE(std::find(r.Log.begin(), r.Log.end(), "Printing  EQU SOL RES"), r.Log.end());
  // Lines run without a macro file or a document: the PDF gets a name of
  // its own, and the title says that neither has a file.
  EXPECT_EQ(fallback, "KOVPrint.pdf");
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "title:Untitled from the Macro window");
}

// The job's title names the document as the file system does (UTF-8), as
// the page header draws it: an accented letter is not shown as "Ã¤", an
// emoji not as "?".
TEST_F(MacroPrintTest, TheTitleNamesTheDocumentAsTheFileSystemDoes) {
  kovtest::TTempFolder folder("macro_print");
  for (const std::string name : {"W\xC3\xA4rme.kov", "d\xC3\xA9\xF0\x9F\x98\x80 \xD0\x94.kov"}) {
    texts.clear();
    Commands.Document.DocumentFileName = folder.Dir() + name;
    const kovtest::TMacroOutcome r = kovtest::RunMacroText({"x = 3", "SOLVE", "PRINT EQU"}, folder);
    Commands.Document.DocumentFileName.clear();
    EXPECT_EQ(r.Error, 0) << r.ErrorText;
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "title:" + folder.Dir() + name + " from the Macro window");
  }
}

TEST_F(MacroPrintTest, WithoutASolutionPrintStopsAtSolAndClosesTheJob) {
  kovtest::TTempFolder folder("macro_print");
  const kovtest::TMacroOutcome r = kovtest::RunMacroText({"PRINT EQU SOL PAR1 PLOT2"}, folder);
  EXPECT_EQ(r.Error, 367);
  EXPECT_EQ(r.ErrorText,
            "Error encountered while attempting to print the Solution.  Perhaps the Solution does not exist.");
  EXPECT_EQ(printed, (std::vector<int>{100}));
  EXPECT_TRUE(ended) << "the job is closed";
  EXPECT_FALSE(Program.Printing);
}

TEST_F(MacroPrintTest, TablesNeedTheirWindow) {
  kovtest::TTempFolder folder("macro_print");
  EXPECT_EQ(kovtest::RunMacroText({"PRINT PAR1"}, folder).Error, 367);
  EXPECT_EQ(kovtest::RunMacroText({"PRINT ARR"}, folder).Error, 367);
  EXPECT_TRUE(printed.empty());
}

TEST_F(MacroPrintTest, PrintSetupChoosesPrinterOrientationAndCopies) {
  struct Case {
    std::string line, printer, pdf;
    bool landscape;
    int copies;
  } cases[] = {
      {"PRINTSETUP PRINTER='lab printer ON LPT1:' ORIENTATION=LANDSCAPE COPIES=2", "Lab Printer", "", true, 2},
      {"PRINTSETUP PRINTER='nowhere' ORIENTATION=PORTRAIT", "", "", false, 1},
      {"PRINTSETUP PRINTER='PDF file ON out/Result.pdf'", PdfPrinterName, "out/Result.pdf", false, 1},
      // The macro's text names the file; its bytes happen to read as UTF-8
      // too ("\xDF\xB2" is one character there), but it is the text's name.
      {"PRINTSETUP PRINTER='PDF file ON Ma\xDF\xB2.pdf'", PdfPrinterName, "Ma\xC3\x9F\xC2\xB2.pdf", false, 1},
      {"PRINTSETUP COPIES=0", "", "", false, 1},  // no copies: left as it was
  };
  for (const Case& c : cases) {
    Commands.Print.Printer = TPrinterChoice{};
    kovtest::TTempFolder folder("macro_print");
    EXPECT_EQ(kovtest::RunMacroText({c.line}, folder).Error, 0) << c.line;
    EXPECT_EQ(Commands.Print.Printer.Printer, c.printer) << c.line;
    EXPECT_EQ(Commands.Print.Printer.PdfFile, c.pdf) << c.line;
    EXPECT_EQ(Commands.Print.Printer.Landscape, c.landscape) << c.line;
    EXPECT_EQ(Commands.Print.Printer.Copies, c.copies) << c.line;
  }
}

// The PDF file of a job is the macro's write: beside a document on screen
// that lies elsewhere, or where PRINTSETUP names it outside the macro's
// folder, it is not written where nobody can agree (the job is not even
// opened, and the macro stops naming the file). A job that goes to a
// printer writes no file and asks nothing.
TEST_F(MacroPrintTest, APdfFileOutsideTheMacrosFolderIsNotWritten) {
  kovtest::TTempFolder folder("macro_print"), elsewhere("macro_print_other");
  const std::string report = (elsewhere / "report.txt").string();
  struct Case {
    const char* why;
    std::string document, setup;
    bool toFile;
    std::string refused;  // the file named by the refusal; empty: printed
  };
  const Case cases[] = {
      {"beside a document elsewhere", report, "", true, (elsewhere / "report.pdf").string()},
      {"named by PRINTSETUP elsewhere", "", "PRINTSETUP PRINTER='PDF file ON " + (elsewhere / "victim.txt").string() + "'",
       true, (elsewhere / "victim.txt").string()},
      {"named by PRINTSETUP in the macro's folder", report, "PRINTSETUP PRINTER='PDF file ON mine.pdf'", true, ""},
      {"to a printer", report, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Commands.Print.Printer = TPrinterChoice{};
    Commands.Document.DocumentFileName = c.document;
    PrintOutputHooks().WritesFile = [&c] { return c.toFile; };
    fallback.clear();
    printed.clear();
    std::vector<std::string> lines;
    if (!c.setup.empty()) lines.push_back(c.setup);
    lines.push_back("PRINT EQU");
    lines.push_back("y = 1");
    const kovtest::TMacroOutcome r = kovtest::RunMacroText(lines, folder);
    if (c.refused.empty()) {
      EXPECT_EQ(r.Error, 0) << r.ErrorText;
      EXPECT_EQ(printed, std::vector<int>{100});
    } else {
      EXPECT_EQ(r.Error, msgMacroActionRefused) << r.ErrorText;
      EXPECT_NE(r.ErrorText.find(c.refused), std::string::npos) << r.ErrorText;
      EXPECT_TRUE(fallback.empty()) << "the job was opened on " << fallback;
      EXPECT_TRUE(printed.empty());
    }
  }
  Commands.Document.DocumentFileName.clear();
}

TEST_F(MacroPrintTest, WithoutAnOutputPrintFailsClearly) {
  PrintOutputHooks().OpenOutput = nullptr;
  kovtest::TTempFolder folder("macro_print");
  EXPECT_EQ(kovtest::RunMacroText({"PRINT EQU"}, folder).Error, 412);
  EXPECT_FALSE(Program.Printing);
}

}  // namespace

namespace {

TEST(MacroShow, TheWindowsAStatementNames) {
  struct Case {
    std::string statement;
    bool solution;
    std::vector<TMacroShowRequest> windows;
  } cases[] = {
      {"SHOW EQUATIONS", false, {{wsEquations, "", false}}},
      {"SHOW FORMAT", false, {{wsFormatted, "", false}}},
      {"SHOW SOLUTION KEY", true, {{wsSolution, "", true}}},
      {"SHOW SOLUTION KEY", false, {}},  // without a solution nothing
      {"SHOW SOLUTION PLOT 'PLOT 2'", true, {{wsSolution, "", false}, {wsPlot, "PLOT 2", false}}},
      {"SHOW RESIDUALS", false, {{wsResiduals, "", false}}},
      {"SHOW PARAM 'TABLE 2'", false, {{wsParametricTable, "TABLE 2", false}}},
      {"SHOW LOOKUP", false, {{wsLookupTable, "", false}}},
      {"SHOW ARRAYS", false, {{wsArrays, "", false}}},
      {"SHOW INTEGRAL", false, {{wsIntegralTable, "", false}}},
      {"SHOW DIAGRAM", false, {{wsDiagram, "", false}}},
      {"SHOW NOTHING", false, {}},
      {"SHOW", false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseShowStatement(c.statement, c.solution), c.windows) << c.statement;
}

TEST(MacroShow, EachNamedWindowIsShownAndTheStatementLogged) {
  std::vector<TMacroShowRequest> shown;
  SetMacroWindowShower([&](const TMacroShowRequest& r) { shown.push_back(r); });
  kovtest::TTempFolder folder("macro_show");
  const kovtest::TMacroOutcome r = kovtest::RunMacroText({"SHOW PLOT 'Plot 2'"}, folder);
  SetMacroWindowShower(nullptr);
  EXPECT_EQ(r.Error, 0);
  EXPECT_EQ(shown, (std::vector<TMacroShowRequest>{{wsPlot, "PLOT 2", false}}));
  EXPECT_NE(std::find(r.Log.begin(), r.Log.end(), "SHOW PLOT 'PLOT 2'"), r.Log.end());
}

}  // namespace

namespace {

// A batch run has no printer: PRINT writes the PDF file PRINTSETUP named,
// with the page header, the equations and the solution values.
TEST(MacroPrintBatch, KovsolveWritesThePdfOfTheJob) {
  if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  kovtest::TTempFolder folder("macro_print_batch");
  std::ofstream(folder.Dir() + "doc.txt") << "y = 2*x + 1\nx = 3\n";
  std::ofstream(folder.Dir() + "run.emf") << "OPEN doc.txt\n"
                                             "SOLVE\n"
                                             "PRINTSETUP PRINTER='PDF file ON job.pdf'\n"
                                             "PRINT EQU SOL\n";
  const std::string command = "cd '" + folder.Dir() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                              KOVSOLVE_PATH + " --macro run.emf > out.txt 2> err.txt && pdftotext job.pdf job.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(folder.Dir() + "job.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("File:"), std::string::npos) << text;
  EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
  EXPECT_NE(text.find("y = 2*x + 1"), std::string::npos) << text;
  // Worked by hand: y = 2*3 + 1 = 7.
  EXPECT_NE(text.find("y=7"), std::string::npos) << text;
  EXPECT_NE(text.find("x=3"), std::string::npos) << text;
}

}  // namespace

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string WithoutBlanks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; }), s.end());
  return s;
}

// The number of pixels of a PPM picture (as pdftoppm writes it) near teal:
// no red, green and blue alike and strong.
int TealPixels(const std::string& ppm) {
  std::istringstream in(ppm);
  std::string magic;
  int width = 0, height = 0, depth = 0;
  in >> magic >> width >> height >> depth;
  in.get();
  if (magic != "P6" || depth != 255) return -1;
  int teal = 0;
  for (long i = 0; i < static_cast<long>(width) * height; ++i) {
    const int r = in.get(), g = in.get(), b = in.get();
    if (b < 0) break;
    if (r < 60 && g > 90 && b > 90 && std::abs(g - b) < 25) ++teal;
  }
  return teal;
}

// PRINT EQU in a batch run prints the equations as File > Print does: a
// long line wraps onto the page (a mark at its 1,000th character is
// printed) and is cut after 2,048 characters (a mark beyond is not), and a
// directive prints in teal.
TEST(MacroPrintBatch, TheEquationsPrintAsTheWindowPrintsThem) {
  if (std::system("command -v pdftotext > /dev/null 2>&1 && command -v pdftoppm > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "pdftotext or pdftoppm is not installed";
  kovtest::TTempFolder folder("macro_print_equations");
  std::string line = "y = 0";
  for (int i = 0; i < 250; ++i) line += " + 1";
  line += " {MIDMARK}";
  for (int i = 0; i < 400; ++i) line += " + 1";
  line += " {ENDMARK}";
  ASSERT_LT(line.find("MIDMARK"), 2048u);
  ASSERT_GT(line.find("ENDMARK"), 2048u);
  std::ofstream(folder.Dir() + "p1.txt") << "$WARNINGS ON\n\"a comment\"\n" << line << "\nz = 2\n";
  std::ofstream(folder.Dir() + "run.emf") << "OPEN 'p1.txt'\n"
                                             "PRINTSETUP PRINTER='PDF file ON job.pdf'\n"
                                             "PRINT EQU\n";
  const std::string command = "cd '" + folder.Dir() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                              KOVSOLVE_PATH + " --macro run.emf > out.txt 2> err.txt && pdftotext job.pdf job.txt" +
                              " && pdftoppm -r 60 -f 1 -l 1 job.pdf page";
  ASSERT_EQ(std::system(command.c_str()), 0) << FileText(folder.Dir() + "err.txt");
  const std::string text = WithoutBlanks(FileText(folder.Dir() + "job.txt"));
  EXPECT_NE(text.find("MIDMARK"), std::string::npos) << text;
  EXPECT_EQ(text.find("ENDMARK"), std::string::npos) << text;
  EXPECT_NE(text.find("z=2"), std::string::npos) << text;
  std::string picture;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    if (entry.path().filename().string().rfind("page", 0) == 0) picture = FileText(entry.path().string());
  EXPECT_GT(TealPixels(picture), 0) << "the directive is not teal";
}

// PRINT SOL in a batch run leaves the array elements to the Arrays table, as
// the Solution window and the saved solution do while the preference places
// them there (it does by default).
TEST(MacroPrintBatch, TheSolutionPrintLeavesArrayElementsToTheArraysTable) {
  if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  kovtest::TTempFolder folder("macro_print_solution_arrays");
  std::ofstream(folder.Dir() + "arr.txt") << "x = 2\nA[1] = x\nA[2] = 3*x\n";
  std::ofstream(folder.Dir() + "run.emf") << "OPEN 'arr.txt'\nSOLVE\n"
                                             "PRINTSETUP PRINTER='PDF file ON job.pdf'\n"
                                             "PRINT SOL\n";
  const std::string command = "cd '" + folder.Dir() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                              KOVSOLVE_PATH + " --macro run.emf > out.txt 2> err.txt && pdftotext job.pdf job.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << FileText(folder.Dir() + "err.txt");
  const std::string text = WithoutBlanks(FileText(folder.Dir() + "job.txt"));
  EXPECT_NE(text.find("x=2"), std::string::npos) << text;
  EXPECT_EQ(text.find("A["), std::string::npos) << text;
}

// The formatted equations and the residuals print in a batch run as their
// windows print them; the diagram, drawn by its window alone, is refused
// with message 367 instead of being left out of the job unsaid (and, with
// nothing printed, no PDF of only a page header is written). The page
// header names the document OPEN read.
TEST(MacroPrintBatch, FormattedEquationsResidualsAndDiagram) {
  if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  const struct {
    const char* Print;
    int Exit;
    std::vector<std::string> InPdf;      // blanks removed
    std::vector<std::string> NotInPdf;   // blanks removed
    std::string LogLine;
  } cases[] = {
      // Formatted: the product is drawn with a centred dot, the source's
      // "*" is not printed.
      {"PRINT FOR", 0, {"doc.txtfrom", "Q=4\u00b7P"}, {"4*P"}, "Printing  FOR"},
      // Two equations, each its own block; Q = 4*2 = 8 holds exactly.
      {"SOLVE\nPRINT RES", 0,
       {"doc.txtfrom", "Thereareatotalof2equationsin1block", "Rel.Res.", "Q=4*P", "0.000E+00"}, {},
       "Printing  RES"},
      {"PRINT DIAG", 1, {}, {}, "Printing "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Print);
    kovtest::TTempFolder folder("macro_print_batch_kinds");
    std::ofstream(folder.Dir() + "doc.txt") << "Q = 4*P\nP = 2\n";
    std::ofstream(folder.Dir() + "run.emf") << "OPEN doc.txt\n"
                                               "PRINTSETUP PRINTER='PDF file ON job.pdf'\n"
                                            << c.Print << "\n";
    const std::string command = "cd '" + folder.Dir() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                KOVSOLVE_PATH + " --macro run.emf > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.Exit) << FileText(folder.Dir() + "err.txt");
    // A job that printed nothing leaves no file.
    ASSERT_EQ(std::filesystem::exists(folder / "job.pdf"), !c.InPdf.empty());
    if (!c.InPdf.empty()) {
      ASSERT_EQ(std::system(("cd '" + folder.Dir() + "' && pdftotext job.pdf job.txt").c_str()), 0);
      const std::string text = WithoutBlanks(FileText(folder.Dir() + "job.txt"));
      for (const std::string& s : c.InPdf) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
      for (const std::string& s : c.NotInPdf) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
    }
    const std::string log = FileText(folder.Dir() + "KOVMacro.log");
    EXPECT_NE(log.find("\n" + c.LogLine + "\n"), std::string::npos) << log;
    if (c.Exit != 0)
      EXPECT_NE(FileText(folder.Dir() + "err.txt")
                    .find("Error 367: Error encountered while attempting to print the Diagram Window.  Perhaps the "
                          "Diagram Window does not exist."),
                std::string::npos);
  }
}

}  // namespace
