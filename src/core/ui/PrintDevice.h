// The print-job service's output on Qt: a paged device (a QPrinter, which is
// a printer or a PDF file, or a QPdfWriter, which needs no widgets), or a
// page image of the print preview (see TPreviewDevice).
// Windows draw on Canvas() with the fonts of Font(); a page outside the
// requested range is drawn into a throw-away recording, so it never reaches
// the printer.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPicture>
#include <array>
#include <functional>
#include <string>

#include "app/PrintJob.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPrinter;

namespace kov {

class TQtPrintDevice : public TPrintDevice {
 public:
  // NameDocument gives the output the job's title and copies before it
  // begins (a PDF writer takes the title, a printer both).
  using TDocumentNamer = std::function<void(const std::string& title, int copies)>;
  TQtPrintDevice(QPagedPaintDevice& output, TDocumentNamer nameDocument);
  // A printer, or a PDF file through the printer (with the widgets).
  explicit TQtPrintDevice(QPrinter& printer);
  ~TQtPrintDevice() override;

  // Where the windows draw now (PrintCanvas).
  QPainter& Canvas() { return discarding_ ? scratchPainter_ : painter_; }
  // Printer font k (TPrintFontIndex).
  const QFont& Font(int k) const { return fonts_[static_cast<size_t>(k)]; }
  // Pages that reached the printer.
  int KeptPages() const { return keptPages_; }

  bool BeginDocument(const std::string& title, int copies) override;
  TPrintDeviceSize PageSize() override;
  TPrintFontMetrics CreateFonts(const TPrintFontSet& fonts) override;
  int TextWidth(const std::string& text) override;
  void DrawText(int x, int y, const std::string& text) override;
  void DrawFileText(int x, int y, const std::string& utf8Text) override;
  void StartPage(bool kept) override;
  void EndDocument() override;
  std::string DateTimeText() override;
  bool AltDown() override;

 protected:
  // Draws on a page picture (the preview's page image) of the given size.
  TQtPrintDevice(QPaintDevice& page, const TPrintDeviceSize& size);
  // The painter of the page picture: ends it (so the picture may be shown)
  // or begins it again on a white page.
  void EndPagePainting();
  void BeginPagePainting();

 private:
  void DrawQText(int x, int y, const QString& text);
  QPagedPaintDevice* output_ = nullptr;  // null for a page picture
  TDocumentNamer nameDocument_;
  QPaintDevice* target_;
  TPrintDeviceSize pageSize_;
  QPainter painter_;
  QPicture scratch_;
  QPainter scratchPainter_;
  bool discarding_ = false;
  int keptPages_ = 0;
  std::array<QFont, 6> fonts_;
};

// Runs one whole job on Device in the calling order every caller uses:
// Printing on, BeginPrintJob, DrawItems (which advances and draws, and stops
// early when PreviewCommand >= 2), EndPrintJob, Printing off. False when the
// job could not start (message 412 has then been shown).
bool RunPrintJob(TQtPrintDevice& device, const std::string& title, int copies,
                 const std::function<void(TQtPrintDevice&)>& drawItems);

}  // namespace kov
