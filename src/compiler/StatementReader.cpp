#include "compiler/StatementReader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "compiler/CompileState.h"
#include "core/CompileStats.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/EquationEditor.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"

namespace kov {

void ResetReaderState() {
  Compilation.Reader = TStatementReaderState();
  Compilation.CommentState = 0;
  Compilation.ContinuationCount = 0;
  Compilation.StatementStartPos = Compilation.StatementEndPos = Compilation.StatementLineNumber = 0;
}

int32_t StatementTextPos(int32_t off) {
  if (Compilation.Reader.Segments.empty() || Compilation.StatementStartPos < 0)
    return Compilation.StatementStartPos + off;
  // Offsets are relative to the start of the statement text being scanned,
  // which is the first segment's start.
  const TStatementSegment* seg = &Compilation.Reader.Segments.front();
  for (const TStatementSegment& s : Compilation.Reader.Segments) {
    if (s.Offset <= off) seg = &s;
    else break;
  }
  return seg->TextPos + (off - seg->Offset);
}

void ReadStatement(bool& fromDiagram, std::string& text) {
  fromDiagram = false;
  Compilation.Reader.LastBreakLength = 0;
  if (!Compilation.DiagramStatements.empty() && Compilation.DiagramStatementsOpen) {
    while (!Compilation.DiagramStatements.empty()) {
      auto entry = Compilation.DiagramStatements.front();
      Compilation.DiagramStatements.erase(Compilation.DiagramStatements.begin());
      const int hide = entry.second;
      if (hide >= 1 && Workspace.MainProblem &&
          hide <= Workspace.MainProblem->Model.VariableCount &&
          Workspace.MainProblem->Model.Variables[hide] &&
          Workspace.MainProblem->Model.Variables[hide]->Value > 0.9L &&
          Workspace.MainProblem->Model.Variables[hide]->Value != BlankValue) {
        // The hide variable of a hidden Diagram input, which the equations
        // set: the input gives no value, and is not counted as one.
        if (Workspace.DiagramInputCount > 0) --Workspace.DiagramInputCount;
        continue;
      }
      text = entry.first;
      fromDiagram = true;
      return;
    }
    text.clear();
    return;
  }
  const int32_t n = static_cast<int32_t>(Compilation.EquationTextBuffer.size());
  if (Compilation.Reader.ReadPos >= n ||
      Compilation.Reader.ReadPos >= Compilation.EquationTextLength - 1) {
    text.clear();
    return;
  }
  // The line ends at the first carriage return or line feed.
  const char* const all = Compilation.EquationTextBuffer.data();
  const char* const from = all + Compilation.Reader.ReadPos;
  const char* end = static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(all + n - from)));
  if (!end) end = all + n;
  if (const void* cr = std::memchr(from, '\r', static_cast<size_t>(end - from)))
    end = static_cast<const char*>(cr);
  const int32_t e = static_cast<int32_t>(end - all);
  text.assign(Compilation.EquationTextBuffer, Compilation.Reader.ReadPos,
              e - Compilation.Reader.ReadPos);
  if (e < n) {
    Compilation.Reader.LastBreakLength = (Compilation.EquationTextBuffer[e] == '\r' && e + 1 < n &&
                                          Compilation.EquationTextBuffer[e + 1] == '\n')
                                             ? 2
                                             : 1;
  }
}

namespace {

// The first comment delimiter of Text at or after From (index, npos none).
// Outside a comment, a string constant ('a {b} c') is text, not a comment:
// its braces and double quotes are skipped when its closing quote is on the
// line.
size_t FindDelimiterFrom(const std::string& text, size_t from, bool& opening) {
  opening = false;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' && Compilation.Reader.CommentDepth == 0) {
      const size_t close = text.find('\'', i + 1);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    if (Compilation.CommentState != 2 && c == '{') {
      opening = true;
      return i;
    }
    if (Compilation.CommentState != 2 && c == '}') {
      if (Compilation.CommentState == 1) return i;
      continue;  // a closing brace with no open brace comment stays in the text
    }
    if (Compilation.CommentState != 1 && c == '"') {
      opening = Compilation.Reader.CommentDepth == 0;
      return i;
    }
  }
  return std::string::npos;
}

}  // namespace

