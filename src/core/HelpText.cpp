/*
 * Works out how a help file is to be shown, pulls the text of one item out of a plain help file,
 * and finds the topic number for a compiled one. A name such as "x.chm@12" can be split into file
 * and topic, and a .CTX file beside the help file maps item names to topic numbers. Small rules
 * for listings, pasting and dropping follow. The functions share no state and work on their
 * arguments; only the .CTX lookup reads from disk.
 */
#include "core/HelpText.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <fstream>
#include <sstream>

#include "core/FileReplace.h"
#include "core/TextUtil.h"

namespace kov {

namespace {

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '#';
}

}  // namespace

// "guide.chm@25" with extension ".chm" becomes name "guide.chm" and topic 25. The match position
// comes from the upper-case copy and is applied to the original, so upper-casing must keep byte
// positions. Without the mark, name and topic stay untouched; with an unusable number the name is
// still cut and topic is 0.
bool SplitHelpTopic(std::string& name, const std::string& extension, int& topic) {
  const std::string key = UpperCase1252(extension) + "@";
  size_t at = UpperCase1252(name).find(key);
  if (at == std::string::npos) return false;
  std::string number = TrimText(name.substr(at + key.size()));
  topic = 0;
  // Digits only, nine at most, so stoi can neither throw nor overflow a 32-bit int.
  if (!number.empty() && number.size() <= 9 &&
      number.find_first_not_of("0123456789") == std::string::npos)
    topic = std::stoi(number);
  name.resize(at + extension.size());
  return true;
}

