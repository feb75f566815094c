/*
 * Measures what a level covers, rescales stored coordinates in place, and works out page and
 * picture sizes from that measurement. An extent flows from DiagramLevelExtent into ZoomFactor,
 * and both results then go into ZoomDiagramLevel, which builds one scaler and applies it to the
 * level's items. The same scaler serves nested groups, so everything keeps its relative place. The
 * page and picture routines only calculate and leave the model alone.
 */
#include "diagram/DiagramZoom.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "core/Rounding.h"
#include "core/WorkspaceState.h"

namespace kov {

TDiagramExtent DiagramLevelExtent(const TDiagramModel& M, int16_t level) {
  bool any = false;
  TDiagramExtent e;
  auto point = [&](int x, int y) {
    // 9999 marks an unmeasured coordinate. Either one drops the whole corner, so it can't stretch
    // the extent.
    if (x == 9999 || y == 9999) return;
    // The first corner replaces the zeros. Taking minimums against them would pin the extent's
    // left and top at 0.
    if (!any) {
      e = {x, y, x, y};
      any = true;
      return;
    }
    e.Left = std::min(e.Left, x);
    e.Top = std::min(e.Top, y);
    e.Right = std::max(e.Right, x);
    e.Bottom = std::max(e.Bottom, y);
  };
  auto rect = [&](int l, int t, int r, int b) {
    point(l, t);
    point(r, b);
  };
  const TDiagramWindowState* window = level == 0 ? &M.Main : nullptr;
  if (level != 0)
    for (const TDiagramWindowState& w : M.ChildWindows)
      if (w.Level == level) window = &w;
  if (window && window->Background.Present && window->Background.ExtentX > 0 && window->Background.ExtentY > 0) {
    const TDiagramBackground& b = window->Background;
    // The picture's size is divided by 25.4 before it joins its origin, so an ExtentX of 2540
    // covers 100 across.
    rect(b.OriginX, b.OriginY, b.OriginX + RoundHalfEvenToInt<double>(b.ExtentX / 25.4), b.OriginY + RoundHalfEvenToInt<double>(b.ExtentY / 25.4));
  }
  for (const TDiagramTextRec& t : M.Texts)
    if (t.Level == level) rect(t.Bounds.Left, t.Bounds.Top, t.Bounds.Right, t.Bounds.Bottom);
  for (const TDiagramObject& o : M.Objects())
    if (o.Level() == level) rect(o.Rec.ObjRect.Left, o.Rec.ObjRect.Top, o.Rec.ObjRect.Right, o.Rec.ObjRect.Bottom);
  // Hidden buttons don't widen the extent, yet ZoomDiagramLevel still scales them.
  for (const TDiagramButton& b : M.Buttons)
    if (b.Level == level && !b.Hidden) rect(b.Bounds.Left, b.Bounds.Top, b.Bounds.Right, b.Bounds.Bottom);
  for (const TDiagramCheckBox& c : M.CheckBoxes)
    if (c.Level == level) rect(c.Left, c.Top, c.Left + c.Width, c.Top + c.Height);
  for (const TDiagramRadioGroup& g : M.RadioGroups)
    if (g.Level == level) rect(g.Left, g.Top, g.Left + g.Width, g.Top + g.Height);
  if (any) {
    e.Left = std::max(0, e.Left);
    e.Top = std::max(0, e.Top);
  }
  return e;
}

double ZoomFactor(double scale, const TDiagramExtent& extent, int clientWidth, int clientHeight) {
  if (scale >= 0) return scale;
  if (extent.Width() <= 0 || extent.Height() <= 0) return 0;
  // The tighter direction decides: an extent of 400 x 300 in a client area of 815 x 465 gives
  // min(2, 1.5) = 1.5. A client area of 15 pixels or less gives no positive factor, which
  // ZoomDiagramLevel ignores.
  return std::min(static_cast<double>(clientWidth - 15) / extent.Width(),
                  static_cast<double>(clientHeight - 15) / extent.Height());
}

namespace {

// Saturates at the 16-bit limits, where a bare cast would wrap a large coordinate to the opposite
// side.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Positions are rounded before the rounded origin is subtracted, so the extent's corner lands
// exactly on 0. With factor 1.5 and left 11, the origin is 16 (16.5 to even), and x = 21 becomes
// 32 - 16 = 16.
struct TScaler {
  double Factor;
  int L, T;  // the extent's left and top, scaled
  int16_t X(int x) const { return Clamp16(RoundHalfEvenToInt<double>(x * Factor) - L); }
  int16_t Y(int y) const { return Clamp16(RoundHalfEvenToInt<double>(y * Factor) - T); }
  int16_t Size(int s) const { return Clamp16(RoundHalfEvenToInt<double>(s * Factor)); }
  int16_t Font(int points) const { return Clamp16(std::max(6, RoundHalfEvenToInt<double>(points * Factor))); }
  void Rect(TSmallRect& r) const { r = {X(r.Left), Y(r.Top), X(r.Right), Y(r.Bottom)}; }
};

void ZoomText(TDiagramTextRec& t, const TScaler& s) {
  t.Bounds.Left = s.X(t.Bounds.Left);
  t.Bounds.Top = s.Y(t.Bounds.Top);
  t.Bounds.Right = t.Bounds.Bottom = 9999;  // measured again at the new size
  t.FontSize = s.Font(t.FontSize);
}

// Declared ahead because objects and lists call each other, down to groups within groups.
void ZoomObjectList(TDiagramObjectList& list, const TScaler& s);

void ZoomObject(TDiagramObject& o, const TScaler& s) {
  s.Rect(o.Rec.ObjRect);
  // Only lines scale Corner: 4 at factor 3 gives 12, held to 10.
  if (o.Rec.Kind == ObjectLine) o.Rec.Corner = Clamp16(std::clamp(RoundHalfEvenToInt<double>(o.Rec.Corner * s.Factor), 1, 10));
  for (TDiagramObjectList& members : o.Members) ZoomObjectList(members, s);
}

void ZoomObjectList(TDiagramObjectList& list, const TScaler& s) {
  for (TDiagramObject& o : list.Objects) ZoomObject(o, s);
  if (list.HasTextMarker) s.Rect(list.TextMarker.ObjRect);
  for (TDiagramTextRec& t : list.Texts) ZoomText(t, s);
}

// A navigation button is scaled only where its author placed it.
void ZoomPlacedRect(TSmallRect& r, const TScaler& s) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  // Sizes are taken before Left and Top are overwritten, since afterwards old and new coordinates
  // would mix.
  const int16_t w = s.Size(r.Right - r.Left), h = s.Size(r.Bottom - r.Top);
  r.Left = s.X(r.Left);
  r.Top = s.Y(r.Top);
  r.Right = Clamp16(r.Left + w);
  r.Bottom = Clamp16(r.Top + h);
}

}  // namespace

