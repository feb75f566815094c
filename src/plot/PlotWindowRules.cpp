/*
 * Does the plot window's calculations on curves, drawn objects, texts and page measures, in groups
 * that don't call each other. Scale overrides are written into the curve itself. A sequence runs
 * from SequenceFrames, which lists the frames, through ShowSequenceFrame for each of them, to
 * EndSequence, which clears the hiding marks. For printing, PlacePrintedPlot fixes scale and
 * position and moves the page's line on; MapToPage then needs that same placement and extent for
 * each point.
 */
#include "plot/PlotWindowRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Records.h"
#include "core/WorkspaceState.h"
#include "plot/PlotScales.h"
#include "core/Rounding.h"

namespace kov {

// ---- Scale overrides -------------------------------------------------------------------

bool MainVariableValue(int var, Extended& value) {
  const TProblemRec* m = Workspace.MainProblem;
  if (!m || var <= 0) return false;
  const TVariableRec* r = m->Var(var);
  if (!r || r->FirstUse == 0) return false;
  if (r->Value == -9999.0L || r->Value == NotDefinedValue) return false;
  value = r->Value;
  return true;
}

void ApplyScaleOverrides(const TPlotSettingsRec& settings, TPlotCurveRec& curve,
                         const TScaleVariableValue& value) {
  if (!value) return;
  // Words 1..3 the top axis, 4..6 the bottom, 7..9 the left, 10..12 the right.
  const int xFirst = curve.XSide == 2 ? 1 : 4;
  const int yFirst = curve.YSide == 2 ? 10 : 7;
  // Each slot stands alone: a word of 0 or less, or a failed lookup, keeps that limit of the
  // curve. With XSide 2 the X axis reads words 1, 2 and 3.
  auto apply = [&](int first, int axis) {
    Extended v = 0;
    if (settings.ScaleVariables[first] > 0 && value(settings.ScaleVariables[first], v)) curve.ScaleMin[axis] = v;
    if (settings.ScaleVariables[first + 1] > 0 && value(settings.ScaleVariables[first + 1], v))
      curve.ScaleMax[axis] = v;
    if (settings.ScaleVariables[first + 2] > 0 && value(settings.ScaleVariables[first + 2], v))
      curve.ScaleInterval[axis] = v;
  };
  apply(xFirst, AxisX);
  apply(yFirst, AxisY);
}

// ---- Time-sequence display ---------------------------------------------------------------

std::vector<int> SequenceFrames(const TCurveChain& curves, const std::vector<TDrawObjectRec>& objects,
                                const std::vector<TPlotTextRec>& texts) {
  std::vector<int> frames;
  auto add = [&](int16_t e) {
    const int a = std::abs(static_cast<int>(e));
    // The insertion point keeps the list sorted and shows duplicates at once, so -3 and 3 give one
    // frame; the cut to MaxSequenceFrames below relies on that order.
    const auto at = std::lower_bound(frames.begin(), frames.end(), a);
    if (at == frames.end() || *at != a) frames.insert(at, a);
  };
  for (const TPlotCurveRec& c : curves) add(c.FrameNumber);
  for (const TDrawObjectRec& o : objects) add(o.FrameNumber);
  for (const TPlotTextRec& t : texts) add(t.FrameNumber);
  if (frames.size() > static_cast<size_t>(MaxSequenceFrames)) frames.resize(MaxSequenceFrames);
  return frames;
}

bool ShownInSequenceFrame(int16_t e, int c) {
  const int a = std::abs(static_cast<int>(e));
  // Zero shows in each frame, a positive number in its own frame, a negative one from its frame
  // on: 3 shows in frame 3 alone, -3 in 3, 4 and later.
  return e == 0 || a == c || (e < 0 && c > a);
}

void ShowSequenceFrame(TCurveChain& curves, std::vector<TDrawObjectRec>& objects,
                       std::vector<TPlotTextRec>& texts, int c) {
  for (TPlotCurveRec& k : curves) {
    const bool shown = ShownInSequenceFrame(k.FrameNumber, c);
    // Taking the absolute value first makes the result depend on C and not on the frame shown
    // before, so frames can come in any order or twice. A code of 0 has no negative and stays 0.
    const int16_t line = static_cast<int16_t>(std::abs(k.LineType));
    const int16_t symbol = static_cast<int16_t>(std::abs(k.Symbol));
    k.LineType = shown ? line : static_cast<int16_t>(-line);
    k.Symbol = shown ? symbol : static_cast<int16_t>(-symbol);
  }
  for (TDrawObjectRec& o : objects) o.FrameHidden = ShownInSequenceFrame(o.FrameNumber, c) ? 0 : 1;
  for (TPlotTextRec& t : texts) t.DisplayState = ShownInSequenceFrame(t.FrameNumber, c) ? 0.0f : -1.0f;
}

void EndSequence(TCurveChain& curves, std::vector<TDrawObjectRec>& objects, std::vector<TPlotTextRec>& texts) {
  for (TPlotCurveRec& k : curves) {
    k.LineType = static_cast<int16_t>(std::abs(k.LineType));
    k.Symbol = static_cast<int16_t>(std::abs(k.Symbol));
  }
  for (TDrawObjectRec& o : objects) o.FrameHidden = 0;
  for (TPlotTextRec& t : texts) t.DisplayState = 0;
}

int SequencePause(int16_t animationSpeed) {
  // The product is taken in single precision before rounding.
  const float product = static_cast<float>(PlotLog10(animationSpeed)) * 2.49f;
  // Speed 1 has logarithm 0 and waits 5000 ms, 10 waits 2510 ms and 100 waits 20 ms.
  return RoundHalfAwayToInt((5.0f - product) * 1000.0f);
}

std::string SequenceFrameFile(const std::string& fileName, int k, const std::string& extension) {
  // A name of four characters or fewer leaves an empty stem; "plot.bmp" with frame 3 and ".png"
  // becomes "plot_3.png".
  const std::string stem = fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
  return stem + "_" + std::to_string(k) + extension;
}

// ---- Printing ------------------------------------------------------------------------------

TPlotPrintPlacement PlacePrintedPlot(const TIntRect& extent, const TSmallRect& plotRect, int screenPPI,
                                     bool withDescription, TPrintPage& page) {
  TPlotPrintPlacement p;
  const int width = std::max(1, extent.Right - extent.Left);
  const int height = std::max(1, extent.Bottom - extent.Top);
  // A page 2400 wide with margins 150 and 100 leaves 2000, so a drawing 800 wide gets scale 2.5.
  // With 300 pixels per inch on paper and 96 on screen the limit below is about 2.71, so 2.5
  // stands.
  p.DrawScale = static_cast<Extended>(page.PageWidth - 2 * page.LeftMargin - page.RightMargin) / width;
  if (screenPPI > 0)
    p.DrawScale = std::min(p.DrawScale, page.PixelsPerInch * PrintScaleLimit / screenPPI);
  if (p.DrawScale <= 0) p.DrawScale = 1;
  const int lineHeight = std::max(1, page.LineHeight);
  p.LinesNeeded = RoundHalfAwayToInt(height * p.DrawScale / lineHeight + 2) + (withDescription ? 3 : 0);
  page.Line += p.LinesNeeded;
  p.Top = (page.Line - p.LinesNeeded + 2) * lineHeight;
  // Centring: the frame's mapped left edge moves so that the drawing sits in
  // the middle of the page.
  p.Dx = 0;
  // MapToPage reads DrawScale, Top and Dx from the placement, so all three must be set by now,
  // with Dx still 0.
  const int mappedLeft = MapToPage(p, extent, page, plotRect.Left, plotRect.Top).X;
  const int w = RoundHalfAwayToInt(width * p.DrawScale) - mappedLeft;
  p.Left = (page.PageWidth - w) / 2 - page.RightMargin / 4;
  // With this shift MapToPage sends the frame's left edge exactly to Left.
  p.Dx = p.Left - mappedLeft;
  return p;
}

TIntPoint MapToPage(const TPlotPrintPlacement& place, const TIntRect& extent, const TPrintPage& page, int x,
                    int y) {
  return {static_cast<int>(std::trunc((x - extent.Left) * place.DrawScale)) + page.LeftMargin +
              page.LeftMargin / 2 + place.Dx,
          static_cast<int>(std::trunc((y - extent.Top) * place.DrawScale)) + place.Top};
}

namespace {

bool IsBreak(char c) { return c == ' ' || c == '+' || c == '-' || c == '^'; }

// The candidate line from Text starting its scan at From: up to and including
// break characters until it is wider than Limit or the text ends.
size_t WrapEnd(const std::string& text, size_t from, int limit,
               const std::function<int(const std::string&)>& width) {
  size_t end = from;
  while (true) {
    size_t next = end;
    while (next < text.size() && !IsBreak(text[next])) ++next;
    end = std::min(next + 1, text.size());
    // The width is tested after the break is taken in, so a line that stops on the limit is the
    // first that is too wide, not the last that fits.
    if (end >= text.size() || width(text.substr(0, end)) > limit) return end;
  }
}

}  // namespace

std::vector<std::string> DescriptionLines(const std::string& text, int pageWidth, int lineLimit,
                                          const std::function<int(const std::string&)>& width) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  if (text.find('\r') == std::string::npos && width(text) < pageWidth) {
    lines.push_back(text);
    return lines;
  }
  std::string rest = text;
  // First line; a carriage return met on the way ends a line of its own.
  while (true) {
    size_t end = 0;
    bool brokeAtReturn = false;
    while (true) {
      size_t next = end;
      while (next < rest.size() && !IsBreak(rest[next]) && rest[next] != '\r') ++next;
      if (next < rest.size() && rest[next] == '\r') {
        lines.push_back(rest.substr(0, next));
        // Skips the carriage return and the character after it, the line feed of a CR LF pair; the
        // size test covers a return at the very end.
        rest = next + 2 <= rest.size() ? rest.substr(next + 2) : std::string();
        brokeAtReturn = true;
        break;
      }
      end = std::min(next + 1, rest.size());
      if (end >= rest.size() || width(rest.substr(0, end)) > lineLimit) break;
    }
    if (brokeAtReturn) continue;
    lines.push_back(rest.substr(0, end));
    rest = rest.substr(end);
    break;
  }
  if (rest.empty()) return lines;
  // Second line: the scan starts at the 50th character of the rest.
  const size_t from = std::min<size_t>(49, rest.size());
  // A rest of 50 characters or more therefore gives a second line of at least 50, whatever their
  // width; a shorter one is taken whole.
  const size_t end = WrapEnd(rest, from, lineLimit, width);
  lines.push_back(rest.substr(0, end));
  rest = rest.substr(end);
  // Third line: whatever remains, without leading blanks.
  const size_t first = rest.find_first_not_of(' ');
  // A rest of blanks alone adds no line.
  if (first != std::string::npos) lines.push_back(rest.substr(first));
  return lines;
}

}  // namespace kov
