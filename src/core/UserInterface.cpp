#include "core/UserInterface.h"

#include "core/NotedFileNames.h"
#include "core/TextUtil.h"

#include <chrono>
#include <cstdio>
#include "core/StateRegistry.h"

namespace kov {

uint32_t TUserInterface::TickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int TUserInterface::AskQuestion(const std::string& text, const std::string& caption) {
  (void)caption;
  return ShowMessageBox(FileNameText(text), 8, 0, false);
}

int TUserInterface::ShowFileMessage(const std::string& utf8Text, int kind, bool cautious) {
  const std::string text = FileNameText(utf8Text);
  return cautious ? ShowCautiousQuestion(text, kind) : ShowMessageBox(text, kind, 0, false);
}

int THeadlessInterface::ShowMessageBox(const std::string& text, int kind, int, bool) {
  Shown.push_back(text);
  // The default button of each kind: OK for the OK kinds, Yes for the questions.
  switch (kind) {
    case 3: case 5: case 6: case 7: case 8: return mrYes;
    default: return mrOK;
  }
}

void THeadlessInterface::AppendRunLog(const std::string& line) {
  RunLogPlaces.resize(RunLog.size());
  RunLog.push_back(line);
  RunLogPlaces.emplace_back();
  // A text for people, written as UTF-8 as every other line of the batch (a
  // file's name in it as the file system has it).
  if (EchoToStderr) std::fprintf(stderr, "%s\n", MessageTextToUtf8(line).c_str());
}

void THeadlessInterface::AppendRunLogAt(const std::string& line, const TRunLogPlace& place) {
  AppendRunLog(line);
  RunLogPlaces.back() = place;
}

namespace {
THeadlessInterface headless;
TUserInterface* current = &headless;
// What the windows or a test installed goes; the headless ones stand again
// (the equation editor's and the workspace services' files add theirs), with
// nothing recorded: no run-log lines, no messages shown, no beeps.
TStateRegistration installedInterfacesEntry{StateStartValues("InstalledInterfaces", "core/UserInterface.h",
                                                             TStateKind::Object, slCore, 6, current, headless)};
}  // namespace

TUserInterface& UI() { return *current; }
void SetUserInterface(TUserInterface* ui) { current = ui ? ui : &headless; }
THeadlessInterface& HeadlessUI() { return headless; }

}  // namespace kov
