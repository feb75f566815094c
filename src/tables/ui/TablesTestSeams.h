// The test seams of the table windows (see core/ui/TestSeams.h): each member
// is empty in the program, which then does the real thing; a test sets one to
// answer in the person's place, and ResetEngineState empties them all.
#pragma once

#include <functional>

namespace kov {

class TLookupTablePaste;

struct TTablesTestSeams {
  // The modal run of the lookup table's paste dialog: what exec() would
  // return.
  std::function<int(TLookupTablePaste&)> ExecLookupPaste;
};

TTablesTestSeams& TablesTestSeams();

}  // namespace kov
