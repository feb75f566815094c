#include "views/NameTypesetting.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/NameDisplay.h"
#include "core/TextUtil.h"
#include "views/ValueText.h"

namespace kov {

namespace {

// Word in any case equals Upper, an upper-case word; nothing is copied, as
// every segment of every name on a page is tested so.
bool SameUpper(std::string_view word, std::string_view upper) {
  return word.size() == upper.size() && std::equal(word.begin(), word.end(), upper.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == b;
         });
}

void Append(TTextRuns& runs, const std::string& text, TRunFont font, TRunPlace place,
            TAccent accent = TAccent::None, TRunStart start = TRunStart::After, bool fullSize = false) {
  if (text.empty()) return;
  if (!runs.empty() && accent == TAccent::None && runs.back().Accent == TAccent::None &&
      runs.back().Font == font && runs.back().Place == place && start == TRunStart::After &&
      runs.back().FullSize == fullSize) {
    runs.back().Text += text;
    return;
  }
  runs.push_back({text, font, place, accent, start, fullSize});
}

// A raised sign: a minus in the normal size, any other sign in the small one.
void AppendSign(TTextRuns& runs, const std::string& sign) {
  Append(runs, sign, TRunFont::Normal, TRunPlace::Super, TAccent::None, TRunStart::After, sign == "-");
}

// One segment of a name (the base or a subscript) in Place: a Greek name is
// its letter; the base may begin with "Delta" followed by more letters.
void AppendSegment(TTextRuns& runs, const std::string& segment, TRunPlace place) {
  if (const char g = GreekSymbolLetter(segment)) {
    Append(runs, std::string(1, g), TRunFont::Symbol, place);
    return;
  }
  if (SameUpper(segment, "INFINITY")) {
    Append(runs, std::string(1, '\xA5'), TRunFont::Symbol, place);
    return;
  }
  if (place == TRunPlace::Base && segment.size() > 5 && SameUpper(std::string_view(segment).substr(0, 5), "DELTA")) {
    // DeltaT: the delta (capital when typed DELTA), then the rest on the
    // base line.
    Append(runs, std::string(1, GreekDisplayLetter(segment.substr(0, 5))), TRunFont::Symbol, place);
    AppendSegment(runs, segment.substr(5), place);
    return;
  }
  Append(runs, segment, TRunFont::Normal, place);
}

TAccent AccentOfWord(const std::string& word) {
  if (SameUpper(word, "DOT")) return TAccent::Dot;
  if (SameUpper(word, "DDOT")) return TAccent::DoubleDot;
  if (SameUpper(word, "BAR")) return TAccent::Bar;
  if (SameUpper(word, "HAT")) return TAccent::Hat;
  return TAccent::None;
}

std::string StackedSign(const std::string& word) {
  if (SameUpper(word, "STAR")) return "*";
  if (SameUpper(word, "PLUS")) return "+";
  if (SameUpper(word, "MINUS")) return "-";
  return word;
}

}  // namespace

char GreekSymbolLetter(const std::string& word) { return word.empty() ? 0 : GreekDisplayLetter(word); }

std::string PlainDisplayName(const std::string& name) {
  std::string s = name;
  if (!s.empty() && s.back() == ']') {
    s.pop_back();
    const size_t b = s.find('[');
    if (b != std::string::npos) s[b] = '_';
  }
  return s;
}

TTextRuns TypesetName(const std::string& name, bool typeset) {
  TTextRuns runs;
  const std::string s = PlainDisplayName(name);
  if (!typeset) {
    Append(runs, s, TRunFont::Normal, TRunPlace::Base);
    return runs;
  }
  // The raised signs after "|" come last, whatever stands between; only a
  // sign right after the base with a subscript following stands over it.
  std::string body = s;
  std::vector<std::string> signs;
  bool stacked = false;
  for (size_t bar = body.find('|'); bar != std::string::npos; bar = body.find('|')) {
    size_t end = body.find_first_of("|_", bar + 1);
    if (signs.empty() && end != std::string::npos && body[end] == '_' && end + 1 < body.size() &&
        body.find('_') == end)
      stacked = true;
    signs.push_back(StackedSign(body.substr(bar + 1, end == std::string::npos ? std::string::npos
                                                                              : end - bar - 1)));
    body.erase(bar, end == std::string::npos ? std::string::npos : end - bar);
  }
  std::vector<std::string> segments;
  segments.reserve(4);
  runs.reserve(4);
  size_t start = 0;
  for (;;) {
    const size_t u = body.find('_', start);
    segments.push_back(body.substr(start, u == std::string::npos ? std::string::npos : u - start));
    if (u == std::string::npos) break;
    start = u + 1;
  }
  bool subscript = false;
  for (size_t i = 0; i < segments.size(); ++i) {
    const std::string& p = segments[i];
    if (p.empty()) continue;
    if (i > 0) {
      const TAccent a = AccentOfWord(p);
      if (a != TAccent::None && !runs.empty() && runs.back().Accent == TAccent::None) {
        // The accent goes over the last letter written before it.
        TTextRun& last = runs.back();
        if (last.Text.size() > 1) {
          TTextRun tail = last;
          tail.Text = last.Text.substr(last.Text.size() - 1);
          last.Text.pop_back();
          runs.push_back(tail);
        }
        runs.back().Accent = a;
        continue;
      }
    }
    if (i == 0) {
      AppendSegment(runs, p, TRunPlace::Base);
    } else {
      if (subscript) Append(runs, ",", TRunFont::Normal, TRunPlace::Sub);
      const size_t first = runs.size();
      if (stacked && !subscript) {
        AppendSign(runs, signs.front());
        signs.erase(signs.begin());
      }
      const size_t under = runs.size();
      AppendSegment(runs, p, TRunPlace::Sub);
      if (under != first && runs.size() > under) runs[under].Start = TRunStart::UnderPrevious;
      subscript = true;
    }
  }
  for (const std::string& sign : signs) AppendSign(runs, sign);
  return runs;
}

