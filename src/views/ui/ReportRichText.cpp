/*
 * Carries report text between a Qt text document and the program's own rich text value. Going out,
 * the document is walked block by block and fragment by fragment into pieces of text with
 * attributes, which share one font and one colour table. Coming in, the pieces are inserted at a
 * cursor, with paragraph formats applied as each block starts. Field tags and hidden text travel
 * as custom properties of the character format, so both directions must treat these properties
 * alike. Clipboard paste and whole-document loading both use the same insertion path.
 */
#include "views/ui/ReportRichText.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <cmath>

#include "core/HelpText.h"
#include "platform/TextCodec.h"
#include "views/NameTypesetting.h"
#include "views/ReportWindowModel.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// Twips to the document's pixels (96 an inch) and back.
qreal TwipsToPixels(int32_t twips) { return twips / 15.0; }
// A twip is 1/1440 inch, hence the factor 15: 720 twips become 48 pixels and return as 720.
int32_t PixelsToTwips(qreal px) { return RoundHalfAwayToInt(px * 15.0); }

// Adds a missing string at the end, so indexes already handed out stay valid.
int IndexOf(std::vector<std::string>& table, const std::string& s) {
  const auto it = std::find(table.begin(), table.end(), s);
  if (it != table.end()) return static_cast<int>(it - table.begin());
  table.push_back(s);
  return static_cast<int>(table.size()) - 1;
}

// The search starts at 1 because entry 0 means the default colour. The table must already hold
// that entry, or the first colour added would get index 0 and read as default.
int ColourIndex(std::vector<uint32_t>& table, uint32_t rgb) {
  for (size_t i = 1; i < table.size(); ++i)
    if (table[i] == rgb) return static_cast<int>(i);
  table.push_back(rgb);
  return static_cast<int>(table.size()) - 1;
}

// The mask drops the alpha byte, so black compares equal to 0 and white to 0xFFFFFF.
uint32_t RgbOf(const QColor& c) { return static_cast<uint32_t>(c.rgb() & 0xFFFFFF); }

// A Greek letter of a field shows as its Unicode letter; the rich text keeps
// the Symbol font's Latin letter, which Windows-1252 can hold.
char SymbolLetterOf(char16_t u) {
  // Tries each code in turn, so the lowest one wins if two map to the same character; 0 means
  // there is none.
  for (int c = 'A'; c <= 'z'; ++c)
    if (SymbolCharToUnicode(static_cast<unsigned char>(c)) == u) return static_cast<char>(c);
  return 0;
}

}  // namespace

// Replaces one character by one, so positions and length stay the same. Greek characters without a
// Symbol letter are left as they are.
QString WithSymbolLettersKept(const QString& text) {
  QString kept = text;
  for (QChar& ch : kept)
    if (ch.unicode() >= 0x370 && ch.unicode() <= 0x3FF && SymbolLetterOf(ch.unicode())) ch = QLatin1Char('g');
  return kept;
}

namespace {

// May append to the font and colour tables of r; the indexes returned mean something only together
// with that same r.
TRichAttributes AttributesOf(const QTextCharFormat& f, const QFont& base, TRichText& r) {
  TRichAttributes a;
  QString face = f.fontFamilies().toStringList().value(0);
  if (face.isEmpty()) face = base.family();
  a.Font = IndexOf(r.Fonts, ToEngineText(face));
  qreal pt = f.fontPointSize();
  // Hidden text is laid out at one point, so its real size comes from the property FormatOf saved.
  if (f.property(ReportHiddenProperty).toBool()) pt = f.property(ReportHiddenSizeProperty).toReal();
  if (pt <= 0) pt = base.pointSizeF() > 0 ? base.pointSizeF() : 10;
  // Sizes are kept in half points: 10.5 points become 21.
  a.Size = RoundHalfAwayToInt(pt * 2);
  if (f.hasProperty(QTextFormat::ForegroundBrush) && !f.property(ReportHiddenProperty).toBool()) {
    const uint32_t rgb = RgbOf(f.foreground().color());
    if (rgb != 0) a.Colour = ColourIndex(r.Colours, rgb);
  }
  // A white background counts as no highlight and leaves the index at its default.
  if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush) {
    const uint32_t rgb = RgbOf(f.background().color());
    if (rgb != 0xFFFFFF) a.Highlight = ColourIndex(r.Colours, rgb);
  }
  a.Bold = f.fontWeight() >= QFont::Bold;
  a.Italic = f.fontItalic();
  a.Underline = f.fontUnderline();
  a.Strike = f.fontStrikeOut();
  a.Hidden = f.property(ReportHiddenProperty).toBool();
  if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) a.Script = -1;
  if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) a.Script = 1;
  return a;
}

