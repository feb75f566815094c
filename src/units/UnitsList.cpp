/*
 * Keeps the chain of known units and reads unit strings such as kJ/kg-K into a factor and
 * dimension exponents. The chain is filled from the text of the units file or from a binary block.
 * A string is cut into terms by ParseUnitString, each term into flat sequences, and each name is
 * looked up in an upper-case cache that is rebuilt after the chain changes. Failures travel in the
 * shared Run.ErrorCode, so the parsers must start with it at 0 and their results count only while
 * it stays 0. The unit system settings are set and tested at the end.
 */
#include "units/UnitsList.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>

#include "core/BinaryIO.h"
#include "core/CheckedMath.h"
#include "core/FunctionTable.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/TextUtil.h"
#include "units/UnitTables.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// The owner of the records of the list (a deque keeps them in place as it
// grows); the chain's links are plain pointers into it.
std::deque<TUnitRec>& UnitRecords() { return UnitTables.UnitRecords; }

// Stands for the minus of an exponent. ExpandFractionExponent writes it, and the parsers accept it
// beside the ordinary hyphen.
constexpr char UnaryMinus = '\xC0';
constexpr int HelpUnknownUnit = 182;
constexpr int HelpInconsistentUnits = 181;

TUpperNameCache& UpperNames() { return UnitTables.UpperNames; }
// The cache holds pointers to records, so any change to the chain must pass through here before
// the next lookup.
void InvalidateNames() { UpperNames().Valid = false; }
// Names are stored in chain order. The lookup relies on this when a name is listed twice, since
// its search direction decides which record wins.
void BuildNames() {
  auto& c = UpperNames();
  c.Names.clear();
  for (TUnitRec* r = UnitTables.UnitsList; r; r = r->Next)
    c.Names.emplace_back(UnitUpper(r->Name), r);
  c.Valid = true;
}

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

std::string TrimLeftBlanks(const std::string& s) {
  size_t a = 0;
  while (a < s.size() && IsBlankChar(s[a])) ++a;
  return s.substr(a);
}

void ReplaceAll(std::string& s, const std::string& find, const std::string& repl) {
  // An empty search text would be found again at the same place without end.
  if (find.empty()) return;
  size_t p = 0;
  while ((p = s.find(find, p)) != std::string::npos) {
    s.replace(p, find.size(), repl);
    // The search goes on behind the replacement, so text just inserted is not replaced again.
    p += repl.size();
  }
}

int CountChar(const std::string& s, char c) {
  int n = 0;
  for (char x : s) n += x == c;
  return n;
}

// Reads a number written with a point as decimal separator, whatever the
// user's separator is (exponents inside unit strings are always so written).
bool ReadPointNumber(const std::string& text, Extended& value) {
  std::string t = TrimBlanks(text);
  if (t.empty()) return false;
  const char* first = t.data();
  const char* last = t.data() + t.size();
  // A leading plus is refused, while a leading minus is read as part of the number. Value stays
  // unchanged on every failure.
  if (*first == '+') return false;
  long double v = 0;
  auto r = std::from_chars(first, last, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != last) return false;
  value = v;
  return true;
}

// Fixed notation with Decimals decimals and a point, no grouping.
std::string PointFixedText(Extended x, int decimals) {
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long double>(x),
                         std::chars_format::fixed, decimals);
  // A number too long for the buffer gives "0" instead of a cut-off text.
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

// The text is composed at once from the current message parameters, so SetMessageParam has to come
// before this call.
void SetComposedError(int code) {
  Run.ErrorCode = code;
  Run.ErrorText = MessageText(code);
}

// ---- Units file ------------------------------------------------------------------

// Reads the exponents of a dimension line from the text after its "(".
void ReadDimensionExponents(const std::string& text, TDimensions& e) {
  e.fill(0);
  std::string t = TrimLeftBlanks(UnitUpper(text));
  int sign = 1;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c == '/') {
      // A slash flips the sign for the letters after it: a letter with ^2 behind one slash gets
      // -2, and a second slash would count upwards again.
      sign = -sign;
      continue;
    }
    const char* slot = std::strchr(DimensionLetters, c);
    // strchr also finds the closing zero of the letter table, so a zero character must be refused
    // by itself or it would index past the last dimension.
    if (c == '\0' || slot == nullptr) continue;
    int exponent = 1;
    // The exponent is a single digit. Without ^ and a digit the letter counts once, and a repeated
    // letter adds up.
    if (i + 2 < t.size() && t[i + 1] == '^' && IsDigitChar(t[i + 2])) {
      exponent = t[i + 2] - '0';
      i += 2;
    }
    e[slot - DimensionLetters] += sign * exponent;
  }
}

void ReportUnitsFileError(int code, const std::string& p1, const std::string& p2) {
  SetMessageParam(1, p1);
  SetMessageParam(2, p2);
  Run.ErrorText = MessageText(code);
  DisplayMessage(Run.ErrorText, 0, true);
  // The message has been shown, so the code is cleared and the program goes on with the units read
  // so far.
  Run.ErrorCode = 0;
}

}  // namespace

