/*
 * Turns a plot text item into a box, runs of text and accent marks that a painter can place.
 * LayoutTextMarkup first measures the text as written and settles the box for its orientation. A
 * text with codes then goes through TMarkupWalk, which moves a pen along the reading direction and
 * appends runs and marks to the layout it was given. The walk reads LineHeight and Style from that
 * layout, so both must be set before it starts. Afterwards the pen's extents correct the box of a
 * horizontal or vertical item.
 */
#include "plot/TextMarkup.h"

#include <string_view>
#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "core/Rounding.h"

namespace kov {

namespace {

bool IsBreakCode(const std::string& text, size_t i) {
  return text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'm' || text[i + 1] == 'M');
}

// The text between line breaks.
std::vector<std::string> MarkupLines(const std::string& text) {
  // Starting with one empty line makes the break count lines.size() - 1 even for an empty text:
  // "a\mb" gives two lines and one break.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsBreakCode(text, i)) {
      lines.emplace_back();
      ++i;
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Walks the codes of one item and places its runs along the frame.
class TMarkupWalk {
 public:
  TMarkupWalk(const TMarkupItem& item, const TMarkupOptions& options, const TMarkupMetrics& metrics,
              TMarkupLayout& out)
      : item_(item), options_(options), metrics_(metrics), out_(out) {
    cur_ = ItemFont();
  }

  void Run() {
    const std::string& t = item_.Text;
    size_t i = 0;
    while (i < t.size()) {
      const char c = t[i];
      if (c == '\\') {
        i = Code(i);
        continue;
      }
      if (c == '_') {
        // With ',' as separator "a_1_2" shows a and the subscript "1,2"; the second underscore
        // opens no deeper level.
        if (underscoreSub_) {
          Put(std::string(1, options_.ListSeparator));
        } else {
          BeginSubscript();
          underscoreSub_ = true;
          subText_.clear();
        }
      } else if (c == ' ' || c == '=') {
        // The subscript ends before the character is put, so the blank or "=" itself stands on the
        // base line in the item's font.
        if (underscoreSub_) EndUnderscoreSubscript();
        Put(std::string(1, c));
      } else if (c == ')') {
        // "f(x_1)" closes the subscript at ")", since no parenthesis was opened inside it; in
        // "x_(1)" the collected text holds "(" and the ")" stays in the subscript.
        if (underscoreSub_ && subText_.find('(') == std::string::npos) EndUnderscoreSubscript();
        Put(")");
      } else {
        Put(std::string(1, c));
      }
      ++i;
    }
    // The last line has no break code after it, so its width is taken here.
    widest_ = std::max(widest_, u_);
  }

  int FinalU() const { return u_; }
  int Widest() const { return widest_; }
  int FarthestU() const { return farthest_; }
  int Breaks() const { return breaks_; }

 private:
  // Takes the style from the layout, not from the item, so bold, italic and underline toggles
  // outlive a return to the item's font.
  TMarkupFont ItemFont() const { return {item_.Font.Face, item_.Font.Size, out_.Style, item_.Font.Color}; }
  int Width(const std::string& s) const { return s.empty() ? 0 : metrics_.Width(cur_, s); }

  // Extends the last run when font and V match and the pen stands at its end. The joined text is
  // measured again as a whole, because the widths of single characters need not add up to the
  // width of the run.
  void Put(const std::string& s) {
    if (!out_.Pieces.empty()) {
      TMarkupPiece& last = out_.Pieces.back();
      if (last.Font == cur_ && last.V == v_ && last.U + metrics_.Width(last.Font, last.Text) == u_) {
        last.Text += s;
        u_ = last.U + metrics_.Width(last.Font, last.Text);
        Advanced(s);
        return;
      }
    }
    out_.Pieces.push_back({u_, v_, s, cur_});
    u_ += Width(s);
    Advanced(s);
  }
  void Advanced(const std::string& s) {
    farthest_ = std::max(farthest_, u_);
    if (underscoreSub_) subText_ += s;
  }

  // The smaller font of a level and its base line across the frame.
  void BeginSubscript() {
    // Sizes start from the item's font, so nested levels do not shrink further: 15 points give 13,
    // 16 give 12. With a line height of 16 the run lies 6 pixels lower.
    const int size = item_.Font.Size;
    cur_ = ItemFont();
    cur_.Size = size <= 15 ? size - 2 : 3 * size / 4;
    v_ = v0_ + 3 * out_.LineHeight / 8;
  }
  void BeginSuperscript() {
    // Here 14 points give 12 and 15 give 11; a line height of 16 raises the run by 4 pixels.
    const int size = item_.Font.Size;
    cur_ = ItemFont();
    cur_.Size = size <= 14 ? size - 2 : 3 * size / 4;
    v_ = v0_ - 3 * out_.LineHeight / 12;
  }
  void BackToItemFont() {
    cur_ = ItemFont();
    v_ = v0_;
  }
  void EndUnderscoreSubscript() {
    underscoreSub_ = false;
    BackToItemFont();
  }
  // "\" with an unlisted character: the innermost level ends; with none
  // active every level is off and the item's own font comes back.
  void EndLevel() {
    // The order of the tests is fixed and does not follow the order of opening; whichever flag is
    // cleared, font and V go back to the item's.
    if (underscoreSub_) underscoreSub_ = false;
    else if (subD_) subD_ = false;
    else if (sup_) sup_ = false;
    BackToItemFont();
  }
  void Reset() {
    underscoreSub_ = subD_ = sup_ = false;
    BackToItemFont();
  }
  void SetStyleBit(int bit, bool on) {
    // Stored in the layout as well, so the next ItemFont() call and the caller see the changed
    // style.
    out_.Style = on ? (out_.Style | bit) : (out_.Style & ~bit);
    cur_.Style = out_.Style;
  }

  // The font codes at J ("s", "n", "fnD", "fsDD", "fcDD"); the characters
  // they take, 0 when there is none.
  size_t FontCode(size_t j) {
    // On a result of 0 nothing has been changed, so the caller can treat the character as ordinary
    // text.
    const std::string& t = item_.Text;
    if (j >= t.size()) return 0;
    if (t[j] == 's') {
      // The size is the item's even inside a subscript, while V stays where it is.
      cur_ = {8, item_.Font.Size, cur_.Style, cur_.Color};
      return 1;
    }
    if (t[j] == 'n') {
      Reset();
      return 1;
    }
    if (t[j] != 'f' || j + 2 >= t.size()) return 0;
    const char what = t[j + 1];
    if (what == 'n' && t[j + 2] >= '0' && t[j + 2] <= '7') {
      cur_.Face = t[j + 2] - '0';
      return 3;
    }
    // Two digits are required: "fs09" sets 9 points, "fs9" followed by a letter is no code.
    // Colours stop at 19.
    if (j + 3 >= t.size() || !IsDigit(t[j + 2]) || !IsDigit(t[j + 3])) return 0;
    const int number = (t[j + 2] - '0') * 10 + (t[j + 3] - '0');
    if (what == 's') {
      cur_.Size = number;
      return 4;
    }
    if (what == 'c' && (t[j + 2] == '0' || t[j + 2] == '1')) {
      cur_.Color = number;
      return 4;
    }
    return 0;
  }

  // The span runs from the last \1, or from the line's start without one, to the pen. The mark
  // stays set, so a second accent can start at the same place. Item size 24 at scale 1 gives a dot
  // of radius 2.
  void Mark(TMarkupMarkKind kind) {
    const bool capital = !item_.Text.empty() && item_.Text[0] >= 'A' && item_.Text[0] <= 'Z';
    const Extended s = options_.DrawScale;
    TMarkupMark m;
    m.Kind = kind;
    m.U1 = mark_ != -999 ? mark_ : 0;
    m.U2 = u_;
    m.Color = item_.Font.Color;
    switch (kind) {
      case TMarkupMarkKind::OverBar:
        m.V = v0_ + (capital ? 0 : 1);
        m.Size = std::max(1, RoundHalfEvenToInt(s));
        break;
      case TMarkupMarkKind::Hat:
        m.V = v0_ + RoundHalfEvenToInt(s);
        m.Size = std::max(1, RoundHalfEvenToInt(s));
        break;
      case TMarkupMarkKind::Dot:
        m.V = v0_ + (capital ? 0 : 1);
        m.Size = RoundHalfEvenToInt(item_.Font.Size * s / 12);
        break;
    }
    out_.Marks.push_back(m);
  }

  // The code at I (a backslash); where the walk goes on.
  size_t Code(size_t i) {
    const std::string& t = item_.Text;
    if (i + 1 >= t.size()) {
      EndLevel();
      return i + 1;
    }
    const char c = t[i + 1];
    switch (c) {
      case '1': mark_ = u_; return i + 2;
      case '_':
      case '^':
      case '.': {
        Mark(c == '_' ? TMarkupMarkKind::OverBar : c == '^' ? TMarkupMarkKind::Hat : TMarkupMarkKind::Dot);
        // The next character may carry a font code; anything else ends the
        // innermost level and is shown.
        const size_t taken = FontCode(i + 2);
        if (taken == 0) EndLevel();
        return i + 2 + taken;
      }
      case 'm':
      case 'M':
        // Open levels survive the break: v0_ and v_ move down together, so a subscript keeps its
        // distance from the base line.
        widest_ = std::max(widest_, u_);
        u_ = 0;
        v0_ += out_.LineHeight;
        v_ += out_.LineHeight;
        ++breaks_;
        return i + 2;
      case 'b':
      case 'B':
        // Inside a level bold is not toggled: the code leaves the switch, ends the level and shows
        // the letter.
        if (underscoreSub_ || subD_ || sup_) break;
        bold_ = !bold_;
        SetStyleBit(1, bold_);
        return i + 2;
      case 'i':
      case 'I':
        italic_ = !italic_;
        SetStyleBit(2, italic_);
        return i + 2;
      case '-':
        underline_ = !underline_;
        SetStyleBit(4, underline_);
        return i + 2;
      case 'u':
        // Leaves two pixels of room between italic text and the shifted run.
        if (italic_) u_ += 2;
        BeginSuperscript();
        sup_ = true;
        return i + 2;
      case 'd':
        if (italic_) u_ += 2;
        BeginSubscript();
        subD_ = true;
        return i + 2;
      default:
        if (const size_t taken = FontCode(i + 1)) return i + 1 + taken;
        break;
    }
    EndLevel();
    return i + 1;  // the character after the backslash is shown
  }

  const TMarkupItem& item_;
  const TMarkupOptions& options_;
  const TMarkupMetrics& metrics_;
  TMarkupLayout& out_;
  TMarkupFont cur_;
  // The pen (u_, v_) and the base line v0_ of the current line; v_ differs from v0_ inside a
  // shifted level.
  int u_ = 0, v_ = 0, v0_ = 0;
  int widest_ = 0, farthest_ = 0, breaks_ = 0;
  // -999 stands for no mark yet, because 0 is a real position.
  int mark_ = -999;
  bool underscoreSub_ = false, subD_ = false, sup_ = false;
  bool bold_ = false, italic_ = false, underline_ = false;
  std::string subText_;
};

}  // namespace

// "x\d1\n_2" becomes "x12". A code outside the list loses just its backslash, so "\fs12a" is
// measured as "fs12a".
std::string StripMarkupCodes(const std::string& text) {
  static constexpr std::string_view paired = "ibmdu_^.-n";
  std::string s;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      if (i + 1 < text.size() && paired.find(text[i + 1]) != std::string::npos) ++i;
      continue;
    }
    s += text[i];
  }
  s.erase(std::remove(s.begin(), s.end(), '_'), s.end());
  return s;
}

