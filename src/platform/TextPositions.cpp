#include "platform/TextPositions.h"

#include <QTextDocument>

#include <algorithm>
#include <unordered_map>

#include "platform/TextCodec.h"

namespace kov {

TTextPositionMap::TTextPositionMap(const QString& text) {
  // Each character's engine length is what the one conversion makes of it,
  // so the map follows however the engine text holds a character.
  std::unordered_map<char32_t, int> known;
  const qsizetype n = text.size();
  int engine = 0;
  for (qsizetype i = 0; i < n;) {
    const char16_t u = text.at(i).unicode();
    int units = 1;
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) units = 2;
    int length = 1;
    if (u >= 0x80) {
      const char32_t cp = units == 2 ? QChar::surrogateToUcs4(u, text.at(i + 1).unicode()) : char32_t(u);
      auto it = known.find(cp);
      if (it == known.end())
        it = known.emplace(cp, static_cast<int>(ToEngineText(text.mid(i, units)).size())).first;
      length = it->second;
    }
    if (length != units) steps_.push_back({static_cast<int>(i), engine, units, length});
    engine += length;
    i += units;
  }
  editorLength_ = static_cast<int>(n);
  engineLength_ = engine;
}

TTextPositionMap TTextPositionMap::OfDocument(const QTextDocument& doc) {
  return TTextPositionMap(doc.toPlainText());
}

namespace {

// The position on the far side of Pos; Editor true maps editor to engine.
// RoundUp takes a position inside a character to its end.
template <typename Step>
int Cross(const std::vector<Step>& steps, int pos, bool fromEditor, bool roundUp) {
  const auto startOf = [fromEditor](const Step& s) { return fromEditor ? s.Editor : s.Engine; };
  // The last character that differs and starts at or before Pos.
  auto it = std::upper_bound(steps.begin(), steps.end(), pos,
                             [&](int p, const Step& s) { return p < startOf(s); });
  if (it == steps.begin()) return pos;
  const Step& s = *(it - 1);
  const int from = fromEditor ? s.Editor : s.Engine;
  const int fromLength = fromEditor ? s.EditorLength : s.EngineLength;
  const int to = fromEditor ? s.Engine : s.Editor;
  const int toLength = fromEditor ? s.EngineLength : s.EditorLength;
  if (pos == from) return to;
  if (pos < from + fromLength) return roundUp ? to + toLength : to;
  return to + toLength + (pos - from - fromLength);
}

}  // namespace

int TTextPositionMap::ToEngine(int pos) const {
  pos = std::clamp(pos, 0, editorLength_);
  return std::clamp(Cross(steps_, pos, true, false), 0, engineLength_);
}

int TTextPositionMap::ToEditor(int pos) const {
  pos = std::clamp(pos, 0, engineLength_);
  return std::clamp(Cross(steps_, pos, false, false), 0, editorLength_);
}

int TTextPositionMap::ToEditorEnd(int pos) const {
  pos = std::clamp(pos, 0, engineLength_);
  return std::clamp(Cross(steps_, pos, false, true), 0, editorLength_);
}

void TTextPositionMap::RangeToEditor(int start, int length, int& editorStart, int& editorLength) const {
  editorStart = ToEditor(start);
  editorLength = std::max(0, ToEditorEnd(start + std::max(0, length)) - editorStart);
}

void TTextPositionMap::RangeToEngine(int start, int length, int& engineStart, int& engineLength) const {
  engineStart = ToEngine(start);
  // The end inside a surrogate pair keeps the character it reaches into.
  const int endEditor = std::clamp(start + std::max(0, length), 0, editorLength_);
  int end = ToEngine(endEditor);
  while (end < engineLength_ && ToEditor(end) < endEditor) ++end;
  engineLength = std::max(0, end - engineStart);
}

bool TTextPositionMap::Uniform(int from, int to) const {
  // The first differing character that ends after From.
  auto it = std::upper_bound(steps_.begin(), steps_.end(), from,
                             [](int p, const TStep& s) { return p < s.Editor + s.EditorLength; });
  return it == steps_.end() || it->Editor >= to;
}

int EditorToEnginePos(const QString& text, int pos) { return TTextPositionMap(text).ToEngine(pos); }
int EngineToEditorPos(const QString& text, int pos) { return TTextPositionMap(text).ToEditor(pos); }

}  // namespace kov
