/*
 * Converts between RTF source and TRichText in both directions. ParseRichText lets TParser scan
 * the source: Run splits it into groups, control words and characters, ControlWord changes the
 * state of the current group, and Emit passes each character to the destination that state names.
 * The result is then tidied, so that indexes fit the tables and equal neighbouring runs are one.
 * WriteRichText goes the other way, from tables to runs. Text and layouts are tied together only
 * by the "\r\n" pairs in the runs, which both directions count as paragraph ends.
 */
#include "core/RichText.h"

#include <cstdlib>
#include <cstring>

namespace kov {

namespace {

// Deepest nesting of groups followed; deeper groups are read as text of the
// group at this depth (a malformed file cannot exhaust memory with them).
constexpr size_t MaxGroupDepth = 200;

// Windows-1252 bytes 0x80..0x9F by Unicode code point.
constexpr uint16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of code point U, or -1.
int CodeToByte(long u) {
  if (u < 0) u += 65536;  // \uN is a signed 16-bit number
  // In these ranges byte and code point are the same. The rest goes through the table: 0x2014
  // stands at index 23, giving 0x80 + 23 = 0x97.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
  for (int i = 0; i < 32; ++i)
    if (Cp1252High[i] != 0 && Cp1252High[i] == u) return 0x80 + i;
  return -1;
}

enum class TDest { Text, Skip, FontTable, ColourTable };

// What a group inherits from its parent and loses at its closing brace. Run copies it whole to and
// from the stack, so a setting that must end with its group belongs here.
struct TGroupState {
  TRichAttributes Attr;
  TRichParagraph Para;
  TDest Dest = TDest::Text;
  int UnicodeSkip = 1;  // \ucN: fallback characters after \uN
};

// State of one parse. The table entry being read lies outside TGroupState because the tables
// collect across nested groups, as in {\fonttbl{\f0 Arial;}}.
struct TParser {
  const std::string& S;
  size_t P = 0;
  TRichText& Out;
  std::vector<TGroupState> Stack;
  TGroupState Cur;
  int PendingSkip = 0;  // fallback characters still to drop
  // Font table entry being read.
  int32_t FontNumber = -1;
  std::string FontName;
  // Grows in step with Out.Fonts, so a position here is also the index of the face name.
  std::vector<int32_t> FontNumbers;  // the \fN number of each Fonts entry
  // Colour table entry being read.
  uint32_t Red = 0, Green = 0, Blue = 0;
  bool ColourStarted = false;
  // The layout of every paragraph ended so far.
  std::vector<TRichParagraph> Paragraphs;
  static constexpr size_t MaxTabs = 64;

  TParser(const std::string& s, TRichText& out) : S(s), Out(out) {}

  // Turns the file's font number into an index: with entries \f0 and \f5, \f5 gives 1. The first
  // of duplicate numbers wins, and an unknown number gives font 0.
  int32_t FontIndex(int32_t number) const {
    for (size_t i = 0; i < FontNumbers.size(); ++i)
      if (FontNumbers[i] == number) return static_cast<int32_t>(i);
    return 0;
  }

  // The gate for text from plain bytes, escapes and symbol words alike. Fallback characters are
  // dropped here, so an escape such as \'97 counts as one of them, not as four.
  void Emit(char c) {
    if (PendingSkip > 0) {
      --PendingSkip;
      return;
    }
    switch (Cur.Dest) {
      case TDest::Text:
        Out.Append(std::string(1, c), Cur.Attr);
        break;
      case TDest::FontTable:
        if (c == ';') {
          // A stray ';' with neither number nor name adds no font. A name without a number takes
          // its own position as its number.
          if (FontNumber >= 0 || !FontName.empty()) {
            FontNumbers.push_back(FontNumber < 0 ? static_cast<int32_t>(FontNumbers.size()) : FontNumber);
            Out.Fonts.push_back(FontName);
          }
          FontNumber = -1;
          FontName.clear();
        } else if (FontName.size() < 255) {
          FontName += c;
        }
        break;
      case TDest::ColourTable:
        if (c == ';') {
          // An entry without components, such as the usual empty first one, is stored as 0 but
          // still takes up an index, so later \cf numbers stay aligned. Red 255, green 128, blue 0
          // gives 0xFF8000.
          Out.Colours.push_back(ColourStarted ? (Red << 16 | Green << 8 | Blue) : 0u);
          Red = Green = Blue = 0;
          ColourStarted = false;
        }
        break;
      case TDest::Skip:
        break;
    }
  }

