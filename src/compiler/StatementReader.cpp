#include "compiler/StatementReader.h"

#include <algorithm>
#include <cctype>

#include "core/CompileStats.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/EquationEditor.h"

namespace kov {

std::string EquationTextBuffer;
int32_t EquationTextLength = 1;
int32_t StatementStartPos = 0;
int32_t StatementEndPos = 0;
int32_t StatementLineNumber = 0;
int32_t ContinuationCount = 0;
bool DiagramStatementsOpen = false;
bool IncludedTextActive = false;
std::vector<std::pair<std::string, int>> DiagramStatements;
TCompilePassState Pass;

uint8_t CommentState = 0;
std::string CommentUnitsText;
int32_t CommentUnitsLine = 0;
std::vector<TCommentRec> CommentList;
std::vector<TCommentRec> KeptComments;

void ResetReaderState() {
  Pass = TCompilePassState();
  CommentState = 0;
  ContinuationCount = 0;
  StatementStartPos = StatementEndPos = StatementLineNumber = 0;
}

int32_t StatementTextPos(int32_t off) {
  if (Pass.Segments.empty() || StatementStartPos < 0) return StatementStartPos + off;
  // Offsets are relative to the start of the statement text being scanned,
  // which is the first segment's start.
  const TStatementSegment* seg = &Pass.Segments.front();
  for (const TStatementSegment& s : Pass.Segments) {
    if (s.Offset <= off) seg = &s;
    else break;
  }
  return seg->TextPos + (off - seg->Offset);
}

void ReadStatement(bool& fromDiagram, std::string& text) {
  fromDiagram = false;
  Pass.LastBreakLength = 0;
  if (!DiagramStatements.empty() && DiagramStatementsOpen) {
    while (!DiagramStatements.empty()) {
      auto entry = DiagramStatements.front();
      DiagramStatements.erase(DiagramStatements.begin());
      const int hide = entry.second;
      if (hide >= 1 && MainProblem && hide <= MainProblem->Model.VariableCount &&
          MainProblem->Model.Variables[hide] && MainProblem->Model.Variables[hide]->Value > 0.9L &&
          MainProblem->Model.Variables[hide]->Value != BlankValue)
        continue;  // the hide variable of a hidden Diagram input
      text = entry.first;
      fromDiagram = true;
      return;
    }
    text.clear();
    return;
  }
  const int32_t n = static_cast<int32_t>(EquationTextBuffer.size());
  if (Pass.ReadPos >= n || Pass.ReadPos >= EquationTextLength - 1) {
    text.clear();
    return;
  }
  int32_t e = Pass.ReadPos;
  while (e < n && EquationTextBuffer[e] != '\r' && EquationTextBuffer[e] != '\n') ++e;
  text.assign(EquationTextBuffer, Pass.ReadPos, e - Pass.ReadPos);
  if (e < n) {
    Pass.LastBreakLength =
        (EquationTextBuffer[e] == '\r' && e + 1 < n && EquationTextBuffer[e + 1] == '\n') ? 2 : 1;
  }
}

namespace {

// The first comment delimiter of Text at or after From (index, npos none).
size_t FindDelimiterFrom(const std::string& text, size_t from, bool& opening) {
  opening = false;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (CommentState != 2 && c == '{') {
      opening = true;
      return i;
    }
    if (CommentState != 2 && c == '}') {
      if (CommentState == 1) return i;
      continue;  // a closing brace with no open brace comment stays in the text
    }
    if (CommentState != 1 && c == '"') {
      opening = Pass.CommentDepth == 0;
      return i;
    }
  }
  return std::string::npos;
}

}  // namespace

int FindCommentDelimiter(const std::string& text, bool& opening) {
  const size_t i = FindDelimiterFrom(text, 0, opening);
  return i == std::string::npos ? 0 : static_cast<int>(i) + 1;
}

