// Memory blocks, the list of string values, the file search along the search
// folders, and the small text routines shared by the compiler, the tables and
// the windows (replacement, quotes, tokens, name markup, subscript order).
//
// Memory blocks are standard containers here; NewHandle, DisposeHandle and
// SafeGetMem remain for the callers that want a raw block with the system's
// out-of-memory report (message 75).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Globals.h"

namespace kov {

// ---- Memory blocks ----------------------------------------------------------
// A block reached through a handle: Bytes holds the block (its size is known
// to its owner). A null handle means no block.
struct TMemoryBlock {
  std::vector<uint8_t> Bytes;
  uint8_t* Data() { return Bytes.data(); }
};
// The handle owns its block.
using THandle = std::unique_ptr<TMemoryBlock>;

// Allocates a zeroed block of Size bytes. Out of memory (or a negative size):
// ErrorCode 75, message 75 shown (kind 0, with beep), null returned.
THandle NewHandle(int64_t Size, int Owner = 0);
// Frees the block; H := null. A null H is allowed.
void DisposeHandle(THandle& H, int64_t Size = 0);
// Allocation that reports failure (message 75, ErrorCode 75) and returns null.
// Free the block with FreeMem.
void* SafeGetMem(int64_t Size);
void FreeMem(void*& P);
// The out-of-memory report used by the routines above and by the edges that
// catch std::bad_alloc: ErrorCode 75 and message 75 (kind 0, with beep).
void ReportOutOfMemory();

// Frees every node of a singly linked chain of plain links (any node type
// with a Next link), each node taken over in turn; Head := null.
template <class Node>
void DisposeChain(Node*& Head) {
  while (Head) {
    std::unique_ptr<Node> node(Head);
    Head = node->Next;
  }
}

// Puts Text on the clipboard as plain text; false for an empty text. Clear is
// kept for the callers; the clipboard's text is replaced in any case.
bool CopyTextToClipboard(const std::string& Text, bool Clear = true);

// Modification date-time of a file as a day count from 30 Dec 1899 with the
// time as fraction (local time); 0 when the file does not exist.
Extended GetFileDate(const std::string& Name);

// ---- String values ----------------------------------------------------------
// Every string value of the system; a string value is held in a numeric slot
// as its 1-based index. Entry 1 is the placeholder "??"; an index outside
// 1..Count() reads as "??". Texts are compared without regard to case.
class TStringConstantList {
 public:
  TStringConstantList();
  int Count() const { return static_cast<int>(items_.size()); }
  // The text of a 1-based index, "??" outside 1..Count().
  const std::string& Get(int index) const;
  const std::string& operator[](int index) const { return Get(index); }
  // Index of S (any letter case: the first entry of that text), 0 when absent.
  int IndexOf(const std::string& S) const;
  // Index of exactly S, appended when absent.
  int Add(const std::string& S);
  // Back to the placeholder alone.
  void Clear();

