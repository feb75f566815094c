// The LaTeX passes over names, numbers and single characters: Greek-letter
// names, subscripts, superscripts, accents, array indices, the specials of
// LaTeX, exponents of numbers; and the colour names of coloured output.
#include <algorithm>
#include <array>
#include <utility>

#include "views/LatexText.h"
#include "views/LatexTextHelpers.h"

namespace kov {

namespace latex {

std::string Lower(std::string s) {
  for (char& c : s) c = Low(c);
  return s;
}

std::string Capitalised(const std::string& s) {
  std::string r = Lower(s);
  if (!r.empty()) r[0] = Up(r[0]);
  return r;
}

bool StartsWithCI(const std::string& text, size_t at, const std::string& pattern) {
  if (at > text.size() || text.size() - at < pattern.size()) return false;
  for (size_t k = 0; k < pattern.size(); ++k)
    if (Up(text[at + k]) != Up(pattern[k])) return false;
  return true;
}

size_t FindCI(const std::string& text, const std::string& pattern, size_t from) {
  if (pattern.empty()) return std::string::npos;
  for (size_t i = from; i + pattern.size() <= text.size(); ++i)
    if (StartsWithCI(text, i, pattern)) return i;
  return std::string::npos;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  size_t p = 0;
  while ((p = text.find(from, p)) != std::string::npos) {
    text.replace(p, from.size(), to);
    p += to.size();
  }
}

void ReplaceAllCI(std::string& text, const std::string& from, const std::string& to) {
  size_t p = 0;
  while ((p = FindCI(text, from, p)) != std::string::npos) {
    text.replace(p, from.size(), to);
    p += to.size();
  }
}

void ReplaceChar(std::string& text, char from, const std::string& to) {
  ReplaceAll(text, std::string(1, from), to);
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

size_t MatchingBracket(const std::string& text, size_t open) {
  const char o = text[open];
  const char c = o == '(' ? ')' : o == '[' ? ']' : '}';
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == o) ++depth;
    else if (text[i] == c && --depth == 0) return i;
  }
  return std::string::npos;
}

std::string SourceText(const std::string& text) {
  std::string r = text;
  std::erase_if(r, [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 32 && c != '\t' && c != '\r' && c != '\n') || u == 127;
  });
  return r;
}

std::string LiteralText(const std::string& text, bool keepBlanks) {
  const std::string s = SourceText(text);
  std::string r;
  r.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    switch (c) {
      case '\\': r += "\\textbackslash{}"; break;
      case '{': case '}': case '$': case '&': case '#': case '%': case '_':
        r += '\\';
        r += c;
        break;
      case '^': r += "\\textasciicircum{}"; break;
      case '~': r += "\\textasciitilde{}"; break;
      case '<': r += "\\textless{}"; break;
      case '>': r += "\\textgreater{}"; break;
      case '|': r += "\\textbar{}"; break;
      case '"': r += "\\textquotedbl{}"; break;
      // Set as they are typed, not as typographic quotes.
      case '\'': r += "\\textquotesingle{}"; break;
      // The symbol forms of these four come from a companion font that the
      // installed Times lacks; TeX would make a bitmap font for them. The
      // accent over nothing is the same glyph in the text font itself.
      case '`': r += "\\`{}"; break;
      case '\xB4': r += "\\'{}"; break;
      case '\xA8': r += "\\\"{}"; break;
      case '\xAF': r += "\\={}"; break;
      case '-': case ',':
        // Two dashes or commas would be set as one sign.
        r += c;
        if (next == c) r += "{}";
        break;
      case ' ': case '\t': case '\r': case '\n':
        r += keepBlanks ? "\\ " : " ";
        break;
      default:
        r += c;
    }
  }
  return r;
}

std::string LiteralTextExcept(const std::string& text,
                              const std::vector<std::pair<char, std::string>>& own) {
  std::string r, piece;
  for (char c : SourceText(text)) {
    const auto o = std::find_if(own.begin(), own.end(), [c](const auto& e) { return e.first == c; });
    if (o == own.end()) {
      piece += c;
      continue;
    }
    r += LiteralText(piece) + o->second;
    piece.clear();
  }
  return r + LiteralText(piece);
}

