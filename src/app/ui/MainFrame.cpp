#include "app/ui/MainFrame.h"

#include <QLayout>
#include <QMdiArea>

#include "app/StartUp.h"
#include "core/ui/ChildForm.h"

namespace kov {

TKOV_D* KOV_D = nullptr;

TKOV_D::TKOV_D(QWidget* parent) : QMainWindow(parent) {
  // The frame is the first thing the program makes: the layers are connected
  // before any window uses the engine.
  InstallEngineHooks();
  setWindowTitle(QStringLiteral("KOV"));
  clientArea_ = new QMdiArea(this);
  clientArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  clientArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setCentralWidget(clientArea_);
  SetFrameClientArea(clientArea_);
  if (!KOV_D) KOV_D = this;
}

TKOV_D::~TKOV_D() {
  if (FrameClientArea() == clientArea_) SetFrameClientArea(nullptr);
  if (KOV_D == this) KOV_D = nullptr;
}

int TKOV_D::ClientWidth() const {
  if (clientArea_->isVisible()) return clientArea_->viewport()->width();
  if (layout()) layout()->activate();
  return clientArea_->contentsRect().width();
}

int TKOV_D::ClientHeight() const {
  if (clientArea_->isVisible()) return clientArea_->viewport()->height();
  if (layout()) layout()->activate();
  return clientArea_->contentsRect().height();
}

QPoint TKOV_D::ClientOrigin() const { return clientArea_->mapTo(this, QPoint(0, 0)); }

}  // namespace kov
