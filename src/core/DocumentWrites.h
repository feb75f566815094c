// The files a document writes by itself after a calculation ($EXPORT,
// $SAVELOOKUP, $SAVETABLE). A document may come from someone else: it writes
// freely only inside the folder it was read from (and below it); any other
// target needs the user's agreement.
#pragma once

#include <string>

namespace kov {

// True when the open document may write Path. A relative Path of a
// document read from a file is the document's own: it is taken from the
// document's folder (wherever the program runs, in batch as in the window)
// and Path becomes that full name. A document that was not read from a file
// (new, typed, pasted or merged) has no folder of its own: every file it
// writes is asked for (a relative Path is taken from the current folder).
// Outside its folder the user is asked, naming the file; where nobody can
// answer (batch runs, outside control) the write is refused. While a macro
// runs (Run.MacroFolder), a file outside the macro's folder is asked for as
// the macro's write, whatever document the macro opened or merged. When
// false: ErrorCode is set to the refusal with %%1 the file.
bool DocumentMayWriteFile(std::string& path);
// True for the error codes DocumentMayWriteFile refuses with.
bool IsDocumentWriteRefusal(int code);

// The file a document means by Path: a relative Path of a document read
// from a file lies in the document's folder; any other Path as it stands.
std::string DocumentTargetPath(const std::string& path);

// Where Path leads: the full name with every "." and ".." taken and every
// symbolic link replaced by what it names, a link whose target is missing
// too (writing through it would make that target), so a ".." after a link
// climbs from where the link leads. Parts after a missing folder are taken
// as they read. Empty when it cannot be told (a loop of links).
std::string ResolvedPath(const std::string& path);

// True when Path lies in Folder or below it, both as ResolvedPath gives them.
bool PathLiesInFolder(const std::string& path, const std::string& folder);

}  // namespace kov
