// Every window prints through the one print-job service: a job of one window
// (the window's own print command) and a job of several windows, written to
// PDF files and read back with pdftotext. The values are worked out by hand
// from the equations.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cstdlib>
#include <utility>
#include <vector>

#include "PdfText.h"
#include "PlotTableTest.h"
#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/ui/PrintDevice.h"
#include "core/ui/WindowPrint.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/WindowTable.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "views/ui/ReportForm.h"
#include "views/ui/ResidualsForm.h"
#include "views/ui/SolutionForm.h"

namespace kovtest {
namespace {

using namespace kov;

class WindowPrintTest : public PlotTableTest {
 protected:
  void SetUp() override {
    PlotTableTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    Commands.Print.Job.AllPages = true;
    Commands.Print.Job.PageRangeText.clear();
    Settings.Preferences.PrintFontSize = 2;
    Settings.Preferences.PrintSpacing = 0;
  }
  QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  static void ToPdf(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
  }
  // One job over window kinds and their members through the printers the
  // windows registered, a blank line after each, as the print dialog runs
  // its job.
  bool PrintKinds(const QString& file, const std::vector<std::pair<int, int>>& items) {
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, file);
    TQtPrintDevice device(printer);
    return RunPrintJob(device, "windows.kov", 1, [&](TQtPrintDevice&) {
      for (auto [kind, member] : items) {
        EXPECT_TRUE(WindowPrinter(kind)) << kind;
        if (WindowPrinter(kind)) WindowPrinter(kind)(member);
        AdvancePrintLine(1);
      }
    });
  }
  void Solve(const std::string& text) {
    Type(text);
    Trigger("Solve1");
    ASSERT_TRUE(Workspace.SolutionAvailable);
  }
  // Each text must be in the printed text, in this order (blanks aside).
  static void ExpectInOrder(const std::string& printed, const std::vector<std::string>& texts) {
    const std::string flat = WithoutBlanks(printed);
    size_t at = 0;
    for (const std::string& t : texts) {
      const std::string want = WithoutBlanks(t);
      const size_t found = flat.find(want, at);
      EXPECT_NE(found, std::string::npos) << "\"" << t << "\" (in order) in:\n" << printed;
      if (found != std::string::npos) at = found + want.size();
    }
  }
  QTemporaryDir dir;
};

TSolutionForm* Solution() { return dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution)); }
TResidualsForm* Residuals() { return dynamic_cast<TResidualsForm*>(WindowInSlot(wsResiduals)); }
TReportForm* Report() { return dynamic_cast<TReportForm*>(WindowInSlot(wsReport)); }

// The equations, the solution and the residuals each print alone through
// their own print command: the page header, then their lines. x = 3 is a
// value; y = x + 4 = 7; z = y^2 - x = 46, each with a residual of 0.
TEST_F(WindowPrintTest, EquationsSolutionAndResidualsPrintAlone) {
  PDF_TEXT_OR_SKIP();
  Solve("x = 3\ny = x + 4 {seven}\nz = y^2 - x\n");
  Trigger("Residuals1");
  ASSERT_NE(Solution(), nullptr);
  ASSERT_NE(Residuals(), nullptr);

  ASSERT_TRUE(Equations()->PrintToPdf(File("equations.pdf")));
  ExpectInOrder(PdfText(File("equations.pdf")),
                {"File:(Untitled)", "Page 1", "KOV Ver.", "x = 3", "y = x + 4 {seven}", "z = y^2 - x"});

  QPrinter printer(QPrinter::HighResolution);
  ToPdf(printer, File("solution.pdf"));
  int pages = 0;
  ASSERT_TRUE(Solution()->Print(printer, 0, &pages));
  EXPECT_EQ(pages, 1);
  ExpectInOrder(PdfText(File("solution.pdf")), {"Page 1", "SOLUTION", "x = 3", "y = 7", "z = 46"});

  ASSERT_TRUE(Residuals()->PrintToPdf(File("residuals.pdf")));
  const std::string residuals = PdfText(File("residuals.pdf"));
  ExpectInOrder(residuals, {"Page 1", "Block Rel. Res. Abs. Res. Units Calls Equations", "0.000E+00 0.000E+00",
                            "y=x+4", "0.000E+00 0.000E+00", "z=y^2-x"});
  EXPECT_FALSE(Program.Printing);
  EXPECT_FALSE(Commands.Print.Job.PrintJobActive);
}