  // The current destination decides first what a word means. Inside a table or a skipped group no
  // word can choose another destination; that state lasts until the closing brace brings back the
  // parent's.
  void ControlWord(const std::string& w, bool hasParam, long param) {
    // A word without a number counts as 1, so \b switches bold on and \b0 switches it off.
    const long v = hasParam ? param : 1;
    TRichAttributes& a = Cur.Attr;
    if (Cur.Dest == TDest::ColourTable) {
      const uint32_t c = static_cast<uint32_t>(std::labs(v) & 255);
      if (w == "red") Red = c, ColourStarted = true;
      else if (w == "green") Green = c, ColourStarted = true;
      else if (w == "blue") Blue = c, ColourStarted = true;
      return;
    }
    // Here \f numbers the entry being read, whereas in text it selects a font.
    if (Cur.Dest == TDest::FontTable) {
      if (w == "f") FontNumber = static_cast<int32_t>(v);
      return;
    }
    if (Cur.Dest == TDest::Skip) return;
    if (w == "fonttbl") Cur.Dest = TDest::FontTable;
    else if (w == "colortbl") Cur.Dest = TDest::ColourTable;
    else if (w == "stylesheet" || w == "info" || w == "pict" || w == "object" || w == "header" ||
             w == "footer" || w == "listtable" || w == "listoverridetable" || w == "rsidtbl" ||
             w == "generator" || w == "xmlnstbl" || w == "themedata" || w == "latentstyles" ||
             w == "datastore" || w == "filetbl" || w == "revtbl" || w == "pn" || w == "fldinst")
      Cur.Dest = TDest::Skip;
    else if (w == "par" || w == "line") EndParagraph();
    else if (w == "pard") Cur.Para = TRichParagraph{};
    else if (w == "ql" || w == "qj") Cur.Para.Align = 0;
    else if (w == "qr") Cur.Para.Align = 1;
    else if (w == "qc") Cur.Para.Align = 2;
    else if (w == "fi") Cur.Para.FirstIndent = Twips(v);
    else if (w == "li") Cur.Para.LeftIndent = Twips(v);
    else if (w == "ri") Cur.Para.RightIndent = Twips(v);
    else if (w == "tx") {
      // Keeps the stops strictly ascending and at most MaxTabs: after 720 and 1440, a stop at 1000
      // is dropped.
      auto& t = Cur.Para.Tabs;
      const int32_t x = Twips(v);
      if (x >= 0 && t.size() < MaxTabs && (t.empty() || t.back() < x)) t.push_back(x);
    }
    else if (w == "strike") a.Strike = v != 0;
    else if (w == "v") a.Hidden = v != 0;
    else if (w == "protect") a.Protected = v != 0;
    else if (w == "tab") Emit('\t');
    else if (w == "plain") a = TRichAttributes{};
    else if (w == "b") a.Bold = v != 0;
    else if (w == "i") a.Italic = v != 0;
    else if (w == "ul") a.Underline = v != 0;
    else if (w == "ulnone") a.Underline = false;
    else if (w == "sub") a.Script = -1;
    else if (w == "super") a.Script = 1;
    else if (w == "nosupersub") a.Script = 0;
    else if (w == "f") a.Font = FontIndex(static_cast<int32_t>(v));
    else if (w == "fs") a.Size = static_cast<int32_t>(v > 0 && v < 32768 ? v : 20);
    else if (w == "cf") a.Colour = static_cast<int32_t>(v >= 0 && v < 65536 ? v : 0);
    else if (w == "highlight") a.Highlight = static_cast<int32_t>(v >= 0 && v < 65536 ? v : 0);
    else if (w == "uc") Cur.UnicodeSkip = static_cast<int>(v >= 0 && v < 16 ? v : 1);
    else if (w == "u" && hasParam) {
      const int b = CodeToByte(param);
      if (b >= 0) {
        Emit(static_cast<char>(b));
        PendingSkip = Cur.UnicodeSkip;
      }
      // Otherwise the fallback characters that follow are the text.
    }
    else if (w == "emdash") Emit('\x97');
    else if (w == "endash") Emit('\x96');
    else if (w == "bullet") Emit('\x95');
    else if (w == "lquote") Emit('\x91');
    else if (w == "rquote") Emit('\x92');
    else if (w == "ldblquote") Emit('\x93');
    else if (w == "rdblquote") Emit('\x94');
  }

