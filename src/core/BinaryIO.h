// Little-endian binary fields as the program's files store them: bytes,
// 16- and 32-bit integers, 10-byte extended reals and counted short strings.
// Records are always written field by field through these helpers, never as
// raw memory, so the file layout does not depend on the compiler's padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"

namespace kov {

constexpr int ExtendedSize = 10;

// The one helper pair for 10-byte reals: the 80-bit x87 extended format
// (64-bit mantissa with explicit integer bit, 15-bit exponent, sign),
// little-endian. Dest/Src point at exactly 10 bytes.
void WriteExtended(uint8_t* dest, Extended x);
Extended ReadExtended(const uint8_t* src);

// Appends fields to a growing byte block.
class TByteWriter {
 public:
  void U8(uint8_t v) { Data.push_back(v); }
  void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void I16(int16_t v);
  void U16(uint16_t v);
  void I32(int32_t v);
  void Ext(Extended v);
  // A counted string: a length byte and Capacity characters (the text cut to
  // Capacity, the rest filled with zeros): Capacity + 1 bytes in all.
  void ShortStr(const std::string& s, int capacity);
  // Raw bytes (already encoded), or Count zero bytes.
  void Bytes(const uint8_t* p, size_t count);
  void Zeros(size_t count) { Data.insert(Data.end(), count, 0); }
  size_t Size() const { return Data.size(); }

  // The same fields as TByteReader's, so that one field list of a record
  // (a template over the two classes) serves both its writer and its reader.
  template <class T> void Byte(const T& v) { U8(static_cast<uint8_t>(v)); }
  template <class T> void Int16(const T& v) { I16(static_cast<int16_t>(v)); }
  template <class T> void Int32(const T& v) { I32(static_cast<int32_t>(v)); }
  void Real(const Extended& v) { Ext(v); }
  void Text(const std::string& s, int capacity) { ShortStr(s, capacity); }
  template <class Array> void Raw(const Array& a) { Bytes(a.data(), a.size()); }

  std::vector<uint8_t> Data;
};

// Reads fields from a byte block. Reading past the end sets Failed and yields
// zeros; the caller tests Failed once after a group of fields.
class TByteReader {
 public:
  TByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit TByteReader(const std::vector<uint8_t>& v) : data_(v.data()), size_(v.size()) {}

  uint8_t U8();
  int8_t I8() { return static_cast<int8_t>(U8()); }
  int16_t I16();
  uint16_t U16();
  int32_t I32();
  Extended Ext();
  // Counted string of Capacity characters (Capacity + 1 bytes); a length byte
  // above Capacity is cut to Capacity.
  std::string ShortStr(int capacity);
  // Copies Count bytes to Dest (zeros when past the end).
  void Bytes(uint8_t* dest, size_t count);
  void Skip(size_t count);

  // The field list interface shared with TByteWriter.
  template <class T> void Byte(T& v) { v = static_cast<T>(U8()); }
  template <class T> void Int16(T& v) { v = static_cast<T>(I16()); }
  template <class T> void Int32(T& v) { v = static_cast<T>(I32()); }
  void Real(Extended& v) { v = Ext(); }
  void Text(std::string& s, int capacity) { s = ShortStr(capacity); }
  template <class Array> void Raw(Array& a) { Bytes(a.data(), a.size()); }

  bool Failed() const { return failed_; }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
  bool Has(size_t count) const { return Remaining() >= count; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// Whole-file helpers. ReadFileBytes returns false (and errno-like IOCode)
// when the file cannot be opened or read; WriteFileBytes likewise.
// IOCode: 2 not found, 5 access denied, 101 disk full or write failure,
// 100 read failure.
// MaxBytes > 0 reads at most that many bytes from the start of the file.
// A name that is no regular file (NonRegularFileKind) is not opened: IOCode
// IONotARegularFile, which ShowIOError tells apart from a file the user may
// not read.
constexpr int IONotARegularFile = 1005;
bool ReadFileBytes(const std::string& name, std::vector<uint8_t>& bytes, int& ioCode,
                   size_t maxBytes = 0);
// What Path is when it exists but is not a regular file: "a folder", "a
// device", "a named pipe", "a socket", "a kernel file (of /proc, /sys or the
// like)" (the kernel's own file systems) or "not a regular file"; empty for a
// regular file or when nothing of that name exists. Asked without opening it
// (opening a named pipe waits for a writer).
std::string NonRegularFileKind(const std::string& path);

bool WriteFileBytes(const std::string& name, const std::vector<uint8_t>& bytes, int& ioCode);

}  // namespace kov
