#include "core/TextUtil.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>

#include "core/CoreHooks.h"
#include "core/Messages.h"
#include "core/NotedFileNames.h"
#include "core/Problems.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace fs = std::filesystem;

// ---- Memory blocks ------------------------------------------------------------

void ReportOutOfMemory() {
  Run.ErrorCode = msgOutOfMemory;
  DisplayMessage(MessageText(msgOutOfMemory), 0, true);
}

THandle NewHandle(int64_t Size, int /*Owner*/) {
  if (Size < 0) {
    ReportOutOfMemory();
    return nullptr;
  }
  try {
    auto block = std::make_unique<TMemoryBlock>();
    block->Bytes.assign(static_cast<size_t>(Size), 0);
    return block;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  } catch (const std::length_error&) {
    ReportOutOfMemory();
  }
  return nullptr;
}

void DisposeHandle(THandle& H, int64_t /*Size*/) {
  H.reset();
}

void* SafeGetMem(int64_t Size) {
  void* p = Size >= 0 ? std::calloc(static_cast<size_t>(Size > 0 ? Size : 1), 1) : nullptr;
  if (!p) ReportOutOfMemory();
  return p;
}

void FreeMem(void*& P) {
  std::free(P);
  P = nullptr;
}

bool CopyTextToClipboard(const std::string& Text, bool /*Clear*/) {
  if (Text.empty()) return false;
  UI().SetClipboardText(Text);
  return true;
}

Extended GetFileDate(const std::string& Name) {
  std::error_code ec;
  auto ft = fs::last_write_time(fs::path(Name), ec);
  if (ec) return 0;
  auto sys = std::chrono::file_clock::to_sys(ft);
  std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
  std::tm lt{};
  localtime_r(&t, &lt);
  using namespace std::chrono;
  sys_days day = year{lt.tm_year + 1900} / month{static_cast<unsigned>(lt.tm_mon + 1)} /
                 std::chrono::day{static_cast<unsigned>(lt.tm_mday)};
  sys_days origin = year{1899} / December / std::chrono::day{30};
  Extended days = static_cast<Extended>((day - origin).count());
  return days + (lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) / 86400.0L;
}

// ---- Letter case --------------------------------------------------------------

char UpCase1252(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
  switch (u) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return c;
  }
}

static char LowCase1252(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
  switch (u) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return c;
  }
}

std::string UpperCase1252(const std::string& S) {
  std::string r = S;
  for (char& c : r) c = UpCase1252(c);
  return r;
}

std::string NameKey(const std::string& S) { return UpperCase1252(S); }