 private:
  std::vector<std::string> items_;           // items_[0] is index 1
  std::unordered_map<std::string, int> index_;  // upper-case text -> first index
  std::unordered_map<std::string, int> exact_;  // text -> index
};

// S := StringConstants[Index], or "??".
void GetStringConstant(int Index, std::string& S);
std::string GetStringConstant(int Index);
// Index of S in StringConstants, added when absent (S is stored unchanged,
// enclosing quotes included; letter case counts).
int AddStringConstant(const std::string& S);

// The text of a label that may name a string variable: Name (at most 30
// characters), "" for "-"; a name of more than one character ending in "$" is
// looked up as a local of user routine Routine (Routine > 0) or in
// CurrentProblem, and its string value (index 2..Count) replaces the name.
// With Strip, StripNameMarkup is applied to the result.
void ResolveStringVar(const std::string& Name, int Routine, bool Strip, std::string& Result);
// The locals of a routine come from CoreHooks().StringVarLookup, the names
// of the main program and Modules from CoreHooks().FindVariable.

// ---- Replacement and quotes --------------------------------------------------
// Replaces every Find by Repl (case-sensitive), rescanning from the start after
// each replacement; the short form cuts S to MaxLen after each one. An empty
// Find replaces nothing; a Repl that contains Find replaces each occurrence
// once, left to right, instead of looping for ever.
void ReplaceAllShort(const std::string& Find, const std::string& Repl, std::string& S,
                     int MaxLen);
void ReplaceAllText(const std::string& Find, const std::string& Repl, std::string& S);
// Replacement without regard to case; the replaced text is never rescanned.
void ReplaceAllNoCase(const std::string& Find, const std::string& Repl, const std::string& Source,
                      std::string& Result);
// Delete every single quote; a count other than 0 or 2 sets ErrorCode 343
// with MessageParams[1] empty.
void RemoveQuotes(std::string& S);
void RemoveQuotesStr(std::string& S);
// Removes one leading and one trailing single quote when both are present.
void StripQuotes(const std::string& S, std::string& Result);
std::string StripQuotes(const std::string& S);
// Masks the character at the 1-based position Pos with character 160 when it
// lies inside a quoted literal (quotes included); true then.
bool MaskQuotedChar(std::string& S, int Pos);
// Delete every blank.
void RemoveBlanks(std::string& S);
void RemoveBlanksStr(std::string& S);
// When S starts with "[", drops its first and last character.
void StripBrackets(const std::string& S, std::string& Result);
// Removes the first \...\ segment, then the first {...} segment; cut to 30.
void StripNameMarkup(const std::string& Name, std::string& Result);
std::string StripNameMarkup(const std::string& Name);

// ---- Tokens and ordering -----------------------------------------------------
// Splits the first token off S (delimiters outside quotes and square brackets:
// tab, line feed, blank, ':', ';', '=', ListSeparator).
void GetNextToken(std::string& S, std::string& Token);
// Sort order of subscripted names: X[2] before X[10]; -1, 0 or 1. Indices are
// 0-based into List; a negative index gives 0.
int CompareArrayNames(const std::vector<std::string>& List, int Index1, int Index2);
// The same comparison of two names.
int CompareArrayNameTexts(const std::string& A, const std::string& B);
// -1, 0 or 1 by ordinal (byte) comparison.
int CompareShortStrings(const std::string& A, const std::string& B);
struct TNameNumberRec {
  std::string Name;
  int32_t Number = 0;
};
// -1, 0 or 1 by Number.
int CompareRecordNumbers(const TNameNumberRec& A, const TNameNumberRec& B);

// ---- Letter case (single-byte Windows-1252 text) -----------------------------
char UpCase1252(char c);
std::string UpperCase1252(const std::string& S);
// Letters a..z upper-cased and nothing else: for keywords, file names and
// texts that may hold the compiler's code bytes, never for a name.
std::string UpperAscii(const std::string& S);
// The one case folding of every name the user writes (variables, arrays,
// Functions, Procedures, Modules, Subprograms, library routines, the
// names a macro gives): Windows-1252 upper case, so that "f\xFC" and
// "F\xDC" are one name wherever it is defined, called or looked up.
std::string NameKey(const std::string& S);
// Blanks and tabs trimmed from both ends.
std::string TrimBlanks(const std::string& S);
// The lines of a text whose lines end at CR LF, CR or LF; a break at the
// very end opens no new line.
std::vector<std::string> SplitTextLines(const std::string& text);
std::string LowerCase1252(const std::string& S);
bool SameText1252(const std::string& A, const std::string& B);
// -1, 0 or 1 in the order a sorted list shows names to the user: letters
// without regard to case, and blanks and control characters before
// punctuation and symbols, those before digits, digits before letters (so
// "T_1" comes before "TM" and "A2" before "AB"). Texts that differ only in
// case are ordered by their bytes, so the order is total.
int CompareTextUserOrder(const std::string& A, const std::string& B);
// Blanks (and control characters) trimmed, as the system's Trim does.
std::string TrimText(const std::string& S);
std::string TrimLeftText(const std::string& S);
std::string TrimRightText(const std::string& S);

// ---- Search folders ------------------------------------------------------------
// Every name these are given is a file-system name (see File names below):
// a name from the program's text passes TextFileName first.
// Adds an existing folder once (blanks trimmed on the left; empty ignored).
// A relative name is made absolute first: a search folder names the same
// folder whatever becomes current later.
void AddSearchDirectory(const std::string& Dir);
// The document FileName was read from or saved to: its folder becomes the
// open document's folder (Workspace.Document.Folder) and the first of the
// search folders, ahead of those of documents opened earlier.
void NoteDocumentFolder(const std::string& FileName);
// The file a name stands for, as the files a document names are found: a
// relative name beside the open document first, then as named from the
// current folder, then (a name without a folder) along SearchDirectories.
// Enclosing single quotes are removed; empty when there is no such file.
// The current folder is not changed.
std::string FindNamedFile(const std::string& Name);
// Keeps the process's current folder: whatever a look-up in another folder
// makes current is undone when the scope ends.
class TCurrentFolderKept {
 public:
  TCurrentFolderKept();
  ~TCurrentFolderKept();
  TCurrentFolderKept(const TCurrentFolderKept&) = delete;
  TCurrentFolderKept& operator=(const TCurrentFolderKept&) = delete;

