// The window-positions section: one 19-byte record per window (per plot as
// well in the older layout) and the active window. The engine keeps the
// places as data (Workspace.WindowLayout); the windows report their
// rectangles before a save and apply the places after a read.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/DocumentWindowPositions.h"

#include "app/CommandState.h"
#include "app/DocumentSections.h"
#include "app/WindowReopening.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "plot/PlotModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

constexpr int kRecordSize = 19;
constexpr int kCurrentRecords = 9;
constexpr int kReportTag = 12;
constexpr int kPlotTag = 9;
// The toolbar's height: stored rectangles stand this much above the window
// when the toolbar is shown.
constexpr int kToolBarShift = 24;

// One record as the file holds it.
struct TWindowRecord {
  int16_t Left = 20, Top = 20, Right = 40, Bottom = 40;
  uint8_t Shown = 0;
  int16_t DataA1 = 0, DataA2 = 0;
  int16_t OpenOrder = 0;
  int16_t Spare = 0;
  int16_t DataB = 0;
};

template <class IO, class Rec>
void RecordFields(IO& io, Rec& r) {
  io.Int16(r.Left);
  io.Int16(r.Top);
  io.Int16(r.Right);
  io.Int16(r.Bottom);
  io.Byte(r.Shown);
  io.Int16(r.DataA1);
  io.Int16(r.DataA2);
  io.Int16(r.OpenOrder);
  io.Int16(r.Spare);
  io.Int16(r.DataB);
}

