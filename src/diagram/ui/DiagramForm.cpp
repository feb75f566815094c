#include "diagram/ui/DiagramForm.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramAnimation.h"
#include "diagram/ui/DiagramControls.h"
#include "diagram/ui/DiagramEditor.h"

namespace kov {

// The scrolled drawing surface: it hands its events to the window.
class TDiagramSurface : public QWidget {
 public:
  explicit TDiagramSurface(TDiagramForm& form) : form_(form) {
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    form_.SurfacePaint(painter, event->rect());
  }
  void mousePressEvent(QMouseEvent* e) override { form_.SurfaceMousePress(e); }
  void mouseMoveEvent(QMouseEvent* e) override { form_.SurfaceMouseMove(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { form_.SurfaceMouseRelease(e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { form_.SurfaceMouseDoubleClick(e); }
  void contextMenuEvent(QContextMenuEvent* e) override { form_.SurfaceContextMenu(e); }

 private:
  TDiagramForm& form_;
};

namespace {
TDiagramForm* mainDiagram = nullptr;
}

TDiagramForm* DiagramForm() { return mainDiagram; }

TDiagramForm* CreateDiagramForm(QMdiArea* area) {
  if (!mainDiagram) mainDiagram = new TDiagramForm(area, 0);
  return mainDiagram;
}

TDiagramForm::TDiagramForm(QMdiArea* area, int level) : TGForm(area), WindowLevel(level) {
  setWindowTitle(level == 0 ? QStringLiteral("Diagram Window") : QStringLiteral("Input Parameters"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  surface_ = new TDiagramSurface(*this);
  surface_->resize(500, 250);
  scroll_->setWidget(surface_);
  layout->addWidget(scroll_);
  editor_ = std::make_unique<TDiagramEditor>(*this);
  controls_ = std::make_unique<TDiagramControls>(*this);
  animation_ = std::make_unique<TDiagramAnimation>(*this);
  resize(520, 300);
  if (level == 0) RegisterWindow(this, wsDiagram);
}

TDiagramForm::~TDiagramForm() {
  if (mainDiagram == this) mainDiagram = nullptr;
  UnregisterWindow(this);
}

QWidget* TDiagramForm::Surface() const { return surface_; }

QPoint TDiagramForm::ScrollPosition() const {
  return {scroll_->horizontalScrollBar()->value(), scroll_->verticalScrollBar()->value()};
}

void TDiagramForm::SetEditMode(bool on) {
  if (editMode_ == on) return;
  editMode_ = on;
  editor_->ModeChanged(on);
  surface_->update();
}

void TDiagramForm::WidenItemBounds(const QRect& r) {
  const QRect n = r.normalized();
  itemBounds_ = itemBounds_.isNull() ? n : itemBounds_.united(n);
}

void TDiagramForm::PaintDiagram(QPainter& painter, const TDiagramPaintContext& context) {
  itemBounds_ = QRect();
  PaintDiagramObjects(*this, painter, context);
  if (!context.ToPicture && !context.Printing) controls_->Sync();
  else controls_->Paint(painter, context);
  editor_->PaintOverlay(painter, context);
}

void TDiagramForm::SurfacePaint(QPainter& painter, const QRect&) {
  TDiagramPaintContext context;
  PaintDiagram(painter, context);
}

void TDiagramForm::InvalidateAllWindows() {
  if (mainDiagram) mainDiagram->surface_->update();
}

void TDiagramForm::myInvalidate(const QRect& r) { surface_->update(r.normalized().adjusted(-1, -1, 1, 1)); }

void TDiagramForm::SurfaceMousePress(QMouseEvent* e) { editor_->MousePress(e); }
void TDiagramForm::SurfaceMouseMove(QMouseEvent* e) { editor_->MouseMove(e); }
void TDiagramForm::SurfaceMouseRelease(QMouseEvent* e) { editor_->MouseRelease(e); }
void TDiagramForm::SurfaceMouseDoubleClick(QMouseEvent* e) { editor_->MouseDoubleClick(e); }
void TDiagramForm::SurfaceContextMenu(QContextMenuEvent* e) { editor_->ContextMenu(e->pos(), e->globalPos()); }

void TDiagramForm::keyPressEvent(QKeyEvent* event) {
  if (!editor_->KeyPress(event)) TGForm::keyPressEvent(event);
}

// The window never closes: it is hidden.
void TDiagramForm::closeEvent(QCloseEvent* event) {
  event->ignore();
  Hide();
}

}  // namespace kov