  static int32_t Twips(long v) { return static_cast<int32_t>(v < -1000000 ? -1000000 : v > 1000000 ? 1000000 : v); }

  // The layout in force at the break holds for the whole paragraph, even if it was set after the
  // text began. An escaped line end also arrives here from tables and skipped groups, where no
  // paragraph ends, hence the test.
  void EndParagraph() {
    Emit('\r'), Emit('\n');
    if (Cur.Dest == TDest::Text) Paragraphs.push_back(Cur.Para);
  }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Expects P just past the outer brace. That brace is never pushed, so a '}' met with an empty
  // stack closes the document and anything after it is ignored. Unclosed groups simply end with
  // the input.
  void Run() {
    while (P < S.size()) {
      const char c = S[P];
      if (c == '{') {
        ++P;
        Stack.push_back(Cur);
        if (Stack.size() > MaxGroupDepth) Stack.pop_back();  // flattened
        // \* marks a destination a reader may ignore, and all such groups are skipped. Dest
        // changes after the push, so the closing brace restores the outer one.
        if (P + 1 < S.size() && S[P] == '\\' && S[P + 1] == '*') {
          P += 2;
          Cur.Dest = TDest::Skip;
        }
      } else if (c == '}') {
        ++P;
        // Completes a last font entry that lacks its ';', as in {\f0 Arial}. It must precede the
        // restoring of Cur, because Emit looks at Cur.Dest.
        if (Cur.Dest == TDest::FontTable && !FontName.empty()) Emit(';');
        if (Stack.empty()) return;  // the end of the document
        Cur = Stack.back();
        Stack.pop_back();
        // Fallback characters do not reach beyond the group they began in.
        PendingSkip = 0;
      } else if (c == '\\') {
        ++P;
        if (P >= S.size()) return;
        const char d = S[P];
        if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
          std::string word;
          while (P < S.size() && word.size() < 32 &&
                 ((S[P] >= 'a' && S[P] <= 'z') || (S[P] >= 'A' && S[P] <= 'Z')))
            word += S[P++];
          bool hasParam = false, negative = false;
          long param = 0;
          if (P < S.size() && S[P] == '-') negative = true, ++P;
          int digits = 0;
          while (P < S.size() && S[P] >= '0' && S[P] <= '9') {
            // Further digits are consumed but not counted, which keeps param within a 32-bit long:
            // 1234567890 reads as 123456789.
            if (digits++ < 9) param = param * 10 + (S[P] - '0');
            hasParam = true;
            ++P;
          }
          if (negative) param = -param;
          if (P < S.size() && S[P] == ' ') ++P;  // the delimiter belongs to the word
          ControlWord(word, hasParam, param);
        } else {
          ++P;
          if (d == '\'') {
            int h1 = P < S.size() ? HexValue(S[P]) : -1;
            int h2 = P + 1 < S.size() ? HexValue(S[P + 1]) : -1;
            // \'e9 gives 14 * 16 + 9 = 233. If either digit is bad, only the \' is consumed and
            // what follows is read as text.
            if (h1 >= 0 && h2 >= 0) {
              P += 2;
              Emit(static_cast<char>(h1 * 16 + h2));
            }
          } else if (d == '\\' || d == '{' || d == '}') {
            Emit(d);
          } else if (d == '~') {
            Emit('\xA0');
          } else if (d == '_') {
            Emit('-');
          } else if (d == '\r' || d == '\n') {
            EndParagraph();
          }
          // \- (optional hyphen), \* outside a group start and others: nothing.
        }
      } else {
        ++P;
        // Bare line ends in the source are not text, which lets the writer break lines after \par.
        if (c != '\r' && c != '\n') Emit(c);
      }
    }
  }
};

// Writes text so that Run reads the same bytes back. A "\r\n" pair becomes one \par, while a lone
// '\r' or '\n' is kept as \'0d or \'0a.
void AppendEscaped(std::string& out, const std::string& text) {
  static const char* Hex = "0123456789abcdef";
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because a negative char would index Hex out of bounds and fail the 0x80 test.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\\par\r\n";
      ++i;
    } else if (c == '\t') {
      // The space is the word's delimiter and is swallowed on reading; without it, letters that
      // follow would join the word.
      out += "\\tab ";
    } else if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x80) {
      out += "\\'";
      out += Hex[c >> 4];
      out += Hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

// Adds no delimiter: the caller must follow with another control word or a space.
void AppendWord(std::string& out, const char* word, long value, bool withValue = true) {
  out += '\\';
  out += word;
  if (withValue) out += std::to_string(value);
}

// Begins with \pard because layouts carry over from the paragraph before, so only values other
// than the defaults need writing. The final space keeps text out of the last number: \li720
// followed by "5" would read as 7205.
void AppendParagraph(std::string& out, const TRichParagraph& p) {
  out += "\\pard";
  if (p.Align == 1) out += "\\qr";
  if (p.Align == 2) out += "\\qc";
  if (p.FirstIndent) AppendWord(out, "fi", p.FirstIndent);
  if (p.LeftIndent) AppendWord(out, "li", p.LeftIndent);
  if (p.RightIndent) AppendWord(out, "ri", p.RightIndent);
  for (int32_t t : p.Tabs) AppendWord(out, "tx", t);
  out += ' ';
}

}  // namespace

