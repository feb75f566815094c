#include "app/ui/BatchPrintOutput.h"

#include <QPageLayout>
#include <QPageSize>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/BinaryIO.h"
#include "core/FileReplace.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/EquationEditor.h"
#include "core/Problems.h"
#include "core/WorkspaceState.h"
#include "platform/BatchPainting.h"
#include "platform/TextCodec.h"
#include "plot/ui/PlotPictureFile.h"
#include "tables/ui/TablePrint.h"
#include "tables/TableModel.h"
#include "views/SolutionExport.h"
#include "views/SolutionModel.h"
#include "views/ui/EquationPrint.h"
#include "views/ui/FormattedPrint.h"
#include "views/ui/ResidualsPrint.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

struct TPdfWriterHolder {
  explicit TPdfWriterHolder(QIODevice* file) : Writer(file) {}
  QPdfWriter Writer;
};

// The writer paints into a private temporary file, which replaces the
// named one when the job ends.
class TPdfFileDevice : private TPrivatePdfFile, private TPdfWriterHolder, public TQtPrintDevice {
 public:
  explicit TPdfFileDevice(std::string file)
      : TPdfWriterHolder(TPrivatePdfFile::Device()),
        TQtPrintDevice(Writer, [this](const std::string& title, int) { Writer.setTitle(QString::fromStdString(title)); }),
        file_(std::move(file)) {}
  QPdfWriter& Output() { return Writer; }
  void EndDocument() override {
    TQtPrintDevice::EndDocument();
    ReplaceWithWholePdf(file_);
  }
  // The pages so far stay in the private file, which goes with the device:
  // the chosen file is left as it was.
  void AbandonDocument() override { TQtPrintDevice::EndDocument(); }

 private:
  std::string file_;
};

}  // namespace

TPrivatePdfFile::TPrivatePdfFile() {
  file_.setFileTemplate(QDir::tempPath() + QStringLiteral("/kovprint-XXXXXX.pdf"));
  if (file_.open()) kept_ = ::fcntl(file_.handle(), F_DUPFD_CLOEXEC, 0);
}

TPrivatePdfFile::~TPrivatePdfFile() {
  if (kept_ >= 0) ::close(kept_);
}

void TPrivatePdfFile::ReplaceWithWholePdf(const std::string& file) {
  int io = 0;
  // Read back through the descriptor the job wrote through.
  if (file_.isOpen()) file_.flush();
  std::string bytes;
  char block[65536];
  for (off_t at = 0; kept_ >= 0;) {
    const ssize_t n = ::pread(kept_, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(block, static_cast<size_t>(n));
    at += n;
  }
  const std::string tail = bytes.substr(bytes.size() - std::min<size_t>(bytes.size(), 32));
  if (tail.find("%%EOF") == std::string::npos)
    io = 101;
  else
    WriteFileReplacing(file, bytes, io);
  if (io == 0) return;
  std::string text;
  const int failure = WriteFailureMessage(file, io, text);
  DisplayMessage(text, 0, true);
  Run.ErrorCode = failure;
  SetMessageParam(1, NotedFileName(file).substr(0, 120));
}

std::unique_ptr<TQtPrintDevice> OpenPdfFileOutput(const TPrinterChoice& choice, const std::string& pdfFile) {
  if (pdfFile.empty() || !EnsurePainting()) return nullptr;
  auto device = std::make_unique<TPdfFileDevice>(pdfFile);
  QPdfWriter& w = device->Output();
  // The resolution and page of a high-resolution printer writing PDF.
  w.setResolution(1200);
  w.setPageSize(QPageSize(QPageSize::A4));
  w.setPageOrientation(choice.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  return device;
}

void InstallBatchPrintOutput() {
  PrintOutputHooks().PrinterNames = [] { return std::vector<std::string>{PdfPrinterName}; };
  PrintOutputHooks().OpenOutput = [](const std::string& pdfFallback) -> std::unique_ptr<TPrintDevice> {
    const std::string pdf = Commands.Print.Printer.PdfFile.empty() ? pdfFallback : Commands.Print.Printer.PdfFile;
    return OpenPdfFileOutput(Commands.Print.Printer, pdf);
  };
}

void InstallBatchPrinters() {
  // Where no window has registered a printer of its own (a run without
  // windows), the equations print as the window prints them and the solution
  // as the lines of its text export, one printed line each.
  auto printLine = [](const std::string& text) {
    AdvancePrintLine(1);
    if (Commands.Print.Job.Device && Commands.Print.Job.PreviewCommand < pcDone)
      Commands.Print.Job.Device->DrawText(Commands.Print.Job.PrintLeftMargin, Commands.Print.Job.PrintLine * Commands.Print.Job.PrintLineHeight, text);
  };
  // The equations print as the window prints them (its styles, colours,
  // wrapping and cut), with the tab stops the preferences give the editor.
  if (!WindowPrinter(pkEquations))
    SetWindowPrinter(pkEquations, [](int) { PrintEquationsText(EquationEditor().Text(), PreferredEditorTabs(), 96); });
  if (!WindowPrinter(pkSolution))
    SetWindowPrinter(pkSolution, [printLine](int) {
      TProblemRec* main = Workspace.MainProblem;
      for (int i = 1; main && i <= main->Model.DisplayCount && Commands.Print.Job.PreviewCommand < pcDone; ++i) {
        const int n = main->Model.DisplayList[i];
        const TVariableRec* v = main->Var(n);
        // Array elements are the Arrays table's, as in the saved solution.
        if (v && v->FirstUse != -9 && !ArrayElementOfArraysTable(*v)) printLine(SolutionSaveLine(n));
      }
    });
  // The formatted equations and the residuals print as their windows print
  // them when never shown: laid out afresh from the compiled equations.
  if (!WindowPrinter(pkFormatted)) SetWindowPrinter(pkFormatted, [](int) { PrintFormattedEquations(TFormattedView{}); });
  if (!WindowPrinter(pkResiduals))
    SetWindowPrinter(pkResiduals, [](int) {
      PrintResidualsReport(BuildResidualsReport(Settings.Preferences.ResidualUnits != 0));
    });
  // Tables print from their models and plots from their records, as their
  // windows print them.
  const struct {
    int Kind;
    int32_t TableKind;
  } tables[] = {{pkParametric, tkParametric}, {pkLookup, tkLookup}, {pkArrays, tkArrays}, {pkIntegral, tkIntegral}};
  for (const auto& t : tables)
    if (!WindowPrinter(t.Kind)) SetWindowPrinter(t.Kind, [k = t.TableKind](int n) { PrintTableOfKind(k, n); });
  if (!WindowPrinter(pkPlots)) SetWindowPrinter(pkPlots, [](int n) { PrintPlotRecord(n); });
}

}  // namespace kov
