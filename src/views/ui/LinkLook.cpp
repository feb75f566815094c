#include "views/ui/LinkLook.h"

#include <QColor>

#include <string>

#include "platform/TextCodec.h"
#include "platform/TextPositions.h"
#include "views/Hyperlink.h"

namespace kov {

QTextCharFormat LinkLook() {
  QTextCharFormat look;
  look.setForeground(QColor(0, 0, 255));
  look.setFontUnderline(true);
  return look;
}

void TLinkLookHighlighter::MarkLinks(const QString& text) {
  const std::string line = ToEngineText(text);
  const QTextCharFormat look = LinkLook();
  const int n = static_cast<int>(line.size());
  // A link is one run of characters without blanks, quotes or braces; a run
  // far longer than any link is not searched, so that a long line of text
  // without breaks stays quick to draw.
  constexpr int LongestRun = 2048;
  auto inRun = [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u > ' ' && c != '"' && c != '{' && c != '}' && c != '<' && c != '>' && c != '\'';
  };
  for (int a = 0; a < n;) {
    if (!inRun(line[a])) {
      ++a;
      continue;
    }
    int b = a;
    while (b < n && inRun(line[b])) ++b;
    if (!HoldsLinkStart(line, a, b)) {
      a = b;
      continue;
    }
    for (int p = a; b - a <= LongestRun && p < b; ++p) {
      int first = 0, end = 0;
      if (LinkAt(line, p, first, end).empty()) continue;
      // Character by character, so that a link in a comment keeps the
      // comment's font style under the link colour. The link is found in the
      // engine's characters; the block counts UTF-16 units.
      const TTextPositionMap at(text);
      for (int i = at.ToEditor(first), stop = at.ToEditorEnd(end); i < stop; ++i) {
        QTextCharFormat f = format(i);
        f.merge(look);
        setFormat(i, 1, f);
      }
      break;
    }
    a = b;
  }
}

}  // namespace kov