std::string MathSpecials(const std::string& text) {
  std::string r;
  r.reserve(text.size() + 8);
  for (char c : SourceText(text)) {
    switch (c) {
      case '\\': r += "\\backslash{}"; break;
      case '{': case '}': case '$': case '&': case '#': case '%':
        r += '\\';
        r += c;
        break;
      case '~': r += "\\mbox{\\textasciitilde}"; break;
      case '\t': case '\r': case '\n': r += ' '; break;
      default: r += c;
    }
  }
  return r;
}

bool TypesettableUnits(const std::string& units) {
  int depth = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    const char c = units[i];
    if (IsLetter(c) || IsDigit(c) || c == ' ' || c == '/' || c == '*' || c == '-' || c == '.') continue;
    if (c == '(') {
      ++depth;
      continue;
    }
    if (c == ')') {
      if (--depth < 0) return false;
      continue;
    }
    if (c != '^') return false;
    // A caret stands after a unit or a bracket and before its exponent.
    if (i == 0 || !(IsLetter(units[i - 1]) || IsDigit(units[i - 1]) || units[i - 1] == ')')) return false;
    size_t e = i + 1;
    if (e < units.size() && (units[e] == '-' || units[e] == '+')) ++e;
    const size_t digits = e;
    while (e < units.size() && (IsDigit(units[e]) || units[e] == '.')) ++e;
    if (e == digits) return false;
    // An exponent is not raised again (m^2^2).
    if (e < units.size() && units[e] == '^') return false;
    i = e - 1;
  }
  return depth == 0;
}

std::string PlainUnits(const std::string& units) { return "\\mbox{" + LiteralText(units) + "}"; }

std::string WithoutCaretNotation(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 && c != '\n' && c != '\r' && c != '\t') c = ' ';
  size_t p = 0;
  while ((p = text.find("^^", p)) != std::string::npos) {
    text.insert(p + 1, "{}");
    p += 3;
  }
  return text;
}

bool EnclosedInOnePair(const std::string& s) {
  if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
  return MatchingBracket(s, 0) == s.size() - 1;
}

}  // namespace latex

using namespace latex;

namespace {

struct TGreekEntry {
  const char* Name;
  bool Capital;  // LaTeX has a capital form
};

constexpr std::array<TGreekEntry, GreekNameCount> GreekNames{{
    {"ALPHA", false}, {"BETA", false},   {"CHI", false},     {"DELTA", true},  {"EPSILON", false},
    {"PHI", true},    {"GAMMA", true},   {"ETA", false},     {"IOTA", false},  {"JTHETA", false},
    {"KAPPA", false}, {"LAMBDA", true},  {"MU", false},      {"NU", false},    {"PI", false},
    {"", false},      {"THETA", true},   {"RHO", false},     {"SIGMA", true},  {"TAU", false},
    {"UPSILON", false}, {"", false},     {"OMEGA", true},    {"XI", true},     {"PSI", true},
    {"ZETA", false},
}};

constexpr std::array<const char*, 16> TextColours{
    "blue", "red",     "green", "purple", "brown", "yellow", "green",  "olive",
    "cyan", "gray",    "fuchsia", "navy", "teal",  "silver", "orange", "white"};
constexpr std::array<const char*, 9> BackColours{"yellow", "silver", "teal", "aqua", "fuchsia",
                                                 "red",    "green",  "olive", "navy"};
constexpr std::array<const char*, 7> CellColours{"aqua",    "gray", "yellow", "teal",
                                                 "fuchsia", "lime", "buff"};

std::string Dollar(bool math) { return math ? "" : "$"; }

}  // namespace

namespace latex {

std::string GreekCommand(const std::string& word) {
  const std::string u = UpperAscii(word);
  for (const auto& g : GreekNames) {
    if (!*g.Name || u != g.Name) continue;
    if (u == "JTHETA") return "\\varphi";
    std::string command = "\\" + Lower(u);
    if (g.Capital && word == u) command[1] = Up(command[1]);
    return command;
  }
  return {};
}

std::string MathLetter(char c) {
  // Math mode drops a letter beyond ASCII without a word (a name T_ plus an
  // accented letter would print as T, the same as the name T): it is set as
  // text.
  if (static_cast<unsigned char>(c) < 0x80) return std::string(1, c);
  const std::string letter = c == '\xE5' ? std::string("\\aa") : LiteralText(std::string(1, c));
  if (c == '\xE5') return "\\mbox{" + letter + "}";
  // A box keeps its size in a subscript: each style gets its own size.
  return "\\mathchoice{\\mbox{" + letter + "}}{\\mbox{" + letter + "}}{\\mbox{\\scriptsize " + letter +
         "}}{\\mbox{\\tiny " + letter + "}}";
}

std::string MathLiteral(const std::string& text) {
  std::string r;
  for (char c : SourceText(text)) {
    if (IsLetter(c) || IsDigit(c) || In(".,;:!?()[]/*+-=<>'@|", c))
      r += c;
    else if (c == '`')
      r += '\'';
    else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
      r += "\\ ";
    else if (In("$%&#{}_", c))
      // Signs that math sets at the size of a subscript too.
      r += std::string("\\") + c;
    else if (c == '\\')
      r += "\\backslash ";
    else if (static_cast<unsigned char>(c) >= 0x80)
      r += MathLetter(c);
    else
      r += "\\mbox{" + LiteralText(std::string(1, c)) + "}";
  }
  return r;
}

namespace {

bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c); }