// Changes the letters a to z and leaves every other byte alone, independent of the locale. Cached
// names and looked-up names must both pass through here to match.
std::string UnitUpper(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// ---- The list -----------------------------------------------------------------------

TUnitRec* AppendUnit(const std::string& name, Extended factor, const TDimensions& exps,
                     const std::string& dimensionName) {
  TUnitRec* r = &UnitRecords().emplace_back();
  // Names are cut to UnitNameLength, the same limit the unit block writes.
  r->Name = name.substr(0, UnitNameLength);
  r->Factor = factor;
  r->Exponents = exps;
  r->DimensionName = dimensionName.substr(0, UnitNameLength);
  // The old tail is needed for both links, so it is read before UnitsListTail moves on to the new
  // record.
  r->Prev = UnitTables.UnitsListTail;
  if (UnitTables.UnitsListTail)
    UnitTables.UnitsListTail->Next = r;
  else
    UnitTables.UnitsList = r;
  UnitTables.UnitsListTail = r;
  InvalidateNames();
  return r;
}

void FreeUnitsList() {
  // Clearing the records leaves every pointer to them dangling, so the chain's ends and the name
  // cache are reset in the same call. Callers must not keep a TUnitRec pointer across it.
  UnitRecords().clear();
  UnitTables.UnitsList = nullptr;
  UnitTables.UnitsListTail = nullptr;
  InvalidateNames();
}

int UnitsCount() {
  int n = 0;
  for (TUnitRec* r = UnitTables.UnitsList; r; r = r->Next) ++n;
  return n;
}

// Checks the shape of the number by hand before converting: sign, digits with at most one decimal
// mark, optional exponent. Value is written only on success.
bool ReadDataFileNumber(const std::string& text, Extended& value) {
  const std::string t = TrimBlanks(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  int digits = 0;
  bool mark = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if ((c == '.' || c == Settings.DecimalSeparator) && !mark) {
      mark = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t first = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    // An exponent letter needs at least one digit behind it, so "1E" and "1E+" are refused.
    if (i == first) return false;
  }
  // Anything left over, such as a unit or a remark after the number, makes the whole text invalid.
  if (i != t.size()) return false;
  std::string local;
  LocalizeDecimalPoint(t, local);
  bool ok = false;
  const Extended x = TextToValue(local, ok);
  // The blank value and infinity are markers, not numbers a file may define.
  if (!ok || !std::isfinite(x) || std::fabs(x) >= BlankValue) return false;
  value = x;
  return true;
}

// Reads headings that start with $ and give a dimension, each followed by lines with a name and a
// factor. A unit takes the dimension of the last heading above it. The old list is dropped first,
// even when the new text yields no units.
void ReadUnitsText(const std::string& fileText) {
  FreeUnitsList();
  // A copy saved as UTF-8 is converted; otherwise the text is Windows-1252.
  std::string text = Utf8ToText(fileText);
  bool haveDimension = false;
  std::string dimensionName;
  TDimensions dims{};
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string raw = text.substr(pos, eol - pos);
    // When the last line has no line feed, this passes the end of the text and stops the loop.
    pos = eol + 1;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (raw.size() > 255) raw.resize(255);
    std::string line = TrimLeftBlanks(raw);
    if (line.empty()) continue;
    if (line[0] == '$') {
      size_t open = line.find('(');
      if (open == std::string::npos) {
        dimensionName = line.substr(1);
        dims.fill(0);
      } else {
        // The name is what stands between $ and the parenthesis: in "$Force(" the parenthesis is
        // at 6, so five characters are taken. A heading without a parenthesis gets all exponents
        // 0.
        dimensionName = line.substr(1, open - 1);
        ReadDimensionExponents(line.substr(open + 1), dims);
      }
      dimensionName = dimensionName.substr(0, UnitNameLength);
      haveDimension = true;
      continue;
    }
    // Lines before the first heading have no dimension to belong to and are skipped.
    if (!haveDimension) continue;
    // A unit whose name starts with $ is written "#$" in the file. The replacement must follow the
    // heading test, or such a line would be taken for a heading.
    ReplaceAll(line, "#$", "$");
    if (line[0] == '}') continue;
    // A tab separates the name from its factor as a blank does: units files
    // kept in editors that turn blanks into tabs would otherwise lose every
    // unit from that line on.
    size_t blank = line.find_first_of(" \t");
    // A bad line is reported and ends the reading: the units of the lines
    // before it stay, as the constants file does.
    if (blank == std::string::npos) {
      ReportUnitsFileError(msgUnitsFileFormat, line, "");
      break;
    }
    std::string name = line.substr(0, blank);
    std::string factorText = TrimLeftBlanks(line.substr(blank + 1));
    Extended factor = 1;
    if (!ReadDataFileNumber(factorText, factor)) {
      ReportUnitsFileError(msgNotANumber, factorText, raw);
      break;
    }
    AppendUnit(name, factor, dims, dimensionName);
  }
}

void LoadUnitsDatabase(const std::string& folder) {
  // In this mode the units come from a block inside a program file, and the folder is not looked
  // at.
  if (Run.DistributableMode) {
    LoadUnitBlockFromFile(UnitTables.BundleProgramFile, UnitTables.BundleUnitBlockOffset);
    return;
  }
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += UnitsFileName;
  // Without a units file the present list stays as it is. It is cleared only once ReadUnitsText
  // runs.
  if (!FileExistsOnPath(path)) return;
  std::vector<uint8_t> bytes;
  int io = 0;
  if (!ReadFileBytes(path, bytes, io)) return;  // exists but cannot be opened: skipped
  ReadUnitsText(std::string(bytes.begin(), bytes.end()));
}

namespace {

// A unit as the unit block stores it. The links only mark the chain's ends
// for a reader; their values are ignored.
struct TStoredUnit {
  std::string Name;
  Extended Factor = 1;
  TDimensions Exponents{};
  std::string DimensionName;
  int32_t NextLink = 0, PrevLink = 0;
};

// The one field list of a stored unit, for the writer and the reader.
template <class IO, class U>
void StoredUnitFields(IO& io, U& u) {
  // The order and width of these fields are the stored format, and both directions share them. A
  // change here makes existing blocks unreadable.
  io.Text(u.Name, UnitNameLength);
  io.Real(u.Factor);
  for (auto& x : u.Exponents) io.Real(x);
  io.Text(u.DimensionName, UnitNameLength);
  io.Int32(u.NextLink);
  io.Int32(u.PrevLink);
}

}  // namespace

void WriteUnitBlock(TByteWriter& w) {
  int n = UnitsCount();
  // The count is a 16-bit number, so it is capped at 32767. The loop below stops at the same
  // limit, which keeps the count equal to the records written.
  w.I16(static_cast<int16_t>(n > 32767 ? 32767 : n));
  int index = 0;
  for (TUnitRec* r = UnitTables.UnitsList; r && index < 32767; r = r->Next) {
    ++index;
    // Links are written as positions from 1, with 0 for none. Three units get next and previous
    // links of 2 and 0, 3 and 1, 0 and 2.
    const TStoredUnit u{r->Name, r->Factor, r->Exponents, r->DimensionName,
                        r->Next ? index + 1 : 0, r->Prev ? index - 1 : 0};
    StoredUnitFields(w, u);
  }
}

bool ReadUnitBlock(TByteReader& r) {
  int16_t count = r.I16();
  // The old list is still intact here, so a block without a readable count changes nothing.
  if (r.Failed()) return false;
  FreeUnitsList();
  for (int k = 0; k < count; ++k) {
    // A block that ends early keeps the complete records before the break, and the result is still
    // true.
    if (!r.Has(UnitRecordSize)) break;
    TStoredUnit u;
    StoredUnitFields(r, u);
    if (r.Failed()) break;
    // Appending builds new links in reading order, which is why the stored ones can be ignored.
    AppendUnit(u.Name, u.Factor, u.Exponents, u.DimensionName);
  }
  return true;
}

bool LoadUnitBlockFromFile(const std::string& name, int64_t offset) {
  std::vector<uint8_t> bytes;
  int io = 0;
  // A negative offset is tested before the cast to unsigned, which would turn it into a huge
  // number. On failure the present list is kept.
  if (name.empty() || !ReadFileBytes(name, bytes, io) || offset < 0 ||
      static_cast<uint64_t>(offset) > bytes.size()) {
    ThrottledBeep();
    return false;
  }
  TByteReader r(bytes.data() + offset, bytes.size() - static_cast<size_t>(offset));
  return ReadUnitBlock(r);
}

// ---- Unit strings ---------------------------------------------------------------------

Extended LookupUnitName(const std::string& rawName, TDimensions& exps) {
  // Returns the factor and fills the exponents of one name, which must already be in upper case
  // because the cache is. An empty name counts as the factor 1 without dimensions.
  exps.fill(0);
  std::string name;
  for (char c : rawName)
    if (c != '(' && c != ')') name += c;
  name = TrimBlanks(name);
  if (name.empty()) return 1;
  auto& cache = UpperNames();
  if (!cache.Valid) BuildNames();
  const TUnitRec* found = nullptr;
  // For a name listed twice, the ordinary search takes the first record and the reverse search the
  // last. UnitConversionFactor switches this flag for its second attempt.
  if (UnitTables.ReverseUnitSearch == 0) {
    for (auto& [upper, rec] : cache.Names)
      if (upper == name) {
        found = rec;
        break;
      }
  } else {
    for (auto it = cache.Names.rbegin(); it != cache.Names.rend(); ++it)
      if (it->first == name) {
        found = it->second;
        break;
      }
  }
  if (found) {
    exps = found->Exponents;
    return found->Factor;
  }
  // DIM passes as a dimensionless unit without needing a record. Any other unknown name also
  // returns 1, so callers have to look at the error code to tell them apart.
  if (name != "DIM") {
    SetMessageParam(1, name);
    SetComposedError(name.find('*') != std::string::npos ? msgUnknownUnitUseHyphen : msgUnknownUnit);
    Run.PendingHelpContext = HelpUnknownUnit;
  }
  return 1;
}

namespace {

void AddDims(TDimensions& a, const TDimensions& b, Extended sign) {
  for (int i = 0; i < DimensionCount; ++i) a[i] += sign * b[i];
}

// A flat sequence of names (no parentheses): "kJ/kg-K", "ft3", "m^-2".
Extended ParseUnitSequence(const std::string& sequence, TDimensions& exps) {
  bool denominator = false;
  std::string s = sequence;
  if (!s.empty() && s[0] == '/') {
    // A leading slash puts the sequence below the line from the start. ParseUnitTerm adds one to
    // pass a group that stands in the denominator.
    denominator = true;
    s.erase(0, 1);
  }
  if (s.empty()) return 1;
  {
    int count = 0, depth = 0;
    for (char c : s) {
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) count = 0;
      } else if (c == '/') {
        // A second slash is ambiguous and refused, as in kJ/kg/K. The leading slash was removed
        // before and does not count.
        if (++count >= 2) {
          SetComposedError(msgOneDivisionPerTerm);
          return 1;
        }
      }
    }
  }
  std::string blanksRemoved;
  for (char c : s)
    if (c != ' ') blanksRemoved += c;
  s = blanksRemoved;
  const std::string original = s;
  // The added hyphen ends the last name, so the loop needs no separate step for it.
  s += '-';
  Extended factor = 1;
  bool negative = false;

  // Enters one finished name into the running result. A power applies to the factor and to the
  // exponents alike, and nothing is entered when the lookup fails.
  auto enter = [&](const std::string& name, Extended power, bool inDenominator) {
    TDimensions u{};
    Extended f = LookupUnitName(name, u);
    if (Run.ErrorCode != 0) return;
    if (power != 1) {
      f = PowerOf(f, power);
      for (Extended& x : u) x *= power;
    }
    if (inDenominator) {
      factor /= f;
      AddDims(exps, u, -1);
    } else {
      factor *= f;
      AddDims(exps, u, 1);
    }
  };

  // The text before position i is the name being collected, and each entered piece is cut from the
  // front. In "kJ/kg-K" the slash enters KJ above the line, then the hyphens enter KG and K, both
  // below it.
  size_t i = 0;
  while (i < s.size() && Run.ErrorCode == 0) {
    char c = s[i];
    if (c == '*' || c == '-' || c == MiddleDotChar || c == UnaryMinus) {
      std::string name = UnitUpper(s.substr(0, i));
      // A hyphen directly before a digit is the sign of an exponent, not a separator. "m^-2" loses
      // its ^, then its hyphen, and enters M with power 2 in the denominator.
      if (i + 1 < s.size() && (IsDigitChar(s[i + 1]) || s[i + 1] == Settings.DecimalSeparator)) {
        negative = true;
        s.erase(i, 1);
        continue;
      }
      // The name is empty when a power was entered just before, as at the hyphen of "m2-K".
      if (!name.empty()) enter(name, 1, denominator);
      s.erase(0, i + 1);
      negative = false;
      i = 0;
    } else if (c == '/') {
      std::string name = UnitUpper(TrimBlanks(s.substr(0, i)));
      if (!name.empty()) enter(name, 1, denominator);
      s.erase(0, i + 1);
      // The side is flipped, not set. A group kg/K below the line arrives as "/kg/K", so KG goes
      // to the denominator and K back to the numerator.
      denominator = !denominator;
      i = 0;
    } else if (c == '^') {
      negative = false;
      s.erase(i, 1);
    } else if (IsDigitChar(c) || c == '.') {
      std::string name = UnitUpper(s.substr(0, i));
      size_t j = i;
      while (j < s.size() && (IsDigitChar(s[j]) || s[j] == '.')) ++j;
      char next = j < s.size() ? s[j] : '-';
      // A number is a power only when a separator follows it. In "ft3" the added hyphen follows
      // the 3, so FT gets power 3.
      if (next != '*' && next != '-' && next != '/' && next != '^' && next != ' ' &&
          next != MiddleDotChar) {
        i = j;  // digits inside a name (mmH2O, in.H2O)
        continue;
      }
      std::string run = s.substr(i, j - i);
      if (!name.empty()) {
        Extended power = 0;
        // Reached with a run such as "1.2.3". The message names its first character that is not a
        // digit and shows the text without the added hyphen.
        if (!ReadPointNumber(run, power)) {
          size_t bad = run.find_first_not_of("0123456789");
          SetMessageParam(1, std::string(1, bad == std::string::npos ? run[0] : run[bad]));
          SetMessageParam(2, s.substr(0, s.size() - 1));
          Run.ErrorCode = msgIllegalCharacter;
          Run.ErrorText = MessageText(msgIllegalCharacter);
          return 1;
        }
        enter(name, power, denominator || negative);
        s.erase(0, j);
        i = 0;
      } else if (s[j - 1] == '1') {
        s.erase(j - 1, 1);  // a bare 1 (as in 1/s) stands for nothing
      } else {
        SetMessageParam(1, original);
        SetComposedError(msgBadUnitSpecification);
        return 1;
      }
    } else {
      ++i;
    }
  }
  return factor;
}