std::vector<std::string> SplitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string UpperAscii(const std::string& S) {
  std::string r = S;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string TrimBlanks(const std::string& S) {
  size_t a = 0, b = S.size();
  while (a < b && (S[a] == ' ' || S[a] == '\t')) ++a;
  while (b > a && (S[b - 1] == ' ' || S[b - 1] == '\t')) --b;
  return S.substr(a, b - a);
}

std::string LowerCase1252(const std::string& S) {
  std::string r = S;
  for (char& c : r) c = LowCase1252(c);
  return r;
}

bool SameText1252(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (UpCase1252(A[i]) != UpCase1252(B[i])) return false;
  return true;
}

namespace {
// The rank of a character in the user's order: its class (0 blanks and
// control characters, 1 punctuation and symbols, 2 digits, 3 letters) and
// then its upper-case byte.
int UserOrderRank(char c) {
  const auto u = static_cast<unsigned char>(UpCase1252(c));
  int group = 1;
  if (u <= ' ' || u == 0x7F) group = 0;
  else if (u >= '0' && u <= '9') group = 2;
  else if ((u >= 'A' && u <= 'Z') || u == 0x8A || u == 0x8C || u == 0x8E || u == 0x9F ||
           (u >= 0xC0 && u != 0xD7 && u != 0xF7))
    group = 3;
  return group * 256 + u;
}
}  // namespace

int CompareTextUserOrder(const std::string& A, const std::string& B) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    const int a = UserOrderRank(A[i]), b = UserOrderRank(B[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (A.size() != B.size()) return A.size() < B.size() ? -1 : 1;
  const int bytes = A.compare(B);
  return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

static bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string TrimLeftText(const std::string& S) {
  size_t i = 0;
  while (i < S.size() && IsTrimmed(S[i])) ++i;
  return S.substr(i);
}

std::string TrimRightText(const std::string& S) {
  size_t n = S.size();
  while (n > 0 && IsTrimmed(S[n - 1])) --n;
  return S.substr(0, n);
}

std::string TrimText(const std::string& S) { return TrimRightText(TrimLeftText(S)); }

// ---- String values ------------------------------------------------------------

namespace {
constexpr const char* Placeholder = "??";
}

TStringConstantList::TStringConstantList() { Clear(); }

void TStringConstantList::Clear() {
  items_.clear();
  index_.clear();
  exact_.clear();
  items_.push_back(Placeholder);
  index_[Placeholder] = 1;
  exact_[Placeholder] = 1;
}

const std::string& TStringConstantList::Get(int index) const {
  if (index < 1 || index > Count()) return items_.front();  // the placeholder
  return items_[index - 1];
}

int TStringConstantList::IndexOf(const std::string& S) const {
  auto it = index_.find(UpperCase1252(S));
  return it == index_.end() ? 0 : it->second;
}

int TStringConstantList::Add(const std::string& S) {
  // A text that differs only in letter case gets an entry of its own: other
  // string values may hold the existing entry, and rewriting its letter case
  // in place would change them too (LOWERCASE$('ABC') must not alter 'ABC').
  auto it = exact_.find(S);
  if (it != exact_.end()) return it->second;
  items_.push_back(S);
  exact_.emplace(S, Count());
  index_.emplace(UpperCase1252(S), Count());  // keeps the first of a letter-case family
  return Count();
}

void GetStringConstant(int Index, std::string& S) { S = Workspace.StringConstants.Get(Index); }

std::string GetStringConstant(int Index) { return Workspace.StringConstants.Get(Index); }

int AddStringConstant(const std::string& S) { return Workspace.StringConstants.Add(S); }

void ResolveStringVar(const std::string& Name, int Routine, bool Strip, std::string& Result) {
  Result = Name.substr(0, MaxNameLength);
  if (Result == "-") Result.clear();
  if (Name.size() > 1 && Name.back() == '$') {
    Extended value = 0;
    bool found = false;
    if (Routine != 0) {
      found = CoreHooks().StringVarLookup && CoreHooks().StringVarLookup(Name, Routine, value);
    } else if (Workspace.CurrentProblem) {
      int n = CoreHooks().FindVariable ? CoreHooks().FindVariable(Name) : 0;
      if (TVariableRec* v = n > 0 ? Workspace.CurrentProblem->Var(n) : nullptr) {
        value = v->Value;
        found = true;
      }
    }
    if (!found) {
      Result.clear();
      return;
    }
    if (value >= 1.5L && value < Workspace.StringConstants.Count() + 0.5L) {
      int index = static_cast<int>(value + 0.5L);
      if (index >= 2 && index <= Workspace.StringConstants.Count())
        Result = Workspace.StringConstants.Get(index).substr(0, MaxNameLength);
    }
  }
  if (Strip) StripNameMarkup(Result, Result);
}

// ---- Replacement and quotes ---------------------------------------------------

namespace {

// Replaces the first occurrence again and again, each search from the start of
// the text (an earlier part cannot hold a new occurrence, so the search resumes
// just before the last replacement). A Repl that contains Find would never end;
// then every occurrence of the original text is replaced once, left to right.
void ReplaceLoop(const std::string& Find, const std::string& Repl, std::string& S, size_t maxLen) {
  if (Find.empty()) return;
  const bool single = Repl.find(Find) != std::string::npos;
  size_t from = 0;
  // A bound on the rewriting, so that no pair of texts can hang the program.
  for (long guard = 0; guard < 10000000L && S.size() < (size_t(1) << 28); ++guard) {
    size_t p = S.find(Find, from);
    if (p == std::string::npos) return;
    S.replace(p, Find.size(), Repl);
    if (S.size() > maxLen) S.resize(maxLen);
    if (single)
      from = p + Repl.size();
    else
      from = p + 1 >= Find.size() ? p + 1 - Find.size() : 0;
  }
}

}  // namespace

void ReplaceAllShort(const std::string& Find, const std::string& Repl, std::string& S,
                     int MaxLen) {
  ReplaceLoop(Find, Repl, S, MaxLen >= 0 ? static_cast<size_t>(MaxLen) : std::string::npos);
}

void ReplaceAllText(const std::string& Find, const std::string& Repl, std::string& S) {
  ReplaceLoop(Find, Repl, S, std::string::npos);
}

void ReplaceAllNoCase(const std::string& Find, const std::string& Repl, const std::string& Source,
                      std::string& Result) {
  if (Find.empty()) {
    Result = Source;
    return;
  }
  const std::string upFind = UpperCase1252(Find);
  const std::string upSource = UpperCase1252(Source);
  std::string out;
  size_t from = 0;
  while (true) {
    size_t p = upSource.find(upFind, from);
    if (p == std::string::npos) break;
    out.append(Source, from, p - from);
    out += Repl;
    from = p + Find.size();
  }
  out.append(Source, from, std::string::npos);
  Result = out;
}

void RemoveQuotesStr(std::string& S) {
  size_t count = 0;
  std::string out;
  out.reserve(S.size());
  for (char c : S) {
    if (c == '\'')
      ++count;
    else
      out += c;
  }
  S = out;
  if (count != 0 && count != 2) {
    Run.ErrorCode = msgUnmatchedQuotes;
    SetMessageParam(1, "");
  }
}

void RemoveQuotes(std::string& S) { RemoveQuotesStr(S); }

void StripQuotes(const std::string& S, std::string& Result) {
  if (S.size() >= 2 && S.front() == '\'' && S.back() == '\'')
    Result = S.substr(1, S.size() - 2);
  else
    Result = S;
}

std::string StripQuotes(const std::string& S) {
  std::string r;
  StripQuotes(S, r);
  return r;
}

bool MaskQuotedChar(std::string& S, int Pos) {
  if (Pos < 1 || Pos > static_cast<int>(S.size())) return false;
  size_t p = static_cast<size_t>(Pos - 1);
  size_t open = S.find('\'');
  while (open != std::string::npos && open <= p) {
    // The closing quote is looked for within the 255 characters after the opening one.
    size_t close = S.find('\'', open + 1);
    if (close == std::string::npos || close - open > 255) return false;
    if (close >= p) {
      S[p] = static_cast<char>(160);
      return true;
    }
    open = S.find('\'', close + 1);
  }
  return false;
}

void RemoveBlanksStr(std::string& S) {
  std::string out;
  out.reserve(S.size());
  for (char c : S)
    if (c != ' ') out += c;
  S = out;
}

void RemoveBlanks(std::string& S) { RemoveBlanksStr(S); }

void StripBrackets(const std::string& S, std::string& Result) {
  if (!S.empty() && S[0] == '[')
    Result = S.size() >= 2 ? S.substr(1, S.size() - 2) : std::string();
  else
    Result = S;
}

void StripNameMarkup(const std::string& Name, std::string& Result) {
  std::string s = Name;
  size_t a = s.find('\\');
  if (a != std::string::npos) {
    size_t b = s.find('\\', a + 1);
    if (b != std::string::npos) s.erase(a, b - a + 1);
  }
  a = s.find('{');
  if (a != std::string::npos) {
    size_t b = s.find('}', a + 1);
    if (b != std::string::npos) s.erase(a, b - a + 1);
  }
  if (s.size() > static_cast<size_t>(MaxNameLength)) s.resize(MaxNameLength);
  Result = s;
}

std::string StripNameMarkup(const std::string& Name) {
  std::string r;
  StripNameMarkup(Name, r);
  return r;
}

// ---- Tokens and ordering ------------------------------------------------------

void GetNextToken(std::string& S, std::string& Token) {
  S = TrimLeftText(S);
  bool quoted = false;
  int depth = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    char c = S[i];
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == '[') {
      ++depth;
      continue;
    }
    if (c == ']') {
      --depth;
      continue;
    }
    if (depth != 0) continue;
    if (c == '\t' || c == '\n' || c == ' ' || c == ':' || c == ';' || c == '=' ||
        c == Settings.ListSeparator) {
      Token = TrimRightText(S.substr(0, i));
      S = TrimLeftText(S.substr(i + 1));
      return;
    }
  }
  Token = S;
  S.clear();
}

int CompareArrayNameTexts(const std::string& A, const std::string& B) {
  auto base = [](const std::string& s) { return UpperCase1252(s.substr(0, s.find('['))); };
  int c = CompareShortStrings(base(A), base(B));
  if (c != 0) return c;
  auto subscript = [](const std::string& s) {
    size_t p = s.find('[');
    std::string t = p == std::string::npos || s.size() < p + 2 ? std::string()
                                                              : s.substr(p + 1, s.size() - p - 2);
    if (t.size() >= 2 && UpCase1252(t[0]) == 'I' && t[1] == ',') t.erase(0, 2);
    size_t q = t.find(']');
    if (q != std::string::npos) t.erase(q);
    return t;
  };
  std::string sa = subscript(A), sb = subscript(B);
  if (sa.find(Settings.ListSeparator) != std::string::npos ||
      sb.find(Settings.ListSeparator) != std::string::npos)
    return 0;
  auto toInt = [](const std::string& t, long long& v) {
    std::string u = TrimText(t);
    if (u.empty()) return false;
    char* end = nullptr;
    v = std::strtoll(u.c_str(), &end, 10);
    return end && *end == '\0';
  };
  long long ia = 0, ib = 0;
  if (!toInt(sa, ia) || !toInt(sb, ib)) return 0;
  if (ia < ib) return -1;
  return ia > ib ? 1 : 0;
}

int CompareArrayNames(const std::vector<std::string>& List, int Index1, int Index2) {
  if (Index1 < 0 || Index2 < 0 || Index1 == Index2) return 0;
  if (Index1 >= static_cast<int>(List.size()) || Index2 >= static_cast<int>(List.size())) return 0;
  return CompareArrayNameTexts(List[Index1], List[Index2]);
}

int CompareShortStrings(const std::string& A, const std::string& B) {
  int c = A.compare(B);  // char_traits<char>::compare orders bytes as unsigned
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareRecordNumbers(const TNameNumberRec& A, const TNameNumberRec& B) {
  return A.Number < B.Number ? -1 : (A.Number > B.Number ? 1 : 0);
}

// ---- Search folders -------------------------------------------------------------

namespace {

bool FileExistsHere(const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(name), ec);
}

std::string StripEnclosingQuotes(const std::string& s) { return StripQuotes(s); }

}  // namespace

namespace {

// A folder as compared with another: absolute, normal, no final slash.
fs::path SameFolderForm(const std::string& dir) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(dir), ec).lexically_normal();
  if (p.has_filename() || p == p.root_path()) return p;
  return p.parent_path();
}