// A Greek name, or a word that begins with DELTA (DELTAT is one group of a
// capital Delta and T), in math; empty for any other word.
std::string GreekWord(const std::string& word) {
  std::string g = GreekCommand(word);
  if (!g.empty() || word.size() <= 5 || !StartsWithCI(word, 0, "DELTA")) return g;
  return "{" + GreekCommand(word.substr(0, 5)) + " " + MathLiteral(word.substr(5)) + "}";
}

// The accent command of an accent part of a name ("dot" gives "\dot").
std::string AccentCommand(const std::string& part) {
  const std::string low = Lower(part);
  return low == "dot" || low == "ddot" || low == "bar" || low == "hat" ? "\\" + low : std::string();
}

// The subscript of the parts of a name, joined by the list separator;
// "infinity" as the first part is the infinity sign.
std::string SubscriptOf(const std::vector<std::string>& parts, char listSeparator, bool plain = false) {
  std::string r;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) r += listSeparator;
    if (plain) {
      r += MathLiteral(parts[k]);
    } else if (k == 0 && Lower(parts[k]) == "infinity") {
      r += "\\infty";
    } else {
      const std::string g = GreekWord(parts[k]);
      r += g.empty() ? MathLiteral(parts[k]) : g;
    }
  }
  return r.empty() ? r : "_{" + r + "}";
}

}  // namespace

// Where the superscript that starts at From ends: at an operand delimiter
// (one of Operators or a control character) outside round brackets, at a
// closing bracket that it did not open, and after a bar also at "[", "\\"
// or "_". Round, square and curly brackets are counted apart.
size_t SuperscriptEnd(const std::string& s, size_t from, bool bar, const std::string& operators) {
  int round = 0, square = 0, curly = 0;
  size_t i = from;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (round == 0 && (In(operators, c) || static_cast<unsigned char>(c) < 32)) break;
    if (c == '\r' || c == '\n') break;
    if (bar && (c == '[' || c == '\\' || c == '_')) break;
    if (c == '(') ++round;
    else if (c == '[') ++square;
    else if (c == '{') ++curly;
    else if (c == ')') { if (round == 0) break; --round; }
    else if (c == ']') { if (square == 0) break; --square; }
    else if (c == '}') { if (curly == 0) break; --curly; }
  }
  return i;
}

namespace {

// The superscript that starts at From (after its "^" or "|"), as the text
// of the document; End is where the text goes on. It runs up to a blank or
// an operator outside round brackets, a closing bracket that it did not
// open, or the end of the line; after a bar also up to "[", "\" or "_". One
// pair of brackets around all of it is dropped.
std::string SuperscriptAt(const std::string& s, size_t from, bool bar, size_t& end) {
  const size_t i = SuperscriptEnd(s, from, bar, " =+-*/^,:;?\"");
  end = i;
  std::string sup = s.substr(from, i - from);
  if (EnclosedInOnePair(sup) ||
      (sup.size() >= 2 && sup.front() == '{' && MatchingBracket(sup, 0) == sup.size() - 1))
    sup = sup.substr(1, sup.size() - 2);
  return sup;
}

}  // namespace

