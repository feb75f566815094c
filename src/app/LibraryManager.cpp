#include "app/LibraryManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/BinaryIO.h"
#include "core/DataText.h"
#include "core/FileReplace.h"
#include "core/Numbers.h"
#include "core/TextUtil.h"

namespace kov {

namespace {

// One line of a text file, without its line end, cut to 255 characters.
bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 255) line.resize(255);
  return true;
}

// A line of a textbook file as the program's text: a book written in UTF-8
// shows "Büch" in its menu, not the two Windows-1252 letters of each byte.
bool ReadTextbookLine(std::istream& in, std::string& line) {
  if (!ReadLine(in, line)) return false;
  line = Utf8ToText(line);
  return true;
}

bool IsEntryLine(const std::string& trimmed) { return !trimmed.empty() && trimmed[0] == '>'; }

std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Splits a problem line into its fields; false when the title and the
// document are not both closed by "|".
bool SplitProblemLine(const std::string& line, TTextbookProblem& p) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
    fields.push_back(TrimText(line.substr(start, bar - start)));
  if (fields.size() < 2) return false;
  p.Title = fields[0];
  p.Document = fields[1];
  if (fields.size() >= 3) p.HelpFile = fields[2];
  if (fields.size() >= 4) p.Fourth = fields[3];
  return true;
}

}  // namespace

std::vector<TLibraryEntry> ReadLibraryManagerFile(const std::string& path) {
  std::vector<TLibraryEntry> entries;
  std::string whole;
  {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    whole = bytes.str();
  }
  // The list holds the file system's names as written (UTF-8 here); a list
  // written as Windows-1252 text by an older version is not valid UTF-8 as a
  // whole, and its names are converted once, here.
  const bool windows1252 = !IsValidUtf8(whole);
  std::istringstream in(whole);
  std::string line;
  while (in && ReadLine(in, line)) {
    line = TrimLeftText(line);
    if (line.size() <= 2) continue;
    TLibraryEntry e;
    e.Load = UpCase1252(line.back()) == 'Y';
    e.Name = line.substr(0, line.size() - 2);
    if (windows1252) e.Name = TextFileName(e.Name);
    e.System = UpperCase1252(e.Name).find("KOV_SYSTEM") != std::string::npos;
    if (e.System) e.Load = true;
    entries.push_back(e);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const TLibraryEntry& a, const TLibraryEntry& b) {
    return UpperCase1252(a.Name) < UpperCase1252(b.Name);
  });
  return entries;
}

bool WriteLibraryManagerFile(const std::string& path, const std::vector<TLibraryEntry>& entries) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path name(path);
  if (name.has_parent_path()) fs::create_directories(name.parent_path(), ec);
  std::string text;
  for (const TLibraryEntry& e : entries) text += e.Name + (e.Load || e.System ? " Y" : " N") + "\r\n";
  return WriteFileOrShowFailure(path, text);
}

void TickAllLibraries(std::vector<TLibraryEntry>& entries, bool load) {
  for (TLibraryEntry& e : entries) e.Load = load || e.System;
}

std::string LibraryHelpFile(const std::string& libraryPath) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const char* ext : {".CHM", ".HLP", ".PDF", ".HTM", ".TXT"}) {
    for (const std::string& e : {std::string(ext), LowerCase1252(ext)}) {
      fs::path p(libraryPath);
      p.replace_extension(e);
      if (fs::is_regular_file(p, ec)) return p.string();
    }
  }
  return {};
}

TTextbookMenu ReadTextbookMenu(const std::string& path) {
  TTextbookMenu m;
  // A pipe or a device at the name would hold the program: nothing is opened.
  if (!NonRegularFileKind(path).empty()) return m;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!ReadTextbookLine(in, line)) return m;
  m.Caption = TrimText(line);
  if (!ReadTextbookLine(in, line)) return m;
  bool ok = false;
  if (ParseInteger(TrimText(line), ok) != 1 || !ok) return m;
  for (int i = 3; i <= 6; ++i) ReadTextbookLine(in, line);
  int32_t tag = 0;
  int32_t chapter = 0;
  while (ReadTextbookLine(in, line)) {
    const std::string t = TrimText(line);
    if (!IsEntryLine(t)) continue;
    TTextbookMenuEntry e;
    e.Tag = ++tag;
    const bool problem = t.size() > 1 && t[1] == '>';
    e.Caption = TrimText(t.substr(problem ? 2 : 1));
    // A ">>" entry before any chapter stands in the book's menu itself.
    e.Chapter = !problem || chapter == 0;
    if (e.Chapter) {
      chapter = problem ? 0 : e.Tag;
    } else {
      e.ParentTag = chapter;
      for (TTextbookMenuEntry& c : m.Entries)
        if (c.Tag == chapter) c.HasProblems = true;
    }
    m.Entries.push_back(e);
  }
  m.Ok = true;
  return m;
}

TTextbookIndex ReadTextbookIndex(const std::string& path, int32_t entryNumber) {
  TTextbookIndex x;
  if (!NonRegularFileKind(path).empty()) return x;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  ReadTextbookLine(in, line);
  ReadTextbookLine(in, line);
  for (std::string& h : x.Headings)
    if (ReadTextbookLine(in, line)) h = line;
  int32_t counted = 0;
  bool reached = false;
  while (!reached && ReadTextbookLine(in, line)) {
    const std::string t = TrimText(line);
    if (IsEntryLine(t)) {
      if (++counted == entryNumber) reached = true;
    } else if (t.find("@@@@@") != std::string::npos) {
      for (std::string& h : x.Headings)
        if (ReadTextbookLine(in, line)) h = line;
      ReadTextbookLine(in, line);
    }
  }
  if (!reached) return x;
  while (ReadTextbookLine(in, line)) {
    const std::string t = TrimText(line);
    // The next entry, or the heading group that comes before it.
    if (IsEntryLine(t) || t.find("@@@@@") != std::string::npos) break;
    if (t.empty() || t[0] == ';') continue;
    TTextbookProblem p;
    if (!SplitProblemLine(t, p)) {
      x.Error = true;
      break;
    }
    x.Problems.push_back(p);
  }
  return x;
}

std::string ResolveTextbookPath(const std::string& name, const std::string& textbookFolder,
                                const std::string& programDir) {
  // The book's line is the program's text; the folders it joins are the
  // file system's names.
  const std::string n = Slashes(TextFileName(TrimText(name)));
  if (n.empty()) return {};
  auto join = [](std::string dir, const std::string& rest) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + rest;
  };
  if (n.rfind("../", 0) == 0) return join(Slashes(programDir), n.substr(3));
  if (n[0] == '/' || (n.size() > 1 && n[1] == ':')) return n;
  return join(Slashes(textbookFolder), n);
}

bool IsViewableHelpFile(const std::string& path) {
  const std::string ext = LowerCase1252(std::filesystem::path(path).extension().string());
  for (const char* ok : {".chm", ".hlp", ".pdf", ".htm", ".html", ".txt"})
    if (ext == ok) return true;
  return false;
}

}  // namespace kov
