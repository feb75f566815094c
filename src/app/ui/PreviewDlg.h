// The two windows that accompany a print job: the print preview, which shows
// each finished page and waits for Next, Back or Done, and the progress
// window whose Abort the print loop polls.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

#include "core/ui/PrintDevice.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace kov {

class TPreviewDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TPreviewDlg(QWidget* parent = nullptr);

  QPushButton* NextBtn() const { return next_; }
  QPushButton* BackBtn() const { return back_; }
  QPushButton* CancelBtn() const { return cancel_; }
  QPushButton* ZoomBtn() const { return zoom_; }
  QLabel* PageImage() const { return image_; }
  bool Zoomed() const { return zoomed_; }
  // The user's last answer (TPreviewCommand; 0 none yet).
  int Answer() const { return command_; }

  // Lays the window out for a page of the given size (portrait pages get
  // the zoom button).
  void SetSize(int pageWidth, int pageHeight);
  // Shows Page scaled into the window.
  void Draw(const QImage& page);
  // Shows the window and waits until the user answers; the answer
  // (TPreviewCommand). PageNo enables Back from page 2 on.
  int WaitEvent(const QImage& page, int pageNo);
  // The last page: Next is disabled and Cancel reads "Done".
  void SetLastPage();

  void NextBtnClick();
  void BackBtnClick();
  void CancelBtnClick();
  void ZoomBtnClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetAnswer(int command);

  // Portrait pages keep the buttons in a column at the right, landscape
  // pages in a row above the page.
  void ArrangeButtons(bool landscape);
  bool landscape_ = false;
  QPushButton *next_, *back_, *cancel_, *zoom_;
  QScrollArea* scroll_;
  QLabel* image_;
  QImage page_;
  int pageW_ = 0, pageH_ = 0;
  bool zoomed_ = false;
  int command_ = pcNone;
  bool waiting_ = false;
};

// The output of a preview job: a page image of the printer's page at a
// screen-like resolution, shown in the preview at the end of every page.
struct TPreviewPageImage {
  QImage PageImage;
};

class TPreviewDevice : private TPreviewPageImage, public TQtPrintDevice {
 public:
  // Page: the page size of the printer the job would go to (millimetres).
  TPreviewDevice(TPreviewDlg& dialog, const QSizeF& pageMM);
  const QImage& Page() const { return PageImage; }
  // False when the page image could not be made.
  bool Valid() const { return !PageImage.isNull(); }
  int ShowPage(int pageNo) override;
  bool IsPreview() const override { return true; }

  // The preview's resolution in pixels per inch.
  static constexpr int PreviewPixelsPerInch = 150;

 private:
  static TPrintDeviceSize SizeOf(const QSizeF& pageMM);
  TPreviewDlg& dialog_;
};

class TPrintProgressDlg : public QDialog {
 public:
  explicit TPrintProgressDlg(QWidget* parent = nullptr);
  ~TPrintProgressDlg() override;
  QPushButton* OKBtn() const { return abort_; }
  // True when the user asked to abort (Abort, or any key) since the last call.
  bool Aborted();
  // Shows the window and lets it paint: the job that follows keeps the
  // program busy, and the window would stay unpainted until the job next
  // looks for an abort.
  void ShowForJob();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Shown in the middle of the screen, with the busy cursor while the job runs.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QPushButton* abort_;
  bool abortAsked_ = false;
  bool busyCursor_ = false;
};

}  // namespace kov
