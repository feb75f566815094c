#include "compiler/Translate.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "compiler/Arrays.h"
#include "compiler/CompileState.h"
#include "compiler/ComplexForms.h"
#include "compiler/Compile.h"
#include "compiler/EquationRecords.h"
#include "compiler/FunctionCalls.h"
#include "compiler/Statements.h"
#include "compiler/VarTable.h"
#include "core/BuiltinFunctions.h"
#include "core/CompileStats.h"
#include "core/FunctionTable.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "solver/TableFunctions.h"
#include "units/NamedConstants.h"
#include "units/UnitTables.h"
#include "core/StateRegistry.h"

namespace kov {

std::vector<TNameTranslator> CallTranslators;
std::vector<TNameTranslator> SpecialNameTranslators;
static TStatePartRegistration translatorsPart{
    StateHookSet("CompilerHandlers", "", slCompiler, 0, CallTranslators, SpecialNameTranslators)};

namespace {

constexpr char EndMark = '\xC1';
constexpr char SignChar = '\xC0';
constexpr char HiddenQuote = '\x05';
constexpr char EmptyLiteral = '\x01';

bool Contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

// Contains(UpperAscii(s), what) for an upper-case what, without the copy.
bool ContainsUpper(const std::string& s, const char* what) {
  const size_t n = std::strlen(what);
  if (n > s.size()) return false;
  for (size_t i = 0; i + n <= s.size(); ++i) {
    size_t k = 0;
    for (; k < n; ++k) {
      char c = s[i + k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != what[k]) break;
    }
    if (k == n) return true;
  }
  return false;
}

bool IsLetter(char c) {
  const char u = UpperChar(c);
  return u >= 'A' && u <= 'Z';
}

void Error3() { Run.ErrorCode = msgSyntaxErrorShort; }

// Replaces every From by To, again and again until none is left. The scan
// resumes one character before a replacement, which finds every occurrence
// that a replacement can create for these two-character patterns.
void FoldAll(std::string& t, const std::string& from, const std::string& to) {
  size_t at = t.find(from);
  while (at != std::string::npos) {
    t.replace(at, from.size(), to);
    at = t.find(from, at > 0 ? at - 1 : 0);
  }
}

// Characters 192 and above are the translator's own code bytes (the unary
// minus, the end mark, function codes). Typed by the user outside a string
// literal they would be taken for those codes and give wrong code without an
// error, so they are refused there, except inside a name (a letter such as
// "é" after the first character), where the name reader takes them as part
// of the name. The two marks 192 and 193 are refused everywhere.
void RejectCodeCharacters(const std::string& text) {
  if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 192; }))
    return;
  const std::string& delims = TokenDelimiterSet();
  bool inQuotes = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') inQuotes = !inQuotes;
    const auto u = static_cast<unsigned char>(c);
    if (inQuotes || u < 192) continue;
    const bool inName = i > 0 && delims.find(text[i - 1]) == std::string::npos &&
                        text[i - 1] != '\'' && u >= 194;
    if (inName) continue;
    SetMessageParam(1, std::string(1, c));
    Run.PendingHelpContext = 2;
    Run.ErrorCode = msgIllegalVariableName;
    return;
  }
}

// Character pairs the syntax pass looks for, as bits: a pair (a, b) is
// present where First[a] & Second[b] has its bit.
constexpr uint32_t BadPairBits = (1u << 14) - 1;       // never stand together
constexpr uint32_t FoldBits = ((1u << 7) - 1) << 14;    // signs and powers to fold
constexpr uint32_t MinusCloseBit = 1u << 21;           // "-)"
constexpr uint32_t EmptyArgumentBit = 1u << 22;        // list separator and ")"
// Single characters, as bits of Alone[c].
constexpr uint32_t GroupingCharBit = 1u << 23;         // ( ) [ ] =
constexpr uint32_t StringCharBit = 1u << 24;           // $ and '
constexpr uint32_t SignCharBit = 1u << 25;             // + and -, which the prepared text may drop

// Fills the pair tables of the compilation for the list separator, once.
void BuildPairTables(char list) {
  if (Compilation.PairsBuiltFor == list && list != 0) return;
  static const char* const pairs[] = {
      // BadPairBits, in bit order (a "," is the list separator)
      "=*", "^+", "=/", "()", "^)", ",,", ",:", "*)", "(*", "*+", "*-", "/)", "+)", ")(",
      // FoldBits
      "**", "++", "+-", "-+", "--", "=-", "(-",
      // MinusCloseBit, EmptyArgumentBit
      "-)", ",)"};
  std::fill(std::begin(Compilation.PairFirst), std::end(Compilation.PairFirst), 0u);
  std::fill(std::begin(Compilation.PairSecond), std::end(Compilation.PairSecond), 0u);
  std::fill(std::begin(Compilation.PairAlone), std::end(Compilation.PairAlone), 0u);
  for (size_t k = 0; k < sizeof pairs / sizeof pairs[0]; ++k) {
    const char a = pairs[k][0] == ',' ? list : pairs[k][0];
    const char b = pairs[k][1] == ',' ? list : pairs[k][1];
    Compilation.PairFirst[static_cast<unsigned char>(a)] |= 1u << k;
    Compilation.PairSecond[static_cast<unsigned char>(b)] |= 1u << k;
  }
  for (const char c : {'(', ')', '[', ']', '='})
    Compilation.PairAlone[static_cast<unsigned char>(c)] |= GroupingCharBit;
  for (const char c : {'$', '\''}) Compilation.PairAlone[static_cast<unsigned char>(c)] |= StringCharBit;
  for (const char c : {'+', '-'}) Compilation.PairAlone[static_cast<unsigned char>(c)] |= SignCharBit;
  Compilation.PairsBuiltFor = list;
}

