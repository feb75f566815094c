// Printing in a run without windows (a batch run's PRINT macro command): the
// job goes to a PDF file written by a QPdfWriter, which needs no printer and
// no widgets, and the equations and the solution print as their text where
// no window has registered a printer of its own.
#pragma once

#include <QString>
#include <QTemporaryFile>
#include <memory>
#include <string>

#include "app/PrintDialogModel.h"
#include "core/ui/PrintDevice.h"

namespace kov {

// The private file a PDF job writes before it replaces the chosen one:
// made by mkstemp (mode 0600) and kept open, so the job writes through that
// descriptor and its name is never opened again (a link or another file put
// at the name in the shared temporary folder is never written).
class TPrivatePdfFile {
 public:
  TPrivatePdfFile();
  ~TPrivatePdfFile();
  TPrivatePdfFile(const TPrivatePdfFile&) = delete;
  TPrivatePdfFile& operator=(const TPrivatePdfFile&) = delete;
  // The open file, for a writer that takes a device (QPdfWriter).
  QIODevice* Device() { return &file_; }
  // Puts the PDF written so far in place of File, through the one atomic
  // replace, when it is whole (it ends with the PDF trailer); else, or when
  // File cannot be written, shows the failure naming File and leaves it
  // pending, so that a macro's PRINT stops on it. A failed job keeps the
  // old file and never writes through a link or into a pipe at its name.
  void ReplaceWithWholePdf(const std::string& file);

 private:
  QTemporaryFile file_;
  // A second descriptor of the same file: the PDF writer closes the device
  // it was given when the job ends, and the PDF is read back through this.
  int kept_ = -1;
};
// The PDF file PdfFile as the output of a job with Choice's orientation;
// null when no file is named or nothing can be painted.
std::unique_ptr<TQtPrintDevice> OpenPdfFileOutput(const TPrinterChoice& choice, const std::string& pdfFile);
// Installs the PDF file as the output of the PRINT macro command.
void InstallBatchPrintOutput();
// Printers of the equations and the solution where their windows have
// none (a run without windows).
void InstallBatchPrinters();

}  // namespace kov