// The tables print from their models: the parametric table of y = 2x + 0.5
// and w = 3x over x = 1..6 (run 6: y = 12.5, w = 18), a lookup table as it
// was entered, the arrays of A[i] = i^2 and the integral table of
// y = INTEGRAL(2t, t, 0, 1) = t^2 at t = 0, 0.5, 1.
TEST_F(WindowPrintTest, TablesPrintTheirValues) {
  PDF_TEXT_OR_SKIP();
  SolvedTable();
  ASSERT_TRUE(PrintKinds(File("parametric.pdf"), {{pkParametric, 1}}));
  ExpectInOrder(PdfText(File("parametric.pdf")),
                {"Page 1", "Parametric Table: Table 1", "x y w", "Run 1 1 2.5 3", "Run 6 6 12.5 18"});

  TTableForm* lookup = NewLookupTable("Steps", 2, 2);
  ASSERT_NE(lookup, nullptr);
  lookup->SetmyCell(0, 1, 10, 1, 1, 1);
  lookup->SetmyCell(0, 1, 20, 2, 1, 1);
  lookup->SetmyCell(0, 1, 0.5L, 1, 2, 1);
  lookup->SetmyCell(0, 1, 0.75L, 2, 2, 1);
  ASSERT_TRUE(PrintKinds(File("lookup.pdf"), {{pkLookup, 1}}));
  ExpectInOrder(PdfText(File("lookup.pdf")), {"Lookup Table: Steps", "Row 1 10 0.5", "Row 2 20 0.75"});

  Solve("DUPLICATE i=1,3\nA[i] = i^2\nEND\n");
  ASSERT_NE(Tables.TableForms[tkArrays].get(), nullptr);
  ASSERT_TRUE(PrintKinds(File("arrays.pdf"), {{pkArrays, 0}}));
  ExpectInOrder(PdfText(File("arrays.pdf")), {"Arrays Table", "1 1", "2 4", "3 9"});

  Solve("$INTEGRALTABLE t: 0.5, y\ny = INTEGRAL(2*t, t, 0, 1)\n");
  ASSERT_NE(Tables.TableForms[tkIntegral].get(), nullptr);
  ASSERT_TRUE(PrintKinds(File("integral.pdf"), {{pkIntegral, 0}}));
  ExpectInOrder(PdfText(File("integral.pdf")), {"Integral Table", "Row 1 0 0", "Row 2 0.5 0.25", "Row 3 1 1"});
}

// The pixels of page 1 of a PDF file (rendered at 40 dots per inch) whose
// colour is near Rgb; -1 when the file cannot be rendered.
int PdfPixelsOfColour(const QString& file, QRgb rgb) {
  if (!QFile::exists(QStringLiteral("/usr/bin/pdftoppm"))) return -1;
  QProcess p;
  const QString stem = file + QStringLiteral("-page");
  p.start(QStringLiteral("/usr/bin/pdftoppm"),
          {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"), QStringLiteral("1"),
           QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), QStringLiteral("-png"), file, stem});
  if (!p.waitForFinished(60000)) return -1;
  QImage image(stem + QStringLiteral(".png"));
  if (image.isNull()) return -1;
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      // Anti-aliased text: the hue counts, not the exact shade.
      auto strong = [](int v) { return v >= 128; };
      if (strong(qRed(c)) == strong(qRed(rgb)) && strong(qGreen(c)) == strong(qGreen(rgb)) &&
          strong(qBlue(c)) == strong(qBlue(rgb)) && std::abs(qRed(c) - qGreen(c)) + std::abs(qGreen(c) - qBlue(c)) > 120)
        ++n;
    }
  return n;
}