std::string MarkedText(const std::string& text, const TMarkUp& m) {
  const std::string s = SourceText(text);
  std::string r, plain;
  auto math = [&](const std::string& x) {
    r += LiteralTextExcept(plain, m.Own) + "$" + x + "$";
    plain.clear();
  };
  // Only subscripts: every other sign is the text's own.
  const bool only = m.SubscriptsOnly;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (only && !IsWordChar(c)) {
      plain += c;
      ++i;
    } else if (s.compare(i, 3, "<->") == 0) {
      math("\\leftrightarrow");
      i += 3;
    } else if (s.compare(i, 2, "->") == 0) {
      math("\\rightarrow");
      i += 2;
    } else if (s.compare(i, 2, "<-") == 0) {
      math("\\leftarrow");
      i += 2;
    } else if (c == '_' && i + 1 < s.size() && s[i + 1] == ' ') {
      i += 2;
    } else if (c == '^' || (c == '|' && m.BarSuperscripts)) {
      size_t end = i + 1;
      const std::string sup = SuperscriptAt(s, i + 1, c == '|', end);
      if (sup.empty()) {
        plain += c;
        ++i;
      } else {
        math("^{" + MathLiteral(sup) + "}");
        i = end;
      }
    } else if (IsWordChar(c) && (i == 0 || !IsWordChar(s[i - 1]))) {
      size_t j = i;
      while (j < s.size() && IsWordChar(s[j])) ++j;
      const std::string word = s.substr(i, j - i);
      std::vector<std::string> parts;
      while (j + 1 < s.size() && s[j] == '_' && IsWordChar(s[j + 1])) {
        size_t e = j + 1;
        while (e < s.size() && IsWordChar(s[e])) ++e;
        parts.push_back(s.substr(j + 1, e - j - 1));
        j = e;
      }
      i = j;
      if (only) {
        plain += word;
        if (!parts.empty()) math(SubscriptOf(parts, m.ListSeparator, true));
        continue;
      }
      const std::string greek = GreekWord(word);
      std::string body = greek.empty() ? MathLiteral(word) : greek;
      std::vector<std::string> subs;
      bool accented = false;
      for (const std::string& part : parts) {
        const std::string accent = AccentCommand(part);
        if (accent.empty()) {
          subs.push_back(part);
          continue;
        }
        body = accent + "{" + body + SubscriptOf(subs, m.ListSeparator) + "}";
        subs.clear();
        accented = true;
      }
      if (greek.empty() && !accented) {
        // The word stays text; only its subscript is math.
        plain += word;
        if (!subs.empty()) math(SubscriptOf(subs, m.ListSeparator));
      } else {
        math(body + SubscriptOf(subs, m.ListSeparator));
      }
    } else {
      plain += c;
      ++i;
    }
  }
  return r + LiteralTextExcept(plain, m.Own);
}

}  // namespace latex

bool IsGreekName(const std::string& name) {
  const std::string u = UpperAscii(name);
  for (const auto& g : GreekNames)
    if (*g.Name && u == g.Name) return true;
  return false;
}

std::string TextColourName(int32_t code) {
  return code >= 1 && code <= 16 ? TextColours[static_cast<size_t>(code - 1)] : "black";
}
std::string BackColourName(int32_t code) {
  return code >= 1 && code <= 9 ? BackColours[static_cast<size_t>(code - 1)] : "white";
}
std::string CellColourName(int32_t code) {
  return code >= 1 && code <= 7 ? CellColours[static_cast<size_t>(code - 1)] : "white";
}

TLatexTranslator::TLatexTranslator(TLatexNames names) : names_(std::move(names)) {
  const char sep = names_.DecimalSeparator == ',' ? '.' : ',';
  const std::string tail = std::string(1, latexmark::StatementEnd) + "\r\"";
  NameDelimiters = std::string(" =+-*/^{}()") + sep + ":;[]" + tail;
  OperandDelimiters = std::string(" =+-*/^") + sep + ":;?" + tail;
  NumberChars = std::string("0123456789") + names_.DecimalSeparator;
}

void TLatexTranslator::TrimTrailingBlanks(std::string& t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
}

namespace {
// In the order of their placeholders, from latexmark::Dollar on.
constexpr char SpecialChars[] = "$%#&{}~";
constexpr size_t SpecialCount = sizeof(SpecialChars) - 1;
}

void TLatexTranslator::ProtectSpecials(std::string& t) {
  for (char& c : t) {
    const char* p = std::char_traits<char>::find(SpecialChars, SpecialCount, c);
    if (p) c = static_cast<char>(latexmark::Dollar + (p - SpecialChars));
  }
  // A final "&" marks a line that continues on the next one.
  if (!t.empty() && t.back() == latexmark::Ampersand) t.back() = '&';
}

