// The widgets of a diagram window's buttons, check boxes and radio groups:
// made from the model's records for the window's level, placed at their
// stored positions (edit mode) or at their position variables (run mode),
// shown or hidden by their ".hide" variables, and what a click on them does.
#pragma once

#include <QRect>

class QPainter;

namespace kov {

class TDiagramForm;
struct TDiagramPaintContext;

class TDiagramControls {
 public:
  explicit TDiagramControls(TDiagramForm& form);
  ~TDiagramControls();

  // Makes, places, enables and shows the widgets as the model and the
  // window's mode say; the union of their stored rectangles widens the
  // window's item bounds. Called by every paint of the window.
  void Sync();
  // Throws the widgets away (the model's lists changed wholesale: a
  // document was read, File/New); the next Sync makes them again.
  void Reset();
  // Draws the controls of the level onto a picture or paper (where the
  // widgets do not paint themselves).
  void Paint(QPainter& painter, const TDiagramPaintContext& context);

 private:
  TDiagramForm& form_;
};

}  // namespace kov
