/*
 * Edits plot texts in which formatting is written as backslash codes, and stores the user's
 * choices in the text record. The selection functions first clamp the selection to the text with
 * Normalise, then change Text, SelStart and SelLength together, so that another edit can follow at
 * once. Font, colour and size codes have a fixed width, which lets doubled ones be found and cut
 * out. StoreTextItem fills one record; SpreadTextFormat passes format changes on to the other
 * selected ones.
 */
#include "plot/TextItemEditing.h"

#include <algorithm>
#include <cstdlib>

#include "core/DrawingCodes.h"
#include "core/Numbers.h"
#include "core/TextUtil.h"
#include "plot/PlotModel.h"

namespace kov {

namespace {

// Matches do not overlap. The code must not be empty, or the search would never advance.
int Count(const std::string& s, const std::string& code) {
  int n = 0;
  for (size_t at = s.find(code); at != std::string::npos; at = s.find(code, at + code.size())) ++n;
  return n;
}

std::string Selected(const TTextSelection& t) {
  return t.Text.substr(static_cast<size_t>(t.SelStart), static_cast<size_t>(t.SelLength));
}

// The selection replaced by Part, which becomes the selection.
void ReplaceSelection(TTextSelection& t, const std::string& part) {
  t.Text.replace(static_cast<size_t>(t.SelStart), static_cast<size_t>(t.SelLength), part);
  t.SelLength = static_cast<int>(part.size());
}

void InsertAtCaret(TTextSelection& t, const std::string& part) {
  t.Text.insert(static_cast<size_t>(t.SelStart), part);
  t.SelStart += static_cast<int>(part.size());
  t.SelLength = 0;
}

void Normalise(TTextSelection& t) {
  const int n = static_cast<int>(t.Text.size());
  // The start comes first because the length's limit depends on it: 10 characters with start 8 and
  // length 5 leave a length of 2.
  t.SelStart = std::clamp(t.SelStart, 0, n);
  t.SelLength = std::clamp(t.SelLength, 0, n - t.SelStart);
}

// Removes every code (Prefix plus Width - 3 characters) directly followed by
// another code of the same prefix.
void RemoveDoubledCodes(std::string& s, const std::string& prefix, size_t width) {
  for (size_t at = s.find(prefix); at != std::string::npos;) {
    if (s.compare(at + width, prefix.size(), prefix) == 0) {
      // The earlier code goes and the later one stays: \fn1\fn2x becomes \fn2x. The search resumes
      // at the same place, so a chain of three shrinks to its last code.
      s.erase(at, width);
      at = s.find(prefix, at);
    } else {
      at = s.find(prefix, at + 1);
    }
  }
}

// The selection wrapped in Open and Close with doubled codes removed; the
// selection afterwards covers the same characters as before the wrap.
void WrapPart(TTextSelection& t, const std::string& open, const std::string& close, const std::string& prefix,
              size_t width) {
  const std::string part = open + Selected(t) + close;
  const std::string before = t.Text.substr(0, static_cast<size_t>(t.SelStart));
  ReplaceSelection(t, part);
  RemoveDoubledCodes(t.Text, prefix, width);
  // Codes removed in front of the part shift it.
  std::string head = before + open;
  // The same removal on the text up to the opening code tells where the wrapped characters now
  // begin: ab\fn1 plus \fn2 shrinks to ab\fn2, so they start at 6 instead of 10.
  RemoveDoubledCodes(head, prefix, width);
  t.SelStart = static_cast<int>(std::min(head.size(), t.Text.size()));
  t.SelLength = 0;
}

}  // namespace

void ToggleStyleCode(TTextSelection& t, const std::string& code) {
  Normalise(t);
  if (t.SelLength == 0) {
    t.SelStart = 0;
    t.SelLength = static_cast<int>(t.Text.size());
  }
  std::string part = Selected(t);
  // Text with "_" but no backslash gets a closing backslash before codes go around it: x_1 with \b
  // becomes \bx_1\\b.
  if (part.find('_') != std::string::npos && part.find('\\') == std::string::npos) part += "\\";
  // Two codes inside the part count as switched on, and the first two are removed wherever they
  // stand. As the result stays selected, a second call turns \bText\b back into Text.
  if (Count(part, code) >= 2) {
    for (int k = 0; k < 2; ++k) part.erase(part.find(code), code.size());
  } else {
    part = code + part + code;
  }
  ReplaceSelection(t, part);
}

bool WrapScript(TTextSelection& t, bool superscript) {
  Normalise(t);
  if (t.SelLength == 0) return false;
  // The selection then covers the codes too: with the 2 of CO2 selected, the text becomes CO\d2\n
  // with \d2\n selected.
  ReplaceSelection(t, (superscript ? "\\u" : "\\d") + Selected(t) + "\\n");
  return true;
}

void InsertLineBreak(TTextSelection& t) {
  Normalise(t);
  t.Text.insert(static_cast<size_t>(t.SelStart), "\\m");
  t.SelStart += 2;
  t.SelLength = 0;
}

void InsertSymbol(TTextSelection& t, unsigned char symbol) {
  Normalise(t);
  t.SelLength = 0;
  t.Text.insert(static_cast<size_t>(t.SelStart), std::string("\\s") + static_cast<char>(symbol) + "\\n");
  // 3 passes \s and the symbol but not the closing \n, so characters typed next fall inside the
  // symbol run.
  t.SelStart += 3;
}

void InsertDegree(TTextSelection& t) {
  Normalise(t);
  t.SelLength = 0;
  InsertAtCaret(t, std::string(1, static_cast<char>(176)));
}

bool AddAccent(TTextSelection& t, char accent) {
  Normalise(t);
  if (t.SelLength == 0) return false;
  ReplaceSelection(t, std::string("\\") + '\x01' + Selected(t) + "\\" + accent);
  return true;
}

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  if (s.size() < 2) s = "0" + s;
  // The width of 5 for colour and size codes relies on two characters here: 7 gives 07 and 112
  // gives 11.
  return s.substr(0, 2);
}

