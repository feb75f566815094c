/*
 * Turns a text, input or output item, or one line of a drop-down list, into positioned runs,
 * accent marks and rectangles, without drawing anything. LayoutTextItem composes the item's text
 * and either measures it as one plain run or passes it through PrepareFormattedText, which
 * rewrites accent words as escapes, to TFormattedLayout, which reads it one character at a time.
 * LayoutListLine sends a list line straight to the same class with its own escape rules. Layout
 * leaves the item unchanged; KeepTextItemLayout stores the measured bounds and offsets in it
 * afterwards, and the next layout starts from those.
 */
#include "diagram/DiagramPaint.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/NameDisplay.h"
#include "core/TextUtil.h"
#include "diagram/DiagramValues.h"
#include "core/Rounding.h"

namespace kov {

namespace {

constexpr char EnDash = '\x96';
constexpr char SymbolInfinity = '\xA5';

int Scaled(double scale, int n) { return RoundHalfAwayToInt(scale * n); }

// Only the characters of s are upper-cased, so word must be given in capitals. A position at or
// past the end of s yields false unless word is empty.
bool StartsNoCase(const std::string& s, size_t at, const char* word) {
  for (size_t k = 0; word[k]; ++k)
    if (at + k >= s.size() || UpCase1252(s[at + k]) != word[k]) return false;
  return true;
}

// Works on a copy because MakeDisplayName rewrites the string it is given; only its symbol flag
// matters here.
bool IsGreekName(const std::string& name) {
  if (name.empty()) return false;
  std::string d = name;
  bool symbol = false;
  MakeDisplayName(d, 30, symbol);
  return symbol;
}

// The base name of a display text: up to the first "_" or "=", blanks trimmed.
std::string BaseName(const std::string& text) {
  const size_t end = text.find_first_of("_=");
  return TrimBlanks(text.substr(0, end));
}

// Lays out the formatted path of Text into runs and marks. A line of an
// owner-drawn drop-down list (ListLine) has escapes of its own: text
// between single quotes as it stands, "\s" to "\n" in the Symbol font, no
// "\:", a dot as large as the font, "-" ending any subscript or
// superscript, a Greek name as subscript drawn as the letter, and
// character 1 returning to the normal font.
class TFormattedLayout {
 public:
  // The metrics, context and output are held by reference and must outlive the layout. The dot
  // radius is at least 1; for a list line the font size is divided as an integer first, so size 20
  // at scale 1 gives 2.
  TFormattedLayout(const TDiagramTextMetrics& m, const TDiagramTextContext& c, TTextItemLayout& out,
                   bool listLine = false, int fontSize = 0)
      : m_(m), c_(c), out_(out), lineHeight_(m.Height()), listLine_(listLine),
        dotRadius_(std::max(1, RoundHalfAwayToInt(listLine ? fontSize / 8 * c.Scale : c.Scale))) {}

