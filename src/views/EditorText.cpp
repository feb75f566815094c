/*
 * Works out, from plain text and positions, what the equation editor needs: word limits, bracket
 * matching, colour ranges, searches, and the texts for menus, units and macros. The functions
 * change no editor but return their findings, and apart from their arguments they read only the
 * decimal separator. Colouring is the one part with memory: TextColourRanges passes a single
 * TColourState through LineColourRanges line by line, so the lines must come in order.
 */
#include "views/EditorText.h"

#include "core/EquationEditor.h"
#include "core/Settings.h"

#include <algorithm>
#include <cctype>

namespace kov {

bool IsWordDelimiter(char c) {
  switch (c) {
    case '+': case '-': case '*': case '/': case '^': case '<': case '>': case ' ':
    case '(': case ')': case '=': case ':': case ';': case '"': case '\t': case '\n':
    case '\r': case '\0': case '\'':
      return true;
    case ',':
      // Under a decimal comma the comma is inside numbers, as the point is
      // under a decimal point (the lists are then separated by ";").
      return Settings.DecimalSeparator != ',';
    default:
      return false;
  }
}

namespace {
bool IsLineSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == '\0'; }
bool EndsWordRight(char c) { return IsWordDelimiter(c) || static_cast<unsigned char>(c) < 20; }
}  // namespace

int EditorWordBreak(const std::string& text, int p, int code, bool ctrlHeld) {
  const int n = static_cast<int>(text.size());
  p = std::clamp(p, 0, n);
  switch (code) {
    case wbIsDelimiter:
    case wbClassify:
      return p < n && IsWordDelimiter(text[p]) ? 1 : 0;
    case wbLeft:
    case wbLeftBreak:
      for (int i = p - 1; i >= 0; --i)
        if (IsWordDelimiter(text[i])) return i + 1;
      return 0;
    case wbRight:
    case wbRightBreak:
      for (int i = p; i < n; ++i)
        if (EndsWordRight(text[i])) return i;
      return n;
    // From 3 in "ab cd" the blank at 2 isn't a line space, so the single step back passes it and
    // the word's start 0 is returned.
    case wbMoveWordLeft: {
      int i = p - 1;
      while (i >= 0 && IsLineSpace(text[i])) --i;
      if (i < 0) return 0;
      --i;  // the character reached belongs to the word
      while (i >= 0 && !IsWordDelimiter(text[i])) --i;
      return i + 1;
    }
    case wbMoveWordRight: {
      int i = p;
      while (i < n && IsLineSpace(text[i])) ++i;
      // This step makes sure the caret moves even when it stands before a delimiter: from 2 in "ab
      // cd" it passes the blank and the result is 5.
      if (i < n) ++i;
      while (i < n && !EndsWordRight(text[i])) ++i;
      if (ctrlHeld)
        while (i < n && IsLineSpace(text[i])) ++i;
      return i;
    }
    default:
      return 0;
  }
}

void WordAt(const std::string& text, int p, int& first, int& end) {
  const int n = static_cast<int>(text.size());
  p = std::clamp(p, 0, n);
  // On a delimiter or at the end of the text there is no word, and the range is empty at p;
  // otherwise end is one past the last character.
  if (p >= n || EndsWordRight(text[p])) {
    first = end = p;
    return;
  }
  first = EditorWordBreak(text, p, wbLeft);
  end = EditorWordBreak(text, p, wbRight);
}

bool SelectionIsLineBreak(const std::string& selected) {
  return selected == "\r\n" || selected == "\n" || selected == "\r";
}

bool WheelExtendsSelection(bool leftButton, bool shift, int selStart, int target, int& length) {
  if (!(leftButton || shift) || target < selStart) return false;
  length = target - selStart;
  return true;
}

// Reports the first ")" without a partner at once; if there is none, the last "(" still open, so
// "a(b(c)" gives 1. The answer -1 means balanced, within the first 255 characters only.
int UnbalancedBracket(const std::string& line) {
  const int n = std::min<int>(static_cast<int>(line.size()), 255);
  std::vector<int> open;  // positions of the "(" not yet closed
  open.reserve(n);
  for (int i = 0; i < n; ++i) {
    if (line[i] == '(') {
      open.push_back(i);
    } else if (line[i] == ')') {
      if (open.empty()) return i;
      open.pop_back();
    }
  }
  return open.empty() ? -1 : open.back();
}

// Typing two spaces in a row takes one snapshot: the second is the same key with the caret moved
// by 1. Other keys need a caret jump of 2 or more.
bool KeyUpTakesSnapshot(int key, int lastKey, int selStart, int lastCaret) {
  const int moved = std::abs(selStart - lastCaret);
  const bool repeat = key == lastKey && moved < 2;
  const bool boundary = key == vkSpace || key == vkReturn || key == vkBack || key == vkClear ||
                        key == vkDelete;
  if (boundary && !repeat) return true;
  return moved >= 2;
}