// Replaces the "^(" at P by the value of the fraction inside the parentheses,
// so that m^(1/2) reads as m^0.50000.
void ExpandFractionExponent(std::string& t, size_t p) {
  size_t close = t.find(')', p + 2);
  if (close == std::string::npos) {
    Run.ErrorCode = msgUnmatchedParentheses;
    return;
  }
  std::string inner = TrimLeftBlanks(t.substr(p + 2, close - p - 2));
  // With no slash the divisor is 1, so ^(2) is read as 2/1.
  std::string num = inner, den = "1";
  size_t slash = inner.find('/');
  if (slash != std::string::npos) {
    num = inner.substr(0, slash);
    den = inner.substr(slash + 1);
  }
  Extended n = BlankValue, d = BlankValue;
  bool ok = ReadPointNumber(num, n);
  ok = ReadPointNumber(den, d) && ok;
  // A zero divisor is reported like unreadable text, before the division is made.
  if (!ok || d == 0) {
    Run.ErrorCode = msgSyntaxErrorShort;
    return;
  }
  // Five decimals are kept, so (1/3) becomes 0.33333 and such an exponent is only approximate.
  std::string value = PointFixedText(n / d, 5);
  if (!value.empty() && value[0] == '-') value[0] = UnaryMinus;
  t = t.substr(0, p + 1) + value + t.substr(close + 1);
}

