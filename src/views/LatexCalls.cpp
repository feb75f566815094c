// The LaTeX passes over operators, function calls and the special built-in
// calls of an equation line: string constants, factorials, unit conversions,
// fractions, function names, integrals, sums and products, property
// functions, argument spacing, multi-letter names, derivatives, roots and
// named arguments.
#include <string_view>
#include <vector>

#include "core/PropertyFunctions.h"
#include "views/LatexText.h"
#include "views/LatexTextHelpers.h"

namespace kov {

using namespace latex;

namespace {

// Text of a call's argument list between its brackets, without the
// "\right" that the bracket pass wrote before the closing one.
std::string ArgumentListText(const std::string& t, size_t open, size_t close) {
  std::string inner = t.substr(open + 1, close - open - 1);
  while (!inner.empty() && inner.back() == ' ') inner.pop_back();
  if (EndsWith(inner, "\\right")) inner.resize(inner.size() - 6);
  return inner;
}

// Splits at the list separator outside round brackets and, when asked, square
// or curly ones.
std::vector<std::string> SplitArguments(const std::string& s, char sep, char open2, char close2) {
  std::vector<std::string> parts(1);
  int round = 0, other = 0;
  for (char c : s) {
    if (c == '(') ++round;
    else if (c == ')') --round;
    else if (open2 && c == open2) ++other;
    else if (open2 && c == close2) --other;
    if (c == sep && round == 0 && other == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

bool HasPlusOrMinus(const std::string& s) { return s.find_first_of("+-") != std::string::npos; }

}  // namespace

void TLatexTranslator::StringConstantsOut(std::string& t) {
  for (;;) {
    const size_t p = t.find('\'');
    if (p == std::string::npos) return;
    const size_t q = t.find('\'', p + 1);
    if (q == std::string::npos) return;
    StringConstantList.push_back(t.substr(p + 1, q - p - 1));
    t.replace(p, q - p + 1, std::string(1, latexmark::StringConst));
  }
}

void TLatexTranslator::StringConstantsIn(std::string& t) {
  while (!StringConstantList.empty()) {
    const size_t p = t.find(latexmark::StringConst);
    if (p == std::string::npos) break;
    t.erase(p, 1);
    // A back quote and the backslash of a comment were made placeholders
    // with the rest of the line.
    std::string entry = StringConstantList.front();
    if (!entry.empty() && entry[0] == latexmark::PlainUnits) {
      t.insert(p, PlainUnits(entry.substr(1)));
    } else {
      ReplaceChar(entry, latexmark::Apostrophe, "`");
      ReplaceChar(entry, latexmark::Backslash, "\\");
      t.insert(p, "\\SC{" + LiteralText(entry) + "}");
    }
    StringConstantList.erase(StringConstantList.begin());
  }
  StringConstantList.clear();
}

void TLatexTranslator::Factorials(std::string& t) const {
  const std::string boundary =
      NameDelimiters + latexmark::CallOpen + latexmark::CallClose;
  for (int round = 0; round < 11; ++round) {
    const size_t p = FindCI(t, "FACTORIAL");
    if (p == std::string::npos) break;
    const size_t a = p + 9;
    if (a >= t.size()) break;
    size_t b = a;
    while (b < t.size() && t[b] == ' ') ++b;
    const bool call = (p == 0 || In(boundary, t[p - 1])) && b < t.size() && t[b] == '(';
    const size_t close = call ? MatchingBracket(t, b) : std::string::npos;
    if (close == std::string::npos) {
      t.insert(p + 1, 1, latexmark::Rejected);
      continue;
    }
    const std::string arg = t.substr(b + 1, close - b - 1);
    const bool compound = arg.find_first_of("+-*/^") != std::string::npos;
    t.replace(p, close - p + 1, compound ? "(" + arg + ")!" : arg + "!");
  }
  std::erase(t, latexmark::Rejected);
}

namespace {

// The factor text of a conversion: a power of ten as "\times 10^(n)", whose
// brackets the superscript pass removes.
std::string ConversionFactorText(const std::string& factor) {
  const size_t e = factor.find('E');
  if (e == std::string::npos) return factor;
  const std::string mantissa = factor.substr(0, e);
  std::string x = factor.substr(e + 1);
  if (!x.empty() && (x[0] == '+' || x[0] == '0')) x.erase(0, 1);
  if (x.size() >= 2 && x[0] == '-' && x[1] == '0') x.erase(1, 1);
  if (x.size() > 1 && x[0] == '0') x.erase(0, 1);
  if (x.find_first_not_of("-0") == std::string::npos) return mantissa;
  return mantissa + "\\times 10^(" + x + ")";
}

std::string UnitNamesText(std::string units) {
  units = Trim(units);
  ReplaceChar(units, '/', std::string(1, latexmark::Slash));
  ReplaceAll(units, "-", " \\cdot ");
  return units;
}

}  // namespace

void TLatexTranslator::UnitConversions(std::string& t) const {
  ReplaceAllCI(t, "CONVERTTEMP", std::string(1, latexmark::TakenOut));
  size_t from = 0;
  for (;;) {
    const size_t p = FindCI(t, "CONVERT", from);
    if (p == std::string::npos) break;
    const size_t a = p + 7;
    if (a >= t.size() || !In(NameDelimiters, t[a])) {
      from = p + 1;
      continue;
    }
    size_t b = a;
    while (b < t.size() && t[b] == ' ') ++b;
    const size_t close = b < t.size() && t[b] == '(' ? MatchingBracket(t, b) : std::string::npos;
    if (close == std::string::npos) {
      from = p + 1;
      continue;
    }
    const std::string inner = t.substr(b + 1, close - b - 1);
    const size_t sep = inner.find(names_.ListSeparator);
    std::string fromUnits = Trim(sep == std::string::npos ? inner : inner.substr(0, sep));
    std::string toUnits = Trim(sep == std::string::npos ? std::string() : inner.substr(sep + 1));
    for (std::string* u : {&fromUnits, &toUnits}) {
      size_t k = u->find(latexmark::Dollar);
      if (k != std::string::npos) (*u)[k] = '$';
      k = u->find(latexmark::Percent);
      if (k != std::string::npos) (*u)[k] = '%';
    }
    Extended factor = 1;
    std::string factorText;
    if (names_.ConversionFactor)
      names_.ConversionFactor(fromUnits.empty() ? "1" : fromUnits, toUnits.empty() ? "1" : toUnits,
                              factor, factorText);
    factorText = ConversionFactorText(factorText) + "\\ ";
    const std::string bar(1, latexmark::Bar);
    const std::string to = toUnits.empty() ? "1" : UnitNamesText(toUnits);
    std::string conversion;
    if (!fromUnits.empty())
      conversion = " \\left" + bar + factorText + "\\frac {\\rm{" + to + "}}{\\rm{" +
                   UnitNamesText(fromUnits) + "}}\\right" + bar;
    else
      conversion = " \\left" + bar + factorText + "{\\rm " + to + "} \\right" + bar;
    const std::string replacement = "\\rm {" + conversion + "}";
    t.replace(p, close - p + 1, replacement);
    from = p + replacement.size();
  }
  ReplaceChar(t, '$', std::string(1, latexmark::Dollar));
  ReplaceChar(t, '%', std::string(1, latexmark::Percent));
  ReplaceChar(t, latexmark::TakenOut, "ConvertTemp");
}

void TLatexTranslator::Fractions(std::string& t) const {
  size_t slash;
  while ((slash = t.find('/')) != std::string::npos) {
    // The numerator: back to an operator outside brackets or an opening
    // bracket that is not closed inside it.
    int round = 0, square = 0, curly = 0;
    size_t start = 0;
    for (size_t k = slash; k > 0;) {
      --k;
      const char c = t[k];
      bool stop = false;
      if (c == ')') ++round;
      else if (c == ']') ++square;
      else if (c == '}') ++curly;
      else if (c == '(') stop = round-- == 0;
      else if (c == '[' || c == latexmark::SquareOpen) stop = square-- == 0;
      else if (c == '{') stop = curly-- == 0;
      else
        stop = round == 0 && square == 0 && curly == 0 && c != '^' && In(OperandDelimiters, c) &&
               k + 2 <= slash;
      if (stop) {
        start = k + 1;
        break;
      }
    }
    // The denominator: on to an operator other than "^" and blank outside
    // brackets, or a closing bracket that was not opened inside it.
    round = square = curly = 0;
    size_t end = slash + 1;
    for (; end < t.size(); ++end) {
      const char c = t[end];
      if (c == '(') ++round;
      else if (c == '[' || c == latexmark::SquareOpen) ++square;
      else if (c == '{') ++curly;
      else if (c == ')') { if (round-- == 0) break; }
      else if (c == ']') { if (square-- == 0) break; }
      else if (c == '}') { if (curly-- == 0) break; }
      else if (round == 0 && square == 0 && curly == 0 && c != '^' && c != ' ' &&
               In(OperandDelimiters, c))
        break;
    }
    std::string operands[2] = {Trim(t.substr(start, slash - start)),
                               Trim(t.substr(slash + 1, end - slash - 1))};
    bool simple[2];
    for (int k = 0; k < 2; ++k) {
      std::string& o = operands[k];
      if (EnclosedInOnePair(o)) o = o.substr(1, o.size() - 2);
      simple[k] = o.find_first_of(NameDelimiters) == std::string::npos;
      if (simple[k] && o.size() >= 2 && o.find_first_of("_|\\") == std::string::npos &&
          !In(NumberChars, o[0]))
        o = "\\V{" + o + "}";
    }
    std::string replacement;
    if (simple[0] && simple[1]) {
      replacement = operands[0] + latexmark::Slash + operands[1];
    } else {
      const std::string before = t.substr(0, start);
      if (before.size() >= 6 && before.compare(before.size() - 6, 5, "\\frac") == 0)
        replacement = "{\\frac " + operands[0] + "}{ " + operands[1] + " }";
      else
        replacement = "\\frac {" + operands[0] + "}{ " + operands[1] + " }";
    }
    t.replace(start, end - start, replacement);
  }
  ReplaceChar(t, latexmark::Slash, "/");
}

void TLatexTranslator::ReplaceCallName(std::string& t, std::string name,
                                       const std::string& replacement) const {
  ReplaceChar(name, '$', std::string(1, latexmark::Dollar));
  const std::string boundary = NameDelimiters + latexmark::CallOpen + latexmark::CallClose;
  size_t from = 0;
  for (int round = 0; round < 26; ++round) {
    const size_t p = FindCI(t, name, from);
    if (p == std::string::npos) break;
    const size_t a = p + name.size();
    if (a >= t.size()) break;
    size_t b = a;
    while (b < t.size() && t[b] == ' ') ++b;
    const bool call = (p == 0 || In(boundary, t[p - 1])) && b < t.size() && t[b] == '(';
    const size_t close = call ? MatchingBracket(t, b) : std::string::npos;
    if (close == std::string::npos) {
      from = p + 1;
      continue;
    }
    t.insert(close + 1, 1, latexmark::CallClose);
    t.insert(b, 1, latexmark::CallOpen);
    t.replace(p, name.size(), replacement);
    from = p + replacement.size();
  }
}

void TLatexTranslator::FunctionNames(std::string& t) const {
  for (const auto& f : names_.Functions) {
    const std::string& n = f.Name;
    if (f.ListClass == 1)
      ReplaceCallName(t, n, "\\" + Lower(n));
    else if (f.ListClass == 2)
      ReplaceCallName(t, n, "\\mbox{" + Capitalised(n) + "}");
    else if (f.ListClass == -4 && n.size() >= 9 && StartsWithCI(n, 0, "BESSEL_"))
      ReplaceCallName(t, n, std::string(1, n[7]) + "_" + n[8] + " ");
    else if (f.ListClass == 4 && n.size() >= 7 && FindCI(n, "BESSEL") != std::string::npos)
      ReplaceCallName(t, n, std::string(1, n[6]));
  }
  ReplaceAllCI(t, "Converttemp", "ConvertTemp");
  for (const std::string& r : names_.Routines) {
    if (IsGreekName(r)) continue;
    std::string n = r;
    if (!n.empty() && n.back() == '_') n.pop_back();
    if (!n.empty()) ReplaceCallName(t, n, "\\F{" + r + "}");
  }
  for (const std::string& e : names_.ExternalFunctions) {
    const std::string n = e.substr(0, e.find('_'));
    if (!n.empty()) ReplaceCallName(t, n, "\\F{" + Capitalised(n) + "}");
  }
  for (const std::string& e : names_.ExternalProcedures) {
    const std::string n = e.substr(0, e.find('_'));
    if (!n.empty()) ReplaceCallName(t, n, "\\F{" + UpperAscii(n) + "}");
  }
}

bool TLatexTranslator::Integrals(std::string& t, bool first) const {
  const char sep = names_.ListSeparator;
  ReplaceAll(t, std::string(1, sep) + " ", std::string(1, sep));
  if (first) {
    const size_t table = FindCI(t, "INTEGRALTABLE");
    if (table != std::string::npos) t.insert(table + 13, "\\  ");
  }
  auto findCall = [&](size_t from) {
    for (;;) {
      const size_t p = FindCI(t, "INTEGRAL \\LEFT(", from);
      if (p == std::string::npos || p == 0 || In(NameDelimiters, t[p - 1])) return p;
      from = p + 1;
    }
  };
  size_t p = findCall(0);
  if (p == std::string::npos) return false;
  // An integral inside the argument of another is done first.
  const size_t later = findCall(p + 1);
  if (later != std::string::npos) p = later;
  const size_t open = p + 14;
  const size_t close = MatchingBracket(t, open);
  if (close == std::string::npos) return false;
  const auto args = SplitArguments(ArgumentListText(t, open, close), sep, '[', ']');
  if (args.size() < 2) return false;
  std::string integrand = Trim(args[0]);
  std::string variable = Trim(args[1]);
  variable = variable.substr(0, variable.find(' '));
  if (HasPlusOrMinus(integrand)) integrand = "\\left[ " + integrand + " \\right]";
  std::string replacement;
  if (args.size() >= 4)
    replacement = "\\int_{" + Trim(args[2]) + "}^{" + Trim(args[3]) + "} " + integrand +
                  "\\mbox{\\ d}" + variable;
  else
    replacement = "\\int " + integrand + "\\mbox{\\ d}" + variable;
  t.replace(p, close - p + 1, replacement);
  return true;
}

void TLatexTranslator::SumsAndProducts(std::string& t, const std::string& name) const {
  const std::string pattern = "\\F{" + name + "}" + latexmark::CallOpen + " \\LEFT(";
  size_t p = 0;
  for (;;) {
    p = FindCI(t, pattern, p);
    if (p == std::string::npos) return;
    if (p == 0 || In(NameDelimiters, t[p - 1])) break;
    ++p;
  }
  const size_t open = p + pattern.size() - 1;
  const size_t close = MatchingBracket(t, open);
  if (close == std::string::npos) return;
  const auto args = SplitArguments(ArgumentListText(t, open, close), names_.ListSeparator, '{', '}');
  if (args.size() < 3 || args[1].find('=') == std::string::npos) return;
  std::string term = Trim(args[0]);
  if (HasPlusOrMinus(term)) term = "(" + term + ")";
  const std::string op = UpperAscii(name) == "SUM" ? "\\sum" : "\\prod";
  t.replace(p, close - p + 1,
            latexmark::CallOpen + op + " \\limits_{" + Trim(args[1]) + "}^{" + Trim(args[2]) +
                "} " + term);
}

void TLatexTranslator::ArgumentSpacing(std::string& t) const {
  size_t p = 0;
  for (int k = 0; k < 51; ++k) {
    p = t.find(names_.ListSeparator, p);
    if (p == std::string::npos) return;
    t.insert(p + 1, "\\ ");
    p += 3;
  }
}

void TLatexTranslator::PropertyFunctions(std::string& t) const {
  ReplaceAll(t, "\\sigma_LJ ", "sigma_LJ ");
  for (const std::string& name : names_.PropertyFunctions) {
    const std::string macro = "\\" + PropertyMacroName(name);
    const std::string pattern = UpperAscii(name) + " \\LEFT(";
    size_t from = 0;
    for (int k = 0; k < 26; ++k) {
      const size_t p = FindCI(t, pattern, from);
      if (p == std::string::npos) break;
      // Only a call of the function, not a longer name that ends like it.
      if (p > 0 && !In(NameDelimiters, t[p - 1]) && t[p - 1] != latexmark::CallOpen) {
        from = p + 1;
        continue;
      }
      t.replace(p, name.size(), macro);
      size_t a = t.find('(', p + macro.size()) + 1;
      if (a < t.size() && t[a] == ' ') ++a;
      size_t e = a;
      while (e < t.size() && t[e] != names_.ListSeparator && t[e] != latexmark::Dollar &&
             t[e] != ')' && t[e] != '\\' && t[e] != '_')
        ++e;
      const std::string substance = "\\F{" + t.substr(a, e - a) + "}";
      t.replace(a, e - a, substance);
      from = a + substance.size();
    }
  }
}

void TLatexTranslator::EscapeDollarBrace(std::string& t) { ReplaceAll(t, "$}", "\\$}"); }

void TLatexTranslator::WordNames(std::string& t) const {
  t += ' ';
  const std::string boundary = NameDelimiters + "\\_";
  std::string r;
  size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    if (c == '{') {
      std::string before = r;
      while (!before.empty() && before.back() == ' ') before.pop_back();
      if (!EndsWith(before, "\\frac")) {
        size_t j = MatchingBracket(t, i);
        if (j == std::string::npos) j = t.size() - 1;
        r += t.substr(i, j - i + 1);
        i = j + 1;
        continue;
      }
    } else if (c == '\\') {
      size_t j;
      if (t.compare(i, 4, "\\SC{") == 0) {
        j = MatchingBracket(t, i + 3);
        j = j == std::string::npos ? t.size() : j + 1;
      } else {
        j = t.find(' ', i);
        if (j == std::string::npos) j = t.size();
      }
      r += t.substr(i, j - i);
      i = j;
      continue;
    } else if (IsLetter(c)) {
      size_t j = i;
      while (j < t.size() && !In(boundary, t[j])) ++j;
      const std::string word = t.substr(i, j - i);
      const size_t close = t.find(']', j), open = t.find('[', j);
      const bool inSquare = close != std::string::npos && (open == std::string::npos || close < open);
      const bool endsAtBackslash = j < t.size() && t[j] == '\\';
      const bool afterBackslash = i > 0 && t[i - 1] == '\\';
      if (word.size() >= 2 && !afterBackslash && !endsAtBackslash && !inSquare)
        r += "\\V{" + word + "} ";
      else
        r += word;
      i = j;
      continue;
    }
    r += c;
    ++i;
  }
  t = std::move(r);
}

void TLatexTranslator::Derivatives(std::string& t) {
  static constexpr std::string_view d = "\\mbox{\\rm d}";
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != latexmark::Backslash) continue;
    t[i] = '/';
    if (i + 1 >= t.size() || t[i + 1] != 'd') continue;
    const size_t v = t.rfind("\\V{", i);
    if (v == std::string::npos || v + 3 >= i || t[v + 3] != 'd') continue;
    t.replace(i + 1, 1, d);
    t.erase(v + 3, 1);
    t.insert(v, d);
    i += d.size() - 1 + d.size() - 1;
  }
}

namespace {

// Removes the first "\left(" after the first Command and the "\right)" that
// closes it.
void RemoveBracketsAfter(std::string& t, const std::string& command) {
  const size_t p = t.find(command);
  if (p == std::string::npos) return;
  const size_t l = t.find("\\left(", p);
  if (l == std::string::npos) return;
  int depth = 1;
  size_t k = l + 6;
  while (k < t.size()) {
    if (t.compare(k, 6, "\\left(") == 0) {
      ++depth;
      k += 6;
    } else if (t.compare(k, 7, "\\right)") == 0) {
      if (--depth == 0) break;
      k += 7;
    } else {
      ++k;
    }
  }
  if (k >= t.size()) return;
  t.erase(k, 7);
  t.erase(l, 6);
}

}  // namespace

void TLatexTranslator::SquareRoots(std::string& t) { RemoveBracketsAfter(t, "\\sqrt"); }

void TLatexTranslator::AbsoluteValues(std::string& t) { RemoveBracketsAfter(t, "\\abs{"); }

void TLatexTranslator::NamedArguments(std::string& t) const {
  if (FindCI(t, "INTERPOLATE") != std::string::npos ||
      FindCI(t, "DIFFERENTIATE") != std::string::npos)
    return;
  const char sep = names_.ListSeparator;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != sep) continue;
    // The argument ends at the next separator or ")", or at a "}" that
    // closes a group opened before it: the separator of an index list (the
    // subscript of X[1,2] = 4) is no call's, and the "=" after that
    // subscript is the equation's, not a named argument's.
    size_t e = i + 1;
    for (int depth = 0; e < t.size() && t[e] != sep && t[e] != ')'; ++e) {
      if (t[e] == '{') ++depth;
      else if (t[e] == '}' && depth-- == 0) break;
    }
    const size_t eq = t.find('=', i + 1);
    if (eq == std::string::npos || eq >= e) continue;
    std::string name = t.substr(i + 1, eq - i - 1);
    ReplaceAll(name, "\\V", "");
    const std::string r = "\\mbox{" + name + "}";
    t.replace(i + 1, eq - i - 1, r);
    i += r.size();
  }
}

}  // namespace kov
