// The diagram window's animation bar (stepping a table's runs through the
// diagram) and its movie items.
#pragma once

class QWidget;

namespace kov {

class TDiagramForm;

class TDiagramAnimation {
 public:
  explicit TDiagramAnimation(TDiagramForm& form);
  ~TDiagramAnimation();

  // The animation bar of the main window (nullptr when not made).
  QWidget* Bar();
  // True while an animation runs (Esc stops it).
  bool Running() const;
  void Stop();

 private:
  TDiagramForm& form_;
};

}  // namespace kov
