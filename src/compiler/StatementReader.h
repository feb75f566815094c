// The lexical layer of a compile pass: reading the next physical line of the
// equations text, removing comments (brace comments nest, double-quote
// comments do not, both may span lines), finding the statement separator and
// blanking control characters. The state of the pass lives here so that the
// compile driver and these routines share it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kov {

// ---- State of the compile pass ----------------------------------------------
// A piece of a statement that was joined from several lines: the statement
// offset where it starts and the text position of that offset.
struct TStatementSegment {
  int32_t Offset = 0;
  int32_t TextPos = 0;
};

// Where the statement reader stands in the text of the pass and the parts of
// the statement it is assembling (Compilation.Reader).
struct TStatementReaderState {
  int32_t ReadPos = 0;               // read position in EquationTextBuffer
  int32_t LastBreakLength = 0;       // line-break characters after the last line read
  bool HasPending = false;           // a remainder after a statement separator
  std::string Pending;               // the remainder starts at PendingOffset
  size_t PendingOffset = 0;
  int32_t PendingStart = 0, PendingEnd = 0;
  int32_t CommentDepth = 0;          // 0 outside comments; brace comments nest
  int32_t CommentStart = 0;          // text position of the open comment's delimiter
  int32_t CommentEnd = 0;
  int32_t CommentOffset = 0;         // scanned part of the statement
  int32_t FirstKeptOffset = -1;      // first non-blank character StripComments kept
  std::string LastCommentText;       // kept only while IncludedTextActive
  bool Handled = false;
  int32_t LastStatementStart = 0;    // for error 222
  // Segments of a statement joined by "&" (empty for a one-line statement).
  std::vector<TStatementSegment> Segments;
  std::vector<TStatementSegment> PendingSegments;  // those of the remainder
};

// Text position of offset Off inside the current statement (follows the
// lines joined by "&").
int32_t StatementTextPos(int32_t off);

// ---- Comments ------------------------------------------------------------------
// One comment of the compiled text, read by the formatted-equations window.
struct TCommentRec {
  int32_t First = 0;        // first character position
  int32_t Last = 0;         // last character position
  uint8_t QuoteComment = 0; // 1 for a double-quote comment
  int32_t Checksum = 0;     // quote comments only
  int32_t Flag1 = 0, Flag2 = 0;  // display flags, kept from the previous compile
  uint8_t Bang = 0;         // first character is "!"
};

// ---- Operations -------------------------------------------------------------------
// Resets the state above for a new pass (not CommentList: DisposeCommentList).
void ResetReaderState();
// The next physical line of the equations text (from Pass.ReadPos), or the
// next Diagram statement; empty at the end of both. Pass.LastBreakLength gets
// the length of the line break that ends the line (0, 1 or 2).
void ReadStatement(bool& fromDiagram, std::string& text);
// Removes the comments of one statement text, continuing a comment that an
// earlier line left open. A closing delimiter outside any comment is error 17.
void StripComments(std::string& text);
// 1-based position of the first comment delimiter (0 none); Opening tells its kind.
void RecordComment();
int32_t CommentChecksum(int32_t first, int32_t last);
void MatchKeptComment(int32_t first, int32_t last, int32_t checksum, int32_t& flag1,
                      int32_t& flag2);
void TakeCommentUnits(int32_t first, int32_t last);
// 1-based position of the statement separator that splits Text, 0 for none.
// Separators inside comments and single-quoted strings do not split. With a
// decimal comma the separator is ":" and a trailing ":" is deleted.
int FindStatementSeparator(std::string& text);
// The same over Text from index From on; the position is counted from From.
int FindStatementSeparator(std::string& text, size_t from);
// Control characters (line feed, end-of-file mark, tab, NUL, ...) become blanks.
void BlankControlChars(std::string& text);
// (Utf8ToText and TextToUtf8, the conversions of texts read and written, are
// core/TextUtil.h.)

// Keeps the comments with display flags as KeptComments; empties CommentList.
void DisposeCommentList();

}  // namespace kov
