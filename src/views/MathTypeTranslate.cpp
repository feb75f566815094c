/*
 * Turns the LaTeX of one displaymath equation into the byte records of MathType's MTEF format, and
 * decodes MathType's clipboard text into bytes. The writer reads its text once from left to right
 * and keeps a stack of open constructs. A command writes its opening records and pushes an entry;
 * the closing brace, "\right" or integrand mark that ends it writes the closing records and pops
 * it. The current typeface, script size and pending accent are shared state that the character
 * helpers read as they write. The decoding functions at the end use none of this state, and
 * SendToMathType only shows a message.
 */
#include "views/MathTypeTranslate.h"

#include <string_view>
#include <array>
#include <cstring>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "views/LatexTextHelpers.h"

namespace kov {

using namespace latex;

namespace {

// Records of the format.
enum : uint8_t {
  // The three size tags must stay consecutive: SizeUp and SizeDown step size_ by one and write the
  // result as the record itself.
  tagEnd = 0, tagLine = 1, tagChar = 2, tagTemplate = 3, tagEmbell = 6,
  tagFull = 10, tagSub = 11, tagSub2 = 12, tagSym = 13
};
// Typefaces (written with 128 added).
enum : uint8_t { tfText = 1, tfVariable = 3, tfLowerGreek = 4, tfSymbol = 6, tfNumber = 8, tfFence = 22 };
// Open constructs.
enum : int {
  // An entry stays on the stack until its construct ends, but two change in place: cNumerator
  // becomes cDenominator at its brace, and cTextStart becomes cText after the first character.
  cSuper = 1, cSub = 2, cNumerator = 3, cDenominator = 4, cRoot = 5, cFence = 6,
  cText = 8, cTextStart = 9, cIntegral = 15, cIntegralLimits = 16, cSum = 17, cProduct = 18,
  cGroup = 20
};
// Pending embellishments.
enum : int { emNone = 0, emDot = 11, emBar = 12, emHat = 13, emDoubleDot = 14 };

const uint8_t Preferences[105] = {
    0x12, 0x00, 0x08, 0x21, 0x2f, 0x45, 0x8f, 0x44, 0x2f, 0x41, 0x50, 0xf4, 0x10, 0x0f, 0x47,
    0x5f, 0x41, 0x50, 0xf2, 0x1f, 0x1e, 0x41, 0x50, 0xf4, 0x15, 0x0f, 0x41, 0x00, 0xf4, 0x45,
    0xf4, 0x25, 0xf4, 0x8f, 0x42, 0x5f, 0x41, 0x00, 0xf4, 0x10, 0x0f, 0x43, 0x5f, 0x41, 0x00,
    0xf4, 0x8f, 0x45, 0xf4, 0x2a, 0x5f, 0x48, 0xf4, 0x8f, 0x41, 0x00, 0xf4, 0x10, 0x0f, 0x40,
    0xf4, 0x8f, 0x41, 0x7f, 0x48, 0xf4, 0x10, 0x0f, 0x41, 0x2a, 0x5f, 0x44, 0x5f, 0x45, 0xf4,
    0x5f, 0x45, 0xf4, 0x5f, 0x41, 0x0f, 0x0c, 0x01, 0x00, 0x01, 0x00, 0x01, 0x02, 0x02, 0x00,
    0x02, 0x00, 0x02, 0x00, 0x01, 0x01, 0x01, 0x00, 0x03, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00};

struct TGreek {
  const char* Name;
  uint16_t Small, Capital;  // Unicode (Capital 0: no capital form here)
  char Symbol;              // the Latin letter the Symbol font shows it for
};
// The search takes the first name that fits at the backslash. No name here is the beginning of
// another, so the order is free; a new name that begins an existing one would have to stand after
// it.
constexpr std::array<TGreek, 24> Greek{{
    {"alpha", 0x3B1, 0, 'a'},   {"beta", 0x3B2, 0, 'b'},      {"chi", 0x3C7, 0, 'c'},
    {"delta", 0x3B4, 0x394, 'd'}, {"epsilon", 0x3B5, 0, 'e'}, {"phi", 0x3C6, 0x3A6, 'f'},
    {"gamma", 0x3B3, 0x393, 'g'}, {"eta", 0x3B7, 0, 'h'},     {"iota", 0x3B9, 0, 'i'},
    {"varphi", 0x3D5, 0, 'j'},  {"kappa", 0x3BA, 0, 'k'},     {"lambda", 0x3BB, 0x39B, 'l'},
    {"mu", 0x3BC, 0, 'm'},      {"nu", 0x3BD, 0, 'n'},        {"pi", 0x3C0, 0, 'p'},
    {"theta", 0x3B8, 0x398, 'q'}, {"rho", 0x3C1, 0, 'r'},     {"sigma", 0x3C3, 0x3A3, 's'},
    {"tau", 0x3C4, 0, 't'},     {"upsilon", 0x3C5, 0, 'u'},   {"omega", 0x3C9, 0x3A9, 'w'},
    {"xi", 0x3BE, 0x39E, 'x'},  {"psi", 0x3C8, 0x3A8, 'y'},   {"zeta", 0x3B6, 0, 'z'},
}};

const char* const FunctionNameList[] = {
    "\\ln",     "\\log",    "\\sin",    "\\cos",     "\\tan",     "\\sinh",    "\\cosh",
    "\\tanh",   "\\min",    "\\max",    "\\arcsin",  "\\arccos",  "\\arctan",  "\\arcsinh",
    "\\arccosh", "\\arctanh", "\\exp"};

// One object serves one call of Run, which rewrites t_ and fills out_.
class TMtefWriter {
 public:
  explicit TMtefWriter(const std::string& text) : t_(text) {}

