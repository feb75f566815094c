#include "platform/TextCodec.h"

#include "core/TextUtil.h"

#include <cstdio>

namespace kov {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five undefined positions.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char32_t EngineCharToUnicode(unsigned char c) {
  if (c >= 0x80 && c <= 0x9F) {
    char32_t cp = kHigh[c - 0x80];
    return cp != 0 ? cp : char32_t(c);
  }
  return char32_t(c);
}

char UnicodeToEngineChar(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  if (cp >= 0x80 && cp <= 0x9F)
    // Only the undefined positions stand for themselves; U+0080 and the
    // other C1 controls have no byte of their own.
    return kHigh[cp - 0x80] == 0 ? static_cast<char>(cp) : '?';
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

QString FromEngineText(const std::string& text) {
  // One character for each byte, written in place.
  QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* to = out.data();
  for (unsigned char c : text) *to++ = QChar(static_cast<char16_t>(EngineCharToUnicode(c)));
  return out;
}

std::string ToEngineText(const QString& text, std::u32string& lost) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  const auto note = [&lost](char32_t cp) {
    if (lost.find(cp) == std::u32string::npos) lost += cp;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    char16_t u = text.at(i).unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text.at(i + 1).unicode())) {
      note(QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
      out += '?';  // a character beyond the Basic Multilingual Plane
      ++i;
      continue;
    }
    const char c = UnicodeToEngineChar(u);
    if (c == '?' && u != u'?') note(u);
    out += c;
  }
  return out;
}

std::string ToEngineText(const QString& text) {
  std::u32string lost;
  return ToEngineText(text, lost);
}

std::string UnkeptCharactersMessage(const std::u32string& lost, const std::string& where) {
  std::string codes;
  for (std::size_t i = 0; i < lost.size() && i < 5; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(lost[i]));
    codes += (i ? ", " : "") + std::string(buf);
  }
  if (lost.size() > 5) codes += ", ...";
  return "Some characters typed or pasted into " + where + " (" + codes +
         ") cannot be kept: " + where +
         " hold only Western European (Windows-1252) characters.  Each of them is kept, and saved, "
         "as \"?\".";
}

QString FromFileName(const std::string& name) { return QString::fromStdString(name); }

std::string ToFileName(const QString& name) { return name.toStdString(); }

}  // namespace kov
