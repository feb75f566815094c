#include "windows/ui/ReportForm.h"

#include <QTextBlock>
#include <QVBoxLayout>

#include "core/Problems.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "windows/NameTypesetting.h"

namespace kov {

namespace {

constexpr int FieldProperty = QTextFormat::UserProperty + 7;

}  // namespace

TReportVariable ReportVariable(int varIndex) {
  TReportVariable v;
  TProblemRec* p = Workspace.MainProblem;
  if (!p) return v;
  if (TVariableRec* var = p->Var(varIndex)) {
    v.Name = var->Name;
    v.Value = var->Value;
    v.Units = var->Units;
    v.Format = var->Format;
    v.FirstUse = var->FirstUse;
  }
  return v;
}

TReportEdit::TReportEdit(QWidget* parent) : QTextEdit(parent) {
  setObjectName(QStringLiteral("ReportEdit"));
  setAcceptRichText(true);
}

void TReportEdit::InsertFieldText(QTextCursor& c, int kind, int varIndex) {
  const TReportFieldText f = ReportFieldText(kind, ReportVariable(varIndex));
  QTextCharFormat base = c.charFormat();
  base.setVerticalAlignment(QTextCharFormat::AlignNormal);
  base.setProperty(FieldProperty, QString::fromStdString(FieldStartMarker(kind, varIndex)));
  const int start = c.position();
  QString text = FromEngineText(f.Text);
  for (const TReportRun& r : f.Runs)
    if (r.Kind == TReportRunKind::Symbol && r.Start < text.size())
      text[r.Start] = QChar(static_cast<char16_t>(SymbolCharToUnicode(static_cast<unsigned char>(f.Text[r.Start]))));
  c.insertText(text, base);
  for (const TReportRun& r : f.Runs) {
    if (r.Kind == TReportRunKind::Symbol) continue;
    QTextCursor s(document());
    s.setPosition(start + r.Start);
    s.setPosition(start + r.Start + r.Length, QTextCursor::KeepAnchor);
    QTextCharFormat sub;
    sub.setVerticalAlignment(r.Kind == TReportRunKind::Subscript ? QTextCharFormat::AlignSubScript
                                                                 : QTextCharFormat::AlignSuperScript);
    s.mergeCharFormat(sub);
  }
}

void TReportEdit::InsertValueField(int kind, int varIndex, bool addBlanks) {
  QTextCursor c = textCursor();
  c.beginEditBlock();
  c.removeSelectedText();
  InsertFieldText(c, kind, varIndex);
  // Typing after the field is ordinary text again.
  QTextCharFormat plain = c.charFormat();
  plain.clearProperty(FieldProperty);
  plain.setVerticalAlignment(QTextCharFormat::AlignNormal);
  if (addBlanks) c.insertText(QStringLiteral("  "), plain);
  c.setCharFormat(plain);
  c.endEditBlock();
  setTextCursor(c);
  setCurrentCharFormat(plain);
  const bool known = std::any_of(ValueFields.begin(), ValueFields.end(),
                                 [&](const TValueFieldRec& r) { return r.VarIndex == varIndex; });
  if (!known) {
    TValueFieldRec rec;
    rec.VarIndex = varIndex;
    ValueFields.push_back(rec);
  }
}

std::vector<TReportEdit::TFieldSpan> TReportEdit::FindFields() const {
  std::vector<TFieldSpan> out;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid()) continue;
      const QString marker = f.charFormat().property(FieldProperty).toString();
      if (marker.isEmpty()) continue;
      int kind = 0, var = 0;
      if (!ParseFieldStart(marker.toStdString(), kind, var)) continue;
      // Sub- and superscript runs split one field into several fragments.
      if (!out.empty() && out.back().End == f.position() && out.back().Kind == kind &&
          out.back().VarIndex == var) {
        out.back().End = f.position() + f.length();
      } else {
        out.push_back({f.position(), f.position() + f.length(), kind, var});
      }
      if (out.size() > 2001) return out;
    }
  }
  return out;
}

void TReportEdit::RefreshValueFields() {
  if (document()->isEmpty()) return;
  const QTextCursor saved = textCursor();
  setUpdatesEnabled(false);
  std::vector<TFieldSpan> fields = FindFields();
  // From the end, so that earlier positions stay valid.
  for (auto f = fields.rbegin(); f != fields.rend(); ++f) {
    auto rec = std::find_if(ValueFields.begin(), ValueFields.end(),
                            [&](const TValueFieldRec& r) { return r.VarIndex == f->VarIndex; });
    if (rec == ValueFields.end()) continue;
    rec->FieldStart = f->Start;
    rec->FieldEnd = f->End;
    if (!FieldChanged(f->Kind, *rec, ReportVariable(f->VarIndex))) continue;
    QTextCursor c(document());
    c.setPosition(f->Start);
    c.setPosition(f->End, QTextCursor::KeepAnchor);
    c.beginEditBlock();
    c.removeSelectedText();
    InsertFieldText(c, f->Kind, f->VarIndex);
    c.endEditBlock();
  }
  for (TValueFieldRec& rec : ValueFields) RefreshFieldRec(rec, ReportVariable(rec.VarIndex));
  setTextCursor(saved);
  setUpdatesEnabled(true);
}

void TReportEdit::RebuildValueFields() {
  ValueFields.clear();
  const int count = Workspace.MainProblem ? Workspace.MainProblem->Model.VariableCount : 0;
  for (const TFieldSpan& f : FindFields()) {
    if (f.VarIndex < 1 || f.VarIndex > count) continue;
    if (std::any_of(ValueFields.begin(), ValueFields.end(),
                    [&](const TValueFieldRec& r) { return r.VarIndex == f.VarIndex; }))
      continue;
    TValueFieldRec rec;
    rec.VarIndex = f.VarIndex;
    const TReportVariable v = ReportVariable(f.VarIndex);
    rec.Name = v.Name;
    rec.Format = v.Format;
    ValueFields.push_back(rec);
  }
  QTextCursor c(document());
  setTextCursor(c);
}

std::string TReportEdit::HoverText(int p) {
  for (const TFieldSpan& f : FindFields())
    if (p >= f.Start && p <= f.End) return FieldHoverText(ReportVariable(f.VarIndex));
  return std::string();
}

std::string TReportEdit::ExportText() const { return ToEngineText(toPlainText()); }

TReportForm::TReportForm(QMdiArea* area) : TGForm(area) {
  setObjectName(QStringLiteral("ReportForm"));
  setWindowTitle(QStringLiteral("Report Window"));
  edit_ = new TReportEdit(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_);
  RegisterWindow(this, wsReport);
  resize(560, 400);
}

TReportForm::~TReportForm() { UnregisterWindow(this); }

void TReportForm::FormActivate() { edit_->RefreshValueFields(); }

void TReportForm::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  FormActivate();
}

bool TReportForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return TGForm::event(e);
}

}  // namespace kov