namespace {

// Removes the comments of one statement; the recursion of the description is
// a scan here (a statement may hold any number of comments).
void StripCommentsLoop(std::string& text) {
  std::string out;
  size_t at = 0;  // start of the part not yet scanned
  const size_t n = text.size();
  Compilation.Reader.FirstKeptOffset = -1;
  auto keep = [&](size_t from, size_t count) {
    if (Compilation.Reader.FirstKeptOffset < 0)
      for (size_t k = from; k < from + count && k < n; ++k)
        if (text[k] != ' ') {
          Compilation.Reader.FirstKeptOffset = static_cast<int32_t>(k);
          break;
        }
    out.append(text, from, count);
  };
  while (at < n) {
    bool opening = false;
    const size_t d = FindDelimiterFrom(text, at, opening);
    const int32_t p = d == std::string::npos ? 0 : static_cast<int32_t>(d - at) + 1;
    if (Compilation.Reader.CommentDepth == 0) {
      if (d == std::string::npos) {
        keep(at, n - at);
        break;
      }
      if (!opening) {  // a closing double quote outside a comment cannot occur
        Run.ErrorCode = msgUnmatchedComment;
        keep(at, n - at);
        break;
      }
      Compilation.CommentState = text[d] == '{' ? 1 : 2;
      Compilation.Reader.CommentDepth = 1;
      Compilation.Reader.CommentStart = StatementTextPos(Compilation.Reader.CommentOffset + p - 1);
      Compilation.Reader.CommentOffset += p;
      keep(at, d - at);
      at = d + 1;
      continue;
    }
    // Inside a comment.
    if (d == std::string::npos) break;  // the whole rest is comment
    if (opening || (Compilation.CommentState == 1 && text[d] == '{')) {
      Compilation.Reader.CommentDepth += 1;
      Compilation.Reader.CommentOffset += p;
      at = d + 1;
      continue;
    }
    Compilation.Reader.CommentDepth -= 1;
    if (Compilation.IncludedTextActive)
      Compilation.Reader.LastCommentText = text.substr(at, d - at);
    Compilation.Reader.CommentOffset += p;
    at = d + 1;
    if (Compilation.Reader.CommentDepth == 0) {
      Compilation.Reader.CommentEnd = StatementTextPos(Compilation.Reader.CommentOffset - 1);
      if (Compilation.StatementStartPos >= 0) RecordComment();
      Compilation.CommentState = 0;
    }
  }
  text = std::move(out);
}

// Whether Text from From on holds any of the characters of Chars.
bool HoldsAnyOf(const std::string& text, size_t from, std::string_view chars) {
  if (from >= text.size()) return false;
  for (const char c : chars)
    if (std::memchr(text.data() + from, c, text.size() - from)) return true;
  return false;
}

}  // namespace

void StripComments(std::string& text) {
  Compilation.Reader.FirstKeptOffset = -1;
  if (text.empty()) return;
  // Outside a comment, a statement with no comment delimiter stays as it is.
  if (Compilation.Reader.CommentDepth == 0 && !HoldsAnyOf(text, 0, "{}\"")) {
    const size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos) Compilation.Reader.FirstKeptOffset = static_cast<int32_t>(first);
    return;
  }
  StripCommentsLoop(text);
}

int32_t CommentChecksum(int32_t first, int32_t last) {
  // Summed without sign so that a comment of many millions of characters
  // wraps around modulo 2^32 instead of overflowing; below 2^31 the result is
  // the plain sum.
  uint32_t sum = 0;
  const int32_t n = static_cast<int32_t>(Compilation.EquationTextBuffer.size());
  for (int32_t i = std::max(0, first); i <= last && i < n; ++i)
    sum += static_cast<unsigned char>(Compilation.EquationTextBuffer[i]);
  return static_cast<int32_t>(sum);
}

void MatchKeptComment(int32_t first, int32_t last, int32_t checksum, int32_t& flag1,
                      int32_t& flag2) {
  flag1 = flag2 = 0;
  for (TCommentRec& k : Compilation.KeptComments) {
    if (k.Checksum != 0 && k.Checksum == checksum && k.Last - k.First == last - first) {
      flag1 = k.Flag1;
      flag2 = k.Flag2;
      k.Checksum = 0;  // matches only once
      return;
    }
  }
}

void TakeCommentUnits(int32_t first, int32_t last) {
  auto take = [](const std::string& s, size_t from, size_t to) {
    size_t i = from;
    while (i < to && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= to || s[i] != '[') return;
    const size_t close = s.find(']', i + 1);
    if (close == std::string::npos || close >= to) return;
    std::string units = s.substr(i + 1, std::min<size_t>(close - i - 1, 500));
    if (units.size() > 30) units.resize(30);
    Compilation.CommentUnitsText = units;
    Compilation.CommentUnitsLine = Compilation.StatementLineNumber;
  };
  if (Compilation.IncludedTextActive) {
    take(Compilation.Reader.LastCommentText, 0, Compilation.Reader.LastCommentText.size());
    return;
  }
  if (first < 0) return;
  const size_t n = Compilation.EquationTextBuffer.size();
  take(Compilation.EquationTextBuffer, static_cast<size_t>(first),
       std::min<size_t>(n, std::max(0, last)));
}

