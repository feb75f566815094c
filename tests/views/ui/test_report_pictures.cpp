// Pictures pasted into the report: a picture wider than the printed page's
// text (a plot copied at print size) comes in at that width, its proportions
// kept; a small one keeps its own size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <vector>

#include "app/CommandState.h"
#include "views/ui/ReportForm.h"

using namespace kov;

namespace {

// The shown sizes of the pictures in the report, in order.
std::vector<QSizeF> PictureSizes(const QTextDocument& doc) {
  std::vector<QSizeF> sizes;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) {
        const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
        sizes.emplace_back(f.width(), f.height());
      }
  return sizes;
}

TEST(ReportPictures, APastedPictureFitsThePageWidth) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double ppi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
  struct Case {
    const char* what;
    int printPpi, printPageWidth;  // 0: no printer chosen
    int windowWidth;
    QSize picture;
    double pageInches;  // the page's width less the margins of 1/2 and 1/4 inch; 0: not the limit
    bool toWindow;      // the window is narrower than the page
  } cases[] = {
      // With no printer chosen the page is a Letter page: 8.5 in.
      {"a plot at print size, no printer", 0, 0, 1400, QSize(3000, 2000), 8.5 - 0.75, false},
      // An A4 page (8.27 in) at 600 dots per inch: 4962 dots across.
      {"a plot at print size, A4 printer", 600, 4962, 1400, QSize(3000, 2000), 4962.0 / 600 - 0.75, false},
      {"a small picture keeps its size", 0, 0, 1400, QSize(200, 120), 0, false},
      {"a window narrower than the page", 0, 0, 400, QSize(3000, 2000), 0, true},
  };
  for (const Case& c : cases) {
    Commands.Print.Job.PrintPixelsPerInch = c.printPpi;
    Commands.Print.Job.PrintPageWidth = c.printPageWidth;
    TReportEdit edit;
    edit.resize(c.windowWidth, 400);
    edit.show();
    QApplication::processEvents();
    QImage image(c.picture, QImage::Format_RGB32);
    image.fill(Qt::white);
    QApplication::clipboard()->setImage(image);
    edit.paste();
    const std::vector<QSizeF> sizes = PictureSizes(*edit.document());
    ASSERT_EQ(sizes.size(), 1u) << c.what;
    if (c.toWindow) {
      // As wide as the window shows the text, less a scroll bar that may
      // have been up while it came in.
      const double window = edit.viewport()->width() - 2 * edit.document()->documentMargin();
      EXPECT_LE(sizes[0].width(), window) << c.what;
      EXPECT_GE(sizes[0].width(), window - edit.verticalScrollBar()->sizeHint().width()) << c.what;
      EXPECT_NEAR(sizes[0].height() / sizes[0].width(), 2.0 / 3.0, 1e-9) << c.what;
      continue;
    }
    const double w = c.pageInches > 0 ? c.pageInches * ppi : c.picture.width();
    const double h = w * c.picture.height() / c.picture.width();
    EXPECT_NEAR(sizes[0].width(), w, 0.01) << c.what;
    EXPECT_NEAR(sizes[0].height(), h, 0.01) << c.what;
  }
  Commands.Print.Job.PrintPixelsPerInch = 0;
  Commands.Print.Job.PrintPageWidth = 0;
}

}  // namespace
