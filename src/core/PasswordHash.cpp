/*
 * Derives keys from passwords, checks a typed password against a stored key, and converts the
 * stored record to and from text; the CRC-32 at the end shares nothing with this. Data pass up in
 * layers: TSha256 digests a byte stream, THmacKey runs two such digests over a keyed message, and
 * Pbkdf2Sha256 repeats that MAC to make the key. MakePasswordHash and PasswordMatches both go
 * through Pbkdf2Sha256, so a check must use the salt, round count and key length of the creation.
 */
#include "core/PasswordHash.h"

#include <sys/random.h>

#include <algorithm>
#include <cstring>

namespace kov {

namespace {

constexpr uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// One object digests one message: Add as often as needed, then Finish once. Finish pads through
// Add and so changes h_, which leaves the object unfit for a second message.
class TSha256 {
 public:
  void Add(const uint8_t* p, size_t n) {
    length_ += n;
    while (n > 0) {
      const size_t take = std::min(n, size_t{64} - used_);
      std::memcpy(block_ + used_, p, take);
      used_ += take;
      p += take;
      n -= take;
      if (used_ == 64) {
        Compress();
        used_ = 0;
      }
    }
  }
  TSha256Digest Finish() {
    // Taken before the padding, because Add counts the padding bytes in length_ too.
    const uint64_t bits = length_ * 8;
    const uint8_t one = 0x80, zero = 0;
    // After a 3-byte message this byte makes used_ 4, 52 zeros bring it to 56 and the length fills
    // the block. After 60 bytes the zeros complete that block and run on to 56 in the next one.
    Add(&one, 1);
    while (used_ != 56) Add(&zero, 1);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i) len[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Add(len, 8);
    TSha256Digest d;
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 4; ++j) d[4 * i + j] = static_cast<uint8_t>(h_[i] >> (24 - 8 * j));
    return d;
  }