namespace {

// The name ends in one of Extensions (upper case), or carries one followed
// by "@" and a topic.
bool NameOfKind(const std::string& upperName, std::initializer_list<const char*> extensions) {
  for (const char* e : extensions) {
    const std::string ext(e);
    if (upperName.size() >= ext.size() && upperName.compare(upperName.size() - ext.size(), ext.size(), ext) == 0)
      return true;
    if (upperName.find(ext + "@") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

THelpKind HelpKindOf(const std::string& helpFile, const std::string& fileStart) {
  // Only a file whose name says what it is goes to a viewer outside: the
  // desktop's opener picks its program by the name, and a document may name
  // any file ("notes.chm.sh" is no compiled help).
  std::string upper = UpperCase1252(helpFile);
  if (NameOfKind(upper, {".CHM"})) return THelpKind::CompiledHelp;
  if (NameOfKind(upper, {".PDF"})) return THelpKind::Pdf;
  // "?_" are the first bytes of a WinHelp file; under any name but .HLP such content is shown as
  // text.
  if (fileStart.size() >= 2 && fileStart[0] == '?' && fileStart[1] == '_')
    return NameOfKind(upper, {".HLP"}) ? THelpKind::WinHelp : THelpKind::Text;
  if (!NameOfKind(upper, {".HTM", ".HTML", ".TXT"})) return THelpKind::Text;
  std::vector<std::string> lines = SplitTextLines(fileStart);
  // The name alone does not make it HTML: one of the first five lines must also start with "<HTM",
  // after leading blanks.
  for (size_t i = 0; i < lines.size() && i < 5; ++i) {
    std::string l = UpperCase1252(TrimLeftText(lines[i]));
    if (l.rfind("<HTM", 0) == 0) return THelpKind::Html;
  }
  return THelpKind::Text;
}

// Joins the text between "{$ITEM" and the next "}" into paragraphs, at most maxLength characters.
// The first matching marker wins; without a closing brace the text runs to the end of the file.
std::string ExtractHelpItem(const std::string& fileText, const std::string& item, int maxLength) {
  const std::string key = "{$" + UpperCase1252(TrimText(item));
  std::vector<std::string> lines = SplitTextLines(fileText);
  size_t first = lines.size();
  std::string rest;
  for (size_t i = 0; i < lines.size() && !item.empty(); ++i) {
    std::string upper = UpperCase1252(lines[i]);
    size_t at = upper.find(key);
    // The marker must end where the item name ends: for SIN, "{$SINH" is passed over because H is
    // a name character, and the search goes on in the same line.
    while (at != std::string::npos) {
      size_t end = at + key.size();
      if (end >= upper.size() || !IsNameChar(upper[end])) break;
      at = upper.find(key, at + 1);
    }
    if (at != std::string::npos) {
      first = i;
      rest = lines[i].substr(at + key.size());
      break;
    }
  }
  if (first == lines.size()) return "Help has not been provided for " + item + ".";

  // The pieces: the rest of the marker line, then the following lines up to
  // the one holding "}".
  std::vector<std::string> pieces;
  bool closed = false;
  auto takePiece = [&](std::string piece) {
    size_t brace = piece.find('}');
    if (brace != std::string::npos) {
      piece.resize(brace);
      closed = true;
    }
    pieces.push_back(piece);
  };
  takePiece(rest);
  for (size_t i = first + 1; i < lines.size() && !closed; ++i) takePiece(lines[i]);

  std::string text;
  auto append = [&](const std::string& s) {
    if (static_cast<int>(text.size()) >= maxLength) return;
    size_t room = static_cast<size_t>(maxLength) - text.size();
    text += s.substr(0, room);
  };
  for (size_t k = 0; k < pieces.size(); ++k) {
    std::string piece = pieces[k];
    if (k == 0) piece = TrimLeftText(piece);
    // An empty line becomes a line break, but nothing is added when the marker line has no text
    // after the name.
    if (piece.empty()) {
      if (k > 0) append("\r\n");
      continue;
    }
    // A leading blank marks a new paragraph, so it starts on a new line unless the text already
    // ends with a break.
    if (piece[0] == ' ' && !text.empty() && text.size() >= 2 &&
        text.compare(text.size() - 2, 2, "\r\n") != 0)
      append("\r\n");
    if (piece.back() == ' ') {
      // taken as it is
    } else if (piece.back() == '.') {
      piece += "  ";
    } else {
      piece += ' ';
    }
    append(piece);
  }
  return text;
}

// Each usable line is a number followed by a name, and the name need only occur within the item:
// "10 SIN" also answers for ARCSIN. The first such line wins, so the order of the lines matters. 0
// means no topic.
int ContextFromCtxText(const std::string& ctxText, const std::string& item) {
  std::string key = UpperCase1252(item).substr(0, 30);
  if (TrimText(key).empty()) return 0;
  for (const std::string& raw : SplitTextLines(ctxText)) {
    std::string line = TrimText(raw);
    size_t digits = 0;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    if (digits == 0 || digits > 9) continue;
    std::string name = UpperCase1252(TrimText(line.substr(digits)));
    // An empty name would be found in every key and end the search here.
    if (name.empty()) continue;
    if (key.find(name) != std::string::npos) return std::stoi(line.substr(0, digits));
  }
  return 0;
}

int ContextFromCtxFile(const std::string& helpFile, const std::string& item) {
  std::string ctx = helpFile;
  size_t dot = ctx.find_last_of('.');
  size_t slash = ctx.find_last_of("/\\");
  // A dot before the last slash belongs to a folder name, as in "a.b/help", and must not be cut.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ctx.resize(dot);
  std::string text;
  if (!ReadWholeFile(ctx + ".CTX", text) && !ReadWholeFile(ctx + ".ctx", text)) return 0;
  // Topic names are text, compared with the program's text of the item.
  return ContextFromCtxText(Utf8ToText(text), item);
}

std::string ListingText(const std::string& fileBytes) {
  std::string text;
  // The header is the mark "$SB1" and a four-byte length, low byte first (44, 1, 0, 0 is 300).
  // Requiring eight bytes keeps the subtraction below from wrapping, and the length is capped at
  // what the data holds.
  if (fileBytes.size() >= 8 && fileBytes.compare(0, 4, "$SB1") == 0) {
    uint32_t len = 0;
    for (int k = 0; k < 4; ++k)
      len |= static_cast<uint32_t>(static_cast<unsigned char>(fileBytes[4 + k])) << (8 * k);
    size_t available = fileBytes.size() - 8;
    text = fileBytes.substr(8, std::min<size_t>(len, available));
  } else {
    text = fileBytes;
  }
  if (text.find("{$DS") != std::string::npos) text = text.size() > 6 ? text.substr(6) : std::string();
  return text;
}

std::string HelpCaptionFor(const std::string& item) {
  if (UpperCase1252(item) == "NEWFEATURES") return "KOV New Features List";
  return "Help for " + item;
}

bool KeyStopsCompiling(bool isShiftKey) { return !isShiftKey; }

// The number in each pair is the position in formats, not the format code. Skipped formats still
// count: text, an unknown format and a bitmap give positions 0 and 2.
std::vector<std::pair<std::string, int>> PasteSpecialItems(const std::vector<int>& formats,
                                                            bool allowEnhancedMetafile) {
  std::vector<std::pair<std::string, int>> items;
  for (size_t i = 0; i < formats.size(); ++i) {
    const char* line = nullptr;
    switch (formats[i]) {
      case cfText: line = "Text"; break;
      case cfBitmap: line = "BitMap"; break;
      case cfMetafilePicture: line = "Picture"; break;
      case cfDib: line = "Device Independent Bitmap"; break;
      case cfEnhancedMetafile:
        if (allowEnhancedMetafile) line = "Enhanced metafile";
        break;
      case cfLinkedObject: line = "Linked Object"; break;
      case cfRichText: line = "Formatted Text (RTF)"; break;
      case cfKovText: line = "Text including KOV codes"; break;
      default: break;
    }
    if (line) items.emplace_back(line, static_cast<int>(i));
  }
  return items;
}

// Ctrl asks for a copy, Ctrl with Shift for a link, anything else for a move. When that effect is
// not allowed, the whole allowed mask is returned, which may hold several bits or none.
uint32_t ChooseDropEffect(bool ctrl, bool shift, uint32_t allowed) {
  uint32_t wanted = ctrl ? (shift ? DropEffectLink : DropEffectCopy) : DropEffectMove;
  return (allowed & wanted) ? wanted : allowed;
}

}  // namespace kov
