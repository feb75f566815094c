// The "Change Window Size" dialog of the diagram's Resize window: a scale
// factor chosen from a list, fit to the window, or a value typed in.
#pragma once

#include <functional>

#include "core/ui/DialogForm.h"

class QButtonGroup;
class QRadioButton;
class QSpinBox;

namespace kov {

// The choices in the order the dialog lists them.
enum TDiagZoomChoice : int {
  dzScale50 = 0, dzScale75, dzScale125, dzScale150, dzScale200, dzFitToWindow, dzEnterValue
};
inline constexpr int DiagZoomChoiceCount = 7;
// The spin box's range and first value.
inline constexpr int DiagZoomMinScale = 10, DiagZoomMaxScale = 1000, DiagZoomDefaultScale = 100;

// The factor in per cent that a choice gives: 50 ... 200, -100 to fit the
// window (a negative factor fits), or the typed value kept within the spin
// box's range.
int DiagZoomFactor(int choice, int typedValue);

class TDiagZoomDlg : public TDlgForm {
  Q_OBJECT

 public:
  explicit TDiagZoomDlg(QWidget* parent = nullptr);

  QRadioButton* Choice(int choice) const;
  QSpinBox* SpinScale() const { return spin_; }
  int ChosenIndex() const;
  // The factor of the choice made (see DiagZoomFactor).
  int Factor() const;

 private:
  QButtonGroup* group_ = nullptr;
  QSpinBox* spin_ = nullptr;
};

}  // namespace kov
