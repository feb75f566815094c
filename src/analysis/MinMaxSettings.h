// The Min/Max problem of the open document: the record lives in the workspace
// (core/OptimisationSettings.h, stored by the document reader and writer);
// this is its name for the optimiser, the dialog and the macro commands.
#pragma once

#include "core/OptimisationSettings.h"

namespace kov {

// The workspace's one TMinMaxSettings.
TMinMaxSettings& MinMaxSettings();

}  // namespace kov