void RecordComment() {
  const int32_t start = Compilation.Reader.CommentStart, end = Compilation.Reader.CommentEnd;
  if (start + 1 >= end) return;
  if (Workspace.LoadingLibrary || Compilation.IncludedTextActive) {
    TakeCommentUnits(start + 1, end);
    return;
  }
  TCommentRec rec;
  rec.First = start + 1;
  rec.Last = end;
  if (rec.First >= 0 && rec.First < static_cast<int32_t>(Compilation.EquationTextBuffer.size()))
    rec.Bang = Compilation.EquationTextBuffer[rec.First] == '!' ? 1 : 0;
  if (!Run.DiagramInputCompile) EquationEditor().ColorText(rec.First, rec.Last, rec.Bang);
  TakeCommentUnits(rec.First, rec.Last);
  if (start >= 0 && start < static_cast<int32_t>(Compilation.EquationTextBuffer.size()) &&
      Compilation.EquationTextBuffer[start] == '"') {
    rec.QuoteComment = 1;
    rec.Checksum = CommentChecksum(rec.First, rec.Last);
    MatchKeptComment(rec.First, rec.Last, rec.Checksum, rec.Flag1, rec.Flag2);
  }
  Compilation.CommentList.push_back(rec);
}

namespace {

std::string UpperTrim(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(' ');
  std::string r = s.substr(a, b - a + 1);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

}  // namespace

int FindStatementSeparator(std::string& text) { return FindStatementSeparator(text, 0); }

int FindStatementSeparator(std::string& text, size_t from) {
  const bool decimalComma = Settings.DecimalSeparator == ',';
  const char sep = decimalComma ? ':' : ';';
  // Only the start of the statement matters for the keyword tests.
  const std::string upper = decimalComma ? UpperTrim(text.substr(from, 32)) : std::string();
  if (decimalComma) {
    for (const char* w : {"CALL", "PROCEDURE", "MODULE", "SUBPROGRAM"})
      if (upper.rfind(w, 0) == 0) return 0;
  }
  // Follow the comment state the earlier lines left, so that a separator
  // inside a comment or a quoted string does not split the statement.
  int depth = Compilation.Reader.CommentDepth;
  int state = Compilation.CommentState;
  // Outside a comment, a statement with no separator, quote or comment
  // delimiter (most statements) has no separator.
  const char marks[] = {sep, '\'', '{', '"'};
  if (depth == 0 && !HoldsAnyOf(text, from, std::string_view(marks, sizeof marks))) return 0;
  bool inQuotes = false;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (depth > 0) {
      if (state == 1 && c == '{') ++depth;
      else if (state == 1 && c == '}') {
        if (--depth == 0) state = 0;
      } else if (state == 2 && c == '"') {
        depth = 0;
        state = 0;
      }
      continue;
    }
    if (inQuotes) {
      if (c == '\'') inQuotes = false;
      continue;
    }
    if (c == '\'') { inQuotes = true; continue; }
    if (c == '{') { depth = 1; state = 1; continue; }
    if (c == '"') { depth = 1; state = 2; continue; }
    if (c != sep) continue;
    if (!decimalComma) return static_cast<int>(i - from) + 1;
    // Decimal comma: the colon has other uses.
    if (i + 1 < text.size() && text[i + 1] == '=') continue;
    if (i + 1 == text.size()) {
      text.erase(i);
      return 0;
    }
    bool allNumber = i > from;
    for (size_t k = from; k < i && allNumber; ++k)
      if (Settings.NumberSyntaxChars.find(text[k]) == std::string::npos && text[k] != ' ')
        allNumber = false;
    if (allNumber) continue;
    std::string before = text.substr(from, i - from);
    for (char& ch : before) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (before.find("CALL ") != std::string::npos) continue;
    if (upper.size() >= 14 && upper.compare(1, 13, "INTEGRALTABLE") == 0) continue;
    // "$EXPORT 'x.csv' a; b:F2": the colon gives b's format, as under a point.
    if (ListDirectiveAt(upper, 0) == dlExchange &&
        DirectiveColonStays(dlExchange, i + 1 < text.size() ? text[i + 1] : '\0'))
      continue;
    return static_cast<int>(i - from) + 1;
  }
  return 0;
}

void BlankControlChars(std::string& text) {
  char* const d = text.data();
  const size_t n = text.size();
  size_t i = 0;
  // Eight characters at a time: (w - 0x20 in every byte) & ~w has a high bit
  // set in some byte exactly when a byte of w is below 32, and most words
  // hold none.
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, d + i, 8);
    if (((w - 0x2020202020202020ull) & ~w & 0x8080808080808080ull) == 0) continue;
    for (size_t k = i; k < i + 8; ++k)
      if (static_cast<unsigned char>(d[k]) < 32) d[k] = ' ';
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(d[i]) < 32) d[i] = ' ';
}

void DisposeCommentList() {
  Compilation.KeptComments.clear();
  for (const TCommentRec& r : Compilation.CommentList)
    if (r.Flag1 != 0 || r.Flag2 != 0) Compilation.KeptComments.push_back(r);
  Compilation.CommentList.clear();
}

}  // namespace kov
