// The print job's device on a printer, and a window's own Print command: a
// job of its own on a printer. Kept apart from the job's drawing helpers,
// which the batch programs link without the printer library.
#include <QPrinter>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/ui/PrintDevice.h"
#include "core/ui/WindowPrint.h"
#include "platform/TextCodec.h"

namespace kov {

TQtPrintDevice::TQtPrintDevice(QPrinter& printer)
    : TQtPrintDevice(printer, [&printer](const std::string& title, int copies) {
        printer.setDocName(QString::fromStdString(title));  // UTF-8
        printer.setCopyCount(copies);
      }) {}

bool PrintAlone(QPrinter& printer, const std::function<void()>& draw, int* pages, const std::string& title) {
  if (pages) *pages = 0;
  TQtPrintDevice device(printer);
  const bool ran = RunPrintJob(device, title, 1, [&](TQtPrintDevice&) { draw(); });
  if (ran && pages) *pages = Commands.Print.Job.PrintPageNo;
  return ran;
}

}  // namespace kov
