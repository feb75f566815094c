/*
 * Turns a help request into the path of a page to open. HelpFileFor gets the page from
 * HelpPageName, which looks topics up in the manual, then probes for it in the given folder. No
 * state is kept between calls, and the disk is consulted only through the callbacks.
 */
#include "app/HelpTopics.h"

#include <cctype>

#include "app/HelpManual.h"

namespace kov {

std::string HelpFolder(const std::string& programDir, const std::string& localeName,
                       const std::function<bool(const std::string&)>& folderExists) {
  const bool french = localeName.size() >= 2 &&
                      std::toupper(static_cast<unsigned char>(localeName[0])) == 'F' &&
                      std::toupper(static_cast<unsigned char>(localeName[1])) == 'R';
  // The name is joined on directly, so programDir must already end in a separator.
  if (french && folderExists && folderExists(programDir + "help_fra")) return programDir + "help_fra/";
  return programDir + "help/";
}

std::string HelpPageName(int command, int context) {
  switch (command) {
    case hcContext:
    case hcContextPopup:
      if (context > 0) {
        const std::string target = HelpTopicTarget(context);
        if (!target.empty()) return target;
      }
      return "index.htm";
    case hcIndex:
      return "index.htm";
    case hcHelpOnHelp:
      return "usinghelp.htm";
    default:
      return "";
  }
}

std::string HelpFileFor(const std::string& folder, int command, int context,
                        const std::function<bool(const std::string&)>& fileExists) {
  const std::string page = HelpPageName(command, context);
  // Without this stop, an unanswered command would fall through to the index page below.
  if (page.empty() || !fileExists) return "";
  // A topic is a place in a page ("page.htm#topic41"): the page must be there.
  if (fileExists(folder + page.substr(0, page.find('#')))) return folder + page;
  if (fileExists(folder + "index.htm")) return folder + "index.htm";
  return "";
}

}  // namespace kov
