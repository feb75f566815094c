// Rich text as the equations editor streams it: a small reader and writer of
// our own for the control words the program's texts use (font table, colour
// table, font, size, colour, highlight, bold, italic, underline, subscript
// and superscript, paragraph and line breaks, \'hh and \uN escapes). Unknown
// control words are ignored and unknown destinations skipped whole. Text is
// single-byte Windows-1252 on both sides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

struct TRichAttributes {
  int32_t Font = 0;       // index into Fonts
  int32_t Size = 20;      // half-points
  int32_t Colour = 0;     // index into Colours (0: automatic)
  int32_t Highlight = 0;  // index into Colours (0: none)
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int8_t Script = 0;      // 0 normal, -1 subscript, 1 superscript
  bool operator==(const TRichAttributes&) const = default;
};

struct TRichRun {
  std::string Text;
  TRichAttributes Attr;
  bool operator==(const TRichRun&) const = default;
};

struct TRichText {
  std::vector<std::string> Fonts;     // face names by index
  std::vector<uint32_t> Colours;      // 0xRRGGBB by index; [0] the automatic colour
  std::vector<TRichRun> Runs;         // adjacent runs differ in their attributes
  bool operator==(const TRichText&) const = default;

  std::string PlainText() const;
  bool HasHighlight() const;
  // Appends Text with Attr (merged into the last run when equal).
  void Append(const std::string& text, const TRichAttributes& attr);
  // Keeps the first Length characters of the plain text.
  void Truncate(size_t length);
};

// True when Text starts as rich text does ("{\rtf").
bool IsRichText(const std::string& text);
// Reads Rtf into Out. A text that is not rich text, or whose groups do not
// close, still gives what could be read; false only when it is not rich text.
bool ParseRichText(const std::string& rtf, TRichText& out);
// Plain text of a rich text (the text itself when it is not rich text).
std::string RichTextToPlain(const std::string& text);
// Writes R as rich text. ParseRichText of the result gives R back (with
// adjacent runs of equal attributes merged and a font table of at least one
// font and a colour table starting with the automatic colour).
std::string WriteRichText(const TRichText& r);
// A plain text as one run in the default font.
TRichText PlainToRichText(const std::string& text);

}  // namespace kov
