// Printing the formatted equations into the running print job. Apart from
// the window so that a run without windows (the painter module a batch run
// loads) draws them as the window's printout does.
#pragma once

#include "views/FormattedPass.h"

namespace kov {

// Prints the formatted equations into the running print job from its
// current line on, with the units switches of View (its selections and
// moved places are not printed). Returns where the drawing ended: the y, in
// device pixels, below which the next line would have been drawn (-1 when no
// job draws); the job's PrintLine is then the line that y lies in.
int PrintFormattedEquations(const TFormattedView& view);

}  // namespace kov