  // One pass over the text; a case that consumes more than its own character advances i itself.
  // Position, mode and flags are members, so a second call continues where the first ended, which
  // LayoutTextItem uses to draw a Greek letter ahead of the rest. The tests before the switch are
  // ordered: quoted text hides the stale marker and all escapes, and a Symbol run hides everything
  // but its end.
  void Run(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const char ch = text[i];
      const char next = i + 1 < text.size() ? text[i + 1] : '\0';
      if (listLine_ && (quoted_ || ch == '\'')) {
        if (ch == '\'') quoted_ = !quoted_;
        else Put(std::string(1, ch));
        continue;
      }
      if (ch == StaleMarker) {
        if (listLine_) {
          mode_ = Normal;
          symbolRun_ = false;
        } else {
          stale_ = !stale_;
        }
        continue;
      }
      if (symbolRun_) {
        const bool ends = ch == '\\' && (!listLine_ || next == 'n');
        if (ends) {
          symbolRun_ = false;
          // Skips the "n" of "\n"; elsewhere a single backslash ends the run and the character
          // after it is read normally.
          if (listLine_) ++i;
        } else {
          Put(std::string(1, ch), true);
        }
        continue;
      }
      switch (ch) {
        case '_':
          if (mode_ == Super || mode_ == SuperU) {
            // The subscript stands under the superscript just drawn.
            u_ = superStart_;
            mode_ = Sub;
          } else if (mode_ == Sub || mode_ == SubD) {
            if (next == '@') {
              mode_ = Normal;
              ++i;
            } else {
              // A second "_" inside a subscript separates indices: "x_1_2" shows x with the
              // subscript "1,2".
              Put(",");
            }
          } else if (next == '@') {
            // "_@" returns to the normal font; a display form such as
            // DELTA's carries it with no subscript open.
            ++i;
          } else {
            mode_ = Sub;
            if (StartsNoCase(text, i + 1, "INFINITY")) {
              Put(std::string(1, SymbolInfinity), true);
              // i stands on the "_", so adding 8 leaves it on the last letter of the word and the
              // loop's own step passes it.
              i += 8;
            } else if (listLine_) {
              i += GreekSubscript(text, i + 1);
            }
          }
          continue;
        case '^':
        case '|':
          // The position is remembered so that a following "_" can go back to it and set the
          // subscript below the superscript.
          mode_ = Super;
          superStart_ = u_;
          afterSuperStart_ = true;
          continue;
        case '\\':
          switch (next) {
            case 'u': mode_ = SuperU; superStart_ = u_; afterSuperStart_ = true; ++i; continue;
            case 'd': mode_ = SubD; ++i; continue;
            case 's': symbolRun_ = true; ++i; continue;
            case '_': Mark(TDiagramMarkKind::Bar); ++i; continue;
            case '^': Mark(TDiagramMarkKind::Hat); ++i; continue;
            case '.': Mark(TDiagramMarkKind::Dot); ++i; continue;
            case ':':
              if (listLine_) break;
              Mark(TDiagramMarkKind::DoubleDot);
              ++i;
              continue;
            case 'n':
              if (!listLine_) break;
              ++i;
              continue;
            default: break;
          }
          // An escape not known here shows its backslash; the character after it is then read on
          // its own.
          Put("\\");
          continue;
        case ' ':
        case '/':
        case ']':
          mode_ = Normal;
          Put(std::string(1, ch));
          // With "T = 5" the "=" case first sets the value offset just behind "T =", and this
          // blank moves it on to where the 5 starts.
          if (ch == ' ' && valueOffsetPending_) {
            out_.ValueOffset = u_;
            valueOffsetPending_ = false;
          }
          continue;
        case '=':
          // A small gap keeps the equals sign clear of the raised text before it.
          if (mode_ == Super || mode_ == SuperU) u_ += Scaled(c_.Scale, 2);
          mode_ = Normal;
          Put("=");
          out_.ValueOffset = u_;
          valueOffsetPending_ = next == ' ';
          continue;
        case '-':
        case '\xB7': {
          const bool firstAfterU = mode_ == SuperU && afterSuperStart_;
          const bool afterUOrParen = ch == '-' && (prev_ == 'u' || prev_ == '(');
          if (mode_ == SubD || (listLine_ && ch == '-')) mode_ = Normal;
          if ((mode_ == Super || mode_ == SuperU) && !firstAfterU && !afterUOrParen) mode_ = Normal;
          // After "=" or a blank the character is taken as a sign and drawn as the longer en dash,
          // as in "T = -5".
          Put(std::string(1, (prev_ == '=' || prev_ == ' ') ? EnDash : ch));
          continue;
        }
        case SymbolInfinity:
          Put(std::string(1, ch), true);
          continue;
        default:
          Put(std::string(1, ch));
      }
    }
  }

  int Width() const { return u_; }

 private:
  enum Mode { Normal, Sub, Super, SubD, SuperU };