// Parentheses, brackets and the one equal sign at depth 0, character by
// character (other characters change nothing); the first fault ends the scan.
struct TGroupingScan {
  int Paren = 0, Bracket = 0;
  int EqualAt = -1;
  int Error = 0;
  void Step(const std::string& text, size_t i) {
    if (Error != 0) return;
    const char c = text[i];
    if (c == '(') ++Paren;
    else if (c == ')') --Paren;
    else if (c == '[') ++Bracket;
    else if (c == ']') --Bracket;
    if (Paren < 0 || Bracket < 0) {
      Error = msgSyntaxErrorShort;
      return;
    }
    if (c == '=' && Paren == 0) {
      if (EqualAt >= 0) {
        Error = msgSecondEqualSign;
        return;
      }
      if (i > 0 && text[i - 1] != '\0' && std::strchr("+-*/^", text[i - 1]) != nullptr) {
        Error = msgSyntaxErrorShort;
        return;
      }
      EqualAt = static_cast<int>(i);
    }
  }
};

// Writes a prepared statement: both sides in parentheses with the equal sign
// between them, a "+" after an operator or an open parenthesis dropped and a
// "-" there marked as unary.
struct TPreparedWriter {
  char* Out;
  const uint8_t* OpCode;
  size_t N = 0;
  void Put(char c) {
    if ((c == '+' || c == '-') && N > 0) {
      const auto u = static_cast<unsigned char>(Out[N - 1]);
      const int before = u >= 194 ? u : OpCode[u];
      if (before > 2 && before <= 12) {
        if (c == '-') Out[N++] = SignChar;
        return;
      }
    }
    Out[N++] = c;
  }
  // A character of the statement; at the equal sign, EqualSign is set.
  void PutText(char c, bool equalSign) {
    if (equalSign) {
      Out[N++] = ')';
      Out[N++] = '=';
      Out[N++] = '(';
    } else if (c == '+' || c == '-') {
      Put(c);
    } else {
      Out[N++] = c;
    }
  }
};

}  // namespace

// ---- String literals ----------------------------------------------------------------

void HideStringLiterals(std::string& text) {
  size_t from = 0;
  for (;;) {
    const size_t open = text.find('\'', from);
    if (open == std::string::npos) return;
    const size_t close = text.find('\'', open + 1);
    if (close == std::string::npos) {
      // The statement is quoted for the user: the blanks that the compaction
      // kept inside brackets and convert calls carry a mark of their own.
      std::string quoted = Compilation.QuotedTextStash.empty() ? text : Compilation.QuotedTextStash[0];
      std::replace(quoted.begin(), quoted.end(), '\xB7', ' ');
      SetMessageParam(1, "in " + quoted);
      Run.ErrorCode = msgUnmatchedQuotes;
      return;
    }
    const std::string contents = text.substr(open + 1, close - open - 1);
    Compilation.QuotedTextStash.push_back(contents.empty() ? std::string(1, EmptyLiteral)
                                                           : contents);
    const std::string mask(contents.empty() ? 1 : contents.size(), '&');
    text.replace(open, close - open + 1, HiddenQuote + mask + HiddenQuote);
    from = open + mask.size() + 2;
  }
}

void RestoreStringLiterals(std::string& text) {
  size_t next = 1;  // stash entry to put back
  size_t i = 0;
  while (i < text.size() && next < Compilation.QuotedTextStash.size()) {
    if (text[i] == '\'' && i + 1 < text.size() && (text[i + 1] == '&' || text[i + 1] == EmptyLiteral)) {
      const size_t close = text.find('\'', i + 1);
      if (close == std::string::npos) break;
      const std::string& contents = Compilation.QuotedTextStash[next++];
      text.replace(i + 1, close - i - 1, contents);
      i += contents.size() + 2;
      continue;
    }
    ++i;
  }
  Compilation.QuotedTextStash.resize(1);
  text.erase(std::remove(text.begin(), text.end(), EmptyLiteral), text.end());
}

// ---- The syntax pass ------------------------------------------------------------------

