#include "tables/ui/TableWindows.h"

namespace kov {

// Until the table windows exist, the tables live in their engine forms only
// and there is no window to show.
void ShowTableWindow(int32_t) {}

}  // namespace kov
