// Between the report window's text document and the rich text the report
// is stored, imported and exported as. A value field's characters carry its
// field ("##0<kind>_<variable>_#<n>") as a property of their format; hidden
// text that is no field marker is kept, invisible, with its own size.
#pragma once

#include <QTextCharFormat>
#include <QTextCursor>

#include "core/RichText.h"

class QTextDocument;
class QTextEdit;

namespace kov {

// Format properties of the report's characters.
constexpr int ReportFieldProperty = QTextFormat::UserProperty + 7;
constexpr int ReportHiddenProperty = QTextFormat::UserProperty + 8;
constexpr int ReportHiddenSizeProperty = QTextFormat::UserProperty + 9;

// The whole document as rich text (with field markers as hidden text).
TRichText RichTextOfDocument(const QTextDocument* doc);
// Inserts R at C (its first paragraph joins the paragraph of C); the
// document's text for a whole load.
void InsertRichText(QTextCursor& c, const TRichText& r);
void LoadRichText(QTextDocument* doc, const TRichText& r);

// A paragraph's layout, and setting it on the paragraphs of C.
TRichParagraph ParagraphOfBlock(const QTextBlockFormat& b);
void ApplyParagraph(QTextCursor& c, const TRichParagraph& p);

// Pastes the clipboard's content of format Code (a clipboard format number)
// at the caret of Edit: text as plain text, rich text with its formatting,
// anything else as the control pastes it.
void PasteClipboardFormat(QTextEdit* edit, int code);

// Text as the report keeps it for the question of what it cannot keep: a
// Greek letter is kept (in the Symbol font) and stands here as a letter that
// Windows-1252 holds; every other character is as given.
QString WithSymbolLettersKept(const QString& text);

// A new field number: two fields of the same variable side by side stay two.
int NextFieldNumber();

}  // namespace kov