void PrepareEquationText(std::string& text) {
  // String literals are masked while the syntax is checked (none to mask in
  // most statements).
  const bool literals = text.find('\'') != std::string::npos;
  if (literals) {
    Compilation.QuotedTextStash.clear();
    Compilation.QuotedTextStash.push_back(text);
    HideStringLiterals(text);
    if (Run.ErrorCode != 0) return;
    std::replace(text.begin(), text.end(), HiddenQuote, '\'');
  }

  // 2. Leading sign, trailing blanks, a dangling operator at the end.
  if (!text.empty() && text[0] == '-') text[0] = SignChar;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) {
    Run.ErrorCode = msgNoEqualSign;
    return;
  }
  if (std::string("=+-(^*/").find(text.back()) != std::string::npos) {
    Error3();
    return;
  }

  // 3. Pairs of characters that can never stand together, found in one scan
  // that also notes what the later steps look for and checks the grouping.
  const char list = Settings.ListSeparator;
  BuildPairTables(list);
  const uint32_t* const first = Compilation.PairFirst;
  const uint32_t* const second = Compilation.PairSecond;
  uint32_t seen = 0;
  TGroupingScan grouping;
  uint32_t pairsBefore = 0;  // the pairs the character before may begin
  // The same scan writes the prepared text (steps 6 and 7), which serves
  // unless a later step changes the text. It goes into the buffer the last
  // statement left, which then keeps this statement's old one.
  static std::string spare;
  spare.resize(text.size() + 5);
  TPreparedWriter prepared{spare.data(), OperatorCodeTable()};
  prepared.Put('(');
  const uint32_t* const aloneBits = Compilation.PairAlone;
  const char* const source = text.data();
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    const char c = source[i];
    const auto b = static_cast<unsigned char>(c);
    seen |= pairsBefore & second[b];
    pairsBefore = first[b];
    const uint32_t alone = aloneBits[b];
    seen |= alone;
    if (alone & (GroupingCharBit | SignCharBit)) {
      if (alone & GroupingCharBit) grouping.Step(text, i);
      prepared.PutText(c, grouping.EqualAt == static_cast<int>(i));
    } else {
      prepared.Out[prepared.N++] = c;  // what most characters are: copied
    }
  }
  if (seen & BadPairBits) {
    Error3();
    return;
  }
  bool changed = false;
  if (seen & MinusCloseBit) {
    std::string pct = std::string("%") + list + "-)";
    if (!Contains(text, pct.c_str())) {
      Error3();
      return;
    }
  }
  if (seen & EmptyArgumentBit) {
    const std::string emptyArg = std::string(1, list) + ")";
    size_t at = text.find(emptyArg);
    while (at != std::string::npos) {
      if (at == 0 || text[at - 1] != '%') {
        Error3();
        return;
      }
      text.insert(at + 1, "1");
      at = text.find(emptyArg, at + 2);
    }
    changed = true;
  }

  // 4. Signs and powers folded, when any of the pairs is there at all.
  if (seen & FoldBits) {
    FoldAll(text, "**", "^");
    FoldAll(text, "--", "+");
    FoldAll(text, "+-", "-");
    FoldAll(text, "-+", "-");
    FoldAll(text, "++", "+");
    FoldAll(text, "=-", std::string("=") + SignChar);
    FoldAll(text, "(-", std::string("(") + SignChar);
    changed = true;
  }

  // 5. Parentheses, brackets and the one equal sign (scanned again only when
  // the text changed since the first scan).
  if (changed) {
    grouping = TGroupingScan();
    for (size_t i = 0; i < text.size() && grouping.Error == 0; ++i) grouping.Step(text, i);
  }
  if (grouping.Error != 0) {
    Run.ErrorCode = grouping.Error;
    return;
  }
  const int equalAt = grouping.EqualAt;
  if (grouping.Paren != 0) {
    Run.ErrorCode = msgUnmatchedParentheses;
    return;
  }
  if (equalAt < 0) {
    if (Workspace.CurrentRoutine == 0 && UpperAscii(text.substr(0, 2)) == "IF") {
      Run.PendingHelpContext = 150;
      Run.ErrorCode = msgIfOutsideRoutine;
    } else {
      Run.ErrorCode = msgNoEqualSign;
    }
    return;
  }
  if (grouping.Bracket != 0) {
    Run.ErrorCode = msgUnmatchedSubscriptBrackets;
    return;
  }

  // 6. Both sides in parentheses, then the end marker (written with step 7).
  // 7. Unary signs, dropped or marked in the same copy (written by the first
  // scan when the text has not changed since).
  if (changed) {
    spare.resize(text.size() + 5);
    prepared = TPreparedWriter{spare.data(), OperatorCodeTable()};
    prepared.Put('(');
    for (size_t i = 0; i < text.size(); ++i)
      prepared.PutText(text[i], i == static_cast<size_t>(equalAt));
  }
  prepared.Put(')');
  prepared.Put(EndMark);
  spare.resize(prepared.N);
  text.swap(spare);

  // 8. String checks: none can fail without a string or a string variable.
  if (seen & StringCharBit) {
    const size_t eqPos = text.find(")=(");
    const std::string right = eqPos == std::string::npos ? std::string() : text.substr(eqPos + 3);
    const bool leftIsString = Contains(text, "$)=(");
    const std::string& delims = TokenDelimiterSet();
    auto stringError = [](int code) {
      Run.PendingHelpContext = 190;
      Run.ErrorCode = code;
    };
    if (!leftIsString) {
      if (!right.empty() && right[0] == '\'' && !Contains(text, "$[") && !ContainsUpper(text, "LOOKUP") &&
          !ContainsUpper(text, "LOOKUPCOLNAME$(")) {
        stringError(msgIllegalStringOperation);
        return;
      }
      size_t k = 0;
      while (k < right.size() && (right[k] == '(' || right[k] == SignChar)) ++k;
      size_t e = k;
      while (e < right.size() && delims.find(right[e]) == std::string::npos) ++e;
      const std::string firstName = right.substr(k, e - k);
      if (!firstName.empty() && IsLetter(firstName[0]) && firstName.back() == '$' &&
          !(text.size() > 1 && text[1] == '\'') && !ContainsUpper(text, "LOOKUP(")) {
        stringError(msgIllegalStringOperation);
        return;
      }
    } else if (!Compilation.StringOutputCall) {
      bool ok = false;
      for (char c : right) {
        if (c == '\'' || c == '$') {
          ok = true;
          break;
        }
        if (delims.find(c) != std::string::npos) break;
      }
      if (!ok) {
        stringError(msgIllegalStringAssignment);
        return;
      }
    }
    if (Contains(text, "')=") && !Contains(text, "$")) {
      stringError(msgIllegalStringOperation);
      return;
    }
    if (Contains(text, "$+") || Contains(text, "$^")) {
      stringError(msgIllegalStringOperation);
      return;
    }
    const bool convert = ContainsUpper(text, "CONVERT");
    for (const char* op : {"$*", "$/", "$-"}) {
      const size_t at = text.find(op);
      if (at == std::string::npos || convert) continue;
      if (text.rfind('[', at) != std::string::npos) continue;
      stringError(msgIllegalStringOperation);
      return;
    }
  }

  // 9. Complex mode: polar forms and explicit parts (compiler/ComplexForms).
  if (ComplexTranslation()) {
    RewriteComplexForms(text);
    if (Run.ErrorCode != 0) return;
  }

  // 10. Units after a parenthesised constant belong to a constant 1.
  for (size_t at = text.find(")["); at != std::string::npos; at = text.find(")[", at + 1)) {
    int depth = 0;
    size_t open = at;
    for (size_t k = at + 1; k-- > 0;) {
      if (text[k] == ')') ++depth;
      else if (text[k] == '(' && --depth == 0) {
        open = k;
        break;
      }
    }
    if (depth != 0) continue;
    bool letters = false;
    for (size_t k = open; k <= at; ++k)
      if (IsLetter(text[k])) letters = true;
    if (letters) continue;
    const size_t close = text.find(']', at + 1);
    if (close == std::string::npos) continue;
    const std::string group = text.substr(open, at - open + 1);
    const std::string units = text.substr(at + 1, close - at);
    const std::string repl = "(" + group + "*1" + units + ")";
    text.replace(open, close - open + 1, repl);
    at = open + repl.size() - 1;
  }

  if (literals) RestoreStringLiterals(text);
}

// ---- Operands -----------------------------------------------------------------------

