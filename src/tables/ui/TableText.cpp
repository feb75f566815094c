#include "tables/ui/TableText.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/Settings.h"
#include "platform/TextCodec.h"
#include "tables/TablePrintLayout.h"
#include "views/ValueText.h"

namespace kov {

namespace {

QString RunQText(const TTextRun& r) {
  if (r.Font == TRunFont::Normal) return FromEngineText(r.Text);
  QString s;
  for (const char c : r.Text) s += QChar(static_cast<char16_t>(SymbolCharToUnicode(static_cast<unsigned char>(c))));
  return s;
}

QFont RunFont(const QFont& base, const TTextRun& r) {
  if (r.Place == TRunPlace::Base || r.FullSize) return base;
  QFont small = base;
  if (base.pointSizeF() > 0) small.setPointSizeF(std::max(5.0, base.pointSizeF() - 2));
  else small.setPixelSize(std::max(7, base.pixelSize() * 3 / 4));
  return small;
}

// Where each run starts, from the first one's start; the total width.
int LayOut(const QFont& font, const TTextRuns& runs, std::vector<int>* starts) {
  int x = 0, width = 0, prevStart = 0, prevEnd = 0;
  for (const TTextRun& r : runs) {
    const QFont f = RunFont(font, r);
    const QString s = RunQText(r);
    const int w = QFontMetrics(f).horizontalAdvance(s);
    int start = x;
    if (r.Start == TRunStart::UnderPrevious) start = prevStart;
    else if (r.Start == TRunStart::OverLastChar) start = std::max(prevStart, prevEnd - w / std::max<int>(1, s.size()));
    if (starts) starts->push_back(start);
    prevStart = start;
    prevEnd = start + w;
    x = std::max(x, prevEnd);
    width = std::max(width, x);
  }
  return width;
}

}  // namespace

THeaderText TableHeaderText(TTableForm& Form, const TTableColumn* Column) {
  THeaderText t;
  const THeaderParts h = ColumnHeaderParts(Form, Column);
  const bool typeset = Settings.Preferences.Subscripts != 0;
  t.Name = TypesetName(h.Name, typeset);
  t.AutoUnits = h.AutoUnits;
  if (h.Units.empty()) return t;
  if (!h.Bracketed) {
    t.Units = {TTextRun{h.Units}};
  } else if (typeset) {
    t.Units = TypesetUnits(h.Units);
  } else {
    const std::string u = UnitsText(h.Units);
    if (!u.empty()) t.Units = {TTextRun{u}};
  }
  return t;
}

int DrawTextRuns(QPainter& p, const QFont& font, const TTextRuns& runs, int left, int width, int baseline,
                 const QColor& colour) {
  std::vector<int> starts;
  const int total = LayOut(font, runs, &starts);
  const int x0 = left + std::max((width - total) / 2, 1);
  const QFontMetrics fm(font);
  const int drop = fm.ascent() / 3, rise = fm.ascent() / 3;
  p.save();
  p.setPen(colour);
  for (size_t i = 0; i < runs.size(); ++i) {
    const TTextRun& r = runs[i];
    const QFont f = RunFont(font, r);
    int y = baseline;
    if (r.Place == TRunPlace::Sub) y += drop;
    if (r.Place == TRunPlace::Super) y -= rise;
    p.setFont(f);
    const QString s = RunQText(r);
    const int x = x0 + starts[i];
    p.drawText(x, y, s);
    if (r.Accent != TAccent::None) {
      const QRect ink = QFontMetrics(f).tightBoundingRect(s).translated(x, y);
      const int top = ink.top() - 2, cx = ink.center().x();
      switch (r.Accent) {
        case TAccent::Bar: p.drawLine(ink.left(), top, ink.right(), top); break;
        case TAccent::Hat:
          p.drawLine(cx - 3, top, cx, top - 3);
          p.drawLine(cx, top - 3, cx + 3, top);
          break;
        case TAccent::Dot: p.drawPoint(cx, top); break;
        case TAccent::DoubleDot:
          p.drawPoint(cx - 2, top);
          p.drawPoint(cx + 2, top);
          break;
        case TAccent::None: break;
      }
    }
  }
  p.restore();
  return total;
}

}  // namespace kov
