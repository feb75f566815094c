// The name a save box gives, and the extension added to it afterwards.
#pragma once

#include <string>

namespace kov {

// A save box asks before it replaces a file of the name typed in it; the
// name then gets the extension of the type chosen when it has none, which
// may be the name of another file that exists. Chosen is what the box gave,
// ToWrite the name with the extension: when they differ and ToWrite exists,
// the user is asked whether to replace it (No keeps the file, and so does a
// run without a user). True when the file may be written.
bool MayWriteSaveName(const std::string& chosen, const std::string& toWrite);

}  // namespace kov