int16_t Narrow(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

bool VersionBefore(Extended version, Extended gate) { return version + 0.0001L < gate; }

TWindowState& Win(int tag) { return Workspace.WindowLayout.Windows[tag]; }

// The plots the section speaks of are the plot window's, as they stand.
void TakePlotsIntoLayout() {
  TWindowLayout& L = Workspace.WindowLayout;
  L.PlotCount = Plots.Count();
  if (Plots.CurrentPlot >= 1 && Plots.CurrentPlot <= L.PlotCount) L.CurrentPlot = Plots.CurrentPlot;
}

bool PlotExists(int p) { return p >= 1 && p <= Workspace.WindowLayout.PlotCount; }

TPlotSize* Plot(int p) {
  TWindowLayout& L = Workspace.WindowLayout;
  if (!PlotExists(p)) return nullptr;
  if (static_cast<int>(L.PlotSizes.size()) <= p) L.PlotSizes.resize(p + 1);
  return &L.PlotSizes[p];
}

// A table window is made when its table is first shown; while the table
// exists its window counts as there for the reader, whose place then waits
// for the window to be made.
bool WindowExistsForRead(int tag) {
  if (DocumentWindowExists(tag)) return true;
  // So is the plot window, made when a plot is first shown: a document with
  // plots has it, and it comes back where it stood with its current plot.
  if (tag == kPlotTag) return Workspace.WindowLayout.PlotCount > 0;
  const int32_t kind = GetTableKindOfTag(tag);
  return kind > 0 && Tables.TableForms[kind] != nullptr;
}

// Record i as the document last read held it; false when it held none.
bool KeptRecord(int i, TWindowRecord& r) {
  const TWindowLayout& L = Workspace.WindowLayout;
  if (i < 1 || i > std::min<int32_t>(L.KeptRecordCount, kPlotTag)) return false;
  const auto& bytes = L.KeptRecords[static_cast<size_t>(i)];
  TByteReader in(bytes.data(), bytes.size());
  RecordFields(in, r);
  return !in.Failed();
}

// The record of a window this run has not made: the place the document
// read gave it stays. With windows it is not open; a run without windows
// (a batch macro) keeps whether and in which order it opens as well. What
// the engine holds besides the window (the condition number, the Solve
// Table options and runs while the table exists) is written as it is now.
TWindowRecord RecordWithoutWindow(int i, int tag, bool legacy) {
  TWindowRecord r;
  const bool kept = (i == tag || !legacy) && KeptRecord(i, r);
  if (kept && ReopenHooks().PlaceWindows) r.Shown = 0, r.OpenOrder = 0;
  if (tag == wsEquations + 1) r.DataB = Settings.Preferences.ConditionNumber;
  if (tag == wsParametricTable + 1 && Tables.TableForms[GetTableKindOfTag(tag)] != nullptr) {
    const TSolveTableState& st = Commands.SolveTable;
    r.DataA1 = Narrow(Tables.FirstRun);
    r.DataA2 = Narrow(Tables.LastRun);
    r.DataB = static_cast<int16_t>((st.UpdateGuessesInTable ? 1 : 0) + 2 * (st.StopOnTableError ? 1 : 0) +
                                   4 * (st.UseDiagramInput ? 1 : 0));
  }
  return r;
}

TWindowRecord MakeRecord(int i, bool legacy) {
  const int tag = std::min(i, kPlotTag);
  if (!DocumentWindowExists(tag)) return RecordWithoutWindow(i, tag, legacy);
  TWindowRecord r;
  const TWindowLayout& L = Workspace.WindowLayout;
  TRect16 rect = Win(tag).Rect;
  if (i > kPlotTag - 1 && legacy) {
    // A plot's record: the plot window's corner with that plot's size.
    const int p = i - 8;
    const TPlotSize s = p < static_cast<int>(L.PlotSizes.size()) ? L.PlotSizes[p] : TPlotSize();
    // A plot without a size of its own takes the window's.
    if (s.Width > 0 && s.Height > 0) {
      rect.Right = rect.Left + s.Width;
      rect.Bottom = rect.Top + s.Height;
    }
  }
  if (L.ToolBarShown) rect.Top -= kToolBarShift, rect.Bottom -= kToolBarShift;
  // A window on a second screen to the right comes back onto the first.
  if (L.ScreenWidth > 0 && rect.Left > L.ScreenWidth) {
    rect.Left -= L.ScreenWidth;
    if (rect.Right > L.ScreenWidth) rect.Right -= L.ScreenWidth;
  }
  r.Left = Narrow(rect.Left);
  r.Top = Narrow(rect.Top);
  r.Right = Narrow(rect.Right);
  r.Bottom = Narrow(rect.Bottom);
  const TWindowHandle* w = WindowInSlot(tag - 1);
  const bool shown = w && w->IsShown();
  const bool neverShown =
      tag == wsSolution + 1 || tag == wsFormatted + 1 ||
      (tag == wsResiduals + 1 && !Workspace.SolutionAvailable);
  r.Shown = shown && !neverShown ? 1 : 0;
  const TSolveTableState& st = Commands.SolveTable;
  switch (tag) {
    case wsEquations + 1:
      r.DataB = Settings.Preferences.ConditionNumber;
      break;
    case wsParametricTable + 1:
      r.DataA1 = Narrow(Tables.FirstRun);
      r.DataA2 = Narrow(Tables.LastRun);
      r.DataB = static_cast<int16_t>((st.UpdateGuessesInTable ? 1 : 0) + 2 * (st.StopOnTableError ? 1 : 0) +
                                     4 * (st.UseDiagramInput ? 1 : 0));
      break;
    case wsDiagram + 1:
      r.DataA1 = L.DiagramOffsetX;
      r.DataA2 = L.DiagramOffsetY;
      break;
    case kPlotTag:
      if (!legacy) r.DataB = Narrow(L.CurrentPlot);
      break;
    default:
      break;
  }
  r.OpenOrder = Narrow(WindowOrder(tag));
  return r;
}

// Record i as read: what it does to its window and to the settings that
// travel with it.
void ApplyRecord(int i, const TWindowRecord& r, Extended version) {
  TWindowLayout& L = Workspace.WindowLayout;
  if (i == 1 && !VersionBefore(version, 7.027L)) {
    const int c = r.DataB;
    Settings.Preferences.ConditionNumber = static_cast<int16_t>(c >= 4 && c <= 35 ? c : 7);
  }
  if (i >= kPlotTag) {
    // From the plot window on a record belongs to a plot and counts only
    // while that plot exists.
    const int p = i - 8;
    if (!PlotExists(p)) return;
    if (VersionBefore(version, 5.507L) && i <= 19) {
      TPlotSize& s = *Plot(p);
      const int width = r.Right - r.Left, height = r.Bottom - r.Top;
      if (height < 50) {
        s.Width = s.AreaWidth + 200;
        s.Height = s.AreaHeight + 150;
      } else {
        s.Width = width;
        s.Height = height + L.PlotTabHeight + 10;
      }
    }
    // The older layout's further records describe plots 2 and later only;
    // they do not move or open the windows of Tags 10 to 12.
    if (i > kPlotTag) return;
  }
  const int tag = i;
  if (!WindowExistsForRead(tag)) {
    L.OpenOrder[tag] = r.OpenOrder;
    return;
  }
  TWindowState& w = Win(tag);
  w.Close = true;
  L.OpenOrder[tag] = r.OpenOrder;
  TSolveTableState& st = Commands.SolveTable;
  switch (tag) {
    case wsParametricTable + 1: {
      const int32_t rows = Tables.TableRows[1];
      int32_t first = VersionBefore(version, 5.155L) ? r.DataB : r.DataA1;
      if (first < 1 || first > rows) first = 1;
      Tables.FirstRun = first;
      if (!VersionBefore(version, 5.155L)) {
        int32_t last = r.DataA2;
        if (last < first || last > rows) last = rows;
        Tables.LastRun = last;
        int options = r.DataB;
        st.UseDiagramInput = options >= 4 ? 1 : 0;
        if (options >= 4) options -= 4;
        if (VersionBefore(version, 6.745L) || options >= 2) {
          st.StopOnTableError = 1;
          if (options >= 2) options -= 2;
        } else {
          st.StopOnTableError = 0;
        }
        st.UpdateGuessesInTable = options > 0 ? 1 : 0;
      }
      break;
    }
    case kPlotTag:
      if (!VersionBefore(version, 5.507L))
        L.CurrentPlot = r.DataB >= 1 && r.DataB <= L.PlotCount ? r.DataB : 1;
      break;
    case wsDiagram + 1:
      L.DiagramOffsetX = r.DataA1;
      L.DiagramOffsetY = r.DataA2;
      break;
    default:
      break;
  }
  TRect16 rect{r.Left, r.Top, r.Right, r.Bottom};
  const bool valid = Commands.DocumentSections.HeaderModeLetter;
  if (VersionBefore(version, 5.507L) && (tag == wsParametricTable + 1 || tag == wsLookupTable + 1)) {
    rect.Right += 20;
    rect.Bottom += 20;
    w.Place = PlaceWindow(rect, valid);
    if (w.Place.Move && valid) w.Place.Width += 1, w.Place.Height += 1;
  } else {
    w.Place = PlaceWindow(rect, valid);
  }
  if (r.Shown && VersionBefore(version, 6.086L)) L.OpenOrder[tag] = 2;
  if (tag == wsEquations + 1) L.ResetEquationsView = true;
}

}  // namespace

