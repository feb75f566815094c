/*
 * Two guards for the start of a command: true means stop, with the reason left in the error code
 * or shown in a message. Neither one changes a table.
 */
#include "tables/ui/TableCommandChecks.h"

#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

bool Busy() {
  if (!Run.Calculating && !Run.AnimationRunning) return false;
  Run.ErrorCode = msgCancelledByUser;
  return true;
}

bool ParametricTableMissing() {
  if (Tables.TableForms[tkParametric] && !Tables.TableLists[tkParametric].empty()) return false;
  SetMessageParam(1, "Parametric");
  DisplayMessage(MessageText(304), 0, true);
  return true;
}

}  // namespace kov
