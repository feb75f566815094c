// The window re-opening step after a read, as a table of cases: which
// windows open in which order, and what happens around them.
#include <gtest/gtest.h>

#include <vector>

#include "app/WindowReopening.h"
#include "core/WorkspaceState.h"

using namespace kov;

namespace {

// The array index is the window tag and the value its rank, with larger ranks further back. Tags 1
// and 7 share rank 2, so 1 comes first, then 7, then tag 2 with rank 1. The loop ends only because
// a call removes the window it returns from the order and gives 0 when no positive rank is left;
// tag 0 therefore cannot name a window.
TEST(WindowReopening, NextWindowIsTheFurthestBackAndTiesGoToTheLowerTag) {
  std::array<int32_t, 13> order{};
  order[1] = 2;
  order[2] = 1;
  order[7] = 2;
  order[9] = -3;  // never opened
  std::vector<int32_t> seen;
  while (int32_t tag = NextWindowToOpen(order)) seen.push_back(tag);
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 7, 2}));
}

// Each row fills a state and the inputs, and every field of the plan listed in the row is
// compared, so a side effect on another flag also fails.
TEST(WindowReopening, PlansFollowTheFileKindAndTheStoredState) {
  struct Case {
    const char* why;
    std::string ext;
    std::array<int32_t, 13> order;
    // With 12 the plain .KOV row activates the report, while the distributable row that opens on
    // its diagram does not.
    int32_t active;
    bool maximise;
    bool distributable;
    TDistributableOpening opening;
    int32_t tooLargeTag;  // 0 none
    std::vector<int32_t> shown;
    bool closeAll, showEquations, report, maxi, cascade, closeEquations, showDiagram;
  };
  // Rank 2 opens before rank 1, which gives {1, 2} and leaves the solution on top.
  std::array<int32_t, 13> solutionOnTop{};
  solutionOnTop[1] = 2;  // equations behind
  solutionOnTop[2] = 1;  // solution in front
  std::array<int32_t, 13> none{};
  TDistributableOpening plain;
  TDistributableOpening diagramFirst;
  diagramFirst.ShowDiagram = true;
  diagramFirst.ShowEquations = false;
  const Case cases[] = {
      {"front window opens last", ".KOV", solutionOnTop, 1, false, false, plain, 0, {1, 2},
       true, false, false, false, false, false, false},
      {"a text file shows only the equations window", ".TXT", solutionOnTop, 4, true, false,
       plain, 0, {}, false, true, false, false, false, false, false},
      {"a window too large prevents maximising and cascades", ".KOV", solutionOnTop, 1, true,
       false, plain, 2, {1, 2}, true, false, false, false, true, false, false},
      {"maximised without trouble", ".KOV", solutionOnTop, -1, true, false, plain, 0, {1, 2},
       true, false, false, true, false, false, false},
      {"the report window comes to the front", ".KOV", none, 12, false, false, plain, 0, {},
       true, false, true, false, false, false, false},
      {"a distributable program showing its diagram", ".KOV", solutionOnTop, 12, false, true,
       diagramFirst, 0, {}, true, false, false, false, false, true, true},
      {"a distributable program with its windows", ".KOV", solutionOnTop, 1, false, true, plain,
       0, {1, 2}, true, true, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // A new state for each row keeps a change the planning makes to the open order out of the next
    // row.
    TReopenState s;
    s.OpenOrder = c.order;
    s.ActiveWindow = c.active;
    s.Maximise = c.maximise;
    TReopenInputs in;
    in.Extension = c.ext;
    in.Distributable = c.distributable;
    in.Opening = c.opening;
    // 0 means no window is too large, so it must not be used as an index.
    if (c.tooLargeTag) in.TooLarge[static_cast<size_t>(c.tooLargeTag)] = true;
    const TWindowReopenPlan p = PlanWindowReopening(s, in);
    EXPECT_EQ(p.ShowTags, c.shown) << c.why;
    EXPECT_EQ(p.CloseAll, c.closeAll) << c.why;
    EXPECT_EQ(p.ShowEquations, c.showEquations) << c.why;
    EXPECT_EQ(p.ActivateReport, c.report) << c.why;
    EXPECT_EQ(p.Maximise, c.maxi) << c.why;
    EXPECT_EQ(p.Cascade, c.cascade) << c.why;
    EXPECT_EQ(p.CloseEquations, c.closeEquations) << c.why;
    EXPECT_EQ(p.ShowDiagram, c.showDiagram) << c.why;
  }
  // Nothing happens while a library loads.
  TReopenState s;
  s.OpenOrder = solutionOnTop;
  TReopenInputs lib;
  lib.Extension = ".KOV";
  lib.LoadingLibrary = true;
  // The same extension and order close all windows and show {1, 2} in the table; the library flag
  // alone suppresses that.
  const TWindowReopenPlan p = PlanWindowReopening(s, lib);
  EXPECT_TRUE(p.ShowTags.empty());
  EXPECT_FALSE(p.CloseAll);
  // The stored order must also survive, not just the plan stay empty.
  EXPECT_EQ(s.OpenOrder, solutionOnTop);
}

// The window layer says which windows are too large; the step asks it for
// the windows it re-opens, so a maximised document whose window no longer fits
// the screen is cascaded instead.
TEST(WindowReopening, TheWindowLayerTellsWhichWindowsAreTooLarge) {
  struct Case {
    const char* why;
    int32_t tooLargeTag;  // 0 none
    bool maximise, cascade;
  };
  const Case cases[] = {
      {"everything fits", 0, true, false},
      {"the equations window re-opened is too large", 1, false, true},
      {"a window that stays closed does not count", 4, true, false},
  };
  // Static storage lets the hook's lambda read the tag without a capture.
  static int32_t tooLarge = 0;
  const TWindowLayout kept = Workspace.WindowLayout;
  ReopenHooks().WindowTooLarge = [](int32_t tag) { return tag == tooLarge; };
  for (const Case& c : cases) {
    tooLarge = c.tooLargeTag;
    TWindowLayout& L = Workspace.WindowLayout;
    // The layout is global, so ranks left by an earlier pass or test are cleared; only tag 1 is
    // then re-opened, which is why tag 4 being too large changes nothing.
    L.OpenOrder.fill(0);
    L.OpenOrder[1] = 1;
    L.ReopenActive = -1;
    L.ReopenMaximised = true;
    RestoreWindowsAfterRead(".KOV");
    const TWindowReopenPlan& p = Workspace.Document.ReopenPlan;
    EXPECT_EQ(p.ShowTags, std::vector<int32_t>{1}) << c.why;
    EXPECT_EQ(p.Maximise, c.maximise) << c.why;
    EXPECT_EQ(p.Cascade, c.cascade) << c.why;
  }
  // The hooks and the layout outlive this test. The checks above are EXPECTs, so a failed one
  // still reaches this clean-up.
  ReopenHooks().WindowTooLarge = nullptr;
  Workspace.WindowLayout = kept;
}

}  // namespace
