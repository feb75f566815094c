// Printing in a run without windows (a batch run's PRINT macro command): the
// job goes to a PDF file written by a QPdfWriter, which needs no printer and
// no widgets, and the equations and the solution print as their text where
// no window has registered a printer of its own.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "app/PrintDialogModel.h"
#include "core/ui/PrintDevice.h"

namespace kov {

// Puts the PDF a job wrote into Temp in place of File, through the one
// atomic replace, when it is whole (it ends with the PDF trailer); else, or
// when File cannot be written, shows the failure naming File and leaves it
// pending, so that a macro's PRINT stops on it. A failed job keeps the old
// file and never writes through a link or into a pipe at its name.
void ReplaceWithWholePdf(const QString& temp, const std::string& file);
// The PDF file PdfFile as the output of a job with Choice's orientation;
// null when no file is named or nothing can be painted.
std::unique_ptr<TQtPrintDevice> OpenPdfFileOutput(const TPrinterChoice& choice, const std::string& pdfFile);
// Installs the PDF file as the output of the PRINT macro command.
void InstallBatchPrintOutput();
// Printers of the equations and the solution where their windows have
// none (a run without windows).
void InstallBatchPrinters();

}  // namespace kov
