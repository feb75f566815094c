// The widgets of a diagram window's buttons, check boxes and radio groups:
// made from the model's records for the window's level, placed at their
// stored positions (edit mode) or at their position variables (run mode),
// shown or hidden by their ".hide" variables, and what a click on them does.
//
// In edit mode the widgets let the mouse through to the window, whose editor
// selects, drags and opens the dialogs of items by their model rectangles;
// in run mode a click on a check box or radio group changes the model and
// brings the outputs up to date, and a button runs its action.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diagram/DiagramButtons.h"

class QPainter;
class QWidget;
class QCheckBox;
class QGroupBox;
class QAbstractButton;

namespace kov {

class TDiagramForm;
struct TDiagramPaintContext;
struct TDiagramButton;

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

  // The widget of button / check box / radio group Index of the model's
  // lists (nullptr when it is not on this window or not made yet).
  QAbstractButton* ButtonWidget(int index) const;
  QCheckBox* CheckBoxWidget(int index) const;
  QGroupBox* RadioGroupWidget(int index) const;

  // The run-mode action of button Index of the model (what its click does).
  void PressButton(int index);

  // A movie button was pressed in run mode: its playing belongs to the
  // window's animation part, which sets this.
  std::function<void(int index)> MoviePressed;
  // Where this window's next print button goes (the last one seen).
  TPrintButtonPlace PrintPlace;

 private:
  void SyncButtons();
  void SyncCheckBoxes();
  void SyncRadioGroups();
  void CheckBoxClicked(QCheckBox* box);
  void RadioClicked(QGroupBox* group, int button);

  TDiagramForm& form_;
  // Model indices of the items on this window's level, and their widgets.
  std::vector<int> buttonItems_, checkItems_, radioItems_;
  std::vector<QPointer<QAbstractButton>> buttons_;
  std::vector<QPointer<QCheckBox>> checks_;
  std::vector<QPointer<QGroupBox>> radios_;
  bool syncing_ = false;
};

// The action of a button of the model, run on the window it lies on (the
// main window for a button whose window is not open).
void RunDiagramButton(TDiagramForm& form, int index);

// The smallest width that shows Caption on a button (bold 8-point face),
// 20 pixels more for a glyph.
int SizeButtonCaption(const std::string& caption, bool glyphEmpty);

// A standard picture of a button of Kind (calculate action / link icon in Number).
QPixmap DiagramButtonIcon(uint8_t kind, int number);

}  // namespace kov