void TranslateNumber(std::string& text, int& pos) {
  const int n = static_cast<int>(text.size());
  OperatorCharSet();  // builds the sets (and the operator codes) for the separators
  {
    // Most numbers are plain decimals that end at an operator: read where
    // they stand, with no copy of the token.
    int end = pos;
    bool dot = false;
    for (; end < n; ++end) {
      const char c = text[static_cast<size_t>(end)];
      if (c == '.') dot = true;
      else if (c < '0' || c > '9') break;
    }
    Extended value = 0;
    if (end < n && text[static_cast<size_t>(end)] != ':' &&
        Compilation.OperatorCodeOf[static_cast<unsigned char>(text[static_cast<size_t>(end)])] != 0 &&
        (!dot || Settings.NumberSyntaxChars.find('.') != std::string::npos) &&
        ReadPlainDecimal(std::string_view(text).substr(static_cast<size_t>(pos),
                                                       static_cast<size_t>(end - pos)),
                         value)) {
      AddConstant(std::string(), value);
      pos = end - 1;
      return;
    }
  }
  int end = pos;
  while (end < n) {
    const char c = text[static_cast<size_t>(end)];
    if (c == '[') {
      const size_t close = text.find(']', static_cast<size_t>(end));
      end = close == std::string::npos ? n : static_cast<int>(close) + 1;
      continue;
    }
    if ((c == '+' || c == '-') && end > pos &&
        (text[static_cast<size_t>(end - 1)] == 'E' || text[static_cast<size_t>(end - 1)] == 'e')) {
      ++end;
      continue;
    }
    if (c == ':' && end + 1 < n && text[static_cast<size_t>(end + 1)] >= '0' &&
        text[static_cast<size_t>(end + 1)] <= '9') {
      ++end;
      continue;
    }
    if (Compilation.OperatorCodeOf[static_cast<unsigned char>(c)] != 0) break;  // an operator
    ++end;
  }
  std::string token = text.substr(static_cast<size_t>(pos), static_cast<size_t>(end - pos));
  pos = end - 1;

  int marker = 0;
  auto endsWith = [&token](const char* upper) {
    if (token.size() < 3) return false;
    for (size_t k = 0; k < 3; ++k)
      if (UpperChar(token[token.size() - 3 + k]) != upper[k]) return false;
    return true;
  };
  const bool complex = Workspace.CurrentProblem && Workspace.CurrentProblem->Model.ComplexMode;
  if (complex && token.size() > 3 && endsWith("DEG")) {
    token.resize(token.size() - 3);
    marker = cwDegreesMark;
  } else if (endsWith("RAD")) {
    token.resize(token.size() - 3);
    marker = cwRadiansMark;
  }

  Extended value = 0;
  std::string units;
  if (token.find(':') == std::string::npos) {
    const size_t open = token.find('[');
    if (open != std::string::npos) {
      // The units end the number: what follows their "]" before the next
      // operator is no part of it ("25 [C]2" is not 25).
      const size_t close = token.find(']', open);
      if (close != std::string::npos && close + 1 < token.size()) {
        std::string shown = token;
        std::replace(shown.begin(), shown.end(), '\xB7', ' ');
        std::replace(shown.begin(), shown.end(), SignChar, '-');
        SetMessageParam(1, std::string(1, token[close + 1]));
        SetMessageParam(2, shown);
        Run.ErrorCode = msgIllegalCharacter;
        return;
      }
      size_t last = token.size();
      if (token.back() == ']') --last;
      units = token.substr(open + 1, last > open + 1 ? last - open - 1 : 0);
      // Masked blanks and signs marked by the syntax pass are plain text here.
      std::replace(units.begin(), units.end(), '\xB7', ' ');
      std::replace(units.begin(), units.end(), SignChar, '-');
      token.resize(open);
    }
    for (char& c : token) {
      if (c >= '0' && c <= '9') continue;  // digits are always number characters
      if (c == 'e') c = 'E';
      if (Settings.NumberSyntaxChars.find(c) == std::string::npos) {
        SetMessageParam(1, std::string(1, c));
        SetMessageParam(2, token);
        Run.ErrorCode = msgIllegalCharacter;
        return;
      }
    }
    bool ok = false;
    value = TextToValue(token, ok);
    if (!ok || token.empty()) {
      SetMessageParam(1, token);
      Run.ErrorCode = msgCannotInterpret;
      return;
    }
  } else {
    int code = 0;
    ParseNumber(token, value, code);
    if (code != 0) {
      SetMessageParam(1, token);
      Run.ErrorCode = msgCannotInterpret;
      return;
    }
  }
  AddConstant(units, value);
  if (marker != 0 && Run.ErrorCode == 0) EmitCodeWord(marker);
}

void TranslateStringLiteral(std::string& text, int& pos) {
  const char list = Settings.ListSeparator;
  auto fail = [] {
    Run.PendingHelpContext = 190;
    Run.ErrorCode = msgIllegalStringOperation;
  };
  const char before = pos > 0 ? text[static_cast<size_t>(pos - 1)] : '\0';
  if (before != list && std::string("(=<>").find(before) == std::string::npos) {
    fail();
    return;
  }
  const size_t close = text.find('\'', static_cast<size_t>(pos) + 1);
  if (close == std::string::npos) {
    fail();
    return;
  }
  if (close + 1 < text.size()) {
    const char after = text[close + 1];
    if (after != list && std::string(")=<>").find(after) == std::string::npos &&
        after != EndMark) {
      fail();
      return;
    }
  }
  const std::string contents = text.substr(static_cast<size_t>(pos) + 1, close - pos - 1);
  AddStringLiteral(AddStringConstant(contents));
  pos = static_cast<int>(close);
}

namespace {

// The fallback while no function-call translator is installed: pi is taken
// as its constant, every other built-in function gets a clear message.
bool FallbackBuiltin(TNameContext& ctx) {
  if (!CallTranslators.empty()) return false;
  if (ctx.UpperName == "PI" && ctx.Delimiter != '(') {
    const TFunctionRec* f = LookupFunction("PI");
    AddConstant("", f ? f->Value : DecimalPi);
    return true;
  }
  if (ctx.Delimiter == '(' && FindFunctionIndex(ctx.UpperName) > 0) {
    Run.ErrorText = "The function " + ctx.Name + " cannot be used in equations in this version.";
    Run.ErrorCode = msgTextInErrorText;
    return true;
  }
  return false;
}

}  // namespace