bool DocumentWindowExists(int32_t Tag) { return WindowInSlot(Tag - 1) != nullptr; }

TWindowPlace PlaceWindow(const TRect16& Rect, bool Valid) {
  TWindowPlace p;
  if (!Valid) return {true, 20, 20, 350, 250};
  const int32_t width = Rect.Right - Rect.Left, height = Rect.Bottom - Rect.Top;
  if (width <= 50 || height <= 50) return p;
  return {true, std::max(0, Rect.Left - 4), std::max(0, Rect.Top - 42), width, height};
}

TRect16 LayoutRectOfWindow(const TChildGeometry& Geometry, bool ToolBarShown) {
  const int32_t left = Geometry.X + DocumentClientLeft;
  const int32_t top = Geometry.Y + DocumentClientTop + (ToolBarShown ? DocumentToolBarHeight : 0);
  return {left, top, left + Geometry.Width, top + Geometry.Height};
}

TChildGeometry PlacedGeometry(const TWindowPlace& Place, const TChildGeometry& Current, int32_t ClientWidth,
                              int32_t ClientHeight) {
  if (!Place.Move) return Current;
  TChildGeometry g{Place.X, Place.Y, Place.Width, Place.Height};
  // Each extent on its own: the size first, then the corner so that the far
  // edge stays inside.
  auto bound = [](int32_t& pos, int32_t& size, int32_t client) {
    if (client > 0) {
      size = std::min(size, client);
      pos = std::clamp(pos, 0, client - size);
    } else {
      pos = std::max(pos, 0);
    }
  };
  bound(g.X, g.Width, ClientWidth);
  bound(g.Y, g.Height, ClientHeight);
  return g;
}