void ZoomDiagramLevel(TDiagramModel& M, int16_t level, double factor, const TDiagramExtent& extent,
                      bool backgroundOnly) {
  // The negated test also catches NaN. A refused factor leaves the model and its saved flag
  // untouched.
  if (!(factor > 0) || !std::isfinite(factor)) return;
  TScaler s{factor, RoundHalfEvenToInt<double>(extent.Left * factor), RoundHalfEvenToInt<double>(extent.Top * factor)};
  TDiagramWindowState* window = level == 0 ? &M.Main : M.WindowOfLevel(level);
  if (window && window->Background.Present) {
    TDiagramBackground& b = window->Background;
    b.ExtentX = s.Size(b.ExtentX);
    b.ExtentY = s.Size(b.ExtentY);
    b.OriginX = s.X(b.OriginX);
    b.OriginY = s.Y(b.OriginY);
  }
  if (!backgroundOnly) {
    for (TDiagramTextRec& t : M.Texts)
      if (t.Level == level) ZoomText(t, s);
    for (TDiagramObject& o : M.Objects())
      if (o.Level() == level) ZoomObject(o, s);
    for (TDiagramHotArea& h : M.HotAreas) {
      if (h.Level == level) s.Rect(h.Bounds);
      // A hot area's own rectangle belongs to the level it lies on, but its navigation buttons
      // belong to the child window's level, so the two are tested separately.
      const TDiagramWindowState* child =
          h.Child >= 0 && h.Child < static_cast<int>(M.ChildWindows.size()) ? &M.ChildWindows[static_cast<size_t>(h.Child)]
                                                                            : nullptr;
      if (child && child->Level == level) {
        ZoomPlacedRect(h.GotoBounds, s);
        ZoomPlacedRect(h.UpBounds, s);
      }
    }
    for (TDiagramButton& b : M.Buttons) {
      if (b.Level != level) continue;
      const int16_t w = s.Size(b.Bounds.Right - b.Bounds.Left), h = s.Size(b.Bounds.Bottom - b.Bounds.Top);
      // Right and Bottom follow from the clamped corner, so a button pushed back to 0 keeps its
      // scaled size.
      b.Bounds.Left = std::max<int16_t>(0, s.X(b.Bounds.Left));
      b.Bounds.Top = std::max<int16_t>(0, s.Y(b.Bounds.Top));
      b.Bounds.Right = Clamp16(b.Bounds.Left + w);
      b.Bounds.Bottom = Clamp16(b.Bounds.Top + h);
    }
    auto control = [&s](auto& c) {
      c.Width = s.Size(c.Width);
      c.Height = s.Size(c.Height);
      c.Left = s.X(c.Left);
      c.Top = s.Y(c.Top);
      c.FontSize = s.Font(c.FontSize);
    };
    for (TDiagramCheckBox& c : M.CheckBoxes)
      if (c.Level == level) control(c);
    for (TDiagramRadioGroup& g : M.RadioGroups)
      if (g.Level == level) control(g);
  }
  Workspace.DocumentSaved = false;
}

