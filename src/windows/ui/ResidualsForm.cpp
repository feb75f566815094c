#include "windows/ui/ResidualsForm.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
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
  status_ = new QLabel(this);
  status_->setFixedHeight(20);
  status_->setFrameShape(QFrame::Panel);
  status_->setFrameShadow(QFrame::Sunken);
  layout->addWidget(status_);
  display_->viewport()->setMouseTracking(true);
  display_->viewport()->installEventFilter(this);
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

int TResidualsForm::LineAt(const QPoint& viewportPos) const {
  const QTextCursor c = display_->cursorForPosition(viewportPos);
  const int line = c.blockNumber();
  return line >= 0 && line < static_cast<int>(report_.Lines.size()) ? line : -1;
}

void TResidualsForm::MouseOverLine(int line) {
  const TEquationRec* e = LineEquation(line);
  const TProblemRec* p = line >= 0 ? report_.Lines[static_cast<size_t>(line)].Problem : nullptr;
  status_->setText(e ? FromEngineText(EquationVariablesText(p, e, ShowUnitsInStatus)) : QString());
}

QString TResidualsForm::StatusText() const { return status_->text(); }

void TResidualsForm::JumpToEquation(int line) { SelectEquationInEditor(LineEquation(line)); }

bool TResidualsForm::eventFilter(QObject* watched, QEvent* event) {
  if (display_ && watched == display_->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      MouseOverLine(LineAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      JumpToEquation(LineAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
      return true;
    } else if (event->type() == QEvent::ContextMenu) {
      auto* ce = static_cast<QContextMenuEvent*>(event);
      const int line = LineAt(ce->pos());
      QMenu menu(this);
      QAction* jump = menu.addAction(QStringLiteral("Jump to  Equation Window"), this, [this, line]() { JumpToEquation(line); });
      jump->setEnabled(LineEquation(line) != nullptr);
      menu.addSeparator();
      QAction* copy = menu.addAction(QStringLiteral("Copy"), display_, &QTextEdit::copy);
      copy->setEnabled(display_->textCursor().hasSelection());
      menu.addAction(QStringLiteral("Cancel"));
      menu.exec(ce->globalPos());
      return true;
    }
  }
  return TGForm::eventFilter(watched, event);
}

void TResidualsForm::ClearDisplay() {
  report_ = TResidualsReport{};
  display_->clear();
  status_->clear();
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
