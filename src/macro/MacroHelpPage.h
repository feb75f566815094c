// The manual's page on the macro language (macros.htm), written from the
// runner's own command table so that it lists exactly the commands the
// runner knows.
#pragma once

#include <string>

namespace kov {

std::string MacroLanguagePage();

}  // namespace kov
