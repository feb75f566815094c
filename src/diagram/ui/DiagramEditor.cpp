#include "diagram/ui/DiagramEditor.h"

#include "diagram/ui/DiagramForm.h"

namespace kov {

TDiagramEditor::TDiagramEditor(TDiagramForm& form) : form_(form) {}
TDiagramEditor::~TDiagramEditor() = default;

bool TDiagramEditor::MousePress(QMouseEvent*) { return false; }
bool TDiagramEditor::MouseMove(QMouseEvent*) { return false; }
bool TDiagramEditor::MouseRelease(QMouseEvent*) { return false; }
bool TDiagramEditor::MouseDoubleClick(QMouseEvent*) { return false; }
bool TDiagramEditor::KeyPress(QKeyEvent*) { return false; }
bool TDiagramEditor::ContextMenu(QPoint, QPoint) { return false; }
void TDiagramEditor::PaintOverlay(QPainter&, const TDiagramPaintContext&) {}
QWidget* TDiagramEditor::ToolBar() { return nullptr; }
void TDiagramEditor::ModeChanged(bool) {}

}  // namespace kov
