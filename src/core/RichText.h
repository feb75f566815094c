// Rich text as the equations editor streams it: a small reader and writer of
// our own for the control words the program's texts use (font table, colour
// table, font, size, colour, highlight, bold, italic, underline, subscript
// and superscript, strike-out, hidden and protected text, paragraph
// alignment, indents and tab stops, paragraph and line breaks, \'hh and \uN escapes). Unknown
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
  bool Strike = false;
  bool Hidden = false;    // \v: not shown (the report's field markers)
  bool Protected = false; // \protect: a value field's text
  bool operator==(const TRichAttributes&) const = default;
};

// The layout of one paragraph (distances in twips, 1440 an inch).
struct TRichParagraph {
  int8_t Align = 0;  // 0 left, 1 right, 2 centre
  int32_t FirstIndent = 0;  // of the first line, from the left indent
  int32_t LeftIndent = 0;
  int32_t RightIndent = 0;
  std::vector<int32_t> Tabs;  // tab stops, ascending
  bool operator==(const TRichParagraph&) const = default;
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
  // One entry per paragraph (paragraphs end at "\r\n") when any paragraph
  // has a layout other than the default; empty otherwise.
  std::vector<TRichParagraph> Paragraphs;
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