 private:
  void Compress() {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = uint32_t{block_[4 * i]} << 24 | uint32_t{block_[4 * i + 1]} << 16 |
             uint32_t{block_[4 * i + 2]} << 8 | block_[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
      const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h_[0] += a; h_[1] += b; h_[2] += c; h_[3] += d;
    h_[4] += e; h_[5] += f; h_[6] += g; h_[7] += h;
  }

  uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint8_t block_[64] = {};
  size_t used_ = 0;
  uint64_t length_ = 0;
};

// HMAC with the key's inner and outer pads prepared once (PBKDF2 reuses them).
struct THmacKey {
  uint8_t Inner[64], Outer[64];
  THmacKey(const uint8_t* key, size_t size) {
    uint8_t k[64] = {};
    // A key over 64 bytes is replaced by its 32-byte digest; a shorter one keeps its zero tail, so
    // an empty key counts as 64 zero bytes.
    if (size > 64) {
      const TSha256Digest d = Sha256(key, size);
      std::memcpy(k, d.data(), d.size());
    } else if (size > 0) {
      std::memcpy(k, key, size);
    }
    for (int i = 0; i < 64; ++i) {
      Inner[i] = k[i] ^ 0x36;
      Outer[i] = k[i] ^ 0x5c;
    }
  }
  // The optional second part is digested straight after data, so a caller can append bytes without
  // building a joined buffer.
  TSha256Digest Mac(const uint8_t* data, size_t size, const uint8_t* more = nullptr,
                    size_t moreSize = 0) const {
    TSha256 in;
    in.Add(Inner, 64);
    in.Add(data, size);
    if (more) in.Add(more, moreSize);
    const TSha256Digest inner = in.Finish();
    TSha256 out;
    out.Add(Outer, 64);
    out.Add(inner.data(), inner.size());
    return out.Finish();
  }
};

}  // namespace

TSha256Digest Sha256(const uint8_t* data, size_t size) {
  TSha256 s;
  s.Add(data, size);
  return s.Finish();
}

TSha256Digest HmacSha256(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size) {
  return THmacKey(key, keySize).Mac(data, size);
}

std::vector<uint8_t> Pbkdf2Sha256(const std::string& password, const uint8_t* salt,
                                  size_t saltSize, uint32_t iterations, size_t length) {
  const THmacKey key(reinterpret_cast<const uint8_t*>(password.data()), password.size());
  std::vector<uint8_t> out;
  // Blocks count from 1 and yield 32 bytes apiece: a length of 40 takes 32 from block 1 and 8 from
  // block 2. A length of 0 returns an empty vector.
  for (uint32_t block = 1; out.size() < length; ++block) {
    const uint8_t index[4] = {static_cast<uint8_t>(block >> 24), static_cast<uint8_t>(block >> 16),
                              static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block)};
    TSha256Digest u = key.Mac(salt, saltSize, index, 4);
    TSha256Digest t = u;
    // The MAC above is the first round, so the loop adds iterations - 1 more. Each u is the MAC of
    // the one before, and t gathers the XOR of them all.
    for (uint32_t i = 1; i < iterations; ++i) {
      u = key.Mac(u.data(), u.size());
      for (size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
    }
    const size_t take = std::min(t.size(), length - out.size());
    out.insert(out.end(), t.begin(), t.begin() + static_cast<long>(take));
  }
  return out;
}

TPasswordHash MakePasswordHash(const std::string& password, uint32_t iterations) {
  TPasswordHash h;
  if (password.empty() || iterations == 0) return h;
  size_t got = 0;
  while (got < h.Salt.size()) {
    const ssize_t n = ::getrandom(h.Salt.data() + got, h.Salt.size() - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
  h.Iterations = iterations;
  const std::vector<uint8_t> key = Pbkdf2Sha256(password, h.Salt.data(), h.Salt.size(), iterations, h.Key.size());
  std::memcpy(h.Key.data(), key.data(), h.Key.size());
  return h;
}

bool PasswordMatches(const TPasswordHash& hash, const std::string& password) {
  if (hash.Empty()) return false;
  const std::vector<uint8_t> key =
      Pbkdf2Sha256(password, hash.Salt.data(), hash.Salt.size(), hash.Iterations, hash.Key.size());
  // The differences of all bytes are gathered before the verdict, so the loop runs equally long
  // wherever the first mismatch lies.
  uint8_t diff = 0;
  for (size_t i = 0; i < hash.Key.size(); ++i) diff |= static_cast<uint8_t>(key[i] ^ hash.Key[i]);
  return diff == 0;
}

std::string PasswordHashText(const TPasswordHash& hash) {
  if (hash.Empty()) return {};
  static const char* const hex = "0123456789abcdef";
  std::string s = PasswordHashTextTag + std::to_string(hash.Iterations) + "$";
  auto put = [&s](const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      s += hex[b[i] >> 4];
      s += hex[b[i] & 15];
    }
  };
  put(hash.Salt.data(), hash.Salt.size());
  s += '$';
  put(hash.Key.data(), hash.Key.size());
  return s;
}

bool IsPasswordHashText(const std::string& text) {
  return text.compare(0, std::strlen(PasswordHashTextTag), PasswordHashTextTag) == 0;
}

bool ParsePasswordHashText(const std::string& text, TPasswordHash& hash) {
  // Cleared first, so a failed parse leaves the caller with the empty hash; the parts are read
  // into a local record and copied only when the whole text has passed.
  hash = TPasswordHash();
  if (!IsPasswordHashText(text)) return false;
  size_t at = std::strlen(PasswordHashTextTag);
  uint64_t rounds = 0;
  size_t digits = 0;
  // At most ten digits keep rounds far inside 64 bits. An eleventh digit stays unread and fails
  // the '$' test in take.
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 10) {
    rounds = rounds * 10 + static_cast<uint64_t>(text[at] - '0');
    ++at;
    ++digits;
  }
  if (digits == 0 || rounds == 0 || rounds > MaxPasswordHashRounds) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  auto take = [&](uint8_t* b, size_t n) {
    // The length is tested before any digit is read: the salt needs 32 digits after its '$', the
    // key 64.
    if (at >= text.size() || text[at] != '$' || text.size() - at - 1 < 2 * n) return false;
    ++at;
    for (size_t i = 0; i < n; ++i, at += 2) {
      const int hi = nibble(text[at]), lo = nibble(text[at + 1]);
      if (hi < 0 || lo < 0) return false;
      b[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
  };
  TPasswordHash h;
  h.Iterations = static_cast<uint32_t>(rounds);
  // The salt must be taken before the key, since both calls move at along the text; anything left
  // after the key rejects it.
  if (!take(h.Salt.data(), h.Salt.size()) || !take(h.Key.data(), h.Key.size()) || at != text.size())
    return false;
  hash = h;
  return true;
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // This inversion undoes the one on return, so an earlier result can be passed in: the CRC of
  // "ab" equals that of "b" continued from the CRC of "a".
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

}  // namespace kov