int32_t WindowOrder(int32_t Tag) {
  if (Tag < 1 || Tag > WindowTableSize) return 0;
  const TWindowHandle* w = WindowInSlot(Tag - 1);
  if (!w || !w->IsShown()) return 0;
  if (Tag == wsResiduals + 1) return 0;
  if (Tag == wsSolution + 1 && !Workspace.SolutionAvailable) return 0;
  return std::max<int32_t>(0, Workspace.WindowLayout.Windows[Tag].ZOrder);
}

void WriteWindowPositions(TByteWriter& W) {
  TakePlotsIntoLayout();
  const TWindowLayout& L = Workspace.WindowLayout;
  const bool legacy = Commands.DocumentSections.SaveAsOld;
  const int count = legacy ? 8 + std::clamp(L.PlotCount, 0, 32767 - 8) : kCurrentRecords;
  W.I16(static_cast<int16_t>(count));
  for (int i = 1; i <= count; ++i) {
    TWindowRecord r = MakeRecord(i, legacy);
    RecordFields(W, r);
  }
  int32_t active = L.ActiveTag;
  bool maximised = L.ActiveMaximised;
  if (!ReopenHooks().PlaceWindows && L.KeptRecordCount > 0) {
    // No window was active in this run: the document's stays.
    active = std::abs(L.KeptActive);
    maximised = L.KeptActive < 0;
  }
  if (active < 1 || (active > count && active != kReportTag) ||
      (active == kPlotTag && L.PlotCount < 1))
    active = 1;
  W.I16(static_cast<int16_t>(maximised ? -active : active));
}

bool ReadWindowPositions(TByteReader& R, Extended Version) {
  // The whole section first: a truncated one changes nothing.
  int32_t count;
  if (VersionBefore(Version, 3.2L))
    count = 18;
  else if (VersionBefore(Version, 3.9L))
    count = kCurrentRecords;
  else
    count = R.I16();
  if (R.Failed() || count < 0 || static_cast<size_t>(count) * kRecordSize + 2 > R.Remaining())
    return false;
  std::vector<TWindowRecord> records(count + 1);
  for (int i = 1; i <= count; ++i) RecordFields(R, records[i]);
  int32_t active = R.I16();
  if (R.Failed()) return false;

  TWindowLayout& L = Workspace.WindowLayout;
  // The plot section, read before this one, made the plots.
  L.PlotCount = Plots.Count();
  L.KeptRecordCount = std::min<int32_t>(count, kPlotTag);
  for (int i = 1; i <= L.KeptRecordCount; ++i) {
    TByteWriter out;
    RecordFields(out, records[i]);
    std::copy_n(out.Data.begin(), kRecordSize, L.KeptRecords[static_cast<size_t>(i)].begin());
  }
  Commands.SolveTable.UseDiagramInput = 1;
  L.OpenOrder.fill(0);
  for (TWindowState& w : L.Windows) w.Close = false, w.Place = TWindowPlace();
  L.ResetEquationsView = false;
  for (int i = 1; i <= count; ++i) ApplyRecord(i, records[i], Version);

  if (VersionBefore(Version, 5.507L)) {
    if (active >= 9 && active <= 19) {
      if (PlotExists(active - 8)) L.CurrentPlot = active - 8;
      active = kPlotTag;
    } else {
      L.CurrentPlot = 1;
    }
  }
  if (PlotExists(L.CurrentPlot)) Plots.CurrentPlot = L.CurrentPlot;
  L.ReopenActive = active;
  L.KeptActive = active;
  L.ReopenMaximised = false;
  if (std::abs(active) > 11 || active == 0) active = 1;
  if (active < 0) {
    L.ReopenMaximised = true;
    active = -active;
    L.OpenOrder[active] = 1;
  }
  // The residuals are not kept and their window is never re-opened. The
  // solution window has an open order only when it showed a solution, whose
  // values the document keeps: it comes back with them.
  L.OpenOrder[wsResiduals + 1] = 0;
  if (VersionBefore(Version, 6.086L)) L.OpenOrder[wsEquations + 1] = 1;
  Workspace.SolutionAvailable = L.OpenOrder[wsSolution + 1] > 0;
  Workspace.IterationValuesAvailable = false;
  // The solution window was closed above when it exists.
  return true;
}

}  // namespace kov