// The reverse of AttributesOf. A font or colour index outside its table leaves that property
// unset, so the document's default applies.
QTextCharFormat FormatOf(const TRichAttributes& a, const TRichText& r, const std::string& field) {
  QTextCharFormat f;
  const std::string face = a.Font >= 0 && a.Font < static_cast<int>(r.Fonts.size()) ? r.Fonts[a.Font] : "";
  if (!face.empty()) f.setFontFamilies({FromEngineText(face)});
  f.setFontPointSize(a.Size / 2.0);
  if (a.Colour > 0 && a.Colour < static_cast<int>(r.Colours.size())) {
    const uint32_t c = r.Colours[a.Colour];
    f.setForeground(QColor((c >> 16) & 255, (c >> 8) & 255, c & 255));
  }
  if (a.Highlight > 0 && a.Highlight < static_cast<int>(r.Colours.size())) {
    const uint32_t c = r.Colours[a.Highlight];
    f.setBackground(QColor((c >> 16) & 255, (c >> 8) & 255, c & 255));
  }
  f.setFontWeight(a.Bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(a.Italic);
  f.setFontUnderline(a.Underline);
  f.setFontStrikeOut(a.Strike);
  f.setVerticalAlignment(a.Script < 0   ? QTextCharFormat::AlignSubScript
                         : a.Script > 0 ? QTextCharFormat::AlignSuperScript
                                        : QTextCharFormat::AlignNormal);
  if (!field.empty()) f.setProperty(ReportFieldProperty, QString::fromStdString(field));
  if (a.Hidden) {
    // Kept in the text, not shown.
    f.setProperty(ReportHiddenProperty, true);
    // These lines must follow the normal size and colour settings, which they override. With Size
    // 24, the property keeps 12 while the format shows 1.
    f.setProperty(ReportHiddenSizeProperty, a.Size / 2.0);
    f.setFontPointSize(1);
    f.setForeground(Qt::transparent);
  }
  return f;
}

}  // namespace

TRichParagraph ParagraphOfBlock(const QTextBlockFormat& b) {
  TRichParagraph p;
  const Qt::Alignment h = b.alignment() & Qt::AlignHorizontal_Mask;
  // Any other alignment, justified included, is stored as 0, left.
  p.Align = h == Qt::AlignRight ? 1 : h == Qt::AlignHCenter ? 2 : 0;
  p.LeftIndent = PixelsToTwips(b.leftMargin());
  p.FirstIndent = PixelsToTwips(b.textIndent());
  p.RightIndent = PixelsToTwips(b.rightMargin());
  for (const QTextOption::Tab& t : b.tabPositions()) {
    const int32_t x = PixelsToTwips(t.position);
    // Keeps the stops strictly ascending: 720, 720, 1440 gives 720, 1440, and a stop smaller than
    // the last one kept is dropped.
    if (x >= 0 && (p.Tabs.empty() || p.Tabs.back() < x)) p.Tabs.push_back(x);
  }
  return p;
}

// Starts from the block's present format, so properties that TRichParagraph does not hold survive.
// With a selection it changes every block the selection touches.
void ApplyParagraph(QTextCursor& c, const TRichParagraph& p) {
  QTextBlockFormat b = c.blockFormat();
  b.setAlignment(p.Align == 1 ? Qt::AlignRight : p.Align == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
  b.setLeftMargin(TwipsToPixels(p.LeftIndent));
  b.setTextIndent(TwipsToPixels(p.FirstIndent));
  b.setRightMargin(TwipsToPixels(p.RightIndent));
  QList<QTextOption::Tab> tabs;
  for (int32_t t : p.Tabs) tabs.append(QTextOption::Tab(TwipsToPixels(t), QTextOption::LeftTab));
  b.setTabPositions(tabs);
  c.setBlockFormat(b);
}

// One counter serves all documents for the whole run of the program; the first number is 1.
int NextFieldNumber() {
  static int n = 0;
  return ++n;
}

TRichText RichTextOfDocument(const QTextDocument* doc) {
  TRichText base;
  // The default font and colour must take index 0 before AttributesOf adds any others.
  base.Fonts.push_back(ToEngineText(doc->defaultFont().family()));
  base.Colours.push_back(0);
  std::vector<TReportPiece> pieces;
  std::vector<TRichParagraph> paragraphs;
  TRichAttributes last;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    // The break goes between blocks, none after the last, and takes the attributes of the run
    // before it but no field.
    if (b != doc->begin()) pieces.push_back({"\r\n", last, std::string()});
    paragraphs.push_back(ParagraphOfBlock(b.blockFormat()));
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const QTextCharFormat f = frag.charFormat();
      TRichAttributes a = AttributesOf(f, doc->defaultFont(), base);
      const std::string field = f.property(ReportFieldProperty).toString().toStdString();
      const QString text = frag.text();
      // Greek letters go out as Symbol-font letters.
      std::string run;
      // Ends the current run as a piece. A Greek letter needs its own font, so "aβc" gives three
      // pieces: "a", "b" in Symbol, and "c".
      auto flush = [&](const TRichAttributes& attr) {
        if (!run.empty()) pieces.push_back({run, attr, field});
        run.clear();
      };
      for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const char sym = ch.unicode() >= 0x370 && ch.unicode() <= 0x3FF ? SymbolLetterOf(ch.unicode()) : 0;
        if (sym) {
          flush(a);
          TRichAttributes g = a;
          g.Font = IndexOf(base.Fonts, "Symbol");
          pieces.push_back({std::string(1, sym), g, field});
        } else {
          // A character beyond the first plane is two UTF-16 units and one
          // character of the text.
          const qsizetype n = ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
          run += ToEngineText(text.mid(i, n));
          i += n - 1;
        }
      }
      flush(a);
      last = a;
      // Keeps a paragraph break after hidden text from being hidden too.
      last.Hidden = false;
    }
  }
  // The list is stored only if some paragraph differs from the default; otherwise it stays empty.
  if (std::any_of(paragraphs.begin(), paragraphs.end(), [](const TRichParagraph& p) { return !(p == TRichParagraph{}); }))
    base.Paragraphs = paragraphs;
  return ReportOfPieces(pieces, base);
}

