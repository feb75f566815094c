/*
 * Finds a target in a buffer by comparing it at one position after another, and builds replace-all
 * on repeated finds. The pointer form of FindInBuffer does the scanning for both overloads. A
 * whole-word search compares only at word starts, which leaves just the word's end to test.
 * ReplaceAllInText searches the changed text again after each replacement.
 */
#include "core/TextSearch.h"

#include "core/TextUtil.h"

namespace kov {

bool IsSearchWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

namespace {

bool SameChar(char a, char b, bool matchCase) {
  return matchCase ? a == b : UpCase1252(a) == UpCase1252(b);
}

// Does no bounds check: the caller keeps pos at or below bufLen minus the target's length.
bool MatchesAt(const char* buf, int pos, const std::string& target, bool matchCase) {
  for (size_t k = 0; k < target.size(); ++k)
    if (!SameChar(buf[pos + static_cast<int>(k)], target[k], matchCase)) return false;
  return true;
}

}  // namespace

int FindInBuffer(const char* buf, int bufLen, int selStart, int selLength,
                 const std::string& target, uint32_t options) {
  if (buf == nullptr || bufLen <= 0 || target.empty()) return -1;
  const int tlen = static_cast<int>(target.size());
  const bool matchCase = (options & frMatchCase) != 0;
  const bool whole = (options & frWholeWord) != 0;
  // The last position at which the target still fits.
  const int last = bufLen - tlen;
  if (last < 0) return -1;
  auto wordEndsAt = [&](int pos) {
    int after = pos + tlen;
    return after >= bufLen || !IsSearchWordChar(buf[after]);
  };

  if (options & frDown) {
    int pos = selStart + selLength;
    if (pos < 0 || pos > bufLen) return -1;
    while (pos <= last) {
      if (whole) {
        // Move to the next word start. A scan that begins at a word start
        // compares that word first (the first word of the text is found).
        bool atWordStart = IsSearchWordChar(buf[pos]) && (pos == 0 || !IsSearchWordChar(buf[pos - 1]));
        // Looking for "cat" in "concat cat": position 0 fails, position 1 is inside a word, so the
        // scan skips to 6, then over the blank to 7, and matches.
        if (!atWordStart) {
          while (pos <= last && IsSearchWordChar(buf[pos])) ++pos;
          while (pos <= last && !IsSearchWordChar(buf[pos])) ++pos;
          if (pos > last) break;
        }
      }
      if (MatchesAt(buf, pos, target, matchCase) && (!whole || wordEndsAt(pos))) return pos;
      ++pos;
    }
    return -1;
  }

  // A match must end before the selection: with selStart 10 and a target of 3, the first try is at
  // 7.
  int pos = selStart - tlen;
  if (pos < 0 || pos > bufLen) return -1;
  // selStart may lie past the end: with bufLen 10, a target of 3 and selStart 12, pos 9 drops to
  // 7, the last position that fits.
  if (pos > last) pos = last;
  while (pos >= 0) {
    if (whole) {
      // Back over delimiters, then over the word, onto its first character.
      while (pos >= 0 && !IsSearchWordChar(buf[pos])) --pos;
      if (pos < 0) break;
      while (pos >= 0 && IsSearchWordChar(buf[pos])) --pos;
      ++pos;
      if (pos > last) {
        --pos;
        continue;
      }
    }
    if (MatchesAt(buf, pos, target, matchCase) && (!whole || wordEndsAt(pos))) return pos;
    --pos;
  }
  return -1;
}

int FindInBuffer(const std::string& buf, int selStart, int selLength, const std::string& target,
                 uint32_t options) {
  return FindInBuffer(buf.data(), static_cast<int>(buf.size()), selStart, selLength, target,
                      options);
}

uint32_t SearchOptionsToFindBits(int options) {
  uint32_t bits = frDown;
  if (options & SearchWholeWord) bits |= frWholeWord;
  if (options & SearchMatchCase) bits |= frMatchCase;
  return bits;
}

int ReplaceAllInText(std::string& text, int from, const std::string& target,
                     const std::string& replacement, int options) {
  if (target.empty()) return 0;
  const uint32_t bits = SearchOptionsToFindBits(options);
  int count = 0;
  int pos = from < 0 ? 0 : from;
  while (pos <= static_cast<int>(text.size())) {
    int hit = FindInBuffer(text, pos, 0, target, bits);
    if (hit < 0) break;
    text.replace(static_cast<size_t>(hit), target.size(), replacement);
    // Going on after the inserted text makes the loop end: "a" to "aa" in "aba" hits at 0, resumes
    // at 2, hits at 3 and gives "aabaa", count 2.
    pos = hit + static_cast<int>(replacement.size());
    ++count;
  }
  return count;
}

}  // namespace kov