// A found file's full name as the file system reads it: ".." steps out of
// the folder the path really reaches, which is not the one its text names
// when a link stands before it; without ".." the name is kept as given.
fs::path AsReadName(const fs::path& p) {
  bool climbs = false;
  for (const fs::path& part : p)
    if (part == "..") climbs = true;
  if (!climbs) return p.lexically_normal();
  std::error_code ec;
  const fs::path folder = fs::canonical(p.parent_path(), ec);
  return ec ? p.lexically_normal() : folder / p.filename();
}

// The open document's folder (empty for a document without a file).
const std::string& OpenDocumentFolder() { return Workspace.Document.Folder; }

}  // namespace

void AddSearchDirectory(const std::string& Dir) {
  // Folder names keep their letter case: this file system tells case apart.
  std::string d = TrimLeftText(Dir);
  if (d.empty()) return;
  std::error_code ec;
  if (!fs::is_directory(fs::path(d), ec)) return;
  // Relative to the folder current now, not to one current when it is used.
  if (fs::path(d).is_relative()) d = fs::absolute(fs::path(d), ec).lexically_normal().string();
  for (const std::string& listed : Program.SearchDirectories)
    if (listed == d) return;
  Program.SearchDirectories.push_back(d);
}

void NoteDocumentFolder(const std::string& FileName) {
  std::error_code ec;
  const fs::path folder = SameFolderForm(fs::absolute(fs::path(FileName), ec).parent_path().string());
  if (FileName.empty() || !fs::is_directory(folder, ec)) {
    Workspace.Document.Folder.clear();
    return;
  }
  // The folder as the file system resolves it: a document reached through a
  // link to its folder names "../x" relative to where it really lies, as the
  // file system reads that name; collapsing ".." against the link's own
  // path would find another file.
  fs::path real = fs::canonical(folder, ec);
  if (ec || real.empty()) real = folder;
  Workspace.Document.Folder = real.string();
  std::vector<std::string>& dirs = Program.SearchDirectories;
  dirs.erase(std::remove_if(dirs.begin(), dirs.end(),
                            [&](const std::string& d) {
                              const fs::path same = SameFolderForm(d);
                              return same == folder || same == real;
                            }),
             dirs.end());
  dirs.insert(dirs.begin(), real.string());
}