  // Appends text at the current position in the font and height that the mode calls for, then
  // advances. Text that continues the last run with equal font, height and stale state is merged
  // into it. The extent, height and case of this piece are remembered for a Mark that may follow.
  void Put(const std::string& s, bool symbol = false) {
    TDiagramRunFont f;
    f.Small = mode_ != Normal;
    f.Symbol = symbol || symbolRun_;
    std::string shown = s;
    // On paper, stale values become asterisks, one for each character, and it is the asterisks
    // that are measured.
    if (stale_ && c_.Printing) shown.assign(s.size(), '*');
    const int w = m_.Width(shown, f);
    int v = 0;
    // V grows downward: with a line height of 16 a subscript lies 6 below the line and a
    // superscript 6 above it.
    if (mode_ == Sub || mode_ == SubD) v = lineHeight_ * 3 / 8;
    if (mode_ == Super || mode_ == SuperU) v = -lineHeight_ * 3 / 8;
    // A run is measured whole, as plain text is: a value drawn as one of an
    // earlier solution is as wide as when it is current.
    TDiagramTextRun* last = out_.Runs.empty() ? nullptr : &out_.Runs.back();
    int end = u_ + w;
    // The width test fails when the position was moved, by the gap before "=" or by a subscript
    // going back under a superscript, so such text starts a run of its own.
    if (last && last->Font == f && last->V == v && last->Stale == stale_ && last->U + m_.Width(last->Text, f) == u_) {
      last->Text += shown;
      end = last->U + m_.Width(last->Text, f);
    } else {
      out_.Runs.push_back({u_, v, shown, f, stale_});
    }
    lastU1_ = u_;
    lastU2_ = end;
    lastV_ = v;
    lastCapital_ = !s.empty() && std::isupper(static_cast<unsigned char>(s.back()));
    prev_ = s.empty() ? prev_ : s.back();
    u_ = end;
    afterSuperStart_ = false;
  }

  // A subscript of a list line that names a Greek letter shows the letter;
  // returns the characters taken.
  size_t GreekSubscript(const std::string& text, size_t at) {
    size_t end = at;
    while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
    std::string display = text.substr(at, end - at);
    bool greek = false;
    if (!display.empty()) MakeDisplayName(display, 30, greek);
    if (!greek || display.empty()) return 0;
    Put(display.substr(0, 1), true);
    if (display.size() > 1) Put(display.substr(1));
    return end - at;
  }

  // An accent belongs to the piece put last, usually one character, so its escape must follow the
  // letter: "Q\." puts a dot on Q. The position does not advance.
  void Mark(TDiagramMarkKind kind) {
    TDiagramTextMark k;
    k.Kind = kind;
    k.U1 = lastU1_;
    k.U2 = lastU2_;
    k.V = lastV_;
    k.Radius = dotRadius_;
    k.Capital = lastCapital_;
    out_.Marks.push_back(k);
  }

  const TDiagramTextMetrics& m_;
  const TDiagramTextContext& c_;
  TTextItemLayout& out_;
  int lineHeight_;
  bool listLine_;
  int dotRadius_;
  bool quoted_ = false;
  int u_ = 0;
  Mode mode_ = Normal;
  int superStart_ = 0;
  bool afterSuperStart_ = false;
  bool stale_ = false;
  bool symbolRun_ = false;
  bool valueOffsetPending_ = false;
  int lastU1_ = 0, lastU2_ = 0, lastV_ = 0;
  bool lastCapital_ = false;
  // The last character passed to Put, not the last one read; markup characters leave it unchanged.
  char prev_ = '\0';
};

}  // namespace

// A stale marker calls for formatting even when formatted names are off, since the plain path
// would pass the marker on as a character to draw.
bool TextNeedsFormatting(const std::string& text, bool formattedNames) {
  if (text.find(StaleMarker) != std::string::npos) return true;
  if (!formattedNames) return false;
  if (text.find_first_of("_|^\\") != std::string::npos) return true;
  if (StartsNoCase(text, 0, "DELTA")) return true;
  return IsGreekName(BaseName(text));
}

namespace {

// T[2] = ... shows T with the subscript 2: the element's index becomes a
// subscript before anything looks for markup.
std::string SubscriptArrayElement(const std::string& text, bool formattedNames) {
  std::string s = text;
  if (formattedNames) {
    const size_t eq = s.find(" = ");
    const size_t open = s.find('[');
    // "T[2] = 5" becomes "T_2 = 5". Brackets that come after the first " = ", or in a text without
    // one, stay as they are.
    if (open != std::string::npos && eq != std::string::npos && open < eq) {
      s[open] = '_';
      const size_t close = s.find(']', open);
      if (close != std::string::npos) s.erase(close, 1);
    }
  }
  return s;
}

}  // namespace

