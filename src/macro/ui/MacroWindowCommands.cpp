#include "macro/ui/MacroWindowCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>


#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "app/MacroHooks.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/FrameAccess.h"
#include "macro/MacroCommands.h"
#include "macro/MacroRunner.h"
#include "macro/MacroWord.h"
#include "macro/ui/CalculatorForm.h"
#include "macro/ui/FuncInfoDlg.h"
#include "macro/ui/MacroWindow.h"
#include "platform/TextCodec.h"
#include "plot/ui/PlotPictureFile.h"
#include "views/SolutionExport.h"
#include "views/ui/SolutionForm.h"

namespace kov {

void MakeMacroCommand(TFrameAccess& frame) {
  if (Run.Calculating) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  if (Commands.Frame.MacroRecording || MacroWindow) {
    CloseMacroWindow();
    return;
  }
  TFileRequest r;
  r.Title = QStringLiteral("Enter filename of new or existing macro file");
  r.Filter = QStringLiteral("KOV Macro Files (*.emf);;Text Files (*.txt);;All Files (*)");
  r.MayNotExist = true;
  // The dialog starts in the user's macro folder (Preferences, Directories).
  if (Settings.FolderList.size() > 2 && !Settings.FolderList[2].empty())
    r.StartName = FromEngineText(Settings.FolderList[2]);
  const QString chosen = frame.ChooseOne(r);
  if (chosen.isEmpty()) return;
  // The dialog gives a full path, in the file system's characters: a name
  // that Windows-1252 cannot spell ("Makro д") must not open "Makro ?".
  OpenMacroWindowOn(MacroFileNameWithExtension(ToFileName(chosen)));
}

void ConnectMacroWindowCommands(TFrameAccess& frame) {
  TFrameAccess* f = &frame;
  frame.On("MakeMacro1", [f] { MakeMacroCommand(*f); });
  frame.On("Calculator1", [f] { ShowCalculator(f->FrameWidget()); });
  frame.On("FunctionInfo1", [f] { ShowFunctionInfo(f->FrameWidget()); });
  frame.On("FunctionInfo", [f] { ShowFunctionInfo(f->FrameWidget()); });
  // MACROWINDOW runs the window's lines, whoever names it.
  MacroWindowHooks().MacroWindowLines = [](std::vector<std::string>& lines) {
    if (!MacroWindow) return false;
    lines.clear();
    for (const QString& l : MacroWindow->Lines()) lines.push_back(ToEngineText(l));
    return true;
  };
  MacroWindowHooks().ShowRunFailure = [] {
    if (MacroWindow) MacroWindow->ShowRunFailure();
  };
  // After the macro's run has returned: the frame closes as its Exit does.
  MacroHooks().EndProgram = [w = QPointer<QWidget>(frame.FrameWidget())] {
    if (w) QTimer::singleShot(0, w, [w] {
        if (w) w->close();
      });
  };
  frame.On("MacroWindow1", [] {
    if (MacroWindow) {
      MacroWindow->Show();
      if (QWidget* host = MacroWindow->HostWindow()) host->raise();
    }
  });
  // What WORD.PASTESPECIAL finds on the clipboard.
  const auto clip = [] { return QGuiApplication::clipboard()->mimeData(); };
  WordLink().ClipboardHasText = [clip] { return clip() && clip()->hasText(); };
  WordLink().ClipboardHasPicture = [clip] {
    return clip() && (clip()->hasImage() || clip()->hasFormat(QStringLiteral("image/svg+xml")));
  };
  WordLink().ClipboardHasBitmap = [clip] { return clip() && clip()->hasImage(); };
  // COPY SOLUTION and COPY PLOT n copy as the windows do.
  SetMacroClipboardCopiers(
      [] {
        if (!Workspace.SolutionAvailable) return false;
        if (auto* s = dynamic_cast<TSolutionForm*>(WindowInSlot(wsSolution)); s && !s->Tabs().empty())
          s->CopytoClip();
        else
          UI().SetClipboardText(SolutionCopyText("Main", 0));
        return true;
      },
      [](int n) { return CopyPlotPicture(n); });
}

}  // namespace kov