// One term of a unit string: names, at most one parenthesised group and the
// group's exponent.
Extended ParseUnitTerm(std::string t, TDimensions& exps) {
  // Fills the exponents of this term alone. The caller adds them to its total and multiplies the
  // factors.
  exps.fill(0);
  if (CountChar(t, '(') != CountChar(t, ')')) {
    Run.ErrorCode = msgUnitParentheses;
    return 1;
  }
  // A single enclosing pair is dropped, so "(kJ/kg)" is read as a flat sequence. The count keeps
  // "(a)(b)" from losing its outer signs.
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')' && CountChar(t, '(') == 1)
    t = t.substr(1, t.size() - 2);
  size_t p;
  // Fraction exponents go first, because their parentheses would otherwise be taken for the group
  // searched for next. Each pass removes one "^(" or sets an error, so the loop ends.
  while (Run.ErrorCode == 0 && (p = t.find("^(")) != std::string::npos)
    ExpandFractionExponent(t, p);
  if (Run.ErrorCode != 0) return 1;
  size_t open = t.find('(');
  if (open == std::string::npos) return ParseUnitSequence(t, exps);

  Extended factor = 1;
  bool inDenominator = false;
  // Names before the group are read by themselves. With the head "kg/", KG is entered above the
  // line and the closing slash puts the group below it.
  if (open > 0) {
    std::string head = TrimBlanks(t.substr(0, open));
    if (!head.empty() && head[0] == '/') inDenominator = true;
    if (!head.empty() && (head[0] == '-' || head[0] == '*')) head.erase(0, 1);
    if (!head.empty()) {
      factor *= ParseUnitSequence(head, exps);
      if (Run.ErrorCode != 0) return 1;
      if (head.back() == '/') inDenominator = true;
    }
  }
  size_t close = t.find(')', open + 1);
  if (close == std::string::npos) {
    Run.ErrorCode = msgUnitParentheses;
    return 1;
  }
  // One level of grouping is supported, so an opening sign before the closing one is an error.
  if (t.find('(', open + 1) < close) {
    Run.ErrorCode = msgNestedUnitParentheses;
    return 1;
  }
  TDimensions group{};
  Extended groupFactor =
      ParseUnitSequence((inDenominator ? "/" : "") + t.substr(open + 1, close - open - 1), group);
  if (Run.ErrorCode != 0) return 1;
  std::string rest = TrimLeftBlanks(t.substr(close + 1));
  if (!rest.empty() && rest[0] == '^') {
    static const char runChars[] = "1234567890.()-\xC0";
    size_t k = 1;
    while (k < rest.size() && std::memchr(runChars, rest[k], sizeof runChars - 1)) ++k;
    std::string exponentText = rest.substr(1, k - 1);
    if (k + 1 == rest.size()) exponentText += rest[k];
    if (CountChar(exponentText, '(') != CountChar(exponentText, ')')) {
      Run.ErrorCode = msgUnmatchedParentheses;
      return 1;
    }
    if (exponentText.size() >= 2 && exponentText.front() == '(' && exponentText.back() == ')')
      exponentText = exponentText.substr(1, exponentText.size() - 2);
    if (!exponentText.empty() && exponentText[0] == UnaryMinus) exponentText[0] = '-';
    Extended power = 0;
    if (!ReadPointNumber(exponentText, power)) {
      SetMessageParam(1, rest.substr(1));
      SetMessageParam(2, t);
      Run.ErrorCode = msgNotANumber;
      return 1;
    }
    // The exponent applies to the whole group: (m/s)^2 squares the factor and doubles both
    // exponents.
    groupFactor = PowerOf(groupFactor, power);
    for (Extended& x : group) x *= power;
    rest.clear();
  }
  factor *= groupFactor;
  AddDims(exps, group, 1);
  if (!rest.empty()) factor *= ParseUnitSequence(rest, exps);
  return factor;
}

