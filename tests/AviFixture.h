// Little AVI files for the tests of movie items, built chunk by chunk: a
// chunk is its tag, its size and its body, padded to an even length.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kovtest {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
inline Bytes Tag(const char* t) { return Bytes(t, t + 4); }
inline Bytes Chunk(const char* tag, const Bytes& body) {
  Bytes b = Tag(tag);
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}
inline Bytes List(const char* kind, const std::vector<Bytes>& chunks) {
  Bytes body = Tag(kind);
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return Chunk("LIST", body);
}
// A stream header of kind Kind ("vids", "auds") and its format: for video a
// bitmap header of Width by Height.
inline Bytes Stream(const char* kind, int32_t width, int32_t height) {
  Bytes strh = Tag(kind);
  strh.resize(56, 0);
  Bytes strf;
  Put32(strf, 40);
  Put32(strf, static_cast<uint32_t>(width));
  Put32(strf, static_cast<uint32_t>(height));
  strf.resize(40, 0);
  return List("strl", {Chunk("strh", strh), Chunk("strf", strf)});
}
// RIFF "AVI " with the header list of the streams; the main header says
// 999 by 999 (the size is the video stream's).
inline Bytes Avi(const std::vector<Bytes>& streams, const std::vector<Bytes>& before = {}) {
  Bytes avih(56, 0);
  avih[32] = 0xE7, avih[33] = 0x03, avih[36] = 0xE7, avih[37] = 0x03;
  std::vector<Bytes> hdrl{Chunk("avih", avih)};
  hdrl.insert(hdrl.end(), streams.begin(), streams.end());
  Bytes body = Tag("AVI ");
  for (const Bytes& c : before) body.insert(body.end(), c.begin(), c.end());
  const Bytes h = List("hdrl", hdrl);
  body.insert(body.end(), h.begin(), h.end());
  const Bytes movi = List("movi", {Chunk("00dc", Bytes(10, 0))});
  body.insert(body.end(), movi.begin(), movi.end());
  return Chunk("RIFF", body);
}

// Writes B as the file Name; false when it cannot be written.
inline bool WriteBytes(const std::string& name, const Bytes& b) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace kovtest
