// The report window: a rich text the user writes, with live value fields of
// variables of the main program. A field's characters carry its start
// marker ("##0<kind>_<variable>_") as a property of their format, so the
// marker never shows and the field is found again by walking the text.
#pragma once

#include <QTextEdit>

#include <string>
#include <vector>

#include "core/ui/ChildForm.h"
#include "windows/ReportFields.h"

namespace kov {

class TReportEdit : public QTextEdit {
  Q_OBJECT

 public:
  explicit TReportEdit(QWidget* parent = nullptr);

  // Inserts a field of Kind for variable VarIndex of the main program at the
  // caret (two blanks after it with AddBlanks).
  void InsertValueField(int kind, int varIndex, bool addBlanks);
  // Re-formats every field whose variable changed since it was shown.
  void RefreshValueFields();
  // Rebuilds the field records from the text (after it was replaced whole).
  void RebuildValueFields();
  // The status text of the field at character position P, or empty.
  std::string HoverText(int p);
  // The text as a plain-text export writes it: fields as they show.
  std::string ExportText() const;

  std::vector<TValueFieldRec> ValueFields;

 private:
  struct TFieldSpan {
    int Start = 0, End = 0;  // characters [Start, End)
    int Kind = 0, VarIndex = 0;
  };
  std::vector<TFieldSpan> FindFields() const;
  void InsertFieldText(QTextCursor& c, int kind, int varIndex);
};

class TReportForm : public TGForm {
  Q_OBJECT

 public:
  explicit TReportForm(QMdiArea* area = FrameClientArea());
  ~TReportForm() override;
  TReportEdit* ReportEdit() const { return edit_; }
  // Activation: the fields follow the last calculation.
  void FormActivate();

 protected:
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;

 private:
  TReportEdit* edit_ = nullptr;
};

// What a field of variable VarIndex of the main program reads now.
TReportVariable ReportVariable(int varIndex);

}  // namespace kov
