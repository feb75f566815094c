#include "app/PaintModule.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "app/Distributable.h"
#include "app/PrintDialogModel.h"
#include "app/PrintJob.h"
#include "core/Globals.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/SharedLibrary.h"
#include "plot/PlotPictureWriter.h"
#include "plot/PropertyPlotForm.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

// "Could not load library file %1."
constexpr int32_t msgPainterNotLoaded = 366;

// The window kinds a batch run prints.
constexpr int kPrintedKinds[] = {pkEquations, pkFormatted, pkSolution, pkResiduals, pkParametric,
                                 pkLookup,    pkArrays,    pkIntegral, pkPlots};

std::string ModuleFile() {
  const std::string exe = RunningProgramFile();
  if (exe.empty()) return std::string();
  return (std::filesystem::path(exe).parent_path() / PaintModuleFileName).string();
}

// The hooks still pointing at the on-demand stubs (they are replaced by the
// module's own when it installs; a stub never calls itself).
bool stubsInstalled = false;

int32_t WritePictureOnDemand(int plotNumber, const std::string& path, std::string& param) {
  const TPaintModuleEntries* m = PaintModule();
  if (!m) {
    param = ModuleFile();
    return msgPainterNotLoaded;
  }
  return m->WritePlotPicture(plotNumber, path, param, 100);
}

}  // namespace

const TPaintModuleEntries* PaintModule() {
  // Loaded once and never unloaded: the painting it starts lives until the
  // program ends.
  static const TPaintModuleEntries* entries = nullptr;
  static bool tried = false;
  if (entries || tried) {
    if (!entries) {
      SetMessageParam(1, NotedFileName(ModuleFile()));
      Run.ErrorCode = msgPainterNotLoaded;
    }
    return entries;
  }
  tried = true;
  const std::string file = ModuleFile();
  auto* library = new TSharedLibrary;
  using TEntry = const TPaintModuleEntries* (*)();
  TEntry entry = nullptr;
  if (!file.empty() && library->Open(file))
    entry = reinterpret_cast<TEntry>(library->Symbol(PaintModuleEntryName));
  const TPaintModuleEntries* m = entry ? entry() : nullptr;
  if (!m || m->Version != PaintModuleVersion) {
    delete library;
    SetMessageParam(1, file.empty() ? std::string(PaintModuleFileName) : NotedFileName(file));
    Run.ErrorCode = msgPainterNotLoaded;
    return nullptr;
  }
  // The module's printers go where the stubs are; printers the program
  // registered itself stay.
  if (stubsInstalled)
    for (int kind : kPrintedKinds) SetWindowPrinter(kind, nullptr);
  stubsInstalled = false;
  m->InstallPictureServices();
  m->InstallBatchPrinting();
  entries = m;
  return entries;
}

void InstallPaintingOnDemand() {
  SetPlotPictureWriter(&WritePictureOnDemand);
  PropPlotMeasureText = [](const std::string& text, int16_t font, int16_t size) {
    // Without the module a label is as wide as its characters on the
    // screen, as where nothing can be painted.
    const int32_t pending = Run.ErrorCode;
    if (!PaintModule()) {
      Run.ErrorCode = pending;
      return Program.ScreenCharWidth * static_cast<int>(text.size());
    }
    return PropPlotMeasureText(text, font, size);
  };
  PrintOutputHooks().PrinterNames = [] { return std::vector<std::string>{PdfPrinterName}; };
  PrintOutputHooks().OpenOutput = [](const std::string& pdfFallback) -> std::unique_ptr<TPrintDevice> {
    if (!PaintModule()) return nullptr;
    return PrintOutputHooks().OpenOutput(pdfFallback);
  };
  for (int kind : kPrintedKinds) {
    if (WindowPrinter(kind)) continue;
    SetWindowPrinter(kind, [kind](int member) {
      // Loading replaces this very printer: nothing of it is used after.
      const int k = kind;
      if (PaintModule() && WindowPrinter(k)) WindowPrinter(k)(member);
    });
  }
  stubsInstalled = true;
}

}  // namespace kov
