// Paste Special into Lookup Table: whether the clipboard text starts with a
// line of column names (and one of units) and the column the paste starts
// in; OK pastes into the lookup window's current table.
#pragma once

#include "core/ui/DialogForm.h"

#include <cstdint>
#include <functional>

class QRadioButton;
class QSpinBox;

namespace kov {

class TTableWindow;

class TLookupTablePaste : public TDlgForm {
  Q_OBJECT

 public:
  explicit TLookupTablePaste(QWidget* parent = nullptr);
  ~TLookupTablePaste() override;

  // Item 0 "Paste data starting in row 1", 1 names and data, 2 names, units
  // and data (the model's PasteOption).
  QRadioButton* OptionsRG[3] = {nullptr, nullptr, nullptr};
  QSpinBox* RowEdit = nullptr;  // the column the paste starts in

  int32_t Option() const;
};

// The paste the dialog's OK asks for: with the option and the start column
// given, the clipboard text is pasted into Window's current table; the
// model's paste option is back to plain paste afterwards, also when the
// paste failed.
void PasteIntoLookup(TTableWindow& window, int32_t option, int32_t startColumn);

// Opens the dialog over Window and pastes on OK.
void LookupPasteSpecial(TTableWindow& window);

}  // namespace kov