void TLatexTranslator::RestoreSpecials(std::string& t) {
  std::string r;
  r.reserve(t.size() + 8);
  for (char c : t) {
    if (c == latexmark::Tilde) {
      // Printed as itself in text and in math alike.
      r += "\\mbox{\\textasciitilde}";
    } else if (c >= latexmark::Dollar && c <= latexmark::CloseBrace) {
      r += '\\';
      r += SpecialChars[c - latexmark::Dollar];
    } else {
      r += c;
    }
  }
  t = std::move(r);
}

void TLatexTranslator::GreekLetters(std::string& t, bool math) const {
  const std::string boundary = NameDelimiters + "_\\|";
  const std::string d = Dollar(math);
  // GAMMA_ is the gamma function, not the letter with a subscript.
  const size_t g = UpperAscii(t).find("GAMMA_");
  if (g != std::string::npos && (t.size() == 6 || (t.size() > 6 && (t[6] == '(' || t[6] == ' '))))
    t.erase(g + 5, 1);
  for (const auto& entry : GreekNames) {
    const std::string name = entry.Name;
    if (name.empty()) continue;
    const bool isDelta = name == "DELTA";
    size_t from = 0;
    for (;;) {
      const size_t p = UpperAscii(t).find(name, from);
      if (p == std::string::npos) break;
      const size_t after = p + name.size();
      const bool beforeOk = p == 0 || In(boundary, t[p - 1]);
      const bool afterOk = isDelta || after >= t.size() || In(boundary, t[after]);
      if (!beforeOk || !afterOk) {
        from = p + 1;
        continue;
      }
      std::string command = Lower(name);
      if (entry.Capital && t.compare(p, name.size(), name) == 0) command[0] = Up(command[0]);
      std::string replacement;
      size_t end = after;
      if (isDelta) {
        while (end < t.size() && !In(boundary, t[end])) ++end;
        replacement = d + "{\\" + command + " " + t.substr(after, end - after) + "}" + d;
      } else {
        replacement = d + "\\" + command + d;
      }
      t.replace(p, end - p, replacement);
      from = p + replacement.size();
    }
  }
  ReplaceAllCI(t, "\\jtheta", "\\varphi");
}

void TLatexTranslator::Superscripts(std::string& t, bool math, char marker) const {
  const std::string d = Dollar(math);
  const bool bar = marker == '|';
  size_t p;
  while ((p = t.find(marker)) != std::string::npos) {
    t[p] = latexmark::TakenOut;
    const size_t i = SuperscriptEnd(t, p + 1, bar, OperandDelimiters);
    std::string sup = t.substr(p + 1, i - p - 1);
    std::string after = t.substr(i);
    if (!sup.empty() && sup.back() == '\\') {
      sup.pop_back();
      after.insert(0, "\\");
    }
    if (EnclosedInOnePair(sup)) sup = sup.substr(1, sup.size() - 2);
    t = t.substr(0, p) + d + latexmark::TakenOut + "{" + sup + "}" + d + after;
  }
  ReplaceChar(t, latexmark::TakenOut, "^");
}

namespace {

// A brace written as text ("\{") is no group.
bool EscapedBrace(const std::string& s, size_t i) {
  return (s[i] == '{' || s[i] == '}') && i > 0 && s[i - 1] == '\\';
}

// The opening bracket of the one at Close (the same kind, nested ones
// counted), npos when there is none.
size_t OpeningBracket(const std::string& s, size_t close) {
  const char c = s[close];
  const char o = c == ')' ? '(' : c == ']' ? '[' : '{';
  int depth = 0;
  for (size_t i = close + 1; i-- > 0;) {
    if (EscapedBrace(s, i)) continue;
    if (s[i] == c) ++depth;
    else if (s[i] == o && --depth == 0) return i;
  }
  return std::string::npos;
}

}  // namespace

