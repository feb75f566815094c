// What the progress window is asked to show while the integral stepping
// runs: a fake window behind the solver's progress hooks notes every
// refresh it makes by the window's own rule (more than 500 ms since the
// last one, forced, or none since the start). A refresh is when the window
// lets the window system run, so the refreshes (and the polls for a user
// break) are counted against the clock, which the test stops or moves by a
// fixed amount at each reading: never against the time the solve takes.
#include <gtest/gtest.h>

#include <cmath>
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

// A clock that stands still unless the test moves it (Advance ms at each
// reading); it counts the polls for a user break, which let the window
// system run too.
class StoppedClock : public THeadlessInterface {
 public:
  uint32_t Now = 50000;
  uint32_t Advance = 0;
  int Polls = 0;
  uint32_t TickCount() override { return Now += Advance; }
  bool PollUserBreak() override {
    ++Polls;
    return false;
  }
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
    clock_.Advance = 0;
    clock_.Polls = 0;
    SetUserInterface(&clock_);
    InstallFake();
  }
  void TearDown() override {
    ProgressWindow() = TProgressWindow{};
    SetUserInterface(nullptr);
  }
};

// z = 2t in one block, y its integral in another: each step solves a run of
// blocks, which would force a refresh of its own outside the stepping. The
// thousand steps of a stopped clock make no refresh of their own: the window
// is not redrawn (nor the window system run) once a step.
TEST_F(IntegrationProgress, StepsRefreshOnlyByTheClockAndNoBlockForcesARefresh) {
  const TBatchResult r = kovtest::SolveFresh("z = 2*t\ny = INTEGRAL(z, t, 0, 1, 0.001)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << r.Output;
  EXPECT_NEAR(static_cast<double>(Value("y")), 1.0, 1e-9) << "the integral of 2t from 0 to 1";

  EXPECT_EQ(fake.switches, (std::vector<bool>{true, false})) << "on for the stepping, then off";
  int whileStepping = 0;
  for (const Refresh& f : fake.refreshes) {
    if (!f.integrating) continue;
    ++whileStepping;
    EXPECT_NE(static_cast<int>(f.why), static_cast<int>(Why::Forced))
        << "no forced refresh while stepping (t = " << static_cast<double>(f.t) << ")";
  }
  EXPECT_LE(whileStepping, 1) << "at most the first refresh after the start, not one per step";
  EXPECT_LE(clock_.Polls, 1) << "no poll for a break without time passing";
  // After the stepping the last run of blocks forces its refresh as usual.
  ASSERT_FALSE(fake.refreshes.empty());
  EXPECT_FALSE(fake.refreshes.back().integrating);
  EXPECT_EQ(static_cast<int>(fake.refreshes.back().why), static_cast<int>(Why::Forced));
}

// With the clock moving 1 ms at each reading the window still shows the
// stepping, the newest step at each refresh, but at most once per 500 ms of
// that clock.
TEST_F(IntegrationProgress, TheWindowShowsTheNewestStepTwiceASecondAtMost) {
  clock_.Advance = 1;
  const uint32_t start = clock_.Now;
  const TBatchResult r = kovtest::SolveFresh("z = 2*t\ny = INTEGRAL(z, t, 0, 1, 0.0001)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << r.Output;
  const uint32_t elapsed = clock_.Now - start;
  std::vector<Refresh> steps;
  for (const Refresh& f : fake.refreshes)
    if (f.integrating) steps.push_back(f);
  ASSERT_GT(elapsed, 2000u) << "the clock moved on through the stepping";
  EXPECT_GE(steps.size(), 2u) << "the stepping shows while it runs";
  EXPECT_LE(static_cast<uint32_t>(fake.refreshes.size()), elapsed / 500 + 3);
  EXPECT_LE(static_cast<uint32_t>(clock_.Polls), elapsed / 250 + 2);
  // Each refresh shows a later step. The trapezoid sum of the straight line
  // 2t is exact at every step, y = t^2; a refresh between the blocks of a
  // step may still show y of the step before, (t - 0.0001)^2.
  for (size_t k = 1; k < steps.size(); ++k) {
    const double t = static_cast<double>(steps[k].t), y = static_cast<double>(steps[k].y);
    EXPECT_GT(t, static_cast<double>(steps[k - 1].t)) << "refresh " << k;
    EXPECT_TRUE(std::fabs(y - t * t) < 1e-9 || std::fabs(y - (t - 0.0001) * (t - 0.0001)) < 1e-9)
        << "refresh " << k << ": t = " << t << ", y = " << y;
  }
}

TEST_F(IntegrationProgress, APlainSolveNeverSwitchesTheIntegrationDisplay) {
  const TBatchResult r = kovtest::SolveFresh("x + y = 10\nx - y = 2");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << r.Output;
  EXPECT_TRUE(fake.switches.empty());
  for (const Refresh& f : fake.refreshes) EXPECT_NE(static_cast<int>(f.why), static_cast<int>(Why::Step));
  EXPECT_FALSE(fake.refreshes.empty()) << "the run of blocks forces its refresh";
}

}  // namespace