namespace {

// A built-in name that a user's Function or Procedure may take
// (INTERPOLATE2DM): the built-in serves when no routine took the name.
bool TranslateRoutineNameBuiltin(TNameContext& ctx) {
  if (ctx.Delimiter != '(' || !TableCallTranslator) return false;
  const TFunctionRec* f = LookupFunction(ctx.UpperName);
  return f && f->Code == ncRoutineNameAllowed && TableCallTranslator(ctx, *f);
}

}  // namespace

void TranslateName(std::string& text, int& pos) {
  const bool* const delimiter = TokenDelimiterTable();
  auto isDelim = [delimiter](char c) { return delimiter[static_cast<unsigned char>(c)]; };
  const int start = pos;
  Compilation.TranslateNamePos = pos;
  int i = pos;
  bool hasSymbol = false;
  while (i < static_cast<int>(text.size())) {
    const char c = text[static_cast<size_t>(i)];
    if (c == '[') {
      int p = i;
      const int rc = ParseNameSubscript(text, p, hasSymbol);
      if ((rc != 0 || Run.ErrorCode != 0) && Workspace.CurrentRoutine > 0 &&
          (Run.ErrorCode == msgSubscriptNotSet || (Run.ErrorCode == msgBadSubscript && hasSymbol))) {
        // A subscript that depends on the routine's locals: X[i, j] becomes
        // ARRAYELMT('X', i, j), which finds the element when the body runs.
        int depth = 0;
        size_t close = std::string::npos;
        for (size_t k = static_cast<size_t>(i); k < text.size(); ++k) {
          if (text[k] == '[') ++depth;
          else if (text[k] == ']' && --depth == 0) {
            close = k;
            break;
          }
        }
        if (close == std::string::npos || i == start) return;
        Run.ErrorCode = 0;
        Run.PendingHelpContext = 0;
        const std::string name = text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start));
        const std::string inside = text.substr(static_cast<size_t>(i) + 1, close - static_cast<size_t>(i) - 1);
        text.replace(static_cast<size_t>(start), close + 1 - static_cast<size_t>(start),
                     "ARRAYELMT('" + name + "'" + Settings.ListSeparator + inside + ")");
        pos = start;
        TranslateName(text, pos);
        return;
      }
      if (rc != 0 || Run.ErrorCode != 0) return;
      i = p + 1;
      if (i < static_cast<int>(text.size()) && !isDelim(text[static_cast<size_t>(i)])) {
        Run.PendingHelpContext = 4;
        Run.ErrorCode = msgBadSubscript;
        return;
      }
      break;
    }
    if (isDelim(c)) break;
    ++i;
  }
  if (hasSymbol) MarkEquationVolatile(Workspace.CurrentEquation);

  TNameContext ctx;
  ctx.Text = &text;
  ctx.Pos = start;
  ctx.Name.assign(text, static_cast<size_t>(start), static_cast<size_t>(i - start));
  ctx.UpperName.resize(std::min<size_t>(ctx.Name.size(), MaxNameLength));
  for (size_t k = 0; k < ctx.UpperName.size(); ++k) ctx.UpperName[k] = UpperChar(ctx.Name[k]);
  ctx.Delimiter = i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : '\0';
  pos = i - 1;

  auto took = [&](TNameTranslator t) {
    ctx.NewPos = -1;
    if (!t(ctx)) return false;
    pos = ctx.NewPos >= 0 ? ctx.NewPos : start + static_cast<int>(ctx.Name.size()) - 1;
    return true;
  };
  for (TNameTranslator t : CallTranslators)
    if (took(t)) return;
  if (FallbackBuiltin(ctx)) return;
  // Named constants.
  if (!ctx.UpperName.empty() && ctx.UpperName.back() == '#') {
    const int32_t ref = ConstantReference(ctx.UpperName);
    if (const TConstantRec* c = ConstantByReference(ref)) {
      if (!ConstantHasValue(*c)) {
        Run.ErrorText = ConstantWithoutValueText(c->Name);
        Run.ErrorCode = msgTextInErrorText;
        return;
      }
      EmitCodeWord(cwNamedConstant);
      EmitCodeWord(ref);
      return;
    }
  }
  for (TNameTranslator t : SpecialNameTranslators)
    if (took(t)) return;
  if (took(&TranslateRoutineNameBuiltin)) return;
  if (ctx.Delimiter == '(') {
    if (Compilation.CompilePass == 2) {
      Run.ErrorCode = msgBadCallStatement;
      MarkEquationVolatile(Workspace.CurrentEquation);
    } else {
      // The name as the user wrote it: the comparison's code byte that the
      // rewriting of a condition put between a name and its "(" (IF NOT(...)
      // in a routine) is left out. Every other byte is the user's: the
      // letters of the upper half of the character set share their values
      // with code bytes.
      std::string shown = ctx.Name;
      const std::string& t = *ctx.Text;
      const size_t after = static_cast<size_t>(ctx.Pos) + shown.size();
      // The rewritten comparison reads "<code byte>(<kind><separator>...".
      if (shown.size() > 1 && shown.back() == static_cast<char>(fwRelation) && after + 2 < t.size() &&
          t[after + 1] >= '1' && t[after + 1] <= '9' && t[after + 2] == Settings.ListSeparator)
        shown.pop_back();
      SetMessageParam(1, "Function " + shown);
      Run.PendingHelpContext = 84;
      Run.ErrorCode = msgNotDefined;
    }
    return;
  }
  if (TranslateComplexName(ctx.Name)) return;  // complex mode (compiler/ComplexForms)
  TranslateVariable(ctx.Name, ctx.UpperName);  // the key is made once, here
}

// ---- The translation ----------------------------------------------------------------