void TLatexTranslator::PowersOfPowers(std::string& t) const {
  for (size_t p = t.find('^'); p != std::string::npos; p = t.find('^', p + 1)) {
    // The scripts right before the caret: "_{...}" and "^{...}" groups.
    size_t q = p;
    while (q > 0 && t[q - 1] == ' ') --q;
    size_t k = q;
    bool raised = false;
    while (k > 0 && t[k - 1] == '}' && !EscapedBrace(t, k - 1)) {
      const size_t o = OpeningBracket(t, k - 1);
      if (o == std::string::npos || o == 0 || (t[o - 1] != '^' && t[o - 1] != '_')) break;
      raised = raised || t[o - 1] == '^';
      k = o - 1;
      while (k > 0 && t[k - 1] == ' ') --k;
    }
    if (!raised) continue;
    // Their base: a name or number, with a bracket or group and the name
    // or command before it (a call, an index, "\V{...}").
    size_t b = k;
    while (b > 0) {
      const char c = t[b - 1];
      if (c == ')' || c == ']' || (c == '}' && !EscapedBrace(t, b - 1))) {
        const size_t o = OpeningBracket(t, b - 1);
        if (o == std::string::npos) break;
        b = o;
        continue;
      }
      if (c == '(' || c == '[' || (c == '{' && !EscapedBrace(t, b - 1)) || In(OperandDelimiters, c)) break;
      --b;
    }
    t.insert(q, "}");
    t.insert(b, "{");
    p += 2;
  }
}

void TLatexTranslator::Subscripts(std::string& t, bool math) {
  const std::string d = Dollar(math);
  std::string ends = std::string(" =+-*/^(){},:;") + latexmark::StatementEnd + "\r\"\\";
  if (!math) ends += '$';
  ReplaceAll(t, "_ ", "");
  std::string r;
  bool inSub = false;
  int level = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (!inSub) {
      if (c == '_') {
        r += d + "_{";
        if (StartsWithCI(t, i + 1, "infinity")) {
          r += latexmark::Infinity;
          i += 8;
        }
        inSub = true;
        level = 0;
      } else {
        r += c;
      }
    } else if (c == '_') {
      r += latexmark::ListSep;
    } else if (c == '[') {
      r += latexmark::ListSep;
      ++level;
    } else if (c == ']' && level > 0) {
      --level;
    } else if (c != '$') {
      r += c;
    }
    if (inSub && i + 1 < t.size() && In(ends, t[i + 1]) && level == 0 && r.back() != '{') {
      r += "}" + d;
      inSub = false;
    }
  }
  if (inSub) r += "}" + d;
  t = std::move(r);
}

void TLatexTranslator::Accents(std::string& t, const std::string& suffix,
                               const std::string& command, bool math) const {
  const std::string d = Dollar(math);
  size_t p;
  while ((p = FindCI(t, suffix)) != std::string::npos) {
    size_t s = p;
    while (s > 0 && !In(NameDelimiters, t[s - 1]) && !(!math && t[s - 1] == '$')) --s;
    const std::string word = t.substr(s, p - s);
    t.replace(s, p - s + suffix.size(), d + command + "{" + word + "}" + d);
  }
}

void TLatexTranslator::ArrayIndices(std::string& t) const {
  bool converted = true;
  while (converted) {
    converted = false;
    bool quoted = false;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\'') quoted = !quoted;
      if (quoted || t[i] != '[') continue;
      const size_t j = MatchingBracket(t, i);
      if (j == std::string::npos) continue;
      t[j] = '}';
      if (i >= 2 && t[i - 1] == '}' && In(NumberChars, t[i - 2])) {
        // An index right after a closed numeric subscript (X_{1}[2]) joins it.
        t[i] = names_.ListSeparator;
        t.erase(i - 1, 1);
      } else {
        t.replace(i, 1, "_{");
      }
      converted = true;
    }
  }
  ReplaceChar(t, latexmark::SquareOpen, "[");
}

void TLatexTranslator::AngstromSign(std::string& t, bool math) {
  if (!math) {
    ReplaceChar(t, '\xE5', "\\aa");
    return;
  }
  std::string r;
  r.reserve(t.size() + 8);
  for (char c : t) r += MathLetter(c);
  t = r;
}

void TLatexTranslator::DecimalCommas(std::string& t) const {
  if (names_.DecimalSeparator != ',') return;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != ',' || i + 1 >= t.size() || !IsDigit(t[i + 1])) continue;
    // A comma after a letter or a closing bracket separates (a name's
    // subscript list, a range); after a digit, a sign, an operator or at the
    // start it is a number's.
    const char before = i > 0 ? t[i - 1] : ' ';
    if (!IsDigit(before) && std::string_view(" =+-*/^({[&$").find(before) == std::string_view::npos) continue;
    t.replace(i, 1, "{,}");
    i += 2;
  }
}

