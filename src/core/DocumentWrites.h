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
// answer (batch runs, outside control) the write is refused. When false:
// ErrorCode is set to the refusal with %%1 the file.
bool DocumentMayWriteFile(std::string& path);
// True for the error codes DocumentMayWriteFile refuses with.
bool IsDocumentWriteRefusal(int code);

// The file a document means by Path: a relative Path of a document read
// from a file lies in the document's folder; any other Path as it stands.
std::string DocumentTargetPath(const std::string& path);

// True when Path lies in Folder or below it, symbolic links followed as
// far as the path exists.
bool PathLiesInFolder(const std::string& path, const std::string& folder);

}  // namespace kov
