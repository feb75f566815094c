// What a window needs to print into the running print job, and the one-window
// job that a window's own Print command runs. Every window draws its lines
// through the job's line counter (AdvancePrintLine), so that page breaks, page
// headers, page numbers and page ranges are the job's alone.
#pragma once

#include <QFont>
#include <functional>
#include <string>

class QPainter;
class QPrinter;

namespace kov {

class TQtPrintDevice;

// The running job's output on Qt; nullptr outside a job.
TQtPrintDevice* JobDevice();
// Where the windows draw now. The canvas of a page outside the requested
// range is another one than that of a page inside it, so a window takes it
// afresh after every AdvancePrintLine; its font and pen are set before each
// drawing. Only inside a job.
QPainter& JobCanvas();
// Printer font K (TPrintFontIndex) of the running job.
QFont JobFont(int k);
// The normal printer font with a comment style: 0 plain, 1 bold, 2 italic,
// 3 underline.
QFont JobStyledFont(int style);
// The printer font of Points points in another face (the job's face when
// Face is empty), sized in the job's device pixels.
QFont JobFontOfPoints(const QString& face, double points);
// Top of the current print line (PrintLine x PrintLineHeight).
int JobLineTop();
// The user ended the job (Done or Back in the preview): the windows stop drawing.
bool JobStopped();
// One line on: AdvancePrintLine(1).
void NextJobLine();

// The title of a job: the open document's name, or "(Untitled)".
std::string DocumentPrintTitle();

// Runs a job of its own on Printer in which Draw prints one window; Pages
// receives the number of pages the job made. False when the job could not
// start (the message has been shown).
bool PrintAlone(QPrinter& printer, const std::function<void()>& draw, int* pages = nullptr,
                const std::string& title = DocumentPrintTitle());

}  // namespace kov
