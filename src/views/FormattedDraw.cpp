/*
 * Draws lists of measured records, one equation at a time, on whatever canvas it is given.
 * DrawFormattedEqn moves the pen to each record's box and chooses by kind between text, straight
 * strokes and large Symbol signs; text goes on to DrawUnderScoreString, which reads control
 * characters in turn and shifts the pen and font as it goes. The pen, the current font and MaxX
 * are fields shared by these routines, so a shift left open lasts until the next MoveTo. Units,
 * base size and line height must be set before a pass.
 */
#include "views/FormattedDraw.h"

#include <string_view>
#include <algorithm>
#include <cmath>

#include "core/NameDisplay.h"
#include "core/Rounding.h"

namespace kov {

// A size code outside 0..6 gets 10 points on the screen and 9 in print. The division truncates: 10
// points give 960 / 72 = 13 pixels, 18 points give 24.
int FormattedBaseSize(int sizeCode, bool printing) {
  static constexpr int Screen[] = {10, 9, 10, 12, 14, 16, 18};
  static constexpr int Printed[] = {9, 8, 9, 10, 11, 12, 14};
  int points = printing ? 9 : 10;
  if (sizeCode >= 0 && sizeCode <= 6) points = printing ? Printed[sizeCode] : Screen[sizeCode];
  return std::min(points * 96 / 72, 28);
}

// CurSize keeps the size after clamping, so that a size of 3 is recorded as 6 and a later restore
// selects the font that was really in use.
void TFormatPainter::TextSizeStyle(int size, int style) {
  size = std::clamp(size, 6, 28);
  Canvas->SetFont(size, style);
  CurSize = size;
  CurStyle = style;
}

// The pen moves by the same (dx, dy) as the stroke, so successive calls join into one outline.
// With LineHeight 16 the stroke runs 12 pixels below the pen.
void TFormatPainter::LineBy(int dx, int dy) {
  const int base = CurY + LineHeight * 3 / 4;
  Canvas->Line(CurX, base, CurX + dx, base + dy);
  CurX += dx;
  CurY += dy;
}

void TFormatPainter::DrawString(const std::string& s) {
  if (s.empty()) return;
  CurX += Canvas->DrawText(CurX, CurY, s);
  MaxX = std::max(MaxX, CurX);
}

// A small state machine: sub, sub10 and raised say which shift of the pen is in force, and later
// characters use them to undo it. The pen's height is not restored at the end, so the next record
// has to begin with MoveTo, as DrawFormattedEqn does.
void TFormatPainter::DrawUnderScoreString(std::string s, int size, bool indexArithmetic, int kind,
                                          int style, bool subSymbol, bool sub2Symbol) {
  const int startX = CurX;
  const char first = s.empty() ? ' ' : s[0];
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, "_@") == 0) s.resize(s.size() - 2);
  TextSizeStyle(size, style);
  if (!Subscripts) {
    for (char c : s) DrawString(std::string(1, c));
    return;
  }
  // At size 13 and YUnit 1 the drop is 4 pixels and the rise 2.
  const int drop = (size / 2 - 2) * YUnit;
  const int rise = (size / 2 - 4) * YUnit;
  const int third = LineHeight / 3;
  bool sub = false, sub10 = false, raised = false, blue = false, sub2Used = false;
  int raisedX = CurX;
  uint32_t colour = FormatBlack;
  auto blueAgain = [&] {
    if (blue) Canvas->SetTextColor(FormatBlue);
  };
  auto select = [&](int sz, int st) {
    TextSizeStyle(sz, st);
    blueAgain();
  };
  // Accent over what is drawn so far: the centre and the radius of a dot.
  auto dotRadius = [&] {
    const int r = RoundHalfAwayToInt((PixelsPerInch / 96) * BaseSize / 10.0);
    return std::max(r, 1);
  };
  const bool capital = first >= 'A' && first <= 'Z';
  // Plain characters are drawn together, as one run up to the next character
  // that changes the font, the colour or the pen.
  std::string run;
  // The run has to reach the canvas before a change of font, colour or pen, and before CurX is
  // read for the width under an accent.
  auto flush = [&] {
    DrawString(run);
    run.clear();
  };
  static constexpr std::string_view Special("\x05\x06\x0A\x0B\x10\x11\x18\x19'*+-/\x96" "Ee\\]_|\xA0\xA5");
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (Special.find(static_cast<char>(c)) == std::string::npos ||
        ((c == 'E' || c == 'e') && kind != bkExponentNumber)) {
      run += static_cast<char>(c);
      continue;
    }
    flush();
    switch (c) {
      case 5:
        if (sub10) { sub10 = false; CurY -= drop; }
        if (sub) { sub = false; CurY -= drop; }
        raised = true;
        TextSizeStyle(size - 3, style);
        CurY -= rise;
        blueAgain();
        continue;
      case 6:
        raised = false;
        CurY += rise;
        TextSizeStyle(size, style);
        sub = false;
        blueAgain();
        continue;
      case 10:
        sub10 = true;
        TextSizeStyle(size - 3, style);
        CurY += drop;
        blueAgain();
        continue;
      case 11:
        sub10 = false;
        CurY -= drop;
        TextSizeStyle(size, style);
        sub = false;
        blueAgain();
        continue;
      // The style itself changes here, so that later returns to full size stay in the Symbol font
      // until another code changes it.
      case 16:
        style = fsSymbol;
        select(size, fsSymbol);
        continue;
      case 17:
        style = fsPlain;
        select(size, fsPlain);
        continue;
      case 24:
        blue = true;
        style = fsPlain;
        TextSizeStyle(size, fsPlain);
        colour = FormatBlue;
        Canvas->SetTextColor(colour);
        continue;
      case 25:
        blue = false;
        style = fsPlain;
        TextSizeStyle(size, fsPlain);
        colour = FormatBlack;
        Canvas->SetTextColor(colour);
        continue;
      case '\'':
        if (sub) {
          CurY -= drop;
          TextSizeStyle(size, style);
          sub = false;
        }
        DrawString("'");
        continue;
      case '*': case '+': case '-': case '/': case 150:
        // Index arithmetic such as i+1 stays lowered; otherwise an operator ends the subscript. At
        // size 13 the pen goes up 5 pixels, the same third of a 16-pixel line by which '_' lowered
        // it.
        if (sub && !indexArithmetic) {
          CurY -= (size / 2 - 1) * YUnit;
          sub = false;
          TextSizeStyle(size, style);
        }
        DrawString(std::string(1, static_cast<char>(c)));
        continue;
      case 'E': case 'e':
        // The pen is left small and raised, because the digits after the E follow as the power of
        // ten: 2E5 appears as 2x10 with a raised 5.
        if (kind == bkExponentNumber) {
          TextSizeStyle(size - 2, style);
          MoveBy(3 * XUnit, YUnit);
          DrawString("x");
          MoveBy(3 * XUnit, -YUnit);
          TextSizeStyle(size, style);
          DrawString("10");
          TextSizeStyle(size - 3, style);
          MoveBy(2 * XUnit, -(size / 2 - 3) * YUnit);
        } else {
          DrawString(std::string(1, static_cast<char>(c)));
        }
        continue;
      case '\\':
        if (i + 1 < s.size()) {
          const char n = s[i + 1];
          const int width = CurX - startX;
          if (n == '_') {
            Canvas->OverBar(startX, CurY + (capital ? 0 : 1), width + 1, XUnit);
            ++i;
            sub = false;
            continue;
          }
          if (n == '^') {
            Canvas->Hat(startX, capital ? CurY - 1 : CurY, width, XUnit);
            ++i;
            sub = false;
            continue;
          }
          if (n == '.' || n == ':') {
            const int r = dotRadius();
            const int cx = startX + width / 2;
            if (n == '.') {
              Canvas->Dot(cx, CurY, r);
            } else {
              Canvas->Dot(cx - 2 * r, CurY, r);
              Canvas->Dot(cx + 2 * r, CurY, r);
            }
            ++i;
            sub = false;
            continue;
          }
        }
        DrawString("\\");
        continue;
      case ']':
        if (raised) {
          CurY += rise;
          TextSizeStyle(size, style);
          sub = false;
          blueAgain();
        } else if (sub) {
          CurY -= drop;
          TextSizeStyle(size, style);
          sub = false;
          blueAgain();
        }
        DrawString("]");
        continue;
      case '_': {
        // After a '|' superscript the pen returns to where that superscript began, so the
        // subscript stands below it and not after it.
        if (raised) {
          MoveBy(XUnit, third);
          raised = false;
          CurX = raisedX;
        }
        if (sub) {
          if (i + 1 < s.size()) DrawString(std::string(1, ListSeparator));
          int st = fsPlain;
          if (sub2Symbol && !sub2Used) {
            st = fsSymbol;
            sub2Used = true;
          }
          TextSizeStyle(size - 3, st);
          continue;
        }
        int st = subSymbol ? fsSymbol : fsPlain;
        sub = true;
        if (i + 1 < s.size() && s[i + 1] == '@') {
          // A Greek prefix: the rest of the name at full size.
          std::string rest = s.substr(i + 2);
          bool symbol = false;
          MakeDisplayName(rest, FormatTextMax, symbol);
          if (symbol) st = fsSymbol;
          s = s.substr(0, i) + rest;
          TextSizeStyle(size, st);
          sub = false;
          --i;  // read this position again
          continue;
        }
        TextSizeStyle(size - 3, st);
        MoveBy(XUnit, third);
        blueAgain();
        continue;
      }
      case '|':
        TextSizeStyle(size - 3, fsPlain);
        MoveBy(XUnit, -third);
        raised = true;
        raisedX = CurX;
        continue;
      case 160:
        TextSizeStyle(size, style);
        CurY -= third;
        sub = false;
        continue;
      // This character comes from the Symbol font whatever the style of the run; the style noted
      // before is selected again for what follows.
      case 165: {
        const int keep = CurStyle;
        TextSizeStyle(CurSize, fsSymbol);
        DrawString(std::string(1, static_cast<char>(c)));
        TextSizeStyle(CurSize, keep);
        continue;
      }
      default:
        DrawString(std::string(1, static_cast<char>(c)));
        continue;
    }
  }
  flush();
  if (colour != FormatBlack) Canvas->SetTextColor(FormatBlack);
}