  TMtefTranslation Run();

 private:
  // Past the buffer size bytes are dropped and TooLong is set, while the translation runs on; a
  // caller has to look at the flag before using the bytes.
  void Put(uint8_t b) {
    if (out_.Bytes.size() < MtefBufferSize) out_.Bytes.push_back(b);
    else out_.TooLong = true;
  }
  // Low byte first, so 0x2212 goes out as 0x12, 0x22.
  void Put16(uint16_t v) {
    Put(static_cast<uint8_t>(v & 0xFF));
    Put(static_cast<uint8_t>(v >> 8));
  }
  // With options 0 the slot has contents and needs an End of its own; with options 1 it is an
  // empty slot and takes no End.
  void Line(uint8_t options) { Put(tagLine); Put(options); }
  void End() { Put(tagEnd); }
  void Template(uint8_t selector, uint8_t variation) {
    Put(tagTemplate); Put(0); Put(selector); Put(variation); Put(0);
  }
  // A size record is written only when the size changes, so a script nested below tagSub2 adds
  // none.
  void SizeUp() {
    if (size_ < 12) Put(static_cast<uint8_t>(++size_));
  }
  void SizeDown() {
    if (size_ > 10) Put(static_cast<uint8_t>(--size_));
  }
  // The table is indexed by the distance from emDot, so its order follows the em constants, and
  // embell_ must not be emNone here. The last zero ends the character's list of embellishments.
  void EmbellRecord() {
    static const uint8_t types[] = {2, 17, 9, 3};  // dot, bar, hat, double dot
    Put(tagEmbell); Put(0); Put(types[embell_ - emDot]); Put(0);
  }
  int Innermost() const { return stack_.empty() ? 0 : stack_.back(); }
  void Symbol(uint16_t code, uint8_t position) {
    Put(tagChar); Put(4); Put(tfSymbol + 128); Put16(code); Put(position);
    embell_ = emNone;
  }
  void Character(unsigned char c);
  void Blank() { Put(tagChar); Put(0); Put(static_cast<uint8_t>(typeface_ + 128)); Put16(32); }
  bool Greek(size_t& i);
  // Stops just after the next c, or at the end of the text when there is none.
  void SkipTo(size_t& i, char c) {
    while (i < t_.size() && t_[i] != c) ++i;
    if (i < t_.size()) ++i;
  }
  std::string BracedText(size_t& i);
  void LimitCharacters(const std::string& s);
  void LimitsAndSign(const std::string& lower, const std::string& upper, uint16_t code,
                     uint8_t position);
  bool At(size_t i, const char* command) const { return StartsWithCI(t_, i, command); }

