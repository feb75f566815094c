#include "core/QuotedParam.h"
#include "core/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/BinaryIO.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

size_t FullDiskAfter = SIZE_MAX;

int CodeOf(int e, int otherwise) {
  if (e == EACCES || e == EPERM || e == EROFS) return 5;
  if (e == ENOENT || e == ENOTDIR) return 3;
  if (e == ENOSPC || e == EDQUOT || e == EFBIG) return 101;
  return otherwise;
}

// Opens Name for writing in place (made when missing, with Flags such as
// O_APPEND) and returns its descriptor, or -1 with IOCode set. The kind of
// target is asked of the file that was opened, not of its name beforehand:
// O_NOFOLLOW refuses a link at the name itself, O_NONBLOCK keeps a pipe
// without reader from holding the open, and anything but a regular file is
// refused (IONotRegularFile) with nothing written through it. A file the
// user marked read-only is not written (IOCode 5).
int OpenRegularForWriting(const std::string& name, int flags, int& ioCode) {
  ioCode = 0;
  if (IsWriteProtectedFile(name)) {
    ioCode = 5;
    return -1;
  }
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags, 0666);
  if (fd < 0) {
    const int e = errno;
    ioCode = (e == ELOOP || e == ENXIO || e == EISDIR || e == ENODEV) ? IONotRegularFile : CodeOf(e, 5);
    return -1;
  }
  struct stat st{};
  const int status = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    ioCode = IONotRegularFile;
    return -1;
  }
  // A regular file: the writes that follow may wait for the disk.
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ioCode = CodeOf(errno, 5);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

unsigned ReplacingFileMode(const std::string& givenName) {
  const std::string& name = givenName;
  struct stat old{};
  if (::stat(name.c_str(), &old) == 0) return old.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string NonRegularWriteTarget(const std::string& givenName) {
  const std::string& name = givenName;
  struct stat st{};
  if (::lstat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::string();
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a regular file";
}

bool IsWriteProtectedFile(const std::string& givenName) {
  const std::string& name = givenName;
  struct stat st{};
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The write bits are the user's own mark, and hold for root too, whom
  // access() lets write anything.
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(name.c_str(), W_OK) != 0;
}

bool WriteFileReplacing(const std::string& givenName, const std::string& bytes, int& ioCode) {
  const std::string& name = givenName;
  ioCode = 0;
  // Renaming over a link, a pipe or a device would replace it by a regular
  // file; writing through it would reach whatever it stands for. Neither is
  // what the user asked for, so such a target is refused as it stands.
  if (!NonRegularWriteTarget(name).empty()) {
    ioCode = IONotRegularFile;
    return false;
  }
  // The folder may let a file be renamed over one the user protected; the
  // protection holds all the same, as a write-protected folder's does.
  if (IsWriteProtectedFile(name)) {
    ioCode = 5;
    return false;
  }
  std::string pattern = name + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    ioCode = CodeOf(errno, 5);
    return false;
  }
  // The new file keeps the permissions of the one it replaces (or the usual
  // ones of a new file), not mkstemp's private mode.
  ::fchmod(fd, static_cast<mode_t>(ReplacingFileMode(name)));
  size_t done = 0;
  bool ok = true;
  int err = 0;
  while (done < bytes.size()) {
    size_t want = bytes.size() - done;
    if (done >= FullDiskAfter) {
      ok = false;
      err = ENOSPC;
      break;
    }
    if (FullDiskAfter - done < want) want = FullDiskAfter - done;
    const ssize_t n = ::write(fd, bytes.data() + done, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(pattern.c_str(), name.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(pattern.c_str());
    ioCode = CodeOf(err, 101);
    return false;
  }
  return true;
}

bool WriteFileReplacing(const std::string& name, const std::vector<uint8_t>& bytes, int& ioCode) {
  return WriteFileReplacing(name, std::string(bytes.begin(), bytes.end()), ioCode);
}

bool AppendToRegularFile(const std::string& givenName, const std::string& bytes, int& ioCode) {
  const int fd = OpenRegularForWriting(givenName, O_APPEND, ioCode);
  if (fd < 0) return false;
  int err = 0;
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) ioCode = CodeOf(err, 101);
  return err == 0;
}

bool AppendFileReplacing(const std::string& givenName, const std::string& bytes, int& ioCode) {
  const std::string& name = givenName;
  ioCode = 0;
  if (!NonRegularWriteTarget(name).empty()) {
    ioCode = IONotRegularFile;
    return false;
  }
  struct stat st{};
  std::string whole;
  if (::stat(name.c_str(), &st) == 0) {
    std::vector<uint8_t> old;
    if (!ReadFileBytes(name, old, ioCode)) return false;
    whole.assign(old.begin(), old.end());
  }
  whole += bytes;
  return WriteFileReplacing(name, whole, ioCode);
}

std::FILE* OpenLogFile(const std::string& givenName, int& ioCode) {
  const int fd = OpenRegularForWriting(givenName, 0, ioCode);
  if (fd < 0) return nullptr;
  // Nothing is emptied before the opened file is known to be a regular one.
  if (::ftruncate(fd, 0) != 0) {
    ioCode = CodeOf(errno, 5);
    ::close(fd);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "w");
  if (!f) {
    ioCode = CodeOf(errno, 101);
    ::close(fd);
  }
  return f;
}

int WriteFailureMessage(const std::string& name, int ioCode, std::string& text) {
  SetMessageParam(1, NotedFileName(name));
  if (ioCode == IONotRegularFile) {
    SetMessageParam(2, NonRegularWriteTarget(name));
    GetMessageText(1000, msgNotRegularFile, text);
    return msgNotRegularFile;
  }
  GetMessageText(1000, msgCannotWriteFile, text);
  // Why, where it is known: a full disk is not a write-protected one.
  if (ioCode == 101) text += "  Unable to complete writing the file:  Disk full";
  return msgCannotWriteFile;
}

void ShowWriteFailure(const std::string& name, int ioCode) {
  std::string text;
  WriteFailureMessage(name, ioCode, text);
  DisplayMessage(text, 0, true);
}

bool WriteFileOrShowFailure(const std::string& name, const std::string& bytes) {
  int io = 0;
  if (WriteFileReplacing(name, bytes, io)) return true;
  ShowWriteFailure(name, io);
  return false;
}

bool WriteFileOrShowFailure(const std::string& name, const std::vector<uint8_t>& bytes) {
  return WriteFileOrShowFailure(name, std::string(bytes.begin(), bytes.end()));
}

void SimulateFullDiskAfter(size_t bytes) { FullDiskAfter = bytes; }

// A full disk a test simulated never reaches the next test.
static TStateRegistration fullDiskEntry{{"FullDiskSimulation", "core/FileReplace.h", TStateKind::TestSeams, slCore, 0,
                                         [] { FullDiskAfter = SIZE_MAX; }, {}, {SpanOf(FullDiskAfter)}}};

bool ReadWholeFile(const std::string& givenName, std::string& bytes) {
  const std::string& name = givenName;
  // A pipe, a device or a kernel file (/proc) would hold the program.
  if (!NonRegularFileKind(name).empty()) return false;
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return true;
}

}  // namespace kov