void TLatexTranslator::NumberExponents(std::string& t, bool exponentForm) const {
  int letters = 0;
  size_t i = 0;
  while (i < t.size() && letters < 26) {
    if (t[i] != 'E' && t[i] != 'e') {
      ++i;
      continue;
    }
    ++letters;
    size_t s = i;
    while (s > 0 && !In(NameDelimiters, t[s - 1])) --s;
    bool number = s < i;
    for (size_t k = s; k < i && number; ++k) number = In(NumberChars, t[k]);
    if (!number) {
      ++i;
      continue;
    }
    size_t e = i + 1;
    if (e < t.size() && (In(NumberChars, t[e]) || t[e] == '+' || t[e] == '-')) ++e;
    while (e < t.size() && In(NumberChars, t[e])) ++e;
    std::string x = t.substr(i + 1, e - i - 1);
    for (int k = 0; k < 2 && !x.empty() && x[0] == '+'; ++k) x.erase(0, 1);
    if (x.size() >= 2 && x[0] == '-' && x[1] == '0') x.erase(1, 1);
    if (x.size() > 1 && x[0] == '0') x.erase(0, 1);
    const std::string r = exponentForm ? "\\times 10^{" + x + "}" : "\\mbox{E" + x + "}";
    t.replace(i, e - i, r);
    i += r.size();
    // A power of the number raises the whole number (2E3^2 is 2000
    // squared), not ten: the number goes in brackets.
    size_t next = i;
    while (next < t.size() && t[next] == ' ') ++next;
    if (exponentForm && next < t.size() && t[next] == '^') {
      t.insert(i, "\\right) ");
      t.insert(s, "\\left( ");
      i += 15;
    }
  }
  DecimalCommas(t);
}

void TLatexTranslator::CaptionText(std::string& t) {
  if (t.size() > 255) t.resize(255);
  TMarkUp m;
  m.SubscriptsOnly = true;
  t = MarkedText(t, m);
}

void TLatexTranslator::TableNameText(std::string& t) const {
  // The name is cut into its parts first (its base, the parts after "_"
  // and in square brackets, which are its subscript, a part after "|",
  // its superscript, and accent parts), and each part is then set in math
  // on its own: nothing rewrites the text after that.
  const std::string s = SourceText(t);
  const char sep = names_.ListSeparator;
  size_t i = s.find_first_of("_|[");
  if (i == std::string::npos) i = s.size();
  const std::string base = s.substr(0, i);
  std::string body = GreekWord(base);
  if (body.empty()) {
    body = MathLiteral(base);
    // A name of several characters is one word, not a product of letters.
    if (base.size() >= 2) body = "\\V{" + body + "}";
  }
  std::vector<std::string> subs, sups;
  auto flush = [&] {
    std::string r = SubscriptOf(subs, sep);
    if (!sups.empty()) {
      std::string sup;
      for (const std::string& p : sups) sup += (sup.empty() ? "" : std::string(1, sep)) + p;
      r += "^{" + sup + "}";
    }
    subs.clear();
    sups.clear();
    return r;
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '|') {
      size_t e = s.find_first_of("_[", i + 1);
      if (e == std::string::npos) e = s.size();
      std::string sup = s.substr(i + 1, e - i - 1);
      if (Lower(sup) == "plus") sup = "+";
      else if (Lower(sup) == "star") sup = "*";
      if (!sup.empty()) {
        const std::string g = GreekWord(sup);
        sups.push_back(g.empty() ? MathLiteral(sup) : g);
      }
      i = e;
    } else if (c == '[') {
      // An index: the text up to its "]" (nested ones counted) is one part.
      size_t e = MatchingBracket(s, i);
      const bool closed = e != std::string::npos;
      if (!closed) e = s.size();
      const std::string index = s.substr(i + 1, e - i - 1);
      if (!index.empty()) subs.push_back(index);
      i = closed ? e + 1 : e;
    } else {  // "_"
      size_t e = s.find_first_of("_|[", i + 1);
      if (e == std::string::npos) e = s.size();
      const std::string part = s.substr(i + 1, e - i - 1);
      const std::string accent = AccentCommand(part);
      if (!accent.empty()) {
        body = accent + "{" + body + flush() + "}";
      } else if (!part.empty()) {
        subs.push_back(part);
      }
      i = e;
    }
  }
  t = body + flush();
}

}  // namespace kov
