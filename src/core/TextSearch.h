// Searching a text the way the Find and Replace dialogs and the compile front
// end do: forward or backward from a selection, with or without regard to
// case, optionally for whole words only. Words are runs of digits, the
// letters A to Z and a to z, and "_"; every other character is a delimiter.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

// Option bits of FindInBuffer.
constexpr uint32_t frDown = 0x1;          // search towards the end (else towards the start)
constexpr uint32_t frMatchCase = 0x20;
constexpr uint32_t frWholeWord = 0x800;

// Option bits the Find and Replace dialogs pass to the windows they serve.
constexpr int SearchWholeWord = 1;
constexpr int SearchMatchCase = 2;

// Position (0-based) of the first match of Target in Buf[0 .. BufLen) found
// from the selection (SelStart, SelLength): searching down from its end,
// searching up from SelStart - length of Target. -1 when there is none (also
// for an empty buffer or target, or a selection outside the buffer).
int FindInBuffer(const char* buf, int bufLen, int selStart, int selLength,
                 const std::string& target, uint32_t options);
int FindInBuffer(const std::string& buf, int selStart, int selLength, const std::string& target,
                 uint32_t options);

// Whether C belongs to a word for the whole-word search.
bool IsSearchWordChar(char c);

// The dialogs' options (SearchWholeWord, SearchMatchCase) as FindInBuffer
// bits, searching down.
uint32_t SearchOptionsToFindBits(int options);

// Replaces every occurrence of Target in Text from position From on (down,
// with the dialogs' options) by Replacement; returns the number replaced.
// A replacement that contains the target is not searched again.
int ReplaceAllInText(std::string& text, int from, const std::string& target,
                     const std::string& replacement, int options);

}  // namespace kov