std::string FindNamedFile(const std::string& Name) {
  const std::string name = StripEnclosingQuotes(Name);
  if (name.empty()) return std::string();
  const fs::path path(name);
  if (path.is_absolute()) return FileExistsHere(name) ? AsReadName(path).string() : std::string();
  const bool bare = name.find('/') == std::string::npos;
  if (bare && name[0] == '*') return std::string();
  // Beside the document that names it, then as named from the current folder.
  if (!OpenDocumentFolder().empty()) {
    const fs::path beside = fs::path(OpenDocumentFolder()) / path;
    if (FileExistsHere(beside.string())) return AsReadName(beside).string();
  }
  std::error_code ec;
  if (FileExistsHere(name)) return (fs::current_path(ec) / path).lexically_normal().string();
  if (!bare) return std::string();
  for (const std::string& dir : Program.SearchDirectories) {
    const fs::path candidate = fs::path(dir) / path;
    if (FileExistsHere(candidate.string())) return candidate.lexically_normal().string();
  }
  return std::string();
}

TCurrentFolderKept::TCurrentFolderKept() {
  std::error_code ec;
  Folder = fs::current_path(ec).string();
}

TCurrentFolderKept::~TCurrentFolderKept() {
  std::error_code ec;
  if (!Folder.empty()) fs::current_path(fs::path(Folder), ec);
}