// At most one "/" per stretch without parentheses between.
void CheckDivisionSigns(const std::string& s) {
  int count = 0, depth = 0;
  bool openedSinceSlash = false;
  for (char c : s) {
    if (c == '(') {
      ++depth;
      openedSinceSlash = true;
    } else if (c == ')') {
      if (--depth == 0) count = 0;
    } else if (c == '/') {
      // A parenthesis opened since the last slash starts a new count, so kJ/(kg/K) passes while
      // kJ/kg/K fails.
      if (openedSinceSlash) count = 0;
      openedSinceSlash = false;
      if (++count > 1) {
        Run.ErrorCode = msgOneDivisionPerTerm;
        return;
      }
    }
  }
}

// The preparation of a CONVERT argument: quotes removed, "*" between names
// read as a hyphen.
void PrepareConversionArgument(std::string& s) {
  RemoveQuotes(s);
  if (Run.ErrorCode != 0 || s.size() < 3) return;
  // A star between two groups keeps its meaning as a product of terms, and other inner stars
  // become hyphens: kg*m turns into kg-m, (kJ)*(kg) stays. The first and last characters are left
  // alone.
  for (size_t i = 1; i + 1 < s.size(); ++i)
    if (s[i] == '*' && !(s[i - 1] == ')' && s[i + 1] == '(')) s[i] = '-';
}

