/*
 * Gives window drawing code its view of the running print job: device, fonts, line position and
 * stop state are read afresh from the shared Commands.Print.Job, and nothing is cached here.
 */
#include "core/ui/WindowPrint.h"

#include <QPainter>
#include <cmath>

#include "app/CommandState.h"
#include "app/PrintJob.h"
#include "core/ui/PrintDevice.h"
#include "core/Rounding.h"

namespace kov {

TQtPrintDevice* JobDevice() {
  if (!Commands.Print.Job.PrintJobActive) return nullptr;
  // The cast also gives null when the job's device is of another kind.
  return dynamic_cast<TQtPrintDevice*>(Commands.Print.Job.Device);
}

QPainter& JobCanvas() { return JobDevice()->Canvas(); }

QFont JobFont(int k) {
  TQtPrintDevice* d = JobDevice();
  return d ? d->Font(k) : QFont();
}

QFont JobStyledFont(int style) {
  QFont f = JobFont(pfNormal);
  switch (style) {
    case 1: f.setBold(true); break;
    case 2: f.setItalic(true); break;
    case 3: f.setUnderline(true); break;
    default: break;
  }
  return f;
}

QFont JobFontOfPoints(const QString& face, double points) {
  QFont f = JobFont(pfNormal);
  if (!face.isEmpty()) f.setFamily(face);
  // An inch has 72 points: 10 points at 600 pixels per inch give 83.3, rounded to 83. Qt needs a
  // pixel size above 0, hence the floor of 1.
  f.setPixelSize(std::max(1, RoundHalfAwayToInt(points * Commands.Print.Job.PrintPixelsPerInch / 72.0)));
  return f;
}

int JobLineTop() { return Commands.Print.Job.PrintLine * Commands.Print.Job.PrintLineHeight; }

bool JobStopped() { return Commands.Print.Job.PreviewCommand >= pcDone; }

void NextJobLine() { AdvancePrintLine(1); }

std::string DocumentPrintTitle() { return PrintJobTitleOf(Commands.Document.DocumentFileName); }

}  // namespace kov