  std::string t_;
  TMtefTranslation out_;
  int size_ = tagFull;
  uint8_t typeface_ = tfVariable;
  int embell_ = emNone;
  // Innermost construct last; Innermost gives 0 when nothing is open.
  std::vector<int> stack_;
  // The limits of the open integral, sum and product.
  std::string intLower_, intUpper_, sumLower_, sumUpper_, prodLower_, prodUpper_;
};

// Operators go out as Symbol characters, which also clears a pending accent. Codes 14 and 15 are
// the marks Run puts in for "\leq" and "\geq". Other characters keep the pending accent, so each
// character of an accented group gets its own.
void TMtefWriter::Character(unsigned char c) {
  switch (c) {
    case 176: Symbol(0x00B0, 0xB0); return;
    case '-': Symbol(0x2212, 0x2D); return;
    case '=': Symbol(0x003D, 0x3D); return;
    case '+': Symbol(0x002B, 0x2B); return;
    case '<': Symbol(0x003C, 0x3C); return;
    case '>': Symbol(0x003E, 0x3E); return;
    case 14: Symbol(0x2264, 0xA3); return;
    case 15: Symbol(0x2265, 0xB3); return;
    case 30: Symbol(0x221E, 0xA5); return;
    default: break;
  }
  const int inner = Innermost();
  const bool inText = inner == cText || inner == cTextStart;
  // Option 2 marks the first character of a text box; a pending accent replaces it with 1, which
  // announces the embellishment record that follows.
  uint8_t options = inner == cTextStart ? 2 : 0;
  if (embell_ != emNone) options = 1;
  uint8_t face = typeface_;
  // The test for zero is needed because strchr also finds the terminating zero of its string.
  if (!inText && std::strchr("0123456789!:$#%'", static_cast<char>(c)) && c != 0) face = tfNumber;
  Put(tagChar); Put(options); Put(static_cast<uint8_t>(face + 128)); Put16(c);
  if (embell_ != emNone) EmbellRecord();
}

// Expects a backslash at i and moves i past the name only on success. Small letters are tried
// first in exact case, then capitals in any case: "\gamma" gives 0x3B3 with 'g', "\Gamma" fails
// the first search and gives 0x393 with 'G'. A name without a capital form, such as "\Alpha", is
// left to the later tests.
bool TMtefWriter::Greek(size_t& i) {
  const size_t at = i + 1;
  auto emit = [&](uint16_t code, char symbol, size_t length) {
    Put(tagChar); Put(embell_ != emNone ? 5 : 4); Put(tfLowerGreek + 128); Put16(code);
    Put(static_cast<uint8_t>(symbol));
    if (embell_ != emNone) EmbellRecord();
    i = at + length;
  };
  for (const auto& g : kov::Greek)
    if (t_.compare(at, std::strlen(g.Name), g.Name) == 0) {
      emit(g.Small, g.Symbol, std::strlen(g.Name));
      return true;
    }
  for (const auto& g : kov::Greek)
    if (g.Capital && StartsWithCI(t_, at, g.Name)) {
      emit(g.Capital, Up(g.Symbol), std::strlen(g.Name));
      return true;
    }
  return false;
}

// Returns what stands in the next pair of braces and leaves i after the closing one. An unclosed
// brace takes the rest of the text, no brace gives an empty text, and anything beyond 30
// characters is cut off.
std::string TMtefWriter::BracedText(size_t& i) {
  while (i < t_.size() && t_[i] != '{') ++i;
  if (i >= t_.size()) return {};
  const size_t close = MatchingBracket(t_, i);
  const size_t end = close == std::string::npos ? t_.size() : close;
  std::string s = t_.substr(i + 1, end - i - 1);
  i = end == t_.size() ? end : end + 1;
  if (s.size() > 30) s.resize(30);
  return s;
}

// Limits are not run through the main loop: only "_{...}" is understood here, and every other
// character goes to Character singly. "T_{1}" writes T, a subscript template with 1 in it, and its
// end.
void TMtefWriter::LimitCharacters(const std::string& s) {
  bool inSub = false;
  for (size_t k = 0; k < s.size(); ++k) {
    if (s[k] == '_' && k + 1 < s.size() && s[k + 1] == '{') {
      Template(27, 0);
      SizeUp();
      Line(0);
      inSub = true;
      ++k;
    } else if (s[k] == '}' && inSub) {
      End(); Line(1); End();
      SizeDown();
      inSub = false;
    } else {
      Character(static_cast<unsigned char>(s[k]));
    }
  }
}

// Ends an integral, sum or product. The format wants the body first, then lower limit, upper limit
// and sign, whereas LaTeX gives the limits first; that is why they are stored until the body
// closes. The limits are set in script size, and tagFull restores the size before the template
// ends.
void TMtefWriter::LimitsAndSign(const std::string& lower, const std::string& upper,
                                uint16_t code, uint8_t position) {
  End();
  Put(tagSub);
  Line(0);
  LimitCharacters(lower);
  End();
  Line(0);
  LimitCharacters(upper);
  End();
  Put(tagSym);
  Put(tagChar); Put(4); Put(tfSymbol + 128); Put16(code); Put(position);
  Put(tagFull);
  End();
}

// Expects the opening line of the environment in front: 19 characters of "\begin{displaymath}", a
// blank and a two-character line end make the 22 that are cut off. A shorter text yields an
// equation without contents.
TMtefTranslation TMtefWriter::Run() {
  for (uint8_t b : MtefFixedBeginning()) out_.Bytes.push_back(b);
  // The line "\begin{displaymath} " and its line end.
  t_ = t_.size() > 22 ? t_.substr(22) : std::string();
  // Mark where the integrand of an integral ends.
  const size_t d = t_.find("\\mbox{\\ d}");
  // LaTeX has no sign for the end of an integrand, so a mark is put after the variable behind the
  // first "d" box.
  if (t_.find("\\int") != std::string::npos && d != std::string::npos) {
    size_t k = d + 10;
    if (k >= t_.size()) {
      t_ += '\x01';
    } else {
      // One character is passed whatever it is, so a backslash is covered too: after the box, both
      // "x" and "\tau" are taken whole and the mark lands behind them.
      ++k;
      while (k < t_.size() && (IsLetter(t_[k]) || IsDigit(t_[k]))) ++k;
      t_.insert(k, 1, '\x01');
    }
  }
  Put(tagFull);
  Line(0);
  t_ = Trim(t_);
  // One-character marks let the relations pass through Character both in the main loop and in
  // limits, which are written character by character.
  ReplaceAll(t_, "\\leq", "\x0E");
  ReplaceAll(t_, "\\geq", "\x0F");

  size_t i = 0;
  while (i < t_.size()) {
    const char c = t_[i];
    if (c == ' ' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '}') {
      ++i;
      // Each case writes the ends its opening records call for. A subscript or root still owes an
      // empty second slot, Line(1), before its template ends.
      switch (Innermost()) {
        case cSuper: End(); End(); SizeDown(); break;
        case cSub: End(); Line(1); End(); SizeDown(); break;
        case cNumerator:
          End();
          // The fraction stays open: the same entry now stands for the denominator. "\frac{a}{b}"
          // thus gives template, line, a, end, line, b, end, end.
          stack_.back() = cDenominator;
          SkipTo(i, '{');
          Line(0);
          continue;
        case cDenominator: End(); End(); break;
        case cRoot: End(); Line(1); End(); break;
        case cText: case cTextStart: embell_ = emNone; typeface_ = tfVariable; break;
        // The body of a sum or product runs to the first closing brace met while it is innermost;
        // groups opened within it close before that.
        case cSum: LimitsAndSign(sumLower_, sumUpper_, 0x2211, 0xE5); break;
        case cProduct: LimitsAndSign(prodLower_, prodUpper_, 0x220F, 0xD5); break;
        case cGroup: embell_ = emNone; break;
        // Nothing is popped here: a fence waits for "\right" and an integral for its mark.
        default: continue;  // a fence, an integral or nothing open
      }
      stack_.pop_back();
      continue;
    }
    if (c == '_') {
      stack_.push_back(cSub);
      SkipTo(i, '{');
      Template(27, 0);
      SizeUp();
      Line(0);
      continue;
    }
    if (c == '^') {
      stack_.push_back(cSuper);
      SkipTo(i, '{');
      Template(28, 0);
      SizeUp();
      // The template's first slot, the subscript, is left empty; the second takes the exponent.
      Line(1);
      Line(0);
      continue;
    }
    if (c == '\\' && i + 1 < t_.size() && t_[i + 1] == ' ') {
      Blank();
      Blank();
      i += 2;
      continue;
    }
    if (c == '\\' && Greek(i)) continue;
    if (At(i, "\\left")) {
      stack_.push_back(cFence);
      i += 5;
      const char f = i < t_.size() ? t_[i] : '\0';
      // The opening bracket only selects the template. The bracket characters themselves follow
      // the contents, so they are written at "\right".
      const uint8_t selector = f == '(' ? 1 : f == '[' ? 3 : f == '|' ? 4 : 0;
      if (i < t_.size()) ++i;
      Template(selector, 3);
      Line(0);
      if (f == '|') Blank();
      continue;
    }
    if (At(i, "\\right")) {
      // A "\right" that does not meet its fence stops the translation with Beeped set. The bytes
      // so far lack their closing records, so they are no complete equation.
      if (Innermost() != cFence) {
        out_.Beeped = true;
        return out_;
      }
      stack_.pop_back();
      i += 6;
      const char f = i < t_.size() ? t_[i] : '\0';
      if (i < t_.size()) ++i;
      if (f == '|') Blank();
      End();
      auto fence = [&](uint16_t a, uint16_t b) {
        Put(tagChar); Put(0); Put(tfFence + 128); Put16(a);
        Put(tagChar); Put(0); Put(tfFence + 128); Put16(b);
      };
      if (f == ')') fence(0x28, 0x29);
      else if (f == '|') fence(0xEC07, 0xEC08);
      else if (f == ']') {
        fence(0x5B, 0x5D);
        // A typeface set by "\rm" has no end of its own and would carry on into the names after
        // the bracket.
        typeface_ = tfVariable;
      }
      End();
      continue;
    }
    if (At(i, "\\frac")) {
      stack_.push_back(cNumerator);
      SkipTo(i, '{');
      Template(11, 0);
      Line(0);
      continue;
    }
    if (At(i, "\\sqrt")) {
      stack_.push_back(cRoot);
      SkipTo(i, '{');
      Template(10, 0);
      Line(0);
      continue;
    }
    {
      // The longest fitting name wins, so "\sinh" is not read as "\sin" followed by an h, and the
      // list may stand in any order.
      size_t best = 0;
      for (const char* f : FunctionNameList)
        if (std::strlen(f) > best && At(i, f)) best = std::strlen(f);
      if (best) {
        // Starts at 1 to leave out the backslash; the first letter carries option 2, the others 0.
        for (size_t k = 1; k < best; ++k) {
          Put(tagChar); Put(k == 1 ? 2 : 0); Put(static_cast<uint8_t>(typeface_ + 128));
          Put16(static_cast<unsigned char>(t_[i + k]));
        }
        i += best;
        continue;
      }
    }
    if (c == '\x01' && (Innermost() == cIntegralLimits || Innermost() == cIntegral)) {
      ++i;
      if (Innermost() == cIntegralLimits) {
        LimitsAndSign(intLower_, intUpper_, 0x222B, 0xF2);
      } else {
        // Without limits both limit slots still have to be there, as empty lines, before the sign.
        End(); Line(1); Line(1);
        Put(tagSym);
        Put(tagChar); Put(4); Put(tfSymbol + 128); Put16(0x222B); Put(0xF2);
        Put(tagFull);
        End();
      }
      stack_.pop_back();
      continue;
    }
    if (At(i, "\\it")) { typeface_ = tfVariable; i += 3; continue; }
    if (At(i, "\\rm")) { typeface_ = tfText; i += 3; continue; }
    if (At(i, "\\cdot")) {
      Put(tagChar); Put(4); Put(tfSymbol + 128); Put16(0x22C5); Put(0xD7);
      embell_ = emNone;
      i += 5;
      continue;
    }
    if (At(i, "\\times")) {
      Put(tagChar); Put(4); Put(tfSymbol + 128); Put16(0x00D7); Put(0xB4);
      embell_ = emNone;
      i += 6;
      continue;
    }
    // An accent only becomes pending here. For "\dot{m}" the brace opens a group, m is written
    // with the dot, and the closing brace clears it.
    if (At(i, "\\ddot")) { embell_ = emDoubleDot; i += 5; continue; }
    if (At(i, "\\dot")) { embell_ = emDot; i += 4; continue; }
    if (At(i, "\\bar")) { embell_ = emBar; i += 4; continue; }
    if (At(i, "\\hat")) { embell_ = emHat; i += 4; continue; }
    // Must be tested before "\int", which fits this text too and would leave the limits to be read
    // as ordinary scripts.
    if (At(i, "\\int_")) {
      Template(15, 113);
      Line(0);
      stack_.push_back(cIntegralLimits);
      i += 5;
      intLower_ = BracedText(i);
      SkipTo(i, '^');
      intUpper_ = BracedText(i);
      continue;
    }
    if (At(i, "\\int")) {
      Template(15, 1);
      Line(0);
      stack_.push_back(cIntegral);
      i += 4;
      continue;
    }
    if (At(i, "\\sum") || At(i, "\\prod")) {
      const bool sum = At(i, "\\sum");
      Template(sum ? 16 : 17, 112);
      Line(0);
      stack_.push_back(sum ? cSum : cProduct);
      i += sum ? 4 : 5;
      const size_t limits = FindCI(t_, "\\limits_{", i);
      // The offset 8 leads to the brace itself, where BracedText begins: "\sum\limits_{i=1}^{n}"
      // gives "i=1" and "n".
      if (limits != std::string::npos) i = limits + 8;
      std::string lower = BracedText(i);
      SkipTo(i, '^');
      std::string upper = BracedText(i);
      (sum ? sumLower_ : prodLower_) = lower;
      (sum ? sumUpper_ : prodUpper_) = upper;
      continue;
    }
    if (At(i, "\\mbox")) {
      stack_.push_back(cTextStart);
      typeface_ = tfText;
      SkipTo(i, '{');
      continue;
    }
    if (At(i, "\\infty")) {
      Symbol(0x221E, 0xA5);
      i += 6;
      continue;
    }
    // The end of the environment ends the reading; nothing behind it is translated.
    if (At(i, "\\end")) break;
    if (c == '{') {
      stack_.push_back(cGroup);
      ++i;
      continue;
    }
    const auto u = static_cast<unsigned char>(c);
    // Characters outside this set are passed over. The backslash of an unknown command is among
    // them, so "\foo" comes out as the letters f, o, o.
    if (IsLetter(c) || IsDigit(c) || (c && std::strchr("-+=/,!:;.<>#`$%'", c)) || u == 14 ||
        u == 15 || u == 176 || u == 181)
      Character(u);
    if (Innermost() == cTextStart) stack_.back() = cText;
    ++i;
  }
  // With nothing left open, the first of these closes the line begun before the loop. Four are
  // written whatever the stack holds.
  for (int k = 0; k < 4; ++k) End();
  return out_;
}

}  // namespace

std::vector<uint8_t> MtefFixedBeginning() {
  std::vector<uint8_t> b = {0x05, 0x01, 0x00, 0x05, 0x02};
  // Each text goes out with a zero byte behind it, which marks its end for the reader.
  auto text = [&](const char* s) {
    for (; *s; ++s) b.push_back(static_cast<uint8_t>(*s));
    b.push_back(0);
  };
  text("DSMT5");
  b.push_back(0);  // equation options
  b.push_back(19);
  text("WinAllBasicCodePages");
  for (const auto& [encoding, name] :
       {std::pair<uint8_t, const char*>{5, "Times New Roman"}, {3, "Symbol"}, {5, "Courier New"},
        {4, "MT Extra"}}) {
    b.push_back(17);
    b.push_back(encoding);
    text(name);
  }
  b.insert(b.end(), std::begin(Preferences), std::end(Preferences));
  return b;
}

TMtefTranslation TranslateToMtef(const std::string& latex) { return TMtefWriter(latex).Run(); }

void SendToMathType(const std::string&) {
  // The equation editor is a Windows program; it never runs here.
  std::string text;
  GetMessageText(1000, msgEquationEditorMissing, text);
  DisplayMessage(text, 4, true);
}

// Undoes the text form of the bytes: a first line with "MathType" from its third character is
// removed, then the "% " line heads and the line ends, so that the remaining characters form
// unbroken groups of four.
std::vector<uint8_t> DecodeMtefText(const std::string& clipboardText) {
  std::string s = clipboardText;
  if (s.find('\r') != std::string::npos && s.size() >= 10 && s.compare(2, 8, "MathType") == 0)
    s.erase(0, s.find('\r') + 2);
  ReplaceAll(s, "% ", "");
  ReplaceAll(s, "\r\n", "");
  // The letter "a" has the value 0. Twelve characters become 15, so the groups at 0 and 4 are
  // decoded into six bytes and the last four characters are not.
  s += "aaa";
  static constexpr std::string_view alphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-";
  std::vector<uint8_t> bytes;
  // A group is decoded only while more than four characters follow it (the
  // three "a" appended count among them).
  for (size_t g = 0; g + 8 < s.size() && bytes.size() + 3 <= MtefBufferSize; g += 4) {
    int v[4];
    for (int k = 0; k < 4; ++k) {
      const size_t p = alphabet.find(s[g + static_cast<size_t>(k)]);
      // A character outside the alphabet counts as 0 and keeps its place, so the groups behind it
      // do not shift.
      v[k] = p == std::string::npos ? 0 : static_cast<int>(p);
    }
    // Four values of six bits make three bytes, lowest bits first: "abca" has the values 0, 1, 2,
    // 0 and gives 64, 32, 0.
    bytes.push_back(static_cast<uint8_t>((v[0] + 64 * v[1]) % 256));
    bytes.push_back(static_cast<uint8_t>((v[1] / 4 + 16 * v[2]) % 256));
    bytes.push_back(static_cast<uint8_t>((v[2] / 16 + 4 * v[3]) % 256));
  }
  return bytes;
}

// The decoded bytes as decimal numbers, each followed by a blank, the last one too: bytes 5 and 1
// give "5 1 ".
std::string MtefInspectionText(const std::string& clipboardText) {
  std::string r;
  for (uint8_t b : DecodeMtefText(clipboardText)) r += std::to_string(b) + " ";
  return r;
}

}  // namespace kov
