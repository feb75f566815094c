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
  std::error_code ec;
  // The file is looked for under its name on the file system: a caller may
  // hand the name on as the program's Windows-1252 text.
  const std::filesystem::path file(FileSystemName(toWrite));
  if (!std::filesystem::exists(file, ec)) return true;
  const std::string shown = FileNameText(file.filename().string());
  return AskCautiousQuestion(shown + " already exists.\nDo you want to replace it?", 6, true) == mrYes;
}

}  // namespace kov
