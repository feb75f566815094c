// Writing a file whole: the bytes go to a temporary file in the same folder,
// which replaces the old file only when every byte was written and flushed.
// A failed write leaves the previous file as it was. Every file the program
// writes goes through here, so that one rule holds for all of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kov {

// IOCode of a target that exists but is not a regular file (a symbolic link,
// a named pipe, a device, a folder, a socket): it is never written through.
constexpr int IONotRegularFile = 150;

// The permission bits a file written in place of Name gets: those of Name
// when it exists, else the usual ones of a new file (0666 less the umask).
unsigned ReplacingFileMode(const std::string& name);

// What Name is when it exists and is not a regular file ("a symbolic link",
// "a named pipe", "a device", "a folder", "a socket"); empty for a regular
// file or nothing. Asked with lstat: nothing is opened, nothing waits.
std::string NonRegularWriteTarget(const std::string& name);

// True when Name is a regular file the user may not write: no write bit is
// set, or access() says no. Such a file is never replaced.
bool IsWriteProtectedFile(const std::string& name);

// False with IOCode IONotRegularFile when Name exists and is not a regular
// file, else with IOCode 3 (no such folder), 5 (access denied, also a file
// that IsWriteProtectedFile) or 101 (disk full or another write failure);
// the old file is then left as it was.
bool WriteFileReplacing(const std::string& name, const std::vector<uint8_t>& bytes, int& ioCode);
bool WriteFileReplacing(const std::string& name, const std::string& bytes, int& ioCode);

// Adds Bytes at the end of the file Name (made when missing) the same way:
// the old contents and the new bytes go to a temporary file that replaces
// the old one, so a failed write leaves the file as it was.
bool AppendFileReplacing(const std::string& name, const std::string& bytes, int& ioCode);

// Adds Bytes at the end of the regular file Name (made when missing) in
// place, for a file written a line at a time as a run goes. The file that
// was opened is checked, not the name beforehand: a symbolic link at the
// name is never followed, a pipe never waited for, and either is refused
// with IOCode IONotRegularFile; else IOCode 3, 5 or 101 as above.
bool AppendToRegularFile(const std::string& name, const std::string& bytes, int& ioCode);

// Opens Name for a log written line by line as a run goes: made when
// missing, emptied when it is a regular file. The kind of target is asked of
// the file that was opened, not of its name beforehand, so a link, a pipe, a
// device or a folder put at the name at any moment is refused (IOCode
// IONotRegularFile) with nothing written through it or waited for; else
// IOCode 3, 5 or 101 as above. Null on failure.
std::FILE* OpenLogFile(const std::string& name, int& ioCode);

// The message of a failed write of Name with the IOCode the helpers above
// gave: it names the file and says why ("... not a regular file" for
// IONotRegularFile). WriteFailureMessage sets the message parameters and
// returns the message number, for a caller that reports it itself (a macro's
// stop, a batch run's error); ShowWriteFailure shows the message at once.
int WriteFailureMessage(const std::string& name, int ioCode, std::string& text);
void ShowWriteFailure(const std::string& name, int ioCode);

// WriteFileReplacing that shows the failure's message itself.
bool WriteFileOrShowFailure(const std::string& name, const std::string& bytes);
bool WriteFileOrShowFailure(const std::string& name, const std::vector<uint8_t>& bytes);

// The bytes of the file Name, whole, into Bytes; false (Bytes untouched)
// when it cannot be opened.
bool ReadWholeFile(const std::string& name, std::string& bytes);

// For tests: every write through these helpers fails as on a full disk once
// this many bytes of its file are written; SIZE_MAX writes normally.
void SimulateFullDiskAfter(size_t bytes);

}  // namespace kov