bool LocateFile(const std::string& Name) {
  std::string name = StripEnclosingQuotes(Name);
  if (SameText1252(name, "CLIPBOARD")) return true;
  std::error_code ec;
  fs::path path(name);
  if (name.find('/') != std::string::npos) {
    // A name with a folder: that folder becomes current, found or not.
    const std::string found = FindNamedFile(name);
    const fs::path folder = found.empty() ? path.parent_path() : fs::path(found).parent_path();
    if (!folder.empty() && fs::is_directory(folder, ec)) fs::current_path(folder, ec);
    return !found.empty();
  }
  // Not found: the folder current before the search stays current.
  const std::string found = FindNamedFile(name);
  if (found.empty()) return false;
  // Found: its folder becomes current (callers that only look restore it).
  fs::current_path(fs::path(found).parent_path(), ec);
  return true;
}

std::string LocatedFilePath(const std::string& Name) {
  const std::string name = StripEnclosingQuotes(Name);
  if (SameText1252(name, "CLIPBOARD")) return name;
  return FindNamedFile(name);
}

bool FileExistsOnPath(const std::string& Name) {
  std::string name = StripEnclosingQuotes(Name);
  if (FileExistsHere(name)) return true;
  if (Program.SearchDirectories.empty()) return false;
  return !FindNamedFile(name).empty();
}

}  // namespace kov

namespace kov {

namespace {
// Windows-1252 characters 0x80..0x9F and their Unicode code points.
const uint16_t high1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Plain text is copied a run at a time: appends to Out the run of bytes
// below 0x80 that starts at I (looked at eight at a time) and gives the place
// after it.
size_t AppendAsciiRun(const std::string& in, size_t i, std::string& out) {
  const size_t start = i;
  const char* p = in.data();
  const size_t n = in.size();
  for (uint64_t w = 0; i + 8 <= n; i += 8) {
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ULL) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  out.append(in, start, i - start);
  return i;
}

// The code point of the valid UTF-8 character starting at I and its length in
// bytes; 0 when no valid UTF-8 character starts there (or it is ASCII).
int Utf8CharAt(const std::string& s, size_t i, uint32_t& cp) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  int len = 0;
  if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
  else return 0;
  if (i + len > s.size()) return 0;
  for (int k = 1; k < len; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
      cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

void AppendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The Windows-1252 character of code point CP; '?' for one it does not hold.
char TextCharOf(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int k = 0; k < 32; ++k)
    if (high1252[k] == cp) return static_cast<char>(0x80 + k);
  return '?';
}
}  // namespace

std::string TextToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      i = AppendAsciiRun(text, i, out);
      continue;
    }
    ++i;
    uint32_t cp = c;
    if (c >= 0x80 && c < 0xA0) cp = high1252[c - 0x80] ? high1252[c - 0x80] : '?';
    AppendUtf8(cp, out);
  }
  return out;
}

