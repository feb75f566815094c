// The program's help: a folder of HTML pages in the program's folder (the
// manual of app/HelpManual.h), with an index page and a page on using the help.
// The folder is "help", or "help_fra" on a French locale when that folder is
// there.
#pragma once

#include <functional>
#include <string>

namespace kov {

// What is asked of the help (the numbers the help requests carry).
enum THelpCommand { hcContext = 1, hcIndex = 3, hcHelpOnHelp = 4, hcContextPopup = 8 };

// The help folder (ending in "/") for the locale's name ("fr_FR", "en_US");
// FolderExists tells whether a folder is there.
std::string HelpFolder(const std::string& programDir, const std::string& localeName,
                       const std::function<bool(const std::string&)>& folderExists);
// The page of a request: the page and place of a topic N > 0 that the manual
// knows ("menus.htm#topic41"), "index.htm" for the index, topic 0 and a topic
// the manual does not know, "usinghelp.htm" for the help on help; empty for a
// request the help does not answer.
std::string HelpPageName(int command, int context);
// The file to open for a request: the page in Folder (with its "#" place) when
// FileExists says the page is there, else the index page when that is there,
// else empty.
std::string HelpFileFor(const std::string& folder, int command, int context,
                        const std::function<bool(const std::string&)>& fileExists);

}  // namespace kov
