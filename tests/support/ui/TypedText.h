// Typing into a box as a keyboard does, and counting the warnings that a
// typed character cannot be kept (the program's text holds Windows-1252).
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

namespace kovtest {

// One key press and release per character of Text into Box (a character
// beyond the first plane is one key with both of its UTF-16 units, as an
// input method gives it), so that the box sees what a user types.
inline void TypeText(QWidget* box, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString key = text.mid(i, n);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
    QApplication::sendEvent(box, &release);
    i += n - 1;
  }
}

// The messages among Shown (from index From on) that say a character cannot
// be kept.
inline std::vector<std::string> UnkeptWarnings(const std::vector<std::string>& shown, size_t from = 0) {
  std::vector<std::string> said;
  for (size_t i = from; i < shown.size(); ++i)
    if (shown[i].find("cannot be kept") != std::string::npos) said.push_back(shown[i]);
  return said;
}

// Characters a user may type: kept ones (accents, the euro sign, a
// non-breaking blank) and ones Windows-1252 has no place for.
inline QString KeptText() { return QString::fromUtf8("T\xC3\xABmp \xE2\x82\xAC" "5 \xC3\x9C\xC3\x9F\xC2\xA0" "a"); }
inline QString Emoji() { return QString::fromUtf8("\xF0\x9F\x98\x80"); }          // U+1F600
inline QString Omega() { return QString::fromUtf8("\xCE\xA9"); }                  // U+03A9
inline QString OWithDoubleAcute() { return QString::fromUtf8("\xC5\x91"); }       // U+0151

}  // namespace kovtest