void TranslateToPostfix(std::string& textIn) {
  std::string text;
  text.swap(textIn);
  // A number starts with a digit or the decimal separator (the last of the
  // number characters).
  const char decimalChar = NumberCharSet().back();
  const uint8_t* const opCode = OperatorCodeTable();
  auto operatorCode = [opCode](char c) -> int {
    const auto u = static_cast<unsigned char>(c);
    return u >= 194 ? u : opCode[u];
  };
  // The operator stack; its bottom is a blank of code 0. It never holds more
  // than OperatorStackLimit + 1 characters (see push), so it lives here.
  struct TOperatorStack {
    char Items[OperatorStackLimit + 2];
    size_t Count = 0;
    size_t size() const { return Count; }
    char back() const { return Items[Count - 1]; }
    void pop_back() { --Count; }
    void push_back(char c) { Items[Count++] = c; }
  } stack;
  stack.push_back(' ');
  auto stackCode = [&operatorCode](char c) -> int {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 196) return u;
    return operatorCode(c);
  };
  auto emit = [](int code) {
    if (code == opEndOfText || code == opCloseParen || code == opOpenParen || code == opColon ||
        code == 0)
      return;
    EmitCodeWord(code);
  };
  auto push = [&](char c) {
    if (static_cast<int>(stack.size()) > OperatorStackLimit) {
      Run.ErrorText =
          "This equation is nested too deeply: more than " + std::to_string(OperatorStackLimit) +
          " operators and open parentheses wait at once.  Split it into smaller equations.";
      Run.ErrorCode = msgTextInErrorText;
      return;
    }
    stack.push_back(c);
  };

  // The words of the left side: those emitted before the equal sign at the
  // outer level (both sides are parenthesised, so it finds an empty stack).
  size_t leftWords = 0;
  const size_t firstWord = Workspace.CurrentEquation ? Workspace.CurrentEquation->Code.size() : 0;
  if (Workspace.CurrentEquation) Workspace.CurrentEquation->LoneVariableSide = 0;
  int pos = -1;
  // Where the operand read last ended: the character before an operator is
  // then the operand's last letter, not an operator, although a letter such
  // as "\xE9" ends a name with a byte that is also an operator code.
  int operandEnd = -1;
  while (stack.back() != EndMark && Run.ErrorCode == 0) {
    ++pos;
    if (pos >= static_cast<int>(text.size())) {
      Error3();  // no end marker: the text was not prepared
      break;
    }
    const char c = text[static_cast<size_t>(pos)];
    const int code = operatorCode(c);
    if (code == 0) {
      if ((c >= '0' && c <= '9') || c == decimalChar) {
        TranslateNumber(text, pos);
      } else if (Program.LetterSet.empty()
                     ? IsLetter(c)
                     : Program.LetterSet.find(UpperChar(c)) != std::string::npos) {
        TranslateName(text, pos);
      } else if (c == '\'') {
        TranslateStringLiteral(text, pos);
      } else {
        SetMessageParam(1, std::string(1, c));
        Run.ErrorCode = msgIllegalVariableName;
      }
      operandEnd = pos;
      continue;
    }
    if (code == opEndOfText || (code >= opComma && code <= opPower) ||
        (code >= 198 && code <= 207) || code >= 209) {
      const int p = pos > 0 && operandEnd != pos - 1 ? operatorCode(text[static_cast<size_t>(pos - 1)]) : 0;
      if (p > 4 && (code <= 11 || p == 12)) {
        Error3();
        break;
      }
      while (stack.size() > 1 && (stackCode(stack.back()) >= code || stackCode(stack.back()) > 11)) {
        emit(stackCode(stack.back()));
        stack.pop_back();
      }
      if (code == opEquals && stack.size() == 1 && Workspace.CurrentEquation)
        leftWords = Workspace.CurrentEquation->Code.size() - firstWord;
      push(c);
      continue;
    }
    switch (code) {
      case opCloseParen:
        while (stack.size() > 2 && stack.back() != '(') {
          emit(stackCode(stack.back()));
          stack.pop_back();
        }
        if (stack.size() > 1) stack.pop_back();
        break;
      case opOpenParen:
        push(c);
        break;
      case opColon:
        Run.ErrorCode = msgMisplacedColon;
        break;
      case fwNextText:
        if (Compilation.QueuedTexts.empty()) {
          Run.ErrorCode = msgStackError;
          break;
        }
        text = std::move(Compilation.QueuedTexts.front());
        Compilation.QueuedTexts.pop_front();
        pos = -1;
        operandEnd = -1;
        break;
      case fwSumStart:
      case fwProductStart:
      case fwSumEnd:
        EmitCodeWord(code);
        break;
      case fwUserFunction:
        AttachPendingCall();
        break;
      default:
        Error3();
        break;
    }
  }
  // An equation whose one side is a variable alone (x = ..., ... = x): the
  // one-unknown solve may compute that variable from the other side.
  if (TEquationRec* e = Workspace.CurrentEquation; e && Run.ErrorCode == 0 && leftWords > 0 && firstWord == 0) {
    const std::vector<int32_t>& c = e->Code;
    if (c.size() > leftWords + 1 && c.back() == opEquals) {
      if (leftWords == 2 && c[0] == cwVariable) e->LoneVariableSide = 1;
      else if (c.size() == leftWords + 3 && c[leftWords] == cwVariable) e->LoneVariableSide = 2;
    }
  }
}

// ---- Equation level -------------------------------------------------------------------

bool TranslateGoto(const std::string& text) {
  if (UpperAscii(text.substr(0, 5)) != "GOTO ") return false;
  AdjustNameCase(text.substr(0, 4), "GOTO", Compilation.TranslateTextPos, 4,
                 Compilation.TranslateEndPos);
  // The label is the rest with its blanks taken out: "GOTO 1 0" jumps to 10.
  std::string label = text.substr(5);
  label.erase(std::remove(label.begin(), label.end(), ' '), label.end());
  bool digits = !label.empty() && label.size() < 6;
  for (char c : label)
    if (c < '0' || c > '9') digits = false;
  if (!digits) {
    Run.ErrorCode = msgGotoWithoutLabel;
    return true;
  }
  const int n = std::stoi(label);
  if (n < 1 || n > ReturnLabel) {
    Run.PendingHelpContext = 324;
    Run.ErrorCode = msgGotoWithoutLabel;
    return true;
  }
  EmitCodeWord(cwGoto);
  EmitCodeWord(n);
  return true;
}

void CheckAssignmentSign(std::string& text) {
  const size_t at = text.find(":=");
  if (at != std::string::npos) {
    text.erase(at, 1);
    return;
  }
  if (text.find('=') != std::string::npos && !Settings.Preferences.AllowEqual &&
      !Workspace.LoadingLibrary) {
    Run.PendingHelpContext = 210;
    Run.ErrorCode = msgAssignmentNeedsColonEquals;
  }
}