// Accent words match in any case, so "m_dot" becomes "m\.". "|MINUS" turns into an en dash rather
// than "-" because Run would end the superscript at a hyphen, while an en dash stays raised.
std::string PrepareFormattedText(const std::string& text, bool formattedNames) {
  std::string s = SubscriptArrayElement(text, formattedNames);
  static const struct {
    const char* Word;
    const char* Escape;
  } accents[] = {{"_DDOT", "\\:"}, {"_DOT", "\\."}, {"_BAR", "\\_"}, {"_HAT", "\\^"},
                 {"|STAR", "*"},   {"|PLUS", "|+"}, {"|MINUS", "|\x96"}};
  for (const auto& a : accents) {
    const std::string word = a.Word;
    // Positions found in the upper-cased copy are applied to s, so upper-casing must keep the
    // length. The search resumes behind the inserted escape.
    for (size_t at = 0; (at = UpperCase1252(s).find(word, at)) != std::string::npos;) {
      s.replace(at, word.size(), a.Escape);
      at += std::string(a.Escape).size();
    }
  }
  return s;
}

// Returns the width of the line and replaces the contents of runs and marks. Only the scale is set
// in the context; the other settings keep their defaults.
int LayoutListLine(const std::string& line, const TDiagramTextMetrics& metrics, int fontSize, double scale,
                   std::vector<TDiagramTextRun>& runs, std::vector<TDiagramTextMark>& marks) {
  TDiagramTextContext c;
  c.Scale = scale;
  TTextItemLayout out;
  TFormattedLayout layout(metrics, c, out, true, fontSize);
  layout.Run(line);
  runs = std::move(out.Runs);
  marks = std::move(out.Marks);
  return layout.Width();
}

