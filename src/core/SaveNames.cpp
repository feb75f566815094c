#include "core/SaveNames.h"

#include <filesystem>
#include <system_error>

#include "core/Messages.h"
#include "core/UserInterface.h"

namespace kov {

bool MayWriteSaveName(const std::string& chosen, const std::string& toWrite) {
  // The box asked about the name it gave itself.
  if (toWrite.empty() || toWrite == chosen) return true;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(toWrite), ec)) return true;
  const std::string shown = std::filesystem::path(toWrite).filename().string();
  return AskCautiousQuestion(shown + " already exists.\nDo you want to replace it?", 6, true) == mrYes;
}

}  // namespace kov
