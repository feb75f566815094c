// What the progress window is asked to show while the integral stepping
// runs: a fake window behind the solver's progress hooks notes every
// refresh it makes by the window's own rule (more than 500 ms since the
// last one, forced, none since the start, or the last time cleared by a new
// step), with the clock stopped so that time alone never refreshes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Records.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"
#include "views/ProgressFigures.h"

using namespace kov;

namespace {

// A clock that stands still unless the test moves it.
class StoppedClock : public THeadlessInterface {
 public:
  uint32_t Now = 50000;
  uint32_t TickCount() override { return Now; }
};

StoppedClock clock_;

enum class Why { Start, Forced, Step, Time };

struct Refresh {
  Why why;
  bool integrating;
  long double t, y;
};

struct FakeWindow {
  bool exists = false;
  bool integrating = false;
  bool force = false;
  std::vector<Refresh> refreshes;
  std::vector<bool> switches;  // each change of the integration display
} fake;

long double Value(const char* name) {
  const TProblemRec* p = Workspace.MainProblem;
  for (int i = 1; p && i <= p->Model.VariableCount; ++i)
    if (p->Var(i) && p->Var(i)->Name == name) return p->Var(i)->Value;
  return -1e300L;
}

void FakeDraw() {
  const uint32_t now = UI().TickCount();
  const uint32_t last = Run.LastProgressTime;
  if (!ProgressRefreshDue(now, last, Solving.SolveStartTime, fake.force)) return;
  const Why why = fake.force                      ? Why::Forced
                  : last == 0                     ? Why::Step
                  : last == Solving.SolveStartTime ? Why::Start
                                                   : Why::Time;
  fake.refreshes.push_back({why, fake.integrating, Value("t"), Value("y")});
  Run.LastProgressTime = now;
  fake.force = false;
}

void InstallFake() {
  fake = FakeWindow{};
  TProgressWindow& w = ProgressWindow();
  w = TProgressWindow{};
  // As the window's first activation does: both times at the start, then
  // the clock moves on by 1 ms and stops.
  w.Create = [](bool) {
    fake.exists = true;
    Run.LastProgressTime = Solving.SolveStartTime;
    clock_.Now = Solving.SolveStartTime + 1;
  };
  w.Exists = [] { return fake.exists; };
  w.Draw = &FakeDraw;
  w.BlockDisplay = [] { fake.force = true; };
  w.Release = [] { fake.exists = false; };
  w.IntegrationDisplay = [] { return fake.integrating; };
  w.SetIntegrationDisplay = [](bool on) {
    fake.integrating = on;
    fake.switches.push_back(on);
  };
}

class IntegrationProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserInterface(&clock_);
    InstallFake();
  }
  void TearDown() override {
    ProgressWindow() = TProgressWindow{};
    SetUserInterface(nullptr);
  }
};

TEST_F(IntegrationProgress, EachStepShowsAndNoBlockForcesARefreshWhileStepping) {
  // z = 2t in one block, y its integral in another: each step solves a run
  // of blocks, which would force a refresh of its own outside the stepping.
  const TBatchResult r = kovtest::SolveFresh("z = 2*t\ny = INTEGRAL(z, t, 0, 1, 0.25)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << r.Output;

  EXPECT_EQ(fake.switches, (std::vector<bool>{true, false})) << "on for the stepping, then off";
  std::vector<Refresh> steps;
  int others = 0;
  for (const Refresh& f : fake.refreshes) {
    if (!f.integrating) continue;
    EXPECT_NE(static_cast<int>(f.why), static_cast<int>(Why::Forced))
        << "no forced refresh while stepping (t = " << static_cast<double>(f.t) << ")";
    if (f.why == Why::Step) steps.push_back(f);
    else ++others;
  }
  EXPECT_LE(others, 1) << "besides the steps at most the first refresh after the start";
  // Steps of 0.25 from 0 to 1; y is the trapezoid sum of the linear 2t,
  // exact: y = t^2 = 0, 1/16, 1/4, 9/16, 1 at each step.
  const long double t[] = {0, 0.25L, 0.5L, 0.75L, 1};
  ASSERT_EQ(steps.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(static_cast<double>(steps[k].t), static_cast<double>(t[k]), 1e-12) << "step " << k;
    EXPECT_NEAR(static_cast<double>(steps[k].y), static_cast<double>(t[k] * t[k]), 1e-12) << "step " << k;
  }
  // After the stepping the last run of blocks forces its refresh as usual.
  ASSERT_FALSE(fake.refreshes.empty());
  EXPECT_FALSE(fake.refreshes.back().integrating);
  EXPECT_EQ(static_cast<int>(fake.refreshes.back().why), static_cast<int>(Why::Forced));
}

TEST_F(IntegrationProgress, APlainSolveNeverSwitchesTheIntegrationDisplay) {
  const TBatchResult r = kovtest::SolveFresh("x + y = 10\nx - y = 2");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << r.Output;
  EXPECT_TRUE(fake.switches.empty());
  for (const Refresh& f : fake.refreshes) EXPECT_NE(static_cast<int>(f.why), static_cast<int>(Why::Step));
  EXPECT_FALSE(fake.refreshes.empty()) << "the run of blocks forces its refresh";
}

}  // namespace