TFormatBox TFormatPainter::DrawFormattedEqn(const TFormatList& list, int x, int y, int& depth) {
  if (list.empty()) return {};
  TFormatBox item = list.front().Box;
  item.Left -= 3;
  item.Right += 3;
  item.Top -= 1;
  item.Bottom += 1;
  const int u = XUnit, v = YUnit;
  for (const TFormatRec& r : list) {
    MoveTo(x + r.Box.Left, y + r.Box.Top);
    const int h = r.Box.Bottom - r.Box.Top, w = r.Box.Right - r.Box.Left;
    auto text = [&] {
      if (r.Size < 1) return;
      TextSizeStyle(r.Size, r.Style);
      DrawUnderScoreString(r.Text, r.Size, r.IndexArithmetic, r.Kind, r.Style, r.SubSymbol,
                           r.Sub2Symbol);
    };
    // The big signs are drawn at the record's own size, beyond the font range.
    auto sign = [&](const std::string& s, int up) {
      // Goes round TextSizeStyle, whose limit of 28 would cut a tall integral sign.
      Canvas->SetFont(r.Size, fsSymbol);
      CurY -= up;
      DrawString(s);
      CurStyle = -1;
    };
    switch (r.Kind) {
      case bkText: case bkOperator: case bkUnits: text(); break;
      case bkString:
        TextSizeStyle(r.Size, r.Style);
        DrawString(r.Text);
        break;
      case bkExponentNumber: CurY += 2 * v; text(); break;
      case bkFractionBar: case bkWidestBar:
        CurY -= 3 * v;
        LineBy(r.Width, 0);
        break;
      case bkRadical:
        // With LineHeight 16 and unit 1 this moves up 12 pixels, and LineBy draws 12 below the
        // pen, so the bar lies on the top edge of the box. The strokes run from the right end of
        // the bar to the tick.
        MoveBy(w, -(LineHeight - 4 * v));
        LineBy(-(w - h / 2), 0);
        LineBy(-(h / 4), h);
        LineBy(-(h / 6), -(h / 2));
        LineBy(-(h / 8), h / 8);
        break;
      case bkLeftArc: case 5:
        // Depth is raised before the test here and lowered after it in the closing case, so both
        // halves of a pair see the same number: odd levels get square brackets, even ones curved
        // halves.
        ++depth;
        if (depth % 2 == 1) {
          MoveBy(4 * u, -(LineHeight - 5 * v));
          LineBy(-3 * u, 0);
          LineBy(0, r.Height);
          LineBy(3 * u, 0);
        } else {
          TFormatBox b{x + r.Box.Left + 2 * u, y + r.Box.Top, x + r.Box.Right + 2 * u,
                       y + r.Box.Bottom};
          Canvas->HalfEllipse(b, true);
        }
        break;
      case bkRightArc: case 6:
        if (depth % 2 == 1) {
          MoveBy(u, -(LineHeight - 5 * v));
          LineBy(3 * u, 0);
          LineBy(0, r.Height);
          LineBy(-3 * u, 0);
        } else {
          TFormatBox b{x + r.Box.Left - u, y + r.Box.Top, x + r.Box.Right - u, y + r.Box.Bottom};
          Canvas->HalfEllipse(b, false);
        }
        --depth;
        break;
      case bkAbsBar:
        MoveBy(3 * u, -(LineHeight - 2 * v));
        LineBy(0, r.Height);
        break;
      case bkSquareBracket:
        MoveBy(4 * u, -(LineHeight - 5 * v));
        LineBy(0, r.Height);
        break;
      case bkIntegralSign: sign(std::string(1, '\xF2'), 2 * v); break;
      case bkSumSign: sign("S", 0); break;
      case bkProductSign: sign("P", 0); break;
      case bkPi: sign("p", v); break;
      default: break;
    }
    // The top and bottom stay those of the first record, which therefore has to be one that spans
    // the whole equation.
    item.Right = std::max(item.Right, r.Box.Right);
  }
  return item;
}

void TFormatPainter::InverttheRect(TFormatBox box, int dx, int dy) {
  box.Left += dx;
  box.Right += dx;
  box.Top += dy;
  box.Bottom += dy;
  Canvas->Invert(box);
}

}  // namespace kov
