/*
 * Paints a diagnosis page as styled text and turns clicks on it into selections in the equation
 * editor. Analyse builds the page; the canvas draws its items, sizes itself to them and notes
 * where the Residuals link landed. A click goes back from canvas pixels to a page line in
 * ClickLine, which looks up that line's target and selects the variable's name or the editor line.
 */
#include "windows/ui/DebugForm.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "core/EquationEditor.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {

// The font comes by value, so underline, bold or italic set for one item does not carry over to
// the next. Styles without a case draw in plain black.
void StyleOf(int style, QPainter& p, QFont font) {
  QColor colour = Qt::black;
  switch (style) {
    case dsTitle: colour = Qt::red; font.setUnderline(true); break;
    case dsNote: colour = Qt::blue; break;
    case dsLink: colour = QColor(0, 128, 0); break;
    case dsBold: font.setBold(true); break;
    case dsGrey: colour = Qt::gray; break;
    case dsUnderlined: font.setUnderline(true); break;
    case dsItalicNote: colour = Qt::blue; font.setItalic(true); break;
    default: break;
  }
  p.setPen(colour);
  p.setFont(font);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Selects Name (whole word, any case) from editor line Line on, or the line.
void ShowVariableOrLine(const std::string& name, int line) {
  TEquationEditor& ed = EquationEditor();
  if (line < 1) line = 1;
  const int p = std::max(0, ed.LineStart(line - 1));
  const std::string text = Upper(ed.Text());
  if (!name.empty()) {
    const std::string n = Upper(name);
    for (size_t at = text.find(n, static_cast<size_t>(p)); at != std::string::npos; at = text.find(n, at + 1)) {
      // Letters, digits and underscore on either side rule a hit out: a search for T passes over
      // T1 and T_in but takes the T in 2*T.
      const bool before = at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
      const size_t e = at + n.size();
      const bool after = e >= text.size() || !(std::isalnum(static_cast<unsigned char>(text[e])) || text[e] == '_');
      if (before && after) {
        ed.ShowRange(static_cast<int>(at), static_cast<int>(e), line - 1);
        return;
      }
    }
  }
  const int end = std::min<int>(ed.LineStart(line), static_cast<int>(ed.Text().size()));
  ed.ShowRange(p, end, line - 1);
}

}  // namespace

TDebugCanvas::TDebugCanvas(TDebugForm* form) : QWidget(form), form_(form) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

void TDebugCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int lh = form_->LineHeight(), cw = form_->CharWidth();
  int x = 0, lastLine = -1, widest = 50;
  for (size_t i = 0; i < form_->page_.Items.size(); ++i) {
    const TDebugItem& item = form_->page_.Items[i];
    // A negative column continues behind the previous item on the same line, or starts a new line
    // at 0. Column 4 with 7-pixel characters starts at 28.
    if (item.Column >= 0 || item.Line != lastLine) x = std::max(0, item.Column) * cw;
    lastLine = item.Line;
    StyleOf(item.Style, p, font());
    const QString text = FromEngineText(item.Text);
    const int y = item.Line * lh;
    p.drawText(QPoint(x, y + QFontMetrics(p.font()).ascent()), text);
    const int w = QFontMetrics(p.font()).horizontalAdvance(text);
    if (static_cast<int>(i) == form_->page_.ResidualsLinkItem) form_->ResidualsLinkRect = QRect(x, y, w, lh);
    x += w;
    widest = std::max(widest, x);
  }
  const QSize want(widest + 10, lh * (form_->page_.LastLine + 3));
  // The size is known only after the items are measured. The repaint that a resize brings computes
  // the same size, so it settles.
  if (size() != want) resize(want);
}

void TDebugCanvas::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (form_->ResidualsLinkRect.contains(pos)) {
    emit form_->ResidualsRequested();
    return;
  }
  form_->ClickLine(pos.y() / form_->LineHeight(), pos.x());
}

TDebugForm::TDebugForm(QMdiArea* area) : TGForm(area) {
  Tag = wsDebug + 1;
  setWindowTitle(QStringLiteral("Debug"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  canvas_ = new TDebugCanvas(this);
  scroll_->setWidget(canvas_);
  layout->addWidget(scroll_);
  resize(732, 300);
}

TDebugForm::~TDebugForm() = default;

int TDebugForm::LineHeight() const { return QFontMetrics(canvas_->font()).height(); }
int TDebugForm::CharWidth() const { return QFontMetrics(canvas_->font()).averageCharWidth(); }

void TDebugForm::Analyse(int mode, TProblemRec* problem) {
  DebugMode = mode;
  // The pointer is not owned and later clicks use it, so the problem must outlive the page shown.
  problem_ = problem;
  static const char* captions[] = {"Debug", "Constrained Variable Information", "Check Units", "Traceback Information"};
  setWindowTitle(QString::fromLatin1(captions[std::clamp(mode, 0, 3)]));
  page_ = mode == 0 ? DiagnoseEquationCount(problem) : mode == 1 ? ConstrainedPage() : TDebugPage{};
  canvas_->update();
  canvas_->repaint();
}

void TDebugForm::ClickLine(int line, int x) {
  // The clickable width is counted in characters: at 7 pixels each, mode 1 accepts x up to 525 and
  // the other modes up to 1785.
  if (line < 0 || x > (DebugMode == 1 ? 75 : 255) * CharWidth() || !problem_) return;
  // The first target on the line decides. A variable number is looked up in the target's own
  // problem if it has one, else in the analysed problem; if that yields no variable, nothing is
  // selected.
  for (const TDebugTarget& t : page_.Targets) {
    if (t.Line != line) continue;
    if (t.Equation) {
      ShowVariableOrLine("", t.EditorLine);
    } else if (const TVariableRec* v = (t.Problem ? t.Problem : problem_)->Var(t.Variable)) {
      ShowVariableOrLine(v->Name, t.EditorLine);
    }
    return;
  }
}

}  // namespace kov
