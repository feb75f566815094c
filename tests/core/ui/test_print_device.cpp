// The print-job service writing a PDF file through Qt's printer: pages go out
// where the job breaks them, and a page range leaves no sheet for the pages
// outside it.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/ui/PrintDevice.h"
#include "core/ProgramState.h"
#include "core/Settings.h"

using namespace kov;

namespace {

// The page objects of a PDF file written by Qt.
int PdfPageCount(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray data = f.readAll();
  return static_cast<int>(QString::fromLatin1(data).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

struct TPdfRun {
  int Pages;       // sheets in the file
  int Kept;        // pages the device kept
  int JobPages;    // pages the job counted
  int LinesPerPage;
};

TPdfRun PrintNumberedLines(const QString& file, int lines, const std::string& range) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setPageSize(QPageSize(QPageSize::A4));
  Commands.Print.Job = TPrintJobState{};
  Commands.Print.Job.AllPages = range.empty();
  Commands.Print.Job.PageRangeText = range;
  TQtPrintDevice device(printer);
  bool ok = RunPrintJob(device, "lines.kov", 1, [&](TQtPrintDevice& d) {
    for (int i = 1; i <= lines && Commands.Print.Job.PreviewCommand < pcDone; ++i) {
      AdvancePrintLine(1);
      d.Canvas().setFont(d.Font(pfNormal));
      d.Canvas().drawText(Commands.Print.Job.PrintLeftMargin, Commands.Print.Job.PrintLine * Commands.Print.Job.PrintLineHeight,
                          QString("Line %1").arg(i));
    }
  });
  EXPECT_TRUE(ok);
  return {PdfPageCount(file), device.KeptPages(), Commands.Print.Job.PrintPageNo, Commands.Print.Job.LinesPerPage};
}

TEST(PrintDevice, PdfPagesFollowTheJobAndItsRange) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Settings.Preferences.PrintFontSize = 2;
  Settings.Preferences.PrintSpacing = 0;

  // Enough lines for three pages of the job's own count: a page holds
  // LinesPerPage - 7 lines on the first page and one fewer after it.
  TPdfRun full = PrintNumberedLines(dir.filePath("full.pdf"), 1, "");
  ASSERT_GE(full.LinesPerPage, 20);
  const int firstPage = full.LinesPerPage - 7, nextPage = full.LinesPerPage - 8;
  const int lines = firstPage + nextPage + 5;

  full = PrintNumberedLines(dir.filePath("full.pdf"), lines, "");
  EXPECT_EQ(full.JobPages, 3);
  EXPECT_EQ(full.Kept, 3);
  EXPECT_EQ(full.Pages, 3);

  TPdfRun two = PrintNumberedLines(dir.filePath("two.pdf"), lines, "2-3");
  EXPECT_EQ(two.JobPages, 3);
  EXPECT_EQ(two.Kept, 2);
  EXPECT_EQ(two.Pages, 2);

  // Pages outside the range at both ends leave no blank sheet.
  TPdfRun middle = PrintNumberedLines(dir.filePath("middle.pdf"), lines, "2");
  EXPECT_EQ(middle.Kept, 1);
  EXPECT_EQ(middle.Pages, 1);
  EXPECT_FALSE(Program.Printing);
}

}  // namespace
