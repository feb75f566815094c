#include "app/CommandState.h"
#include "app/ui/PreviewDlg.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "app/PrintDialogModel.h"
#include "app/PrintJob.h"
#include "app/ui/AppTestSeams.h"
#include "core/Rounding.h"
#include "core/ui/DialogForm.h"

namespace kov {

TPreviewDlg::TPreviewDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("PreviewDlg");
  setWindowTitle("Print Preview");
  // The page takes the whole screen: no border, no caption, no panel of the
  // window manager's in front of the page's foot.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  auto make = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  next_ = make("NextBtn", "Next");
  back_ = make("BackBtn", "Back");
  cancel_ = make("CancelBtn", "Cancel");
  zoom_ = make("ZoomBtn", "Zoom In");
  connect(next_, &QPushButton::clicked, this, [this] { NextBtnClick(); });
  connect(back_, &QPushButton::clicked, this, [this] { BackBtnClick(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(zoom_, &QPushButton::clicked, this, [this] { ZoomBtnClick(); });
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("ScrollBox");
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  image_ = new QLabel;
  image_->setObjectName("PageImage");
  scroll_->setWidget(image_);
  // The page's keys are the preview's, also when a click on the page gave
  // it the focus: the scroll box's own steps (20 pixels a line, a whole
  // box a page) are not the preview's.
  scroll_->installEventFilter(this);
  ArrangeButtons(false);
}

void TPreviewDlg::ArrangeButtons(bool landscape) {
  if (layout() && landscape == landscape_) return;
  landscape_ = landscape;
  delete layout();
  auto* grid = new QGridLayout(this);
  if (landscape) {
    // A landscape page takes the width: Next and Cancel in a row above it,
    // Back below Next, the page centred under the row.
    grid->addWidget(next_, 0, 0);
    grid->addWidget(cancel_, 0, 2, Qt::AlignRight);
    grid->addWidget(back_, 1, 0, Qt::AlignTop);
    grid->addWidget(scroll_, 1, 1, 1, 2);
    grid->addWidget(zoom_, 0, 1, Qt::AlignHCenter);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
  } else {
    // A portrait page: the buttons in a column at the right.
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {next_, back_, cancel_, zoom_}) buttons->addWidget(b);
    buttons->addStretch();
    grid->addWidget(scroll_, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->setColumnStretch(0, 1);
  }
}

void TPreviewDlg::SetSize(int pageWidth, int pageHeight) {
  pageW_ = std::max(1, pageWidth);
  pageH_ = std::max(1, pageHeight);
  // The window covers the screen; a landscape page cannot be zoomed.
  const QScreen* s = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  setGeometry(s ? s->geometry() : QRect(0, 0, 1280, 1024));
  ArrangeButtons(pageW_ >= pageH_);
  zoom_->setVisible(pageW_ < pageH_);
  if (!page_.isNull()) Draw(page_);
}

void TPreviewDlg::Draw(const QImage& page) {
  page_ = page;
  if (page.isNull()) return;
  const QSize box = scroll_->viewport()->size() - QSize(4, 4);
  QSize target;
  if (zoomed_) {
    // Zoomed: the page as wide as the box, scrolled up and down.
    target = QSize(box.width(), box.width() * pageH_ / pageW_);
  } else {
    target = page.size().scaled(box, Qt::KeepAspectRatio);
  }
  image_->setPixmap(QPixmap::fromImage(page.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  image_->resize(target);
}

int TPreviewDlg::WaitEvent(const QImage& page, int pageNo) {
  back_->setEnabled(pageNo > 1);
  if (Commands.Print.Job.PreviewCommand > pcNext) return Commands.Print.Job.PreviewCommand;
  showFullScreen();
  raise();
  activateWindow();
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  Draw(page);
  command_ = pcNone;
  // A test or a picture answers the wait in the person's place, with the
  // window shown and the page drawn.
  if (const auto& answer = AppTestSeams().AnswerPreviewWait) {
    command_ = answer(*this);
  } else {
    waiting_ = true;
    QEventLoop loop;
    while (command_ == pcNone && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    waiting_ = false;
    if (command_ == pcNone) command_ = pcDone;  // the window was closed
  }
  QApplication::restoreOverrideCursor();
  return command_;
}

void TPreviewDlg::SetLastPage() {
  next_->setEnabled(false);
  cancel_->setText("Done");
}

void TPreviewDlg::SetAnswer(int command) { command_ = command; }

void TPreviewDlg::NextBtnClick() {
  if (zoomed_) scroll_->verticalScrollBar()->setValue(0);
  SetAnswer(pcNext);
}

void TPreviewDlg::BackBtnClick() {
  // An empty page shows while the job runs again from its first page.
  if (!page_.isNull()) {
    QImage blank = page_;
    blank.fill(Qt::white);
    Draw(blank);
  }
  SetAnswer(pcBack);
}

void TPreviewDlg::CancelBtnClick() { SetAnswer(pcDone); }

void TPreviewDlg::ZoomBtnClick() {
  zoomed_ = !zoomed_;
  zoom_->setText(zoomed_ ? "Zoom Out" : "Zoom In");
  scroll_->setHorizontalScrollBarPolicy(zoomed_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  scroll_->verticalScrollBar()->setValue(0);
  Draw(page_);
}

bool TPreviewDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Home:
      case Qt::Key_End:
        keyPressEvent(key);
        return true;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TPreviewDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    ApplicationHelpContext(PrintHelpContext);
    return;
  }
  QScrollBar* v = scroll_->verticalScrollBar();
  QScrollBar* h = scroll_->horizontalScrollBar();
  const int page = scroll_->viewport()->height();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: SetAnswer(next_->isEnabled() ? pcNext : pcDone); return;
    case Qt::Key_Escape: SetAnswer(pcDone); return;
    default: break;
  }
  if (!zoomed_) return;
  // An arrow moves its own scroll bar, and only one that is shown.
  const auto step = [](QScrollBar* bar, int by) {
    if (bar->isVisible()) bar->setValue(bar->value() + by);
  };
  switch (event->key()) {
    case Qt::Key_PageUp: v->setValue(v->value() - page + 24); break;
    case Qt::Key_PageDown: v->setValue(v->value() + page - 24); break;
    case Qt::Key_End:
      v->setValue(v->maximum());
      h->setValue(h->maximum());
      break;
    case Qt::Key_Home:
      v->setValue(0);
      h->setValue(0);
      break;
    case Qt::Key_Up: step(v, -8); break;
    case Qt::Key_Down: step(v, 8); break;
    case Qt::Key_Left: step(h, -8); break;
    case Qt::Key_Right: step(h, 8); break;
    default: QDialog::keyPressEvent(event);
  }
}

// ---- The preview's page --------------------------------------------------------

namespace {

QImage MakePageImage(const QSizeF& mm) {
  const int ppi = TPreviewDevice::PreviewPixelsPerInch;
  const int w = RoundHalfAwayToInt(mm.width() / 25.4 * ppi);
  const int h = RoundHalfAwayToInt(mm.height() / 25.4 * ppi);
  if (w < 1 || h < 1) return {};
  QImage image(w, h, QImage::Format_RGB32);
  if (image.isNull()) return image;
  const int dpm = RoundHalfAwayToInt(ppi / 0.0254);
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  image.fill(Qt::white);
  return image;
}

}  // namespace

TPrintDeviceSize TPreviewDevice::SizeOf(const QSizeF& mm) {
  const int ppi = PreviewPixelsPerInch;
  return {RoundHalfAwayToInt(mm.width() / 25.4 * ppi),
          RoundHalfAwayToInt(mm.height() / 25.4 * ppi), mm.width(), mm.height()};
}

TPreviewDevice::TPreviewDevice(TPreviewDlg& dialog, const QSizeF& pageMM)
    : TPreviewPageImage{MakePageImage(pageMM)}, TQtPrintDevice(PageImage, SizeOf(pageMM)), dialog_(dialog) {
  dialog_.SetSize(PageImage.width(), PageImage.height());
}

int TPreviewDevice::ShowPage(int pageNo) {
  // The page is complete: the painter lets go of it while it is shown, and
  // the next page starts white.
  EndPagePainting();
  const int answer = dialog_.WaitEvent(PageImage, pageNo);
  BeginPagePainting();
  return answer;
}

// ---- Progress ------------------------------------------------------------------

TPrintProgressDlg::TPrintProgressDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("PrintProgressDlg");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setWindowTitle("Printing in progress...");
  auto* label = new QLabel("Printing in progress...", this);
  label->setObjectName("Panel2");
  label->setAlignment(Qt::AlignCenter);
  abort_ = new QPushButton("Abort", this);
  abort_->setObjectName("OKBtn");
  connect(abort_, &QPushButton::clicked, this, [this] {
    QApplication::beep();
    abortAsked_ = true;
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(abort_, 0, Qt::AlignHCenter);
  resize(260, 90);
}

TPrintProgressDlg::~TPrintProgressDlg() {
  if (busyCursor_) QApplication::restoreOverrideCursor();
}

void TPrintProgressDlg::keyPressEvent(QKeyEvent*) { abortAsked_ = true; }

void TPrintProgressDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // In the middle of the screen rather than over the dialog that started the job.
  if (QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  if (!busyCursor_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busyCursor_ = true;
  }
}

void TPrintProgressDlg::ShowForJob() {
  show();
  raise();
  QElapsedTimer waited;
  waited.start();
  while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 500)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TPrintProgressDlg::hideEvent(QHideEvent* event) {
  if (busyCursor_) {
    QApplication::restoreOverrideCursor();
    busyCursor_ = false;
  }
  QDialog::hideEvent(event);
}

bool TPrintProgressDlg::Aborted() {
  // The clicks and keys that wait for the window are handled first.
  QApplication::processEvents(QEventLoop::AllEvents);
  const bool asked = abortAsked_;
  abortAsked_ = false;
  return asked;
}

}  // namespace kov