std::string WithPlainMinus(std::string s) {
  for (char& c : s)
    if (c == UnaryMinus) c = '-';
  return s;
}

std::string StripEnclosingBrackets(const std::string& s) {
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') return s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

// Returns the product of the factors of all terms and sums their exponents. The order of the
// rewriting steps before the loop matters, because each works on signs the previous one left. An
// error set before the call makes it return 1 with all exponents 0.
Extended ParseUnitString(const std::string& text, TDimensions& exponents) {
  std::string s = StripNameMarkup(text);
  if (s.size() > UnitStringLength) s.resize(UnitStringLength);
  exponents.fill(0);
  Extended factor = 1;
  for (char& c : s)
    if (c == MiddleDotChar) c = '-';
  // A hyphen before a group is a product, and the term loop below splits at stars, not at hyphens.
  ReplaceAll(s, "-(", "*(");
  for (char& c : s)
    if (c == UnaryMinus) c = '-';
  // Text before the first group gets its own parentheses, leaving out the sign in between:
  // "kJ/(kg-K)" becomes "(kJ)/(kg-K)", read as the terms "(kJ)" and "/(kg-K)". A parenthesis after
  // ^ belongs to an exponent and is left alone.
  size_t p = s.find('(');
  if (p != std::string::npos && p >= 1 && s[p - 1] != '^')
    s = "(" + s.substr(0, p - 1) + ")" + s.substr(p - 1);
  CheckDivisionSigns(s);
  if (Run.ErrorCode != 0) return factor;

  std::string rest = s;
  while (!rest.empty() && Run.ErrorCode == 0) {
    std::string term;
    int depth = 0;
    bool split = false;
    for (size_t i = 0; i < rest.size(); ++i) {
      char c = rest[i];
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) {
          size_t end = i + 1;
          if (end < rest.size() && rest[end] == '^') {
            // Steps over ^ and the character after it before looking for the end, so the opening
            // sign of an exponent like ^(1/2) does not end the term.
            end = std::min(rest.size(), end + 2);
            while (end < rest.size() && rest[end] != '*' && rest[end] != '(') ++end;
          }
          term = rest.substr(0, end);
          rest = rest.substr(end);
          split = true;
          break;
        }
      } else if (c == '*' && depth == 0) {
        term = rest.substr(0, i);
        rest = rest.substr(i + 1);
        split = true;
        break;
      }
    }
    if (!split) {
      term = rest;
      rest.clear();
    }
    TDimensions e{};
    Extended f = ParseUnitTerm(term, e);
    if (Run.ErrorCode != 0) break;
    factor *= f;
    AddDims(exponents, e, 1);
  }
  if (Run.ErrorCode == 0 && CountChar(s, '(') > CountChar(s, ')'))
    Run.ErrorCode = msgUnitParentheses;
  return factor;
}

// The angle exponent is left out, so units that differ by an angle alone can be converted. The
// other exponents are compared exactly, without a tolerance.
bool SameDimensionsExceptAngle(const TDimensions& a, const TDimensions& b) {
  for (int i = 0; i < DimensionCount; ++i)
    if (i != dsAngle && a[i] != b[i]) return false;
  return true;
}

