#include "core/DataText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextUtil.h"

namespace kov {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The line with every quoted text replaced by one letter: separators inside
// quotes are part of a text cell.
std::string Unquoted(const std::string& Line) {
  std::string out;
  char quote = 0;
  for (char c : Line) {
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out += 'q';
      continue;
    }
    out += c;
  }
  return out;
}

bool BetweenDigits(const std::string& S, size_t i) {
  return i > 0 && i + 1 < S.size() && IsDigit(S[i - 1]) && IsDigit(S[i + 1]);
}

// Evidence of decimal commas: some comma between digits and no point
// between digits in any line from First on.
bool CommaDecimals(const std::vector<std::string>& Lines, size_t First) {
  bool comma = false;
  for (size_t k = First; k < Lines.size(); ++k) {
    const std::string s = Unquoted(Lines[k]);
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '.' && BetweenDigits(s, i)) return false;
      if (s[i] == ',' && BetweenDigits(s, i)) comma = true;
    }
  }
  return comma;
}

// Blank-separated fields of S (at least two), each a number with exactly
// one comma, between digits, and no point.
bool BlankSeparatedCommaNumbers(const std::string& S) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < S.size()) {
    while (i < S.size() && S[i] == ' ') ++i;
    const size_t start = i;
    while (i < S.size() && S[i] != ' ') ++i;
    if (i > start) fields.push_back(S.substr(start, i - start));
  }
  if (fields.size() < 2) return false;
  bool any = false;
  for (const std::string& f : fields) {
    if (f.find('.') != std::string::npos) return false;
    const size_t n = static_cast<size_t>(std::count(f.begin(), f.end(), ','));
    if (n > 1) return false;
    if (n == 1) {
      if (!BetweenDigits(f, f.find(','))) return false;
      any = true;
    }
  }
  return any;
}

// Every comma of S is followed by digits and an exponent ("2,50000000E+00"):
// the mantissa of an exponential number written with a decimal comma. No
// spreadsheet splits a number so.
bool ExponentialCommaNumbers(const std::string& S) {
  if (S.find('.') != std::string::npos) return false;
  bool any = false;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] != ',') continue;
    if (i == 0 || !IsDigit(S[i - 1])) return false;
    size_t k = i + 1;
    while (k < S.size() && IsDigit(S[k])) ++k;
    if (k == i + 1 || k >= S.size() || (S[k] != 'E' && S[k] != 'e')) return false;
    any = true;
  }
  return any;
}

// "1,5": one value with one comma between digits, no sign of anything else.
bool LoneCommaNumber(const std::string& S) {
  size_t i = (!S.empty() && (S[0] == '-' || S[0] == '+')) ? 1 : 0;
  const size_t comma = S.find(',');
  if (comma == std::string::npos || comma == i || comma + 1 >= S.size()) return false;
  for (size_t k = i; k < S.size(); ++k)
    if (k != comma && !IsDigit(S[k])) return false;
  return true;
}

// "2,5E+03": an exponential number alone with a decimal comma.
bool LoneExponentialComma(const std::string& S) {
  const size_t e = S.find_first_of("Ee");
  if (e == std::string::npos || !LoneCommaNumber(S.substr(0, e))) return false;
  size_t k = e + 1;
  if (k < S.size() && (S[k] == '+' || S[k] == '-')) ++k;
  if (k >= S.size()) return false;
  for (; k < S.size(); ++k)
    if (!IsDigit(S[k])) return false;
  return true;
}

// "3", "-12": a whole number alone.
bool LoneWholeNumber(const std::string& S) {
  size_t i = (!S.empty() && (S[0] == '-' || S[0] == '+')) ? 1 : 0;
  if (i >= S.size()) return false;
  for (size_t k = i; k < S.size(); ++k)
    if (!IsDigit(S[k])) return false;
  return true;
}

// Some line from First on holds a comma between digits and some line a
// point between digits: in a file whose cells a ";", a TAB or blanks
// separate, one of them is a decimal separator and the other would be
// grouping, which no writer of such a file puts in ("1.5<TAB>1,500"): the
// file says two things.
bool CommaAndPointDecimals(const std::vector<std::string>& Lines, size_t First) {
  bool comma = false, point = false;
  for (size_t k = First; k < Lines.size(); ++k) {
    const std::string s = Unquoted(Lines[k]);
    for (size_t i = 0; i < s.size(); ++i) {
      if (!BetweenDigits(s, i)) continue;
      if (s[i] == ',') comma = true;
      if (s[i] == '.') point = true;
    }
    if (comma && point) return true;
  }
  return false;
}

// Some line from First on, split at its commas, has a cell of digits with
// blanks between them ("1 1,500.25"): blank-separated numbers whose commas
// stand inside them, which no list of values separated by commas holds.
bool BlankSeparatedInsideCommaCells(const std::vector<std::string>& Lines, size_t First) {
  for (size_t k = First; k < Lines.size(); ++k) {
    const std::string s = Unquoted(Lines[k]);
    size_t start = 0;
    while (start <= s.size()) {
      size_t end = s.find(',', start);
      if (end == std::string::npos) end = s.size();
      const std::string cell = TrimText(s.substr(start, end - start));
      for (size_t i = 1; i + 1 < cell.size(); ++i) {
        if (cell[i] != ' ' && cell[i] != '\t') continue;
        size_t j = i;
        while (j < cell.size() && (cell[j] == ' ' || cell[j] == '\t')) ++j;
        if (j < cell.size() && IsDigit(cell[i - 1]) && IsDigit(cell[j])) return true;
        i = j;
      }
      start = end + 1;
    }
  }
  return false;
}

