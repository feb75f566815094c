// Where a position crosses between the engine and a Qt editor. The engine
// counts the characters of its single-byte text; a Qt editor counts UTF-16
// units, and its document counts a paragraph break as one. A character
// beyond the Basic Multilingual Plane (an emoji) is two units in the editor
// and not two characters in the engine, so every position after it differs.
// Every selection, colour, mark or caret that the engine computes for an
// editor's text (or reads from one) goes through this one map.
#pragma once

#include <QString>

#include <vector>

class QTextDocument;

namespace kov {

class TTextPositionMap {
 public:
  // The identity on an empty text.
  TTextPositionMap() = default;
  // The map of the editor text Text (as QTextDocument::toPlainText gives it,
  // or the text of a line edit) and of ToEngineText(Text).
  explicit TTextPositionMap(const QString& text);
  // The map of a document: its paragraph breaks are single characters on
  // both sides, as ToEngineText(doc.toPlainText()) has them.
  static TTextPositionMap OfDocument(const QTextDocument& doc);

  // The engine position of editor position Pos. A position inside a
  // character (between the two halves of a surrogate pair) is taken to that
  // character's start. Clamped to the text.
  int ToEngine(int pos) const;
  // The editor position of engine position Pos, clamped to the text. A
  // position inside the engine form of one editor character goes to that
  // character's start.
  int ToEditor(int pos) const;
  // As ToEditor, but a position inside a character goes to its end: the end
  // of a range keeps the whole character it reaches into.
  int ToEditorEnd(int pos) const;
  // An engine range [Start, Start + Length) as editor Start and Length.
  void RangeToEditor(int start, int length, int& editorStart, int& editorLength) const;
  // An editor range as engine Start and Length.
  void RangeToEngine(int start, int length, int& engineStart, int& engineLength) const;

  // True when every character of editor range [From, To) counts alike on
  // both sides (so positions inside it cross by a plain offset).
  bool Uniform(int from, int to) const;

  int EditorLength() const { return editorLength_; }
  int EngineLength() const { return engineLength_; }
  // True when both sides count alike (no character of the text differs).
  bool Identity() const { return steps_.empty(); }

 private:
  // One character whose editor and engine lengths differ.
  struct TStep {
    int Editor;        // its editor start
    int Engine;        // its engine start
    int EditorLength;  // units in the editor
    int EngineLength;  // characters in the engine
  };
  std::vector<TStep> steps_;
  int editorLength_ = 0;
  int engineLength_ = 0;
};

// One-off conversions for a single position in Text (each builds the map).
int EditorToEnginePos(const QString& text, int pos);
int EngineToEditorPos(const QString& text, int pos);

}  // namespace kov