void TakeStatementLabel(std::string& text, bool generated) {
  const size_t colon = text.find(':');
  if (colon != std::string::npos && colon > 0 && colon <= 9) {
    bool digits = true;
    for (size_t k = 0; k < colon; ++k)
      if (text[k] < '0' || text[k] > '9') digits = false;
    if (digits) {
      const long n = std::stol(text.substr(0, colon));
      if (Compilation.GeneratedLabelsAllowed || n == 99999 ||
          (n >= 1 && n <= 30000 + Compilation.RepeatCounter)) {
        if (Workspace.CurrentEquation) Workspace.CurrentEquation->More().Label = static_cast<int32_t>(n);
        text.erase(0, colon + 1);
      } else {
        Run.PendingHelpContext = 324;
        Run.ErrorCode = msgBadLabel;
        return;
      }
    }
  }
  if (generated || text.empty()) return;
  const size_t eq = text.find('=');
  std::string left = text.substr(0, std::min<size_t>(eq == std::string::npos ? text.size() : eq, 50));
  CheckVariableName(left);
  if (Run.ErrorCode == 0) return;
  if ((Run.ErrorCode == msgBadSubscript && left.find("..") != std::string::npos &&
       left.find(']') != std::string::npos) ||
      Run.ErrorCode == msgSubscriptNotSet) {
    Run.ErrorCode = 0;
    return;
  }
  if (Run.ErrorCode == msgTextInErrorText) return;
  // A local's name that is too long is no syntax error: the user gets the
  // same message as for that name in the main program.
  if (Run.ErrorCode == msgNameTooLong) {
    RejectLongName(TrimBlanks(left));
    return;
  }
  const std::string up = UpperAscii(text);
  if (up.rfind("LOOKUP(", 0) == 0 || up.rfind("LOOKUP$", 0) == 0 || Contains(up, "LOOKUPCOLNAME$(")) {
    Run.ErrorCode = 0;
    return;
  }
  Run.PendingHelpContext = 147;
  Run.ErrorCode = msgRoutineEquationSyntax;
}

void LimitsFromLinks(int v) {
  TProblemRec* p = Workspace.CurrentProblem;
  TVariableRec* r = p ? p->Var(v) : nullptr;
  if (!r) return;
  if (r->LowerLink > 0)
    if (const TVariableRec* l = p->Var(r->LowerLink)) r->Lower = l->Value;
  if (r->UpperLink > 0)
    if (const TVariableRec* u = p->Var(r->UpperLink)) r->Upper = u->Value;
}

void AdoptConstantUnits() {
  TEquationRec* e = Workspace.CurrentEquation;
  TProblemRec* p = Workspace.CurrentProblem;
  if (!e || !p || Workspace.CurrentRoutine > 0) return;
  const std::vector<int32_t>& c = e->Code;
  if (c.size() < 4 || c[0] != cwVariable) return;
  TVariableRec* r = p->Var(c[1]);
  if (!r) return;
  if (c.size() == 5 && c[2] == cwNamedConstant && c[4] == opEquals) {
    if (const TConstantRec* k = ConstantByReference(c[3])) {
      std::string units;
      ConstantValue(*k, units);
      r->Units = units.substr(0, MaxNameLength);
      r->AutoUnits = 0;
    }
    return;
  }
  const bool plain = c.size() == 4 && c[2] == cwConstant && c[3] == opEquals;
  const bool negated = c.size() == 5 && c[2] == cwConstant && c[3] == opNegate && c[4] == opEquals;
  if ((plain || negated) && !e->ConstantUnits.empty() && e->ConstantUnits[0] > 0) {
    r->Units = GetStringConstant(e->ConstantUnits[0]).substr(0, MaxNameLength);
    r->AutoUnits = 0;
    return;
  }
  // Complex mode: the statement sets both parts (code -2 v, -12 w, then the
  // constant), and both take its units.
  if (c.size() < 6 || c[2] != cwImaginaryVariable) return;
  TVariableRec* im = p->Var(c[3]);
  if (!im) return;
  std::string units;
  bool found = false;
  if (c.size() == 7 && c[4] == cwNamedConstant && c[6] == opEquals) {
    if (const TConstantRec* k = ConstantByReference(c[5])) {
      ConstantValue(*k, units);
      found = true;
    }
  } else {
    const bool plainComplex = c.size() == 6 && c[4] == cwConstant && c[5] == opEquals;
    const bool negatedComplex =
        c.size() == 7 && c[4] == cwConstant && c[5] == opNegate && c[6] == opEquals;
    if ((plainComplex || negatedComplex) && !e->ConstantUnits.empty() && e->ConstantUnits[0] > 0) {
      units = GetStringConstant(e->ConstantUnits[0]);
      found = true;
    }
  }
  if (!found) return;
  r->Units = im->Units = units.substr(0, MaxNameLength);
  r->AutoUnits = im->AutoUnits = 0;
}

void AssignConstant(Extended x) {
  TEquationRec* e = Workspace.CurrentEquation;
  TProblemRec* p = Workspace.CurrentProblem;
  if (!e || !p || e->Code.size() < 2 || e->Code[0] != cwVariable) return;
  const int v = e->Code[1];
  TVariableRec* r = p->Var(v);
  if (!r || Run.ErrorCode > 0) return;
  if (r->FirstUse < 0) {
    SetMessageParam(1, r->Name);
    // -3: the variable of an integral, stepped by the solver.
    Run.ErrorCode = r->FirstUse == -3 ? msgIntegrationVariableFixed : msgPreviouslySet;
    return;
  }
  r->Value = x;
  if (!Compilation.CompileOnly) LimitsFromLinks(v);
  if (Run.ErrorCode > 0) return;
  r->Value = x;
  r->FirstUse = -1;
  e->Solved = 1;
  e->Residual = e->Scale = e->RelativeResidual = 0;
  e->BlockNumber = -32766;
  RemoveFromFirstUseList(v);
  p->Model.EquationsToSolve = static_cast<int16_t>(p->Model.EquationsToSolve - 1);
}