bool SetPartFont(TTextSelection& t, int font, int wholeFont) {
  Normalise(t);
  if (!t.Partial()) return false;
  // The remainder keeps the font to one digit, as the width of 4 requires; the closing code
  // returns to the font of the whole text.
  WrapPart(t, "\\fn" + std::to_string(font % 10), "\\fn" + std::to_string(wholeFont % 10), "\\fn", 4);
  return true;
}

bool SetPartColor(TTextSelection& t, int color, int wholeColor) {
  Normalise(t);
  if (!t.Partial()) return false;
  WrapPart(t, "\\fc" + TwoDigits(color), "\\fc" + TwoDigits(wholeColor), "\\fc", 5);
  return true;
}

bool SetPartSize(TTextSelection& t, int size, int wholeSize) {
  Normalise(t);
  if (!t.Partial()) return false;
  std::string part = Selected(t);
  // A part that carries size codes of its own at both ends loses them first.
  if (part.size() > 10 && part.compare(0, 3, "\\fs") == 0 && part.compare(part.size() - 5, 3, "\\fs") == 0) {
    part = part.substr(5, part.size() - 10);
    ReplaceSelection(t, part);
  }
  const std::string open = "\\fs" + TwoDigits(size), close = "\\fs" + TwoDigits(wholeSize);
  const std::string inserted = open + part + close;
  ReplaceSelection(t, inserted);
  size_t start = static_cast<size_t>(t.SelStart);
  const size_t end = start + inserted.size();
  // Old size codes just outside the part give way to the new ones. With AB selected in
  // \fs14AB\fs12, size 18 and whole size 12 first give \fs14\fs18AB\fs12\fs12, then \fs18AB\fs12.
  // The one behind goes first, since end would be wrong once the text in front is shorter.
  if (t.Text.compare(end, 3, "\\fs") == 0) t.Text.erase(end, 5);
  if (start >= 5 && t.Text.compare(start - 5, 3, "\\fs") == 0) {
    t.Text.erase(start - 5, 5);
    start -= 5;
  }
  // The selection covers the characters without their codes, so the next size change finds those
  // codes outside it and replaces them.
  t.SelStart = static_cast<int>(start + open.size());
  t.SelLength = static_cast<int>(part.size());
  return true;
}