std::string TRichText::PlainText() const {
  std::string s;
  for (const TRichRun& r : Runs) s += r.Text;
  return s;
}

bool TRichText::HasHighlight() const {
  for (const TRichRun& r : Runs)
    if (r.Attr.Highlight != 0 && !r.Text.empty()) return true;
  return false;
}

// Keeps neighbouring runs different in their attributes and never adds an empty run. The parser
// relies on this, as it appends one character at a time.
void TRichText::Append(const std::string& text, const TRichAttributes& attr) {
  if (text.empty()) return;
  if (!Runs.empty() && Runs.back().Attr == attr) Runs.back().Text += text;
  else Runs.push_back({text, attr});
}

void TRichText::Truncate(size_t length) {
  size_t pos = 0;
  for (size_t i = 0; i < Runs.size(); ++i) {
    // With runs "abc" and "def" and length 4, the second is cut to "d". A run cut to nothing is
    // removed too, so length 0 leaves no runs; a length beyond the text changes nothing.
    if (pos + Runs[i].Text.size() >= length) {
      Runs[i].Text.resize(length - pos);
      Runs.resize(Runs[i].Text.empty() ? i : i + 1);
      return;
    }
    pos += Runs[i].Text.size();
  }
}

bool IsRichText(const std::string& text) { return text.compare(0, 5, "{\\rtf") == 0; }

bool ParseRichText(const std::string& rtf, TRichText& out) {
  // Cleared before the test, so a false result leaves Out empty.
  out = TRichText{};
  if (!IsRichText(rtf)) return false;
  TParser parser(rtf, out);
  // The outer group of the document.
  parser.P = 1;
  parser.Run();
  // The last paragraph has no break to record it. Run returns at the outer brace without replacing
  // Cur, so its layout is still there.
  parser.Paragraphs.push_back(parser.Cur.Para);
  for (const TRichParagraph& p : parser.Paragraphs)
    if (!(p == TRichParagraph{})) {
      // The loop must end at once, as the vector it walks has been moved from.
      out.Paragraphs = std::move(parser.Paragraphs);
      break;
    }
  if (out.Fonts.empty()) out.Fonts.push_back("");
  if (out.Colours.empty()) out.Colours.push_back(0);
  // Attribute indexes outside the tables fall back to the defaults.
  for (TRichRun& r : out.Runs) {
    // Checked only now, when the tables are complete. Colour and Highlight need no lower test
    // because ControlWord stores no negative ones.
    if (r.Attr.Font < 0 || r.Attr.Font >= static_cast<int32_t>(out.Fonts.size())) r.Attr.Font = 0;
    if (r.Attr.Colour >= static_cast<int32_t>(out.Colours.size())) r.Attr.Colour = 0;
    if (r.Attr.Highlight >= static_cast<int32_t>(out.Colours.size())) r.Attr.Highlight = 0;
  }
  // Runs made equal by that are merged again.
  std::vector<TRichRun> runs;
  runs.swap(out.Runs);
  for (TRichRun& r : runs) out.Append(r.Text, r.Attr);
  return true;
}

