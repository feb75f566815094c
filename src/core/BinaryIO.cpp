#include "core/BinaryIO.h"

#include <sys/vfs.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/FileReplace.h"
#include "core/TextUtil.h"

namespace kov {

// Extended is the x87 80-bit format on the platforms we build for: its first
// ten bytes in memory are exactly the stored form.
static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "Extended must be the 80-bit extended real");

void WriteExtended(uint8_t* dest, Extended x) {
  uint8_t raw[sizeof(Extended)] = {};
  std::memcpy(raw, &x, sizeof(Extended));
  std::memcpy(dest, raw, ExtendedSize);
}

Extended ReadExtended(const uint8_t* src) {
  uint8_t raw[sizeof(Extended)] = {};
  std::memcpy(raw, src, ExtendedSize);
  Extended x;
  std::memcpy(&x, raw, sizeof(Extended));
  return x;
}

void TByteWriter::I16(int16_t v) { U16(static_cast<uint16_t>(v)); }

void TByteWriter::U16(uint16_t v) {
  U8(static_cast<uint8_t>(v & 0xFF));
  U8(static_cast<uint8_t>(v >> 8));
}

void TByteWriter::I32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(u >> (8 * i)));
}

void TByteWriter::Ext(Extended v) {
  uint8_t b[ExtendedSize];
  WriteExtended(b, v);
  Bytes(b, ExtendedSize);
}

void TByteWriter::ShortStr(const std::string& s, int capacity) {
  const size_t n = s.size() < static_cast<size_t>(capacity) ? s.size() : capacity;
  U8(static_cast<uint8_t>(n));
  Bytes(reinterpret_cast<const uint8_t*>(s.data()), n);
  Zeros(capacity - n);
}

void TByteWriter::Bytes(const uint8_t* p, size_t count) { Data.insert(Data.end(), p, p + count); }

uint8_t TByteReader::U8() {
  if (pos_ >= size_) {
    failed_ = true;
    return 0;
  }
  return data_[pos_++];
}

uint16_t TByteReader::U16() {
  const uint16_t lo = U8();
  const uint16_t hi = U8();
  return static_cast<uint16_t>(lo | (hi << 8));
}

int16_t TByteReader::I16() { return static_cast<int16_t>(U16()); }

int32_t TByteReader::I32() {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(U8()) << (8 * i);
  return static_cast<int32_t>(u);
}

Extended TByteReader::Ext() {
  uint8_t b[ExtendedSize];
  Bytes(b, ExtendedSize);
  return ReadExtended(b);
}

std::string TByteReader::ShortStr(int capacity) {
  size_t n = U8();
  if (n > static_cast<size_t>(capacity)) n = capacity;
  std::string s(capacity, '\0');
  Bytes(reinterpret_cast<uint8_t*>(s.data()), capacity);
  s.resize(n);
  return s;
}

void TByteReader::Bytes(uint8_t* dest, size_t count) {
  // Nothing to copy: an empty block may have no storage at all (a null pointer).
  if (count == 0) return;
  if (!Has(count)) {
    failed_ = true;
    std::memset(dest, 0, count);
    pos_ = size_;
    return;
  }
  std::memcpy(dest, data_ + pos_, count);
  pos_ += count;
}

void TByteReader::Skip(size_t count) {
  if (!Has(count)) {
    failed_ = true;
    pos_ = size_;
    return;
  }
  pos_ += count;
}

static int IOCodeFromErrno(int e, int fallback) {
  switch (e) {
    case ENOENT: case ENOTDIR: return 2;
    case EACCES: case EPERM: case EROFS: return 5;
    case ENOSPC: return 101;
    default: return fallback;
  }
}

bool ReadFileBytes(const std::string& givenName, std::vector<uint8_t>& bytes, int& ioCode,
                   size_t maxBytes) {
  const std::string& name = givenName;
  bytes.clear();
  ioCode = 0;
  // A pipe, a device or a kernel file could hold the read for ever.
  if (!NonRegularFileKind(name).empty()) {
    ioCode = IONotARegularFile;
    return false;
  }
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) {
    ioCode = IOCodeFromErrno(errno, 2);
    return false;
  }
  uint8_t buf[8192];
  size_t n;
  while (maxBytes == 0 || bytes.size() < maxBytes) {
    size_t want = sizeof buf;
    if (maxBytes > 0 && maxBytes - bytes.size() < want) want = maxBytes - bytes.size();
    n = std::fread(buf, 1, want, f);
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) {
    ioCode = 100;
    return false;
  }
  return true;
}

// True when Path lies on one of the kernel's own file systems (proc, sysfs,
// debugfs ...), whose files may block a read or act when read or written.
static bool OnKernelFileSystem(const std::string& path) {
  // The kernel's own file systems show their files as regular ones, of no
  // size, and a read of some of them waits for ever (/proc/kmsg) or has
  // effects of its own: none of them is a user's file.
  struct statfs fs{};
  if (path.empty() || ::statfs(path.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x9fa0UL:      // proc
    case 0x62656572UL:  // sysfs
    case 0x64626720UL:  // debugfs
    case 0x74726163UL:  // tracefs
    case 0x73636673UL:  // securityfs
    case 0x27e0ebUL:    // cgroup
    case 0x63677270UL:  // cgroup2
    case 0x1cd1UL:      // devpts
    case 0xcafe4a11UL:  // bpf
    case 0x6165676cUL:  // pstore
    case 0x62656570UL:  // configfs
    case 0xde5e81e4UL:  // efivarfs
    case 0x42494e4dUL:  // binfmt_misc
    case 0x50495045UL:  // pipefs
    case 0x534f434bUL:  // sockfs
      return true;
    default:
      return false;
  }
}

std::string NonRegularFileKind(const std::string& givenPath) {
  const std::string& path = givenPath;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(fs::path(path), ec);
  if (ec || !fs::exists(st)) return std::string();
  if (fs::is_regular_file(st)) return OnKernelFileSystem(path) ? "a kernel file (of /proc, /sys or the like)" : std::string();
  if (fs::is_directory(st)) return "a folder";
  if (fs::is_character_file(st) || fs::is_block_file(st)) return "a device";
  if (fs::is_fifo(st)) return "a named pipe";
  if (fs::is_socket(st)) return "a socket";
  return "not a regular file";
}

bool WriteFileBytes(const std::string& name, const std::vector<uint8_t>& bytes, int& ioCode) {
  // The one whole-file writer: the old file is kept when the write fails.
  return WriteFileReplacing(name, bytes, ioCode);
}

}  // namespace kov
