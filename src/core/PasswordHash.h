// Passwords kept as a salted, stretched hash (PBKDF2 with HMAC-SHA-256), so
// that a file that asks for a password never holds it in the clear; and the
// CRC-32 that checks appended data blocks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kov {

using TSha256Digest = std::array<uint8_t, 32>;

TSha256Digest Sha256(const uint8_t* data, size_t size);
TSha256Digest HmacSha256(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size);
// PBKDF2 (RFC 8018) with HMAC-SHA-256: Length bytes derived from Password
// and Salt in Iterations rounds.
std::vector<uint8_t> Pbkdf2Sha256(const std::string& password, const uint8_t* salt,
                                  size_t saltSize, uint32_t iterations, size_t length);

// A stored password: a random salt, the round count and the derived key.
// Iterations 0 means "no password".
struct TPasswordHash {
  std::array<uint8_t, 16> Salt{};
  std::array<uint8_t, 32> Key{};
  uint32_t Iterations = 0;
  bool Empty() const { return Iterations == 0; }
};

// The rounds used for new hashes: slow enough to make guessing costly, fast
// enough for one check at start-up.
constexpr uint32_t PasswordHashRounds = 60000;

// A new hash of Password with a fresh random salt ("" gives the empty hash).
TPasswordHash MakePasswordHash(const std::string& password,
                               uint32_t iterations = PasswordHashRounds);
// True when Password is the one hashed (compared in constant time; exact,
// with regard to case). Always false for the empty hash.
bool PasswordMatches(const TPasswordHash& hash, const std::string& password);

// A hash as text, for settings kept inside a text (the protection of the
// equations): "#H1$" + rounds + "$" + the salt and the key in hexadecimal.
std::string PasswordHashText(const TPasswordHash& hash);
// True when Text is a hash in that form (its round count at most
// MaxPasswordHashRounds, so that a file cannot make a check run for hours).
bool IsPasswordHashText(const std::string& text);
bool ParsePasswordHashText(const std::string& text, TPasswordHash& hash);
constexpr const char* PasswordHashTextTag = "#H1$";
constexpr uint32_t MaxPasswordHashRounds = 16 * PasswordHashRounds;

// CRC-32 (the polynomial of zip and PNG), continued from Crc (0 to start).
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

}  // namespace kov
