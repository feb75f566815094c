// The equations window with long texts, in the main frame (offscreen):
// opening a text of N characters and showing it (the time should grow in
// proportion to N: the reported complexity is O(N)), and one keystroke in a
// single token as long as the text may be (shown unwrapped, a moment; wrapped,
// it took about 50 s). Run by hand:
//   QT_QPA_PLATFORM=offscreen build/bin/kov_equation_form_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>

#include <fstream>
#include <string>

#include "FrameBenchMain.h"
#include "core/HelpText.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "core/WindowTable.h"
#include "views/ui/EquationForm.h"

namespace {

kov::TMainFrame* Frame = nullptr;

void Flush() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

std::string OrdinaryLines(size_t length) {
  std::string text;
  for (int i = 0; text.size() < length; ++i) {
    std::string line = "x_" + std::to_string(i) + " = 1.5*" + std::to_string(i) + " + 2 {a comment} \"text\" [m]";
    line.resize(62, ' ');
    line += "\r\n";
    text += line.substr(0, length - text.size());
  }
  return text;
}

kov::TEquationForm* Equations() { return dynamic_cast<kov::TEquationForm*>(kov::WindowInSlot(kov::wsEquations)); }

void OpenLongText(benchmark::State& state) {
  const size_t length = static_cast<size_t>(state.range(0));
  const std::string file = QDir::tempPath().toStdString() + "/kov_equation_form_bench.txt";
  std::ofstream(file, std::ios::binary) << OrdinaryLines(length);
  for (auto _ : state) {
    kov::Workspace.DocumentSaved = true;
    if (!Frame->OpenFileName(file)) state.SkipWithError("the text did not open");
    kov::TEquationForm* eq = Equations();
    eq->Show();
    Flush();
    eq->MainMemo()->viewport()->grab();
  }
  state.SetComplexityN(static_cast<int64_t>(length));
}
BENCHMARK(OpenLongText)->Arg(204800)->Arg(409600)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void KeystrokeInALineTooLongToWrap(benchmark::State& state) {
  kov::Settings.Preferences.WordWrap = 1;
  kov::TEquationForm* eq = Equations();
  eq->SetFontInfo();
  eq->Show();
  Flush();
  const std::string token(kov::MaxEquationTextLength - 5, 'x');
  for (auto _ : state) {
    eq->SetText(token);
    eq->SetSelection(1000, 0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    QApplication::sendEvent(eq->Memo(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    QApplication::sendEvent(eq->Memo(), &release);
    Flush();
    eq->MainMemo()->viewport()->grab();
  }
}
BENCHMARK(KeystrokeInALineTooLongToWrap)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return kovbench::RunBenchmarksInFrame(argc, argv, Frame, true); }