namespace {

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// True when the "[" at pos follows a number (blanks between allowed): then
// it opens units, not an array index.
bool BracketFollowsNumber(const std::string& line, int pos) {
  int i = pos - 1;
  while (i >= 0 && (line[i] == ' ' || line[i] == '\t')) --i;
  if (i < 0 || !IsNameChar(line[i])) return false;
  int start = i;
  // A sign belongs to the number only behind an exponent letter. In "X=1E-3 [m]" the walk ends at
  // "1", so units follow; in "X1[" it ends at "X", so an index follows.
  while (start > 0 && (IsNameChar(line[start - 1]) ||
                       ((line[start - 1] == '+' || line[start - 1] == '-') && start > 1 &&
                        (line[start - 2] == 'E' || line[start - 2] == 'e'))))
    --start;
  const char c = line[start];
  return std::isdigit(static_cast<unsigned char>(c)) || c == '.';
}

}  // namespace

std::vector<TColourRange> LineColourRanges(const std::string& line, TColourState& state) {
  std::vector<TColourRange> out;
  const int n = static_cast<int>(line.size());
  int i = 0;
  auto commentKind = [&] { return state.BangComment ? 1 : 0; };
  // A comment continued from the line before.
  if (state.BraceDepth > 0 || state.InQuoteComment) {
    // j ends on the closing character, or at n when the comment goes on to the next line; then i
    // is past the end and nothing more is coloured. A quote inside braces, or a brace inside
    // quotes, closes nothing.
    int j = 0;
    for (; j < n; ++j) {
      if (state.InQuoteComment) {
        if (line[j] == '"') { state.InQuoteComment = false; break; }
      } else if (line[j] == '{') {
        ++state.BraceDepth;
      } else if (line[j] == '}' && --state.BraceDepth == 0) {
        break;
      }
    }
    if (n > 0) out.push_back({0, std::min(j, n - 1), commentKind()});
    i = j + 1;
  }
  // The first non-blank character decides whether the line is a directive
  // or a line comment.
  int lead = i;
  while (lead < n && (line[lead] == ' ' || line[lead] == '\t')) ++lead;
  // i is 0 only if no comment was carried into this line; behind one, "//" and "$" have no special
  // meaning here.
  if (i == 0 && lead + 1 < n && line[lead] == '/' && line[lead + 1] == '/') {
    out.push_back({lead, n - 1, ckComment});
    return out;
  }
  if (i == 0 && lead < n && line[lead] == '$') {
    int j = lead;
    while (j < n && line[j] != '{' && line[j] != '"') ++j;
    int last = j - 1;
    while (last > lead && (line[last] == ' ' || line[last] == '\t')) --last;
    out.push_back({lead, last, ckDirective});
    i = j;
  }
  while (i < n) {
    const char c = line[i];
    if (c == '{' || c == '"') {
      const int start = i;
      // Kept in the state because the "!" stands only at the opening, while later lines of the
      // comment need the same kind.
      state.BangComment = i + 1 < n && line[i + 1] == '!';
      if (c == '{') state.BraceDepth = 1; else state.InQuoteComment = true;
      int j = i + 1;
      for (; j < n; ++j) {
        if (state.InQuoteComment) {
          if (line[j] == '"') { state.InQuoteComment = false; break; }
        } else if (line[j] == '{') {
          ++state.BraceDepth;
        } else if (line[j] == '}' && --state.BraceDepth == 0) {
          break;
        }
      }
      out.push_back({start, std::min(j, n - 1), commentKind()});
      i = j + 1;
    } else if (c == '\'') {
      int j = i + 1;
      while (j < n && line[j] != '\'') ++j;
      out.push_back({i, std::min(j, n - 1), ckString});
      i = j + 1;
    } else if (c == '[' && BracketFollowsNumber(line, i)) {
      int j = i + 1;
      while (j < n && line[j] != ']') ++j;
      out.push_back({i, std::min(j, n - 1), ckUnits});
      i = j + 1;
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<TColourRange> TextColourRanges(const std::string& text) {
  std::vector<TColourRange> out;
  TColourState state;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    for (TColourRange r : LineColourRanges(text.substr(start, end - start), state)) {
      r.First += static_cast<int>(start);
      r.Last += static_cast<int>(start);
      out.push_back(r);
    }
    if (end >= text.size()) break;
    // CR LF counts as one break: in "a", CR, LF, "b" the second line starts at 3, and adding start
    // keeps the ranges in terms of the whole text.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return out;
}

int FindInText(const std::string& text, const std::string& what, int from, bool wholeWord,
               bool matchCase) {
  const int n = static_cast<int>(text.size()), m = static_cast<int>(what.size());
  if (m == 0) return -1;
  auto same = [matchCase](char a, char b) {
    return matchCase ? a == b
                     : std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  for (int i = std::max(from, 0); i + m <= n; ++i) {
    int k = 0;
    while (k < m && same(text[i + k], what[k])) ++k;
    if (k < m) continue;
    if (wholeWord && ((i > 0 && !IsWordDelimiter(text[i - 1])) ||
                      (i + m < n && !IsWordDelimiter(text[i + m]))))
      continue;
    return i;
  }
  return -1;
}

std::string UnitsInsertText(const std::string& text, int caret, const std::string& units,
                            char listSeparator) {
  int i = std::min(caret, static_cast<int>(text.size())) - 1;
  // Up to five blanks are looked past, so with a comma as separator the units go in without
  // brackets behind "Convert(ft, "; behind a sixth blank they are bracketed.
  for (int blanks = 0; i >= 0 && text[i] == ' ' && blanks < 5; ++blanks) --i;
  const bool bare = i >= 0 && (text[i] == '(' || text[i] == listSeparator);
  return bare ? units : "[" + units + "]";
}

std::string VariableNameInSelection(const std::string& selection) {
  // The cut to 30 comes before the stripping, so operators in front use up some of it. "(X+" gives
  // "X"; a lone operator gives an empty text.
  std::string s = selection.substr(0, 30);
  auto strip = [](char c) { return std::string("+-*/^<>()= ").find(c) != std::string::npos; };
  size_t a = 0;
  while (s.size() - a > 1 && strip(s[a])) ++a;
  s.erase(0, a);
  while (s.size() > 1 && strip(s.back())) s.pop_back();
  if (s.size() == 1 && strip(s[0])) return std::string();
  return s;
}

std::string CopyMacroLine(const std::string& text, int selStart, int selEnd) {
  auto lineCol = [&text](int p, int& line, int& col) {
    p = std::clamp(p, 0, static_cast<int>(text.size()));
    line = 1;
    int start = 0;
    for (int i = 0; i < p; ++i)
      if (text[i] == '\n') {
        ++line;
        start = i + 1;
      }
    col = p - start + 1;
  };
  int l1, c1, l2, c2;
  lineCol(selStart, l1, c1);
  // The end names the last character selected, not the one behind it; an empty selection names its
  // own place twice. Lines and columns count from 1: positions 1 to 4 in "ab", LF, "cd" give L1
  // C2:L2 C1.
  lineCol(std::max(selEnd - 1, selStart), l2, c2);
  return "COPY Equations L" + std::to_string(l1) + " C" + std::to_string(c1) + ":L" +
         std::to_string(l2) + " C" + std::to_string(c2);
}

TEditorMenuState EditorMenuState(const std::string& selection, bool clipboardHasText,
                                 bool distributable) {
  TEditorMenuState m;
  m.PasteEnabled = clipboardHasText && !distributable;
  // Line ends and tabs at the end are dropped first, so a commented line selected with its break
  // still offers the undo.
  std::string sel = selection;
  while (!sel.empty() && static_cast<unsigned char>(sel.back()) < 14) sel.pop_back();
  if (sel.empty()) {
    m.BraceCaption = "Comment {  }";
    m.QuoteCaption = "Comment \"  \"";
    return m;
  }
  m.HasSelection = true;
  const char c1 = sel.front(), c2 = sel.back();
  if (c1 == '{' && c2 == '}') m.BraceCaption = "Undo Comment { }";
  if (c1 == '"' && c2 == '"' && sel.size() >= 2) m.QuoteCaption = "Undo Comment \" \"";
  return m;
}

bool EditorTabPositions(const std::array<int, 5>& prefs, std::array<int, 15>& tabs) {
  int i = 0;
  for (; i < 5 && prefs[i] > 0; ++i) tabs[i] = prefs[i] / 100;
  if (i == 0) {
    // Without any setting only the first five places are filled, with 20 to 100; the other ten
    // stay as the caller left them.
    for (int j = 0; j < 5; ++j) tabs[j] = 20 * (j + 1);
    return false;
  }
  if (i == 1) {
    for (int j = 1; j < 5; ++j) tabs[j] = (j + 1) * tabs[0];
  } else {
    // The last given spacing is repeated: 1000 and 2500 give 10 and 25, then 40, 55 and 70, and
    // the loop below goes on with 85.
    for (int j = i; j < 5; ++j) tabs[j] = 2 * tabs[j - 1] - tabs[j - 2];
  }
  for (int j = 5; j < 15; ++j) tabs[j] = tabs[j - 1] + (tabs[4] - tabs[3]);
  return true;
}

}  // namespace kov
