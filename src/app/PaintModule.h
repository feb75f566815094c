// The picture painter of the batch programs, loaded when it is first needed.
// kovsolve links no Qt: plots saved as pictures, print jobs and the LaTeX
// report's PDF are painted by a module beside the program (kovpaint.so),
// which is loaded on the first SAVEPLOT, PRINT or picture of a report. The
// module is always the one next to the running program, never one named by
// a document or found in the current folder. It binds to the engine of the
// program that loads it, so the program exports its engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

// What the module offers, reached through its one C-linkage entry point.
struct TPaintModuleEntries {
  // The module and the program must come from one build.
  int32_t Version = 0;
  // Makes the module the painter of plot pictures (and the measure of
  // property-plot labels).
  void (*InstallPictureServices)() = nullptr;
  // Makes a PDF file the output of print jobs, and gives the equations,
  // the solution, the tables and the plots their batch printers.
  void (*InstallBatchPrinting)() = nullptr;
  // Plot N as the picture file Path (JPEG at Quality): 0, or the catalogue
  // number of the failure with its parameter in Param.
  int32_t (*WritePlotPicture)(int plotNumber, const std::string& path, std::string& param, int quality) = nullptr;
  // The pdflatex to run (see FindPdfLatex); empty when there is none.
  std::string (*FindPdfLatex)(const std::string& preferred) = nullptr;
  // Builds the PDF of LatexFile and its Pictures (see BuildLatexPdf); false
  // with Problem set when it failed.
  bool (*BuildLatexPdf)(const std::string& pdflatex, const std::string& latexFile,
                        const std::vector<std::string>& pictures, std::string& problem) = nullptr;
};

inline constexpr int32_t PaintModuleVersion = 2;
// The module's entry point: const TPaintModuleEntries* KovPaintModule(void).
inline constexpr const char* PaintModuleEntryName = "KovPaintModule";
inline constexpr const char* PaintModuleFileName = "kovpaint.so";

// The module, loaded on the first call and installed (picture services and
// batch printing); nullptr when it cannot be loaded, with message 366 naming
// the module's file pending (Run.ErrorCode and its parameter).
const TPaintModuleEntries* PaintModule();

// Hooks that load the module when a plot picture, a print job or a
// property plot's label measure is first wanted: nothing of it is loaded
// for a run that paints nothing.
void InstallPaintingOnDemand();

}  // namespace kov