TDataSeparators UndecidedSeparators(char Decimal, char List) {
  TDataSeparators undecided{Decimal, List};
  undecided.Undecided = true;
  return undecided;
}

// The lines from First on, the first of them "1,5" alone: what the file is
// (see RecogniseDataSeparators).
TDataSeparators LoneValueSeparators(const std::vector<std::string>& Lines, size_t First, int KnownColumns) {
  bool decimalCommas = false, twoColumns = false;
  for (size_t k = First; k < Lines.size(); ++k) {
    std::string s = Unquoted(Lines[k]);
    while (!s.empty() && s.back() == '\r') s.pop_back();
    s = TrimText(s);
    if (s.empty() || LoneCommaNumber(s)) continue;
    if (LoneWholeNumber(s) || LoneExponentialComma(s))
      decimalCommas = true;  // a line that a second column would leave short
    else
      twoColumns = true;  // a line that only columns separated by commas explain
  }
  if (decimalCommas && twoColumns) return UndecidedSeparators('.', ',');
  if (decimalCommas || (!twoColumns && (KnownColumns == 1 || KnownColumns == BlankOrTabLists))) return {',', ' '};
  return {'.', ','};
}

}  // namespace

TDataSeparators RecogniseDataSeparators(const std::vector<std::string>& Lines, size_t First, int KnownColumns) {
  size_t k = First;
  while (k < Lines.size() && TrimText(Lines[k]).empty()) ++k;
  TDataSeparators sep;
  if (k >= Lines.size()) return sep;
  std::string s = Unquoted(Lines[k]);
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
  if (s.find(';') != std::string::npos) {
    if (CommaAndPointDecimals(Lines, k)) return UndecidedSeparators(',', ';');
    return {',', ';'};
  }
  if (s.find('\t') != std::string::npos) {
    if (CommaAndPointDecimals(Lines, k)) return UndecidedSeparators('.', '\t');
    return {CommaDecimals(Lines, k) ? ',' : '.', '\t'};
  }
  if (s.find(',') != std::string::npos) {
    const std::string t = TrimText(s);
    if (BlankSeparatedCommaNumbers(t) || ExponentialCommaNumbers(t)) {
      if (CommaAndPointDecimals(Lines, k)) return UndecidedSeparators(',', ' ');
      return {',', ' '};
    }
    if (LoneCommaNumber(t)) return LoneValueSeparators(Lines, k, KnownColumns);
    if (BlankSeparatedInsideCommaCells(Lines, k)) return UndecidedSeparators('.', ',');
    return {'.', ','};
  }
  if (CommaAndPointDecimals(Lines, k)) return UndecidedSeparators('.', ' ');
  return {CommaDecimals(Lines, k) ? ',' : '.', ' '};
}

std::string PointFormOf(const std::string& Token, char Decimal) {
  std::string t = TrimText(Token);
  if (Decimal == ',') std::replace(t.begin(), t.end(), ',', '.');
  return t;
}

bool ReadDataNumber(const std::string& Token, char Decimal, Extended& X) {
  const std::string t = PointFormOf(Token, Decimal);
  if (t.empty()) return false;
  std::string up = t;
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (up == "INF" || up == "+INF") {
    X = InfinityValue;
    return true;
  }
  if (up == "-INF") {
    X = -InfinityValue;
    return true;
  }
  return TryParsePointNumber(t, X);
}

}  // namespace kov

namespace kov {

bool IsValidUtf8(const std::string& Bytes) {
  size_t i = 0;
  const size_t n = Bytes.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(Bytes[i]);
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
    else return false;
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(Bytes[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::string FileTextAsUtf8(const std::string& Bytes) {
  if (IsValidUtf8(Bytes)) return Bytes;
  // Line by line: an older file may hold a name in UTF-8 beside a text in
  // Windows-1252.
  std::string out;
  size_t start = 0;
  while (start < Bytes.size()) {
    size_t end = Bytes.find('\n', start);
    end = end == std::string::npos ? Bytes.size() : end + 1;
    const std::string line = Bytes.substr(start, end - start);
    out += IsValidUtf8(line) ? line : TextToUtf8(line);
    start = end;
  }
  return out;
}

void ConvertLineSeparators(std::string& Line) {
  if (Settings.DecimalSeparator == Settings.FileDecimalSeparator) return;
  // Texts in quotes (strings, "..." comments) and comments in braces keep
  // their characters: a string means what its writer typed. The conversion
  // keeps the length, so the masked characters go back where they were.
  std::string masked = Line;
  char quote = 0;
  int braces = 0;
  for (size_t i = 0; i < Line.size(); ++i) {
    const char c = Line[i];
    bool inside = quote != 0 || braces > 0;
    if (quote) {
      if (c == quote) quote = 0;
    } else if (braces > 0) {
      if (c == '{') ++braces;
      else if (c == '}') --braces;
    } else if (c == '\'' || c == '"') {
      quote = c;
      inside = true;
    } else if (c == '{') {
      braces = 1;
      inside = true;
    }
    if (inside) masked[i] = 'q';
  }
  ConvertDecimalSeparators(masked);
  for (size_t i = 0; i < Line.size(); ++i)
    if (masked[i] == 'q' && Line[i] != 'q') masked[i] = Line[i];
  Line = masked;
}

}  // namespace kov
