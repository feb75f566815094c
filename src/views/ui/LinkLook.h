// How a link looks in the program's texts (the equations and the report):
// blue and underlined, drawn over the text's own colours and never stored
// with the text.
#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace kov {

// The character format a link is drawn with.
QTextCharFormat LinkLook();

// A highlighter that draws every link of a block (views/Hyperlink.h's
// LinkAt) with LinkLook. Highlighters with colours of their own derive from
// it and call MarkLinks after setting them.
class TLinkLookHighlighter : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;

 protected:
  void highlightBlock(const QString& text) override { MarkLinks(text); }
  // Merges the link look into the formats already set on the links of Text.
  void MarkLinks(const QString& text);
};

}  // namespace kov
