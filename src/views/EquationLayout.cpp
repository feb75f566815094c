#include "views/EquationLayout.h"

#include "core/Settings.h"

#include <algorithm>
#include <cmath>

#include "views/EditorText.h"
#include "core/Rounding.h"

namespace kov {

// ---- Tab stops ----------------------------------------------------------------

bool ApplyTabPreferences(TEditorTabState& state, const std::array<int, 5>& prefs) {
  if (prefs == state.Applied) return false;
  if (!EditorTabPositions(prefs, state.Tabs)) return false;
  state.Applied = prefs;
  return true;
}

std::array<int, 15> EditorTabStopPoints(const std::array<int, 15>& tabs, int screenPixelsPerInch) {
  std::array<int, 15> points{};
  const int ppi = screenPixelsPerInch > 0 ? screenPixelsPerInch : 96;
  for (size_t k = 0; k < tabs.size(); ++k) points[k] = ((tabs[k] * 7) / 8) * 96 / ppi;
  return points;
}

std::array<int, 15> PrinterTabStops(const std::array<int, 15>& tabs, int printerPixelsPerInch,
                                    int screenPixelsPerInch) {
  std::array<int, 15> stops{};
  const double screen = screenPixelsPerInch > 0 ? screenPixelsPerInch : 96;
  for (size_t k = 0; k < tabs.size(); ++k)
    stops[k] = RoundHalfAwayToInt(tabs[k] * 1.076 * printerPixelsPerInch / screen);
  return stops;
}

int NextTabStop(const std::array<int, 15>& stops, int x) {
  for (int s : stops)
    if (s > x) return s;
  // Beyond the last stop the last spacing repeats (at least one pixel, so
  // that a tab always moves on).
  const int step = std::max(1, stops[14] - stops[13]);
  const int last = stops[14];
  return last + ((x - last) / step + 1) * step;
}

// ---- Gutter -------------------------------------------------------------------

std::vector<int> ContinuationMarkYs(const std::vector<int>& rows, int topY, double rowHeight,
                                    int clientHeight, bool wordWrap, bool marksWanted,
                                    int lineCount) {
  std::vector<int> ys;
  if (!wordWrap || !marksWanted || lineCount <= 1 || rowHeight <= 0) return ys;
  int row = 0;  // visual rows from the first line drawn
  for (int count : rows) {
    if (topY + row * rowHeight >= clientHeight) break;
    for (int r = 0; r < count; ++r, ++row) {
      const int y = RoundHalfAwayToInt(topY + row * rowHeight);
      if (r > 0 && y > 0 && y < clientHeight) ys.push_back(y);
    }
  }
  return ys;
}

// ---- Printing the equations -----------------------------------------------------

namespace {

// Characters a long printed line may break before.
bool IsPrintBreak(char c) {
  switch (c) {
    case '\t': case '\r': case ' ': case ')': case '*': case '+': case '-':
    case '/': case ';': case '=': case ']': case '^':
      return true;
    case ',':
      // Under a decimal comma the comma is inside numbers: a number is not
      // broken over two printed lines (lists are then separated by ";").
      return Settings.DecimalSeparator != ',';
    default:
      return false;
  }
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  lines.push_back(cur);
  return lines;
}

}  // namespace

int TEquationPrintLayout::TabbedWidth(const std::string& text, int font, int x) const {
  int cur = x;
  size_t from = 0;
  for (;;) {
    const size_t tab = text.find('\t', from);
    const std::string seg = text.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    if (!seg.empty()) cur += Measure(seg, font);
    if (tab == std::string::npos) break;
    cur = NextTabStop(Tabs, cur);
    from = tab + 1;
  }
  return cur - x;
}

void TEquationPrintLayout::Emit(const std::string& text, int font, bool teal, int x) {
  int cur = x;
  size_t from = 0;
  for (;;) {
    const size_t tab = text.find('\t', from);
    const std::string seg = text.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    if (!seg.empty()) {
      Pieces.push_back({PrintLine, cur, seg, font, teal});
      cur += Measure(seg, font);
    }
    if (tab == std::string::npos) break;
    cur = NextTabStop(Tabs, cur);
    from = tab + 1;
  }
}

void TEquationPrintLayout::PrintText(const std::string& text) {
  for (const std::string& line : SplitLines(text)) {
    if (line.empty()) {
      ++PrintLine;
      continue;
    }
    PrintEquationLine(line);
  }
}

void TEquationPrintLayout::PrintEquationLine(const std::string& whole) {
  const std::string line = whole.substr(0, MaxPrintedLine);
  const int n = static_cast<int>(line.size());
  ++PrintLine;

  // The line's runs: plain text and comments (a comment with its opening and
  // closing marks), the comment state carried in from the line before.
  struct TRun {
    int First, End, Font;
  };
  std::vector<TRun> runs;
  auto commentFont = [this] { return Bang ? pfBangComment : pfComment; };
  int start = 0;
  int font = Depth > 0 ? commentFont() : pfPlain;
  for (int i = 0; i < n; ++i) {
    const char c = line[i];
    const int previous = Depth;
    const bool bangNext = i + 1 < n && line[i + 1] == '!';
    if (c == '\'' && Depth == 0) {
      // A string constant is text of the equation: a brace or a double
      // quote inside it opens no comment (the rest of the document would
      // have printed as one).
      const size_t close = line.find('\'', static_cast<size_t>(i) + 1);
      if (close != std::string::npos) i = static_cast<int>(close);
      continue;
    }
    if (c == '{') {
      ++Depth;
      if (previous == 0) Bang = bangNext;
    } else if (c == '}') {
      --Depth;
    } else if (c == '"') {
      if (Depth == 1) {
        Depth = 0;
      } else if (Depth == 0) {
        Depth = 1;
        Bang = bangNext;
      }
    }
    if (Depth < 0) Depth = 0;
    if (previous == 0 && Depth > 0) {
      if (i > start) runs.push_back({start, i, pfPlain});
      start = i;
      font = commentFont();
    } else if (previous > 0 && Depth == 0) {
      runs.push_back({start, i + 1, font});
      start = i + 1;
      font = pfPlain;
    }
  }
  if (start < n) runs.push_back({start, n, font});

  const int wrapIndent = IndentWraps ? WrapIndentPixels : 0;
  int indent = 0;    // printed lines after the first start this far in ...
  int offset = 0;    // ... and the text goes on from here
  bool lineHasText = false;
  for (const TRun& run : runs) {
    // A directive keeps its colour on its continuation lines.
    const bool teal = run.Font == pfPlain && line[run.First] == '$';
    int s = run.First;
    for (int i = s; i < run.End; ++i) {
      const int width = TabbedWidth(line.substr(s, i - s + 1), run.Font, indent + offset);
      if (offset + width <= AvailableWidth - indent) continue;
      // Too long: break before the last break character that fits.
      const int lastFit = i;
      int j = i;
      while (j - s > 1 && !IsPrintBreak(line[j])) --j;
      int brk = IsPrintBreak(line[j]) && j > s ? j : lastFit;
      // A character that does not fit on an empty line is printed anyway.
      if (brk == s && !lineHasText) brk = s + 1;
      if (brk > s) Emit(line.substr(s, brk - s), run.Font, teal, indent + offset);
      if (brk >= n) {
        s = n;
        break;
      }
      ++PrintLine;
      offset = wrapIndent;
      indent = wrapIndent;
      lineHasText = false;
      if (line[brk] == ' ') ++brk;
      s = brk;
      i = brk - 1;
    }
    if (s < run.End) {
      const std::string rest = line.substr(s, run.End - s);
      Emit(rest, run.Font, teal, indent + offset);
      offset += TabbedWidth(rest, run.Font, indent + offset);
      lineHasText = true;
    }
  }
}

std::vector<TPrintPiece> LayoutSelectionPrint(const std::string& text,
                                              const std::function<int(const std::string&)>& measure,
                                              int leftMargin, int pageWidth) {
  std::vector<TPrintPiece> pieces;
  int line = 1;
  int x = leftMargin;
  bool afterReturn = false;
  auto newLine = [&] {
    ++line;
    x = leftMargin;
  };
  auto put = [&](const std::string& s) {
    if (!pieces.empty() && pieces.back().Line == line &&
        pieces.back().X + measure(pieces.back().Text) == x)
      pieces.back().Text += s;
    else
      pieces.push_back({line, x, s, pfPlain, false});
    x += measure(s);
  };
  for (const char c : text) {
    if (c == '\n') {
      // A line feed after a carriage return ends nothing more.
      if (!afterReturn) newLine();
      afterReturn = false;
      continue;
    }
    afterReturn = c == '\r';
    if (c == '\r') {
      newLine();
      continue;
    }
    const std::string shown = c == '\t' ? std::string(5, ' ') : std::string(1, c);
    const bool nearEdge = x + 2 * leftMargin > pageWidth;
    const bool breakChar = c == ' ' || c == '+' || c == '-' || c == '/' || c == '*' || c == '(' ||
                           c == '{';
    // Text that would run off the page goes on the next line as well.
    const bool offPage = x > leftMargin && x + measure(shown) > pageWidth - leftMargin;
    if ((nearEdge && breakChar) || offPage) {
      newLine();
      if (c == ' ') continue;
    }
    put(shown);
  }
  return pieces;
}

}  // namespace kov
