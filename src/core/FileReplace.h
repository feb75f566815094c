// Writing a file whole: the bytes go to a temporary file in the same folder,
// which replaces the old file only when every byte was written and flushed.
// A failed write leaves the previous file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

// The permission bits a file written in place of Name gets: those of Name
// when it exists, else the usual ones of a new file (0666 less the umask).
unsigned ReplacingFileMode(const std::string& name);

// IOCode as WriteFileBytes gives it (5 access denied, 101 write failure).
bool WriteFileReplacing(const std::string& name, const std::vector<uint8_t>& bytes, int& ioCode);
bool WriteFileReplacing(const std::string& name, const std::string& bytes, int& ioCode);

// Adds Bytes at the end of the file Name (made when missing) the same way:
// the old contents and the new bytes go to a temporary file that replaces
// the old one, so a failed write leaves the file as it was. False with
// IOCode 5 when Name exists and is not a regular file.
bool AppendFileReplacing(const std::string& name, const std::string& bytes, int& ioCode);

// For tests: every write through these helpers fails as on a full disk once
// this many bytes of its file are written; SIZE_MAX writes normally.
void SimulateFullDiskAfter(size_t bytes);

}  // namespace kov