void UnitConversionFactor(const std::string& fromUnits, const std::string& toUnits,
                          Extended& factor, std::string& factorText) {
  // Does nothing when an error is already pending, and then leaves both outputs untouched.
  if (Run.ErrorCode != 0) return;
  std::string from = StripEnclosingBrackets(fromUnits);
  std::string to = StripEnclosingBrackets(toUnits);
  // Copies for the message are taken before the preparation turns stars into hyphens.
  const std::string fromShown = WithPlainMinus(from), toShown = WithPlainMinus(to);
  UnitTables.ReverseUnitSearch = 0;
  PrepareConversionArgument(from);
  if (Run.ErrorCode != 0) return;
  TDimensions e1{}, e2{};
  Extended f1 = ParseUnitString(from, e1);
  if (Run.ErrorCode != 0) return;
  PrepareConversionArgument(to);
  if (Run.ErrorCode != 0) return;
  Extended f2 = ParseUnitString(to, e2);
  if (Run.ErrorCode != 0) return;
  if (!SameDimensionsExceptAngle(e1, e2)) {
    // The message describes the ordinary reading of both strings.
    const std::string d1 = DimensionText(e1), d2 = DimensionText(e2);
    // Names listed twice (oz, ton, minute) get their alternative meaning.
    UnitTables.ReverseUnitSearch = 1;
    // The first retry pairs the alternative reading of the source with the ordinary reading of the
    // target. If that fails, the target is read in reverse too.
    f1 = ParseUnitString(from, e1);
    bool ok = Run.ErrorCode == 0 && SameDimensionsExceptAngle(e1, e2);
    if (!ok) {
      // The failed retry may have left an error, which would stop the next parse at once.
      Run.ErrorCode = 0;
      f2 = ParseUnitString(to, e2);
      ok = Run.ErrorCode == 0 && SameDimensionsExceptAngle(e1, e2);
    }
    // The flag is shared by all lookups, so it goes back to 0 on success and on failure.
    UnitTables.ReverseUnitSearch = 0;
    if (!ok) {
      SetMessageParam(1, fromShown);
      SetMessageParam(2, d1);
      SetMessageParam(3, toShown);
      SetMessageParam(4, d2);
      Run.ErrorCode = msgInconsistentUnits;
      Run.PendingHelpContext = HelpInconsistentUnits;
      factor = 1;
      factorText = "1";
      return;
    }
  }
  // Both factors lead to the same base, so their quotient converts from the first to the second
  // unit: 1000 and 10 give 100.
  factor = f1 / f2;
  RemoveThousandsSep(FactorText(factor), factorText);
}

std::string FactorText(Extended x) {
  Extended ax = std::fabs(x);
  int d;
  // Zero and very small values are caught here, because the logarithm of zero has no finite value.
  // They are written in exponential form further down.
  if (ax <= 0.0001L) {
    d = 1;
  } else {
    // Chooses decimals for about nine significant digits, since dividing by 2.3025 turns the
    // natural into the decimal logarithm. For 101.325 this is 9 - 2.006, cut to 6 decimals.
    // Results outside 0 to 9 are set to 9.
    Extended v = std::trunc(9 - std::log(ax) / 2.3025L);
    d = v > 9 || v < 0 ? 9 : static_cast<int>(v);
  }
  std::string s;
  FloatToText(s, MakeFormat(fkFixed, static_cast<int16_t>(d)), x);
  // Trailing zeros go after the decimal separator of either convention.
  if (s.find('.') != std::string::npos || s.find(Settings.DecimalSeparator) != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && (s.back() == '.' || s.back() == Settings.DecimalSeparator)) s.pop_back();
  }
  // Large and small values are formatted anew and then shortened: zeros before the E, a bare
  // decimal mark and the plus go away, so 2.5000E+6 becomes 2.5E6.
  if (ax > 1000000.0L || ax < 0.001L) {
    FloatToText(s, MakeFormat(fkExponential, 5), x);
    size_t e;
    while ((e = s.find('E')) != std::string::npos && e > 0 && s[e - 1] == '0') s.erase(e - 1, 1);
    if (s.size() >= 3 && s.compare(s.size() - 3, 3, "E+0") == 0) s.resize(s.size() - 3);
    e = s.find('E');
    if (e != std::string::npos && e > 0 &&
        (s[e - 1] == '.' || s[e - 1] == Settings.DecimalSeparator))
      s.erase(e - 1, 1);
    e = s.find('E');
    if (e != std::string::npos && e + 1 < s.size() && s[e + 1] == '+') s.erase(e + 1, 1);
  }
  return s;
}

// Writes positive exponents first, then the negative ones behind a slash, for messages. Exponents
// are shown as rounded whole numbers, and a 1 is not written. With no positive exponent the text
// starts "(/", and with none at all it is "()".
std::string DimensionText(const TDimensions& e) {
  std::string t;
  bool anyNegative = false;
  for (int i = 0; i < DimensionCount; ++i) {
    if (e[i] > 0) {
      t += DimensionLetters[i];
      if (e[i] > 1) t += "^" + std::to_string(RoundHalfAwayToLong(e[i]));
      t += '-';
    } else if (e[i] < 0) {
      anyNegative = true;
    }
  }
  if (anyNegative) {
    // The hyphen left by the last positive letter must go before the slash is added.
    if (!t.empty() && t.back() == '-') t.pop_back();
    t += '/';
    for (int i = 0; i < DimensionCount; ++i) {
      if (e[i] < 0) {
        t += DimensionLetters[i];
        if (e[i] < -1) t += "^" + std::to_string(RoundHalfAwayToLong(-e[i]));
        t += '-';
      }
    }
  }
  if (!t.empty() && t.back() == '-') t.pop_back();
  return "(" + t + ")";
}

