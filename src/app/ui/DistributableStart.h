// The start-up side of a distributable program: refusing a damaged bundle,
// the password, the packaged document opened and checked, the option flags
// applied to the menus, "/SOLVE" and "/SOLVETABLE"; the start-up message or
// picture, the Help menu's items and the packaged program's help; and the
// main frame's "Make Distributable Program" command.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "app/StartOptions.h"

class QLabel;
class QPushButton;

namespace kov {

class TMainFrame;

// Before the frame is created: looks at the program's own file. A damaged
// bundle is refused: its message goes to standard error and, unless the run
// is a batch run, to a message box; a bundle with a password asks for it.
// In a distributable program Options are read again with its own switches
// and without a start document. False when the program must end (Code is
// then its exit code).
bool CheckDistributableStart(const std::vector<std::string>& args, TStartOptions& options, int& code);

// After the frame is created, in a distributable program: the force-point
// setting, the start-up message, the program number of the arguments, the
// packaged document read and checked, the menus set by its flags and the
// Help menu's items.
void RunDistributableStart(TMainFrame& frame, const std::vector<std::string>& args,
                           const TStartOptions& options);
// Makes packaged program ProgramNo (1..100) the one in use: reads its
// document from the program file (the nearest lower slot that holds one),
// checks it, and applies its options. False when nothing could be read.
bool OpenPackagedProgram(TMainFrame& frame, int programNo);
// The options of the program in use: menus, items and buttons switched off,
// refused windows hidden, the equations read-only when it says so, and the
// Help menu's items of the program.
void ApplyPackagedProgramOptions(TMainFrame& frame);
// In a distributable program: hides the windows its packaged program does
// not allow (after a calculation also the parametric table when the program
// has no Tables menu).
void HideRefusedWindows(bool afterCalculation);
// The main menu's item that lists the packaged programs (only when more than
// one slot names a file): the record's menu name, one item per slot with a
// file name ("-" a separator), each opening its program.
void AddDistributableProgramsMenu(TMainFrame& frame);
// True when the program in use has a help file of its own (Help Index then
// shows it instead of the manual).
bool DistributableHasHelp();

// "/SOLVE" (AutoRunMode 1) or "/SOLVETABLE" (2): the command, then Exit.
// Returns the exit code: 1 when the calculation failed.
int RunDistributableAutoRun(TMainFrame& frame, int autoRunMode);

// The picture form of the start-up figure.
class TSAStartup : public QDialog {
  Q_OBJECT
 public:
  TSAStartup(const QImage& picture, const QString& caption, QWidget* parent = nullptr);
  QLabel* Image1() const { return image_; }
  QPushButton* OKBtn() const { return ok_; }

 private:
  QLabel* image_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// The start-up message (kind 1) or picture (kinds 2 to 4); nothing for kind
// 0 or a figure that was not packaged. A picture that cannot be read beeps.
void ShowDistributableStartup(QWidget* parent);
// Text with a break allowed anywhere in its words longer than LongestRun
// characters, so that a label that wraps never runs past its edge.
QString BreakableText(const QString& text, int longestRun);
// The picture of the figure block; a null image when there is none.
QImage DistributableStartupPicture();
// Keeps the first DistributableHelpMenuKept items of the Help menu (the
// separator among them counts) and puts after them "Help for " + the menu
// text (when the slot has a help file), then "View startup message" (when
// there is one).
constexpr int DistributableHelpMenuKept = 6;
void AddDistributableHelpMenu(TMainFrame& frame);
// The current slot's help file, or message 374 with the resolved name.
void ShowDistributableHelp();

// File > Make Distributable Program.
void ConnectDistributableCommands(TMainFrame& frame);

}  // namespace kov
