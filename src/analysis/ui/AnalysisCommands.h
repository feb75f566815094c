// The main frame's analysis commands: Min/Max (through the solve step, which
// asks the Min/Max dialog), Min/Max Table, Uncertainty Propagation and
// Uncertainty Propagation Table. Each opens its dialog (analysis/ui), runs the
// engine's operation and shows the window of the results.
#pragma once

#include <functional>

class QWidget;

namespace kov {

class TFrameAccess;
class TGForm;

void ConnectAnalysisCommands(TFrameAccess& frame);

// The Min/Max dialog of the solve step (true: go on with the run).
bool AskMinMaxProblem(QWidget* parent);
// Calculate > Min/Max Table, started while ActiveAtStart was the active
// child window (nullptr: none). False when no run was made. Started (when
// given) is called once the command goes ahead, before its compile and
// dialog.
bool MinMaxTableCommand(QWidget* parent, TGForm* activeAtStart = nullptr,
                        const std::function<void()>& started = {});
// Calculate > Uncertainty Propagation (TableMode false) and Uncertainty
// Propagation Table (true). As Solve does, it takes the Solution window away
// while it calculates: a propagation that fails leaves no old solution, nor
// the guesses its compile put back, in view as if they were its result.
void UncertaintyCommand(TFrameAccess& frame, bool tableMode);

}  // namespace kov
