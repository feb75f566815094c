#include "core/SaveNames.h"

#include <filesystem>
#include <system_error>

#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"

namespace kov {

bool MayWriteSaveName(const std::string& chosen, const std::string& toWrite) {
  // The box asked about the name it gave itself.
  if (toWrite.empty() || toWrite == chosen) return true;
  // The name may be the engine's text (Windows-1252) or the file system's:
  // asked of the file system by the bytes it knows ("Wärme.DVI" exists
  // though its Windows-1252 spelling does not), named as the file system
  // names it.
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(toWrite), ec)) return true;
  const std::string shown = std::filesystem::path(toWrite).filename().string();
  return AskCautiousFileQuestion(shown + " already exists.\nDo you want to replace it?", 6, true) == mrYes;
}

}  // namespace kov