// The cursor should have no selection, since the first paragraph format is applied before any text
// goes in. With an empty paragraph list, the first block keeps its format and later ones get the
// default.
void InsertRichText(QTextCursor& c, const TRichText& r) {
  size_t paragraph = 0;
  if (!r.Paragraphs.empty()) ApplyParagraph(c, r.Paragraphs[0]);
  std::map<std::string, std::string> renumbered;  // fields of R by their number here
  for (TReportPiece p : PiecesOfReport(r)) {
    if (!p.Field.empty()) {
      std::string& tag = renumbered[p.Field];
      // All pieces of one field share a new tag, so inserting the same text twice gives separate
      // fields. With the counter at 7, the first field ends in "#8" and the next in "#9".
      if (tag.empty()) tag = MarkerOfField(p.Field) + "#" + std::to_string(NextFieldNumber());
      p.Field = tag;
    }
    const bool symbol = p.Attr.Font >= 0 && p.Attr.Font < static_cast<int>(r.Fonts.size()) &&
                        r.Fonts[p.Attr.Font] == "Symbol";
    QTextCharFormat f = FormatOf(p.Attr, r, p.Field);
    size_t from = 0;
    // For "a\r\nb" this inserts "a", starts a block, moves from to 3 and inserts "b". Text ending
    // in a break makes from equal the size, which still yields a valid empty part.
    while (from <= p.Text.size()) {
      const size_t k = p.Text.find("\r\n", from);
      const std::string part = p.Text.substr(from, k == std::string::npos ? std::string::npos : k - from);
      if (!part.empty()) {
        QString q;
        if (symbol) {
          // Symbol-font letters show as the Greek letters they stand for.
          for (char ch : part) {
            const char32_t u = SymbolCharToUnicode(static_cast<unsigned char>(ch));
            q += u ? QChar(static_cast<char16_t>(u)) : QChar::fromLatin1(ch);
          }
          QTextCharFormat g = f;
          // The text is now Unicode Greek, so the Symbol family is dropped and the default font
          // shows it; RichTextOfDocument assigns Symbol again.
          g.clearProperty(QTextFormat::FontFamilies);
          c.insertText(q, g);
        } else {
          c.insertText(FromEngineText(part), f);
        }
      }
      if (k == std::string::npos) break;
      c.insertBlock();
      ++paragraph;
      // A new block inherits the previous one's format, so it is set even when the list has run
      // out.
      ApplyParagraph(c, paragraph < r.Paragraphs.size() ? r.Paragraphs[paragraph] : TRichParagraph{});
      from = k + 2;
    }
  }
}

void PasteClipboardFormat(QTextEdit* edit, int code) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return;
  if (code == cfText) {
    // Plain text takes the format at the caret, but never a field's: pasted
    // beside a field it stays the user's text.
    QTextCursor c = edit->textCursor();
    QTextCharFormat f = c.charFormat();
    f.clearProperty(ReportFieldProperty);
    c.insertText(data->text(), f);
    edit->setTextCursor(c);
  } else if (code == cfRichText) {
    const QByteArray rtf = data->hasFormat(QStringLiteral("text/rtf")) ? data->data(QStringLiteral("text/rtf"))
                                                                       : data->data(QStringLiteral("text/richtext"));
    QTextCursor c = edit->textCursor();
    c.beginEditBlock();
    // The selection must go before the insertion, or the first paragraph format would spread over
    // all its blocks. The edit block makes both one undo step.
    c.removeSelectedText();
    InsertRichText(c, ReportImportText(std::string(rtf.constData(), static_cast<size_t>(rtf.size()))));
    c.endEditBlock();
    edit->setTextCursor(c);
  } else {
    edit->paste();
  }
}

void LoadRichText(QTextDocument* doc, const TRichText& r) {
  doc->clear();
  QTextCursor c(doc);
  c.beginEditBlock();
  InsertRichText(c, r);
  c.endEditBlock();
  // Comes last because the insertion itself marks the document as modified.
  doc->setModified(false);
}

}  // namespace kov
