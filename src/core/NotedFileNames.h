// File names in messages that are composed in the program's text away from
// where they are shown.
#pragma once

#include <string>

namespace kov {

// A file name for a message that is composed in the program's text and shown
// elsewhere (a routine leaves ErrorCode with its parameters, or ErrorText, to
// its caller): the name as the program's text, noted so that wherever the
// message is shown (a box, kovsolve's output, an answer to the outside-control
// socket) the name reads as the file system has it (FileMessageText in
// Messages.h is the way where the message is shown at once). Only a name the
// program's text cannot hold whole is noted, the last few of them.
std::string NotedFileName(const std::string& name);
// Text (the program's text) in UTF-8, each noted name in it as the file
// system has it.
std::string MessageTextToUtf8(const std::string& text);

}  // namespace kov
