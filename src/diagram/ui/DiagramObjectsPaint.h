// The drawing of one diagram object and of a picture's bytes, for the
// window's painting, the group pictures and the pictures made of a diagram.
#pragma once

#include <QRectF>

#include <cstdint>
#include <vector>

class QPainter;

namespace kov {

class TDiagramForm;
struct TDiagramObject;
struct TDiagramPaintContext;

// Draws a picture's bytes (an SVG picture or a bitmap Qt reads) into Target;
// false when they are no picture Qt can read.
bool DrawDiagramPicture(QPainter& painter, const std::vector<uint8_t>& bytes, const QRectF& target);

// Draws one object in diagram coordinates (the caller has moved the origin
// by the scroll positions), with its handles when it is selected, WithHandles
// is set and the window is edited on the screen.
void DrawDiagramObject(TDiagramForm& form, QPainter& painter, const TDiagramObject& object,
                       const TDiagramPaintContext& context, bool withHandles);

}  // namespace kov