bool EvaluateConvertFactor(const std::string& fromUnits, const std::string& toUnits,
                           Extended& factor) {
  // The pending error is set aside because UnitConversionFactor returns at once while one is set.
  // It comes back on success; on failure the evaluation error replaces it.
  int pending = Run.ErrorCode;
  Run.ErrorCode = 0;
  Extended f = 1;
  std::string text;
  UnitConversionFactor(fromUnits, toUnits, f, text);
  if (Run.ErrorCode != 0) {
    SetMessageParam(1, fromUnits);
    Run.ErrorCode = msgUnexpectedEvaluationError;
    // The marker value is stored as the factor, so the output is defined even when the conversion
    // fails.
    factor = FailedOutput;
    return false;
  }
  Run.ErrorCode = pending;
  factor = f;
  return true;
}

// ---- Unit system ------------------------------------------------------------------------

void ProcessUnitSystemDirective(const std::string& argument) {
  // Takes words separated by commas or blanks and applies them from left to right, a later word
  // overriding an earlier one. Words it does not know are ignored.
  std::string text = argument;
  for (char& c : text)
    if (c == ',') c = ' ';
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsBlankChar(text[pos])) ++pos;
    size_t end = pos;
    while (end < text.size() && !IsBlankChar(text[end])) ++end;
    if (end == pos) break;
    std::string item = UnitUpper(text.substr(pos, end - pos));
    pos = end;
    TUnitSystem& u = Settings.UnitSystem;
    auto starts = [&](const char* prefix) { return item.rfind(prefix, 0) == 0; };
    if (item == "SI") {
      u.System = 0;
    } else if (item == "ENG") {
      u.System = 1;
    } else if (item == "MASS") {
      u.Basis = 0;
    } else if (starts("MOL")) {
      u.Basis = 1;
    } else if (starts("DEG")) {
      u.AngleUnit = 0;
      // The radians per angle unit depend on the setting just changed and must be renewed with it.
      SetRadiansPerAngleUnit(u);
    } else if (starts("RAD")) {
      u.AngleUnit = 1;
      SetRadiansPerAngleUnit(u);
    } else if (item == "KPA" || item == "PSIA") {
      // One code serves both systems: 0 is kPa under SI and psia under ENG. The temperature scale
      // below works in the same way.
      u.PressureUnit = 0;
    } else if (item == "BAR" || item == "ATM") {
      u.PressureUnit = 1;
    } else if (item == "PA") {
      // Counts only if SI is in force at this point, so when the system was ENG, "SI PA" sets the
      // unit but "PA SI" does not.
      if (u.System == 0) u.PressureUnit = 2;
    } else if (item == "MPA") {
      if (u.System == 0) u.PressureUnit = 3;
    } else if (item == "C" || item == "F") {
      u.TempScale = 0;
    } else if (item == "K" || item == "R") {
      u.TempScale = 1;
    } else if (item == "J") {
      if (u.System == 0) u.EnergyUnit = 0;
    } else if (item == "KJ") {
      if (u.System == 0) u.EnergyUnit = 1;
    }
  }
}

// Answers 1 or 0 for a known keyword and -1 for an unknown one, so the result must not be used as
// a plain truth value.
int UnitSystemTest(int keyword) {
  const TUnitSystem& u = Settings.UnitSystem;
  bool si = u.System == 0;
  switch (keyword) {
    case 1: return si;
    case 2: return !si;
    case 3: return u.Basis == 0;
    case 4: return u.Basis == 1;
    case 5: return u.AngleUnit == 0;
    case 6: return u.AngleUnit == 1;
    // Pressure and temperature codes mean different units in each system, so the system is tested
    // along with them. With SI and pressure code 0, keyword 7 gives 1 and keyword 9 gives 0.
    case 7: return si && u.PressureUnit == 0;
    case 8: return si && u.PressureUnit == 1;
    case 9: return !si && u.PressureUnit == 0;
    case 10: return !si && u.PressureUnit == 1;
    case 11: return si && u.TempScale == 0;
    case 12: return si && u.TempScale == 1;
    case 13: return !si && u.TempScale == 0;
    case 14: return !si && u.TempScale == 1;
    case 15: return si && u.PressureUnit == 2;
    case 16: return si && u.PressureUnit == 3;
    // The energy keywords run against the codes: 17 asks for code 1, set by KJ, and 18 for code 0,
    // set by J.
    case 17: return si && u.EnergyUnit == 1;
    case 18: return si && u.EnergyUnit == 0;
    default: return -1;
  }
}

}  // namespace kov
