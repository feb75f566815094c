/*
 * Turns a grid of cell texts into array assignments between two marker comments, splices such a
 * block into the equations, and moves cells to and from tab-separated text. ArrayBlockLines writes
 * the markers and PlaceArrayBlock searches for them, so their spelling must change in both or an
 * old block is no longer found. Cells stay text throughout; a pasted number is parsed only to
 * check it.
 */
#include "windows/ArrayBlock.h"

#include <algorithm>
#include <cctype>

#include "compiler/VarTable.h"
#include "core/Numbers.h"
#include "core/RunState.h"

namespace kov {

namespace {

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int ArrayNameMessage(const std::string& name) {
  if (name.empty() || name[0] == '-') return 422;
  // CheckVariableName reports through the shared error code, so it is cleared for the test and put
  // back afterwards; an earlier error survives.
  const int saved = Run.ErrorCode;
  Run.ErrorCode = 0;
  CheckVariableName(name);
  const bool bad = Run.ErrorCode != 0 || name.find('[') != std::string::npos ||
                   name.find(']') != std::string::npos;
  Run.ErrorCode = saved;
  return bad ? 423 : 0;
}

std::vector<std::string> ArrayBlockLines(const std::string& name, const TCellGrid& cells,
                                         char statementSeparator, int maxLineChars) {
  std::vector<std::string> out;
  size_t columns = 0;
  for (const auto& row : cells) columns = std::max(columns, row.size());
  std::string line;
  for (size_t r = 0; r < cells.size(); ++r) {
    for (size_t c = 0; c < cells[r].size(); ++c) {
      const std::string value = Trim(cells[r][c]);
      if (value.empty()) continue;
      if (out.empty()) out.push_back("{Array " + name + "}");
      // The length is tested before adding, so a line may pass the limit by one statement: with
      // limit 10, "A[1]=5;  A[2]=6" (15) stays whole and the next statement starts a new line.
      if (!line.empty() && static_cast<int>(line.size()) > maxLineChars) {
        out.push_back(line);
        line.clear();
      }
      if (!line.empty()) line += std::string(1, statementSeparator) + "  ";
      line += name + "[" + std::to_string(r + 1);
      // The grid's width decides the form, not the filled cells: row 0, column 1 gives A[1,2],
      // while a one-column grid gives A[1].
      if (columns > 1) line += "," + std::to_string(c + 1);
      line += "]=" + value;
    }
  }
  if (out.empty()) return out;
  if (!line.empty()) out.push_back(line);
  out.push_back("{Array " + name + " end}");
  return out;
}

std::vector<std::string> PlaceArrayBlock(const std::vector<std::string>& lines,
                                         const std::string& name,
                                         const std::vector<std::string>& block) {
  const std::string first = Upper("{Array " + name + "}");
  const std::string last = Upper("{Array " + name + " end}");
  std::vector<std::string> out = lines;
  auto open = std::find_if(out.begin(), out.end(),
                           [&](const std::string& l) { return Upper(Trim(l)) == first; });
  if (open == out.end()) {
    out.insert(out.end(), block.begin(), block.end());
    return out;
  }
  auto close = std::find_if(open, out.end(),
                            [&](const std::string& l) { return Upper(Trim(l)) == last; });
  // Erasing invalidates the iterators; the returned one marks where the old block stood.
  if (close != out.end()) open = out.erase(open, close + 1);
  out.insert(open, block.begin(), block.end());
  return out;
}

// Cells are written as they are read, so those before a rejected one keep their new text.
bool PasteArrayCells(TCellGrid& cells, int row, int col, const std::string& text) {
  std::string t = Trim(text);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t = Trim(t.substr(0, t.size() - 1));
  if (!t.empty() && t.back() == ';') t.pop_back();
  row = std::max(row, 0);
  col = std::max(col, 0);
  int r = row, c = col;
  size_t i = 0;
  while (i <= t.size() && r < static_cast<int>(cells.size())) {
    size_t end = t.find_first_of("\t\n", i);
    if (end == std::string::npos) end = t.size();
    std::string cell = t.substr(i, end - i);
    if (const size_t cr = cell.find('\r'); cr != std::string::npos) cell.erase(cr);
    Extended x = 0;
    if (!TryParseNumber(Trim(cell), x)) return false;
    // A cell beyond the row's width is dropped, but must still be a number.
    if (c < static_cast<int>(cells[r].size())) cells[r][c] = cell;
    if (end >= t.size()) break;
    if (t[end] == '\t') {
      ++c;
    } else {
      ++r;
      // Each new row starts again at the paste column.
      c = col;
    }
    i = end + 1;
  }
  return true;
}

std::string CopyArrayCells(const TCellGrid& cells, int top, int left, int bottom, int right) {
  std::string out;
  for (int r = top; r <= bottom && r < static_cast<int>(cells.size()); ++r) {
    if (r > top) out += "\r\n";
    for (int c = left; c <= right; ++c) {
      if (c > left) out += '\t';
      // A missing cell leaves an empty field, so later columns stay aligned.
      if (c < static_cast<int>(cells[r].size())) out += cells[r][c];
    }
  }
  return out;
}

}  // namespace kov
