// The colouring of the equations text that one compile pass asks for,
// gathered and then shown by changing only the characters whose look
// differs. A compile colours every comment of the text anew; on a long text
// whose comments did not change that is the same look again, and changing
// the look of a range makes the editor lay it out and highlight it again.
#pragma once

#include <QTextCharFormat>

#include <cstdint>
#include <vector>

class QTextDocument;

namespace kov {

class TEditorColouring {
 public:
  // A pass over a text of Size characters, all black and plain.
  void Begin(int size);
  // First..Last (exclusive end) plain again.
  void Clear(int first, int last);
  // Format merged over First..Last (exclusive end), as a merge of the
  // character format would do it.
  void Merge(int first, int last, const QTextCharFormat& format);
  // Shows the pass in Document as one change; returns the number of
  // characters whose look was changed.
  int Apply(QTextDocument* document);
  // Black on white, normal weight, not italic, not underlined.
  static QTextCharFormat Plain();

 private:
  // The looks in use: 0 is Plain(); each holds every property the pass sets.
  std::vector<QTextCharFormat> looks_;
  std::vector<uint16_t> wanted_;  // a look for each character
  struct TMergeKey {
    uint16_t Under;
    int Format;
  };
  std::vector<TMergeKey> mergeKeys_;
  std::vector<uint16_t> mergeLooks_;
  std::vector<QTextCharFormat> merged_;  // the formats merged in this pass
};

}  // namespace kov
