#include "windows/ui/ResidualsForm.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/Settings.h"
#include "platform/TextCodec.h"

namespace kov {

TResidualsForm::TResidualsForm(QMdiArea* area) : TGForm(area) {
  Tag = wsResiduals + 1;
  setWindowTitle(QStringLiteral("Residuals"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  display_ = new QTextEdit(this);
  display_->setReadOnly(true);
  display_->setLineWrapMode(QTextEdit::NoWrap);
  display_->setFont(QFont(QStringLiteral("Arial"), 10));
  layout->addWidget(display_);
  resize(630, 400);
}

TResidualsForm::~TResidualsForm() = default;

void TResidualsForm::showEvent(QShowEvent* event) {
  TGForm::showEvent(event);
  if (IsEmpty()) SetupDisplay();
}

void TResidualsForm::closeEvent(QCloseEvent* event) {
  ClearDisplay();
  TGForm::closeEvent(event);
}

void TResidualsForm::ClearDisplay() {
  report_ = TResidualsReport{};
  display_->clear();
}

TEquationRec* TResidualsForm::LineEquation(int line) const {
  return line >= 0 && line < static_cast<int>(report_.Lines.size()) ? report_.Lines[static_cast<size_t>(line)].Equation
                                                                     : nullptr;
}

void TResidualsForm::SetupDisplay() {
  report_ = BuildResidualsReport(UnitsColumn || Settings.Preferences.ResidualUnits != 0);
  display_->clear();
  // Tab stops from the average character width: the block column, the two
  // residuals, units, calls, then the equation.
  const QFontMetrics fm(display_->font());
  const qreal c = fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) / 52.0;
  QList<QTextOption::Tab> tabs;
  qreal x = c * 5;
  for (int i = 0; i < 6; ++i) {
    tabs.append(QTextOption::Tab(x, QTextOption::LeftTab));
    x += i == 0 ? c * 12 : c * 12;
  }
  QTextCursor cursor(display_->document());
  QTextBlockFormat block;
  block.setTabPositions(tabs);
  bool first = true;
  for (const TResidualsLine& line : report_.Lines) {
    if (!first) cursor.insertBlock(block);
    else cursor.setBlockFormat(block);
    first = false;
    QTextCharFormat base;
    base.setForeground(Qt::black);
    if (line.Kind == TResidualsLineKind::Header || line.Kind == TResidualsLineKind::Note)
      base.setForeground(line.NoteInRed ? Qt::red : Qt::blue);
    if (line.Kind == TResidualsLineKind::Columns) base.setForeground(Qt::red);
    QTextCharFormat f = base;
    std::string run;
    auto flush = [&]() {
      if (!run.empty()) cursor.insertText(FromEngineText(run), f);
      run.clear();
    };
    for (char ch : line.Text) {
      if (ch == ResBoldOn || ch == ResBoldOff || ch == ResRedOn || ch == ResRedOff) {
        flush();
        if (ch == ResBoldOn) f.setFontWeight(QFont::Bold);
        if (ch == ResBoldOff) f.setFontWeight(QFont::Normal);
        if (ch == ResRedOn) f.setForeground(Qt::red);
        if (ch == ResRedOff) f.setForeground(base.foreground());
      } else {
        run += ch;
      }
    }
    flush();
  }
  display_->moveCursor(QTextCursor::Start);
}

}  // namespace kov
