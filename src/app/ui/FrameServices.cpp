#include "app/ui/FrameServices.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMdiArea>
#include <QString>
#include <QStringList>

#include "analysis/ui/AnalysisCommands.h"
#include "app/CommandState.h"
#include "app/ui/ShowWarningDlg.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/WorkspaceState.h"
#include "core/SaveNames.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/ui/FileFilters.h"
#include "core/ui/FrameAccess.h"
#include "platform/TextCodec.h"
#include "core/WindowTable.h"
#include "core/ui/ChildForm.h"
#include "core/ui/CompilingDialogs.h"
#include "core/ui/UnkeptText.h"
#include "diagram/DiagramInputs.h"
#include "macro/ui/MacroWindow.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "views/ui/DebugForm.h"
#include "views/ui/ResidualsForm.h"

namespace kov {

void TFrameServices::CompilingShow() { Compiling().show(); }

void TFrameServices::CompilingUpdate(int32_t line) { Compiling().Update(line); }

void TFrameServices::CompilingHide() { Compiling().hide(); }

void TFrameServices::CompileDiagramInputs() { kov::CompileDiagramInputs(Diagram()); }

void TFrameServices::SetBusyCursor(bool busy) {
  if (busy) {
    if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }
}

void TFrameServices::CloseFormattedWindow() {
  if (TWindowHandle* w = WindowInSlot(wsFormatted)) w->Hide();
}

void TFrameServices::BuildArraysTable(bool show) {
  // Made after the calculation: an error it left pending is still to be shown.
  const TKeepPendingError stillToShow;
  // Array elements are left to the Arrays window only while it exists: made
  // with its table, it leaves the Solution window the same after the first
  // solve as after later ones, whether or not the user has shown it yet.
  MakeTableWindow(tkArrays);
  // Like the Solution window, the arrays say so when their values are not a
  // solution (a failed run leaves the last iteration's values behind).
  if (auto* arrays = dynamic_cast<TTableWindow*>(WindowInSlot(wsArrays))) {
    std::string caption;
    GetTableKindCaption(tkArrays, caption);
    if (!Workspace.SolutionAvailable) caption += ": " + MessageText(514);
    arrays->setWindowTitle(FromEngineText(caption));
  }
  // A solve brings the arrays up when they have their own window, unless the
  // user was working in the diagram, which shows the results itself.
  if (!show || !Settings.Preferences.UseArrayWindow || !Tables.TableForms[tkArrays]) return;
  TFrameAccess* frame = RunningFrame();
  TGForm* active = frame ? frame->ActiveChild() : nullptr;
  if (active && active == dynamic_cast<TGForm*>(WindowInSlot(wsDiagram))) return;
  ShowTableWindow(tkArrays);
}

void TFrameServices::ShowResidualsWindow() {
  auto* form = dynamic_cast<TResidualsForm*>(WindowInSlot(wsResiduals));
  if (!form) {
    form = new TResidualsForm(FrameClientArea());
    RegisterWindow(form, wsResiduals);
  }
  form->SetupDisplay();
  form->Show();
}

void TFrameServices::ShowDebugWindow(int mode, TProblemRec* problem) {
  auto* form = dynamic_cast<TDebugForm*>(WindowInSlot(wsDebug));
  if (!form) {
    form = new TDebugForm(FrameClientArea());
    RegisterWindow(form, wsDebug);
  }
  form->Analyse(mode, problem);
  BringWindowToFront(wsDebug);
}

bool TFrameServices::OfferWarnings() {
  // Nobody sees a headless run's dialogs: the warnings stay in the Windows menu.
  if (!UI().CanAskUser()) return true;
  QMdiArea* area = FrameClientArea();
  return AskToShowWarnings(area ? area->window() : nullptr);
}

std::string TFrameServices::ChooseTableFile(const std::string& title) {
  TFrameAccess* frame = RunningFrame();
  if (!frame || !UI().CanAskUser()) return std::string();
  TFileRequest r;
  r.Title = FromEngineText(title);
  r.Filter = QStringLiteral(
      "KOV Lookup files (*.LKT *.lkt);;Text Lookup files (*.TXT *.txt);;"
      "CSV data files (*.CSV *.csv);;All types (*)");
  r.Save = true;
  // The name is the program's text (a table's file name may be written into
  // the equations and the run log): what it cannot keep is said.
  const QString picked = frame->ChooseOne(r);
  TellUnkeptText(picked, "file names");
  // A name typed without an extension is a lookup file.
  const bool bare = !picked.isEmpty() && QFileInfo(picked).suffix().isEmpty();
  const std::string chosen = ToEngineText(picked) + (bare ? ".LKT" : "");
  // The question whether to replace a file is asked of the file system by
  // the file's own name.
  const std::string name = ToFileName(picked);
  return MayWriteSaveName(name, bare ? name + ".LKT" : name) ? chosen : std::string();
}

bool TFrameServices::ShowMinMaxDialog() {
  QMdiArea* area = FrameClientArea();
  return AskMinMaxProblem(area ? area->window() : nullptr);
}

namespace {

// One existing file chosen in the frame's dialog, starting at Name with the
// entry Index (from 0) of Filter; empty when cancelled or without a frame.
std::string ChooseExistingFile(const QString& title, const std::string& name,
                               const std::string& filter, int index) {
  TFrameAccess* frame = RunningFrame();
  if (!frame) return std::string();
  const QStringList filters = FileDialogFilters(filter);
  TFileRequest request;
  request.Title = title;
  request.Filter = filters.join(QStringLiteral(";;"));
  // Name is the program's text (the equations' directive).
  request.StartName = FromFileName(TextFileName(name));
  if (index >= 0 && index < filters.size()) request.SelectedFilter = filters[index];
  // The name chosen is written into the equations ($INCLUDE, a lookup
  // file's directive) in the program's text: what it cannot keep is said.
  const QString picked = frame->ChooseOne(request);
  TellUnkeptText(picked, "file names");
  return ToEngineText(picked);
}

}  // namespace

std::string TFrameServices::BrowseForIncludeFile(const std::string& name) {
  static const char* const kinds[] = {".LIB", ".FDL", ".DLF", ".DLP", ".VAR",
                                      ".PRF", ".UNT", ".DLL", ".EMF"};
  const size_t dot = name.find_last_of('.');
  const std::string ext = dot == std::string::npos ? std::string() : UpperAscii(name.substr(dot));
  int index = 0;
  for (int k = 0; k < 9; ++k)
    if (ext == kinds[k]) index = k + 1;
  return ChooseExistingFile(QStringLiteral("Open"), name,
                            "Text files (.TXT)|*.TXT|KOV Library files (.LIB)|*.LIB|"
                            "FORTRAN DLLs (.FDL)|*.FDL|C/Pascal functions (.DLF)|*.DLF|"
                            "C/Pascal procs (.DLP)|*.DLP|Variable Info files (*.VAR)|*.VAR|"
                            "KOV Preference Files (*.PRF)|*.PRF|Units List Files (*.UNT)|*.UNT|"
                            "KOV DLL Library files (*.DLL)|*.DLL|KOV Macro files (*.EMF)|*.EMF|",
                            index);
}

std::string TFrameServices::BrowseForLookupFile(const std::string& name, bool asking) {
  if (asking)
    return ChooseExistingFile(QStringLiteral("Open Lookup File"), name,
                              "KOV Lookup files (*.LKT)|*.LKT|Text Lookup files (*.TXT)|*.TXT|"
                              "CSV data files (*.CSV)|*.CSV|All types (*.*)|*.*",
                              0);
  return ChooseExistingFile(QStringLiteral("Open"), name,
                            "Text files (.TXT)|*.TXT|KOV Lookup files (.LKT)|*.LKT|"
                            "Comma-Separated Value files (.CSV)|*.CSV|All files(*.*)|*.*",
                            0);
}

void TFrameServices::OpenMacroFile(const std::string& name) {
  if (MacroWindow && Commands.Frame.MacroFileName == name) return;  // open on it already
  OpenMacroWindowOn(name);
}

void InstallFrameServices() {
  static TFrameServices services;
  SetServices(&services);
}

}  // namespace kov