std::string Utf8ToText(const std::string& bytes) {
  std::u32string lost;
  return Utf8ToText(bytes, lost);
}

std::string CodePointList(const std::u32string& lost) {
  std::string codes;
  for (size_t i = 0; i < lost.size() && i < 5; ++i) {
    char buf[40];
    const uint32_t c = static_cast<uint32_t>(lost[i]);
    if (c >= UnkeptByteBase + 0x80 && c <= UnkeptByteBase + 0xFF)
      std::snprintf(buf, sizeof buf, "byte %02X, not UTF-8", static_cast<unsigned>(c - UnkeptByteBase));
    else
      std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    codes += (i ? ", " : "") + std::string(buf);
  }
  if (lost.size() > 5) codes += ", ...";
  return codes;
}

std::string Utf8ToText(const std::string& bytes, std::u32string& lost) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  const size_t n = bytes.size();
  size_t start = 0;
  if (n >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
    start = i = 3;  // byte-order mark
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      i = AppendAsciiRun(bytes, i, out);
      continue;
    }
    uint32_t cp = 0;
    const int len = Utf8CharAt(bytes, i, cp);
    if (len == 0) {  // not UTF-8: Windows-1252 bytes, every one kept
      lost.clear();
      return start ? bytes.substr(start) : bytes;
    }
    const char c8 = TextCharOf(cp);
    if (c8 == '?' && lost.find(static_cast<char32_t>(cp)) == std::u32string::npos)
      lost += static_cast<char32_t>(cp);
    out += c8;
    i += static_cast<size_t>(len);
  }
  return out;
}


std::string TextFileName(const std::string& text) { return TextToUtf8(text); }

std::u32string FileNameUnkept(const std::string& name) {
  std::u32string lost;
  const auto note = [&lost](char32_t c) {
    if (lost.find(c) == std::u32string::npos) lost += c;
  };
  for (size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    uint32_t cp = 0;
    const int len = Utf8CharAt(name, i, cp);
    if (len == 0) {
      note(static_cast<char32_t>(UnkeptByteBase + c));
      ++i;
      continue;
    }
    if (TextCharOf(cp) == '?') note(static_cast<char32_t>(cp));
    i += static_cast<size_t>(len);
  }
  return lost;
}

std::string UnkeptNameMessage(const std::string& name, const std::u32string& lost, const std::string& where) {
  // Noted: the box shows this name whole, not a name noted before that
  // reads alike in the program's text ("Бак" and "Дом" are both "???").
  return "The name " + NotedFileName(name) + " holds characters (" + CodePointList(lost) +
         ") that " + where + " cannot hold: the program's texts hold only Western European "
         "(Windows-1252) characters.  Rename the file or its folder, or choose it in a file dialog.";
}

std::string QuestionMarkNameHint(const std::string& textName) {
  if (textName.find('?') == std::string::npos) return {};
  // Short: a warning line holds 255 characters, the file's name included.
  return "  The \"?\" stands for a character that the program's text cannot hold (only Western European, "
         "Windows-1252): rename the file or folder, or choose it in a file dialog.";
}

std::string FileNameText(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      i = AppendAsciiRun(name, i, out);
      continue;
    }
    uint32_t cp = 0;
    const int len = Utf8CharAt(name, i, cp);
    if (len == 0) {  // a byte that is not UTF-8 stands for no character we know
      out += '?';
      ++i;
      continue;
    }
    out += TextCharOf(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

std::string Utf8Prefix(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  // Back to the first byte of the character that the cut would split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

size_t Utf8Length(const std::string& text) {
  size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string Utf8Chars(const std::string& text, size_t maxChars) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == maxChars) return text.substr(0, i);
  return text;
}

}  // namespace kov
