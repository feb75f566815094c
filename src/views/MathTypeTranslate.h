// The translation of one equation's LaTeX (as "Copy as LaTeX" writes it)
// into the outside equation editor's binary equation format (version 5),
// and the hand-over of those bytes to the editor. The translation knows
// only the LaTeX that the equations section writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

constexpr size_t MtefBufferSize = 5000;
constexpr size_t MtefFixedSize = 191;  // header, fonts and preferences

struct TMtefTranslation {
  std::vector<uint8_t> Bytes;  // the fixed beginning and the equation
  bool TooLong = false;        // it needed more than the buffer holds
  bool Beeped = false;         // a "\right" without its "\left" cut it short
};

// The 191 bytes that begin every translation.
std::vector<uint8_t> MtefFixedBeginning();

// The translation of Latex: the clipboard text of one equation, starting
// with the 22 characters of its "\begin{displaymath} " line.
TMtefTranslation TranslateToMtef(const std::string& latex);

// Hands one equation to the equation editor. No such editor runs on this
// platform, so the user is told that it was not found (message 155).
void SendToMathType(const std::string& latex);

// The inspection of the editor's text form of an equation: the bytes it
// encodes (at most MtefBufferSize), as decimal values each followed by a blank.
std::vector<uint8_t> DecodeMtefText(const std::string& clipboardText);
std::string MtefInspectionText(const std::string& clipboardText);

}  // namespace kov