// The units line of a printed table is black without subscripts shown, and
// blue (as the grid draws it) with them.
TEST_F(WindowPrintTest, TableUnitsLineIsBlueWithSubscriptsShown) {
  SolvedTable();
  for (const char* name : {"x", "y", "w"})
    if (TVariableRec* v = Workspace.MainProblem->Var(VarNo(name))) v->Units = "kJ/kg-K";
  // The calculated values print in their own colour (blue too): what the
  // units line adds is counted, with the values the same in both prints.
  const uint8_t saved = Settings.Preferences.Subscripts;
  int blue[2] = {0, 0};
  for (const bool subscripts : {false, true}) {
    Settings.Preferences.Subscripts = subscripts ? 1 : 0;
    const QString file = File(subscripts ? "units-blue.pdf" : "units-black.pdf");
    ASSERT_TRUE(PrintKinds(file, {{pkParametric, 1}}));
    ASSERT_NE(PdfText(file).find("kJ/kg"), std::string::npos) << PdfText(file);
    blue[subscripts] = PdfPixelsOfColour(file, qRgb(0, 0, 255));
    if (blue[subscripts] < 0) GTEST_SKIP() << "pdftoppm is not installed";
  }
  Settings.Preferences.Subscripts = saved;
  // Three units texts of seven letters each: far more than a few pixels.
  EXPECT_GT(blue[1], blue[0] + 60) << blue[0] << " " << blue[1];
}

// The report prints its rich text below the page header; a job of its own
// is titled "KOV Report Window".
TEST_F(WindowPrintTest, ReportPrintsItsText) {
  PDF_TEXT_OR_SKIP();
  ASSERT_NE(Report(), nullptr);
  Report()->ReportEdit()->setPlainText(QStringLiteral("The pump needs 4.2 kW.\nSecond line."));
  QPrinter printer(QPrinter::HighResolution);
  ToPdf(printer, File("report.pdf"));
  ASSERT_TRUE(Report()->PrintTo(printer));
  ExpectInOrder(PdfText(File("report.pdf")),
                {"File:KOV Report Window", "Page 1", "The pump needs 4.2 kW.", "Second line."});
}

// Two windows in one job: the equations run over more than one page and
// the solution follows them, the page numbers going on across both.
TEST_F(WindowPrintTest, TwoWindowsShareOneJobAndItsPageNumbers) {
  PDF_TEXT_OR_SKIP();
  std::string text;
  for (int i = 1; i <= 70; ++i) text += "v" + std::to_string(i) + " = " + std::to_string(2 * i) + "\n";
  text += "total = v1 + v70\n";
  Solve(text);
  ASSERT_TRUE(PrintKinds(File("both.pdf"), {{pkEquations, 0}, {pkSolution, 0}}));
  const int pages = Commands.Print.Job.PrintPageNo;
  ASSERT_GE(pages, 2) << "71 equations and 71 values do not fit one page";
  EXPECT_EQ(PdfPages(File("both.pdf")), pages);
  const std::string printed = PdfText(File("both.pdf"));
  std::vector<std::string> order = {"Page 1", "v1 = 2", "v70 = 140", "total = v1 + v70", "SOLUTION",
                                    "total=142"};
  ExpectInOrder(printed, order);
  for (int p = 1; p <= pages; ++p)
    EXPECT_NE(printed.find("Page " + std::to_string(p)), std::string::npos) << p;
  EXPECT_EQ(printed.find("Page " + std::to_string(pages + 1)), std::string::npos);
}

// A page range prints only its pages, numbered as in the whole job.
TEST_F(WindowPrintTest, APageRangeKeepsTheJobsPageNumbers) {
  PDF_TEXT_OR_SKIP();
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "w" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  Type(text);
  Commands.Print.Job.AllPages = false;
  Commands.Print.Job.PageRangeText = "2-3";
  ASSERT_TRUE(PrintKinds(File("range.pdf"), {{pkEquations, 0}}));
  Commands.Print.Job.AllPages = true;
  Commands.Print.Job.PageRangeText.clear();
  ASSERT_GE(Commands.Print.Job.PrintPageNo, 3);
  EXPECT_EQ(PdfPages(File("range.pdf")), 2);
  const std::string printed = PdfText(File("range.pdf"));
  EXPECT_EQ(printed.find("Page 1"), std::string::npos);
  ExpectInOrder(printed, {"Page 2", "Page 3"});
  EXPECT_EQ(WithoutBlanks(printed).find("w1=1\n"), std::string::npos) << "page 1 is left out";
}

}  // namespace
}  // namespace kovtest