TDiagramPagePlacement PlaceDiagramOnPage(const TDiagramExtent& extent, const TDiagramPage& page, int line) {
  TDiagramPagePlacement p;
  // At 600 pixels per inch the scale is 6.25. An extent 1344 wide needs 8400 pixels; with 4200
  // between the margins fx is 2, so Fit becomes 0.5 and Scale 3.125, provided the height needs no
  // stronger reduction.
  p.Scale = page.PixelsPerInch / 96.0;
  const int across = page.PageWidth - page.LeftMargin - page.RightMargin;
  const double down = page.PageHeight - 1.2 * page.PixelsPerInch;
  // A page without usable room yields 0, which means no reduction rather than a division by zero.
  const double fx = across > 0 ? extent.Width() * p.Scale / across : 0;
  const double fy = down > 0 ? extent.Height() * p.Scale / down : 0;
  if (fx > 1 || fy > 1) {
    p.Fit = 1 / std::max(fx, fy);
    p.Scale *= p.Fit;
  }
  // Centring uses the whole page width, not the space between the margins.
  p.Across = (page.PageWidth - RoundHalfEvenToInt<double>(extent.Width() * p.Scale)) / 2;
  p.Down = line * page.LineHeight;
  return p;
}

int DiagramPrintLines(const TDiagramExtent& extent, double scale, int lineHeight) {
  // Counts from coordinate 0 to the bottom, not the extent's height: bottom 800 at scale 3.125
  // with line height 100 gives 25 + 3 = 28.
  return RoundHalfEvenToInt<double>(extent.Bottom * scale) / std::max(1, lineHeight) + 3;
}

// With 60 lines per page, 52 still fit and 53 don't.
bool DiagramFitsPageLines(int lines, int linesPerPage) { return linesPerPage - 8 >= lines; }

int JpegImageSide(int extentSide, double drawScale) {
  // The scale is rounded to a whole number before multiplying, so a side of 200 at scale 3 gives
  // 600. A negative side counts as 0.
  return RoundHalfEvenToInt<double>(drawScale * 1.1) * std::max(0, extentSide);
}

}  // namespace kov
