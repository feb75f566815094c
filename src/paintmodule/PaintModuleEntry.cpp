// The entry point of the picture painter module that kovsolve loads when it
// first paints (see app/PaintModule.h). The module holds the painting code
// and Qt; the engine it paints from is the loading program's own.
#include "app/PaintModule.h"
#include "app/ui/BatchPrintOutput.h"
#include "plot/ui/PlotPictureFile.h"
#include "views/ui/LatexPdfBuild.h"

namespace {

void InstallBatchPrinting() {
  kov::InstallBatchPrintOutput();
  kov::InstallBatchPrinters();
}

int32_t WritePlotPicture(int plotNumber, const std::string& path, std::string& param, int quality) {
  return kov::WritePlotPictureFile(plotNumber, path, param, quality);
}

std::string FindPdfLatex(const std::string& preferred) { return kov::FindPdfLatex(preferred); }

bool BuildLatexPdf(const std::string& pdflatex, const std::string& latexFile,
                   const std::vector<std::string>& pictures, std::string& problem) {
  const kov::TPdfBuildResult r = kov::BuildLatexPdf(pdflatex, latexFile, pictures);
  problem = r.Problem;
  return r.Ok;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const kov::TPaintModuleEntries* KovPaintModule() {
  static const kov::TPaintModuleEntries entries{kov::PaintModuleVersion, &kov::InstallPlotPictureServices,
                                                &InstallBatchPrinting,  &WritePlotPicture,
                                                &FindPdfLatex,           &BuildLatexPdf};
  return &entries;
}