TTextItemLayout LayoutTextItem(const TDiagramTextRec& item, const TDiagramTextContext& c,
                               const TDiagramTextMetrics& m) {
  TTextItemLayout out;
  out.Visible = TextItemVisible(item, c.RunMode);
  if (!out.Visible) return out;
  const TTextItemParts parts = ComposeTextItem(item, c.FormattedNames);
  if (parts.Nothing) {
    out.Nothing = true;
    return out;
  }
  const TIntRect at = TextItemRect(item, c.RunMode);
  out.Color = TextItemColor(item, c.RunMode);
  out.Vertical = item.Vertical != 0;
  const int height = m.Height();
  const TDiagramRunFont plain;
  int width = 0;

  if (item.Kind == dkInput && item.HasDropDown) {
    // The name part, then the list.
    out.DropDown = true;
    const std::string name = parts.Name;
    // A name of one blank draws nothing but still reserves 9 scaled units before the list.
    out.ValueOffset = name == " " ? Scaled(c.Scale, 9) : m.Width(name, plain);
    if (name != " ") out.Runs.push_back({0, 0, name, plain, false});
    width = out.ValueOffset + c.DropDownWidth;
    out.DropDownAt = {at.Left + out.ValueOffset, at.Top + height / 2};
    // For print or a picture the selected line and a box around it are laid out as well. The index
    // is clamped to the list, an empty list gives an empty line, and an owner-drawn line is cut at
    // "//".
    if (c.Printing || c.ToPicture) {
      out.DropDownBox = true;
      std::string line;
      if (!item.DropDownStrings.empty()) {
        const size_t k = static_cast<size_t>(
            std::clamp<int>(item.DropDownIndex, 0, static_cast<int>(item.DropDownStrings.size()) - 1));
        line = item.DropDownStrings[k];
        if (item.OwnerDraw) line = line.substr(0, line.find("//"));
      }
      out.DropDownText = line;
      const int x = at.Left + out.ValueOffset + Scaled(c.Scale, 6);
      out.DropDownTextAt = {x, at.Top};
      out.DropDownBoxRect = {x - Scaled(c.Scale, 6), at.Top - Scaled(c.Scale, 3),
                             x + m.Width(line, plain) + Scaled(c.Scale, 12), at.Top + height + Scaled(c.Scale, 3)};
    }
  } else {
    // Array elements are converted before the test below, so that "T[2] = 5" is recognised as
    // needing formatting by its new "_".
    const std::string text = SubscriptArrayElement(parts.Text(), c.FormattedNames);
    // The value of a string variable is kept plain, as its characters could otherwise be read as
    // markup.
    const bool formatted = !c.MeasuringOnly && !parts.StringVar && TextNeedsFormatting(text, c.FormattedNames);
    out.Formatted = formatted;
    if (formatted) {
      std::string rest = PrepareFormattedText(text, c.FormattedNames);
      TFormattedLayout f(m, c, out);
      if (c.FormattedNames) {
        // A Greek base name is drawn in the Symbol font at the start.
        const size_t end = rest.find_first_of("_=");
        std::string base = rest.substr(0, end);
        // Only trailing blanks are trimmed, so base.size() remains a valid offset into rest and
        // the blanks before "=" are kept.
        const size_t trimmed = base.find_last_not_of(' ');
        base = trimmed == std::string::npos ? std::string() : base.substr(0, trimmed + 1);
        std::string display = base;
        bool symbol = false;
        if (!display.empty()) MakeDisplayName(display, 30, symbol);
        if (symbol && !display.empty()) {
          f.Run(std::string("\\s") + display[0] + "\\");
          rest = display.substr(1) + rest.substr(base.size());
        }
      }
      f.Run(rest);
      width = f.Width();
    } else {
      const std::string shown = text == " " ? std::string() : text;
      width = text == " " ? Scaled(c.Scale, 9) : m.Width(shown, plain);
      if (!shown.empty()) out.Runs.push_back({0, 0, shown, plain, false});
      out.ValueOffset = m.Width(parts.Name, plain);
    }
    if (item.Kind == dkInput) out.UnitsWidth = parts.Units.empty() ? 0 : m.Width(parts.Units, plain);
  }

  // The rectangle: horizontal from the left and top; vertical upward from the bottom.
  if (out.Vertical) {
    // The text's width becomes the height of the rectangle. With top 50, width 80 and no measured
    // bottom, the bottom is 130; once a bottom is stored it stays fixed and the top moves with the
    // width.
    const int bottom = at.Bottom == 9999 ? at.Top + width : at.Bottom;
    out.Rect = {at.Left, bottom - width, at.Left + height, bottom};
    out.Origin = {at.Left, bottom};
  } else {
    out.Rect = {at.Left, at.Top, at.Left + width, at.Top + height};
    out.Origin = {at.Left, at.Top};
  }
  if (item.Opaque && !item.HasDropDown) {
    out.Fill = true;
    out.FillRect = {out.Rect.Left - 2, out.Rect.Top - 2, out.Rect.Right + 2, out.Rect.Bottom + 2};
  }
  if (parts.ValueBox && !out.Vertical) {
    const int valueWidth = m.Width(parts.Value, plain);
    const int x = at.Left + out.ValueOffset;
    out.ValueRect = {x, at.Top, x + valueWidth, at.Top + height};
    const int d = Scaled(c.Scale, 3);
    out.ValueBox = true;
    out.ValueBoxRect = {x - d, at.Top - d, x + valueWidth + d, at.Top + height + d};
  }
  // The test reads the stored bounds, not the ones just computed, so an unmeasured item has no
  // frame until KeepTextItemLayout has stored its edges.
  if (item.Framed && item.Bounds.Right != 9999 && item.Bounds.Bottom != 9999) {
    out.Frame = true;
    out.FrameRect = {out.Rect.Left - 2, out.Rect.Top - 2, out.Rect.Right + 2, out.Rect.Bottom + 2};
  }

  // What the item keeps: the drawn rectangle in edit mode; in run mode its
  // stored left and top with the drawn size. An edge not measured before
  // gets 2 pixels to spare.
  const int w = out.Rect.Right - out.Rect.Left, h = out.Rect.Bottom - out.Rect.Top;
  TIntRect kept = c.RunMode ? TIntRect{item.Bounds.Left, item.Bounds.Top, item.Bounds.Left + w, item.Bounds.Top + h}
                            : out.Rect;
  if (item.Bounds.Right == 9999) kept.Right += 2;
  if (item.Bounds.Bottom == 9999) kept.Bottom += 2;
  // Bounds are stored as 16-bit numbers, so edges beyond that range are held at its limits instead
  // of wrapping.
  auto to16 = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  out.NewBounds = {to16(kept.Left), to16(kept.Top), to16(kept.Right), to16(kept.Bottom)};
  return out;
}

// A hidden or empty item returns from layout before anything is measured; storing that result
// would overwrite its bounds with unmeasured ones.
void KeepTextItemLayout(TDiagramTextRec& item, const TTextItemLayout& layout) {
  if (!layout.Visible || layout.Nothing) return;
  item.Bounds = layout.NewBounds;
  item.ValueOffset = static_cast<int16_t>(layout.ValueOffset);
  item.UnitsWidth = static_cast<int16_t>(layout.UnitsWidth);
}

}  // namespace kov