 private:
  std::string Folder;
};
// True when the file exists as named or along SearchDirectories; the current
// folder is left unchanged.
bool FileExistsOnPath(const std::string& Name);
// Finds a file as FindNamedFile does ("CLIPBOARD" always counts as found)
// and makes its folder the current one.
bool LocateFile(const std::string& Name);
// The full name of the file LocateFile finds, empty when it finds none; the
// current folder is left as it was, so that the names read or written after
// it are not taken from the found file's folder.
std::string LocatedFilePath(const std::string& Name);

// ---- Text files ---------------------------------------------------------------
// A text read from a file: converted from UTF-8 when it is valid UTF-8 and
// holds characters outside ASCII (characters beyond Windows-1252 become "?"),
// otherwise taken as Windows-1252 unchanged.
std::string Utf8ToText(const std::string& bytes);
// The same, and each character that became "?" because Windows-1252 has no
// place for it added to Lost (once, in the order met): so that a reader can
// tell the user what a text it read does not keep.
std::string Utf8ToText(const std::string& bytes, std::u32string& lost);
// The code points of Lost as "U+1F600, U+2192" (the first five, then ", ..."),
// a byte that is not UTF-8 (see FileNameUnkept) as "byte E9, not UTF-8".
std::string CodePointList(const std::u32string& lost);
// Windows-1252 text as UTF-8 (for texts written for people).
std::string TextToUtf8(const std::string& text);

// ---- File names ---------------------------------------------------------------
// A file name the program holds is the file system's own name, its bytes as
// the file system has them (UTF-8 on this system, but any byte may occur):
// the name a file dialog, the command line, a folder listing, Qt or the
// outside-control socket gives, used as it is for every open, create, stat,
// list, remove, rename, process start and desktop open. A name written in the
// program's text (Windows-1252: the equations, a macro line after reading, a
// document's sections, a box of a dialog) becomes one through TextFileName
// where it leaves that text for a file operation or is joined to a folder,
// once. Nothing looks at a name's bytes to guess which of the two it is.
std::string TextFileName(const std::string& text);
// A file-system name as the program's text (Windows-1252) for messages,
// captions, logs and macro strings: the name is decoded as UTF-8; a character
// Windows-1252 has no place for, and a byte that is not UTF-8, each become
// "?". Never given the program's text: that is already text.
std::string FileNameText(const std::string& name);
// At most MaxBytes bytes of the UTF-8 text Text, cut before a character that
// would not fit whole (a name shortened for a caption or a page header).
std::string Utf8Prefix(const std::string& text, size_t maxBytes);
// The number of characters of the UTF-8 text Text, and its first MaxChars
// characters.
size_t Utf8Length(const std::string& text);
std::string Utf8Chars(const std::string& text, size_t maxChars);
// The characters of a file-system name that the program's text cannot hold,
// each once in the order met (empty when FileNameText keeps the whole name):
// a code point Windows-1252 lacks, and a byte that is not UTF-8 as
// UnkeptByteBase + the byte (a value no UTF-8 character decodes to), which
// CodePointList shows as such.
constexpr uint32_t UnkeptByteBase = 0xDC00;
std::u32string FileNameUnkept(const std::string& name);
// The sentence that says why a name with such characters cannot be written
// where Where (say "a macro") is: the program's texts hold only Western
// European (Windows-1252) characters.
std::string UnkeptNameMessage(const std::string& name, const std::u32string& lost, const std::string& where);
// The sentence added to a "not found" of a name taken from the program's
// text that holds a "?": such a "?" may stand for a character the text could
// not hold (empty when the name has none).
std::string QuestionMarkNameHint(const std::string& textName);

}  // namespace kov