TMarkupLayout LayoutTextMarkup(const TMarkupItem& item, const TMarkupOptions& options,
                               const TMarkupMetrics& metrics) {
  TMarkupLayout out;
  out.Rect = item.Rect;
  out.VerticalExtent = item.VerticalExtent;
  out.Style = item.Font.Style;
  const std::string& text = item.Text;
  // Measured with the codes still in the text; a coded horizontal or vertical item gets its
  // reading length from the walk below.
  const int c = text.empty() ? 0 : metrics.Width(item.Font, text);
  const int e = text.empty() ? 0 : metrics.Height(item.Font, text);
  out.LineHeight = e;
  const std::vector<std::string> lines = item.AsWritten ? std::vector<std::string>{text} : MarkupLines(text);
  const int breaks = static_cast<int>(lines.size()) - 1;
  TIntRect& r = out.Rect;

  int width = c;
  int height = e;
  // Lines of a vertical item lie side by side: the width is one line height per line, the height
  // that of the longest stripped line.
  if (item.Orientation == 1) {
    int w = 0;
    for (const std::string& line : lines) {
      const std::string plain = item.AsWritten ? line : StripMarkupCodes(line);
      if (!plain.empty()) w = std::max(w, metrics.Width(item.Font, plain));
    }
    int extent;
    if (std::fabs(options.DrawScale - 1) < 1E-9L && r.Left != 999) {
      extent = w;
      // What a later drawing at another scale stretches: the height measured
      // on the screen (the text's own extent while the box is unmeasured).
      out.VerticalExtent = static_cast<int16_t>(r.Bottom > 998 ? w : r.Bottom - r.Top);
    } else {
      // The extent kept from the screen is scaled: 80 at scale 2.5 gives 200.
      extent = RoundHalfEvenToInt(out.VerticalExtent * options.DrawScale);
    }
    width = e * (1 + breaks);
    height = extent;
  } else if (item.Orientation == 2) {
    out.VerticalExtent = static_cast<int16_t>(c);
    const Extended angle = item.Angle * 3.14159265358979323846L / 180;
    // The length gets one line height and 1% of slack. With c = 84, a line height of 16 and 90
    // degrees, l is 101 and the height becomes 2 - 101 = -99, which puts an unmeasured Bottom
    // above Top for climbing text; the width falls back to ScreenCharWidth.
    const Extended l = 1.01L * (c + options.ScreenLineHeight);
    height = RoundHalfEvenToInt(l * std::fabs(std::sin(angle)));
    if (item.Angle > 0) height = 2 - height;
    width = std::max(RoundHalfEvenToInt(l * std::cos(angle)), options.ScreenCharWidth);
  }

  // The box stays inside the window, below the plot tabs.
  if (r.Left < 0) r.Left = 0;
  // An unmeasured Bottom of 999 can only grow here, so the test against 998 below still recognises
  // it.
  if (r.Top < options.TabStripHeight) {
    const int down = options.TabStripHeight - r.Top;
    r.Top += down;
    r.Bottom += down;
  }
  r.Right = r.Left + width + 1;
  // A measured Bottom is kept. Breaks add height to a horizontal item alone; a vertical one has
  // them in its width.
  if (r.Bottom > 998) r.Bottom = r.Top + height + 1 + (item.Orientation == 0 ? e * breaks : 0);

  switch (item.Orientation) {
    case 0: out.Origin = {r.Left, r.Top}; out.Angle = 0; break;
    case 1: out.Origin = {r.Left, r.Bottom}; out.Angle = 90; break;
    // Text turned clockwise extends to the left of its origin, so the origin moves right by the
    // text height.
    default: out.Origin = {item.Angle < 0 ? r.Left + e : r.Left, r.Top}; out.Angle = item.Angle; break;
  }

  const bool coded = text.find('_') != std::string::npos || text.find('\\') != std::string::npos;
  if (!coded || !options.DisplaySubscripts || item.AsWritten) {
    out.Plain = true;
    if (!text.empty()) out.Pieces.push_back({0, 0, text, item.Font});
    return out;
  }

  TMarkupWalk walk(item, options, metrics, out);
  walk.Run();
  if (item.Orientation == 0) {
    r.Right = r.Left + std::max(walk.FinalU(), walk.Widest());
  } else if (item.Orientation == 1) {
    // Bottom is the fixed edge because the origin lies there, so a new length moves Top.
    r.Top = r.Bottom - (walk.Breaks() > 0 ? walk.FarthestU() : walk.FinalU());
  }
  return out;
}

std::string ValueDisplayText(const std::string& name, Extended value, TDisplayFormat format,
                             const std::string& units, bool showName, bool showUnits) {
  std::string s;
  if (showName) s = name + "=";
  s += FormatNumber(value, format);
  if (showUnits) s += " [" + (units.empty() ? std::string(" ") : units) + "]";
  return s;
}

// At x = 100 a text 40 wide counts as 44: centred it starts at 78, right-aligned at 56. Other
// values of H and V leave the coordinate as it is.
TIntPoint AlignedTextCorner(int x, int y, int width, int height, int h, int v) {
  const int w = width + 4;
  if (h == 2) x -= w / 2;
  else if (h == 3) x -= w;
  if (v == 2) y -= height / 2;
  else if (v == 3) y -= height;
  return {x, y};
}

}  // namespace kov