std::string StyleIntoCodes(const std::string& text, int16_t style) {
  std::string s = TrimRightText(text);
  if (s.find('_') != std::string::npos && s.find('\\') == std::string::npos) s += "\\";
  bool bold = false, italic = false, underline = false;
  UnpackStyleBits(style, bold, italic, underline);
  auto wrap = [&](bool on, const std::string& code) {
    if (!on) return;
    if (s.compare(0, code.size(), code) != 0) s = code + s;
    // The length check keeps a single code from counting as both the opening and the closing one.
    // Bold and italic on AB give \i\bAB\b\i.
    if (s.size() < 2 * code.size() || s.compare(s.size() - code.size(), code.size(), code) != 0) s += code;
  };
  wrap(bold, "\\b");
  wrap(italic, "\\i");
  wrap(underline, "\\-");
  return s;
}

bool TextAllowsAngle(const std::string& text) {
  return text.find('\\') == std::string::npos && text.find('_') == std::string::npos;
}

std::string WithoutLineBreaks(const std::string& text) {
  std::string s = text;
  for (size_t at = s.find("\\m"); at != std::string::npos; at = s.find("\\m", at)) s.erase(at, 2);
  return s;
}

std::string IntegralItemText(const std::string& yName, const std::string& xName, const std::string& value) {
  std::string s = std::string("\\s") + static_cast<char>(242) + "\\n " + yName;
  // This cut falls on yName: six characters come before it, so up to 30 of the name remain, and
  // the d(...) part is added after the cut.
  s = s.substr(0, 36);
  s += " d(" + xName + ") = " + value;
  return s.substr(0, 255);
}

int16_t FrameNumberOf(int frame, bool atLeast) {
  const int n = std::clamp(std::abs(frame), 0, 32767);
  // The sign carries atLeast, so the sign of frame itself is dropped first: 3 is stored as -3 with
  // it and as 3 without.
  return static_cast<int16_t>(atLeast ? -n : n);
}

int AddNewTextItem(std::vector<TPlotTextRec>& texts, const TSmallRect* plotRect, int16_t defaultFont) {
  const size_t n = texts.size();
  int16_t font = defaultFont, size = 12, style = 0, color = 0;
  // From three texts on, the new one takes the format of the last; with one or two it takes only
  // 5/4 of the last size, 12 becoming 15. The values are copied out because NewText can reallocate
  // the vector.
  if (n >= 3) {
    const TPlotTextRec& last = texts.back();
    font = last.TextFont;
    size = last.TextSize;
    style = last.TextStyle;
    color = last.TextColor;
  } else if (n >= 1) {
    size = static_cast<int16_t>(texts.back().TextSize * 5 / 4);
  }
  TPlotTextRec& t = NewText(texts, plotRect, "New Text", 0, 0, font, size, style, color, 1);
  t.DisplayState = -1;
  return static_cast<int>(texts.size()) - 1;
}