std::string RichTextToPlain(const std::string& text) {
  TRichText r;
  if (!ParseRichText(text, r)) return text;
  return r.PlainText();
}

TRichText PlainToRichText(const std::string& text) {
  TRichText r;
  r.Fonts.push_back("Arial");
  r.Colours.push_back(0);
  r.Append(text, TRichAttributes{});
  return r;
}

std::string WriteRichText(const TRichText& r) {
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  // At least one entry is written, so that \deff0 and \f0 refer to something.
  const size_t fonts = r.Fonts.empty() ? 1 : r.Fonts.size();
  for (size_t i = 0; i < fonts; ++i) {
    out += "{\\f" + std::to_string(i) + "\\fnil ";
    std::string name = i < r.Fonts.size() ? r.Fonts[i] : std::string();
    // A face name cannot hold the table's own delimiters.
    for (char& c : name)
      if (c == ';' || c == '{' || c == '}' || c == '\\') c = ' ';
    AppendEscaped(out, name);
    out += ";}";
  }
  out += "}\r\n{\\colortbl ";
  for (size_t i = 0; i < r.Colours.size(); ++i) {
    // A zero first colour is written as a bare ';', the automatic colour, which reads back as 0.
    if (i == 0 && r.Colours[0] == 0) {
      out += ';';
      continue;
    }
    const uint32_t c = r.Colours[i];
    out += "\\red" + std::to_string(c >> 16 & 255) + "\\green" + std::to_string(c >> 8 & 255) +
           "\\blue" + std::to_string(c & 255) + ";";
  }
  if (r.Colours.empty()) out += ';';
  out += "}\r\n\\viewkind4\\uc1\\pard";
  size_t paragraph = 0;
  if (!r.Paragraphs.empty()) AppendParagraph(out, r.Paragraphs[0]);
  TRichAttributes cur;
  bool first = true;
  for (const TRichRun& run : r.Runs) {
    const TRichAttributes& a = run.Attr;
    // Without first, an opening run with default attributes would equal cur and get no font or
    // size.
    if (first || !(a == cur)) {
      // \plain clears the previous run's attributes, so those switched off need no word of their
      // own.
      out += "\\plain";
      AppendWord(out, "f", a.Font);
      AppendWord(out, "fs", a.Size);
      if (a.Colour) AppendWord(out, "cf", a.Colour);
      if (a.Highlight) AppendWord(out, "highlight", a.Highlight);
      if (a.Bold) AppendWord(out, "b", 0, false);
      if (a.Italic) AppendWord(out, "i", 0, false);
      if (a.Underline) AppendWord(out, "ul", 0, false);
      if (a.Script < 0) AppendWord(out, "sub", 0, false);
      if (a.Script > 0) AppendWord(out, "super", 0, false);
      if (a.Strike) AppendWord(out, "strike", 0, false);
      if (a.Hidden) AppendWord(out, "v", 0, false);
      if (a.Protected) AppendWord(out, "protect", 0, false);
      out += ' ';
      cur = a;
      first = false;
    }
    if (r.Paragraphs.empty()) {
      AppendEscaped(out, run.Text);
      continue;
    }
    // Each paragraph break is followed by the layout of the next paragraph.
    size_t from = 0;
    const std::string& t = run.Text;
    while (from < t.size()) {
      const size_t k = t.find("\r\n", from);
      if (k == std::string::npos) {
        AppendEscaped(out, t.substr(from));
        break;
      }
      // Includes the break itself: in "ab\r\ncd" k is 2, four bytes are written and the next piece
      // starts at 4.
      AppendEscaped(out, t.substr(from, k + 2 - from));
      from = k + 2;
      // Counts on across runs, since a paragraph may span several. Breaks beyond the stored
      // layouts get the default one.
      ++paragraph;
      AppendParagraph(out, paragraph < r.Paragraphs.size() ? r.Paragraphs[paragraph] : TRichParagraph{});
    }
  }
  out += "}\r\n";
  return out;
}

}  // namespace kov
