/*
 * Turns the report window's display state into plain values and back, with no window needed, so
 * that the functions depend on their arguments and on library helpers alone. Paragraph layouts go
 * from twips to points to ruler pixels, and a released marker goes the other way. Report text is
 * split into pieces in which field markers are only tags, and is joined again with the markers
 * written around each field. The exports work straight on the rich text and drop the markers,
 * while an import normalises plain text before it becomes rich text.
 */
#include "views/ReportWindowModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/DrawingCodes.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "views/ReportFields.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// Points to screen pixels (96 pixels an inch).
constexpr double PixelsPerPoint = 1.3333333333333333334;

// Three points make four pixels: 36 points give 48 pixels, and ToPoints(48) gives 36 again.
// Rounding to whole numbers means that other values need not survive a round trip exactly.
int ToPixels(double points) { return RoundHalfAwayToInt(points * PixelsPerPoint); }
int ToPoints(double pixels) { return RoundHalfAwayToInt(pixels / PixelsPerPoint); }
int TwipsToPoints(int32_t twips) { return RoundHalfAwayToInt(twips / 20.0); }

// Replaces each "%Nd" (N one digit, or none) of Format by the next number,
// right-aligned in N characters.
std::string FormatNumbers(const std::string& format, std::initializer_list<int> numbers) {
  std::string out;
  auto next = numbers.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // A "%" is copied as ordinary text when the numbers are used up or when no "d" follows the
    // optional digit. "%3d" with 7 gives two blanks and "7"; 1234 is wider than the field and is
    // written whole.
    if (format[i] == '%' && next != numbers.end()) {
      size_t j = i + 1;
      int width = 0;
      if (j < format.size() && format[j] >= '0' && format[j] <= '9') width = format[j++] - '0';
      if (j < format.size() && format[j] == 'd') {
        std::string n = std::to_string(*next++);
        if (static_cast<int>(n.size()) < width) n.insert(0, static_cast<size_t>(width) - n.size(), ' ');
        out += n;
        // J stands on the "d", and the loop's own step moves past it.
        i = j;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

}  // namespace

// ---- Ruler

TRulerMarks RulerMarks(const TParagraphLayout& l, int rulerWidth) {
  // LeftIndent counts from the first line, so the two indents are added before they are converted.
  // A first indent of 36 and a left indent of 18 put the marks at 48 + 2 = 50 and 72 + 2 = 74.
  TRulerMarks m;
  m.FirstInd = ToPixels(l.FirstIndent) + 2;
  m.LeftInd = ToPixels(l.LeftIndent + l.FirstIndent) + 2;
  for (int t : l.Tabs) m.Tabs.push_back(ToPixels(t) + 7);
  // The right mark is measured back from the ruler's end: width 600 and indent 30 give 600 - 48 -
  // 6 = 546.
  m.RightInd = rulerWidth - ToPixels(l.RightIndent + 6) - 6;
  return m;
}

TParagraphLayout DropFirstIndent(TParagraphLayout l, int left, int dragOfs) {
  // The other lines keep their place: their indent from the first line's
  // changes by what the first line moved.
  const int others = l.FirstIndent + l.LeftIndent;
  // With a drag offset of 4 this undoes the 2 pixels RulerMarks adds: a marker left at 50 gives 48
  // pixels, so 36 points. Others must be taken before this line overwrites FirstIndent.
  l.FirstIndent = ToPoints(left + dragOfs - 6);
  l.LeftIndent = others - l.FirstIndent;
  return l;
}

TParagraphLayout DropLeftIndent(TParagraphLayout l, int left, int dragOfs) {
  // The result is negative when the marker is dropped to the left of the first line's indent.
  l.LeftIndent = ToPoints(dragOfs + left - 6) - l.FirstIndent;
  return l;
}

TParagraphLayout DropRightIndent(TParagraphLayout l, int left, int dragOfs, int rulerWidth) {
  // The 12 points taken off balance the margins in RulerMarks: width 600, offset 4 and a marker at
  // 546 give 56 pixels, 42 points and so an indent of 30.
  l.RightIndent = ToPoints(rulerWidth + dragOfs - left - 2) - 12;
  return l;
}

TParagraphLayout DropTab(TParagraphLayout l, int index, int left) {
  if (index < 0 || index >= static_cast<int>(l.Tabs.size())) return l;
  // The inverse of the marker's place, so that a stop released where it
  // stands stays where it was.
  l.Tabs[static_cast<size_t>(index)] = std::max(0, ToPoints(left - 7));
  // Sorting comes first because unique drops only neighbouring equals. A stop released on another
  // one merges with it, so Index may name a different stop, or none, afterwards.
  std::sort(l.Tabs.begin(), l.Tabs.end());
  l.Tabs.erase(std::unique(l.Tabs.begin(), l.Tabs.end()), l.Tabs.end());
  return l;
}

TParagraphLayout LayoutOfParagraph(const TRichParagraph& p) {
  TParagraphLayout l;
  // In the paragraph the first line is an offset from the others, in the layout it is the base. A
  // left indent of 720 twips with a first-line offset of -360 becomes 18 points for the first line
  // and 18 more for the others.
  l.FirstIndent = TwipsToPoints(p.LeftIndent + p.FirstIndent);
  l.LeftIndent = TwipsToPoints(-p.FirstIndent);
  l.RightIndent = TwipsToPoints(p.RightIndent);
  for (int32_t t : p.Tabs) l.Tabs.push_back(TwipsToPoints(t));
  return l;
}

// The reverse of LayoutOfParagraph: 18 and 18 points give 720 and -360 twips again. Twips that are
// no multiple of 20 were rounded on the way in and do not come back exactly.
TRichParagraph ParagraphOfLayout(const TParagraphLayout& l, int8_t align) {
  TRichParagraph p;
  p.Align = align;
  p.LeftIndent = (l.FirstIndent + l.LeftIndent) * 20;
  p.FirstIndent = -l.LeftIndent * 20;
  p.RightIndent = l.RightIndent * 20;
  for (int t : l.Tabs) p.Tabs.push_back(t * 20);
  return p;
}

// ---- Buttons

const char* const ReportColourNames[15] = {"Black",  "Blue", "Red",  "Green",   "Purple",
                                           "Maroon", "Yellow", "Lime", "Olive", "Aqua",
                                           "Gray",   "Fuchsia", "Navy", "Teal", "Silver"};

uint32_t ReportColourOfItem(int item) { return ColorOfIndexRGB(item); }

int ReportColourItem(uint32_t rgb) {
  // The bound must match the length of ReportColourNames. A colour outside the palette gives the
  // same result as black.
  for (int i = 0; i < 15; ++i)
    if (ReportColourOfItem(i) == rgb) return i;
  return 0;
}

TReportButtons ButtonsForSelection(const TSelectionFacts& f) {
  TReportButtons b;
  b.Bold = f.Bold;
  b.Italic = f.Italic;
  b.Underline = f.Underline;
  // The script buttons need a selection, while bold, italic and underline also follow a bare
  // caret.
  b.Subscript = f.HasSelection && f.Script < 0;
  b.Superscript = f.HasSelection && f.Script > 0;
  b.LeftAlign = f.Align == 0;
  b.RightAlign = f.Align == 1;
  b.CenterAlign = f.Align == 2;
  b.ColourIndex = ReportColourItem(f.Colour);
  return b;
}

TReportActions ReportActionStates(bool hasSelection, bool canUndo, bool canPaste) {
  TReportActions a;
  a.Cut = a.Copy = hasSelection;
  a.Undo = canUndo;
  a.Paste = canPaste;
  a.Export = true;
  return a;
}

// ---- Fonts

std::vector<std::string> ReportFontList(std::vector<std::string> fonts) {
  std::sort(fonts.begin(), fonts.end());
  const std::vector<std::string> front = {"Arial", "MS Sans Serif", "Symbol", "Times New Roman",
                                          "------------------------------------------------"};
  // The front entries go before the sorted names without being taken out of them, so a font in
  // both places is listed twice.
  fonts.insert(fonts.begin(), front.begin(), front.end());
  return fonts;
}

bool IsFontSeparator(const std::string& face) { return face.find("---") != std::string::npos; }

bool ParseFontSize(const std::string& text, int& points) {
  const std::string t = TrimText(text);
  // The six-character limit keeps the sum below within an int. On failure Points is left
  // untouched, so the caller keeps its old size.
  if (t.empty() || t.size() > 6) return false;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > 1638) return false;
  points = v;
  return true;
}

// ---- Status bar

std::string CursorPanelText(int line0, int column0) {
  return FormatNumbers(MessageText(msgReportCaretPosition), {line0 + 1, column0 + 1});
}

std::string InsertPanelText(bool insertOn) { return insertOn ? "Insert" : "Overwrite"; }
std::string CapsPanelText(bool capsOn) { return capsOn ? "Caps Lock" : ""; }

int FieldKindOfBoxes(bool name, bool value, bool units) {
  // The order matters: fuller combinations are tested before the ones they contain, or Name, Value
  // and Units together would already match a pair. Name with Units fits no test and falls through
  // to 0.
  if (name && value && units) return rfNameValueUnits;
  if (name && value) return rfNameValue;
  if (value && units) return rfValueUnits;
  if (value) return rfValue;
  if (name && !units) return rfName;
  if (units && !name) return rfUnits;
  return 0;
}

// ---- Field markers

namespace {

// The length of the start marker at the front of T, 0 when there is none.
size_t StartMarkerLength(const std::string& t, size_t at) {
  // "##03_17_" has its underscores at 4 and 7, so the length is 8. Hidden text that merely begins
  // alike counts as a marker only if ParseFieldStart accepts it.
  if (t.compare(at, 3, "##0") != 0) return 0;
  const size_t first = t.find('_', at + 3);
  if (first == std::string::npos) return 0;
  const size_t second = t.find('_', first + 1);
  if (second == std::string::npos || second - at > 24) return 0;
  int kind = 0, var = 0;
  if (!ParseFieldStart(t.substr(at, second + 1 - at), kind, var)) return 0;
  return second + 1 - at;
}

void AddPiece(std::vector<TReportPiece>& out, const std::string& text, const TRichAttributes& a,
              const std::string& field) {
  if (text.empty()) return;
  // Text joins the previous piece only if attributes and field agree; the instance number in Field
  // keeps neighbouring fields apart.
  if (!out.empty() && out.back().Attr == a && out.back().Field == field) out.back().Text += text;
  else out.push_back({text, a, field});
}

}  // namespace

std::vector<TReportPiece> PiecesOfReport(const TRichText& r) {
  std::vector<TReportPiece> out;
  // This state outlives a run, since the start marker, the visible text and the end marker usually
  // stand in different runs.
  std::string field;  // the start marker of the field being read
  int instance = 0;
  std::string tagged;  // field + its instance number: two equal fields in a row stay two
  for (const TRichRun& run : r.Runs) {
    if (!run.Attr.Hidden) {
      TRichAttributes a = run.Attr;
      // Protection inside a field is implied by Field, and ReportOfPieces sets it again. Protected
      // text outside fields keeps its flag.
      if (!field.empty()) a.Protected = false;
      AddPiece(out, run.Text, a, tagged);
      continue;
    }
    const std::string& t = run.Text;
    std::string hidden;
    for (size_t i = 0; i < t.size();) {
      // An end marker counts only while a field is open; otherwise it stays as hidden text. Hidden
      // text collected so far is added before the tag is cleared, so that it still belongs to the
      // field.
      if (t.compare(i, 4, "##99") == 0 && !field.empty()) {
        AddPiece(out, hidden, run.Attr, tagged);
        hidden.clear();
        field.clear();
        tagged.clear();
        i += 4;
        continue;
      }
      if (const size_t n = StartMarkerLength(t, i)) {
        AddPiece(out, hidden, run.Attr, tagged);
        hidden.clear();
        field = t.substr(i, n);
        tagged = field + "#" + std::to_string(++instance);
        i += n;
        continue;
      }
      hidden += t[i++];
    }
    AddPiece(out, hidden, run.Attr, tagged);
  }
  return out;
}

std::string MarkerOfField(const std::string& field) {
  // The last "#" begins the instance number: "##03_17_#1" gives "##03_17_". In an untagged marker
  // the last "#" is at position 1, and the text is returned whole.
  const size_t k = field.rfind('#');
  return k == std::string::npos || k < 2 ? field : field.substr(0, k);
}

TRichText ReportOfPieces(const std::vector<TReportPiece>& pieces, const TRichText& base) {
  TRichText r;
  r.Fonts = base.Fonts;
  r.Colours = base.Colours;
  r.Paragraphs = base.Paragraphs;
  std::string open;  // tagged field being written
  TRichAttributes last;
  auto markerAttr = [](TRichAttributes a) {
    a.Hidden = a.Protected = true;
    a.Script = 0;
    return a;
  };
  for (const TReportPiece& p : pieces) {
    if (p.Text.empty()) continue;
    // The open field is closed before the next one opens, so two fields in a row get an end marker
    // and then a start marker between them.
    if (!open.empty() && p.Field != open) {
      r.Append(FieldEndMarker, markerAttr(last));
      open.clear();
    }
    if (!p.Field.empty() && open.empty()) {
      open = p.Field;
      r.Append(MarkerOfField(p.Field), markerAttr(p.Attr));
    }
    TRichAttributes a = p.Attr;
    if (!p.Field.empty()) a.Protected = true;
    r.Append(p.Text, a);
    last = p.Attr;
  }
  if (!open.empty()) r.Append(FieldEndMarker, markerAttr(last));
  return r;
}

// ---- Exports

std::string ReportRtfForExport(const TRichText& r) {
  TRichText out;
  out.Fonts = r.Fonts;
  out.Colours = r.Colours;
  out.Paragraphs = r.Paragraphs;
  for (const TRichRun& run : r.Runs) {
    TRichAttributes a = run.Attr;
    // Hidden text that is no marker therefore becomes visible in the exported text.
    a.Hidden = a.Protected = false;
    out.Append(RemoveFieldMarkers(run.Text), a);
  }
  const std::string written = WriteRichText(out);
  // On one line: a line break that ends a control word becomes its blank.
  std::string s;
  for (size_t i = 0; i < written.size(); ++i) {
    if (written.compare(i, 2, "\r\n") != 0) {
      s += written[i];
      continue;
    }
    // "\par", a line break and "Text" must become "\par Text", or the word would run on into the
    // text. After "}" or a blank an added blank would show as text.
    const bool afterWord = i > 0 && written[i - 1] != '}' && written[i - 1] != ' ';
    if (afterWord) s += ' ';
    ++i;
  }
  return s;
}

std::string ReportPlainForExport(const TRichText& r) {
  std::string s;
  for (const TRichRun& run : r.Runs) s += RemoveFieldMarkers(run.Text);
  // Lines end as text files do here.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i];
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

TRichText ReportImportText(const std::string& bytes) {
  TRichText r;
  if (ParseRichText(bytes, r)) return r;
  const std::string text = Utf8ToText(bytes);
  std::string t;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      t += "\r\n";
      // The line feed of a pair is skipped here, so CR, LF and CR LF each give one line break.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      t += "\r\n";
    } else {
      t += text[i];
    }
  }
  return PlainToRichText(t);
}

