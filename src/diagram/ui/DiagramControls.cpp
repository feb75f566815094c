#include "diagram/ui/DiagramControls.h"

#include "diagram/ui/DiagramForm.h"

namespace kov {

TDiagramControls::TDiagramControls(TDiagramForm& form) : form_(form) {}
TDiagramControls::~TDiagramControls() = default;

void TDiagramControls::Sync() {}
void TDiagramControls::Reset() {}
void TDiagramControls::Paint(QPainter&, const TDiagramPaintContext&) {}

}  // namespace kov