TTextRuns TypesetUnits(const std::string& units) {
  TTextRuns runs;
  if (units.empty()) return runs;
  std::string t = UnitsText(units);
  if (t.empty()) return runs;
  for (size_t p = t.find("**"); p != std::string::npos; p = t.find("**")) t.replace(p, 2, "^");
  for (char& c : t)
    if (static_cast<unsigned char>(c) == 192) c = '-';
  // A letter followed by a number that ends the unit is an exponent: m2 is
  // m^2, s-1 s^-1 and kg/m3 kg/m^3, but the 3 of m3/kg stays on the line.
  auto isSign = [](char c) { return c == '-' || std::isdigit(static_cast<unsigned char>(c)); };
  const size_t original = t.size();
  for (size_t i = 1; i < original && i < t.size(); ++i) {
    const char c1 = static_cast<char>(std::toupper(static_cast<unsigned char>(t[i - 1])));
    const char c2 = t[i];
    char c3 = i + 1 < t.size() ? t[i + 1] : '9';
    if (c3 == ' ' || c3 == ']') c3 = '9';
    if (c1 >= 'A' && c1 <= 'Z' && isSign(c2) && isSign(c3)) {
      const bool nextDigit = i + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[i + 1]));
      if (std::isdigit(static_cast<unsigned char>(c2)) || (c2 == '-' && nextDigit)) t.insert(i, "^");
    }
  }
  const size_t ohm = UpperAscii(t).find("OHM");
  if (ohm != std::string::npos) t.replace(ohm, 3, "\x05W\x06");

  bool sup = false, sub = false, parenSup = false, symbol = false, overLast = false;
  int depth = 0;
  char previous = 0;
  auto place = [&] { return sup ? TRunPlace::Super : sub ? TRunPlace::Sub : TRunPlace::Base; };
  auto font = [&] { return symbol ? TRunFont::Symbol : TRunFont::Normal; };
  for (const char c : t) {
    const std::string one(1, c);
    if (c == '\x05') {
      symbol = true;
    } else if (c == '\x06') {
      symbol = false;
    } else if (c == ')' && depth > 0) {
      --depth;
      parenSup = false;
      Append(runs, one, font(), place());
      sup = sub = false;
    } else if (c == '^') {
      // After a subscript the exponent stands over its last character.
      if (sub && !runs.empty()) overLast = true;
      sup = true;
      sub = false;
    } else if ((std::string(" ]*/\\-)").find(c) != std::string::npos && !parenSup) ||
               static_cast<unsigned char>(c) == 183) {
      if (c == '-' && previous == '^') {
        Append(runs, one, font(), place(), TAccent::None, overLast ? TRunStart::OverLastChar : TRunStart::After);
        overLast = false;
      } else {
        overLast = false;
        if (c == ')') Append(runs, one, font(), place());
        sup = sub = false;
        if (c != ')') Append(runs, one, font(), place());
      }
    } else if (c == '_') {
      if (sub) {
        Append(runs, ",", font(), place());
      } else {
        sub = true;
        sup = false;
      }
    } else {
      if (c == '(') {
        ++depth;
        parenSup = sup;
      }
      Append(runs, one, font(), place(), TAccent::None, overLast ? TRunStart::OverLastChar : TRunStart::After);
      overLast = false;
    }
    previous = c;
  }
  return runs;
}

}  // namespace kov
