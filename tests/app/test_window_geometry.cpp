// Window rectangles between the frame and the document: a child window's
// place goes into the window section and comes back as the same place; a
// place asked for by a document is kept inside the frame's client area; the
// places are applied once, before the windows are measured for re-opening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "app/CommandState.h"
#include "app/DocumentSections.h"
#include "app/DocumentWindowPositions.h"
#include "app/WindowReopening.h"
#include "app/Workspace.h"
#include "core/BinaryIO.h"
#include "core/RunState.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"

using namespace kov;

namespace {

class ShownWindow : public TWindowHandle {
 public:
  void Show() override {}
  void Hide() override {}
  bool IsShown() const override { return true; }
  void ReturnIntoFrame() override {}
  void Release() override {}
};

class WindowGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    StartBatchEngine(FindDataFolder(""));
    kov::Run.BatchMode = true;
    ResetWorkspace();
    RegisterWindow(&equations, wsEquations);
  }
  void TearDown() override {
    ReopenHooks() = TReopenHooks();
    ClearWindowTable();
    kov::Run.BatchMode = false;
    ResetEngineState();
  }
  ShownWindow equations;
};

// Through the file: what the frame notes for a window is written, read back
// and turned into the place the window is moved to; that place is the
// window's own rectangle again, with or without the tool bar.
TEST_F(WindowGeometryTest, AWindowsRectangleComesBackAsItsPlace) {
  struct Case {
    TChildGeometry at;
    bool toolBar;
    TRect16 noted;  // by hand: left + 4, top + 42 (+ 24 with the tool bar)
    const char* why;
  } cases[] = {
      {{10, 20, 300, 200}, false, {14, 62, 314, 262}, "without the tool bar"},
      {{10, 20, 300, 200}, true, {14, 86, 314, 286}, "the tool bar moves the screen rectangle down"},
      {{0, 0, 640, 480}, true, {4, 66, 644, 546}, "at the client area's corner"},
      {{512, 7, 51, 51}, false, {516, 49, 567, 100}, "just large enough to be placed"},
  };
  for (const Case& c : cases) {
    TWindowLayout& L = Workspace.WindowLayout;
    L.ToolBarShown = c.toolBar;
    L.ScreenWidth = 1280;
    const TRect16 r = LayoutRectOfWindow(c.at, c.toolBar);
    EXPECT_EQ(r.Left, c.noted.Left) << c.why;
    EXPECT_EQ(r.Top, c.noted.Top) << c.why;
    EXPECT_EQ(r.Right, c.noted.Right) << c.why;
    EXPECT_EQ(r.Bottom, c.noted.Bottom) << c.why;
    L.Windows[1].Rect = r;
    TByteWriter w;
    WriteWindowPositions(w);
    L.Windows[1].Rect = TRect16{};
    TByteReader rd(w.Data);
    ASSERT_TRUE(ReadWindowPositions(rd, 8.133L)) << c.why;
    const TWindowPlace& p = L.Windows[1].Place;
    ASSERT_TRUE(p.Move) << c.why;
    EXPECT_EQ((TChildGeometry{p.X, p.Y, p.Width, p.Height}), c.at) << c.why;
  }
}

TEST(PlacedGeometry, KeepsAMovedWindowInsideTheClientArea) {
  struct Case {
    TWindowPlace place;
    TChildGeometry now;
    int32_t clientWidth, clientHeight;
    TChildGeometry want;
    const char* why;
  } cases[] = {
      {{true, 10, 20, 300, 200}, {1, 2, 3, 4}, 800, 600, {10, 20, 300, 200}, "fits: exactly as asked"},
      {{false, 0, 0, 0, 0}, {-50, 900, 120, 80}, 800, 600, {-50, 900, 120, 80}, "no place: left where it is"},
      {{true, 0, 0, 32000, 30000}, {}, 800, 600, {0, 0, 800, 600}, "huge: the whole client area"},
      // 800 - 400 = 400 and 600 - 300 = 300: flush with the far edges.
      {{true, 28972, 5000, 400, 300}, {}, 800, 600, {400, 300, 400, 300}, "far off: pulled back in"},
      {{true, 700, 100, 300, 200}, {}, 800, 600, {500, 100, 300, 200}, "partly outside: slid in"},
      {{true, -40, -7, 300, 200}, {}, 800, 600, {0, 0, 300, 200}, "above and left of the area"},
      {{true, 100, 50, 900, 200}, {}, 800, 600, {0, 50, 800, 200}, "too wide only"},
      {{true, -5, 4000, 300, 200}, {}, 0, 0, {0, 4000, 300, 200}, "no client size yet: the corner only"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlacedGeometry(c.place, c.now, c.clientWidth, c.clientHeight), c.want) << c.why;
}

// The places are applied before the windows are asked whether they are too
// large (a placed window is measured at its new size), and only once: a
// later read without a window section leaves the windows where they are.
TEST_F(WindowGeometryTest, PlacesAreAppliedOnceBeforeTheWindowsAreMeasured) {
  static std::vector<std::string> events;
  events.clear();
  ReopenHooks().PlaceWindows = [] {
    events.push_back(Workspace.WindowLayout.Windows[2].Place.Move ? "place solution" : "place nothing");
  };
  ReopenHooks().WindowTooLarge = [](int32_t tag) {
    if (tag == 1) events.push_back("measure");
    return false;
  };
  struct Case {
    bool library;
    std::vector<std::string> want;
    const char* why;
  } cases[] = {
      {false, {"place solution", "measure"}, "a document: placed, then measured"},
      {true, {}, "a library: neither, and the places are dropped"},
  };
  for (const Case& c : cases) {
    events.clear();
    Workspace.LoadingLibrary = c.library;
    Workspace.WindowLayout.Windows[2].Place = {true, 5, 6, 300, 200};
    RestoreWindowsAfterRead(".KOV");
    EXPECT_EQ(events, c.want) << c.why;
    EXPECT_FALSE(Workspace.WindowLayout.Windows[2].Place.Move) << c.why;
  }
  Workspace.LoadingLibrary = false;
  events.clear();
  RestoreWindowsAfterRead(".TXT");
  EXPECT_EQ(events, (std::vector<std::string>{"place nothing", "measure"}));
}

}  // namespace
