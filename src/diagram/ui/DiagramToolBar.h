// The edit tool bar of a diagram window: a small panel floating over the
// window, two columns of buttons that add items (text, shapes, pictures,
// buttons, check boxes, radio groups, hot areas, formatted text) and that
// align, order, group and ungroup the selection, show the grid and resize
// the window. Its title strip moves it; its close picture ends edit mode.
#pragma once

#include <QFrame>

#include <functional>
#include <map>
#include <string>

class QToolButton;

namespace kov {

class TDiagramEditor;

class TDiagramToolBar : public QFrame {
  Q_OBJECT

 public:
  TDiagramToolBar(TDiagramEditor& editor, QWidget* parent);
  // A button by its name ("TextButton", "lineButton", "AlignButton" ...).
  QToolButton* Button(const std::string& name) const;
  QToolButton* CloseToolBar = nullptr;
  // The panel's place was moved by dragging its title strip.
  std::function<void(QPoint)> Moved;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TDiagramEditor& editor_;
  std::map<std::string, QToolButton*> buttons_;
  QPoint dragFrom_;
  bool dragging_ = false;
};

}  // namespace kov