bool StoreTextItem(TPlotTextRec& item, const TTextItemChoice& c) {
  if (!c.Several) {
    if (c.Kind == 0) {
      // A text the user changed reads its codes again.
      if (c.Text.substr(0, 255) != item.Text) item.AsWritten = 0;
      item.Text = c.Text.substr(0, 255);
      item.VariableIndex = 0;
    } else if (c.Kind == 2) {
      // Entry 0 becomes -1, so an integral never meets the 0 that marks a plain text.
      item.VariableIndex = static_cast<int16_t>(-(c.IntegralEntry + 1));
      item.AutoUpdateValue = c.AutoUpdate ? 1 : 0;
    } else {
      item.VariableIndex = static_cast<int16_t>(c.Variable);
      item.ShowVarName = c.ShowName ? 1 : 0;
      item.ShowVarUnits = c.ShowUnits ? 1 : 0;
      item.AutoUpdateValue = c.AutoUpdate ? 1 : 0;
    }
  }
  item.TextColor = static_cast<int16_t>(c.Color);
  int size = 0;
  bool ok = false;
  TextToInteger(TrimText(c.SizeText), size, ok);
  // The fields of the kind and the colour are stored before this test and the others after it, so
  // a caller that needs the old item on false has to keep a copy.
  if (!ok || size < 1 || size > 32767) return false;
  item.TextSize = static_cast<int16_t>(size);
  item.TextFont = static_cast<int16_t>(c.Font);
  if (c.FrameShown) item.FrameNumber = FrameNumberOf(c.Frame, c.AtLeast);
  item.Orientation = static_cast<uint8_t>(std::clamp(c.Orientation, 0, 2));
  if (item.Orientation == 2) {
    item.Angle = static_cast<int16_t>(std::clamp(c.Angle, -90, 90));
    item.Text = WithoutLineBreaks(item.Text);
  }
  item.Opaque = c.Opaque ? 1 : 0;
  item.Framed = c.Framed ? 1 : 0;
  if (c.Several || c.Kind != 0)
    PackStyleBits(item.TextStyle, c.Bold, c.Italic, c.Underline);
  else
    item.TextStyle = 0;
  item.FontHandle = 0;
  item.TextRect.Right = 999;
  item.TextRect.Bottom = 999;
  item.DisplayState = 0;
  if (!c.Several && c.LinkCurve > 0) {
    // The sign tells two uses of LegendCurve apart: a link to curve 2 is stored as -2, otherwise
    // the legend choice goes in as it is. With several items neither is touched.
    item.LegendCurve = static_cast<int16_t>(-c.LinkCurve);
    item.PointNumber = static_cast<int16_t>(std::clamp(c.PointNumber, 1, 32767));
    item.PointOffsetX = static_cast<int16_t>(c.OffsetX);
    item.PointOffsetY = static_cast<int16_t>(c.OffsetY);
    // Placed at its point when the plot is next updated.
    item.TextRect.Left = 999;
  } else if (!c.Several) {
    item.PointNumber = item.PointOffsetX = item.PointOffsetY = 0;
    item.LegendCurve = static_cast<int16_t>(c.Legend);
  }
  return true;
}

void SpreadTextFormat(std::vector<TPlotTextRec>& texts, int itemIndex, const TPlotTextRec& saved, bool frameShown) {
  if (itemIndex < 0 || itemIndex >= static_cast<int>(texts.size())) return;
  const TPlotTextRec item = texts[static_cast<size_t>(itemIndex)];
  for (size_t k = 0; k < texts.size(); ++k) {
    TPlotTextRec& t = texts[k];
    if (static_cast<int>(k) == itemIndex || !t.Selected) continue;
    // Saved has to be the item as it was before the edit, so that only what changed spreads: after
    // a new colour the other texts keep their own sizes and fonts. The frame number goes over
    // whenever frameShown is set, changed or not.
    if (item.TextColor != saved.TextColor) t.TextColor = item.TextColor;
    if (item.TextSize != saved.TextSize) t.TextSize = item.TextSize;
    if (item.TextFont != saved.TextFont) t.TextFont = item.TextFont;
    if (item.TextStyle != saved.TextStyle) t.TextStyle = item.TextStyle;
    if (item.Orientation != saved.Orientation) t.Orientation = item.Orientation;
    if (item.Framed != saved.Framed) t.Framed = item.Framed;
    if (item.Opaque != saved.Opaque) t.Opaque = item.Opaque;
    if (item.Angle != saved.Angle) t.Angle = item.Angle;
    t.TextRect.Bottom = 999;
    if (frameShown) t.FrameNumber = item.FrameNumber;
  }
}

}  // namespace kov