void AssignConstantStatement() {
  AdoptConstantUnits();
  if (Compilation.DetachedCompile) return;
  TEquationRec* e = Workspace.CurrentEquation;
  if (!e || Workspace.CurrentRoutine > 0) return;
  const std::vector<int32_t>& c = e->Code;
  if (c.size() < 4 || c[0] != cwVariable) return;
  const bool oneConstant = e->Constants.size() == 1;
  if (c.size() == 4 && c[2] == cwConstant && c[3] == opEquals && oneConstant) {
    AssignConstant(e->Constants[0]);
  } else if (c.size() == 5 && c[2] == cwNamedConstant && c[4] == opEquals) {
    if (const TConstantRec* k = ConstantByReference(c[3])) {
      std::string units;
      AssignConstant(ConstantValue(*k, units));
    }
  } else if (c.size() == 5 && c[2] == cwConstant && c[3] == opNegate && c[4] == opEquals &&
             oneConstant) {
    AssignConstant(-e->Constants[0]);
  } else if (c.size() == 4 && c[2] == cwString && c[3] == opEquals && e->Strings().size() == 1) {
    AssignConstant(e->Strings()[0]);
  }
}

namespace {

// Adds the size of the equation just made to the pass's total; past the
// limit the statement fails with message 75 before the memory runs out.
void CountCompiledSize() {
  const TEquationRec* e = Workspace.CurrentEquation;
  if (!e || Compilation.DetachedCompile || Run.ErrorCode > 0) return;
  Compilation.CompiledWords +=
      static_cast<int64_t>(e->Code.size()) + 4 * static_cast<int64_t>(e->Constants.size());
  if (Compilation.CompiledWords > Compilation.CompiledWordLimit) Run.ErrorCode = msgOutOfMemory;
}

// While a statement is translated, its record's code and constants grow in
// the pass's buffers, which keep their capacity from statement to statement;
// when it is done the record gets them in one allocation of the right size
// each, with no spare capacity kept. A record that is not the current one
// when the translation ends (another took its place) keeps what it has.
class TRecordBuffers {
 public:
  explicit TRecordBuffers(TEquationRec* e) : Record(e) {
    if (!Record || !Record->Code.empty() || !Record->Constants.empty() ||
        !Record->ConstantUnits.empty()) {
      Record = nullptr;
      return;
    }
    Record->Code.swap(Compilation.CodeBuffer);
    Record->Constants.swap(Compilation.ConstantBuffer);
    Record->ConstantUnits.swap(Compilation.ConstantUnitBuffer);
  }
  ~TRecordBuffers() {
    if (!Record || Workspace.CurrentEquation != Record) return;
    try {
      Settle(Record->Code, Compilation.CodeBuffer);
      Settle(Record->Constants, Compilation.ConstantBuffer);
      // Most constants carry no units: the record keeps none of the zeros at
      // the end (a missing entry reads as none).
      auto& units = Record->ConstantUnits;
      units.erase(std::find_if(units.rbegin(), units.rend(), [](int32_t u) { return u != 0; }).base(),
                  units.end());
      Settle(Record->ConstantUnits, Compilation.ConstantUnitBuffer);
    } catch (const std::bad_alloc&) {
      // The record keeps the buffers it has; the next statement starts new ones.
    }
  }
  TRecordBuffers(const TRecordBuffers&) = delete;
  TRecordBuffers& operator=(const TRecordBuffers&) = delete;

 private:
  template <typename T>
  static void Settle(std::vector<T>& field, std::vector<T>& buffer) {
    std::vector<T> exact(field.begin(), field.end());
    buffer.swap(field);
    buffer.clear();
    field.swap(exact);
  }
  TEquationRec* Record;
};

}  // namespace

void TranslateEquation(std::string& text, int textPos, int endPos, int lineNumber,
                       bool generated) {
  FreePendingCallRecords();
  // Calls still pending when the statement ends (a failed translation leaves
  // them unattached) are freed on every way out, the last statement's too.
  struct TPendingGuard {
    ~TPendingGuard() { FreePendingCallRecords(); }
  } pendingGuard;
  AnchorProblemEquation();
  Run.ErrorCode = 0;
  Compilation.TranslateTextPos = textPos;
  Compilation.TranslateEndPos = endPos;
  Compilation.TranslateLine = lineNumber;

  CompactStatement(text);
  if (Run.ErrorCode != 0 || text.empty()) return;
  TProblemRec* p = Workspace.CurrentProblem;
  if (!Compilation.DetachedCompile && Workspace.CurrentRoutine == 0 && p)
    p->Model.EquationsToSolve = static_cast<int16_t>(p->Model.EquationsToSolve + 1);

  const bool reused = NewEquationRec(text, lineNumber);
  if (Run.ErrorCode > 0) return;
  if (!reused) {
    TRecordBuffers buffers(Workspace.CurrentEquation);
    Compilation.LastFluidObject = nullptr;
    bool done = false;
    if (Workspace.CurrentRoutine > 0) {
      if (UpperAscii(text) == "RETURN") text = "GOTO 32766";
      if (TranslateGoto(text)) done = true;
      if (!done) {
        if (!generated) CheckAssignmentSign(text);
        if (Run.ErrorCode == 0) TakeStatementLabel(text, generated);
        if (Run.ErrorCode != 0 || text.empty()) done = true;
      }
    }
    if (!done && !generated) RejectCodeCharacters(text);
    if (!done && Run.ErrorCode == 0) {
      PrepareEquationText(text);
      if (Run.ErrorCode == 0) TranslateToPostfix(text);
    }
  }
  if (Run.ErrorCode == -msgInformationInErrorText) {
    Run.ErrorCode = 0;
    return;
  }
  CountCompiledSize();
  if (Run.ErrorCode > 0 && Workspace.CurrentEquation) Workspace.CurrentEquation->Solved = 0;
  AssignConstantStatement();
  // An equation whose left side is a Lookup cell writes the cell when it is
  // solved: it is not one of the equations that determine the unknowns.
  if (Run.ErrorCode <= 0 && !Compilation.DetachedCompile && Workspace.CurrentRoutine == 0 && p &&
      IsLookupCellWriter(Workspace.CurrentEquation))
    p->Model.EquationsToSolve = static_cast<int16_t>(p->Model.EquationsToSolve - 1);
}

}  // namespace kov
