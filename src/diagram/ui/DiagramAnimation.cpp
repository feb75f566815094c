#include "diagram/ui/DiagramAnimation.h"

#include "diagram/ui/DiagramForm.h"

namespace kov {

TDiagramAnimation::TDiagramAnimation(TDiagramForm& form) : form_(form) {}
TDiagramAnimation::~TDiagramAnimation() = default;

QWidget* TDiagramAnimation::Bar() { return nullptr; }
bool TDiagramAnimation::Running() const { return false; }
void TDiagramAnimation::Stop() {}

}  // namespace kov
