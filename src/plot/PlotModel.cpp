/*
 * Keeps the plot records in one global list and moves data between them and the window's working
 * copy. A record is filled from the preferences, appended, and numbered from the new list length.
 * Editing goes through LoadWorkingCopy, which copies a record out and makes it current, and
 * MPRFreshen, which copies it back and adds the window's own bounds. The records sit behind unique
 * pointers, so a reference to one survives growth and reordering of the list, but not the disposal
 * of that plot.
 */
#include "plot/PlotModel.h"

#include <algorithm>

#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "plot/PlotTextMeasure.h"

namespace kov {

// Must stay above the registration, which takes it as an argument: globals of one source file are
// initialised in the order of their definition.
TPlotState Plots;
static TStateRegistration plotsEntry{StateObject("Plots", "plot/PlotModel.h", slPlot, Plots, 1)};

TPlotRec* TPlotState::Plot(int n) const {
  if (n < 1 || n > Count()) return nullptr;
  return PlotList[static_cast<size_t>(n - 1)].get();
}

// Assigning a fresh state frees each record and sets CurrentPlot to 0, so pointers taken earlier
// from Plot() dangle afterwards.
void TPlotState::Reset() { *this = TPlotState(); }

namespace {

constexpr size_t MaxPlotName = 80;

std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Saturates instead of wrapping round: 40000 becomes 32767.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

TPlotRec& CreateMPRPtr(const TPlotWindowPlace& Place) {
  const TPreferencesRec& p = Settings.Preferences;
  auto rec = std::make_unique<TPlotRec>();
  TPlotRec& r = *rec;
  TPlotSettingsRec& s = r.Settings;
  // The preferences keep a new plot's left edge in PlotScale and its top in
  // PlotMargin.
  const int left = p.PlotScale, top = p.PlotMargin, t = Place.TabStripHeight;
  // With left 40, top 30, width 500, height 300 and a tab strip of 25, the frame runs from (40,
  // 55) to (540, 355): the strip moves the plot down without changing its height.
  r.FrameLeft = Clamp16(left);
  r.FrameRight = Clamp16(left + p.PlotWidth);
  r.FrameTop = Clamp16(top + t);
  r.FrameBottom = Clamp16(top + p.PlotHeight + t);
  s.PlotRect = {r.FrameLeft, r.FrameTop, r.FrameRight, r.FrameBottom};
  r.OldFrameRight = Place.WorkingRight;
  r.OldFrameBottom = Place.WorkingBottom;
  r.HitText = -1;
  // PlotTextSettings holds four groups of four, one value per axis in each: axis 2 takes its
  // colour from entry 2, style from 6, font from 10 and size from 14.
  for (int i = 0; i < 4; ++i) {
    s.AxisColor[i] = p.PlotTextSettings[i];
    s.AxisStyle[i] = p.PlotTextSettings[4 + i];
    s.AxisFont[i] = p.PlotTextSettings[8 + i];
    s.AxisSize[i] = p.PlotTextSettings[12 + i];
  }
  s.BorderThick = p.BorderThick;
  s.BorderColor = p.Reserved73;  // the border colour of the plot defaults
  s.GridLineType = p.GridStyle;
  s.GridColor = p.GridColour;
  s.MajorTickSize = p.MajorTicks;
  s.MinorTickSize = p.MinorTicks;
  s.Reserved55 = 1;
  s.TabOption = 1;
  s.ColorBandLegend = 1;
  s.ToolBarVisible = 1;
  s.TabColor = ColorValueButtonFace;
  // Derived from the clamped frame edges: a right edge of 540 puts the tool bar at 560 and makes
  // the window 635 wide.
  s.ToolBarLeft = Clamp16(r.FrameRight + 20);
  s.ToolBarTop = r.FrameTop;
  s.WindowWidth = Clamp16(r.FrameRight + 95);
  s.WindowHeight = Clamp16(r.FrameBottom + 100);
  // Only the owning pointer moves, not the record, so r and s stay valid. The number and name come
  // after this line because Count() must include the new plot.
  Plots.PlotList.push_back(std::move(rec));
  r.PlotNumber = Plots.Count();
  r.PlotName = Cut("Plot " + std::to_string(Plots.Count()), MaxPlotName);
  return r;
}

TPlotTextRec& NewText(std::vector<TPlotTextRec>& List, const TSmallRect* PlotRect, const std::string& Text,
                      uint8_t Orientation, int16_t LegendCurve, int16_t Font, int16_t Size, int16_t Style,
                      int16_t Color, uint8_t Opaque) {
  TPlotTextRec t;
  // A plot from 100 to 500 with its top at 40 puts the item at (275, 55).
  if (PlotRect) {
    // C++ division rounds towards zero, as the placement asks.
    t.TextRect.Left = Clamp16((PlotRect->Left + PlotRect->Right) / 2 - 25);
    t.TextRect.Top = Clamp16(PlotRect->Top + 15);
  } else {
    t.TextRect.Left = 25;
    t.TextRect.Top = 50;
  }
  t.TextRect.Right = 999;
  t.TextRect.Bottom = 999;
  // A caller that moves the item afterwards has to set HomeRect again if the two should agree, as
  // AddY2AxisTitle does.
  t.HomeRect = t.TextRect;
  t.DisplayState = 0;
  t.TextStyle = Style;
  t.LegendCurve = LegendCurve;
  t.TextColor = Color;
  t.TextFont = Font;
  t.TextSize = Size;
  t.Orientation = Orientation;
  t.Opaque = Opaque;
  t.Text = Cut(Text, 255);
  t.ShowVarName = 1;
  t.ShowVarUnits = 1;
  List.push_back(std::move(t));
  // The reference points into the vector and holds only until List grows or loses items.
  return List.back();
}

TPlotTextRec* NewText(int PlotNumber, const std::string& Text, uint8_t Orientation, int16_t LegendCurve,
                      int16_t Font, int16_t Size, int16_t Style, int16_t Color, uint8_t Opaque) {
  TPlotRec* p = Plots.Plot(PlotNumber);
  if (!p) return nullptr;
  return &NewText(p->TextItems, &p->Settings.PlotRect, Text, Orientation, LegendCurve, Font, Size, Style, Color,
                  Opaque);
}

TPlotTextRec* NewLegendEntry(int PlotNumber, const std::string& Text, int16_t CurveNumber) {
  const TPreferencesRec& pref = Settings.Preferences;
  TPlotTextRec* t = NewText(PlotNumber, Text, 0, CurveNumber, pref.PlotTextSettings[8 + AxisBottom],
                            static_cast<int16_t>(pref.PlotTextSettings[12 + AxisBottom] - 1), 0, 0, 1);
  if (!t) return nullptr;
  const TSmallRect& r = Plots.Plot(PlotNumber)->Settings.PlotRect;
  // Replaces the centred place that NewText chose. With the plot's top at 60, the entry of curve 3
  // gets a top of 60 + 54 = 114.
  t->TextRect = {static_cast<int16_t>(r.Left + LegendEntryInset), static_cast<int16_t>(r.Top + 18 * CurveNumber), 999,
                 999};
  return t;
}

TDrawObjectRec& AddDrawObject(std::vector<TDrawObjectRec>& Objects, uint8_t Kind) {
  // Searches from the back, so that the newest object of the kind is the pattern.
  for (auto it = Objects.rbegin(); it != Objects.rend(); ++it) {
    if (it->Kind != Kind) continue;
    TDrawObjectRec copy = *it;  // the look of the last one drawn
    // Changed in the copy before it is stored, so the pattern itself keeps its own clipping.
    copy.ClipToPlot = 0;
    Objects.push_back(std::move(copy));
    return Objects.back();
  }
  TDrawObjectRec o;
  o.Kind = Kind;
  o.LineType = 1;
  o.LineColor = ColorValueBlack;
  o.FillColor = Kind == ObjectLine ? ColorValueBlack : ColorValueWhite;
  o.SingleArrow = 1;
  o.Corner = Kind == ObjectLine ? 3 : 0;
  o.ObjScale = 1.0f;
  Objects.push_back(std::move(o));
  return Objects.back();
}

bool DisposePlot(int N) {
  if (N < 1 || N > Plots.Count()) return false;
  // The record owns its lists, curves, values and pictures: erasing it frees
  // them all, and nothing in the middle can fail half-way.
  Plots.PlotList.erase(Plots.PlotList.begin() + (N - 1));
  // The number goes back to 1 whichever plot was removed. The remaining records keep their
  // PlotNumber: after removing plot 2 of 3 they still carry 1 and 3 until RenumberPlots runs.
  Plots.CurrentPlot = Plots.Count() > 0 ? 1 : 0;
  return true;
}

void DisposeAll() {
  while (!Plots.PlotList.empty()) Plots.PlotList.pop_back();
  Plots.CurrentPlot = 0;
}

// Changes CurrentPlot as a side effect, so a caller that only wants the data must save and restore
// it, as ModifyPlotRecord does. When there is no plot N, both CurrentPlot and w stay untouched.
bool LoadWorkingCopy(int N, TPlotWorkingCopy& w) {
  const TPlotRec* p = Plots.Plot(N);
  if (!p) return false;
  Plots.CurrentPlot = N;
  w.FrameLeft = p->FrameLeft;
  w.FrameRight = p->FrameRight;
  w.FrameBottom = p->FrameBottom;
  w.FrameTop = p->FrameTop;
  w.Settings = p->Settings;
  // Takes the place in the list, not the stored PlotNumber, which may be out of step after a tab
  // was moved.
  w.PlotNumber = N;
  w.MenuText = p->MenuText;
  w.SelectedText = p->SelectedText;
  w.TextItems = p->TextItems;
  w.TextUndo = p->TextUndo;
  w.Objects = p->Objects;
  w.ObjectUndo = p->ObjectUndo;
  w.OldFrameRight = p->OldFrameRight;
  w.OldFrameBottom = p->OldFrameBottom;
  w.EditItem = p->EditItem;
  w.EditKind = p->EditKind;
  w.PlotName = p->PlotName;
  w.UndoKinds = p->UndoKinds;
  w.HasUndoCurves = p->HasUndoCurves;
  w.UndoCurves = p->UndoCurves;
  w.HitText = p->HitText;
  return true;
}

bool MPRFreshen(int N, const TPlotWorkingCopy& w, const TPlotWindowState& win) {
  TPlotRec* p = Plots.Plot(N);
  if (!p) return false;
  // The name comes from the tab caption; w.PlotName is not stored back.
  p->PlotName = Cut(win.TabCaption, MaxPlotName);
  p->FrameLeft = w.FrameLeft;
  p->FrameRight = w.FrameRight;
  p->FrameBottom = w.FrameBottom;
  p->FrameTop = w.FrameTop;
  p->Settings = w.Settings;
  p->PlotNumber = N;
  p->MenuText = w.MenuText;
  p->SelectedText = w.SelectedText;
  p->TextItems = w.TextItems;
  p->TextUndo = w.TextUndo;
  p->Objects = w.Objects;
  p->ObjectUndo = w.ObjectUndo;
  p->OldFrameRight = w.OldFrameRight;
  p->OldFrameBottom = w.OldFrameBottom;
  p->EditItem = w.EditItem;
  p->EditKind = w.EditKind;
  p->UndoKinds = w.UndoKinds;
  p->HasUndoCurves = w.HasUndoCurves;
  p->UndoCurves = w.UndoCurves;
  p->HitText = w.HitText;
  // The window's values go in after the whole settings block was copied; the other way round, the
  // older ones in the working copy would overwrite them.
  TPlotSettingsRec& s = p->Settings;
  s.ToolBarVisible = win.ToolBarVisible ? 1 : 0;
  s.ToolBarLeft = Clamp16(win.ToolBarLeft);
  s.ToolBarTop = Clamp16(win.ToolBarTop);
  s.WindowHeight = Clamp16(win.WindowHeight);
  s.WindowWidth = Clamp16(win.WindowWidth);
  s.AnimatePanelLeft = Clamp16(win.AnimatePanelLeft);
  s.AnimatePanelTop = Clamp16(win.AnimatePanelTop);
  if (!s.Curves.empty() && s.Curves.front().CurveKind == CurveKind3D) {
    p->View3DA = win.View3DMouseX;
    p->View3DB = win.View3DMouseY;
    // The 3-D plot's frame keeps the viewer's left, width, height and top.
    p->FrameLeft = Clamp16(win.ViewerLeft);
    p->FrameRight = Clamp16(win.ViewerWidth);
    p->FrameBottom = Clamp16(win.ViewerHeight);
    p->FrameTop = Clamp16(win.ViewerTop);
    s.PlotRect = {p->FrameLeft, p->FrameTop, p->FrameRight, p->FrameBottom};
  } else {
    p->View3DA = 0;
    p->View3DB = 0;
  }
  // The second copy of the settings never holds the curves.
  p->SavedSettings = s;
  p->SavedSettings.Curves.clear();
  return true;
}

// Source may itself be a record of the list: growing the list moves only the pointers, so it stays
// valid throughout.
TPlotRec& MakeDuplicate(const TPlotRec& Source, bool Zoom) {
  auto copy = std::make_unique<TPlotRec>(Source);  // own lists, curves, values, pictures
  TPlotRec& c = *copy;
  c.TextUndo.clear();
  c.ObjectUndo.clear();
  c.MenuText = -1;
  c.SelectedText = -1;
  c.EditKind = 0;
  c.EditItem = -1;
  c.UndoKinds = 0;
  c.HasUndoCurves = false;
  c.UndoCurves.clear();
  c.View3DA = 0;
  c.View3DB = 0;
  // The curve numbered 1 heads the copy's chain; the others keep their order.
  TCurveChain& curves = c.Settings.Curves;
  auto first = std::find_if(curves.begin(), curves.end(), [](const TPlotCurveRec& k) { return k.CurveNumber == 1; });
  // Moves one element to the front and shifts those before it by one: curve numbers 3, 1, 2 become
  // 1, 3, 2. Without a curve 1 the order stays.
  if (first != curves.end()) std::rotate(curves.begin(), first, first + 1);
  // The suffix counts towards the 80 characters, so a name of 78 keeps only its first two.
  c.PlotName = Cut(Source.PlotName + (Zoom ? " (zoom)" : " (copy)"), MaxPlotName);
  Plots.PlotList.push_back(std::move(copy));
  c.PlotNumber = Plots.Count();
  Plots.CurrentPlot = Plots.Count();
  return c;
}

bool RenamePlot(int N, const std::string& Name) {
  TPlotRec* p = Plots.Plot(N);
  if (!p) return false;
  p->PlotName = Cut(Name, MaxPlotName);
  return true;
}

bool MovePlotTab(int From, int To) {
  const int n = Plots.Count();
  if (From < 1 || From > n || To < 1 || To > n || From == To) return false;
  auto& list = Plots.PlotList;
  auto rec = std::move(list[static_cast<size_t>(From - 1)]);
  list.erase(list.begin() + (From - 1));
  // To is the place in the finished list: moving A of A, B, C, D from 1 to 3 first leaves B, C, D,
  // then inserts at index 2 and gives B, C, A, D. CurrentPlot is not adjusted here.
  list.insert(list.begin() + (To - 1), std::move(rec));
  return true;
}

std::vector<int32_t> RenumberPlots() {
  std::vector<int32_t> old;
  for (int i = 1; i <= Plots.Count(); ++i) {
    TPlotRec* p = Plots.Plot(i);
    // Read before it is overwritten: if the first of four plots was moved to place 3, the result
    // is 2, 3, 1, 4.
    old.push_back(p->PlotNumber);
    p->PlotNumber = i;
  }
  return old;
}

std::string PlotTabHint(const TPlotRec& Plot) {
  std::string hint = TrimBlanks(Plot.Settings.Description);
  const TCurveChain& curves = Plot.Settings.Curves;
  if (hint.empty() && !curves.empty() && curves.front().CurveKind != CurveKind3D) {
    const TPlotCurveRec& c = curves.front();
    // The inner cut comes first, so a long Y name cannot crowd out the X name, which always has at
    // least 30 characters left. A Y name of 35 characters or more loses the " vs. ".
    hint = Cut(Cut(c.AxisName[AxisY] + " vs. ", 35) + c.AxisName[AxisX], 65);
  }
  return hint;
}

}  // namespace kov