namespace {

// Removes the comments of one statement; the recursion of the description is
// a scan here (a statement may hold any number of comments).
void StripCommentsLoop(std::string& text) {
  std::string out;
  size_t at = 0;  // start of the part not yet scanned
  const size_t n = text.size();
  Pass.FirstKeptOffset = -1;
  auto keep = [&](size_t from, size_t count) {
    if (Pass.FirstKeptOffset < 0)
      for (size_t k = from; k < from + count && k < n; ++k)
        if (text[k] != ' ') {
          Pass.FirstKeptOffset = static_cast<int32_t>(k);
          break;
        }
    out.append(text, from, count);
  };
  while (at < n) {
    bool opening = false;
    const size_t d = FindDelimiterFrom(text, at, opening);
    const int32_t p = d == std::string::npos ? 0 : static_cast<int32_t>(d - at) + 1;
    if (Pass.CommentDepth == 0) {
      if (d == std::string::npos) {
        keep(at, n - at);
        break;
      }
      if (!opening) {  // a closing double quote outside a comment cannot occur
        ErrorCode = msgUnmatchedComment;
        keep(at, n - at);
        break;
      }
      CommentState = text[d] == '{' ? 1 : 2;
      Pass.CommentDepth = 1;
      Pass.CommentStart = StatementTextPos(Pass.CommentOffset + p - 1);
      Pass.CommentOffset += p;
      keep(at, d - at);
      at = d + 1;
      continue;
    }
    // Inside a comment.
    if (d == std::string::npos) break;  // the whole rest is comment
    if (opening || (CommentState == 1 && text[d] == '{')) {
      Pass.CommentDepth += 1;
      Pass.CommentOffset += p;
      at = d + 1;
      continue;
    }
    Pass.CommentDepth -= 1;
    if (IncludedTextActive) Pass.LastCommentText = text.substr(at, d - at);
    Pass.CommentOffset += p;
    at = d + 1;
    if (Pass.CommentDepth == 0) {
      Pass.CommentEnd = StatementTextPos(Pass.CommentOffset - 1);
      if (StatementStartPos >= 0) RecordComment();
      CommentState = 0;
    }
  }
  text = std::move(out);
}

}  // namespace

void StripComments(std::string& text) {
  Pass.FirstKeptOffset = -1;
  if (text.empty()) return;
  StripCommentsLoop(text);
}

int32_t CommentChecksum(int32_t first, int32_t last) {
  int32_t sum = 0;
  const int32_t n = static_cast<int32_t>(EquationTextBuffer.size());
  for (int32_t i = std::max(0, first); i <= last && i < n; ++i)
    sum += static_cast<unsigned char>(EquationTextBuffer[i]);
  return sum;
}

void MatchKeptComment(int32_t first, int32_t last, int32_t checksum, int32_t& flag1,
                      int32_t& flag2) {
  flag1 = flag2 = 0;
  for (TCommentRec& k : KeptComments) {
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
    CommentUnitsText = units;
    CommentUnitsLine = StatementLineNumber;
  };
  if (IncludedTextActive) {
    take(Pass.LastCommentText, 0, Pass.LastCommentText.size());
    return;
  }
  if (first < 0) return;
  const size_t n = EquationTextBuffer.size();
  take(EquationTextBuffer, static_cast<size_t>(first), std::min<size_t>(n, std::max(0, last)));
}

void RecordComment() {
  const int32_t start = Pass.CommentStart, end = Pass.CommentEnd;
  if (start + 1 >= end) return;
  if (LoadingLibrary || IncludedTextActive) {
    TakeCommentUnits(start + 1, end);
    return;
  }
  TCommentRec rec;
  rec.First = start + 1;
  rec.Last = end;
  if (rec.First >= 0 && rec.First < static_cast<int32_t>(EquationTextBuffer.size()))
    rec.Bang = EquationTextBuffer[rec.First] == '!' ? 1 : 0;
  if (!DiagramInputCompile) EquationEditor().ColorText(rec.First, rec.Last, rec.Bang);
  TakeCommentUnits(rec.First, rec.Last);
  if (start >= 0 && start < static_cast<int32_t>(EquationTextBuffer.size()) &&
      EquationTextBuffer[start] == '"') {
    rec.QuoteComment = 1;
    rec.Checksum = CommentChecksum(rec.First, rec.Last);
    MatchKeptComment(rec.First, rec.Last, rec.Checksum, rec.Flag1, rec.Flag2);
  }
  CommentList.push_back(rec);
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
  const bool decimalComma = DecimalSeparator == ',';
  const char sep = decimalComma ? ':' : ';';
  // Only the start of the statement matters for the keyword tests.
  const std::string upper = decimalComma ? UpperTrim(text.substr(from, 32)) : std::string();
  if (decimalComma) {
    for (const char* w : {"CALL", "PROCEDURE", "MODULE", "SUBPROGRAM"})
      if (upper.rfind(w, 0) == 0) return 0;
  }
  // Follow the comment state the earlier lines left, so that a separator
  // inside a comment or a quoted string does not split the statement.
  int depth = Pass.CommentDepth;
  int state = CommentState;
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
      if (NumberSyntaxChars.find(text[k]) == std::string::npos && text[k] != ' ') allNumber = false;
    if (allNumber) continue;
    std::string before = text.substr(from, i - from);
    for (char& ch : before) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (before.find("CALL ") != std::string::npos) continue;
    if (upper.size() >= 14 && upper.compare(1, 13, "INTEGRALTABLE") == 0) continue;
    return static_cast<int>(i - from) + 1;
  }
  return 0;
}

void BlankControlChars(std::string& text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
}

void DisposeCommentList() {
  KeptComments.clear();
  for (const TCommentRec& r : CommentList)
    if (r.Flag1 != 0 || r.Flag2 != 0) KeptComments.push_back(r);
  CommentList.clear();
}

}  // namespace kov