TLinkDecision DecideReportLink(const std::string& u, const TLinkSituation& s, bool& equations) {
  TLinkSituation without = s;
  without.Report = false;
  TLinkDecision d = DecideLink(u, without);
  equations = false;
  if (d.Kind != TLinkKind::ProgramCommand) return d;
  // These windows are named before EQUATION in the list, so they win when a link names both. A
  // window named later is overridden below.
  const bool before = d.Window == TLinkWindow::Parametric || d.Window == TLinkWindow::Lookup ||
                      d.Window == TLinkWindow::Arrays || d.Window == TLinkWindow::Integral ||
                      d.Window == TLinkWindow::Formatted || d.Window == TLinkWindow::Solution;
  const std::string up = UpperAscii(u);
  // The searched prefix is two backslashes and "KOV_", six characters, so the search for EQUATION
  // starts right behind it.
  const size_t at = up.find("\\\\KOV_");
  if (!before && at != std::string::npos && up.find("EQUATION", at + 6) != std::string::npos) {
    equations = true;
    d.Window = TLinkWindow::None;
    d.PlotTab = 0;
  }
  return d;
}

bool ToggleHiddenText(TRichText& r, bool shown) {
  const bool hidden = std::any_of(r.Runs.begin(), r.Runs.end(), [](const TRichRun& x) { return x.Attr.Hidden; });
  if (!shown && !hidden) return false;
  std::vector<TRichRun> runs;
  runs.swap(r.Runs);
  for (TRichRun& x : runs) {
    if (shown) {
      if (x.Attr.Strike) x.Attr.Strike = false, x.Attr.Hidden = true;
    } else if (x.Attr.Hidden) {
      x.Attr.Hidden = false, x.Attr.Strike = true;
    }
    r.Append(x.Text, x.Attr);
  }
  // The new state: true when the text was hidden until now and is shown struck out from here on.
  return !shown;
}

}  // namespace kov
