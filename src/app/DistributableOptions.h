// The options of the packaged program in use (the check boxes CB1 to CB13 of
// the set-up dialog, kept in the bundle's directory record): which windows
// it may show or print, which menus and items it leaves available, and how
// its windows open. Outside a distributable program every rule answers as
// the ordinary program does.
#pragma once

#include <array>
#include <cstdint>

#include "app/DistributableInfo.h"
#include "app/MenuStates.h"
#include "app/WindowReopening.h"

namespace kov {

// The thirteen flags, [cb - 1] for CBcb.
using TProgramFlags = std::array<bool, 13>;

// The flags of the ordinary program: everything available, the equations
// editable, nothing maximised or brought to the front.
TProgramFlags OrdinaryProgramFlags();
TProgramFlags FlagsOf(const TDistributableSlot& slot);

// The slot of the packaged program in use: its number stepped down to the
// nearest lower slot that holds a document (as the document reader does).
int RunningProgramSlot();
// The flags of the program in use; the ordinary flags outside a
// distributable program.
TProgramFlags RunningProgramFlags();
inline bool ProgramFlag(int cb) { return RunningProgramFlags()[static_cast<size_t>(cb - 1)]; }

// Whether the window of Tag (1..12, 98 the calculator, 99 the macro window)
// may be shown.
bool FlagsAllowWindow(const TProgramFlags& f, int32_t tag);
bool ProgramAllowsWindow(int32_t tag);
// Whether the window kind (the print kinds, numbered as the tags) is offered
// for printing.
bool FlagsAllowPrinting(const TProgramFlags& f, int kind);
bool ProgramAllowsPrinting(int kind);

// How the windows open when a packaged document has been read.
TDistributableOpening OpeningOf(const TProgramFlags& f);

// What the flags switch off, laid over the states the ordinary rules gave:
// the menus, their items and the tool buttons of what the program does not
// allow are disabled; the four menus the flags govern are enabled again
// when they allow them (another packaged program may have disabled them).
void ApplyProgramFlags(TItemStates& m, const TProgramFlags& f);

}  // namespace kov
